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
#include "ZvGexaCurve.h"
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

// A curve read is also evaluated at its ends and middle (with its derivative and parameter
// correction where it has them), reversed, and converted in every NURBS mode; any result code
// is fine. The arc-length form of a NURBS curve (also under a reparameterised curve) is left
// out: it is a hundred length searches of the NURBS library, which take seconds on records with
// extreme weights (the tests check it).
inline void ExerciseCurve(const ZvGexaCurve& c) {
  double t0 = 0, t1 = 0;
  if (c.GetParameterRange(t0, t1) != ZV_OK) return;
  const double parameters[] = {t0, 0.5 * t0 + 0.5 * t1, t1};
  for (double t : parameters) {
    point p;
    if (c.CanEvaluate()) c.Evaluate(t, p);
    if (c.CanEvaluateDeriv()) c.EvaluateDeriv(t, p);
    double corrected = 0;
    if (c.CanCorrectForNurbsParameterization()) c.CorrectForNurbsParameterization(t, corrected);
  }
  point start, end;
  c.GetEndPoints(start, end);
  ZvGexaCurve* reversed = nullptr;
  if (c.MakeReversedCopy(reversed) == ZV_OK) delete reversed;
  const ZvGexaCurveNurbsMode modes[] = {kZvGexaNurbsSplitAtBreaks, kZvGexaNurbsPolynomial,
                                        kZvGexaNurbsArcLength};
  for (ZvGexaCurveNurbsMode mode : modes) {
    const ZvGexaCurveMinorType kind = c.GetMinorType();
    if (mode == kZvGexaNurbsArcLength &&
        (kind == kZvGexaCurveNurbs || kind == kZvGexaCurveReparameterized))
      continue;
    ZvGexaStack stack;
    ZvStdVector<curve*> pieces;
    c.MakeNurbs(stack(), mode, 1e-3, pieces);
  }
  qkos_ClearTrace();
}

// Looks at an object as every caller would: its validity, its box, a copy and the copy's box; any
// result code is fine.
inline void LookAtObject(const ZvGexaObject& object) {
  object.IsOkay();
  minmaxbox box;
  object.GetMinMaxBox(box);
  ZvGexaObject* copy = nullptr;
  if (object.MakeCopy(copy) == ZV_OK) {
    copy->GetMinMaxBox(box);
    delete copy;
  }
}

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
      LookAtObject(*o);
      if (o->GetMajorType() == kZvGexaMajorCurve) ExerciseCurve(*static_cast<ZvGexaCurve*>(o));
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
