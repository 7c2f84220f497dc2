// Surface intersections of the kernel stand-in: tracing from seed pairs, line hits and parallel
// projection, against closed forms.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"

namespace {

using qkcases::Owned;

// A kernel B-spline surface made from an exact one.
Owned<QkSurface> Nurb(const QkContext& context, QkBSplineSurface* exact) {
  // The exact surface is held in `keep` for this call only; the caller gets just the converted
  // surface.
  Owned<QkSurface> keep(exact);
  QkBSplineSurface* nurb = nullptr;
  // If the conversion fails, nurb stays nullptr and an empty holder is returned, with the failure
  // recorded by the expectation.
  EXPECT_EQ(exact->MakeNurb(context, nurb), 1000);
  return Owned<QkSurface>(nurb);
}

Owned<QkSurface> Cylinder(const QkContext& context, const QkVector3d& x, const QkVector3d& y,
                          double r) {
  // The axis is x × y, as the tests' checks show: x (0,1,0) and y (0,0,1) give y² + z² = r².
  auto* c = new (context) QkCylinder(QkVector3d(0, 0, 0), x, y, r, 0, 0);
  // u spans 0 to 360 and v spans -3 to 3. Every seed used below has its axial coordinate inside
  // that range.
  QkExtent2d d(QkVector2d(0, -3), QkVector2d(360, 3));
  c->AdjustSTEPUVDomain(d);
  return Nurb(context, c);
}

Owned<QkSurface> Sphere(const QkContext& context, double r) {
  QkAxis2Placement f;
  // The sphere is centred at the origin. Its domain covers 0..360 by 0..180.
  f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return Nurb(context,
              new (context) QkSphere(f, r, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0));
}

// The plane through `origin` spanned by x and y, over [-5, 5] x [-5, 5].
Owned<QkSurface> Plane(const QkContext& context, const QkVector3d& origin, const QkVector3d& x,
                       const QkVector3d& y) {
  return Owned<QkSurface>(new (context) QkPlane(origin, x, y, QkVector2d(1, 1),
                                                QkExtent2d(QkVector2d(-5, -5), QkVector2d(5, 5))));
}

// Gives the surface parameters of p. It demands an exact foot point within 1e-9, so every seed
// must lie on both surfaces it is used with.
QkVector2d Uv(const QkSurface& s, const QkVector3d& p) {
  int found = 0;
  QkVector2d uv;
  QkVector3d closest;
  double distance = 0;
  EXPECT_EQ(s.ClosestPoint(p, found, uv, closest, distance), 1000);
  EXPECT_EQ(found, 1);
  EXPECT_LT(distance, 1e-9);
  return uv;
}

// Collects the outputs of one intersection call. The destructor frees the three curves, and on the
// failure paths they stay nullptr, where delete does nothing.
struct Traced {
  int32_t rc = 0;
  QkBSplineCurve *curve = nullptr, *uvA = nullptr, *uvB = nullptr;
  int32_t type = 0;
  double d = -1;
  ~Traced() {
    delete curve;
    delete uvA;
    delete uvB;
  }
};

void Trace(const QkContext& context, const QkSurface& a, const QkSurface& b,
           const std::vector<QkVector3d>& seeds, const QkVector3d& dir, double tol, Traced& out,
           double shiftA = 0) {
  // Each seed becomes a pair of UV lists, one per surface, with the same index in both.
  QkTA<QkVector2d> ua, ub;
  for (const QkVector3d& p : seeds) {
    ua.Add(Uv(a, p));
    ub.Add(Uv(b, p));
  }
  if (shiftA != 0) {
    // Only the second seed's u on surface a is moved, which needs at least two seeds.
    QkVector2d uv = ua.GetAt(1);
    ua.SetAt(1, QkVector2d(uv.x + shiftA, uv.y));
  }
  out.rc = a.PointBasedSurfaceIntersect(context, a.GetNaturalUVDomain(), &b, b.GetNaturalUVDomain(),
                                        ua, ub, nullptr, nullptr, dir, tol, 0.2617993877991494,
                                        1, out.curve, out.uvA, out.uvB, out.type, out.d);
}

// The surface's point at the UV image's parameter t, the parameters wrapped by whole periods.
QkVector3d OnImage(const QkSurface& s, const QkCurve& image, double t) {
  QkVector3d uv3;
  EXPECT_EQ(image.EvaluatePoint(t, uv3), 1000);
  const QkExtent2d d = s.GetNaturalUVDomain();
  // The image curve is a 3D curve whose x and y are the UV values.
  QkVector2d uv(uv3.x, uv3.y);
  for (int k = 0; k < 2; ++k) {
    const double lo = k == 0 ? d.GetMin().x : d.GetMin().y, size = k == 0 ? d.GetSize().x : d.GetSize().y;
    double& x = k == 0 ? uv.x : uv.y;
    // Values outside the domain by more than a relative 1e-12 are wrapped. The inner fmod keeps
    // the sign of x - lo, so adding size and taking fmod again lands in [0, size). For example,
    // with lo 0 and size 360: -10 gives -10, then 350, then 350; 370 gives 10, then 370, then 10.
    if (x < lo - 1e-12 * size || x > lo + size * (1 + 1e-12)) x = lo + std::fmod(std::fmod(x - lo, size) + size, size);
  }
  QkVector3d p;
  EXPECT_EQ(s.EvaluatePoint(uv, p), 1000);
  return p;
}

// Samples of the curve, with the largest distances of the UV images' points from them.
std::vector<QkVector3d> Samples(const Traced& t, const QkSurface& a, const QkSurface& b, int n,
                                double& imageGap) {
  std::vector<QkVector3d> out;
  imageGap = 0;
  const QkExtent1d iv = t.curve->GetNaturalInterval();
  for (int i = 0; i <= n; ++i) {
    // n + 1 evenly spaced parameters, ends included.
    const double s = iv.GetMin() + iv.GetLength() * i / n;
    QkVector3d p;
    EXPECT_EQ(t.curve->EvaluatePoint(s, p), 1000);
    out.push_back(p);
    // Both UV images are evaluated at the curve's own parameter s, so a small gap also shows that
    // the three curves share one parameterization.
    imageGap = std::fmax(imageGap, OnImage(a, *t.uvA, s).DistanceBetween(p));
    imageGap = std::fmax(imageGap, OnImage(b, *t.uvB, s).DistanceBetween(p));
  }
  return out;
}

// Chord length over n equal parameter steps. A chord is never longer than its arc, so this
// approaches the length from below as n grows.
double PolylineLength(const QkCurve& c, int n) {
  const QkExtent1d iv = c.GetNaturalInterval();
  double len = 0;
  QkVector3d prev;
  for (int i = 0; i <= n; ++i) {
    QkVector3d p;
    c.EvaluatePoint(iv.GetMin() + iv.GetLength() * i / n, p);
    if (i > 0) len += p.DistanceBetween(prev);
    prev = p;
  }
  return len;
}

class QkSurfaceIntersectTest : public PooledKernelTest {};

// A plane that claims degree 30 in both directions.
class HighDegreePlane : public QkPlane {
 public:
  using QkPlane::QkPlane;
  // Reports 30 for either parameter direction; everything else is the ordinary plane.
  int32_t GetDegree(QkSurfParamType) const override { return 30; }
};

// ---- Tracing from seeds ---------------------------------------------------------------------

// The ellipse of the cylinder r 2 about z and the plane z = 1 + x/2 at angle a.
QkVector3d Ellipse(double a) { return QkVector3d(2 * std::cos(a), 2 * std::sin(a), 1 + std::cos(a)); }

// Twelve angles k/11 of a turn, so k = 11 is a full turn. The last point is overwritten with the
// first so the loop closes on bit-identical seeds. Reversed negates the angle, giving the
// clockwise run.
std::vector<QkVector3d> EllipseSeeds(bool reversed) {
  std::vector<QkVector3d> seeds;
  for (int k = 0; k < 12; ++k) seeds.push_back(Ellipse((reversed ? -1 : 1) * 2 * kPi * k / 11));
  seeds.back() = seeds.front();
  return seeds;
}

// Cylinder of radius 2 about z cut by the plane z = 1 + x/2 (origin (0,0,1), spanned by (1,0,0.5)
// and (0,1,0)). The first seed is Ellipse(0) = (2,0,2), where the ellipse runs with rising angle
// towards +y, so direction (0,1,0) asks for the counter-clockwise run.
TEST_F(QkSurfaceIntersectTest, CylinderAndSlopedPlaneGiveTheClosedEllipse) {
  auto cyl = Cylinder(context, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0);
  auto plane = Plane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0.5), QkVector3d(0, 1, 0));
  const double tol = 1e-7;
  Traced t;
  Trace(context, *cyl, *plane, EllipseSeeds(false), QkVector3d(0, 1, 0), tol, t);
  ASSERT_EQ(t.rc, 1000) << DescribeTrace();
  EXPECT_EQ(t.type, 1);
  EXPECT_LE(t.d, tol);
  QkVector3d start, end;
  ASSERT_EQ(t.curve->GetEnds(start, end), 1000);
  EXPECT_LT(start.DistanceBetween(end), 1e-12);
  EXPECT_LT(start.DistanceBetween(Ellipse(0)), 1e-7);
  double imageGap = 0;
  double worst = 0;
  for (const QkVector3d& p : Samples(t, *cyl, *plane, 1000, imageGap)) {
    worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - 2.0));
    // Distance from the plane z - x/2 - 1 = 0, whose normal (-1/2, 0, 1) has length sqrt(1.25).
    worst = std::fmax(worst, std::fabs(p.z - 1 - p.x / 2) / std::sqrt(1.25));
  }
  EXPECT_LT(worst, 1e-7);
  EXPECT_LT(imageGap, 1e-7);
  // Running along +y at the first seed: a quarter of the way it is near (0, 2, 1).
  const QkExtent1d iv = t.curve->GetNaturalInterval();
  QkVector3d quarter;
  t.curve->EvaluatePoint(iv.GetMin() + iv.GetLength() / 4, quarter);
  // At a = π/2 the ellipse is at (0,2,1). Only y > 1.5 is asked, so the check needs a roughly even
  // parameterization, not an arc-length one.
  EXPECT_GT(quarter.y, 1.5);
  // The ellipse's length with semi-axes 2 and sqrt(5), by the integral of its speed.
  double exact = 0;
  const int m = 200000;
  for (int i = 0; i < m; ++i) {
    const double a = 2 * kPi * (i + 0.5) / m;
    // The speed |(-2 sin a, 2 cos a, -sin a)| squared is 4 + sin² a, written here as 5 sin² a + 4
    // cos² a. The midpoint rule over 200000 steps sums it to the perimeter.
    exact += std::sqrt(5 * std::sin(a) * std::sin(a) + 4 * std::cos(a) * std::cos(a)) * 2 * kPi / m;
  }
  EXPECT_NEAR(PolylineLength(*t.curve, 40000) / exact, 1.0, 1e-6);

  // The seeds reversed (and the direction with them): the same ellipse the other way round.
  Traced r;
  // Reversed seeds and the direction (0,-1,0) must give the same closed ellipse, running clockwise
  // from the same start.
  Trace(context, *cyl, *plane, EllipseSeeds(true), QkVector3d(0, -1, 0), tol, r);
  ASSERT_EQ(r.rc, 1000) << DescribeTrace();
  const QkExtent1d ir = r.curve->GetNaturalInterval();
  r.curve->EvaluatePoint(ir.GetMin() + ir.GetLength() / 4, quarter);
  EXPECT_LT(quarter.y, -1.5);
  double apart = 0;
  for (int i = 0; i <= 200; ++i) {
    QkVector3d p;
    r.curve->EvaluatePoint(ir.GetMin() + ir.GetLength() * i / 200, p);
    // A point on the cylinder of radius 2 is fixed by its angle, so Ellipse(atan2) is the matching
    // closed-form point.
    const double a = std::atan2(p.y, p.x);
    apart = std::fmax(apart, p.DistanceBetween(Ellipse(a)));
  }
  EXPECT_LT(apart, 1e-7);
  EXPECT_NEAR(PolylineLength(*r.curve, 40000) / exact, 1.0, 1e-6);
}

