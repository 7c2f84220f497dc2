// Curves dropped onto surfaces with a side that collapses to a point, passing that point at small
// distances or through it: circles and their B-spline fits past a sphere's pole (on the kernel's
// sphere and on the same sphere as a B-spline without a closed form), hyperbolas as exact rational
// B-splines past a cone's apex, and plane sections past a spindle torus's points on its axis.
// Near such a point a curve's feet swing round along a stretch as short as the distance it passes
// at; each drop must follow them within its tolerance. Also the point solves near such a pole,
// and a cap of a sphere whose circle passes its pole, made ready as the shell convertor makes a
// B-rep ready and measured.
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkCurvedFixtures.h"
#include "QkGeomSupport.h"
#include "QkGeometryCases.h"
#include "qk/QkBrep.h"
#include "qk/QkEllipse.h"
#include "qk/QkGrid.h"
#include "qk/QkSolutionArray.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

using namespace qkcases;

class QkDropNearDegenerateSideTest : public PooledKernelTest {};

// The record of a B-spline surface with its degree along u raised to 3: the same surface, which
// no longer reads as a surface of revolution (whose feet have a closed form).
Owned<QkSurface> RaisedDegree(const QkContext& context, const QkSurface& s) {
  const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
  stacks stk;
  N_inurbs(&stk);
  // Each row of poles along u raised as a curve (the rows share their knots, and the raising is
  // linear in the homogeneous poles).
  std::vector<curve> rows(static_cast<size_t>(rec->m) + 1);
  for (int32_t j = 0; j <= rec->m; ++j) {
    curve row;
    U_inicur(&row);
    std::vector<double> W;
    std::vector<point> P;
    for (int32_t i = 0; i <= rec->n; ++i) {
      const cpoint& q = rec->P[i][j];
      W.push_back(q.w == GX_NO_WEIGHT ? 1.0 : q.w);
      P.push_back(point{q.x, q.y, q.z});
    }
    const double* U = rec->U;
    EXPECT_EQ(N_igs126(rec->n, rec->p, U, W.data(), P.data(), U[0], U[rec->n + rec->p + 1], &row,
                       &stk),
              0);
    U_inicur(&rows[j]);
    EXPECT_EQ(N_curdel(&row, 3, &rows[j], &stk), 0);
  }
  const int32_t n = rows[0].n;
  std::vector<std::vector<double>> W(static_cast<size_t>(n) + 1);
  std::vector<std::vector<point>> P(static_cast<size_t>(n) + 1);
  std::vector<const double*> wRows;
  std::vector<const point*> pRows;
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j <= rec->m; ++j) {
      const cpoint& q = rows[j].P[i];
      W[i].push_back(q.w == GX_NO_WEIGHT ? 1.0 : q.w);
      P[i].push_back(point{q.x, q.y, q.z});
    }
    wRows.push_back(W[i].data());
    pRows.push_back(P[i].data());
  }
  const double* U = rows[0].U;
  const double* V = rec->V;
  surface raised;
  U_inisur(&raised);
  EXPECT_EQ(N_igs128(n, rec->m, 3, rec->q, U, V, wRows.data(), pRows.data(), U[0], U[n + 4], V[0],
                     V[rec->m + rec->q + 1], &raised, &stk),
            0);
  QkSurface* made = new (context) QkBSplineSurface(&raised);
  N_enurbs(&stk);
  return Owned<QkSurface>(made);
}

// The sphere r 3 of the test cases: its north pole at the centre + 3 z of the tilted frame.
constexpr double kRadius = 3.0;

