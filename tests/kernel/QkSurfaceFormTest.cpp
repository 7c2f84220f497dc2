// Planes and surfaces of revolution read from their records: the planes, cylinders, cones,
// spheres and tori that the import makes (bilinear patches, arcs ruled or turned by the NURBS
// library) and the kernel's own exact classes, also moved, reversed, swapped and trimmed, are read
// as such; their closed-form feet are the surface's own to rounding, the measures' inner
// integrals in closed form agree with a quadrature of the record, and the lines and circles that
// bound their faces drop into their parameters exactly. Elliptic rows, twisted patches and edited
// records are not read.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "QkGeomSupport.h"
#include "QkSurfaceForm.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkMatrix.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

class QkSurfaceFormTest : public PooledKernelTest {
 protected:
  // A kernel B-spline surface holding the record, which is released.
  QkSurface* Hold(surface& record, stacks& stk) {
    QkSurface* s = new (context) QkBSplineSurface(&record);
    N_enurbs(&stk);
    return s;
  }

  // The arcs of radii r0 at height h0 and r1 at h1 about the frame's Z axis from a0 to a1
  // degrees, ruled (as the import makes cylinders and cones).
  QkSurface* Ruled(const QkAxis2Placement& f, double r0, double h0, double r1, double h1, double a0,
                   double a1) {
    stacks stk;
    N_inurbs(&stk);
    curve c0, c1;
    U_inicur(&c0);
    U_inicur(&c1);
    surface s;
    U_inisur(&s);
    const point X = P(f.GetXAxis()), Y = P(f.GetYAxis());
    const point O0 = P(f.GetOrigin() + f.GetZAxis() * h0), O1 = P(f.GetOrigin() + f.GetZAxis() * h1);
    // An arc of radius 0 (at an apex) is the unit arc with its poles at the centre.
    for (auto [c, O, r] : {std::tuple{&c0, &O0, r0}, std::tuple{&c1, &O1, r1}}) {
      EXPECT_EQ(N_concir(O, &X, &Y, r > 0 ? r : 1.0, a0, a1, 2, c, &stk), 0);
      if (r == 0)
        for (int32_t i = 0; i <= c->n; ++i) {
          c->P[i].x = O->x;
          c->P[i].y = O->y;
          c->P[i].z = O->z;
        }
    }
    EXPECT_EQ(N_cmsrls(&c0, &c1, 2, &s, &stk, &stk), 0);
    return Hold(s, stk);
  }

  // An arc of radius r about `centre` (in the plane of X and the frame's Z axis) from b0 to b1
  // degrees, turned about the Z axis by `sweep` degrees (as the import makes spheres and tori).
  QkSurface* Turned(const QkAxis2Placement& f, double centreX, double r, double b0, double b1,
                    double sweep) {
    return qkcases::TurnedArc(context, f, centreX, r, b0, b1, sweep);
  }

  // The bilinear patch on the corners over [u0, u1] x [v0, v1] (as the import makes planes).
  QkSurface* Patch(const QkVector3d& c00, const QkVector3d& c10, const QkVector3d& c01,
                   const QkVector3d& c11, double u0, double u1, double v0, double v1) {
    stacks stk;
    N_inurbs(&stk);
    surface s;
    U_inisur(&s);
    EXPECT_EQ(U_surchk(&s, 1, 1, 1, 1, 3, 3, "TEST", &stk), 0);
    const double U[4] = {u0, u0, u1, u1}, V[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
      s.U[k] = U[k];
      s.V[k] = V[k];
    }
    const QkVector3d c[2][2] = {{c00, c01}, {c10, c11}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) s.P[i][j] = cpoint{c[i][j].x, c[i][j].y, c[i][j].z, GX_NO_WEIGHT};
    return Hold(s, stk);
  }

  static point P(const QkVector3d& v) { return point{v.x, v.y, v.z}; }
};

QkAxis2Placement Tilted() {
  QkAxis2Placement f;
  QkVector3d x(0.6, 0.8, 0.0), y(-0.48, 0.36, 0.8);
  f.SetCanonical(QkVector3d(12.5, -3.25, 7.0), x, y);
  return f;
}

QkAxis2Placement Plain() {
  QkAxis2Placement f;
  f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return f;
}

