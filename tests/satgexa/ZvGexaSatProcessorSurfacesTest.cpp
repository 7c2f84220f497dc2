// The SAT processor's analytic surfaces: planes, spheres, tori, cones and cylinders sampled
// against the analytic surface they stand for, with the sense of their normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaNurbs.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaStack.h"
#include "ZvSatGexaRecordTestSupport.h"
#include "ZvSatGexaVolumeSupport.h"

using namespace satgexatest;

namespace {

// One surface record of a version-700 file, converted.
struct Surface : Converted {
  explicit Surface(const std::string& record) : Converted(OneRecordFile(700, record), 0) {}
  const ZvGexaSurface* Get() const { return As<ZvGexaSurface>(); }
};

// The distance of a point from the analytic surface (0 on it) and the sign the normal must have
// against the outward direction there (+1 outward, -1 inward).
struct Analytic {
  std::function<double(const point&)> distance;
  std::function<point(const point&)> outward;
};

// 100 samples over a 10 x 10 grid inside the surface's range (or the box given when the surface
// is unbounded in a direction): each within 1e-9 of the analytic surface, the normal along the
// outward direction with the expected sign.
void ExpectSamples(const ZvGexaSurface* surface, const Analytic& analytic, double sense,
                   double u0, double u1, double v0, double v1) {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(surface->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  // A direction whose parameter runs the other way reports its range end for end.
  if (umin != umax && std::isfinite(umin) && std::isfinite(umax)) {
    u0 = std::min(umin, umax);
    u1 = std::max(umin, umax);
  }
  if (vmin != vmax && std::isfinite(vmin) && std::isfinite(vmax)) {
    v0 = std::min(vmin, vmax);
    v1 = std::max(vmin, vmax);
  }
  // Without normals (a swapped wrapper over an inverted one gives none) only the points count.
  const bool normals = surface->CanEvaluateUnitNormal();
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const double u = u0 + (u1 - u0) * (i + 0.5) / 10;
      const double v = v0 + (v1 - v0) * (j + 0.5) / 10;
      point p, n;
      if (!normals) {
        ASSERT_EQ(surface->Evaluate(u, v, p), ZV_OK);
        EXPECT_LT(std::fabs(analytic.distance(p)), 1e-9) << u << " " << v;
        continue;
      }
      ASSERT_EQ(surface->EvaluateUnitNormal(u, v, p, n), ZV_OK);
      EXPECT_LT(std::fabs(analytic.distance(p)), 1e-9) << u << " " << v;
      const point out = analytic.outward(p);
      EXPECT_NEAR(n.x * out.x + n.y * out.y + n.z * out.z, sense, 1e-9) << u << " " << v;
    }
  }
}

point Unit(double x, double y, double z) {
  const double l = std::sqrt(x * x + y * y + z * z);
  return point{x / l, y / l, z / l};
}

Analytic Sphere(double r) {
  return {[r](const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - r; },
          [](const point& p) { return Unit(p.x, p.y, p.z); }};
}

// A torus about the z axis through the origin whose tube's centre circle has the signed radius
// a (negative: the centre of the tube through a point lies on the other side of the axis); the
// outward direction leaves that centre.
Analytic Torus(double a, double b) {
  return {[a, b](const point& p) {
            const double rho = std::sqrt(p.x * p.x + p.y * p.y);
            return std::sqrt((rho - a) * (rho - a) + p.z * p.z) - b;
          },
          [a](const point& p) {
            const double rho = std::sqrt(p.x * p.x + p.y * p.y);
            return Unit(p.x - a * p.x / rho, p.y - a * p.y / rho, p.z);
          }};
}

// A cone about the z axis whose radius is r0 + z·slope; outward leaves the axis.
Analytic Cone(double r0, double slope) {
  return {[r0, slope](const point& p) {
            const double rho = std::sqrt(p.x * p.x + p.y * p.y);
            return (rho - (r0 + p.z * slope)) / std::sqrt(1 + slope * slope);
          },
          [slope](const point& p) {
            const double rho = std::sqrt(p.x * p.x + p.y * p.y);
            return Unit(p.x / rho, p.y / rho, -slope);
          }};
}

}  // namespace

