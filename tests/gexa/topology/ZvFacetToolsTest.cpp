// Facet tools: orienting triangle sets alike and outward, and turning them into shells of planar
// faces over a components store.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ZvGexaBoxTestSupport.h"
#include "ZvFacetTools.h"
#include "ZvGexaIntegrity.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPlane.h"
#include "ZvGexaShell.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvStdAutoPtr.h"

using namespace zvgexatest;

namespace {

// Triangles owned by the test, listed in a ZvStdVector as the tools take them.
class Triangles {
 public:
  // Each initializer triple becomes one triangle, in list order, so triangle i here is entry i of
  // the initializer list.
  Triangles(std::initializer_list<std::array<unsigned, 3>> corners) {
    for (const auto& c : corners) Add(c[0], c[1], c[2]);
  }
  // The facet is owned by m_owned and only its pointer goes into the list the tools take. The list
  // is then expected to report ZV_OK, so a failed push_back shows up in the test that built the
  // triangles.
  void Add(unsigned a, unsigned b, unsigned c) {
    m_owned.push_back(std::make_unique<ZvFacet>(a, b, c));
    m_list.push_back(m_owned.back().get());
    EXPECT_EQ(m_list.IsOkay(), ZV_OK);
  }
  ZvStdVector<ZvFacet*>& List() { return m_list; }
  ZvFacet& operator[](uint32_t i) { return *m_list[i]; }
  // Reads the vertex indices in their current order, so it reflects any SwitchOrientation or
  // MakeOrientationsAgree that ran since construction.
  std::array<unsigned, 3> Corners(uint32_t i) const {
    return {m_list[i]->GetVertex(0), m_list[i]->GetVertex(1), m_list[i]->GetVertex(2)};
  }

 private:
  // Owns the facets for the life of this object; the raw pointers in m_list stay valid as long as
  // the Triangles object does.
  std::vector<std::unique_ptr<ZvFacet>> m_owned;
  ZvStdVector<ZvFacet*> m_list;
};

// The index AddVertex hands back is ignored; the tests refer to corners by their position in this
// list. A failed ASSERT here returns only from this helper, not from the calling test.
void AddPoints(ZvGexaSolidComponents& store, std::initializer_list<point> points) {
  for (const point& p : points) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(p, index), ZV_OK);
  }
}

// The corners of the unit tetrahedron and its four triangles facing outward.
void AddTetrahedronVertices(ZvGexaSolidComponents& store) {
  AddPoints(store, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)});
}
// For example, {0, 2, 1} runs (0,0,0) to (0,1,0) to (1,0,0). By the right-hand rule, (0,1,0) ×
// (1,0,0) = (0,0,-1), which points away from the solid through its face z = 0.
Triangles OutwardTetrahedron() { return Triangles({{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}); }

// Checks that every edge of the shell is used once in each direction by the shell's loops.
void ExpectEachEdgeUsedOnceEachWay(const ZvGexaShell& shell) {
  const ZvGexaSolidComponents& store = shell.GetComponents();
  // Per-edge tallies indexed by the store's edge index, one array for forward uses and one for
  // backward uses.
  std::vector<int> forward(store.GetNumberEdges()), backward(store.GetNumberEdges());
  for (uint32_t f = 0; f < shell.GetFaces().size(); ++f) {
    const ZvGexaSolidFace* face = store.GetFace(shell.GetFaces()[f].first);
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
      const ZvGexaSolidLoop* loop = store.GetLoop(face->p_loop_indices[l]);
      for (uint32_t j = 0; j < loop->p_edge_uses.size(); ++j) {
        const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[j];
        (use->p_forward ? forward : backward)[use->p_index]++;
      }
    }
  }
  // A closed, consistently oriented shell gives exactly 1 and 1 for every edge. One flipped face
  // would give 2 in one direction and 0 in the other for each of its three edges.
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    EXPECT_EQ(forward[e], 1) << "edge " << e;
    EXPECT_EQ(backward[e], 1) << "edge " << e;
  }
}

}  // namespace

