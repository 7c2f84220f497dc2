// The construction helpers: straights, elliptic arcs (closed, in degrees, lifted to 0, too short
// to bulge), STEP circles in both senses, trimmed copies on both paths, and the angle loops
// given huge or non-finite angles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZvGexaCurveConstruction.h"
#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedCurves.h"

namespace {

using namespace zvgexatest;

const point kNoPoint = P(0, 0, 0);

struct Range {
  double t0, t1;
};

// Returns {0, 0} along with a failed expectation when the range cannot be read.
Range RangeOf(const ZvGexaCurve* c) {
  Range r{0, 0};
  EXPECT_EQ(c->GetParameterRange(r.t0, r.t1), ZV_OK);
  return r;
}

TEST(ZvGexaCurveConstructionTest, MakeStraightCountsParametersInDirectionLengths) {
  ZvGexaCurve* made = nullptr;
  ASSERT_EQ(MakeStraight(P(0, 0, 0), P(2, 0, 0), false, kNoPoint, 0, false, kNoPoint, 1, made),
            ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(made);
  point s, e;
  ASSERT_EQ(made->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(0, 0, 0)));
  EXPECT_TRUE(Near(e, P(2, 0, 0)));
  ZvGexaCurve* pointed = nullptr;
  // Given points replace the ends found from the parameters, even when this makes the straight
  // zero in length.
  ASSERT_EQ(MakeStraight(P(0, 0, 0), P(2, 0, 0), true, P(1, 1, 1), 0, true, P(1, 1, 1), 1, pointed),
            ZV_OK);
  std::unique_ptr<ZvGexaCurve> heldPointed(pointed);
  ASSERT_EQ(pointed->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(1, 1, 1)));
  EXPECT_TRUE(Near(e, P(1, 1, 1)));
}

