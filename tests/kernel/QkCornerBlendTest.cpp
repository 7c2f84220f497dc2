// Corner filling: a corner bounded by arcs of great circles of a unit sphere, each arc the
// tangency curve of a cylinder of radius 1 about the sphere's centre (so the sphere's cap is
// the exact filling). The box corner with its three edges rounded gives one patch near the
// sphere's octant, a five-sided corner five patches; every side lies on a patch within T (within
// 2e-5 of the corner's size when that is larger, at every size and place) and the patch is
// tangent to the side's cylinder within 2 degrees; sides that do not close, or that lie farther
// from their supports than that, give 1001 and no patch. The patches and a piece of each side's
// cylinder, made faces of one B-rep and sewn at five times T, form one valid open shell.
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "QkBrepCheck.h"
#include "QkOcctGeometry.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSew.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"

namespace {

constexpr double kT = 1e-5;
constexpr double kTwoDegrees = 0.03490658503988659;

// How far a side may lie from its patch, as the header states: the larger of the tolerance and
// 2e-5 of the corner's size.
double SideBound(double size) { return std::fmax(kT, 2e-5 * size); }

QkVector3d Unit(QkVector3d v) {
  v.Unitize();
  return v;
}

class QkCornerBlendTest : public PooledKernelTest {
 protected:
  QkVector3d centre;
  QkTA<QkCurve*> curves;
  QkTA<QkOrTy> orientations;
  QkTA<QkBSplineCurve*> uvCurves;
  QkTA<QkSurface*> supports;
  QkTA<QkBSplineSurface*> patches;
  std::vector<QkVector3d> axesMade;
  std::vector<double> arcStart, arcEnd, arcHeight;  // each side's cylinder range (u) and v

