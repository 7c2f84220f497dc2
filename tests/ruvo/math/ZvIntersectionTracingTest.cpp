// Intersection curves of kernel surfaces from rough samples, by careful tracing and by quick
// interpolation of the chart, on kernel B-spline surfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ZvIntersectionTracing.h"
#include "ZvRuvoMathTestSupport.h"

namespace {

using namespace zvmathtest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-6;

// A plain kernel B-spline surface with the exact one's record.
Owned<QkSurface> Plain(const QkContext& context, QkBSplineSurface* exact) {
  Owned<QkSurface> keep(exact);
  QkBSplineSurface* nurb = nullptr;
  EXPECT_EQ(exact->MakeNurb(context, nurb), 1000);
  return Owned<QkSurface>(nurb);
}

Owned<QkSurface> CylinderAlongX(const QkContext& context, double r) {
  auto* c = new (context) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1),
                                     r, 0, 0);
  QkExtent2d d(QkVector2d(0, -6), QkVector2d(360, 6));
  c->AdjustSTEPUVDomain(d);
  return Plain(context, c);
}

// The largest distance of 100 points of the curve from either surface.
double OffBoth(const QkCurve& c, const QkSurface& a, const QkSurface& b) {
  const QkExtent1d iv = c.GetNaturalInterval();
  double worst = 0;
  for (int i = 0; i <= 100; ++i) {
    QkVector3d p;
    EXPECT_EQ(c.EvaluatePoint(iv.GetMin() + iv.GetLength() * i / 100, p), 1000);
    for (const QkSurface* s : {&a, &b}) {
      int found = 0;
      QkVector2d uv;
      QkVector3d q;
      double d = 0;
      EXPECT_EQ(s->ClosestPoint(p, found, uv, q, d), 1000);
      worst = std::fmax(worst, found ? d : 1e300);
    }
  }
  return worst;
}

double EndGap(const QkCurve& c, const std::vector<QkVector3d>& samples) {
  QkVector3d start, end;
  EXPECT_EQ(c.EvaluatePoint(c.GetNaturalInterval().GetMin(), start), 1000);
  EXPECT_EQ(c.EvaluatePoint(c.GetNaturalInterval().GetMax(), end), 1000);
  return std::fmax(Distance(start, samples.front()), Distance(end, samples.back()));
}


// A bicubic B-spline graph z = height(x, y) over [-2, 2]^2 with nu x nv control points: the
// control points' x and y lie at the knots' Greville abscissae, so that x = 4u - 2 and y = 4v - 2
// hold exactly and both bumps share their (x, y) at every (u, v); z is the height there.
Owned<QkSurface> Bump(const QkContext& context, uint32_t nu, uint32_t nv,
                      const std::function<double(double, double)>& height) {
  auto knots = [](uint32_t n, QkTA<uint32_t>& mults, QkTA<double>& values, std::vector<double>& all) {
    const uint32_t spans = n - 3;
    for (uint32_t i = 0; i <= spans; ++i) {
      values.Add(static_cast<double>(i) / spans);
      mults.Add(i == 0 || i == spans ? 4u : 1u);
      for (uint32_t k = 0; k < (i == 0 || i == spans ? 4u : 1u); ++k) all.push_back(static_cast<double>(i) / spans);
    }
  };
  QkTA<uint32_t> um, vm;
  QkTA<double> uk, vk;
  std::vector<double> U, V;
  knots(nu, um, uk, U);
  knots(nv, vm, vk, V);
  QkTA<QkVector3d> net;
  for (uint32_t i = 0; i < nu; ++i) {
    const double x = 4 * (U[i + 1] + U[i + 2] + U[i + 3]) / 3 - 2;
    for (uint32_t j = 0; j < nv; ++j) {
      const double y = 4 * (V[j + 1] + V[j + 2] + V[j + 3]) / 3 - 2;
      net.Add(QkVector3d(x, y, height(x, y)));
    }
  }
  QkBSplineSurface* surface = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 3, 3, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, surface),
            1000);
  return Owned<QkSurface>(surface);
}

