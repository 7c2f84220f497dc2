// What every curve shares: the defaults of the curve base, the free functions on any curve, the
// curve readers, copies and their attributes, and the straight and reparameterised curves.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

// Adds nothing to GexaTest.
class ZvGexaCurveBaseTest : public GexaTest {};

// A straight whose pieces are its two halves: the defaults of the base take its end points
// from the first and the last piece.
class HalvedStraight : public ZvGexaStraight {
 public:
  using ZvGexaStraight::ZvGexaStraight;
  // Builds two pieces from the parameter spans 0 to 0.5 and 0.5 to 1, each made by the subrange
  // form of MakeSingleNurbs, and appends them in that order.
  ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                         ZvStdVector<curve*>& records) const override {
    for (double from : {0.0, 0.5}) {
      curve* half = nullptr;
      ZV_CHECK(MakeSingleNurbs(stack, mode, from, from + 0.5, tolerance, half));
      records.push_back(half);
    }
    // The result depends on the state of the whole vector, not only on the last half made.
    return records.IsOkay();
  }
  // Sends the call to the base default, not to ZvGexaStraight's own, so the test exercises the
  // default that reads the pieces.
  ZvResultCode GetEndPoints(point& start, point& end) const override {
    return ZvGexaCurve::GetEndPoints(start, end);
  }
};

// The box of the straight from (0, 0, 0) to (1, 0, 0) grows by 0.001 on every side, including the
// y and z sides, where the curve is flat.
TEST_F(ZvGexaCurveBaseTest, TheDefaultBoxIsTheNurbsFormsGrownByAThousandth) {
  ZvGexaStraight straight(0, 0, 0, 1, 0, 0);
  minmaxbox box;
  ASSERT_EQ(straight.GetMinMaxBox(box), ZV_OK);
  EXPECT_DOUBLE_EQ(box.xmin, -0.001);
  EXPECT_DOUBLE_EQ(box.xmax, 1.001);
  EXPECT_DOUBLE_EQ(box.ymin, -0.001);
  EXPECT_DOUBLE_EQ(box.ymax, 0.001);
  EXPECT_DOUBLE_EQ(box.zmin, -0.001);
  EXPECT_DOUBLE_EQ(box.zmax, 0.001);
  // An ellipse with a = 2 and b = 1 lies in z = 0, so its z extent is exactly the growth. Its x
  // extent may exceed 2 by the growth plus rounding, but no more.
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(StandardFrame(), 2, 1, 0, 0), ZV_OK);
  ASSERT_EQ(ellipse.GetMinMaxBox(box), ZV_OK);
  EXPECT_DOUBLE_EQ(box.zmin, -0.001);
  EXPECT_DOUBLE_EQ(box.zmax, 0.001);
  EXPECT_LE(box.xmax, 2.001 + 1e-12);
}

TEST_F(ZvGexaCurveBaseTest, DefaultEndPointsComeFromTheFirstAndLastPieces) {
  HalvedStraight halves(1, 1, 1, 3, 5, 1);
  point start, end;
  ASSERT_EQ(halves.GetEndPoints(start, end), ZV_OK);
  // Tolerance 0: the start comes from the first half and the end from the second half, unchanged.
  EXPECT_TRUE(Near(start, P(1, 1, 1), 0));
  EXPECT_TRUE(Near(end, P(3, 5, 1), 0));
  ZvGexaStack stack;
  ZvStdVector<ZvGexaCurve*> curves;
  // Breaking up the halved straight gives two curves here, matching its two pieces; the caller
  // owns them and deletes them.
  ASSERT_EQ(BreakUpCurve(&halves, stack(), 1e-6, curves), ZV_OK);
  ASSERT_EQ(curves.size(), 2u);
  for (ZvGexaCurve* c : curves) delete c;
}

