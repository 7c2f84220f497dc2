// Meshes: facets by indices and by points, per-vertex normals and texture coordinates with their
// unset values, the box of the used vertices, copies and transforms over a shared store.
#include <gtest/gtest.h>

#include "ZvGexaBoxTestSupport.h"
#include "ZvGexaMesh.h"
#include "ZvGexaStack.h"
#include "ZvStdAutoPtr.h"
#include "ZvGexaTopologyFixtures.h"

using namespace zvgexatest;

namespace {

// Builds the index list one push at a time and checks IsOkay, so a failed allocation shows up as a
// test failure rather than a short list.
ZvStdVector<unsigned> Indices(std::initializer_list<unsigned> list) {
  ZvStdVector<unsigned> v;
  for (unsigned i : list) v.push_back(i);
  EXPECT_EQ(v.IsOkay(), ZV_OK);
  return v;
}

ZvStdVector<point> Points(std::initializer_list<point> list) {
  ZvStdVector<point> v;
  for (const point& p : list) v.push_back(p);
  EXPECT_EQ(v.IsOkay(), ZV_OK);
  return v;
}

// Vertex i goes at (i, 2i, -i), so boxes and transforms can be worked out by hand. The ASSERT
// returns only from this helper, not from the calling test.
void AddVertices(ZvGexaSolidComponents& store, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(P(i, 2.0 * i, -1.0 * i), index), ZV_OK);
  }
}

}  // namespace

TEST(ZvGexaMesh, ANewMeshIsEmpty) {
  ZvGexaSolidComponents store;
  ZvGexaMesh mesh(store);
  EXPECT_EQ(mesh.GetMajorType(), kZvGexaMajorMesh);
  EXPECT_EQ(mesh.GetNumberFacets(), 0u);
  EXPECT_FALSE(mesh.HasVertexNormals());
  EXPECT_FALSE(mesh.HasTextureCoordinates());
  // The count is 2 because the mesh holds a reference besides the store's own; ResettingTheStore
  // shows it dropping back to 1 when the mesh lets go.
  EXPECT_EQ(store.GetReferenceCount(), 2u);
  // The box is filled with 7s first, so the check shows that an empty mesh reports ZV_OK and
  // leaves the box untouched.
  minmaxbox box = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(mesh.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(ValuesOf(box), (BoxValues{7, 7, 7, 7, 7, 7}));
}

TEST(ZvGexaMesh, NormalListsGrowToTheVertexCount) {
  const struct {
    uint32_t vertices;
    uint32_t expectedSize;
  } cases[] = {{3, 8}, {20, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices);
    ZvGexaSolidComponents store;
    AddVertices(store, c.vertices);
    ZvGexaMesh mesh(store);
    ASSERT_EQ(mesh.SetVertexNormal(7, P(0, 0, 2)), ZV_OK);
    EXPECT_TRUE(mesh.HasVertexNormals());
    for (uint32_t i = 0; i < c.expectedSize; ++i)
      EXPECT_TRUE(Near(mesh.GetVertexNormal(i), i == 7 ? P(0, 0, 2) : P(0, 0, 0))) << i;
    // Beyond the list the answer is the unset normal; setting within it does not grow it.
    EXPECT_TRUE(Near(mesh.GetVertexNormal(c.expectedSize + 5), P(0, 0, 0)));
    // Index 1 already lies inside the list, so this only overwrites it and the normal at 7 is
    // kept.
    ASSERT_EQ(mesh.SetVertexNormal(1, P(1, 0, 0)), ZV_OK);
    EXPECT_TRUE(Near(mesh.GetVertexNormal(1), P(1, 0, 0)));
    EXPECT_TRUE(Near(mesh.GetVertexNormal(7), P(0, 0, 2)));
  }
}

TEST(ZvGexaMesh, TextureCoordinatesHaveTheirUnsetValue) {
  ZvGexaSolidComponents store;
  AddVertices(store, 4);
  ZvGexaMesh mesh(store);
  // An unset texture coordinate reads as (1e50, 1e50, 0), both before anything is set and for
  // indices past the list.
  EXPECT_TRUE(Near(mesh.GetTextureCoordinate(0), P(1e50, 1e50, 0)));
  ASSERT_EQ(mesh.SetTextureCoordinate(0, 0.5, 0.25), ZV_OK);
  EXPECT_TRUE(mesh.HasTextureCoordinates());
  EXPECT_TRUE(Near(mesh.GetTextureCoordinate(0), P(0.5, 0.25, 0)));
  for (uint32_t i = 1; i < 6; ++i)
    EXPECT_TRUE(Near(mesh.GetTextureCoordinate(i), P(1e50, 1e50, 0))) << i;
  // The point form keeps only x and y: the 9 given as z reads back as 0.
  ASSERT_EQ(mesh.SetTextureCoordinate(5, P(0.75, 1, 9)), ZV_OK);
  EXPECT_TRUE(Near(mesh.GetTextureCoordinate(5), P(0.75, 1, 0)));
  EXPECT_TRUE(Near(mesh.GetTextureCoordinate(4), P(1e50, 1e50, 0)));
}

TEST(ZvGexaMesh, FacetsFromPointsShareVerticesWithinTheTolerance) {
  ZvGexaSolidComponents store;
  ZvGexaMesh mesh(store);
  // The two points are 0.0005 apart, within the 0.001 tolerance, so they merge into one vertex.
  // The facet still keeps both entries, and they name the same index.
  ASSERT_EQ(mesh.AddFacet(Points({P(0, 0, 0), P(0.0005, 0, 0)}), 0.001), ZV_OK);
  EXPECT_EQ(store.GetNumberVertices(), 1u);
  ASSERT_EQ(mesh.GetNumberFacets(), 1u);
  const ZvGexaMeshFacet* facet = mesh.GetFacet(0);
  ASSERT_EQ(facet->m_vertices.size(), 2u);
  EXPECT_EQ(facet->m_vertices[0], facet->m_vertices[1]);

  // Facets of any size; a point farther away adds a vertex.
  ASSERT_EQ(mesh.AddFacet(Points({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0.5, 0)}),
                          0.001),
            ZV_OK);
  // The first point lands on vertex 0 again. The other four points are new, which makes 1 + 4 = 5
  // vertices.
  EXPECT_EQ(store.GetNumberVertices(), 5u);
  EXPECT_EQ(mesh.GetFacet(1)->m_vertices.size(), 5u);
  EXPECT_EQ(mesh.GetFacet(1)->m_vertices[0], 0u);
}

