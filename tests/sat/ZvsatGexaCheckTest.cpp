// zvsat gexa check: the topology integrity checks on the bodies of a SAT file, run as a program
// on the block fixture, on broken copies of it and on every file of the corpus; a distance that is
// not finite and a body, face or edge that does not arrive fail it.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZvSatDriverSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::DriverRun;
using sattest::RunDriver;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ZvsatGexaCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    // The reader's log goes to the working folder: a folder of this test's own.
    m_folder = ::testing::TempDir() + "zvsat_gexa_check_" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p " + m_folder).c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) system(("rm -rf " + m_folder).c_str());
  }
  DriverRun Check(const std::string& arguments) {
    return RunDriver("gexa check " + arguments, "cd " + m_folder + " && ");
  }
  // The block fixture with `from` replaced by `to`, written into the test's folder.
  std::string Block(const std::string& from, const std::string& to) {
    std::string text = ReadText(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const std::string path = m_folder + "/block.sat";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string m_folder;
};

TEST_F(ZvsatGexaCheck, TheBlockPassesAndAMovedVertexIsFoundAtTheTolerance) {
  const std::string corner = "point $-1 -1 $-1 10 20 30 #";
  struct Case {
    const char* name;
    std::string to;         // the corner's record in the file
    const char* tolerance;  // --tolerance, or "" for the file's
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"as written", corner, "", 0,
       {"tolerance 1e-06 (the file's)\n", "record 0 B-rep\n",
        "  store 0 vertices 8 edges 12 loops 6 faces 6\n",
        "    edges largest curve-end distance 0\n", "    loops largest gap 0\n",
        "    planar faces largest vertex distance 0\n",
        "  shell 0 faces 6 closed flag manifold, manifold test agrees\n", "  passed\n",
        "checked 1 bodies, 0 failed, 0 lost\n"}},
      // The reader builds straight edges between their vertices, so the edges follow the
      // corner; the three faces around it no longer hold it.
      {"a corner moved by 0.001", "point $-1 -1 $-1 10 20 30.001 #", "", 1,
       {"    edges largest curve-end distance 0\n", "    loops largest gap 0\n",
        "    planar faces largest vertex distance 0.001", ", faulty\n", "  failed\n",
        "checked 1 bodies, 1 failed, 0 lost\n", "failed at tolerance 1e-06"}},
      {"the same within a tolerance of 0.01", "point $-1 -1 $-1 10 20 30.001 #", "0.01", 0,
       {"tolerance 0.01 (given)\n", "  passed\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Block(corner, c.to);
    DriverRun run = Check(path + (c.tolerance[0] ? std::string(" --tolerance ") + c.tolerance : ""));
    EXPECT_EQ(run.status, c.status) << run.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(run.out, line)) << line << run.out;
  }
}

// A unit square on the plane z = 0 whose first edge is a tolerant edge from a parameter-space
// curve that ends 5e-5 beyond both its vertices, one of which lies 5e-6 above the plane: with
// tolerant vertices of 1e-4 the file allows both, and the check passes at 1e-6 by the tolerances
// the file gives; with plain vertices it allows neither.
TEST_F(ZvsatGexaCheck, ToleranceTheFileGivesItsEdgesAndVerticesIsHeldTo) {
  const auto square = [](const std::string& vertex) {
    return "700 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
           "1 9.9999999999999995e-07 1e-10\n"
           "body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 $-1 $2 $0 #\n"
           "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
           "face $-1 -1 $-1 $-1 $4 $2 $-1 $5 forward single #\nloop $-1 -1 $-1 $-1 $6 $3 #\n"
           "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
           "tcoedge-coedge $-1 -1 $-1 $7 $9 $-1 $10 forward $4 $11 0 1 #\n"
           "coedge $-1 -1 $-1 $8 $6 $-1 $12 forward $4 $-1 #\n"
           "coedge $-1 -1 $-1 $9 $7 $-1 $13 forward $4 $-1 #\n"
           "coedge $-1 -1 $-1 $6 $8 $-1 $14 forward $4 $-1 #\n"
           "tedge-edge $-1 -1 $-1 $15 0 $16 1 $6 $23 forward @7 unknown 1e-06 #\n"
           "pcurve $-1 -1 $-1 0 forward { exppc nubs 2 open 2 0 2 1 2 0.00005 0 0.50005 0 "
           "1.00005 0 0 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I } 0 0 #\n"
           "edge $-1 -1 $-1 $16 0 $17 1 $7 $24 forward @7 unknown #\n"
           "edge $-1 -1 $-1 $17 0 $18 1 $8 $25 forward @7 unknown #\n"
           "edge $-1 -1 $-1 $18 0 $15 1 $9 $26 forward @7 unknown #\n" +
           vertex + " $10 $19" + (vertex == "vertex $-1 -1 $-1" ? "" : " 1e-4") + " #\n" +
           vertex + " $10 $20" + (vertex == "vertex $-1 -1 $-1" ? "" : " 1e-4") + " #\n" +
           "vertex $-1 -1 $-1 $12 $21 #\nvertex $-1 -1 $-1 $13 $22 #\n"
           "point $-1 -1 $-1 0 0 0 #\npoint $-1 -1 $-1 1 0 0.000005 #\n"
           "point $-1 -1 $-1 1 1 0 #\npoint $-1 -1 $-1 0 1 0 #\n"
           "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
           "straight-curve $-1 -1 $-1 1 0 0 0 1 0 I I #\n"
           "straight-curve $-1 -1 $-1 1 1 0 -1 0 0 I I #\n"
           "straight-curve $-1 -1 $-1 0 1 0 0 -1 0 I I #\nEnd-of-ACIS-data\n";
  };
  const struct {
    const char* name;
    const char* vertex;  // the tolerant edge's vertices
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {"tolerant vertices", "tvertex-vertex $-1 -1 $-1", 0,
       {"    edges largest curve-end distance 5", ", within the edges' own tolerances\n",
        "    planar faces largest vertex distance 5", ", within the vertices' tolerances\n",
        "  passed\n"}},
      {"plain vertices", "vertex $-1 -1 $-1", 1,
       {"    edges largest curve-end distance 5", ", faulty edges 0\n",
        "    planar faces largest vertex distance 5", ", faulty\n", "  failed\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_folder + "/square.sat";
    std::ofstream(path, std::ios::binary) << square(c.vertex);
    DriverRun run = Check(path + " --tolerance 1e-6");
    EXPECT_EQ(run.status, c.status) << run.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(run.out, line)) << line << run.out;
  }
}

// A body of two lumps arrives as an assembly instance: each placed part is checked as a body.
TEST_F(ZvsatGexaCheck, TheBodiesOfAnAssemblyAreCheckedAsItsParts) {
  DriverRun run = Check(std::string(ZV_TEST_DATA_DIR) + "/satgexa/two-parts.sat");
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"record 0 part 1 B-rep\n", "  shell 0 faces 6 closed flag manifold",
                           "record 0 part 2 B-rep\n", "  shell 0 faces 1 open flag manifold",
                           "checked 2 bodies, 0 failed, 0 lost\n"})
    EXPECT_TRUE(Has(run.out, line)) << line << run.out;
}

