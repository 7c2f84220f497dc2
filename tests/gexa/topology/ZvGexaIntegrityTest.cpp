// The integrity checks of a components store: the faults each check finds and the ones it must
// not report, and the manifold test of a shell.
#include <gtest/gtest.h>

#include <functional>

#include "ZvGexaIntegrity.h"
#include "ZvGexaPlane.h"
#include "ZvGexaShell.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTopologyFixtures.h"

using namespace zvgexatest;

namespace {

// The tolerance t used by every check. The planar cases move a vertex by 2t and by 0.5t from the
// plane.
constexpr double kTolerance = 1e-3;

// The triangle (0,0,0) (1,0,0) (0,1,0) as one loop of three straight edges used in order, on a
// face whose plane z = 0 is a plain plane.
void BuildTriangle(ZvGexaSolidComponents& store) {
  for (const point& p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(p, index), ZV_OK);
  }
  uint32_t face = 0;
  // A single face whose loop uses edges 0→1, 1→2 and 2→0, all forward.
  ASSERT_EQ(AddPolygonFace(store, {0, 1, 2}, face), ZV_OK);
}

// One field per check: the return code of the edge check, then the fault flag each check sets.
struct Checks {
  ZvResultCode edgeRc;
  bool edgeFaulty;
  bool loopFaulty;
  bool orientationFaulty;
  bool planarFaulty;
};

Checks RunChecks(const ZvGexaSolidComponents& store) {
  // The flags start false. The edge return code is only stored here, because some cases expect it
  // to fail.
  Checks c{};
  c.edgeRc = CheckEdgeIntegrity(store, kTolerance, c.edgeFaulty);
  EXPECT_EQ(CheckLoopIntegrity(store, kTolerance, c.loopFaulty), ZV_OK);
  // The orientation check looks at loop 0 only, the triangle's loop.
  EXPECT_EQ(CheckLoopForEdgeOrientation(store, 0, c.orientationFaulty), ZV_OK);
  EXPECT_EQ(CheckPlanarFaceIntegrity(store, kTolerance, c.planarFaulty), ZV_OK);
  return c;
}

void MoveVertex(ZvGexaSolidComponents& store, uint32_t vertex, const point& to) {
  // Writes the position directly into the store. The edge curves keep the old point.
  store.GetInternal()->p_vertices[vertex] = to;
}

// Replaces the curve of edge `edge` by a straight between the given points.
void SetEdgeCurve(ZvGexaSolidComponents& store, uint32_t edge, const point& a, const point& b) {
  ZvGexaSolidEdge& record = store.GetEdge(edge);
  // The store owns the edge curve, so the old one is deleted before being replaced.
  delete record.p_curve;
  record.p_curve = new ZvGexaStraight(a, b);
}

}  // namespace

