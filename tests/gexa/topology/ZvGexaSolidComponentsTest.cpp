// The components store: sharing of bodies, appending and merging vertices and edges, loops and
// faces, copies, transforms and exploding faces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"

using zvgexatest::BuildCube;
using zvgexatest::CubeCorner;
using zvgexatest::Near;
using zvgexatest::P;

namespace {

class ZvGexaSolidComponentsTest : public zvgexatest::GexaTest {};

// Builds a list of loop indices and turns a failed push into a test failure.
ZvStdVector<uint32_t> Loops(std::initializer_list<uint32_t> indices) {
  ZvStdVector<uint32_t> loops;
  for (uint32_t i : indices) loops.push_back(i);
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  return loops;
}

TEST_F(ZvGexaSolidComponentsTest, HandlesShareOneBodyUntilTheLastGoes) {
  ZvGexaSolidComponents a;
  uint32_t v = 0;
  {
    // b shares a's body, so the vertex added through b is still seen through a after b is gone.
    ZvGexaSolidComponents b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    ASSERT_EQ(b.AddVertex(P(1, 2, 3), v), ZV_OK);
  }
  EXPECT_EQ(a.GetNumberVertices(), 1u);
  EXPECT_EQ(a.GetReferenceCount(), 1u);

  // Reset with itself and with a handle on the same body changes nothing.
  ZvGexaSolidComponents same(a);
  // Resetting to the same body, directly or through another handle, leaves the count at 2 (a and
  // same).
  a.Reset(a);
  a.Reset(same);
  EXPECT_EQ(a.GetReferenceCount(), 2u);
  EXPECT_EQ(a.GetNumberVertices(), 1u);

  // Reset onto another body releases the old one with its last handle.
  ZvGexaSolidComponents other;
  same.Reset(other);
  EXPECT_EQ(a.GetReferenceCount(), 1u);
  EXPECT_EQ(other.GetReferenceCount(), 2u);
  EXPECT_TRUE(same != a);
}

TEST_F(ZvGexaSolidComponentsTest, MakeOwnCopyGivesAPrivateBodyEvenToItsOnlyHolder) {
  ZvGexaSolidComponents a;
  ASSERT_EQ(BuildCube(a), ZV_OK);
  ZvGexaSolidComponents b(a);
  // With a shared body, MakeOwnCopy gives b a body of its own and leaves a as the only holder of
  // the old one.
  ASSERT_EQ(b.MakeOwnCopy(), ZV_OK);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(a.GetReferenceCount(), 1u);
  EXPECT_EQ(b.GetReferenceCount(), 1u);
  ZvGexaSolidComponentsInternal* before = b.GetInternal();
  // Even as the only holder, b gets a new internal body, and the contents carry over: 6 faces and
  // 12 edges.
  ASSERT_EQ(b.MakeOwnCopy(), ZV_OK);
  EXPECT_NE(b.GetInternal(), before);
  EXPECT_EQ(b.GetNumberFaces(), 6u);
  EXPECT_EQ(b.GetNumberEdges(), 12u);
}

TEST_F(ZvGexaSolidComponentsTest, EdgeVertexKeysAreUnorderedPairsOrderedBySmallerIndex) {
  EXPECT_TRUE(ZvEdgeVertices(7, 3) == ZvEdgeVertices(3, 7));
  // (2, 0) is the pair (0, 2).
  struct Case {
    uint32_t a0, a1, b0, b1;
    bool less;
  } cases[] = {
      {2, 0, 1, 9, true}, {1, 9, 2, 0, false}, {2, 0, 2, 5, true},
      {2, 5, 2, 0, false}, {0, 2, 2, 0, false}, {3, 3, 3, 4, true},
  };
  // Pairs compare first by their smaller index, then by the larger. (2,0) is (0,2), which is less
  // than (1,9) because 0 < 1, and less than (2,5) because 0 < 2. (0,2) is not less than (2,0),
  // since they are equal. (3,3) is less than (3,4) by the second index.
  for (const Case& c : cases) {
    EXPECT_EQ(ZvEdgeVertices(c.a0, c.a1) < ZvEdgeVertices(c.b0, c.b1), c.less)
        << c.a0 << "," << c.a1 << " < " << c.b0 << "," << c.b1;
  }
}

TEST_F(ZvGexaSolidComponentsTest, VertexLoopsHoldExactlyOneVertexUse) {
  ZvGexaSolidComponents store;
  uint32_t loops[4];
  for (uint32_t& l : loops) ASSERT_EQ(store.AddLoop(l), ZV_OK);
  // A loop whose only use was added with false as the second argument is a vertex loop. Loop 2's
  // single use was added with true, loop 3 has two uses, and loop 0 has none.
  ASSERT_EQ(store.AddLoopEdge(loops[1], false, 0, true), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loops[2], true, 0, true), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loops[3], false, 0, true), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loops[3], false, 1, true), ZV_OK);
  const bool expected[] = {false, true, false, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store.GetLoop(loops[i])->IsVertexLoop(), expected[i]);
}

