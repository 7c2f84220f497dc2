// Sewing edges that overlap only partly: a long edge of one face against a shorter edge of the
// next is cut where the shorter one ends and sewn along it in the bolder pass (option word 1),
// and left alone otherwise.
#include <vector>

#include "KernelTestSupport.h"
#include "QkSolidFixtures.h"
#include "qk/QkSew.h"

namespace {

class QkSewCutTest : public PooledKernelTest {};

// A 2 x 1 face and a 1 x 1 face standing on the left half of its top edge, in z = 0, each with
// its own edges.
solid::BodySpec LongAndShort() {
  using solid::V;
  solid::BodySpec b;
  b.closed = false;
  b.vertices = {V(0, 0, 0), V(2, 0, 0), V(2, 1, 0), V(0, 1, 0),
                V(0, 1, 0), V(1, 1, 0), V(1, 2, 0), V(0, 2, 0)};
  b.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  b.faces = {
      {V(0, 0, 0), V(0, 0, 1), {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}, true},
      {V(0, 0, 0), V(0, 0, 1), {{{4, 1}, {5, 1}, {6, 1}, {7, 1}}}, true},
  };
  return b;
}

// The same with a second 1 x 1 face on the right half: the long edge lies along the two short
// ones, a chain that covers it whole.
solid::BodySpec LongAndTwoShort() {
  using solid::V;
  solid::BodySpec b = LongAndShort();
  b.vertices.insert(b.vertices.end(), {V(1, 1, 0), V(2, 1, 0), V(2, 2, 0), V(1, 2, 0)});
  b.edges.insert(b.edges.end(), {{8, 9}, {9, 10}, {10, 11}, {11, 8}});
  b.faces.push_back({V(0, 0, 0), V(0, 0, 1), {{{8, 1}, {9, 1}, {10, 1}, {11, 1}}}, true});
  return b;
}

// The edges used by two faces (an open face uses its edges twice, once from each side).
uint32_t SharedEdges(const QkBrep& brep) {
  QkTA<QkEdge*> edges;
  brep.GetEdges(edges);
  uint32_t shared = 0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    QkTA<QkEdgeuse*> uses;
    edges[i]->GetEdgeuses(uses);
    if (uses.GetSize() == 4) ++shared;
  }
  return shared;
}

TEST_F(QkSewCutTest, ALongEdgeIsCutAlongAChainAlwaysAndAlongAPartOfItInTheBolderPass) {
  struct Case {
    const char* name;
    solid::BodySpec body;
    int word1;
    uint32_t pairs, edges, vertices, shared;
  };
  // One short edge: without word 1 nothing is sewn; with it the long edge is cut at (1, 1), its
  // left piece sewn to the short edge: 8 + 1 - 1 edges, 8 + 1 - 2 vertices. Two short edges
  // covering it: cut and both pieces sewn either way, and the short faces' common side: 12 + 1
  // - 3 edges, 12 + 1 - 5 vertices.
  const Case cases[] = {
      {"one short, plain", LongAndShort(), 0, 0, 8, 8, 0},
      {"one short, bolder", LongAndShort(), 1, 1, 8, 7, 1},
      {"two short, plain", LongAndTwoShort(), 0, 3, 10, 8, 3},
      {"two short, bolder", LongAndTwoShort(), 1, 3, 10, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QkBrep* brep = solid::Build(context, c.body);
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(solid::SetPlanarUVCurves(*brep), 1000);
    QkSewCallBack callBack;
    QkSew sew(callBack, 1e-3, c.word1, 0);
    uint32_t merged = 0, pairs = 0;
    double low = 0, high = 0;
    ASSERT_EQ(sew.DoSewing(brep, nullptr, nullptr, merged, pairs, low, high), 1000) << DescribeTrace();
    EXPECT_EQ(pairs, c.pairs);
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), c.edges);
    QkTA<QkVertex*> vertices;
    brep->GetVertices(vertices);
    EXPECT_EQ(vertices.GetSize(), c.vertices);
    EXPECT_EQ(SharedEdges(*brep), c.shared);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), c.body.faces.size());
    for (uint32_t i = 0; i < faces.GetSize(); ++i)
      EXPECT_NE(faces[i]->FindAttribute(QK_COLOR_ATTRIBUTE_ID), nullptr);
    delete brep;
  }
}

}  // namespace
