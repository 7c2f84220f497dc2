// The one entry through which fuzzing and the regression replay drive the SAT processor: a text
// is read through the main SAT read form (the bytes given as the open input) into an importer
// that records every call and looks at every object handed over: its validity, its box, a copy
// and the copy's box. B-reps reach the importer's default, which hands their faces on as trimmed
// surfaces, as on the import road.
//
// Rejected input is fine (a result code, a trace and log lines). What must never happen: a
// crash, a hang, a leak, a sanitizer report, a process exit, or a read that answers success
// without having passed the file's tolerance (reported as kBroken; the fuzz target aborts on it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "qk/qkos.h"
#include "ZvGexaAnnotation.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaMesh.h"
#include "ZvGexaObject.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvGexaFuzzEntry.h"
#include "ZvSatFuzzEntry.h"

namespace zvsatgexafuzz {

enum class Outcome {
  kRejected,  // the read ended with a result code
  kRead,      // read, and every object handed over
  kBroken,    // success without the file's tolerance
};

struct Result {
  Outcome outcome = Outcome::kRejected;
  ZvResultCode code = ZV_OK;  // the read's result
  std::string reason;         // for kBroken
  unsigned objects = 0;       // objects handed over (trimmed surfaces of B-reps included)
  std::string calls;          // one line per importer call
  std::string log;            // what the reader logged
};

// Keeps the log lines in a string (the file logger would echo progress lines to the error stream
// on every run).
class TextLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    Line(std::to_string(severity) + " " + Words(text));
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier& id) override {
    Line("Working on " + Words(id.GetName()));
    ++m_depth;
  }
  ZvResultCode SendEntityCreated() override {
    Line("Created");
    return ZV_OK;
  }
  ZvResultCode SendEntityNotCreated(ZvResultCode code) override {
    Line("Unable to create: " + std::to_string(code));
    return ZV_OK;
  }
  void SendEndEntity() override { --m_depth; }

  std::string text;

 private:
  static std::string Words(const ZvStdString& text) {
    return text.IsOkay() == ZV_OK ? std::string(text.begin(), text.end()) : std::string("?");
  }
  void Line(const std::string& line) {
    text.append(2 * static_cast<size_t>(m_depth > 0 ? m_depth : 0), ' ');
    text += line;
    text += '\n';
  }
  int m_depth = 0;
};

// Records each call; every object is checked, boxed and copied.
class LookingImporter : public ZvGexaImporterInterface {
 public:
  explicit LookingImporter(Result& result) : m_result(result) {}

  ZvResultCode PassHeader(const ZvHeaderInfo&) override { return Call("header"); }
  ZvResultCode PassTolerance(double) override {
    tolerancePassed = true;
    return Call("tolerance");
  }
  ZvResultCode PassEntityCounts(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                uint32_t) override {
    return Call("counts");
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier&, const ZvGexaPoint* o) override {
    return Look("point", o);
  }
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier&,
                                    const ZvGexaCoordinateSystem* o) override {
    return Look("coordinate system", o);
  }
  ZvResultCode PassAnnotation(const ZvAbstractIdentifier&, const ZvGexaAnnotation* o) override {
    return Look("annotation", o);
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier&, const ZvGexaCurve* o) override {
    return Look("curve", o);
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier&, const ZvGexaSurface* o) override {
    return Look("surface", o);
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier&,
                                  const ZvGexaTrimmedSurface* o) override {
    return Look("trimmed surface", o);
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* o) override {
    Look("B-rep", o);
    return ZvGexaImporterInterface::PassBrep(id, o);
  }
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* o) override {
    Look("NMT B-rep", o);
    return ZvGexaImporterInterface::PassNMTBrep(id, o);
  }
  ZvResultCode PassMesh(const ZvAbstractIdentifier&, const ZvGexaMesh* o) override {
    return Look("mesh", o);
  }
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier&,
                                    const ZvGexaAssemblyInstance* o) override {
    return Look("assembly instance", o);
  }

  bool tolerancePassed = false;

 private:
  ZvResultCode Call(const char* what) {
    m_result.calls += what;
    m_result.calls += '\n';
    return ZV_OK;
  }
  ZvResultCode Look(const char* what, const ZvGexaObject* object) {
    Call(what);
    if (!object) return ZV_OK;
    ++m_result.objects;
    zvgexafuzz::LookAtObject(*object);
    return ZV_OK;
  }

  Result& m_result;
};

inline Result Run(const uint8_t* data, size_t size) {
  Result result;
  zvfuzz::ByteSource source(data, size);
  ZvImportOptions options;
  options.OpenInput.Set(&source);
  LookingImporter importer(result);
  TextLogger logger;
  {
    ZvGexaStack stack;
    result.code = ZvGexaSatRead(ZvStdString("fuzz.sat"), nullptr, stack(), importer, logger,
                                options, nullptr);
  }
  result.log.swap(logger.text);
  if (result.code != ZV_OK) {
    result.outcome = Outcome::kRejected;
  } else if (!importer.tolerancePassed) {
    result.outcome = Outcome::kBroken;
    result.reason = "the read answered success without passing the tolerance";
  } else {
    result.outcome = Outcome::kRead;
  }
  qkos_ClearTrace();
  return result;
}

}  // namespace zvsatgexafuzz