// A circle on that sphere about an axis 40 degrees from its north pole, passing the pole at
// `gap` on the side of the frame's x axis (`side` -1: where the sphere's seam runs, so that the
// swing round the pole crosses it) or of -x (`side` 1), over [0, 2 pi] from its point farthest
// from the pole.
QkEllipse CircleNearThePole(double gap, double side) {
  const QkAxis2Placement f = Tilted();
  const QkVector3d x = f.GetXAxis(), z = f.GetZAxis();
  const double beta = 40.0 * kPi / 180.0, alpha = beta + gap / kRadius;
  const QkVector3d axis = z * std::cos(beta) + x * (side * std::sin(beta));
  const QkVector3d away = x * (side * std::cos(beta)) - z * std::sin(beta);
  return QkEllipse(f.GetOrigin() + axis * (kRadius * std::cos(alpha)), away, f.GetYAxis(),
                   QkExtent1d(0, 2 * kPi), kRadius * std::sin(alpha), kRadius * std::sin(alpha), 3);
}

// The branch of the hyperbola where the plane x = d of the tilted frame cuts the cone of the test
// cases (apex at height kConeApex, half angle kConeAngle), from the cone's top edge (height 2) on
// one side to the other, as `segments` rational quadratic arcs uniform in its hyperbolic angle:
// (d, d sinh s, apex + d cosh s / tan a).
Owned<QkBSplineCurve> HyperbolaNearTheApex(const QkContext& context, double d, int segments) {
  const QkAxis2Placement f = Tilted();
  const double tanA = std::tan(kConeAngle * kPi / 180.0);
  const double end = std::acosh((2.0 - kConeApex) * tanA / d);
  auto at = [&](double c, double s) {
    QkVector3d q;
    f.TransformPoint(QkVector3d(d, d * s, kConeApex + d * c / tanA), q);
    return qkg::ToPoint(q);
  };
  std::vector<point> P;
  std::vector<double> W, T{0, 0, 0};
  for (int k = 0; k <= segments; ++k) {
    const double s = -end + 2 * end * k / segments;
    if (k > 0) {
      // The middle pole: where the ends' tangents meet, its weight cosh of half the span.
      const double half = end / segments, m = s - half;
      P.push_back(at(std::cosh(m) / std::cosh(half), std::sinh(m) / std::cosh(half)));
      W.push_back(std::cosh(half));
      if (k < segments) T.insert(T.end(), {double(k), double(k)});
    }
    P.push_back(at(std::cosh(s), std::sinh(s)));
    W.push_back(1.0);
  }
  T.insert(T.end(), 3, double(segments));
  stacks stk;
  N_inurbs(&stk);
  curve c;
  U_inicur(&c);
  EXPECT_EQ(N_igs126(static_cast<int32_t>(P.size()) - 1, 2, T.data(), W.data(), P.data(), 0.0,
                     double(segments), &c, &stk),
            0);
  QkBSplineCurve* made = nullptr;
  EXPECT_EQ(qkg::NewCurve(context, 3, &c, made), 1000);
  N_enurbs(&stk);
  return Owned<QkBSplineCurve>(made);
}

// The plane x = d of the tilted frame that holds that hyperbola, as the import makes planes: a
// bilinear B-spline over the frame's y in [-3, 3] and z from below the apex to above the top edge.
Owned<QkSurface> PlaneOfTheHyperbola(const QkContext& context, double d) {
  const QkAxis2Placement f = Tilted();
  const double ys[2] = {-3.0, 3.0}, zs[2] = {kConeApex - 1.0, 3.0};
  std::vector<std::vector<double>> W(2, std::vector<double>(2, 1.0));
  std::vector<std::vector<point>> P(2, std::vector<point>(2));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      QkVector3d q;
      f.TransformPoint(QkVector3d(d, ys[i], zs[j]), q);
      P[i][j] = qkg::ToPoint(q);
    }
  const double* wRows[2] = {W[0].data(), W[1].data()};
  const point* pRows[2] = {P[0].data(), P[1].data()};
  const double U[4] = {ys[0], ys[0], ys[1], ys[1]}, V[4] = {zs[0], zs[0], zs[1], zs[1]};
  stacks stk;
  N_inurbs(&stk);
  surface s;
  U_inisur(&s);
  EXPECT_EQ(N_igs128(1, 1, 1, 1, U, V, wRows, pRows, ys[0], ys[1], zs[0], zs[1], &s, &stk), 0);
  QkSurface* made = new (context) QkBSplineSurface(&s);
  N_enurbs(&stk);
  return Owned<QkSurface>(made);
}