// ---- FindOrAddVertex -------------------------------------------------------------------------

// What FindOrAddVertex must answer: among the indexed vertices strictly closer than t, the one
// with the smallest distance from vertex 0, the first indexed among equals.
struct BruteForceIndex {
  std::vector<point> positions;  // every vertex of the store
  std::vector<uint32_t> indexed;
  // A vertex is a candidate if it lies strictly closer than t to p and its key (its distance to
  // vertex 0, with vertex 0's own key 0) is within t of p's key. The candidate with the smallest
  // key wins; the strict < keeps the earlier-indexed one on ties. With no candidate, p is appended
  // and indexed.
  uint32_t Find(const point& p, double t) {
    // On an empty store the key is 0 and no vertex is a candidate, so the first point becomes
    // vertex 0.
    double key = positions.empty() ? 0.0 : Distance(p, positions[0]);
    bool found = false;
    uint32_t best = 0;
    double bestKey = 0.0;
    for (uint32_t i : indexed) {
      if (!(Distance(p, positions[i]) < t)) continue;
      double k = i == 0 ? 0.0 : Distance(positions[i], positions[0]);
      if (std::fabs(k - key) > t) continue;  // outside the searched window
      if (!found || k < bestKey) {
        found = true;
        best = i;
        bestKey = k;
      }
    }
    if (found) return best;
    positions.push_back(p);
    // Only vertices that Find adds are indexed, just as the store never finds vertices given to
    // AddVertex.
    indexed.push_back(static_cast<uint32_t>(positions.size() - 1));
    return indexed.back();
  }
};

TEST_F(ZvGexaSolidComponentsTest, FindOrAddVertexAgreesWithABruteForceScan) {
  // The fixed seed makes the 400 calls the same on every run.
  std::mt19937 random(26);
  std::uniform_int_distribution<int> grid(0, 6);
  // With t = 0 nothing is strictly closer than t, so every call adds a vertex, repeated positions
  // included.
  for (double t : {0.0, 0.5, 1.0, 1.5}) {
    ZvGexaSolidComponents store;
    BruteForceIndex expected;
    for (int n = 0; n < 400; ++n) {
      // Points on a coarse grid give exact ties and distances equal to the tolerance.
      point p = P(grid(random) * 0.5, grid(random) * 0.5, grid(random) * 0.5);
      uint32_t index = 0;
      ASSERT_EQ(store.FindOrAddVertex(p, t, index), ZV_OK);
      ASSERT_EQ(index, expected.Find(p, t)) << "t " << t << " call " << n;
    }
    EXPECT_EQ(store.GetNumberVertices(), expected.positions.size());
  }
}

