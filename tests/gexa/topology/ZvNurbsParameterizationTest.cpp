// Parameter-space curves carried into the parameterisation of a surface's NURBS form.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaTestSupport.h"
#include "ZvNurbsParameterization.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

class ZvNurbsParameterizationTest : public zvgexatest::GexaTest {};

// The unit square of the plane z = 0 with its u parameter squared: the surface point at (u, v) is
// (u^2, v, 0), which its NURBS form (the plane's own patch) reaches at (u^2, v).
class SquaredPlane : public ZvGexaPlane {
 public:
  SquaredPlane() { SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1); }
  ZvResultCode Evaluate(double u, double v, point& p) const override {
    return ZvGexaPlane::Evaluate(u * u, v, p);
  }
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override { return true; }
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override {
    nu = u * u;
    nv = v;
    return ZV_OK;
  }
};

// The corrected record of a one-piece result.
const curve* OnlyRecord(const ZvGexaCurve* corrected) {
  EXPECT_EQ(corrected->GetMinorType(), kZvGexaCurveComposite);
  const ZvGexaCompositeCurve* pieces = static_cast<const ZvGexaCompositeCurve*>(corrected);
  EXPECT_EQ(pieces->GetCount(), 1u);
  return static_cast<const ZvGexaCURVE*>(*pieces->Begin())->GetCurve();
}

