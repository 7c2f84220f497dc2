/*
 * Turns rough samples of a surface-surface intersection into a kernel spline curve. A very short
 * run of samples may be answered by a straight segment; otherwise the samples fill a chart. The
 * kernel then either traces the curve from seed UVs on the chart's fully usable range, extending
 * it at its ends with end curves, or the chart is refined, subdivided and interpolated. The public
 * entry tries the tracing first and falls back to interpolation. A closed run of samples must lie
 * near the resulting curve.
 */
#include "ZvIntersectionTracing.h"

#include <cmath>

#include "ZvCurveInterpolation.h"
#include "ZvIntersectionEndCurves.h"
#include "ZvRuvoMathCheck.h"
#include "ZvRuvoPointProjection.h"
#include "ZvStdAutoPtr.h"
#include "qk/QkExtent1d.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"

namespace {

// The start direction's angle within which the kernel calls two surfaces tangent: pi / 12.
constexpr double kTangentAngle = 0.2617993877991494;
// Seeds: the usable range is walked with a stride that gives at most 18 of them before the
// last point, so that with it fewer than 20 reach the kernel.
constexpr uint32_t kStrideDivisor = 17;
constexpr uint32_t kMostSeeds = 20;

// Deletes the kernel curve it holds unless released.
struct CurveHolder {
  QkBSplineCurve* curve = nullptr;
  CurveHolder() = default;
  CurveHolder(const CurveHolder&) = delete;
  CurveHolder& operator=(const CurveHolder&) = delete;
  ~CurveHolder() { delete curve; }
};

}  // namespace

// Sums the gaps between neighbouring points; the result is 0 for fewer than two points.
double GetPolylineLength(const ZvStdVector<QkVector3d>& points) {
  double length = 0.0;
  for (uint32_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).Length();
  return length;
}

// Drops each point onto the curve's natural interval and keeps the largest distance. The result is
// 1e50 as soon as a drop fails or finds nothing, and 0 for no points.
double GetMaximumDeviation(const ZvStdVector<QkVector3d>& points, const QkBSplineCurve* curve,
                           double tolerance) {
  double largest = 0.0;
  const QkExtent1d interval = curve->GetNaturalInterval();
  for (uint32_t i = 0; i < points.size(); ++i) {
    int found = 0;
    double t = 0.0, distance = 0.0;
    if (curve->DropPoint(interval, points[i], nullptr, tolerance, nullptr, found, t, distance) !=
            1000 ||
        found == 0)
      return 1e50;
    if (distance > largest) largest = distance;
  }
  return largest;
}

// Walks down base surfaces while the kind test 15400 holds, then weighs a surface of kind 15002 by
// twice its control-point count in u plus v, with a floor of 15. For example, 4 by 5 control
// points give 18, and 3 by 3 give 12, raised to 15; any other surface weighs 15.
unsigned GetSurfaceWeight(const QkSurface* surface) {
  while (surface && surface->IsKindOf(15400))
    surface = static_cast<const QkOffsetSurface*>(surface)->GetBaseSurface();
  if (!surface || !surface->IsKindOf(15002)) return 15;
  const QkBSplineSurface* s = static_cast<const QkBSplineSurface*>(surface);
  const unsigned weight =
      2 * (s->GetNumberControlPoints(QK_U_PARAM) + s->GetNumberControlPoints(QK_V_PARAM));
  return weight < 15 ? 15 : weight;
}

