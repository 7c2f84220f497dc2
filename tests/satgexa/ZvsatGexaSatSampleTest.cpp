// zvsat gexa sample on SAT files: every face surface and edge curve that arrives, as the Gexa
// object evaluates itself and as its NURBS form, against the values the probe computes from the
// SAT records' own fields, with nothing left unchecked on the corpus; losses are named with the
// reader's reasons and fail the command unless allowed.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The listing's lines: per body and per top-level record, their findings, and the summary (the
// reader's progress lines left out).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("body #", 0) == 0 || line.rfind("record ", 0) == 0 ||
        line.rfind("  ", 0) == 0 ||
        (std::isdigit(static_cast<unsigned char>(line[0])) && line.find(" bodies, ") != std::string::npos))
      lines.push_back(line);
  return lines;
}

// The number after `word ` in the line, or -1.
long Count(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return -1;
  return std::stol(line.substr(at + word.size() + 2));
}

// What the library still gets wrong, by corpus file: the start of each line the sample must
// print for it. A file listed here fails the command; once the library is mended its entry goes.
const std::map<std::string, std::vector<std::string>>& KnownDifferences() {
  static const std::map<std::string, std::vector<std::string>> kKnown = {
  };
  return kKnown;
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

TEST_F(ZvsatGexaSatSampleTest, EveryCorpusBodyAgreesWithItsRecordsWithNothingUnchecked) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  long bodies = 0, checked = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto known = KnownDifferences().find(BaseName(file));
    const std::vector<std::string> expected =
        known == KnownDifferences().end() ? std::vector<std::string>() : known->second;
    const sattest::DriverRun run = Sample(file);
    EXPECT_EQ(run.status, expected.empty() ? 0 : 1) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& summary = lines.back();
    EXPECT_NE(summary.find(" bodies, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" 0 unchecked, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" 0 lost, "), std::string::npos) << summary;
    bodies += std::stol(summary);
    std::vector<std::string> findings;
    for (const std::string& line : lines) {
      if (line.rfind("  ", 0) == 0) findings.push_back(line);
      if (line.rfind("body #", 0) != 0) continue;
      // Each body has its faces, all of them checked.
      EXPECT_GT(Count(line, "faces"), 0) << line;
      EXPECT_GT(Count(line, "checked"), 0) << line;
      EXPECT_EQ(Count(line, "unchecked"), 0) << line;
      checked += Count(line, "checked");
    }
    for (const std::string& line : findings) {
      bool listed = false;
      for (const std::string& start : expected) listed = listed || line.rfind(start, 0) == 0;
      EXPECT_TRUE(listed) << line;
    }
    for (const std::string& start : expected) {
      bool seen = false;
      for (const std::string& line : findings) seen = seen || line.rfind(start, 0) == 0;
      EXPECT_TRUE(seen) << "the known finding \"" << start
                        << "\" no longer comes: strike it from the table\n" << run.out;
    }
  }
  EXPECT_EQ(bodies, 82);
  EXPECT_GT(checked, 7000);
}

// Solids whose edges are intcurves bounded just inside their knots (in the subtype's range, the
// record's or both), closed and open, either sense, their edges ending at or past the bounds,
// some of them tolerant edges whose curves come from their coedges' pcurves on a torus facing in
// (tests/data/intcurves/, written by make-intcurve-solids.py there): every edge arrives along its
// record from its vertex to its vertex, found as it runs (neither the partner coedge's curve nor
// a turn to match a vertex), and the topology checks pass.
TEST_F(ZvsatGexaSatSampleTest, IntcurvesBoundedInsideTheirKnotsArriveAlongTheirRecords) {
  const std::string folder = std::string(ZV_TEST_DATA_DIR) + "/intcurves";
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0) files.push_back(name);
    }
    closedir(dir);
  }
  ASSERT_GE(files.size(), 8u) << folder;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    const sattest::DriverRun run = Sample(path);
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream in(m_log);
    std::stringstream log;
    log << in.rdbuf();
    for (const char* fallback : {"Problem processing TCOEDGE", "Reversing curve to match vertex"})
      EXPECT_EQ(log.str().find(fallback), std::string::npos) << fallback << "\n" << log.str();
    const sattest::DriverRun check = RunDriver("gexa check " + path);
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

// A wire body and a solid of one sphere face; a missing file fails.
TEST_F(ZvsatGexaSatSampleTest, WiresAndWholeFacesAreCheckedAndAMissingFileFails) {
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
  EXPECT_EQ(lines[0].rfind("body #0: faces 0/0 edges 1/1 checked 1 unchecked 0 size ", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(" at edge #8 (straight)"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("body #1: faces 1/1 edges 0/0 checked 1 unchecked 0 size ", 0), 0u)
      << lines[1];
  EXPECT_NE(lines[1].find(" at face #5 (sphere)"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("2 bodies, 2 checked, 0 unchecked, 0 failed, 0 lost, ", 0), 0u)
      << lines[2];

  std::remove(sat.c_str());
  run = Sample(sat);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("result 1001"), std::string::npos) << run.out;
}

// Faces read reversed on planes that face inwards: the senses agree with the records.
TEST_F(ZvsatGexaSatSampleTest, ReversedFacesKeepTheirSense) {
  const sattest::DriverRun run =
      Sample(std::string(ZV_TEST_DATA_DIR) + "/satgexa/block-reversed-faces.sat");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("body #0: faces 6/6 edges 12/12 checked 18 unchecked 0 "),
            std::string::npos)
      << run.out;
}

// A face the reader refuses (an unknown spline subtype) and the body it leaves exploded are
// named with the reader's reason; they fail the command unless losses are allowed.
TEST_F(ZvsatGexaSatSampleTest, LossesAreNamedAndFailUnlessAllowed) {
  const std::string file = std::string(ZV_TEST_DATA_DIR) + "/satgexa/golden-log.sat";
  sattest::DriverRun run = Sample(file);
  EXPECT_EQ(run.status, 1) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0].rfind("body #0: faces 3/2 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "  lost: body #0 arrived exploded: result 1001");
  EXPECT_EQ(lines[2],
            "  lost: face #40 of body #0 did not arrive: result 1001: Do not know how to create "
            "entity of type zz_fixture_sur (unknown)");
  EXPECT_EQ(lines[3].rfind("1 bodies, 9 checked, 0 unchecked, 0 failed, 2 lost, ", 0), 0u)
      << lines[3];
  EXPECT_NE(run.out.find("did not arrive (--allow-loss accepts that)"), std::string::npos)
      << run.out;
  run = Sample(file + " --allow-loss");
  EXPECT_EQ(run.status, 0) << run.out;
}

}  // namespace
