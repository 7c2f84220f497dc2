// Shells over a components store: face lists and their flags, copies, boxes and copy-on-write
// transforms, and the owning guard over lists of shells.
#include <gtest/gtest.h>

#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaShell.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::BuildCube;
using zvgexatest::Near;
using zvgexatest::Oriented;
using zvgexatest::P;

namespace {

class ZvGexaShellTest : public zvgexatest::GexaTest {};

TEST_F(ZvGexaShellTest, SetFacesComputesTheFlagsAndRefusesUnconnectedFaces) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell shell(cube);
  ASSERT_EQ(shell.SetFaces(Oriented({{0, true}, {2, true}})), ZV_OK);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_FALSE(shell.IsClosed());
  // Faces 0 (bottom) and 1 (top) share nothing: refused, the shell keeps its list and flags.
  EXPECT_EQ(shell.SetFaces(Oriented({{0, true}, {1, true}})), kZvShellNotConnected);
  EXPECT_EQ(shell.CountFaces(), 2u);
  EXPECT_EQ(shell.SetFaces(Oriented({})), ZV_FAIL);
  EXPECT_EQ(shell.CountFaces(), 2u);
  // AddFace keeps a face that touches nothing, with the old flags.
  ASSERT_EQ(shell.SetFaces(Oriented({{0, true}})), ZV_OK);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_EQ(shell.AddFace(1, true), kZvShellNotConnected);
  EXPECT_EQ(shell.CountFaces(), 2u);
  EXPECT_EQ(shell.GetFaces()[1].first, 1u);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_FALSE(shell.IsClosed());

  ZvGexaShell closed(cube);
  for (unsigned f : {0, 2, 1, 3, 4, 5}) EXPECT_EQ(closed.AddFace(f, true), ZV_OK);
  EXPECT_TRUE(closed.IsManifold());
  EXPECT_TRUE(closed.IsClosed());
  // Flags given are taken as they are.
  ASSERT_EQ(closed.SetFaces(Oriented({{0, true}, {1, true}}), false, true), ZV_OK);
  EXPECT_FALSE(closed.IsManifold());
  EXPECT_TRUE(closed.IsClosed());
}

TEST_F(ZvGexaShellTest, CopiesShareTheStoreAndOutliveTheirSource) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell* source = new ZvGexaShell(cube);
  ASSERT_EQ(source->SetFaces(Oriented({{0, true}, {2, false}, {0, false}})), ZV_OK);
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(source->MakeCopy(copy), ZV_OK);
  ASSERT_EQ(copy->GetMajorType(), kZvGexaMajorShell);
  ZvGexaShell* shell = static_cast<ZvGexaShell*>(copy);
  EXPECT_TRUE(shell->GetComponents() == source->GetComponents());
  EXPECT_EQ(shell->IsManifold(), source->IsManifold());
  EXPECT_EQ(shell->IsClosed(), source->IsClosed());
  delete source;
  ASSERT_EQ(shell->CountFaces(), 3u);
  EXPECT_EQ(shell->GetFaces()[2].first, 0u);
  EXPECT_FALSE(shell->GetFaces()[2].second);
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  delete shell;
  EXPECT_EQ(cube.GetReferenceCount(), 1u);
}

TEST_F(ZvGexaShellTest, TransformMovesAPrivateCopyOfTheStore) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell moved(cube), kept(cube);
  ASSERT_EQ(moved.SetFaces(Oriented({{0, true}})), ZV_OK);
  ASSERT_EQ(kept.SetFaces(Oriented({{0, true}})), ZV_OK);
  ZvGexaStack stack;
  ASSERT_EQ(moved.Transform(zvgexatest::Translation(stack(), 0, 0, 10)), ZV_OK);
  EXPECT_TRUE(moved.GetComponents() != kept.GetComponents());
  EXPECT_TRUE(Near(moved.GetComponents().GetVertex(7), P(1, 1, 11)));
  EXPECT_TRUE(Near(kept.GetComponents().GetVertex(7), P(1, 1, 1)));
  minmaxbox a, b;
  ASSERT_EQ(moved.GetMinMaxBox(a), ZV_OK);
  ASSERT_EQ(kept.GetMinMaxBox(b), ZV_OK);
  EXPECT_NEAR(a.zmin - b.zmin, 10, 1e-9);
  EXPECT_NEAR(a.xmax, b.xmax, 1e-9);
}

TEST_F(ZvGexaShellTest, BoxesShellListsAndStoreHandles) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell empty(cube);
  minmaxbox box;
  box.xmin = 5;
  ASSERT_EQ(empty.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.zmax, 0);
  ZvGexaShell whole(cube);
  ASSERT_EQ(whole.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                     {5, true}})),
            ZV_OK);
  ASSERT_EQ(whole.GetMinMaxBox(box), ZV_OK);
  EXPECT_LE(box.xmin, 0);
  EXPECT_GE(box.zmax, 1);
  EXPECT_GT(box.xmin, -0.1);

  ZvStdVector<const ZvGexaShell*> shells;
  ASSERT_EQ(empty.GetShells(shells), ZV_OK);
  ASSERT_EQ(whole.GetShells(shells), ZV_OK);
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[1], &whole);

  whole.ResetComponents(whole.GetComponents());
  EXPECT_EQ(cube.GetReferenceCount(), 3u);
  ZvGexaSolidComponents other;
  whole.ResetComponents(other);
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  EXPECT_TRUE(whole.GetComponents() == other);
}

TEST_F(ZvGexaShellTest, TheArmedGuardDeletesItsShellsAndTheReleasedOneDoesNot) {
  ZvGexaSolidComponents cube;
  ZvStdVector<ZvStdPair<ZvGexaShell*, bool>> list;
  ZvGexaShell* kept = new ZvGexaShell(cube);
  {
    ZvShieldVectorShellAndFlag guard(list);
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(new ZvGexaShell(cube), true));
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(new ZvGexaShell(cube), false));
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    EXPECT_EQ(cube.GetReferenceCount(), 4u);
  }
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  {
    ZvShieldVectorShellAndFlag guard(list);
    list.clear();
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(kept, true));
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    guard.Release();
  }
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  delete kept;
}

}  // namespace
