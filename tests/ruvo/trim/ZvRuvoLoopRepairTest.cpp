// The loop repairs shared by parameter-space and model-space loops: self-intersections and
// fold-backs snipped, hourglasses, loops that are a point, curves too big to test, splitting at
// tangent breaks, and the smoothing of open chains.
#include <cmath>
#include <string>
#include <vector>

#include "ZvRuvoLoopRepair.h"
#include "ZvRuvoLoopSmoothing.h"
#include "ZvRuvoTrimContextTestSupport.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

// A degree-1 polyline through the points, one parameter unit per segment.
QkBSplineCurve* Polyline(const QkContext& context, const std::vector<QkVector3d>& points,
                         uint32_t dimension) {
  // Clamped degree-1 B-spline. For 3 points the knots are 0, 1, 2 with multiplicities 2, 1, 2,
  // which gives two segments of parameter [0,1] and [1,2].
  QkTA<QkVector3d> poles;
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  for (size_t i = 0; i < points.size(); ++i) {
    poles.Add(points[i]);
    knots.Add(static_cast<double>(i));
    mults.Add(i == 0 || i + 1 == points.size() ? 2u : 1u);
  }
  QkBSplineCurve* c = nullptr;
  // The EXPECT only records a failure; `c` is returned either way and may be null.
  EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, dimension, 1, poles, 0, mults, knots, 0,
                                            nullptr, nullptr, c),
            1000);
  return c;
}

// The same path with each segment cut into `pieces` equal segments.
std::vector<QkVector3d> Refined(const std::vector<QkVector3d>& points, int pieces) {
  // Keeps the first point, then adds k/pieces of each segment. For n points this gives 1 +
  // (n-1)*pieces points, so kLobedTop refined by 17 has 52 poles, above the 50 of that case.
  std::vector<QkVector3d> out{points[0]};
  for (size_t i = 1; i < points.size(); ++i)
    for (int k = 1; k <= pieces; ++k)
      out.push_back(points[i - 1] + (points[i] - points[i - 1]) * (static_cast<double>(k) / pieces));
  return out;
}

// Curves in `curves` belong to the fixture. TearDown deletes whatever the vector holds at the end,
// including curves a repair put in, before the base fixture's teardown runs.
class LoopRepairTest : public TrimContextTest {
 protected:
  ZvStdVector<QkBSplineCurve*> curves;

  void TearDown() override {
    for (QkBSplineCurve* c : curves) delete c;
    curves.clear();
    TrimContextTest::TearDown();
  }
  void Add(QkBSplineCurve* c) {
    curves.push_back(c);
    // IsOkay reports whether the push_back's allocation succeeded.
    EXPECT_EQ(curves.IsOkay(), ZV_OK);
  }
  void AddPolyline(const std::vector<QkVector3d>& points, uint32_t dimension) {
    Add(Polyline(context, points, dimension));
  }
  // Each curve as "start-end" rounded to 1e-6.
  std::vector<std::string> Describe() {
    std::vector<std::string> out;
    for (QkBSplineCurve* c : curves) {
      QkVector3d s, e;
      EXPECT_EQ(c->GetEnds(s, e), 1000);
      char text[160];
      // Only x and y are printed, so one expected string serves both the 2-D and 3-D runs. %.6g
      // rounds 1.000333 to 1.00033.
      std::snprintf(text, sizeof text, "(%.6g,%.6g)-(%.6g,%.6g)", s.x, s.y, e.x, e.y);
      out.push_back(text);
    }
    return out;
  }
};

// The expected outcome of RemoveLoopIntersections on one loop: its code, the curve ends after the
// call, and the logger's lines.
struct IntersectionCase {
  const char* name;
  std::vector<std::vector<QkVector3d>> polylines;
  double tolerance;
  bool hourglassesAllowed;
  ZvResultCode code;
  std::vector<std::string> after;  // empty: unchanged
  std::vector<std::string> log;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const IntersectionCase& c, std::ostream* os) { *os << c.name; }