TEST_F(ZvGexaSolidComponentsTest, FindOrAddVertexEdgeCases) {
  ZvGexaSolidComponents store;
  uint32_t index = 99;
  // The first call on an empty store adds vertex 0.
  ASSERT_EQ(store.FindOrAddVertex(P(0, 0, 0), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 0u);
  // Exactly at the tolerance: a new vertex.
  ASSERT_EQ(store.FindOrAddVertex(P(0.1, 0, 0), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 1u);
  // Within the tolerance of both 0 and 1: the one nearer to vertex 0 by key (vertex 0 itself).
  ASSERT_EQ(store.FindOrAddVertex(P(0.05, 0, 0), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 0u);
  // Two vertices at equal distance from vertex 0: the first indexed wins.
  ASSERT_EQ(store.FindOrAddVertex(P(0, 1, 0), 0.01, index), ZV_OK);
  EXPECT_EQ(index, 2u);
  ASSERT_EQ(store.FindOrAddVertex(P(0, 0, 1), 0.01, index), ZV_OK);
  EXPECT_EQ(index, 3u);
  // (0,0.8,0.8) is sqrt(0.68), about 0.825, from vertices 2 and 3, and about 1.13 from vertices 0
  // and 1. Its key, about 1.13, lies within 1 of the keys of 2 and 3 (both 1), so the tie goes to
  // the first indexed, vertex 2.
  ASSERT_EQ(store.FindOrAddVertex(P(0, 0.8, 0.8), 1.0, index), ZV_OK);
  EXPECT_EQ(index, 2u);
  // A vertex added directly is never found, even at distance 0.
  ASSERT_EQ(store.AddVertex(P(5, 5, 5), index), ZV_OK);
  EXPECT_EQ(index, 4u);
  ASSERT_EQ(store.FindOrAddVertex(P(5, 5, 5), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 5u);
}

TEST_F(ZvGexaSolidComponentsTest, AVertexTreeWhoseFirstVertexWasLostIsTreatedAsEmpty) {
  ZvGexaSolidComponents store;
  uint32_t index = 0;
  // Allocations of the first call: the tree, its header, the vertex array.
  ZvFailAllocationAfter(3);
  ASSERT_EQ(store.FindOrAddVertex(P(1, 1, 1), 0.1, index), ZV_OUT_OF_MEMORY);
  zvgexatest::StopInjecting();
  // The failed call left no vertex behind, so the next call must not search against a missing
  // first vertex.
  EXPECT_EQ(store.GetNumberVertices(), 0u);
  ASSERT_EQ(store.FindOrAddVertex(P(2, 2, 2), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 0u);
  // (2,2,2.05) is 0.05 from vertex 0, inside 0.1, which shows the tree works again after the
  // failure.
  ASSERT_EQ(store.FindOrAddVertex(P(2, 2, 2.05), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 0u);
}

// ---- Edges -----------------------------------------------------------------------------------

TEST_F(ZvGexaSolidComponentsTest, StraightEdgesAreSharedBetweenTheSameTwoVertices) {
  ZvGexaSolidComponents store;
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) ASSERT_EQ(store.AddVertex(P(i, 0, 0), v), ZV_OK);
  uint32_t e1 = 0, e2 = 0;
  bool forward = false;
  // The first call adds an edge from 7 to 3, so it runs forward.
  ASSERT_EQ(store.FindOrAddStraightEdge(7, 3, 0.5, e1, forward), ZV_OK);
  EXPECT_TRUE(forward);
  // The reversed pair finds the same edge, marked backward. The tolerance stays 0.5 from the first
  // call; the 0.9 passed here is not used.
  ASSERT_EQ(store.FindOrAddStraightEdge(3, 7, 0.9, e2, forward), ZV_OK);
  EXPECT_EQ(e1, e2);
  EXPECT_FALSE(forward);
  EXPECT_EQ(store.GetEdge(e1).p_tolerance, 0.5);
  // A point edge is found again, forward.
  ASSERT_EQ(store.FindOrAddStraightEdge(2, 2, 0.5, e1, forward), ZV_OK);
  ASSERT_EQ(store.FindOrAddStraightEdge(2, 2, 0.5, e2, forward), ZV_OK);
  EXPECT_EQ(e1, e2);
  EXPECT_TRUE(forward);
  EXPECT_EQ(store.GetNumberEdges(), 2u);
}

TEST_F(ZvGexaSolidComponentsTest, EdgesStoreTheCurveOrACopyAndClonesCopyIt) {
  ZvGexaSolidComponents store;
  uint32_t v = 0, e = 0, c = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(1, 0, 0), v), ZV_OK);
  ZvGexaStraight mine(P(0, 0, 0), P(1, 0, 0));
  // The store keeps its own curve, not the caller's object on the stack.
  ASSERT_EQ(store.AddEdge(0, &mine, false, 1, 0.25, e), ZV_OK);
  EXPECT_NE(store.GetEdge(e).p_curve, &mine);
  // The clone lands at index 1 with a curve of its own and the same vertices and tolerance.
  ASSERT_EQ(store.GetInternal()->CloneEdge(e, c), ZV_OK);
  EXPECT_EQ(c, 1u);
  EXPECT_NE(store.GetEdge(c).p_curve, store.GetEdge(e).p_curve);
  EXPECT_EQ(store.GetEdge(c).p_start_vertex, 0u);
  EXPECT_EQ(store.GetEdge(c).p_end_vertex, 1u);
  EXPECT_EQ(store.GetEdge(c).p_tolerance, 0.25);
  // A clone of a vertex while the array is full still copies the right position.
  for (int i = 2; i < 16; ++i) ASSERT_EQ(store.AddVertex(P(i, 0, 0), v), ZV_OK);
  ASSERT_EQ(store.GetInternal()->CloneVertex(1, v), ZV_OK);
  // The clone of vertex 1 has vertex 1's position, (1,0,0).
  EXPECT_TRUE(Near(store.GetVertex(v), P(1, 0, 0)));
}

// ---- Loops and faces -------------------------------------------------------------------------

TEST_F(ZvGexaSolidComponentsTest, LoopEdgesAreNotCheckedButTheirLoopIs) {
  ZvGexaSolidComponents store;
  uint32_t loop = 0;
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  // Edges 40 and 41 do not exist, yet both uses are accepted.
  EXPECT_EQ(store.AddLoopEdge(loop, true, 40, true), ZV_OK);
  EXPECT_EQ(store.AddLoopEdge(loop, true, 41, false), ZV_OK);
  // The handed-over curve goes with the refused use.
  ZvStdVector<ZvGexaCurve*> curves;
  curves.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  ASSERT_EQ(curves.IsOkay(), ZV_OK);
  // Loop 7 does not exist, so the call gives ZV_FAIL.
  EXPECT_EQ(store.AddLoopEdge(7, true, 0, true, curves, true), ZV_FAIL);
  EXPECT_EQ(zvgexatest::TraceCodes().back(), ZV_FAIL);
  // The refused call left loop 0 untouched.
  EXPECT_EQ(store.GetLoop(loop)->p_edge_uses.size(), 2u);
}

TEST_F(ZvGexaSolidComponentsTest, AnInfinitePlaneCopiedIntoAFaceIsBoundAndTheCallersIsNot) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store, 0), ZV_OK);
  uint32_t loop = 0, e = 0, face = 0;
  bool forward = true;
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  const uint32_t corners[] = {0, 2, 3, 1};
  for (int k = 0; k < 4; ++k) {
    // Each side of the loop is found among the cube's straight edges or added, with forward
    // telling its direction in the loop.
    ASSERT_EQ(store.FindOrAddStraightEdge(corners[k], corners[(k + 1) % 4], 0, e, forward), ZV_OK);
    ASSERT_EQ(store.AddLoopEdge(loop, true, e, forward), ZV_OK);
  }
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(0, 0, -1)), ZV_OK);
  // Passed with false, the stack plane is copied into the face. The caller's plane stays infinite,
  // and the stored copy is bounded.
  ASSERT_EQ(store.AddNewFace(&plane, false, true, Loops({loop}), 1e-6, face), ZV_OK);
  EXPECT_TRUE(plane.IsInfinite());
  const ZvGexaSurface* bound = store.GetFace(face)->p_surface;
  EXPECT_FALSE(bound->IsInfinite());
  // The bounded plane covers the loop.
  for (int k = 0; k < 4; ++k) {
    double u = 0, v = 0;
    point q;
    // Each loop corner drops into the bounded parameter range and evaluates back to within 1e-12.
    ASSERT_EQ(bound->DropPoint(CubeCorner(corners[k]), u, v), ZV_OK);
    double u0, u1, v0, v1;
    ASSERT_EQ(bound->GetParameterRange(u0, u1, v0, v1), ZV_OK);
    EXPECT_LE(u0, u);
    EXPECT_LE(u, u1);
    EXPECT_LE(v0, v);
    EXPECT_LE(v, v1);
    ASSERT_EQ(bound->Evaluate(u, v, q), ZV_OK);
    EXPECT_TRUE(Near(q, CubeCorner(corners[k]), 1e-12));
  }
  // A face without uses cannot be bound.
  uint32_t empty = 0;
  ASSERT_EQ(store.AddLoop(empty), ZV_OK);
  ZvGexaPlane* unbounded = new ZvGexaPlane;
  ASSERT_EQ(unbounded->SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  // A face whose only loop has no uses is refused, and the number of faces stays as it was after
  // the first face.
  EXPECT_EQ(store.AddNewFace(unbounded, true, true, Loops({empty}), 0, face), ZV_FAIL);
  EXPECT_EQ(store.GetNumberFaces(), 2u);
}