TEST_F(QkSurfaceIntersectTest, SphereAndPlaneGiveTheCircle) {
  auto sphere = Sphere(context, 3.0);
  auto plane = Plane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  // The plane z = 1 meets the sphere of radius 3 in a circle of radius sqrt(9 - 1) = sqrt(8).
  const double r = std::sqrt(8.0);
  std::vector<QkVector3d> seeds;
  for (int k = 0; k <= 6; ++k)
    seeds.push_back(QkVector3d(r * std::cos(2 * kPi * k / 6 + 0.3), r * std::sin(2 * kPi * k / 6 + 0.3), 1));
  Traced t;
  Trace(context, *sphere, *plane, seeds, QkVector3d(0, 0, 0), 1e-7, t);
  ASSERT_EQ(t.rc, 1000) << DescribeTrace();
  double gap = 0, worst = 0;
  for (const QkVector3d& p : Samples(t, *sphere, *plane, 1000, gap))
    worst = std::fmax(worst, std::fmax(std::fabs(std::hypot(p.x, p.y) - r), std::fabs(p.z - 1)));
  EXPECT_LT(worst, 1e-7);
  EXPECT_LT(gap, 1e-7);
}

TEST_F(QkSurfaceIntersectTest, CrossingCylindersTraceOnlyTheSeededLoop) {
  // about_x is y² + z² = 1 and about_y is x² + z² = 1.44. Since 1.44 - sin² a ≥ 0.44, |x| ≥ 0.663
  // on the intersection, which splits it into two separate loops, one with x > 0 and one with x <
  // 0.
  auto about_x = Cylinder(context, QkVector3d(0, 1, 0), QkVector3d(0, 0, 1), 1.0);
  auto about_y = Cylinder(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), 1.2);
  for (const double side : {1.0, -1.0}) {
    std::vector<QkVector3d> seeds;
    for (int k = 0; k <= 8; ++k) {
      const double a = 2 * kPi * k / 8;
      seeds.push_back(QkVector3d(side * std::sqrt(1.44 - std::sin(a) * std::sin(a)), std::cos(a), std::sin(a)));
    }
    Traced t;
    Trace(context, *about_x, *about_y, seeds, QkVector3d(0, 0, 1), 1e-7, t);
    ASSERT_EQ(t.rc, 1000) << DescribeTrace();
    double gap = 0, worst = 0;
    for (const QkVector3d& p : Samples(t, *about_x, *about_y, 1000, gap)) {
      // Every sample must stay on the seeded loop, which the 0.663 bound keeps well clear of 0.5.
      EXPECT_GT(p.x * side, 0.5);
      worst = std::fmax(worst, std::fabs(std::hypot(p.y, p.z) - 1.0));
      worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.z) - 1.2));
    }
    EXPECT_LT(worst, 1e-7);
    EXPECT_LT(gap, 1e-7);
  }
  // Seeds taken from both loops in turn lie on no one branch.
  std::vector<QkVector3d> mixed;
  for (int k = 0; k <= 6; ++k) {
    const double a = 2 * kPi * k / 6;
    // The side flips with k's parity. k = 6 is even, like k = 0, so the list still closes, but
    // consecutive seeds jump between the loops.
    mixed.push_back(QkVector3d((k % 2 ? -1 : 1) * std::sqrt(1.44 - std::sin(a) * std::sin(a)), std::cos(a), std::sin(a)));
  }
  Traced t;
  Trace(context, *about_x, *about_y, mixed, QkVector3d(0, 0, 1), 1e-7, t);
  // 1001 with no curve, the same outcome the refusal test checks.
  EXPECT_EQ(t.rc, 1001);
  EXPECT_EQ(t.curve, nullptr);
  qkos_ClearTrace();
}

