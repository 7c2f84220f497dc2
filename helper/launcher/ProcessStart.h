// Starting a process for the tests, with a few retries of a start that fails
// by chance: on a loaded machine Wine now and then refuses CreateProcess with
// ERROR_INTERNAL_ERROR (1359) or a lack of resources, and the same call
// succeeds a moment later.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pondrel {

// Errors after which the same start is tried again.
inline bool IsTransientStartError(DWORD error) {
  return error == ERROR_INTERNAL_ERROR || error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
         error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_COMMITMENT_LIMIT || error == ERROR_NOT_ENOUGH_QUOTA;
}

// CreateProcessA with the given command line (copied for each attempt, since
// CreateProcessA may write into it). A transient failure is retried up to
// four more times, 200 ms apart. `retries` receives the number of retries
// made. On failure GetLastError() holds the last error.
inline bool StartProcessRetrying(const std::string& application, const std::string& commandLine,
                                 const char* workingFolder, PROCESS_INFORMATION& process, int& retries) {
  constexpr int kAttempts = 5;
  constexpr DWORD kWaitMs = 200;
  retries = 0;
  for (int attempt = 1;; ++attempt) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    process = PROCESS_INFORMATION{};
    if (CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder,
                       &startup, &process))
      return true;
    DWORD error = GetLastError();
    if (attempt == kAttempts || !IsTransientStartError(error)) {
      SetLastError(error);
      return false;
    }
    ++retries;
    Sleep(kWaitMs);
  }
}

}  // namespace pondrel
