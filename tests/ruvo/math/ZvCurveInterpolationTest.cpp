// Global interpolation: parameters, knots, the collocation solve and the curves made from it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "ZvCurveInterpolation.h"
#include "ZvRuvoTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

// Copies a std::vector into a ZvStdVector and checks IsOkay once, after every push_back, so each
// test can build its input in a single expression.
template <class T>
ZvStdVector<T> Vec(const std::vector<T>& values) {
  ZvStdVector<T> v;
  for (const T& x : values) v.push_back(x);
  EXPECT_EQ(v.IsOkay(), ZV_OK);
  return v;
}

// Converts back to a std::vector so that EXPECT_EQ can compare and print whole sequences, after
// confirming the source vector is okay.
template <class T>
std::vector<T> Std(const ZvStdVector<T>& v) {
  EXPECT_EQ(v.IsOkay(), ZV_OK);
  return std::vector<T>(v.begin(), v.end());
}

// Points of the helix (cos t, sin t, t / 4) at t = 0, step, 2 step, ...
ZvStdVector<QkVector3d> Helix(uint32_t n, double step) {
  ZvStdVector<QkVector3d> points;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = step * i;
    points.push_back(QkVector3d(std::cos(t), std::sin(t), t / 4.0));
  }
  EXPECT_EQ(points.IsOkay(), ZV_OK);
  return points;
}

using ZvCurveInterpolationTest = RuvoTest;

TEST_F(ZvCurveInterpolationTest, ParametersFollowTheChordLengths) {
  ZvStdVector<double> parameters;
  ASSERT_EQ(GetPointParameters(Vec<QkVector3d>({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 0}}),
                               parameters),
            ZV_OK);
  // The chords are 3, 4 and 0, which sum to 7. Cumulative lengths 0, 3, 7, 7 divided by 7 give
  // these values, and the coincident last point repeats 1.
  EXPECT_EQ(Std(parameters), (std::vector<double>{0.0, 3.0 / 7.0, 1.0, 1.0}));
  // A single point gets 1; appending keeps what was there.
  ASSERT_EQ(GetPointParameters(Vec<QkVector3d>({{5, 5, 5}}), parameters), ZV_OK);
  EXPECT_EQ(Std(parameters), (std::vector<double>{0.0, 3.0 / 7.0, 1.0, 1.0, 1.0}));
}

TEST_F(ZvCurveInterpolationTest, PointsWithoutChordLengthsHaveNoParameters) {
  // Each case fails for a different reason: no points, a zero total chord length, an infinite
  // chord, and a NaN chord. Each case must leave the output empty but still okay.
  const std::vector<std::vector<QkVector3d>> cases = {
      {},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{0, 0, 0}, {HUGE_VAL, 0, 0}},
      {{0, 0, 0}, {NAN, 0, 0}},
  };
  for (const auto& points : cases) {
    ZvStdVector<double> parameters;
    EXPECT_EQ(GetPointParameters(Vec(points), parameters), ZV_FAIL) << points.size();
    EXPECT_EQ(parameters.IsOkay(), ZV_OK);
    EXPECT_EQ(parameters.size(), 0u);
  }
  EXPECT_TRUE(TraceHas(ZV_FAIL, "ZvRuvoMath"));
}

