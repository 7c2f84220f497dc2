// Replays every saved input of tests/data/fuzz through the fuzzing entry: each once made the
// SAT reader or writer crash, hang, leak, exit or lose data. Each must now end with a result
// code, and a text that reads must write back and read back to the same text. An input X may
// come with X.expect: bytes that the text written from X must hold (what was once lost). The
// sanitizer build of this program catches memory faults and leaks on the same inputs.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZvSatFuzzEntry.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SavedInputs(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const fs::path ext = e.path().extension();
    if (e.is_regular_file() && ext != ".md" && ext != ".expect") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* OutcomeName(zvfuzz::Outcome outcome) {
  switch (outcome) {
    case zvfuzz::Outcome::kRejected:
      return "rejected";
    case zvfuzz::Outcome::kNotWritten:
      return "read, not written";
    case zvfuzz::Outcome::kRoundTripped:
      return "round-tripped";
    case zvfuzz::Outcome::kBroken:
      return "broken round trip";
  }
  return "?";
}

TEST(ZvSatFuzzRegression, EverySavedInputEndsWithAResultCodeAndRoundTripsWhenRead) {
  std::vector<fs::path> files = SavedInputs(std::string(ZV_TEST_DATA_DIR) + "/fuzz");
  if (files.empty()) GTEST_SKIP() << "no saved inputs in " << ZV_TEST_DATA_DIR << "/fuzz";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string bytes = ReadAll(file);
    zvfuzz::Result result =
        zvfuzz::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_NE(result.outcome, zvfuzz::Outcome::kBroken) << result.reason;
    fs::path expect = file;
    expect += ".expect";
    if (fs::exists(expect)) {
      EXPECT_NE(result.written.find(ReadAll(expect)), std::string::npos)
          << "the written text lacks the bytes of " << expect.filename().string();
    }
    if (result.outcome != zvfuzz::Outcome::kRoundTripped) {
      EXPECT_NE(result.code, ZV_OK) << OutcomeName(result.outcome);
    }
  }
}

// Inputs whose fault is reported but not yet mended (tests/data/fuzz/pending) may still break
// the round trip, but never crash, hang or leak; the sanitizer build checks that. An input
// moves up to tests/data/fuzz with its fix.
TEST(ZvSatFuzzRegression, PendingInputsEndWithoutCrashing) {
  std::vector<fs::path> files = SavedInputs(std::string(ZV_TEST_DATA_DIR) + "/fuzz/pending");
  if (files.empty()) GTEST_SKIP() << "no pending inputs";
  for (const fs::path& file : files) {
    std::string bytes = ReadAll(file);
    zvfuzz::Result result =
        zvfuzz::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (result.outcome == zvfuzz::Outcome::kBroken)
      std::printf("pending %s: %s\n", file.filename().string().c_str(), result.reason.c_str());
  }
}

// The entry itself: a sound file round-trips, a truncated one is refused with a code.
TEST(ZvSatFuzzRegression, EntryTellsRoundTripFromRejection) {
  const std::string block =
      "700 0 1 0\n"
      "@8 zvtest 1 @10 ACIS 7.0 @24 Thu Jan 01 00:00:00 2026\n"
      "1 9.9999999999999995e-07 1e-10\n"
      "-0 point $-1 -1 -1 $-1 0 0 0 #\n"
      "End-of-ACIS-data\n";
  struct Case {
    std::string text;
    zvfuzz::Outcome expected;
  } cases[] = {
      {block, zvfuzz::Outcome::kRoundTripped},
      {block.substr(0, 40), zvfuzz::Outcome::kRejected},
      {"", zvfuzz::Outcome::kRejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zvfuzz::Result result =
        zvfuzz::Run(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(OutcomeName(result.outcome), std::string(OutcomeName(c.expected))) << result.reason;
  }
}

}  // namespace
