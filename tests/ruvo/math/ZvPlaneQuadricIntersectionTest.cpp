// Exact conics of planes through spheres, cylinders and cones, and the arcs through three
// points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvAnalyticSurface.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaEllipse.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvPlaneQuadricIntersection.h"
#include "qk/qkos.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180;

double Dist(const point& a, const point& b) { return Distance(a, b); }

// The first-order distance of a point from a Gexa analytic surface, through its implicit form.
double SurfaceDistance(const ZvGexaSurface& s, const point& p) {
  ZvStdAutoPtr<ZvAnalyticSurface> f;
  EXPECT_EQ(Convert(&s, f), ZV_OK);
  const double g = std::sqrt(std::pow(f->dFdx(p.x, p.y, p.z), 2) +
                             std::pow(f->dFdy(p.x, p.y, p.z), 2) +
                             std::pow(f->dFdz(p.x, p.y, p.z), 2));
  return std::fabs(f->F(p.x, p.y, p.z)) / g;
}

// 100 samples of the curve over its range: their largest distance from both surfaces; the
// curve must start at `start`, end at `end` and pass through `middle`.
void ExpectOnBoth(const ZvGexaCurve& curve, const ZvGexaSurface& a, const ZvGexaSurface& b,
                  const point& start, const point& middle, const point& end) {
  double t0 = 0, t1 = 0;
  ASSERT_EQ(curve.GetParameterRange(t0, t1), ZV_OK);
  double worst = 0, nearMiddle = 1e9;
  for (int k = 0; k < 100; ++k) {
    point p;
    ASSERT_EQ(curve.Evaluate(t0 + (t1 - t0) * k / 99.0, p), ZV_OK);
    worst = std::max({worst, SurfaceDistance(a, p), SurfaceDistance(b, p)});
  }
  for (int k = 0; k <= 4000; ++k) {
    point p;
    ASSERT_EQ(curve.Evaluate(t0 + (t1 - t0) * k / 4000.0, p), ZV_OK);
    nearMiddle = std::min(nearMiddle, Dist(p, middle));
  }
  EXPECT_LE(worst, 1e-9);
  point p0, p1;
  ASSERT_EQ(curve.Evaluate(t0, p0), ZV_OK);
  ASSERT_EQ(curve.Evaluate(t1, p1), ZV_OK);
  EXPECT_LE(Dist(p0, start), 1e-9);
  EXPECT_LE(Dist(p1, end), 1e-9);
  EXPECT_LE(nearMiddle, 5e-3) << "the arc runs through the middle point";
}

// 100 samples of the curve lie at the radius from the centre.
void ExpectCircle(const ZvGexaCurve& curve, const point& centre, double radius) {
  double t0 = 0, t1 = 0;
  ASSERT_EQ(curve.GetParameterRange(t0, t1), ZV_OK);
  for (int k = 0; k < 100; ++k) {
    point p;
    ASSERT_EQ(curve.Evaluate(t0 + (t1 - t0) * k / 99.0, p), ZV_OK);
    EXPECT_NEAR(Dist(p, centre), radius, 1e-12);
  }
}

std::unique_ptr<ZvGexaPlane> Plane(const point& origin, const point& normal) {
  std::unique_ptr<ZvGexaPlane> plane(new ZvGexaPlane);
  EXPECT_EQ(plane->SetPlane(origin, normal), ZV_OK);
  return plane;
}

point Scaled(const point& p, double s) { return ZvMakePoint(p.x * s, p.y * s, p.z * s); }