// A spindle torus about the tilted frame's z axis, major radius 3 below its minor radius 5, its
// tube passing through the axis at z = +-4: the apple (its outer sheet with the dimples about
// the points on the axis) or the lemon (its inner sheet), as the import makes them.
constexpr double kMajor = 3.0, kMinor = 5.0;
Owned<QkSurface> SpindleSheet(const QkContext& context, bool apple) {
  const double end = std::acos((apple ? -kMajor : kMajor) / kMinor) * 180.0 / kPi;
  return Owned<QkSurface>(
      TurnedArc(context, Tilted(), apple ? kMajor : -kMajor, kMinor, -end, end, 360.0));
}

// The plane x = d of the frame through that sheet near its point on the axis at z = 4: the curve
// (d, d sinh s, z) whose distance sqrt(d^2 + y^2) = d cosh s from the axis is the sheet's there
// (the apple's dimple R - sqrt(r^2 - z^2), the lemon's sqrt(r^2 - z^2) - R), for s in [-S, S]
// out to a distance 1 from the axis.
class SpindleSection : public QkUserDefinedCurve {
 public:
  SpindleSection(bool apple, double d)
      : QkUserDefinedCurve(3, 1e-12, 0.0, QkExtent1d(-std::acosh(1 / d), std::acosh(1 / d))),
        m_frame(Tilted()),
        m_apple(apple),
        m_d(d) {}
  int32_t EvaluatePoint(double s, QkVector3d& p) const override {
    const double rho = m_d * std::cosh(s);
    const double q = m_apple ? kMajor - rho : kMajor + rho;
    m_frame.TransformPoint(
        QkVector3d(m_d, m_d * std::sinh(s), std::sqrt(kMinor * kMinor - q * q)), p);
    return 1000;
  }

 private:
  QkAxis2Placement m_frame;
  bool m_apple;
  double m_d;
};

// A B-spline following the curve within `tolerance`, fitted between evenly spaced breaks.
Owned<QkBSplineCurve> Fitted(const QkContext& context, const QkCurve& c, double tolerance,
                             int pieces) {
  const QkExtent1d range = c.GetNaturalInterval();
  QkTA<double> breaks;
  for (int k = 0; k <= pieces; ++k) breaks.Add(range.Evaluate(double(k) / pieces));
  double achieved = 0;
  QkBSplineCurve* fit = nullptr;
  EXPECT_EQ(c.ApproximateCurve(context, 0, breaks, tolerance, achieved, fit, 0), 1000)
      << DescribeTrace();
  return Owned<QkBSplineCurve>(fit);
}

// The curve dropped onto the surface at the tolerance: the pieces run one after another over the
// curve's whole range, and each lifted back follows the curve's parameter within the tolerance
// at 256 points (far more than the drop measures itself at); the curve lies on the surface, so
// its feet lie within the tolerance too.
void ExpectDropFollows(const QkContext& context, const QkSurface& s, const QkCurve& c,
                       const QkExtent1d& range, double tolerance) {
  QkTA<QkBSplineCurve*> uvs;
  double distance = -1, second = -1;
  ASSERT_EQ(s.DropCurve(context, s.GetNaturalUVDomain(), c, range, tolerance, distance, second,
                        uvs),
            1000)
      << DescribeTrace();
  std::vector<Owned<QkCurve>> owned;
  for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
  ASSERT_GE(uvs.GetSize(), 1u);
  EXPECT_LE(distance, tolerance);
  EXPECT_LE(second, tolerance);
  double from = range.GetMin(), worst = 0.0;
  for (uint32_t i = 0; i < uvs.GetSize(); ++i) {
    const QkExtent1d span = uvs[i]->GetNaturalInterval();
    EXPECT_NEAR(span.GetMin(), from, 1e-12 * (range.GetMax() - range.GetMin())) << "piece " << i;
    from = span.GetMax();
    for (int k = 0; k <= 256; ++k) {
      const double t = span.Evaluate(k / 256.0);
      QkVector3d uv, on, p;
      ASSERT_EQ(uvs[i]->EvaluatePoint(t, uv), 1000);
      ASSERT_EQ(s.EvaluatePoint(QkVector2d(uv.x, uv.y), on), 1000);
      ASSERT_EQ(c.EvaluatePoint(t, p), 1000);
      worst = std::fmax(worst, on.DistanceBetween(p));
    }
  }
  EXPECT_NEAR(from, range.GetMax(), 1e-12 * (range.GetMax() - range.GetMin()));
  EXPECT_LE(worst, tolerance);
}

