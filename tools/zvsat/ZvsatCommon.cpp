// What the zvsat commands share: reading and writing SAT files, and reporting their failures
// with the system's reason or the place where the text stopped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvFileReplacement.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdString.h"
#include "ZvsatCommand.h"

namespace {

// What the last read or write of a path left for its failure report.
struct Problem {
  std::string path;
  std::string reason;  // the system's reason, or ""
  std::string where;   // where reading stopped, or ""
};
Problem g_problem;

void Remember(const char* path, const std::string& reason, const std::string& where = "") {
  g_problem.path = path;
  g_problem.reason = reason;
  g_problem.where = where;
}

// A sink into an open file that keeps the system's reason of the first failure.
class FileSink final : public ZvLowLevelAsciiOutput {
 public:
  explicit FileSink(FILE* file) : m_file(file) {}
  ZvResultCode PutChar(char c) override { return PutChars(&c, 1); }
  ZvResultCode PutChars(const char* text, uint32_t length) override {
    if (m_error != 0) return kWriteFailure;
    if (length != 0 && std::fwrite(text, 1, length, m_file) != length) {
      m_error = errno != 0 ? errno : EIO;
      return kWriteFailure;
    }
    return ZV_OK;
  }
  int Error() const { return m_error; }

 private:
  static constexpr ZvResultCode kWriteFailure = 2004;
  FILE* m_file;
  int m_error = 0;
};

}  // namespace

const qkcheck::OcctTimeLimit& ZvsatOcctTimeLimit() {
  static constexpr qkcheck::OcctTimeLimit kLimit = {3.0, 0.25, 300.0};
  return kLimit;
}

bool ZvsatArgs::Has(const char* option) const {
  for (const auto& o : options)
    if (o.first == option) return true;
  return false;
}

const char* ZvsatArgs::Value(const char* option) const {
  const char* value = nullptr;
  for (const auto& o : options)
    if (o.first == option) value = o.second.c_str();
  return value;
}

bool ZvsatCheckBodyOption(const ZvsatArgs& args, const char* command) {
  const char* body = args.Value("--body");
  if (!body) return true;
  char* end = nullptr;
  const long n = std::strtol(body, &end, 10);
  if (*body && *end == 0 && n >= 0 && n <= 0x7fffffff) return true;
  std::fprintf(stderr, "zvsat %s: --body takes a record index, not '%s'\n", command, body);
  return false;
}

int ZvsatBodyOption(const ZvsatArgs& args) {
  return args.Value("--body") ? std::atoi(args.Value("--body")) : -1;
}

int ZvsatFailure(const char* what, const char* path, ZvResultCode code) {
  const bool known = g_problem.path == path;
  const std::string reason = known ? g_problem.reason : "";
  const std::string where = known ? g_problem.where : "";
  const char* text = ZvLookupErrorMessage(code);
  std::string message = std::string("zvsat: ") + what + " " + path + " failed: ";
  if (!reason.empty()) message += reason + ": ";
  message += "result " + std::to_string(code);
  if (text[0])
    message += std::string(": ") + text;
  else if (reason.empty())
    message += std::strncmp(what, "writing", 7) == 0
                   ? ": a record cannot be written as it stands at that version"
                   : ": the text is malformed or incomplete";
  if (!where.empty()) message += " (" + where + ")";
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

ZvResultCode ZvsatReadSatFile(const char* path, ZvSatFile& file) {
  Remember(path, "");
  // The system's reason for a file that cannot be read at all: the library only knows that.
  struct stat info;
  if (stat(path, &info) != 0) {
    Remember(path, std::strerror(errno));
    return ZV_FAIL;
  }
  if (S_ISDIR(info.st_mode)) {
    Remember(path, std::strerror(EISDIR));
    return ZV_FAIL;
  }
  if (FILE* probe = std::fopen(path, "rb")) {
    std::fclose(probe);
  } else {
    Remember(path, std::strerror(errno));
    return ZV_FAIL;
  }
  ZvStdString name(path);
  if (name.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.Open(name);
  if (rc != ZV_OK) return rc;
  rc = file.Read(input, nullptr);
  if (rc != ZV_OK) {
    const int64_t at = file.GetReadStopIndex();
    Remember(path, "",
             at < 0 ? std::string("reading stopped in the header")
                    : "reading stopped at record " + std::to_string(at));
  }
  return rc;
}

ZvResultCode ZvsatWriteSatFile(const char* path, const ZvSatFile& file) {
  constexpr ZvResultCode kWriteFailure = 2004;
  Remember(path, "");
  // A file size limit makes a write fail (as a full disk does) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The text goes to a new file beside the target, with the target's permissions, and replaces
  // it only when complete; a target that may not be written stays as it is.
  ZvFileReplacement replacement;
  ZvResultCode rc = replacement.Begin(path);
  if (rc != ZV_OK) {
    Remember(path, replacement.GetReason());
    return rc;
  }
  const int fd = replacement.TakeDescriptor();
  FILE* out = fdopen(fd, "w");
  if (!out) {
    const int error = errno;
    close(fd);
    Remember(path, std::strerror(error));
    return kWriteFailure;
  }
  int error = 0;
  {
    FileSink sink(out);
    ZvSatStandardASCIIOutput output;
    rc = output.AttachOutput(sink);
    if (rc == ZV_OK) rc = file.Write(output);
    if (rc == ZV_OK) rc = output.Flush();
    error = sink.Error();
  }
  if (rc == ZV_OK && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) {
    error = errno;
    rc = kWriteFailure;
  }
  if (std::fclose(out) != 0 && rc == ZV_OK) {
    error = errno;
    rc = kWriteFailure;
  }
  if (rc == ZV_OK) {
    rc = replacement.Commit();
    if (rc != ZV_OK) {
      Remember(path, replacement.GetReason());
      return rc;
    }
  }
  if (rc != ZV_OK) Remember(path, error != 0 ? std::strerror(error) : "");
  return rc;
}