// Two ridges crossing at right angles: A runs along x (3 g(y)), B along y (0.9 + 1.6 g(x) +
// 0.1 g(y)), g(t) = exp(-t^2). They meet on a wavy curve across the whole x range on either side
// of A's ridge, where A's flank stands steep; the samples are its points with y < 0 found by
// bisection of the two spline heights at a shared (u, v), for x from -1.6 to 1.6.
double Ridge(double t) { return std::exp(-t * t); }
double RidgeA(double, double y) { return 3.0 * Ridge(y); }
double RidgeB(double x, double y) { return 0.9 + 1.6 * Ridge(x) + 0.1 * Ridge(y); }

// The point of the common curve at u, y < 0.
QkVector3d RidgeSample(const QkSurface& a, const QkSurface& b, double u) {
  auto gap = [&](double v, QkVector3d& p) {
    QkVector3d q;
    EXPECT_EQ(a.EvaluatePoint(QkVector2d(u, v), p), 1000);
    EXPECT_EQ(b.EvaluatePoint(QkVector2d(u, v), q), 1000);
    return p.z - q.z;
  };
  double lo = 0.0, hi = 0.5;
  QkVector3d p;
  EXPECT_LT(gap(lo, p), 0.0);
  EXPECT_GT(gap(hi, p), 0.0);
  for (int k = 0; k < 80 && hi - lo > 1e-15; ++k) {
    const double mid = 0.5 * (lo + hi);
    (gap(mid, p) < 0 ? lo : hi) = mid;
  }
  gap(0.5 * (lo + hi), p);
  return p;
}

std::vector<QkVector3d> RidgeSamples(const QkSurface& a, const QkSurface& b, uint32_t count) {
  std::vector<QkVector3d> samples;
  for (uint32_t i = 0; i < count; ++i) samples.push_back(RidgeSample(a, b, 0.1 + 0.8 * i / (count - 1)));
  return samples;
}

struct Case {
  const char* name;
  std::vector<QkVector3d> samples;
};

class ZvIntersectionTracingTest : public ChartSurfacesTest {
 protected:
  // Each method on the surfaces: the curve on both within 1e-6 (the quick method's cubic through
  // closed samples, whose ends are free, within `quickClosed`) and ending at the last sample
  // within 5 x tolerance.
  void ExpectBothMethods(const QkSurface& a, const QkSurface& b, const std::vector<QkVector3d>& s,
                         double tol = kTol, double quickClosed = 1e-6) {
    for (const bool careful : {true, false}) {
      SCOPED_TRACE(careful ? "careful" : "quick");
      QkBSplineCurve* made = nullptr;
      qkos_ClearTrace();
      ASSERT_EQ(IntersectSurfacesToGetCurve(careful, context, &a, &b, tol, Vector(s), made), 1000)
          << DescribeTrace();
      Owned<QkBSplineCurve> curve(made);
      EXPECT_LT(OffBoth(*curve, a, b), careful ? 1e-6 : quickClosed);
      EXPECT_LT(EndGap(*curve, s), 5 * tol);
    }
  }
};

TEST_F(ZvIntersectionTracingTest, PlaneAndCylinderAlongXGiveTheirLine) {
  auto plane = Plain(context, MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)));
  auto cylinder = CylinderAlongX(context, 2.0);
  std::vector<QkVector3d> samples;
  for (int i = 0; i <= 20; ++i) samples.push_back(QkVector3d(-3 + 0.3 * i, 2, 0));
  ExpectBothMethods(*plane, *cylinder, samples);
}