// The two bowtie curves cross where (0.1,0.1)-(0.9,0.9) meets (0.9,0.1)-(0.1,0.9), at (0.5,0.5).
const std::vector<QkVector3d> kBowtieFirst = {P(0.1, 0.1), P(0.9, 0.9), P(0.9, 0.1)};
const std::vector<QkVector3d> kBowtieSecond = {P(0.9, 0.1), P(0.1, 0.9), P(0.1, 0.1)};
// The span from (1.0005,1.0005) to (0.999,1) crosses x = 1 at t = 1/3, which is y = 1.00033. That
// point lies on segment 1 at 1.00033/1.001 = 0.999334, and the snip log reports these two
// parameters.
const std::vector<QkVector3d> kLobedTop = {P(1, 1.001), P(1.0005, 1.0005), P(0.999, 1), P(0, 1)};

const std::vector<IntersectionCase>& IntersectionCases() {
  static const std::vector<IntersectionCase> cases = {
      {"neighbours meeting at their joints only",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1)}, {P(1, 1), P(0, 1)}, {P(0, 1), P(0, 0)}},
       1e-6, false, 1000, {}, {}},
      {"a tiny lobe is snipped",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1.001)}, kLobedTop, {P(0, 1), P(0, 0)}},
       1e-6, false, 1000,
       {"(0,0)-(1,0)", "(1,0)-(1,1.00033)", "(1,1.00033)-(0,1)", "(0,1)-(0,0)"},
       {"1 Snipping loop from segment 1, parameter 0.999334 to segment 2, parameter 1.33333"}},
      {"a UV figure eight of several curves", {kBowtieFirst, kBowtieSecond}, 1e-6, false, 2321,
       {}, {}},
      {"a model-space figure eight of several curves", {kBowtieFirst, kBowtieSecond}, 1e-3, true,
       1000, {}, {}},
      {"a single-curve figure eight in UV",
       {{P(0.1, 0.1), P(0.9, 0.9), P(0.9, 0.1), P(0.1, 0.9), P(0.1, 0.1)}}, 1e-6, false, 2321,
       {}, {}},
      {"a single-curve figure eight in model space",
       {{P(0.1, 0.1), P(0.9, 0.9), P(0.9, 0.1), P(0.1, 0.9), P(0.1, 0.1)}}, 1e-3, true, 2321, {},
       {}},
      {"a loop shorter than the tolerance", {{P(0, 0), P(1e-4, 0)}, {P(1e-4, 0), P(0, 0)}}, 1e-3,
       false, 2320, {}, {}},
      // The short curve's next one is the curve before it: a curve is not checked against itself.
      {"a two-curve loop with a short curve keeps both",
       {{P(0, 0), P(1, 0), P(1, 9e-5), P(0, 9e-5)}, {P(0, 9e-5), P(0, 0)}}, 1e-6, false, 1000, {},
       {}},
      {"curves of more than 50 control points are not tested",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1.001)}, Refined(kLobedTop, 17), {P(0, 1), P(0, 0)}},
       1e-6, false, 1000, {}, {}},
  };
  return cases;
}

class LoopIntersectionTest : public LoopRepairTest,
                             public ::testing::WithParamInterface<IntersectionCase> {};

TEST_P(LoopIntersectionTest, RemovesSelfIntersections) {
  const IntersectionCase& c = GetParam();
  // Each case runs as UV curves and as model-space curves. Curves and log lines are reset first,
  // so the second run does not see the first run's results.
  for (uint32_t dimension : {2u, 3u}) {
    SCOPED_TRACE(dimension);
    for (QkBSplineCurve* k : curves) delete k;
    curves.clear();
    logger.lines.clear();
    for (const auto& p : c.polylines) AddPolyline(p, dimension);
    const std::vector<std::string> before = Describe();
    EXPECT_EQ(RemoveLoopIntersections(ruvo, curves, c.tolerance, c.hourglassesAllowed), c.code)
        << DescribeTrace();
    EXPECT_EQ(Describe(), c.after.empty() ? before : c.after);
    EXPECT_EQ(logger.lines, c.log);
  }
  // Removes the entries left by cases that end in 2320 or 2321.
  qkos_ClearTrace();
}

