// The export driver with a recording exporter and tracker, the export tolerance with the
// collector over nested instances, and the driver's form over a Gexa exporter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "QkSolidFixtures.h"
#include "ZvGexaExporterInterface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvProgressTracker.h"
#include "ZvRuvoExport.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::RuvoTest;

// The calls of the exporter and the tracker, in one list; `failing` names the call that fails
// (the first of its kind, or the `failAt`-th when given) and `code` is its answer.
struct Log {
  // Every call of the exporter and the tracker, in the order made.
  std::vector<std::string> calls;
  // A prefix: "WritePoint" matches both "WritePoint 1" and "WritePoint 2".
  std::string failing;
  int failAt = 1;
  ZvResultCode code = ZV_FAIL;
  // How many calls matched `failing` so far; it counts only matching calls, because of the
  // short-circuit in Note.
  int seen = 0;

  ZvResultCode Note(const std::string& call) {
    calls.push_back(call);
    // rfind(failing, 0) == 0 is a prefix test; it is also true for an empty `failing`, so the
    // emptiness check keeps a default Log from failing every call. Example: failing "Tick" with
    // failAt 2 fails only the second Tick.
    if (call.rfind(failing, 0) == 0 && !failing.empty() && ++seen == failAt) return code;
    return ZV_OK;
  }
  int Count(const std::string& call) const {
    int n = 0;
    // Counts exact matches only, unlike the prefix match in Note.
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

class RecordingExporter : public ZvRuvoExporterInterface {
 public:
  explicit RecordingExporter(Log& log) : ZvRuvoExporterInterface(1e-6), m_log(log) {}
  ZvResultCode Prelude(const ZvStdString& name) override {
    return m_log.Note(std::string("Prelude ") + name.c_str());
  }
  ZvResultCode Postlude() override { return m_log.Note("Postlude"); }
  // SetHeader returns void here, so the answer from Note is dropped, and a SetHeader failure
  // cannot reach the driver.
  void SetHeader(const ZvHeaderInfo&) override { m_log.Note("SetHeader"); }
  ZvResultCode WritePoint(const QkVector3d& p, const ZvStdVector<QkAttribute*>&) override {
    // The x coordinate, truncated to an int, tells the points 1 and 2 apart in the log.
    return m_log.Note("WritePoint " + std::to_string(static_cast<int>(p.x)));
  }
  ZvResultCode WriteCurve(const QkCurve*) override { return m_log.Note("WriteCurve"); }
  ZvResultCode WriteSurface(const QkSurface*) override { return m_log.Note("WriteSurface"); }
  ZvResultCode WriteTrimmedSurface(const QkBrep*) override {
    return m_log.Note("WriteTrimmedSurface");
  }
  ZvResultCode WriteBrep(const QkBrep*) override { return m_log.Note("WriteBrep"); }
  ZvResultCode WriteAssemblyInstance(const QkAssemblyInstance*) override {
    return m_log.Note("WriteAssemblyInstance");
  }

 private:
  Log& m_log;
};

class RecordingTracker : public ZvProgressTrackerInterface {
 public:
  // Shares the exporter's log, so the tracker's calls interleave with the writes in one sequence.
  explicit RecordingTracker(Log& log) : m_log(log) {}
  ZvResultCode Heartbeat() override { return m_log.Note("Heartbeat"); }
  ZvResultCode StartCountdown(uint32_t n) override {
    return m_log.Note("StartCountdown " + std::to_string(n));
  }
  ZvResultCode Tick() override { return m_log.Note("Tick"); }
  ZvResultCode EndCountdown() override { return m_log.Note("EndCountdown"); }

 private:
  Log& m_log;
};

class ZvRuvoExportTest : public RuvoTest {
 protected:
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> trimmed, breps;
  QkTA<QkAssemblyInstance*> instances;
  ZvHeaderInfo header;

  // Eight items in all: 2 points, 1 curve, 1 surface, 1 trimmed brep, 2 breps and 1 instance, the
  // count the countdown must start with.
  void Fill() {
    points.Add(QkVector3d(1, 0, 0));
    points.Add(QkVector3d(2, 0, 0));
    QkBSplineCurve* line = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {0, 0, 0}, {1, 0, 0}, line, 0), 1000);
    curves.Add(line);
    QkBrep* square = solid::Build(context, solid::Square(1));
    QkTA<QkFace*> faces;
    ASSERT_EQ(square->GetFaces(faces), 1000);
    QkSurface* surface = nullptr;
    // The surface is a copy, so it is deleted apart from the square brep that keeps its own face.
    ASSERT_EQ(faces[0]->GetSurface()->Copy(context, surface), 1000);
    surfaces.Add(surface);
    trimmed.Add(square);
    breps.Add(solid::Build(context, solid::UnitCube()));
    breps.Add(solid::Build(context, solid::UnitCube()));
    QkAssembly* assembly = new (context) QkAssembly("a");
    instances.Add(new (context) QkAssemblyInstance("i", assembly, QkAxis2Placement(), {1, 1, 1}, 0));
  }
  // Deletes what Fill made; in tests that skip Fill the arrays are empty and the loops do nothing.
  void TearDown() override {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    for (uint32_t i = 0; i < trimmed.GetSize(); ++i) delete trimmed[i];
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
    for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
    RuvoTest::TearDown();
  }
  // The exporter and tracker live only for this call; withTracker false hands the driver a null
  // tracker.
  ZvResultCode Export(Log& log, bool withTracker = true) {
    RecordingExporter exporter(log);
    RecordingTracker tracker(log);
    return ZvRuvoExport(exporter, "out.sat", header, &points, &curves, &surfaces, &trimmed,
                        &breps, &instances, withTracker ? &tracker : nullptr);
  }
};

