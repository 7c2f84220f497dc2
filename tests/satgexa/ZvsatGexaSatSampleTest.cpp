// zvsat gexa sample on SAT files: every face surface and edge curve of every arriving body keeps
// its NURBS form within 1e-9 of the body's size, on each file of the corpus.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

// The listing's lines: per body, and the summary (the reader's progress lines left out).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("record ", 0) == 0 || line.find(" bodies, ") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// The number after `word ` in the line, or -1.
long Count(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return -1;
  return std::stol(line.substr(at + word.size() + 2));
}

class ZvsatGexaSatSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    m_log = ::testing::TempDir() + "zvsat_sample_" + std::to_string(getpid()) + ".msg";
  }
  void TearDown() override { std::remove(m_log.c_str()); }
  sattest::DriverRun Sample(const std::string& arguments) {
    return RunDriver("gexa sample " + arguments + " --log " + m_log);
  }
  std::string m_log;
};

TEST_F(ZvsatGexaSatSampleTest, EveryCorpusBodyKeepsItsNurbsFormsWithinTheLimit) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  long bodies = 0, checked = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const sattest::DriverRun run = Sample(file);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& summary = lines.back();
    EXPECT_NE(summary.find(" bodies, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" 0 failed, "), std::string::npos) << summary;
    bodies += std::stol(summary);
    for (const std::string& line : lines) {
      if (line.rfind("record ", 0) != 0) continue;
      // Each body has its faces; only the tori are left wholly unchecked.
      EXPECT_GT(Count(line, "faces"), 0) << line;
      if (file.find("torus") == std::string::npos) {
        EXPECT_GT(Count(line, "checked"), 0) << line;
      }
      checked += Count(line, "checked");
    }
  }
  EXPECT_EQ(bodies, 78);
  EXPECT_GT(checked, 3000);
}

// A loose curve and a solid of one sphere face; a missing file and a limit of 0 fail.
TEST_F(ZvsatGexaSatSampleTest, LooseCurvesAndBodiesArePrintedAndTheLimitFailsTheRun) {
  const std::string sat = ::testing::TempDir() + "zvsat_sample_" + std::to_string(getpid()) + ".sat";
  std::ofstream(sat) << "700 0 2 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
                        "1 9.9999999999999995e-07 1e-10\n"
                        "body $-1 -1 $-1 $-1 $2 $-1 #\n"
                        "body $-1 -1 $-1 $3 $-1 $-1 #\n"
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
  sattest::DriverRun run = Sample(sat);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0].rfind("record 0 curve checked 1 unchecked 0 size ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" at itself (straight)"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("record 1 B-rep faces 1 edges 0 checked 1 unchecked 0 size ", 0), 0u)
      << lines[1];
  EXPECT_NE(lines[1].find(" at face 0 (inverted swapped sphere)"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("2 bodies, 2 checked, 0 unchecked, 0 failed, ", 0), 0u) << lines[2];

  run = Sample(sat + " --max-dev 0");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("beyond 0"), std::string::npos) << run.out;

  std::remove(sat.c_str());
  run = Sample(sat);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("result 1001"), std::string::npos) << run.out;
}

}  // namespace
