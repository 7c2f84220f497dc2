// Repairs of the parameter-space curves of loops: gaps snapped shut, holes bridged along a
// sphere's pole, holes that stay open, ranges made equal to the edges', curves removed, and
// allocation failures on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// One use of a test loop: its parameter-space straight from `from` to `to`; with `reversed`
// the use runs against its edge.
struct UvStep {
  point from;
  point to;
  bool reversed = false;
};

// A store holding one face on `surface` with one loop: vertex k at the surface point of step
// k's start, edge k a straight from vertex k to vertex k + 1 (stored the other way round for a
// reversed step), use k along edge k with step k's straight as its only curve.
ZvResultCode BuildUvFace(ZvGexaSolidComponents& store, ZvGexaSurface* surface,
                         const std::vector<UvStep>& steps) {
  const uint32_t n = static_cast<uint32_t>(steps.size());
  for (uint32_t k = 0; k < n; ++k) {
    point p;
    ZV_CHECK(surface->Evaluate(steps[k].from.x, steps[k].from.y, p));
    uint32_t index = 0;
    ZV_CHECK(store.AddVertex(p, index));
  }
  uint32_t loop = 0;
  ZV_CHECK(store.AddLoop(loop));
  for (uint32_t k = 0; k < n; ++k) {
    const bool reversed = steps[k].reversed;
    uint32_t edge = 0;
    ZV_CHECK(reversed ? store.AddStraightEdge((k + 1) % n, k, 0, edge)
                      : store.AddStraightEdge(k, (k + 1) % n, 0, edge));
    ZvStdVector<ZvGexaCurve*> curves;
    ZvGexaCurve* straight = new ZvGexaStraight(steps[k].from, steps[k].to);
    if (!straight) return ZV_OUT_OF_MEMORY;
    curves.push_back(straight);
    if (curves.IsOkay() != ZV_OK) {
      delete straight;
      return ZV_OUT_OF_MEMORY;
    }
    ZV_CHECK(store.AddLoopEdge(loop, true, edge, !reversed, curves, true));
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  if (loops.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  uint32_t face = 0;
  ZV_CHECK(store.AddNewFace(surface, false, true, loops, 0, face));
  return ZV_OK;
}

ZvGexaSolidLoop* Loop(ZvGexaSolidComponents& store) { return store.GetInternal()->p_loops[0]; }

point UvStart(const ZvGexaSolidEdgeUse* use) {
  point start, end;
  EXPECT_EQ(use->p_uv_curves[0]->GetEndPoints(start, end), ZV_OK);
  return start;
}
point UvEnd(const ZvGexaSolidEdgeUse* use) {
  point start, end;
  EXPECT_EQ(use->p_uv_curves[use->p_uv_curves.size() - 1]->GetEndPoints(start, end), ZV_OK);
  return end;
}

// The unit square of a bounded plane, with the start of use `at` moved by `gap` along u.
std::vector<UvStep> Square(uint32_t at, double gap) {
  std::vector<UvStep> steps = {{P(0, 0, 0), P(1, 0, 0)},
                               {P(1, 0, 0), P(1, 1, 0)},
                               {P(1, 1, 0), P(0, 1, 0)},
                               {P(0, 1, 0), P(0, 0, 0)}};
  steps[at].from.x += gap;
  return steps;
}

// Up the meridian at longitude 0 to the north pole, down at longitude 1, back along the
// equator: the two pole ends lie a whole radian apart in the parameter plane.
std::vector<UvStep> PoleLoop(bool firstReversed) {
  std::vector<UvStep> steps = {{P(0, 0, 0), P(0, kHalfPi, 0)},
                               {P(1, kHalfPi, 0), P(1, 0, 0)},
                               {P(1, 0, 0), P(0, 0, 0)}};
  steps[0].reversed = firstReversed;
  return steps;
}

class ZvGexaParameterLoopRepairTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    zvgexatest::GexaTest::SetUp();
    ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1), ZV_OK);
    ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 2), ZV_OK);
  }
  ZvGexaPlane plane;
  ZvGexaSphere sphere;
};

