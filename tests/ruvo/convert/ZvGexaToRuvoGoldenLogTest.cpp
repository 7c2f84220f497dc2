// The import log of a small read, through the translator's own logger: the tolerance lines, the
// option block, the entity scopes with their created and not-created lines (each failure with
// its reason), and the right-aligned count block; a solid rescued face by face with the lines of
// its faces, counted failed. Times and measured distances are masked.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "qk/QkBrep.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaShell.h"
#include "ZvGexaStraight.h"
#include "ZvSatIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::P;
using zvconverttest::RecordingReceptacle;

using ZvGexaToRuvoGoldenLogTest = zvruvotest::RuvoTest;

// The started and finished lines both carry a clock time; everything after "logging messages at",
// up to the end of the line, becomes TIME so the log can be compared exactly.
std::string Masked(const std::string& log) {
  return std::regex_replace(log, std::regex("logging messages at [^\n]*"),
                            "logging messages at TIME");
}

TEST_F(ZvGexaToRuvoGoldenLogTest, PointsAndAFailedCurve) {
  // The message logger writes into this stream, so the whole log can be compared as one string.
  std::ostringstream text;
  RecordingReceptacle receptacle;
  // Surfaces off shows up as "Surfaces: Off" in the option block; the other flags keep their
  // defaults.
  receptacle.surfaces = false;
  {
    // The inner scope ends the logger's life before the stream is read; only then is the "Finished
    // logging messages" line in the text.
    ZvMessageLogger logger(&text);
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    // The expected log holds the UV tolerance line twice, then this call's 3D tolerance of 0.01.
    ASSERT_EQ(importer.PassTolerance(0.01), ZV_OK);
    ASSERT_EQ(importer.ReportOptions(), ZV_OK);
    ZvGexaPoint point(P(1, 2, 3));
    // The identifier's number is the one shown in "Working on point 1"; each entity's lines sit
    // indented under such a line.
    ASSERT_EQ(importer.PassPoint(ZvSatIdentifier(1), &point), ZV_OK);
    ZvGexaStraight line(0, 0, 0, 1, 0, 0);
    ASSERT_EQ(importer.PassCurve(ZvSatIdentifier(2), &line), ZV_OK);
    ZvGexaCircle noRadius;
    // The circle without a set radius fails: its scope logs an Error line, with the reason on a
    // Reason line, and the read goes on.
    ASSERT_EQ(importer.PassCurve(ZvSatIdentifier(3), &noRadius), ZV_OK);
    ASSERT_EQ(importer.ReportCounts(), ZV_OK);
  }
  // Counts: one point found and created; two curves found, one created and one failed; the other
  // kinds print as zeros.
  EXPECT_EQ(Masked(text.str()),
            "Started logging messages at TIME\n"
            "Info:    Using UV tolerance 1e-06\n"
            "Info:    Using UV tolerance 1e-06\n"
            "Info:    Using 3D tolerance 0.01\n"
            "Info:    ZvGexaToRuvo options selected:\n"
            "Info:        Points: On\n"
            "Info:        Curves: On\n"
            "Info:        Surfaces: Off\n"
            "Info:        BReps: On\n"
            "Info:        Create QkAssembly/QkAssemblyInstance objects\n"
            "Info:        Making solids into single BReps\n"
            "Info:        Make faces of failed B-reps\n"
            "Info:    Working on point 1\n"
            "Info:        Created point \n"
            "Info:    Working on curve 2\n"
            "Info:        Created curve \n"
            "Info:    Working on curve 3\n"
            "Error:       Unable to create curve:\n"
            "Reason:          a circle without a finite radius\n"
            "Info:    Points:                 1 found       1 created       0 failed\n"
            "Info:    Coordinate Systems      0 found       0 created       0 failed\n"
            "Info:    Curves:                 2 found       1 created       1 failed\n"
            "Info:    Surfaces:               0 found       0 created       0 failed\n"
            "Info:    Trimmed Surfaces:       0 found       0 created       0 failed\n"
            "Info:    Breps:                  0 found       0 created       0 failed\n"
            "Finished logging messages at TIME\n");
  // The point, the line, then the failed circle as an exception of kind 4, in the order they were
  // passed.
  ASSERT_EQ(receptacle.calls.size(), 3u);
  EXPECT_EQ(receptacle.calls[2].rfind("PassException 4 ", 0), 0u);
}

// A recording receptacle that also notes the face count of each B-rep it is given.
class FaceCountingReceptacle : public RecordingReceptacle {
 public:
  // One entry per B-rep whose faces could be read; a null B-rep or a failed GetFaces adds none, so
  // this can be shorter than the number of PassBrep calls.
  std::vector<uint32_t> faceCounts;
  // Counts the faces first, then hands on to the base, so the call is still recorded in calls.
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep) override {
    QkTA<QkFace*> faces;
    if (brep != nullptr && brep->GetFaces(faces) == ZV_OK) faceCounts.push_back(faces.GetSize());
    return RecordingReceptacle::PassBrep(id, brep);
  }
};

