// Makes the writing of a file fail while it lives, for the tests of what a failed write leaves:
// on Windows an open handle on the target that shares nothing (replacing it fails), elsewhere a
// limit of 16 bytes on the files the process writes (with the signal of going past it ignored).
#pragma once
#include <filesystem>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace zvtest {

class WriteBlocker {
 public:
  // `target`: the existing file that a write must not replace.
  explicit WriteBlocker(const std::filesystem::path& target) {
#if defined(_WIN32)
    m_handle = CreateFileW(target.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    m_active = m_handle != INVALID_HANDLE_VALUE;
#else
    (void)target;
    m_previous = std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &m_saved) == 0) {
      struct rlimit small = m_saved;
      small.rlim_cur = 16;
      m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
#endif
  }
  ~WriteBlocker() {
#if defined(_WIN32)
    if (m_active) CloseHandle(m_handle);
#else
    if (m_active) setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_previous);
#endif
  }
  WriteBlocker(const WriteBlocker&) = delete;
  WriteBlocker& operator=(const WriteBlocker&) = delete;

  // False when the block could not be set up.
  bool Active() const { return m_active; }

 private:
  bool m_active = false;
#if defined(_WIN32)
  HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
  struct rlimit m_saved {};
  void (*m_previous)(int) = SIG_DFL;
#endif
};

}  // namespace zvtest