// Seeds that cannot be traced: each refused with 1001 and a trace, nothing handed out.
TEST_F(QkSurfaceIntersectTest, HostileSeedsAreRefused) {
  auto cyl = Cylinder(context, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0);
  auto plane = Plane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0.5), QkVector3d(0, 1, 0));
  std::vector<QkVector3d> seeds = EllipseSeeds(false);
  QkTA<QkVector2d> ua, ub;
  for (const QkVector3d& p : seeds) {
    ua.Add(Uv(*cyl, p));
    ub.Add(Uv(*plane, p));
  }
  struct Row {
    const char* name;
    int kind;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Row& row : {Row{"a seed 1e-3 off the plane", 0}, Row{"a NaN seed", 1},
                         Row{"lists of different lengths", 2}, Row{"a single seed", 3},
                         Row{"seeds on no common branch", 4}, Row{"a degree-30 support", 5}}) {
    SCOPED_TRACE(row.name);
    // Fresh copies on each row, so one row's damage does not carry into the next.
    QkTA<QkVector2d> a = ua, b = ub;
    switch (row.kind) {
      // The plane-side parameters of seed 3 move by 1e-3 in u, so that pair no longer names one
      // point.
      case 0: b.SetAt(3, b.GetAt(3) + QkVector2d(1e-3, 0)); break;
      case 1: a.SetAt(2, QkVector2d(nan, 0)); break;
      case 2: b.SetSize(b.GetSize() - 1); break;
      // With one seed each, both lists stay equal in length but hold no span to trace.
      case 3: a.SetSize(1); b.SetSize(1); break;
      case 4: {
        // A seed pair of another curve: the cylinder's and the plane's points far apart.
        a.SetAt(5, Uv(*cyl, QkVector3d(0, -2, 2.5)));
        b.SetAt(5, Uv(*plane, QkVector3d(0, -2, 1)));
        break;
      }
    }
    // The same plane claiming degree 30: the seeds are good, the support is not.
    const HighDegreePlane high(QkVector3d(0, 0, 1), QkVector3d(1, 0, 0.5), QkVector3d(0, 1, 0),
                               QkVector2d(1, 1), QkExtent2d(QkVector2d(-5, -5), QkVector2d(5, 5)));
    // Only row 5 swaps the support; rows 0 to 4 use the real plane.
    const QkSurface* second = row.kind == 5 ? &high : plane.get();
    QkBSplineCurve *c = nullptr, *ca = nullptr, *cb = nullptr;
    int32_t type = 0;
    double d = 0;
    qkos_ClearTrace();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cyl->PointBasedSurfaceIntersect(context, cyl->GetNaturalUVDomain(), second,
                                              second->GetNaturalUVDomain(), a, b, nullptr, nullptr,
                                              QkVector3d(0, 1, 0), 1e-7, 0.26, 1, c, ca, cb, type, d),
              1001);
    // A refusal must also come back within 30 seconds rather than iterate on without bound.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(ca, nullptr);
    EXPECT_EQ(cb, nullptr);
    // Each refusal must leave a description in the trace.
    EXPECT_FALSE(DescribeTrace().empty());
  }
  qkos_ClearTrace();
}

