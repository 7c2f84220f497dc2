// The contacts of a rolling ball with each kind of blend support, the spine evaluation and the
// spine foot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "ZvBlendSupport.h"
#include "ZvCurveInterpolation.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::Distance;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

constexpr double kTol = 1e-4;

ZvCoordinateSystem Frame(const QkVector3d& origin, const QkVector3d& x, const QkVector3d& y) {
  ZvCoordinateSystem f;
  EXPECT_EQ(f.SetSystem(ZvConvertPoint(origin), ZvConvertVector(x), ZvConvertVector(y)), ZV_OK);
  return f;
}

// A tilted frame at (1, 2, 3).
ZvCoordinateSystem Tilted() {
  return Frame(QkVector3d(1, 2, 3), QkVector3d(1, 1, 0) / std::sqrt(2.0),
               QkVector3d(-1, 1, 1) / std::sqrt(3.0));
}

QkVector3d Local(const ZvCoordinateSystem& f, double a, double b, double c) {
  point g;
  f.LocalToGlobal(a, b, c, g);
  return ZvConvertPoint(g);
}

// A polynomial curve through the control points (degree 1 unless said).
QkBSplineCurve* Polyline(const QkContext& context, const std::vector<QkVector3d>& points,
                         uint32_t degree = 1) {
  ZvStdVector<QkVector3d> p;
  for (const QkVector3d& x : points) p.push_back(x);
  ZvStdVector<double> knots;
  for (uint32_t i = 0; i <= degree; ++i) knots.push_back(0.0);
  const uint32_t inner = static_cast<uint32_t>(points.size()) - degree - 1;
  for (uint32_t i = 1; i <= inner; ++i) knots.push_back(static_cast<double>(i) / (inner + 1));
  for (uint32_t i = 0; i <= degree; ++i) knots.push_back(1.0);
  EXPECT_EQ(p.IsOkay(), ZV_OK);
  EXPECT_EQ(knots.IsOkay(), ZV_OK);
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(MakeQkBSpline(context, 3, degree, p, knots, curve), ZV_OK) << DescribeTrace();
  return curve;
}

struct Contact {
  ZvResultCode rc = 0;
  bool found = false;
  QkVector3d point{0, 0, 0};
};

Contact Ask(const ZvBlendSupportBase& s, const QkVector3d& centre,
            const QkVector3d& direction = QkVector3d(0, 0, 1), double tolerance = kTol) {
  Contact c;
  c.found = true;  // must be cleared
  QkVector2d uv(7, 8);
  c.rc = s.GetSupportIntersection(centre, direction, tolerance, c.found, c.point, uv);
  EXPECT_EQ(uv.x, 7.0);  // never written
  EXPECT_EQ(uv.y, 8.0);
  return c;
}

using ZvBlendSupportTest = RuvoTest;

TEST_F(ZvBlendSupportTest, FrameSupportsAnswerInClosedForm) {
  const ZvCoordinateSystem f = Tilted();
  const ZvBlendSupportPlane plane(f);
  const ZvBlendSupportCylinder cylinder(f, 2.0);
  const ZvBlendSupportTorus torus(f, 5.0, 1.0);
  const struct {
    const ZvBlendSupportBase* support;
    QkVector3d local;     // the centre in the frame
    QkVector3d expected;  // the contact in the frame
  } cases[] = {
      // The foot of the perpendicular, whatever the height.
      {&plane, {3, -4, 7}, {3, -4, 0}},
      {&plane, {3, -4, -0.5}, {3, -4, 0}},
      // Radially onto the cylinder; on the axis at angle 0.
      {&cylinder, {3, 4, 1}, {1.2, 1.6, 1}},
      // The nearest point of the torus on the meridian: at 0, 90 (sine branch) and 120 degrees.
      {&torus, {7, 0, 1}, {5 + 2 / std::sqrt(5.0), 0, 1 / std::sqrt(5.0)}},
      {&torus, {0, 7, 1}, {0, 5 + 2 / std::sqrt(5.0), 1 / std::sqrt(5.0)}},
      {&torus, {-3.5, 3.5 * std::sqrt(3.0), 1},
       {-(5 + 2 / std::sqrt(5.0)) / 2, (5 + 2 / std::sqrt(5.0)) * std::sqrt(3.0) / 2,
        1 / std::sqrt(5.0)}},
      {&torus, {4.5, 0, 0}, {4, 0, 0}},  // inside the tube: the inner equator
  };
  for (const auto& c : cases) {
    const Contact got = Ask(*c.support, Local(f, c.local.x, c.local.y, c.local.z));
    ASSERT_EQ(got.rc, ZV_OK);
    EXPECT_TRUE(got.found);
    EXPECT_LT(Distance(got.point, Local(f, c.expected.x, c.expected.y, c.expected.z)), 1e-12)
        << got.point.x << " " << got.point.y << " " << got.point.z << " for " << c.local.x << " " << c.local.y << " " << c.local.z;
  }
}

