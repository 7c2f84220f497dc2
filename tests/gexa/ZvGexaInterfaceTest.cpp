// The importer and exporter interfaces: PassObject per major type, the exporter's defaults and
// both export drivers, and the converting importer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaImporters.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvGexaTransformedObject.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvProgressTracker.h"
#include "ZvSatIdentifier.h"

namespace {

// Converts a ZvStdString to std::string so recorded calls can be compared as plain strings. A
// string whose IsOkay check fails gives an empty result.
std::string Text(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) return std::string();
  return std::string(text.begin(), text.end());
}

// Records points with their coordinates and the identifier they came under.
class PointImporter : public ZvGexaImporterInterface {
 public:
  // Records "point <identifier name> x y". std::to_string prints six decimals, so the point (1, 2)
  // is recorded as "1.000000 2.000000". The point is dereferenced without a null check, so the
  // tests must always pass a real point.
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* p) override {
    const point& at = p->GetPoint();
    calls.push_back("point " + Text(id.GetName()) + " " + std::to_string(at.x) + " " +
                    std::to_string(at.y));
    return ZV_OK;
  }
  std::vector<std::string> calls;
};

// Records every exporter call that the tests look at.
class RecordingExporter : public ZvGexaExporterInterface {
 public:
  // The base class keeps 1e-6 as the 3D tolerance. The header test expects GetTolerance3D to
  // return it whenever the header carries no tolerance.
  RecordingExporter() : ZvGexaExporterInterface(1e-6) {}
  ZvResultCode Prelude(const ZvStdString& name) override { return Note("Prelude " + Text(name)); }
  ZvResultCode Postlude() override { return Note("Postlude"); }
  ZvResultCode SetUnits(ZvUnits units) override {
    // The unit enum is written as its integer value, so the expected strings must build the same
    // text with std::to_string.
    return Note("SetUnits " + std::to_string(units));
  }
  ZvResultCode SetSoftwareName(const ZvStdString& name) override {
    return Note("SetSoftwareName " + Text(name));
  }
  // These setters return void, so Note's result is dropped. std::to_string(bool) records the flag
  // as "0" or "1".
  void SetModelSpaceLoopsOnly(bool on) override { Note("ModelSpace " + std::to_string(on)); }
  void SetParameterSpaceLoopsOnly(bool on) override {
    Note("ParameterSpace " + std::to_string(on));
  }
  void SetStraightWriting(bool on) override { Note("Straight " + std::to_string(on)); }
  void SetCircleWriting(bool on) override { Note("Circle " + std::to_string(on)); }
  // Only the x coordinate is recorded; every export test uses points that differ in x alone.
  ZvResultCode WritePoint(const point* p) override { return Note("point " + std::to_string(p->x)); }
  ZvResultCode WriteCurve(const curve*) override { return Note("curve"); }
  ZvResultCode WriteSurface(const surface*) override { return Note("surface"); }
  ZvResultCode WriteBrep(const ZvGexaBrep*) override { return Note("brep"); }
  using ZvGexaExporterInterface::WriteCurve;
  using ZvGexaExporterInterface::WritePoint;
  using ZvGexaExporterInterface::WriteSurface;

  std::vector<std::string> calls;

 private:
  // Every override funnels through here and reports ZV_OK, so the export drivers never stop on the
  // exporter's account, only on the tracker's.
  ZvResultCode Note(const std::string& what) {
    calls.push_back(what);
    return ZV_OK;
  }
};

// A tracker whose n-th tick answers the user's abort.
class AbortingTracker : public ZvProgressTrackerInterface {
 public:
  // Tick pre-increments the count before comparing, so the first tick is 1. An abortAt of 0
  // therefore never matches, and the tracker then only counts.
  explicit AbortingTracker(int abortAt) : m_abortAt(abortAt) {}
  ZvResultCode Heartbeat() override { return ZV_OK; }
  // The countdown length is kept so the tests can check how many objects a driver announced; -1
  // means StartCountdown was never called.
  ZvResultCode StartCountdown(uint32_t count) override {
    started = static_cast<int>(count);
    return ZV_OK;
  }
  // With abortAt 3, the first two ticks give ZV_OK and the third returns 2319, which the driver is
  // expected to pass back unchanged.
  ZvResultCode Tick() override { return ++ticks == m_abortAt ? 2319 : ZV_OK; }
  ZvResultCode EndCountdown() override {
    ended = true;
    return ZV_OK;
  }
  int started = -1;
  int ticks = 0;
  bool ended = false;