  void TearDown() override {
    Release();
    PooledKernelTest::TearDown();
  }
  // Deletes the corner's curves, supports and patches.
  void Release() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) delete uvCurves[i];
    for (uint32_t i = 0; i < supports.GetSize(); ++i) delete supports[i];
    for (uint32_t i = 0; i < patches.GetSize(); ++i) delete patches[i];
    curves.RemoveAll();
    orientations.RemoveAll();
    uvCurves.RemoveAll();
    supports.RemoveAll();
    patches.RemoveAll();
    axesMade.clear();
    arcStart.clear();
    arcEnd.clear();
    arcHeight.clear();
  }

  // Side i: the arc of the great circle perpendicular to axes[i] from its crossing with the
  // previous circle to its crossing with the next, on the cylinder about axes[i]; the sphere and
  // the cylinders of radius r. With `off`, each side's curve is the arc of radius r + off: it
  // lies `off` outside its support, along the support's normal, and the sides still close.
  void MakeCorner(const QkVector3d& c, const std::vector<QkVector3d>& axes, double r = 1.0,
                  double off = 0.0) {
    centre = c;
    axesMade = axes;
    const size_t n = axes.size();
    std::vector<QkVector3d> vertex(n);  // between side i and side i + 1
    for (size_t i = 0; i < n; ++i) vertex[i] = Unit(axes[i] * axes[(i + 1) % n]);
    for (size_t i = 0; i < n; ++i) {
      const QkVector3d a = vertex[(i + n - 1) % n], b = vertex[i];
      const QkVector3d k = Unit(axes[i]);
      const QkVector3d x = -Unit(a + b);
      QkCylinder* cylinder = new (context) QkCylinder(c - k * (0.5 * r), x, k * x, r, 0, 0);
      supports.Add(cylinder);
      // As high as it is wide: the arc half way up.
      QkExtent2d height(QkVector2d(0.0, 0.0), QkVector2d(360.0, r));
      ASSERT_EQ(cylinder->AdjustSTEPUVDomain(height), 1000);
      // The arc is the cylinder's iso-line through the ends' feet; its UV image the straight
      // between them, over the same interval.
      QkVector2d uv[2];
      for (int e = 0; e < 2; ++e) {
        int found = 0;
        QkVector3d foot;
        double distance = 0;
        ASSERT_EQ(cylinder->ClosestPoint(c + (e ? b : a) * r, found, uv[e], foot, distance), 1000);
        ASSERT_EQ(found, 1);
        ASSERT_LT(distance, 1e-9 * r);
      }
      ASSERT_NEAR(uv[0].y, uv[1].y, 1e-9 * r);
      const bool rising = uv[0].x < uv[1].x;
      const QkExtent1d range(std::fmin(uv[0].x, uv[1].x), std::fmax(uv[0].x, uv[1].x));
      // The side's own cylinder: the support's, widened by `off`.
      QkCylinder sides(c - k * (0.5 * r), x, k * x, r + off, 0, 0);
      ASSERT_EQ(sides.AdjustSTEPUVDomain(height), 1000);
      QkBSplineCurve* arc = nullptr;
      ASSERT_EQ(sides.CreateIsoParametricCurve(context, QK_V_PARAM, uv[0].y, 1e-9, arc, &range), 1000);
      QkVector3d start;
      ASSERT_EQ(arc->EvaluatePoint(rising ? range.GetMin() : range.GetMax(), start), 1000);
      ASSERT_LT(start.DistanceBetween(c + a * (r + off)), 1e-9 * std::fmax(r, c.Length()));
      QkTA<QkVector3d> points;
      points.Add(QkVector3d(range.GetMin(), uv[0].y, 0));
      points.Add(QkVector3d(range.GetMax(), uv[0].y, 0));
      QkTA<uint32_t> mults;
      mults.Add(2);
      mults.Add(2);
      QkTA<double> knots;
      knots.Add(0.0);
      knots.Add(1.0);
      QkBSplineCurve* uvCurve = nullptr;
      ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 2, 1, points, 0, mults, knots, 0, nullptr,
                                                &range, uvCurve),
                1000);
      arcStart.push_back(range.GetMin());
      arcEnd.push_back(range.GetMax());
      arcHeight.push_back(uv[0].y);
      curves.Add(arc);
      orientations.Add(rising ? QK_OR_SAME : QK_OR_OPPOSITE);
      uvCurves.Add(uvCurve);
    }
  }

  int32_t Fill() {
    return QkBSplineSurface::CreateCornerBlend(context, curves, orientations, uvCurves, supports,
                                               kT, kTwoDegrees, patches);
  }

  // The corner's size: the largest distance between two sides' starts.
  double CornerSize() const {
    std::vector<QkVector3d> starts;
    for (uint32_t i = 0; i < curves.GetSize(); ++i) {
      const QkExtent1d range = curves[i]->GetNaturalInterval();
      QkVector3d p;
      const double start = orientations[i] == QK_OR_SAME ? range.GetMin() : range.GetMax();
      EXPECT_EQ(curves[i]->EvaluatePoint(start, p), 1000);
      starts.push_back(p);
    }
    double size = 0;
    for (const QkVector3d& p : starts)
      for (const QkVector3d& q : starts) size = std::fmax(size, p.DistanceBetween(q));
    return size;
  }

  // How far the sides lie from the patches, measured at 21 points per side: the largest
  // distance of a side's point from the nearest patch, and the largest angle there between that
  // patch's normal and the side's cylinder's.
  struct Fit {
    double off = 0, turn = 0;
  };
  Fit SidesFit() {
    Fit fit;
    for (uint32_t i = 0; i < curves.GetSize(); ++i) {
      const QkExtent1d range = curves[i]->GetNaturalInterval();
      for (int k = 0; k <= 20; ++k) {
        const double t = range.Evaluate(k / 20.0);
        QkVector3d p, uv, n;
        EXPECT_EQ(curves[i]->EvaluatePoint(t, p), 1000);
        EXPECT_EQ(uvCurves[i]->EvaluatePoint(t, uv), 1000);
        EXPECT_EQ(supports[i]->EvaluateNormal(QkVector2d(uv.x, uv.y), 0, 0, n), 1000);
        double best = 1e300, turn = 0;
        for (uint32_t j = 0; j < patches.GetSize(); ++j) {
          int found = 0;
          QkVector2d at;
          QkVector3d foot, normal;
          double distance = 0;
          EXPECT_EQ(patches[j]->ClosestPoint(p, found, at, foot, distance), 1000);
          if (!found || distance >= best) continue;
          EXPECT_EQ(patches[j]->EvaluateNormal(at, 0, 0, normal), 1000);
          best = distance;
          turn = std::acos(std::fmin(1.0, std::fabs(normal.Dot(n))));
        }
        fit.off = std::fmax(fit.off, best);
        fit.turn = std::fmax(fit.turn, turn);
      }
    }
    return fit;
  }

  // Every side's 21 points lie within T of a patch whose normal is parallel to the cylinder's.
  void ExpectSidesOnPatchesAndTangent() {
    const Fit fit = SidesFit();
    EXPECT_LT(fit.off, kT);
    EXPECT_LT(fit.turn, kTwoDegrees);
  }

  // The corner as the N-sided conversion makes it: a B-rep of tolerance T with one face per patch
  // over its natural domain, here with a piece of each side's cylinder beside it (half a unit
  // long, on the side of the arc away from the corner), sewn by DoSewing at 5 T with the options
  // 1 and 1. The patches pass to the B-rep. `sewn` receives the edge pairs sewn.
  QkBrep* SewnCorner(uint32_t& sewn) {
    QkBrep* brep = new (context) QkBrep();
    brep->SetTolerance(kT);
    for (uint32_t j = 0; j < patches.GetSize(); ++j) {
      QkFace* face = nullptr;
      QkBSplineSurface* patch = patches[j];
      EXPECT_EQ(brep->CreateFaceFromSurface(patch, patch->GetNaturalUVDomain(), face), 1000) << DescribeTrace();
    }
    patches.RemoveAll();
    // The corner lies on the side of each side's plane where the vertices' sum points.
    QkVector3d inside(0, 0, 0);
    const size_t n = axesMade.size();
    for (size_t i = 0; i < n; ++i) inside = inside + Unit(axesMade[i] * axesMade[(i + 1) % n]);
    for (uint32_t i = 0; i < supports.GetSize(); ++i) {
      QkSurface* cylinder = nullptr;
      EXPECT_EQ(supports[i]->Copy(context, cylinder), 1000);
      const bool below = Unit(axesMade[i]).Dot(inside) > 0;
      const double v0 = below ? arcHeight[i] - 0.5 : arcHeight[i];
      // Beside five sides or more, two patches share each side, meeting at its middle: the
      // cylinder's piece is split there so that each of its edges meets one patch's.
      std::vector<double> cuts = {arcStart[i], arcEnd[i]};
      if (n > 4) cuts.insert(cuts.begin() + 1, 0.5 * (arcStart[i] + arcEnd[i]));
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        QkSurface* piece = cylinder;
        if (k > 0) {
          EXPECT_EQ(supports[i]->Copy(context, piece), 1000);
        }
        QkFace* face = nullptr;
        EXPECT_EQ(brep->CreateFaceFromSurface(piece, QkExtent2d(QkVector2d(cuts[k], v0), QkVector2d(cuts[k + 1], v0 + 0.5)), face),
                  1000)
            << DescribeTrace();
      }
    }
    QkSewCallBack callBack;
    QkSew sew(callBack, 5 * kT, 1, 1);
    uint32_t joined = 0;
    double low = 0, high = 0;
    sewn = 0;
    EXPECT_EQ(sew.DoSewing(brep, nullptr, nullptr, joined, sewn, low, high), 1000) << DescribeTrace();
    return brep;
  }

  // Largest distance of the patches' points from the unit sphere about the centre.
  double OffSphere() const {
    double worst = 0;
    for (uint32_t j = 0; j < patches.GetSize(); ++j) {
      const QkExtent2d d = patches[j]->GetNaturalUVDomain();
      for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
          QkVector3d p;
          if (patches[j]->EvaluatePoint(d.Evaluate(a / 20.0, b / 20.0), p) != 1000) return 1e300;
          worst = std::fmax(worst, std::fabs(p.DistanceBetween(centre) - 1.0));
        }
    }
    return worst;
  }
};

