// End curves: the single cubic segment, the spline through chart points, and a traced curve
// extended at either end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvIntersectionEndCurves.h"
#include "ZvRuvoMathTestSupport.h"

namespace {

using namespace zvmathtest;

constexpr double kTol = 1e-6;

using ZvIntersectionEndCurvesTest = ChartSurfacesTest;

// The expected control points follow from the tangent: for a cubic over [0, 1.5], the start
// derivative is 3 / 1.5 times (P1 - P0), so P1 = (0, 1, 0) gives (0, 2, 0), the value checked
// below. P2 lies one third of the chord, (1, 0, 0), back from the end point.
TEST_F(ZvIntersectionEndCurvesTest, TheSingleSegmentStartsWithTheTangent) {
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(MakeEndCurve(context, Vector({QkVector3d(0, 0, 0), QkVector3d(3, 0, 0)}),
                         QkVector3d(0, 2, 0), made),
            1000);
  Owned<QkBSplineCurve> curve(made);
  ASSERT_EQ(curve->GetNumberControlPoints(), 4u);
  // Each control point is read with index i and second argument 0; the returned weight w is not
  // checked.
  const QkVector3d expected[4] = {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    QkVector3d c;
    double w = 0;
    ASSERT_EQ(curve->GetControlPoint(i, 0, c, w), 1000);
    ExpectNear(c, expected[i], 1e-15);
  }
  QkTA<double> knots;
  QkTA<uint32_t> multiplicities;
  // Both ends are clamped: two distinct knots, each of multiplicity 4, so the curve is one Bezier
  // segment of degree 3.
  ASSERT_EQ(curve->GetKnots(knots, &multiplicities), 1000);
  ASSERT_EQ(knots.GetSize(), 2u);
  EXPECT_EQ(knots[0], 0.0);
  EXPECT_EQ(knots[1], 1.5);
  EXPECT_EQ(multiplicities[0], 4u);
  EXPECT_EQ(multiplicities[1], 4u);
  QkVector3d values[2];
  ASSERT_EQ(curve->Evaluate(0.0, 1, 0, values), 1000);
  ExpectNear(values[1], QkVector3d(0, 2, 0), 1e-14);

  // With three points instead of two, MakeEndCurve answers 1001 without building anything.
  QkBSplineCurve* none = nullptr;
  EXPECT_EQ(MakeEndCurve(context,
                         Vector({QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(2, 0, 0)}),
                         QkVector3d(1, 0, 0), none),
            1001);
  // A zero tangent gives no direction for P1, so any code but 1000 is accepted; the output pointer
  // must stay null after both refusals.
  EXPECT_NE(MakeEndCurve(context, Vector({QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)}),
                         QkVector3d(0, 0, 0), none),
            1000);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ZvIntersectionEndCurvesTest, TheSplineThroughChartPointsLeavesWithTheTangent) {
  // The chart is built on the floor and the ball, and the points at 90 and 120 degrees of OnCircle
  // are made into chart points.
  ZvIntersectionChartSurface a(context, floor.get()), b(context, ball.get());
  ZvIntersectionChart chart(context, a, b, kTol, 0.5, kTol);
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> points;
  for (double degrees : {90.0, 120.0}) {
    ZvSurfaceSurfaceIntersectionPoint p;
    ASSERT_EQ(chart.MakeChartPoint(OnCircle(degrees), true, p), 1000);
    points.push_back(p);
  }
  ASSERT_EQ(points.IsOkay(), 1000);
  // The circle's own tangent at 90 degrees, scaled.
  const QkVector3d tangent(-3, 0, 0);
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(MakeEndCurve(context, chart, points, tangent, made), 1000);
  Owned<QkBSplineCurve> curve(made);
  // Only two chart points go in, so three or more control points show the spline added points
  // between them.
  EXPECT_GE(curve->GetNumberControlPoints(), 3u) << "two chart points were subdivided";
  const QkExtent1d interval = curve->GetNaturalInterval();
  QkVector3d values[2];
  // The first derivative at the start must equal the given tangent exactly, length included, not
  // just its direction.
  ASSERT_EQ(curve->Evaluate(interval.GetMin(), 1, 0, values), 1000);
  ExpectNear(values[0], OnCircle(90), 1e-12);
  ExpectNear(values[1], tangent, 1e-9);
  QkVector3d last;
  ASSERT_EQ(curve->EvaluatePoint(interval.GetMax(), last), 1000);
  ExpectNear(last, OnCircle(120), 1e-9);
  // The curve is sampled at 21 evenly spaced parameters; each sample must stay within 1e-3 of
  // radius 2 in the xy plane.
  for (int k = 0; k <= 20; ++k) {
    QkVector3d p;
    ASSERT_EQ(curve->EvaluatePoint(interval.GetMin() + (interval.GetMax() - interval.GetMin()) * k / 20,
                                   p),
              1000);
    EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-3);
  }
  // A zero tangent has no direction.
  QkBSplineCurve* none = nullptr;
  EXPECT_NE(MakeEndCurve(context, chart, points, QkVector3d(0, 0, 0), none), 1000);
  EXPECT_EQ(none, nullptr);
}

// The line y = 1, z = 0 from x = 0 to 2 as a traced curve, and a chart along the line.
struct LineChart {
  // Members are initialised in declaration order, so a and b must stay declared before chart,
  // which takes references to both in its initialiser.
  ZvIntersectionChartSurface a, b;
  ZvIntersectionChart chart;
  LineChart(const QkContext& context, const QkSurface* floor, const QkSurface* wall,
            const std::vector<double>& xs)
      : a(context, floor), b(context, wall), chart(context, a, b, kTol, 2.0, kTol) {
    std::vector<QkVector3d> points;
    for (double x : xs) points.push_back(QkVector3d(x, 1, 0));
    // The xs become chart points at (x, 1, 0), indexed in the order given.
    EXPECT_EQ(chart.AddSamplePoints(Vector(points)), 1000);
  }
};