// FindUsableRange fails unless the chart holds two fully usable points with first below last.
ZvResultCode TracePointBasedIntersection(const QkContext& context, ZvIntersectionChartSurface& a,
                                         ZvIntersectionChartSurface& b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         ZvIntersectionChart& chart, QkBSplineCurve*& curve) {
  unsigned first = 0, last = 0;
  ZV_RMC_CHECK(chart.FindUsableRange(first, last));
  QkTA<QkVector2d> uvsA, uvsB;
  // The stride in unsigned 32-bit arithmetic: a range of one step wraps round to a stride that
  // takes only its ends.
  const uint32_t stride = static_cast<uint32_t>(last - first - 2u) / kStrideDivisor + 1u;
  // The stride spreads the seeds over the range. For example, first 0 and last 40 give 38 / 17 + 1
  // = 3, which takes seeds at 0, 3, ..., 39 and then 40, fifteen UV pairs in all.
  for (uint64_t k = first; k < last;) {
    uint64_t taken = k;
    // A point that is not fully usable is skipped forward to the next one that is. First is fully
    // usable by its choice, and when no usable point follows before last the walk ends, since last
    // is added on its own.
    if (!ZvFullyUsable(chart.GetChartPoint(static_cast<uint32_t>(k)))) {
      ZV_RMC_REQUIRE(k != first);
      while (taken < last && !ZvFullyUsable(chart.GetChartPoint(static_cast<uint32_t>(taken))))
        ++taken;
      if (taken >= last) break;
    }
    const ZvSurfaceSurfaceIntersectionPoint& p = chart.GetChartPoint(static_cast<uint32_t>(taken));
    uvsA.Add(p.uvFirst);
    uvsB.Add(p.uvSecond);
    k = taken + stride;
  }
  ZV_RMC_REQUIRE(ZvFullyUsable(chart.GetChartPoint(last)));
  uvsA.Add(chart.GetChartPoint(last).uvFirst);
  uvsB.Add(chart.GetChartPoint(last).uvSecond);
  // The UV boxes are widened to hold every seed. The domains handed to the kernel are these boxes
  // only while a chart surface uses its extended surface.
  a.ExpandDomainToUVPoints(uvsA);
  b.ExpandDomainToUVPoints(uvsB);
  ZV_RMC_REQUIRE(uvsA.GetSize() < kMostSeeds && uvsA.GetSize() == uvsB.GetSize());

  // The start direction runs from the first usable point to the next one, which exists because
  // first < last.
  const QkVector3d direction = chart.GetChartPoint(first + 1).point - chart.GetChartPoint(first).point;
  QkBSplineCurve *traced = nullptr, *uvA = nullptr, *uvB = nullptr;
  int32_t type = 0;
  double deviation = 0.0;
  const ZvResultCode rc = a.GetSurface()->PointBasedSurfaceIntersect(
      context, a.GetChartSurfaceUVDomain(), b.GetSurface(), b.GetChartSurfaceUVDomain(), uvsA,
      uvsB, nullptr, nullptr, direction, tolerance, kTangentAngle, 1, traced, uvA, uvB, type,
      deviation);
  // Only the 3D curve is kept. The UV curves are deleted, and a traced curve returned with a
  // failing code is deleted too.
  delete uvA;
  delete uvB;
  if (rc != ZV_OK) {
    delete traced;
    ZV_RMC_FAIL_WITH(rc);
  }
  if (!traced) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<QkBSplineCurve> result(traced);

  const uint32_t count = chart.GetNumberOfPoints();
  // Chart points before first become an end curve ahead of the start, built through points 0 to
  // first. Points after last become an end curve past the end.
  if (first > 0)
    ZV_RMC_CHECK(MakeAndAddIntersectionEndCurve(context, result, true, chart, 0, first + 1));
  if (last + 1 < count)
    ZV_RMC_CHECK(MakeAndAddIntersectionEndCurve(context, result, false, chart, last, count));

  QkVector3d end;
  ZV_RMC_CHECK(result->EvaluatePoint(result->GetNaturalInterval().GetMax(), end));
  // The finished curve must end within 5 x tolerance of the last sample; otherwise it is refused
  // and its holder deletes it.
  if ((end - samples[samples.size() - 1]).Length() > 5.0 * tolerance) ZV_RMC_FAIL_WITH(ZV_FAIL);
  // Any curve the caller passed in is deleted before the result takes its place.
  delete curve;
  curve = result.release();
  return ZV_OK;
}

ZvResultCode InterpolateIntersection(const QkContext& context, ZvIntersectionChartSurface& a,
                                     ZvIntersectionChartSurface& b, double tolerance,
                                     const ZvStdVector<QkVector3d>& samples,
                                     ZvIntersectionChart& chart, QkBSplineCurve*& curve) {
  (void)samples;
  // A chart without two points on both surfaces holds nothing of the common curve: its
  // interpolation would be handed out as an intersection that lies on neither surface.
  unsigned first = 0, last = 0;
  ZV_RMC_CHECK(chart.FindUsableRange(first, last));
  // s starts at 0.3 of the mean gap. Refinement adds points where usability changes, and the
  // tolerance then grows to twice the largest error.
  double s = 0.3 * chart.GetMeanSpacing();
  ZV_RMC_CHECK(chart.RefineAtUsabilityChanges(s));
  chart.GrowTolerance();
  const double m = chart.GetMinimumSpacing();
  // When the smallest gap lies well above the tolerance, s is capped at that gap.
  if (m > 50.0 * tolerance && s > m) s = m;
  const unsigned w = GetSurfaceWeight(b.GetSurface()) + GetSurfaceWeight(a.GetSurface());
  // The chart length and the surface weights set a floor on the spacing. For example, length 100
  // with weight 30 gives 100 / 99, about 1.01, so with s = 0.6 the chart is subdivided at about
  // 1.01.
  const double f = chart.GetLength() / (w * 3.3);
  ZV_RMC_CHECK(chart.Subdivide(s > f ? s : f));
  ZvStdVector<QkVector3d> points;
  ZV_RMC_CHECK(chart.GetPoints(points));
  // Subdivision stops short of passing kMostPoints, and the interpolation needs at least three
  // points.
  if (points.size() < 3 || points.size() > ZvIntersectionChart::kMostPoints)
    ZV_RMC_FAIL_WITH(ZV_FAIL);
  QkBSplineCurve* made = nullptr;
  ZV_RMC_CHECK(InterpolateCurve(context, 3, 3, points, made));
  curve = made;
  return ZV_OK;
}

