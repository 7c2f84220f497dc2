// The exact constructions of the spline surface subtypes (revolved, sum, swept, pipe, ortho and
// swept taper surfaces) and the vertex blend of circle boundaries: one hand-written fixture per
// row, each surface sampled against the shape its record describes; and the hostile forms of
// these records, which end in a code and a log line.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ZvGexaNSidedSurface.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOrthoSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaSweptSurface.h"
#include "ZvGexaTabulatedCylinder.h"
#include "ZvSatGexaRecordTestSupport.h"

using namespace satgexatest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixture of tests/data/satgexa as text.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// The largest distance between the surface's points and the shape's over an n x n grid of the
// rectangle [u0, u1] x [v0, v1].
double LargestDeviation(const ZvGexaSurface& surface, double u0, double u1, double v0, double v1,
                        const std::function<point(double, double)>& shape, int n = 10) {
  double largest = 0.0;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const double u = u0 + (u1 - u0) * i / n;
      const double v = v0 + (v1 - v0) * j / n;
      point p;
      EXPECT_EQ(surface.Evaluate(u, v, p), ZV_OK) << u << " " << v;
      const point q = shape(u, v);
      largest = std::max(largest, Length(p.x - q.x, p.y - q.y, p.z - q.z));
    }
  }
  return largest;
}

// The largest value of `measure` over the points of the surface's whole NURBS form, sampled on
// an n x n grid of its knot box.
double LargestOnNurbsForm(const ZvGexaSurface& gexa, double tolerance,
                          const std::function<double(const point&)>& measure, int n = 12) {
  ZvGexaStack stack;
  surface* record = nullptr;
  EXPECT_EQ(gexa.MakeNurbs(stack(), tolerance, record), ZV_OK);
  if (record == nullptr) return INFINITY;
  const ZvGexaSURFACE nurbs(record, stack());
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(nurbs.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  double largest = 0.0;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      point p;
      EXPECT_EQ(nurbs.Evaluate(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n, p), ZV_OK);
      largest = std::max(largest, measure(p));
    }
  }
  return largest;
}

void ExpectRange(const ZvGexaSurface& surface, double u0, double u1, double v0, double v1) {
  double a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(surface.GetParameterRange(a, b, c, d), ZV_OK);
  EXPECT_NEAR(a, u0, 1e-12);
  EXPECT_NEAR(b, u1, 1e-12);
  EXPECT_NEAR(c, v0, 1e-12);
  EXPECT_NEAR(d, v1, 1e-12);
}

}  // namespace

// A half circle of radius 1 about (3, 0, 0) in the xz plane turned a quarter about z: at 400 the
// ranges are the subtype's own, at 700 those of the approximation in its range and summary
// forms. Every form lies on the torus (3, 1).
TEST(ZvGexaSatSubtypes, RevolvedProfile) {
  struct Row {
    const char* file;
    int record;
  } rows[] = {{"rotsur-400.sat", 0}, {"rotsur-700.sat", 0}, {"rotsur-700.sat", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " #" + std::to_string(row.record));
    Converted c(Fixture(row.file), row.record);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaSurfaceOfRevolution* surface = c.As<ZvGexaSurfaceOfRevolution>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetAxisDirection().z, 1.0);
    ExpectRange(*surface, 0, kPi, 0, kPi / 2);
    EXPECT_LT(LargestDeviation(*surface, 0, kPi, 0, kPi / 2,
                               [](double u, double v) {
                                 const double r = 3 + std::cos(u);
                                 return ZvMakePoint(r * std::cos(v), r * std::sin(v),
                                                    -std::sin(u));
                               }),
              1e-9);
  }
}

