// The import driver's log blocks and top-level conversions, and the importer receptacle's
// tolerance and counts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "ZvGexaAnnotation.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStraight.h"
#include "ZvGexaToRuvo.h"
#include "ZvIdentifier.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::P;
using zvconverttest::RecordingReceptacle;

// Each test starts with a fresh line logger, a recording receptacle with its default flags and a
// ZvNoIdentifier; the looping tests either build their own receptacle and logger for each case or
// reset the flags they vary before each construction.
class ZvGexaToRuvoDriverTest : public zvruvotest::RuvoTest {
 protected:
  // Each entry is a level number, a space and the message text, as the expected lines below show,
  // so level and text are compared together.
  LineLogger logger;
  RecordingReceptacle receptacle;
  ZvNoIdentifier id;
};

// The lines of the logger from `first` on.
std::vector<std::string> From(const LineLogger& logger, size_t first) {
  return std::vector<std::string>(logger.lines.begin() + static_cast<long>(first),
                                  logger.lines.end());
}

TEST_F(ZvGexaToRuvoDriverTest, TheOptionBlockFollowsTheReceptacle) {
  // ReportOptions reads the receptacle's flags when it is called: the flags changed below, after
  // construction, show up in the second block without rebuilding the driver.
  receptacle.points = receptacle.curves = receptacle.surfaces = false;
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  // Building the driver already logs the UV tolerance line, which is why the start index is taken
  // only after construction, just before ReportOptions.
  EXPECT_EQ(logger.lines, std::vector<std::string>{"0 Using UV tolerance 1e-06"});
  size_t first = logger.lines.size();
  ASSERT_EQ(driver.ReportOptions(), ZV_OK);
  // With only the three kind flags off, the other option lines show the receptacle's defaults:
  // BReps on, assemblies, solids as single BReps and faces of failed B-reps.
  EXPECT_EQ(From(logger, first), (std::vector<std::string>{
                                     "7 ZvGexaToRuvo options selected:",
                                     "7     Points: Off",
                                     "7     Curves: Off",
                                     "7     Surfaces: Off",
                                     "7     BReps: On",
                                     "7     Create QkAssembly/QkAssemblyInstance objects",
                                     "7     Making solids into single BReps",
                                     "7     Make faces of failed B-reps",
                                 }));
  // Three more flags flip on the same driver; the block grows from eight lines to ten, and indices
  // 6 to 8 now hold the surface, solid-face and failed-trim lines.
  receptacle.allSolidsSolids = false;
  receptacle.allSurfacesBreps = true;
  receptacle.components = true;
  first = logger.lines.size();
  ASSERT_EQ(driver.ReportOptions(), ZV_OK);
  std::vector<std::string> lines = From(logger, first);
  // Only indices 6 to 8 are pinned; the other seven lines of this block are not checked here.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[6], "7     Making untrimmed surfaces into BReps");
  EXPECT_EQ(lines[7], "7     Making solid faces into unconnected BReps");
  EXPECT_EQ(lines[8], "7     Make components of failed trims");
}

TEST_F(ZvGexaToRuvoDriverTest, AFailedCurveIsReportedCountedAndTheReadGoesOn) {
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  // With a 3D tolerance set, the straight from (0,0,0) to (1,0,0) reaches the receptacle as a
  // one-segment curve.
  driver.Set3DTolerance(1e-3);
  ZvGexaStraight good(0, 0, 0, 1, 0, 0);
  ZvGexaCircle bad;  // a circle of radius 0 has no NURBS form
  ASSERT_EQ(driver.CreateCurve(id, &good), ZV_OK);
  // The failed circle still returns ZV_OK: the driver hands the failure to the receptacle as an
  // exception call and carries on, so both calls return OK and two calls are recorded.
  ASSERT_EQ(driver.CreateCurve(id, &bad), ZV_OK);
  ASSERT_EQ(receptacle.calls.size(), 2u);
  EXPECT_EQ(receptacle.calls[0], "PassCurve 1");
  // rfind with position 0 is a starts-with test; whatever follows the kind 4 in the exception call
  // is not pinned.
  EXPECT_EQ(receptacle.calls[1].rfind("PassException 4 ", 0), 0u);
  size_t first = logger.lines.size();
  ASSERT_EQ(driver.ReportCounts(), ZV_OK);
  // Found counts every curve offered, and created plus failed split it: 2 found is 1 created plus
  // 1 failed. Kinds never offered still print, with zeros.
  EXPECT_EQ(From(logger, first),
            (std::vector<std::string>{
                "7 Points:                 0 found       0 created       0 failed",
                "7 Coordinate Systems      0 found       0 created       0 failed",
                "7 Curves:                 2 found       1 created       1 failed",
                "7 Surfaces:               0 found       0 created       0 failed",
                "7 Trimmed Surfaces:       0 found       0 created       0 failed",
                "7 Breps:                  0 found       0 created       0 failed",
            }));
}

