// The surfaces of the fixture file tests/data/gexa/surfaces.gexa, built in code: one of each row
// of the analytic table (each in a tilted and translated frame, with the implicit distance that
// its points must keep) and two NURBS surfaces.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"

namespace zvgexatest {

constexpr double kPi = 3.141592653589793;

// Origin (1, -2, 0.5); axes tilted out of every coordinate plane.
inline ZvCoordinateSystem TiltedFrame(const point& origin = P(1, -2, 0.5)) {
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(origin, P(0.6, 0.8, 0), P(-0.48, 0.36, 0.8), P(0.64, -0.48, 0.6)),
            ZV_OK);
  return frame;
}

inline point Local(const ZvCoordinateSystem& frame, const point& p) {
  point l;
  EXPECT_EQ(frame.GlobalToLocal(p, l.x, l.y, l.z), ZV_OK);
  return l;
}

// One row of the analytic table: the surface and the distance of a model-space point from it by
// the surface's implicit equation (zero on the surface, on the right sheet).
struct AnalyticRow {
  std::string name;
  std::shared_ptr<ZvGexaSurface> surface;
  std::function<double(const point&)> distance;
};

inline std::vector<AnalyticRow> AnalyticTable() {
  const ZvCoordinateSystem f = TiltedFrame();
  std::vector<AnalyticRow> rows;
  {
    auto plane = std::make_shared<ZvGexaPlane>();
    plane->SetPlane(f, -1, 1.5, 0, 2, 2);
    rows.push_back({"plane patch, scale 2", plane,
                    [f](const point& p) { return std::fabs(Local(f, p).z); }});
  }
  {
    auto cylinder = std::make_shared<ZvGexaCylinder>();
    cylinder->SetCylinder(f, 1.5, 1.5, -1, 2, 1);
    rows.push_back({"circular cylinder", cylinder, [f](const point& p) {
                      const point l = Local(f, p);
                      return std::fabs(std::hypot(l.x, l.y) - 1.5);
                    }});
  }
  {
    auto cylinder = std::make_shared<ZvGexaCylinder>();
    cylinder->SetCylinder(f, 2, 1, 0, 3, 1);
    rows.push_back({"elliptic cylinder", cylinder, [f](const point& p) {
                      const point l = Local(f, p);
                      return std::fabs(std::hypot(l.x / 2, l.y / 1) - 1);
                    }});
  }
  // Cones: the distance across the surface line at the point's height.
  auto coneDistance = [f](double r, double alpha) {
    return [f, r, alpha](const point& p) {
      const point l = Local(f, p);
      return std::fabs(std::hypot(l.x, l.y) - std::fabs(r + l.z * std::tan(alpha))) *
             std::cos(alpha);
    };
  };
  {
    auto cone = std::make_shared<ZvGexaCone>();
    cone->SetCone(f, 1, 0.5, 0, 2, 1.5);
    rows.push_back({"cone frustum", cone, coneDistance(1, 0.5)});
  }
  {
    auto cone = std::make_shared<ZvGexaCone>();
    cone->SetCone(f, 1, kPi / 4, -3, 0.5, 1);
    rows.push_back({"cone over v -3 to 0.5", cone, coneDistance(1, kPi / 4)});
  }
  {
    auto cone = std::make_shared<ZvGexaCone>();
    cone->SetCone(f, 2, kPi / 4, 0, 1.5, 1);
    cone->SetCone(f, 2, kPi / 4, cone->GetApexV(), 1.5, 1);
    rows.push_back({"cone ending at its apex", cone, coneDistance(2, kPi / 4)});
  }
  {
    const ZvCoordinateSystem g = TiltedFrame(P(1, 2, 3));
    auto sphere = std::make_shared<ZvGexaSphere>();
    sphere->SetSphere(g, 2);
    rows.push_back({"sphere", sphere, [g](const point& p) {
                      const point l = Local(g, p);
                      return std::fabs(std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z) - 2);
                    }});
  }
  // Tori: the outer sheet has its tube centre on the near side of the axis, the inner sheet on
  // the far side.
  auto torusDistance = [f](double R, double r, bool outer) {
    return [f, R, r, outer](const point& p) {
      const point l = Local(f, p);
      const double d = std::hypot(l.x, l.y);
      return std::fabs(std::hypot(outer ? d - R : d + R, l.z) - r);
    };
  };
  struct TorusRow {
    const char* name;
    double R, r;
    bool degenerate, outer;
  };
  const TorusRow tori[] = {{"ordinary torus", 3, 1, false, false},
                           {"horn torus", 2, 2, false, false},
                           {"degenerate torus, outer sheet", 1, 2, true, true},
                           {"degenerate torus, inner sheet", 1, 2, true, false}};
  for (const TorusRow& t : tori) {
    auto torus = std::make_shared<ZvGexaTorus>();
    if (t.degenerate)
      EXPECT_EQ(torus->SetDegenerateTorus(f, t.R, t.r, t.outer), ZV_OK);
    else
      EXPECT_EQ(torus->SetTorus(f, t.R, t.r), ZV_OK);
    rows.push_back({t.name, torus, torusDistance(t.R, t.r, t.outer || !t.degenerate)});
  }
  return rows;
}

