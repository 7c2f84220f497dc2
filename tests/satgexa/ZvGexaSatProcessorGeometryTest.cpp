// The SAT processor's points, curves and analytic surfaces: each record of a small SAT text
// converted on its own, and the Gexa object checked where it matters: end points, parameter
// ranges, samples against the analytic surface and the sense of its normal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvSatGeometry.h"
#include "ZvSatGexaRecordTestSupport.h"

using namespace satgexatest;

namespace {

double Distance(const point& a, double x, double y, double z) {
  return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

// A straight exact curve from (0, 0, 0) to (2, 0, 0) over the knots 2 to 5, with the given
// intcurve sense and int_cur range.
std::string ExactLine(const char* sense, const char* range) {
  return std::string("intcurve-curve $-1 -1 $-1 ") + sense +
         " { exactcur full nubs 1 open 2 2 1 5 1 0 0 0 2 0 0 0 null_surface null_surface nullbs "
         "nullbs " +
         range + " 0 0 0 I I } I I #";
}

}  // namespace

TEST(ZvGexaSatCurves, PointKeepsItsPosition) {
  Converted c(SatText(700, {"point $-1 -1 $-1 1 -2 3.5 #"}), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaPoint* p = c.As<ZvGexaPoint>();
  ASSERT_NE(p, nullptr);
  point q = p->GetPoint();
  EXPECT_EQ(Distance(q, 1, -2, 3.5), 0.0);
}

// The int_cur range of an exact curve: used as given, read back from negated ends when it lies
// wholly outside the knots, the whole knot range when it collapses, reversed onto [-t1, -t0].
TEST(ZvGexaSatCurves, ExactCurveRanges) {
  struct Row {
    const char* sense;
    const char* range;
    double t0, t1;
    double startX;  // x of the curve's start
  } rows[] = {
      {"forward", "I I", 2, 5, 0},
      {"forward", "F 2.75 F 5", 2.75, 5, 0.5},
      {"forward", "F -5 F -2", 2, 5, 0},   // (-5, -2) lies below the knots: (2, 5)
      {"forward", "F 3 F 3", 2, 5, 0},     // collapsed: the whole curve, traced
      {"reversed", "I I", -5, -2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.sense) + " " + row.range);
    Converted c(SatText(700, {ExactLine(row.sense, row.range)}), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaCURVE* curve = c.As<ZvGexaCURVE>();
    ASSERT_NE(curve, nullptr);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(curve->GetParameterRange(t0, t1), ZV_OK);
    EXPECT_NEAR(t0, row.t0, 1e-12);
    EXPECT_NEAR(t1, row.t1, 1e-12);
    point start, end;
    ASSERT_EQ(curve->GetEndPoints(start, end), ZV_OK);
    EXPECT_NEAR(start.x, row.startX, 1e-12);
    EXPECT_NEAR(end.x, row.sense[0] == 'r' ? 0.0 : 2.0, 1e-12);
  }
}

TEST(ZvGexaSatCurves, VersionFourHundredTakesTheStoredSpline) {
  Converted c(SatText(400, {"intcurve-curve $-1 forward { exactcur nubs 1 open 2 0 1 1 1 0 0 0 0 1 "
                         "0 0 null_surface null_surface nullbs nullbs I I 0 0 0 I I } I I #"}),
              0);
  ASSERT_EQ(c.code, ZV_OK);
  EXPECT_NE(c.As<ZvGexaCURVE>(), nullptr);
}

// From version 500 a curve without its full spline lies on its first surface (or the second for
// a parcur on "surf2").
TEST(ZvGexaSatCurves, CurvesWithoutFullFormLieOnTheirSurface) {
  const char* plane = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
  const char* pcurve = "nubs 1 open 2 0 1 1 1 0 0 1 1";
  const std::string exactNone = std::string("intcurve-curve $-1 -1 $-1 forward { exactcur none ") +
                                "F 0 F 1 none " + plane + " null_surface " + pcurve +
                                " nullbs I I 0 0 0 I I } I I #";
  const std::string parcurSurf2 = std::string("intcurve-curve $-1 -1 $-1 forward { parcur none ") +
                                  "F 0 F 1 none null_surface " + plane + " nullbs " + pcurve +
                                  " I I 0 0 0 surf2 } I I #";
  const std::string missing = std::string("intcurve-curve $-1 -1 $-1 forward { exactcur none ") +
                              "F 0 F 1 none null_surface null_surface " + pcurve +
                              " nullbs I I 0 0 0 I I } I I #";
  for (const std::string& record : {exactNone, parcurSurf2}) {
    Converted c(SatText(700, {record}), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaCurveOnSurface* onSurface = c.As<ZvGexaCurveOnSurface>();
    ASSERT_NE(onSurface, nullptr);
    point start, end;
    ASSERT_EQ(onSurface->GetEndPoints(start, end), ZV_OK);
    EXPECT_LT(Distance(start, 0, 0, 0), 1e-9);
    EXPECT_LT(Distance(end, 1, 1, 0), 1e-9);
  }
  Converted c(SatText(700, {missing}), 0);
  EXPECT_EQ(c.code, ZV_FAIL);
}

TEST(ZvGexaSatCurves, OffsetSurfaceCurveOverItsBase) {
  const std::string record =
      "intcurve-curve $-1 -1 $-1 forward { offsurfintcur none F 0 F 1 none plane 0 0 0 0 0 1 1 0 "
      "0 forward_v I I I I null_surface nullbs nullbs I I 0 0 0 I I I I intcurve forward { "
      "exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 0 0 0 null_surface null_surface nullbs nullbs "
      "I I 0 0 0 I I } I I I I 0.5 0 0 } I I #";
  Converted c(SatText(700, {record}), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaOffsetSurfaceCurve* offset = c.As<ZvGexaOffsetSurfaceCurve>();
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->GetOffset(), 0.5);
}

TEST(ZvGexaSatCurves, UnknownSubtypeWordIsLoggedAndRefused) {
  Converted c(SatText(700, {"intcurve-curve $-1 -1 $-1 reversed { zz_test_subtype 1 2 3 } I I #"}),
              0);
  EXPECT_EQ(c.code, ZV_FAIL);
  EXPECT_TRUE(c.Logged("5 Do not know how to create subtype entity of type zz_test_subtype (unknown)"));
}

// Blocks from a file are checked before the NURBS library sees them.
TEST(ZvGexaSatCurves, MalformedSplineBlocksAreRefused) {
  const char* blocks[] = {
      "nubs 1 open 2 1 1 0 1 0 0 0 1 0 0",              // knots that fall
      "nurbs 1 open 2 0 1 1 1 0 0 0 0 1 0 0 1",          // weight 0
      "nurbs 1 open 2 0 1 1 1 0 0 0 -1 1 0 0 1",         // weight -1
  };
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    const std::string record = std::string("intcurve-curve $-1 -1 $-1 forward { exactcur full ") +
                               block + " 0 null_surface null_surface nullbs nullbs I I 0 0 0 I I "
                               "} I I #";
    ProcessorFixture f(OneRecordFile(700, record));
    ASSERT_EQ(f.readResult, ZV_OK);  // the reader keeps them; the conversion refuses them
    ZvStdAutoPtr<ZvGexaObject> object;
    EXPECT_NE(f.processor->Process(0, object), ZV_OK);
    EXPECT_EQ(object.get(), nullptr);
  }
}

// Counts that disagree with what follows, or that no file could hold, never make a curve: the SAT
// reader refuses the file or keeps the record as one of unknown type, which converts to nothing
// (and which an edge naming it refuses with 1001); nothing is allocated by the count alone.
TEST(ZvGexaSatCurves, BlockCountsThatDisagreeOrOverflow) {
  const char* blocks[] = {
      "nubs 1 open 3 0 1 1 1 0 0 0 1 0 0",              // three knots announced, two given
      "nubs 1 open 2 0 1 1 1 0 0 0",                    // one control point short
      "nubs 1 open 2147483647 0 1 1 1 0 0 0 1 0 0",     // a knot count beyond any file
      "nubs 1 open 4294967297 0 1 1 1 0 0 0 1 0 0",     // one that wraps in 32 bits
      "nubs 2147483647 open 2 0 1 1 1 0 0 0 1 0 0",     // a degree beyond any file
      "nubs 1 open -2 0 1 1 1 0 0 0 1 0 0",             // a negative count
  };
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    const std::string record = std::string("intcurve-curve $-1 -1 $-1 forward { exactcur full ") +
                               block + " 0 null_surface null_surface nullbs nullbs I I 0 0 0 I I "
                               "} I I #";
    ProcessorFixture f(OneRecordFile(700, record));
    if (f.readResult != ZV_OK) continue;
    EXPECT_EQ(ZvSatEntityIntcurve::Get(f.file, 0), nullptr);
    ZvStdAutoPtr<ZvGexaObject> object;
    f.processor->Process(0, object);
    EXPECT_EQ(object.get(), nullptr);
  }
}