// A top-level curve reaches the receptacle as a nested one does: a single curve as a line or a
// circular arc when the receptacle asks for that, a chain of straight pieces smoothed, several
// pieces announced in the log.
TEST_F(ZvGexaToRuvoDriverTest, TopLevelCurvesAreRecognisedAndSmoothed) {
  // A 3-4-5 straight of length 5, used both with and without the receptacle's extended flag.
  ZvGexaStraight line(0, 0, 0, 3, 4, 0);
  ZvGexaCircle arc;
  ASSERT_EQ(arc.SetCircle(P(1, 2, 3), P(0, 0, 1), P(1, 0, 0), 2.0, 0.0, 2.0), ZV_OK);
  // A closed polygon of 60 sides round a circle of radius 5: a tessellated circle.
  ZvGexaCompositeCurve polygon;
  // Vertex i sits at angle 2πi/60, so each side is a chord of about 2·5·sin(π/60) ≈ 0.52, and the
  // last side ends at angle 2π, back at (5,0,0) up to rounding, which closes the loop.
  const int sides = 60;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * M_PI * i / sides, b = 2 * M_PI * (i + 1) / sides;
    ASSERT_EQ(polygon.AddCurve(new ZvGexaStraight(5 * std::cos(a), 5 * std::sin(a), 0,
                                                  5 * std::cos(b), 5 * std::sin(b), 0)),
              ZV_OK);
  }
  // Two pieces that are not straight: a curve of two segments.
  ZvGexaCompositeCurve bent;
  // The two unit-radius arcs have centres (0,0,0) and (0,2,0), so no single line or circle covers
  // both and the composite stays two segments.
  ZvGexaCircle first, second;
  ASSERT_EQ(first.SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, M_PI / 2), ZV_OK);
  ASSERT_EQ(second.SetCircle(P(0, 2, 0), P(1, 0, 0), P(0, 1, 0), 1.0, -M_PI / 2, 0.0), ZV_OK);
  ASSERT_EQ(bent.AddCopyOfCurve(&first), ZV_OK);
  ASSERT_EQ(bent.AddCopyOfCurve(&second), ZV_OK);
  // Each case gives the curve, the receptacle's extended flag, the one call expected and the curve
  // notes expected in the log; with the flag off, a line and an arc both pass as a plain
  // one-segment curve.
  struct Case {
    const char* name;
    const ZvGexaCurve* curve;
    bool extended;
    std::string call;
    std::vector<std::string> notes;  // the log's curve notes
  } cases[] = {
      {"a line, extended", &line, true, "PassLine", {"0 Curve passed as line"}},
      {"an arc, extended", &arc, true, "PassCircle", {"0 Curve passed as circular arc"}},
      {"a line", &line, false, "PassCurve 1", {}},
      {"an arc", &arc, false, "PassCurve 1", {}},
      {"a tessellated circle", &polygon, false, "PassCurve 1",
       {"1 Loop replaced with smooth approximation"}},
      {"two arcs, extended", &bent, true, "PassCurve 2", {"0 Curve passed as 2 segments"}},
  };
  // A new receptacle, logger and driver for each case keeps each case's calls, notes and counts
  // apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingReceptacle to;
    to.extended = c.extended;
    LineLogger log;
    ZvGexaToRuvo driver(context, log, to, nullptr);
    driver.Set3DTolerance(1e-3);
    ASSERT_EQ(driver.CreateCurve(id, c.curve), ZV_OK);
    EXPECT_EQ(to.calls, std::vector<std::string>{c.call});
    std::vector<std::string> notes;
    // Only lines naming a passed curve or a smooth approximation are kept, so tolerance lines and
    // scope lines play no part in the comparison.
    for (const std::string& line : log.lines)
      if (line.find("Curve passed") != std::string::npos ||
          line.find("smooth approximation") != std::string::npos)
        notes.push_back(line);
    EXPECT_EQ(notes, c.notes);
    // Each case counts as one created curve, the two-segment composite included, so the count is
    // per curve handed in, not per segment.
    EXPECT_EQ(driver.GetCurvesCreated(), 1);
  }
}

