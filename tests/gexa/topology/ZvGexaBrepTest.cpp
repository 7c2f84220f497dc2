// B-reps and non-manifold B-reps: which shells they accept, copies, transforms that leave other
// views alone, and the splitting of non-manifold shells into open faces.
#include <gtest/gtest.h>

#include "ZvGexaBrep.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::AddPolygonFace;
using zvgexatest::BuildCube;
using zvgexatest::CubeCorner;
using zvgexatest::Near;
using zvgexatest::Oriented;
using zvgexatest::P;

namespace {

class ZvGexaBrepTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    zvgexatest::GexaTest::SetUp();
    ASSERT_EQ(BuildCube(cube), ZV_OK);
  }
  // A new shell over the cube's store with the given faces.
  ZvGexaShell* Shell(std::initializer_list<std::pair<unsigned, bool>> faces) {
    ZvGexaShell* shell = new ZvGexaShell(cube);
    EXPECT_EQ(shell->SetFaces(Oriented(faces)), ZV_OK);
    return shell;
  }
  ZvGexaShell* Closed() {
    return Shell({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}});
  }
  ZvGexaShell* Open() { return Shell({{0, true}, {2, true}}); }

  ZvGexaSolidComponents cube;
};

TEST_F(ZvGexaBrepTest, SolidsTakeClosedManifoldShellsOnly) {
  ZvGexaBrep brep(cube);
  // A handed-over open shell is refused and deleted (the sanitizer build sees a leak otherwise).
  EXPECT_EQ(brep.Create(Open(), true, false), kZvShellNotClosed);
  // Every edge still borders two faces, but face 5 is reversed, so it runs its edges the same way
  // as its neighbours. The result is the manifold error rather than the closedness one.
  ZvGexaShell* flipped = Shell({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}});
  EXPECT_EQ(brep.Create(flipped, true, false), kZvShellNotManifold);
  // The first closed shell given to Create is the outer shell, which IsOuterShellFirst then
  // reports.
  ASSERT_EQ(brep.Create(Closed(), true, false), ZV_OK);
  EXPECT_TRUE(brep.IsOuterShellFirst());
  // A second outer shell stays with the caller.
  ZvGexaShell* second = Closed();
  // Create fails once a closed shell is stored, so `second` stays with the caller and can be added
  // as a void below.
  EXPECT_EQ(brep.Create(second, false, false), ZV_FAIL);
  EXPECT_EQ(brep.AddVoidShell(second, false, false), ZV_OK);
  // The same shell pointer is accepted twice. The count becomes three closed shells and 3 × 6 = 18
  // faces.
  EXPECT_EQ(brep.AddVoidShell(second, true, true), ZV_OK);
  EXPECT_EQ(brep.GetClosedShells().size(), 3u);
  EXPECT_EQ(brep.CountFaces(), 18u);
  // Open shells are refused once closed shells are stored.
  ZvGexaShell* open = Open();
  // The open shell is refused, so it is still the caller's to delete.
  EXPECT_EQ(brep.AddOpenShell(open, true), ZV_FAIL);
  delete open;

  ZvGexaBrep voids(cube);
  // A closed shell added with AddClosedShell rather than Create does not mark the first shell as
  // outer.
  ASSERT_EQ(voids.AddClosedShell(Closed(), true, false), ZV_OK);
  EXPECT_FALSE(voids.IsOuterShellFirst());
}