TEST_F(ZvGexaParameterLoopRepairTest, SmallGapsAreSnappedAndWideOnesOffPolesStayOpen) {
  struct Case {
    uint32_t at;
    double gap;
    bool closed;  // the gap is gone afterwards
    bool unfixed;
  };
  const Case cases[] = {
      {1, 0, true, false},     {1, 1e-13, false, false}, {1, 1e-8, true, false},
      {0, 1e-8, true, false},  // the last use against the first
      {2, 0.1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " before use " << c.at);
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildUvFace(store, &plane, Square(c.at, c.gap)), ZV_OK);
    const ZvGexaSolidLoop* loop = Loop(store);
    const ZvGexaSolidEdgeUse* before = loop->p_edge_uses[(c.at + 3) % 4];
    const point start = UvStart(loop->p_edge_uses[c.at]);
    const point end = UvEnd(before);
    bool unfixed = !c.unfixed;
    ASSERT_EQ(store.FixUVHoles(unfixed), ZV_OK);
    EXPECT_EQ(unfixed, c.unfixed);
    ASSERT_EQ(loop->p_edge_uses.size(), 4u);
    // The later use's start never moves; the earlier use's end comes to it when snapped.
    EXPECT_TRUE(Near(UvStart(loop->p_edge_uses[c.at]), start, 0));
    EXPECT_TRUE(Near(UvEnd(before), c.closed ? start : end, 0));
  }
}

// A gap of 0.1 off every singular side, before use 2 (at vertex 2): a tolerant joint when
// vertex 2's tolerance reaches half of it, left as it is and reported; a hole otherwise.
TEST_F(ZvGexaParameterLoopRepairTest, AGapWithinItsVertexToleranceIsATolerantJoint) {
  struct Case {
    double tolerance;
    bool unfixed;
  };
  const Case cases[] = {{0, true}, {0.049, true}, {0.051, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildUvFace(store, &plane, Square(2, 0.1)), ZV_OK);
    ASSERT_EQ(store.SetVertexTolerance(2, c.tolerance), ZV_OK);
    const point end = UvEnd(Loop(store)->p_edge_uses[1]);
    ZvStdSet<uint32_t> joints;
    bool unfixed = !c.unfixed;
    ASSERT_EQ(store.FixUVHoles(unfixed, &joints), ZV_OK);
    EXPECT_EQ(unfixed, c.unfixed);
    EXPECT_EQ(joints.size(), c.unfixed ? 0u : 1u);
    if (!c.unfixed) {
      EXPECT_NE(joints.find(2u), joints.end());
    }
    EXPECT_EQ(Loop(store)->p_edge_uses.size(), 4u);
    EXPECT_TRUE(Near(UvEnd(Loop(store)->p_edge_uses[1]), end, 0));
  }
}

TEST_F(ZvGexaParameterLoopRepairTest, AHoleAtThePoleIsBridgedByAVertexUse) {
  for (bool firstReversed : {false, true}) {
    SCOPED_TRACE(firstReversed);
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildUvFace(store, &sphere, PoleLoop(firstReversed)), ZV_OK);
    bool unfixed = true;
    ASSERT_EQ(store.FixUVHoles(unfixed), ZV_OK);
    EXPECT_FALSE(unfixed);
    const ZvGexaSolidLoop* loop = Loop(store);
    ASSERT_EQ(loop->p_edge_uses.size(), 4u);
    const ZvGexaSolidEdgeUse* bridge = loop->p_edge_uses[1];
    EXPECT_FALSE(bridge->p_is_edge);
    EXPECT_TRUE(bridge->p_forward);
    // Vertex 1 is the pole, where the first use ends whichever way its edge runs.
    EXPECT_EQ(bridge->p_index, 1u);
    ASSERT_EQ(bridge->p_uv_curves.size(), 1u);
    EXPECT_EQ(bridge->p_uv_curves[0]->GetMinorType(), kZvGexaCurveStraight);
    EXPECT_TRUE(Near(UvStart(bridge), P(0, kHalfPi, 0), 0));
    EXPECT_TRUE(Near(UvEnd(bridge), P(1, kHalfPi, 0), 0));
    // Every use now meets the next.
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_TRUE(Near(UvEnd(loop->p_edge_uses[k]), UvStart(loop->p_edge_uses[(k + 1) % 4]),
                       1e-12));
    // A second pass finds nothing to do.
    ASSERT_EQ(store.FixUVHoles(unfixed), ZV_OK);
    EXPECT_EQ(loop->p_edge_uses.size(), 4u);
  }
}

