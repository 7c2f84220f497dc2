// zvsat ksew: kernel solids built face by face and sewn. Every corpus file exits 0, which means
// that every body zvsat ksolid builds valid comes back closed (open alike) and valid with its face
// count and volume (area); the files with closed forms meet them; the faces dropped to (u, v)
// give the same bodies as those from model-space curves.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"
#include "ZvsatProbeTestSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

constexpr double kPi = 3.14159265358979323846;

using zvsatprobe::BaseName;
using zvsatprobe::kSanitized;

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

// What a body came to: up to its measures, or up to "failed" (the reasons' texts may differ).
std::string Outcome(const std::string& line) {
  const size_t failed = line.find(": failed");
  if (failed != std::string::npos) return line.substr(0, failed + 8);
  return line.substr(0, std::min(line.find(", volume"), line.find(", area")));
}

sattest::DriverRun Ksew(const std::string& path, const std::string& more = "") {
  return RunDriver("ksew '" + path + "'" + more, "cd '" + ::testing::TempDir() + "' && ");
}

// The manifold solids' native volumes of a run, in body order.
std::vector<double> SolidVolumes(const std::string& out) {
  std::vector<double> volumes;
  for (const std::string& line : Lines(out, "record "))
    if (line.find("manifold solid, valid,") != std::string::npos)
      volumes.push_back(After(line, " native "));
  return volumes;
}

// The volumes of the first manifold solids of the files with closed forms, in body order.
const std::map<std::string, std::vector<double>>& ClosedForms() {
  static const std::map<std::string, std::vector<double>> forms = [] {
    const double a = 24.48, b = 24.0, torus = 6400 * kPi * kPi;
    return std::map<std::string, std::vector<double>>{
        {"vijaysm__MOAB2__cube.sat", {1000.0}},
        {"svalinn__DAGMC__cylinder.sat", {2000.0 * kPi}},
        {"svalinn__DAGMC__geom.sat",
         {a * a * a - b * b * b, b * b * b - 4000.0 * kPi / 3.0, 4000.0 * kPi / 3.0}},
        {"svalinn__DAGMC__sample01.sat", {32000.0 * kPi / 3.0}},
        {"mozman__ezdxf__torus_r2000_from-dxf.sat", {torus}},
        {"mozman__ezdxf__torus_r2004_from-dxf.sat", {torus}},
        {"mozman__ezdxf__torus_r2007_from-dxf.sat", {torus}},
        {"mozman__ezdxf__torus_r2010_from-dxf.sat", {torus}},
    };
  }();
  return forms;
}

// Under the sanitizers a share of the corpus; the normal build runs all of it.
bool InSanitizerShare(const std::string& name) {
  return zvsatprobe::InShare(name, {
      "svalinn__DAGMC__geom.sat",
      "mozman__ezdxf__torus_r2000_from-dxf.sat",
      "svalinn__DAGMC__cubes.sat",
      "vijaysm__MOAB2__cube.sat",
  });
}

class ZvsatKsewCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatKsewCorpus, BodiesSewnFromTheirFacesAreThoseOfKsolid) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  // The largest file stays out of the corpus cases (its one body is non-manifold, which ksew
  // leaves out as ksolid does).
  if (name == "vibraphone__cgma__huge.sat")
    GTEST_SKIP() << "the largest file stays out of the corpus cases";
  const auto plain = Ksew(GetParam());
  EXPECT_EQ(plain.status, 0) << plain.out;
  ASSERT_EQ(Lines(plain.out, "ksew: ").size(), 1u) << plain.out;
  const auto uv = Ksew(GetParam(), " --uv");
  EXPECT_EQ(uv.status, 0) << uv.out;
  // The same bodies both ways: what each body came to, and its volume or area.
  const std::vector<std::string> a = Lines(plain.out, "record "), b = Lines(uv.out, "record ");
  ASSERT_EQ(a.size(), b.size()) << plain.out << uv.out;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(Outcome(a[i]), Outcome(b[i]));
    const double x = After(a[i], " native "), y = After(b[i], " native ");
    if (!std::isnan(x)) {
      EXPECT_NEAR(y, x, 1e-6 * std::fabs(x)) << a[i] << "\n" << b[i];
    }
  }
  const auto form = ClosedForms().find(name);
  if (form == ClosedForms().end()) return;
  for (const auto* run : {&plain, &uv}) {
    const std::vector<double> volumes = SolidVolumes(run->out);
    ASSERT_GE(volumes.size(), form->second.size()) << run->out;
    for (size_t i = 0; i < form->second.size(); ++i)
      EXPECT_NEAR(volumes[i], form->second[i], 1e-6 * form->second[i]) << run->out;
  }
}

// --body takes one record: the sphere of geom.sat alone, a face without loops closed by sewing;
// a record that is no body fails, a value that is no record index is refused.
TEST(ZvsatKsew, BodyTakesOneRecord) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  std::string geom;
  for (const std::string& f : CorpusFiles())
    if (BaseName(f) == "svalinn__DAGMC__geom.sat") geom = f;
  if (geom.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  const auto all = Ksew(geom);
  const std::vector<std::string> records = Lines(all.out, "record ");
  ASSERT_EQ(records.size(), 3u) << all.out;
  const std::string last = records[2].substr(7, records[2].find(' ', 7) - 7);
  const auto one = Ksew(geom, " --body " + last);
  EXPECT_EQ(one.status, 0) << one.out;
  const std::vector<std::string> sphere = Lines(one.out, "record ");
  ASSERT_EQ(sphere.size(), 1u) << one.out;
  EXPECT_NE(sphere[0].find("faces 1, regions 2, manifold solid, valid,"), std::string::npos)
      << sphere[0];
  EXPECT_NEAR(After(sphere[0], " native "), 4000.0 * kPi / 3.0, 1e-6 * 4000.0 * kPi / 3.0);
  const auto none = Ksew(geom, " --body 99999");
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_NE(none.out.find("has no body record 99999"), std::string::npos) << none.out;
  EXPECT_EQ(Ksew(geom, " --body top").status, 2);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatKsewCorpus, ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

}  // namespace
