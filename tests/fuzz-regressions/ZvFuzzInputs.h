// The files of a folder of fuzzing inputs, sorted by name.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zvfuzztest {

// The regular files of `folder` (none when it is absent) whose extension `take` accepts.
template <class Take>
std::vector<std::filesystem::path> Inputs(const std::string& folder, Take take) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file() && take(e.path().extension().string())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace zvfuzztest
