// zvsat ruvo convert: the import's main road from a SAT file to the receptacle. The fixtures of
// tests/data/ruvo arrive as one valid solid each with its volume, the log holds the option and
// count blocks, and over the corpus every file exits 0 with every body accounted for (a tagged
// B-rep, or an exception of kind 7), the solids of closed forms with their volumes.
#include "ZvsatProbeTestSupport.h"
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"

namespace {

using zvsatprobe::After;
using zvsatprobe::BaseName;
using zvsatprobe::kSanitized;
using zvsatprobe::Lines;

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

constexpr double kPi = 3.14159265358979323846;

// The number after `word` in the line as a double, or NaN.
double NumberAfter(const std::string& line, const std::string& word) {
  const size_t at = line.find(word);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + word.size(), nullptr);
}

// The solids of a run, in arrival order: the volumes of the PassBrep lines that are solids.
std::vector<double> SolidVolumes(const std::string& out) {
  std::vector<double> volumes;
  for (const std::string& line : Lines(out, "PassBrep "))
    if (line.find(", solid,") != std::string::npos) volumes.push_back(NumberAfter(line, "volume "));
  return volumes;
}

class ZvsatRuvoConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    m_folder = ::testing::TempDir() + "zvsat_ruvo_convert_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + m_folder).c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf " + m_folder).c_str());
  }
  sattest::DriverRun Run(const std::string& arguments) {
    return RunDriver("ruvo convert " + arguments, "cd " + m_folder + " && ");
  }
  std::string Log(const std::string& name) {
    std::ifstream in(m_folder + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string m_folder;
};

TEST_F(ZvsatRuvoConvert, FixturesArriveAsOneValidSolidWithTheirVolume) {
  const struct {
    const char* file;
    double volume;
    long faces;
  } cases[] = {
      {"sat/block.sat", 6000.0, 6},
      {"ruvo/block-with-hole.sat", 1000.0 - 40.0 * kPi, 7},
      {"ruvo/frustum.sat", 7.0 * kPi, 3},
      {"ruvo/hemisphere.sat", 18.0 * kPi, 2},
      {"ruvo/box-with-cavity.sat", 1000.0 - 36.0 * kPi, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run = Run(std::string("'") + ZV_TEST_DATA_DIR + "/" + c.file + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> breps = Lines(run.out, "PassBrep ");
    ASSERT_EQ(breps.size(), 1u) << run.out;
    EXPECT_NE(breps[0].find(", solid, tag 9, pointers 1000, valid, volume "), std::string::npos)
        << breps[0];
    EXPECT_GE(After(breps[0], ": "), c.faces);
    EXPECT_NEAR(NumberAfter(breps[0], "volume "), c.volume, 1e-6 * c.volume);
    EXPECT_EQ(Lines(run.out, "Breps: "),
              std::vector<std::string>{"Breps:                  1 found       1 created       0 failed"});
  }
  // The log of the last run: the option block, the solid's scope and the count block.
  const std::string log = Log("ZvRuvoProbe.msg");
  for (const char* line : {"Info:    ZvGexaToRuvo options selected:\n",
                           "Info:        Making solids into single BReps\n",
                           "Info:        Make faces of failed B-reps\n", "Info:    Working on ",
                           "Info:    Breps:                  1 found       1 created       0 failed\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(ZvsatRuvoConvert, OptionsAndFailures) {
  const std::string block = std::string("'") + ZV_TEST_DATA_DIR + "/sat/block.sat'";
  // The log where asked; without the rescue the option block says so.
  auto run = Run(block + " --log other.msg --no-rescue --surfaces");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string log = Log("other.msg");
  EXPECT_NE(log.find("Info:        Making solids into single BReps\n"), std::string::npos);
  EXPECT_EQ(log.find("Make faces of failed B-reps"), std::string::npos);
  EXPECT_EQ(log.find("Making untrimmed surfaces into BReps"), std::string::npos);
  // A file that cannot be read exits 1 after the count lines.
  run = Run("missing.sat");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("zvsat: converting missing.sat failed"), std::string::npos) << run.out;
  // Wrong arguments exit 2.
  EXPECT_EQ(Run(block + " --loose-faces --explode").status, 2);
  EXPECT_EQ(Run(block + " --samples 3").status, 2);
  EXPECT_EQ(RunDriver("ruvo nothing " + block).status, 2);
  EXPECT_EQ(RunDriver("ruvo intersect " + block + " --explode").status, 2);
}

// The solid's faces on their own (--loose-faces) and as one exploded B-rep (--explode): every
// face of the block arrives valid and the areas add up to the block's.
TEST_F(ZvsatRuvoConvert, LooseAndExplodedFacesOfABlock) {
  const std::string block = std::string("'") + ZV_TEST_DATA_DIR + "/satgexa/block-reversed-faces.sat'";
  const struct {
    const char* option;
    const char* pass;
    size_t lines;
    const char* count;
  } cases[] = {
      {"--loose-faces", "PassTrimmedSurface ", 6,
       "Trimmed Surfaces:       6 found       6 created       0 failed"},
      {"--explode", "PassBrep ", 1, "Breps:                  1 found       1 created       0 failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const auto run = Run(block + " " + c.option);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out, c.pass);
    ASSERT_EQ(lines.size(), c.lines) << run.out;
    double area = 0;
    for (const std::string& line : lines) {
      EXPECT_NE(line.find(", pointers 1000, valid, area "), std::string::npos) << line;
      area += NumberAfter(line, "area ");
    }
    EXPECT_NEAR(area, 2200.0, 1e-6);
    EXPECT_EQ(Lines(run.out, std::string(c.count).substr(0, 8)), std::vector<std::string>{c.count});
  }
  // An untrimmed surface of a one-face body, as a surface or as a B-rep.
  const std::string sphere = std::string("'") + ZV_TEST_DATA_DIR + "/ruvo/sphere.sat'";
  const auto run = Run(sphere + " --loose-faces");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = Lines(run.out, "PassTrimmedSurface ");
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NEAR(NumberAfter(lines[0], "area "), 36.0 * kPi, 1e-6 * 36.0 * kPi) << lines[0];
}

// ---- The corpus --------------------------------------------------------------------------------

bool InSanitizerShare(const std::string& name) {
  static const char* const kShare[] = {
      "DomCR__ACadSharp__sample_AC1015_1_REGION_from-dxf.sat",
      "svalinn__DAGMC__cylinder.sat",
      "vijaysm__MOAB2__cone.sat",
      "mozman__ezdxf__torus_r2000_from-dxf.sat",
  };
  for (const char* share : kShare)
    if (name == share) return true;
  return false;
}

// The volumes of the solids of files with closed forms, in arrival order.
const std::map<std::string, std::vector<double>>& ClosedForms() {
  static const std::map<std::string, std::vector<double>> forms = {
      {"vijaysm__MOAB2__cube.sat", {1000.0}},
      {"svalinn__DAGMC__cylinder.sat", {2000.0 * kPi}},
      {"vijaysm__MOAB2__cone.sat", {125.0 * kPi / 3.0}},
      {"vijaysm__MOAB2__cylcube.sat", {1000.0, 250.0 * kPi}},
      // A block 10 with a corner cube 5 cut away; with a quarter cylinder (r 5, h 5) cut away.
      {"mozman__ezdxf__3dsolids_1_from-dxf.sat", {875.0}},
      {"mozman__ezdxf__3dsolids_3_from-dxf.sat", {1000.0 - 125.0 * kPi / 4.0}},
  };
  return forms;
}

class ZvsatRuvoConvertCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatRuvoConvertCorpus, EveryBodyIsAccountedFor) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  // Without the face-by-face rescue of failed solids, which takes minutes on some files: each
  // failed solid is accounted for by its exception.
  const auto run = RunDriver("ruvo convert '" + GetParam() + "' --log probe.msg --no-rescue",
                             "cd '" + ::testing::TempDir() + "' && ");
  EXPECT_EQ(run.status, 0) << run.out;
  // Every body found arrived as a tagged B-rep or was passed as failed (kind 7); an exploded
  // body none of whose faces converted arrives as neither and counts failed.
  const std::vector<std::string> counts = Lines(run.out, "Breps: ");
  ASSERT_EQ(counts.size(), 1u) << run.out;
  const long found = After(counts[0], "Breps: ");
  const long created = After(counts[0], "found ");
  long tagged = 0, rescued = 0, failed = 0;
  for (const std::string& line : Lines(run.out, "PassBrep ")) {
    if (line.find(", tag 8,") != std::string::npos || line.find(", tag 9,") != std::string::npos ||
        line.find(", tag 10,") != std::string::npos)
      ++tagged;
    if (line.find(", tag none,") != std::string::npos) ++rescued;
  }
  for (const std::string& line : Lines(run.out, "PassException "))
    if (line.find(": kind 7, ") != std::string::npos) ++failed;
  // Created: the solids handed on whole and the rescued ones; each failed solid either rescued
  // or counted failed.
  EXPECT_EQ(tagged + rescued, created) << run.out;
  EXPECT_LE(failed, found - created + rescued) << run.out;
  EXPECT_LE(created, found) << run.out;
  // Every B-rep handed on is sound.
  for (const std::string& line : Lines(run.out, "PassBrep "))
    EXPECT_NE(line.find(", pointers 1000, "), std::string::npos) << line;
  // Sheets from DXF regions and the holed surface arrive as open B-reps of one region.
  if (name.find("_REGION_from-dxf") != std::string::npos || name == "vibraphone__cgma__holysurf.sat") {
    const std::vector<std::string> breps = Lines(run.out, "PassBrep ");
    ASSERT_EQ(breps.size(), 1u) << run.out;
    EXPECT_NE(breps[0].find(" 1 regions, open, "), std::string::npos) << breps[0];
    EXPECT_NE(breps[0].find(", valid, "), std::string::npos) << breps[0];
  }
  // Each solid that zvsat ksolid also builds valid from the same record has its volume.
  if (!kSanitized && name != "vibraphone__cgma__huge.sat") {
    const auto ksolid =
        RunDriver("ksolid '" + GetParam() + "'", "cd '" + ::testing::TempDir() + "' && ");
    std::map<std::string, double> reference;
    for (const std::string& line : Lines(ksolid.out, "record "))
      if (line.find("manifold solid, valid,") != std::string::npos)
        reference[line.substr(7, line.find(' ', 7) - 7)] = NumberAfter(line, "volume OCCT ");
    long compared = 0;
    for (const std::string& line : Lines(run.out, "PassBrep ")) {
      if (line.find(", solid, ") == std::string::npos || line.find(", valid, ") == std::string::npos)
        continue;
      const std::string record = line.substr(9, line.find(':') - 9);
      const auto found = reference.find(record);
      if (found == reference.end()) continue;
      EXPECT_NEAR(NumberAfter(line, "volume "), found->second, 1e-6 * std::fabs(found->second))
          << line;
      ++compared;
    }
    std::printf("%s: %ld solids compared with ksolid\n", name.c_str(), compared);
  }
  const auto form = ClosedForms().find(name);
  if (form != ClosedForms().end()) {
    const std::vector<double> volumes = SolidVolumes(run.out);
    ASSERT_EQ(volumes.size(), form->second.size()) << run.out;
    for (size_t i = 0; i < volumes.size(); ++i)
      EXPECT_NEAR(volumes[i], form->second[i], 1e-6 * form->second[i]) << i;
  }
  // Each torus, one face without loops, has 2 pi^2 R r^2 once the one-face road is built.
  if (name.find("torus") != std::string::npos && !Lines(run.out, "PassBrep ").empty()) {
    const std::vector<double> volumes = SolidVolumes(run.out);
    ASSERT_EQ(volumes.size(), 1u) << run.out;
    std::ifstream in(GetParam());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("torus-surface ");
    ASSERT_NE(at, std::string::npos);
    // torus-surface ... cx cy cz nx ny nz R r ux uy uz forward_v ...: the radii stand fifth and
    // fourth before the sense.
    std::istringstream fields(text.substr(at, text.find('#', at) - at));
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    size_t sense = 0;
    while (sense < words.size() && words[sense].find("_v") == std::string::npos) ++sense;
    ASSERT_GE(sense, 5u);
    ASSERT_LT(sense, words.size());
    const double major = std::strtod(words[sense - 5].c_str(), nullptr);
    const double minor = std::strtod(words[sense - 4].c_str(), nullptr);
    EXPECT_NEAR(volumes[0], 2 * kPi * kPi * major * minor * minor, 1e-6 * volumes[0]);
  }
}

std::vector<std::string> CorpusOrPlaceholder() {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) files.push_back("");
  return files;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  if (info.param.empty()) return "CorpusAbsent";
  std::string name = BaseName(info.param);
  name = name.substr(0, name.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatRuvoConvertCorpus, ::testing::ValuesIn(CorpusOrPlaceholder()),
                         TestName);

}  // namespace