TEST_F(ZvBlendSupportTest, ACentreOnTheCylindersAxisGoesToAngleZero) {
  // Axes along the global ones, so that the local x and y of a point on the axis are exactly 0.
  const ZvCoordinateSystem f = Frame(QkVector3d(1, 2, 3), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  const ZvBlendSupportCylinder cylinder(f, 2.0);
  const Contact c = Ask(cylinder, QkVector3d(1, 2, 7));
  ASSERT_EQ(c.rc, ZV_OK);
  EXPECT_LT(Distance(c.point, QkVector3d(3, 2, 7)), 1e-15);
}

TEST_F(ZvBlendSupportTest, TheDegenerateTorusTakesTheMeridianWhoseOffsetPassesNearer) {
  const ZvCoordinateSystem f = Tilted();
  // Major 1, minor 2: the tube crosses the axis. Offset 0.5.
  const ZvBlendSupportDegenerateTorus torus(f, 1.0, 2.0, 0.5);
  // A ball centre on the offset torus (minor 2.5) of its own meridian, at 60 degrees about the
  // tube: the contact is the torus point there.
  const double phi = 3.141592653589793 / 3;
  const Contact own =
      Ask(torus, Local(f, 1 + 2.5 * std::cos(phi), 0, 2.5 * std::sin(phi)));
  ASSERT_EQ(own.rc, ZV_OK);
  EXPECT_LT(Distance(own.point, Local(f, 1 + 2 * std::cos(phi), 0, 2 * std::sin(phi))), 1e-12);
  // On the axis both meridians are as near: the opposite one is taken.
  const Contact axis = Ask(torus, Local(f, 0, 0, 1));
  ASSERT_EQ(axis.rc, ZV_OK);
  double x, y, z;
  ASSERT_EQ(f.GlobalToLocal(ZvConvertPoint(axis.point), x, y, z), ZV_OK);
  EXPECT_LT(x, 0.0);
}

TEST_F(ZvBlendSupportTest, TheOffsetSideIsDecidedByExactlyOneNearPoint) {
  const ZvCoordinateSystem f = Tilted();
  const double phi = 1.0;
  const struct {
    QkVector3d local;
    bool decided;
    bool flipped;
    double offsetAfter;
  } cases[] = {
      {{1 + 2.5 * std::cos(phi), 0, 2.5 * std::sin(phi)}, true, false, 0.5},   // + offset
      {{1 + 1.5 * std::cos(phi), 0, 1.5 * std::sin(phi)}, true, true, -0.5},   // - offset
      {{1 + 1.5 * std::cos(phi) + 10 * kTol, 0, 1.5 * std::sin(phi)}, true, true, -0.5},  // 15 tol
      {{1 + 3.5 * std::cos(phi), 0, 3.5 * std::sin(phi)}, false, false, 0.5},  // none near
      {{0, 0, std::sqrt(2.5 * 2.5 - 1)}, false, false, 0.5},  // on the axis: two near
  };
  for (const auto& c : cases) {
    ZvBlendSupportDegenerateTorus torus(f, 1.0, 2.0, 0.5);
    bool decided = !c.decided, flipped = true;
    ASSERT_EQ(torus.CheckOffsetOrientation(Local(f, c.local.x, c.local.y, c.local.z), kTol,
                                           decided, flipped),
              ZV_OK);
    EXPECT_EQ(decided, c.decided) << c.local.x;
    if (c.decided) {
      EXPECT_EQ(flipped, c.flipped) << c.local.x;
    } else {
      EXPECT_TRUE(flipped) << "not written";
    }
    EXPECT_EQ(torus.GetOffset(), c.offsetAfter);
  }
}

TEST_F(ZvBlendSupportTest, FrameSupportsWithoutTheirMatrixFailTwice) {
  S_failnt(1);
  const ZvBlendSupportPlane plane(Tilted());
  S_failnt(0);
  const Contact c = Ask(plane, QkVector3d(1, 1, 1));
  EXPECT_EQ(c.rc, ZV_FAIL);
  EXPECT_FALSE(c.found);
  uint32_t entries = 0;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == ZV_FAIL && e.file == std::string("ZvRuvoMath")) ++entries;
  EXPECT_EQ(entries, 2u) << DescribeTrace();
}

