/*
 * Tests the topology analyzer, which builds maps from edges and vertices to faces over a list of
 * faces, then sorts faces into connected components and decides whether oriented faces form a
 * closed manifold. LoopTopology supplies the topology: faces are vertex loops and edges are
 * numbered as they first appear. BuildMaps must run before the other queries. A topology failure
 * or an out-of-memory comes back as a result code, and the facet type's orientation switch is
 * checked at the end.
 */
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <map>
#include <utility>
#include <vector>

#include "qk/qkos.h"
#include "ZvTestHooks.h"
#include "ZvTopology.h"

namespace {

// Faces given as loops of vertex numbers; edge k joins its two vertices and runs from the
// smaller to the larger one. Face numbers are chosen by the test.
class LoopTopology : public ZvAbstractTopology {
 public:
  // Edge ids start at 100 and grow by one for each vertex pair not seen before, keyed smaller
  // vertex first; the loop {1, 2, 3} makes 100 = 1-2, 101 = 2-3 and 102 = 1-3. Adding a face
  // number again replaces its loop but keeps the edges it made.
  void AddFace(unsigned face, std::vector<unsigned> loop) {
    for (size_t k = 0; k < loop.size(); ++k) {
      unsigned a = loop[k], b = loop[(k + 1) % loop.size()];
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      if (!m_edges.count(key)) {
        unsigned id = 100 + static_cast<unsigned>(m_edges.size());
        m_edges[key] = id;
        m_ends[id] = key;
      }
    }
    m_faces[face] = std::move(loop);
  }
  // Only one face fails at a time, and the last call wins.
  void FailFace(unsigned face) { m_failing = face; }

  // A step from a to b counts as same when a < b, the edge's own direction, and as opposite
  // otherwise; a loop crossing an edge twice counts both crossings. The face must have been added,
  // since at throws otherwise.
  ZvResultCode CountEdgeUses(unsigned face, unsigned edge, unsigned& same,
                             unsigned& opposite) const override {
    same = opposite = 0;
    const std::vector<unsigned>& loop = m_faces.at(face);
    for (size_t k = 0; k < loop.size(); ++k) {
      unsigned a = loop[k], b = loop[(k + 1) % loop.size()];
      if (m_edges.at({std::min(a, b), std::max(a, b)}) != edge) continue;
      (a < b ? same : opposite)++;
    }
    return 1000;
  }
  // Answers 1234 for the failing face before touching the set, so tests can see that exact code
  // passed on. An insert that leaves the set not okay answers 1002.
  ZvResultCode GetFaceEdges(unsigned face, ZvStdSet<unsigned>& edges) const override {
    if (face == m_failing) return 1234;
    const std::vector<unsigned>& loop = m_faces.at(face);
    for (size_t k = 0; k < loop.size(); ++k) {
      unsigned a = loop[k], b = loop[(k + 1) % loop.size()];
      edges.insert(m_edges.at({std::min(a, b), std::max(a, b)}));
      if (edges.IsOkay() != 1000) return 1002;
    }
    return 1000;
  }
  ZvResultCode GetFaceVertices(unsigned face, ZvStdSet<unsigned>& vertices) const override {
    for (unsigned v : m_faces.at(face)) {
      vertices.insert(v);
      if (vertices.IsOkay() != 1000) return 1002;
    }
    return 1000;
  }
  ZvResultCode GetEdgeVertices(unsigned edge, ZvStdSet<unsigned>& vertices) const override {
    vertices.insert(m_ends.at(edge).first);
    if (vertices.IsOkay() != 1000) return 1002;
    vertices.insert(m_ends.at(edge).second);
    return vertices.IsOkay();
  }