// A corner far out makes distances that are not finite: each is a fault of its own, never
// dropped as a NaN is by a plain maximum. A corner at 1e999 either arrives infinite or is refused
// where it is read, and the faces on it are lost; either way the check fails.
TEST_F(ZvsatGexaCheck, DistancesThatAreNotFiniteFail) {
  const std::string corner = "point $-1 -1 $-1 10 20 30 #";
  for (const char* z : {"1e200", "1e999"}) {
    SCOPED_TRACE(z);
    DriverRun run = Check(Block(corner, std::string("point $-1 -1 $-1 10 20 ") + z + " #") +
                          " --allow-loss");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_FALSE(Has(run.out, "  passed\n")) << run.out;
    EXPECT_TRUE(Has(run.out, ", not a finite distance\n") ||
                (Has(run.out, " did not arrive: ") && std::string(z) == "1e999"))
        << run.out;
  }
}

// A face the reader refuses, and the body it leaves exploded, are named with the reader's
// reason; the check fails on them unless losses are allowed.
TEST_F(ZvsatGexaCheck, LossesAreNamedAndFailUnlessAllowed) {
  const std::string file = std::string(ZV_TEST_DATA_DIR) + "/satgexa/golden-log.sat";
  DriverRun run = Check(file);
  EXPECT_EQ(run.status, 1) << run.out;
  for (const char* line :
       {"lost: body #0 arrived exploded: result 1001\n",
        "lost: face #40 of body #0 did not arrive: result 1001: Do not know how to create entity "
        "of type zz_fixture_sur (unknown)\n",
        "checked 1 bodies, 0 failed, 2 lost\n", "(--allow-loss accepts that)"})
    EXPECT_TRUE(Has(run.out, line)) << line << run.out;
  run = Check(file + " --allow-loss");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "(allowed by --allow-loss)")) << run.out;
}

TEST_F(ZvsatGexaCheck, RefusesWhatItCannotRead) {
  DriverRun run = Check(m_folder + "/no_such_file.sat");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.out, "gexa check " + m_folder + "/no_such_file.sat failed: result 1001"))
      << run.out;
  const std::string block = std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat";
  for (const char* bad : {"0", "-1", "abc", "1e-3x"})
    EXPECT_EQ(Check(block + " --tolerance " + bad).status, 2) << bad;
  EXPECT_EQ(Check(block + " --check").status, 2);
  EXPECT_EQ(Check("").status, 2);
}

TEST_F(ZvsatGexaCheck, EveryCorpusFilePassesAtTheMicrometre) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  unsigned bodies = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    DriverRun run = Check(path + " --tolerance 1e-6");
    EXPECT_EQ(run.status, 0) << run.out;
    unsigned checked = 0, failed = 0;
    const size_t at = run.out.find("checked ");
    ASSERT_NE(at, std::string::npos) << run.out;
    unsigned lost = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "checked %u bodies, %u failed, %u lost", &checked,
                          &failed, &lost),
              3);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(lost, 0u);
    bodies += checked;
    if (Has(path, "vibraphone__cgma__huge.sat")) {
      // Its non-manifold shell is found non-manifold, as its flag says.
      EXPECT_TRUE(Has(run.out, "flag non-manifold, manifold test agrees\n")) << run.out;
      EXPECT_TRUE(Has(run.out, "NMT B-rep\n")) << run.out;
    }
  }
  EXPECT_EQ(bodies, 82u);
}

}  // namespace