// Points, a failed curve and a solid that the kernel refuses (in the kernel's words), rescued face
// by face with its lid failing again: the whole log, and what the receptacle saw.
TEST_F(ZvGexaToRuvoGoldenLogTest, PointsAFailedCurveAndARescuedSolid) {
  // The store is declared first, so it outlives the solid built over it; MakeRefusedSolid fills
  // both, with the given cylinder as the lid.
  ZvGexaSolidComponents store;
  ZvGexaBrep solid(store);
  zvconverttest::MakeRefusedSolid(store, solid, zvconverttest::LidCylinder());
  std::ostringstream text;
  FaceCountingReceptacle receptacle;
  receptacle.surfaces = false;
  {
    ZvMessageLogger logger(&text);
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(0.01), ZV_OK);
    ASSERT_EQ(importer.ReportOptions(), ZV_OK);
    ZvGexaPoint point(P(1, 2, 3));
    ASSERT_EQ(importer.PassPoint(ZvSatIdentifier(1), &point), ZV_OK);
    ZvGexaCircle noRadius;
    ASSERT_EQ(importer.PassCurve(ZvSatIdentifier(3), &noRadius), ZV_OK);
    // The solid's failure also returns ZV_OK; the whole face-by-face rescue runs inside this one
    // call.
    ASSERT_EQ(importer.PassBrep(ZvSatIdentifier(4), &solid), ZV_OK);
    ASSERT_EQ(importer.ReportCounts(), ZV_OK);
  }
  // The measured distances of the trimming are masked: their last digits are the platform's.
  const std::string log = std::regex_replace(
      Masked(text.str()), std::regex("(istance[^:\n]*:|segments) [^\n]*"), "$1 D");
  // Traced: the kernel's reason is logged, then each face is tried alone. A narrow surface shrinks
  // the tolerance to a thousandth of its width, so 1.002 gives 0.001002 and 1.2024 gives
  // 0.0012024. The lid's curves lie too far off, so dropped distances are measured, the tolerance
  // is bumped to 0.06 and the trim still fails. The B-rep counts as failed even though one face
  // was made.
  EXPECT_EQ(log,
            "Started logging messages at TIME\n"
            "Info:    Using UV tolerance 1e-06\n"
            "Info:    Using UV tolerance 1e-06\n"
            "Info:    Using 3D tolerance 0.01\n"
            "Info:    ZvGexaToRuvo options selected:\n"
            "Info:        Points: On\n"
            "Info:        Curves: On\n"
            "Info:        Surfaces: Off\n"
            "Info:        BReps: On\n"
            "Info:        Create QkAssembly/QkAssemblyInstance objects\n"
            "Info:        Making solids into single BReps\n"
            "Info:        Make faces of failed B-reps\n"
            "Info:    Working on point 1\n"
            "Info:        Created point \n"
            "Info:    Working on curve 3\n"
            "Error:       Unable to create curve:\n"
            "Reason:          a circle without a finite radius\n"
            "Info:    Working on BRep 4\n"
            "Error:       Unable to create BRep:\n"
            "Reason:          shell 0: edge 0 used 1 times in a closed region (2 expected)\n"
            "Info:        In fallback path: Trying to create B-rep face\n"
            "Info:        Trying model space trim\n"
            "Info:        Surface width of 1.002 is narrow relative to tolerance of 0.01\n"
            "Info:          Shrinking 3D tolerance from 0.01 to 0.001002 for this trimmed surface\n"
            "Info:        Distance of curves to surface:\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        In fallback path: Trying to create B-rep face (Lid)\n"
            "Info:        Trying model space trim\n"
            "Info:        Surface width of 1.2024 is narrow relative to tolerance of 0.01\n"
            "Info:          Shrinking 3D tolerance from 0.01 to 0.0012024 for this trimmed surface\n"
            "Info:        Distance of curves to surface:\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance greater than double tolerance.  Getting dropped distance.\n"
            "Info:            Dropped distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance greater than double tolerance.  Getting dropped distance.\n"
            "Info:            Dropped distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance greater than double tolerance.  Getting dropped distance.\n"
            "Info:            Dropped distance of curve to surface: D\n"
            "Info:            Rough distance of curve to surface: D\n"
            "Info:            Rough distance greater than double tolerance.  Getting dropped distance.\n"
            "Info:            Dropped distance of curve to surface: D\n"
            "Info:          Bumping 3D tolerance from 0.0012024 to 0.06 for this trimmed surface\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        Distance between segments D\n"
            "Info:        Model space trim failed:\n"
            "Reason:          Could not project model space curves onto surface: a projected edge "
            "misses its edge\n"
            "Error:       In fallback path: Unable to create B-rep face (Lid):\n"
            "Reason:          Could not project model space curves onto surface: a projected edge "
            "misses its edge\n"
            "Info:    Points:                 1 found       1 created       0 failed\n"
            "Info:    Coordinate Systems      0 found       0 created       0 failed\n"
            "Info:    Curves:                 1 found       0 created       1 failed\n"
            "Info:    Surfaces:               0 found       0 created       0 failed\n"
            "Info:    Trimmed Surfaces:       0 found       0 created       0 failed\n"
            "Info:    Breps:                  1 found       0 created       1 failed\n"
            "Finished logging messages at TIME\n");
  // The receptacle saw the curve fail (kind 4) and the solid fail (kind 7) before its faces.
  ASSERT_GE(receptacle.calls.size(), 3u);
  // This point, without the color attribute the driver test gives its point, records as "PassPoint
  // 0".
  EXPECT_EQ(receptacle.calls[0], "PassPoint 0");
  EXPECT_EQ(receptacle.calls[1].rfind("PassException 4 ", 0), 0u);
  EXPECT_EQ(receptacle.calls[2].rfind("PassException 7 ", 0), 0u);
  // The rescue hands on the first square alone: the lid is left out, not made up.
  EXPECT_EQ(receptacle.faceCounts, std::vector<uint32_t>{1u});
}

}  // namespace
