// Pipes around a spine (skinned and exact) and the supports of blends: analytic kinds, the
// offset side found by probing the spine, degenerate tori and double cones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "surfaces/ZvGexaBlendTestSupport.h"
#include "ZvBlendSupport.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTorus.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoIdealPipeSurface.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::CountTrace;
using zvconverttest::P;
using zvgexatest::SurfaceSupport;

// Checks how the converter builds pipe surfaces around a spine and turns blend supports into
// kernel supports. The fixture's `Kernel` helper converts a Gexa curve into a kernel B-spline
// through the worker, and most tests use it to make a spine first. Each test then builds Gexa or
// kernel geometry and calls a worker method or a free function on it. Results are checked either
// by sampling points and derivatives against the geometry they should have, or by testing with
// `dynamic_cast` which support class came back. The worker's 1e-6 tolerance is set in `SetUp`,
// after the base set-up and before any test's conversion.
class ZvRuvoPipesAndSupportsTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    worker.Set3DTolerance(1e-6);
  }

  // Returns null when the conversion fails, after recording the failed expectation. The caller
  // owns the curve, and the tests hold it in a `std::unique_ptr`.
  QkBSplineCurve* Kernel(const ZvGexaCurve& curve) {
    QkBSplineCurve* made = nullptr;
    EXPECT_EQ(worker.ConvertCurve(3, &curve, made), ZV_OK);
    return made;
  }
};

// Returned by value, so each case lambda below can build its surface on a fresh frame at the
// origin.
ZvCoordinateSystem Standard() {
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetStandardSystem(P(0, 0, 0)), ZV_OK);
  return frame;
}

// ---- Pipes -----------------------------------------------------------------------------------

TEST_F(ZvRuvoPipesAndSupportsTest, AStraightSpineGivesACylinderWithOneXDirection) {
  // A spine 10 long on the z axis with radius 1.5: every pipe point must lie 1.5 from that axis.
  ZvGexaStraight spine(P(0, 0, 0), P(0, 0, 10));
  QkSurface* pipe = nullptr;
  ASSERT_EQ(worker.MakePipeSurface(&spine, 1.5, pipe), ZV_OK);
  std::unique_ptr<QkSurface> held(pipe);
  const QkExtent2d d = pipe->GetNaturalUVDomain();
  for (int i = 0; i <= 10; ++i) {
    const double u = d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / 10;
    for (int j = 0; j <= 16; ++j) {
      const double v = d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / 16;
      QkVector3d p;
      ASSERT_EQ(pipe->EvaluatePoint(QkVector2d(u, v), p), 1000);
      EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-7);
    }
    // u along the spine; the section's start (v at its low end) keeps one direction.
    QkVector3d start, first;
    ASSERT_EQ(pipe->EvaluatePoint(QkVector2d(u, d.GetMin().y), start), 1000);
    // `first` is the section start at the spine's own start; each later section start must sit
    // straight above it, so the section does not twist along u.
    ASSERT_EQ(pipe->EvaluatePoint(QkVector2d(d.GetMin().x, d.GetMin().y), first), 1000);
    // u runs linearly along the spine. For example, i = 5 is the middle of u's domain, so the
    // point must have z = 5.
    EXPECT_NEAR(start.z, 10.0 * i / 10, 1e-7);
    EXPECT_LT(std::hypot(start.x - first.x, start.y - first.y), 1e-7);
  }
}