// A loop of one vertex use (a cone's apex kept as a loop of its own) has no curve in (u, v) and
// no gap to close: it is left as it is, beside a loop whose pole hole is bridged.
TEST_F(ZvGexaParameterLoopRepairTest, ALoopOfOneVertexIsLeftAsItIs) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildUvFace(store, &sphere, PoleLoop(false)), ZV_OK);
  uint32_t vertex = 0, loop = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, -2), vertex), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, false, vertex, true), ZV_OK);
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  uint32_t face = 0;
  ASSERT_EQ(store.AddNewFace(&sphere, false, true, loops, 0, face), ZV_OK);
  bool unfixed = true;
  ASSERT_EQ(store.FixUVHoles(unfixed), ZV_OK);
  EXPECT_FALSE(unfixed);
  EXPECT_EQ(Loop(store)->p_edge_uses.size(), 4u);
  const ZvGexaSolidLoop* apex = store.GetInternal()->p_loops[loop];
  ASSERT_EQ(apex->p_edge_uses.size(), 1u);
  EXPECT_FALSE(apex->p_edge_uses[0]->p_is_edge);
  EXPECT_EQ(apex->p_edge_uses[0]->p_uv_curves.size(), 0u);
}

TEST_F(ZvGexaParameterLoopRepairTest, UsesThatCannotBeRepairedFail) {
  // A use without curves.
  {
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildUvFace(store, &plane, Square(1, 0)), ZV_OK);
    delete Loop(store)->p_edge_uses[2]->p_uv_curves[0];
    Loop(store)->p_edge_uses[2]->p_uv_curves.clear();
    bool unfixed = false;
    EXPECT_EQ(Loop(store)->FixUVHoles(store, &plane, unfixed), ZV_FAIL);
    EXPECT_EQ(store.FixUVHoles(unfixed), ZV_FAIL);
  }
  // A vertex use before a hole: the loop fails with 1001, the store turns any code into 1001.
  {
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildUvFace(store, &sphere, PoleLoop(false)), ZV_OK);
    Loop(store)->p_edge_uses[0]->p_is_edge = false;
    bool unfixed = false;
    EXPECT_EQ(Loop(store)->FixUVHoles(store, &sphere, unfixed), ZV_FAIL);
    EXPECT_EQ(store.FixUVHoles(unfixed), ZV_FAIL);
  }
  // A curve that cannot be edited in place, in front of a small gap and of a pole hole.
  for (bool pole : {false, true}) {
    ZvGexaSolidComponents store;
    ZvGexaSurface* surface = pole ? static_cast<ZvGexaSurface*>(&sphere) : &plane;
    ASSERT_EQ(BuildUvFace(store, surface, pole ? PoleLoop(false) : Square(1, 1e-8)), ZV_OK);
    ZvGexaCurve*& curve = Loop(store)->p_edge_uses[0]->p_uv_curves[0];
    ZvGexaReparameterizedCurve* wrapped = new ZvGexaReparameterizedCurve;
    ASSERT_EQ(wrapped->Create(curve, 0, 1), ZV_OK);
    delete curve;
    curve = wrapped;
    bool unfixed = false;
    EXPECT_EQ(Loop(store)->FixUVHoles(store, surface, unfixed), ZV_FAIL);
    EXPECT_EQ(Loop(store)->p_edge_uses.size(), pole ? 3u : 4u);
  }
}

