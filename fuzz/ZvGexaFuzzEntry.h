// The one entry through which fuzzing and the regression replay drive the Gexa object reader:
// the records of a text are read one after another; each object read is checked, copied,
// boxed and written; when the whole text reads, what was written is read back and written
// again, and must come out the same.
//
// Rejected input is fine (a result code and a trace). What must never happen: a crash, a hang,
// a leak, a sanitizer report, a process exit, or written records that do not read back to the
// same text. The last is reported as kBroken with the reason; the fuzz target aborts on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "qk/qkos.h"
#include "ZvGexaObject.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvSatFuzzEntry.h"

namespace zvgexafuzz {

enum class Outcome {
  kRejected,      // the reader refused the text with a result code
  kNotWritten,    // read, but a record could not be written (a number that would not read back)
  kRoundTripped,  // read, written, read back and written again to the same text
  kBroken,        // written records that do not read back to the same text
};

struct Result {
  Outcome outcome = Outcome::kRejected;
  ZvResultCode code = ZV_OK;  // the failing step's code, ZV_OK otherwise
  std::string reason;         // for kBroken
  std::string written;        // the records written from the input, when it was read
};

// Reads every record of the bytes and writes each object read (after looking at it and at a
// copy of it) into `written`. The code of the first failure, reading or writing;
// `writeFailed` tells which.
inline ZvResultCode ReadAndWrite(const uint8_t* data, size_t size, std::string& written,
                                 bool& writeFailed) {
  writeFailed = false;
  ZvGexaStack stack;
  zvfuzz::ByteSource source(data, size);
  ZvLowLevelAsciiReader reader(true);
  ZvResultCode rc = reader.AttachInput(source);
  if (rc != ZV_OK) return rc;
  zvfuzz::TextSink sink;
  for (;;) {
    ZvStdAutoPtr<ZvGexaObject> object;
    ZvStdString tag;
    bool end = false;
    rc = ZvGexaReadNextRecord(reader, stack(), object, tag, end);
    if (rc != ZV_OK || end) break;
    if (ZvGexaObject* o = object.get()) {
      o->IsOkay();
      minmaxbox box;
      o->GetMinMaxBox(box);
      ZvGexaObject* copy = nullptr;
      if (o->MakeCopy(copy) == ZV_OK) {
        copy->GetMinMaxBox(box);
        delete copy;
      }
    }
    rc = Serialize(object.get(), sink);
    if (rc != ZV_OK) {
      writeFailed = true;
      break;
    }
  }
  written.swap(sink.m_text);
  return rc;
}

inline Result Run(const uint8_t* data, size_t size) {
  Result result;
  // The string entry point reads the first record alone.
  {
    ZvGexaStack stack;
    ZvStdString text(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    ZvStdAutoPtr<ZvGexaObject> object;
    if (text.IsOkay() == ZV_OK) UnSerializeFromString(text, stack(), object);
  }
  bool writeFailed = false;
  result.code = ReadAndWrite(data, size, result.written, writeFailed);
  if (result.code != ZV_OK) {
    if (writeFailed) result.outcome = Outcome::kNotWritten;
    qkos_ClearTrace();
    return result;
  }
  const std::string& first = result.written;
  std::string second;
  ZvResultCode rc = ReadAndWrite(reinterpret_cast<const uint8_t*>(first.data()), first.size(),
                                 second, writeFailed);
  if (rc != ZV_OK) {
    result.outcome = Outcome::kBroken;
    result.code = rc;
    result.reason = std::string("the written records do not ") +
                    (writeFailed ? "write again" : "read back") + " (code " +
                    std::to_string(rc) + ")";
  } else if (second != first) {
    result.outcome = Outcome::kBroken;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    result.reason = "writing the records read back gives another text, from byte " +
                    std::to_string(at) + ": \"" + first.substr(at, 60) + "\" became \"" +
                    second.substr(at, 60) + "\"";
  } else {
    result.outcome = Outcome::kRoundTripped;
  }
  qkos_ClearTrace();
  return result;
}

}  // namespace zvgexafuzz
