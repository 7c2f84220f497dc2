// Shells over a components store: face lists and their flags, copies, boxes and copy-on-write
// transforms, and the owning guard over lists of shells.
#include <gtest/gtest.h>

#include <vector>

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
  // Faces 0 and 2 are the same pair the sorter tests treat as an open strip, so the shell is
  // manifold but not closed.
  ASSERT_EQ(shell.SetFaces(Oriented({{0, true}, {2, true}})), ZV_OK);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_FALSE(shell.IsClosed());
  // Faces 0 (bottom) and 1 (top) share nothing: refused, the shell keeps its list and flags.
  EXPECT_EQ(shell.SetFaces(Oriented({{0, true}, {1, true}})), kZvShellNotConnected);
  EXPECT_EQ(shell.CountFaces(), 2u);
  // An empty list is refused with ZV_FAIL, and the two faces set earlier stay.
  EXPECT_EQ(shell.SetFaces(Oriented({})), ZV_FAIL);
  EXPECT_EQ(shell.CountFaces(), 2u);
  // AddFace keeps a face that touches nothing, with the old flags.
  ASSERT_EQ(shell.SetFaces(Oriented({{0, true}})), ZV_OK);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_EQ(shell.AddFace(1, true), kZvShellNotConnected);
  EXPECT_EQ(shell.CountFaces(), 2u);
  // The unconnected face is appended at the end of the list.
  EXPECT_EQ(shell.GetFaces()[1].first, 1u);
  EXPECT_TRUE(shell.IsManifold());
  EXPECT_FALSE(shell.IsClosed());

  ZvGexaShell closed(cube);
  // In this order each face connects to the faces already added, so every call gives ZV_OK, and
  // the sixth face closes the shell.
  for (unsigned f : {0, 2, 1, 3, 4, 5}) EXPECT_EQ(closed.AddFace(f, true), ZV_OK);
  EXPECT_TRUE(closed.IsManifold());
  EXPECT_TRUE(closed.IsClosed());
  // Flags given are taken as they are.
  ASSERT_EQ(closed.SetFaces(Oriented({{0, true}, {1, true}}), false, true), ZV_OK);
  EXPECT_FALSE(closed.IsManifold());
  EXPECT_TRUE(closed.IsClosed());
}

// Parts that touch only at a vertex form one shell that is not manifold there, closed when each
// part is; parts that share nothing stay refused.
TEST_F(ZvGexaShellTest, PartsMeetingAtAVertexMakeOneNonManifoldShell) {
  // Two tetrahedra on vertices 0-3 and 3-6 share vertex 3; a third on 7-10 stands apart.
  const auto tetrahedron = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Each triangle is listed so that it faces outward. For a=0, b=1, c=2, the triangle {a, c, b}
    // runs (0,0,0), (0,1,0), (1,0,0), whose normal is -z.
    return std::vector<std::vector<uint32_t>>{{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}};
  };
  ZvGexaSolidComponents store;
  // Vertex 3, the point (0,0,1), is the only point the first two tetrahedra share. Vertices 7 to
  // 10 lie at x of 5 or more, apart from both.
  const point corners[] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 2),
                           P(0, 1, 2), P(0, 0, 3), P(5, 0, 0), P(6, 0, 0), P(5, 1, 0),
                           P(5, 0, 1)};
  for (const point& corner : corners) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(corner, index), ZV_OK);
  }
  std::vector<unsigned> faces;
  // Positions 0-3 of faces hold the first tetrahedron's triangles, 4-7 the second's and 8-11 the
  // third's; the lambda below maps positions to face indices, all forward.
  for (const auto& part : {tetrahedron(0, 1, 2, 3), tetrahedron(3, 4, 5, 6),
                           tetrahedron(7, 8, 9, 10)})
    for (const auto& polygon : part) {
      uint32_t face = 0;
      ASSERT_EQ(zvgexatest::AddPolygonFace(store, {polygon[0], polygon[1], polygon[2]}, face),
                ZV_OK);
      faces.push_back(face);
    }
  const auto list = [&faces](std::initializer_list<unsigned> positions) {
    ZvGexaOrientedFaces oriented;
    for (unsigned k : positions) oriented.push_back(ZvStdPair<unsigned, bool>(faces[k], true));
    EXPECT_EQ(oriented.IsOkay(), ZV_OK);
    return oriented;
  };
  // The accepted cases all meet at vertex 3: face 1 (0,1,3) and face 5 (3,4,6) each contain it.
  // Every case that includes a face from 8 to 11 is refused.
  const struct {
    const char* name;
    ZvGexaOrientedFaces faces;
    ZvResultCode code;
    bool closed;
  } cases[] = {
      {"two closed parts at a vertex", list({0, 1, 2, 3, 4, 5, 6, 7}), ZV_OK, true},
      {"one closed part and one face at a vertex", list({0, 1, 2, 3, 5}), ZV_OK, false},
      {"two faces at a vertex", list({1, 5}), ZV_OK, false},
      {"parts apart", list({0, 1, 2, 3, 8, 9, 10, 11}), kZvShellNotConnected, false},
      {"a part at a vertex and one apart", list({1, 5, 8}), kZvShellNotConnected, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaShell shell(store);
    // Each case starts from the first tetrahedron as a closed manifold shell, so a refusal can be
    // seen to keep it.
    ASSERT_EQ(shell.SetFaces(list({0, 1, 2, 3})), ZV_OK);
    ASSERT_TRUE(shell.IsManifold());
    ASSERT_TRUE(shell.IsClosed());
    ASSERT_EQ(shell.SetFaces(c.faces), c.code);
    if (c.code != ZV_OK) {
      // Refused: the shell keeps its faces and flags.
      EXPECT_EQ(shell.CountFaces(), 4u);
      EXPECT_TRUE(shell.IsManifold());
      continue;
    }
    EXPECT_EQ(shell.CountFaces(), c.faces.size());
    // Every accepted case joins at vertex 3, so none of them is manifold.
    EXPECT_FALSE(shell.IsManifold());
    EXPECT_EQ(shell.IsClosed(), c.closed);
  }
  // Face by face: the second part joins at the vertex.
  ZvGexaShell grown(store);
  // Added one by one, each face touches an earlier one, so all eight calls succeed.
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(grown.AddFace(faces[k], true), ZV_OK) << k;
  EXPECT_FALSE(grown.IsManifold());
  EXPECT_TRUE(grown.IsClosed());
}

