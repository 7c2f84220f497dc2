// The intersection chart: chart surfaces and points, sampling, usable ranges, refinement at
// usability changes, midpoints and subdivision, the walk onto the common curve, the edge along a
// segment and the search for points between two chart points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvIntersectionChart.h"
#include "ZvRuvoMathTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using namespace zvmathtest;

constexpr double kTol = 1e-6;

class ZvIntersectionChartTest : public ChartSurfacesTest {
 protected:
  static void ExpectOnCircle(const QkVector3d& p, double tolerance) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, tolerance);
    EXPECT_NEAR(p.z, 0.0, tolerance);
  }
};

TEST_F(ZvIntersectionChartTest, SamplesBecomeChartPointsUnlessTooCloseToTheLast) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  ZvIntersectionChart chart(context, a, b, kTol, 0.5, kTol);
  const QkVector3d p = OnCircle(10);
  ASSERT_EQ(chart.AddSamplePoints(Vector({p, p + QkVector3d(1e-7, 0, 0), p + QkVector3d(0, 4e-6, 0)})),
            1000);
  ASSERT_EQ(chart.GetNumberOfPoints(), 1u) << "samples within 5 x tolerance are left out";
  EXPECT_EQ(chart.GetChartPoint(0).point.x, p.x);
  EXPECT_TRUE(ZvFullyUsable(chart.GetChartPoint(0)));
  unsigned first = 9, last = 9;
  EXPECT_EQ(chart.FindUsableRange(first, last), 1001) << "one usable point is no range";

  chart.ClearPoints();
  ASSERT_EQ(chart.AddSamplePoints(Vector({OnCircle(0), OnCircle(60), OnCircle(90)})), 1000);
  ASSERT_EQ(chart.GetNumberOfPoints(), 3u);
  ASSERT_EQ(chart.FindUsableRange(first, last), 1000);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 2u);
  // The UVs lead back to the chart points on both surfaces.
  for (uint32_t i = 0; i < 3; ++i) {
    QkVector3d onA, onB;
    ASSERT_EQ(floor->EvaluatePoint(chart.GetChartPoint(i).uvFirst, onA), 1000);
    ASSERT_EQ(ball->EvaluatePoint(chart.GetChartPoint(i).uvSecond, onB), 1000);
    ExpectNear(onA, chart.GetChartPoint(i).point, 1e-9);
    ExpectNear(onB, chart.GetChartPoint(i).point, 1e-9);
  }
  // Two chords, of 60 and of 30 degrees.
  const double chord30 = 4 * std::sin(3.14159265358979323846 / 12);
  EXPECT_NEAR(chart.GetLength(), 2.0 + chord30, 1e-12);
  EXPECT_NEAR(chart.GetMeanSpacing(), (2.0 + chord30) / 2, 1e-12);
  EXPECT_NEAR(chart.GetMinimumSpacing(), chord30, 1e-12);
  ZvStdVector<QkVector3d> points;
  ASSERT_EQ(chart.GetPoints(points), 1000);
  ASSERT_EQ(points.size(), 3u);
  ExpectNear(points[1], OnCircle(60), 0);
}

TEST_F(ZvIntersectionChartTest, PointsBeyondASurfaceBoundaryAreUnusableOnIt) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, wall.get());
  ZvIntersectionChart chart(context, a, b, kTol, 2.0, kTol);
  // 20 x tolerance beyond the wall's edge x = 2, and well inside.
  ASSERT_EQ(chart.AddSamplePoints(Vector({QkVector3d(0, 1, 0), QkVector3d(2 + 20 * kTol, 1, 0),
                                          QkVector3d(3, 1, 0)})),
            1000);
  ASSERT_EQ(chart.GetNumberOfPoints(), 3u);
  EXPECT_TRUE(ZvFullyUsable(chart.GetChartPoint(0)));
  for (uint32_t i : {1u, 2u}) {
    EXPECT_TRUE(ZvUsableOnFirst(chart.GetChartPoint(i)));
    EXPECT_FALSE(ZvUsableOnSecond(chart.GetChartPoint(i)));
    EXPECT_EQ(chart.GetChartPoint(i).uvSecond.y, kZvUnset);
  }
  // The kernel's offset surfaces do not run beyond their base, so the extended wall finds no
  // nearer drop and is not taken into use.
  EXPECT_FALSE(b.IsUsingExtendedSurface());
  EXPECT_EQ(b.GetSurface(), wall.get());
  // A chart with no fully usable point has no range.
  ZvIntersectionChart beyond(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(beyond.AddSamplePoints(Vector({QkVector3d(3, 1, 0), QkVector3d(4, 1, 0)})), 1000);
  unsigned first = 0, last = 0;
  EXPECT_EQ(beyond.FindUsableRange(first, last), 1001);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(last, 0u);
}

