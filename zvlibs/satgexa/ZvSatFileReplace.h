// Writing a SAT file's text under a name without ever leaving a cut-short file there: the text
// goes into a new file beside the target, made with the target's permissions, which replaces
// the target only once every byte is on disk (ZvFileReplacement). A target that may not be
// written (a read-only file, a folder) is refused before anything is written; a failed write (a
// full disk, a file-size limit, a folder that cannot take a new file) leaves the target as it
// was and nothing beside it. An output stream in the options takes the text instead, written
// directly.
#pragma once
#include <unistd.h>

#include "ZvFailureReason.h"
#include "ZvFileReplacement.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"

namespace zvsatfile {

// The error line of a failed write in the log, when there is one: the file's name, and why,
// with the note that the target is as it was.
inline void LogFailure(ZvAbstractMessageLogger* logger, const char* fileName,
                       const ZvStdString& why) {
  if (logger == nullptr) return;
  ZvStdString line("Unable to write the SAT file \"");
  line += fileName;
  line += "\"";
  (void)why.IsOkay();
  ZvStdString reason(why);
  reason += "; the file is left as it was";
  if (line.IsOkay() != ZV_OK || reason.IsOkay() != ZV_OK) return;
  (void)logger->SendWithReason(ZvSeverityError, line, ZvFileReplacement::kCannotWrite, reason);
}

}  // namespace zvsatfile

// Writes `file`'s text to `fileName` as above (or to the options' output stream). 1000; 2004
// with a trace line that says why and, when a logger is given, an error line in its log when
// the target may not be written or the text cannot be written completely; the text's own
// failure otherwise.
inline ZvResultCode ZvWriteSatFileReplacing(const ZvSatFile& file, const char* fileName,
                                            const ZvExportOptions& options,
                                            ZvAbstractMessageLogger* logger) {
  if (fileName == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  if (options.OpenOutput.IsDataPresent() && options.OpenOutput.Get() != nullptr) {
    ZvSatStandardASCIIOutput output;
    ZV_CHECK(output.Open(ZvStdString(fileName), options));
    ZV_CHECK(file.Write(output));
    ZV_CHECK(output.Flush());
    return ZV_OK;
  }
  const ZvFailureReason why;
  ZvFileReplacement replacement;
  ZvResultCode rc = replacement.Begin(fileName);
  if (rc == ZV_OK) {
    // The text goes in by name; the new file is already there with its permissions.
    const int fd = replacement.TakeDescriptor();
    if (fd >= 0) close(fd);
    ZvSatStandardASCIIOutput output;
    rc = output.Open(ZvStdString(replacement.TemporaryName().c_str()));
    if (rc == ZV_OK) rc = file.Write(output);
    // Complete only once the close succeeds: the last bytes reach the disk there.
    const ZvResultCode closed = output.Close();
    if (rc == ZV_OK) rc = closed;
  }
  if (rc == ZV_OK) rc = replacement.Commit();
  if (rc != ZV_OK) {
    replacement.Abandon();
    if (rc == ZvFileReplacement::kCannotWrite)
      zvsatfile::LogFailure(logger, fileName, why.Text(rc));
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}