TEST(ZvPlaneQuadricIntersectionTest, ASphereCutByAPlane) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(ZvMakePoint(1, 2, 3), 2.0), ZV_OK);
  const auto plane = Plane(ZvMakePoint(1, 2, 3), ZvMakeVector(0, 0, 1));
  const point s = ZvMakePoint(3, 2, 3), m = ZvMakePoint(1, 4, 3), e = ZvMakePoint(-1, 2, 3);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ASSERT_EQ(SpherePlaneIntersection(plane.get(), &sphere, 1e-6, s, m, e, curve), ZV_OK);
  ExpectCircle(*curve.get(), ZvMakePoint(1, 2, 3), 2.0);
  ExpectOnBoth(*curve.get(), sphere, *plane, s, m, e);

  // A plane 2 - 1e-7 from the centre touches within the tolerance: no curve.
  const auto grazing = Plane(ZvMakePoint(1, 2, 5 - 1e-7), ZvMakeVector(0, 0, 1));
  qkos_ClearTrace();
  EXPECT_EQ(SpherePlaneIntersection(grazing.get(), &sphere, 1e-6, s, m, e, curve), ZV_FAIL);
  EXPECT_EQ(qkos_GetTrace().size(), 1u) << "refused at once, before any arc is tried";
  // 2 - 2e-6 away, the small circle is made.
  const auto close = Plane(ZvMakePoint(1, 2, 5 - 2e-6), ZvMakeVector(0, 0, 1));
  const double r = std::sqrt(4 - (2 - 2e-6) * (2 - 2e-6));
  const point cs = ZvMakePoint(1 + r, 2, 5 - 2e-6), cm = ZvMakePoint(1, 2 + r, 5 - 2e-6),
              ce = ZvMakePoint(1 - r, 2, 5 - 2e-6);
  ASSERT_EQ(SpherePlaneIntersection(close.get(), &sphere, 1e-6, cs, cm, ce, curve), ZV_OK);
  ExpectCircle(*curve.get(), ZvMakePoint(1, 2, 5 - 2e-6), r);
}

TEST(ZvPlaneQuadricIntersectionTest, ACylinderCutByPlanes) {
  ZvGexaCylinder cylinder;
  ZvCoordinateSystem frame;
  ASSERT_EQ(cylinder.SetCylinder(frame, 1.0, 1.0, -10, 10, 1), ZV_OK);
  // Tilted by 45 degrees: the ellipse about (0, 0, 5) with semi-axes sqrt 2 and 1.
  const auto tilted = Plane(ZvMakePoint(0, 0, 5), ZvMakeVector(1, 0, 1));
  auto on = [](double phi) { return ZvMakePoint(std::cos(phi), std::sin(phi), 5 - std::cos(phi)); };
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ASSERT_EQ(CylinderPlaneIntersection(tilted.get(), &cylinder, 1e-6, on(0.3), on(1.5), on(2.9), curve),
            ZV_OK);
  const ZvGexaEllipse* ellipse = dynamic_cast<const ZvGexaEllipse*>(curve.get());
  ASSERT_NE(ellipse, nullptr);
  double a = 0, b = 0;
  ellipse->GetRadius(a, b);
  EXPECT_NEAR(a, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(b, 1.0, 1e-12);
  point centre, x;
  ellipse->GetCenter(centre);
  ellipse->GetXAxis(x);
  EXPECT_LE(Dist(centre, ZvMakePoint(0, 0, 5)), 1e-12);
  EXPECT_NEAR(std::fabs(x.x * -1 + x.z * 1) / std::sqrt(2.0), 1.0, 1e-12) << "major along (-1, 0, 1)";
  ExpectOnBoth(*curve.get(), cylinder, *tilted, on(0.3), on(1.5), on(2.9));

  // Perpendicular to the axis, with either normal: the circle of radius 1.
  for (double nz : {1.0, -1.0}) {
    const auto level = Plane(ZvMakePoint(0, 0, 2), ZvMakeVector(0, 0, nz));
    const point s = ZvMakePoint(1, 0, 2), m = ZvMakePoint(0, 1, 2), e = ZvMakePoint(-1, 0, 2);
    ASSERT_EQ(CylinderPlaneIntersection(level.get(), &cylinder, 1e-6, s, m, e, curve), ZV_OK);
    ExpectCircle(*curve.get(), ZvMakePoint(0, 0, 2), 1.0);
    ExpectOnBoth(*curve.get(), cylinder, *level, s, m, e);
  }

  // Along the axis: a surface line, or nothing beyond the radius.
  const auto along = Plane(ZvMakePoint(0.5, 0, 0), ZvMakeVector(1, 0, 0));
  const double y = std::sqrt(0.75);
  ASSERT_EQ(CylinderPlaneIntersection(along.get(), &cylinder, 1e-6, ZvMakePoint(0.5, y, 0),
                                      ZvMakePoint(0.5, y, 1), ZvMakePoint(0.5, y, 2), curve),
            ZV_OK);
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveStraight);
  const auto outside = Plane(ZvMakePoint(1.1, 0, 0), ZvMakeVector(1, 0, 0));
  EXPECT_EQ(CylinderPlaneIntersection(outside.get(), &cylinder, 1e-6, ZvMakePoint(1, 0, 0),
                                      ZvMakePoint(1, 0, 1), ZvMakePoint(1, 0, 2), curve),
            ZV_FAIL);
}