TEST(ZvGexaMesh, TheBoxCoversTheUsedVerticesOnly) {
  ZvGexaSolidComponents store;
  AddVertices(store, 6);  // vertex i at (i, 2i, -i)
  ZvGexaMesh mesh(store);
  ASSERT_EQ(mesh.AddFacet(Indices({1, 3, 2})), ZV_OK);
  ASSERT_EQ(mesh.AddFacet(Indices({2, 3, 3, 1})), ZV_OK);
  minmaxbox box;
  ASSERT_EQ(mesh.GetMinMaxBox(box), ZV_OK);
  // Only vertices 1, 2 and 3 are used, giving x 1..3, y 2..6 and z -3..-1. Vertices 0, 4 and 5 are
  // left out, and the repeated 3 changes nothing.
  EXPECT_EQ(ValuesOf(box), (BoxValues{1, 3, 2, 6, -3, -1}));
}

TEST(ZvGexaMesh, ATransformedCopyLeavesTheSourceAlone) {
  ZvGexaSolidComponents store;
  AddVertices(store, 3);
  ZvGexaMesh mesh(store);
  ASSERT_EQ(mesh.AddFacet(Indices({0, 1, 2})), ZV_OK);
  ASSERT_EQ(mesh.SetVertexNormal(0, P(1, 0, 0)), ZV_OK);
  ASSERT_EQ(mesh.SetTextureCoordinate(2, 0.5, 0.5), ZV_OK);
  ZvGexaFaceNumberProperty* number = new ZvGexaFaceNumberProperty;
  number->SetFaceNumber(4);
  // The mesh takes the attribute and the test never deletes it; the copy must carry it over.
  mesh.AddAttribute(number);

  ZvGexaMesh* copy = nullptr;
  // The copy shares the source's store (components compare equal) but gets facet objects of its
  // own.
  ASSERT_EQ(mesh.MakeCopy(copy), ZV_OK);
  ZvStdAutoPtr<ZvGexaMesh> owned(copy);
  EXPECT_TRUE(copy->GetComponents() == mesh.GetComponents());
  ASSERT_EQ(copy->GetNumberFacets(), 1u);
  EXPECT_EQ(copy->GetFacet(0)->m_vertices[2], 2u);
  EXPECT_NE(copy->GetFacet(0), mesh.GetFacet(0));
  EXPECT_TRUE(Near(copy->GetVertexNormal(0), P(1, 0, 0)));
  EXPECT_TRUE(Near(copy->GetTextureCoordinate(2), P(0.5, 0.5, 0)));
  EXPECT_NE(copy->GetFirstAttribute(), nullptr);

  ZvGexaStack stack;
  // Turning 90 degrees about z sends vertex 1 from (1, 2, -1) to (-2, 1, -1) and normal (1, 0, 0)
  // to (0, 1, 0). The copy gets its own components, while the source mesh and store keep their
  // values. Texture coordinates do not change.
  ASSERT_EQ(copy->Transform(RotationZ(stack(), 90)), ZV_OK);
  EXPECT_FALSE(copy->GetComponents() == mesh.GetComponents());
  EXPECT_TRUE(Near(copy->GetVertexNormal(0), P(0, 1, 0), 1e-12));
  EXPECT_TRUE(Near(copy->GetComponents().GetVertex(1), P(-2, 1, -1), 1e-12));
  EXPECT_TRUE(Near(copy->GetTextureCoordinate(2), P(0.5, 0.5, 0)));
  EXPECT_TRUE(Near(mesh.GetVertexNormal(0), P(1, 0, 0)));
  EXPECT_TRUE(Near(store.GetVertex(1), P(1, 2, -1)));
  EXPECT_TRUE(mesh.GetComponents() == store);
}

