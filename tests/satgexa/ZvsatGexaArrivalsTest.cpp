// The gexa commands on SAT files name every body, face and edge of the file that does not
// arrive through the reader, with its record index and the reader's reason, and fail on it
// unless --allow-loss is given: a face the reader refuses, the body it leaves exploded, a body
// the reader never reaches.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"

namespace {

using sattest::DriverPath;
using sattest::RunDriver;

// Two bodies, a wire and an empty one that cannot be converted (the records of a sphere lie
// beside them, referred to by nothing).
const char kSecondBodyUnread[] =
    "700 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
    "1 9.9999999999999995e-07 1e-10\n"
    "body $-1 -1 $-1 $-1 $2 $-1 #\n"
    "body $-1 -1 $-1 $-1 $-1 $-1 #\n"
    "wire $-1 -1 $-1 $-1 $7 $0 $-1 out #\n"
    "lump $-1 -1 $-1 $-1 $4 $1 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $5 $-1 $3 #\n"
    "face $-1 -1 $-1 $-1 $-1 $4 $-1 $6 forward single #\n"
    "sphere-surface $-1 -1 $-1 1 2 3 2 1 0 0 0 0 1 forward_v I I I I #\n"
    "coedge $-1 -1 $-1 $-1 $-1 $-1 $8 forward $2 $-1 #\n"
    "edge $-1 -1 $-1 $9 0 $10 2.8284271247461903 $7 $13 forward @7 unknown #\n"
    "vertex $-1 -1 $-1 $8 $11 #\n"
    "vertex $-1 -1 $-1 $8 $12 #\n"
    "point $-1 -1 $-1 2 0 0 #\n"
    "point $-1 -1 $-1 0 2 0 #\n"
    "straight-curve $-1 -1 $-1 2 0 0 -0.70710678118654757 0.70710678118654757 0 I I #\n"
    "End-of-ACIS-data\n";

class ZvsatGexaArrivals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    m_folder = ::testing::TempDir() + "zvsat_arrivals_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + m_folder).c_str()), 0);
    std::ofstream(m_folder + "/unread.sat") << kSecondBodyUnread;
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf " + m_folder).c_str());
  }
  sattest::DriverRun Run(const std::string& arguments) {
    return RunDriver(arguments, "cd " + m_folder + " && ");
  }
  std::string m_folder;
};

TEST_F(ZvsatGexaArrivals, EveryCommandNamesTheLossesAndFailsUnlessAllowed) {
  const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/satgexa/golden-log.sat";
  const std::string unread = m_folder + "/unread.sat";
  const std::vector<std::string> goldenLosses = {
      "lost: body #0 arrived exploded: result 1001",
      "lost: face #40 of body #0 did not arrive: result 1001: Do not know how to create entity "
      "of type zz_fixture_sur (unknown)"};
  const std::vector<std::string> unreadLosses = {
      "lost: body #1 did not arrive: result 1001"};
  struct Case {
    std::string command;
    const std::vector<std::string>* losses;
  } cases[] = {
      {"gexa info " + golden, &goldenLosses},
      {"gexa check " + golden, &goldenLosses},
      {"gexa sample " + golden, &goldenLosses},
      {"gexa info " + unread, &unreadLosses},
      {"gexa check " + unread, &unreadLosses},
      {"gexa sample " + unread, &unreadLosses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    sattest::DriverRun run = Run(c.command);
    EXPECT_EQ(run.status, 1) << run.out;
    for (const std::string& loss : *c.losses)
      EXPECT_NE(run.out.find(loss + "\n"), std::string::npos) << loss << "\n" << run.out;
    EXPECT_NE(run.out.find(" did not arrive (--allow-loss accepts that)"), std::string::npos)
        << run.out;
    run = Run(c.command + " --allow-loss");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(" did not arrive (allowed by --allow-loss)"), std::string::npos)
        << run.out;
  }
  // Whole files arrive whole: nothing is named.
  for (const char* command : {"gexa info ", "gexa check ", "gexa sample "}) {
    const sattest::DriverRun run = Run(command + std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
    EXPECT_EQ(run.status, 0) << command << run.out;
    EXPECT_EQ(run.out.find("lost:"), std::string::npos) << command << run.out;
  }
}

}  // namespace
