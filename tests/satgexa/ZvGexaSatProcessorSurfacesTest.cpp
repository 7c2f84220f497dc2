// The SAT processor's analytic surfaces: planes, spheres, tori, cones and cylinders sampled
// against the analytic surface they stand for, with the sense of their normals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvSatGexaTestSupport.h"

using namespace satgexatest;

namespace {

std::string OneRecordFile(int version, const std::string& record) {
  return std::to_string(version) +
         " 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
         "1 9.9999999999999995e-07 1e-10\n-0 " +
         record + "\nEnd-of-ACIS-data\n";
}

struct Surface {
  explicit Surface(const std::string& record, int version = 700) : f(OneRecordFile(version, record)) {
    EXPECT_EQ(f.readResult, ZV_OK);
    code = f.processor->Process(0, object);
  }
  const ZvGexaSurface* Get() const { return dynamic_cast<const ZvGexaSurface*>(object.get()); }
  ProcessorFixture f;
  ZvStdAutoPtr<ZvGexaObject> object;
  ZvResultCode code = ZV_FAIL;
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
  if (umin < umax && std::isfinite(umin) && std::isfinite(umax)) { u0 = umin; u1 = umax; }
  if (vmin < vmax && std::isfinite(vmin) && std::isfinite(vmax)) { v0 = vmin; v1 = vmax; }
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

// A torus about the z axis through the origin; the outward direction leaves the tube's core
// circle.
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

TEST(ZvGexaSatSurfaces, PlaneParameterisation) {
  Surface plain("plane-surface $-1 -1 $-1 1 2 3 0 0 1 2 0 0 forward_v I I I I #");
  ASSERT_EQ(plain.code, ZV_OK);
  point p;
  ASSERT_EQ(plain.Get()->Evaluate(1, 1, p), ZV_OK);
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, 4, 1e-12);
  EXPECT_NEAR(p.z, 3, 1e-12);

  Surface reversed("plane-surface $-1 -1 $-1 1 2 3 0 0 1 2 0 0 reverse_v I I I I #");
  ASSERT_EQ(reversed.code, ZV_OK);
  EXPECT_NE(dynamic_cast<const ZvGexaReparameterizedSurface*>(reversed.Get()), nullptr);
  for (double v : {-1.5, 0.25, 2.0}) {
    point a, b;
    ASSERT_EQ(reversed.Get()->Evaluate(0.5, v, a), ZV_OK);
    ASSERT_EQ(plain.Get()->Evaluate(0.5, -v, b), ZV_OK);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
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
  // The torus is swapped over an inversion, which one negative radius undoes; the torus then
  // faces inwards.
  struct Row {
    double major, minor;
    bool inverted;
  } rows[] = {{10, 2, true}, {1, 2, true}, {-10, 2, false}, {-10, -2, true}, {10, -2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.major) + " " + std::to_string(row.minor));
    Surface s("torus-surface $-1 -1 $-1 0 0 0 0 0 1 " + std::to_string(row.major) + " " +
              std::to_string(row.minor) + " 1 0 0 forward_v I I I I #");
    ASSERT_EQ(s.code, ZV_OK);
    ExpectSamples(s.Get(), Torus(std::fabs(row.major), std::fabs(row.minor)),
                  row.inverted ? 1 : -1, 0.1, 6, 0.1, 6);
    const ZvGexaSwappedSurface* swapped = dynamic_cast<const ZvGexaSwappedSurface*>(s.Get());
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(dynamic_cast<const ZvGexaInvertedSurface*>(swapped->GetBaseSurface()) != nullptr,
              row.inverted);
  }
  Surface flat("torus-surface $-1 -1 $-1 0 0 0 0 0 1 10 0 1 0 0 forward_v I I I I #");
  EXPECT_EQ(flat.code, ZV_FAIL);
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
