// zvsat kbrep: the kernel B-rep built from each body's topology agrees with the SAT topology
// as zvsat info --tree counts it; a body that fails to build fails the command, and one left out
// (a wire body) fails it unless losses are allowed.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatTestUtil.h"
#include "ZvSatTopology.h"
#include "ZvSatTopologyTree.h"

using namespace sattest;

namespace {

struct SatCounts {
  unsigned faces, loops, coedges, edges, vertices;
};
struct KernelCounts {
  unsigned regions, shells, faceuses, faces, loopuses, edgeuses, edges, vertices;
};

// Per body: the counts of "zvsat info --tree", and the built bodies' lines of "zvsat kbrep".
std::map<int, SatCounts> TreeCounts(const std::string& out) {
  std::map<int, SatCounts> counts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    int body;
    unsigned b, l, s, w;
    SatCounts c;
    if (std::sscanf(line.c_str(),
                    "  counts of body $%d: bodies %u, lumps %u, shells %u, wires %u, faces %u, "
                    "loops %u, coedges %u, edges %u, vertices %u",
                    &body, &b, &l, &s, &w, &c.faces, &c.loops, &c.coedges, &c.edges,
                    &c.vertices) == 10)
      counts[body] = c;
  }
  return counts;
}

std::map<int, KernelCounts> BuiltCounts(const std::string& out) {
  std::map<int, KernelCounts> counts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    int body;
    KernelCounts c;
    if (std::sscanf(line.c_str(),
                    "body $%d: regions %u, shells %u, face uses %u, faces %u, loop uses %u, "
                    "edge uses %u, edges %u, vertices %u",
                    &body, &c.regions, &c.shells, &c.faceuses, &c.faces, &c.loopuses,
                    &c.edgeuses, &c.edges, &c.vertices) == 9)
      counts[body] = c;
  }
  return counts;
}

// The counts of every body, as zvsat info --tree prints them, counted here.
std::map<int, SatCounts> CountedHere(const std::string& path) {
  std::map<int, SatCounts> counts;
  ZvSatFile file;
  EXPECT_EQ(sattest::ReadText(sattest::ReadWholeFile(path), file), ZV_OK) << path;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    if (!ZvSatEntityBody::Get(file, index)) continue;
    ZvSatTopologyCounts c;
    if (ZvSatCountBodyTopology(file, index, c) == ZV_OK)
      counts[index] = {c.faces, c.loops, c.coedges, c.edges, c.vertices};
  }
  return counts;
}

// Corpus files with a body the kernel cannot build, and why (none: bodies whose edges are
// shared by more than two faces build as rings of uses).
const std::map<std::string, std::string>& KnownFailures() {
  static const std::map<std::string, std::string> kKnown = {};
  return kKnown;
}

// Runs kbrep on a file: every body built agrees with the SAT counts. Returns the output.
std::string ExpectAgreement(const std::string& path, const std::map<int, SatCounts>& sat,
                            size_t& built) {
  DriverRun kbrep = RunDriver("kbrep " + path);
  const auto known = KnownFailures().find(path.substr(path.rfind('/') + 1));
  if (known != KnownFailures().end()) {
    EXPECT_EQ(kbrep.status, 1) << path << "\n" << kbrep.out;
    EXPECT_NE(kbrep.out.find(known->second + "\n"), std::string::npos)
        << "the known failure no longer comes: strike it from the table\n" << kbrep.out;
  } else {
    EXPECT_EQ(kbrep.status, 0) << path << "\n" << kbrep.out;
  }
  EXPECT_NE(kbrep.out.find("kbrep: "), std::string::npos) << kbrep.out;
  std::map<int, KernelCounts> counts = BuiltCounts(kbrep.out);
  for (const auto& [body, k] : counts) {
    SCOPED_TRACE(path + " body $" + std::to_string(body));
    auto found = sat.find(body);
    EXPECT_NE(found, sat.end());
    if (found == sat.end()) continue;
    const SatCounts& s = found->second;
    EXPECT_EQ(k.faces, s.faces);
    EXPECT_EQ(k.loopuses, 2 * s.loops);
    EXPECT_EQ(k.edgeuses, 2 * s.coedges);
    EXPECT_EQ(k.edges, s.edges);
    EXPECT_EQ(k.vertices, s.vertices);
    EXPECT_EQ(k.faceuses, 2 * s.faces);
  }
  // A body not built says why.
  std::istringstream lines(kbrep.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("body $", 0) == 0 && line.find(": regions ") == std::string::npos) {
      EXPECT_TRUE(line.find(": failed: ") != std::string::npos ||
                  line.find(": left out: it holds wires") != std::string::npos)
          << line;
    }
  }
  built += counts.size();
  return kbrep.out;
}

