// Trim loops: borrowed and owned curves, copies, transforms, inversion and the loop questions.
#include <gtest/gtest.h>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimLoop.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

class ZvGexaTrimLoopTest : public zvgexatest::GexaTest {};

// The start point of a curve; a failing GetEndPoints is reported but still returns the unfilled
// point.
point Start(const ZvGexaCurve* curve) {
  point s, e;
  EXPECT_EQ(curve->GetEndPoints(s, e), ZV_OK);
  return s;
}

// With no curves the box is reset: xmax preset to 4 comes back as 0. The iso-curve question holds
// vacuously, the parameter-loop check fails, and the loop reports owning curves even though false
// was passed.
TEST_F(ZvGexaTrimLoopTest, ALoopWithoutCurves) {
  ZvGexaTrimLoop loop(nullptr, nullptr, 0, false);
  minmaxbox box;
  box.xmax = 4;
  ASSERT_EQ(loop.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmax, 0);
  EXPECT_TRUE(loop.AreAllParameterCurvesIsoCurves());
  EXPECT_FALSE(loop.DoesParameterSpaceLoopLookOkay());
  ASSERT_EQ(loop.Invert(), ZV_OK);
  EXPECT_EQ(loop.GetModelSpaceLoop(), nullptr);
  EXPECT_TRUE(loop.OwnsCurves());
}

// The limit is inclusive: ends exactly 0.1 apart pass, and 0.1000001 apart fail.
TEST_F(ZvGexaTrimLoopTest, AParameterLoopLooksOkayWhenItsEndsAreAtMostATenthApart) {
  const struct {
    double gap;
    bool okay;
  } cases[] = {{0.0, true}, {0.1, true}, {0.1000001, false}};
  for (const auto& c : cases) {
    // A straight from the origin to (gap, 0, 0) has its ends exactly gap apart.
    ZvGexaStraight parameter(P(0, 0, 0), P(c.gap, 0, 0));
    ZvGexaTrimLoop loop(nullptr, &parameter, 1, false);
    EXPECT_EQ(loop.DoesParameterSpaceLoopLookOkay(), c.okay) << c.gap;
  }
}

// Transforming a loop that borrows makes it switch to its own copies. Only the model-space copy
// moves up by 3, and the caller's curves keep their positions.
TEST_F(ZvGexaTrimLoopTest, BorrowedCurvesAreNeverChangedThroughTheLoop) {
  ZvGexaStraight model(P(0, 0, 0), P(1, 0, 0));
  ZvGexaStraight parameter(P(0, 0, 0), P(2, 0, 0));
  {
    ZvGexaTrimLoop loop(&model, &parameter, 1, false);
    ZvGexaStack stack;
    ASSERT_EQ(loop.Transform(zvgexatest::Translation(stack(), 0, 0, 3)), ZV_OK);
    EXPECT_TRUE(loop.OwnsCurves());
    EXPECT_TRUE(Near(Start(loop.GetModelSpaceLoop()), P(0, 0, 3)));
    EXPECT_TRUE(Near(Start(loop.GetParameterSpaceLoop()), P(0, 0, 0)));
  }
  EXPECT_TRUE(Near(Start(&model), P(0, 0, 0)));
  {
    ZvGexaTrimLoop loop(&model, &parameter, 1, false);
    // Dropping the parameter curve leaves it null and moves the preference from 1 to 2; the
    // borrowed curve is not destroyed, as the check after the block shows.
    loop.InvalidateParameterSpaceLoop();
    EXPECT_EQ(loop.GetParameterSpaceLoop(), nullptr);
    EXPECT_EQ(loop.GetPreference(), 2u);
  }
  EXPECT_TRUE(Near(Start(&parameter), P(0, 0, 0)));  // still alive
}

// The curves are handed over (last argument true) with preference 7; the caller deletes the loop
// made by MakeTrimLoop.
TEST_F(ZvGexaTrimLoopTest, InvertingTwiceGivesEqualButDistinctCurves) {
  ZvGexaTrimLoop* loop = nullptr;
  ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(new ZvGexaStraight(P(0, 0, 0), P(1, 2, 3)),
                                         new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)), 7, true,
                                         loop),
            ZV_OK);
  const ZvGexaCurve* first = loop->GetModelSpaceLoop();
  ASSERT_EQ(loop->Invert(), ZV_OK);
  // A new curve: compared while the first is still alive, since after the second inversion the
  // allocator may hand out the first curve's freed address again.
  EXPECT_NE(loop->GetModelSpaceLoop(), first);
  // Inversion swaps ends in both spaces: the model start becomes (1, 2, 3) and the parameter start
  // becomes (1, 0, 0).
  EXPECT_TRUE(Near(Start(loop->GetModelSpaceLoop()), P(1, 2, 3)));
  EXPECT_TRUE(Near(Start(loop->GetParameterSpaceLoop()), P(1, 0, 0)));
  ASSERT_EQ(loop->Invert(), ZV_OK);
  EXPECT_TRUE(Near(Start(loop->GetModelSpaceLoop()), P(0, 0, 0)));
  // Two inversions restore the original start, and the preference is left untouched throughout.
  EXPECT_EQ(loop->GetPreference(), 7u);
  delete loop;
}

// The source loop borrows its model curve with preference 2 and has one attribute; each copy must
// own its curves, hold a different model curve and keep both.
TEST_F(ZvGexaTrimLoopTest, CopiesOwnTheirCurvesAndKeepPreferenceAndAttributes) {
  ZvGexaStraight model(P(0, 0, 0), P(1, 0, 0));
  ZvGexaTrimLoop loop(&model, nullptr, 2, false);
  loop.AddAttribute(new ZvGexaExplodedProperty);
  zvgexatest::Sweep(
      [&] {
        ZvGexaObject* copy = nullptr;
        // The holder takes whatever copy comes back, so checks run only on ZV_OK and the result
        // code is passed back to Sweep.
        ZvResultCode rc = loop.MakeCopy(copy);
        ZvStdAutoPtr<ZvGexaObject> holder(copy);
        if (rc == ZV_OK) {
          // The cast relies on MakeCopy of a trim loop producing a ZvGexaTrimLoop.
          const ZvGexaTrimLoop* typed = static_cast<const ZvGexaTrimLoop*>(copy);
          EXPECT_TRUE(typed->OwnsCurves());
          EXPECT_NE(typed->GetModelSpaceLoop(), &model);
          EXPECT_EQ(typed->GetPreference(), 2u);
          EXPECT_NE(typed->GetFirstAttribute(), nullptr);
        }
        return rc;
      },
      [] {});
}

}  // namespace
