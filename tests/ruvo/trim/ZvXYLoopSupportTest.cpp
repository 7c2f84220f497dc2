// Lifting XY curves onto surfaces above the XY plane: straights under an inclined plane, circles
// under a sphere onto its near or far half, the chaining of overlapping and gapped pieces, and a
// loop tree's square with a round hole lifted and trimmed into one face.
#include <cmath>
#include <memory>

#include "QkBrepCheck.h"
#include "ZvLoopTree.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoTrimTestSupport.h"
#include "ZvXYLoopSupport.h"

struct ZvXYLoopSupportAccess {
  static ZvResultCode ChainPieces(const QkBSplineSurface* surface, bool takeFarthest,
                                  const QkBSplineCurve* xyCurve, double tolerance,
                                  ZvStdVector<Curve3dAndXYParameters>& pieces,
                                  ZvStdVector<QkBSplineCurve*>& lifted,
                                  ZvStdVector<double>* parameters) {
    return ZvXYLoopSupport::ChainPieces(surface, takeFarthest, xyCurve, tolerance, pieces,
                                        lifted, parameters);
  }
};

namespace zvtrimtest {
namespace {

using Lift = ZvXYLoopSupport;

class XYLiftTest : public RuvoTest {
 protected:
  // The plane z = x + 2y as a bilinear patch over [-20, 20]^2.
  QkBSplineSurface* Inclined() {
    auto z = [](double x, double y) { return P(x, y, x + 2 * y); };
    QkBSplineSurface* s = nullptr;
    EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, z(-20, -20), z(-20, 20),
                                                      z(20, -20), z(20, 20), s),
              1000);
    return s;
  }
  // The horizontal plane z = h over [-20, 20]^2.
  QkBSplineSurface* Flat(double h) {
    QkBSplineSurface* s = nullptr;
    EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, P(-20, -20, h), P(-20, 20, h),
                                                      P(20, -20, h), P(20, 20, h), s),
              1000);
    return s;
  }
  void DeleteAll(ZvStdVector<QkBSplineCurve*>& curves) {
    for (uint32_t i = 0; i < curves.size(); ++i) delete curves[i];
    curves.clear();
  }
};

// A straight XY line lifts to one piece over the line's ends, on the plane, with the line's
// parameters.
TEST_F(XYLiftTest, StraightUnderAnInclinedPlane) {
  std::unique_ptr<QkBSplineSurface> plane(Inclined());
  std::unique_ptr<QkBSplineCurve> line(Line(context, P(-3, 1), P(4, 5), 3));
  ZvStdVector<QkBSplineCurve*> lifted;
  ZvStdVector<double> parameters;
  ASSERT_EQ(Lift::LiftXYCurveToSurface(context, plane.get(), line.get(), 1e-6, false, lifted,
                                       &parameters),
            1000)
      << DescribeTrace();
  ASSERT_EQ(lifted.size(), 1u);
  QkVector3d a, b;
  ASSERT_EQ(lifted[0]->GetEnds(a, b), 1000);
  zvmathtest::ExpectNear(a, P(-3, 1, -1), 1e-6);
  zvmathtest::ExpectNear(b, P(4, 5, 14), 1e-6);
  for (double t : {0.25, 0.5, 0.75}) {
    QkVector3d p;
    ASSERT_EQ(lifted[0]->EvaluatePointNormalized(t, p), 1000);
    EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-6);
  }
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_NEAR(parameters[0], 0.0, 1e-9);
  EXPECT_NEAR(parameters[1], 1.0, 1e-9);
  DeleteAll(lifted);
}

// A point lifts onto the nearer or the farther sheet; outside the surface's outline it misses
// (1001); the normal's side is read where it lands.
TEST_F(XYLiftTest, PointsOnTheNearOrFarSheet) {
  QkBSplineSurface* raw = nullptr;
  ASSERT_EQ(ZvMakeSphere(context, P(0, 0, 10), 3, raw), 1000);
  std::unique_ptr<QkBSplineSurface> sphere(raw);
  struct Case {
    bool farthest;
    double z;
    bool upward;
  };
  for (const Case& c : {Case{false, 10 - std::sqrt(5.0), false},
                        Case{true, 10 + std::sqrt(5.0), true}}) {
    QkVector3d p;
    ASSERT_EQ(Lift::LiftXYPointToSurface(sphere.get(), P(2, 0), 1e-7, c.farthest, p), 1000)
        << DescribeTrace();
    zvmathtest::ExpectNear(p, P(2, 0, c.z), 1e-6);
    bool upward = !c.upward;
    ASSERT_EQ(Lift::GetSurfaceOrientation(sphere.get(), P(2, 0), 1e-7, c.farthest, upward),
              1000);
    EXPECT_EQ(upward, c.upward);
  }
  qkos_ClearTrace();
  QkVector3d p;
  EXPECT_EQ(Lift::LiftXYPointToSurface(sphere.get(), P(5, 0), 1e-7, false, p), 1001);
  EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim"));
}