TEST_F(ZvCurveInterpolationTest, KnotsAreAveragedParameters) {
  // With n parameters and degree p, each end knot appears p + 1 times, and the n - p - 1 interior
  // knots average p consecutive parameters. For example, {0, 0.1, 0.3, 0.8, 1} at degree 3 has one
  // interior knot, (0.1 + 0.3 + 0.8) / 3 = 0.4, and 5 + 3 + 1 = 9 knots in all.
  const struct {
    std::vector<double> parameters;
    uint32_t degree;
    std::vector<double> knots;
  } cases[] = {
      {{0, 1}, 1, {0, 0, 1, 1}},
      {{0, 0.2, 0.7, 1}, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
      {{0, 0.1, 0.3, 0.8, 1}, 3, {0, 0, 0, 0, (0.1 + 0.3 + 0.8) / 3, 1, 1, 1, 1}},
      {{0, 0.25, 0.5, 1}, 2, {0, 0, 0, (0.25 + 0.5) / 2, 1, 1, 1}},
      // No more points than the degree: the degree falls to the points less one.
      {{0, 0.4, 1}, 3, {0, 0, 0, 1, 1, 1}},
      {{0, 1}, 3, {0, 0, 1, 1}},
      {{1}, 3, {1, 1}},
  };
  for (const auto& c : cases) {
    ZvStdVector<double> knots;
    ASSERT_EQ(GetKnotsFromParameters(Vec(c.parameters), c.degree, knots), ZV_OK);
    const std::vector<double> got = Std(knots);
    ASSERT_EQ(got.size(), c.knots.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.knots[i]) << i;
  }
  ZvStdVector<double> knots;
  // No parameters, or a degree of 0, is rejected as an assertion failure rather than a plain
  // failure.
  EXPECT_EQ(GetKnotsFromParameters(ZvStdVector<double>(), 3, knots), ZV_ASSERT_FAILURE);
  EXPECT_EQ(GetKnotsFromParameters(Vec<double>({0, 1}), 0, knots), ZV_ASSERT_FAILURE);
}

TEST_F(ZvCurveInterpolationTest, KnotVectorsSplitIntoRunsAndExpandBack) {
  // Each run of equal knots becomes one value with its count. A knot 1e-15 away from 0 still
  // starts a new run, so equal here means exactly equal. ExpandKnots must rebuild the input
  // unchanged, including the empty vector.
  const struct {
    std::vector<double> knots;
    std::vector<uint32_t> multiplicities;
    std::vector<double> values;
  } cases[] = {
      {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {4, 1, 4}, {0, 0.5, 1}},
      {{0, 0, 1e-15, 1, 1}, {2, 1, 2}, {0, 1e-15, 1}},
      {{2, 2, 2}, {3}, {2}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    QkTA<uint32_t> multiplicities;
    QkTA<double> values;
    ASSERT_EQ(SplitKnots(Vec(c.knots), multiplicities, values), ZV_OK);
    EXPECT_EQ(Elements(multiplicities), c.multiplicities);
    EXPECT_EQ(Elements(values), c.values);
    ZvStdVector<double> expanded;
    ASSERT_EQ(ExpandKnots(multiplicities, values, expanded), ZV_OK);
    EXPECT_EQ(Std(expanded), c.knots);
  }
}

// The curve through the points, its degree and knots, and the largest distance of a point from
// the curve at its parameter.
struct Interpolated {
  uint32_t degree = 0;
  std::vector<double> knots;
  double worst = 0.0;
};

// Reads the degree and full knot vector, then evaluates the curve at each point's own parameter,
// expecting 1000 from every evaluation. The largest distance from a point is kept, starting at 0.
Interpolated Check(QkBSplineCurve* curve, const ZvStdVector<QkVector3d>& points,
                   const ZvStdVector<double>& parameters) {
  Interpolated r;
  r.degree = curve->GetDegree();
  ZvStdVector<double> knots;
  EXPECT_EQ(GetFullKnotVector(curve, knots), ZV_OK);
  r.knots = Std(knots);
  for (uint32_t i = 0; i < points.size(); ++i) {
    QkVector3d p;
    EXPECT_EQ(curve->EvaluatePoint(parameters[i], p), 1000);
    r.worst = std::fmax(r.worst, p.DistanceBetween(points[i]));
  }
  return r;
}

// The knot counts follow points + made degree + 1: 2+1+1 = 4, 4+3+1 = 8, 5+3+1 = 9, 3+2+1 = 6 and
// 2+1+1 = 4. A requested degree of 3 drops to one less than the number of points. The caller owns
// the returned curve and deletes it.
TEST_F(ZvCurveInterpolationTest, CurvesPassThroughTheirPoints) {
  const struct {
    std::vector<QkVector3d> points;
    uint32_t degree;
    uint32_t madeDegree;
    size_t knots;
  } cases[] = {
      {{{0, 0, 0}, {2, 1, 0}}, 1, 1, 4},
      {{{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}}, 3, 3, 8},  // one Bezier segment
      {{{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}, {6, 1, 1}}, 3, 3, 9},
      {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3, 2, 6},  // a quadratic through three points
      {{{0, 0, 0}, {1, 1, 0}}, 3, 1, 4},             // a straight through two
  };
  for (const auto& c : cases) {
    const ZvStdVector<QkVector3d> points = Vec(c.points);
    ZvStdVector<double> parameters;
    QkBSplineCurve* curve = nullptr;
    ASSERT_EQ(InterpolateCurve(context, 3, c.degree, points, curve, &parameters), ZV_OK)
        << DescribeTrace();
    ASSERT_NE(curve, nullptr);
    const Interpolated r = Check(curve, points, parameters);
    EXPECT_EQ(r.degree, c.madeDegree);
    EXPECT_EQ(r.knots.size(), c.knots);
    EXPECT_LT(r.worst, 1e-14);
    delete curve;
  }
}

TEST_F(ZvCurveInterpolationTest, FiftyHelixPointsAreMetWithinAPartInATrillion) {
  const ZvStdVector<QkVector3d> points = Helix(50, 0.2);
  ZvStdVector<double> parameters;
  QkBSplineCurve* curve = nullptr;
  ASSERT_EQ(InterpolateCurve(context, 3, 3, points, curve, &parameters), ZV_OK);
  const Interpolated r = Check(curve, points, parameters);
  EXPECT_EQ(r.degree, 3u);
  // 50 points + 3 + 1 gives 54 knots.
  EXPECT_EQ(r.knots.size(), 54u);
  EXPECT_LT(r.worst, 1e-12 * 2.5);  // the helix spans about 2.5
  // Between the points the curve keeps to the helix.
  QkVector3d p;
  // This parameter lies halfway between two data parameters, so it tests the curve away from the
  // points it was built to meet.
  ASSERT_EQ(curve->EvaluatePoint(0.5 * (parameters[20] + parameters[21]), p), 1000);
  EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-4);
  delete curve;
}

TEST_F(ZvCurveInterpolationTest, AThousandPointsAreSolvedAndOneMoreIsRefused) {
  const ZvStdVector<QkVector3d> thousand = Helix(1000, 0.01);
  ZvStdVector<double> parameters;
  QkBSplineCurve* curve = nullptr;
  // 1000 points is the largest input that is accepted.
  ASSERT_EQ(InterpolateCurve(context, 3, 3, thousand, curve, &parameters), ZV_OK);
  EXPECT_LT(Check(curve, thousand, parameters).worst, 1e-11);
  delete curve;

  const ZvStdVector<QkVector3d> more = Helix(1001, 0.01);
  ZvStdVector<double> unused;
  curve = nullptr;
  // One point more fails with ZV_FAIL before the curve or the parameters are written.
  EXPECT_EQ(InterpolateCurve(context, 3, 3, more, curve, &unused), ZV_FAIL);
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(unused.IsOkay(), ZV_OK);
  EXPECT_EQ(unused.size(), 0u);  // refused before any work
  ZvStdVector<QkVector3d> controlPoints;
  ZvStdVector<double> manyParameters, knots;
  // The parameters 0, 0.001, ..., 1 and their knots are valid, so only the count of 1001 can cause
  // the direct solve to be refused.
  for (uint32_t i = 0; i < 1001; ++i) manyParameters.push_back(i / 1000.0);
  ASSERT_EQ(manyParameters.IsOkay(), ZV_OK);
  ASSERT_EQ(GetKnotsFromParameters(manyParameters, 3, knots), ZV_OK);
  EXPECT_EQ(SolveForControlPoints(more, manyParameters, 3, knots, controlPoints), ZV_FAIL);
}

TEST_F(ZvCurveInterpolationTest, WeightsAreSolvedWithThePointsAndMustMatchThem) {
  const ZvStdVector<QkVector3d> points = Vec<QkVector3d>({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}});
  const ZvStdVector<double> parameters = Vec<double>({0, 0.3, 0.6, 1});
  ZvStdVector<double> knots;
  // Four parameters at degree 2 give 4 + 2 + 1 = 7 knots, with one interior knot, (0.3 + 0.6) / 2
  // = 0.45.
  ASSERT_EQ(GetKnotsFromParameters(parameters, 2, knots), ZV_OK);
  ZvStdVector<QkVector3d> controlPoints;
  ZvStdVector<double> controlWeights;
  // Constant weights stay constant.
  ASSERT_EQ(SolveForControlPoints(points, Vec<double>({2, 2, 2, 2}), parameters, 2, knots,
                                  controlPoints, controlWeights),
            ZV_OK);
  ASSERT_EQ(controlWeights.IsOkay(), ZV_OK);
  ASSERT_EQ(controlWeights.size(), 4u);
  for (double w : Std(controlWeights)) EXPECT_NEAR(w, 2.0, 1e-14);

  ZvStdVector<QkVector3d> noPoints;
  ZvStdVector<double> noWeights;
  // Three weights for four points is an assertion failure, and both outputs are left empty.
  EXPECT_EQ(SolveForControlPoints(points, Vec<double>({1, 1, 1}), parameters, 2, knots, noPoints,
                                  noWeights),
            ZV_ASSERT_FAILURE);
  EXPECT_EQ(noPoints.IsOkay(), ZV_OK);
  EXPECT_EQ(noPoints.size(), 0u);
  EXPECT_EQ(noWeights.size(), 0u);
  EXPECT_TRUE(TraceHas(ZV_ASSERT_FAILURE, "ZvRuvoMath"));
  // Knots that do not fit the points are refused too.
  EXPECT_EQ(SolveForControlPoints(points, parameters, 3, knots, noPoints), ZV_ASSERT_FAILURE);
}