// Every pool allocation of a trace failed in turn (sampled ever more sparsely): each run ends
// with a code and a trace and hands out nothing (1002 where the failure reaches the curves, 1001
// where an evaluation meets it), or succeeds; the pool is back where it was.
TEST_F(QkSurfaceIntersectTest, FailingAnAllocationEndsWithACodeAndNoCurve) {
  auto cyl = Cylinder(context, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0);
  auto plane = Plane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0.5), QkVector3d(0, 1, 0));
  QkTA<QkVector2d> ua, ub;
  for (const QkVector3d& p : EllipseSeeds(false)) {
    ua.Add(Uv(*cyl, p));
    ub.Add(Uv(*plane, p));
  }
  // Pool usage before any run; every failed run must return to it.
  const uint32_t before = InUse();
  uint32_t failures = 0;
  // k grows by 1 + k/8 in integer division: 1, 2, …, 8, then 10, 12, 14, 16, 19, and so on. Early
  // allocations are tried one by one, later ones ever more sparsely. The loop ends at the first
  // run that succeeds, once k is past the trace's last allocation.
  for (uint32_t k = 1;; k += 1 + k / 8) {
    Traced t;
    qkos_FailAllocationAfter(k);
    t.rc = cyl->PointBasedSurfaceIntersect(context, cyl->GetNaturalUVDomain(), plane.get(),
                                           plane->GetNaturalUVDomain(), ua, ub, nullptr, nullptr,
                                           QkVector3d(0, 1, 0), 1e-7, 0.26, 1, t.curve, t.uvA,
                                           t.uvB, t.type, t.d);
    // Injection is switched off right after the call, before the checks or the next setup
    // allocate.
    qkos_FailAllocationAfter(0);
    if (t.rc == 1000) break;
    ++failures;
    EXPECT_TRUE(t.rc == 1002 || t.rc == 1001) << "allocation " << k << ": " << DescribeTrace();
    EXPECT_FALSE(DescribeTrace().empty());
    EXPECT_EQ(t.curve, nullptr);
    EXPECT_EQ(t.uvA, nullptr);
    EXPECT_EQ(t.uvB, nullptr);
    // Checked while t still exists, which is fine since no curve was handed out.
    EXPECT_EQ(InUse(), before) << "allocation " << k;
    qkos_ClearTrace();
    // Bounds the loop should no run ever succeed.
    ASSERT_LT(k, 100000u);
  }
  // More than two failing runs show that the injection reached the trace at several points.
  EXPECT_GT(failures, 2u);
  qkos_ClearTrace();
}