// A surface record from poles (x, y, z, w: GX_NO_WEIGHT for none, net rows along u) and knots.
inline surface* MakeSurfaceRecord(stacks* stack, int16_t p, int16_t q,
                                  const std::vector<std::vector<cpoint>>& net,
                                  const std::vector<double>& uKnots,
                                  const std::vector<double>& vKnots) {
  surface* s = nullptr;
  EXPECT_EQ(MakeRawSurface(stack, s), ZV_OK);
  const int32_t n = static_cast<int32_t>(net.size()) - 1;
  const int32_t m = static_cast<int32_t>(net[0].size()) - 1;
  EXPECT_EQ(U_surchk(s, n, m, p, q, n + p + 1, m + q + 1, "test", stack), 0);
  for (int32_t i = 0; i <= n; ++i)
    for (int32_t j = 0; j <= m; ++j) s->P[i][j] = net[i][j];
  for (size_t i = 0; i < uKnots.size(); ++i) s->U[i] = uKnots[i];
  for (size_t i = 0; i < vKnots.size(); ++i) s->V[i] = vKnots[i];
  return s;
}

// A non-rational bicubic patch with 4 x 4 poles over [0, 2] x [-1, 1], bulging in z.
inline surface* BicubicRecord(stacks* stack) {
  std::vector<std::vector<cpoint>> net;
  for (int i = 0; i < 4; ++i) {
    net.emplace_back();
    for (int j = 0; j < 4; ++j) {
      const double z = (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.5 : 0.25 * (i - j);
      net.back().push_back({0.75 * i, -1 + 0.5 * j + 0.125 * i, z, GX_NO_WEIGHT});
    }
  }
  return MakeSurfaceRecord(stack, 3, 3, net, {0, 0, 0, 0, 2, 2, 2, 2}, {-1, -1, -1, -1, 1, 1, 1, 1});
}

// A rational biquadratic patch: a quarter of a cylinder of radius 2 swept along y.
inline surface* RationalRecord(stacks* stack) {
  const double w = 0.7071067811865476;
  std::vector<std::vector<cpoint>> net = {
      {{2, 0, 0, 1}, {2, 1, 0, 1}, {2, 3, 0, 1}},
      {{2, 0, 2, w}, {2, 1, 2, w}, {2, 3, 2, w}},
      {{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 3, 2, 1}},
  };
  return MakeSurfaceRecord(stack, 2, 2, net, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

// The surfaces of surfaces.gexa in order: the analytic table, then the two NURBS surfaces
// (their records live on `stack`).
inline std::vector<std::unique_ptr<ZvGexaObject>> SurfaceFixtureObjects(stacks* stack) {
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  for (const AnalyticRow& row : AnalyticTable()) {
    ZvGexaSurface* copy = nullptr;
    EXPECT_EQ(row.surface->MakeCopy(copy), ZV_OK);
    objects.emplace_back(copy);
  }
  objects.emplace_back(new ZvGexaSURFACE(BicubicRecord(stack), stack));
  objects.emplace_back(new ZvGexaSURFACE(RationalRecord(stack), stack));
  return objects;
}

// The diagonal of the NURBS form's pole box.
inline double SizeOf(const surface* record) {
  minmaxbox box;
  EXPECT_EQ(N_surbox(record, &box), 0);
  double d = 0;
  G_boxdia(&box, &d);
  return d;
}

}  // namespace zvgexatest