// An XY circle inside the outline of a sphere above the XY plane lifts onto the lower half, or
// with take-farthest onto the upper half, as a chain over the whole circle.
TEST_F(XYLiftTest, CircleUnderASphere) {
  QkBSplineSurface* raw = nullptr;
  ASSERT_EQ(ZvMakeSphere(context, P(0, 0, 10), 3, raw), 1000);
  std::unique_ptr<QkBSplineSurface> sphere(raw);
  QkAxis2Placement placement;
  ASSERT_EQ(placement.SetCanonical(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1000);
  QkBSplineCurve* circle = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, 2, 0, 360, 0, circle),
            1000);
  std::unique_ptr<QkBSplineCurve> owned(circle);
  for (bool farthest : {false, true}) {
    SCOPED_TRACE(farthest);
    ZvStdVector<QkBSplineCurve*> lifted;
    ZvStdVector<double> parameters;
    ASSERT_EQ(Lift::LiftXYCurveToSurface(context, sphere.get(), circle, 1e-6, farthest, lifted,
                                         &parameters),
              1000)
        << DescribeTrace();
    ASSERT_GE(lifted.size(), 1u);
    const double z = farthest ? 10 + std::sqrt(5.0) : 10 - std::sqrt(5.0);
    for (uint32_t i = 0; i < lifted.size(); ++i) {
      for (double t : {0.0, 0.3, 0.7, 1.0}) {
        QkVector3d p;
        ASSERT_EQ(lifted[i]->EvaluatePointNormalized(t, p), 1000);
        EXPECT_NEAR(p.z, z, 1e-5);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-5);
      }
    }
    ASSERT_EQ(parameters.size(), lifted.size() + 1);
    const QkExtent1d interval = circle->GetNaturalInterval();
    EXPECT_NEAR(parameters[0], interval.GetMin(), 1e-5);
    EXPECT_NEAR(parameters[parameters.size() - 1], interval.GetMax(), 1e-5);
    DeleteAll(lifted);
  }
}

