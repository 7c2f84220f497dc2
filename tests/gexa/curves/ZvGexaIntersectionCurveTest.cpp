// Intersection curves (chart box, polyline form, copies, records as cache keys) and the kernel
// evaluation adapter over Gexa curves.
#include <gtest/gtest.h>

#include <initializer_list>

#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStack.h"

namespace {

using namespace zvgexatest;

// The vector's own IsOkay is checked once after all pushes, with EXPECT because the helper returns
// a value.
ZvStdVector<point> Chart(std::initializer_list<point> points) {
  ZvStdVector<point> chart;
  for (const point& p : points) chart.push_back(p);
  EXPECT_EQ(chart.IsOkay(), ZV_OK);
  return chart;
}

std::unique_ptr<ZvGexaPlane> Plane(const point& origin, const point& normal) {
  auto plane = std::make_unique<ZvGexaPlane>();
  EXPECT_EQ(plane->SetPlane(origin, normal), ZV_OK);
  return plane;
}

TEST(ZvGexaIntersectionCurveTest, ChartBoxPolylineCopiesAndType) {
  auto xy = Plane(P(0, 0, 0), P(0, 0, 1));
  auto xz = Plane(P(0, 0, 0), P(0, 1, 0));
  ZvGexaIntersectionCurve c;
  ASSERT_EQ(c.SetSurfaces(xy.get(), xz.get(), Chart({P(0, 0, 0), P(3, 4, 0)})), ZV_OK);
  minmaxbox box;
  ASSERT_EQ(c.GetChartMinMaxBox(box), ZV_OK);
  // The chart from (0,0,0) to (3,4,0) is widened by 5 on every side, the length between its two
  // points, so x spans -5..8, y -5..9 and z -5..5.
  EXPECT_EQ(box.xmin, -5);
  EXPECT_EQ(box.ymin, -5);
  EXPECT_EQ(box.zmin, -5);
  EXPECT_EQ(box.xmax, 8);
  EXPECT_EQ(box.ymax, 9);
  EXPECT_EQ(box.zmax, 5);
  ZvGexaIntersectionCurve one;
  ASSERT_EQ(one.SetSurfaces(xy.get(), xz.get(), Chart({P(1, 1, 1)})), ZV_OK);
  ASSERT_EQ(one.GetChartMinMaxBox(box), ZV_OK);
  // A one-point chart has no length, so its box is still given a width of 2e-5.
  EXPECT_NEAR(box.xmax - box.xmin, 2e-5, 1e-15);

  // The start values are out of order, so both must be overwritten for the checks to pass.
  double t0 = 1, t1 = 0;
  ASSERT_EQ(c.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(t1, 1.0);
  EXPECT_FALSE(c.CanEvaluate());
  ZvGexaStack stack;
  ZvStdVector<curve*> pieces;
  // Although the curve cannot evaluate, the arc-length mode with tolerance 5 gives one piece
  // running from the first chart point to the last.
  ASSERT_EQ(c.MakeNurbs(stack(), kZvGexaNurbsArcLength, 5.0, pieces), ZV_OK);
  ASSERT_EQ(pieces.size(), 1u);
  double a = 0, b = 0;
  ASSERT_EQ(U_curpar(pieces[0], &a, &b), 0);
  EXPECT_TRUE(Near(At(pieces[0], a), P(0, 0, 0)));
  EXPECT_TRUE(Near(At(pieces[0], b), P(3, 4, 0)));
  curve* record = nullptr;
  // An exact single NURBS is refused for an intersection curve.
  EXPECT_EQ(c.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_FAIL);

  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(c.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(reversed);
  point s, e;
  ASSERT_EQ(reversed->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(3, 4, 0)));
  EXPECT_TRUE(Near(e, P(0, 0, 0)));
  ZvStdString text, planeText;
  ASSERT_EQ(c.GetTypeString(text), ZV_OK);
  ASSERT_EQ(xy->GetTypeString(planeText), ZV_OK);
  // The type string names both surfaces; here both are planes and share one text.
  EXPECT_EQ(Std(text), "intersection of " + Std(planeText) + " and " + Std(planeText));
}

TEST(ZvGexaIntersectionCurveTest, RecordsAreKeysAndReadBack) {
  auto xy = Plane(P(0, 0, 0), P(0, 0, 1));
  auto xz = Plane(P(0, 0, 0), P(0, 1, 0));
  ZvGexaIntersectionCurve a, b;
  ASSERT_EQ(a.SetSurfaces(xy.get(), xz.get(), Chart({P(0, 0, 0), P(1, 0, 0)})), ZV_OK);
  // 1+2.3e-16 is the next double above 1 but writes as 1 with 15 digits, so both curves have the
  // same record and can serve as one cache key.
  ASSERT_EQ(b.SetSurfaces(xy.get(), xz.get(), Chart({P(0, 0, 0), P(1 + 2.3e-16, 0, 0)})),
            ZV_OK);
  EXPECT_EQ(RecordOf(&a), RecordOf(&b));
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  ASSERT_EQ(ReadRecords(RecordOf(&a), stack(), &read), ZV_OK);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(RecordOf(read[0].get()), RecordOf(&a));

  ZvGexaIntersectionCurve empty;
  const std::string fresh = RecordOf(&empty);
  // An empty curve is written as two null surfaces and a chart of 0 points. Reading it back ends
  // with ZV_ASSERT_FAILURE, and with one chart point instead, ZV_FAIL.
  EXPECT_EQ(fresh, "ZvGexaIntersectionCurve\nZvGexaObjectNull\nZvGexaObjectNull\n0\n");
  read.clear();
  EXPECT_EQ(ReadRecords(fresh, stack(), &read), ZV_ASSERT_FAILURE);
  read.clear();
  EXPECT_EQ(ReadRecords("ZvGexaIntersectionCurve\nZvGexaObjectNull\nZvGexaObjectNull\n1\n0 0 0\n",
                        stack(), &read),
            ZV_FAIL);
}

TEST(TempCurveEvalClassTest, TheAdapterAnswersWithTheGexaCurve) {
  ZvGexaStraight line(P(0, 0, 0), P(2, 0, 0));
  // On the extent 0 to 1, the line from (0,0,0) to (2,0,0) gives x = 1 at 0.5 and a first
  // derivative of x = 2.
  TempCurveEvalClass adapter(&line, QkExtent1d(0.0, 1.0));
  QkVector3d p;
  ASSERT_EQ(adapter.EvaluatePoint(0.5, p), ZV_OK);
  EXPECT_EQ(p.x, 1.0);
  QkVector3d values[3];
  ASSERT_EQ(adapter.Evaluate(0.5, 1, 1, values), ZV_OK);
  EXPECT_EQ(values[1].x, 2.0);
  // The same call with 2 in place of 1 as its second argument is refused.
  EXPECT_NE(adapter.Evaluate(0.5, 2, 1, values), ZV_OK);
  QkTA<double> knots;
  QkTA<uint32_t> multiplicities;
  // The adapter reports the extent's two ends, 0 and 1, as its knots, with one multiplicity for
  // each.
  ASSERT_EQ(adapter.GetKnots(knots, &multiplicities), ZV_OK);
  ASSERT_EQ(knots.GetSize(), 2u);
  EXPECT_EQ(knots[0], 0.0);
  EXPECT_EQ(knots[1], 1.0);
  EXPECT_EQ(multiplicities.GetSize(), 2u);

  // A curve that cannot evaluate: its failure comes back.
  ZvGexaOffsetSurfaceCurve failing;
  TempCurveEvalClass over(&failing, QkExtent1d(0.0, 1.0));
  EXPECT_EQ(over.EvaluatePoint(0.5, p), ZV_FAIL);
}

}  // namespace
