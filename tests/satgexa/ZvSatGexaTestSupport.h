// Helpers of the SAT-to-Gexa tests: a SAT file read from text in memory, a logger and an
// importer that record what they receive, and the conversion of one record of such a file.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../sat/ZvSatTestUtil.h"
#include "ZvGexaAnnotation.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaObject.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvLowLevelAscii.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdAutoPtr.h"
#include "ZvTestPaths.h"

namespace satgexatest {

// The header lines of a version-700 file with resabs 1e-6; the body count is the caller's.
inline std::string Header700(int bodyCount = 0) {
  return "700 0 " + std::to_string(bodyCount) +
         " 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
         "1 9.9999999999999995e-07 1e-10\n";
}

// The text of a library string (empty for one in the error state).
inline std::string Text(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) return std::string();
  return std::string(text.begin(), text.end());
}

using sattest::StringInput;

// Reads a whole SAT text into `file`.
inline ZvResultCode ReadSatText(const std::string& text, ZvSatFile& file) {
  StringInput source(text);
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.AttachInput(source);
  if (rc != ZV_OK) return rc;
  return file.Read(input, nullptr);
}

// A logger that keeps every line it is sent, indented by its entity depth; entity blocks show
// as "Working on N", "Created" and "Unable to create: <code>".
class RecordingLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    lines.push_back(Pad() + std::to_string(severity) + " " + Text(text));
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier& id) override {
    lines.push_back(Pad() + "Working on " + Text(id.GetName()));
    ++depth;
  }
  ZvResultCode SendEntityCreated() override {
    lines.push_back(Pad() + "Created");
    return ZV_OK;
  }
  ZvResultCode SendEntityNotCreated(ZvResultCode code) override {
    lines.push_back(Pad() + "Unable to create: " + std::to_string(code));
    return ZV_OK;
  }
  void SendEndEntity() override { --depth; }

  std::vector<std::string> lines;
  int depth = 0;

 private:
  std::string Pad() const { return std::string(2 * static_cast<size_t>(depth), ' '); }
};

// An importer that records each call as one line: the operation's name, the identifier's name
// and, for objects, the major type.
class RecordingImporter : public ZvGexaImporterInterface {
 public:
  ZvResultCode PassHeader(const ZvHeaderInfo&) override { return Record("PassHeader"); }
  ZvResultCode PassTolerance(double tolerance) override {
    return Record("PassTolerance " + Number(tolerance));
  }
  ZvResultCode PassEntityCounts(uint32_t p, uint32_t c, uint32_t s, uint32_t t, uint32_t b,
                                uint32_t f) override {
    return Record("PassEntityCounts " + std::to_string(p) + " " + std::to_string(c) + " " +
                  std::to_string(s) + " " + std::to_string(t) + " " + std::to_string(b) + " " +
                  std::to_string(f));
  }
  ZvResultCode PassStartGroup(const ZvAbstractIdentifier& id) override {
    return Record("PassStartGroup", id);
  }
  ZvResultCode PassEndGroup(const ZvAbstractIdentifier& id) override {
    return Record("PassEndGroup", id);
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* o) override {
    return Record("PassPoint", id, Keep(o));
  }
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id,
                                    const ZvGexaCoordinateSystem* o) override {
    return Record("PassCoordinateSystem", id, Keep(o));
  }
  ZvResultCode PassAnnotation(const ZvAbstractIdentifier& id, const ZvGexaAnnotation* o) override {
    return Record("PassAnnotation", id, Keep(o));
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* o) override {
    return Record("PassCurve", id, Keep(o));
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* o) override {
    return Record("PassSurface", id, Keep(o));
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* o) override {
    return Record("PassTrimmedSurface", id, Keep(o));
  }
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh*) override {
    return Record("PassMesh", id);
  }
  ZvResultCode StartAssembly(const ZvStdString& name) override {
    return Record("StartAssembly " + Text(name));
  }
  ZvResultCode EndAssembly(const ZvStdString& name) override {
    return Record("EndAssembly " + Text(name));
  }

  ~RecordingImporter() override {
    for (ZvGexaObject* o : kept) delete o;
  }

  std::vector<std::string> calls;
  // A copy of every object passed, in arrival order (owned).
  std::vector<ZvGexaObject*> kept;
  // The answer of every object operation (1000 unless a test says otherwise).
  ZvResultCode answer = ZV_OK;

 protected:
  static std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }
  static const ZvGexaObject* Keep(const ZvGexaObject* object) { return object; }
  ZvResultCode Record(const std::string& what) {
    calls.push_back(what);
    return ZV_OK;
  }
  ZvResultCode Record(const std::string& what, const ZvAbstractIdentifier& id,
                      const ZvGexaObject* object = nullptr) {
    std::string line = what + " " + Text(id.GetName());
    if (object) {
      ZvGexaObject* copy = nullptr;
      if (object->MakeCopy(copy) == ZV_OK && copy) kept.push_back(copy);
    }
    calls.push_back(line);
    return answer;
  }
};

