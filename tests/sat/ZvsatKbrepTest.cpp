// zvsat kbrep: the kernel B-rep built from each body's topology agrees with the SAT topology
// as zvsat info --tree counts it.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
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

// Runs kbrep on a file: every body built agrees with the SAT counts. Returns the output.
std::string ExpectAgreement(const std::string& path, const std::map<int, SatCounts>& sat,
                            size_t& built) {
  DriverRun kbrep = RunDriver("kbrep " + path);
  EXPECT_EQ(kbrep.status, 0) << path << "\n" << kbrep.out;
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
                  line.find(": wire body, skipped") != std::string::npos)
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
  DriverRun wire = RunDriver("kbrep " + data + "records/topology/wire_body_v1100.sat");
  EXPECT_EQ(wire.status, 0);
  EXPECT_NE(wire.out.find(": wire body, skipped"), std::string::npos) << wire.out;
  EXPECT_NE(wire.out.find("kbrep: 0 bodies built, 0 failed, 1 wire bodies skipped"),
            std::string::npos)
      << wire.out;
  EXPECT_EQ(RunDriver("kbrep " + data + "no_such_file.sat").status, 1);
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
