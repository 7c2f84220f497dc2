// The blend skeleton: its interval on open and closed spines, the boundary search, sampling and
// cross sections.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "qk/QkCurve.h"
#include "ZvBlendSkeleton.h"
#include "ZvBlendSupport.h"
#include "ZvCurveInterpolation.h"
#include "ZvGexaBlendCrossSection.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::Distance;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-5;
// How near a boundary search ends: its 15 bisection tests resolve a twentieth of the spine's
// interval to 2^-15 of it.
const double kResolution = 0.05 * std::ldexp(1.0, -15) * (1 + 1e-9);

QkBSplineCurve* Polyline(const QkContext& context, const std::vector<QkVector3d>& points) {
  ZvStdVector<QkVector3d> p;
  for (const QkVector3d& x : points) p.push_back(x);
  ZvStdVector<double> knots;
  knots.push_back(0.0);
  for (size_t i = 0; i < points.size(); ++i)
    knots.push_back(static_cast<double>(i) / (points.size() - 1));
  knots.push_back(1.0);
  EXPECT_EQ(p.IsOkay(), ZV_OK);
  EXPECT_EQ(knots.IsOkay(), ZV_OK);
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(MakeQkBSpline(context, 3, 1, p, knots, curve), ZV_OK) << DescribeTrace();
  return curve;
}

ZvCoordinateSystem Frame(const QkVector3d& x, const QkVector3d& y) {
  ZvCoordinateSystem f;
  EXPECT_EQ(f.SetSystem(ZvMakePoint(0, 0, 0), ZvConvertVector(x), ZvConvertVector(y)), ZV_OK);
  return f;
}

// A support whose contact is the centre moved by a fixed vector, found only where the predicate
// on the centre holds.
class FixedSupport : public ZvBlendSupportBase {
 public:
  FixedSupport(const QkVector3d& offset, std::function<bool(const QkVector3d&)> where)
      : m_offset(offset), m_where(std::move(where)) {}
  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d&, double,
                                      bool& found, QkVector3d& contact,
                                      QkVector2d&) const override {
    ++calls;
    found = m_where(centre);
    if (found) contact = centre + m_offset;
    return ZV_OK;
  }
  uint32_t EstimateSamplesNeeded() const override { return 15; }
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>&, QkTA<QkSurface*>&) const override {
    return ZV_OK;
  }
  mutable int calls = 0;

 private:
  QkVector3d m_offset;
  std::function<bool(const QkVector3d&)> m_where;
};

bool Everywhere(const QkVector3d&) { return true; }

// Planes x = 0 and y = 0, a spine along z through (1, 1) over [0, 1], radius 1.
class CornerBlend {
 public:
  explicit CornerBlend(const QkContext& context)
      : spine(Polyline(context, {{1, 1, 0}, {1, 1, 1}})),
        xPlane(Frame(QkVector3d(0, 1, 0), QkVector3d(0, 0, 1))),
        yPlane(Frame(QkVector3d(1, 0, 0), QkVector3d(0, 0, 1))),
        skeleton(spine, 1.0, xPlane, yPlane, kTol) {}
  ~CornerBlend() { delete spine; }
  QkBSplineCurve* spine;
  ZvBlendSupportPlane xPlane;
  ZvBlendSupportPlane yPlane;
  ZvBlendSkeleton skeleton;
};

using ZvBlendSkeletonTest = RuvoTest;

TEST_F(ZvBlendSkeletonTest, ACornerBlendHasQuarterArcsTouchingBothPlanes) {
  CornerBlend blend(context);
  QkExtent1d interval;
  ASSERT_EQ(blend.skeleton.GetBlendInterval(interval), ZV_OK) << DescribeTrace();
  EXPECT_EQ(interval.GetMin(), 0.0);
  EXPECT_EQ(interval.GetMax(), 1.0);
  for (double t : {0.0, 0.3, 1.0}) {
    ZvStdAutoPtr<QkBSplineCurve> section;
    int firstGood = 1, secondGood = 1;
    double deviation = -1.0;
    QkVector2d uv1(5, 6), uv2(7, 8);
    ASSERT_EQ(blend.skeleton.GetSection(context, t, section, firstGood, secondGood, deviation, uv1,
                                        uv2, nullptr),
              ZV_OK)
        << DescribeTrace();
    EXPECT_EQ(firstGood, 1);
    EXPECT_EQ(secondGood, 1);
    EXPECT_EQ(deviation, 0.0);
    EXPECT_EQ(uv1.x, 5.0);
    EXPECT_EQ(uv2.y, 8.0);
    QkVector3d start, end;
    ASSERT_EQ(section->GetEnds(start, end), 1000);
    // From the second contact (on y = 0) to the first (on x = 0).
    EXPECT_LT(Distance(start, QkVector3d(1, 0, t)), kTol);
    EXPECT_LT(Distance(end, QkVector3d(0, 1, t)), kTol);
    const QkExtent1d range = section->GetNaturalInterval();
    for (int k = 0; k <= 10; ++k) {
      QkVector3d p;
      ASSERT_EQ(section->EvaluatePoint(range.GetMin() + (range.GetMax() - range.GetMin()) * k / 10,
                                       p),
                1000);
      EXPECT_NEAR(Distance(p, QkVector3d(1, 1, t)), 1.0, kTol);
      EXPECT_NEAR(p.z, t, kTol);
      EXPECT_LE(p.x, 1.0 + kTol);  // the short way round, between the planes
      EXPECT_LE(p.y, 1.0 + kTol);
    }
  }
}