// A face on a self-intersecting torus (major 1, minor 2) takes the sheet its loop points lie on;
// the poles, where the two sheets meet, tell nothing, and a face without other points keeps the
// sheet its surface was made with.
TEST_F(ZvGexaSolidComponentsTest, AFaceOnADegenerateTorusTakesTheSheetOfItsLoops) {
  // The tube of radius 2 around the circle of radius 1 meets the axis where 1 + z*z = 4, that is
  // at z = plus or minus sqrt(3).
  const double pole = std::sqrt(3.0);
  // (0,3,0) lies 3 = 1 + 2 from the axis, on the outer sheet. (-1,0,0) lies 2 from the tube centre
  // (1,0,0), on the sheet that is not outer. The poles lie on both sheets.
  const struct {
    const char* name;
    bool madeOuter;
    std::vector<point> vertexLoops;
    bool outer;
  } cases[] = {
      {"lemon without loops", false, {}, false},
      {"apple without loops", true, {}, true},
      {"lemon between its poles", false, {P(0, 0, pole), P(0, 0, -pole)}, false},
      {"apple between its poles", true, {P(0, 0, pole), P(0, 0, -pole)}, true},
      {"a point of the lemon", true, {P(0, 0, pole), P(-1, 0, 0)}, false},
      {"a point of the apple", false, {P(0, 0, pole), P(0, 3, 0)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    ZvStdVector<uint32_t> loops;
    for (const point& p : c.vertexLoops) {
      uint32_t vertex = 0, loop = 0;
      ASSERT_EQ(store.AddVertex(p, vertex), ZV_OK);
      ASSERT_EQ(store.AddLoop(loop), ZV_OK);
      // Each loop is a vertex loop holding one vertex.
      ASSERT_EQ(store.AddLoopEdge(loop, false, vertex, true), ZV_OK);
      loops.push_back(loop);
      ASSERT_EQ(loops.IsOkay(), ZV_OK);
    }
    ZvGexaTorus* torus = new ZvGexaTorus;
    // The last argument picks the sheet the surface is made with, which stays when the loops do
    // not decide.
    ASSERT_EQ(torus->SetDegenerateTorus(P(0, 0, 0), P(0, 0, 1), 1, 2, c.madeOuter), ZV_OK);
    uint32_t face = 0;
    ASSERT_EQ(store.AddNewFace(torus, true, true, loops, 1e-6, face), ZV_OK);
    const ZvGexaSurface* stored = store.GetFace(face)->p_surface;
    ASSERT_EQ(stored->GetMinorType(), kZvGexaSurfaceTorus);
    EXPECT_EQ(static_cast<const ZvGexaTorus*>(stored)->GetSelectOuter(), c.outer);
  }
}

TEST_F(ZvGexaSolidComponentsTest, FacesKeepTheirAttributesAndInnerLoops) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store), ZV_OK);
  uint32_t loop = 0;
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  // The inner loop is appended after face 2's outer loop, and the first loop stays the outer one.
  ASSERT_EQ(store.AddInnerLoopToFace(2, loop), ZV_OK);
  EXPECT_EQ(store.GetFace(2)->p_loop_indices.size(), 2u);
  EXPECT_EQ(store.GetFace(2)->p_loop_indices[1], loop);
  EXPECT_TRUE(store.GetFace(2)->p_first_loop_is_outer);
}

