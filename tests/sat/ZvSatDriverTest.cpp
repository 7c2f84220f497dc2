// The zvsat driver, run as a program.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ZvSatTestUtil.h"

using namespace sattest;

namespace {

// The driver beside this test program in the build tree, or "" when it is not there.
std::string DriverPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  std::string path = dir + "/../tools/zvsat/zvsat";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

struct DriverRun {
  int status;
  std::string out;  // standard output and standard error
};

DriverRun RunDriver(const std::string& arguments) {
  std::string command = DriverPath() + " " + arguments + " 2>&1";
  DriverRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Data(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/sat/" + name; }

class ZvSatDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvSatDriver, InfoOnTheSampleBlock) {
  DriverRun run = RunDriver("info " + Data("block.sat"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Version:            700"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Records:            85"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Product:            \"Varnex zvsat sample block\""),
            std::string::npos);
  EXPECT_NE(run.out.find("Records per type word:\n"), std::string::npos);
  EXPECT_NE(run.out.find("  coedge "), std::string::npos);
  EXPECT_NE(run.out.find("  face "), std::string::npos);
}

TEST_F(ZvSatDriver, InfoTreeShowsEachBodyWithItsCounts) {
  DriverRun run = RunDriver("info --tree " + Data("block.sat"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Topology:\nbody $0\n  lump $1\n    shell $2\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("total: bodies 1, lumps 1, shells 1, wires 0, faces 6, loops 6, "
                         "coedges 24, edges 12, vertices 8"),
            std::string::npos)
      << run.out;

  // A body whose lump pointer leads nowhere: the walk fails and the driver says so.
  std::string broken = TempPath("zvsat_driver_broken_tree.sat");
  {
    std::ofstream f(broken, std::ios::binary);
    f << "700 0 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n-0 body $-1 -1 $-1 $7 $-1 $-1 #\n"
         "End-of-ACIS-data \n";
  }
  run = RunDriver("info --tree " + broken);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("result 1001"), std::string::npos) << run.out;
  EXPECT_EQ(RunDriver("info --forest " + Data("block.sat")).status, 2);
  std::remove(broken.c_str());
}

TEST_F(ZvSatDriver, RoundTripAtTheFilesVersionAndAtAnother) {
  std::string out = TempPath("zvsat_driver_out.sat");
  DriverRun run = RunDriver("roundtrip " + Data("subtypes.sat") + " " + out);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(Data("subtypes.sat")));

  run = RunDriver("roundtrip " + Data("v700.sat") + " " + out + " --version 21600");
  ASSERT_EQ(run.status, 0) << run.out;
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(out), file), ZV_OK);
  EXPECT_EQ(file.GetHeader().m_version, 1600);
  EXPECT_TRUE(file.GetHeader().m_keelform);
  std::remove(out.c_str());
}

TEST_F(ZvSatDriver, FailuresPrintTheCodeAndExitNonZero) {
  std::string truncated = TempPath("zvsat_driver_truncated.sat");
  {
    std::ofstream f(truncated, std::ios::binary);
    f << "700 5 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n-0 body $-1 -1 $-1 $1";
  }
  struct Case {
    std::string arguments;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"info /nonexistent/file.sat", 1, "result 1001"},
      {"info " + truncated, 1, "result 1001"},
      {"roundtrip " + Data("v700.sat") + " /nonexistent/folder/out.sat", 1,
       "result 2004: Error writing file to disk"},
      {"", 2, "usage: zvsat"},
      {"info", 2, "usage: zvsat"},
      {"roundtrip a.sat", 2, "usage: zvsat"},
      {"roundtrip a.sat b.sat --version x", 2, "bad version"},
      {"frobnicate x", 2, "usage: zvsat"},
  };
  for (const Case& c : cases) {
    DriverRun run = RunDriver(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.arguments << "\n" << run.out;
  }
  std::remove(truncated.c_str());
}

TEST_F(ZvSatDriver, CorpusFiles) {
  const char* names[] = {"vibraphone__cgma__huge.sat", "svalinn__DAGMC__cones.sat",
                         "DomCR__ACadSharp__sample_AC1024_0_3DSOLID_from-dxf.sat"};
  std::string out = TempPath("zvsat_driver_corpus.sat");
  int ran = 0;
  for (const char* name : names) {
    std::string path = std::string(ZV_CORPUS_DIR) + "/" + name;
    if (access(path.c_str(), R_OK) != 0) continue;
    DriverRun info = RunDriver("info " + path);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Records per type word:"), std::string::npos);
    DriverRun trip = RunDriver("roundtrip " + path + " " + out);
    EXPECT_EQ(trip.status, 0) << trip.out;
    ZvSatFile file;
    EXPECT_EQ(ReadText(ReadWholeFile(out), file), ZV_OK);
    ++ran;
  }
  std::remove(out.c_str());
  if (ran == 0) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
}

TEST_F(ZvSatDriver, NurbsBuildsTheBlocksOfEveryCorpusFile) {
  DriverRun fixture = RunDriver("nurbs " + Data("records/surfaces/all_subtypes_700.sat"));
  ASSERT_EQ(fixture.status, 0) << fixture.out;
  EXPECT_NE(fixture.out.find("curves: 17 built, 0 refused; surfaces: 15 built, 0 refused"),
            std::string::npos)
      << fixture.out;
  EXPECT_NE(fixture.out.find("lawsur approximation: degrees 1 x 1, 2 x 2 poles"),
            std::string::npos);
  DIR* dir = opendir(ZV_CORPUS_DIR);
  if (!dir) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  int ran = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 4 || name.substr(name.size() - 4) != ".sat") continue;
    DriverRun run = RunDriver("nurbs " + std::string(ZV_CORPUS_DIR) + "/" + name);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.out;
    if (name == "svalinn__DAGMC__cones.sat") {
      EXPECT_NE(run.out.find("curves: 12 built, 0 refused"), std::string::npos) << run.out;
    }
    ++ran;
  }
  closedir(dir);
  EXPECT_GT(ran, 0);
}

}  // namespace