// One file read from text and a processor over it, with a recording logger.
struct ProcessorFixture {
  explicit ProcessorFixture(const std::string& text) {
    readResult = ReadSatText(text, file);
    processor = new ZvGexaSatProcessor(file, stack(), logger, nullptr);
  }
  ~ProcessorFixture() { delete processor; }
  ProcessorFixture(const ProcessorFixture&) = delete;
  ProcessorFixture& operator=(const ProcessorFixture&) = delete;

  // Converts the record with this index and, when an object results, hands it to `importer`
  // through PassObject under the record's identifier. The conversion's code is returned.
  ZvResultCode ProcessOne(int index, ZvGexaImporterInterface& importer) {
    ZvStdAutoPtr<ZvGexaObject> object;
    ZvResultCode rc = processor->Process(index, object);
    if (rc != ZV_OK || !object.get()) return rc;
    AddSatIdentifier(index, object.get());
    return PassObject(importer, object.get());
  }

  ZvSatFile file;
  ZvGexaStack stack;
  RecordingLogger logger;
  ZvGexaSatProcessor* processor = nullptr;
  ZvResultCode readResult = ZV_FAIL;
};


// A test that runs in a fresh folder of its own and goes back afterwards: the read and write
// forms rewrite "ZvGexaSat.msg" in the current folder.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = zvtest::MakeScratchFolder(::testing::TempDir() + "zvgexasat");
    ASSERT_NE(m_folder, "");
    std::error_code ec;
    m_previous = std::filesystem::current_path(ec).string();
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::current_path(m_folder, ec);
    ASSERT_FALSE(ec) << m_folder << ": " << ec.message();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
    ASSERT_FALSE(ec) << m_previous << ": " << ec.message();
    std::filesystem::remove_all(m_folder, ec);
    ASSERT_FALSE(ec) << m_folder << ": " << ec.message();
  }
  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string m_folder;
  std::string m_previous;
};

// What the collecting read forms hand over, deleted with this.
struct CollectedRead {
  double tolerance = 0;
  zvgexatest::OwnedList<ZvGexaPoint> points;
  zvgexatest::OwnedList<ZvGexaCurve> curves;
  zvgexatest::OwnedList<ZvGexaSurface> surfaces;
  zvgexatest::OwnedList<ZvGexaTrimmedSurface> trimmed;
  zvgexatest::OwnedList<ZvGexaBrep> breps;

  // The form that keeps bodies whole as B-reps.
  ZvResultCode ReadBreps(const char* file, stacks* stack) {
    ZvImportOptions options;
    return ZvGexaSatRead(file, stack, options, tolerance, points.list, curves.list, surfaces.list,
                         trimmed.list, breps.list, nullptr);
  }
  // The form that hands every face over as a trimmed surface.
  ZvResultCode ReadFaces(const char* file, stacks* stack) {
    ZvImportOptions options;
    return ZvGexaSatRead(file, stack, options, tolerance, points.list, curves.list, surfaces.list,
                         trimmed.list, nullptr);
  }
};

}  // namespace satgexatest