TEST_F(ZvGexaToRuvoDriverTest, RefusedKindsAreNeitherCountedNorConverted) {
  receptacle.points = false;
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  ZvGexaPoint point(P(1, 2, 3));
  ASSERT_EQ(driver.CreatePoint(id, &point), ZV_OK);
  // With points refused, the point is not even counted as found, and nothing reaches the
  // receptacle.
  EXPECT_EQ(driver.GetPointsFound(), 0);
  EXPECT_TRUE(receptacle.calls.empty());
  // The flag is read on each call: switching it on without rebuilding the driver lets the same
  // point through, now carrying a color attribute, as one PassPoint call.
  receptacle.points = true;
  point.AddAttribute(new ZvGexaColor(0, 0, 100));
  ASSERT_EQ(driver.CreatePoint(id, &point), ZV_OK);
  EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassPoint 1"});
}

TEST_F(ZvGexaToRuvoDriverTest, TheImporterSetsTheWorkingTolerance) {
  // Traced: an override of 0 gives 0.001; an override of 0.02 wins even with scaling on; 0.01
  // scaled by 0.5 gives 0.005; 1e-6 scaled by 0.5 would give 5e-7 but stops at 1e-6; with neither
  // flag, the file's 0.01 is kept.
  struct Case {
    const char* name;
    bool overrides, scales;
    double value, file, expected;
  } cases[] = {
      {"override with 0", true, false, 0.0, 0.01, 0.001},
      {"override", true, true, 0.02, 0.01, 0.02},
      {"scale to below the floor", false, true, 0.5, 1e-6, 1e-6},
      {"scale", false, true, 0.5, 0.01, 0.005},
      {"file", false, false, 0.0, 0.01, 0.01},
  };
  for (const Case& c : cases) {
    receptacle.overrides = c.overrides;
    receptacle.scales = c.scales;
    // Each case uses only one of the two fields, so one value fills both.
    receptacle.overrideValue = receptacle.scaleFactor = c.value;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(c.file), ZV_OK);
    // Doubles are compared exactly, so 0.5 times 0.01 must come out equal to the literal 0.005.
    EXPECT_EQ(importer.GetConverter().Get3dTolerance(), c.expected) << c.name;
  }
}

