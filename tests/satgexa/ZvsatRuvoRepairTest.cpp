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

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

constexpr double kPi = 3.14159265358979323846;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, start.size(), start) == 0) found.push_back(line);
  return found;
}

// The number after `word` in the line, or NaN.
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
      if (line.find("manifold solid, valid") != std::string::npos) solids.push_back(line);
    }
    ASSERT_EQ(solids.size(), c.volumes.size()) << run.out;
    for (size_t i = 0; i < solids.size(); ++i) {
      EXPECT_NEAR(After(solids[i], "volume OCCT "), c.volumes[i], 1e-6 * c.volumes[i]);
      EXPECT_NEAR(After(solids[i], " native "), c.volumes[i], 1e-6 * c.volumes[i]);
    }
  }
}

// Over the whole corpus (the normal build): every body that zvsat ksolid builds valid with
// agreeing volumes stays so after the repairs, its native volume (area) within 1e-9 relative;
// bodies that ksolid leaves out are left out; at least 95% of the closed manifold bodies are
// valid with agreeing volumes.
TEST(ZvsatRuvoRepair, TheCorpusStaysValid) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::vector<std::string> corpus = CorpusFiles();
  if (corpus.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (kSanitized) GTEST_SKIP() << "the normal build runs the whole corpus";
  long manifold = 0, good = 0, kept = 0;
  for (const std::string& path : corpus) {
    SCOPED_TRACE(BaseName(path));
    const auto before = RunDriver("ksolid '" + path + "'", "cd '" + ::testing::TempDir() + "' && ");
    const auto after = Repair(path);
    const std::map<std::string, std::string> built = Records(before.out);
    const std::map<std::string, std::string> repaired = Records(after.out);
    ASSERT_EQ(built.size(), repaired.size()) << after.out;
    for (const auto& [record, line] : built) {
      const std::string& now = repaired.at(record);
      const bool leftOut = line.find("non-manifold") != std::string::npos ||
                           line.find("left to the face builders") != std::string::npos;
      if (leftOut) {
        EXPECT_EQ(now, line);
      }
      if (!Good(line)) continue;
      ++kept;
      EXPECT_TRUE(Good(now)) << line << "\n" << now;
      const double v0 = After(line, " native "), v1 = After(now, " native ");
      EXPECT_NEAR(v1, v0, 1e-9 * std::fabs(v0)) << now;
    }
    const std::vector<std::string> closing = Lines(after.out, "ruvo repair: ");
    ASSERT_EQ(closing.size(), 1u) << after.out;
    manifold += static_cast<long>(After(closing[0], "bodies, "));
    good += static_cast<long>(After(closing[0], "of which "));
    EXPECT_EQ(after.status, After(closing[0], "volumes, ") > 0 ? 1 : 0);
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(manifold, 0);
  EXPECT_GE(good * 100, manifold * 95) << good << " of " << manifold;
}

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
