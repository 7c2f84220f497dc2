// Sorting shells into classes and into one body.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaShellSorter.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvShieldVector.h"

using zvgexatest::BuildCube;
using zvgexatest::Oriented;

namespace {

// The fixture builds the unit cube store once per test, and every shell made by Shells refers to
// that one store.
class ZvGexaShellSorterTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    zvgexatest::GexaTest::SetUp();
    ASSERT_EQ(BuildCube(cube), ZV_OK);
  }
  // 'c' a closed manifold shell (the cube), 'o' an open one, 'n' a non-manifold one.
  ZvStdVector<ZvGexaShell*> Shells(const std::string& kinds) {
    ZvStdVector<ZvGexaShell*> shells;
    for (char kind : kinds) {
      // Each shell is allocated here and belongs to the caller. The tests delete the shells
      // themselves, hand them to a guard, or hand them to SortShellsIntoSolid.
      ZvGexaShell* shell = new ZvGexaShell(cube);
      // 'c' uses all six faces forward and 'o' uses faces 0 and 2, which join as an open strip.
      // Any other letter takes face 2 reversed, a pair the tests below expect to be non-manifold.
      if (kind == 'c')
        shell->SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));
      else if (kind == 'o')
        shell->SetFaces(Oriented({{0, true}, {2, true}}));
      else
        shell->SetFaces(Oriented({{0, true}, {2, false}}));
      shells.push_back(shell);
    }
    // A failed push is reported as a test failure here, but the list is returned anyway.
    EXPECT_EQ(shells.IsOkay(), ZV_OK);
    return shells;
  }

  ZvGexaSolidComponents cube;
};

TEST_F(ZvGexaShellSorterTest, ClassesAreAppendedAfterWhatTheListsHold) {
  ZvStdVector<ZvGexaShell*> shells = Shells("cnoc");
  ZvStdVector<ZvGexaShell*> closed, open;
  ZvGexaShellsAndSenses nonManifold;
  // The null placeholder shows that the sorter appends to the lists and does not clear them:
  // open[0] must still be it, and the open shell must land at open[1].
  open.push_back(nullptr);
  // With "cnoc", shells 0 and 3 are closed, shell 1 is non-manifold and shell 2 is open.
  ASSERT_EQ(SortShellsIntoClasses(shells, closed, open, nonManifold), ZV_OK);
  EXPECT_EQ(closed.size(), 2u);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1], shells[2]);
  ASSERT_EQ(nonManifold.size(), 1u);
  EXPECT_EQ(nonManifold[0].first, shells[1]);
  EXPECT_TRUE(nonManifold[0].second);
  // The sorter only copies pointers into the three lists, so the test still owns and deletes every
  // shell.
  for (uint32_t i = 0; i < shells.size(); ++i) delete shells[i];
}

