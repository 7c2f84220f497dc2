// The import log of a small read, through the translator's own logger: the tolerance lines, the
// option block, the entity scopes with their created and not-created lines, and the
// right-aligned count block. Times are masked.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "ZvGexaCircle.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStraight.h"
#include "ZvSatIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::P;
using zvconverttest::RecordingReceptacle;

using ZvGexaToRuvoGoldenLogTest = zvruvotest::RuvoTest;

std::string Masked(const std::string& log) {
  return std::regex_replace(log, std::regex("logging messages at [^\n]*"),
                            "logging messages at TIME");
}

TEST_F(ZvGexaToRuvoGoldenLogTest, PointsAndAFailedCurve) {
  std::ostringstream text;
  RecordingReceptacle receptacle;
  receptacle.surfaces = false;
  {
    ZvMessageLogger logger(&text);
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(0.01), ZV_OK);
    ASSERT_EQ(importer.ReportOptions(), ZV_OK);
    ZvGexaPoint point(P(1, 2, 3));
    ASSERT_EQ(importer.PassPoint(ZvSatIdentifier(1), &point), ZV_OK);
    ZvGexaStraight line(0, 0, 0, 1, 0, 0);
    ASSERT_EQ(importer.PassCurve(ZvSatIdentifier(2), &line), ZV_OK);
    ZvGexaCircle noRadius;
    ASSERT_EQ(importer.PassCurve(ZvSatIdentifier(3), &noRadius), ZV_OK);
    ASSERT_EQ(importer.ReportCounts(), ZV_OK);
  }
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
            "Error:       Unable to create curve\n"
            "Info:    Points:                 1 found       1 created       0 failed\n"
            "Info:    Coordinate Systems      0 found       0 created       0 failed\n"
            "Info:    Curves:                 2 found       1 created       1 failed\n"
            "Info:    Surfaces:               0 found       0 created       0 failed\n"
            "Info:    Trimmed Surfaces:       0 found       0 created       0 failed\n"
            "Info:    Breps:                  0 found       0 created       0 failed\n"
            "Finished logging messages at TIME\n");
  ASSERT_EQ(receptacle.calls.size(), 3u);
  EXPECT_EQ(receptacle.calls[2].rfind("PassException 4 ", 0), 0u);
}

}  // namespace