 private:
  int m_abortAt;
};

}  // namespace

TEST(ZvGexaPassObject, PassesUnderTheFirstIdentifierAndUnpacksTransforms) {
  ZvGexaStack stack;
  PointImporter importer;
  ZvGexaPoint p(1, 2, 3);
  EXPECT_EQ(PassObject(importer, &p), ZV_OK);  // no identifier: the empty kind
  // Once identifier 7 is attached, PassObject(importer, &p) uses it, so the second record reads
  // "point 7" instead of the no-name text.
  ASSERT_EQ(AddId(new ZvSatIdentifier(7), &p), ZV_OK);
  EXPECT_EQ(PassObject(importer, &p), ZV_OK);

  ZvGexaTransformedObject plain(&p);  // no matrix: an untransformed copy
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(8), &plain), ZV_OK);
  ZvGexaTransformedObject moved(&p);
  // The last column translates by (10, 20, 0), so the inner point (1, 2, 3) reaches the importer
  // as (11, 22, 3), which is the "point 9" entry expected below.
  ASSERT_EQ(moved.Transform(zvgexatest::Matrix(
                stack(), {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 0}, {0, 0, 0, 1}})),
            ZV_OK);
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(9), &moved), ZV_OK);
  EXPECT_EQ(importer.calls,
            std::vector<std::string>({"point No name available 1.000000 2.000000",
                                      "point 7 1.000000 2.000000", "point 8 1.000000 2.000000",
                                      "point 9 11.000000 22.000000"}));
  EXPECT_EQ(p.GetPoint().x, 1.0);  // the inner object itself is not moved
}

TEST(ZvGexaPassObject, ShellsCannotBePassedOnTheirOwn) {
  PointImporter importer;
  ZvGexaSolidComponents store;
  ZvGexaShell shell(store);
  // A shell on its own is refused with ZV_ASSERT_FAILURE before anything reaches the importer.
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(1), &shell), ZV_ASSERT_FAILURE);
  EXPECT_TRUE(importer.calls.empty());
}

TEST(ZvGexaExport, DrivesObjectsInOrderAndStopsAtAnAbortingTick) {
  ZvGexaPoint p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0), p4(4, 0, 0);
  ZvStdVector<ZvGexaPoint*> points;
  for (ZvGexaPoint* p : {&p1, &p2, &p3, &p4}) points.push_back(p);
  ASSERT_EQ(points.IsOkay(), ZV_OK);
  ZvStdVector<ZvGexaCurve*> curves;
  ZvStdVector<ZvGexaSurface*> surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvStdVector<ZvGexaBrep*> breps;

  RecordingExporter exporter;
  AbortingTracker tracker(3);
  // Four points are announced, and the third tick aborts. So Prelude and three points are written,
  // no Postlude follows, and 2319 comes back as the result.
  EXPECT_EQ(ZvGexaExport(exporter, "out.sat", points, curves, surfaces, trimmed, breps, &tracker),
            2319);
  EXPECT_EQ(exporter.calls, std::vector<std::string>({"Prelude out.sat", "point 1.000000",
                                                      "point 2.000000", "point 3.000000"}));
  EXPECT_EQ(tracker.started, 4);
  // EndCountdown still runs on the abort path, so the tracker's countdown is closed even when the
  // export stops early.
  EXPECT_TRUE(tracker.ended);

  RecordingExporter nothing;
  // A null file name is answered with ZV_OUT_OF_MEMORY before Prelude, and this run has no
  // tracker.
  EXPECT_EQ(ZvGexaExport(nothing, nullptr, points, curves, surfaces, trimmed, breps, nullptr),
            ZV_OUT_OF_MEMORY);
  EXPECT_TRUE(nothing.calls.empty());

  RecordingExporter empty;
  ZvStdVector<ZvGexaPoint*> none;
  AbortingTracker counting(0);
  // Empty lists still produce a Prelude and a Postlude, and the countdown is started with 0.
  EXPECT_EQ(ZvGexaExport(empty, "e.sat", none, curves, surfaces, trimmed, breps, &counting), ZV_OK);
  EXPECT_EQ(empty.calls, std::vector<std::string>({"Prelude e.sat", "Postlude"}));
  EXPECT_EQ(counting.started, 0);
}