TEST_F(ZvIntersectionTracingTest, SphereCutByAPlaneGivesItsCircle) {
  auto sphere = Plain(context, MakeSphere(context, QkVector3d(0, 0, 0), 3.0));
  auto plane = Plain(context, MakePlane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)));
  const double r = std::sqrt(8.0);
  for (const double sweep : {270.0, 360.0}) {
    SCOPED_TRACE(sweep);
    std::vector<QkVector3d> samples;
    for (int i = 0; i <= 24; ++i) {
      const double a = sweep * i / 24 * kPi / 180 + 0.2;
      samples.push_back(QkVector3d(r * std::cos(a), r * std::sin(a), 1));
    }
    if (sweep == 360.0) samples.back() = samples.front();
    ExpectBothMethods(*sphere, *plane, samples, 1e-7, sweep == 360.0 ? 3e-6 : 1e-6);
    QkBSplineCurve* made = nullptr;
    ASSERT_EQ(IntersectSurfacesToGetCurve(context, sphere.get(), plane.get(), kTol, Vector(samples), made), 1000);
    Owned<QkBSplineCurve> curve(made);
    const QkExtent1d iv = curve->GetNaturalInterval();
    double off = 0;
    for (int i = 0; i <= 200; ++i) {
      QkVector3d p;
      curve->EvaluatePoint(iv.GetMin() + iv.GetLength() * i / 200, p);
      off = std::fmax(off, std::fabs(std::hypot(p.x, p.y) - r));
    }
    EXPECT_LT(off, 1e-7);
  }
}

// Samples that start beyond the plane's edge: the chart's first points are not usable on it, and
// the traced curve is extended back to the first sample by an end curve.
TEST_F(ZvIntersectionTracingTest, SamplesBeyondTheFirstSurfaceGetAnEndCurve) {
  auto narrow = Owned<QkSurface>(new (context) QkPlane(
      QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
      QkExtent2d(QkVector2d(-2.5, -5), QkVector2d(5, 5))));
  auto cylinder = CylinderAlongX(context, 2.0);
  std::vector<QkVector3d> samples;
  for (int i = 0; i <= 20; ++i) samples.push_back(QkVector3d(-2.6 + 0.25 * i, 2, 0));
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(IntersectSurfacesToGetCurve(true, context, narrow.get(), cylinder.get(), kTol,
                                        Vector(samples), made),
            1000);
  Owned<QkBSplineCurve> curve(made);
  EXPECT_LT(EndGap(*curve, samples), 5 * kTol);
}

// A curve that is neither a line nor a conic, between two general bicubic surfaces.
TEST_F(ZvIntersectionTracingTest, CrossingBicubicBumpsGiveTheirWavyCurve) {
  auto a = Bump(context, 7, 9, RidgeA);
  auto b = Bump(context, 9, 6, RidgeB);
  ExpectBothMethods(*a, *b, RidgeSamples(*a, *b, 21), 1e-7);
}

// A bump of many control points asks the quick method for a fine chart (its spacing falls with
// the surfaces' control point counts), and a second sample just past the first lets the
// spacing follow it down: the chart would pass 1,000 points, so the method stops with 1001 and
// a trace before its searches instead of growing the chart; the careful method still traces
// the curve.
TEST_F(ZvIntersectionTracingTest, AChartForcedPastAThousandPointsEndsWith1001) {
  auto a = Bump(context, 7, 9, RidgeA);
  auto b = Bump(context, 200, 6, RidgeB);
  std::vector<QkVector3d> run = RidgeSamples(*a, *b, 21);
  run.insert(run.begin() + 1, RidgeSample(*a, *b, 0.1 + 2.5e-5));
  const ZvStdVector<QkVector3d> samples = Vector(run);
  qkos_ClearTrace();
  QkBSplineCurve* made = nullptr;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(IntersectSurfacesToGetCurve(false, context, a.get(), b.get(), kTol, samples, made), 1001);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(zvruvotest::TraceHas(1001, "ZvRuvoMath")) << DescribeTrace();
  EXPECT_LT(seconds, 60.0);
  qkos_ClearTrace();
  ASSERT_EQ(IntersectSurfacesToGetCurve(true, context, a.get(), b.get(), kTol, samples, made), 1000);
  Owned<QkBSplineCurve> curve(made);
  EXPECT_LT(OffBoth(*curve, *a, *b), 1e-6);
}