TEST(ZvGexaMesh, ATranslationLeavesNormalsUnchanged) {
  ZvGexaSolidComponents store;
  AddVertices(store, 2);
  ZvGexaMesh mesh(store);
  ASSERT_EQ(mesh.SetVertexNormal(1, P(0.6, 0, 0.8)), ZV_OK);
  ZvGexaStack stack;
  // Vertex 1 moves from (1, 2, -1) by (5, -3, 2) to (6, -1, 1) in the mesh's components only, and
  // the shared store keeps the old point. Normals stay as they were, including the unset one at 0.
  ASSERT_EQ(mesh.Transform(Translation(stack(), 5, -3, 2)), ZV_OK);
  EXPECT_TRUE(Near(mesh.GetVertexNormal(1), P(0.6, 0, 0.8)));
  EXPECT_TRUE(Near(mesh.GetVertexNormal(0), P(0, 0, 0)));
  EXPECT_TRUE(Near(mesh.GetComponents().GetVertex(1), P(6, -1, 1)));
  EXPECT_TRUE(Near(store.GetVertex(1), P(1, 2, -1)));
}

TEST(ZvGexaMesh, ResettingTheStore) {
  ZvGexaSolidComponents first, second;
  ZvGexaMesh mesh(first);
  // Resetting to the store the mesh already holds leaves the count at 2, not 3.
  mesh.ResetComponents(mesh.GetComponents());
  EXPECT_EQ(first.GetReferenceCount(), 2u);
  // Switching stores releases the first (count back to 1) and references the second.
  mesh.ResetComponents(second);
  EXPECT_EQ(first.GetReferenceCount(), 1u);
  EXPECT_EQ(second.GetReferenceCount(), 2u);
  EXPECT_TRUE(mesh.GetComponents() == second);
}