TEST_F(ZvRuvoPipesAndSupportsTest, TheIdealPipeFollowsItsSeamAndItsDerivatives) {
  ZvGexaCircle arc;
  // The spine is an arc of radius 5 about the origin in the x-y plane. It starts at (5, 0, 0), so
  // the section at its start lies in the x-z plane.
  ASSERT_EQ(arc.SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 5, 0, 2.0), ZV_OK);
  std::unique_ptr<QkBSplineCurve> spine(Kernel(arc));
  ASSERT_NE(spine, nullptr);
  ZvRuvoIdealPipeSurface pipe(spine.get(), 0.75);
  QkVector3d p;
  QkVector3d values[4];
  // Before `MakeV0Curve` runs, both evaluations fail, so the seam curve must be made before the
  // pipe can be evaluated.
  EXPECT_EQ(pipe.EvaluatePoint(QkVector2d(0.5, 1.0), p), ZV_FAIL);
  EXPECT_EQ(pipe.Evaluate(QkVector2d(0.5, 1.0), 1, 1, 0, 0, 0, values), ZV_FAIL);
  ASSERT_EQ(pipe.MakeV0Curve(context), ZV_OK);
  // The test takes the seam curve into a `unique_ptr` and deletes it at the end.
  std::unique_ptr<QkBSplineCurve> seam(const_cast<QkBSplineCurve*>(pipe.GetV0Curve()));
  // Even with the seam made, a second u derivative is refused. Only the orders (1, 1) and (1, 0)
  // are shown to succeed.
  EXPECT_EQ(pipe.Evaluate(QkVector2d(0.5, 1.0), 2, 0, 0, 0, 0, values), ZV_FAIL);

  QkTA<double> knots;
  QkTA<uint32_t> multiplicities;
  // In v the pipe is one span ending at 2π, with both end knots of multiplicity 4.
  ASSERT_EQ(pipe.GetKnots(QK_V_PARAM, knots, &multiplicities), ZV_OK);
  ASSERT_EQ(knots.GetSize(), 2u);
  EXPECT_NEAR(knots[1], 2 * M_PI, 1e-15);
  EXPECT_EQ(multiplicities[0], 4u);
  EXPECT_EQ(multiplicities[1], 4u);

  // u is the spine's natural interval scaled to [0, 1]. For example, u = 0.3 is the spine point
  // 30% of the way along that interval.
  for (double u : {0.0, 0.3, 0.77, 1.0}) {
    // v = 0 on the seam curve, every point at the radius from the spine.
    QkVector3d onSeam, seamPoint, centre;
    // The seam curve is evaluated at the same u as the pipe, with no rescaling.
    ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u, 0.0), onSeam), ZV_OK);
    ASSERT_EQ(seam->EvaluatePoint(u, seamPoint), 1000);
    EXPECT_LT((onSeam - seamPoint).Length(), 1e-12);
    const QkExtent1d interval = spine->GetNaturalInterval();
    ASSERT_EQ(spine->EvaluatePoint(interval.GetMin() + u * (interval.GetMax() - interval.GetMin()),
                                   centre),
              1000);
    for (double v : {0.0, 1.0, 2.5, 4.0}) {
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u, v), p), ZV_OK);
      EXPECT_NEAR((p - centre).Length(), 0.75, 1e-9);
    }
  }
  // u = 0 on the circle about the spine's start (radius 0.75 about (5, 0, 0), in the x-z plane).
  for (double v : {0.0, 1.0, 3.0, 5.0}) {
    ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(0.0, v), p), ZV_OK);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(p.x - 5, p.z), 0.75, 1e-9);
  }
  // First and mixed derivatives against central differences.
  const double h = 1e-5;
  for (double u : {0.2, 0.6}) {
    for (double v : {0.4, 3.5}) {
      // With orders (1, 1), `values` holds the point, then d/dv, then d/du, then the mixed
      // derivative, as the checks below show. With (1, 0), the u derivative sits at index 1.
      ASSERT_EQ(pipe.Evaluate(QkVector2d(u, v), 1, 1, 0, 0, 0, values), ZV_OK);
      QkVector3d pu, mu, pv, mv, pp, pm, mp, mm;
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u + h, v), pu), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u - h, v), mu), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u, v + h), pv), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u, v - h), mv), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u + h, v + h), pp), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u + h, v - h), pm), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u - h, v + h), mp), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u - h, v - h), mm), ZV_OK);
      ASSERT_EQ(pipe.EvaluatePoint(QkVector2d(u, v), p), ZV_OK);
      EXPECT_LT((values[0] - p).Length(), 1e-12);
      EXPECT_LT((values[2] - (pu - mu) / (2 * h)).Length(), 1e-6);
      EXPECT_LT((values[1] - (pv - mv) / (2 * h)).Length(), 1e-6);
      EXPECT_LT((values[3] - (pp - pm - mp + mm) / (4 * h * h)).Length(), 1e-4);
      QkVector3d one[2];
      ASSERT_EQ(pipe.Evaluate(QkVector2d(u, v), 1, 0, 0, 0, 0, one), ZV_OK);
      EXPECT_LT((one[1] - values[2]).Length(), 1e-12);
    }
  }
}

// ---- Supports: the kinds ---------------------------------------------------------------------