// The cone of half-angle 30 degrees with its apex at the origin about z.
struct Cone30 {
  ZvGexaCone cone;
  Cone30() {
    ZvCoordinateSystem frame;
    // Radius 1 at height 0 means the apex at z = -1 / tan 30; move the frame up so that the
    // apex lies at the origin.
    const double h = 1.0 / std::tan(30 * kDeg);
    EXPECT_EQ(frame.SetSystem(ZvMakePoint(0, 0, h), ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0)),
              ZV_OK);
    EXPECT_EQ(cone.SetCone(frame, 1.0, 1.0, 30 * kDeg, -h, 4.0, 1.0), ZV_OK);
  }
  // The cone's point in the plane n . p = d on the surface line at angle phi.
  static point OnPlane(const point& n, double d, double phi) {
    const point g = ZvMakeVector(std::sin(30 * kDeg) * std::cos(phi),
                                 std::sin(30 * kDeg) * std::sin(phi), std::cos(30 * kDeg));
    return Scaled(g, d / (n.x * g.x + n.y * g.y + n.z * g.z));
  }
};

TEST(ZvPlaneQuadricIntersectionTest, AConeCutByPlanes) {
  Cone30 c;
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaCurve> curve;

  // Tilted by 20 degrees at distance 1 from the apex: an ellipse.
  const point n20 = ZvMakeVector(std::sin(20 * kDeg), 0, std::cos(20 * kDeg));
  const auto p20 = Plane(Scaled(n20, 1.0), n20);
  const point s = Cone30::OnPlane(n20, 1, 0.2), m = Cone30::OnPlane(n20, 1, 2.0),
              e = Cone30::OnPlane(n20, 1, 4.0);
  ASSERT_EQ(ConePlaneIntersection(stack(), p20.get(), &c.cone, 1e-6, s, m, e, curve), ZV_OK);
  const ZvGexaEllipse* ellipse = dynamic_cast<const ZvGexaEllipse*>(curve.get());
  ASSERT_NE(ellipse, nullptr);
  point centre;
  ellipse->GetCenter(centre);
  double a = 0, b = 0;
  ellipse->GetRadius(a, b);
  EXPECT_NEAR(centre.x, -0.13507, 5e-6);
  EXPECT_NEAR(centre.y, 0.0, 1e-12);
  EXPECT_NEAR(centre.z, 1.11334, 5e-6);
  EXPECT_NEAR(a, 0.68404, 5e-6);
  ExpectOnBoth(*curve.get(), c.cone, *p20, s, m, e);

  // Parallel to a surface line at distance 2: a parabola with vertex (2/sqrt 3, 0, 2).
  const point n60 = ZvMakeVector(std::cos(30 * kDeg), 0, std::sin(30 * kDeg));
  const double dm = 2.0;
  const auto p60 = Plane(Scaled(n60, dm), n60);
  const point ps = Cone30::OnPlane(n60, dm, -2.0), pm = Cone30::OnPlane(n60, dm, 0.0),
              pe = Cone30::OnPlane(n60, dm, 2.5);
  EXPECT_LE(Dist(pm, ZvMakePoint(dm / std::sqrt(3.0), 0, dm)), 1e-12) << "the vertex";
  ASSERT_EQ(ConePlaneIntersection(stack(), p60.get(), &c.cone, 1e-6, ps, pm, pe, curve), ZV_OK);
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveNurbs);
  ExpectOnBoth(*curve.get(), c.cone, *p60, ps, pm, pe);
  // The vertex lies a = m / (2 sqrt 3) from the focus, which the plane's points measure: a
  // point of the parabola at height y over the vertex lies x^2 / (4a) from the tangent.
  {
    const double aExpected = dm / (2 * std::sqrt(3.0));
    // Along the opening direction (-1/2, 0, sqrt 3 / 2) and across it (0, 1, 0).
    const point q = Cone30::OnPlane(n60, dm, 1.0);
    const point rel = ZvMakeVector(q.x - pm.x, q.y - pm.y, q.z - pm.z);
    const double along = -0.5 * rel.x + std::sqrt(3.0) / 2 * rel.z;
    const double across = rel.y;
    EXPECT_NEAR(along, across * across / (4 * aExpected), 1e-12);
  }

  // Parallel to the axis: a hyperbola.
  const auto side = Plane(ZvMakePoint(0.5, 0, 0), ZvMakeVector(1, 0, 0));
  auto hyper = [](double y) {
    const double z = std::sqrt(0.25 + y * y) / std::tan(30 * kDeg);
    return ZvMakePoint(0.5, y, z);
  };
  ASSERT_EQ(ConePlaneIntersection(stack(), side.get(), &c.cone, 1e-6, hyper(-1.5), hyper(0.2),
                                  hyper(2.0), curve),
            ZV_OK);
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveNurbs);
  ExpectOnBoth(*curve.get(), c.cone, *side, hyper(-1.5), hyper(0.2), hyper(2.0));

  // Perpendicular to the axis at height 3: the circle of radius 3 tan 30.
  const auto level = Plane(ZvMakePoint(0, 0, 3), ZvMakeVector(0, 0, 1));
  const double r = 3 * std::tan(30 * kDeg);
  ASSERT_EQ(ConePlaneIntersection(stack(), level.get(), &c.cone, 1e-6, ZvMakePoint(r, 0, 3),
                                  ZvMakePoint(0, r, 3), ZvMakePoint(-r, 0, 3), curve),
            ZV_OK);
  ExpectCircle(*curve.get(), ZvMakePoint(0, 0, 3), r);

  // Through the apex: a surface line when the plane holds one, else nothing.
  const point nGen = ZvMakeVector(std::cos(30 * kDeg), 0, -std::sin(30 * kDeg));
  const auto holding = Plane(ZvMakePoint(0, 0, 0), nGen);
  const point g = ZvMakeVector(std::sin(30 * kDeg), 0, std::cos(30 * kDeg));
  ASSERT_EQ(ConePlaneIntersection(stack(), holding.get(), &c.cone, 1e-6, Scaled(g, 1), Scaled(g, 2),
                                  Scaled(g, 3), curve),
            ZV_OK);
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveStraight);
  const auto apexOnly = Plane(ZvMakePoint(0, 0, 0), ZvMakeVector(0, 0, 1));
  EXPECT_EQ(ConePlaneIntersection(stack(), apexOnly.get(), &c.cone, 1e-6, ZvMakePoint(0, 0, 0),
                                  ZvMakePoint(0, 0, 0), ZvMakePoint(0, 0, 0), curve),
            ZV_FAIL);
}

