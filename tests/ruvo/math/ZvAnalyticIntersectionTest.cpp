// Exact points of the common curve of two implicit surfaces, the intersection curve over a
// rough polyline, and the spline through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "ZvAnalyticIntersection.h"
#include "ZvRuvoMathTestSupport.h"

namespace {

using namespace zvmathtest;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

constexpr double kPi = 3.14159265358979323846;

// The first-order distance of a point from an implicit surface.
double ImplicitDistance(const ZvAnalyticSurface& s, const QkVector3d& p) {
  const QkVector3d g(s.dFdx(p.x, p.y, p.z), s.dFdy(p.x, p.y, p.z), s.dFdz(p.x, p.y, p.z));
  return std::fabs(s.F(p.x, p.y, p.z)) / g.Length();
}

// A placed kind: the local surface in the frame with axes x, y (z = x × y) at the origin.
ZvStdAutoPtr<ZvAnalyticSurface>* Placed(ZvAnalyticSurface* local, const point& origin,
                                        const point& x, const point& y) {
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(origin, x, y), ZV_OK);
  ZvStdAutoPtr<ZvAnalyticSurface> inner(local);
  auto* placed = new ZvStdAutoPtr<ZvAnalyticSurface>;
  EXPECT_EQ(PlaceAnalyticSurfaceInFrame(inner, frame, *placed), ZV_OK);
  return placed;
}

// n points of the curve c over [t0, t1], each moved by up to 1e-3 in a fixed pseudo-random way.
std::vector<QkVector3d> Perturbed(const std::function<QkVector3d(double)>& c, double t0, double t1,
                                  int n) {
  std::vector<QkVector3d> points;
  for (int i = 0; i < n; ++i) {
    const QkVector3d p = c(t0 + (t1 - t0) * i / (n - 1));
    const double a = std::sin(12.9898 * i) * 43758.5453;
    const double f = a - std::floor(a);
    points.push_back(p + QkVector3d(std::cos(7 * f), std::sin(5 * f), std::cos(3 * f + 1)) *
                             (0.577e-3 * (i % 3 == 0 ? 1.0 : -1.0)));
  }
  return points;
}

struct IntersectionCase {
  const char* name;
  const ZvAnalyticSurface* a;
  const ZvAnalyticSurface* b;
  std::vector<QkVector3d> samples;
};

using ZvAnalyticIntersectionTest = RuvoTest;