// A rotation about a tilted axis and a shift.
QkMatrix Moved() {
  const double c = std::cos(0.7), s = std::sin(0.7);
  QkVector3d k(1, 2, 2);
  k.Unitize();
  QkMatrix m(4, 4);
  const double R[3][3] = {
      {c + k.x * k.x * (1 - c), k.x * k.y * (1 - c) - k.z * s, k.x * k.z * (1 - c) + k.y * s},
      {k.y * k.x * (1 - c) + k.z * s, c + k.y * k.y * (1 - c), k.y * k.z * (1 - c) - k.x * s},
      {k.z * k.x * (1 - c) - k.y * s, k.z * k.y * (1 - c) + k.x * s, c + k.z * k.z * (1 - c)}};
  const double T[3] = {-40.0, 3.5, 1e3};
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) m.SetAt(r, col, R[r][col]);
    m.SetAt(r, 3, T[r]);
  }
  for (int col = 0; col < 4; ++col) m.SetAt(3, col, col == 3 ? 1.0 : 0.0);
  return m;
}

struct Made {
  std::string name;
  QkSurface* surface;
};

// The unit normal at uv (from the record's derivatives).
QkVector3d Normal(const QkSurface& s, const QkVector2d& uv, QkVector3d& at) {
  QkVector3d du, dv;
  EXPECT_EQ(s.Evaluate1stDerivatives(uv, 0, 0, at, du, dv), 1000);
  QkVector3d n = du * dv;
  n.Unitize();
  return n;
}

TEST_F(QkSurfaceFormTest, ImportedAndExactSurfacesAreReadAndTheirFeetAreTheirOwn) {
  std::vector<Made> made;
  const QkAxis2Placement f = Tilted();
  made.push_back({"plane, a skewed bilinear patch",
                  Patch(QkVector3d(1, 2, 3), QkVector3d(11, 2.5, 3), QkVector3d(3, 9, 4),
                        QkVector3d(13, 9.5, 4), -5.0, 15.0, 0.25, 0.5)});
  made.push_back({"kernel plane", new (context) QkPlane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkVector2d(2.0, 0.5), QkExtent2d(QkVector2d(-3, -4), QkVector2d(7, 2)))});
  made.push_back({"cylinder ruled over a whole turn", Ruled(f, 5.0, -2.0, 5.0, 8.0, 0.0, 360.0)});
  made.push_back({"cone ruled over 250 degrees", Ruled(f, 2.0, 0.0, 7.0, 6.0, 30.0, 280.0)});
  made.push_back({"cone ruled to its apex", Ruled(Plain(), 4.0, 0.0, 0.0, 3.0, 0.0, 360.0)});
  made.push_back({"sphere turned from a half circle", Turned(f, 0.0, 3.0, -90.0, 90.0, 360.0)});
  made.push_back({"torus turned from a circle", Turned(Plain(), 10.0, 2.5, 0.0, 360.0, 360.0)});
  made.push_back({"torus band over 120 degrees", Turned(f, 10.0, 2.5, -60.0, 170.0, 120.0)});
  made.push_back({"kernel cone", new (context) QkCone(f, 3.0, 20.0, QkExtent2d(QkVector2d(0, -1), QkVector2d(360, 4)), 0)});
  made.push_back({"kernel sphere", new (context) QkSphere(f, 2.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0)});
  made.push_back({"kernel torus", new (context) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 6.0, 1.5, 0)});
  // The same surfaces edited as the import edits them.
  const size_t plain = made.size();
  for (size_t i = 0; i < plain; ++i) {
    QkSurface* copy = nullptr;
    ASSERT_EQ(made[i].surface->Copy(context, copy), 1000);
    ASSERT_EQ(copy->Transform(Moved()), 1000);
    made.push_back({made[i].name + ", moved", copy});
    ASSERT_EQ(made[i].surface->Copy(context, copy), 1000);
    ASSERT_EQ(copy->Reverse(QK_U_PARAM), 1000);
    made.push_back({made[i].name + ", u reversed", copy});
    ASSERT_EQ(made[i].surface->Copy(context, copy), 1000);
    ASSERT_EQ(copy->SwapUV(), 1000);
    made.push_back({made[i].name + ", u and v swapped", copy});
    ASSERT_EQ(made[i].surface->Copy(context, copy), 1000);
    const QkExtent2d d = copy->GetNaturalUVDomain();
    ASSERT_EQ(copy->TrimWithDomain(QkExtent2d(d.Evaluate(0.13, 0.21), d.Evaluate(0.77, 0.9))), 1000);
    made.push_back({made[i].name + ", trimmed off its knots", copy});
  }
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    const qkform::Form* form = qkform::FormOf(*m.surface);
    ASSERT_NE(form, nullptr);
    const QkExtent2d d = m.surface->GetNaturalUVDomain();
    const QkVector2d size = d.GetSize();
    double extent = 0;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        QkVector3d p;
        ASSERT_EQ(m.surface->EvaluatePoint(d.Evaluate(i / 8.0, j / 8.0), p), 1000);
        extent = std::fmax(extent, p.DistanceBetween(form->origin));
      }
    EXPECT_EQ(form->shape, m.name.find("plane") != std::string::npos ? qkform::Form::kPlane
                                                                       : qkform::Form::kRevolution);
    for (int i = 1; i < 9; ++i)
      for (int j = 1; j < 9; ++j) {
        const QkVector2d uv = d.Evaluate((i + 0.37) / 10.0, (j + 0.11) / 10.0);
        QkVector3d at;
        const QkVector3d n = Normal(*m.surface, uv, at);
        for (double off : {0.0, 1e-3 * extent, -2e-2 * extent}) {
          QkVector2d foot;
          double reach = 0;
          const QkVector2d near(uv.x + 0.01 * size.x, uv.y - 0.01 * size.y);
          ASSERT_TRUE(qkform::Foot(*form, at + n * off, near, foot, reach)) << i << " " << j;
          EXPECT_LT(reach, 0.5);
          EXPECT_NEAR(foot.x, uv.x, 1e-11 * size.x) << i << " " << j << " off " << off;
          EXPECT_NEAR(foot.y, uv.y, 1e-11 * size.y) << i << " " << j << " off " << off;
        }
      }
  }
  for (const Made& m : made) delete m.surface;
}

