// The store read by the face-adjacency analyser and the manifold status of oriented face lists.
#include <gtest/gtest.h>

#include "ZvGexaTestSupport.h"
#include "ZvGexaTopology.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::AddPolygonFace;
using zvgexatest::BuildCube;
using zvgexatest::Oriented;
using zvgexatest::P;

namespace {

class ZvGexaTopologyTest : public zvgexatest::GexaTest {};

typedef std::vector<std::pair<bool, bool>> Flags;

Flags Status(const ZvGexaSolidComponents& store, const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
             ZvResultCode expected = ZV_OK) {
  ZvStdVector<ZvStdPair<bool, bool>> status;
  EXPECT_EQ(CalculateManifoldStatus(store, faces, status), expected);
  EXPECT_EQ(status.IsOkay(), ZV_OK);
  Flags flags;
  for (uint32_t i = 0; i < status.size(); ++i)
    flags.emplace_back(status[i].first, status[i].second);
  return flags;
}

TEST_F(ZvGexaTopologyTest, TheAdapterCountsUsesAndCollectsEdgesAndVertices) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store), ZV_OK);
  uint32_t v = 0, loop = 0;
  ASSERT_EQ(store.AddVertex(P(9, 9, 9), v), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, false, v, true), ZV_OK);
  ASSERT_EQ(store.AddInnerLoopToFace(0, loop), ZV_OK);
  ZvGexaTopology topology(store);
  unsigned forward = 9, reverse = 9;
  // Face 0 runs 0 -> 2 -> 3 -> 1 -> 0; the edge 0-2 was made there, so its use is forward.
  const ZvGexaSolidEdgeUse& first = *store.GetLoop(0)->p_edge_uses[0];
  ASSERT_EQ(topology.CountEdgeUses(0, first.p_index, forward, reverse), ZV_OK);
  EXPECT_EQ(forward, 1u);
  EXPECT_EQ(reverse, 0u);
  ASSERT_EQ(topology.CountEdgeUses(1, first.p_index, forward, reverse), ZV_OK);
  EXPECT_EQ(forward + reverse, 0u);
  ZvStdSet<unsigned> edges, vertices;
  ASSERT_EQ(topology.GetFaceEdges(0, edges), ZV_OK);
  EXPECT_EQ(edges.size(), 4u);
  ASSERT_EQ(topology.GetFaceVertices(0, vertices), ZV_OK);
  EXPECT_EQ(vertices.size(), 5u);  // the four corners and the vertex loop's vertex
}

TEST_F(ZvGexaTopologyTest, ManifoldAndClosedFlagsOfFaceLists) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  auto all = [](bool flipLast) {
    return Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, !flipLast}});
  };
  EXPECT_EQ(Status(cube, all(false)), (Flags{{true, true}}));
  EXPECT_EQ(Status(cube, all(true)), (Flags{{false, false}}));
  // Faces 0 and 2 share the edge 0-1 in opposite directions: manifold, open.
  EXPECT_EQ(Status(cube, Oriented({{0, true}, {2, true}})), (Flags{{true, false}}));
  // A face listed twice counts once, with the sense of its later entry.
  EXPECT_EQ(Status(cube, Oriented({{0, true}, {2, false}, {2, true}})), (Flags{{true, false}}));
  EXPECT_EQ(Status(cube, Oriented({{0, true}, {2, true}, {2, false}})), (Flags{{false, false}}));
  EXPECT_EQ(Status(cube, Oriented({}), ZV_FAIL), Flags{});

  // Three faces on one edge; a fourth touching the first two at a vertex only.
  ZvGexaSolidComponents fan;
  uint32_t v = 0, f = 0;
  for (int i = 0; i < 8; ++i) ASSERT_EQ(fan.AddVertex(P(i, i * i, 0), v), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {0, 1, 2}, f), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {1, 0, 3}, f), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {0, 1, 4}, f), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {2, 5, 6}, f), ZV_OK);
  EXPECT_EQ(Status(fan, Oriented({{0, true}, {1, true}, {2, true}})), (Flags{{false, false}}));
  EXPECT_EQ(Status(fan, Oriented({{3, true}, {0, true}, {1, true}})),
            (Flags{{true, false}, {true, false}}));

  // A face without edge uses: nothing is used, so manifold and closed.
  ZvGexaSolidComponents lone;
  uint32_t loop = 0;
  ASSERT_EQ(lone.AddVertex(P(0, 0, 0), v), ZV_OK);
  ASSERT_EQ(lone.AddLoop(loop), ZV_OK);
  ASSERT_EQ(lone.AddLoopEdge(loop, false, v, true), ZV_OK);
  ZvGexaPlane* plane = new ZvGexaPlane;
  ASSERT_EQ(plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1), ZV_OK);
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  ASSERT_EQ(lone.AddNewFace(plane, true, true, loops, 0, f), ZV_OK);
  EXPECT_EQ(Status(lone, Oriented({{f, true}})), (Flags{{true, true}}));
}

}  // namespace