TEST_F(QkCornerBlendTest, ABoxCornerWithRoundedEdgesGivesOnePatchNearTheSphereOctant) {
  MakeCorner(QkVector3d(-1, -1, -1), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  ASSERT_EQ(Fill(), 1000) << DescribeTrace();
  ASSERT_EQ(patches.GetSize(), 1u);
  ExpectSidesOnPatchesAndTangent();
  EXPECT_LT(OffSphere(), 1e-2);
  // Inside the octant the three edges bound.
  const QkExtent2d d = patches[0]->GetNaturalUVDomain();
  QkVector3d middle;
  ASSERT_EQ(patches[0]->EvaluatePoint(d.Evaluate(0.5, 0.5), middle), 1000);
  EXPECT_GT(middle.x, -1.0);
  EXPECT_GT(middle.y, -1.0);
  EXPECT_GT(middle.z, -1.0);
  ExpectNoTrace();
}

// A corner far from the origin, or larger or smaller, is filled as the same corner moved or
// scaled: the filling works in the corner's own frame, to an accuracy of the corner's own size
// (filled where it lies and to a fixed tolerance, a corner ten units across would be another
// patch than one a unit across). Its face's area, measured natively, is the same too, the
// three-sided patch's collapsed side measured far out as at the origin. At every size and place
// its sides lie within the header's bound of the patch and the patch is tangent to their
// cylinders.
TEST_F(QkCornerBlendTest, ACornerIsTheSameWhereverItLiesAndWhateverItsSize) {
  const std::vector<QkVector3d> axes = {QkVector3d(1, 0.2, 0), QkVector3d(0, 1, 0.3),
                                        QkVector3d(0.1, 0, 1)};
  auto sample = [&](const QkVector3d& at, double r, std::vector<QkVector3d>& points,
                    double& area) {
    MakeCorner(at, axes, r);
    ASSERT_EQ(Fill(), 1000) << DescribeTrace();
    ASSERT_EQ(patches.GetSize(), 1u);
    const Fit fit = SidesFit();
    EXPECT_LE(fit.off, SideBound(CornerSize()));
    EXPECT_LT(fit.turn, kTwoDegrees);
    const QkExtent2d d = patches[0]->GetNaturalUVDomain();
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) {
        QkVector3d p;
        ASSERT_EQ(patches[0]->EvaluatePoint(d.Evaluate(a / 8.0, b / 8.0), p), 1000);
        points.push_back((p - at) / r);
      }
    QkBrep* brep = new (context) QkBrep();
    brep->SetTolerance(kT);
    QkFace* face = nullptr;
    ASSERT_EQ(brep->CreateFaceFromSurface(patches[0], d, face), 1000) << DescribeTrace();
    patches.RemoveAll();
    EXPECT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
    area /= r * r;
    delete brep;
    Release();
  };
  std::vector<QkVector3d> unit;
  double unitArea = 0;
  sample(QkVector3d(0, 0, 0), 1.0, unit, unitArea);
  const struct {
    QkVector3d at;
    double r;
  } cases[] = {{QkVector3d(5000, -4000, 3000), 1.0},
               {QkVector3d(0, 0, 0), 10.0},
               {QkVector3d(0, 0, 0), 1e3},
               {QkVector3d(0, 0, 0), 1e-2},
               {QkVector3d(-6000, 2000, -700), 20.0},
               {QkVector3d(9000, -8000, 7000), 1.0},
               {QkVector3d(5000, -4000, 3000), 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.r << " at " << c.at.x << ", " << c.at.y
                                    << ", " << c.at.z);
    std::vector<QkVector3d> points;
    double area = 0;
    sample(c.at, c.r, points, area);
    ASSERT_EQ(points.size(), unit.size());
    double worst = 0;
    for (size_t i = 0; i < points.size(); ++i)
      worst = std::fmax(worst, points[i].DistanceBetween(unit[i]));
    // The coordinates' rounding where the corner lies, in the corner's units.
    EXPECT_LT(worst, 1e-9 + 1e-12 * c.at.Length() / c.r);
    EXPECT_NEAR(area, unitArea, 1e-9 * unitArea);
  }
  ExpectNoTrace();
}