TEST_F(QkSurfaceFormTest, TheSeamAndTheAxisAreTakenAsTheyShouldBe) {
  std::unique_ptr<QkSurface> cylinder(Ruled(Plain(), 5.0, 0.0, 5.0, 8.0, 0.0, 360.0));
  const qkform::Form* form = qkform::FormOf(*cylinder);
  ASSERT_NE(form, nullptr);
  const QkExtent2d d = cylinder->GetNaturalUVDomain();
  const bool angleU = form->angleDir == 0;
  const double lo = angleU ? d.GetMin().x : d.GetMin().y, hi = angleU ? d.GetMax().x : d.GetMax().y;
  QkVector2d foot;
  double reach = 0;
  // A point on the seam: the copy nearest the guess, at either end.
  const QkVector3d seam(5.0, 0.0, 3.0);
  for (double guess : {lo + 0.1 * (hi - lo), hi - 0.1 * (hi - lo)}) {
    const QkVector2d near = angleU ? QkVector2d(guess, 0.5) : QkVector2d(0.5, guess);
    ASSERT_TRUE(qkform::Foot(*form, seam, near, foot, reach));
    const double a = angleU ? foot.x : foot.y;
    EXPECT_NEAR(a, guess < 0.5 * (lo + hi) ? lo : hi, 1e-12 * (hi - lo));
  }
  // Just past the seam, guessed from the far end: the far copy, beyond the domain by as much.
  const QkVector3d past(5.0 * std::cos(1e-3), 5.0 * std::sin(1e-3), 3.0);
  const QkVector2d far = angleU ? QkVector2d(hi, 0.5) : QkVector2d(0.5, hi);
  ASSERT_TRUE(qkform::Foot(*form, past, far, foot, reach));
  EXPECT_GT(angleU ? foot.x : foot.y, hi);
  // On the axis there is no foot; far off the surface (past half the radius) the foot is not the
  // nearest for sure, which the reach says.
  EXPECT_FALSE(qkform::Foot(*form, QkVector3d(0, 0, 4), far, foot, reach));
  ASSERT_TRUE(qkform::Foot(*form, QkVector3d(1.0, 0.5, 4.0), far, foot, reach));
  EXPECT_GT(reach, 0.5);
  // Beyond the ends of the generator: no foot of the record.
  EXPECT_FALSE(qkform::Foot(*form, QkVector3d(5.0, 0.0, 9.0), far, foot, reach));
}