TEST(ZvGexaExport, RecordFormWritesEachKindAndSkipsNonPositiveCounts) {
  point records[2] = {{5, 0, 0}, {6, 0, 0}};
  RecordingExporter exporter;
  // Counts of -1 and 0 with null arrays are skipped rather than dereferenced; only the two point
  // records are written.
  EXPECT_EQ(ZvGexaExport(exporter, "r.sat", 2, records, -1, nullptr, 0, nullptr), ZV_OK);
  EXPECT_EQ(exporter.calls, std::vector<std::string>(
                                {"Prelude r.sat", "point 5.000000", "point 6.000000", "Postlude"}));
  // The null name check comes first even when every count is zero, so nothing is written.
  EXPECT_EQ(ZvGexaExport(exporter, nullptr, 0, nullptr, 0, nullptr, 0, nullptr), ZV_OUT_OF_MEMORY);
}

TEST(ZvGexaExporterInterface, HeaderAndOptionsReachTheSetters) {
  // One header setup: the units and factor given to SetGlobalUnits, and the exporter calls that
  // SetHeader should produce from it.
  struct Case {
    ZvUnits units;
    double factor;
    std::vector<std::string> calls;
  };
  // Millimetres with factor 10 reach SetUnits as centimetres, while factor 7 maps to no unit. In
  // both cases the software name follows the units call, if there is one.
  const Case cases[] = {
      {ZvUnitsMillimeters,
       10.0,
       {"SetUnits " + std::to_string(ZvUnitsCentimeters), "SetSoftwareName Lorandel"}},
      {ZvUnitsMillimeters, 7.0, {"SetSoftwareName Lorandel"}},  // no plain unit: not set
  };
  for (const Case& c : cases) {
    ZvHeaderInfo header;
    ASSERT_EQ(header.SetGlobalUnits(c.units, c.factor), ZV_OK);
    ASSERT_EQ(header.SetSoftwareName("Lorandel"), ZV_OK);
    RecordingExporter exporter;
    EXPECT_EQ(exporter.SetHeader(header), ZV_OK);
    EXPECT_EQ(exporter.calls, c.calls);
    EXPECT_EQ(exporter.GetTolerance3D(), 1e-6);  // no tolerance in the header
  }
  ZvHeaderInfo withTolerance;
  ASSERT_EQ(withTolerance.SetGlobalTolerance(0.01), ZV_OK);
  RecordingExporter exporter;
  EXPECT_EQ(exporter.SetHeader(withTolerance), ZV_OK);
  // A header tolerance of 0.01 replaces the 1e-6 given to the constructor.
  EXPECT_EQ(exporter.GetTolerance3D(), 0.01);

  ZvExportOptions options;
  ASSERT_EQ(options.AnalyticCurves.Set(false), ZV_OK);
  RecordingExporter analytic;
  // With AnalyticCurves false, only the straight and circle setters are called, each with false;
  // the loop-space setters are not touched.
  analytic.SetStandardOptions(options);
  EXPECT_EQ(analytic.calls, std::vector<std::string>({"Straight 0", "Circle 0"}));
  EXPECT_FALSE(analytic.InterfaceRequiresSyncedUVCurves());
}

TEST(ZvGexaBaseGexaImporter, CollectsPointRecordsInOrder) {
  ZvGexaStack stack;
  ZvStdVector<point> points;
  ZvStdVector<curve*> curves;
  ZvStdVector<surface*> surfaces;
  double tolerance = 0.5;
  // The importer writes into the caller's tolerance and vectors by reference, so
  // PassTolerance(0.25) is seen directly in the local tolerance.
  ZvGexaBaseGexaImporter importer(stack(), tolerance, points, curves, surfaces);
  EXPECT_EQ(importer.PassTolerance(0.25), ZV_OK);
  EXPECT_EQ(tolerance, 0.25);
  ZvGexaPoint a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(PassObject(importer, &a), ZV_OK);
  EXPECT_EQ(PassObject(importer, &b), ZV_OK);
  // The curve and surface counts start at -1 so the test can see GetGexaStructures overwrite them
  // with 0.
  int32_t pointCount = 0, curveCount = -1, surfaceCount = -1;
  point* pointArray = nullptr;
  curve** curveArray = nullptr;
  surface** surfaceArray = nullptr;
  ASSERT_EQ(importer.GetGexaStructures(pointCount, pointArray, curveCount, curveArray, surfaceCount,
                                       surfaceArray),
            ZV_OK);
  ASSERT_EQ(pointCount, 2);
  EXPECT_EQ(pointArray[1].z, 6.0);
  EXPECT_EQ(curveCount, 0);
  EXPECT_EQ(curveArray, nullptr);  // nothing of a kind: no array, and no failure
  EXPECT_EQ(surfaceCount, 0);
}

