// Turning stored faces over: FlipFace in place and AddInvertedSurfaceFace beside the face.
#include <gtest/gtest.h>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::BuildCube;
using zvgexatest::Near;
using zvgexatest::P;

namespace {

// The fixture adds nothing to GexaTest.
class ZvGexaFaceInversionTest : public zvgexatest::GexaTest {};

// A snapshot of one edge use, taken by value so it can be compared after the loop is changed: the
// edge index and whether the edge is used forward.
struct UseState {
  uint32_t index;
  bool forward;
};

// Reads the loop's uses in their stored order.
std::vector<UseState> Uses(const ZvGexaSolidComponents& store, uint32_t loop) {
  std::vector<UseState> uses;
  for (uint32_t i = 0; i < store.GetLoop(loop)->p_edge_uses.size(); ++i) {
    const ZvGexaSolidEdgeUse* use = store.GetLoop(loop)->p_edge_uses[i];
    uses.push_back({use->p_index, use->p_forward});
  }
  return uses;
}

void ExpectUses(const std::vector<UseState>& got, const std::vector<UseState>& want) {
  // ASSERT stops before the loop below indexes past the shorter vector.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].index, want[i].index) << "use " << i;
    EXPECT_EQ(got[i].forward, want[i].forward) << "use " << i;
  }
}

// A store of one triangle face on the bounded plane z = 0: uses e0 forward, e1 forward, e2
// reversed, the first use carrying a parameter-space straight; the face named "lid".
void BuildTriangle(ZvGexaSolidComponents& store, ZvGexaSurface* surface = nullptr) {
  uint32_t v[3], e[3], loop = 0, face = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v[0]), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(1, 0, 0), v[1]), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(0, 1, 0), v[2]), ZV_OK);
  // Edge e2 runs from v0 to v2, so closing the loop from v2 back to v0 needs it reversed (third
  // use).
  ASSERT_EQ(store.AddStraightEdge(v[0], v[1], 0, e[0]), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(v[1], v[2], 0, e[1]), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(v[0], v[2], 0, e[2]), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ZvStdVector<ZvGexaCurve*> uv;
  // Only the first use gets a parameter-space curve. The flip test follows where it ends up.
  uv.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  EXPECT_EQ(uv.IsOkay(), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e[0], true, uv, true), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e[1], true), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e[2], false), ZV_OK);
  // Without a surface from the caller, a bounded plane is used.
  if (!surface) {
    ZvGexaPlane* plane = new ZvGexaPlane;
    plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
    surface = plane;
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  // The face tolerance 1e-5 and the name "lid" are checked again when the face is inverted.
  ASSERT_EQ(store.AddNewFace(surface, true, true, loops, 1e-5, zvgexatest::Named("lid"), face),
            ZV_OK);
}

// The evaluated point is discarded; only the unit normal is returned.
point NormalAt(const ZvGexaSurface* surface, double u, double v) {
  point p, n;
  EXPECT_EQ(surface->EvaluateUnitNormal(u, v, p, n), ZV_OK);
  return n;
}

TEST_F(ZvGexaFaceInversionTest, FlipFaceRunsTheLoopBackwardsOnTheInvertedSurface) {
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  // Keeps the pointer so the test can confirm that flipping moves the curve with its use rather
  // than replacing it.
  const ZvGexaCurve* uvCurve = store.GetLoop(0)->p_edge_uses[0]->p_uv_curves[0];
  ASSERT_EQ(store.FlipFace(0), ZV_OK);

  // The uses run backwards, each with its direction turned: (0 forward, 1 forward, 2 reversed)
  // becomes (2 forward, 1 reversed, 0 reversed).
  ExpectUses(Uses(store, 0), {{2, true}, {1, false}, {0, false}});
  const ZvGexaSolidFace* face = store.GetFace(0);
  ASSERT_EQ(face->p_surface->GetMinorType(), kZvGexaSurfaceInverted);
  EXPECT_TRUE(Near(NormalAt(face->p_surface, 0.5, 0.5), P(0, 0, -1)));
  // The loop list, the outer flag and the parameter-space curves stay as they were.
  ASSERT_EQ(face->p_loop_indices.size(), 1u);
  EXPECT_EQ(face->p_loop_indices[0], 0u);
  EXPECT_TRUE(face->p_first_loop_is_outer);
  ASSERT_EQ(store.GetLoop(0)->p_edge_uses[2]->p_uv_curves.size(), 1u);
  // The first use is now last in the loop, and it still carries the same curve object.
  EXPECT_EQ(store.GetLoop(0)->p_edge_uses[2]->p_uv_curves[0], uvCurve);

  // Flipped again: the plane itself comes back, not a wrapper on a wrapper.
  ASSERT_EQ(store.FlipFace(0), ZV_OK);
  ExpectUses(Uses(store, 0), {{0, true}, {1, true}, {2, false}});
  EXPECT_EQ(store.GetFace(0)->p_surface->GetMinorType(), kZvGexaSurfacePlane);
  EXPECT_TRUE(Near(NormalAt(store.GetFace(0)->p_surface, 0.5, 0.5), P(0, 0, 1)));
}

