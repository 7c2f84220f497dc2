// What the tests of the driver's kernel probes share: the build's sanitizer flag, fixtures of
// tests/data/satgexa and the reading of the probes' output lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ZvTestPaths.h"

namespace zvsatprobe {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

inline std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A fixture of tests/data/satgexa, or empty when it cannot be read.
inline std::string Fixture(const char* name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text with the first `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The lines of the output that start with `start` (after any indent).
inline std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
      found.push_back(line.substr(first));
  }
  return found;
}

// The number after `word` in the line, or -1.
inline long After(const std::string& line, const std::string& word) {
  const size_t at = line.find(word);
  if (at == std::string::npos) return -1;
  return std::strtol(line.c_str() + at + word.size(), nullptr, 10);
}

}  // namespace zvsatprobe
