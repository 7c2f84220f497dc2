// zvsat ruvo convert --back over the SAT corpus, plain and with analytic records: every B-rep
// the import makes goes out through the export converter and the SAT creator and comes back
// with its faces, validity, volume (area when open), colours and names (a bridged hole of a
// parameter loop may add the warning 2352, the body kept); with --analytic the edges that are lines and arcs come out as "straight-curve" and
// "ellipse-curve" records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvsatProbeTestSupport.h"

namespace {

using zvsatprobe::BaseName;

// Under the sanitizer only these, each under a second in the normal build.
const char* const kSanitizerFiles[] = {"mozman__ezdxf__cube777.sat", "vijaysm__MOAB2__cone.sat"};

// Records of the type word in a SAT text file.
int CountRecords(const std::string& path, const std::string& word) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (!first.empty() && first[0] == '-') fields >> first;
    if (first == word) ++count;
  }
  return count;
}

class ZvsatRuvoBackCorpus : public ::testing::TestWithParam<std::tuple<std::string, bool>> {
 protected:
  void SetUp() override {
    if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    if (std::get<0>(GetParam()).empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
    m_folder = ::testing::TempDir() + "zvsat_ruvo_back_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + m_folder + "'").c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
  }
  std::string m_folder;
};

TEST_P(ZvsatRuvoBackCorpus, BrepsComeBackAsTheyWent) {
  const std::string& path = std::get<0>(GetParam());
  const bool analytic = std::get<1>(GetParam());
  const std::string name = BaseName(path);
  if (name == "calculix__Cubit-CalculiX__Door_Lock_Assembly.sat")
    GTEST_SKIP() << "over half a minute each way; its body of 116 faces comes back 9.8e-7 off, "
                    "as the export check's case holds";
  if (zvsatprobe::kSanitized) {
    bool listed = false;
    for (const char* file : kSanitizerFiles) listed = listed || name == file;
    if (!listed) GTEST_SKIP() << "left to the normal build under the sanitizer";
  }
  const std::string out = m_folder + "/" + (analytic ? "a-" : "p-") + name;
  const sattest::DriverRun run =
      sattest::RunDriver("ruvo convert '" + path + "' --back '" + out + "'" +
                             (analytic ? " --analytic" : ""),
                         "cd '" + m_folder + "' && ");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
  const int analyticCurves =
      CountRecords(out, "straight-curve") + CountRecords(out, "ellipse-curve");
  if (analytic) {
    // Every file of the corpus has edges along lines or circles.
    EXPECT_GT(analyticCurves, 0) << run.out;
  } else {
    EXPECT_EQ(analyticCurves, 0) << run.out;
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<std::string, bool>>& info) {
  const ::testing::TestParamInfo<std::string> file(std::get<0>(info.param), info.index);
  return zvsatprobe::CorpusCaseName(file) + (std::get<1>(info.param) ? "_analytic" : "_plain");
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatRuvoBackCorpus,
                         ::testing::Combine(::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
