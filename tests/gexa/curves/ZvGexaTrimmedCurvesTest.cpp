// 3-D trimmed curves (joins over the seam, backward trims, one point twice, untouched bases) and
// charted curves (chart kept in order, reversed with the base, empty charts refused); records.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedCurves.h"

namespace {

using namespace zvgexatest;

constexpr double kTolerance = 1e-6;

std::unique_ptr<ZvGexaCircle> UnitCircle() {
  auto c = std::make_unique<ZvGexaCircle>();
  EXPECT_EQ(c->SetCircle(StandardFrame(), 1.0, 0.0, 2 * kPi), ZV_OK);
  return c;
}

point OnUnitCircle(double degrees) {
  // The angle in degrees, turned to radians, gives the point on the circle in z = 0.
  const double a = degrees * kPi / 180;
  return P(std::cos(a), std::sin(a), 0);
}

struct Ends {
  point start, end;
};

Ends NurbsEnds(const curve* record) {
  double t0 = 0, t1 = 0;
  EXPECT_EQ(U_curpar(record, &t0, &t1), 0);
  return {At(record, t0), At(record, t1)};
}

TEST(ZvGexa3DTrimmedCurveTest, TrimsComeBackAsOneNurbsBetweenTheTrimPoints) {
  auto circle = UnitCircle();
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  struct Row {
    const char* what;
    const ZvGexaCurve* base;
    point start, end;
    point middle;  // a point the trimmed curve passes through
    // Where the NURBS form ends when not at the trim points: a trim point past an end of the
    // base, off it and no nearer to it than that end, leaves the base untrimmed there and only
    // there.
    std::optional<point> nurbsStart = {}, nurbsEnd = {};
  } rows[] = {
      {"circle across its seam", circle.get(), OnUnitCircle(300), OnUnitCircle(60),
       OnUnitCircle(0)},
      {"circle away from its seam", circle.get(), OnUnitCircle(60), OnUnitCircle(300),
       OnUnitCircle(180)},
      {"open curve trimmed backwards", &line, P(7, 0, 0), P(2, 0, 0), P(4.5, 0, 0)},
      {"open curve trimmed forwards", &line, P(2, 0, 0), P(7, 0, 0), P(4.5, 0, 0)},
      {"one point twice on a closed base", circle.get(), OnUnitCircle(90), OnUnitCircle(90),
       OnUnitCircle(270)},
      {"open curve past its end", &line, P(2, 0, 0), P(10.001, 0, 0), P(6, 0, 0), {},
       P(10, 0, 0)},
      {"open curve before its start", &line, P(-0.001, 0, 0), P(7, 0, 0), P(3.5, 0, 0),
       P(0, 0, 0)},
      {"open curve past both ends", &line, P(-0.001, 0, 0), P(10.001, 0, 0), P(5, 0, 0),
       P(0, 0, 0), P(10, 0, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZvGexa3DTrimmedCurve trimmed;
    ASSERT_EQ(trimmed.SetBaseCurve(row.base, row.start, row.end), ZV_OK);
    ZvGexaStack stack;
    curve* record = nullptr;
    ASSERT_EQ(trimmed.MakeSingleNurbs(stack(), kZvGexaNurbsExact, kTolerance, record), ZV_OK);
    const Ends ends = NurbsEnds(record);
    // Without an override the NURBS form starts and ends at the trim points, to 1e-9, even for
    // backward trims.
    EXPECT_TRUE(Near(ends.start, row.nurbsStart.value_or(row.start), 1e-9));
    EXPECT_TRUE(Near(ends.end, row.nurbsEnd.value_or(row.end), 1e-9));
    gcprec settings;
    U_inigcp(&settings);
    double t = 0;
    point nearest;
    short found = 0;
    // The middle point is projected onto the record, and the foot must lie on the point itself to
    // 1e-7.
    ASSERT_EQ(N_gprgcp(record, &row.middle, -1.0, kTolerance, 1e-5, &settings, &t, &nearest,
                       &found, stack()),
              0);
    EXPECT_TRUE(found && Near(nearest, row.middle, 1e-7));
    point s, e;
    ASSERT_EQ(trimmed.GetEndPoints(s, e), ZV_OK);
    // The trimmed curve reports its trim points as given, even where its NURBS form stops at the
    // base's end.
    EXPECT_TRUE(Near(s, row.start));
    EXPECT_TRUE(Near(e, row.end));
  }
}

TEST(ZvGexa3DTrimmedCurveTest, UntrimmedBasesRefusalsAndCopies) {
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  ZvGexaStack stack;
  // Points at the base's own ends: the base's form in the caller's mode.
  ZvGexa3DTrimmedCurve whole;
  // A start 1e-8 off the base's start still counts as that end, so the curve is the untrimmed
  // base.
  ASSERT_EQ(whole.SetBaseCurve(&line, P(0, 0, 1e-8), P(10, 0, 0)), ZV_OK);
  curve* mine = nullptr;
  curve* base = nullptr;
  ASSERT_EQ(whole.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, kTolerance, mine), ZV_OK);
  ASSERT_EQ(line.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, kTolerance, base), ZV_OK);
  // The untrimmed curve gives the base's own arc-length form, knot for knot.
  EXPECT_EQ(Knots(mine), Knots(base));

  // One point twice on an open base.
  ZvGexa3DTrimmedCurve twice;
  ASSERT_EQ(twice.SetBaseCurve(&line, P(4, 0, 0), P(4, 0, 0)), ZV_OK);
  curve* record = nullptr;
  // On an open base, the same point twice gives nothing to trim to.
  EXPECT_EQ(twice.MakeSingleNurbs(stack(), kZvGexaNurbsExact, kTolerance, record), ZV_FAIL);

  double t0 = 0, t1 = 0;
  point p;
  EXPECT_EQ(twice.GetParameterRange(t0, t1), ZV_FAIL);
  ASSERT_EQ(twice.Evaluate(0.5, p), ZV_OK);
  // Evaluate still answers at 0.5 with the line's midpoint (5, 0, 0), although the range query
  // fails.
  EXPECT_TRUE(Near(p, P(5, 0, 0)));

  ZvGexaCurve* reversed = nullptr;
  ZvGexa3DTrimmedCurve part;
  ASSERT_EQ(part.SetBaseCurve(&line, P(2, 0, 0), P(7, 0, 0)), ZV_OK);
  ASSERT_EQ(part.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(reversed);
  ASSERT_EQ(reversed->MakeSingleNurbs(stack(), kZvGexaNurbsExact, kTolerance, record), ZV_OK);
  // The reversed copy's form runs from 7 back to 2.
  EXPECT_TRUE(Near(NurbsEnds(record).start, P(7, 0, 0), 1e-9));
  EXPECT_TRUE(Near(NurbsEnds(record).end, P(2, 0, 0), 1e-9));
  ZvStdString text;
  ASSERT_EQ(part.GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "3D trimmed straight");
  minmaxbox box;
  ASSERT_EQ(part.GetMinMaxBox(box), ZV_OK);
  EXPECT_LE(box.xmin, 2.0);
  EXPECT_GE(box.xmax, 7.0);
  // The box covers the trimmed part from 2 to 7 but stops short of the line's end at 10.
  EXPECT_LT(box.xmax, 7.5);

  ZvGexa3DTrimmedCurve empty;
  EXPECT_EQ(empty.GetTypeString(text), ZV_FAIL);
  EXPECT_EQ(empty.MakeCopy(reversed), ZV_FAIL);
  EXPECT_EQ(empty.MakeSingleNurbs(stack(), kZvGexaNurbsExact, kTolerance, record), ZV_FAIL);
}

TEST(ZvGexaChartedCurveTest, TheChartFollowsTheBase) {
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  ZvStdVector<point> chart;
  for (double x : {0.0, 4.0, 10.0}) chart.push_back(P(x, 0, 0));
  ZvGexaChartedCurve charted;
  ASSERT_EQ(charted.SetBaseCurve(&line, chart), ZV_OK);
  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(charted.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(reversed);
  auto* r = static_cast<ZvGexaChartedCurve*>(reversed);
  ASSERT_EQ(r->GetChart().size(), 3u);
  // The reversed copy lists the chart backwards, from (10, 0, 0) to (0, 0, 0).
  EXPECT_TRUE(Near(r->GetChart()[0], P(10, 0, 0)));
  EXPECT_TRUE(Near(r->GetChart()[2], P(0, 0, 0)));
  point s, e;
  ASSERT_EQ(r->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(10, 0, 0)));
  ZvGexaStack stack;
  ASSERT_EQ(charted.Transform(Translation(stack(), 0, 0, 2)), ZV_OK);
  // The transform moves the chart points as well as the base.
  EXPECT_TRUE(Near(charted.GetChart()[1], P(4, 0, 2)));
  ASSERT_EQ(charted.Evaluate(0.5, s), ZV_OK);
  // The base is moved too: its midpoint lifts to (5, 0, 2).
  EXPECT_TRUE(Near(s, P(5, 0, 2)));
  ZvStdString text;
  ASSERT_EQ(charted.GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "charted straight");

  ZvGexaChartedCurve empty;
  EXPECT_EQ(empty.SetBaseCurve(&line, ZvStdVector<point>()), ZV_ASSERT_FAILURE);
  // The empty chart is refused with ZV_ASSERT_FAILURE, yet the base curve is still set.
  EXPECT_NE(empty.GetBaseCurve(), nullptr);
}

TEST(ZvGexaTrimmedCurvesTest, RecordsReadBackByteForByte) {
  auto circle = UnitCircle();
  ZvGexa3DTrimmedCurve trimmed;
  // The trim across the seam is written and read back like any other.
  ASSERT_EQ(trimmed.SetBaseCurve(circle.get(), OnUnitCircle(300), OnUnitCircle(60)), ZV_OK);
  ZvStdVector<point> chart;
  chart.push_back(P(1, 0, 0));
  chart.push_back(P(0, 1, 0));
  ZvGexaChartedCurve charted;
  ASSERT_EQ(charted.SetBaseCurve(circle.get(), chart), ZV_OK);
  ZvGexaStack stack;
  for (const ZvGexaObject* object : {static_cast<const ZvGexaObject*>(&trimmed),
                                     static_cast<const ZvGexaObject*>(&charted)}) {
    const std::string text = RecordOf(object);
    std::vector<std::unique_ptr<ZvGexaObject>> read;
    ASSERT_EQ(ReadRecords(text, stack(), &read), ZV_OK) << text;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(RecordOf(read[0].get()), text);
  }
  const struct {
    const char* text;
    ZvResultCode code;
  } broken[] = {
      {"ZvGexaChartedCurve\nZvGexaStraight\n0 0 0\n1 0 0\n0\n", ZV_ASSERT_FAILURE},
      {"ZvGexaChartedCurve\nZvGexaObjectNull\n1\n0 0 0\n", ZV_FAIL},
      {"ZvGexa3DTrimmedCurve\nZvGexaObjectNull\n0 0 0\n1 0 0\n", ZV_FAIL},
      {"ZvGexa3DTrimmedCurve\nZvGexaPoint\n0 0 0\n0 0 0\n1 0 0\n", ZV_FAIL},
  };
  for (const auto& row : broken) {
    std::vector<std::unique_ptr<ZvGexaObject>> read;
    EXPECT_EQ(ReadRecords(row.text, stack(), &read), row.code) << row.text;
  }
}

}  // namespace