TEST_F(ZvAnalyticIntersectionTest, CurvesFromRoughPolylinesLieOnBothSurfaces) {
  const double c40 = std::cos(40 * kPi / 180), s40 = std::sin(40 * kPi / 180);
  // A cylinder of radius 1 about z cut by a plane through the origin tilted by 40 degrees.
  ZvAnalyticPlane tilted(0, 0, 0, s40, 0, c40);
  std::unique_ptr<ZvStdAutoPtr<ZvAnalyticSurface>> cylinder(
      Placed(new ZvAnalyticCylinder(1, 1), ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0),
             ZvMakeVector(0, 1, 0)));
  auto ellipse = [&](double t) {
    return QkVector3d(std::cos(t), std::sin(t), -std::cos(t) * s40 / c40);
  };
  // A sphere cut through its centre.
  ZvAnalyticSphere sphere(1, 2, 3, 2);
  ZvAnalyticPlane through(1, 2, 3, 0, 1, 0);
  auto great = [](double t) { return QkVector3d(1 + 2 * std::cos(t), 2, 3 + 2 * std::sin(t)); };
  // Perpendicular cylinders of radii 2 (about z) and 1 (about x).
  std::unique_ptr<ZvStdAutoPtr<ZvAnalyticSurface>> wide(
      Placed(new ZvAnalyticCylinder(2, 2), ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0),
             ZvMakeVector(0, 1, 0)));
  std::unique_ptr<ZvStdAutoPtr<ZvAnalyticSurface>> narrow(
      Placed(new ZvAnalyticCylinder(1, 1), ZvMakePoint(0, 0, 0), ZvMakeVector(0, 1, 0),
             ZvMakeVector(0, 0, 1)));
  auto saddle = [](double t) {
    return QkVector3d(std::sqrt(4 - std::sin(t) * std::sin(t)), std::sin(t), std::cos(t));
  };
  // A torus (3, 1) about z cut by the plane z = 0.5.
  std::unique_ptr<ZvStdAutoPtr<ZvAnalyticSurface>> torus(
      Placed(new ZvAnalyticTorus(3, 1), ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0),
             ZvMakeVector(0, 1, 0)));
  ZvAnalyticPlane level(0, 0, 0.5, 0, 0, 1);
  const double outer = 3 + std::sqrt(0.75);
  auto ring = [&](double t) { return QkVector3d(outer * std::cos(t), outer * std::sin(t), 0.5); };

  const IntersectionCase cases[] = {
      {"plane and cylinder at 40 degrees", &tilted, cylinder->get(),
       Perturbed(ellipse, 0.2, 5.8, 120)},
      {"sphere and plane", &sphere, &through, Perturbed(great, -1.0, 2.5, 60)},
      {"perpendicular cylinders", wide->get(), narrow->get(), Perturbed(saddle, -1.3, 1.3, 40)},
      {"torus and plane", torus->get(), &level, Perturbed(ring, 0.0, 4.0, 80)},
  };
  for (const IntersectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ZvStdVector<QkVector3d> samples = Vector(c.samples);
    QkBSplineCurve* made = nullptr;
    ASSERT_EQ(IntersectSurfacesToGetCurve(context, *c.a, *c.b, 1e-6, samples, made), 1000);
    Owned<QkBSplineCurve> curve(made);
    const QkExtent1d interval = curve->GetNaturalInterval();
    EXPECT_EQ(interval.GetMin(), 0.0);
    EXPECT_EQ(interval.GetMax(), 1.0);
    double worst = 0;
    for (int k = 0; k < 200; ++k) {
      QkVector3d p;
      // Between the interpolated points, where the spline is farthest from them.
      ASSERT_EQ(curve->EvaluatePoint((k + 0.37) / 200.0, p), 1000);
      worst = std::max({worst, ImplicitDistance(*c.a, p), ImplicitDistance(*c.b, p)});
    }
    EXPECT_LE(worst, 1e-7);
    { char text[32]; std::snprintf(text, sizeof text, "%.3g", worst); RecordProperty(c.name, text); }
    // The ends are the exact points of the first and last samples.
    QkVector3d start;
    ASSERT_EQ(curve->EvaluatePoint(0.0, start), 1000);
    EXPECT_LE(Distance(start, c.samples.front()), 2e-3);
  }
}

TEST_F(ZvAnalyticIntersectionTest, TheNewtonProjectionMovesAcrossTheCurveOnly) {
  ZvAnalyticSphere sphere(0, 0, 0, 2);
  ZvAnalyticPlane plane(0, 0, 0, 0, 0, 1);
  ZvAnalyticIntersecter intersecter(sphere, plane);
  // A point off the great circle lands on it, moved perpendicular to it.
  QkVector3d result;
  ASSERT_EQ(intersecter.GetIntersectionPoint(QkVector3d(2.3, 0, 0.2), result), 1000);
  ExpectNear(result, QkVector3d(2, 0, 0), 1e-9);
  // A point already on both stays where it is.
  ASSERT_EQ(intersecter.GetIntersectionPoint(QkVector3d(0, 2, 0), result), 1000);
  EXPECT_EQ(result.x, 0.0);
  EXPECT_EQ(result.y, 2.0);
  EXPECT_EQ(result.z, 0.0);
  // A copy shares the surfaces and answers the same.
  ZvAnalyticIntersecter copy(intersecter);
  QkVector3d again;
  ASSERT_EQ(copy.GetIntersectionPoint(QkVector3d(2.3, 0, 0.2), again), 1000);
  ExpectNear(again, QkVector3d(2, 0, 0), 1e-9);
}