TEST(ZvGexaIntegrity, CasesOfTheChecks) {
  struct Case {
    const char* name;
    std::function<void(ZvGexaSolidComponents&)> change;
    Checks expected;
  };
  // Each case changes a sound triangle and lists the results every check must give afterwards.
  const Case cases[] = {
      {"the sound triangle", [](ZvGexaSolidComponents&) {}, {ZV_OK, false, false, false, false}},
      {"a curve stored from end to start",
       [](ZvGexaSolidComponents& s) {
         const ZvGexaSolidEdge& e = s.GetEdge(0);
         // The straight keeps the edge's end points but runs end to start, so only the edge check
         // reports it.
         SetEdgeCurve(s, 0, s.GetVertex(e.p_end_vertex), s.GetVertex(e.p_start_vertex));
       },
       {ZV_OK, true, false, false, false}},
      // The curves stay: the two edges ending at the vertex are faulty, but the uses still
      // meet, as they share the vertex index.
      {"a vertex moved by more than the tolerance",
       [](ZvGexaSolidComponents& s) { MoveVertex(s, 1, P(1, 0.01, 0)); },
       {ZV_OK, true, false, false, false}},
      {"a vertex index beyond the count",
       [](ZvGexaSolidComponents& s) { s.GetEdge(1).p_end_vertex = 99; },
       {ZV_FAIL, false, false, false, false}},
      {"a vertex 2t above the plane",
       [](ZvGexaSolidComponents& s) { MoveVertex(s, 2, P(0, 1, 2 * kTolerance)); },
       {ZV_OK, true, false, false, true}},
      {"a vertex 2t below the plane",
       [](ZvGexaSolidComponents& s) { MoveVertex(s, 2, P(0, 1, -2 * kTolerance)); },
       {ZV_OK, true, false, false, true}},
      {"a vertex within the tolerance of the plane",
       [](ZvGexaSolidComponents& s) { MoveVertex(s, 2, P(0, 1, 0.5 * kTolerance)); },
       {ZV_OK, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    BuildTriangle(store);
    c.change(store);
    // The case breaks the store. Both the single-edge overload (edge 1) and the whole-store
    // overload must return the failure code, and the other checks are skipped.
    if (c.expected.edgeRc != ZV_OK) {
      bool faulty = true;
      EXPECT_EQ(CheckEdgeIntegrity(store, 1, kTolerance, faulty), c.expected.edgeRc);
      EXPECT_EQ(CheckEdgeIntegrity(store, kTolerance, faulty), c.expected.edgeRc);
      continue;
    }
    Checks got = RunChecks(store);
    EXPECT_EQ(got.edgeRc, ZV_OK);
    EXPECT_EQ(got.edgeFaulty, c.expected.edgeFaulty);
    EXPECT_EQ(got.loopFaulty, c.expected.loopFaulty);
    EXPECT_EQ(got.orientationFaulty, c.expected.orientationFaulty);
    EXPECT_EQ(got.planarFaulty, c.expected.planarFaulty);
    bool loopEdges = false;
    // The edge check of loop 0 must report exactly what the whole-store edge check reports.
    EXPECT_EQ(CheckLoopEdgeIntegrity(store, 0, kTolerance, loopEdges), ZV_OK);
    EXPECT_EQ(loopEdges, c.expected.edgeFaulty);
    // AssertIntegrity succeeds exactly when neither the edge check nor the planar check finds a
    // fault.
    EXPECT_EQ(AssertIntegrity(store, kTolerance) == ZV_OK,
              !c.expected.edgeFaulty && !c.expected.planarFaulty);
  }
}

TEST(ZvGexaIntegrity, TheMovedVertexIsReportedOnlyByTheEdgesEndingThere) {
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  // Vertex 1 moves 0.01 off both edges that end there, 10 times the tolerance.
  MoveVertex(store, 1, P(1, 0.01, 0));
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    const ZvGexaSolidEdge& edge = store.GetEdge(e);
    bool faulty = false;
    ASSERT_EQ(CheckEdgeIntegrity(store, e, kTolerance, faulty), ZV_OK);
    // Edges 0 (0→1) and 1 (1→2) must be faulty; edge 2 (0→2) must not.
    EXPECT_EQ(faulty, edge.p_start_vertex == 1 || edge.p_end_vertex == 1) << "edge " << e;
  }
}

TEST(ZvGexaIntegrity, LoopsWhoseUsesDoNotMeet) {
  // Two edges that end and start at different vertices farther apart than the tolerance.
  ZvGexaSolidComponents store;
  uint32_t v = 0, e = 0, loop = 0;
  for (const point& p : {P(0, 0, 0), P(1, 0, 0), P(1, 0.5, 0), P(0, 1, 0)})
    ASSERT_EQ(store.AddVertex(p, v), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(0, 1, 0, e), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
  // Edge 0 ends at (1,0,0) while edge 1 starts at (1,0.5,0), 0.5 apart. Edge 1 then ends at
  // (0,1,0), 1 from edge 0's start.
  ASSERT_EQ(store.AddStraightEdge(2, 3, 0, e), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
  bool faulty = false;
  ASSERT_EQ(CheckLoopIntegrity(store, kTolerance, faulty), ZV_OK);
  EXPECT_TRUE(faulty);
}

TEST(ZvGexaIntegrity, VertexUsesAndOneUseLoops) {
  ZvGexaSolidComponents store;
  uint32_t v = 0, e = 0, loop = 0;
  for (const point& p : {P(0, 0, 0), P(1, 0, 0)}) ASSERT_EQ(store.AddVertex(p, v), ZV_OK);
  // Loop 0: a vertex use; loop 1: one open edge use; loop 2: one closed edge use.
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  // A vertex use of vertex 1, with no edge.
  ASSERT_EQ(store.AddLoopEdge(loop, false, 1, true), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(0, 1, 0, e), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
  bool faulty = false;
  // A loop made only of a vertex use is not reported.
  ASSERT_EQ(CheckLoopForEdgeOrientation(store, 0, faulty), ZV_OK);
  EXPECT_FALSE(faulty);
  ASSERT_EQ(CheckLoopForEdgeOrientation(store, 1, faulty), ZV_OK);
  // A single use of the edge 0→1 does not come back to its start, so it is faulty.
  EXPECT_TRUE(faulty);

  ZvGexaSolidComponents closed;
  ASSERT_EQ(closed.AddVertex(P(1, 0, 0), v), ZV_OK);
  // Both ends of this edge are vertex 0, so one use closes the loop.
  ASSERT_EQ(closed.AddEdge(0, new ZvGexaStraight(P(1, 0, 0), P(1, 0, 0)), true, 0, 0, e), ZV_OK);
  ASSERT_EQ(closed.AddLoop(loop), ZV_OK);
  ASSERT_EQ(closed.AddLoopEdge(loop, true, e, true), ZV_OK);
  ASSERT_EQ(CheckLoopForEdgeOrientation(closed, 0, faulty), ZV_OK);
  EXPECT_FALSE(faulty);

  ZvGexaSolidComponents vertexOnly;
  ASSERT_EQ(vertexOnly.AddVertex(P(3, 0, 0), v), ZV_OK);
  ASSERT_EQ(vertexOnly.AddLoop(loop), ZV_OK);
  ASSERT_EQ(vertexOnly.AddLoopEdge(loop, false, 0, true), ZV_OK);
  // With tolerance 0, a loop of one vertex use still passes the loop check.
  ASSERT_EQ(CheckLoopIntegrity(vertexOnly, 0, faulty), ZV_OK);
  EXPECT_FALSE(faulty);
}

TEST(ZvGexaIntegrity, UsesAreComparedCyclically) {
  // The last use is the one before the first: a gap between them is found.
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  ZvGexaSolidEdgeUse* last = store.GetInternal()->p_loops[0]->p_edge_uses[2];
  // The uses now run 0→1, 1→2, 1→2. The last ends at vertex 2, not at vertex 0 where the first
  // starts.
  last->p_index = 1;  // runs 1 -> 2 again instead of 2 -> 0
  bool faulty = false;
  ASSERT_EQ(CheckLoopIntegrity(store, kTolerance, faulty), ZV_OK);
  EXPECT_TRUE(faulty);
}

TEST(ZvGexaIntegrity, InfiniteFaces) {
  ZvGexaSolidComponents empty;
  // A store with no faces has no infinite face.
  EXPECT_FALSE(CheckForInfiniteFace(empty));
  ZvGexaSolidComponents store;
  BuildTriangle(store);
  EXPECT_FALSE(CheckForInfiniteFace(store));
  ZvGexaPlane* infinite = new ZvGexaPlane;
  ASSERT_EQ(infinite->SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_TRUE(infinite->IsInfinite());
  ZvGexaSolidFace* face = store.GetInternal()->p_faces[0];
  delete face->p_surface;
  // The triangle's plane is replaced by an unbounded one, and the check must find it.
  face->p_surface = infinite;
  EXPECT_TRUE(CheckForInfiniteFace(store));
}

TEST(ZvGexaIntegrity, ManifoldEdgesOfShells) {
  bool manifold = true;
  // A null shell is refused with ZV_FAIL.
  EXPECT_EQ(CheckForManifoldEdges(nullptr, manifold), ZV_FAIL);

  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell closed(cube);
  ASSERT_EQ(closed.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                      {5, true}})),
            ZV_OK);
  // Starting from the opposite value shows the check sets the flag itself.
  manifold = false;
  ASSERT_EQ(CheckForManifoldEdges(&closed, manifold), ZV_OK);
  EXPECT_TRUE(manifold);
  EXPECT_EQ(manifold, closed.IsManifold());

  ZvGexaShell none(cube);
  // A shell with no faces is reported as manifold.
  ASSERT_EQ(CheckForManifoldEdges(&none, manifold), ZV_OK);
  EXPECT_TRUE(manifold);

  // A third face on one cube edge makes the shell non-manifold.
  uint32_t fin = 0, v = 0;
  // The new vertex, together with cube vertices 0 and 1, makes a fin on the cube edge 0–1.
  ASSERT_EQ(cube.AddVertex(P(0.5, -1, -1), v), ZV_OK);
  ASSERT_EQ(AddPolygonFace(cube, {0, 1, v}, fin), ZV_OK);
  ZvGexaShell finned(cube);
  ASSERT_EQ(finned.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                      {5, true}, {fin, true}})),
            ZV_OK);
  manifold = true;
  ASSERT_EQ(CheckForManifoldEdges(&finned, manifold), ZV_OK);
  EXPECT_FALSE(manifold);
  EXPECT_EQ(manifold, finned.IsManifold());

  // A triangle touching the closed cube at corner 7 only: not manifold there; one apart from it
  // shares nothing, and each part is manifold.
  uint32_t a = 0, b = 0, c = 0, d = 0, touching = 0, apart = 0;
  ASSERT_EQ(cube.AddVertex(P(2, 1, 1), a), ZV_OK);
  ASSERT_EQ(cube.AddVertex(P(1, 2, 1), b), ZV_OK);
  ASSERT_EQ(cube.AddVertex(P(5, 5, 5), c), ZV_OK);
  ASSERT_EQ(cube.AddVertex(P(6, 5, 5), d), ZV_OK);
  // The triangle shares only cube corner 7 with the six faces.
  ASSERT_EQ(AddPolygonFace(cube, {7, a, b}, touching), ZV_OK);
  // This triangle shares vertex b with the touching one but nothing with the cube. In this shell,
  // only the cube and the apart triangle are present.
  ASSERT_EQ(AddPolygonFace(cube, {c, d, b}, apart), ZV_OK);
  ZvGexaShell atVertex(cube);
  ASSERT_EQ(atVertex.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                        {5, true}, {touching, true}})),
            ZV_OK);
  manifold = true;
  ASSERT_EQ(CheckForManifoldEdges(&atVertex, manifold), ZV_OK);
  EXPECT_FALSE(manifold);
  EXPECT_EQ(manifold, atVertex.IsManifold());
  ZvGexaShell separate(cube);
  ASSERT_EQ(separate.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                        {5, true}, {apart, true}}),
                              true, false),
            ZV_OK);
  // Preset to false so a passing check must set it to true.
  manifold = false;
  ASSERT_EQ(CheckForManifoldEdges(&separate, manifold), ZV_OK);
  EXPECT_TRUE(manifold);
}
