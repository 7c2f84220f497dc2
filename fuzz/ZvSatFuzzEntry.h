// The one entry through which fuzzing and the regression replay drive the SAT reader and
// writer: a text is read into a ZvSatFile; when that succeeds the file is written, read back
// and written again, every record is copied and the table is renumbered.
//
// Rejected input is fine (a result code and a trace). What must never happen: a crash, a hang,
// a leak, a sanitizer report, a process exit, or a written file that does not read back to the
// same text. The last is reported as kBroken with the reason; the fuzz target aborts on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "qk/qkos.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdSet.h"

namespace zvfuzz {

// A character source over bytes held by the caller.
class ByteSource final : public ZvLowLevelAsciiInput {
 public:
  ByteSource(const uint8_t* data, size_t size) : m_next(data), m_end(data + size) {}
  ZvResultCode GetChar(char& c) override {
    if (m_next == m_end) {
      m_atEnd = true;
      return ZV_OK;
    }
    c = static_cast<char>(*m_next++);
    return ZV_OK;
  }
  bool EndOfFile() override { return m_atEnd; }

 private:
  const uint8_t* m_next;
  const uint8_t* m_end;
  bool m_atEnd = false;
};

// A character sink into a std::string.
class TextSink final : public ZvLowLevelAsciiOutput {
 public:
  ZvResultCode PutChar(char c) override {
    m_text.push_back(c);
    return ZV_OK;
  }
  ZvResultCode PutString(const ZvStdString& text) override {
    if (text.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    m_text.append(text.begin(), text.length());
    return ZV_OK;
  }
  std::string m_text;
};

enum class Outcome {
  kRejected,      // the reader refused the text with a result code
  kNotWritten,    // read, but the writer refused the contents
  kRoundTripped,  // read, written, read back and written again to the same text
  kBroken,        // a written file that does not read back to the same text
};

struct Result {
  Outcome outcome = Outcome::kRejected;
  ZvResultCode code = ZV_OK;  // the failing step's code, ZV_OK otherwise
  std::string reason;         // for kBroken
  std::string written;        // the text written from the input, when it was read
};

inline ZvResultCode ReadBytes(const uint8_t* data, size_t size, ZvSatFile& file) {
  ByteSource source(data, size);
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.AttachInput(source);
  if (rc != ZV_OK) return rc;
  return file.Read(input, nullptr);
}

inline ZvResultCode WriteText(const ZvSatFile& file, std::string& text) {
  TextSink sink;
  ZvResultCode rc = ZV_OK;
  {
    ZvSatStandardASCIIOutput output;
    rc = output.AttachOutput(sink);
    if (rc == ZV_OK) rc = file.Write(output);
  }
  text.swap(sink.m_text);
  return rc;
}

// Copies every record through MakeCopy (deep copies) and destroys the copies.
inline void CopyEveryRecord(const ZvSatFile& file) {
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    if (!e->second) continue;
    ZvSatEntityBase* copy = nullptr;
    if (e->second->MakeCopy(copy) == ZV_OK) delete copy;
  }
}

inline Result Run(const uint8_t* data, size_t size) {
  Result result;
  ZvSatFile file;
  result.code = ReadBytes(data, size, file);
  if (result.code != ZV_OK) {
    qkos_ClearTrace();
    return result;
  }

  CopyEveryRecord(file);

  std::string& first = result.written;
  result.code = WriteText(file, first);
  if (result.code != ZV_OK) {
    result.outcome = Outcome::kNotWritten;
  } else {
    ZvSatFile again;
    ZvResultCode rc =
        ReadBytes(reinterpret_cast<const uint8_t*>(first.data()), first.size(), again);
    if (rc != ZV_OK) {
      result.outcome = Outcome::kBroken;
      result.code = rc;
      result.reason = "the written text does not read back (code " + std::to_string(rc) + ")";
    } else {
      std::string second;
      rc = WriteText(again, second);
      if (rc != ZV_OK) {
        result.outcome = Outcome::kBroken;
        result.code = rc;
        result.reason = "the text read back cannot be written (code " + std::to_string(rc) + ")";
      } else if (second != first) {
        result.outcome = Outcome::kBroken;
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        result.reason = "writing the text read back gives another text, from byte " +
                        std::to_string(at) + ": \"" + first.substr(at, 60) + "\" became \"" +
                        second.substr(at, 60) + "\"";
      } else {
        result.outcome = Outcome::kRoundTripped;
      }
    }
  }

  // Renumbering reaches every record pointer; its outcome depends on the pointers' targets.
  ZvStdSet<unsigned int> none;
  if (file.MoveEntitiesUp(none) == ZV_OK) {
    std::string renumbered;
    WriteText(file, renumbered);
  }
  qkos_ClearTrace();
  return result;
}

}  // namespace zvfuzz
