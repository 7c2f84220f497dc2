// Replacing a file without ever leaving a cut-short one under its name: the new text goes into a
// file beside the target, made with the target's permissions, which replaces the target only
// once it is complete. A target that may not be written (a read-only file, a folder) is refused
// before anything is made, on every system alike, and left as it was.
//
// The new file gets its permissions without the process's file-creation mask being touched (a
// host runs other threads): a new target's are those the system gives any new file (0666 less
// the mask, or the folder's default ACL), applied by the system itself as it creates the file;
// a replaced target's are the old file's own.
#pragma once
#include <string>

#include "ZvCommon.h"

class ZvFileReplacement {
 public:
  static constexpr ZvResultCode kCannotWrite = 2004;

  ZvFileReplacement() = default;
  // Removes the new file unless it was committed, and closes its descriptor if still held.
  ~ZvFileReplacement();
  ZvFileReplacement(const ZvFileReplacement&) = delete;
  ZvFileReplacement& operator=(const ZvFileReplacement&) = delete;

  // Checks that `target` may be written and makes the new file beside it, open for writing.
  // 2004, traced with why ("the file is read-only", the system's reason), when the target is a
  // read-only file (no write permission, or on Windows the read-only attribute: refused even
  // where the process could override it), a folder or anything else but a plain file, when it
  // may not be written, or when the file beside it cannot be made; 1001 for a null or empty
  // name.
  ZvResultCode Begin(const char* target);

  // The new file's path (empty before Begin).
  const std::string& TemporaryName() const { return m_temp; }
  // The new file's descriptor, open for writing; the caller takes it (and closes it). -1 when
  // not held.
  int TakeDescriptor();

  // Moves the new file onto the target, which it replaces: 2004, traced with the system's
  // reason, when that fails (the new file is then removed and the target left as it was).
  ZvResultCode Commit();
  // Removes the new file (also done by the destructor).
  void Abandon();

  // Why the last failure of Begin or Commit happened, in words ("" otherwise).
  const std::string& GetReason() const { return m_reason; }

 private:
  ZvResultCode Refuse(const std::string& reason);

  std::string m_target;
  std::string m_temp;
  int m_descriptor = -1;
  bool m_exists = false;      // the target existed when Begin looked
  bool m_committed = false;
  std::string m_reason;
};