TEST_F(ZvGexaFaceInversionTest, FlipFaceTurnsSharedAndTwiceListedLoopsAsListed) {
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  // A second face over loop 0 and a third listing it twice.
  uint32_t second = 0, third = 0;
  // Both new faces are built over loop 0 itself, so flipping either one turns the loop that face 0
  // uses.
  ASSERT_EQ(store.AddInvertedSurfaceFace(0, second), ZV_OK);
  ASSERT_EQ(store.AddInvertedSurfaceFace(0, third), ZV_OK);
  ASSERT_EQ(store.AddInnerLoopToFace(third, 0), ZV_OK);

  // The first flip reverses loop 0 once.
  ASSERT_EQ(store.FlipFace(second), ZV_OK);
  ExpectUses(Uses(store, 0), {{2, true}, {1, false}, {0, false}});
  // Face `third` lists loop 0 twice, so flipping it turns the loop twice. The loop stays as after
  // the first flip.
  ASSERT_EQ(store.FlipFace(third), ZV_OK);
  ExpectUses(Uses(store, 0), {{2, true}, {1, false}, {0, false}});
  // The face that shares the loop sees it turned, its surface untouched.
  EXPECT_EQ(store.GetFace(0)->p_surface->GetMinorType(), kZvGexaSurfacePlane);
}

TEST_F(ZvGexaFaceInversionTest, FlipFaceOfACubeFaceKeepsTheLoopClosed) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  // Flips face 1, the top of the cube.
  ASSERT_EQ(cube.FlipFace(1), ZV_OK);
  const ZvGexaSolidLoop* loop = cube.GetLoop(1);
  for (uint32_t i = 0; i < 4; ++i) {
    const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[i];
    // Compares each use's end with the next use's start, wrapping from use 3 back to use 0.
    const ZvGexaSolidEdgeUse* next = loop->p_edge_uses[(i + 1) % 4];
    const ZvGexaSolidEdge& edge = cube.GetEdge(use->p_index);
    // A forward use ends at the edge's end vertex; a reversed use ends at its start vertex.
    point end = cube.GetVertex(use->p_forward ? edge.p_end_vertex : edge.p_start_vertex);
    EXPECT_TRUE(Near(end, zvgexatest::UseStart(cube, *next))) << i;
  }
  // The top face now runs clockwise seen from above: its normal points down.
  EXPECT_TRUE(Near(NormalAt(cube.GetFace(1)->p_surface, 0.25, 0.25), P(0, 0, -1)));
}

TEST_F(ZvGexaFaceInversionTest, AddInvertedSurfaceFaceIsTheOtherSideOnTheSameLoops) {
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  // Face 0 now lists loop 0 twice: as outer and as inner.
  ASSERT_EQ(store.AddInnerLoopToFace(0, 0), ZV_OK);
  uint32_t index = 0;
  ASSERT_EQ(store.AddInvertedSurfaceFace(0, index), ZV_OK);
  // The new face takes the next index, 1.
  EXPECT_EQ(index, 1u);
  ASSERT_EQ(store.GetNumberFaces(), 2u);
  const ZvGexaSolidFace* face = store.GetFace(0);
  const ZvGexaSolidFace* other = store.GetFace(1);

  ASSERT_EQ(other->p_loop_indices.size(), 2u);
  EXPECT_EQ(other->p_loop_indices[0], 0u);
  // The other side copies both listings of loop 0, the outer flag and the tolerance.
  EXPECT_EQ(other->p_loop_indices[1], 0u);
  EXPECT_TRUE(other->p_first_loop_is_outer);
  EXPECT_EQ(other->p_tolerance, 1e-5);
  ASSERT_EQ(other->p_surface->GetMinorType(), kZvGexaSurfaceInverted);
  // The inverted surface wraps its own surface object, not face 0's plane.
  EXPECT_NE(other->p_surface->GetWrappedSurface(), face->p_surface);
  EXPECT_TRUE(Near(NormalAt(other->p_surface, 0.5, 0.5), P(0, 0, -1)));
  EXPECT_TRUE(Near(NormalAt(face->p_surface, 0.5, 0.5), P(0, 0, 1)));
  // The loops themselves are not touched.
  ExpectUses(Uses(store, 0), {{0, true}, {1, true}, {2, false}});
  // Its own copy of the attribute chain.
  const ZvGexaNameProperty* name = FindNameProperty(other->p_attribute);
  ASSERT_NE(name, nullptr);
  // Each face has its own attribute chain; the copied chain still holds the name "lid".
  EXPECT_NE(other->p_attribute, face->p_attribute);
  EXPECT_EQ(zvgexatest::Std(name->GetName()), "lid");
}

TEST_F(ZvGexaFaceInversionTest, AnInvertedInfinitePlaneFaceIsBoundAsAnyInfiniteFace) {
  ZvGexaSolidComponents store;
  ZvGexaPlane* plane = new ZvGexaPlane;
  // An unbounded plane through the origin with normal +z.
  ASSERT_EQ(plane->SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_TRUE(plane->IsInfinite());
  BuildTriangle(store, plane);
  uint32_t index = 0;
  ASSERT_EQ(store.AddInvertedSurfaceFace(0, index), ZV_OK);
  // The inverted face's surface is bounded.
  EXPECT_FALSE(store.GetFace(index)->p_surface->IsInfinite());
}

TEST_F(ZvGexaFaceInversionTest, RunningOutOfMemoryLeavesTheFaceAsItWas) {
  ZvGexaSolidComponents base;
  BuildTriangle(base);
  // The body runs on a fresh copy of `base` each time and returns the result code to Sweep.
  zvgexatest::Sweep(
      [&] {
        ZvGexaSolidComponents store(base);
        // MakeOwnCopy keeps the changes below away from `base`.
        ZV_CHECK(store.MakeOwnCopy());
        uint32_t index = 0;
        ZvResultCode rc = store.AddInvertedSurfaceFace(0, index);
        if (rc == ZV_OK) rc = store.FlipFace(index);
        // When either call fails, face 0 must keep the plane and loop 0 its original uses.
        if (rc != ZV_OK) {
          EXPECT_EQ(store.GetFace(0)->p_surface->GetMinorType(), kZvGexaSurfacePlane);
          ExpectUses(Uses(store, 0), {{0, true}, {1, true}, {2, false}});
        }
        return rc;
      },
      [] {});
}

}  // namespace
