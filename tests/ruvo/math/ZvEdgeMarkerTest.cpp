// The edge bisection over markers whose valid set is known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvEdgeMarker.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::TraceHas;

// Valid on [0, limit) (everywhere for a limit above 1), failing from the call `failAt` on.
class StretchMarker : public ZvEdgeMarker {
 public:
  explicit StretchMarker(double limit, int failAt = 0) : m_limit(limit), m_failAt(failAt) {}
  ZvResultCode IsValid(double fraction, bool& valid) const override {
    calls.push_back(fraction);
    if (m_failAt != 0 && static_cast<int>(calls.size()) >= m_failAt) return 1234;
    valid = fraction < m_limit;
    return ZV_OK;
  }
  mutable std::vector<double> calls;

 private:
  double m_limit;
  int m_failAt;
};

class ZvEdgeMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override { qkos_ClearTrace(); }
};

TEST_F(ZvEdgeMarkerTest, FindsTheLastValidFractionWithinTheFinalStep) {
  // The 15th test is at 1 - 2^-15; the bracket round a boundary is then 2^-15 wide.
  const double lastTested = 1.0 - std::ldexp(1.0, -15);
  const struct {
    double limit;
    double low, high;  // the edge lies in [low, high]
  } cases[] = {
      {2.0, lastTested, lastTested},  // valid everywhere: never 1
      {0.0, 0.0, 0.0},                // valid nowhere: the start
      {0.3, 0.3 - std::ldexp(1.0, -16), std::nextafter(0.3, 0.0)},
      {0.5, 0.5 - std::ldexp(1.0, -15), std::nextafter(0.5, 0.0)},
      {0.75, 0.75 - std::ldexp(1.0, -15), std::nextafter(0.75, 0.0)},
  };
  for (const auto& c : cases) {
    StretchMarker marker(c.limit);
    double edge = -1.0;
    ASSERT_EQ(ZvEdgeMarker::GetEdge(marker, 1e-5, edge), ZV_OK);
    EXPECT_GE(edge, c.low) << "limit " << c.limit;
    EXPECT_LE(edge, c.high) << "limit " << c.limit;
    EXPECT_EQ(marker.calls.size(), 15u) << "limit " << c.limit;
    // The edge is a fraction that was tested (or the start).
    if (edge != 0.0) {
      bool tested = false;
      for (double f : marker.calls) tested = tested || f == edge;
      EXPECT_TRUE(tested);
    }
  }
}

TEST_F(ZvEdgeMarkerTest, ATolerancePastTheFirstStepTestsNothing) {
  for (double tolerance : {0.25, 0.3, 1.0}) {
    StretchMarker marker(2.0);
    double edge = -1.0;
    ASSERT_EQ(ZvEdgeMarker::GetEdge(marker, tolerance, edge), ZV_OK);
    EXPECT_EQ(edge, 0.0);
    EXPECT_TRUE(marker.calls.empty());
  }
  // Just below the first step: one test.
  StretchMarker marker(2.0);
  double edge = -1.0;
  ASSERT_EQ(ZvEdgeMarker::GetEdge(marker, 0.2499, edge), ZV_OK);
  EXPECT_EQ(edge, 0.5);
  EXPECT_EQ(marker.calls.size(), 1u);
}

TEST_F(ZvEdgeMarkerTest, ATestThatFailsEndsTheSearchWithItsCode) {
  StretchMarker marker(2.0, 3);
  double edge = -1.0;
  EXPECT_EQ(ZvEdgeMarker::GetEdge(marker, 1e-5, edge), 1234);
  EXPECT_EQ(marker.calls.size(), 3u);
  EXPECT_EQ(edge, 0.75);  // the last valid fraction before the failure
  EXPECT_TRUE(TraceHas(1234, "ZvRuvoMath")) << DescribeTrace();
}

TEST_F(ZvEdgeMarkerTest, ToleranceZeroOrBelowStillEnds) {
  for (double tolerance : {0.0, -1.0}) {
    StretchMarker marker(0.3);
    double edge = -1.0;
    ASSERT_EQ(ZvEdgeMarker::GetEdge(marker, tolerance, edge), ZV_OK);
    EXPECT_LT(edge, 0.3);
    EXPECT_GT(edge, 0.3 - 1e-15);
    EXPECT_LT(marker.calls.size(), 1100u);
  }
}

}  // namespace