TEST_F(ZvBlendSupportTest, SphereContactsLieOnTheLineFromItsCentre) {
  const ZvBlendSupportSphere sphere(QkVector3d(1, 1, 1), 2.0, 0.5);
  const Contact c = Ask(sphere, QkVector3d(1, 1, 6));
  ASSERT_EQ(c.rc, ZV_OK);
  EXPECT_LT(Distance(c.point, QkVector3d(1, 1, 3)), 1e-15);
  const Contact centre = Ask(sphere, QkVector3d(1, 1, 1));
  EXPECT_EQ(centre.rc, ZV_INVALID_INPUT);
  EXPECT_FALSE(centre.found);
}

TEST_F(ZvBlendSupportTest, ACurveIsMetWhereItCrossesTheNormalPlane) {
  // Two crossings of the plane x = 0, at 2.25 and 1.75 from the centre: equally far off the
  // radius 2, so the first in the curve's order is taken.
  ZvBlendSupportCurve zigzag(
      Polyline(context, {{-1, 0, 2.25}, {1, 0, 2.25}, {1, 0, 1.75}, {-1, 0, 1.75}}), 2.0);
  Contact c = Ask(zigzag, QkVector3d(0, 0, 0), QkVector3d(3, 0, 0));
  ASSERT_EQ(c.rc, ZV_OK) << DescribeTrace();
  EXPECT_TRUE(c.found);
  EXPECT_LT(Distance(c.point, QkVector3d(0, 0, 2.25)), 1e-9);
  // With the radius 1.8 the second is nearer it.
  ZvBlendSupportCurve zigzag2(
      Polyline(context, {{-1, 0, 2.25}, {1, 0, 2.25}, {1, 0, 1.75}, {-1, 0, 1.75}}), 1.8);
  c = Ask(zigzag2, QkVector3d(0, 0, 0), QkVector3d(3, 0, 0));
  EXPECT_LT(Distance(c.point, QkVector3d(0, 0, 1.75)), 1e-9);
  // The plane through a centre away from the origin, x = 0.5; from z = -0.1 the lower crossing
  // lies nearer the radius.
  c = Ask(zigzag, QkVector3d(0.5, 0, -0.1), QkVector3d(1, 0, 0));
  EXPECT_LT(Distance(c.point, QkVector3d(0.5, 0, 1.75)), 1e-9);
  EXPECT_EQ(zigzag.EstimateSamplesNeeded(), 15u);
}

TEST_F(ZvBlendSupportTest, ACurveThatDoesNotCrossIsMetAtAnEndNearThePlane) {
  // Both ends lie within 50 tol of x = 0 and neither crosses it; the start wins although the end
  // is nearer.
  ZvBlendSupportCurve near(Polyline(context, {{0.004, 0, 5}, {0.002, 0, 1}}), 1.0);
  Contact c = Ask(near, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  ASSERT_EQ(c.rc, ZV_OK) << DescribeTrace();
  EXPECT_TRUE(c.found);
  EXPECT_LT(Distance(c.point, QkVector3d(0.004, 0, 5)), 1e-15);
  // Only the end is near: the end.
  ZvBlendSupportCurve endNear(Polyline(context, {{1, 0, 5}, {0.002, 0, 1}}), 1.0);
  c = Ask(endNear, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  EXPECT_TRUE(c.found);
  EXPECT_LT(Distance(c.point, QkVector3d(0.002, 0, 1)), 1e-15);
  // Neither: no contact, and no failure.
  ZvBlendSupportCurve far(Polyline(context, {{1, 0, 5}, {2, 0, 1}}), 1.0);
  c = Ask(far, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  EXPECT_EQ(c.rc, ZV_OK);
  EXPECT_FALSE(c.found);
  // A direction of length 0 fails with the unitise code.
  c = Ask(far, QkVector3d(0, 0, 0), QkVector3d(0, 0, 0));
  EXPECT_EQ(c.rc, ZV_INVALID_INPUT);
}

// The plane z = 0 over [0, 10]^2 and its offset by 1 towards +z.
class SurfaceSupport {
 public:
  SurfaceSupport(const QkContext& context, double dropScale) {
    QkBSplineSurface* plane = nullptr;
    QkBSplineSurface* base = nullptr;
    EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, {0, 0, 0}, {0, 10, 0}, {10, 0, 0},
                                                      {10, 10, 0}, plane),
              1000);
    EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, {0, 0, 0}, {0, 10, 0}, {10, 0, 0},
                                                      {10, 10, 0}, base),
              1000);
    QkOffsetSurface* offset = new (context) QkOffsetSurface(1.0, base, 1);
    support = std::make_unique<ZvBlendSupportSurface>(plane, offset, 1.0, dropScale);
  }
  std::unique_ptr<ZvBlendSupportSurface> support;
};

