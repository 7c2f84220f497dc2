/*
 * Gives the fixture and corpus folders compiled in as ZV_TEST_DATA_PATH and ZV_CORPUS_PATH, makes
 * scratch folders by trying random names until one is new, and lists the corpus's SAT files.
 */
#include "ZvTestPaths.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

namespace zvtest {
const char* TestDataDir() { return ZV_TEST_DATA_PATH; }
const char* CorpusDir() { return ZV_CORPUS_PATH; }

std::string MakeScratchFolder(const std::string& prefix) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  // sizeof counts the terminating null, so 0 to sizeof - 2 picks only among the 62 characters.
  std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix;
    for (int i = 0; i < 6; ++i) path += kLetters[letter(pick)];
    std::error_code ec;
    // True only for the caller that made it: a folder of that name already there is not ours.
    if (std::filesystem::create_directory(path, ec)) return path;
    // A name clash retries with new letters, up to 100 times; any other error gives "" at once.
    if (ec && ec != std::errc::file_exists) return "";
  }
  return "";
}

std::vector<std::string> CorpusSatFiles() {
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::directory_iterator dir(CorpusDir(), error);
  if (error) return files;
  for (const std::filesystem::directory_entry& entry : dir) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".sat") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}
}  // namespace zvtest