// A side lying off its support by more than the header's bound is refused, by less filled, at
// every size and far out as at the origin: the filling follows the supports, so the patch lies
// that far from the side. The bound is what the filling reaches, no looser: held to 1e-4 of the
// corner's size, a side twice the bound off its support would be filled from a corner a unit
// across up.
TEST_F(QkCornerBlendTest, ASideFartherFromItsPatchThanTheBoundIsRefusedAtEverySize) {
  const std::vector<QkVector3d> axes = {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                                        QkVector3d(0, 0, 1)};
  const struct {
    QkVector3d at;
    double r;
  } cases[] = {{QkVector3d(0, 0, 0), 0.02},
               {QkVector3d(0, 0, 0), 1.0},
               {QkVector3d(5000, -4000, 3000), 1.0},
               {QkVector3d(0, 0, 0), 1e3}};
  for (const auto& c : cases) {
    MakeCorner(c.at, axes, c.r);
    const double bound = SideBound(CornerSize());
    Release();
    for (double part : {0.5, 2.0}) {
      SCOPED_TRACE(testing::Message() << "radius " << c.r << " at " << c.at.x << ", off "
                                      << part << " times the bound " << bound);
      MakeCorner(c.at, axes, c.r, part * bound);
      qkos_ClearTrace();
      if (part < 1.0) {
        EXPECT_EQ(Fill(), 1000) << DescribeTrace();
        EXPECT_EQ(patches.GetSize(), 1u);
        EXPECT_LT(SidesFit().off, bound);
      } else {
        EXPECT_EQ(Fill(), 1001);
        EXPECT_EQ(patches.GetSize(), 0u);
        ExpectTrace({{1001, "QkCornerBlend.cpp", "a corner patch leaves its side"}});
      }
      Release();
    }
  }
}