TEST_F(QkSurfaceFormTest, OtherRecordsAreNotReadAndAnEditIsSeen) {
  const QkAxis2Placement f = Plain();
  // Rows that are ellipses: a cylinder squeezed along one axis.
  std::unique_ptr<QkSurface> squeezed(Ruled(f, 5.0, 0.0, 5.0, 8.0, 0.0, 360.0));
  QkMatrix m(4, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.SetAt(r, c, r == c ? (r == 1 ? 0.5 : 1.0) : 0.0);
  ASSERT_EQ(squeezed->Transform(m), 1000);
  EXPECT_EQ(qkform::FormOf(*squeezed), nullptr);
  // A bilinear patch whose corners are not on a parallelogram.
  std::unique_ptr<QkSurface> twisted(Patch(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                           QkVector3d(0, 1, 0), QkVector3d(1, 1, 0.01), 0, 1, 0, 1));
  EXPECT_EQ(qkform::FormOf(*twisted), nullptr);
  // An edit of the record in place is seen: a pole moved off its circle.
  std::unique_ptr<QkSurface> cylinder(Ruled(f, 5.0, 0.0, 5.0, 8.0, 0.0, 360.0));
  ASSERT_NE(qkform::FormOf(*cylinder), nullptr);
  surface* rec = static_cast<QkBSplineSurface&>(*cylinder).GetGwNurbPointer();
  rec->P[2][0].x += 0.25;
  EXPECT_EQ(qkform::FormOf(*cylinder), nullptr);
  rec->P[2][0].x -= 0.25;
  EXPECT_NE(qkform::FormOf(*cylinder), nullptr);
  // A scope keeps its reading while it lives.
  {
    const qkform::FormScope scope(*cylinder);
    ASSERT_NE(qkform::FormOf(*cylinder), nullptr);
    EXPECT_EQ(qkform::FormOf(*squeezed), nullptr);
  }
}

// The integral over [a, b] of g by 10-point Gauss-Legendre on 32 equal pieces between each two
// breaks.
double Quadrature(const std::function<double(double)>& g, double a, double b,
                  std::vector<double> breaks) {
  static const double x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                              0.8650633666889845, 0.9739065285171717};
  static const double w[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                              0.1494513491505806, 0.0666713443086881};
  const double sign = b >= a ? 1.0 : -1.0;
  const double lo = std::fmin(a, b), hi = std::fmax(a, b);
  std::vector<double> cuts{lo};
  std::sort(breaks.begin(), breaks.end());
  for (double t : breaks)
    if (t > lo && t < hi) cuts.push_back(t);
  cuts.push_back(hi);
  double sum = 0;
  for (size_t k = 0; k + 1 < cuts.size(); ++k)
    for (int piece = 0; piece < 32; ++piece) {
      const double p0 = cuts[k] + (cuts[k + 1] - cuts[k]) * piece / 32.0;
      const double p1 = cuts[k] + (cuts[k + 1] - cuts[k]) * (piece + 1) / 32.0;
      const double c = 0.5 * (p0 + p1), h = 0.5 * (p1 - p0);
      for (int i = 0; i < 5; ++i) sum += w[i] * h * (g(c + h * x[i]) + g(c - h * x[i]));
    }
  return sign * sum;
}

