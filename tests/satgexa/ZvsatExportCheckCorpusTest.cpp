// zvsat export --check over the SAT corpus: every file is imported, written again through the
// library's export entry, read back and compared (solids whole with their volumes, colours and
// faces; other B-reps face by face). One case per file; the table below names the files that are
// left out, each with its reason, and the files that are known to fail, each with the fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvTestPaths.h"
#include "ZvsatProbeTestSupport.h"
#include "ZvTestBuild.h"

namespace {

using sattest::DriverPath;
using sattest::RunDriver;

enum class Expect {
  kPasses,
  kPassesWith2352,  // the check passes; the export answers 2352 for the reason given
  kSkipped,     // not run: too slow for a test case
  kKnownFault,  // export fails with the code given; the reason names the fault
  kKnownVolumeOff,  // exported with 2352; read back, one B-rep's volume alone is off, as the
                    // reason says, within the entry's relative bound and beyond the check's
};

struct Entry {
  const char* name;
  Expect expect;
  const char* reason;
  const char* brep = nullptr;  // kKnownVolumeOff: the B-rep, as the check names it
  double bound = 0;            // kKnownVolumeOff: how far off its volume may come back
};

// Every file not named here must pass. Every file imports and exports in under 25 s in the
// normal build (huge's 1,794 faces about 11 s, Door_Lock's 205 about 20 s).
const Entry kTable[] = {
    {"calculix__Cubit-CalculiX__Door_Lock_Assembly.sat", Expect::kKnownVolumeOff,
     "its B-spline faces beside tolerant joints come back with areas about 1e-6 apart: the body "
     "of 116 faces reads back whole and valid, its volume 9.8e-7 off",
     "B-rep 1", 2e-6},
    {"svalinn__DAGMC__sample01.sat", Expect::kPassesWith2352,
     "a parameter loop with a hole along a singular side of its surface is bridged there"},
    {"svalinn__DAGMC__geom.sat", Expect::kPassesWith2352, "as sample01: a bridged hole"},
    {"mozman__ezdxf__3dsolids_0_from-dxf.sat", Expect::kPassesWith2352,
     "the parameter-loop repair bridges a cone's apex with a vertex use"},
    {"vijaysm__MOAB2__cone.sat", Expect::kPassesWith2352,
     "the parameter-loop repair bridges a cone's apex with a vertex use"},
};

// Under the sanitizer only these, each under a second in the normal build.
const char* const kSanitizerFiles[] = {
    "DomCR__ACadSharp__sample_AC1015_1_REGION_from-dxf.sat",
    "DomCR__ACadSharp__sample_AC1018_1_REGION_from-dxf.sat",
    "DomCR__ACadSharp__sample_AC1024_1_REGION_from-dxf.sat",
};

const Entry* Find(const std::string& name) {
  for (const Entry& e : kTable)
    if (name == e.name) return &e;
  return nullptr;
}

class ZvsatExportCheckCorpus : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
    m_folder = ::testing::TempDir() + "zvsat_export_check_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + m_folder + "'").c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
  }
  std::string m_folder;
};

TEST_P(ZvsatExportCheckCorpus, WrittenAndReadBackAsImported) {
  const std::string name = zvsatprobe::BaseName(GetParam());
  const Entry* entry = Find(name);
  if (entry && entry->expect == Expect::kSkipped) GTEST_SKIP() << name << ": " << entry->reason;
  if (zvtest::Sanitized()) {
    bool listed = false;
    for (const char* file : kSanitizerFiles) listed = listed || name == file;
    if (!listed) GTEST_SKIP() << "left to the normal build under the sanitizer";
  }
  const sattest::DriverRun run =
      RunDriver("export '" + GetParam() + "' out.sat --check", "cd '" + m_folder + "' && ");
  if (entry && entry->expect == Expect::kKnownVolumeOff) {
    // Whole and valid, every other B-rep as written; the one volume within its bound. When the
    // check passes, the fault is mended: take the file out of the table.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("export: 2352 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 1 mismatches\n"), std::string::npos) << entry->reason << "\n"
                                                                  << run.out;
    const std::string line = std::string("mismatch: ") + entry->brep + ": volume ";
    const size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.out;
    double read = 0, written = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + line.size(), "%lf, written %lf", &read, &written),
              2)
        << run.out;
    EXPECT_LE(std::fabs(read - written), entry->bound * std::fabs(written)) << run.out;
    return;
  }
  if (entry && entry->expect == Expect::kKnownFault) {
    // When this starts to pass, the fault is mended: take the file out of the table.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("export: 1001"), std::string::npos) << entry->reason << "\n" << run.out;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.out;
  const bool problems = entry && entry->expect == Expect::kPassesWith2352;
  EXPECT_NE(run.out.find(problems ? "export: 2352 " : "export: 1000\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" 0 mismatches\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("mismatch:"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatExportCheckCorpus,
                         ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

// The table names only files that are there (a renamed file would otherwise be tested as
// passing without anyone noticing its entry went stale).
TEST(ZvsatExportCheckCorpusTable, NamesOnlyCorpusFiles) {
  const std::vector<std::string> files = sattest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  for (const Entry& e : kTable) {
    bool found = false;
    for (const std::string& f : files) found = found || zvsatprobe::BaseName(f) == e.name;
    EXPECT_TRUE(found) << e.name;
  }
}

}  // namespace