TEST_F(QkCornerBlendTest, AFiveSidedCornerGivesFivePatches) {
  std::vector<QkVector3d> axes;
  for (int i = 0; i < 5; ++i) {
    const double theta = 2 * kPi * i / 5;
    axes.push_back(Unit(QkVector3d(std::cos(theta), std::sin(theta), -0.4)));
  }
  MakeCorner(QkVector3d(2, 3, 4), axes);
  ASSERT_EQ(Fill(), 1000) << DescribeTrace();
  ASSERT_EQ(patches.GetSize(), 5u);
  ExpectSidesOnPatchesAndTangent();
  EXPECT_LT(OffSphere(), 1e-2);
  ExpectNoTrace();
}

// Each side's edge is shared by its patch and its cylinder piece: one shell, valid, not closed.
TEST_F(QkCornerBlendTest, PatchesAndCylindersSewIntoOneValidOpenShell) {
  std::vector<QkVector3d> five;
  for (int i = 0; i < 5; ++i) {
    const double theta = 2 * kPi * i / 5;
    five.push_back(Unit(QkVector3d(std::cos(theta), std::sin(theta), -0.4)));
  }
  const struct {
    const char* name;
    QkVector3d centre;
    std::vector<QkVector3d> axes;
    uint32_t faces;
    uint32_t sewn;  // side edges, and beside five sides the patches' and the halves' edges too
  } cases[] = {
      {"the box corner", QkVector3d(-1, -1, -1), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)}, 4, 3},
      {"the five-sided corner", QkVector3d(2, 3, 4), five, 15, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCorner(c.centre, c.axes);
    ASSERT_EQ(Fill(), 1000) << DescribeTrace();
    uint32_t sewn = 0;
    QkBrep* brep = SewnCorner(sewn);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_EQ(check.faces, c.faces);
    EXPECT_EQ(sewn, c.sewn);
    EXPECT_EQ(check.occtShells, 1u) << check.problem;
    EXPECT_EQ(check.occtFaces, c.faces);
    EXPECT_FALSE(check.solid);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    // Every sewn edge is used by two faces, each using it on both its sides.
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    uint32_t shared = 0;
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      QkTA<QkEdgeuse*> uses;
      edges[i]->GetEdgeuses(uses);
      EXPECT_TRUE(uses.GetSize() == 2 || uses.GetSize() == 4) << uses.GetSize();
      if (uses.GetSize() == 4) ++shared;
    }
    EXPECT_EQ(shared, c.sewn);
    delete brep;
    Release();
    EXPECT_EQ(InUse(), startInUse);
    qkos_ClearTrace();
  }
}