// The same double cone described as narrowing along its axis (the frame's z down through it,
// semi-angle -30 degrees): the same ellipse and circle, on the cone.
TEST(ZvPlaneQuadricIntersectionTest, ANarrowingConeCutsTheSameConics) {
  ZvGexaCone cone;
  ZvCoordinateSystem frame;
  const double h = 1.0 / std::tan(30 * kDeg);
  ASSERT_EQ(frame.SetSystem(ZvMakePoint(0, 0, h), ZvMakeVector(1, 0, 0), ZvMakeVector(0, -1, 0)),
            ZV_OK);
  ASSERT_EQ(cone.SetCone(frame, 1.0, 1.0, -30 * kDeg, -4.0, h, 1.0), ZV_OK);
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaCurve> curve;
  const point n20 = ZvMakeVector(std::sin(20 * kDeg), 0, std::cos(20 * kDeg));
  const auto p20 = Plane(Scaled(n20, 1.0), n20);
  const point s = Cone30::OnPlane(n20, 1, 0.2), m = Cone30::OnPlane(n20, 1, 2.0),
              e = Cone30::OnPlane(n20, 1, 4.0);
  ASSERT_EQ(ConePlaneIntersection(stack(), p20.get(), &cone, 1e-6, s, m, e, curve), ZV_OK);
  const ZvGexaEllipse* ellipse = dynamic_cast<const ZvGexaEllipse*>(curve.get());
  ASSERT_NE(ellipse, nullptr);
  double a = 0, b = 0;
  ellipse->GetRadius(a, b);
  EXPECT_NEAR(a, 0.68404, 5e-6);
  ExpectOnBoth(*curve.get(), cone, *p20, s, m, e);
  const auto level = Plane(ZvMakePoint(0, 0, 3), ZvMakeVector(0, 0, 1));
  const double r = 3 * std::tan(30 * kDeg);
  ASSERT_EQ(ConePlaneIntersection(stack(), level.get(), &cone, 1e-6, ZvMakePoint(r, 0, 3),
                                  ZvMakePoint(0, r, 3), ZvMakePoint(-r, 0, 3), curve),
            ZV_OK);
  ExpectCircle(*curve.get(), ZvMakePoint(0, 0, 3), r);
}

