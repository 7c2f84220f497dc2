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
  EXPECT_EQ(bodies, 78u);
}

}  // namespace
