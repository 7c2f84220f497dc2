// Intersection curves of kernel surfaces from rough samples, by careful tracing and by quick
// interpolation of the chart, on kernel B-spline surfaces.
#include <gtest/gtest.h>

#include <cmath>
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
      ASSERT_EQ(IntersectSurfacesToGetCurve(careful, context, &a, &b, tol, Vector(s), made), 1000);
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