TEST(ZvPlaneQuadricIntersectionTest, TheMiddlePointChoosesTheArc) {
  const point centre = ZvMakePoint(0, 0, 0), normal = ZvMakeVector(0, 0, 1);
  const point start = ZvMakePoint(1, 0, 0), end = ZvMakePoint(0, 1, 0);
  struct Arc {
    double middleDegrees;
    bool sense;
    double length;
  };
  for (const Arc& arc : {Arc{45, true, kPi / 2}, Arc{225, false, 1.5 * kPi}}) {
    SCOPED_TRACE(arc.middleDegrees);
    const point middle =
        ZvMakePoint(std::cos(arc.middleDegrees * kDeg), std::sin(arc.middleDegrees * kDeg), 0);
    bool sense = !arc.sense;
    ASSERT_EQ(GetArcSense(centre, normal, start, middle, end, sense), ZV_OK);
    EXPECT_EQ(sense, arc.sense);
    ZvStdAutoPtr<ZvGexaCurve> curve;
    ASSERT_EQ(MakeCircularArc(centre, normal, 1.0, start, middle, end, curve), ZV_OK);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(curve->GetParameterRange(t0, t1), ZV_OK);
    double length = 0;
    point previous;
    ASSERT_EQ(curve->Evaluate(t0, previous), ZV_OK);
    for (int k = 1; k <= 2000; ++k) {
      point p;
      ASSERT_EQ(curve->Evaluate(t0 + (t1 - t0) * k / 2000.0, p), ZV_OK);
      length += Dist(p, previous);
      previous = p;
    }
    EXPECT_NEAR(length, arc.length, 1e-5);
    // The elliptic builder takes the same turn.
    ASSERT_EQ(MakeEllipticalArc(centre, ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0), 1.0, 1.0,
                                start, middle, end, curve),
              ZV_OK);
    point halfway;
    ASSERT_EQ(curve->GetParameterRange(t0, t1), ZV_OK);
    ASSERT_EQ(curve->Evaluate(0.5 * (t0 + t1), halfway), ZV_OK);
    EXPECT_LE(Dist(halfway, middle), 1e-9);
  }
  // A start that is not on the circle's sense frame at angle pi cannot occur: the frame is made
  // from it; a start at the centre has no frame at all.
  bool sense = false;
  EXPECT_NE(GetArcSense(centre, normal, centre, start, end, sense), ZV_OK);
}

}  // namespace
