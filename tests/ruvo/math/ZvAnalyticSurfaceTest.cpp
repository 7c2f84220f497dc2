// Implicit analytic surfaces: each kind in a tilted frame against its Gexa surface and against
// differences of its own values, the closed forms of the edge cases, and which Gexa surfaces
// convert to which kind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "ZvAnalyticSurface.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A frame turned about a skew axis and moved off the origin.
ZvCoordinateSystem TiltedFrame() {
  ZvCoordinateSystem frame;
  const point x = ZvMakeVector(std::cos(0.7), std::sin(0.7) * std::cos(0.4), std::sin(0.4) * 0.8);
  const point y0 = ZvMakeVector(-0.3, 0.9, 0.5);
  // y: y0 made perpendicular to x.
  const double d = x.x * y0.x + x.y * y0.y + x.z * y0.z;
  const double xx = x.x * x.x + x.y * x.y + x.z * x.z;
  const point y = ZvMakeVector(y0.x - x.x * d / xx, y0.y - x.y * d / xx, y0.z - x.z * d / xx);
  EXPECT_EQ(frame.SetSystem(ZvMakePoint(1.5, -2.0, 0.75), x, y), ZV_OK);
  return frame;
}

// Central differences of F along each axis, step h.
void ExpectGradientMatchesDifferences(const ZvAnalyticSurface& s, double x, double y, double z) {
  const double h = 1e-6;
  const double g[3] = {s.dFdx(x, y, z), s.dFdy(x, y, z), s.dFdz(x, y, z)};
  const double fd[3] = {(s.F(x + h, y, z) - s.F(x - h, y, z)) / (2 * h),
                        (s.F(x, y + h, z) - s.F(x, y - h, z)) / (2 * h),
                        (s.F(x, y, z + h) - s.F(x, y, z - h)) / (2 * h)};
  const double scale = std::max({1.0, std::fabs(g[0]), std::fabs(g[1]), std::fabs(g[2])});
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(g[k], fd[k], 1e-6 * scale) << "component " << k << " at " << x << ", " << y
                                           << ", " << z;
}

struct KindCase {
  const char* name;
  std::function<ZvGexaSurface*(const ZvCoordinateSystem&)> make;
  double u0, u1, v0, v1;  // where the Gexa surface is sampled
};

TEST(ZvAnalyticSurfaceTest, EveryKindVanishesOnItsGexaSurfaceAndHasItsExactGradient) {
  const KindCase cases[] = {
      {"plane",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaPlane;
         EXPECT_EQ(s->SetPlane(f), ZV_OK);
         return s;
       },
       -3, 3, -2, 2},
      {"sphere",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaSphere;
         EXPECT_EQ(s->SetSphere(f, 2.5), ZV_OK);
         return s;
       },
       0.1, 6.0, -1.4, 1.4},
      {"elliptic cylinder",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaCylinder;
         EXPECT_EQ(s->SetCylinder(f, 2.0, 1.0, -3.0, 3.0, 1.0), ZV_OK);
         return s;
       },
       0, 350, -3, 3},
      {"circular cone",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaCone;
         EXPECT_EQ(s->SetCone(f, 1.5, 1.5, 0.4, -1.0, 2.0, 1.0), ZV_OK);
         return s;
       },
       0, 350, -1, 2},
      {"torus",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaTorus;
         EXPECT_EQ(s->SetTorus(f, 4.0, 1.0, false), ZV_OK);
         return s;
       },
       0.1, 6.0, 0.1, 6.0},
      {"degenerate torus",
       [](const ZvCoordinateSystem& f) {
         auto* s = new ZvGexaTorus;
         EXPECT_EQ(s->SetDegenerateTorus(f, 1.0, 2.0, false), ZV_OK);
         return s;
       },
       0.1, 6.0, 0.1, 6.0},
  };
  const ZvCoordinateSystem frame = TiltedFrame();
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZvGexaSurface> gexa(c.make(frame));
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(gexa->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    ASSERT_TRUE(CanConvertToZvAnalyticSurface(gexa.get()));
    ZvStdAutoPtr<ZvAnalyticSurface> implicit;
    ASSERT_EQ(Convert(gexa.get(), implicit), ZV_OK);
    ASSERT_NE(implicit.get(), nullptr);
    for (int i = 0; i <= 6; ++i) {
      for (int j = 0; j <= 6; ++j) {
        const double u = c.u0 + (c.u1 - c.u0) * i / 6.0;
        const double v = c.v0 + (c.v1 - c.v0) * j / 6.0;
        point p;
        ASSERT_EQ(gexa->Evaluate(std::clamp(u, umin, umax), std::clamp(v, vmin, vmax), p), ZV_OK);
        EXPECT_NEAR(implicit->F(p.x, p.y, p.z), 0.0, 1e-9) << "u " << u << " v " << v;
        // On the surface and off it.
        ExpectGradientMatchesDifferences(*implicit.get(), p.x, p.y, p.z);
        ExpectGradientMatchesDifferences(*implicit.get(), p.x + 0.3, p.y - 0.2, p.z + 0.1);
      }
    }
  }
}

