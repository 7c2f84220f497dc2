#include "ZvFileReplacement.h"

#include "ZvFailureReason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
int CreateNew(const char* name) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
#else
constexpr const char* kSeparators = "/";
int CreateNew(const char* name) {
  return open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
#endif

// Attempts at a name beside the target that no file has.
constexpr int kNameAttempts = 64;

std::string SystemText(int error) { return std::strerror(error != 0 ? error : EIO); }

// Six characters that differ between calls, processes and moments.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  x ^= static_cast<uint64_t>(getpid()) << 32;
  x ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kDigits[x % 62];
    x /= 62;
  }
  return suffix;
}

}  // namespace

ZvFileReplacement::~ZvFileReplacement() { Abandon(); }

ZvResultCode ZvFileReplacement::Refuse(const std::string& reason) {
  m_reason = reason;
  const std::string text = "the file \"" + m_target + "\" cannot be written: " + reason;
  qkos_ErrorMessage(kCannotWrite, __FILE__, static_cast<uint32_t>(__LINE__), text.c_str());
  return kCannotWrite;
}

ZvResultCode ZvFileReplacement::Begin(const char* target) {
  Abandon();
  m_reason.clear();
  m_committed = false;
  m_exists = false;
  if (target == nullptr || target[0] == '\0') ZV_FAIL_BECAUSE(ZV_FAIL, "no file name");
  m_target = target;

#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Refuse("it is a folder");
    if (attributes & FILE_ATTRIBUTE_READONLY) return Refuse("the file is read-only");
    m_exists = true;
  }
#else
  struct stat old {};
  if (stat(target, &old) == 0) {
    if (S_ISDIR(old.st_mode)) return Refuse("it is a folder");
    // A file without any write permission is read-only to everyone, whoever may override it.
    if ((old.st_mode & 0222) == 0) return Refuse("the file is read-only");
    if (access(target, W_OK) != 0) return Refuse(SystemText(errno));
    // A device or a pipe is no file to replace (renaming onto it would remove it).
    if (!S_ISREG(old.st_mode)) return Refuse("it is not a regular file");
    m_exists = true;
  }
#endif

  const size_t slash = m_target.find_last_of(kSeparators);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0                 ? "/"
                                                          : m_target.substr(0, slash);
  const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = folder + "/." + base + ".zvtmp-" + UniqueSuffix();
    // The system gives a new file its permissions (the creation mask, a default ACL).
    const int fd = CreateNew(name.c_str());
    if (fd >= 0) {
      m_temp = name;
      m_descriptor = fd;
      break;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  if (m_descriptor < 0) return Refuse("no new file can be made beside it: " + SystemText(error));

#if !defined(_WIN32)
  if (m_exists) {
    // The replaced file's permissions, and its owner and group where this process may set
    // them (for another user's file only a privileged process can).
    if (fchmod(m_descriptor, old.st_mode & 07777) != 0) {
      const int failed = errno;
      Abandon();
      return Refuse("its permissions cannot be kept: " + SystemText(failed));
    }
    struct stat made {};
    if (fstat(m_descriptor, &made) == 0 &&
        (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      if (fchown(m_descriptor, old.st_uid, old.st_gid) == 0) {
        // A change of owner clears the set-user and set-group bits: set them again.
        (void)fchmod(m_descriptor, old.st_mode & 07777);
      }
    }
  }
#endif
  return ZV_OK;
}

int ZvFileReplacement::TakeDescriptor() {
  const int fd = m_descriptor;
  m_descriptor = -1;
  return fd;
}

ZvResultCode ZvFileReplacement::Commit() {
  if (m_descriptor >= 0) {
    close(m_descriptor);
    m_descriptor = -1;
  }
  if (m_temp.empty()) ZV_FAIL_BECAUSE(ZV_FAIL, "no new file to put in place");
#if defined(_WIN32)
  // Replacing keeps what the old file carried (its attributes and access rights). Where the
  // system cannot replace so (Wine answers it with an error for a plain file), the new file is
  // moved over the old one, as a rename does elsewhere.
  bool moved = m_exists && ReplaceFileA(m_target.c_str(), m_temp.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
  if (!moved)
    moved = MoveFileExA(m_temp.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  const std::string why = moved ? "" : "error " + std::to_string(GetLastError());
#else
  const bool moved = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
  const std::string why = moved ? "" : SystemText(errno);
#endif
  if (!moved) {
    Abandon();
    return Refuse("the new text cannot take its place: " + why);
  }
  m_committed = true;
  m_temp.clear();
  return ZV_OK;
}

void ZvFileReplacement::Abandon() {
  if (m_descriptor >= 0) {
    close(m_descriptor);
    m_descriptor = -1;
  }
  if (!m_temp.empty() && !m_committed) unlink(m_temp.c_str());
  m_temp.clear();
}