TEST_F(ZvGexaCurveBaseTest, ReversedCopiesStartAtTheEndAndCopiesCarryAttributesByClass) {
  ZvGexaStack stack;
  // Each fixture curve in turn, so every kind in the fixture goes through the same checks.
  for (auto& c : FixtureCurveObjects(stack())) {
    ZvStdString type;
    ASSERT_EQ(c->GetTypeString(type), ZV_OK);
    SCOPED_TRACE(Std(type));
    c->AddAttribute(Named("n"));
    ZvGexaCurve* copy = nullptr;
    ASSERT_EQ(c->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaCurve> ownedCopy(copy);
    ZvGexaCurve* reversed = nullptr;
    ASSERT_EQ(c->MakeReversedCopy(reversed), ZV_OK);
    std::unique_ptr<ZvGexaCurve> ownedReversed(reversed);
    EXPECT_EQ(copy->GetMinorType(), c->GetMinorType());
    EXPECT_EQ(reversed->GetMinorType(), c->GetMinorType());
    // Only the reversed NURBS curve comes without attributes.
    EXPECT_EQ(Types(copy->GetFirstAttribute()), Types(c->GetFirstAttribute()));
    // The NURBS kind is the only one whose reversed copy has no attributes; every other kind keeps
    // them.
    const bool bare = c->GetMinorType() == kZvGexaCurveNurbs;
    EXPECT_EQ(reversed->GetFirstAttribute() == nullptr, bare);
    point s0, e0, s1, e1;
    ASSERT_EQ(c->GetEndPoints(s0, e0), ZV_OK);
    ASSERT_EQ(reversed->GetEndPoints(s1, e1), ZV_OK);
    EXPECT_TRUE(Near(s1, e0, 1e-12));
    EXPECT_TRUE(Near(e1, s0, 1e-12));
    // ReverseCurve does the same in a holder.
    ZvStdAutoPtr<ZvGexaCurve> holder(copy);
    ownedCopy.release();
    // ReverseCurve leaves the reversed curve in the holder; its start must be the source's end.
    ASSERT_EQ(ReverseCurve(holder), ZV_OK);
    ASSERT_EQ(holder->GetEndPoints(s1, e1), ZV_OK);
    EXPECT_TRUE(Near(s1, e0, 1e-12));
  }
}

TEST_F(ZvGexaCurveBaseTest, DumpCurvePrintsTheKindAndTheEndPoints) {
#if defined(_WIN32)
  // The skip comes before the redirect, so std::cout is never left pointing at the local buffer.
  GTEST_SKIP() << "the library's std::cout is its own in the Windows build (each DLL carries "
                  "libstdc++), so this program cannot capture what it prints";
#endif
  std::ostringstream captured;
  // std::cout writes into the local buffer until the old buffer is put back; without that step it
  // would keep using the buffer after the stream is destroyed.
  std::streambuf* before = std::cout.rdbuf(captured.rdbuf());
  ZvGexaStraight straight(0, 0.5, 1.0 / 3, 2, -1, 1e-7);
  // Level 0 prints without indent. Level 2 puts four spaces before each line. Both use the
  // stream's default six significant digits, so 1/3 prints as 0.333333.
  ZvResultCode first = DumpCurve(&straight, 0);
  ZvResultCode second = DumpCurve(&straight, 2);
  std::cout.rdbuf(before);
  EXPECT_EQ(first, ZV_OK);
  EXPECT_EQ(second, ZV_OK);
  EXPECT_EQ(captured.str(),
            "straight\n(0, 0.5, 0.333333) ==> (2, -1, 1e-07)\n"
            "    straight\n    (0, 0.5, 0.333333) ==> (2, -1, 1e-07)\n");
  ZvGexaStack stack;
  // A curve over a null record, which DumpCurve must reject.
  ZvGexaCURVE empty(nullptr, stack());
  // The failed dump is captured as well, so nothing it prints reaches the test output.
  std::cout.rdbuf(captured.rdbuf());
  ZvResultCode failed = DumpCurve(&empty, 0);
  std::cout.rdbuf(before);
  EXPECT_NE(failed, ZV_OK);
}

TEST_F(ZvGexaCurveBaseTest, IsoCurveTestsOfCurves) {
  struct Case {
    point a, b;
    bool iso;
  };
  // Against a tolerance of 0.1, a rise of 0.5 over a run of 1 is not an iso curve, but a rise of
  // 0.05 is.
  const Case cases[] = {{P(0, 0, 0), P(1, 0.5, 0), false}, {P(0, 0, 0), P(1, 0.05, 0), true}};
  for (const Case& c : cases) {
    ZvGexaStraight straight(c.a, c.b);
    EXPECT_EQ(ZvTestForIsoCurve(&straight, 0.1), c.iso);
  }
  ZvGexaStack stack;
  // A degree-2 curve whose middle pole is 0.2 off the chord: it fails at 0.1 and passes at 0.3.
  curve* bent = MakeCurve(stack(), 2,
                          {{0, 0, GX_NO_Z, GX_NO_WEIGHT}, {0.5, 0.2, GX_NO_Z, GX_NO_WEIGHT},
                           {1, 0, GX_NO_Z, GX_NO_WEIGHT}},
                          {0, 0, 0, 1, 1, 1});
  EXPECT_FALSE(ZvTestForIsoCurve(bent, 0.1));
  EXPECT_TRUE(ZvTestForIsoCurve(bent, 0.3));
  // The all-zero conic, which has no arc, is never an iso curve.
  ZvGexaConic none(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1);
  EXPECT_FALSE(ZvTestForIsoCurve(&none, 0.1));
  struct StraightCase {
    point a, b;
    bool iso;
  };
  // Only the straight that runs along y at x = 0.5 and lies in z = 0 counts as an iso-parameter
  // loop. A diagonal fails, and so does a line lifted 0.01 at one end.
  const StraightCase straights[] = {{P(0.5, 0, 0), P(0.5, 1, 0), true},
                                    {P(0, 0, 0), P(1, 1, 0), false},
                                    {P(0.5, 0, 0.01), P(0.5, 1, 0), false}};
  for (const StraightCase& c : straights)
    EXPECT_EQ(ZvGexaStraight(c.a, c.b).IsIsoParameterCurveLoop(), c.iso);
}

TEST_F(ZvGexaCurveBaseTest, TheCurveReaderTakesCurvesOnly) {
  ZvGexaStack stack;
  // Reads one curve from text into the holder, returning UnSerialize's code.
  auto read = [&](const std::string& text, ZvStdAutoPtr<ZvGexaCurve>& holder) {
    TextSource source(text);
    ZvLowLevelAsciiReader reader(true);
    EXPECT_EQ(reader.AttachInput(source), ZV_OK);
    return UnSerialize(reader, stack(), holder);
  };
  ZvStdAutoPtr<ZvGexaCurve> holder(new ZvGexaStraight(0, 0, 0, 1, 1, 1));
  ZvGexaCurve* held = holder.get();
  // A point record is not a curve, so reading fails and the held straight stays in place.
  EXPECT_EQ(read("ZvGexaPoint\n1 2 3\n", holder), ZV_FAIL);
  EXPECT_EQ(holder.get(), held);
  // The circle text holds five three-number lines.
  ASSERT_EQ(read("ZvGexaCircle\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 1\n", holder), ZV_OK);
  EXPECT_EQ(holder->GetMinorType(), kZvGexaCurveCircle);
  // A null record empties the holder instead of failing.
  ASSERT_EQ(read("ZvGexaObjectNull\n", holder), ZV_OK);
  EXPECT_EQ(holder.get(), nullptr);
  // The file form.
  const std::string path = ::testing::TempDir() + "zvgexa_curve_reader.gexa";
  ZvGexaStraight straight(1, 2, 3, 4, 5, 6);
  ASSERT_EQ(Serialize(&straight, Str(path)), ZV_OK);
  ASSERT_EQ(UnSerialize(Str(path), stack(), holder), ZV_OK);
  EXPECT_EQ(RecordOf(holder.get()), RecordOf(&straight));
  // Once the file is removed, reading it again fails.
  std::remove(path.c_str());
  EXPECT_EQ(UnSerialize(Str(path), stack(), holder), ZV_FAIL);
}

TEST_F(ZvGexaCurveBaseTest, AStraightIsItsTwoPoints) {
  ZvGexaStack stack;
  // The derivative is end minus start, (2, 2, 0), for every t, even outside 0 to 1.
  ZvGexaStraight straight(P(1, 0, 0), P(3, 2, 0));
  point v;
  for (double t : {-5.0, 0.0, 0.5, 7.0}) {
    ASSERT_EQ(straight.EvaluateDeriv(t, v), ZV_OK);
    EXPECT_TRUE(Near(v, P(2, 2, 0), 0));
  }
  point p;
  // 1 + 0.25·2 = 1.5 and 0 + 0.25·2 = 0.5.
  ASSERT_EQ(straight.Evaluate(0.25, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(1.5, 0.5, 0), 0));
  double corrected = 0;
  // A straight's NURBS form already shares its parameter, so the correction returns the same
  // value.
  ASSERT_EQ(straight.CorrectForNurbsParameterization(0.3, corrected), ZV_OK);
  EXPECT_EQ(corrected, 0.3);
  curve* record = nullptr;
  ASSERT_EQ(straight.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, record), ZV_OK);
  EXPECT_TRUE(KnotsNear(record, {0, 0, 1, 1}, 0));
  EXPECT_TRUE(Near(Pole(record, 1), P(3, 2, 0), 0));
  // Arc length: the knots run over the piece's length.
  ASSERT_EQ(straight.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 0, record), ZV_OK);
  // The knots end at the length, |(2, 2, 0)| = √8.
  EXPECT_TRUE(KnotsNear(record, {0, 0, std::sqrt(8.0), std::sqrt(8.0)}));
  // Half the parameter span gives half the length, √8 / 2 = √2.
  ASSERT_EQ(straight.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 0.25, 0.75, 0, record),
            ZV_OK);
  EXPECT_TRUE(KnotsNear(record, {0, 0, std::sqrt(2.0), std::sqrt(2.0)}));
  ZvGexaStraight degenerate(P(1, 1, 1), P(1, 1, 1));
  // A zero-length straight has no length to spread the knots over, so the arc-length form fails.
  EXPECT_EQ(degenerate.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 0, record), ZV_FAIL);
  // Passing false moves the end point; the start stays where it was.
  ASSERT_EQ(straight.ChangeEndPoint(false, P(0, 0, 9)), ZV_OK);
  point start, end;
  ASSERT_EQ(straight.GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(end, P(0, 0, 9), 0));
  // The translation by (1, 1, 1) moves the start from (1, 0, 0) to (2, 1, 1).
  ASSERT_EQ(straight.Transform(Translation(stack(), 1, 1, 1)), ZV_OK);
  ASSERT_EQ(straight.GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(2, 1, 1), 0));
}