TEST_F(QkSurfaceFormTest, InnerIntegralsAgreeWithAQuadratureOfTheRecord) {
  std::vector<Made> made;
  const QkAxis2Placement f = Tilted();
  made.push_back({"plane", Patch(QkVector3d(1, 2, 3), QkVector3d(11, 2.5, 3), QkVector3d(3, 9, 4),
                                 QkVector3d(13, 9.5, 4), -5.0, 15.0, 0.25, 0.5)});
  made.push_back({"cylinder", Ruled(f, 5.0, -2.0, 5.0, 8.0, 0.0, 360.0)});
  made.push_back({"cone", Ruled(f, 2.0, 0.0, 7.0, 6.0, 30.0, 280.0)});
  made.push_back({"sphere", Turned(f, 0.0, 3.0, -90.0, 90.0, 360.0)});
  made.push_back({"torus band", Turned(f, 10.0, 2.5, -60.0, 170.0, 120.0)});
  const size_t plain = made.size();
  for (size_t i = 0; i < plain; ++i) {
    QkSurface* copy = nullptr;
    ASSERT_EQ(made[i].surface->Copy(context, copy), 1000);
    ASSERT_EQ(copy->SwapUV(), 1000);
    made.push_back({made[i].name + ", u and v swapped", copy});
  }
  const QkVector3d centre(1.0, -2.0, 3.5);
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    const qkform::Form* form = qkform::FormOf(*m.surface);
    ASSERT_NE(form, nullptr);
    const QkExtent2d d = m.surface->GetNaturalUVDomain();
    QkTA<double> knots;
    ASSERT_EQ(m.surface->GetKnots(QK_U_PARAM, knots, nullptr), 1000);
    const std::vector<double> breaks = Elements(knots);
    const double u0 = d.Evaluate(0.45, 0.0).x;
    for (double su : {0.03, 0.3, 0.62, 0.97})
      for (double sv : {0.1, 0.5, 0.8}) {
        const QkVector2d uv = d.Evaluate(su, sv);
        auto density = [&](double u, bool volume) {
          QkVector3d p, du, dv;
          EXPECT_EQ(m.surface->Evaluate1stDerivatives(QkVector2d(u, uv.y), 0, 0, p, du, dv), 1000);
          const QkVector3d n = du * dv;
          return volume ? (p - centre).Dot(n) / 3.0 : n.Length();
        };
        qkform::Densities integral, at;
        ASSERT_TRUE(qkform::InnerIntegrals(*form, u0, uv.x, uv.y, centre, integral, at));
        const double area = Quadrature([&](double u) { return density(u, false); }, u0, uv.x, breaks);
        const double volume = Quadrature([&](double u) { return density(u, true); }, u0, uv.x, breaks);
        const double scale = std::fabs(integral.volumeSize) + 1e-300;
        EXPECT_NEAR(integral.area, area, 1e-11 * std::fabs(area) + 1e-13) << su << " " << sv;
        EXPECT_NEAR(integral.volume, volume, 1e-11 * scale) << su << " " << sv;
        EXPECT_GE(integral.volumeSize, std::fabs(integral.volume) * (1.0 - 1e-12));
        EXPECT_NEAR(at.area, density(uv.x, false), 1e-11 * at.area);
        EXPECT_NEAR(at.volume, density(uv.x, true), 1e-11 * at.volumeSize);
      }
  }
  for (const Made& m : made) delete m.surface;
}