TEST_F(ZvIntersectionChartTest, RefinementFindsWhereTheCommonCurveLeavesASurface) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, wall.get());
  ZvIntersectionChart chart(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(chart.AddSamplePoints(Vector({QkVector3d(0, 1, 0), QkVector3d(1.5, 1, 0),
                                          QkVector3d(3, 1, 0)})),
            1000);
  ASSERT_EQ(chart.RefineAtUsabilityChanges(1e-3), 1000);
  ASSERT_EQ(chart.GetNumberOfPoints(), 4u);
  const ZvSurfaceSurfaceIntersectionPoint& edge = chart.GetChartPoint(2);
  ExpectNear(edge.point, QkVector3d(2, 1, 0), 1e-4);
  EXPECT_TRUE(ZvFullyUsable(edge));
  unsigned first = 0, last = 0;
  ASSERT_EQ(chart.FindUsableRange(first, last), 1000);
  EXPECT_EQ(last, 2u);

  // An edge within 10 x tolerance of the start is not found.
  bool found = true;
  QkVector3d v;
  ASSERT_EQ(FindIntersectionAlongSegment(context, wall.get(), floor.get(), kTol,
                                         QkVector3d(2, 1, 0), QkVector3d(3, 1, 0), 1e-3, found, v),
            1000);
  EXPECT_FALSE(found);
}

TEST_F(ZvIntersectionChartTest, SubdivisionSplitsEveryGapAtTheSpacingOrMore) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  ZvIntersectionChart chart(context, a, b, kTol, 0.5, kTol);
  ASSERT_EQ(chart.AddSamplePoints(Vector({OnCircle(0), OnCircle(100), OnCircle(140)})), 1000);
  const double smallest = chart.GetMinimumSpacing();
  // A spacing above every gap changes nothing.
  ASSERT_EQ(chart.Subdivide(10.0), 1000);
  EXPECT_EQ(chart.GetNumberOfPoints(), 3u);
  ASSERT_EQ(chart.Subdivide(0.5 * smallest), 1000);
  EXPECT_GE(chart.GetNumberOfPoints(), 6u);
  for (uint32_t i = 0; i < chart.GetNumberOfPoints(); ++i) {
    ExpectOnCircle(chart.GetChartPoint(i).point, 1e-5);
    EXPECT_TRUE(ZvFullyUsable(chart.GetChartPoint(i)));
    if (i > 0) {
      const double gap = (chart.GetChartPoint(i).point - chart.GetChartPoint(i - 1).point).Length();
      EXPECT_LT(gap, 0.5 * smallest);
      EXPECT_GT(gap, 0.0);
    }
  }
  // Each original gap was split at least once: the original points are no longer neighbours.
  for (uint32_t i = 1; i < chart.GetNumberOfPoints(); ++i)
    EXPECT_GT(std::fabs(chart.GetChartPoint(i).point.y - chart.GetChartPoint(i - 1).point.y) +
                  std::fabs(chart.GetChartPoint(i).point.x - chart.GetChartPoint(i - 1).point.x),
              0.0);
}