// ---- Copies, transforms, explosion -----------------------------------------------------------

TEST_F(ZvGexaSolidComponentsTest, ACopyStartsWithoutVertexTreeOrStraightEdgeMap) {
  ZvGexaSolidComponents a;
  ASSERT_EQ(BuildCube(a), ZV_OK);
  ZvGexaSolidComponents b(a);
  ASSERT_EQ(b.MakeOwnCopy(), ZV_OK);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(Near(b.GetVertex(i), CubeCorner(i)));
  for (uint32_t f = 0; f < 6; ++f) {
    // The copy has surfaces of its own but keeps the same loop indices.
    EXPECT_NE(b.GetFace(f)->p_surface, a.GetFace(f)->p_surface);
    EXPECT_EQ(b.GetFace(f)->p_loop_indices[0], a.GetFace(f)->p_loop_indices[0]);
  }
  uint32_t index = 0;
  bool forward = false;
  // The copy has no vertex tree, so corner 3 is added again as vertex 8.
  ASSERT_EQ(b.FindOrAddVertex(CubeCorner(3), 0.1, index), ZV_OK);
  EXPECT_EQ(index, 8u);
  // The copy has no straight-edge map either, so the edge 0-1 is added again as edge 12.
  ASSERT_EQ(b.FindOrAddStraightEdge(0, 1, 0, index, forward), ZV_OK);
  EXPECT_EQ(index, 12u);
}

