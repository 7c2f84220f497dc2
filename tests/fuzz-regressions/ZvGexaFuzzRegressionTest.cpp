// Replays the Gexa record fixtures (the fuzzing seeds, tests/data/gexa) and every saved fault
// input of the Gexa object reader (tests/data/fuzz-gexa) through its fuzzing entry: each ends
// with a result code, and records that read must write, read back and write again to the same
// text. The sanitizer build of this program catches memory faults and leaks on the same inputs.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZvFuzzInputs.h"
#include "ZvGexaFuzzEntry.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& folder) {
  return zvfuzztest::Inputs(folder, [](const std::string& extension) {
    return extension != ".md";
  });
}

TEST(ZvGexaFuzzRegression, FixturesAndSavedInputsEndWithACodeAndRoundTripWhenRead) {
  std::vector<fs::path> files = Inputs(std::string(ZV_TEST_DATA_DIR) + "/gexa");
  std::vector<fs::path> saved = Inputs(std::string(ZV_TEST_DATA_DIR) + "/fuzz-gexa");
  files.insert(files.end(), saved.begin(), saved.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zvgexafuzz::Result result =
        zvgexafuzz::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_NE(result.outcome, zvgexafuzz::Outcome::kBroken) << result.reason;
    if (result.outcome != zvgexafuzz::Outcome::kRoundTripped) {
      EXPECT_NE(result.code, ZV_OK);
    }
  }
}

}  // namespace