TEST_F(ZvGexaBrepTest, OpenBodiesTakeOpenManifoldShellsAndSplitNonManifoldOnes) {
  ZvGexaBrep brep(cube);
  // The refused closed shell still leaves the B-rep marked as an open body.
  EXPECT_EQ(brep.AddOpenShell(Closed(), false), kZvShellNotOpen);
  EXPECT_TRUE(brep.IsOpenShell());
  ASSERT_EQ(brep.AddOpenShell(Open(), false), ZV_OK);
  // Face 1 goes in as its own shell. That makes two open shells and 2 + 1 = 3 faces.
  ASSERT_EQ(brep.AddOpenFace(1, false), ZV_OK);
  EXPECT_EQ(brep.GetOpenShells().size(), 2u);
  EXPECT_EQ(brep.CountFaces(), 3u);

  ZvGexaBrep empty(cube);
  // An empty list of shells is accepted and gives an open body with no faces.
  ASSERT_EQ(empty.CreateOpenShell(ZvStdVector<ZvGexaShell*>(), false), ZV_OK);
  EXPECT_TRUE(empty.IsOpenShell());
  EXPECT_EQ(empty.CountFaces(), 0u);

  // Three faces on one edge: not manifold, split into three one-face shells.
  ZvGexaSolidComponents fan;
  uint32_t v = 0, f = 0;
  // The vertices are (i, i², 0) for i = 0..4: five distinct points in the plane z = 0.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(fan.AddVertex(P(i, i * i, 0), v), ZV_OK);
  // Each of the three triangles uses vertices 0 and 1, so three faces meet on that edge.
  ASSERT_EQ(AddPolygonFace(fan, {0, 1, 2}, f), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {1, 0, 3}, f), ZV_OK);
  ASSERT_EQ(AddPolygonFace(fan, {0, 1, 4}, f), ZV_OK);
  ZvGexaShell* nonManifold = new ZvGexaShell(fan);
  ASSERT_EQ(nonManifold->SetFaces(Oriented({{0, true}, {1, true}, {2, true}})), ZV_OK);
  ASSERT_FALSE(nonManifold->IsManifold());
  ZvStdVector<ZvGexaShell*> shells;
  shells.push_back(nonManifold);
  ASSERT_EQ(shells.IsOkay(), ZV_OK);
  ZvGexaBrep split(fan);
  // CreateOpenShell splits the non-manifold shell into one shell per face. The loop below checks
  // that shell i holds face i, in order.
  ASSERT_EQ(split.CreateOpenShell(shells, false), ZV_OK);
  ASSERT_EQ(split.GetOpenShells().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(split.GetOpenShells()[i]->CountFaces(), 1u);
    EXPECT_EQ(split.GetOpenShells()[i]->GetFaces()[0].first, i);
  }
}

TEST_F(ZvGexaBrepTest, CopiesShareTheStoreAndKeepSensesAndOuterFirst) {
  ZvGexaBrep fresh(cube);
  ZvGexaBrep* copy = nullptr;
  // A B-rep with no shells cannot be copied.
  EXPECT_EQ(fresh.MakeCopy(copy), ZV_FAIL);

  ZvGexaBrep brep(cube);
  ASSERT_EQ(brep.Create(Closed(), true, false), ZV_OK);
  ASSERT_EQ(brep.AddVoidShell(Closed(), false, false), ZV_OK);
  // The void senses are false then true. The copy must keep the order true, false, true, starting
  // with the outer shell.
  ASSERT_EQ(brep.AddVoidShell(Closed(), true, false), ZV_OK);
  ASSERT_EQ(brep.MakeCopy(copy), ZV_OK);
  ASSERT_EQ(copy->GetClosedShells().size(), 3u);
  EXPECT_TRUE(copy->IsOuterShellFirst());
  // The copy refers to the same components store as the original.
  EXPECT_TRUE(copy->GetComponents() == brep.GetComponents());
  const bool senses[] = {true, false, true};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->GetClosedShells()[i].second, senses[i]);
    // The copy's shells are new objects, not the original's pointers.
    EXPECT_NE(copy->GetClosedShells()[i].first, brep.GetClosedShells()[i].first);
  }
  // MakeCopy hands the new B-rep to the caller.
  delete copy;
}

