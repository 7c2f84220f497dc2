// Trimmed curves on blend surfaces: the contact curve along a boundary rail, the warning and the
// lift where the rail cannot be made directly, the middle of a blend, and the rail's direction
// read from chart points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "qk/QkCurve.h"
#include "surfaces/ZvGexaBlendTestSupport.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::P;
using zvgexatest::BlendParts;
using zvgexatest::SurfaceSupport;

class ZvRuvoRailsTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    worker.Set3DTolerance(1e-6);
  }
  void TearDown() override {
    ZvGexaObjectToRuvo::CleanBlendMap();
    ConvertTest::TearDown();
  }

  bool Warned() const {
    for (const std::string& line : logger.lines)
      if (line == "4 Unable to directly make rail.  Trying indirect method.") return true;
    return false;
  }
};

ZvGexaPlane* Plane(const point& origin, const point& x, const point& y) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(origin, x, y), ZV_OK);
  return plane;
}

// The rounded edge x = 10, z = 10 of the block [0, 10]^3 (radius 1, ball centres (9, y, 9)),
// with a radius law from 1 to 1 when `law` is set.
ZvGexaBlendSurface* RoundedEdge(bool law) {
  BlendParts parts;
  parts.left.reset(SurfaceSupport(Plane(P(0, 0, 10), P(1, 0, 0), P(0, 1, 0))));
  parts.right.reset(SurfaceSupport(Plane(P(10, 0, 0), P(0, 1, 0), P(0, 0, 1))));
  parts.spine.reset(new ZvGexaStraight(P(9, 0, 9), P(9, 10, 9)));
  parts.leftOffset = -1;
  parts.rightOffset = -1;
  parts.fitTolerance = 1e-4;
  if (law) parts.leftRadius.reset(new ZvGexaBlendRadiusTwoRadii(false, 0, 1, 1, 1));
  return parts.Make().release();
}

// The trimmed curve from `start` to `end` over the UV straight from (u0, v) to (u1, v) on the
// blend.
std::unique_ptr<ZvGexa3DTrimmedCurve> OnBlend(ZvGexaBlendSurface* blend, double u0, double u1,
                                              double v, const point& start, const point& end) {
  ZvGexaCurveOnSurface onSurface;
  EXPECT_EQ(onSurface.AssumeCurveAndSurface(new ZvGexaStraight(P(u0, v, 0), P(u1, v, 0)), blend),
            ZV_OK);
  std::unique_ptr<ZvGexa3DTrimmedCurve> trimmed(new ZvGexa3DTrimmedCurve);
  EXPECT_EQ(trimmed->SetBaseCurve(&onSurface, start, end), ZV_OK);
  return trimmed;
}

// The largest distance of the curve's points from the line through `a` along y, and its ends'
// gaps from the two points.
void Check(const QkBSplineCurve* curve, double x, double z, const QkVector3d& start,
           const QkVector3d& end, double tolerance) {
  const QkExtent1d interval = curve->GetNaturalInterval();
  QkVector3d s, e;
  ASSERT_EQ(curve->EvaluatePoint(interval.GetMin(), s), 1000);
  ASSERT_EQ(curve->EvaluatePoint(interval.GetMax(), e), 1000);
  EXPECT_LT((s - start).Length(), tolerance);
  EXPECT_LT((e - end).Length(), tolerance);
  for (int i = 0; i <= 20; ++i) {
    QkVector3d p;
    ASSERT_EQ(curve->EvaluatePoint(interval.GetMin() + (interval.GetMax() - interval.GetMin()) *
                                                           i / 20,
                                   p),
              1000);
    EXPECT_LT(std::hypot(p.x - x, p.z - z), tolerance);
  }
}

TEST_F(ZvRuvoRailsTest, ATrimAlongABoundaryRailIsTheContactCurve) {
  // Both ways along the rail.
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    const point a = P(9, 2, 10), b = P(9, 8, 10);
    std::unique_ptr<ZvGexa3DTrimmedCurve> curve =
        forward ? OnBlend(RoundedEdge(false), 0.2, 0.8, 0, a, b)
                : OnBlend(RoundedEdge(false), 0.8, 0.2, 0, b, a);
    ZvStdVector<QkBSplineCurve*> made;
    ASSERT_EQ(worker.ConvertTrimmedCurve(3, curve.get(), made), ZV_OK);
    ASSERT_EQ(made.size(), 1u);
    Check(made[0], 9, 10, forward ? QkVector3d(9, 2, 10) : QkVector3d(9, 8, 10),
          forward ? QkVector3d(9, 8, 10) : QkVector3d(9, 2, 10), 1e-6);
    EXPECT_FALSE(Warned());
    delete made[0];
  }
}

TEST_F(ZvRuvoRailsTest, ARadiusLawWarnsAndLiftsInstead) {
  std::unique_ptr<ZvGexa3DTrimmedCurve> curve =
      OnBlend(RoundedEdge(true), 0.2, 0.8, 0, P(9, 2, 10), P(9, 8, 10));
  ZvStdVector<QkBSplineCurve*> made;
  ASSERT_EQ(worker.ConvertTrimmedCurve(3, curve.get(), made), ZV_OK);
  EXPECT_TRUE(Warned());
  ASSERT_EQ(made.size(), 1u);
  Check(made[0], 9, 10, QkVector3d(9, 2, 10), QkVector3d(9, 8, 10), 1e-4);
  delete made[0];
}

TEST_F(ZvRuvoRailsTest, AcrossTheMiddleOfABlendIsNeverARail) {
  const double c = 9 + M_SQRT1_2;
  std::unique_ptr<ZvGexa3DTrimmedCurve> curve =
      OnBlend(RoundedEdge(false), 0.2, 0.8, 0.5, P(c, 2, c), P(c, 8, c));
  ZvStdVector<QkBSplineCurve*> made;
  ASSERT_EQ(worker.ConvertTrimmedCurve(3, curve.get(), made), ZV_OK);
  EXPECT_FALSE(Warned());
  ASSERT_EQ(made.size(), 1u);
  Check(made[0], c, c, QkVector3d(c, 2, c), QkVector3d(c, 8, c), 1e-5);
  delete made[0];
}

TEST_F(ZvRuvoRailsTest, TheRailIsReversedWhenTheChartRunsAgainstIt) {
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0),
                                              QkVector3d(1, 0, 0), line, 0),
            1000);
  std::unique_ptr<QkBSplineCurve> held(line);
  struct Case {
    std::vector<double> at;
    bool reverse;
  };
  const Case cases[] = {
      {{0.1, 0.2, 0.15, 0.05, 0.01}, true},  // one step up, three down
      {{0.1, 0.2, 0.15, 0.3}, false},        // two up, one down
      {{0.1, 0.3, 0.2, 0.25, 0.2}, false},   // two up, two down
  };
  for (const Case& c : cases) {
    ZvStdVector<point> points;
    for (double x : c.at) points.push_back(P(x, 0, 0));
    ASSERT_EQ(points.IsOkay(), ZV_OK);
    bool reverse = !c.reverse;
    ASSERT_EQ(ShouldReverseRail(line, points, reverse), ZV_OK);
    EXPECT_EQ(reverse, c.reverse);
  }
}

}  // namespace
