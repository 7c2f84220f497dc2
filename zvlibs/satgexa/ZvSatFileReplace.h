// Writing a SAT file's text under a name without ever leaving a cut-short file there: the text
// goes into a new file beside the target, which replaces the target only once every byte is on
// disk. A failed write (a full disk, a file-size limit, a folder that cannot take a new file)
// leaves the target as it was and nothing beside it. An output stream in the options takes the
// text instead, written directly.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"

namespace zvsatfile {

constexpr ZvResultCode kCannotWriteFile = 2004;

// The characters that end a folder's name in a path.
#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The folder part of a path ("." for a bare name).
inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves the file `from` onto `to`, which it replaces when it exists (rename does that on POSIX;
// on Windows it refuses an existing target, and the system call that replaces one is used).
inline bool MoveOnto(const char* from, const char* to) {
#if defined(_WIN32)
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from, to) == 0;
#endif
}

// The error line of a failed write in the log, when there is one.
inline void LogFailure(ZvAbstractMessageLogger* logger, const char* fileName) {
  if (logger == nullptr) return;
  const std::string line = std::string("Unable to write the SAT file \"") + fileName +
                           "\": the file could not be written completely; it is left unchanged";
  logger->Send(ZvSeverityError, ZvStdString(line.c_str()));
}

}  // namespace zvsatfile

// Writes `file`'s text to `fileName` as above (or to the options' output stream). 1000; 2004
// with a trace line and, when a logger is given, an error line in its log when the text cannot
// be written completely; the text's own failure otherwise.
inline ZvResultCode ZvWriteSatFileReplacing(const ZvSatFile& file, const char* fileName,
                                            const ZvExportOptions& options,
                                            ZvAbstractMessageLogger* logger) {
  using namespace zvsatfile;
  if (fileName == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  if (options.OpenOutput.IsDataPresent() && options.OpenOutput.Get() != nullptr) {
    ZvSatStandardASCIIOutput output;
    ZV_CHECK(output.Open(ZvStdString(fileName), options));
    ZV_CHECK(file.Write(output));
    ZV_CHECK(output.Flush());
    return ZV_OK;
  }
  const std::string target(fileName);
  const size_t slash = target.find_last_of(kSeparators);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string pattern = FolderOf(target) + "/." + base + ".zvtmp-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    LogFailure(logger, fileName);
    ZV_FAIL_WITH(kCannotWriteFile);
  }
#if !defined(_WIN32)
  // The permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  close(fd);
  ZvResultCode rc = ZV_OK;
  {
    ZvSatStandardASCIIOutput output;
    rc = output.Open(ZvStdString(temp.data()));
    if (rc == ZV_OK) rc = file.Write(output);
    // Complete only once the close succeeds: the last bytes reach the disk there.
    const ZvResultCode closed = output.Close();
    if (rc == ZV_OK) rc = closed;
  }
  if (rc == ZV_OK && !MoveOnto(temp.data(), fileName)) rc = kCannotWriteFile;
  if (rc != ZV_OK) {
    unlink(temp.data());
    if (rc == kCannotWriteFile) LogFailure(logger, fileName);
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}