TEST_F(ZvBlendSkeletonTest, TheIntervalRunsFromTheFirstToTheLastSection) {
  QkBSplineCurve* spine = Polyline(context, {{0, 0, 0}, {0, 0, 1}});
  const FixedSupport first(QkVector3d(1, 0, 0),
                           [](const QkVector3d& c) { return c.z > 0.32 && c.z < 0.61; });
  const FixedSupport second(QkVector3d(0, 1, 0), Everywhere);
  const ZvBlendSkeleton skeleton(spine, 1.0, first, second, kTol);
  QkExtent1d interval;
  ASSERT_EQ(skeleton.GetBlendInterval(interval), ZV_OK) << DescribeTrace();
  EXPECT_GT(interval.GetMin(), 0.32);
  EXPECT_LT(interval.GetMin(), 0.32 + kResolution);
  EXPECT_LT(interval.GetMax(), 0.61);
  EXPECT_GT(interval.GetMax(), 0.61 - kResolution);
  // Each boundary costs at most 1 + 20 + 15 tests (the spine's start, 7 probes and the
  // bisection; then the end, 12 probes and the bisection).
  EXPECT_LE(first.calls, 2 * (1 + 20 + 15));

  // Nowhere: 1001.
  const FixedSupport none(QkVector3d(1, 0, 0), [](const QkVector3d&) { return false; });
  const ZvBlendSkeleton empty(spine, 1.0, none, second, kTol);
  EXPECT_EQ(empty.GetBlendInterval(interval), ZV_FAIL);
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, AClosedSpineStartsItsPeriodWhereASectionIsMissing) {
  // A closed square spine over [0, 1] in the plane z = 0.
  QkBSplineCurve* spine =
      Polyline(context, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
  const FixedSupport second(QkVector3d(0, 0, 1), Everywhere);
  QkExtent1d interval;
  {
    const FixedSupport all(QkVector3d(0, 0, -1), Everywhere);
    const ZvBlendSkeleton skeleton(spine, 1.0, all, second, kTol);
    ASSERT_EQ(skeleton.GetBlendInterval(interval), ZV_OK);
    EXPECT_EQ(interval.GetMin(), 0.0);
    EXPECT_EQ(interval.GetMax(), 1.0);
  }
  {
    // Missing only near (4, 2), the middle of the second side (parameter 0.375): the period is
    // moved to start at the first dyadic probe without a section, 0.375 (the fifth probe), and
    // the sections run from just after it round to just before it, past the spine's end.
    const FixedSupport gap(QkVector3d(0, 0, -1), [](const QkVector3d& c) {
      return !(c.x > 3.9 && c.y > 1.9 && c.y < 2.1);
    });
    const ZvBlendSkeleton skeleton(spine, 1.0, gap, second, kTol);
    ASSERT_EQ(skeleton.GetBlendInterval(interval), ZV_OK) << DescribeTrace();
    EXPECT_GE(interval.GetMin(), 0.375 + 0.1 / 16);
    EXPECT_LT(interval.GetMin(), 0.375 + 0.1 / 16 + kResolution);
    EXPECT_LE(interval.GetMax(), 1.375 - 0.1 / 16);
    EXPECT_GT(interval.GetMax(), 1.375 - 0.1 / 16 - kResolution);
    // Sampling runs over the moved period with the knots of the next one.
    QkTA<double> samples;
    ASSERT_EQ(skeleton.FancyGetSuggestedSampleParameters(spine, samples), ZV_OK);
    EXPECT_EQ(samples[0], interval.GetMin());
    EXPECT_EQ(samples[samples.GetSize() - 1], interval.GetMax());
    bool hasNextPeriodKnot = false;
    for (uint32_t i = 0; i < samples.GetSize(); ++i) hasNextPeriodKnot |= samples[i] == 1.25;
    EXPECT_TRUE(hasNextPeriodKnot);
  }
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, TheDeviationIsTheLargerOfBothContactsDistances) {
  QkBSplineCurve* spine = Polyline(context, {{0, 0, 0}, {0, 0, 1}});
  const struct {
    double off1, off2;  // how far each contact lies beyond the ball
    double deviation;
    int firstGood, secondGood;
  } cases[] = {
      {0.0, 0.0, 0.0, 1, 1},
      {0.01, 0.05, 0.05, 1, 1},   // the first does not hide a larger second
      {0.05, 0.01, 0.05, 1, 1},
      {5e-7, 0.0, 0.0, 1, 1},     // not counted at 1e-6 or below
      {0.02, 0.2, 0.2, 1, 0},     // beyond a tenth of the radius: the flag clears
      {0.3, 0.2, 0.3, 0, 0},
  };
  for (const auto& c : cases) {
    const FixedSupport first(QkVector3d(1 + c.off1, 0, 0), Everywhere);
    const FixedSupport second(QkVector3d(0, 1 + c.off2, 0), Everywhere);
    const ZvBlendSkeleton skeleton(spine, 1.0, first, second, kTol);
    ZvStdAutoPtr<QkBSplineCurve> section;
    int firstGood = 1, secondGood = 1;
    double deviation = -1.0;
    QkVector2d uv1, uv2;
    ASSERT_EQ(skeleton.GetSection(context, 0.5, section, firstGood, secondGood, deviation, uv1,
                                  uv2, nullptr),
              ZV_OK)
        << DescribeTrace();
    EXPECT_NEAR(deviation, c.deviation, 1e-15) << c.off1 << " " << c.off2;
    EXPECT_EQ(firstGood, c.firstGood) << c.off1 << " " << c.off2;
    EXPECT_EQ(secondGood, c.secondGood) << c.off1 << " " << c.off2;
    ASSERT_NE(section.get(), nullptr);
    // A bad contact makes the section a half circle from the good one's direction.
    if (firstGood == 0 || secondGood == 0) {
      QkVector3d start, end;
      ASSERT_EQ(section->GetEnds(start, end), 1000);
      EXPECT_NEAR(Distance(start, end), 2.0, 1e-4);
    }
  }
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, ARoundedChamferIsAStraightSegment) {
  QkBSplineCurve* spine = Polyline(context, {{0, 0, 0}, {0, 0, 1}});
  const FixedSupport first(QkVector3d(1.5, 0, 0), Everywhere);  // off the ball
  const FixedSupport second(QkVector3d(0, 1, 0), Everywhere);
  const ZvBlendSkeleton skeleton(spine, 1.0, first, second, kTol);
  ZvGexaBlendCrossSection chamfer;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> noRadius;
  ASSERT_EQ(chamfer.SetRoundedChamfer(noRadius), ZV_OK);
  ZvStdAutoPtr<QkBSplineCurve> section;
  int firstGood = 1, secondGood = 1;
  double deviation = 0;
  QkVector2d uv1, uv2;
  ASSERT_EQ(skeleton.GetSection(context, 0.5, section, firstGood, secondGood, deviation, uv1, uv2,
                                &chamfer),
            ZV_OK);
  EXPECT_EQ(section->GetDegree(), 1u);
  QkVector3d start, end;
  ASSERT_EQ(section->GetEnds(start, end), 1000);
  EXPECT_LT(Distance(start, QkVector3d(1.5, 0, 0.5)), 1e-15);
  EXPECT_LT(Distance(end, QkVector3d(0, 1, 0.5)), 1e-15);
  EXPECT_EQ(firstGood, 0);
  EXPECT_EQ(deviation, 0.5);
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, CoincidingContactDirectionsGiveAShortArcAboutTheContact) {
  QkBSplineCurve* spine = Polyline(context, {{0, 0, 0}, {0, 0, 1}});
  const FixedSupport first(QkVector3d(2, 0, 0), Everywhere);
  const FixedSupport second(QkVector3d(2, 0, 0), Everywhere);
  const double tolerance = 1e-3;
  const ZvBlendSkeleton skeleton(spine, 2.0, first, second, tolerance);
  ZvStdAutoPtr<QkBSplineCurve> section;
  int firstGood = 1, secondGood = 1;
  double deviation = 0;
  QkVector2d uv1, uv2;
  ASSERT_EQ(skeleton.GetSection(context, 0.5, section, firstGood, secondGood, deviation, uv1, uv2,
                                nullptr),
            ZV_OK);
  QkVector3d start, end;
  ASSERT_EQ(section->GetEnds(start, end), 1000);
  // The arc turns through 2 x 60 tol / radius radians, centred on the contact.
  const double delta = 60.0 * tolerance / 2.0;
  EXPECT_NEAR(Distance(start, end), 2 * 2.0 * std::sin(delta), 1e-9);
  EXPECT_NEAR(Distance(start, QkVector3d(2, 0, 0.5)), Distance(end, QkVector3d(2, 0, 0.5)), 1e-9);
  // No contact at all: 1001.
  const FixedSupport none(QkVector3d(1, 0, 0), [](const QkVector3d&) { return false; });
  const ZvBlendSkeleton missing(spine, 2.0, first, none, tolerance);
  EXPECT_EQ(missing.GetSection(context, 0.5, section, firstGood, secondGood, deviation, uv1, uv2,
                               nullptr),
            ZV_FAIL);
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, SamplesRefineTheKnotsByWholeMidpointSteps) {
  CornerBlend blend(context);
  // Target min(30 / 2, max(10, 10 x length / radius)) = 10: the knots {0, 1} become 17 values.
  QkTA<double> samples;
  ASSERT_EQ(blend.skeleton.GetSuggestedSampleParameters(blend.spine, samples), ZV_OK)
      << DescribeTrace();
  ASSERT_EQ(samples.GetSize(), 17u);
  for (uint32_t i = 0; i < 17; ++i) EXPECT_DOUBLE_EQ(samples[i], i / 16.0);
  // A spine with more knots than the target keeps its knots, unrefined.
  std::vector<QkVector3d> points;
  for (int i = 0; i < 21; ++i) points.push_back(QkVector3d(1, 1, i * 0.05));
  QkBSplineCurve* dense = Polyline(context, points);
  const ZvBlendSkeleton skeleton(dense, 1.0, blend.xPlane, blend.yPlane, kTol);
  ASSERT_EQ(skeleton.FancyGetSuggestedSampleParameters(dense, samples), ZV_OK);
  EXPECT_EQ(samples.GetSize(), 21u);
  EXPECT_EQ(skeleton.EstimateSamplesNeeded(), 30u);
  // The simple sampling: max(30 / 2, 30 - 21) = 15 even steps, with midpoints where knots fall.
  QkTA<double> simple;
  ASSERT_EQ(skeleton.SimpleGetSuggestedSampleParameters(dense, simple), ZV_OK);
  EXPECT_EQ(simple[0], 0.0);
  EXPECT_EQ(simple[simple.GetSize() - 1], 1.0);
  EXPECT_GT(simple.GetSize(), 16u);
  delete dense;
}

TEST_F(ZvBlendSkeletonTest, ANarrowIntervalBetweenTwoKnotsIsStillRefined) {
  // Sections only on about 4e-6 of the spine, between its knots 0 and 1: the list holds lo
  // alone before hi is added, and refining it must still end.
  QkBSplineCurve* spine = Polyline(context, {{0, 0, 0}, {0, 0, 1}});
  const FixedSupport first(QkVector3d(1, 0, 0), [](const QkVector3d& c) {
    return c.z > 0.5 - 1e-6 && c.z < 0.5 + 3e-6;
  });
  const FixedSupport second(QkVector3d(0, 1, 0), Everywhere);
  const ZvBlendSkeleton skeleton(spine, 1.0, first, second, kTol);
  QkTA<double> samples;
  ASSERT_EQ(skeleton.FancyGetSuggestedSampleParameters(spine, samples), ZV_OK) << DescribeTrace();
  ASSERT_GE(samples.GetSize(), 10u);
  EXPECT_GT(samples[0], 0.5 - 1e-6);
  EXPECT_LT(samples[samples.GetSize() - 1], 0.5 + 3e-6);
  for (uint32_t i = 1; i < samples.GetSize(); ++i) EXPECT_GT(samples[i], samples[i - 1]);
  delete spine;
}

TEST_F(ZvBlendSkeletonTest, WeightedIntervalsAddMidpointsWhereKnotsFall) {
  const struct {
    uint32_t n;
    std::vector<double> knots;
    std::vector<double> samples;
  } cases[] = {
      {4, {0.1, 0.6, 0.65}, {0, 0.125, 0.25, 0.5, 0.625, 0.75, 1}},
      {4, {}, {0, 0.25, 0.5, 0.75, 1}},
      // Knots below the start are passed without a midpoint; one at a sample counts for the
      // step after it.
      {2, {-1, 0.5, 2}, {0, 0.5, 0.75, 1}},
      {0, {0.5}, {1}},
  };
  for (const auto& c : cases) {
    QkTA<double> knots, samples;
    for (double k : c.knots) knots.Add(k);
    ASSERT_EQ(WeightedParamIntervals(QkExtent1d(0, 1), c.n, knots, samples), ZV_OK);
    EXPECT_EQ(Elements(samples), c.samples) << c.n;
  }
}

}  // namespace