TEST_F(ZvGexaCurveBaseTest, AReparameterizedCurveMapsItsRangeOntoItsBase) {
  ZvGexaStack stack;
  ZvGexaStraight straight(0, 0, 0, 10, 0, 0);
  ZvGexaReparameterizedCurve wrapper;
  // The range 10 to 20 is laid over the straight's parameters 0 to 1, so t maps to (t − 10) / 10.
  ASSERT_EQ(wrapper.Create(&straight, 10, 20), ZV_OK);
  point p, v;
  // 15 maps to 0.5, the middle of (0, 0, 0) to (10, 0, 0).
  ASSERT_EQ(wrapper.Evaluate(15, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(5, 0, 0)));
  // The base derivative (10, 0, 0) is divided by the range length 10.
  ASSERT_EQ(wrapper.EvaluateDeriv(15, v), ZV_OK);
  EXPECT_TRUE(Near(v, P(1, 0, 0)));
  EXPECT_DOUBLE_EQ(wrapper.BaseParameter(12), 0.2);
  double t0 = 0, t1 = 0;
  ASSERT_EQ(wrapper.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 10);
  EXPECT_EQ(t1, 20);
  curve* record = nullptr;
  ASSERT_EQ(wrapper.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, record), ZV_OK);
  EXPECT_TRUE(KnotsNear(record, {10, 10, 20, 20}, 0));
  // 12 and 14 map to 0.2 and 0.4, so the poles are (2, 0, 0) and (4, 0, 0).
  ASSERT_EQ(wrapper.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 12, 14, 0, record), ZV_OK);
  EXPECT_TRUE(KnotsNear(record, {12, 12, 14, 14}, 0));
  EXPECT_TRUE(Near(Pole(record, 0), P(2, 0, 0), 1e-15));
  EXPECT_TRUE(Near(Pole(record, 1), P(4, 0, 0), 1e-15));
  ZvStdString type;
  ASSERT_EQ(wrapper.GetTypeString(type), ZV_OK);
  EXPECT_EQ(Std(type), "reparameterized straight");
  // The record holds the wrapper's type, then the base's full record, then the range.
  EXPECT_EQ(RecordOf(&wrapper),
            "ZvGexaReparameterizedCurve\nZvGexaStraight\n0 0 0\n10 0 0\n10 20\n");
  EXPECT_TRUE(wrapper.NurbsParameterizationCorrect());
  EXPECT_FALSE(wrapper.CanCorrectForNurbsParameterization());
  // The reversed copy keeps the range and starts at the source's end.
  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(wrapper.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> owned(reversed);
  // Reversing keeps 10 to 20, yet the curve now starts at the base's end, (10, 0, 0).
  ASSERT_EQ(reversed->GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 10);
  EXPECT_EQ(t1, 20);
  point start, end;
  ASSERT_EQ(reversed->GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(10, 0, 0), 0));
}