TEST_F(ZvIntersectionTracingTest, ShortAndBrokenSampleRunsEndWithACode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QkVector3d p = OnCircle(30);
  for (const Case& c : {Case{"one sample", {p}},
                        Case{"coinciding samples", {p, p, p}},
                        Case{"a NaN sample", {OnCircle(0), QkVector3d(nan, 0, 0), OnCircle(40)}},
                        Case{"samples off both surfaces", {QkVector3d(0, 0, 5), QkVector3d(1, 0, 5), QkVector3d(2, 0, 5)}}}) {
    SCOPED_TRACE(c.name);
    for (const bool careful : {true, false}) {
      QkBSplineCurve* made = nullptr;
      const ZvResultCode rc = IntersectSurfacesToGetCurve(careful, context, floor.get(), ball.get(),
                                                          kTol, Vector(c.samples), made);
      if (rc == 1000) {
        // A zero-length run may be answered by its straight segment: then it is that point.
        Owned<QkBSplineCurve> curve(made);
        EXPECT_EQ(std::string(c.name), "coinciding samples");
        EXPECT_LT(EndGap(*curve, c.samples), 2 * kTol);
      } else {
        EXPECT_NE(rc, 1000);
      }
    }
  }
  qkos_ClearTrace();
}

// Every allocation of a careful trace, of the library or of the kernel, failed in turn (sampled
// ever more sparsely): each run ends with a code, never a crash, and gives back what it took.
TEST_F(ZvIntersectionTracingTest, FailingAnAllocationEndsWithACodeAndNoLeak) {
  auto plane = Plain(context, MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)));
  auto cylinder = CylinderAlongX(context, 2.0);
  std::vector<QkVector3d> samples;
  for (int i = 0; i <= 8; ++i) samples.push_back(QkVector3d(-2 + 0.5 * i, 2, 0));
  const ZvStdVector<QkVector3d> run = Vector(samples);
  // Failures the method survives (a drop that finds nothing is an unusable chart point) may
  // still end in success: allocations are failed up to well past the last one a run makes.
  uint32_t failures = 0;
  for (int kind = 0; kind < 2; ++kind) {
    for (uint32_t k = 1; k < 3000; k += 1 + k / 8) {
      QkBSplineCurve* curve = nullptr;
      const uint32_t before = Blocks();
      if (kind == 0)
        ZvFailAllocationAfter(k);
      else
        qkos_FailAllocationAfter(k);
      const ZvResultCode rc = IntersectSurfacesToGetCurve(true, context, plane.get(), cylinder.get(), kTol, run, curve);
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      if (rc == ZV_OK) {
        ASSERT_NE(curve, nullptr);
        delete curve;
        continue;
      }
      ++failures;
      EXPECT_EQ(Blocks(), before) << "kind " << kind << " allocation " << k;
    }
  }
  EXPECT_GT(failures, 2u);
  qkos_ClearTrace();
}

TEST(ZvIntersectionTracingWeights, SurfaceWeightsAndPolylines) {
  QkContext context;
  Owned<QkSurface> plane(MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)));
  EXPECT_EQ(GetSurfaceWeight(plane.get()), 15u);
  auto sphere = Plain(context, MakeSphere(context, QkVector3d(0, 0, 0), 3.0));
  const QkBSplineSurface* s = static_cast<const QkBSplineSurface*>(sphere.get());
  const unsigned expected = 2 * (s->GetNumberControlPoints(QK_U_PARAM) + s->GetNumberControlPoints(QK_V_PARAM));
  EXPECT_EQ(GetSurfaceWeight(sphere.get()), expected < 15 ? 15u : expected);
  EXPECT_DOUBLE_EQ(GetPolylineLength(Vector({QkVector3d(0, 0, 0), QkVector3d(3, 4, 0), QkVector3d(3, 4, 1)})), 6.0);
  EXPECT_EQ(GetPolylineLength(Vector({QkVector3d(1, 1, 1)})), 0.0);
}

}  // namespace
