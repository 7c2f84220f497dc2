// Running the zvsat driver from a test, and the real SAT files of the shared corpus.
#pragma once
#include "ZvTestPaths.h"
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sattest {

#if defined(_WIN32)
// The driver is built for Linux only: on Windows there is none, and the tests that run it skip.
inline std::string DriverPath() { return ""; }

struct DriverRun {
  int status;
  std::string out;  // standard output and standard error
};

inline DriverRun RunDriver(const std::string&, const std::string& = "") {
  return DriverRun{-1, "zvsat is not built for Windows"};
}
#else
// The driver beside the test program in the build tree, or "" when it is not there.
inline std::string DriverPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  std::string path = dir + "/../tools/zvsat/zvsat";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

struct DriverRun {
  int status;
  std::string out;  // standard output and standard error
};

// Runs the driver through the shell; `prefix` stands before it (a shell command ending with ";",
// or a program that runs it).
inline DriverRun RunDriver(const std::string& arguments, const std::string& prefix = "") {
  std::string command = prefix + DriverPath() + " " + arguments + " 2>&1";
  DriverRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
#endif

// The .sat files of the corpus, sorted; none when the corpus is absent.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator entry(ZV_CORPUS_DIR, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0)
      files.push_back(std::string(ZV_CORPUS_DIR) + "/" + name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace sattest