// The curves that bound the imported faces of these surfaces (circles about the axis, meridians,
// straight generators, any curve in a plane), as the import makes them (B-spline records), drop
// into the surface's parameters in closed form: one UV curve per stretch between seam crossings
// that lifted back lies on the curve to the rounding of its size, far inside a fit's tolerance
// (an ellipse on a cylinder included); arcs of the curve or of the surface are joined smoothly
// where their weights allow it. Where they do not, and for a curve whose feet the closed form does
// not follow (a small circle tilted on a sphere), the curve is fitted as before, within the
// tolerance.
TEST_F(QkSurfaceFormTest, LinesAndCirclesDropExactlyIntoTheParametersOfTheImportsSurfaces) {
  const QkAxis2Placement f = Tilted(), o = Plain();
  std::unique_ptr<QkSurface> cylinder(Ruled(f, 5.0, -2.0, 5.0, 8.0, 0.0, 360.0));
  std::unique_ptr<QkSurface> cone(Ruled(f, 2.0, 0.0, 7.0, 6.0, 30.0, 280.0));
  std::unique_ptr<QkSurface> sphere(Turned(f, 0.0, 3.0, -90.0, 90.0, 360.0));
  std::unique_ptr<QkSurface> torus(Turned(o, 10.0, 2.5, 0.0, 360.0, 360.0));
  const QkVector3d c00(1, 2, 3), c10(11, 2.5, 3), c01(3, 9, 4), c11(13, 9.5, 4);
  std::unique_ptr<QkSurface> plane(Patch(c00, c10, c01, c11, -5.0, 15.0, 0.25, 0.5));
  std::unique_ptr<QkSurface> swapped;
  {
    QkSurface* copy = nullptr;
    ASSERT_EQ(cylinder->Copy(context, copy), 1000);
    ASSERT_EQ(copy->SwapUV(), 1000);
    swapped.reset(copy);
  }
  const QkVector3d O = f.GetOrigin(), X = f.GetXAxis(), Y = f.GetYAxis(), Z = f.GetZAxis();
  std::vector<std::unique_ptr<QkCurve>> curves;
  // A circle of the NURBS library (rational quadratic arcs), held as the import holds it.
  auto circle = [&](const QkVector3d& centre, const QkVector3d& x, const QkVector3d& y, double r,
                    double a0, double a1, bool reversed) {
    stacks stk;
    N_inurbs(&stk);
    curve c;
    U_inicur(&c);
    const point C = P(centre), A = P(x), B = P(y);
    EXPECT_EQ(N_concir(&C, &A, &B, r, a0, a1, 2, &c, &stk), 0);
    if (reversed) {
      EXPECT_EQ(N_currev(&c, &c, &stk), 0);
    }
    QkBSplineCurve* made = nullptr;
    EXPECT_EQ(qkg::NewCurve(context, 3, &c, made), 1000);
    N_enurbs(&stk);
    curves.emplace_back(made);
    return made;
  };
  // The same circle sheared along the axis by its offset along X (an ellipse where a tube of the
  // same radius meets the cylinder at right angles: on the cylinder still).
  auto sheared = [&](const QkVector3d& centre, double r, double a0, double a1) {
    QkBSplineCurve* made = circle(centre, X, Y, r, a0, a1, false);
    curve* rec = made->GetGwNurbPointer();
    for (int32_t i = 0; i <= rec->n; ++i) {
      const QkVector3d p(rec->P[i].x, rec->P[i].y, rec->P[i].z);
      const QkVector3d q = p + Z * (p - centre).Dot(X);
      rec->P[i].x = q.x;
      rec->P[i].y = q.y;
      rec->P[i].z = q.z;
    }
    return made;
  };
  auto line = [&](const QkVector3d& a, const QkVector3d& b) {
    QkBSplineCurve* made = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, a, b, made, 0), 1000);
    curves.emplace_back(made);
    return made;
  };
  const double c40 = std::cos(40 * kPi / 180), s40 = std::sin(40 * kPi / 180);
  const QkVector3d diagonal = (X + Y) * (1.0 / std::sqrt(2.0));
  const QkVector3d along = (c10 - c00) * (1.0 / (c10 - c00).Length());
  QkVector3d across = (c01 - c00) - along * (c01 - c00).Dot(along);
  across.Unitize();
  const QkVector3d middle = (c00 + c10 + c01 + c11) * 0.25;
  const struct {
    const char* name;
    const QkSurface* surface;
    const QkCurve* curve;
    uint32_t pieces;
    bool exact;  // else fitted
  } drops[] = {
      {"a circle about a cylinder's axis from its seam", cylinder.get(),
       circle(O + Z * 3.0, X, Y, 5.0, 0.0, 360.0, false), 1, true},
      {"the same circle against the angle", cylinder.get(),
       circle(O + Z * 3.0, X, Y, 5.0, 0.0, 360.0, true), 1, true},
      {"a circle about a cylinder's axis across its seam (its arcs and the surface's: fitted)",
       cylinder.get(),
       circle(O + Z * 1.0, X, Y, 5.0, 70.0, 430.0, false), 2, false},
      {"an arc about a cylinder's axis across one of its knots (two spans joined smoothly)",
       cylinder.get(), circle(O + Z * 2.0, X, Y, 5.0, 30.0, 115.0, false), 1, true},
      {"an arc about a cylinder's axis whose second arc's middle lies on one of its knots",
       cylinder.get(), circle(O + Z * 2.0, X, Y, 5.0, 90.0, 210.0, false), 1, true},
      {"an arc about a cylinder's axis across its seam", cylinder.get(),
       circle(O + Z * 1.0, X, Y, 5.0, -40.0, 40.0, false), 2, true},
      {"an arc of it on the cylinder with u and v swapped", swapped.get(),
       circle(O + Z * 1.0, X, Y, 5.0, 200.0, 260.0, false), 1, true},
      {"an arc of an ellipse where a tube meets the cylinder", cylinder.get(),
       sheared(O + Z * 3.0, 5.0, 100.0, 170.0), 1, true},
      {"an arc of that ellipse across the seam", cylinder.get(), sheared(O + Z * 3.0, 5.0, -40.0, 40.0),
       2, true},
      {"the whole ellipse (four arcs joined smoothly)", cylinder.get(),
       sheared(O + Z * 3.0, 5.0, 0.0, 360.0), 1, true},
      {"a straight generator of the cylinder", cylinder.get(),
       line(O + (X * std::cos(1.0) + Y * std::sin(1.0)) * 5.0 - Z,
            O + (X * std::cos(1.0) + Y * std::sin(1.0)) * 5.0 + Z * 7.0), 1, true},
      {"an arc about a cone's axis", cone.get(), circle(O + Z * 3.0, X, Y, 4.5, 40.0, 100.0, false), 1,
       true},
      {"a straight generator of the cone", cone.get(),
       line(O + (X * std::cos(2.0) + Y * std::sin(2.0)) * 2.5 + Z * 0.6,
            O + (X * std::cos(2.0) + Y * std::sin(2.0)) * 6.5 + Z * 5.4), 1, true},
      {"a latitude of a sphere", sphere.get(), circle(O + Z * (3.0 * s40), X, Y, 3.0 * c40, 0.0, 360.0, false),
       1, true},
      {"a meridian of the sphere", sphere.get(), circle(O, diagonal, Z, 3.0, 10.0, 70.0, false), 1,
       true},
      {"a meridian across the equator (two arcs joined smoothly)", sphere.get(),
       circle(O, diagonal, Z, 3.0, -60.0, 60.0, false), 1, true},
      {"a circle round a torus's tube across its seam", torus.get(),
       circle(QkVector3d(10, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 0, 1), 2.5, 90.0, 450.0, false),
       2, true},
      {"a circle about the torus's axis", torus.get(),
       circle(QkVector3d(0, 0, 2.5 * s40), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 10.0 + 2.5 * c40,
              0.0, 360.0, false),
       1, true},
      {"a circle in a skewed plane", plane.get(), circle(middle, along, across, 2.0, 10.0, 90.0, false),
       1, true},
      {"a whole circle in the plane (four arcs joined smoothly)", plane.get(),
       circle(middle, along, across, 2.0, 10.0, 300.0, false), 1, true},
      {"a line in the plane", plane.get(), line(middle - along * 3.0, middle + across * 2.0), 1, true},
      {"a small circle tilted on the sphere", sphere.get(),
       circle(O + (X + Z) * (2.0 / std::sqrt(2.0)), Y, (X - Z) * (1.0 / std::sqrt(2.0)), std::sqrt(5.0),
              0.0, 360.0, false),
       2, false},
  };
  const double tolerance = 1e-7;
  for (const auto& k : drops) {
    SCOPED_TRACE(k.name);
    const QkExtent2d d = k.surface->GetNaturalUVDomain();
    QkTA<QkBSplineCurve*> uvs;
    double distance = -1, second = -1;
    ASSERT_EQ(k.surface->DropCurve(context, d, *k.curve, k.curve->GetNaturalInterval(), tolerance,
                                   distance, second, uvs), 1000) << DescribeTrace();
    std::vector<std::unique_ptr<QkCurve>> owned;
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
    ASSERT_EQ(uvs.GetSize(), k.pieces);
    EXPECT_LE(distance, 1e-12 * 20);
    // Exact: on the curve to the rounding of its size (a fit holds only the tolerance).
    const double within = k.exact ? 1e-12 * 20 : tolerance;
    EXPECT_LE(second, within);
    double from = k.curve->GetNaturalInterval().GetMin();
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) {
      const QkExtent1d span = uvs[i]->GetNaturalInterval();
      EXPECT_NEAR(span.GetMin(), from, 1e-12);  // the pieces follow on
      from = span.GetMax();
      for (int n = 0; n <= 64; ++n) {
        const double t = span.Evaluate(n / 64.0);
        QkVector3d uv, on, p;
        ASSERT_EQ(uvs[i]->EvaluatePoint(t, uv), 1000);
        EXPECT_TRUE(d.ContainsPoint2d(QkVector2d(uv.x, uv.y), 0.0)) << t;
        ASSERT_EQ(k.surface->EvaluatePoint(QkVector2d(uv.x, uv.y), on), 1000);
        ASSERT_EQ(k.curve->EvaluatePoint(t, p), 1000);
        EXPECT_LE(on.DistanceBetween(p), within) << i << " at " << t;
      }
    }
    EXPECT_NEAR(from, k.curve->GetNaturalInterval().GetMax(), 1e-12);
  }
  ExpectNoTrace();
}

}  // namespace