TEST(ZvGexaImporterCounter, CountsWhatArrives) {
  unsigned p = 1, c = 0, s = 0, t = 0, b = 0, f = 0;
  // The counter adds to the caller's variables instead of resetting them: p starts at 1 and ends
  // at 2 after one point.
  ZvGexaImporterCounter counter(p, c, s, t, b, f);
  ZvGexaPoint a(1, 2, 3);
  EXPECT_EQ(PassObject(counter, &a), ZV_OK);
  EXPECT_EQ(p, 2u);  // added to what the caller had
}

namespace {

// Three faces on one edge of a store: a non-manifold shell of three faces, and two open
// one-face member B-reps over the same store.
struct FanBody {
  // The vertices are (i, i squared, 0), from (0, 0) up to (4, 16). All three triangles use
  // vertices 0 and 1, so the edge between them is shared by three faces. The second triangle lists
  // that edge in reverse.
  FanBody() {
    uint32_t v = 0, f = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store.AddVertex(zvgexatest::P(i, i * i, 0), v), ZV_OK);
    EXPECT_EQ(zvgexatest::AddPolygonFace(store, {0, 1, 2}, f), ZV_OK);
    EXPECT_EQ(zvgexatest::AddPolygonFace(store, {1, 0, 3}, f), ZV_OK);
    EXPECT_EQ(zvgexatest::AddPolygonFace(store, {0, 1, 4}, f), ZV_OK);
  }
  // Builds a one-face B-rep on the shared store and attaches the colour when one is given. The raw
  // pointer is handed straight to AddBrep by every caller here.
  ZvGexaBrep* Member(unsigned face, ZvGexaColor* color) {
    ZvGexaBrep* member = new ZvGexaBrep(store);
    EXPECT_EQ(member->AddOpenFace(face, true), ZV_OK);
    if (color) member->AddAttribute(color);
    return member;
  }
  ZvGexaSolidComponents store;
};

// Records each B-rep with its face count and colour.
class BrepImporter : public ZvGexaImporterInterface {
 public:
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, const ZvGexaBrep* brep) override {
    // Only the blue channel is recorded, because the tests tell colours apart by blue alone.
    const ZvGexaColor* color = FindColor(brep->GetFirstAttribute());
    calls.push_back(std::to_string(brep->CountFaces()) + " " +
                    (color ? std::to_string(static_cast<int>(color->GetBlue())) : "none"));
    return ZV_OK;
  }
  std::vector<std::string> calls;
};

// Records B-reps and trimmed surfaces in arrival order with their colours; fails the trimmed
// surface of the given number (counting from 1), if any.
class PieceImporter : public ZvGexaImporterInterface {
 public:
  // The default of 0 never fails, because calls.size() is at least 1 whenever it is compared.
  explicit PieceImporter(int failAt = 0) : m_failAt(failAt) {}
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override {
    calls.push_back("brep " + Colour(brep->GetFirstAttribute()));
    // Deferring to the base PassBrep is what makes each face arrive afterwards through
    // PassTrimmedSurface.
    return ZvGexaImporterInterface::PassBrep(id, brep);
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier&,
                                  const ZvGexaTrimmedSurface* surface) override {
    calls.push_back("face " + Colour(surface->GetFirstAttribute()));
    // Brep and face entries are counted together. With failAt 3 the sequence is brep, face, face,
    // so the failure falls on the second face.
    return static_cast<int>(calls.size()) == m_failAt ? 2319 : ZV_OK;
  }
  std::vector<std::string> calls;

 private:
  static std::string Colour(const ZvGexaAttribute* chain) {
    const ZvGexaColor* color = FindColor(chain);
    return color ? std::to_string(static_cast<int>(color->GetBlue())) : "none";
  }
  int m_failAt;
};

}  // namespace

