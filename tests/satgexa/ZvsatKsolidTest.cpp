// zvsat ksolid: kernel solids with their real geometry, readied and measured natively and through
// OCCT. Every corpus file passes without --strict; the files whose solids have closed forms meet
// them both ways with --strict; over the corpus nearly every closed manifold body is valid with
// agreeing volumes.
#include "ZvTestPaths.h"
#include "ZvTestBuild.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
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

sattest::DriverRun Ksolid(const std::string& path, const std::string& more = "") {
  return RunDriver("ksolid '" + path + "'" + more, "cd '" + ::testing::TempDir() + "' && ");
}

// Per file with closed forms: the volumes of its manifold solids in body order.
struct ClosedForm {
  const char* file;
  std::vector<double> volumes;
};

TEST(ZvsatKsolid, SolidsWithClosedFormsMeetThemBothWays) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::vector<std::string> corpus = CorpusFiles();
  if (corpus.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  const double a = 24.48, b = 24.0;
  const ClosedForm cases[] = {
      {"vijaysm__MOAB2__cube.sat", {1000.0}},
      {"svalinn__DAGMC__cylinder.sat", {2000.0 * kPi}},
      {"vijaysm__MOAB2__cone.sat", {125.0 * kPi / 3.0}},
      {"svalinn__DAGMC__geom.sat", {a * a * a - b * b * b, b * b * b - 4000.0 * kPi / 3.0}},
  };
  for (const ClosedForm& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path;
    for (const std::string& f : corpus)
      if (BaseName(f) == c.file) path = f;
    ASSERT_FALSE(path.empty());
    const auto run = Ksolid(path, " --strict");
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> solids;
    for (const std::string& line : Lines(run.out, "record "))
      if (line.find("manifold solid, valid,") != std::string::npos) solids.push_back(line);
    ASSERT_EQ(solids.size(), c.volumes.size()) << run.out;
    for (size_t i = 0; i < solids.size(); ++i) {
      EXPECT_NEAR(After(solids[i], "volume OCCT "), c.volumes[i], 1e-6 * c.volumes[i]) << solids[i];
      EXPECT_NEAR(After(solids[i], " native "), c.volumes[i], 1e-6 * c.volumes[i]) << solids[i];
    }
  }
}

// Over the whole corpus (the normal build): every file exits 0, and at least 95% of the closed
// manifold bodies built are valid with volumes within 1e-6 relative.
TEST(ZvsatKsolid, TheCorpusPassesAndNearlyEverySolidIsValid) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::vector<std::string> corpus = CorpusFiles();
  if (corpus.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build runs the whole corpus";
  long manifold = 0, good = 0;
  for (const std::string& path : corpus) {
    SCOPED_TRACE(BaseName(path));
    const auto run = Ksolid(path);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> closing = Lines(run.out, "ksolid: ");
    ASSERT_EQ(closing.size(), 1u) << run.out;
    manifold += static_cast<long>(After(closing[0], "bodies, "));
    good += static_cast<long>(After(closing[0], "of which "));
  }
  EXPECT_GT(manifold, 0);
  EXPECT_GE(good * 100, manifold * 95) << good << " of " << manifold;
}

// --strict fails on a body that is not valid or not built; --body takes one record.
TEST(ZvsatKsolid, StrictFailsOnABodyThatIsNotValid) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  // The block fixture with one side's plane moved half a unit off its edges: its trim curves
  // cannot be made, so the body is not built.
  const std::string solid = std::string(ZV_TEST_DATA_DIR) + "/sat/block-off-plane.sat";
  const auto plain = Ksolid(solid);
  EXPECT_EQ(plain.status, 0) << plain.out;
  ASSERT_NE(plain.out.find("failed"), std::string::npos) << plain.out;
  EXPECT_EQ(Ksolid(solid, " --strict").status, 1);
  EXPECT_EQ(Ksolid(solid, " --body top").status, 2);
  const auto none = Ksolid(solid, " --body 99999");
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_NE(none.out.find("has no body record 99999"), std::string::npos) << none.out;
  const auto one = Ksolid(solid, " --body 0");
  EXPECT_EQ(Lines(one.out, "record ").size(), 1u) << one.out;
}

}  // namespace
