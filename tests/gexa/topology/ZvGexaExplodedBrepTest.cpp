// Exploded B-reps, open faces of solids and copies of vertices and edges between stores.
#include <gtest/gtest.h>

#include "ZvGexaExplodedBrep.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::BuildCube;
using zvgexatest::Oriented;
using zvgexatest::P;

namespace {

// The fixture adds nothing to GexaTest.
class ZvGexaExplodedBrepTest : public zvgexatest::GexaTest {};

// The standard frame moved to the centre.
ZvCoordinateSystem Frame(const point& centre) {
  ZvCoordinateSystem frame;
  // EXPECT rather than ASSERT, since the helper returns a value.
  EXPECT_EQ(frame.SetStandardSystem(centre), ZV_OK);
  return frame;
}

// Walks the object's attribute chain and reports whether any attribute is the exploded marker.
bool HasExplodedMarker(const ZvGexaObject& object) {
  for (const ZvGexaAttribute* a = object.GetFirstAttribute(); a; a = a->GetNextAttribute())
    if (a->GetType() == kZvGexaAttrExploded) return true;
  return false;
}

TEST_F(ZvGexaExplodedBrepTest, AStoreWithoutFacesCannotBeExploded) {
  ZvGexaSolidComponents store;
  ZvStdAutoPtr<ZvGexaAbstractSolid> result;
  // With no faces, the call fails with the assertion code and leaves the result empty.
  EXPECT_EQ(MakeExplodedBrep(store, result), ZV_ASSERT_FAILURE);
  EXPECT_EQ(result.get(), nullptr);
}

TEST_F(ZvGexaExplodedBrepTest, OpenFacesMakeOneOpenBrepWithTheMarker) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store, 3), ZV_OK);  // faces 0, 1, 2: 0 and 2 share an edge
  ZvStdAutoPtr<ZvGexaAbstractSolid> result;
  // The three open faces come back as one open B-rep with one shell per face, even though faces 0
  // and 2 share an edge.
  ASSERT_EQ(MakeExplodedBrep(store, result), ZV_OK);
  ASSERT_EQ(result->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep& brep = static_cast<const ZvGexaBrep&>(*result.get());
  EXPECT_TRUE(brep.IsOpenShell());
  EXPECT_EQ(brep.GetOpenShells().size(), 3u);
  EXPECT_TRUE(HasExplodedMarker(brep));
  // The store holds 12 edges after exploding.
  EXPECT_EQ(store.GetNumberEdges(), 12u);
}

TEST_F(ZvGexaExplodedBrepTest, ALooplessSphereFaceBecomesASolidBesideTheOpenPlane) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store, 1), ZV_OK);
  ZvGexaSphere* sphere = new ZvGexaSphere;
  ASSERT_EQ(sphere->SetSphere(Frame(P(5, 5, 5)), 2), ZV_OK);
  uint32_t face = 0;
  // The sphere face has no loops (empty list), so it is taken as closed and becomes a solid of its
  // own.
  ASSERT_EQ(store.AddNewFace(sphere, true, false, ZvStdVector<uint32_t>(), 0, face), ZV_OK);
  // The result starts out holding a shell; MakeExplodedBrep replaces it, as the type check below
  // shows.
  ZvStdAutoPtr<ZvGexaAbstractSolid> result(new ZvGexaShell(store));
  ASSERT_EQ(MakeExplodedBrep(store, result), ZV_OK);
  ASSERT_EQ(result->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = static_cast<const ZvGexaNMTBrep&>(*result.get());
  // Member 0 is the sphere solid and member 1 the open B-rep of the cube face.
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  EXPECT_FALSE(nmt.GetBreps()[0]->IsOpenShell());
  EXPECT_EQ(nmt.GetBreps()[0]->GetClosedShells()[0].first->GetFaces()[0].first, face);
  EXPECT_TRUE(nmt.GetBreps()[1]->IsOpenShell());
  EXPECT_EQ(nmt.GetNMTShells().size(), 0u);
  EXPECT_TRUE(HasExplodedMarker(nmt));

  // Only closed faces: the empty open B-rep is dropped.
  ZvGexaSolidComponents spheres;
  for (int i = 0; i < 2; ++i) {
    ZvGexaSphere* s = new ZvGexaSphere;
    ASSERT_EQ(s->SetSphere(Frame(P(i, 0, 0)), 1), ZV_OK);
    ASSERT_EQ(spheres.AddNewFace(s, true, false, ZvStdVector<uint32_t>(), 0, face), ZV_OK);
  }
  // The result from the first call is replaced. With only closed faces there is one solid per
  // sphere, giving 2 members, and no open member.
  ASSERT_EQ(MakeExplodedBrep(spheres, result), ZV_OK);
  ASSERT_EQ(result->GetMajorType(), kZvGexaMajorNMTBrep);
  EXPECT_EQ(static_cast<const ZvGexaNMTBrep*>(result.get())->GetBreps().size(), 2u);
}