// Where two surfaces touch (an edge that ends where its faces turn tangent) the gradients are
// parallel: a point on both is the intersection; one on neither still ends with the code.
TEST_F(ZvAnalyticIntersectionTest, ATouchingPointOnBothIsTheIntersection) {
  ZvAnalyticSphere ball(0, 0, 0, 1);
  ZvAnalyticPlane top(0, 0, 1, 0, 0, 1);
  ZvAnalyticIntersecter touching(ball, top);
  QkVector3d result;
  ASSERT_EQ(touching.GetIntersectionPoint(QkVector3d(0, 0, 1), result), 1000);
  ExpectNear(result, QkVector3d(0, 0, 1), 1e-15);
  ZvAnalyticPlane above(0, 0, 1.5, 0, 0, 1);
  ZvAnalyticIntersecter apart(ball, above);
  qkos_ClearTrace();
  EXPECT_NE(apart.GetIntersectionPoint(QkVector3d(0, 0, 1), result), 1000);
  qkos_ClearTrace();
}

TEST_F(ZvAnalyticIntersectionTest, SurfacesWithoutACommonCurveEndWithACode) {
  // Parallel planes: J J^T is singular, and the solver's code comes back.
  ZvAnalyticPlane low(0, 0, 0, 0, 0, 1), high(0, 0, 1, 0, 0, 1);
  ZvAnalyticIntersecter parallel(low, high);
  QkVector3d result;
  const ZvResultCode singular = parallel.GetIntersectionPoint(QkVector3d(0, 0, 0.5), result);
  EXPECT_NE(singular, 1000);
  EXPECT_TRUE(TraceHas(singular, "ZvRuvoMath"));
  const ZvStdVector<QkVector3d> samples = Vector({QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)});
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(IntersectSurfacesToGetCurve(context, low, high, 1e-6, samples, curve), singular);
  EXPECT_EQ(curve, nullptr) << "only the interpolation writes the curve";

  // A point on the axis of a torus has no gradient: 1001 at once, not a walk on NaN.
  std::unique_ptr<ZvStdAutoPtr<ZvAnalyticSurface>> torus(
      Placed(new ZvAnalyticTorus(3, 1), ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0),
             ZvMakeVector(0, 1, 0)));
  ZvAnalyticPlane side(0, 0, 0, 1, 0, 0);
  ZvAnalyticIntersecter onAxis(*torus->get(), side);
  EXPECT_EQ(onAxis.GetIntersectionPoint(QkVector3d(0, 0, 0.5), result), 1001);

  // Disjoint surfaces never take a short step: 1001 after 50.
  ZvAnalyticSphere ball(0, 0, 0, 1);
  ZvAnalyticPlane away(0, 0, 5, 0, 0, 1);
  ZvAnalyticIntersecter disjoint(ball, away);
  EXPECT_EQ(disjoint.GetIntersectionPoint(QkVector3d(0.3, 0.2, 2), result), 1001);
}

TEST_F(ZvAnalyticIntersectionTest, ThePolylineIsParameterisedByChordLength) {
  ZvAnalyticSphere sphere(0, 0, 0, 2);
  ZvAnalyticPlane plane(0, 0, 0, 0, 0, 1);
  ZvAnalyticIntersectionCurve curve;
  ZvStdAutoPtr<ZvAnalyticIntersecter> intersecter(new ZvAnalyticIntersecter(sphere, plane));
  const ZvStdVector<QkVector3d> points =
      Vector({QkVector3d(2, 0, 0), QkVector3d(2, 1, 0), QkVector3d(2, 1, 0), QkVector3d(2, 4, 0)});
  ASSERT_EQ(curve.SetCurve(intersecter, points), 1000);
  EXPECT_EQ(intersecter.get(), nullptr);
  EXPECT_EQ(curve.GetLinearLength(), 4.0);
  struct Linear {
    double t;
    QkVector3d expected;
  };
  for (const Linear& l : {Linear{0, {2, 0, 0}}, Linear{0.125, {2, 0.5, 0}}, Linear{0.25, {2, 1, 0}},
                          Linear{0.5, {2, 2, 0}}, Linear{1, {2, 4, 0}}, Linear{1.5, {2, 6, 0}},
                          Linear{-0.25, {2, -1, 0}}}) {
    QkVector3d p;
    ASSERT_EQ(curve.LinearEvaluate(l.t, p), 1000);
    ExpectNear(p, l.expected, 1e-15);
  }
  QkVector3d exact;
  ASSERT_EQ(curve.Evaluate(0.125, exact), 1000);
  ExpectNear(exact, QkVector3d(2, 0.5, 0) * (2 / std::sqrt(4.25)), 1e-9);

  // Two equal last samples: the end is still the last sample, and beyond it the last segment
  // with a length continues.
  const ZvStdVector<QkVector3d> repeated =
      Vector({QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 0, 0)});
  ZvStdAutoPtr<ZvAnalyticIntersecter> second(new ZvAnalyticIntersecter(sphere, plane));
  ASSERT_EQ(curve.SetCurve(second, repeated), 1000);
  for (const Linear& l : {Linear{1, {1, 0, 0}}, Linear{2, {2, 0, 0}}}) {
    QkVector3d p;
    ASSERT_EQ(curve.LinearEvaluate(l.t, p), 1000);
    ExpectNear(p, l.expected, 1e-15);
  }
}