ZvResultCode IntersectSurfacesToGetCurve(bool careful, const QkContext& context,
                                         const QkSurface* a, const QkSurface* b,
                                         double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve) {
  ZV_RMC_REQUIRE(samples.size() >= 2);
  const QkVector3d& start = samples[0];
  const QkVector3d& finish = samples[samples.size() - 1];
  // A run shorter than 10 x tolerance may be a straight segment, which is kept when every sample
  // lies within 2 x tolerance of it. Otherwise the segment is deleted and the chart path follows.
  if (GetPolylineLength(samples) < 10.0 * tolerance) {
    QkBSplineCurve* segment = nullptr;
    ZV_RMC_CHECK(QkBSplineCurve::CreateLineSegment(context, 3, start, finish, segment, 0));
    if (GetMaximumDeviation(samples, segment, tolerance) < 2.0 * tolerance) {
      curve = segment;
      return ZV_OK;
    }
    delete segment;
    curve = nullptr;
  }
  ZvIntersectionChartSurface chartA(context, a), chartB(context, b);
  double step = 0.0;
  for (uint32_t i = 1; i < samples.size(); ++i) {
    const double gap = (samples[i] - samples[i - 1]).Length();
    if (gap > step) step = gap;
  }
  // The step is a tenth of the largest sample gap, held between 2 and 100 x tolerance. For
  // example, tolerance 0.01 with a gap of 0.1 gives 0.01, which is raised to 0.02.
  step /= 10.0;
  if (step > 100.0 * tolerance) step = 100.0 * tolerance;
  if (step < 2.0 * tolerance) step = 2.0 * tolerance;
  // The chart's largest error starts at the tolerance.
  ZvIntersectionChart chart(context, chartA, chartB, tolerance, step, tolerance);
  ZV_RMC_CHECK(chart.AddSamplePoints(samples));

  CurveHolder made;
  if (careful)
    ZV_RMC_CHECK(TracePointBasedIntersection(context, chartA, chartB, tolerance, samples, chart,
                                             made.curve));
  else
    ZV_RMC_CHECK(InterpolateIntersection(context, chartA, chartB, tolerance, samples, chart,
                                         made.curve));
  if (!made.curve) ZV_RMC_FAIL_WITH(ZV_FAIL);

  // Closed samples: every sample must lie near the curve.
  if ((start - finish).Length() < 1e-8) {
    const double length = made.curve->ApproximateLength(made.curve->GetNaturalInterval(), 7);
    for (uint32_t i = 0; i < samples.size(); ++i) {
      double parameter = 0.0, distance = 0.0;
      QkVector3d onCurve;
      ZV_RMC_CHECK(GetParameterValue(made.curve, samples[i], tolerance, parameter, onCurve,
                                     distance));
      // A sample farther than a seventh of the curve's approximate length refuses the curve, and
      // the holder deletes it.
      if (distance > length / 7.0) ZV_RMC_FAIL_WITH(ZV_FAIL);
    }
  }
  curve = made.curve;
  // Clearing the holder hands the curve to the caller instead of deleting it.
  made.curve = nullptr;
  return ZV_OK;
}

ZvResultCode IntersectSurfacesToGetCurve(const QkContext& context, const QkSurface* a,
                                         const QkSurface* b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve) {
  // The traced curve is tried first. On its failure the output is cleared, and plain interpolation
  // gives either the result or the error.
  if (IntersectSurfacesToGetCurve(true, context, a, b, tolerance, samples, curve) == ZV_OK)
    return ZV_OK;
  curve = nullptr;
  ZV_RMC_CHECK(IntersectSurfacesToGetCurve(false, context, a, b, tolerance, samples, curve));
  return ZV_OK;
}