class ZvsatKbrep : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvsatKbrep, FixturesAgreeWithTheTree) {
  const std::string data = std::string(ZV_TEST_DATA_DIR) + "/sat/";
  size_t built = 0;
  DriverRun tree = RunDriver("info --tree " + data + "block.sat");
  std::string block = ExpectAgreement(data + "block.sat", TreeCounts(tree.out), built);
  EXPECT_EQ(built, 1u);
  EXPECT_NE(block.find("body $0: regions 2, shells 2, face uses 12, faces 6, loop uses 12, "
                       "edge uses 48, edges 12, vertices 8\n"),
            std::string::npos)
      << block;
  // A wire body is left out: a loss, accepted only when asked.
  const std::string wireBody = data + "records/topology/wire_body_v1100.sat";
  DriverRun wire = RunDriver("kbrep " + wireBody);
  EXPECT_EQ(wire.status, 1) << wire.out;
  EXPECT_NE(wire.out.find(": left out: it holds wires, which a kernel B-rep does not take\n"),
            std::string::npos)
      << wire.out;
  EXPECT_NE(wire.out.find("kbrep: 0 bodies built, 0 failed, 0 lost part of their topology, 1 "
                          "wire bodies left out\n"),
            std::string::npos)
      << wire.out;
  EXPECT_NE(wire.out.find("did not arrive whole (--allow-loss accepts that)"), std::string::npos)
      << wire.out;
  EXPECT_EQ(RunDriver("kbrep --allow-loss " + wireBody).status, 0);
  EXPECT_EQ(RunDriver("kbrep " + data + "no_such_file.sat").status, 1);
}

// A body that fails to build fails the command, named with its reason: here the block whose
// first coedge names a face as the next coedge of its loop.
TEST_F(ZvsatKbrep, ABodyThatFailsToBuildFailsTheCommand) {
  std::string text = sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
  const std::string coedge = "coedge $-1 -1 $-1 $22 $24 $44 $54 forward $9 $-1 #";
  const size_t at = text.find(coedge);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, coedge.size(), "coedge $-1 -1 $-1 $3 $24 $44 $54 forward $9 $-1 #");
  const std::string path = ::testing::TempDir() + "zvsat_kbrep_" + std::to_string(getpid()) + ".sat";
  { std::ofstream(path, std::ios::binary) << text; }
  const DriverRun run = RunDriver("kbrep --allow-loss " + path);
  std::remove(path.c_str());
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("body $0: failed: its topology cannot be walked\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("kbrep: 0 bodies built, 1 failed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 bodies of " + path + " failed to build"), std::string::npos) << run.out;
}

TEST_F(ZvsatKbrep, EveryCorpusFileBuildsBodiesThatAgreeWithTheTree) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  size_t built = 0;
  for (const std::string& path : files) {
    std::string out = ExpectAgreement(path, CountedHere(path), built);
    if (path.find("DomCR__ACadSharp__sample_AC1015_0_3DSOLID_from-dxf.sat") != std::string::npos) {
      EXPECT_NE(out.find(": regions 2, shells 2, face uses 12, faces 6, loop uses 12, "
                         "edge uses 48, edges 12, vertices 8\n"),
                std::string::npos)
          << out;
    }
  }
  EXPECT_GT(built, 60u);
}

}  // namespace