// The full run: open, header, countdown of 8, a Tick after each of the eight writes, close, and
// EndCountdown last of all, after Postlude.
const std::vector<std::string> kAllCalls = {
    "Prelude out.sat", "SetHeader",  "StartCountdown 8", "WritePoint 1",
    "Tick",            "WritePoint 2", "Tick",           "WriteCurve",
    "Tick",            "WriteSurface", "Tick",           "WriteTrimmedSurface",
    "Tick",            "WriteBrep",  "Tick",             "WriteBrep",
    "Tick",            "WriteAssemblyInstance", "Tick",  "Postlude",
    "EndCountdown"};

TEST_F(ZvRuvoExportTest, WritesTheSixArraysInOrderWithATickEach) {
  Fill();
  Log log;
  EXPECT_EQ(Export(log), ZV_OK);
  EXPECT_EQ(log.calls, kAllCalls);
}

TEST_F(ZvRuvoExportTest, WithoutArraysOrTrackerOnlyOpensAndCloses) {
  Log log;
  RecordingExporter exporter(log);
  EXPECT_EQ(ZvRuvoExport(exporter, "x", header, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr),
            ZV_OK);
  // With no tracker there is no countdown and no Tick, and null arrays write nothing.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Prelude x", "SetHeader", "Postlude"}));
}

// Whichever call fails, the export stops there with its code, the countdown is ended exactly
// once when it was started, and Postlude runs only when it is the last step left.
TEST_F(ZvRuvoExportTest, EveryFailureStopsAndEndsTheCountdownOnce) {
  Fill();
  // Each distinct call of the full run, failing at its first, second ... occurrence.
  for (size_t k = 0; k < kAllCalls.size(); ++k) {
    const std::string& call = kAllCalls[k];
    int occurrence = 0;
    // Counts how often the call appears up to index k, so failAt picks exactly entry k; for k = 6,
    // the second "Tick", occurrence is 2.
    for (size_t j = 0; j <= k; ++j) occurrence += kAllCalls[j] == call;
    SCOPED_TRACE(call + " #" + std::to_string(occurrence));
    Log log;
    log.failing = call;
    log.failAt = occurrence;
    const ZvResultCode rc = Export(log);
    if (call == "SetHeader" || call == "EndCountdown") {
      // SetHeader's answer is dropped by the recording exporter, and the driver ignores
      // EndCountdown's answer, so the run still succeeds.
      EXPECT_EQ(rc, ZV_OK);  // neither answer is examined
      continue;
    }
    EXPECT_EQ(rc, ZV_FAIL);
    // Everything up to the failing call ran, in order.
    ASSERT_GE(log.calls.size(), k + 1);
    EXPECT_EQ(std::vector<std::string>(log.calls.begin(), log.calls.begin() + k + 1),
              std::vector<std::string>(kAllCalls.begin(), kAllCalls.begin() + k + 1));
    // StartCountdown is index 2, so from there on EndCountdown runs exactly once, even when
    // StartCountdown itself failed.
    EXPECT_EQ(log.Count("EndCountdown"), k >= 2 ? 1 : 0);
    EXPECT_EQ(log.Count("Postlude"), call == "Postlude" ? 1 : 0);
    // The calls are the prefix up to k, plus EndCountdown once the countdown began: failing
    // WriteCurve at k = 7 gives 9 calls.
    EXPECT_EQ(log.calls.size(), k >= 2 ? k + 2 : k + 1);
  }
}