// Circles past the sphere's pole 1e-3 to 1e-7 from it (its radius is 3) and through it, on either
// side (one swinging round across the seam), whole or as an arc, and a B-spline fit of the
// circle; on the sphere and on the sphere without a closed form. Each drop follows the circle
// within the tolerance, however fast the feet's longitude swings near the pole: the swing is
// held to what moves the point there, not to the sphere's largest speed, which no fit can
// follow so close to the pole.
TEST_F(QkDropNearDegenerateSideTest, CurvesPassingASpherePoleFollowTheirSwing) {
  Owned<QkSurface> sphere = MakeCase(SurfaceCases()[1], context, false);
  Owned<QkSurface> raised = RaisedDegree(context, *sphere);
  const struct {
    const char* name;
    const QkSurface* surface;
    bool arc, fit;
    std::vector<double> gaps;
  } cases[] = {
      {"circle", sphere.get(), false, false, {1e-3, 1e-5, 1e-7, 0.0}},
      {"arc", sphere.get(), true, false, {1e-3, 1e-5, 1e-7, 0.0}},
      {"B-spline circle", sphere.get(), false, true, {1e-3, 0.0}},
      {"circle on the sphere without a closed form", raised.get(), false, false,
       {1e-3, 1e-5, 1e-7, 0.0}},
  };
  for (const auto& k : cases)
    for (double gap : k.gaps)
      for (double side : {1.0, -1.0})
        for (double tolerance : {1e-9, 1e-6}) {
          SCOPED_TRACE(::testing::Message() << k.name << " passing at " << gap << " on side "
                                            << side << ", tolerance " << tolerance);
          const QkEllipse circle = CircleNearThePole(gap, side);
          Owned<QkBSplineCurve> fit;
          if (k.fit) fit = Fitted(context, circle, 1e-10, 64);
          const QkCurve& c = k.fit ? static_cast<const QkCurve&>(*fit) : circle;
          const QkExtent1d range =
              k.arc ? QkExtent1d(0.6 * kPi, 1.3 * kPi) : c.GetNaturalInterval();
          ExpectDropFollows(context, *k.surface, c, range, tolerance);
        }
  ExpectNoTrace();
}

// The hyperbolas where a plane parallel to the cone's axis cuts it 1e-3 to 1e-7 from its apex
// (their branches crossing the cone's seam at their vertices), as one rational arc (its middle
// weight 2e7 at the closest: its ends run up the cone within a ten-millionth of its parameter)
// and as eight: each drops onto the cone and onto its plane within the tolerance, down to 1e-7
// from the apex and at both tolerances.
TEST_F(QkDropNearDegenerateSideTest, HyperbolasPassingAConeApexFollowTheirSwing) {
  Owned<QkSurface> cone = MakeCase(SurfaceCases()[3], context, false);
  for (double d : {1e-3, 1e-5, 1e-7}) {
    Owned<QkSurface> plane = PlaneOfTheHyperbola(context, d);
    const struct {
      const char* name;
      const QkSurface* surface;
    } onto[] = {{"the cone", cone.get()}, {"its plane", plane.get()}};
    for (const auto& s : onto)
      for (int segments : {1, 8})
        for (double tolerance : {1e-9, 1e-6}) {
          SCOPED_TRACE(::testing::Message() << segments << " arcs passing at " << d << " onto "
                                            << s.name << ", tolerance " << tolerance);
          Owned<QkBSplineCurve> h = HyperbolaNearTheApex(context, d, segments);
          ExpectDropFollows(context, *s.surface, *h, h->GetNaturalInterval(), tolerance);
        }
  }
  ExpectNoTrace();
}