TEST_F(ZvGexaSolidComponentsTest, TransformMovesGeometryButNotParameterCurves) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store), ZV_OK);
  ZvStdVector<ZvGexaCurve*> curves;
  curves.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  ASSERT_EQ(curves.IsOkay(), ZV_OK);
  // The new use is appended to loop 0 as its fifth, read below as p_edge_uses[4], together with
  // its parameter curve.
  ASSERT_EQ(store.AddLoopEdge(0, true, 0, true, curves, true), ZV_OK);
  ZvGexaStack stack;
  // Every vertex moves by (1,2,3).
  ASSERT_EQ(store.Transform(zvgexatest::Translation(stack(), 1, 2, 3)), ZV_OK);
  for (uint32_t i = 0; i < 8; ++i) {
    point c = CubeCorner(i);
    EXPECT_TRUE(Near(store.GetVertex(i), P(c.x + 1, c.y + 2, c.z + 3)));
  }
  point s, e;
  ASSERT_EQ(store.GetEdge(0).p_curve->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, store.GetVertex(store.GetEdge(0).p_start_vertex)));
  // The parameter curve still starts at the origin: parameter curves do not move with the body.
  ASSERT_EQ(store.GetLoop(0)->p_edge_uses[4]->p_uv_curves[0]->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(0, 0, 0)));
  point q;
  // (1.5,2.5,4) lies on face 1 moved up by 3. Dropping it and evaluating back within 1e-12 shows
  // the surface moved too.
  ASSERT_EQ(store.GetFace(1)->p_surface->DropPoint(P(1.5, 2.5, 4), s.x, s.y), ZV_OK);
  ASSERT_EQ(store.GetFace(1)->p_surface->Evaluate(s.x, s.y, q), ZV_OK);
  EXPECT_TRUE(Near(q, P(1.5, 2.5, 4), 1e-12));
}