TEST_F(ZvGexaShellSorterTest, TheShellsDecideTheBody) {
  struct Case {
    const char* kinds;
    ZvGexaObjectMajorType type;
    uint32_t members;  // closed shells of the B-rep, or member B-reps of the NMT B-rep
    uint32_t nmtShells;
  } cases[] = {
      {"c", kZvGexaMajorBrep, 1, 0},    {"ooo", kZvGexaMajorBrep, 3, 0},
      {"co", kZvGexaMajorNMTBrep, 2, 0}, {"cc", kZvGexaMajorNMTBrep, 2, 0},
      {"n", kZvGexaMajorNMTBrep, 0, 1},  {"onc", kZvGexaMajorNMTBrep, 2, 1},
  };
  // Some cases traced: "ooo" gives one B-rep holding three open shells; "co" gives an NMT B-rep
  // with two member B-reps; "n" alone gives an NMT B-rep with no member B-reps and one NMT shell.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    ZvStdVector<ZvGexaShell*> shells = Shells(c.kinds);
    ZvStdAutoPtr<ZvGexaAbstractSolid> solid;
    ASSERT_EQ(SortShellsIntoSolid(cube, shells, solid), ZV_OK);
    ASSERT_EQ(solid->GetMajorType(), c.type);
    if (c.type == kZvGexaMajorBrep) {
      const ZvGexaBrep& brep = static_cast<const ZvGexaBrep&>(*solid.get());
      if (brep.IsOpenShell()) {
        EXPECT_EQ(brep.GetOpenShells().size(), c.members);
      } else {
        EXPECT_EQ(brep.GetClosedShells().size(), c.members);
        EXPECT_TRUE(brep.GetClosedShells()[0].second);
        EXPECT_TRUE(brep.IsOuterShellFirst());
      }
    } else {
      const ZvGexaNMTBrep& nmt = static_cast<const ZvGexaNMTBrep&>(*solid.get());
      EXPECT_EQ(nmt.GetBreps().size(), c.members);
      EXPECT_EQ(nmt.GetNMTShells().size(), c.nmtShells);
      // Closed members first.
      if (c.members == 2 && c.kinds[0] != 'c') {
        EXPECT_FALSE(nmt.GetBreps()[0]->IsOpenShell());
      }
    }
    // Every shell of the list was consumed; the body holds the only other references.
    EXPECT_EQ(cube.GetReferenceCount(), 2u + c.members + c.nmtShells +
                                            (c.type == kZvGexaMajorNMTBrep ? c.members : 0));
  }
}

TEST_F(ZvGexaShellSorterTest, FailuresLeaveTheHolderAndConsumeTheShells) {
  // The holder starts with a shell, so the test can see that a failure leaves this very object in
  // place.
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(new ZvGexaShell(cube));
  ZvGexaAbstractSolid* before = solid.get();
  ZvStdVector<ZvGexaShell*> none;
  // An empty list is refused with ZV_FAIL, and the holder is not touched.
  EXPECT_EQ(SortShellsIntoSolid(cube, none, solid), ZV_FAIL);
  EXPECT_EQ(solid.get(), before);
  // Each kind of allocation failing in turn while the shells are sorted (they are made first).
  for (const zvgexatest::Injector& injector : zvgexatest::Injectors()) {
    // n grows by one each pass until the sort returns ZV_OK, so for each injector every point
    // where it can fail is reached in turn.
    for (uint32_t n = 1;; ++n) {
      // The shells are made again each pass because the sort consumes them even when it fails.
      // They are made before injection starts, so their own allocations are never failed.
      ZvStdVector<ZvGexaShell*> shells = Shells("conc");
      injector.failAfter(n);
      ZvResultCode rc = SortShellsIntoSolid(cube, shells, solid);
      // Injection stops before the asserts, so the test's own allocations cannot fail.
      zvgexatest::StopInjecting();
      if (rc == ZV_OK) break;
      ASSERT_EQ(rc, ZV_OUT_OF_MEMORY) << injector.name << " " << n;
      ASSERT_EQ(solid.get(), before);
    }
    EXPECT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
    // A fresh shell goes into the holder, so the next injector also starts from a holder that must
    // survive its failures.
    solid.reset(new ZvGexaShell(cube));
    before = solid.get();
  }
}