// Asked for one surface, three sides give the one patch of the filling; five or six sides one
// plate across all of them, reaching beyond them: every side within a thousandth of the corner's
// size of it and tangent to its cylinder within 2 degrees, the cap's middle near the sphere, its
// normal on the side round which the sides run counter-clockwise.
TEST_F(QkCornerBlendTest, AsOneSurfaceACornerIsOnePatchOrOnePlateAcrossAllSides) {
  for (int sides : {3, 5, 6}) {
    SCOPED_TRACE(sides);
    std::vector<QkVector3d> axes;
    if (sides == 3) {
      axes = {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)};
    } else {
      for (int i = 0; i < sides; ++i) {
        const double theta = 2 * kPi * i / sides;
        axes.push_back(Unit(QkVector3d(std::cos(theta), std::sin(theta), -0.4)));
      }
    }
    MakeCorner(QkVector3d(2, 3, 4), axes);
    QkBSplineSurface* surface = nullptr;
    ASSERT_EQ(QkBSplineSurface::CreateCornerBlendSurface(context, curves, orientations, uvCurves,
                                                         supports, kT, kTwoDegrees, surface),
              1000)
        << DescribeTrace();
    ASSERT_NE(surface, nullptr);
    if (sides == 3) {
      // The filling's own patch.
      ASSERT_EQ(Fill(), 1000);
      ASSERT_EQ(patches.GetSize(), 1u);
      for (double f : {0.0, 0.3, 0.7, 1.0}) {
        QkVector3d a, b;
        ASSERT_EQ(surface->EvaluatePoint(surface->GetNaturalUVDomain().Evaluate(f, 1 - f), a), 1000);
        ASSERT_EQ(patches[0]->EvaluatePoint(patches[0]->GetNaturalUVDomain().Evaluate(f, 1 - f), b), 1000);
        EXPECT_EQ(a.DistanceBetween(b), 0.0);
      }
    }
    patches.Add(surface);
    // The sides' points: on the surface and tangent there; their run's vector area.
    QkVector3d area(0, 0, 0), cap(0, 0, 0), previous(0, 0, 0), first(0, 0, 0);
    double off = 0.0, turn = 0.0;
    for (uint32_t i = 0; i < curves.GetSize(); ++i) {
      const QkExtent1d range = curves[i]->GetNaturalInterval();
      for (int k = 0; k < 20; ++k) {
        const double f = orientations[i] == QK_OR_SAME ? k / 20.0 : 1 - k / 20.0;
        QkVector3d p, uv, n, foot, normal;
        ASSERT_EQ(curves[i]->EvaluatePoint(range.Evaluate(f), p), 1000);
        ASSERT_EQ(uvCurves[i]->EvaluatePoint(range.Evaluate(f), uv), 1000);
        ASSERT_EQ(supports[i]->EvaluateNormal(QkVector2d(uv.x, uv.y), 0, 0, n), 1000);
        int found = 0;
        QkVector2d at;
        double distance = 0;
        ASSERT_EQ(surface->ClosestPoint(p, found, at, foot, distance), 1000);
        ASSERT_EQ(found, 1);
        ASSERT_EQ(surface->EvaluateNormal(at, 0, 0, normal), 1000);
        off = std::fmax(off, distance);
        turn = std::fmax(turn, std::acos(std::fmin(1.0, std::fabs(normal.Dot(n)))));
        if (i + k == 0) first = p;
        else area = area + previous * p;
        previous = p;
        cap = cap + (p - centre);
      }
    }
    area = area + previous * first;
    EXPECT_LT(off, 2e-3);
    EXPECT_LT(turn, kTwoDegrees);
    // The middle of the cap: near the sphere, the normal along the sides' turn.
    int found = 0;
    QkVector2d at;
    QkVector3d foot, normal;
    double distance = 0;
    ASSERT_EQ(surface->ClosestPoint(centre + Unit(cap), found, at, foot, distance), 1000);
    EXPECT_LT(distance, 0.05);
    ASSERT_EQ(surface->EvaluateNormal(at, 0, 0, normal), 1000);
    EXPECT_GT(normal.Dot(area), 0.0);
    Release();
  }
  // Sides that do not close: 1001 and no surface.
  std::vector<QkVector3d> five;
  for (int i = 0; i < 5; ++i) {
    const double theta = 2 * kPi * i / 5;
    five.push_back(Unit(QkVector3d(std::cos(theta), std::sin(theta), -0.4)));
  }
  MakeCorner(QkVector3d(0, 0, 0), five);
  orientations.SetAt(1, orientations[1] == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME);
  qkos_ClearTrace();
  QkBSplineSurface* surface = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCornerBlendSurface(context, curves, orientations, uvCurves,
                                                       supports, kT, kTwoDegrees, surface),
            1001);
  EXPECT_EQ(surface, nullptr);
}

TEST_F(QkCornerBlendTest, SidesThatDoNotCloseGive1001AndNoPatch) {
  MakeCorner(QkVector3d(0, 0, 0), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  orientations.SetAt(1, orientations[1] == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME);
  EXPECT_EQ(Fill(), 1001);
  EXPECT_EQ(patches.GetSize(), 0u);
  ExpectTrace({{1001, "QkCornerBlend.cpp", "the corner's sides do not close"}});
}

TEST_F(QkCornerBlendTest, WithoutOcctItIsNotAvailable) {
  MakeCorner(QkVector3d(0, 0, 0), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  qkgeo::SetAvailableForTests(false);
  const int32_t rc = Fill();
  qkgeo::SetAvailableForTests(true);
  EXPECT_EQ(rc, 1001);
  EXPECT_EQ(patches.GetSize(), 0u);
  ExpectTrace({{1001, "QkCornerBlend.cpp", "not available in this build"}});
}

}  // namespace