TEST_F(ZvNurbsParameterizationTest, IsoLinesAndDiagonalsFollowTheSurface) {
  SquaredPlane plane;
  struct Case {
    const char* what;
    point from, to;
    double tolerance;
  } cases[] = {
      {"iso line of constant u", P(0.5, 0, 0), P(0.5, 1, 0), 1e-6},
      {"iso line of constant v", P(0.2, 0.4, 0), P(0.9, 0.4, 0), 1e-6},
      {"diagonal", P(0, 0, 0), P(1, 1, 0), 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvGexaStraight line(c.from, c.to);
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaCurve> corrected;
    ASSERT_EQ(CorrectForNurbsParameterization(&plane, &line, c.tolerance, stack(), corrected),
              ZV_OK);
    const curve* record = OnlyRecord(corrected.get());
    ZvGexaStack work;
    surface* nurbs = nullptr;
    ASSERT_EQ(plane.MakeNurbs(work(), 1e-9, nurbs), ZV_OK);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(U_curpar(record, &t0, &t1), 0);
    for (int i = 0; i <= 40; ++i) {
      double t = t0 + (t1 - t0) * i / 40.0;
      point uv, onNurbs;
      ASSERT_EQ(N_curevn(record, t, i < 40 ? 1 : 2, &uv), 0);
      EXPECT_EQ(uv.z, 0);
      ASSERT_EQ(N_surevn(nurbs, uv.x, uv.y, 1, 1, &onNurbs), 0);
      // The surface along the original line at the parameter that lands on the same u.
      double u = std::sqrt(std::max(0.0, onNurbs.x));
      double share = c.to.x == c.from.x ? (uv.y - c.from.y) / (c.to.y - c.from.y)
                                        : (u - c.from.x) / (c.to.x - c.from.x);
      point original, onSurface;
      ASSERT_EQ(line.Evaluate(share, original), ZV_OK);
      ASSERT_EQ(plane.Evaluate(original.x, original.y, onSurface), ZV_OK);
      EXPECT_LT(Distance(onNurbs, onSurface), c.tolerance) << t;
    }
    // The ends map exactly.
    point start, end;
    ASSERT_EQ(N_curevn(record, t0, 2, &start), 0);
    ASSERT_EQ(N_curevn(record, t1, 1, &end), 0);
    EXPECT_TRUE(Near(start, P(c.from.x * c.from.x, c.from.y, 0), 1e-9));
    EXPECT_TRUE(Near(end, P(c.to.x * c.to.x, c.to.y, 0), 1e-9));
  }
}

// The line from (1, 0, 0) to (2, 0, 3) turned about the z axis from 30 to 250 degrees: its v is
// an angle in radians, its NURBS form's v a rational parameter in degrees, so every curve across v
// needs the correction in earnest.
TEST_F(ZvNurbsParameterizationTest, CurvesOnALineTurnedFrom30To250DegreesFollowTheSurface) {
  const double degree = kZvPi / 180;
  ZvGexaStraight generatrix(1, 0, 0, 2, 0, 3);
  ZvGexaSurfaceOfRevolution turned;
  ASSERT_EQ(turned.Create(P(0, 0, 0), P(0, 0, 1), &generatrix, 30 * degree, 250 * degree), ZV_OK);
  const double tolerance = 1e-6;
  struct Case {
    const char* what;
    point from, to;
  } cases[] = {
      {"iso line of constant u", P(0.5, 40 * degree, 0), P(0.5, 240 * degree, 0)},
      {"iso line of constant v", P(0.1, 100 * degree, 0), P(0.9, 100 * degree, 0)},
      {"diagonal", P(0, 30 * degree, 0), P(1, 250 * degree, 0)},
  };
  ZvGexaStack work;
  surface* nurbs = nullptr;
  ASSERT_EQ(turned.MakeNurbs(work(), 1e-9, nurbs), ZV_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvGexaStraight line(c.from, c.to);
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaCurve> corrected;
    ASSERT_EQ(CorrectForNurbsParameterization(&turned, &line, tolerance, stack(), corrected),
              ZV_OK);
    const curve* record = OnlyRecord(corrected.get());
    double t0 = 0, t1 = 0;
    ASSERT_EQ(U_curpar(record, &t0, &t1), 0);
    for (int i = 0; i <= 40; ++i) {
      const double t = t0 + (t1 - t0) * i / 40.0;
      point uv, onNurbs;
      ASSERT_EQ(N_curevn(record, t, i < 40 ? 1 : 2, &uv), 0);
      ASSERT_EQ(N_surevn(nurbs, uv.x, uv.y, 1, 1, &onNurbs), 0);
      // The original line's point that lands on the same NURBS parameters: u is kept as it is,
      // the angle is found again by bisection of the monotone correction.
      double share = 0;
      if (c.to.x != c.from.x) {
        share = (uv.x - c.from.x) / (c.to.x - c.from.x);
      } else {
        double lo = 0, hi = 1;
        for (int k = 0; k < 80; ++k) {
          const double mid = 0.5 * (lo + hi);
          double nu = 0, nv = 0;
          ASSERT_EQ(turned.CorrectForNurbsParameterization(
                        c.from.x, c.from.y + (c.to.y - c.from.y) * mid, nu, nv),
                    ZV_OK);
          (nv < uv.y ? lo : hi) = mid;
        }
        share = 0.5 * (lo + hi);
      }
      point original, onSurface;
      ASSERT_EQ(line.Evaluate(share, original), ZV_OK);
      ASSERT_EQ(turned.Evaluate(original.x, original.y, onSurface), ZV_OK);
      EXPECT_LT(Distance(onNurbs, onSurface), tolerance) << t;
    }
  }
}

TEST_F(ZvNurbsParameterizationTest, ASurfaceThatCannotCorrectIsRefused) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1), ZV_OK);
  ZvGexaStraight line(P(0, 0, 0), P(1, 1, 0));
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaCurve> corrected;
  EXPECT_EQ(CorrectForNurbsParameterization(&plane, &line, 1e-6, stack(), corrected),
            ZV_ASSERT_FAILURE);
  EXPECT_EQ(corrected.get(), nullptr);
}

TEST_F(ZvNurbsParameterizationTest, RunningOutOfMemoryGivesTheCode) {
  SquaredPlane plane;
  ZvGexaStraight line(P(0, 0, 0), P(1, 1, 0));
  zvgexatest::Sweep(
      [&] {
        ZvGexaStack stack;
        ZvStdAutoPtr<ZvGexaCurve> corrected;
        return CorrectForNurbsParameterization(&plane, &line, 1e-5, stack(), corrected);
      },
      [] {});
}

}  // namespace
