// Helpers of the entry-point tests: a kernel context whose pool must be back at its start when a
// test ends, a scratch folder that is the current folder for the test (imports write their log
// there) and is restored afterwards, small SAT texts written into it, and the round trips run
// under the process's own locale and under one with a decimal comma.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMemPool.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "ZvTestPaths.h"
#include "../gexa/ZvGexaCommaLocale.h"

namespace zventrytest {

class EntryTest : public ::testing::Test {
 protected:
  QkContext context;
  uint32_t startInUse = 0;
  std::string folder;
  std::string previous;

  void SetUp() override {
    qkos_ClearTrace();
    qkos_FailAllocationAfter(0);
    startInUse = InUse();
    std::error_code error;
    previous = std::filesystem::current_path(error).string();
    ASSERT_FALSE(error) << error.message();
    folder = zvtest::MakeScratchFolder("zventry");
    ASSERT_FALSE(folder.empty());
    std::filesystem::current_path(folder, error);
    ASSERT_FALSE(error) << error.message();
    // Absolute from here on, with the separators the tests write ('/' on Windows too).
    folder = std::filesystem::current_path(error).generic_string();
  }
  void TearDown() override {
    qkos_FailAllocationAfter(0);
    EXPECT_EQ(InUse(), startInUse) << "the context's pool is not back at its start";
    std::error_code error;
    if (!previous.empty()) {
      std::filesystem::current_path(previous, error);
      EXPECT_FALSE(error) << error.message();
    }
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
  }
  uint32_t InUse() const { return context.GetMemPool()->GetMemoryInUse(); }

  // Writes `text` to `name` in the scratch folder; the path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return path;
  }
  static std::string Read(const std::string& path);
};

// A round trip through the export and import entries, run twice: with the parameter false under
// the process's own locale, with it true under a process locale with a decimal comma (skipped
// when none can be had), where numbers must still be written and read with a point.
class LocaleRoundTripTest : public EntryTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    if (!GetParam()) return;
    m_comma.emplace();
    if (!m_comma->Active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
  }
  void TearDown() override {
    m_comma.reset();
    EntryTest::TearDown();
  }

 private:
  std::optional<zvgexatest::CommaLocaleScope> m_comma;
};

inline std::string LocaleName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "UnderADecimalComma" : "UnderTheProcessLocale";
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string EntryTest::Read(const std::string& path) { return ReadFile(path); }

// A SAT 7.0 file of millimetres holding the given records.
inline std::string SatText(const std::string& records, const std::string& units = "1") {
  return "700 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n" + units +
         " 9.9999999999999995e-07 1e-10\n" + records + "End-of-ACIS-data\n";
}

// The outputs of one import; frees what the caller owns (the first brepCount B-reps). The
// scale starts at -5 so that a test sees whether the import set it.
struct ImportOutputs {
  explicit ImportOutputs(const QkContext& c) : context(c) {}
  ~ImportOutputs() { Free(); }
  ImportOutputs(const ImportOutputs&) = delete;
  ImportOutputs& operator=(const ImportOutputs&) = delete;
  void Free() {
    for (uint32_t i = 0; i < brepCount && i < breps.GetSize(); ++i) delete breps[i];
    for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    for (uint32_t i = 0; i < layers.GetSize(); ++i)
      if (layers[i]) qkos_Free(layers[i], context.GetMemPool());
    breps.ReSet();
    instances.ReSet();
    curves.ReSet();
    surfaces.ReSet();
    layers.ReSet();
    brepCount = 0;
  }
  int32_t Import(CImportData& request, const char* name, CDecimalTrackerInterface& tracker) {
    Free();
    return request.ImportFile(context, name, tracker, &points, &curves, &surfaces, breps,
                              polyBreps, brepCount, instances, scale, &layers, 0);
  }
  int32_t Import(CImportData& request, const char* name) {
    double host = 0.0;
    CDecimalTrackerInterface tracker(0.0, 1.0, host);
    return Import(request, name, tracker);
  }
  const QkContext& context;
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> breps;
  QkTA<QkPolyBrep*> polyBreps;
  uint32_t brepCount = 0;
  QkTA<QkAssemblyInstance*> instances;
  double scale = -5.0;
  QkTA<char*> layers;
};

}  // namespace zventrytest
