// Sorting shells into classes and into one body.
#include <gtest/gtest.h>

#include <string>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaShellSorter.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::BuildCube;
using zvgexatest::Oriented;

namespace {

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
      ZvGexaShell* shell = new ZvGexaShell(cube);
      if (kind == 'c')
        shell->SetFaces(Oriented({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));
      else if (kind == 'o')
        shell->SetFaces(Oriented({{0, true}, {2, true}}));
      else
        shell->SetFaces(Oriented({{0, true}, {2, false}}));
      shells.push_back(shell);
    }
    EXPECT_EQ(shells.IsOkay(), ZV_OK);
    return shells;
  }

  ZvGexaSolidComponents cube;
};

TEST_F(ZvGexaShellSorterTest, ClassesAreAppendedAfterWhatTheListsHold) {
  ZvStdVector<ZvGexaShell*> shells = Shells("cnoc");
  ZvStdVector<ZvGexaShell*> closed, open;
  ZvGexaShellsAndSenses nonManifold;
  open.push_back(nullptr);
  ASSERT_EQ(SortShellsIntoClasses(shells, closed, open, nonManifold), ZV_OK);
  EXPECT_EQ(closed.size(), 2u);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1], shells[2]);
  ASSERT_EQ(nonManifold.size(), 1u);
  EXPECT_EQ(nonManifold[0].first, shells[1]);
  EXPECT_TRUE(nonManifold[0].second);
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
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(new ZvGexaShell(cube));
  ZvGexaAbstractSolid* before = solid.get();
  ZvStdVector<ZvGexaShell*> none;
  EXPECT_EQ(SortShellsIntoSolid(cube, none, solid), ZV_FAIL);
  EXPECT_EQ(solid.get(), before);
  // Each kind of allocation failing in turn while the shells are sorted (they are made first).
  for (const zvgexatest::Injector& injector : zvgexatest::Injectors()) {
    for (uint32_t n = 1;; ++n) {
      ZvStdVector<ZvGexaShell*> shells = Shells("conc");
      injector.failAfter(n);
      ZvResultCode rc = SortShellsIntoSolid(cube, shells, solid);
      zvgexatest::StopInjecting();
      if (rc == ZV_OK) break;
      ASSERT_EQ(rc, ZV_OUT_OF_MEMORY) << injector.name << " " << n;
      ASSERT_EQ(solid.get(), before);
    }
    EXPECT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
    solid.reset(new ZvGexaShell(cube));
    before = solid.get();
  }
}

}  // namespace