TEST_F(ZvIntersectionChartTest, AChartForcedPastAThousandPointsStops) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, wall.get());
  // Beyond the wall: usable on the floor only, so midpoints follow the floor.
  ZvIntersectionChart chart(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(chart.AddSamplePoints(Vector({QkVector3d(3, 1, 0), QkVector3d(7, 1, 0)})), 1000);
  // The gap of 4 needs at least 40,000 midpoints: refused before the first search.
  EXPECT_EQ(chart.Subdivide(1e-4), 1001);
  EXPECT_EQ(chart.GetNumberOfPoints(), 2u);
  // A gap of 4 at spacing 4 / 997.5 passes the count (at least 997 midpoints) but halving it
  // takes 1,023: the chart fills up to the limit and stops there.
  ZvIntersectionChart full(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(full.AddSamplePoints(Vector({QkVector3d(3, 1, 0), QkVector3d(7, 1, 0)})), 1000);
  EXPECT_EQ(full.Subdivide(4.0 / 997.5), 1001);
  EXPECT_EQ(full.GetNumberOfPoints(), ZvIntersectionChart::kMostPoints);
  // A spacing of 0 cannot be reached either.
  ZvIntersectionChart zero(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(zero.AddSamplePoints(Vector({QkVector3d(3, 1, 0), QkVector3d(3 + 1e-3, 1, 0)})), 1000);
  EXPECT_EQ(zero.Subdivide(0.0), 1001);
  EXPECT_LT(zero.GetNumberOfPoints(), ZvIntersectionChart::kMostPoints);
  // On both surfaces the search between ever closer points gives out first.
  ZvIntersectionChart both(context, a, b, kTol, 2.0, kTol);
  ASSERT_EQ(both.AddSamplePoints(Vector({QkVector3d(0, 1, 0), QkVector3d(1e-3, 1, 0)})), 1000);
  EXPECT_NE(both.Subdivide(0.0), 1000);
}

TEST_F(ZvIntersectionChartTest, MidpointsOfPointsUsableOnOneSurfaceFollowIt) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, wall.get());
  ZvIntersectionChart chart(context, a, b, kTol, 2.0, kTol);
  ZvSurfaceSurfaceIntersectionPoint p, q, mid;
  ASSERT_EQ(chart.MakeChartPoint(QkVector3d(3, 1, 0), false, p), 1000);
  ASSERT_EQ(chart.MakeChartPoint(QkVector3d(5, 1, 0), false, q), 1000);
  ASSERT_FALSE(ZvUsableOnSecond(p));
  ASSERT_TRUE(ZvUsableOnFirst(p));
  ASSERT_EQ(chart.MakeMidPoint(p, q, mid), 1000);
  ExpectNear(mid.point, QkVector3d(4, 1, 0), 1e-12);
  EXPECT_TRUE(ZvUsableOnFirst(mid));
  // Unusable on both: the chord's middle.
  ZvSurfaceSurfaceIntersectionPoint u = p, w = q;
  u.uvFirst = w.uvFirst = QkVector2d(kZvUnset, kZvUnset);
  u.point = QkVector3d(3, 1, 1);
  ASSERT_EQ(chart.MakeMidPoint(u, w, mid), 1000);
  ExpectNear(mid.point, QkVector3d(4, 1, 0.5), 1e-12);
}

TEST_F(ZvIntersectionChartTest, TheWalkOntoTheCommonCurve) {
  bool found = false;
  ZvSurfaceSurfaceIntersectionPoint result;
  // From off the circle onto it.
  ASSERT_EQ(DropPointToIntersection(floor.get(), ball.get(), kTol, QkVector3d(2.5, 0.3, 0.4),
                                    found, result),
            1000);
  ASSERT_TRUE(found);
  ExpectOnCircle(result.point, 2 * kTol);
  // A start on both surfaces is the result itself.
  const QkVector3d on = OnCircle(33);
  ASSERT_EQ(DropPointToIntersection(floor.get(), ball.get(), kTol, on, found, result), 1000);
  ASSERT_TRUE(found);
  EXPECT_EQ(result.point.x, on.x);
  EXPECT_EQ(result.point.y, on.y);
  // Surfaces that do not meet: a miss after 20 passes, not a failure.
  Owned<QkSurface> above(MakePlane(context, QkVector3d(0, 0, 5), QkVector3d(1, 0, 0),
                                   QkVector3d(0, 1, 0)));
  ASSERT_EQ(DropPointToIntersection(floor.get(), above.get(), kTol, QkVector3d(0, 0, 1), found,
                                    result),
            1000);
  EXPECT_FALSE(found);
  QkVector3d point(7, 7, 7);
  ASSERT_EQ(FindIntersectionPoint(floor.get(), above.get(), kTol, QkVector3d(0, 0, 1), found, point),
            1000);
  EXPECT_FALSE(found);
  EXPECT_EQ(point.x, 7.0) << "nothing is written on a miss";
}