// The tolerances are lengths of the body's space: a placement that scales the body (turned or
// mirrored as well) scales its tolerant vertices', edges' and faces' tolerances with it, or a gap
// they bridged before opens after.
TEST_F(ZvGexaSolidComponentsTest, APlacementThatScalesScalesTheTolerances) {
  const double c = std::cos(0.7), s = std::sin(0.7);
  const struct {
    const char* what;
    double rows[4][4];
    double scale;
  } cases[] = {
      {"moved", {{1, 0, 0, 4}, {0, 1, 0, 5}, {0, 0, 1, 6}, {0, 0, 0, 1}}, 1.0},
      {"turned and scaled by 2.5",
       {{2.5 * c, -2.5 * s, 0, 1}, {2.5 * s, 2.5 * c, 0, 2}, {0, 0, 2.5, 3}, {0, 0, 0, 1}},
       2.5},
      {"mirrored and scaled by 0.5", {{-0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}},
       0.5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ZvGexaSolidComponents store;
    ASSERT_EQ(BuildCube(store), ZV_OK);
    // Vertex 2, edge 3 and face 1 get tolerances, and vertex 1 keeps none.
    ASSERT_EQ(store.SetVertexTolerance(2, 1e-4), ZV_OK);
    store.GetEdge(3).p_tolerance = 3e-4;
    const double face = store.GetFace(1)->p_tolerance;
    ZvGexaStack stack;
    ASSERT_EQ(store.Transform(zvgexatest::Matrix(stack(), k.rows)), ZV_OK);
    // Each tolerance scales by the placement's factor: 1e-4 becomes 2.5e-4 when scaled by 2.5 and
    // 5e-5 when scaled by 0.5 (the mirror does not make it negative).
    EXPECT_NEAR(store.GetVertexTolerance(2), 1e-4 * k.scale, 1e-15);
    // A vertex without a tolerance still reads 0 after any placement.
    EXPECT_EQ(store.GetVertexTolerance(1), 0.0);
    EXPECT_NEAR(store.GetEdge(3).p_tolerance, 3e-4 * k.scale, 1e-15);
    EXPECT_NEAR(store.GetFace(1)->p_tolerance, face * k.scale, 1e-15);
  }
}

TEST_F(ZvGexaSolidComponentsTest, TwoStoresThatSharedABodyKeepTheirOwnVertices) {
  ZvGexaSolidComponents a;
  ASSERT_EQ(BuildCube(a), ZV_OK);
  ZvGexaSolidComponents b(a);
  ASSERT_EQ(b.MakeOwnCopy(), ZV_OK);
  ZvGexaStack stack;
  // Only b's private body moves, so a's corner 7 stays at (1,1,1).
  ASSERT_EQ(b.Transform(zvgexatest::Translation(stack(), 0, 0, 5)), ZV_OK);
  EXPECT_TRUE(Near(a.GetVertex(7), P(1, 1, 1)));
  EXPECT_TRUE(Near(b.GetVertex(7), P(1, 1, 6)));
}

TEST_F(ZvGexaSolidComponentsTest, ExplodingTheCubeGivesEachFaceItsOwnEdgesAndVertices) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store), ZV_OK);
  // Each of the six faces gets its own four edges and four vertices: 6 x 4 = 24 of each.
  ASSERT_EQ(store.ExplodeFaces(), ZV_OK);
  EXPECT_EQ(store.GetNumberEdges(), 24u);
  EXPECT_EQ(store.GetNumberVertices(), 24u);
  std::set<uint32_t> edgesSeen, verticesSeen;
  for (uint32_t f = 0; f < 6; ++f) {
    std::set<uint32_t> edges, vertices;
    const ZvGexaSolidLoop* loop = store.GetLoop(store.GetFace(f)->p_loop_indices[0]);
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
      const ZvGexaSolidEdgeUse& use = *loop->p_edge_uses[u];
      edges.insert(use.p_index);
      vertices.insert(store.GetEdge(use.p_index).p_start_vertex);
      vertices.insert(store.GetEdge(use.p_index).p_end_vertex);
      // Every use still starts where the one before it ends.
      const ZvGexaSolidEdgeUse& next = *loop->p_edge_uses[(u + 1) % 4];
      const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
      EXPECT_TRUE(Near(store.GetVertex(use.p_forward ? edge.p_end_vertex : edge.p_start_vertex),
                       zvgexatest::UseStart(store, next)));
    }
    // No edge or vertex may turn up in two faces.
    for (uint32_t e : edges) EXPECT_TRUE(edgesSeen.insert(e).second) << "edge " << e;
    for (uint32_t v : vertices) EXPECT_TRUE(verticesSeen.insert(v).second) << "vertex " << v;
  }
  // Exploding again changes nothing.
  ASSERT_EQ(store.ExplodeFaces(), ZV_OK);
  EXPECT_EQ(store.GetNumberEdges(), 24u);
  EXPECT_EQ(store.GetNumberVertices(), 24u);
}

TEST_F(ZvGexaSolidComponentsTest, ASeamUsedTwiceByOneFaceIsNotCloned) {
  ZvGexaSolidComponents store;
  uint32_t v = 0, e = 0, seam = 0, loop = 0, face = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(0, 0, 1), v), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(0, 1, 0, seam), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(0, 0, 0, e), ZV_OK);  // closed edge at vertex 0
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(store.AddLoop(loop), ZV_OK);
    ASSERT_EQ(store.AddLoopEdge(loop, true, seam, true), ZV_OK);
    // Face 0 uses the seam twice, once each way. Face 1 uses the seam and the closed edge.
    ASSERT_EQ(store.AddLoopEdge(loop, true, f == 0 ? seam : e, false), ZV_OK);
    ZvGexaPlane* plane = new ZvGexaPlane;
    ASSERT_EQ(plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1), ZV_OK);
    ASSERT_EQ(store.AddNewFace(plane, true, true, Loops({loop}), 0, face), ZV_OK);
  }
  ASSERT_EQ(store.ExplodeFaces(), ZV_OK);
  // Face 0 keeps the seam and its vertices. Face 1 gets a clone of the seam, clones 2 and 3 of
  // its vertices, and the clone of vertex 0 at both ends of its closed edge.
  EXPECT_EQ(store.GetLoop(0)->p_edge_uses[0]->p_index, seam);
  EXPECT_EQ(store.GetLoop(0)->p_edge_uses[1]->p_index, seam);
  // Three edges: the seam, the closed edge (used by face 1 only, so not cloned) and the seam's
  // clone.
  EXPECT_EQ(store.GetNumberEdges(), 3u);
  const ZvGexaSolidEdge& closed = store.GetEdge(e);
  EXPECT_EQ(closed.p_start_vertex, closed.p_end_vertex);
  EXPECT_EQ(closed.p_start_vertex, 2u);
  EXPECT_EQ(store.GetNumberVertices(), 4u);
}