TEST_F(ZvGexaParameterLoopRepairTest, RangesAreMadeThoseOfTheEdges) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildUvFace(store, &plane, Square(0, 0)), ZV_OK);
  ZvGexaSolidLoop* loop = Loop(store);
  // Use 1 off by 0.5 at both ends, use 2 within 1e-6 at both ends.
  ZvGexaCurve*& shifted = loop->p_edge_uses[1]->p_uv_curves[0];
  ZvGexaReparameterizedCurve* off = new ZvGexaReparameterizedCurve;
  ASSERT_EQ(off->Create(shifted, 0.5, 1.5), ZV_OK);
  delete shifted;
  shifted = off;
  ZvGexaCurve*& close = loop->p_edge_uses[2]->p_uv_curves[0];
  ZvGexaReparameterizedCurve* near = new ZvGexaReparameterizedCurve;
  ASSERT_EQ(near->Create(close, 1e-7, 1 - 1e-7), ZV_OK);
  delete close;
  close = near;
  const ZvGexaCurve* untouched = loop->p_edge_uses[0]->p_uv_curves[0];

  ASSERT_EQ(store.FixUVParameterization(), ZV_OK);
  EXPECT_EQ(loop->p_edge_uses[0]->p_uv_curves[0], untouched);
  EXPECT_EQ(loop->p_edge_uses[2]->p_uv_curves[0], near);
  const ZvGexaCurve* made = loop->p_edge_uses[1]->p_uv_curves[0];
  ASSERT_EQ(made->GetMinorType(), kZvGexaCurveReparameterized);
  double t0 = 0, t1 = 0;
  ASSERT_EQ(made->GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 0);
  EXPECT_EQ(t1, 1);
  EXPECT_TRUE(Near(UvStart(loop->p_edge_uses[1]), P(1, 0, 0), 1e-12));
  EXPECT_TRUE(Near(UvEnd(loop->p_edge_uses[1]), P(1, 1, 0), 1e-12));

  // Vertex uses are skipped; an edge use with two curves fails.
  loop->p_edge_uses[3]->p_is_edge = false;
  ASSERT_EQ(store.FixUVParameterization(), ZV_OK);
  loop->p_edge_uses[3]->p_is_edge = true;
  loop->p_edge_uses[3]->p_uv_curves.push_back(new ZvGexaStraight(P(0, 0, 0), P(0, 0, 0)));
  ASSERT_EQ(loop->p_edge_uses[3]->p_uv_curves.IsOkay(), ZV_OK);
  EXPECT_EQ(store.FixUVParameterization(), ZV_FAIL);

  loop->RemoveParameterCurves();
  for (const ZvGexaSolidEdgeUse* use : loop->p_edge_uses) EXPECT_EQ(use->p_uv_curves.size(), 0u);
}

TEST_F(ZvGexaParameterLoopRepairTest, AllocationFailuresLeaveNothingBehind) {
  zvgexatest::Sweep(
      [this]() -> ZvResultCode {
        ZvGexaSolidComponents store;
        if (!store.HasBody()) return ZV_OUT_OF_MEMORY;
        ZV_CHECK(BuildUvFace(store, &sphere, PoleLoop(false)));
        bool unfixed = false;
        ZV_CHECK(Loop(store)->FixUVHoles(store, &sphere, unfixed));
        return unfixed ? ZV_FAIL : ZV_OK;
      },
      [] {});
  zvgexatest::Sweep(
      [this]() -> ZvResultCode {
        ZvGexaSolidComponents store;
        if (!store.HasBody()) return ZV_OUT_OF_MEMORY;
        ZV_CHECK(BuildUvFace(store, &plane, Square(0, 0)));
        ZvGexaCurve*& curve = Loop(store)->p_edge_uses[1]->p_uv_curves[0];
        ZvStdAutoPtr<ZvGexaCurve> held(curve);
        curve = nullptr;
        ZV_CHECK(ZvGexaReparameterizedCurve::ReparameterizeCurve(held, 2, 3));
        curve = held.release();
        return store.FixUVParameterization();
      },
      [] {});
}

}  // namespace