TEST_F(ZvCurveInterpolationTest, RepeatedParametersGiveTheFactorisationsCode) {
  // The last two points coincide: parameters {0, 1, 1}, two equal rows.
  const ZvStdVector<QkVector3d> points = Vec<QkVector3d>({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  ZvStdVector<double> parameters;
  ASSERT_EQ(GetPointParameters(points, parameters), ZV_OK);
  EXPECT_EQ(Std(parameters), (std::vector<double>{0, 1, 1}));
  QkBSplineCurve* curve = nullptr;
  // Two equal parameters produce two equal rows in the collocation matrix, so the solve cannot
  // succeed. The call fails with ZV_FAIL, the curve stays null, and the failure is traced under
  // ZvRuvoMath.
  EXPECT_EQ(InterpolateCurve(context, 3, 2, parameters, points, curve), ZV_FAIL);
  EXPECT_EQ(curve, nullptr);
  EXPECT_TRUE(TraceHas(ZV_FAIL, "ZvRuvoMath")) << DescribeTrace();
}

TEST_F(ZvCurveInterpolationTest, ACollocationMatrixIsFactorisedOnceForEveryColumn) {
  const ZvStdVector<double> parameters = Vec<double>({0, 0.25, 0.5, 1});
  ZvStdVector<double> knots;
  ASSERT_EQ(GetKnotsFromParameters(parameters, 2, knots), ZV_OK);
  QkMatrix matrix(4, 4);
  QkTA<uint32_t> pivots;
  // Factors the 4 x 4 collocation matrix once, keeping the pivots. Every later right-hand side
  // reuses these factors through SolveWithFactors.
  ASSERT_EQ(FactorCollocationMatrix(4, parameters, 2, knots, matrix, pivots), ZV_OK);
  // The same factors serve points and weights alike.
  ZvStdVector<QkVector3d> controlPoints;
  ZvStdVector<double> controlWeights;
  ASSERT_EQ(SolveWithFactors(Vec<QkVector3d>({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {4, 0, 1}}),
                             Vec<double>({1, 1, 1, 1}), matrix, pivots, controlPoints,
                             controlWeights),
            ZV_OK);
  // x = 4u is reproduced by the quadratic over {0, 0, 0, 0.375, 1, 1, 1}: its control x are
  // four times the Greville points 0, 0.1875, 0.6875 and 1.
  const std::vector<QkVector3d> cps = Std(controlPoints);
  // Each Greville point averages p = 2 consecutive knots from the second knot on: (0+0)/2,
  // (0+0.375)/2, (0.375+1)/2 and (1+1)/2. The data x = 0, 1, 2, 4 at u = 0, 0.25, 0.5, 1 is
  // exactly 4u, so the control x must equal 4 times these values.
  const double greville[4] = {0, 0.1875, 0.6875, 1};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(cps[i].x, 4.0 * greville[i], 1e-14);
  for (const QkVector3d& p : cps) EXPECT_NEAR(p.z, 1.0, 1e-14);
  for (double w : Std(controlWeights)) EXPECT_NEAR(w, 1.0, 1e-14);
  // A matrix of another size is refused.
  QkMatrix small(3, 3);
  // The matrix must already have one row and one column per point.
  EXPECT_EQ(FactorCollocationMatrix(4, parameters, 2, knots, small, pivots), ZV_ASSERT_FAILURE);
}

// Every allocation of an interpolation, failed in turn: each run ends with a code (never a
// crash) and gives back what it took.
TEST_F(ZvCurveInterpolationTest, FailingAnyAllocationEndsWithACodeAndNoLeak) {
  const ZvStdVector<QkVector3d> points = Helix(40, 0.2);
  // Kind 0 fails allocations through the Zv hook and kind 1 through the qkos hook. Each run fails
  // the k-th allocation, and k rises until the interpolation succeeds.
  for (int kind = 0; kind < 2; ++kind) {
    for (uint32_t k = 1;; ++k) {
      ZvStdVector<double> parameters;
      QkBSplineCurve* curve = nullptr;
      // The block count taken before the call must be unchanged after any failed run. This shows
      // that everything taken before the failure was released.
      const uint32_t before = Blocks();
      if (kind == 0)
        ZvFailAllocationAfter(k);
      else
        qkos_FailAllocationAfter(k);
      const ZvResultCode rc = InterpolateCurve(context, 3, 3, points, curve, &parameters);
      // Both hooks are set to 0 straight after the call, before any assertion can end the test, so
      // the checks and the next run use a hook value of 0.
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      if (rc == ZV_OK) {
        ASSERT_NE(curve, nullptr);
        delete curve;
        // The first success must come only after more than three injected failures, so the loop
        // has actually exercised failures at several different allocations.
        EXPECT_GT(k, 3u) << "kind " << kind << ": too few allocations met a failure";
        break;
      }
      EXPECT_EQ(curve, nullptr) << "kind " << kind << " allocation " << k;
      EXPECT_EQ(Blocks(), before) << "kind " << kind << " allocation " << k;
      // A bound on the loop, so that a run that never succeeds still ends.
      ASSERT_LT(k, 200u);
    }
  }
}

}  // namespace
