// The SAT processor's spline surface subtypes and blends: every subtype row at versions 400 and
// 700, the stored B-spline blocks, and the blend surfaces with their parts.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ZvGexaBlendCrossSection.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSupport.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvSatGexaRecordTestSupport.h"

using namespace satgexatest;

namespace {

// A fixture file of tests/data as text.
std::string ReadTestFile(const std::string& name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Gexa type text of an object, or the code when none was made.
std::string Outcome(ZvResultCode code, const ZvGexaObject* object) {
  if (code != ZV_OK || object == nullptr) return std::to_string(code);
  ZvStdString text;
  const ZvGexaSurface* surface = dynamic_cast<const ZvGexaSurface*>(object);
  if (surface == nullptr || surface->GetTypeString(text) != ZV_OK) return "?";
  return std::string(text.begin(), text.end());
}

// The approximation blocks of a version-700 subtype: the full form over the unit square, and the
// range form.
const char kFull[] =
    "full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0 0 1 0.5 0 0 1 "
    "0.5 0 0";
const char kNone[] = "none F 0 F 1 F 0 F 1 open open none none 1 0.5 0 0 1 0.5 0 0";

std::string Spline(const std::string& subtype) {
  return "spline-surface $-1 -1 $-1 forward { " + subtype + " } I I I I #";
}

}  // namespace

// Every subtype row of the record fixtures: the surface made (its type text) or the code. At 400
// every stored approximation is taken; at 700 only a "full" one. The exact forms of these rows
// fail where the fixtures' values give no surface: a pipe around a straight, a vertex blend whose
// first circle is a straight (no plane through it, 2161), and at 400 a swept taper drafted along
// its base's normal (no axis to tilt about, 2161).
TEST(ZvGexaSatSplines, EverySubtypeRow) {
  struct File {
    const char* name;
    const char* rows[23];
  } files[] = {
      {"all_subtypes_400.sat",
       {"NURBS surface", "NURBS surface", "surface of revolution", "offset inverted plane",
        "NURBS surface", "tabulated cylinder", "NURBS surface", "1001", "NURBS surface", "1001",
        "NURBS surface", "1001", "1001", "1001", "1001", "2161", "1001", "1001", "1001", "2161",
        "1001", "NURBS surface", "inverted NURBS surface"}},
      {"all_subtypes_700.sat",
       {"1001", "NURBS surface", "surface of revolution", "NURBS surface", "NURBS surface",
        "NURBS surface", "NURBS surface", "1001", "NURBS surface", "1001", "NURBS surface",
        "NURBS surface", "1001", "1001", "NURBS surface", "2161", "1001", "1001", "1001",
        "NURBS surface", "NURBS surface", "NURBS surface", "1001"}},
  };
  for (const File& file : files) {
    ProcessorFixture f(ReadTestFile(std::string("sat/records/surfaces/") + file.name));
    ASSERT_EQ(f.readResult, ZV_OK);
    for (int i = 0; i < 23; ++i) {
      SCOPED_TRACE(std::string(file.name) + " record " + std::to_string(i));
      ZvStdAutoPtr<ZvGexaObject> object;
      const ZvResultCode rc = f.processor->Process(i, object);
      EXPECT_EQ(Outcome(rc, object.get()), file.rows[i]);
    }
    // The subtypes that no conversion knows say so.
    for (const char* word : {"tubesur", "offsetvbsur", "tapersur", "edgetapersur"}) {
      const std::string line = std::string("5 Do not know how to create entity of type ") + word;
      bool logged = false;
      for (const std::string& l : f.logger.lines) logged = logged || l.find(line) != std::string::npos;
      EXPECT_TRUE(logged) << word;
    }
  }
}

namespace {

const char kPlaneSupport[] =
    "blendsupsur plane 0 0 0 0 0 1 1 0 0 forward_v I I I I null_curve nullbs 1 2 3";
const char kStraightSupport[] = "blendsupcur null_surface straight 0 1 0 1 0 0 I I nullbs 1 2 3";
const char kParameterOnlySupport[] =
    "blendsupzro null_surface null_curve nubs 1 open 2 0 1 1 1 0 0 1 1 1 2 3";

// A rolling-ball blend at 700 over the given supports and radius text (the radius word, its
// radii and cross section), with the given approximation block.
std::string RollingBall(const std::string& left, const std::string& right,
                        const std::string& radii, const char* approximation = kNone) {
  return Spline("rbblnsur " + left + " " + right + " straight 0 0 0 1 0 0 I I 1 2 " + radii +
                " F 0 F 1 F 0 F 1 0 0.25 0 0 " + approximation);
}

}  // namespace

// The parts of an edge blend: supports, radius laws by kind, cross sections by word.
TEST(ZvGexaSatBlends, RollingBallParts) {
  struct Row {
    const char* name;
    const char* radii;
    int leftKind, rightKind;  // -1: no law
    int section;              // -1: no cross section
    bool chamferRadius;
  } rows[] = {
      {"no radius", "no_radius", -1, -1, -1, false},
      {"one radius, circular", "one_radius fixed_width uncalibrated 0 1 5 circular",
       kZvGexaBlendRadiusConstant, -1, 0, false},
      {"single functional radius, thumb weights",
       "single_radius functional calibrated 0 1 nubs 1 open 2 0 1 1 1 5 0 6 0 thumbweights 0.5 "
       "0.25",
       kZvGexaBlendRadiusNurbs, -1, 1, false},
      {"two radii, chamfer without radius",
       "two_radii two_ends calibrated 0 1 2 3 fixed_width uncalibrated 0 1 5 rnd_chamfer no_radius",
       kZvGexaBlendRadiusTwoRadii, kZvGexaBlendRadiusConstant, 2, false},
      {"rounded chamfer with its radius",
       "one_radius fixed_width uncalibrated 0 1 5 rounded_chamfer radius fixed_width uncalibrated "
       "0 1 1",
       kZvGexaBlendRadiusConstant, -1, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Converted c(OneRecordFile(700, RollingBall(kPlaneSupport, kStraightSupport, row.radii)), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaBlendSurface* blend = c.As<ZvGexaBlendSurface>();
    ASSERT_NE(blend, nullptr);
    EXPECT_NE(blend->GetOrigSurface(), nullptr);
    EXPECT_EQ(blend->GetLeftSupport()->GetType(), kZvGexaBlendSupportSurface);
    // The straight support is infinite until the blend bounds it.
    EXPECT_EQ(blend->GetRightSupport()->GetType(), kZvGexaBlendSupportCurve);
    EXPECT_EQ(blend->GetLeftOffset(), 1);
    EXPECT_EQ(blend->GetRightOffset(), 2);
    EXPECT_EQ(blend->GetFitTolerance(), 0.25);
    const ZvGexaBlendRadiusBase* left = blend->GetLeftRadius();
    const ZvGexaBlendRadiusBase* right = blend->GetRightRadius();
    EXPECT_EQ(left ? static_cast<int>(left->GetType()) : -1, row.leftKind);
    EXPECT_EQ(right ? static_cast<int>(right->GetType()) : -1, row.rightKind);
    const ZvGexaBlendCrossSection* section = blend->GetCrossSection();
    EXPECT_EQ(section ? static_cast<int>(section->GetType()) : -1, row.section);
    if (section) {
      EXPECT_EQ(section->GetChamferRadius() != nullptr, row.chamferRadius);
    }
  }
}

TEST(ZvGexaSatBlends, RefusedBlendsAndTheApproximation) {
  const std::string circular = "one_radius fixed_width uncalibrated 0 1 5 circular";
  struct Row {
    const char* name;
    std::string record;
    const char* outcome;
  } rows[] = {
      {"full approximation", RollingBall(kPlaneSupport, kStraightSupport, circular, kFull),
       "NURBS surface"},
      {"support with only a parameter curve",
       RollingBall(kParameterOnlySupport, kStraightSupport, circular), "1001"},
      {"elliptical radius",
       RollingBall(kPlaneSupport, kStraightSupport,
                   "one_radius elliptical calibrated 0 1 1 2 3 4 5 6 left circular"),
       "1001"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessorFixture f(OneRecordFile(700, row.record));
    if (f.readResult != ZV_OK) {
      EXPECT_STREQ(row.outcome, "1001");  // refused already by the reader
      continue;
    }
    ZvStdAutoPtr<ZvGexaObject> object;
    const ZvResultCode rc = f.processor->Process(0, object);
    EXPECT_EQ(Outcome(rc, object.get()), row.outcome);
  }
}

// A vertex blend of three "cylinder" circles has three sides; a "torus" circle fails it.
TEST(ZvGexaSatBlends, VertexBlendCircles) {
  const std::string cylinder =
      " circle cross 1 2 3 smooth non_smooth 4 ellipse 0 0 0 0 0 1 1 0 0 1 I I cylinder 0 1 "
      "forward";
  const std::string torus =
      " circle cross 1 2 3 smooth non_smooth 4 ellipse 0 0 0 0 0 1 1 0 0 1 I I torus 1 2 3 0 1 "
      "forward";
  for (const std::string& boundaries : {cylinder + cylinder + cylinder, cylinder + torus}) {
    const int count = boundaries == cylinder + torus ? 2 : 3;
    Converted c(OneRecordFile(700, Spline("vertexblendsur " + std::to_string(count) + boundaries +
                                          " 7 8")),
                0);
    if (count == 3) {
      ASSERT_EQ(c.code, ZV_OK);
      ASSERT_NE(c.As<ZvGexaNSidedSurface>(), nullptr);
      EXPECT_EQ(c.As<ZvGexaNSidedSurface>()->GetNumberSides(), 3u);
    } else {
      EXPECT_EQ(c.code, ZV_FAIL);
    }
  }
}

// The curves, crossings and laws of a net surface at 700, before its approximation.
const char kNet[] =
    "netsur 2 0 straight 0 0 0 1 0 0 I I 1 null_curve 3 0 straight 0 0 0 1 0 0 I I 1 straight 0 0 "
    "0 1 0 0 I I 2 straight 0 0 0 1 0 0 I I 0 1 1 2 2 3 3 4 4 5 5 6 @5 x+y*2 1 @4 NONE @5 x+y*2 1 "
    "@4 NONE @5 x+y*2 1 @4 NONE @5 x+y*2 1 @4 NONE ";

// Offset surfaces at 700 without a full approximation are built exactly; the v-reversed word
// refuses them.
TEST(ZvGexaSatSplines, OffsetAndNetSurfaces) {
  const std::string base = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
  struct Row {
    const char* name;
    std::string record;
    const char* outcome;
  } rows[] = {
      {"offset", Spline("offsur " + base + " 2 forward forward " + kNone), "offset plane"},
      {"offset, u reversed", Spline("offsur " + base + " 2 reversed forward " + kNone),
       "offset inverted plane"},
      {"offset, v reversed", Spline("offsur " + base + " 2 forward reversed " + kNone), "1001"},
      {"offset of a null surface",
       Spline(std::string("offsur null_surface 2 forward forward ") + kNone), "1001"},
      {"net, full", Spline(std::string(kNet) + kFull), "NURBS surface"},
      {"net, none", Spline(std::string(kNet) + kNone), "1001"},
      {"unknown word", Spline("zz_surface 1 2 3"), "1001"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessorFixture f(OneRecordFile(700, row.record));
    ASSERT_EQ(f.readResult, ZV_OK);
    ZvStdAutoPtr<ZvGexaObject> object;
    const ZvResultCode rc = f.processor->Process(0, object);
    EXPECT_EQ(Outcome(rc, object.get()), row.outcome);
  }
}

namespace {

// A version-400 spl_sur over the given block text (the block without its fit tolerance and
// discontinuities).
std::string StoredSpline(const std::string& block) {
  return "spline-surface $-1 forward { spl_sur " + block + " 0 1 0.5 0 0 1 0.5 0 0 } I I I I #";
}

}  // namespace

// Stored B-spline blocks: knots expanded by their multiplicities plus one copy at each end,
// weights as stored, periodic closure wrapped.
TEST(ZvGexaSatSplines, StoredBlocks) {
  {
    Converted c(OneRecordFile(400, StoredSpline("nubs 3 1 open open none none 2 2 0 3 1 3 0 1 1 1 "
                                                "0 0 0 1 0 0 2 0 0 3 0 0 "
                                                "0 1 0 1 1 0 2 1 0 3 1 0")),
                0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaSURFACE* nurbs = c.As<ZvGexaSURFACE>();
    ASSERT_NE(nurbs, nullptr);
    int32_t r = 0, t = 0;
    double* U = nullptr;
    double* V = nullptr;
    ASSERT_EQ(U_surknt(nurbs->GetSurface(), &r, &t, &U, &V), 0);
    ASSERT_EQ(r, 7);
    for (int i = 0; i <= r; ++i) EXPECT_EQ(U[i], i < 4 ? 0.0 : 1.0) << i;
    point p;
    ASSERT_EQ(nurbs->Evaluate(1, 1, p), ZV_OK);
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
  }
  {
    Converted c(OneRecordFile(400, StoredSpline("nurbs 1 1 both open open none none 2 2 0 1 1 1 0 1 1 "
                                                "1 0 0 0 2 1 0 0 4 0 1 0 2 1 1 0 4")),
                0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaSURFACE* nurbs = c.As<ZvGexaSURFACE>();
    ASSERT_NE(nurbs, nullptr) << Outcome(c.code, c.object.get());
    cpoint** P = nullptr;
    double* U = nullptr;
    double* V = nullptr;
    ASSERT_EQ(U_surpwu(nurbs->GetSurface(), &P, &U, &V), 0);
    EXPECT_EQ(P[0][0].w, 2.0);
    EXPECT_EQ(P[1][0].w, 4.0);
  }
  {
    Converted c(OneRecordFile(400, StoredSpline("nubs 1 1 periodic open none none 3 2 0 1 1 1 2 1 "
                                                "0 1 1 1 0 0 0 1 0 0 0 0 0 0 1 0 1 1 0 0 1 0")),
                0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaPeriodicSurface* periodic = c.As<ZvGexaPeriodicSurface>();
    ASSERT_NE(periodic, nullptr);
  }
  {
    // Weight 0 is refused by the NURBS library's check; nothing is made.
    Converted c(OneRecordFile(400, StoredSpline("nurbs 1 1 both open open none none 2 2 0 1 1 1 0 1 1 "
                                                "1 0 0 0 0 1 0 0 1 0 1 0 1 1 1 0 1")),
                0);
    EXPECT_NE(c.code, ZV_OK);
    EXPECT_EQ(c.object.get(), nullptr);
  }
}