TEST_F(ZvAnalyticIntersectionTest, APolylineWithoutLengthIsRefused) {
  ZvAnalyticSphere sphere(0, 0, 0, 2);
  ZvAnalyticPlane plane(0, 0, 0, 0, 0, 1);
  const QkVector3d p(2, 0, 0);
  const QkVector3d nan(std::nan(""), 0, 0);
  struct Row {
    const char* name;
    std::vector<QkVector3d> points;
  };
  for (const Row& r : {Row{"no point", {}}, Row{"one point", {p}}, Row{"all equal", {p, p, p}},
                       Row{"not finite", {p, nan}}}) {
    SCOPED_TRACE(r.name);
    ZvAnalyticIntersectionCurve curve;
    ZvStdAutoPtr<ZvAnalyticIntersecter> intersecter(new ZvAnalyticIntersecter(sphere, plane));
    EXPECT_EQ(curve.SetCurve(intersecter, Vector(r.points)), 1001);
    EXPECT_NE(intersecter.get(), nullptr) << "a refused polyline takes nothing over";
    QkVector3d q;
    EXPECT_EQ(curve.Evaluate(0.5, q), 1005);
    QkBSplineCurve* made = nullptr;
    EXPECT_EQ(IntersectSurfacesToGetCurve(context, sphere, plane, 1e-6, Vector(r.points), made),
              1001);
    EXPECT_EQ(made, nullptr);
  }
}

TEST_F(ZvAnalyticIntersectionTest, ThePointCountFollowsSamplesAndLength) {
  ZvAnalyticSphere sphere(0, 0, 0, 300);
  ZvAnalyticPlane plane(0, 0, 0, 0, 0, 1);
  struct Count {
    double length;
    int samples;
    uint32_t points;
  };
  // max(5 x samples, 2 x floor(length)), at most 1000.
  for (const Count& c : {Count{0.4, 2, 10}, Count{3.7, 4, 20}, Count{30.9, 4, 60},
                         Count{700, 3, 1000}}) {
    std::vector<QkVector3d> points;
    for (int i = 0; i < c.samples; ++i) {
      const double t = c.length / 300 * i / (c.samples - 1);
      points.push_back(QkVector3d(300 * std::cos(t), 300 * std::sin(t), 0));
    }
    QkBSplineCurve* made = nullptr;
    ASSERT_EQ(IntersectSurfacesToGetCurve(context, sphere, plane, 1e-6, Vector(points), made),
              1000);
    Owned<QkBSplineCurve> curve(made);
    EXPECT_EQ(curve->GetNumberControlPoints(), c.points) << "length " << c.length;
  }
}

TEST_F(ZvAnalyticIntersectionTest, TransposeChecksTheShapes) {
  QkMatrix source(2, 3), target(3, 2), wrong(2, 3);
  source.SetAt(0, 2, 5.0);
  source.SetAt(1, 0, -1.0);
  ASSERT_EQ(TransposeMatrix(source, target), 1000);
  EXPECT_EQ(target.GetAt(2, 0), 5.0);
  EXPECT_EQ(target.GetAt(0, 1), -1.0);
  EXPECT_EQ(TransposeMatrix(source, wrong), 1005);
}

}  // namespace