TEST_F(ZvGexaShellTest, CopiesShareTheStoreAndOutliveTheirSource) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell* source = new ZvGexaShell(cube);
  // Face 0 appears twice with opposite senses, and all three entries are kept, as the count of 3
  // below shows.
  ASSERT_EQ(source->SetFaces(Oriented({{0, true}, {2, false}, {0, false}})), ZV_OK);
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(source->MakeCopy(copy), ZV_OK);
  ASSERT_EQ(copy->GetMajorType(), kZvGexaMajorShell);
  ZvGexaShell* shell = static_cast<ZvGexaShell*>(copy);
  // The copy refers to the same store as its source.
  EXPECT_TRUE(shell->GetComponents() == source->GetComponents());
  EXPECT_EQ(shell->IsManifold(), source->IsManifold());
  EXPECT_EQ(shell->IsClosed(), source->IsClosed());
  // The copy keeps its faces after its source is deleted.
  delete source;
  ASSERT_EQ(shell->CountFaces(), 3u);
  EXPECT_EQ(shell->GetFaces()[2].first, 0u);
  EXPECT_FALSE(shell->GetFaces()[2].second);
  // Two references: the cube's own handle and the copy's.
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
  // Moving one shell gives it a store of its own to transform, so kept still sees the original
  // geometry.
  ASSERT_EQ(moved.Transform(zvgexatest::Translation(stack(), 0, 0, 10)), ZV_OK);
  EXPECT_TRUE(moved.GetComponents() != kept.GetComponents());
  // Corner 7, (1,1,1), moved up by 10 becomes (1,1,11).
  EXPECT_TRUE(Near(moved.GetComponents().GetVertex(7), P(1, 1, 11)));
  EXPECT_TRUE(Near(kept.GetComponents().GetVertex(7), P(1, 1, 1)));
  minmaxbox a, b;
  ASSERT_EQ(moved.GetMinMaxBox(a), ZV_OK);
  ASSERT_EQ(kept.GetMinMaxBox(b), ZV_OK);
  // The two boxes differ by the translation of 10 in z and not in x.
  EXPECT_NEAR(a.zmin - b.zmin, 10, 1e-9);
  EXPECT_NEAR(a.xmax, b.xmax, 1e-9);
}

TEST_F(ZvGexaShellTest, BoxesShellListsAndStoreHandles) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvGexaShell empty(cube);
  minmaxbox box;
  // The value 5 is there to show that an empty shell overwrites the box with zeros.
  box.xmin = 5;
  ASSERT_EQ(empty.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.zmax, 0);
  ZvGexaShell whole(cube);
  ASSERT_EQ(whole.SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                                     {5, true}})),
            ZV_OK);
  ASSERT_EQ(whole.GetMinMaxBox(box), ZV_OK);
  // The box may be a little larger than the cube, but by less than 0.1.
  EXPECT_LE(box.xmin, 0);
  EXPECT_GE(box.zmax, 1);
  EXPECT_GT(box.xmin, -0.1);

  ZvStdVector<const ZvGexaShell*> shells;
  // GetShells appends the shell itself after whatever the list already holds.
  ASSERT_EQ(empty.GetShells(shells), ZV_OK);
  ASSERT_EQ(whole.GetShells(shells), ZV_OK);
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[1], &whole);

  // Resetting to its own store keeps the count at 3: the cube, empty and whole.
  whole.ResetComponents(whole.GetComponents());
  EXPECT_EQ(cube.GetReferenceCount(), 3u);
  ZvGexaSolidComponents other;
  whole.ResetComponents(other);
  // Once whole has moved to other, only the cube itself and empty still hold the cube's body.
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  EXPECT_TRUE(whole.GetComponents() == other);
}

TEST_F(ZvGexaShellTest, TheArmedGuardDeletesItsShellsAndTheReleasedOneDoesNot) {
  ZvGexaSolidComponents cube;
  ZvStdVector<ZvStdPair<ZvGexaShell*, bool>> list;
  // kept holds a reference from here on, so the count is the cube plus kept plus the two shells
  // the guard's list gets: 4.
  ZvGexaShell* kept = new ZvGexaShell(cube);
  {
    ZvShieldVectorShellAndFlag guard(list);
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(new ZvGexaShell(cube), true));
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(new ZvGexaShell(cube), false));
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    EXPECT_EQ(cube.GetReferenceCount(), 4u);
  }
  // Leaving the scope, the armed guard deleted both shells in its list, which drops the count back
  // to 2.
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  {
    ZvShieldVectorShellAndFlag guard(list);
    // The list still holds pointers to the two deleted shells, so it is cleared before it is
    // reused.
    list.clear();
    list.push_back(ZvStdPair<ZvGexaShell*, bool>(kept, true));
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    // Once released, the guard leaves kept alive, and the test deletes it itself.
    guard.Release();
  }
  EXPECT_EQ(cube.GetReferenceCount(), 2u);
  delete kept;
}

}  // namespace
