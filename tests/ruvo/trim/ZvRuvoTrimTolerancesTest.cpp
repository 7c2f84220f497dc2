// Distances of points and curves to surfaces, lengths of UV curves across surfaces, the degenerate
// test, and the shrinking of a B-rep's tolerances to its narrowest face.
#include <cmath>
#include <memory>

#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimTolerancesTest : public RuvoTest {};

TEST_F(TrimTolerancesTest, PointDistanceIsTheClosestSurfacePoint) {
  std::unique_ptr<QkPlane> plane(FloorPlane(context));
  double d = -1;
  EXPECT_EQ(Tools::FindPointDistanceToSurface(P(1, 2, 3), plane.get(), 1e-9, d), 1000);
  EXPECT_NEAR(d, 3.0, 1e-12);
  ExpectNoTrace();
}

// A solve that finds nothing tells nothing about the distance: not "on the surface".
TEST_F(TrimTolerancesTest, PointDistanceWithoutSolutionFails) {
  BlindPlane plane;
  double d = -1;
  EXPECT_EQ(Tools::FindPointDistanceToSurface(P(1, 2, 3), &plane, 1e-9, d), 1001);
  EXPECT_EQ(d, -1);
  EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim")) << DescribeTrace();
  qkos_ClearTrace();
  double largest = -1;
  std::unique_ptr<QkBSplineCurve> line(Line(context, P(0, 0, 1), P(1, 0, 3), 3));
  EXPECT_EQ(Tools::SampledDistanceToSurface(line.get(), &plane, 1e-9, 3, largest), 1001);
  qkos_ClearTrace();
}

// The line from (0, 0, 1) to (1, 0, 3) over the floor: 1 sample sees the start only, 2 both
// ends; no samples see nothing.
TEST_F(TrimTolerancesTest, SampledDistanceTakesTheSamplesItIsGiven) {
  std::unique_ptr<QkPlane> plane(FloorPlane(context));
  std::unique_ptr<QkBSplineCurve> line(Line(context, P(0, 0, 1), P(1, 0, 3), 3));
  const struct {
    uint32_t samples;
    double largest;
  } cases[] = {{0, 0.0}, {1, 1.0}, {2, 3.0}, {5, 3.0}};
  for (const auto& c : cases) {
    double largest = -1;
    EXPECT_EQ(Tools::SampledDistanceToSurface(line.get(), plane.get(), 1e-9, c.samples, largest),
              1000)
        << c.samples;
    EXPECT_NEAR(largest, c.largest, 1e-12) << c.samples;
  }
  ExpectNoTrace();
}

// Fewer than two samples report the kernel's assertion and measure nothing; the sum is the
// polyline through the samples, clamped into the surface's domain.
TEST_F(TrimTolerancesTest, LengthThroughSurface) {
  std::unique_ptr<QkPlane> plane(FloorPlane(context));
  std::unique_ptr<QkBSplineCurve> uv(Line(context, P(0, 0), P(3, 4)));
  std::unique_ptr<QkBSplineCurve> overshoot(Line(context, P(0, 0), P(20, 0)));
  for (uint32_t samples : {0u, 1u}) {
    double length = -1;
    EXPECT_EQ(Tools::ApproximateLengthThroughSurface(uv.get(), plane.get(), samples, length), 1000);
    EXPECT_EQ(length, 0.0);
    ExpectTrace({{1005, "ZvRuvoTrim", "QK_ASSERT"}});
  }
  const struct {
    const QkBSplineCurve* curve;
    uint32_t samples;
    double length;
  } cases[] = {{uv.get(), 2, 5.0}, {uv.get(), 7, 5.0}, {overshoot.get(), 2, 10.0},
               {overshoot.get(), 5, 10.0}};
  for (const auto& c : cases) {
    double length = -1;
    EXPECT_EQ(Tools::ApproximateLengthThroughSurface(c.curve, plane.get(), c.samples, length),
              1000);
    EXPECT_NEAR(length, c.length, 1e-12) << c.samples;
  }
  ExpectNoTrace();
}