TEST_F(ZvGexaCurveBaseTest, ReparameterizeCurveWrapsTheHeldCurve) {
  ZvGexaCircle* circle = new ZvGexaCircle;
  ASSERT_EQ(circle->SetCircle(StandardFrame(), 1, 0, 1), ZV_OK);
  ZvStdAutoPtr<ZvGexaCurve> holder(circle);
  // The holder's circle is wrapped in place, so afterwards the holder holds the wrapper and the
  // wrapper holds the circle.
  ASSERT_EQ(ZvGexaReparameterizedCurve::ReparameterizeCurve(holder, 0, 90), ZV_OK);
  ASSERT_EQ(holder->GetMinorType(), kZvGexaCurveReparameterized);
  const ZvGexaReparameterizedCurve* wrapper =
      static_cast<const ZvGexaReparameterizedCurve*>(holder.get());
  EXPECT_EQ(wrapper->GetBaseCurve()->GetMinorType(), kZvGexaCurveCircle);
  EXPECT_FALSE(wrapper->NurbsParameterizationCorrect());
  EXPECT_FALSE(wrapper->CanOnlyEvaluateInParameterRange());
  point p;
  // 0 to 90 is mapped onto the circle's own range, so 90 lands at (cos 1, sin 1, 0).
  ASSERT_EQ(holder->Evaluate(90, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(std::cos(1), std::sin(1), 0)));
}