TEST_F(ZvIntersectionChartTest, TheSegmentSearchFindsBalancedPointsBetweenTwoChartPoints) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  ZvIntersectionChart chart(context, a, b, kTol, 0.5, kTol);
  ZvSurfaceSurfaceIntersectionPoint p, q, mid;
  ASSERT_EQ(chart.MakeChartPoint(OnCircle(0), true, p), 1000);
  ASSERT_EQ(chart.MakeChartPoint(OnCircle(90), true, q), 1000);
  ZvIntersectionSegmentSearch search(floor.get(), ball.get(), kTol);
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> interior;
  ASSERT_EQ(search.FindInteriorPoints(p, q, interior), 1000);
  ASSERT_EQ(interior.size(), 3u);
  double previous = 0;
  for (const ZvSurfaceSurfaceIntersectionPoint& c : interior) {
    ExpectOnCircle(c.point, 2 * kTol);
    const double angle = std::atan2(c.point.y, c.point.x);
    EXPECT_GT(angle, previous) << "in fraction order";
    previous = angle;
  }
  ASSERT_EQ(chart.MakeIntersectionMidPoint(p, q, mid), 1000);
  EXPECT_NEAR(std::atan2(mid.point.y, mid.point.x), 3.14159265358979323846 / 4, 1e-3);

  // Bracketing needs a fraction strictly inside the map.
  const ZvIntersectionSegmentSearch::Entry* lower = nullptr;
  const ZvIntersectionSegmentSearch::Entry* upper = nullptr;
  ASSERT_EQ(search.Bracket(0.3, lower, upper), 1000);
  EXPECT_EQ(lower->first, 0.25);
  EXPECT_EQ(upper->first, 0.5);
  EXPECT_EQ(search.Bracket(1.5, lower, upper), 1005);

  // Chart points closer than the tolerance: nothing to compute between them.
  ZvIntersectionSegmentSearch close(floor.get(), ball.get(), kTol);
  ZvSurfaceSurfaceIntersectionPoint near = p;
  near.point = p.point + QkVector3d(0, 0.5 * kTol, 0);
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> none;
  EXPECT_EQ(close.FindInteriorPoints(p, near, none), 1005) << "no interior point found";
  EXPECT_EQ(none.size(), 0u);
}

TEST_F(ZvIntersectionChartTest, TheToleranceGrowsToTwiceTheLargestError) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  ZvIntersectionChart chart(context, a, b, kTol, 0.5, 0.0);
  ZvSurfaceSurfaceIntersectionPoint p;
  // A point 3e-6 off both surfaces is usable (within 5 x the grown tolerance) and its drop
  // distance becomes the largest error.
  ASSERT_EQ(chart.MakeChartPoint(OnCircle(20) * (1 + 1.5e-6) + QkVector3d(0, 0, 3e-6), true, p),
            1000);
  ASSERT_TRUE(ZvFullyUsable(p));
  EXPECT_NEAR(chart.GetLargestError(), 3e-6, 1e-9);
  chart.GrowTolerance();
  EXPECT_NEAR(chart.GetTolerance(), 6e-6, 2e-9);
}

TEST_F(ZvIntersectionChartTest, FailedAllocationsWhileChartingEndWithACodeAndLeakNothing) {
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  const ZvStdVector<QkVector3d> samples = Vector({OnCircle(0), OnCircle(40), OnCircle(80)});
  bool completed = false;
  int failed = 0;
  for (uint32_t k = 1; k < 400 && !completed; ++k) {
    for (int kind = 0; kind < 2; ++kind) {
      ZvIntersectionChart chart(context, a, b, kTol, 0.5, kTol);
      if (kind == 0)
        ZvFailAllocationAfter(k);
      else
        qkos_FailAllocationAfter(k);
      ZvResultCode rc = chart.AddSamplePoints(samples);
      if (rc == 1000) rc = chart.Subdivide(1.0);
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      if (rc == 1000 && kind == 0) completed = true;
      if (rc != 1000) {
        ++failed;
        EXPECT_TRUE(rc == 1002 || rc == 1001) << "k " << k << " code " << rc;
      }
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(failed, 0) << "no allocation was made to fail";
}

}  // namespace