// ---- Line hits ------------------------------------------------------------------------------

TEST_F(QkSurfaceIntersectTest, LinesHitTheTorusAtTheClosedFormParameters) {
  // Torus about z through the origin with major radius 5 and minor radius 1; the lines below run
  // along +x.
  auto torus = Nurb(context, new (context) QkTorus(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                                   QkVector3d(0, 1, 0),
                                                   QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)),
                                                   5.0, 1.0, 0));
  // At z = 0.5 the tube's cross-section circles at x = ±5 are sqrt(1 - 0.25) = h wide. On y = 5,
  // sqrt(x² + 25) = 6 gives x = ±sqrt(11) = w, while the inner radius 4 cannot be reached.
  const double h = std::sqrt(0.75), w = std::sqrt(11.0);
  struct Row {
    double y, z;
    std::vector<double> t;
  };
  for (const Row& row : {Row{0, 0.5, {-5 - h, -5 + h, 5 - h, 5 + h}}, Row{0, 1, {-5, 5}},
                         Row{5, 0, {-w, w}}, Row{7, 0, {}}}) {
    SCOPED_TRACE(testing::Message() << "y " << row.y << " z " << row.z);
    QkSolutionArray hits;
    const QkVector3d from(0, row.y, row.z);
    ASSERT_EQ(torus->GlobalLineIntersect(torus->GetNaturalUVDomain(), from, QkVector3d(1, 0, 0),
                                         nullptr, 0, 1e-9, hits),
              1000)
        << DescribeTrace();
    ASSERT_EQ(hits.GetSize(), row.t.size());
    for (uint32_t i = 0; i < hits.GetSize(); ++i) {
      const QkSolution s = hits.GetAt(i);
      // The direction is unit along x, so the line parameter equals the hit's x. The rows list
      // hits in increasing parameter, the order the index comparison requires.
      EXPECT_NEAR(s.m_ends[0][6], row.t[i], 1e-9);
      QkVector3d p;
      // Entries 0 and 1 are taken as the UV values and 2 to 4 as the point. The first check ties
      // the two together.
      ASSERT_EQ(torus->EvaluatePoint(QkVector2d(s.m_ends[0][0], s.m_ends[0][1]), p), 1000);
      EXPECT_LT(p.DistanceBetween(QkVector3d(s.m_ends[0][2], s.m_ends[0][3], s.m_ends[0][4])), 1e-9);
      EXPECT_LT(p.DistanceBetween(from + QkVector3d(row.t[i], 0, 0)), 1e-8);
    }
  }
}