TEST(ZvGexaCurveConstructionTest, MakeEllipseCases) {
  const ZvCoordinateSystem frame = StandardFrame();
  const double tiny = 1e-11;
  struct Row {
    const char* what;
    double a, b;
    bool useStart;
    point start;
    double startParam;
    bool useEnd;
    point end;
    double endParam;
    bool radians;
    ZvGexaCurveMinorType kind;
    Range range;
  } rows[] = {
      {"equal points: closed", 2, 1, true, P(2, 0, 0), 0, true, P(2, 0, 0), 0, true,
       kZvGexaCurveEllipse, {0, 2 * kPi}},
      {"degrees 0 to 90", 2, 1, false, kNoPoint, 0, false, kNoPoint, 90, false,
       kZvGexaCurveReparameterized, {0, 90}},
      {"start just below 0 moves to 0", 2, 1, true, P(2 * std::cos(-tiny), std::sin(-tiny), 0), 0,
       true, P(0, 1, 0), 0, true, kZvGexaCurveEllipse, {0, kPi / 2 + tiny}},
      {"too short to bulge", 1, 1, false, kNoPoint, 0.5, false, kNoPoint, 0.5 + 1e-7, true,
       kZvGexaCurveStraight, {0, 1}},
      {"a negative start lifted by a turn", 2, 1, false, kNoPoint, -kPi / 2, false, kNoPoint, 0,
       true, kZvGexaCurveEllipse, {1.5 * kPi, 2 * kPi}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZvGexaCurve* made = nullptr;
    ASSERT_EQ(MakeEllipse(frame, row.a, row.b, row.useStart, row.start, row.startParam, row.useEnd,
                          row.end, row.endParam, row.radians, made),
              ZV_OK);
    std::unique_ptr<ZvGexaCurve> held(made);
    EXPECT_EQ(made->GetMinorType(), row.kind);
    const Range r = RangeOf(made);
    EXPECT_NEAR(r.t0, row.range.t0, 1e-12);
    EXPECT_NEAR(r.t1, row.range.t1, 1e-12);
  }
  // The quarter in degrees reaches the top of the ellipse at 90.
  ZvGexaCurve* quarter = nullptr;
  ASSERT_EQ(MakeEllipse(frame, 2, 1, false, kNoPoint, 0, false, kNoPoint, 90, false, quarter),
            ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(quarter);
  point top;
  // At 90 degrees the ellipse with a = 2 and b = 1 reaches its top, (0, b, 0) = (0, 1, 0).
  ASSERT_EQ(quarter->Evaluate(90, top), ZV_OK);
  EXPECT_TRUE(Near(top, P(0, 1, 0), 1e-12));
}

TEST(ZvGexaCurveConstructionTest, HugeAndNonFiniteAnglesEndAtOnce) {
  const ZvCoordinateSystem frame = StandardFrame();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and both infinities are refused at either end, and the STEP circle leaves its holder
  // empty.
  for (double bad : {nan, inf, -inf}) {
    ZvGexaCurve* made = nullptr;
    EXPECT_EQ(MakeEllipse(frame, 2, 1, false, kNoPoint, 0, false, kNoPoint, bad, true, made),
              ZV_FAIL);
    EXPECT_EQ(MakeEllipse(frame, 2, 1, false, kNoPoint, bad, false, kNoPoint, 1, true, made),
              ZV_FAIL);
    ZvStdAutoPtr<ZvGexaCurve> circle;
    EXPECT_EQ(MakeSTEPCircle(frame, 1, false, kNoPoint, bad, false, kNoPoint, 90, true, circle),
              ZV_FAIL);
    EXPECT_EQ(circle.get(), nullptr);
  }
  // A huge but finite end is brought down in one step.
  ZvGexaCurve* made = nullptr;
  // −1e12 radians may be accepted or refused. If it is accepted, the span must be at most one
  // turn.
  ZvResultCode rc = MakeEllipse(frame, 2, 1, false, kNoPoint, 0, false, kNoPoint, -1e12, true, made);
  std::unique_ptr<ZvGexaCurve> held(made);
  if (rc == ZV_OK) {
    EXPECT_LE(RangeOf(made).t1 - RangeOf(made).t0, 2 * kPi);
  }
  ZvStdAutoPtr<ZvGexaCurve> circle;
  // The same rule for degrees: at most 360.
  rc = MakeSTEPCircle(frame, 1, false, kNoPoint, 0, false, kNoPoint, -1e14, true, circle);
  if (rc == ZV_OK) {
    EXPECT_LE(RangeOf(circle.get()).t1 - RangeOf(circle.get()).t0, 360.0);
  }
}

TEST(ZvGexaCurveConstructionTest, StepCirclesRunInDegreesInEitherSense) {
  const ZvCoordinateSystem frame = StandardFrame();
  for (bool sense : {true, false}) {
    SCOPED_TRACE(sense);
    ZvStdAutoPtr<ZvGexaCurve> circle;
    // From (2, 0, 0) to (0, 2, 0): a quarter turn counter-clockwise, three quarters clockwise.
    ASSERT_EQ(MakeSTEPCircle(frame, 2, true, P(2, 0, 0), 0, true, P(0, 2, 0), 0, sense, circle),
              ZV_OK);
    const Range r = RangeOf(circle.get());
    EXPECT_NEAR(r.t1 - r.t0, sense ? 90.0 : 270.0, 1e-9);
    point s, e, beyond;
    ASSERT_EQ(circle->Evaluate(r.t0, s), ZV_OK);
    ASSERT_EQ(circle->Evaluate(r.t1, e), ZV_OK);
    ASSERT_EQ(circle->Evaluate(r.t0 + 1, beyond), ZV_OK);
    EXPECT_TRUE(Near(s, P(2, 0, 0), 1e-12));
    EXPECT_TRUE(Near(e, P(0, 2, 0), 1e-12));
    // One degree past the start, y is positive only when the circle turns counter-clockwise.
    EXPECT_EQ(beyond.y > 0, sense);
  }
  double angle = 0;
  // With (0, 0, −1) as the axis argument, the point on +y comes out at −π/2 rather than π/2.
  ASSERT_EQ(CircleAngleOfPoint(P(0, 0, 0), P(0, 0, -1), P(1, 0, 0), 5, P(0, 3, 0), angle), ZV_OK);
  EXPECT_NEAR(angle, -kPi / 2, 1e-12);
}

TEST(ZvGexaCurveConstructionTest, TrimmedCopiesTakeTheRightPath) {
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  ZvGexaStack stack;
  struct Row {
    const char* what;
    bool usePoints;
    point start, end;
    double t0, t1;
    bool sense;
    ZvGexaCurveMinorType kind;
    point first, last;
  } rows[] = {
      {"parameters: the whole record", false, kNoPoint, kNoPoint, 0, 1, true, kZvGexaCurveNurbs,
       P(0, 0, 0), P(10, 0, 0)},
      {"parameters: cut and reversed", false, kNoPoint, kNoPoint, 0.2, 0.7, false,
       kZvGexaCurveNurbs, P(7, 0, 0), P(2, 0, 0)},
      {"points at the ends: a copy", true, P(0, 0, 1e-7), P(10, 0, 0), 0, 0, true,
       kZvGexaCurveStraight, P(0, 0, 0), P(10, 0, 0)},
      {"points at the ends reversed: a reversed copy", true, P(10, 0, 0), P(0, 0, 0), 0, 0, false,
       kZvGexaCurveStraight, P(10, 0, 0), P(0, 0, 0)},
      {"inner points: a trimmed curve", true, P(2, 0, 0), P(7, 0, 0), 0, 0, true,
       kZvGexaCurve3DTrimmed, P(2, 0, 0), P(7, 0, 0)},
      {"inner points reversed: along the reversed base", true, P(7, 0, 0), P(2, 0, 0), 0, 0,
       false, kZvGexaCurve3DTrimmed, P(7, 0, 0), P(2, 0, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZvGexaCurve* made = nullptr;
    // usePoints is passed for both ends, so a row uses either points at both ends or parameters at
    // both ends.
    ASSERT_EQ(CreateTrimmedCopy(&line, row.usePoints, row.start, row.t0, row.usePoints, row.end,
                                row.t1, row.sense, 1e-6, stack(), made),
              ZV_OK);
    std::unique_ptr<ZvGexaCurve> held(made);
    EXPECT_EQ(made->GetMinorType(), row.kind);
    curve* record = nullptr;
    // Every kind of result is checked the same way, through the first and last points of its exact
    // NURBS form.
    ASSERT_EQ(made->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_OK);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(U_curpar(record, &t0, &t1), 0);
    EXPECT_TRUE(Near(At(record, t0), row.first, 1e-9));
    EXPECT_TRUE(Near(At(record, t1), row.last, 1e-9));
  }
}

}  // namespace
