// Trimmed surfaces: owned and borrowed components, loop order and the loop questions, copies and
// transforms.
#include <gtest/gtest.h>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimmedSurface.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

// Each test gets a plane bounded 0..2 by 0..1 that faces below borrow by passing false, so it
// outlives them as a fixture member.
class ZvGexaTrimmedSurfaceTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    zvgexatest::GexaTest::SetUp();
    ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  }
  // An owning loop along the plane's bottom side, in both spaces.
  static ZvGexaTrimLoop* Loop() {
    // Both curves are the same bottom-side segment with preference 1, owned by the loop (last
    // argument true). The caller deletes it or hands it over.
    return new ZvGexaTrimLoop(new ZvGexaStraight(P(0, 0, 0), P(2, 0, 0)),
                              new ZvGexaStraight(P(0, 0, 0), P(2, 0, 0)), 1, true);
  }
  ZvGexaPlane plane;
};

// With no loops every loop question holds vacuously.
TEST_F(ZvGexaTrimmedSurfaceTest, WithoutLoopsEveryLoopQuestionAnswersTrue) {
  ZvGexaTrimmedSurface face(&plane, false);
  EXPECT_TRUE(face.AreTrimLoopsCorrectlyOrdered());
  EXPECT_TRUE(face.HasModelSpaceLoops());
  EXPECT_TRUE(face.HasParameterSpaceLoops());
  EXPECT_TRUE(face.DoParameterSpaceLoopsLookOkay());
  EXPECT_TRUE(face.AreAllParameterCurvesIsoCurves());
}

// On the plane, a single curveless loop already counts as ordered, but it gives no model-space
// loop.
TEST_F(ZvGexaTrimmedSurfaceTest, OneLoopIsOrderedOnlyOnASurfaceOpenBothWays) {
  ZvGexaTrimmedSurface onPlane(&plane, false);
  ZvGexaTrimLoop loop(nullptr, nullptr, 0, false);
  ASSERT_EQ(onPlane.AddTrimLoop(&loop, false), ZV_OK);
  EXPECT_TRUE(onPlane.AreTrimLoopsCorrectlyOrdered());
  EXPECT_FALSE(onPlane.HasModelSpaceLoops());

  ZvGexaCylinder cylinder;
  ASSERT_EQ(cylinder.SetCylinder(ZvCoordinateSystem(), 1, 1, 2, 1), ZV_OK);
  ZvGexaTrimmedSurface onCylinder(&cylinder, false);
  ASSERT_EQ(onCylinder.AddTrimLoop(&loop, false), ZV_OK);
  // On the cylinder the same lone loop is not ordered until a natural outer loop is set; a later
  // explicit outer loop clears the natural flag and keeps order, giving two loops.
  EXPECT_FALSE(onCylinder.AreTrimLoopsCorrectlyOrdered());
  ASSERT_EQ(onCylinder.NaturalOuterTrimLoop(), ZV_OK);
  EXPECT_TRUE(onCylinder.AreTrimLoopsCorrectlyOrdered());
  ASSERT_EQ(onCylinder.AddOuterTrimLoop(&loop, false), ZV_OK);
  EXPECT_FALSE(onCylinder.IsOuterTrimLoopNatural());
  EXPECT_TRUE(onCylinder.AreTrimLoopsCorrectlyOrdered());
  EXPECT_EQ(onCylinder.GetTrimLoops().size(), 2u);
}

// Handing a loop (true) to a face that borrows makes it copy the surface and the earlier loop
// first: the surface is no longer the plane, and loop 0 is no longer mine, so mine can be deleted.
TEST_F(ZvGexaTrimmedSurfaceTest, AHandedOverLoopMakesABorrowingObjectCopyEverythingFirst) {
  ZvGexaTrimLoop* mine = Loop();
  ZvGexaTrimmedSurface face(&plane, false);
  ASSERT_EQ(face.AddTrimLoop(mine, false), ZV_OK);
  ASSERT_EQ(face.AddTrimLoop(Loop(), true), ZV_OK);
  EXPECT_TRUE(face.OwnsComponents());
  EXPECT_NE(face.GetSurface(), &plane);
  EXPECT_NE(face.GetTrimLoops()[0], mine);
  delete mine;
  // Not handed over to an owning object: a copy is stored.
  ZvGexaTrimLoop other(nullptr, nullptr, 3, false);
  // Now that the face owns its components, a loop passed with false is stored as a copy that keeps
  // preference 3.
  ASSERT_EQ(face.AddTrimLoop(&other, false), ZV_OK);
  EXPECT_NE(face.GetTrimLoops()[2], &other);
  EXPECT_EQ(face.GetTrimLoops()[2]->GetPreference(), 3u);
}

// Transforming a face that borrows moves only its own copies: the plane still evaluates (0, 0) to
// the origin, the face's surface gives (0, 0, 1), and mine still starts at the origin.
TEST_F(ZvGexaTrimmedSurfaceTest, TransformLeavesTheBorrowedComponentsAlone) {
  ZvGexaTrimLoop* mine = Loop();
  ZvGexaTrimmedSurface face(&plane, false);
  ASSERT_EQ(face.AddTrimLoop(mine, false), ZV_OK);
  ZvGexaStack stack;
  ASSERT_EQ(face.Transform(zvgexatest::Translation(stack(), 0, 0, 1)), ZV_OK);
  point p;
  ASSERT_EQ(plane.Evaluate(0, 0, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(0, 0, 0)));
  ASSERT_EQ(face.GetSurface()->Evaluate(0, 0, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(0, 0, 1)));
  point s, e;
  ASSERT_EQ(mine->GetModelSpaceLoop()->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(0, 0, 0)));
  delete mine;
}

TEST_F(ZvGexaTrimmedSurfaceTest, CopiesKeepTheSideTheFlagsAndTheBox) {
  ZvGexaTrimmedSurface face(&plane, false);
  ZvGexaTrimLoop* loop = Loop();
  ASSERT_EQ(face.AddOuterTrimLoop(loop, false), ZV_OK);
  face.MarkTrimLoopsCorrectlyOriented();
  // Two inversions cancel, so NeedsInverting is false; the third leaves the face reversed for the
  // copies.
  face.Invert();
  face.Invert();
  EXPECT_FALSE(face.NeedsInverting());
  face.Invert();
  zvgexatest::Sweep(
      [&] {
        ZvGexaObject* copy = nullptr;
        ZvResultCode rc = face.MakeCopy(copy);
        ZvStdAutoPtr<ZvGexaObject> holder(copy);
        if (rc == ZV_OK) {
          const ZvGexaTrimmedSurface& typed = static_cast<const ZvGexaTrimmedSurface&>(*copy);
          // A reversed face stays reversed in its copy.
          EXPECT_TRUE(typed.NeedsInverting());
          EXPECT_TRUE(typed.AreTrimLoopsCorrectlyOriented());
          EXPECT_TRUE(typed.AreTrimLoopsCorrectlyOrdered());
          EXPECT_EQ(typed.GetTrimLoops().size(), 1u);
          EXPECT_TRUE(typed.OwnsComponents());
        }
        return rc;
      },
      [] {});
  minmaxbox box, own;
  ASSERT_EQ(face.GetMinMaxBox(box), ZV_OK);
  ASSERT_EQ(plane.GetMinMaxBox(own), ZV_OK);
  // The face's box matches its plane's own box in x.
  EXPECT_EQ(box.xmax, own.xmax);
  // The loop was passed with false, so the test still deletes it.
  delete loop;
}

}  // namespace