 private:
  std::map<unsigned, std::vector<unsigned>> m_faces;
  std::map<std::pair<unsigned, unsigned>, unsigned> m_edges;
  std::map<unsigned, std::pair<unsigned, unsigned>> m_ends;
  // All ones lies above every face number the tests use, so no face fails until FailFace is
  // called.
  unsigned m_failing = 0xFFFFFFFFu;
};

// Copies into the library vector and checks that no push failed, so shape tables can stay plain
// initializer lists.
ZvStdVector<ZvStdPair<unsigned, bool>> Oriented(std::vector<std::pair<unsigned, bool>> faces) {
  ZvStdVector<ZvStdPair<unsigned, bool>> v;
  for (auto& f : faces) v.push_back(ZvStdPair<unsigned, bool>(f.first, f.second));
  EXPECT_EQ(v.IsOkay(), 1000);
  return v;
}

ZvStdVector<unsigned> Faces(std::vector<unsigned> faces) {
  ZvStdVector<unsigned> v;
  for (unsigned f : faces) v.push_back(f);
  EXPECT_EQ(v.IsOkay(), 1000);
  return v;
}

// One row of the shape table: the faces as loops, the faces handed to the analyzer with their
// orientation flags, and the expected component count and manifold and closed answers.
struct Shape {
  const char* name;
  std::vector<std::pair<unsigned, std::vector<unsigned>>> faces;
  std::vector<std::pair<unsigned, bool>> used;
  unsigned components;
  bool manifold;
  bool closed;
};

// A closed tetrahedron whose faces run consistently around every edge.
const std::vector<std::pair<unsigned, std::vector<unsigned>>> kTetrahedron = {
    {10, {1, 3, 2}}, {11, {1, 2, 4}}, {12, {2, 3, 4}}, {13, {3, 1, 4}}};

// Outputs start at the opposite of the expected answer, and count starts at 99, so a call that
// leaves them untouched fails. Faces joined only at a vertex make two components, three faces on
// one edge is not manifold, and an empty list gives zero components that count as manifold and
// closed.
TEST(ZvTopologyAnalyzerTest, ComponentsAndManifoldTestOfSmallShapes) {
  const Shape shapes[] = {
      {"closed tetrahedron", kTetrahedron,
       {{10, true}, {11, true}, {12, true}, {13, true}}, 1, true, true},
      {"tetrahedron with one face flipped", kTetrahedron,
       {{10, true}, {11, false}, {12, true}, {13, true}}, 1, false, false},
      {"tetrahedron, all faces reversed", kTetrahedron,
       {{10, false}, {11, false}, {12, false}, {13, false}}, 1, true, true},
      {"tetrahedron without one face", kTetrahedron,
       {{10, true}, {11, true}, {12, true}}, 1, true, false},
      {"two triangles on one edge", {{1, {1, 2, 3}}, {2, {3, 2, 4}}},
       {{1, true}, {2, true}}, 1, true, false},
      {"two triangles, one reversed", {{1, {1, 2, 3}}, {2, {2, 3, 4}}},
       {{1, true}, {2, false}}, 1, true, false},
      {"three faces on one edge", {{1, {1, 2, 3}}, {2, {2, 1, 4}}, {3, {1, 2, 5}}},
       {{1, true}, {2, true}, {3, true}}, 1, false, false},
      {"triangles sharing only a vertex", {{1, {1, 2, 3}}, {2, {3, 4, 5}}},
       {{1, true}, {2, true}}, 2, true, false},
      {"no faces", {}, {}, 0, true, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    LoopTopology topology;
    for (auto& f : shape.faces) topology.AddFace(f.first, f.second);
    ZvStdVector<ZvStdPair<unsigned, bool>> used = Oriented(shape.used);
    ZvTopologyAnalyzer analyzer(topology);
    ASSERT_EQ(analyzer.BuildMaps(used), 1000);

    ZvStdMap<unsigned, unsigned> component;
    unsigned count = 99;
    ASSERT_EQ(analyzer.SortFacesIntoConnectedComponents(used, component, count), 1000);
    EXPECT_EQ(count, shape.components);
    ASSERT_EQ(component.IsOkay(), 1000);
    // Every face handed to the analyzer gets exactly one entry in the component map.
    EXPECT_EQ(component.size(), shape.used.size());

    bool manifold = !shape.manifold;
    bool closed = !shape.closed;
    ASSERT_EQ(analyzer.IsManifoldSolid(used, manifold, closed), 1000);
    EXPECT_EQ(manifold, shape.manifold);
    EXPECT_EQ(closed, shape.closed);
  }
}

// Component numbers start at 1 and follow the smallest face of each component, not the list order.
// Faces 3 and 7 share edge 2-3 and take 1, while face 5, listed second, takes 2.
TEST(ZvTopologyAnalyzerTest, ComponentsFollowTheSmallestFace) {
  LoopTopology topology;
  topology.AddFace(7, {1, 2, 3});
  topology.AddFace(3, {3, 2, 4});
  topology.AddFace(5, {8, 9, 10});
  ZvStdVector<unsigned> faces = Faces({7, 5, 3});
  ZvTopologyAnalyzer analyzer(topology);
  ASSERT_EQ(analyzer.BuildMaps(faces), 1000);
  ZvStdMap<unsigned, unsigned> component;
  unsigned count = 0;
  ASSERT_EQ(analyzer.SortFacesIntoConnectedComponents(faces, component, count), 1000);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(component.find(3)->second, 1u);
  EXPECT_EQ(component.find(7)->second, 1u);
  EXPECT_EQ(component.find(5)->second, 2u);
}

// In the maps built from both faces, face 1 reaches face 2 over edge 2-3, but face 2 is not in the
// list being sorted. The sort answers 1001, and the first qkos trace entry records that code and
// ZvTopology.cpp.
TEST(ZvTopologyAnalyzerTest, FaceOutsideTheSortedListGives1001) {
  LoopTopology topology;
  topology.AddFace(1, {1, 2, 3});
  topology.AddFace(2, {3, 2, 4});
  ZvStdVector<unsigned> both = Faces({1, 2});
  ZvStdVector<unsigned> one = Faces({1});
  ZvTopologyAnalyzer analyzer(topology);
  ASSERT_EQ(analyzer.BuildMaps(both), 1000);
  ZvStdMap<unsigned, unsigned> component;
  unsigned count = 0;
  qkos_ClearTrace();
  EXPECT_EQ(analyzer.SortFacesIntoConnectedComponents(one, component, count), 1001);
  ASSERT_FALSE(qkos_GetTrace().empty());
  EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
  EXPECT_EQ(qkos_GetTrace()[0].file, "ZvTopology.cpp");
}

// Face 12 fails only after the maps are built, so IsManifoldSolid meets the failure, passes 1234
// back and leaves both flags false. BuildMaps then passes on the same code.
TEST(ZvTopologyAnalyzerTest, FailingTopologyQueryIsPassedOn) {
  LoopTopology topology;
  for (auto& f : kTetrahedron) topology.AddFace(f.first, f.second);
  ZvStdVector<ZvStdPair<unsigned, bool>> used =
      Oriented({{10, true}, {11, true}, {12, true}, {13, true}});
  ZvTopologyAnalyzer analyzer(topology);
  ASSERT_EQ(analyzer.BuildMaps(used), 1000);
  topology.FailFace(12);
  bool manifold = true, closed = true;
  EXPECT_EQ(analyzer.IsManifoldSolid(used, manifold, closed), 1234);
  EXPECT_FALSE(manifold);
  EXPECT_FALSE(closed);
  EXPECT_EQ(analyzer.BuildMaps(Faces({12})), 1234);
}

TEST(ZvTopologyAnalyzerTest, DumpWritesTheThreeMaps) {
  LoopTopology topology;
  topology.AddFace(1, {1, 2, 3});
  topology.AddFace(2, {3, 2, 4});
  ZvStdVector<unsigned> faces = Faces({1, 2});
  ZvTopologyAnalyzer analyzer(topology);
  ASSERT_EQ(analyzer.BuildMaps(faces), 1000);
  ::testing::internal::CaptureStdout();
  // Each map lists its keys in ascending order, each line indented four spaces, and ends with a
  // blank line.
  EXPECT_EQ(analyzer.Dump(), 1000);
  // Edges: 100 = 1-2, 101 = 2-3, 102 = 1-3, 103 = 2-4, 104 = 3-4.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Edges to faces:\n"
            "    100: 1\n    101: 1 2\n    102: 1\n    103: 2\n    104: 2\n"
            "\nVertices to faces:\n"
            "    1: 1\n    2: 1 2\n    3: 1 2\n    4: 2\n"
            "\nVertices to edges:\n"
            "    1: 100 102\n    2: 100 101 103\n    3: 101 102 104\n    4: 103 104\n\n");
}

// Allocation fails at a point that moves one step later as n grows. Every run that stops early
// must answer 1002, and the first run whose three calls all finish must find the tetrahedron a
// closed manifold. The failure is reset with 0 before the checks, and the bound of 400 keeps the
// loop finite.
TEST(ZvTopologyAnalyzerTest, OutOfMemoryAtEveryAllocation) {
  LoopTopology topology;
  for (auto& f : kTetrahedron) topology.AddFace(f.first, f.second);
  ZvStdVector<ZvStdPair<unsigned, bool>> used =
      Oriented({{10, true}, {11, true}, {12, true}, {13, true}});
  bool finished = false;
  for (uint32_t n = 1; n < 400 && !finished; ++n) {
    ZvTopologyAnalyzer analyzer(topology);
    ZvStdMap<unsigned, unsigned> component;
    unsigned count = 0;
    bool manifold = false, closed = false;
    ZvFailAllocationAfter(n);
    ZvResultCode rc = analyzer.BuildMaps(used);
    if (rc == 1000) rc = analyzer.SortFacesIntoConnectedComponents(used, component, count);
    if (rc == 1000) rc = analyzer.IsManifoldSolid(used, manifold, closed);
    ZvFailAllocationAfter(0);
    if (rc == 1000) {
      finished = true;
      EXPECT_TRUE(manifold && closed);
    } else {
      EXPECT_EQ(rc, 1002) << n;
    }
  }
  EXPECT_TRUE(finished);
}

// SwitchOrientation swaps vertices 0 and 2 and keeps vertex 1, the oriented flag and the face
// number. A facet built from an array starts unoriented and without a face number.
TEST(ZvFacetTest, SwitchOrientationExchangesTheOuterVertices) {
  ZvFacet facet(4, 5, 6);
  facet.SetFaceNumber(9);
  facet.SetOriented(true);
  facet.SwitchOrientation();
  EXPECT_EQ(facet.GetVertex(0), 6u);
  EXPECT_EQ(facet.GetVertex(1), 5u);
  EXPECT_EQ(facet.GetVertex(2), 4u);
  EXPECT_TRUE(facet.IsOriented());
  EXPECT_TRUE(facet.HasFaceNumber());
  EXPECT_EQ(facet.GetFaceNumber(), 9u);
  const unsigned vertices[3] = {1, 2, 3};
  ZvFacet fresh(vertices);
  EXPECT_FALSE(fresh.IsOriented());
  EXPECT_FALSE(fresh.HasFaceNumber());
}

using ZvTopologyAnalyzerDeathTest = ::testing::Test;

// SortFacesIntoConnectedComponents before BuildMaps trips an assertion that exits with code 1.
TEST_F(ZvTopologyAnalyzerDeathTest, QueriesNeedTheMaps) {
  LoopTopology topology;
  topology.AddFace(1, {1, 2, 3});
  ZvStdVector<unsigned> faces = Faces({1});
  ZvTopologyAnalyzer analyzer(topology);
  ZvStdMap<unsigned, unsigned> component;
  unsigned count = 0;
  EXPECT_EXIT(analyzer.SortFacesIntoConnectedComponents(faces, component, count),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Assertation failure in .*ZvTopology.cpp"));
}

}  // namespace