// The chaining of pieces over the XY straight from (0, 0) to (10, 0) lifted onto z = 1: each
// piece a lifted stretch of it over its XY range. Overlaps are cut from the piece that reaches
// less far; a piece inside another is left out (and deleted); a gap beyond 10 x tolerance fails.
TEST_F(XYLiftTest, ChainingTable) {
  std::unique_ptr<QkBSplineSurface> plane(Flat(1));
  std::unique_ptr<QkBSplineCurve> xy(Line(context, P(0, 0), P(10, 0), 3));
  struct Range {
    double s, e;
  };
  struct Case {
    const char* name;
    std::vector<Range> pieces;
    int32_t code;
    std::vector<Range> chained;
    std::vector<double> parameters;
  };
  const Case cases[] = {
      {"second trimmed", {{0, 0.6}, {0.2, 1.0}}, 1000, {{0, 0.6}, {0.6, 1.0}}, {0, 0.6, 1.0}},
      {"first trimmed", {{0, 0.6}, {0.5, 1.0}}, 1000, {{0, 0.5}, {0.5, 1.0}}, {0, 0.5, 1.0}},
      {"touching", {{0, 0.4}, {0.4, 1.0}}, 1000, {{0, 0.4}, {0.4, 1.0}}, {0, 0.4, 1.0}},
      {"overlap within 1e-5", {{0, 0.4 + 5e-7}, {0.4, 1.0}}, 1000, {{0, 0.4}, {0.4, 1.0}},
       {0, 0.4, 1.0}},
      {"inner piece left out", {{0, 0.7}, {0.1, 0.5}, {0.6, 1.0}}, 1000, {{0, 0.6}, {0.6, 1.0}},
       {0, 0.6, 1.0}},
      {"farthest of equal starts", {{0, 0.3}, {0, 0.8}, {0.8, 1.0}}, 1000,
       {{0, 0.8}, {0.8, 1.0}}, {0, 0.8, 1.0}},
      {"gap", {{0, 0.4}, {0.6, 1.0}}, 1001, {}, {}},
      {"overlap within 1e-5 but apart beyond T", {{0, 0.4 + 5e-6}, {0.4, 1.0}}, 1001, {}, {}},
      {"short of the end", {{0, 0.4}, {0.4, 0.9}}, 1001, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearTrace();
    ZvStdVector<Curve3dAndXYParameters> pieces;
    for (const Range& r : c.pieces)
      pieces.push_back({Line(context, P(10 * r.s, 0, 1), P(10 * r.e, 0, 1), 3), r.s, r.e});
    ASSERT_EQ(pieces.IsOkay(), 1000);
    ZvStdVector<QkBSplineCurve*> lifted;
    ZvStdVector<double> parameters;
    const int32_t rc = ZvXYLoopSupportAccess::ChainPieces(plane.get(), false, xy.get(), 1e-6,
                                                          pieces, lifted, &parameters);
    EXPECT_EQ(rc, c.code) << DescribeTrace();
    EXPECT_EQ(pieces.size(), 0u) << "every piece consumed";
    if (rc == 1000) {
      ASSERT_EQ(lifted.size(), c.chained.size());
      for (uint32_t i = 0; i < lifted.size(); ++i) {
        QkVector3d a, b;
        ASSERT_EQ(lifted[i]->GetEnds(a, b), 1000);
        EXPECT_NEAR(a.x, 10 * c.chained[i].s, 1e-4) << i;
        EXPECT_NEAR(b.x, 10 * c.chained[i].e, 1e-4) << i;
      }
      ASSERT_EQ(parameters.size(), c.parameters.size());
      for (uint32_t i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR(parameters[i], c.parameters[i], 1e-5) << i;
    } else {
      EXPECT_TRUE(TraceHas(c.code, "ZvRuvoTrim")) << DescribeTrace();
    }
    DeleteAll(lifted);
  }
}

// A loop tree's square with a round hole (the square given clockwise) lifted onto z = x + 2y:
// the loops are turned to run outer and inner, and trimmed with the model-space pipeline they
// make one valid face of sqrt(6) times the XY area.
TEST_F(XYLiftTest, SquareWithRoundHoleLiftedAndTrimmed) {
  ZvLoopTree root(context, 1e-6);
  {
    QkTA<QkBSplineCurve*> square;
    const QkVector3d c[4] = {P(0, 0), P(0, 10), P(10, 10), P(10, 0)};  // clockwise
    for (int i = 0; i < 4; ++i) square.Add(Line(context, c[i], c[(i + 1) % 4], 3));
    ASSERT_EQ(root.AddChild(new ZvLoopTree(context, 1e-6, square, 0, 4)), 1000);
    QkAxis2Placement placement;
    ASSERT_EQ(placement.SetCanonical(P(5, 5, 0), P(1, 0, 0), P(0, 1, 0)), 1000);
    QkTA<QkBSplineCurve*> hole;
    QkBSplineCurve* circle = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, 2, 0, 360, 0, circle),
              1000);
    hole.Add(circle);
    ASSERT_EQ(root.AddChild(new ZvLoopTree(context, 1e-6, hole, 0, 1)), 1000);
  }
  ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
  ASSERT_EQ(root.GetChildren().size(), 1u);
  ZvLoopTree* outer = root.GetChildren()[0];
  ASSERT_EQ(outer->GetChildren().size(), 1u);

  std::unique_ptr<QkBSplineSurface> plane(Inclined());
  QkTA<QkCurve*> curves;
  QkTA<uint32_t> counts;
  ASSERT_EQ(outer->XYProjectLoopsToSurface(plane.get(), false, curves, counts), 1000)
      << DescribeTrace();
  ASSERT_EQ(counts.GetSize(), 2u);
  // The square now runs anticlockwise (outer) and the circle clockwise (inner) seen from +Z.
  QkTA<QkOrTy> none;
  QkOrTy sense = QK_OR_SAME;
  ASSERT_EQ(ZvRuvoTrimmingTools::ComputeLoopOrientation(outer->GetCurves(), none, 0, 4, sense),
            1000);
  EXPECT_EQ(sense, QK_OR_SAME);
  const ZvLoopTree* hole = outer->GetChildren()[0];
  ASSERT_EQ(ZvRuvoTrimmingTools::ComputeLoopOrientation(hole->GetCurves(), none, 0,
                                                        hole->GetCurves().GetSize(), sense),
            1000);
  EXPECT_EQ(sense, QK_OR_OPPOSITE);

  QkTA<QkOrTy> orientations;
  for (uint32_t i = 0; i < curves.GetSize(); ++i) orientations.Add(QK_OR_SAME);
  QkTA<QkVector3d> points;
  QkBrep* brep = nullptr;
  ASSERT_EQ(ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
                context, 1e-6, counts, curves, orientations, points, new (context)
                QkBSplineSurface(*plane), QkExtent2d(), QK_OR_SAME, 1, 1, 0, 1e-6, brep),
            1000)
      << DescribeTrace();
  std::unique_ptr<QkBrep> owned(brep);
  QkFace* face = FaceOf(*owned, 0);
  ASSERT_NE(face, nullptr);
  const qkcheck::BrepCheck check = qkcheck::CheckFace(*face);
  const double area = std::sqrt(6.0) * (100 - 4 * M_PI);
  EXPECT_NEAR(check.nativeArea, area, 1e-6 * area) << check.problem;
  if (qkcheck::OcctAvailable()) {
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, area, 1e-6 * area);
  }
}

// A closed loop whose ends lie outside the surface's outline does not lift (1001) and leaves
// nothing behind.
TEST_F(XYLiftTest, EndsOutsideTheSurfaceFail) {
  std::unique_ptr<QkBSplineSurface> plane(Flat(1));
  std::unique_ptr<QkBSplineCurve> line(Line(context, P(0, 0), P(30, 0), 3));
  ZvStdVector<QkBSplineCurve*> lifted;
  EXPECT_EQ(Lift::LiftXYCurveToSurface(context, plane.get(), line.get(), 1e-6, false, lifted,
                                       nullptr),
            1001);
  EXPECT_EQ(lifted.size(), 0u);
}

}  // namespace
}  // namespace zvtrimtest