TEST(ZvFacetTools, AScrambledTetrahedronBecomesOneClosedOutwardShell) {
  ZvGexaSolidComponents store;
  AddTetrahedronVertices(store);
  // These start as the outward set in reverse order. After the three switches below, only {0, 3,
  // 2} still faces outward and the other three face inward.
  Triangles triangles({{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}});
  triangles[0].SwitchOrientation();
  triangles[2].SwitchOrientation();
  triangles[3].SwitchOrientation();
  // MakeOrientationsAgree makes the four triangles consistent, but not necessarily outward. So the
  // test asks IsOrientationCorrect and flips all four if the agreed direction came out inward.
  ASSERT_EQ(ZvFacetTools::MakeOrientationsAgree(triangles.List()), ZV_OK);
  bool correct = true;
  ASSERT_EQ(ZvFacetTools::IsOrientationCorrect(store, triangles.List(), correct), ZV_OK);
  if (!correct)
    for (uint32_t i = 0; i < 4; ++i) triangles[i].SwitchOrientation();
  ASSERT_EQ(ZvFacetTools::IsOrientationCorrect(store, triangles.List(), correct), ZV_OK);
  EXPECT_TRUE(correct);

  ZvGexaShell* made = nullptr;
  // The third and fourth arguments delimit the run of triangles to use: 0 to 4 takes all four,
  // while 2 to 2 in a later test takes none.
  ASSERT_EQ(ZvFacetTools::MakeShell(store, triangles.List(), 0, 4, made), ZV_OK);
  // The caller owns the returned shell; the auto pointer deletes it at the end of the test.
  ZvStdAutoPtr<ZvGexaShell> shell(made);
  EXPECT_TRUE(shell->IsClosed());
  EXPECT_TRUE(shell->IsManifold());
  EXPECT_EQ(shell->CountFaces(), 4u);
  // Each of the 6 pairs of the 4 corners is one edge, shared by two triangles, so the shell adds
  // no duplicate edges.
  EXPECT_EQ(store.GetNumberEdges(), 6u);
  EXPECT_EQ(store.GetNumberLoops(), 4u);
  ExpectEachEdgeUsedOnceEachWay(*shell.get());
  // Every face lies on a plain plane whose normal points away from the solid's centre.
  const point centre = P(0.25, 0.25, 0.25);
  for (uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
    const ZvGexaSurface* surface = store.GetFace(f)->p_surface;
    ASSERT_EQ(surface->GetMinorType(), kZvGexaSurfacePlane);
    const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(surface);
    // The smallest gap is to the slanted face x+y+z=1: (1 − 0.75)/√3 ≈ 0.144. The three coordinate
    // faces are 0.25 away, so 0.1 holds for every face.
    EXPECT_GT(plane->DistanceToPlane(centre), 0.1);
    EXPECT_FALSE(surface->IsInfinite());
  }
  // Checks the whole store, not just this shell, with a 1e-9 tolerance.
  EXPECT_EQ(AssertIntegrity(store, 1e-9), ZV_OK);
  bool manifold = false;
  ASSERT_EQ(CheckForManifoldEdges(shell.get(), manifold), ZV_OK);
  EXPECT_TRUE(manifold);

  // A mesh of the same triangles spans the body's vertices.
  ZvGexaMesh mesh(store);
  for (uint32_t i = 0; i < 4; ++i) {
    ZvStdVector<unsigned> corners;
    for (unsigned c : triangles.Corners(i)) corners.push_back(c);
    ASSERT_EQ(mesh.AddFacet(corners), ZV_OK);
  }
  minmaxbox box;
  ASSERT_EQ(mesh.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(ValuesOf(box), (BoxValues{0, 1, 0, 1, 0, 1}));
}

TEST(ZvFacetTools, OrientationOfAClosedSet) {
  ZvGexaSolidComponents store;
  AddTetrahedronVertices(store);
  Triangles triangles = OutwardTetrahedron();
  bool correct = false;
  // The outward set is reported correct; flipping all four must then be reported incorrect.
  ASSERT_EQ(ZvFacetTools::IsOrientationCorrect(store, triangles.List(), correct), ZV_OK);
  EXPECT_TRUE(correct);
  for (uint32_t i = 0; i < 4; ++i) triangles[i].SwitchOrientation();
  ASSERT_EQ(ZvFacetTools::IsOrientationCorrect(store, triangles.List(), correct), ZV_OK);
  EXPECT_FALSE(correct);

  // With no triangles, both tools return ZV_ASSERT_FAILURE rather than a yes or no.
  Triangles none({});
  EXPECT_EQ(ZvFacetTools::IsOrientationCorrect(store, none.List(), correct), ZV_ASSERT_FAILURE);
  EXPECT_EQ(ZvFacetTools::MakeOrientationsAgree(none.List()), ZV_ASSERT_FAILURE);
}

TEST(ZvFacetTools, TwoTrianglesSharingASide) {
  struct Case {
    const char* name;
    std::array<unsigned, 3> second;
    std::array<unsigned, 3> agreed;
  };
  // The first triangle runs the shared side 1→2. {2,1,3} runs it 2→1, so it already agrees.
  // {1,2,3} runs it 1→2, so MakeOrientationsAgree reverses it to {3,2,1}.
  const Case cases[] = {
      {"already against the first", {2, 1, 3}, {2, 1, 3}},
      {"running the side the same way", {1, 2, 3}, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    AddPoints(store, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0.5)});
    Triangles triangles({{0, 1, 2}, c.second});
    const bool agreedAlready = c.second == c.agreed;
    // MakeShell refuses triangles that run a shared side the same way: it returns ZV_FAIL and
    // leaves the out-pointer null.
    if (!agreedAlready) {
      ZvGexaShell* refused = nullptr;
      EXPECT_EQ(ZvFacetTools::MakeShell(store, triangles.List(), 0, 2, refused), ZV_FAIL);
      EXPECT_EQ(refused, nullptr);
    }
    // The shell is built in a second store holding only the four points, so nothing from the
    // refused attempt is present.
    ZvGexaSolidComponents fresh;
    AddPoints(fresh, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0.5)});
    ASSERT_EQ(ZvFacetTools::MakeOrientationsAgree(triangles.List()), ZV_OK);
    EXPECT_EQ(triangles.Corners(0), (std::array<unsigned, 3>{0, 1, 2}));
    EXPECT_EQ(triangles.Corners(1), c.agreed);
    EXPECT_TRUE(triangles[1].IsOriented());

    ZvGexaShell* made = nullptr;
    ASSERT_EQ(ZvFacetTools::MakeShell(fresh, triangles.List(), 0, 2, made), ZV_OK);
    ZvStdAutoPtr<ZvGexaShell> shell(made);
    // There are 3 + 3 sides with one shared, giving 5 edges. Four of them are used by one triangle
    // only, so the shell is open.
    EXPECT_EQ(fresh.GetNumberEdges(), 5u);
    EXPECT_EQ(fresh.GetNumberLoops(), 2u);
    EXPECT_EQ(fresh.GetNumberFaces(), 2u);
    EXPECT_FALSE(shell->IsClosed());
    // The side 1-2 is edge 1 of the first triangle, used backwards by the second.
    int32_t shared = 0;
    // In both cases triangle 1 contains vertex 2, so the corner holding vertex 2 is found and its
    // edge reference read.
    for (unsigned k = 0; k < 3; ++k)
      if (triangles[1].GetVertex(k) == 2) shared = triangles[1].GetEdgeReference(k);
    EXPECT_EQ(shared, -2);
    // The first edge use is only a starting value; the loop replaces it with the use whose edge
    // index is 1.
    const ZvGexaSolidEdgeUse* use = fresh.GetLoop(1)->p_edge_uses[0];
    for (uint32_t j = 0; j < 3; ++j) {
      const ZvGexaSolidEdgeUse* u = fresh.GetLoop(1)->p_edge_uses[j];
      if (u->p_index == 1) use = u;
    }
    EXPECT_EQ(use->p_index, 1u);
    EXPECT_FALSE(use->p_forward);
  }
}