TEST_F(ZvGexaCurveBaseTest, AReparameterizedCurveRefusesWhatWouldBreakItsMap) {
  ZvGexaStack stack;
  ZvGexaStraight straight(0, 0, 0, 1, 0, 0);
  ZvGexaReparameterizedCurve wrapper;
  ASSERT_EQ(wrapper.Create(&straight, 0, 2), ZV_OK);
  // An empty or endless range, or a curve whose copy fails: nothing changes.
  ZvGexaCURVE empty(nullptr, stack());
  // Each refused Create keeps the earlier base and range: 0 to 2 over the straight.
  EXPECT_EQ(wrapper.Create(&straight, 3, 3), ZV_FAIL);
  EXPECT_EQ(wrapper.Create(&straight, 0, INFINITY), ZV_FAIL);
  EXPECT_NE(wrapper.Create(&empty, 5, 6), ZV_OK);
  double t0 = 0, t1 = 0;
  wrapper.GetParameterRange(t0, t1);
  EXPECT_EQ(t1, 2);
  EXPECT_EQ(wrapper.GetBaseCurve()->GetMinorType(), kZvGexaCurveStraight);
  // A base that cannot give its range: evaluation returns its failure.
  ZvGexaConic none(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1);
  // Create accepts a base without a range; the failure shows only when the base range is needed.
  ASSERT_EQ(wrapper.Create(&none, 0, 1), ZV_OK);
  point p;
  EXPECT_EQ(wrapper.Evaluate(0.5, p), 2314);
  EXPECT_EQ(wrapper.EvaluateDeriv(0.5, p), 2314);
  // Without a base range there is nothing to map onto, so the result is NaN.
  EXPECT_TRUE(std::isnan(wrapper.BaseParameter(0.5)));
  // Without a base every question is answered plainly.
  ZvGexaReparameterizedCurve bare;
  EXPECT_EQ(bare.IsOkay(), ZV_FAIL);
  EXPECT_FALSE(bare.CanEvaluate());
  EXPECT_EQ(bare.Evaluate(0, p), ZV_FAIL);
  // A wrapper without a base writes a null record and the range 0 to 1.
  EXPECT_EQ(RecordOf(&bare), "ZvGexaReparameterizedCurve\nZvGexaObjectNull\n0 1\n");
  ZvGexaCurve* copy = nullptr;
  EXPECT_EQ(bare.MakeCopy(copy), ZV_FAIL);
}

}  // namespace