TEST_F(ZvIntersectionEndCurvesTest, ATracedCurveIsExtendedAtEitherEnd) {
  // The chart indices 0 to 6 hold x = -1, -0.5, 0, 1, 2, 2.5, 3. Ranges below are half-open, so
  // 4..7 picks 2, 2.5, 3 and 0..3 picks -1, -0.5, 0.
  LineChart line(context, floor.get(), wall.get(), {-1.0, -0.5, 0.0, 1.0, 2.0, 2.5, 3.0});
  QkBSplineCurve* traced = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 1, 0), QkVector3d(2, 1, 0),
                                              traced, 0),
            1000);
  // The curve is held by an owning pointer because MakeAndAddIntersectionEndCurve may replace the
  // curve it holds with the extended one.
  ZvStdAutoPtr<QkBSplineCurve> curve(traced);
  // After the end through the chart points at x = 2, 2.5 and 3.
  ASSERT_EQ(MakeAndAddIntersectionEndCurve(context, curve, false, line.chart, 4, 7), 1000);
  // Before the start through those at x = 0, -0.5 and -1.
  ASSERT_EQ(MakeAndAddIntersectionEndCurve(context, curve, true, line.chart, 0, 3), 1000);
  QkVector3d start, end;
  ASSERT_EQ(curve->GetEnds(start, end), 1000);
  ExpectNear(start, QkVector3d(-1, 1, 0), 1e-9);
  ExpectNear(end, QkVector3d(3, 1, 0), 1e-9);
  const QkExtent1d interval = curve->GetNaturalInterval();
  double previous = -2;
  // At 201 evenly spaced samples, x must rise strictly, so neither end curve doubles back over the
  // traced line.
  for (int k = 0; k <= 200; ++k) {
    QkVector3d p;
    ASSERT_EQ(curve->EvaluatePoint(interval.GetMin() + (interval.GetMax() - interval.GetMin()) * k / 200,
                                   p),
              1000);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    EXPECT_NEAR(p.z, 0.0, 1e-12);
    EXPECT_GT(p.x, previous) << "one way along the line";
    previous = p.x;
  }
}

TEST_F(ZvIntersectionEndCurvesTest, AJunctionTooFarFromTheCurveIsRefused) {
  // The first chart point lies 2e-5 past the traced end at x = 2.
  LineChart line(context, floor.get(), wall.get(), {2.0 + 2e-5, 2.5, 3.0});
  QkBSplineCurve* traced = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 1, 0), QkVector3d(2, 1, 0),
                                              traced, 0),
            1000);
  ZvStdAutoPtr<QkBSplineCurve> curve(traced);
  // That gap is refused with 1001. Together with the accepted 9e-6 case below, this puts the limit
  // between 9e-6 and 2e-5.
  EXPECT_EQ(MakeAndAddIntersectionEndCurve(context, curve, false, line.chart, 0, 3), 1001);
  EXPECT_EQ(curve.get(), traced) << "the curve stays as it was";
  // An empty range, 2..2, gives its own code, 1005.
  EXPECT_EQ(MakeAndAddIntersectionEndCurve(context, curve, false, line.chart, 2, 2), 1005);

  // Within the limit the end curve starts exactly at the traced curve's end.
  LineChart near(context, floor.get(), wall.get(), {2.0 + 9e-6, 2.5, 3.0});
  ASSERT_EQ(MakeAndAddIntersectionEndCurve(context, curve, false, near.chart, 0, 3), 1000);
  EXPECT_NE(curve.get(), traced);
  QkVector3d p;
  // Parameter 1.0 is where the traced line ended; the joined curve still passes exactly through
  // (2, 1, 0) there, not through the shifted chart point.
  ASSERT_EQ(curve->EvaluatePoint(1.0, p), 1000);
  ExpectNear(p, QkVector3d(2, 1, 0), 1e-12);
}

TEST_F(ZvIntersectionEndCurvesTest, AChartEndThatCannotBeSubdividedFallsBackToOneSegment) {
  // Two chart points on both surfaces closer than the tolerance: no midpoint between them, so
  // the spline cannot be made and the single segment takes its place.
  LineChart line(context, floor.get(), wall.get(), {0.0, 1.0, 2.0});
  ZvSurfaceSurfaceIntersectionPoint close = line.chart.GetChartPoint(2);
  // The copy of chart point 2 is moved 5e-7 along x, below kTol = 1e-6, then appended as point 3.
  // The range 2..4 then covers only the two close points.
  close.point = close.point + QkVector3d(5e-7, 0, 0);
  ASSERT_EQ(line.chart.AppendPoint(close), 1000);
  QkBSplineCurve* traced = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 1, 0), QkVector3d(2, 1, 0),
                                              traced, 0),
            1000);
  ZvStdAutoPtr<QkBSplineCurve> curve(traced);
  ASSERT_EQ(MakeAndAddIntersectionEndCurve(context, curve, false, line.chart, 2, 4), 1000);
  QkVector3d start, end;
  ASSERT_EQ(curve->GetEnds(start, end), 1000);
  // The curve ends at the appended point, so the single-segment fallback still reaches the last
  // chart point.
  ExpectNear(end, close.point, 1e-12);
}

}  // namespace
