// Replays the SAT-to-Gexa fixtures (the fuzzing seeds, tests/data/satgexa) and every saved fault
// input of the SAT processor (tests/data/fuzz-satgexa) through its fuzzing entry: each read ends
// with a result code, and a successful one has passed the file's tolerance. The sanitizer build
// of this program catches memory faults and leaks on the same inputs.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZvFuzzInputs.h"
#include "ZvSatGexaFuzzEntry.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& folder) {
  return zvfuzztest::Inputs(folder, [](const std::string& extension) {
    return extension == ".sat";
  });
}

TEST(ZvSatGexaFuzzRegression, FixturesAndSavedInputsEndWithACode) {
  std::vector<fs::path> files = Inputs(std::string(ZV_TEST_DATA_DIR) + "/satgexa");
  const std::vector<fs::path> saved = Inputs(std::string(ZV_TEST_DATA_DIR) + "/fuzz-satgexa");
  files.insert(files.end(), saved.begin(), saved.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const zvsatgexafuzz::Result result =
        zvsatgexafuzz::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_NE(result.outcome, zvsatgexafuzz::Outcome::kBroken) << result.reason;
    if (result.outcome == zvsatgexafuzz::Outcome::kRejected) {
      EXPECT_NE(result.code, ZV_OK);
    }
  }
}

// The entry itself: the golden-log fixture is read and its exploded body handed over, with its
// two faces as trimmed surfaces; a truncated text is refused with a code and a log.
TEST(ZvSatGexaFuzzRegression, EntryTellsAReadFromARejection) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/golden-log.sat", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zvsatgexafuzz::Result result =
      zvsatgexafuzz::Run(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(result.outcome, zvsatgexafuzz::Outcome::kRead) << result.log;
  EXPECT_EQ(result.calls, "counts\nheader\ncounts\ntolerance\nB-rep\ntrimmed surface\n"
                          "trimmed surface\n");
  EXPECT_EQ(result.objects, 3u);
  EXPECT_NE(result.log.find("Unable to make face #40"), std::string::npos) << result.log;
  const std::string cut = text.substr(0, text.size() / 2);
  result = zvsatgexafuzz::Run(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  EXPECT_EQ(result.outcome, zvsatgexafuzz::Outcome::kRejected);
  EXPECT_NE(result.code, ZV_OK);
  EXPECT_NE(result.log.find("Reading fuzz.sat"), std::string::npos) << result.log;
}

}  // namespace