TEST_F(ZvRuvoPipesAndSupportsTest, EachSupportSurfaceGetsItsKindOfSupport) {
  // The spine runs along x at height 3 and is used with a ball radius of 1.0 for every case.
  ZvGexaStraight line(P(-1, 0, 3), P(1, 0, 3));
  std::unique_ptr<QkBSplineCurve> spine(Kernel(line));
  enum Kind { kPlane, kCylinder, kSphere, kTorus, kGeneral };
  struct Case {
    const char* name;
    ZvGexaSurface* (*make)();
    bool analytic;
    Kind kind;
  };
  // The `analytic` flag set to false forces the general support even for a plane. An elliptic
  // cylinder takes the general support even with the flag set, and an inverted circular cylinder
  // still counts as a cylinder.
  const Case cases[] = {
      {"plane", [] { return static_cast<ZvGexaSurface*>(zvgexatest::PlaneZ(0)); }, true, kPlane},
      {"bounded plane, analytic off",
       [] {
         ZvGexaPlane* plane = new ZvGexaPlane;
         EXPECT_EQ(plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), -10, 10, -10, 10), ZV_OK);
         return static_cast<ZvGexaSurface*>(plane);
       },
       false, kGeneral},
      {"cylinder",
       [] {
         ZvGexaCylinder* c = new ZvGexaCylinder;
         EXPECT_EQ(c->SetCylinder(Standard(), 2, 2, -5, 5, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(c);
       },
       true, kCylinder},
      {"inverted cylinder",
       [] {
         ZvGexaCylinder c;
         EXPECT_EQ(c.SetCylinder(Standard(), 2, 2, -5, 5, 1), ZV_OK);
         ZvGexaInvertedSurface* inverted = new ZvGexaInvertedSurface;
         EXPECT_EQ(inverted->SetBaseSurface(&c), ZV_OK);
         return static_cast<ZvGexaSurface*>(inverted);
       },
       true, kCylinder},
      {"elliptic cylinder",
       [] {
         ZvGexaCylinder* c = new ZvGexaCylinder;
         EXPECT_EQ(c->SetCylinder(Standard(), 2, 1, -5, 5, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(c);
       },
       true, kGeneral},
      {"sphere",
       [] {
         ZvGexaSphere* s = new ZvGexaSphere;
         EXPECT_EQ(s->SetSphere(P(0, 0, 0), 2), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       true, kSphere},
      {"torus",
       [] {
         ZvGexaTorus* t = new ZvGexaTorus;
         EXPECT_EQ(t->SetTorus(Standard(), 5, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(t);
       },
       true, kTorus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZvGexaBlendSupportBase> gexa(SurfaceSupport(c.make()));
    ZvStdAutoPtr<ZvBlendSupportBase> support;
    ASSERT_EQ(worker.ConvertBlendSupport(spine.get(), 1.0, gexa.get(), 1e-6, 1e-4, c.analytic,
                                         support),
              ZV_OK);
    ZvBlendSupportBase* s = support.get();
    // For each of the five classes, the cast must succeed exactly when the case names that kind.
    EXPECT_EQ(dynamic_cast<ZvBlendSupportPlane*>(s) != nullptr, c.kind == kPlane);
    EXPECT_EQ(dynamic_cast<ZvBlendSupportCylinder*>(s) != nullptr, c.kind == kCylinder);
    EXPECT_EQ(dynamic_cast<ZvBlendSupportSphere*>(s) != nullptr, c.kind == kSphere);
    EXPECT_EQ(dynamic_cast<ZvBlendSupportTorus*>(s) != nullptr, c.kind == kTorus);
    EXPECT_EQ(dynamic_cast<ZvBlendSupportSurface*>(s) != nullptr, c.kind == kGeneral);
  }
  // A curve support, and a support of no known kind.
  std::unique_ptr<ZvGexaBlendSupportBase> curve(zvgexatest::CurveSupport(zvgexatest::Circle(2)));
  ZvStdAutoPtr<ZvBlendSupportBase> support;
  // A curve support is accepted with a negative distance too.
  ASSERT_EQ(worker.ConvertBlendSupport(spine.get(), -1.0, curve.get(), 1e-6, 1e-4, true, support),
            ZV_OK);
  EXPECT_NE(dynamic_cast<ZvBlendSupportCurve*>(support.get()), nullptr);
}

// A torus whose minor radius exceeds its major one: no spine point settles which side the ball
// is on, so the general support is built.
TEST_F(ZvRuvoPipesAndSupportsTest, AnUnsettledDegenerateTorusTakesTheGeneralSupport) {
  ZvGexaStraight far(P(40, -1, 0), P(40, 1, 0));
  std::unique_ptr<QkBSplineCurve> spine(Kernel(far));
  ZvGexaTorus* torus = new ZvGexaTorus;
  // Major radius 1, minor radius 3, so the tube passes through the torus's axis.
  ASSERT_EQ(torus->SetTorus(Standard(), 1, 3), ZV_OK);
  std::unique_ptr<ZvGexaBlendSupportBase> gexa(SurfaceSupport(torus));
  ZvStdAutoPtr<ZvBlendSupportBase> support;
  // The general road's side search fails too this far away: the ball meets neither offset.
  const ZvResultCode rc =
      worker.ConvertBlendSupport(spine.get(), 0.5, gexa.get(), 1e-6, 1e-4, true, support);
  // The call may fail here. If it succeeds, the support must be the general one, and in either
  // case it must not be the degenerate-torus support.
  if (rc == ZV_OK) {
    EXPECT_NE(dynamic_cast<ZvBlendSupportSurface*>(support.get()), nullptr);
  }
  EXPECT_EQ(dynamic_cast<ZvBlendSupportDegenerateTorus*>(support.get()), nullptr);

  // A spine inside the torus's reach settles it.
  ZvGexaStraight near(P(3.5, -0.1, 0), P(3.5, 0.1, 0));
  std::unique_ptr<QkBSplineCurve> nearSpine(Kernel(near));
  ZvStdAutoPtr<ZvBlendSupportBase> settled;
  ASSERT_EQ(worker.ConvertBlendSupport(nearSpine.get(), 0.5, gexa.get(), 1e-6, 1e-4, true,
                                       settled),
            ZV_OK);
  EXPECT_NE(dynamic_cast<ZvBlendSupportDegenerateTorus*>(settled.get()), nullptr);
}

// ---- Supports: the side of the offset ----------------------------------------------------------

TEST_F(ZvRuvoPipesAndSupportsTest, TheOffsetSideIsFoundByProbingTheSpine) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), -10, 10, -10, 10), ZV_OK);
  QkSurface* surface = nullptr;
  ASSERT_EQ(worker.ConvertSurface(&plane, true, surface), ZV_OK);
  std::unique_ptr<QkSurface> held(surface);
  QkVector3d normal;
  ASSERT_EQ(surface->EvaluateNormal(QkVector2d(surface->GetNaturalUVDomain().GetMin().x + 1,
                                               surface->GetNaturalUVDomain().GetMin().y + 1),
                                    0, 0, normal),
            1000);
  // `up` is the sign of the plane's converted normal along z, so the cases' heights can be written
  // relative to the positive offset's side whichever way the conversion orients the plane.
  const double up = normal.z > 0 ? 1.0 : -1.0;  // the side of a positive offset

  struct Case {
    const char* name;
    // For example, -1 puts the spine at distance 1 on the negative offset's side.
    double spineZ;  // in units of the positive offset's side
    double offset;
    // Fraction of the one-probe call's form. A negative value selects the form with no fraction,
    // called the search form.
    double fraction;  // of the one-probe form; negative: the search form
    int pickCloser;
    bool found;
    double offsetAfter;
    // How many trace entries with code 2342 the call must leave.
    int reports2342;
  };
  const Case cases[] = {
      {"on the positive side", 1, 1, 0.5, 0, true, 1, 0},
      {"only the negated offset passes", -1, 1, 0.5, 0, true, -1, 1},
      {"a tiny offset at the first probe", 5, 1e-13, 0.5, 0, true, 1e-13, 0},
      {"neither side passes", 5, 1, 0.5, 0, false, 1, 0},
      {"the closer side, positive", 5, 1, 0.5, 1, true, 1, 0},
      {"the closer side, negative", -5, 1, 0.5, 1, true, -1, 0},
      {"the search's twelfth probe", -5, 1, -1, 0, true, -1, 0},
      {"the search's first probe", -1, 1, -1, 0, true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so `CountTrace` counts only this case's entries.
    qkos_ClearTrace();
    const double z = c.spineZ * up;
    ZvGexaStraight line(P(-1, 0, z), P(1, 0, z));
    std::unique_ptr<QkBSplineCurve> spine(Kernel(line));
    // This is both input and output: a case passing on the other side returns the negated
    // distance, and a case where nothing passes leaves it unchanged.
    double offset = c.offset;
    QkSurface* out = nullptr;
    if (c.fraction < 0) {
      ASSERT_EQ(ZvGetProperOffsetSurface(context, surface, spine.get(), offset, 1e-6, out), ZV_OK);
    } else {
      ASSERT_EQ(ZvGetProperOffsetSurface(context, surface, spine.get(), offset, 1e-6, c.fraction,
                                         out, c.pickCloser),
                ZV_OK);
    }
    EXPECT_EQ(out != nullptr, c.found);
    EXPECT_EQ(offset, c.offsetAfter);
    EXPECT_EQ(CountTrace(2342), c.reports2342);
    if (out != nullptr) {
      // The offset surface passes through the spine's side.
      QkVector3d p;
      const QkExtent2d d = out->GetNaturalUVDomain();
      ASSERT_EQ(out->EvaluatePoint(QkVector2d(0.5 * (d.GetMin().x + d.GetMax().x),
                                              0.5 * (d.GetMin().y + d.GetMax().y)),
                                   p),
                1000);
      // The middle of the offset surface lies at `offset * up`. For example, in "only the negated
      // offset passes" with up = 1, the offset becomes -1, so the point must be at z = -1, the
      // spine's height.
      EXPECT_NEAR(p.z, offset * up, 1e-9);
    }
    // Also reached when `out` is null, where delete does nothing.
    delete out;
  }
}

// ---- Supports: double cones ------------------------------------------------------------------

TEST_F(ZvRuvoPipesAndSupportsTest, ADoubleConeIsBoundedToTheBlendsNappe) {
  for (double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    // The cone x^2 + y^2 = z^2 (45 degrees, apex at the origin) over z from -5 to 5.
    ZvGexaCone cone;
    // The v range -6 to 4 with its apex at v = -1 covers both nappes.
    ASSERT_EQ(cone.SetCone(Standard(), 1, M_PI / 4, -6, 4, 1), ZV_OK);
    ASSERT_NEAR(cone.GetApexV(), -1, 1e-12);
    // A spine whose middle lies 0.5 from the nappe on the side of `side`: on the normal through
    // the cone's point at z = 3 side (radius 3) about the apex, outside the cone.
    const double z = 3 * side - 1;  // in the cone's v, apex at -1
    // A point on the cone at radius 3. For side 1 it is (3, 0, 2), on the upper nappe; for side -1
    // it is (3, 0, -4), on the lower one.
    const QkVector3d onCone(std::fabs(3 * side), 0, 3 * side - 1);
    // The unit normal pointing away from the cone's inside at that point. For the upper nappe, the
    // surface x = z + 1 gives (1, 0, -1)/√2.
    const QkVector3d outward(M_SQRT1_2, 0, -M_SQRT1_2 * side);
    // The spine lies 0.5 off the nappe, the same distance passed as the blend's radius below.
    const QkVector3d middle = onCone + outward * 0.5;
    ZvGexaStraight line(P(middle.x, -1, middle.z), P(middle.x, 1, middle.z));
    std::unique_ptr<QkBSplineCurve> spine(Kernel(line));
    ASSERT_EQ(ZvRestrictConeToBlendNappe(&cone, spine.get(), 0.5), ZV_OK);
    double u0, u1, v0, v1;
    ASSERT_EQ(cone.GetParameterRange(u0, u1, v0, v1), ZV_OK);
    (void)z;
    // The range must be cut at the apex, keeping only the nappe on the spine's side: apex to top
    // for side 1, bottom to apex for side -1.
    if (side > 0) {
      EXPECT_NEAR(v0, -1, 1e-12);
      EXPECT_NEAR(v1, 4, 1e-12);
    } else {
      EXPECT_NEAR(v0, -6, 1e-12);
      EXPECT_NEAR(v1, -1, 1e-12);
    }
  }
  // A cone whose apex lies outside its range is left alone.
  ZvGexaCone single;
  // The apex would be at v = -1, below this range's start at 0.
  ASSERT_EQ(single.SetCone(Standard(), 1, M_PI / 4, 0, 4, 1), ZV_OK);
  ZvGexaStraight line(P(3, -1, 2), P(3, 1, 2));
  std::unique_ptr<QkBSplineCurve> spine(Kernel(line));
  ASSERT_EQ(ZvRestrictConeToBlendNappe(&single, spine.get(), 0.5), ZV_OK);
  double u0, u1, v0, v1;
  ASSERT_EQ(single.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  // The range is untouched, so exact equality holds.
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 4);
}

}  // namespace