// The 3-sample length settles long curves; only at or below 10 x the tolerance are 7 more
// samples taken, and a 7-sample length equal to the tolerance is degenerate.
TEST_F(TrimTolerancesTest, DegenerateCurveOnSurface) {
  CountingPlane plane;
  std::unique_ptr<QkBSplineCurve> uv(Line(context, P(0, 0), P(10, 0)));
  double l7 = 0;
  ASSERT_EQ(Tools::ApproximateLengthThroughSurface(uv.get(), &plane, 7, l7), 1000);
  const struct {
    double tolerance;
    int evaluations;
    int degenerate;
  } cases[] = {
      {0.999, 3, 0},                    // 3-sample length 10 above 10 x 0.999
      {1.0, 10, 0},                     // exactly 10 x: measured again with 7 samples
      {l7, 10, 1},                      // the 7-sample length exactly at the tolerance
      {std::nextafter(l7, 0.0), 10, 0}  // just below it
  };
  for (const auto& c : cases) {
    plane.evaluations = 0;
    int degenerate = -1;
    EXPECT_EQ(Tools::IsCurveOnSurfaceDegenerate(uv.get(), &plane, c.tolerance, degenerate), 1000);
    EXPECT_EQ(plane.evaluations, c.evaluations) << c.tolerance;
    EXPECT_EQ(degenerate, c.degenerate) << c.tolerance;
  }
  ExpectNoTrace();
}

// The unit square's width across its diagonal is sqrt 2: tolerances above a twentieth of it
// shrink to it everywhere, smaller ones stay.
TEST_F(TrimTolerancesTest, LoopWidthShrinksEveryTolerance) {
  const double width = std::sqrt(2.0);
  const struct {
    double tolerance;
    double expected;
  } cases[] = {{0.1, width / 20}, {0.05, 0.05}};
  for (const auto& c : cases) {
    std::unique_ptr<QkBrep> brep(solid::Build(context, solid::Square(1.0)));
    ASSERT_TRUE(brep);
    brep->SetTolerance(c.tolerance);
    EXPECT_EQ(AdjustToleranceForLoopWidth(brep.get()), 1000) << DescribeTrace();
    EXPECT_NEAR(brep->GetTolerance(), c.expected, 1e-12);
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    QkTA<QkVertex*> vertices;
    brep->GetVertices(vertices);
    if (c.expected != c.tolerance) {
      EXPECT_NEAR(FaceOf(*brep, 0)->GetTolerance(), c.expected, 1e-12);
      for (uint32_t i = 0; i < edges.GetSize(); ++i)
        EXPECT_NEAR(edges[i]->GetTolerance(), c.expected, 1e-12);
      for (uint32_t i = 0; i < vertices.GetSize(); ++i)
        EXPECT_NEAR(vertices[i]->GetTolerance(), c.expected, 1e-12);
    } else {
      for (uint32_t i = 0; i < edges.GetSize(); ++i) EXPECT_EQ(edges[i]->GetTolerance(), 1e-7);
    }
  }
  ExpectNoTrace();
}

// A face whose edges lie on one line has no width: its tolerances would all become 0, which
// no kernel accepts; the B-rep is refused and keeps them.
TEST_F(TrimTolerancesTest, LoopWidthOfAFlatFaceIsRefused) {
  solid::BodySpec body;
  body.closed = false;
  body.vertices = {solid::V(0, 0, 0), solid::V(1, 0, 0), solid::V(2, 0, 0)};
  body.edges = {{0, 1}, {1, 2}, {2, 0}};
  body.faces = {{solid::V(0, 0, 0), solid::V(0, 0, 1), {{{0, 1}, {1, 1}, {2, 1}}}}};
  std::unique_ptr<QkBrep> brep(solid::Build(context, body));
  ASSERT_TRUE(brep) << DescribeTrace();
  brep->SetTolerance(0.5);
  EXPECT_EQ(AdjustToleranceForLoopWidth(brep.get()), 1007);
  EXPECT_EQ(brep->GetTolerance(), 0.5);
  EXPECT_EQ(FaceOf(*brep, 0)->GetTolerance(), 0.0);
  EXPECT_TRUE(TraceHas(1007, "ZvRuvoTrim")) << DescribeTrace();
  qkos_ClearTrace();
}

TEST_F(TrimTolerancesTest, LoopWidthOfABrepWithoutFacesChangesNothing) {
  std::unique_ptr<QkBrep> brep(zvruvotest::MakeVertexBrep(context, {P(0, 0, 0)}));
  brep->SetTolerance(3.0);
  EXPECT_EQ(AdjustToleranceForLoopWidth(brep.get()), 1000);
  EXPECT_EQ(brep->GetTolerance(), 3.0);
  ExpectNoTrace();
}

}  // namespace
}  // namespace zvtrimtest
