// The smoothing of chains of straight pieces: which chains qualify, where runs break, and what
// replaces them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvGexaStack.h"
#include "ZvRuvoLoopSmoothing.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::RuvoTest;
constexpr double kPi = 3.14159265358979323846;

// A kernel B-spline of the degree through the poles, knots spread evenly.
QkBSplineCurve* Spline(const QkContext& context, int degree, const std::vector<QkVector3d>& poles) {
  const int n = static_cast<int>(poles.size());
  std::vector<double> knots(degree + 1, 0.0);
  for (int i = 1; i < n - degree; ++i) knots.push_back(double(i) / (n - degree));
  knots.insert(knots.end(), degree + 1, 1.0);
  std::vector<point> p;
  for (const QkVector3d& v : poles) p.push_back(point{v.x, v.y, v.z});
  std::vector<double> w(n, 1.0);
  ZvGexaStack stack;
  curve* record = S_getcus(stack());
  EXPECT_EQ(N_igs126(n - 1, degree, knots.data(), w.data(), p.data(), 0.0, 1.0, record, stack()),
            0);
  return new (context) QkBSplineCurve(3, record);
}

std::vector<QkVector3d> ArcPoints(int count, double degreesEach) {
  std::vector<QkVector3d> points;
  for (int i = 0; i < count; ++i) {
    const double a = degreesEach * i * kPi / 180;
    points.push_back({5 * std::cos(a), 5 * std::sin(a), 0});
  }
  return points;
}

class KeepingLogger : public ZvAbstractMessageLogger {
 public:
  int lines = 0;
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass, const ZvStdString&) override {
    ++lines;
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}
};

class ZvRuvoLoopSmoothingTest : public RuvoTest {
 protected:
  KeepingLogger logger;
  ZvStdVector<QkBSplineCurve*> curves;

  void TearDown() override {
    for (QkBSplineCurve* c : curves) delete c;
    curves.clear();
    RuvoTest::TearDown();
  }
  void Add(QkBSplineCurve* c) {
    curves.push_back(c);
    ASSERT_EQ(curves.IsOkay(), ZV_OK);
  }
  // Each curve as "degree:start-end" rounded to 1e-6.
  std::vector<std::string> Describe() {
    std::vector<std::string> out;
    for (QkBSplineCurve* c : curves) {
      QkVector3d s, e;
      EXPECT_EQ(c->GetEnds(s, e), 1000);
      char text[160];
      std::snprintf(text, sizeof text, "%u:(%.6f,%.6f)-(%.6f,%.6f)", c->GetDegree(), s.x + 0.0,
                    s.y + 0.0, e.x + 0.0, e.y + 0.0);
      out.push_back(text);
    }
    return out;
  }
};

// Nine points are left alone; ten are replaced (with nine segments one is always longer than 8 %
// of the chain, so the pieces come out as straight lines and fitted runs).
TEST_F(ZvRuvoLoopSmoothingTest, NinePointsStayTenAreReplaced) {
  for (int count : {9, 10}) {
    SCOPED_TRACE(count);
    for (QkBSplineCurve* c : curves) delete c;
    curves.clear();
    logger.lines = 0;
    Add(Spline(context, 1, ArcPoints(count, 3)));
    QkBSplineCurve* before = curves[0];
    ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-6), ZV_OK);
    EXPECT_EQ(curves[0] == before, count == 9);
    EXPECT_EQ(curves.size(), count == 9 ? 1u : 9u);
    EXPECT_EQ(logger.lines, count == 9 ? 0 : 1);
  }
}

// A square of 40 short pieces: the corners break the runs, one smooth piece per side.
TEST_F(ZvRuvoLoopSmoothingTest, CornersBreakTheRuns) {
  const QkVector3d corners[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 10; ++k) {
      const QkVector3d a = corners[side] + (corners[side + 1] - corners[side]) * (k / 10.0);
      const QkVector3d b = corners[side] + (corners[side + 1] - corners[side]) * ((k + 1) / 10.0);
      Add(Spline(context, 1, {a, b}));
    }
  ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-6), ZV_OK);
  const std::vector<std::string> sides = Describe();
  ASSERT_EQ(sides.size(), 4u);
  EXPECT_EQ(sides[0].substr(1), ":(0.000000,0.000000)-(1.000000,0.000000)");
  EXPECT_EQ(sides[3].substr(1), ":(0.000000,1.000000)-(0.000000,0.000000)");
}

// One segment longer than 8 % of the chain stays a straight line between two fitted runs.
TEST_F(ZvRuvoLoopSmoothingTest, ALongSegmentStaysStraight) {
  std::vector<QkVector3d> first = ArcPoints(15, 1);
  const QkVector3d jump = first.back() + QkVector3d(0, 3, 0);
  std::vector<QkVector3d> second;
  for (int i = 0; i < 15; ++i) second.push_back(jump + QkVector3d(0, 0.1 * i, 0));
  Add(Spline(context, 1, first));
  Add(Spline(context, 1, {first.back(), jump}));
  Add(Spline(context, 1, second));
  ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-6), ZV_OK);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[1]->GetDegree(), 1u);
  QkVector3d s, e;
  ASSERT_EQ(curves[1]->GetEnds(s, e), 1000);
  EXPECT_LT(zvruvotest::Distance(s, first.back()), 1e-9);
  EXPECT_LT(zvruvotest::Distance(e, jump), 1e-9);
}

TEST_F(ZvRuvoLoopSmoothingTest, ABentCurveLeavesTheChainAlone) {
  Add(Spline(context, 1, ArcPoints(12, 3)));
  Add(Spline(context, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
  QkBSplineCurve* a = curves[0];
  QkBSplineCurve* b = curves[1];
  ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-6), ZV_OK);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0], a);
  EXPECT_EQ(curves[1], b);
  EXPECT_EQ(logger.lines, 0);
}

// A closed chain is fitted as one closed curve.
TEST_F(ZvRuvoLoopSmoothingTest, AClosedChainBecomesAClosedCurve) {
  std::vector<QkVector3d> ring = ArcPoints(73, 5);  // the last point is the first again
  Add(Spline(context, 1, ring));
  ASSERT_EQ(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, 1e-6), ZV_OK);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_NE(curves[0]->GetDegree(), 1u);
  EXPECT_TRUE(curves[0]->IsClosed(curves[0]->GetNaturalInterval(), 1e-9));
  QkVector3d mid;
  const QkExtent1d range = curves[0]->GetNaturalInterval();
  ASSERT_EQ(curves[0]->EvaluatePoint(0.5 * (range.GetMin() + range.GetMax()), mid), 1000);
  EXPECT_NEAR(mid.Length(), 5.0, 0.05);
}

}  // namespace
