// zvsat ruvo intersect: every edge between two surfaces made again from samples as their
// intersection by the exact conic, the analytic intersection and tracing. On the cylinder all
// three apply to both circles; a plane moved off its circle makes every method miss the edge;
// samples too few to follow a circle judge nothing.
// Over the corpus every file passes, the cones' conics and the largest file's edges among them.
#include "ZvsatProbeTestSupport.h"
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
#include "ZvSatTestUtil.h"

namespace {

using zvsatprobe::kSanitized;
using zvsatprobe::BaseName;
using zvsatprobe::Fixture;
using zvsatprobe::Replaced;
using zvsatprobe::Lines;

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

// How many times `text` occurs in the output.
size_t Count(const std::string& out, const std::string& text) {
  size_t n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

class ZvsatRuvoIntersect : public zvsatprobe::CommandTest {
 protected:
  const char* Command() const override { return "ruvo intersect"; }
};

TEST_F(ZvsatRuvoIntersect, EveryMethodRebuildsTheCylindersCircles) {
  const std::string cylinder = Fixture("kgeom-cylinder-700.sat");
  ASSERT_FALSE(cylinder.empty());
  const auto run = Run(cylinder);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* method : {"conic", "analytic", "tracing"}) {
    SCOPED_TRACE(method);
    const std::vector<std::string> lines = Lines(run.out, "edge ");
    long found = 0;
    for (const std::string& line : lines)
      if (line.find(std::string(": ") + method + " code 1000, ") != std::string::npos &&
          line.find("; passed") != std::string::npos)
        ++found;
    EXPECT_EQ(found, 2) << run.out;
  }
  EXPECT_NE(run.out.find("ruvo intersect: 2 edges, 0 tangent skipped, 0 failed; largest distance, conic "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Run(cylinder, " --samples 40").status, 0);
  EXPECT_EQ(Run(cylinder, " --samples 1").status, 2);

  // Two to five samples of a whole circle turn by a right angle or more between two of them
  // (three go out and back): the circles are not judged, and the command says why. From six on
  // they are.
  for (const char* samples : {"2", "3", "4", "5"}) {
    SCOPED_TRACE(samples);
    const auto coarse = Run(cylinder, std::string(" --samples ") + samples);
    EXPECT_EQ(coarse.status, 1) << coarse.out;
    EXPECT_EQ(Count(coarse.out, "; not judged\n"), 2u) << coarse.out;
    EXPECT_EQ(Count(coarse.out, "FAILED"), 0u) << coarse.out;
    EXPECT_EQ(Count(coarse.out, "; passed"), 0u) << coarse.out;
    EXPECT_NE(coarse.out.find("2 edges of "), std::string::npos) << coarse.out;
    EXPECT_NE(coarse.out.find(std::string(samples) + " samples are too few to follow them"),
              std::string::npos)
        << coarse.out;
  }
  const auto six = Run(cylinder, " --samples 6");
  EXPECT_EQ(Count(six.out, "not judged"), 0u) << six.out;
  EXPECT_EQ(Count(six.out, ": conic code 1000, "), 2u) << six.out;

  // The top plane a thousandth above the top circle: the methods follow the plane, not the edge.
  const auto moved = Run(Replaced(cylinder, "plane-surface $-1 -1 $-1 0 0 2 ",
                                  "plane-surface $-1 -1 $-1 0 0 2.001 "));
  EXPECT_EQ(moved.status, 1) << moved.out;
  EXPECT_NE(moved.out.find("; FAILED"), std::string::npos) << moved.out;
}

// The solids on spindle tori: every edge made again between the torus and its plane by every
// method, on either sheet and about the points on the axis; the B-spline circles that stray from
// the torus between their vertices (their samples and points moved onto the intersection) too.
TEST_F(ZvsatRuvoIntersect, EveryEdgeOfASolidOnASpindleTorusIsMadeAgain) {
  OnSpindleSolids([](const sattest::DriverRun& run) {
    EXPECT_EQ(run.out.find("; FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 0 failed;"), std::string::npos) << run.out;
  });
}

// ---- The corpus --------------------------------------------------------------------------------

bool InSanitizerShare(const std::string& name) {
  return zvsatprobe::InShare(name, {
      "mozman__ezdxf__3dsolids_1_from-dxf.sat",
      "svalinn__DAGMC__cylinder.sat",
      "vijaysm__MOAB2__cone.sat",
  });
}

class ZvsatRuvoIntersectCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatRuvoIntersectCorpus, EveryMethodFollowsEveryEdge) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  const auto run =
      RunDriver("ruvo intersect '" + GetParam() + "'", "cd '" + ::testing::TempDir() + "' && ");
  if (const char* known = zvsatprobe::IntersectionKnownFault(name)) {
    EXPECT_NE(run.status, 0) << "the known fault no longer shows (" << known
                             << "): take the file out of the table\n" << run.out;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Count(run.out, "FAILED"), 0u) << run.out;
  EXPECT_EQ(Count(run.out, "not judged"), 0u) << run.out;
  EXPECT_FALSE(Lines(run.out, "ruvo intersect: ").empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatRuvoIntersectCorpus, ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

}  // namespace