TEST(ZvFacetTools, TwoSeparatePieces) {
  ZvGexaSolidComponents store;
  AddPoints(store, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(5, 0, 0), P(6, 0, 0), P(5, 1, 0)});
  Triangles triangles({{0, 1, 2}, {3, 5, 4}});
  // The two triangles share no side, so agreement cannot spread from the first to the second. The
  // call fails and leaves only the first marked as oriented.
  EXPECT_EQ(ZvFacetTools::MakeOrientationsAgree(triangles.List()), ZV_FAIL);
  EXPECT_TRUE(triangles[0].IsOriented());
  EXPECT_FALSE(triangles[1].IsOriented());

  ZvGexaShell* made = nullptr;
  // kZvShellNotConnected still hands back a shell, which the caller must own and delete. The shell
  // has no faces, although both faces were added to the store.
  EXPECT_EQ(ZvFacetTools::MakeShell(store, triangles.List(), 0, 2, made), kZvShellNotConnected);
  ASSERT_NE(made, nullptr);
  ZvStdAutoPtr<ZvGexaShell> shell(made);
  EXPECT_EQ(shell->CountFaces(), 0u);
  EXPECT_EQ(store.GetNumberFaces(), 2u);
}

TEST(ZvFacetTools, AnEmptyRunGivesAnEmptyShell) {
  ZvGexaSolidComponents store;
  AddTetrahedronVertices(store);
  Triangles triangles = OutwardTetrahedron();
  ZvGexaShell* made = nullptr;
  // An empty run fails, but it still returns an empty shell and adds no edges or faces to the
  // store.
  EXPECT_EQ(ZvFacetTools::MakeShell(store, triangles.List(), 2, 2, made), ZV_FAIL);
  ASSERT_NE(made, nullptr);
  ZvStdAutoPtr<ZvGexaShell> shell(made);
  EXPECT_EQ(shell->CountFaces(), 0u);
  EXPECT_EQ(store.GetNumberEdges(), 0u);
  EXPECT_EQ(store.GetNumberFaces(), 0u);
}

TEST(ZvFacetTools, FaceNumbersBecomeAttributes) {
  ZvGexaSolidComponents store;
  AddTetrahedronVertices(store);
  Triangles triangles = OutwardTetrahedron();
  // Only triangle 1 gets a face number. Faces are created in triangle order here, so store face 1
  // is expected to carry the attribute and the others none.
  triangles[1].SetFaceNumber(17);
  ZvGexaShell* made = nullptr;
  ASSERT_EQ(ZvFacetTools::MakeShell(store, triangles.List(), 0, 4, made), ZV_OK);
  ZvStdAutoPtr<ZvGexaShell> shell(made);
  for (uint32_t f = 0; f < 4; ++f) {
    const ZvGexaAttribute* attribute = store.GetFace(f)->p_attribute;
    if (f != 1) {
      EXPECT_EQ(attribute, nullptr);
      continue;
    }
    ASSERT_NE(attribute, nullptr);
    ASSERT_EQ(attribute->GetType(), kZvGexaAttrFaceNumber);
    EXPECT_EQ(static_cast<const ZvGexaFaceNumberProperty*>(attribute)->GetFaceNumber(), 17);
  }
}