TEST_F(ZvRuvoExportTest, ACurveFailingAfterTwoPointsStopsTheExport) {
  Fill();
  Log log;
  log.failing = "WriteCurve";
  EXPECT_EQ(Export(log), ZV_FAIL);
  EXPECT_EQ(log.Count("WritePoint 1") + log.Count("WritePoint 2"), 2);
  EXPECT_EQ(log.Count("Postlude"), 0);
  EXPECT_EQ(log.Count("EndCountdown"), 1);
  // Nothing after the failing curve is written, yet the countdown is still ended.
  EXPECT_EQ(log.Count("WriteBrep"), 0);
}

TEST_F(ZvRuvoExportTest, ExportedWithProblemsIsAWarningReturnedAtTheEnd) {
  Fill();
  Log log;
  log.failing = "WriteBrep";
  // A code the driver treats as a warning: the export goes on to the end and returns it then.
  log.code = 2352;
  // Clears the trace so TraceHas sees only entries from this run.
  qkos_ClearTrace();
  EXPECT_EQ(Export(log), 2352);
  EXPECT_EQ(log.calls, kAllCalls);
  EXPECT_TRUE(zvruvotest::TraceHas(2352, "ZvRuvoGeneric"));
}

TEST_F(ZvRuvoExportTest, TheInterfaceWritesNothingByDefault) {
  ZvRuvoExporterInterface plain(1e-3);
  // The tolerance is kept and copied; the default writes answer ZV_FAIL while Prelude and Postlude
  // succeed.
  EXPECT_EQ(plain.GetTolerance(), 1e-3);
  ZvRuvoExporterInterface copy(plain);
  EXPECT_EQ(copy.GetTolerance(), 1e-3);
  EXPECT_EQ(plain.Prelude("x"), ZV_OK);
  EXPECT_EQ(plain.WritePoint(QkVector3d(1, 2, 3)), ZV_FAIL);
  EXPECT_EQ(plain.WriteBrep(nullptr), ZV_FAIL);
  EXPECT_EQ(plain.WriteAssemblyInstance(nullptr), ZV_FAIL);
  EXPECT_EQ(plain.Postlude(), ZV_OK);
}

// ---- Tolerances ------------------------------------------------------------------------------

class ZvRuvoToleranceTest : public RuvoTest {
 protected:
  // A unit square brep with the given tolerance.
  QkBrep* Brep(double tolerance) {
    QkBrep* b = solid::Build(context, solid::Square(1));
    b->SetTolerance(tolerance);
    return b;
  }
  // An instance of an assembly holding the component, scaled by `scale`.
  QkAssemblyInstance* Instance(QkSAGObject* component, const QkVector3d& scale) {
    QkAssembly* a = new (context) QkAssembly("a");
    a->PostInsert(component);
    return new (context) QkAssemblyInstance("i", a, QkAxis2Placement(), scale, 0);
  }
};