TEST_F(ZvBlendSupportTest, ASurfaceIsMetThroughItsOffsetUnlessTheDropIsFarAndDoubtful) {
  {
    SurfaceSupport s(context, 1e-5);  // trusted up to 100 max(15 tol, 10 drop scale) = 0.015
    const struct {
      QkVector3d centre;
      bool found;
      QkVector3d contact;
    } cases[] = {
        {{3, 4, 1}, true, {3, 4, 0}},      // on the offset surface
        {{3, 4, 1.05}, true, {3, 4, 0}},   // far, inside, within a tenth of the radius
        {{3, 4, 1.2}, false, {0, 0, 0}},   // far beyond a tenth of the radius
        {{15, 4, 1}, false, {0, 0, 0}},    // far, on the domain's edge
        {{3, -20, 1}, false, {0, 0, 0}},   // far, on the other edge
    };
    for (const auto& c : cases) {
      const Contact got = Ask(*s.support, c.centre, QkVector3d(1, 0, 0), 1e-5);
      ASSERT_EQ(got.rc, ZV_OK) << DescribeTrace();
      EXPECT_EQ(got.found, c.found) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
      if (c.found) {
        EXPECT_LT(Distance(got.point, c.contact), 1e-9);
      }
    }
    EXPECT_EQ(s.support->EstimateSamplesNeeded(), 15u);
    QkTA<QkCurve*> curves;
    QkTA<QkSurface*> surfaces;
    ASSERT_EQ(s.support->DumpForDebuggingOutput(curves, surfaces), ZV_OK);
    EXPECT_EQ(curves.GetSize(), 0u);
    EXPECT_EQ(surfaces.GetSize(), 2u);
    QkSurface* copy = s.support->CreateSupportSurface(context, 1.0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, surfaces[0]);
    delete copy;
  }
  // A larger drop scale trusts the far drop on the edge.
  SurfaceSupport trusting(context, 1.0);
  const Contact c = Ask(*trusting.support, QkVector3d(15, 4, 1), QkVector3d(1, 0, 0), 1e-5);
  EXPECT_TRUE(c.found);
  EXPECT_LT(Distance(c.point, QkVector3d(10, 4, 0)), 1e-9);
}

TEST_F(ZvBlendSupportTest, ABlendIsMetOnThePipeAboutItsSpine) {
  ZvBlendSupportBlendSurface blend(Polyline(context, {{0, 0, 0}, {0, 0, 10}}), 2.0, 1.0);
  Contact c = Ask(blend, QkVector3d(3, 0, 5));
  ASSERT_EQ(c.rc, ZV_OK);
  EXPECT_LT(Distance(c.point, QkVector3d(2, 0, 5)), 1e-9);
  // A ball of radius 5 is met on the far side.
  ZvBlendSupportBlendSurface wide(Polyline(context, {{0, 0, 0}, {0, 0, 10}}), 2.0, 5.0);
  c = Ask(wide, QkVector3d(3, 0, 5));
  EXPECT_LT(Distance(c.point, QkVector3d(-2, 0, 5)), 1e-9);
  // Beyond the end of the spine the foot search does not settle: no contact, no failure.
  qkos_ClearTrace();
  c = Ask(blend, QkVector3d(3, 0, 20));
  EXPECT_EQ(c.rc, ZV_OK);
  EXPECT_FALSE(c.found);
  EXPECT_TRUE(TraceHas(ZV_FAIL, "ZvRuvoMath"));
  EXPECT_EQ(blend.EstimateSamplesNeeded(), 15u);
}