// Whole tori as SAT writes them (a face without loops), the lemon and the apple among them: the
// NURBS form of each face encloses the closed-form volume, positive when the normals point out.
// The normal leaves the tube's centre circle when the minor radius is positive, whatever the
// sign of the major radius; a reversed face turns it around.
TEST(ZvGexaSatSurfaces, WholeToriEncloseTheirVolumes) {
  const struct {
    const char* name;
    double major, minor;
    bool reversed;
    double volume;  // signed: negative for a face whose normals point in
  } rows[] = {
      {"torus", 5, 2, false, TurnedDiscVolume(5, 2)},
      {"torus facing in", 5, -2, false, -TurnedDiscVolume(5, 2)},
      {"reversed torus", 5, 2, true, -TurnedDiscVolume(5, 2)},
      {"torus of negative major radius", -5, 2, false, TurnedDiscVolume(5, 2)},
      {"torus of two negative radii", -5, -2, false, -TurnedDiscVolume(5, 2)},
      {"apple", 1, 2, false, TurnedDiscVolume(1, 2)},
      {"apple facing in", 1, -2, false, -TurnedDiscVolume(1, 2)},
      {"lemon", -1, 2, false, TurnedDiscVolume(-1, 2)},
      {"lemon facing in", -1, -2, false, -TurnedDiscVolume(-1, 2)},
      {"reversed lemon", -1, 2, true, -TurnedDiscVolume(-1, 2)},
      {"flat lemon", -1.9, 2, false, TurnedDiscVolume(-1.9, 2)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    char torus[160];
    std::snprintf(torus, sizeof torus,
                  "torus-surface $-1 -1 $-1 1 2 3 0 0 1 %.17g %.17g 1 0 0 forward_v I I I I #",
                  row.major, row.minor);
    const std::string text = SatText(
        700, {"body $-1 -1 $-1 $1 $-1 $-1 #", "lump $-1 -1 $-1 $-1 $2 $0 #",
              "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #",
              std::string("face $-1 -1 $-1 $-1 $-1 $2 $-1 $4 ") +
                  (row.reversed ? "reversed" : "forward") + " single #",
              torus});
    Converted body(text, 0);
    ASSERT_EQ(body.code, ZV_OK);
    const ZvGexaBrep* brep = body.As<ZvGexaBrep>();
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(brep->GetComponents().GetNumberFaces(), 1u);
    const double volume = EnclosedVolume(brep->GetComponents().GetFace(0)->p_surface);
    // Moving the torus off the origin changes no enclosed volume.
    EXPECT_NEAR(volume, row.volume, 1e-9 * std::fabs(row.volume)) << volume;
  }
}

TEST(ZvGexaSatSurfaces, PlaneParameterisation) {
  Surface plain("plane-surface $-1 -1 $-1 1 2 3 0 0 1 2 0 0 forward_v I I I I #");
  ASSERT_EQ(plain.code, ZV_OK);
  point p;
  ASSERT_EQ(plain.Get()->Evaluate(1, 1, p), ZV_OK);
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, 4, 1e-12);
  EXPECT_NEAR(p.z, 3, 1e-12);

  // reverse_v turns the v direction and nothing else: the normal stays the record's.
  Surface reversed("plane-surface $-1 -1 $-1 1 2 3 0 0 1 2 0 0 reverse_v I I I I #");
  ASSERT_EQ(reversed.code, ZV_OK);
  for (double v : {-1.5, 0.25, 2.0}) {
    point a, b, na, nb;
    ASSERT_EQ(reversed.Get()->EvaluateUnitNormal(0.5, v, a, na), ZV_OK);
    ASSERT_EQ(plain.Get()->EvaluateUnitNormal(0.5, -v, b, nb), ZV_OK);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(na.z, 1, 1e-12);
    EXPECT_NEAR(nb.z, 1, 1e-12);
  }

  for (const char* sense : {"forward_v", "reverse_v"}) {
    Surface unscaled(std::string("plane-surface $-1 -1 $-1 1 2 3 0 0 1 0 0 0 ") + sense +
                     " I I I I #");
    ASSERT_EQ(unscaled.code, ZV_OK);
    EXPECT_NE(dynamic_cast<const ZvGexaIgnoreParameterizationSurface*>(unscaled.Get()), nullptr);
  }
}

TEST(ZvGexaSatSurfaces, SpheresOfBothSigns) {
  for (double r : {3.0, -3.0}) {
    SCOPED_TRACE(r);
    Surface s("sphere-surface $-1 -1 $-1 0 0 0 " + std::to_string(r) +
              " 1 0 0 0 0 1 forward_v I I I I #");
    ASSERT_EQ(s.code, ZV_OK);
    ExpectSamples(s.Get(), Sphere(3), r > 0 ? 1.0 : -1.0, 0.1, 6.0, -1.4, 1.4);
  }
}

