// zvsat kssi: the kernel's surface intersection traced along the edges of every body that
// arrives. Each edge whose faces meet at an angle is traced from seeds on it and compared with
// the traced curve both ways; a face moved off its edge fails the command. Over the corpus every
// file passes, and every edge of the cones, those on intersection curves among them, is traced.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTestUtil.h"
#include "ZvSatTopology.h"
#include "ZvsatProbeTestSupport.h"

namespace {

using zvsatprobe::kSanitized;
using zvsatprobe::BaseName;
using zvsatprobe::Fixture;
using zvsatprobe::Replaced;
using zvsatprobe::Lines;
using zvsatprobe::After;

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

class ZvsatKssi : public zvsatprobe::CommandTest {
 protected:
  const char* Command() const override { return "kssi"; }
};

// A closed cylinder (radius 1, height 2): each of its two circles is traced between the side and
// a plane; a plane moved a thousandth off its circle makes the traced curve miss the edge.
TEST_F(ZvsatKssi, EachEdgeIsTracedAndAFaceOffItsEdgeFails) {
  const std::string cylinder = Fixture("kgeom-cylinder-700.sat");
  ASSERT_FALSE(cylinder.empty());
  const auto run = Run(cylinder);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> bodies = Lines(run.out, "record 0 B-rep: ");
  ASSERT_EQ(bodies.size(), 1u) << run.out;
  EXPECT_NE(bodies[0].find("edges traced 2, tangent skipped 0, largest deviation "), std::string::npos)
      << bodies[0];
  EXPECT_NE(bodies[0].find("; passed"), std::string::npos) << bodies[0];
  EXPECT_EQ(Run(cylinder, " --body 0").status, 0);
  EXPECT_EQ(Run(cylinder, " --body 7").status, 1);
  EXPECT_EQ(Run(cylinder, " --body top").status, 2);

  const auto moved = Run(Replaced(cylinder, "plane-surface $-1 -1 $-1 0 0 2 ",
                                  "plane-surface $-1 -1 $-1 0 0 2.001 "));
  EXPECT_EQ(moved.status, 1) << moved.out;
  const std::vector<std::string> misses = Lines(moved.out, "miss: ");
  ASSERT_EQ(misses.size(), 1u) << moved.out;
  EXPECT_EQ(misses[0].rfind("miss: edge 1 (ellipse) on face ", 0), 0u) << misses[0];
}

// The solids on spindle tori: every edge traced between the torus and its plane, on either
// sheet and about the points on the axis; the B-spline circles that stray from the torus between
// their vertices (their seeds and points moved onto the intersection) too.
TEST_F(ZvsatKssi, EveryEdgeOfASolidOnASpindleTorusIsTraced) {
  OnSpindleSolids([](const sattest::DriverRun& run) {
    EXPECT_TRUE(Lines(run.out, "miss: ").empty()) << run.out;
    EXPECT_NE(run.out.find("kssi: 1 bodies checked, 0 failed"), std::string::npos) << run.out;
  });
}

// ---- The corpus --------------------------------------------------------------------------------

// Under the sanitizers a share of the corpus; the normal build runs all of it.
bool InSanitizerShare(const std::string& name) {
  return zvsatprobe::InShare(name, {
      "mozman__ezdxf__3dsolids_1_from-dxf.sat",
      "svalinn__DAGMC__cones.sat",
      "svalinn__DAGMC__cylinder.sat",
      "vijaysm__MOAB2__cone.sat",
  });
}

class ZvsatKssiCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatKssiCorpus, EveryTracedEdgeFollowsItsEdge) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  const auto run = RunDriver("kssi '" + GetParam() + "'", "cd '" + ::testing::TempDir() + "' && ");
  if (const char* known = zvsatprobe::IntersectionKnownFault(name)) {
    EXPECT_NE(run.status, 0) << "the known fault no longer shows (" << known
                             << "): take the file out of the table\n" << run.out;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Lines(run.out, "miss: ").empty()) << run.out;
  EXPECT_FALSE(Lines(run.out, "kssi: ").empty()) << run.out;
  // Every edge of the cones, the intersection curves among them, meets its faces at an angle
  // and is traced.
  if (name == "svalinn__DAGMC__cones.sat") {
    ZvSatFile file;
    ASSERT_EQ(sattest::ReadText(sattest::ReadWholeFile(GetParam()), file), ZV_OK);
    long edges = 0, onIntersections = 0;
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
      const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, static_cast<int>(e->first));
      if (!edge) continue;
      ++edges;
      if (ZvSatEntityIntcurve::Get(file, edge->m_curve)) ++onIntersections;
    }
    EXPECT_GT(onIntersections, 0);
    long traced = 0;
    for (const std::string& line : Lines(run.out, "record ")) traced += After(line, "edges traced ");
    EXPECT_EQ(traced, edges) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatKssiCorpus, ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

}  // namespace