TEST_F(ZvGexaToRuvoDriverTest, TheImporterFiltersTheCounts) {
  struct Case {
    // The counts go in as 5, 7, 3, 0, 2, 40. allSurfacesBreps moves the third count, 3, into the
    // fourth slot; allSolidsSolids off replaces the fifth, 2, with the sixth, 40; breps off zeroes
    // the last two; the first two pass unchanged in every case.
    bool allSurfacesBreps, allSolidsSolids, breps;
    std::vector<uint32_t> expected;
  } cases[] = {
      {false, true, true, {5, 7, 3, 0, 2, 40}},
      {true, true, true, {5, 7, 0, 3, 2, 40}},
      {true, false, true, {5, 7, 0, 3, 40, 40}},
      {false, true, false, {5, 7, 3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    receptacle.allSurfacesBreps = c.allSurfacesBreps;
    receptacle.allSolidsSolids = c.allSolidsSolids;
    receptacle.breps = c.breps;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassEntityCounts(5, 7, 3, 0, 2, 40), ZV_OK);
    EXPECT_EQ(receptacle.counts, c.expected);
  }
}

TEST_F(ZvGexaToRuvoDriverTest, TheImporterSkipsInfiniteSurfacesAndPassesOthers) {
  ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
  // The return of PassTolerance is not checked here; the tolerance is set before any surface is
  // passed.
  importer.PassTolerance(1e-3);
  // A plane never given SetPlane is the infinite case: it is dropped without any receptacle call,
  // and the call still returns ZV_OK.
  ZvGexaPlane infinite;
  ASSERT_EQ(importer.PassSurface(id, &infinite), ZV_OK);
  EXPECT_TRUE(receptacle.calls.empty());
  ZvGexaPlane bounded;
  // Bounded by the ranges 0 to 1 in both directions, this plane goes on as one PassSurface call.
  ASSERT_EQ(bounded.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  ASSERT_EQ(importer.PassSurface(id, &bounded), ZV_OK);
  EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassSurface"});
}

// The driver's nested conversions, reached as its dispatch reaches them.
class NestingDriver : public ZvGexaToRuvo {
 public:
  using ZvGexaToRuvo::ConvertObject;
  using ZvGexaToRuvo::ZvGexaToRuvo;
};

// Nested objects come back in out, each as a B-rep carrying long attribute 9515; the values 1, 2
// and 4 for point, coordinate system and curve, and the curve's 4 is the same number as the kind
// in a curve's exception call.
TEST_F(ZvGexaToRuvoDriverTest, NestedObjectsBecomeTaggedBreps) {
  NestingDriver driver(context, logger, receptacle, nullptr);
  driver.Set3DTolerance(1e-3);
  ZvGexaPoint point(P(1, 2, 3));
  ZvGexaCoordinateSystem system;
  ZvGexaStraight line(0, 0, 0, 1, 0, 0);
  ZvGexaCircle bad;
  ZvGexaAnnotation annotation;
  struct Case {
    const char* name;
    const ZvGexaObject* object;
    ZvResultCode rc;
    int tag;            // 0: nothing appended
    uint32_t vertices;  // of the appended B-rep
  } cases[] = {
      {"point", &point, ZV_OK, 1, 1},
      {"coordinate system", &system, ZV_OK, 2, 4},
      {"curve", &line, ZV_OK, 4, 2},
      {"annotation", &annotation, ZV_OK, 0, 0},
  };
  for (const Case& c : cases) {
    ZvStdVector<QkTopology*> out;
    // ConvertObject appends to out; the annotation converts with ZV_OK but appends nothing.
    ASSERT_EQ(driver.ConvertObject(c.object, out), c.rc) << c.name;
    if (c.tag == 0) {
      EXPECT_EQ(out.size(), 0u) << c.name;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << c.name;
    // The cast relies on each appended topology being a QkBrep.
    QkBrep* brep = static_cast<QkBrep*>(out[0]);
    QkAttribute* tag = brep->FindAttribute(9515);
    ASSERT_NE(tag, nullptr) << c.name;
    EXPECT_EQ(static_cast<QkLongAttribute*>(tag)->GetValue(), c.tag) << c.name;
    QkTA<QkVertex*> vertices;
    ASSERT_EQ(brep->GetVertices(vertices), 1000);
    // The point gives one vertex, the straight two and the coordinate system four.
    EXPECT_EQ(vertices.GetSize(), c.vertices) << c.name;
    // The caller owns each appended B-rep and frees it.
    delete brep;
  }
  // A nested curve that fails counts as found: the count block shows it failed; the one made
  // counts as created.
  ZvStdVector<QkTopology*> out;
  // Unlike top-level CreateCurve, a nested failure comes back as a non-OK code, with nothing
  // appended.
  EXPECT_NE(driver.ConvertObject(&bad, out), ZV_OK);
  EXPECT_EQ(out.size(), 0u);
  // Found counts both the straight converted in the loop and this failed circle; created counts
  // only the straight.
  EXPECT_EQ(driver.GetCurvesFound(), 2);
  EXPECT_EQ(driver.GetCurvesCreated(), 1);
}

}  // namespace