TEST_F(ZvRuvoToleranceTest, TheToleranceComesFromOptionsHeaderOrBreps) {
  QkTA<QkBrep*> breps;
  breps.Add(Brep(1e-4));
  breps.Add(Brep(3e-4));
  QkTA<QkBrep*> more;
  more.Add(Brep(2e-4));
  QkTA<QkAssemblyInstance*> instances;
  // 1e-4 inside x-scale 10 inside x-scale 2: 2e-3.
  instances.Add(Instance(Instance(Brep(1e-4), {10, 1, 1}), {2, 1, 1}));
  QkTA<QkAssemblyInstance*> flat;
  flat.Add(Instance(Brep(1e-4), {1, 5, 5}));

  struct Case {
    const char* name;
    bool option, header;
    double optionValue, headerValue;
    QkTA<QkBrep*>* first;
    QkTA<QkBrep*>* second;
    QkTA<QkAssemblyInstance*>* instances;
    double expected;
  };
  // Order of choice: a present option, even 0, wins; then a set header, even 0; otherwise the
  // largest brep tolerance over both arrays and the scaled instances, for instance max(1e-4, 3e-4,
  // 2e-4, 2e-3) = 2e-3; and the 1e-5 argument when nothing is measured. "only x scales" stays
  // 1e-4, showing y and z scales are ignored.
  const Case cases[] = {
      {"option wins", true, true, 0.01, 0.001, &breps, &more, &instances, 0.01},
      {"header next", false, true, 0, 0.001, &breps, &more, &instances, 0.001},
      {"largest brep", false, false, 0, 0, &breps, &more, nullptr, 3e-4},
      {"second array", false, false, 0, 0, nullptr, &more, nullptr, 2e-4},
      {"nested scales", false, false, 0, 0, &breps, &more, &instances, 2e-3},
      {"only x scales", false, false, 0, 0, nullptr, nullptr, &flat, 1e-4},
      {"present zero option", true, false, 0, 0, &breps, &more, &instances, 0},
      {"present zero header", false, true, 0, 0, &breps, &more, &instances, 0},
      {"nothing measured", false, false, 0, 0, nullptr, nullptr, nullptr, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvExportOptions options;
    if (c.option) options.Tolerance = c.optionValue;
    ZvHeaderInfo header;
    if (c.header) {
      ASSERT_EQ(header.SetGlobalTolerance(c.headerValue), ZV_OK);
    }
    // Preset to -1 so each case shows the value was written.
    double tolerance = -1;
    EXPECT_EQ(FindTolerance(options, header, c.first, c.second, c.instances, 1e-5, tolerance),
              ZV_OK);
    EXPECT_DOUBLE_EQ(tolerance, c.expected);
  }
  EXPECT_EQ(ZvScanTolerances(breps), 3e-4);
  // An empty array gives 0.
  EXPECT_EQ(ZvScanTolerances(QkTA<QkBrep*>()), 0.0);
  for (QkTA<QkBrep*>* a : {&breps, &more})
    for (uint32_t i = 0; i < a->GetSize(); ++i) delete (*a)[i];
  // Deleting the outer instances is all the cleanup these tests do for the instances.
  delete instances[0];
  delete flat[0];
}

TEST_F(ZvRuvoToleranceTest, AnAssemblyInsideItselfIsScannedOnce) {
  QkAssembly* loop = new (context) QkAssembly("loop");
  loop->PostInsert(Brep(1e-4));
  auto* self = new (context) QkAssemblyInstance("self", loop, QkAxis2Placement(), {3, 3, 3}, 0);
  // The assembly now holds an instance of itself, scaled by 3.
  loop->PostInsert(self);
  auto* top = new (context) QkAssemblyInstance("top", loop, QkAxis2Placement(), {2, 2, 2}, 0);
  ZvBrepToleranceCollector collector;
  collector.ScanAssemblyComponent(top);
  // 1e-4 times the top scale 2; following the self instance would give 6e-4 and never end, so the
  // answer shows the assembly is scanned only once.
  EXPECT_DOUBLE_EQ(collector.GetTolerance(), 2e-4);
  delete top;
  delete loop;
}

// ---- Over a Gexa exporter ---------------------------------------------------------------------

class RecordingGexaExporter : public ZvGexaExporterInterface {
 public:
  // Unlike the exporter above, SetHeader here returns a code, which the driver passes on.
  explicit RecordingGexaExporter(Log& log) : ZvGexaExporterInterface(1e-4), m_log(log) {}
  ZvResultCode Prelude(const ZvStdString& name) override {
    return m_log.Note(std::string("Prelude ") + name.c_str());
  }
  ZvResultCode Postlude() override { return m_log.Note("Postlude"); }
  ZvResultCode SetHeader(const ZvHeaderInfo&) override { return m_log.Note("SetHeader"); }
  ZvResultCode WritePoint(const ZvGexaPoint*) override { return m_log.Note("WritePoint"); }

 private:
  Log& m_log;
};

TEST_F(ZvRuvoExportTest, TheGexaFormOpensWritesTheHeaderAndCloses) {
  ZvExportOptions options;
  {
    Log log;
    RecordingGexaExporter gexa(log);
    EXPECT_EQ(ZvRuvoExport(gexa, "g.sat", header, options, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
              ZV_OK);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Prelude g.sat", "SetHeader", "Postlude"}));
  }
  {
    // A failed header is returned by Postlude (the next step), not lost.
    Log log;
    log.failing = "SetHeader";
    RecordingGexaExporter gexa(log);
    EXPECT_EQ(ZvRuvoExport(gexa, "g.sat", header, options, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
              ZV_FAIL);
  }
  {
    // The points are converted and written between the header and the end.
    Fill();
    Log log;
    RecordingGexaExporter gexa(log);
    qkos_ClearTrace();
    EXPECT_EQ(ZvRuvoExport(gexa, "g.sat", header, options, &points, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
              ZV_OK);
    std::vector<std::string> expected = {"Prelude g.sat", "SetHeader"};
    // One WritePoint per point, with nothing written for the other arrays.
    for (uint32_t i = 0; i < points.GetSize(); ++i) expected.push_back("WritePoint");
    expected.push_back("Postlude");
    EXPECT_EQ(log.calls, expected);
  }
}

}  // namespace
