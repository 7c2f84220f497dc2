// Offset curves: the three distance laws, the refused modes and inputs, reversal and recorded
// transforms, both records.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaOffsetCurve.h"
#include "ZvGexaStack.h"

namespace {

using namespace zvgexatest;

// The distance from the z axis, which for the circles here is the radius.
double RadiusXY(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The upper half of the counter-clockwise circle of radius 5 about the origin in z = 0.
std::unique_ptr<ZvGexaCircle> HalfCircle() {
  auto c = std::make_unique<ZvGexaCircle>();
  EXPECT_EQ(c->SetCircle(StandardFrame(), 5.0, 0.0, kPi), ZV_OK);
  return c;
}

// d is the constant distance; the call also sets 0 .. π, matching the half circle's range.
std::unique_ptr<ZvGexaOffsetCurve> ConstantOffset(double d) {
  auto c = std::make_unique<ZvGexaOffsetCurve>();
  EXPECT_EQ(c->Create(HalfCircle().get(), kZvGexaOffsetConstant, nullptr, 0, false, d, 0, 0, 0, 0,
                      0, 1, 0, kPi),
            ZV_OK);
  return c;
}

// Samples of the record at 41 parameters.
std::vector<point> Samples(const curve* record) {
  double t0 = 0, t1 = 0;
  EXPECT_EQ(U_curpar(record, &t0, &t1), 0);
  std::vector<point> out;
  for (int i = 0; i <= 40; ++i) out.push_back(At(record, t0 + (t1 - t0) * i / 40));
  return out;
}

TEST(ZvGexaOffsetCurveTest, AConstantOffsetOfACircleLiesOnTheOffsetCircle) {
  // With the base of radius 5, d = 1 gives radius 4 and d = -1 gives radius 6.
  for (double d : {1.0, -1.0}) {
    SCOPED_TRACE(d);
    auto c = ConstantOffset(d);
    ZvGexaStack stack;
    curve* record = nullptr;
    ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_OK);
    // V × C' points inwards on a counter-clockwise circle about V.
    for (const point& p : Samples(record)) EXPECT_NEAR(RadiusXY(p), 5.0 - d, 1e-6);
  }
}

TEST(ZvGexaOffsetCurveTest, TheLinearAndFunctionLawsGiveTheirDistances) {
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  // The distance 1 + t along unit(z × x) = y, through a linear law and through the y of a
  // function curve from (0, 1, 0) to (1, 2, 0).
  ZvGexaStraight function(P(0, 1, 0), P(1, 2, 0));
  ZvGexaOffsetCurve linear, byFunction;
  // The linear law takes distance 1 at parameter 0 and 2 at parameter 1, so the distance is 1 + t
  // over the base's 0 .. 1.
  ASSERT_EQ(linear.Create(&line, kZvGexaOffsetLinear, nullptr, 0, false, 1, 0, 2, 1, 0, 0, 1, 0, 1),
            ZV_OK);
  // Coordinate 2 picks the function curve's y, which rises from 1 to 2, the same 1 + t.
  ASSERT_EQ(byFunction.Create(&line, kZvGexaOffsetFunction, &function, 2, false, 0, 0, 0, 0, 0, 0,
                              1, 0, 1),
            ZV_OK);
  for (ZvGexaOffsetCurve* c : {&linear, &byFunction}) {
    ZvGexaStack stack;
    curve* record = nullptr;
    ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsSplitAtBreaks, 1e-7, record), ZV_OK);
    for (double t : {0.0, 0.25, 0.5, 1.0})
      EXPECT_TRUE(Near(At(record, t), P(10 * t, 1 + t, 0), 1e-6)) << t;
  }
}