TEST(ZvGexaImporterInterface, ABrepArrivesAsOneTrimmedSurfacePerFaceUntilOneFails) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(zvgexatest::BuildCube(store), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(store);
  ASSERT_EQ(shell->SetFaces(zvgexatest::Oriented({{0, true}, {1, true}, {2, true}, {3, true},
                                                   {4, true}, {5, true}})),
            ZV_OK);
  ZvGexaBrep cube(store);
  // The six-face shell becomes the cube's single shell. The blue-40 colour is put on the B-rep,
  // not on the faces.
  ASSERT_EQ(cube.Create(shell, true, false), ZV_OK);
  cube.AddAttribute(new ZvGexaColor(0, 0, 40));
  PieceImporter all;
  EXPECT_EQ(PassObject(all, ZvSatIdentifier(1), &cube), ZV_OK);
  // One brep call comes first, then six face calls, each carrying the body's colour 40.
  EXPECT_EQ(all.calls, std::vector<std::string>({"brep 40", "face 40", "face 40", "face 40",
                                                 "face 40", "face 40", "face 40"}));
  // The third call, the second face, fails: the faces after it are not passed.
  PieceImporter stopped(3);
  // The 2319 from the failing face is returned by PassObject, and the count stays at 3 because no
  // further face is passed.
  EXPECT_EQ(PassObject(stopped, ZvSatIdentifier(1), &cube), 2319);
  EXPECT_EQ(stopped.calls.size(), 3u);
}

TEST(ZvGexaImporterInterface, NonManifoldShellFacesFollowTheMembersWithTheBodysColour) {
  FanBody fan;
  ZvGexaNMTBrep nmt(fan.store);
  // The member over face 0 carries its own blue 100, while the body gets blue 50 below.
  ASSERT_EQ(nmt.AddBrep(fan.Member(0, new ZvGexaColor(0, 0, 100)), false), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(fan.store);
  ASSERT_EQ(shell->SetFaces(zvgexatest::Oriented({{0, true}, {1, false}, {2, true}})), ZV_OK);
  ASSERT_EQ(nmt.AddShell(shell, true, false), ZV_OK);
  nmt.AddAttribute(new ZvGexaColor(0, 0, 50));
  PieceImporter importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(3), &nmt), ZV_OK);
  // The member brep and its face keep 100. The three faces of the non-manifold shell follow with
  // the body's 50, and no brep call is made for the shell.
  EXPECT_EQ(importer.calls, std::vector<std::string>({"brep 100", "face 100", "face 50", "face 50",
                                                      "face 50"}));
}

TEST(ZvGexaExporterInterface, NonManifoldBrepsReachWriteBrepInManifoldPieces) {
  FanBody fan;
  ZvGexaNMTBrep nmt(fan.store);
  ASSERT_EQ(nmt.AddBrep(fan.Member(0, nullptr), false), ZV_OK);
  ASSERT_EQ(nmt.AddBrep(fan.Member(1, nullptr), false), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(fan.store);
  ASSERT_EQ(shell->SetFaces(zvgexatest::Oriented({{0, true}, {1, false}, {2, true}})), ZV_OK);
  ASSERT_FALSE(shell->IsManifold());
  ASSERT_EQ(nmt.AddShell(shell, true, false), ZV_OK);
  RecordingExporter exporter;
  EXPECT_EQ(exporter.WriteNMTBrep(&nmt), ZV_OK);
  // Two members plus the non-manifold shell reach the exporter as five WriteBrep calls in all.
  EXPECT_EQ(exporter.calls, std::vector<std::string>(5, "brep"));
  // WritePolyBrep on one member adds exactly one more WriteBrep call.
  EXPECT_EQ(exporter.WritePolyBrep(nmt.GetBreps()[0]), ZV_OK);
  EXPECT_EQ(exporter.calls.size(), 6u);
}

TEST(ZvGexaImporterInterface, NonManifoldMembersKeepTheirOwnColourAndInheritTheBodys) {
  FanBody fan;
  ZvGexaNMTBrep nmt(fan.store);
  ASSERT_EQ(nmt.AddBrep(fan.Member(0, new ZvGexaColor(0, 0, 100)), false), ZV_OK);
  ASSERT_EQ(nmt.AddBrep(fan.Member(1, nullptr), false), ZV_OK);
  nmt.AddAttribute(new ZvGexaColor(0, 0, 50));
  BrepImporter importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(3), &nmt), ZV_OK);
  // Each member has one face. The first keeps its own 100, and the uncoloured second reports the
  // body's 50.
  EXPECT_EQ(importer.calls, std::vector<std::string>({"1 100", "1 50"}));
}