TEST(ZvAnalyticSurfaceTest, TheClosedFormsOfTheEdgeCases) {
  // An elliptic cylinder with radii 2 (x) and 1 (y): x^2 + 4y^2 - 4.
  const ZvAnalyticCylinder elliptic(2.0, 1.0);
  EXPECT_EQ(elliptic.F(2, 0, 7), 0.0);
  EXPECT_EQ(elliptic.F(0, 1, -3), 0.0);
  EXPECT_EQ(elliptic.F(1, 1, 0), 1.0);
  EXPECT_EQ(elliptic.dFdy(0, 1, 0), 8.0);
  // A circular one: x^2 + y^2 - r^2.
  const ZvAnalyticCylinder circular(3.0, 3.0);
  EXPECT_EQ(circular.F(0, 3, 0), 0.0);
  EXPECT_EQ(circular.F(1, 1, 0), -7.0);
  // A cone whose first radius is 0 is circular (k = 1) with the apex at the origin.
  const ZvAnalyticCone apex(0.0, 5.0, kPi / 4);
  EXPECT_NEAR(apex.F(1, 0, 1), 0.0, 1e-15);
  EXPECT_NEAR(apex.F(0, 1, 1), 0.0, 1e-15);
  // A torus: on its outer equator, and its gradient off the axis.
  const ZvAnalyticTorus torus(3.0, 1.0);
  EXPECT_EQ(torus.F(4, 0, 0), 0.0);
  EXPECT_EQ(torus.F(3, 0, 1), 0.0);
  EXPECT_FALSE(std::isfinite(torus.dFdx(0, 0, 0))) << "no gradient on the axis";
  // The degenerate torus's quartic is finite there.
  const ZvAnalyticDegenerateTorus lemon(1.0, 2.0);
  EXPECT_TRUE(std::isfinite(lemon.dFdx(0, 0, 0.5)));
  EXPECT_NEAR(lemon.F(3, 0, 0), 0.0, 1e-12);
  EXPECT_NEAR(lemon.F(0, 0, std::sqrt(3.0)), 0.0, 1e-12);
  // Plane and sphere in world coordinates.
  const ZvAnalyticPlane plane(1, 1, 1, 0, 0, 2);
  EXPECT_EQ(plane.F(5, -4, 2), 2.0);
  const ZvAnalyticSphere sphere(1, 2, 3, 2);
  EXPECT_EQ(sphere.F(1, 2, 5), 0.0);
  EXPECT_EQ(sphere.dFdz(1, 2, 5), 4.0);
}

TEST(ZvAnalyticSurfaceTest, ARigidPlacementRotatesTheGradientBackToWorldAxes) {
  const ZvCoordinateSystem frame = TiltedFrame();
  ZvStdAutoPtr<ZvAnalyticSurface> local(new ZvAnalyticCylinder(2.0, 1.0));
  ZvStdAutoPtr<ZvAnalyticSurface> placed;
  ASSERT_EQ(PlaceAnalyticSurfaceInFrame(local, frame, placed), ZV_OK);
  EXPECT_EQ(local.get(), nullptr) << "the local surface is taken over";
  const ZvAnalyticCylinder inner(2.0, 1.0);
  for (const point& l : {ZvMakePoint(0.3, -0.2, 4.0), ZvMakePoint(2.0, 0.0, -1.0)}) {
    point w;
    frame.LocalToGlobal(l.x, l.y, l.z, w);
    EXPECT_NEAR(placed->F(w.x, w.y, w.z), inner.F(l.x, l.y, l.z), 1e-12);
    point g;
    frame.LocalVectorToGlobal(inner.dFdx(l.x, l.y, l.z), inner.dFdy(l.x, l.y, l.z),
                              inner.dFdz(l.x, l.y, l.z), g);
    EXPECT_NEAR(placed->dFdx(w.x, w.y, w.z), g.x, 1e-12);
    EXPECT_NEAR(placed->dFdy(w.x, w.y, w.z), g.y, 1e-12);
    EXPECT_NEAR(placed->dFdz(w.x, w.y, w.z), g.z, 1e-12);
  }
}

