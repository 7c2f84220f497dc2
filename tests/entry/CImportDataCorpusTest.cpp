// Every real SAT file through the import entry as the host calls it: each imports with 1000, and
// each cut at ten points ends with a code; nothing is left in the kernel pool either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "EntryTestSupport.h"
#include "ImportOutcome.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvTestBuild.h"

namespace {

using zventrytest::EntryTest;

// Only the files below this size are cut: a cut file of the larger ones is converted solid by
// solid ten times over, minutes each (many minutes under the sanitizer).
const size_t kLargestCutFile = zvtest::Sanitized() ? 20000 : 40000;

// The largest corpus file (1,794 faces of one non-manifold body, each trimmed on its own) is left
// to the driver's runs (named in docs/limits.md): its import's log of some 32,000 lines would be
// its expectation file.
// Under the sanitizer the files above 40 KB (each of them minutes there) are left to the normal
// build.
bool TooSlowToImport(const std::string& name) {
  if (name == "vibraphone__cgma__huge.sat") return true;
  if (!zvtest::Sanitized()) return false;
  std::FILE* file = std::fopen((std::string(zvtest::CorpusDir()) + "/" + name).c_str(), "rb");
  if (file == nullptr) return false;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size > 40000;
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files = zvtest::CorpusSatFiles();
  if (files.empty()) files.push_back("(no corpus)");
  return files;
}

// Imports `path` and frees everything the caller owns; the result code. With `outcome`, what the
// import gave as the expectation files of the Windows build hold it (ImportOutcome.h), its log
// read from `logPath`.
int32_t ImportAndFree(const QkContext& context, const char* path, std::string* outcome = nullptr,
                      const std::string& logPath = "") {
  zventrytest::ImportOutputs out(context);
  CImportData request;
  const int32_t rc = out.Import(request, path);
  if (outcome != nullptr)
    *outcome = zvoutcome::Describe(path, rc, request.fileUnits, out.scale, out.points,
                                   out.curves, out.surfaces, out.breps, out.brepCount,
                                   out.instances, out.layers, zvoutcome::ReadText(logPath));
  out.Free();
  qkos_ClearTrace();
  return rc;
}

class CImportDataCorpusTest : public EntryTest,
                              public ::testing::WithParamInterface<std::string> {};

TEST_P(CImportDataCorpusTest, ImportsWithSuccess) {
  if (GetParam() == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  if (TooSlowToImport(GetParam()))
    GTEST_SKIP() << (zvtest::Sanitized() ? "left to the normal build"
                                         : "its log of some 32,000 lines is left to the driver");
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + GetParam();
  if (zvtest::Sanitized()) {
    // The comparison with the expectation files checks every B-rep through OCCT: the normal
    // build does it.
    EXPECT_EQ(ImportAndFree(context, path.c_str()), 1000);
    return;
  }
  std::string outcome;
  EXPECT_EQ(ImportAndFree(context, path.c_str(), &outcome, folder + "/" + kZvImportLogName),
            1000);
  // What the Windows build must give for the file (tests/data/windows/): written anew by
  // scripts/update-windows-expectations.sh, else compared.
  const std::string expectation = zvoutcome::ExpectationPath(ZV_TEST_DATA_DIR, GetParam());
  if (zvoutcome::WritingExpectations()) {
    std::ofstream(expectation, std::ios::binary | std::ios::trunc) << outcome;
    return;
  }
  const std::string expected = zvoutcome::ReadText(expectation);
  ASSERT_FALSE(expected.empty()) << "no expectation file " << expectation
                                 << " (scripts/update-windows-expectations.sh writes it)";
  EXPECT_EQ(zvoutcome::Compare(expected, outcome), "");
}

// Cut at a tenth, two tenths ... of its length, the last cut just before its end: each import
// ends with a code.
TEST_P(CImportDataCorpusTest, CutFilesEndWithACode) {
  if (GetParam() == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  const std::string text = Read(std::string(zvtest::CorpusDir()) + "/" + GetParam());
  if (text.size() > kLargestCutFile)
    GTEST_SKIP() << "cut only below " << kLargestCutFile << " bytes in this build";
  for (int i = 1; i <= 10; ++i) {
    const size_t length = i < 10 ? text.size() * i / 10 : text.size() - 1;
    SCOPED_TRACE("cut at " + std::to_string(length));
    const std::string path = Write("cut.sat", text.substr(0, length));
    EXPECT_GE(ImportAndFree(context, path.c_str()), 1000);
    EXPECT_EQ(InUse(), startInUse);
  }
}

std::string Name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CImportDataCorpusTest, ::testing::ValuesIn(CorpusFiles()), Name);

}  // namespace
