// The zvsat gexa probe, run as a program on the record fixtures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ZvGexaFixtures.h"

namespace {

using zvgexatest::FixturePath;
using zvgexatest::ReadFixture;

// The driver beside this test program in the build tree, or "" when it is not there.
std::string DriverPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  std::string path = dir.substr(0, dir.rfind('/')) + "/../tools/zvsat/zvsat";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

struct ProbeRun {
  int status;
  std::string out;
  std::string err;
};

// Runs `zvsat gexa ARGUMENTS`, keeping standard output and standard error apart.
ProbeRun Probe(const std::string& arguments) {
  const std::string err = ::testing::TempDir() + "zvgexa_probe_" + std::to_string(getpid());
  const std::string command = DriverPath() + " gexa " + arguments + " 2>" + err;
  ProbeRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(err.c_str());
  return run;
}

class ZvGexaProbeTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    GexaTest::SetUp();
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvGexaProbeTest, CatReproducesTheFixtureByteForByte) {
  ProbeRun run = Probe("cat " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("records.gexa"));

  const std::string out = ::testing::TempDir() + "zvgexa_cat_" + std::to_string(getpid());
  run = Probe("cat " + FixturePath("records.gexa") + " " + out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, out + ": 8 records\n");
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            ReadFixture("records.gexa"));
  std::remove(out.c_str());
}

TEST_F(ZvGexaProbeTest, InfoMatchesTheGoldenListing) {
  ProbeRun run = Probe("info " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("records.info"));
}

TEST_F(ZvGexaProbeTest, ABrokenFileNamesTheRecordAndTheCode) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"ZvGexaPoint\n1 2 3\nZvGexaPoint\n1 2\n",
       "reading record 1 (ZvGexaPoint) of %s failed: result 1001: "},
      {"ZvGexaObjectNull\nZvGexaCoordinateSystem\n0 0 0\n0 0 0\n0 1 0\n0 0 1\n",
       "reading record 1 (ZvGexaCoordinateSystem) of %s failed: result 2161: "
       "Numerical failure (e.g. zero division)"},
      {"zvgexapoint\n", "reading record 0 (zvgexapoint) of %s failed: result 1001: "},
  };
  const std::string path = ::testing::TempDir() + "zvgexa_broken_" + std::to_string(getpid());
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    ProbeRun run = Probe("info " + path);
    EXPECT_EQ(run.status, 1) << c.text;
    char expected[512];
    std::snprintf(expected, sizeof expected, c.message, path.c_str());
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    run = Probe("cat " + path);
    EXPECT_EQ(run.status, 1) << c.text;
  }
  std::remove(path.c_str());
  EXPECT_EQ(Probe("info " + path).status, 1);
  EXPECT_EQ(Probe("nonsense " + path).status, 2);
  EXPECT_EQ(Probe("info").status, 2);
  EXPECT_EQ(Probe("cat a b c").status, 2);
}

}  // namespace