TEST_F(ZvGexaExplodedBrepTest, OpenFacesOfASolidCarryItsAttributes) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(BuildCube(store), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(store);
  // Face 5 is reversed, so its open B-rep below must carry sense false.
  ASSERT_EQ(shell->SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                      {5, false}}), true, true),
            ZV_OK);
  ZvGexaBrep solid(store);
  ASSERT_EQ(solid.Create(shell, true, false), ZV_OK);
  // The marker is attached to the solid, and each open face made from it must carry the marker
  // too.
  solid.AddAttribute(new ZvGexaExplodedProperty);
  ZvStdVector<ZvGexaBrep*> faces;
  // Gives one open B-rep per face of the solid, in face order.
  ASSERT_EQ(MakeOpenFaces(&solid, faces), ZV_OK);
  ASSERT_EQ(faces.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(faces[i]->IsOpenShell());
    EXPECT_EQ(faces[i]->GetOpenShells()[0]->GetFaces()[0].first, i);
    EXPECT_EQ(faces[i]->GetOpenShells()[0]->GetFaces()[0].second, i != 5);
    EXPECT_TRUE(HasExplodedMarker(*faces[i]));
    // MakeOpenFaces leaves each B-rep to the caller.
    delete faces[i];
  }
}

TEST_F(ZvGexaExplodedBrepTest, VerticesAndEdgesAreCopiedWithoutMerging) {
  ZvGexaSolidComponents source, target;
  uint32_t v = 0, e = 0;
  ASSERT_EQ(source.AddVertex(P(1, 1, 1), v), ZV_OK);
  // Two source vertices at the same point are both copied. Target 1 + source 3 = 4 vertices.
  ASSERT_EQ(source.AddVertex(P(1, 1, 1), v), ZV_OK);
  ASSERT_EQ(source.AddVertex(P(2, 1, 1), v), ZV_OK);
  ASSERT_EQ(source.AddStraightEdge(1, 2, 0.5, e), ZV_OK);
  ASSERT_EQ(target.AddVertex(P(0, 0, 0), v), ZV_OK);
  ZvStdMap<unsigned, unsigned> vertices, edges;
  ASSERT_EQ(AddVerticesAndEdges(target, source, vertices, edges), ZV_OK);
  EXPECT_EQ(target.GetNumberVertices(), 4u);
  EXPECT_EQ(vertices.size(), 3u);
  // The target already held one vertex, so source vertex i maps to target vertex i + 1: 1 → 2.
  EXPECT_EQ(vertices.find(1)->second, 2u);
  ASSERT_EQ(edges.size(), 1u);
  const ZvGexaSolidEdge& copied = target.GetEdge(edges.find(0)->second);
  // The edge from source vertex 1 to 2 maps to target vertex 2 to 3.
  EXPECT_EQ(copied.p_start_vertex, 2u);
  EXPECT_EQ(copied.p_end_vertex, 3u);
  EXPECT_EQ(copied.p_tolerance, 0.5);
  // The edge keeps its tolerance but gets its own curve object.
  EXPECT_NE(copied.p_curve, source.GetEdge(0).p_curve);
}

}  // namespace