// At 400 a straight second curve extrudes the first one without bounds; at 700 two parabolas
// (approximation in range form) give their sum.
TEST(ZvGexaSatSubtypes, SumOfTwoCurves) {
  {
    Converted c(Fixture("sumsur-400.sat"), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaTabulatedCylinder* extrusion = c.As<ZvGexaTabulatedCylinder>();
    ASSERT_NE(extrusion, nullptr);
    EXPECT_TRUE(extrusion->IsInfinite());
    EXPECT_EQ(extrusion->GetDirection().z, 2.0);
    EXPECT_LT(LargestDeviation(*extrusion, 0, 1, -1, 1,
                               [](double u, double v) {
                                 return ZvMakePoint(std::cos(kPi * u), std::sin(kPi * u), 2 * v);
                               }),
              1e-9);
  }
  {
    Converted c(Fixture("sumsur-700.sat"), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaSURFACE* sum = c.As<ZvGexaSURFACE>();
    ASSERT_NE(sum, nullptr);
    ExpectRange(*sum, 0, 1, 0, 1);
    EXPECT_LT(LargestDeviation(*sum, 0, 1, 0, 1,
                               [](double u, double v) {
                                 return ZvMakePoint(2 * u, 2 * u * (1 - u) + 2 * v * (1 - v),
                                                    2 * v);
                               }),
              1e-12);
  }
}

// A unit circle swept along z from 0 to 2 is the inverted swept surface, whose NURBS form lies
// on the cylinder; "angled" orientation words refuse the exact form.
TEST(ZvGexaSatSubtypes, SweptProfile) {
  const std::string text = Fixture("sweepsur-700.sat");
  Converted c(text, 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaInvertedSurface* inverted = c.As<ZvGexaInvertedSurface>();
  ASSERT_NE(inverted, nullptr);
  const ZvGexaSweptSurface* swept =
      dynamic_cast<const ZvGexaSweptSurface*>(inverted->GetBaseSurface());
  ASSERT_NE(swept, nullptr);
  ExpectRange(*swept, 0, 2 * kPi, 0, 2);
  const double tolerance = 1e-5;
  EXPECT_LT(LargestOnNurbsForm(*inverted, tolerance,
                               [](const point& p) {
                                 const double off = std::fabs(std::hypot(p.x, p.y) - 1);
                                 return p.z < -1e-9 || p.z > 2 + 1e-9 ? INFINITY : off;
                               }),
            100 * tolerance);
  Converted angled(text, 1);
  EXPECT_EQ(angled.code, ZV_FAIL);
}

// Radius 2 about the spine from (0, 0, 0) to (0, 0, 4); radius -2 is the inverted pipe.
TEST(ZvGexaSatSubtypes, PipeAroundItsSpine) {
  const std::string text = Fixture("pipesur-700.sat");
  Converted c(text, 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaPipeSurface* pipe = c.As<ZvGexaPipeSurface>();
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(pipe->GetRadius(), 2.0);
  ExpectRange(*pipe, 0, 4, 0, 2 * kPi);
  const double tolerance = 1e-6;
  EXPECT_LT(LargestOnNurbsForm(*pipe, tolerance,
                               [](const point& p) { return std::fabs(std::hypot(p.x, p.y) - 2); }),
            100 * tolerance);
  Converted negative(text, 1);
  ASSERT_EQ(negative.code, ZV_OK);
  const ZvGexaInvertedSurface* inverted = negative.As<ZvGexaInvertedSurface>();
  ASSERT_NE(inverted, nullptr);
  const ZvGexaPipeSurface* base = dynamic_cast<const ZvGexaPipeSurface*>(inverted->GetBaseSurface());
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetRadius(), 2.0);
}

// The x axis on the plane z = 0 with scale 2: unbounded along the plane's normal.
TEST(ZvGexaSatSubtypes, OrthoOverACurveOnItsBase) {
  Converted c(Fixture("orthosur-700.sat"), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaOrthoSurface* ortho = c.As<ZvGexaOrthoSurface>();
  ASSERT_NE(ortho, nullptr);
  EXPECT_EQ(ortho->GetScale(), 2.0);
  EXPECT_TRUE(ortho->IsInfinite());
  ASSERT_NE(ortho->GetUVCurve(), nullptr);
  EXPECT_LT(LargestDeviation(*ortho, 0, 1, -1, 1,
                             [](double u, double v) { return ZvMakePoint(u, 0, 2 * v); }),
            1e-9);
}

// The x axis on the wall y = 0 (normal -y), drafted along z and tapered by 30 degrees: the
// extrusion direction turns about x to (0, sin 30, cos 30), and the extrusion is unbounded and
// marked as not parameterised.
TEST(ZvGexaSatSubtypes, SweptTaperTiltsTheDraft) {
  Converted c(Fixture("swepttapersur-700.sat"), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaIgnoreParameterizationSurface* wrapper =
      c.As<ZvGexaIgnoreParameterizationSurface>();
  ASSERT_NE(wrapper, nullptr);
  const ZvGexaTabulatedCylinder* extrusion =
      dynamic_cast<const ZvGexaTabulatedCylinder*>(wrapper->GetBaseSurface());
  ASSERT_NE(extrusion, nullptr);
  EXPECT_TRUE(extrusion->IsInfinite());
  const point d = extrusion->GetDirection();
  EXPECT_NEAR(d.x, 0.0, 1e-12);
  EXPECT_NEAR(d.y, 0.5, 1e-12);
  EXPECT_NEAR(d.z, std::sqrt(3.0) / 2, 1e-12);
  EXPECT_LT(LargestDeviation(*extrusion, 0, 1, -1, 1,
                             [](double u, double v) {
                               return ZvMakePoint(u, 0.5 * v, std::sqrt(3.0) / 2 * v);
                             }),
            1e-9);
}

// Three quarter circles of the unit sphere, the last one used reversed: three sides, each the
// arc, the straight (0, 0, 0) to (1, 0, 0) and the arc extruded along its plane's normal from
// -1 to 1.
TEST(ZvGexaSatSubtypes, VertexBlendOfThreeCylinderCircles) {
  Converted c(Fixture("vertexblend-700.sat"), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaNSidedSurface* blend = c.As<ZvGexaNSidedSurface>();
  ASSERT_NE(blend, nullptr);
  ASSERT_EQ(blend->GetNumberSides(), 3u);
  const point ends[3][2] = {{ZvMakePoint(1, 0, 0), ZvMakePoint(0, 1, 0)},
                            {ZvMakePoint(0, 1, 0), ZvMakePoint(0, 0, 1)},
                            {ZvMakePoint(1, 0, 0), ZvMakePoint(0, 0, 1)}};
  const point normals[3] = {ZvMakeVector(0, 0, 1), ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0)};
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("side " + std::to_string(i));
    point s, e;
    ASSERT_EQ(blend->GetCurve(i)->GetEndPoints(s, e), ZV_OK);
    EXPECT_LT(Length(s.x - ends[i][0].x, s.y - ends[i][0].y, s.z - ends[i][0].z), 1e-9);
    EXPECT_LT(Length(e.x - ends[i][1].x, e.y - ends[i][1].y, e.z - ends[i][1].z), 1e-9);
    const ZvGexaStraight* uv = dynamic_cast<const ZvGexaStraight*>(blend->GetUVCurve(i));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->GetEnd().x, 1.0);
    const ZvGexaTabulatedCylinder* side =
        dynamic_cast<const ZvGexaTabulatedCylinder*>(blend->GetSurface(i));
    ASSERT_NE(side, nullptr);
    const point d = side->GetDirection();
    const point& n = normals[i];
    EXPECT_NEAR(std::fabs(d.x * n.x + d.y * n.y + d.z * n.z), 1.0, 1e-12);
    ExpectRange(*side, 0, 1, -1, 1);
    // Every point lies at distance 1 from the line through the origin along the normal, and
    // as far along it as v says.
    double largest = 0.0;
    for (int a = 0; a <= 10; ++a) {
      for (int b = -5; b <= 5; ++b) {
        point p;
        ASSERT_EQ(side->Evaluate(a / 10.0, b / 5.0, p), ZV_OK);
        const double along = p.x * n.x + p.y * n.y + p.z * n.z;
        largest = std::max(largest, std::fabs(std::fabs(along) - std::fabs(b / 5.0)));
        largest = std::max(largest, std::fabs(Length(p.x - along * n.x, p.y - along * n.y,
                                                     p.z - along * n.z) - 1));
      }
    }
    EXPECT_LT(largest, 1e-9);
  }
}

namespace {

const char kAxis[] = "0 0 0 0 0 1";
const char kNone01[] = "none F 0 F 1 F 0 F 1 open open none none 0 0 0 0 0 0";
const char kCircle[] = "ellipse 0 0 0 0 0 1 1 0 0 1 I I";
const char kLine[] = "straight 0 0 0 1 0 0 I I";
const char kPlane[] = "plane 0 0 0 0 -1 0 1 0 0 forward_v I I I I";
const char kUVLine[] = "nubs 1 open 2 0 1 1 1 0 0 1 0";
const char kBoundary[] = "circle cross 1 2 3 smooth non_smooth 4 ";

std::string Spline(const std::string& subtype) {
  return "spline-surface $-1 -1 $-1 forward { " + subtype + " } I I I I #";
}
std::string Rotsur(const std::string& profile, const std::string& axis, const char* block) {
  return Spline("rotsur " + profile + " " + axis + " " + block);
}
std::string Sumsur(const std::string& c1, const std::string& c2) {
  return Spline("sumsur " + c1 + " " + c2 + " 0 0 0 " + kNone01);
}
std::string Taper(const std::string& base, const std::string& curve, const char* pcurve,
                  const char* draft) {
  return Spline("swepttapersur " + base + " " + curve + " " + pcurve + " 0 " + kNone01 + " " +
                draft + " 0.5 0.8660254037844386");
}
std::string Vertex(const std::string& curve, const char* kind) {
  return Spline("vertexblendsur 1 " + std::string(kBoundary) + curve + " " + kind +
                " 0 1 forward 7 8");
}

}  // namespace

// Hostile forms of these records: null and wrong-type curves and surfaces, ranges that are not
// finite, empty knot lists, degenerate axes and directions, and subtypes that refer to
// themselves. Each ends with a code, no object and the guard's log line. (A boundary count above
// the boundaries that follow is met by the reader, which keeps the record as one of an unknown
// type: see below.)
TEST(ZvGexaSatSubtypes, HostileRecordsEndInACode) {
  const std::string spine = "intcurve forward { ref 0 } I I";
  const ZvResultCode kNumerical = 2161;
  struct Row {
    const char* name;
    int version;
    std::string record;
    ZvResultCode code;  // 0: refused by the reader
  } rows[] = {
      {"null profile", 700, Rotsur("null_curve", kAxis, kNone01), ZV_FAIL},
      {"degenerate profile", 700, Rotsur("degenerate_curve 1 2 3 I I", kAxis, kNone01), ZV_FAIL},
      {"axis of no length", 700, Rotsur(kCircle, "0 0 0 0 0 0", kNone01), ZV_FAIL},
      {"unbounded approximation range", 700,
       Rotsur(kCircle, kAxis, "none I F 1 F 0 F 1 open open none none 0 0 0 0 0 0"), ZV_FAIL},
      {"unbounded own range", 400,
       "spline-surface $-1 forward { rotsur ellipse 0 0 0 0 1 0 1 0 0 1 I I 0 0 0 0 0 1 I I F 0 "
       "F 1 0 0 0 0 0 0 } I I I I #",
       ZV_FAIL},
      {"empty summary knots", 700,
       Rotsur(kCircle, kAxis, "summary 0 2 0 1 0.001 open open none none 0 0 0 0 0 0"),
       ZV_ASSERT_FAILURE},
      {"null first sum curve", 700, Sumsur("null_curve", kLine), ZV_FAIL},
      {"null second sum curve", 700, Sumsur(kLine, "null_curve"), ZV_FAIL},
      {"sum along a straight of no length", 700, Sumsur(kLine, "straight 0 0 0 0 0 0 I I"),
       ZV_FAIL},
      {"null sweep path", 700,
       Spline(std::string("sweepsur normal ") + kCircle +
              " null_curve normal 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 0 @8 null_law @8 null_law "
              "@8 null_law " + kNone01),
       ZV_FAIL},
      {"null pipe spine", 700, Spline("pipesur 2 null_curve null_curve F 0 F 1 0 0 0 0 0 0"),
       ZV_FAIL},
      // The spine's subtype refers back to the pipe's own.
      {"pipe spine that names its own subtype", 700,
       Spline("pipesur 2 " + spine + " null_curve F 0 F 1 0 0 0 0 0 0"), 0},
      {"null ortho base", 700,
       Spline(std::string("orthosur null_surface ") + kLine + " " + kUVLine + " 2 " + kNone01 +
              " forward"),
       ZV_FAIL},
      {"ortho without its parameter curve", 700,
       Spline(std::string("orthosur ") + kPlane + " " + kLine + " nullbs 2 " + kNone01 +
              " forward"),
       ZV_FAIL},
      {"null taper curve", 700, Taper(kPlane, "null_curve", kUVLine, "0 0 1"), ZV_FAIL},
      {"taper base without a stored surface", 700,
       Taper("spline forward { spl_sur summary 2 0 1 2 0 1 0.001 open open none none 0 0 0 0 0 "
             "0 } I I I I",
             kLine, kUVLine, "0 0 1"),
       ZV_FAIL},
      // No axis to tilt about: the library's numerical failure.
      {"draft along the base normal", 700, Taper(kPlane, kLine, kUVLine, "0 -1 0"), kNumerical},
      {"null boundary curve", 700, Vertex("null_curve", "cylinder"), ZV_FAIL},
      // No plane through three points of a line.
      {"straight boundary curve", 700, Vertex(kLine, "cylinder"), kNumerical},
      {"torus boundary", 700, Vertex(kCircle, "torus 1 2 3"), ZV_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessorFixture f(SatText(row.version, {row.record}));
    if (f.readResult != ZV_OK) {
      // Refused by the reader already, with its own code.
      EXPECT_EQ(row.code, 0);
      continue;
    }
    ZvStdAutoPtr<ZvGexaObject> object;
    const ZvResultCode rc = f.processor->Process(0, object);
    EXPECT_EQ(rc, row.code);
    EXPECT_EQ(object.get(), nullptr);
    ASSERT_FALSE(f.logger.lines.empty());
    EXPECT_EQ(f.logger.lines.back(), "  Unable to create: " + std::to_string(rc));
  }
}

// A vertex blend whose boundary count runs past its boundaries cannot be read as one; the
// reader keeps it as a record of an unknown type, which makes no object.
TEST(ZvGexaSatSubtypes, BoundaryCountAboveTheBoundaries) {
  ProcessorFixture f(SatText(700, {Spline("vertexblendsur 2 " + std::string(kBoundary) + kCircle +
                                          " cylinder 0 1 forward 7 8")}));
  ASSERT_EQ(f.readResult, ZV_OK);
  ASSERT_NE(f.file.GetEntity(0), nullptr);
  EXPECT_EQ(f.file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
  ZvStdAutoPtr<ZvGexaObject> object;
  EXPECT_EQ(f.processor->Process(0, object), ZV_OK);
  EXPECT_EQ(object.get(), nullptr);
}