TEST(ZvGexaOffsetCurveTest, RefusalsAndEmptyCurves) {
  auto circle = HalfCircle();
  ZvGexaStraight function(P(0, 1, 0), P(1, 2, 0));
  ZvGexaOffsetCurve c;
  struct Row {
    const char* what;
    ZvGexaOffsetCurveDistanceType type;
    const ZvGexaCurve* function;
    // TD1 and TD2 go in as the parameters of the two distances 1 and 2. In the linear row they are
    // equal, so no slope can be drawn between them.
    double TD1, TD2;
  } rows[] = {
      {"function law without a function curve", kZvGexaOffsetFunction, nullptr, 0, 1},
      {"constant law with a function curve", kZvGexaOffsetConstant, &function, 0, 1},
      {"linear law without a slope", kZvGexaOffsetLinear, nullptr, 0.5, 0.5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(c.Create(circle.get(), row.type, row.function, 1, false, 1, row.TD1, 2, row.TD2, 0,
                       0, 1, 0, kPi),
              ZV_FAIL)
        << row.what;
  }
  // A null base is refused whatever the law.
  EXPECT_EQ(c.Create(nullptr, kZvGexaOffsetConstant, nullptr, 0, false, 1, 0, 0, 0, 0, 0, 1, 0, 1),
            ZV_FAIL);

  ZvGexaStack stack;
  curve* record = nullptr;
  auto good = ConstantOffset(1);
  // Only the exact and split-at-breaks modes are offered; polynomial and arc-length forms are
  // refused, one piece or many.
  for (ZvGexaCurveNurbsMode mode : {kZvGexaNurbsPolynomial, kZvGexaNurbsArcLength}) {
    EXPECT_EQ(good->MakeSingleNurbs(stack(), mode, 1e-6, record), ZV_FAIL);
    ZvStdVector<curve*> pieces;
    EXPECT_EQ(good->MakeNurbs(stack(), mode, 1e-6, pieces), ZV_FAIL);
  }
  // The range form is refused even in exact mode.
  EXPECT_EQ(good->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, 1, 1e-6, record), ZV_FAIL);

  // A function coordinate outside 1 .. 3 makes the evaluator fail.
  ZvGexaOffsetCurve badCoordinate;
  // Create takes coordinate 4 without complaint; the failure comes only when the curve is
  // evaluated.
  ASSERT_EQ(badCoordinate.Create(circle.get(), kZvGexaOffsetFunction, &function, 4, false, 0, 0,
                                 0, 0, 0, 0, 1, 0, kPi),
            ZV_OK);
  EXPECT_NE(badCoordinate.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_OK);

  ZvGexaOffsetCurve empty;
  ZvStdString text;
  ZvGexaCurve* copy = nullptr;
  // Seeding 1 shows the empty curve overwrites the range with 0, 0 and still answers ZV_OK, unlike
  // its other queries.
  double t0 = 1, t1 = 1;
  EXPECT_EQ(empty.GetTypeString(text), ZV_FAIL);
  EXPECT_EQ(empty.MakeCopy(copy), ZV_FAIL);
  EXPECT_EQ(empty.MakeReversedCopy(copy), ZV_FAIL);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(empty.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_FAIL);
  EXPECT_EQ(empty.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(t1, 0.0);
}

TEST(ZvGexaOffsetCurveTest, ReversalAndTransformsReachTheNurbsFormAndTheCopies) {
  auto c = ConstantOffset(1);
  ZvGexaStack stack;
  curve* plain = nullptr;
  ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, plain), ZV_OK);
  c->ToggleReverseFlag();
  // Two toggles cancel.
  c->ToggleReverseFlag();
  EXPECT_FALSE(c->IsReversed());

  ASSERT_EQ(c->Transform(Translation(stack(), 0, 0, 3)), ZV_OK);
  c->ToggleReverseFlag();
  curve* moved = nullptr;
  ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, moved), ZV_OK);
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  ASSERT_EQ(U_curpar(plain, &a0, &a1), 0);
  ASSERT_EQ(U_curpar(moved, &b0, &b1), 0);
  const point start = At(plain, a0), end = At(plain, a1);
  // After lifting by 3 and reversing, the new form starts at the first form's end, lifted, and
  // ends at its start.
  EXPECT_TRUE(Near(At(moved, b0), P(end.x, end.y, end.z + 3), 1e-9));
  EXPECT_TRUE(Near(At(moved, b1), P(start.x, start.y, start.z + 3), 1e-9));

  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(c->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(copy);
  curve* copied = nullptr;
  ASSERT_EQ(copy->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, copied), ZV_OK);
  // The copy carries both the transform and the reversal, so its exact form has the same knots and
  // points.
  EXPECT_EQ(Knots(copied), Knots(moved));
  EXPECT_TRUE(Near(At(copied, b0), At(moved, b0)));
  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(c->MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> heldReversed(reversed);
  // The reversed copy of a reversed curve does not report itself reversed.
  EXPECT_FALSE(static_cast<ZvGexaOffsetCurve*>(reversed)->IsReversed());
  ZvStdString text;
  ASSERT_EQ(c->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "offset circle");
}

TEST(ZvGexaOffsetCurveTest, BothRecordsReadBackByteForByte) {
  // This offset is transformed and reversed before writing, so the record must carry both.
  auto constant = ConstantOffset(-1);
  ZvGexaStack stack;
  ASSERT_EQ(constant->Transform(Translation(stack(), 1, 2, 3)), ZV_OK);
  constant->ToggleReverseFlag();
  ZvGexaStraight line(P(0, 0, 0), P(10, 0, 0));
  ZvGexaStraight function(P(0, 1, 0), P(1, 2, 0));
  ZvGexaOffsetCurve byFunction;
  // The function law with its flag true is written under a second, versioned header.
  ASSERT_EQ(byFunction.Create(&line, kZvGexaOffsetFunction, &function, 2, true, 0.5, 0.25, 0, 0,
                              0, 0, 1, 0, 1),
            ZV_OK);
  ZvGexaOffsetCurve empty;
  for (const ZvGexaObject* object : {static_cast<const ZvGexaObject*>(constant.get()),
                                     static_cast<const ZvGexaObject*>(&byFunction),
                                     static_cast<const ZvGexaObject*>(&empty)}) {
    const std::string text = RecordOf(object);
    std::vector<std::unique_ptr<ZvGexaObject>> read;
    ASSERT_EQ(ReadRecords(text, stack(), &read), ZV_OK) << text;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(RecordOf(read[0].get()), text);
  }
  // An empty offset curve writes only its header line.
  EXPECT_EQ(RecordOf(&empty), "ZvGexaOffsetCurve\n");
  EXPECT_EQ(RecordOf(&byFunction).rfind("ZvGexaOffsetCurve_v2\nZvGexaStraight\n", 0), 0u);
}

}  // namespace