// Plane sections of a spindle torus's apple and lemon passing their point on the axis at 1e-3 to
// 1e-7, as B-splines: each drops within the tolerance, down to 1e-7 and a tolerance of 1e-9,
// where every sample's foot is the one on the curve, across the seam beside the passage, not a
// tie of the search's 1.6e-9 off it on the seam.
TEST_F(QkDropNearDegenerateSideTest, SectionsPassingASpindleTorusPointFollowTheirSwing) {
  for (bool apple : {true, false}) {
    Owned<QkSurface> sheet = SpindleSheet(context, apple);
    for (double d : {1e-3, 1e-5, 1e-7}) {
      Owned<QkBSplineCurve> section = Fitted(context, SpindleSection(apple, d), 1e-10, 32);
      for (double tolerance : {1e-9, 1e-6}) {
        SCOPED_TRACE(::testing::Message() << (apple ? "apple" : "lemon") << " passing at " << d
                                          << ", tolerance " << tolerance);
        ExpectDropFollows(context, *sheet, *section, section->GetNaturalInterval(), tolerance);
      }
    }
  }
  ExpectNoTrace();
}

// Points on the sphere without a closed form 1e-2 to 1e-7 from its pole, on the seam's meridian
// and about it: the point solve finds a foot within a thousandth of that of each point (near the
// seam the search may answer the end of a row of feet as near as the point's to a billionth of
// the sphere's size). The search's starts on the pole's row, where the derivatives along the row
// are rounding, must not step along it to the box's end and hold the pole: that answers a foot
// 1e-2 off for a point 1e-2 from it.
TEST_F(QkDropNearDegenerateSideTest, PointSolvesNearAPoleWithoutAClosedFormReachTheirFeet) {
  Owned<QkSurface> sphere = MakeCase(SurfaceCases()[1], context, false);
  Owned<QkSurface> raised = RaisedDegree(context, *sphere);
  const QkAxis2Placement f = Tilted();
  for (double gap : {1e-2, 1e-4, 1e-7})
    for (double longitude : {0.0, 0.01, 90.0, 200.0, 359.99}) {
      SCOPED_TRACE(::testing::Message() << gap << " from the pole at longitude " << longitude);
      const double a = longitude * kPi / 180.0, c = gap / kRadius;
      QkVector3d p;
      f.TransformPoint(QkVector3d(kRadius * std::sin(c) * std::cos(a),
                                  kRadius * std::sin(c) * std::sin(a), kRadius * std::cos(c)),
                       p);
      QkSolutionArray solutions;
      ASSERT_EQ(raised->GlobalPointSolve(raised->GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0,
                                         solutions),
                1000)
          << DescribeTrace();
      ASSERT_EQ(solutions.GetSize(), 1u);
      EXPECT_LE(solutions.GetDataArray()[0].m_ends[0][5], 1e-3 * gap);
    }
  ExpectNoTrace();
}