TEST_F(QkSurfaceIntersectTest, LineHitsOnAPlaneAndOutsideTheDomain) {
  auto plane = Plane(context, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  QkSolutionArray hits;
  // The parameter counts in units of the direction (0,0,2): from z = -3, reaching z = 1 takes t =
  // 2. Because the plane's axes are the unit x and y, the UV values equal the hit's x and y, here
  // 1 and 2.
  ASSERT_EQ(plane->GlobalLineIntersect(plane->GetNaturalUVDomain(), QkVector3d(1, 2, -3),
                                       QkVector3d(0, 0, 2), nullptr, 0, 1e-9, hits), 1000);
  ASSERT_EQ(hits.GetSize(), 1u);
  EXPECT_NEAR(hits.GetAt(0).m_ends[0][6], 2.0, 1e-12);
  EXPECT_NEAR(hits.GetAt(0).m_ends[0][0], 1.0, 1e-12);
  EXPECT_NEAR(hits.GetAt(0).m_ends[0][1], 2.0, 1e-12);
  hits.RemoveAll();
  // x = 9 lies outside the plane's domain [-5, 5]. The line would hit the infinite plane, yet
  // there is no hit, and the code is still 1000.
  ASSERT_EQ(plane->GlobalLineIntersect(plane->GetNaturalUVDomain(), QkVector3d(9, 2, -3),
                                       QkVector3d(0, 0, 1), nullptr, 0, 1e-9, hits), 1000);
  EXPECT_EQ(hits.GetSize(), 0u);
  // A zero direction is refused with 1001.
  EXPECT_EQ(plane->GlobalLineIntersect(plane->GetNaturalUVDomain(), QkVector3d(0, 0, 0),
                                       QkVector3d(0, 0, 0), nullptr, 0, 1e-9, hits), 1001);
  qkos_ClearTrace();
}

// ---- Parallel projection --------------------------------------------------------------------

TEST_F(QkSurfaceIntersectTest, CircleProjectsOntoTheSphereAsTwoCircles) {
  auto sphere = Sphere(context, 3.0);
  QkAxis2Placement f;
  f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  uint32_t count = 0;
  QkBSplineCurve* circle = nullptr;
  // Full-turn circle of radius 2 in the xy plane about the origin.
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, f, 2.0, 0, 360, 0, circle), 1000);
  Owned<QkCurve> keep(circle);
  const double tol = 1e-7;
  QkTA<QkCurve*> curves, uvCurves;
  ASSERT_EQ(sphere->CreateParallelProjectionCurves(context, sphere->GetNaturalUVDomain(), *circle,
                                                   QkVector3d(0, 0, 1), nullptr, &tol, nullptr,
                                                   curves, &uvCurves),
            1000)
      << DescribeTrace();
  ASSERT_EQ(curves.GetSize(), 2u);
  ASSERT_EQ(uvCurves.GetSize(), 2u);
  std::vector<double> heights;
  for (uint32_t i = 0; i < 2; ++i) {
    // Each output curve and its UV image is taken into a holder, so it is freed after its checks.
    Owned<QkCurve> c(curves.GetAt(i)), uv(uvCurves.GetAt(i));
    const QkExtent1d iv = c->GetNaturalInterval();
    QkVector3d first;
    c->EvaluatePoint(iv.GetMin(), first);
    heights.push_back(first.z);
    double worst = 0;
    for (int k = 0; k <= 500; ++k) {
      QkVector3d p;
      c->EvaluatePoint(iv.GetMin() + iv.GetLength() * k / 500, p);
      worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - 2.0));
      // Projecting along z, a radius of 2 meets the sphere of radius 3 where |z| = sqrt(9 - 4) =
      // sqrt(5), once above and once below.
      worst = std::fmax(worst, std::fabs(std::fabs(p.z) - std::sqrt(5.0)));
      worst = std::fmax(worst, OnImage(*sphere, *uv, iv.GetMin() + iv.GetLength() * k / 500).DistanceBetween(p));
    }
    EXPECT_LT(worst, tol);
  }
  // One curve at each height, so their starting heights differ by 2 sqrt(5).
  EXPECT_NEAR(std::fabs(heights[0] - heights[1]), 2 * std::sqrt(5.0), 1e-7);

  // A curve that misses the sphere: no curve and 1000.
  QkBSplineCurve* wide = nullptr;
  // Radius 4 exceeds the sphere's 3, so no projection line meets it.
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, f, 4.0, 0, 360, 0, wide), 1000);
  Owned<QkCurve> keepWide(wide);
  QkTA<QkCurve*> none;
  EXPECT_EQ(sphere->CreateParallelProjectionCurves(context, sphere->GetNaturalUVDomain(), *wide,
                                                   QkVector3d(0, 0, 1), nullptr, &tol, nullptr,
                                                   none, nullptr),
            1000);
  EXPECT_EQ(none.GetSize(), 0u);
}

}  // namespace