// The kind a Gexa surface converts to (through its placement), or "" when it does not.
std::string ConvertedKind(const ZvGexaSurface* s) {
  ZvStdAutoPtr<ZvAnalyticSurface> implicit;
  const bool can = CanConvertToZvAnalyticSurface(s);
  const ZvResultCode rc = Convert(s, implicit);
  EXPECT_EQ(can, rc == ZV_OK);
  if (rc != ZV_OK) {
    EXPECT_EQ(rc, ZV_FAIL);
    return "";
  }
  return typeid(*implicit.get()).name();
}

TEST(ZvAnalyticSurfaceTest, TheConversionTable) {
  ZvCoordinateSystem frame;
  ZvGexaCone cone;
  ASSERT_EQ(cone.SetCone(frame, 1.0, 1.0, 0.3, 0, 2, 1), ZV_OK);
  ZvGexaInvertedSurface inverted;
  ASSERT_EQ(inverted.SetBaseSurface(&cone), ZV_OK);
  ZvGexaReparameterizedSurface reparameterized;
  ASSERT_EQ(reparameterized.Set(&inverted, 2.0, 1.0, 0.5, 0.0), ZV_OK);
  // A reparameterized inverted cone is the cone's implicit form: zero on the cone's points.
  ZvStdAutoPtr<ZvAnalyticSurface> implicit;
  ASSERT_EQ(Convert(&reparameterized, implicit), ZV_OK);
  point p;
  ASSERT_EQ(cone.Evaluate(40.0, 1.5, p), ZV_OK);
  EXPECT_NEAR(implicit->F(p.x, p.y, p.z), 0.0, 1e-12);

  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(frame), ZV_OK);
  ZvGexaSwappedSurface swapped;
  ASSERT_EQ(swapped.SetBaseSurface(&plane), ZV_OK);
  ZvGexaInvertedSurface invertedSwapped;
  ASSERT_EQ(invertedSwapped.SetBaseSurface(&swapped), ZV_OK);

  ZvGexaTorus ordinary, degenerate, outer, equal;
  ASSERT_EQ(ordinary.SetTorus(frame, 3.0, 1.0, false), ZV_OK);
  ASSERT_EQ(degenerate.SetDegenerateTorus(frame, 1.0, 3.0, false), ZV_OK);
  ASSERT_EQ(outer.SetDegenerateTorus(frame, 1.0, 3.0, true), ZV_OK);
  ASSERT_EQ(equal.SetTorus(frame, 2.0, 2.0, false), ZV_OK);

  const std::string transformed = typeid(ZvTransformedAnalyticSurface).name();
  struct Row {
    const char* name;
    const ZvGexaSurface* surface;
    std::string kind;
  };
  const Row rows[] = {
      {"plane", &plane, typeid(ZvAnalyticPlane).name()},
      {"cone", &cone, transformed},
      {"inverted cone", &inverted, transformed},
      {"reparameterized inverted cone", &reparameterized, transformed},
      {"swapped plane", &swapped, ""},
      {"inverted swapped plane", &invertedSwapped, ""},
      {"torus", &ordinary, transformed},
  };
  for (const Row& r : rows) EXPECT_EQ(ConvertedKind(r.surface), r.kind) << r.name;

  // The degenerate-torus rule: minor > major without the outer sheet takes the quartic form,
  // which is finite on the axis; with the outer sheet, or equal radii, the plain torus.
  struct TorusRow {
    const char* name;
    const ZvGexaTorus* torus;
    bool quartic;
  };
  for (const TorusRow& t : {TorusRow{"ordinary", &ordinary, false},
                            TorusRow{"degenerate", &degenerate, true},
                            TorusRow{"degenerate, outer sheet", &outer, false},
                            TorusRow{"equal radii", &equal, false}}) {
    ZvStdAutoPtr<ZvAnalyticSurface> s;
    ASSERT_EQ(Convert(t.torus, s), ZV_OK);
    EXPECT_EQ(std::isfinite(s->dFdx(0, 0, 0.5)), t.quartic) << t.name;
  }
}

}  // namespace