// A cap of the sphere of radius 3 whose circle passes the pole 1e-3 to 1e-7 from it, the pole
// inside or outside the cap, on either side of the pole (one where the seam runs), its vertex
// at the circle's point nearest the pole or farthest from it: made ready as the shell convertor
// makes a B-rep ready (senses, the cut at the seams, which drops the circle at a thousandth of
// the B-rep's tolerance of 1e-7, trim curves per face), it measures its volume in closed form.
// Every cap is cut, 1e-7 from the pole as at 1e-3: the drop's fit follows the circle past the
// pole. In the caps holding the pole 1e-5 inside the circle where the seam runs, the circle
// crosses the seam 1.2e-6 of the domain's width from the pole, and the cut's walk round the
// domain takes the rest of its way down the seam to the pole (less than a millionth of the
// domain's larger width, yet many tolerances long): the slit up the seam is used on both sides
// and the face's loop closes.
TEST_F(QkDropNearDegenerateSideTest, ASphereCapWhoseCircleRunsByThePoleMeasuresItsVolume) {
  const double beta = 40.0 * kPi / 180.0;
  const QkVector3d centre(1, 2, 3), x(1, 0, 0), z(0, 0, 1);
  for (bool nearest : {false, true})
    for (double gap : {1e-3, 1e-5, 1e-7})
      for (double inside : {1.0, -1.0})
        for (double side : {1.0, -1.0}) {
          SCOPED_TRACE(::testing::Message()
                       << "circle " << gap << " from the pole, the pole "
                       << (inside > 0 ? "inside" : "outside") << ", on side " << side
                       << ", its vertex " << (nearest ? "nearest" : "farthest"));
          const double alpha = beta + inside * gap / kRadius;
          const QkVector3d axis = z * std::cos(beta) + x * (side * std::sin(beta));
          const QkVector3d start = (x * (-side * std::cos(beta)) + z * std::sin(beta)) *
                                   (nearest ? 1.0 : -1.0);
          const QkVector3d middle = centre + axis * (kRadius * std::cos(alpha));
          QkAxis2Placement frame;
          ASSERT_EQ(frame.SetCanonical(middle, start, axis * start), 1000);
          curved::Body body;
          body.vertices = {middle + start * (kRadius * std::sin(alpha))};
          body.edges = {{new (context) QkEllipse(frame, kRadius * std::sin(alpha),
                                                 kRadius * std::sin(alpha), QkExtent1d(0.0, 360.0)),
                         0, 0}};
          body.faces = {{curved::Sphere(context, centre, kRadius), false, {{{0, 1}}}},
                        {curved::Plane(context, middle, axis * -1.0), false, {{{0, 0}}}}};
          QkBrep* brep = curved::Build(context, body);
          ASSERT_NE(brep, nullptr) << DescribeTrace();
          uint32_t fixed = 0;
          int32_t rc = brep->FixBadEdgeOrientations(fixed);
          QkTA<QkFace*> split;
          if (rc == 1000) rc = QkTrimmingTools::SplitAtSeams(context, 0.0, brep, split, 0);
          EXPECT_EQ(rc, 1000) << DescribeTrace();
          QkTA<QkFace*> faces;
          brep->GetFaces(faces);
          for (uint32_t i = 0; i < faces.GetSize() && rc == 1000; ++i) {
            double r[6];
            rc = faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
            EXPECT_EQ(rc, 1000) << DescribeTrace();
          }
          bool measured = rc == 1000;
          for (uint32_t i = 0; i < faces.GetSize() && measured; ++i) {
            double area = 0.0;
            measured = qkcheck::NativeFaceArea(*faces[i], area) == 1000;
          }
          if (rc == 1000) {
            EXPECT_TRUE(measured) << DescribeTrace();
            EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
            const double c = std::cos(alpha);
            const double volume = kPi * kRadius * kRadius * kRadius * (2 - 3 * c + c * c * c) / 3;
            double native = 0;
            EXPECT_EQ(qkcheck::NativeVolume(*brep, native), 1000) << DescribeTrace();
            EXPECT_NEAR(native, volume, 1e-9 * volume);
          }
          qkos_ClearTrace();
          delete brep;
        }
  ExpectNoTrace();
}

}  // namespace