TEST_F(ZvBlendSupportTest, SampleEstimatesFollowTheKinds) {
  const ZvCoordinateSystem f = Tilted();
  const std::vector<QkVector3d> twenty = [] {
    std::vector<QkVector3d> p;
    for (int i = 0; i < 20; ++i) p.push_back(QkVector3d(i, i * i, 0));
    return p;
  }();
  const ZvBlendSupportCurve curve(Polyline(context, twenty, 3), 1.0);
  const ZvBlendSupportBlendSurface blend(Polyline(context, twenty, 3), 1.0, 1.0);
  const ZvBlendSupportSphere sphere(QkVector3d(0, 0, 0), 1.0, 1.0);
  const ZvBlendSupportPlane plane(f);
  const ZvBlendSupportCylinder cylinder(f, 1.0);
  const ZvBlendSupportTorus torus(f, 2.0, 1.0);
  const ZvBlendSupportDegenerateTorus degenerate(f, 1.0, 2.0, 0.1);
  EXPECT_EQ(curve.EstimateSamplesNeeded(), 40u);
  EXPECT_EQ(blend.EstimateSamplesNeeded(), 80u);
  EXPECT_EQ(sphere.EstimateSamplesNeeded(), 36u);
  EXPECT_EQ(plane.EstimateSamplesNeeded(), 15u);
  EXPECT_EQ(cylinder.EstimateSamplesNeeded(), 22u);
  EXPECT_EQ(torus.EstimateSamplesNeeded(), 36u);
  EXPECT_EQ(degenerate.EstimateSamplesNeeded(), 36u);
}

TEST_F(ZvBlendSupportTest, SupportSurfacesAreMadeOnTheFrame) {
  const ZvCoordinateSystem f = Tilted();
  ZvBlendSupportPlane plane(f);
  ZvBlendSupportCylinder cylinder(f, 2.0);
  ZvBlendSupportTorus torus(f, 5.0, 1.0);
  ZvBlendSupportSphere sphere(QkVector3d(0, 0, 0), 1.0, 1.0);
  QkSurface* p = plane.CreateSupportSurface(context, 3.0);
  ASSERT_NE(p, nullptr);
  const QkExtent2d pd = p->GetNaturalUVDomain();
  EXPECT_EQ(pd.GetMin().x, -3.0);
  EXPECT_EQ(pd.GetMax().y, 3.0);
  QkVector3d q;
  ASSERT_EQ(p->EvaluatePoint(QkVector2d(1, 2), q), 1000);
  EXPECT_LT(Distance(q, Local(f, 1, 2, 0)), 1e-12);
  QkSurface* c = cylinder.CreateSupportSurface(context, 4.0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetSTEPUVDomain().GetMin().y, -4.0);
  EXPECT_EQ(c->GetSTEPUVDomain().GetMax().y, 4.0);
  qkos_ClearTrace();
  QkSurface* keep = cylinder.CreateSupportSurface(context, -1.0);
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(TraceHas(ZV_INVALID_INPUT, "ZvRuvoMath"));
  EXPECT_EQ(keep->GetSTEPUVDomain().GetMin().y, 0.0);
  QkSurface* t = torus.CreateSupportSurface(context, 1.0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<QkTorus*>(t)->GetMajorRadius(), 5.0);
  EXPECT_EQ(sphere.CreateSupportSurface(context, 1.0), nullptr);
  for (QkSurface* s : {p, c, keep, t}) delete s;
}

TEST_F(ZvBlendSupportTest, SpinesWrapWhenClosedAndStopWhenOpen) {
  QkBSplineCurve* open = Polyline(context, {{0, 0, 0}, {4, 0, 0}});
  QkBSplineCurve* closed = Polyline(context, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}});
  QkVector3d p, d;
  ASSERT_EQ(EvaluateSpine(open, 1.5, p, d), ZV_OK);
  EXPECT_LT(Distance(p, QkVector3d(4, 0, 0)), 1e-15);
  EXPECT_LT(Distance(d, QkVector3d(4, 0, 0)), 1e-12);  // not unitised
  ASSERT_EQ(EvaluateSpine(closed, 1.0 + 1.0 / 6.0, p, d), ZV_OK);
  EXPECT_LT(Distance(p, QkVector3d(2, 0, 0)), 1e-12);
  ASSERT_EQ(EvaluateSpine(open, -0.25, p, d), ZV_OK);  // below the start: passed on unchanged
  EXPECT_LT(Distance(p, QkVector3d(-1, 0, 0)), 1e-12);

  QkVector3d foot, tangent;
  ASSERT_EQ(FindSpineFoot(open, QkVector3d(1.3, 5, -2), foot, tangent), ZV_OK);
  EXPECT_LT(Distance(foot, QkVector3d(1.3, 0, 0)), 1e-8);
  EXPECT_LT(Distance(tangent, QkVector3d(1, 0, 0)), 1e-15);
  EXPECT_EQ(FindSpineFoot(open, QkVector3d(9, 5, -2), foot, tangent), ZV_FAIL);
  delete open;
  delete closed;
}

}  // namespace