// gtest parameter names may hold only letters, digits and '_', so every other character of a case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, LoopIntersectionTest, ::testing::ValuesIn(IntersectionCases()),
                         [](const ::testing::TestParamInfo<IntersectionCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(LoopRepairTest, SnipsWithinOneCurveAndAcrossTheEnd) {
  struct Case {
    uint32_t s1;
    double x;
    uint32_t s2;
    double y;
    std::vector<std::string> after;
  };
  // On the triangle (0,0)-(1,0)-(1,1)-(0,0), the second case cuts from curve 2 at 0.5, the point
  // (0.5,0.5), to curve 0 at 0.5, the point (0.5,0). The third case cuts from (0.5,0) to
  // (0.5,0.5), dropping curve 1 entirely.
  const std::vector<Case> cases = {
      // Within one curve: the curve keeps both ends as two curves.
      {1, 0.25, 1, 0.75, {"(0,0)-(1,0)", "(1,0)-(1,0.25)", "(1,0.75)-(1,1)", "(1,1)-(0,0)"}},
      // From a later curve to an earlier one: the part across the loop's end goes.
      {2, 0.5, 0, 0.5, {"(0.5,0)-(1,0)", "(1,0)-(1,1)", "(1,1)-(0.5,0.5)"}},
      // Forward over a whole curve.
      {0, 0.5, 2, 0.5, {"(0,0)-(0.5,0)", "(0.5,0.5)-(0,0)"}},
  };
  for (const Case& c : cases) {
    for (QkBSplineCurve* k : curves) delete k;
    curves.clear();
    AddPolyline({P(0, 0), P(1, 0)}, 2);
    AddPolyline({P(1, 0), P(1, 1)}, 2);
    AddPolyline({P(1, 1), P(0, 0)}, 2);
    EXPECT_EQ(SnipLoop(ruvo, curves, c.s1, c.x, c.s2, c.y), 1000);
    EXPECT_EQ(Describe(), c.after);
  }
}

TEST_F(LoopRepairTest, SplitsCurvesAtTangentBreaks) {
  // The first polyline turns at (1,0), a tangent break, so splitting must give three curves that
  // stay two-dimensional.
  AddPolyline({P(0, 0), P(1, 0), P(1, 1)}, 2);
  AddPolyline({P(1, 1), P(0, 0)}, 2);
  ASSERT_EQ(SplitCurvesAtDiscontinuities(context, 2, curves), 1000) << DescribeTrace();
  EXPECT_EQ(Describe(), (std::vector<std::string>{"(0,0)-(1,0)", "(1,0)-(1,1)", "(1,1)-(0,0)"}));
  for (QkBSplineCurve* c : curves) EXPECT_EQ(c->GetDim(), 2u);
}

// An open chain of twelve pieces (each two straight segments) stays open: its ends stay where
// they were.
TEST_F(LoopRepairTest, SmoothingKeepsAnOpenChainOpen) {
  std::vector<QkVector3d> arc;
  // Twenty-five points 2.5 degrees apart on a radius-5 arc from 0 to 60 degrees. Twelve pieces of
  // two segments each share their ends, and the last piece ends at arc[24].
  for (int i = 0; i <= 24; ++i) {
    const double a = i * 2.5 * 3.14159265358979 / 180.0;
    arc.push_back(P(5 * std::cos(a), 5 * std::sin(a), 0));
  }
  for (int i = 0; i < 12; ++i) AddPolyline({arc[2 * i], arc[2 * i + 1], arc[2 * i + 2]}, 3);
  // With tolerance 1e-3 the twelve pieces must become one smooth curve whose ends are the arc's
  // first and last points.
  ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-3), 1000);
  ASSERT_EQ(curves.size(), 1u);
  QkVector3d s, e;
  ASSERT_EQ(curves[0]->GetEnds(s, e), 1000);
  EXPECT_NEAR((s - arc.front()).Length(), 0.0, 1e-9);
  EXPECT_NEAR((e - arc.back()).Length(), 0.0, 1e-9);
  EXPECT_EQ(logger.lines, std::vector<std::string>{"1 Loop replaced with smooth approximation"});
}

}  // namespace
}  // namespace zvtrimtest