TEST_F(ZvGexaBrepTest, ATransformedBrepMovesAndTheOtherOnTheStoreKeepsItsVertices) {
  // Both B-reps start on the one cube store.
  ZvGexaBrep moved(cube), kept(cube);
  ASSERT_EQ(moved.Create(Closed(), true, false), ZV_OK);
  ASSERT_EQ(kept.Create(Closed(), true, false), ZV_OK);
  ZvGexaStack stack;
  // Translation builds the transform on the stack's object; here it moves 3 along x.
  ASSERT_EQ(moved.Transform(zvgexatest::Translation(stack(), 3, 0, 0)), ZV_OK);
  // After the transform the moved B-rep has its own store, and its shells follow that store.
  EXPECT_TRUE(moved.GetClosedShells()[0].first->GetComponents() == moved.GetComponents());
  EXPECT_TRUE(moved.GetComponents() != kept.GetComponents());
  for (uint32_t i = 0; i < 8; ++i) {
    point c = CubeCorner(i);
    EXPECT_TRUE(Near(moved.GetComponents().GetVertex(i), P(c.x + 3, c.y, c.z)));
    // The other B-rep on the original store keeps the cube's corners unmoved.
    EXPECT_TRUE(Near(kept.GetComponents().GetVertex(i), c));
  }
  minmaxbox box;
  ASSERT_EQ(moved.GetMinMaxBox(box), ZV_OK);
  // The cube's lowest x is 0 (vertex 0 sits at the origin, see below), so the box starts at 0 + 3.
  EXPECT_NEAR(box.xmin, 3, 0.01);
}

TEST_F(ZvGexaBrepTest, NonManifoldBrepsTurnManifoldShellsIntoMembers) {
  ZvGexaNMTBrep nmt(cube);
  // A closed manifold shell becomes a member B-rep holding it with sense false. It is not taken as
  // an outer shell.
  ASSERT_EQ(nmt.AddShell(Closed(), false, false), ZV_OK);
  // An open manifold shell becomes a second member, an open body.
  ASSERT_EQ(nmt.AddShell(Open(), true, false), ZV_OK);
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  const ZvGexaBrep& solid = *nmt.GetBreps()[0];
  ASSERT_EQ(solid.GetClosedShells().size(), 1u);
  EXPECT_FALSE(solid.GetClosedShells()[0].second);
  EXPECT_FALSE(solid.IsOuterShellFirst());
  EXPECT_TRUE(nmt.GetBreps()[1]->IsOpenShell());

  // Faces 0 and 2 share an edge; with face 2 reversed, both run it the same way, so the shell is
  // not manifold.
  ZvGexaShell* nonManifold = Shell({{0, true}, {2, false}});
  ASSERT_FALSE(nonManifold->IsManifold());
  // The non-manifold shell is stored among the NMT shells, not turned into a member.
  ASSERT_EQ(nmt.AddShell(nonManifold, true, false), ZV_OK);
  EXPECT_EQ(nmt.GetNMTShells().size(), 1u);
  // The face count is 6 from the closed shell, 2 from the open one and 2 from the non-manifold
  // one.
  EXPECT_EQ(nmt.CountFaces(), 6u + 2u + 2u);
  ZvStdVector<const ZvGexaShell*> shells;
  ASSERT_EQ(nmt.GetShells(shells), ZV_OK);
  // GetShells gathers one shell from each member plus the NMT shell: three in all.
  EXPECT_EQ(shells.size(), 3u);

  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(nmt.MakeCopy(copy), ZV_OK);
  // The major type confirms the copy is a ZvGexaNMTBrep before the cast below.
  ASSERT_EQ(copy->GetMajorType(), kZvGexaMajorNMTBrep);
  EXPECT_EQ(static_cast<ZvGexaNMTBrep*>(copy)->CountFaces(), 10u);
  ZvGexaStack stack;
  ASSERT_EQ(copy->Transform(zvgexatest::Translation(stack(), 0, 1, 0)), ZV_OK);
  // Translating the copy by 1 in y leaves the original store's vertex 0 at the origin.
  EXPECT_TRUE(Near(nmt.GetComponents().GetVertex(0), P(0, 0, 0)));
  ZvGexaNMTBrep* moved = static_cast<ZvGexaNMTBrep*>(copy);
  // The copy's members follow its moved store as well.
  EXPECT_TRUE(moved->GetBreps()[1]->GetOpenShells()[0]->GetComponents() == moved->GetComponents());
  EXPECT_TRUE(Near(moved->GetComponents().GetVertex(0), P(0, 1, 0)));
  delete copy;
}

}  // namespace
