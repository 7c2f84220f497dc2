// zvsat kbrep: the kernel B-rep built from each body's topology agrees with the SAT topology
// as zvsat info --tree counts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "ZvSatDriverSupport.h"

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

// Runs both commands on a file; every body built agrees with the tree. Returns the number of
// bodies built.
size_t ExpectAgreement(const std::string& path) {
  DriverRun kbrep = RunDriver("kbrep " + path);
  EXPECT_EQ(kbrep.status, 0) << path << "\n" << kbrep.out;
  EXPECT_NE(kbrep.out.find("kbrep: "), std::string::npos) << kbrep.out;
  DriverRun tree = RunDriver("info --tree " + path);
  std::map<int, SatCounts> sat = TreeCounts(tree.out);
  std::map<int, KernelCounts> built = BuiltCounts(kbrep.out);
  for (const auto& [body, k] : built) {
    SCOPED_TRACE(path + " body $" + std::to_string(body));
    EXPECT_EQ(sat.count(body), 1u) << tree.out;
    if (sat.count(body) != 1) continue;
    const SatCounts& s = sat[body];
    EXPECT_EQ(k.faces, s.faces);
    EXPECT_EQ(k.loopuses, 2 * s.loops);
    EXPECT_EQ(k.edgeuses, 2 * s.coedges);
    EXPECT_EQ(k.edges, s.edges);
    EXPECT_EQ(k.vertices, s.vertices);
    EXPECT_EQ(k.faceuses, 2 * s.faces);
  }
  // A body not built says why.
  std::istringstream lines(kbrep.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("body $", 0) == 0 && line.find(": regions ") == std::string::npos) {
      EXPECT_TRUE(line.find(": failed: ") != std::string::npos ||
                  line.find(": wire body, skipped") != std::string::npos)
          << line;
    }
  return built.size();
}

class ZvsatKbrep : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvsatKbrep, FixturesAgreeWithTheTree) {
  const std::string data = std::string(ZV_TEST_DATA_DIR) + "/sat/";
  EXPECT_EQ(ExpectAgreement(data + "block.sat"), 1u);
  DriverRun block = RunDriver("kbrep " + data + "block.sat");
  EXPECT_NE(block.out.find("body $0: regions 2, shells 2, face uses 12, faces 6, loop uses 12, "
                           "edge uses 48, edges 12, vertices 8\n"),
            std::string::npos)
      << block.out;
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
  for (const std::string& path : files) built += ExpectAgreement(path);
  EXPECT_GT(built, 60u);
  DriverRun cube =
      RunDriver("kbrep " + std::string(ZV_CORPUS_DIR) +
                "/DomCR__ACadSharp__sample_AC1015_0_3DSOLID_from-dxf.sat");
  EXPECT_NE(cube.out.find(": regions 2, shells 2, face uses 12, faces 6, loop uses 12, "
                          "edge uses 48, edges 12, vertices 8\n"),
            std::string::npos)
      << cube.out;
}

}  // namespace