TEST(ZvGexaSatSurfaces, TorusAndDegenerateTorus) {
  // The normal leaves the tube's centre circle when the minor radius is positive, whatever the
  // sign of the major radius. A negative major radius puts the centre circle's point on the
  // other side of the axis: the sheet near the axis, the lemon, when the torus intersects itself.
  struct Row {
    double major, minor;
    double sense;
  } rows[] = {{10, 2, 1},  {1, 2, 1},   {-1, 2, 1},   {-10, 2, 1},
              {10, -2, -1}, {1, -2, -1}, {-1, -2, -1}, {-10, -2, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.major) + " " + std::to_string(row.minor));
    Surface s("torus-surface $-1 -1 $-1 0 0 0 0 0 1 " + std::to_string(row.major) + " " +
              std::to_string(row.minor) + " 1 0 0 forward_v I I I I #");
    ASSERT_EQ(s.code, ZV_OK);
    const double b = std::fabs(row.minor);
    const double a = std::fabs(row.major) < b ? row.major : std::fabs(row.major);
    ExpectSamples(s.Get(), Torus(a, b), row.sense, 0.1, 6, 0.1, 6);
    EXPECT_NE(dynamic_cast<const ZvGexaSwappedSurface*>(s.Get()), nullptr);
  }
  Surface flat("torus-surface $-1 -1 $-1 0 0 0 0 0 1 10 0 1 0 0 forward_v I I I I #");
  EXPECT_EQ(flat.code, ZV_FAIL);
}

// SAT's point of a torus at each (u, v) is the centre + R e(u) + r (cos v e(u) + sin v n), linear
// in both signed radii: a torus of a negative radius (a lemon, a torus whose normal points at the
// tube's centre circle) keeps the parameterisation that tori of positive radii have, so that
// parameter-space curves on it land where the file puts them.
TEST(ZvGexaSatSurfaces, SignedRadiiKeepTheParameterisation) {
  const auto make = [](double major, double minor) {
    return std::make_unique<Surface>("torus-surface $-1 -1 $-1 1 2 3 0.6 0 0.8 " +
                                     std::to_string(major) + " " + std::to_string(minor) +
                                     " 0 1 0 forward_v I I I I #");
  };
  // Three tori of positive radii give the centre, e(u) and the tube's direction at each (u, v).
  const auto a = make(5, 2), b = make(3, 2), c = make(5, 3);
  ASSERT_EQ(a->code, ZV_OK);
  ASSERT_EQ(b->code, ZV_OK);
  ASSERT_EQ(c->code, ZV_OK);
  const struct {
    double major, minor;
  } rows[] = {{-1, 2},  {-1.9, 2}, {-10, 2}, {5, -2},   {10, -5},
              {1, -2},  {-1, -2},  {-10, -2}, {-1.9, -2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.major) + " " + std::to_string(row.minor));
    const auto torus = make(row.major, row.minor);
    ASSERT_EQ(torus->code, ZV_OK);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(torus->Get()->GetParameterRange(u0, u1, v0, v1), ZV_OK);
    for (int i = 1; i < 6; ++i)
      for (int j = 1; j < 6; ++j) {
        const double u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
        point pa, pb, pc, p;
        ASSERT_EQ(a->Get()->Evaluate(u, v, pa), ZV_OK);
        ASSERT_EQ(b->Get()->Evaluate(u, v, pb), ZV_OK);
        ASSERT_EQ(c->Get()->Evaluate(u, v, pc), ZV_OK);
        ASSERT_EQ(torus->Get()->Evaluate(u, v, p), ZV_OK);
        // pa + (R - 5) e + (r - 2) w, with e = (pa - pb) / 2 and w = pc - pa.
        const double k = (row.major - 5) / 2, m = row.minor - 2;
        EXPECT_NEAR(p.x, pa.x + k * (pa.x - pb.x) + m * (pc.x - pa.x), 1e-12) << u << " " << v;
        EXPECT_NEAR(p.y, pa.y + k * (pa.y - pb.y) + m * (pc.y - pa.y), 1e-12) << u << " " << v;
        EXPECT_NEAR(p.z, pa.z + k * (pa.z - pb.z) + m * (pc.z - pa.z), 1e-12) << u << " " << v;
      }
  }
}

TEST(ZvGexaSatSurfaces, CylindersAndCones) {
  struct Row {
    const char* name;
    const char* angle;  // sine, cosine, u scale, sense word
    double slope;
    double sense;
  } rows[] = {
      {"cylinder", "0 1 1 forward", 0, 1},
      // The reversed word turns the parameterisation, not the normal.
      {"reversed cylinder", "0 1 1 reversed", 0, 1},
      {"cylinder, negative cosine", "1e-11 -1 1 forward", 0, -1},
      {"cone", "0.5 0.8660254037844386 1 forward", 0.5 / 0.8660254037844386, 1},
      {"cone, negative cosine", "0.5 -0.8660254037844386 1 forward", -0.5 / 0.8660254037844386,
       -1},
      {"reversed cone", "0.5 0.8660254037844386 1 reversed", 0.5 / 0.8660254037844386, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Surface s(std::string("cone-surface $-1 -1 $-1 0 0 0 0 0 1 2 0 0 1 I I ") + row.angle +
              " I I I I #");
    ASSERT_EQ(s.code, ZV_OK);
    ExpectSamples(s.Get(), Cone(2, row.slope), row.sense, -1, 1, 0.1, 6);
  }
}
