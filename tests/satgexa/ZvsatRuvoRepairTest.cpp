// zvsat ruvo repair: the bodies of zvsat ksolid put through the import's repairs of whole
// B-reps with the trimming tools, checked and measured. Solids with closed forms meet them;
// over the corpus every body that zvsat ksolid builds valid stays valid with its volume, and
// nearly every closed manifold body is valid; the options are checked before anything is read.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZvSatReferencePlanar.h"
#include "ZvSatTestUtil.h"
#include "ZvsatProbeTestSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;
using zvsatprobe::BaseName;
using zvsatprobe::kSanitized;
using zvsatprobe::Lines;

constexpr double kPi = 3.14159265358979323846;

// The real number after `word` in the line, or NaN.
double After(const std::string& line, const std::string& word) {
  const size_t at = line.find(word);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + word.size(), nullptr);
}

// The body lines by record ("record 3 B-rep: ...").
std::map<std::string, std::string> Records(const std::string& out) {
  std::map<std::string, std::string> records;
  for (const std::string& line : Lines(out, "record ")) {
    const size_t colon = line.find(':');
    records[line.substr(0, colon)] = line;
  }
  return records;
}

std::string Corpus(const char* name) {
  for (const std::string& f : CorpusFiles())
    if (BaseName(f) == name) return f;
  return "";
}

sattest::DriverRun Repair(const std::string& path, const std::string& more = "") {
  return RunDriver("ruvo repair '" + path + "'" + more, "cd '" + ::testing::TempDir() + "' && ");
}

bool Good(const std::string& line) {
  return line.find(", valid,") != std::string::npos &&
         After(line, "relative difference ") <= 1e-6;
}

struct ClosedForm {
  const char* file;
  std::vector<double> volumes;  // of its manifold solids in body order
};

TEST(ZvsatRuvoRepair, SolidsWithClosedFormsMeetThem) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  if (CorpusFiles().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  const ClosedForm cases[] = {
      {"vijaysm__MOAB2__cylcube.sat", {1000.0, 250.0 * kPi}},
      {"vijaysm__MOAB2__cone.sat", {125.0 * kPi / 3.0}},
      {"vijaysm__MOAB2__cube.sat", {1000.0}},
      {"svalinn__DAGMC__cylinder.sat", {2000.0 * kPi}},
  };
  for (const ClosedForm& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Corpus(c.file);
    ASSERT_FALSE(path.empty());
    const auto run = Repair(path);
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> solids;
    for (const std::string& line : Lines(run.out, "record ")) {
      EXPECT_NE(line.find("CheckFaces 1000"), std::string::npos) << line;
      if (line.find("manifold solid, valid,") != std::string::npos) solids.push_back(line);
    }
    ASSERT_EQ(solids.size(), c.volumes.size()) << run.out;
    for (size_t i = 0; i < solids.size(); ++i) {
      EXPECT_NEAR(After(solids[i], "volume OCCT "), c.volumes[i], 1e-6 * c.volumes[i]);
      EXPECT_NEAR(After(solids[i], " native "), c.volumes[i], 1e-6 * c.volumes[i]);
    }
  }
}

// Each corpus file (the normal build; the largest file is left to zvsat ksolid's own corpus
// test): every body that zvsat ksolid builds valid with agreeing volumes stays so after the
// repairs, its native volume (area) within 1e-9 relative; bodies that ksolid leaves out are left
// out; no fewer bodies are valid than ksolid's (so its corpus test's 95% holds here too); the
// valid planar straight-edged solids have the polyhedral volume of their SAT vertex loops within
// 1e-9 relative; the exit status says whether a built body failed.
class ZvsatRuvoRepairCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatRuvoRepairCorpus, KeepsWhatKsolidBuilds) {
  const std::string& path = GetParam();
  if (path.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  if (kSanitized) GTEST_SKIP() << "the normal build runs the corpus";
  if (BaseName(path) == "vibraphone__cgma__huge.sat") GTEST_SKIP() << "left to zvsat ksolid";
  const std::string dir = "cd '" + ::testing::TempDir() + "' && ";
  const auto before = RunDriver("ksolid '" + path + "'", dir);
  const auto after = RunDriver("ruvo repair '" + path + "'", dir);
  const std::map<std::string, std::string> built = Records(before.out);
  const std::map<std::string, std::string> repaired = Records(after.out);
  ASSERT_EQ(built.size(), repaired.size()) << after.out;
  for (const auto& [record, line] : built) {
    const std::string& now = repaired.at(record);
    if (line.find("non-manifold") != std::string::npos ||
        line.find("left to the face builders") != std::string::npos) {
      EXPECT_EQ(now, line);
    }
    if (!Good(line)) continue;
    EXPECT_TRUE(Good(now)) << line << "\n" << now;
    const double v0 = After(line, " native "), v1 = After(now, " native ");
    EXPECT_NEAR(v1, v0, 1e-9 * std::fabs(v0)) << now;
  }
  const std::vector<std::string> was = Lines(before.out, "ksolid: ");
  const std::vector<std::string> closing = Lines(after.out, "ruvo repair: ");
  ASSERT_EQ(was.size(), 1u) << before.out;
  ASSERT_EQ(closing.size(), 1u) << after.out;
  EXPECT_GE(After(closing[0], "of which "), After(was[0], "of which ")) << closing[0];
  EXPECT_EQ(after.status, After(closing[0], "volumes, ") > 0 ? 1 : 0) << closing[0];

  // The bodies in record order, as the driver lists them (in files without assemblies).
  ZvSatFile file;
  ASSERT_EQ(sattest::ReadText(sattest::ReadWholeFile(path), file), ZV_OK);
  const std::vector<zvoracle::Body> bodies = zvoracle::ReadBodies(file);
  const std::vector<std::string> lines = Lines(after.out, "record ");
  if (lines.size() != bodies.size()) return;
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (!bodies[i].planarStraight || !bodies[i].closed) continue;
    if (lines[i].find("manifold solid, valid,") == std::string::npos) continue;
    const double v = zvoracle::Volume(bodies[i]);
    EXPECT_NEAR(After(lines[i], " native "), v, 1e-9 * std::fabs(v)) << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatRuvoRepairCorpus,
                         ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

// The options are checked before anything is read; the intersect subcommand keeps its own.
TEST(ZvsatRuvoRepair, OptionsAndSubcommands) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  if (CorpusFiles().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  const std::string cube = Corpus("vijaysm__MOAB2__cube.sat");
  ASSERT_FALSE(cube.empty());
  const std::string dir = "cd '" + ::testing::TempDir() + "' && ";
  struct Case {
    std::string arguments;
    int status;
  };
  const Case cases[] = {
      {"ruvo repair '" + cube + "' --tol 0", 2},
      {"ruvo repair '" + cube + "' --tol -1e-6", 2},
      {"ruvo repair '" + cube + "' --tol x", 2},
      {"ruvo repair '" + cube + "' --samples 5", 2},
      {"ruvo intersect '" + cube + "' --tol 1e-6", 2},
      {"ruvo mend '" + cube + "'", 2},
      {"ruvo repair '" + cube + "' --tol 1e-5", 0},
      {"ruvo repair /nonexistent/file.sat", 1},
      {"ruvo intersect '" + cube + "'", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto run = RunDriver(c.arguments, dir);
    EXPECT_EQ(run.status, c.status) << run.out;
  }
}

}  // namespace