// ---- Allocation failures ---------------------------------------------------------------------

TEST_F(ZvGexaSolidComponentsTest, RunningOutOfMemoryAnywhereGivesTheCodeAndKeepsTheStore) {
  // Each run builds a cube in a fresh store. HasBody is false when allocating the body itself
  // failed.
  zvgexatest::Sweep(
      [] {
        ZvGexaSolidComponents store;
        if (!store.HasBody()) return ZvResultCode(ZV_OUT_OF_MEMORY);
        return BuildCube(store);
      },
      [] {});
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  zvgexatest::Sweep(
      [&] {
        // The copy shares the cube's body, so MakeOwnCopy must allocate. Whatever fails, the cube
        // is left as it was for the next run.
        ZvGexaSolidComponents copy(cube);
        return copy.MakeOwnCopy();
      },
      [] {});
  zvgexatest::Sweep(
      [&] {
        ZvGexaSolidComponents copy(cube);
        ZV_CHECK(copy.MakeOwnCopy());
        return copy.ExplodeFaces();
      },
      [] {});
}

}  // namespace

namespace {

// The face's unit normal at the surface point nearest `p` (through the surface's own drop).
point NormalAt(const ZvGexaSurface& surface, const point& p) {
  // Drops p onto the surface, evaluates the unit normal there and checks that p really lies on the
  // surface, to within 1e-12.
  double u = 0, v = 0;
  point at, n;
  EXPECT_EQ(surface.DropPoint(p, u, v), ZV_OK);
  EXPECT_EQ(surface.EvaluateUnitNormal(u, v, at, n), ZV_OK);
  EXPECT_TRUE(Near(at, p, 1e-12));
  return n;
}

}  // namespace

TEST_F(ZvGexaSolidComponentsTest, AMirrorTurnsEveryFacesNormalAlike) {
  // Planes follow a mirror with their parameters, so their normal ends up against the mirrored
  // one; spheres (and tori) keep a right-handed frame: the store turns them so that all faces
  // of a body agree, as a closed shell needs.
  ZvGexaSolidComponents store;
  ZvGexaPlane* plane = new ZvGexaPlane();
  plane->SetPlane(ZvCoordinateSystem(), -5, 5, -5, 5, 1);
  ZvGexaSphere* sphere = new ZvGexaSphere();
  // The plane sample (0.5,0.25,0) lies on z = 0. The sphere sample (2.2,2,4.6) is sqrt(1.44 + 0 +
  // 2.56) = 2 from the centre, so it lies on the sphere.
  sphere->SetSphere(P(1, 2, 3), 2);
  std::vector<ZvGexaSurface*> surfaces = {plane, sphere};
  for (ZvGexaSurface* s : surfaces) {
    uint32_t face = 0;
    // Both faces are added without loops.
    ASSERT_EQ(store.AddNewFace(s, true, false, Loops({}), 1e-6, face), ZV_OK);
  }
  const std::vector<point> samples = {P(0.5, 0.25, 0), P(2.2, 2, 4.6)};
  std::vector<point> normals;
  for (uint32_t f = 0; f < 2; ++f)
    normals.push_back(NormalAt(*store.GetFace(f)->p_surface, samples[f]));

  ZvGexaStack stack;
  // The placement maps x to -3x + 1, y to 3y + 2 and z to 3z + 3: a mirror in x, scaled by 3.
  const double flip[4][4] = {{-3, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 3, 3}, {0, 0, 0, 1}};
  ASSERT_EQ(store.Transform(zvgexatest::Matrix(stack(), flip)), ZV_OK);
  for (uint32_t f = 0; f < 2; ++f) {
    const point& p = samples[f];
    const point n =
        NormalAt(*store.GetFace(f)->p_surface, P(-3 * p.x + 1, 3 * p.y + 2, 3 * p.z + 3));
    const point& m = normals[f];
    // A normal (m.x, m.y, m.z) carried along by the mirror would be (-m.x, m.y, m.z). Both faces
    // end up with its opposite, (m.x, -m.y, -m.z), so plane and sphere agree.
    EXPECT_TRUE(Near(n, P(m.x, -m.y, -m.z), 1e-12)) << "face " << f;
  }
}
