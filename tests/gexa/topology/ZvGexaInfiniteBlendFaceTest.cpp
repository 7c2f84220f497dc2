// Binding an infinite face whose edges lie on infinite blends: the box of the loops is widened
// by the sum of the blends' offset widths, not by the largest.
#include <gtest/gtest.h>

#include <vector>

#include "ZvGexaBlendTestSupport.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimmedCurves.h"

using zvgexatest::P;

namespace {

// An infinite blend between two unbounded planes, without a spine.
ZvGexaBlendSurface* InfiniteBlend(double leftOffset, double rightOffset) {
  zvgexatest::BlendParts parts;
  parts.left.reset(zvgexatest::SurfaceSupport(zvgexatest::PlaneZ(0)));
  parts.right.reset(zvgexatest::SurfaceSupport(zvgexatest::PlaneZ(5)));
  parts.leftOffset = leftOffset;
  parts.rightOffset = rightOffset;
  ZvGexaBlendSurface* blend = parts.Make().release();
  EXPECT_TRUE(blend->IsInfinite());
  return blend;
}

// A curve on the blend (its parameter-space curve does not matter here).
ZvGexaCurve* OnBlend(double leftOffset, double rightOffset) {
  ZvGexaCurveOnSurface* curve = new ZvGexaCurveOnSurface;
  EXPECT_EQ(curve->AssumeCurveAndSurface(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)),
                                         InfiniteBlend(leftOffset, rightOffset)),
            ZV_OK);
  return curve;
}

// The plane z = 0 unbounded, as a face over the square 0..4 whose edges 1 and 2 (when
// `onBlends`) lie on infinite blends; the plane's parameter range after binding.
void BindSquare(bool onBlends, double range[4]) {
  ZvGexaSolidComponents store;
  const point corners[] = {P(0, 0, 0), P(4, 0, 0), P(4, 4, 0), P(0, 4, 0)};
  for (const point& corner : corners) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(corner, index), ZV_OK);
  }
  uint32_t loop = 0;
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t edge = 0;
    if (onBlends && k == 1) {
      ASSERT_EQ(store.AddEdge(k, OnBlend(2, -3), true, k + 1, 0, edge), ZV_OK);
    } else if (onBlends && k == 2) {
      // Below a 3-D trimmed curve.
      std::unique_ptr<ZvGexaCurve> onBlend(OnBlend(-2, 3));
      ZvGexa3DTrimmedCurve* trimmed = new ZvGexa3DTrimmedCurve;
      ZvStdAutoPtr<ZvGexaCurve> held(trimmed);
      ASSERT_EQ(trimmed->SetBaseCurve(onBlend.get(), corners[2], corners[3]), ZV_OK);
      ASSERT_EQ(store.AddEdge(k, held.release(), true, (k + 1) % 4, 0, edge), ZV_OK);
    } else {
      ASSERT_EQ(store.AddStraightEdge(k, (k + 1) % 4, 0, edge), ZV_OK);
    }
    ASSERT_EQ(store.AddLoopEdge(loop, true, edge, true), ZV_OK);
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  uint32_t face = 0;
  ASSERT_EQ(store.AddNewFace(zvgexatest::PlaneZ(0), true, true, loops, 0, face), ZV_OK);
  const ZvGexaSurface* bound = store.GetFace(face)->p_surface;
  ASSERT_FALSE(bound->IsInfinite());
  ASSERT_EQ(bound->GetParameterRange(range[0], range[1], range[2], range[3]), ZV_OK);
}

TEST(ZvGexaInfiniteBlendFaceTest, TwoEdgesOnInfiniteBlendsWidenTheBoxByTheSumOfTheirWidths) {
  double plain[4], widened[4];
  BindSquare(false, plain);
  BindSquare(true, widened);
  // The straight edges' curve boxes reach 0.001 beyond the square; the blend edges add their
  // vertices and 5 + 5 on every side.
  EXPECT_NEAR(plain[0], -0.001, 1e-9);
  EXPECT_NEAR(plain[1], 4.001, 1e-9);
  EXPECT_NEAR(widened[0], plain[0] - 10, 1e-9);
  EXPECT_NEAR(widened[1], plain[1] + 10, 1e-9);
  EXPECT_NEAR(widened[2], plain[2] - 10, 1e-9);
  EXPECT_NEAR(widened[3], plain[3] + 10, 1e-9);
}

}  // namespace