TEST_F(ZvGexaShellSorterTest, FacesAreSortedIntoConnectedShells) {
  struct Case {
    const char* name;
    ZvGexaOrientedFaces faces;
    // Per shell: its faces and senses, manifold, closed.
    std::vector<std::tuple<std::vector<std::pair<unsigned, bool>>, bool, bool>> shells;
  };
  std::vector<Case> cases;
  // The faces are given in reverse order but come out sorted by index, 0 to 5.
  cases.push_back({"closed box", Oriented({{5, true}, {4, true}, {3, true}, {2, true}, {1, true},
                                           {0, true}}),
                   {{{{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}}, true, true}}});
  cases.push_back({"reversed face", Oriented({{0, true}, {1, true}, {2, true}, {3, true},
                                              {4, true}, {5, false}}),
                   {{{{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}}, false,
                     false}}});
  // Face 2 is listed twice with opposite senses. The result keeps it once, with sense true, as in
  // its last entry.
  cases.push_back({"listed twice", Oriented({{2, false}, {0, true}, {2, true}}),
                   {{{{0, true}, {2, true}}, true, false}}});
  cases.push_back({"inputs 5, 3, 0", Oriented({{5, true}, {3, true}, {0, true}}),
                   {{{{0, true}, {3, true}, {5, true}}, true, false}}});
  // Faces 1 and 0 share nothing, so they give two shells, with face 0's shell first.
  cases.push_back({"two apart", Oriented({{1, true}, {0, true}}),
                   {{{{0, true}}, true, false}, {{{1, true}}, true, false}}});
  // An empty face list succeeds and gives no shells.
  cases.push_back({"empty", Oriented({}), {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case holds a copy of the oriented list, and that copy may have failed to allocate.
    ASSERT_EQ(c.faces.IsOkay(), ZV_OK);  // copied into the case
    ZvStdVector<ZvGexaShell*> shells;
    ASSERT_EQ(SortFacesIntoShells(cube, c.faces, shells), ZV_OK);
    // The guard deletes the shells when this iteration ends, including when an ASSERT leaves it
    // early.
    ZvShieldVector<ZvGexaShell> guard(shells);
    ASSERT_EQ(shells.size(), c.shells.size());
    for (uint32_t i = 0; i < shells.size(); ++i) {
      std::vector<std::pair<unsigned, bool>> got;
      for (uint32_t k = 0; k < shells[i]->CountFaces(); ++k)
        got.emplace_back(shells[i]->GetFaces()[k].first, shells[i]->GetFaces()[k].second);
      EXPECT_EQ(got, std::get<0>(c.shells[i]));
      EXPECT_EQ(shells[i]->IsManifold(), std::get<1>(c.shells[i]));
      EXPECT_EQ(shells[i]->IsClosed(), std::get<2>(c.shells[i]));
    }
  }
}

TEST_F(ZvGexaShellSorterTest, FacesMeetingAtAVertexOrThreeOnAnEdge) {
  ZvGexaSolidComponents fan;
  uint32_t v = 0, f = 0;
  for (int i = 0; i < 7; ++i) ASSERT_EQ(fan.AddVertex(zvgexatest::P(i, i * i, 0), v), ZV_OK);
  // These calls give faces 0 {0,1,2} and 1 {1,0,3}, which share edge 0-1. Face 2 {2,5,6} meets
  // face 0 only at vertex 2, and face 3 {0,1,4} is a third face on edge 0-1.
  ASSERT_EQ(zvgexatest::AddPolygonFace(fan, {0, 1, 2}, f), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(fan, {1, 0, 3}, f), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(fan, {2, 5, 6}, f), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(fan, {0, 1, 4}, f), ZV_OK);
  ZvStdVector<ZvGexaShell*> shells;
  ASSERT_EQ(SortFacesIntoShells(fan, Oriented({{0, true}, {1, true}, {2, true}}), shells), ZV_OK);
  ZvShieldVector<ZvGexaShell> guard(shells);
  // Faces that meet only at a vertex end up apart here: shell 0 holds faces 0 and 1, and shell 1
  // holds face 2.
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[0]->CountFaces(), 2u);
  EXPECT_TRUE(shells[0]->IsManifold());
  EXPECT_FALSE(shells[0]->IsClosed());
  EXPECT_EQ(shells[1]->GetFaces()[0].first, 2u);
  ZvStdVector<ZvGexaShell*> three;
  ASSERT_EQ(SortFacesIntoShells(fan, Oriented({{0, true}, {1, true}, {3, true}}), three), ZV_OK);
  ZvShieldVector<ZvGexaShell> guard3(three);
  // Three faces on the same edge 0-1 make one shell, which is not manifold.
  ASSERT_EQ(three.size(), 1u);
  EXPECT_FALSE(three[0]->IsManifold());
}

}  // namespace
