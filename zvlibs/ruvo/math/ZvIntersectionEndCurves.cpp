/*
 * Builds a cubic end piece for a traced intersection curve and joins it on at the curve's start or
 * end. The joining function checks that the chart point next to the curve lies on the curve's end,
 * then gathers the chart points running away from the curve. It asks the chart-based builder for a
 * spline through them whose start derivative matches the curve's outgoing derivative, and falls
 * back to one cubic segment between the first two points if that fails. The extension is reversed
 * when it goes before the start, joined with the curve, and the holder takes the joined curve.
 */
#include "ZvIntersectionEndCurves.h"

#include "ZvRuvoMathCheck.h"
#include "ZvCurveInterpolation.h"
#include "ZvEdgeMarker.h"
#include "ZvRuvoKernelCopies.h"
#include "qk/QkTArray.h"

namespace {

// The kernel's selectors for the end curves: curve form, knot type and control-point form.
constexpr int32_t kCurveForm = 5;
constexpr int32_t kKnotType = 0;
constexpr int kEuclidean = 0;

// One unit in the last place below 1e-5: how far the chart may lie from the traced curve's end.
constexpr double kJunctionLimit = 9.999999999999999e-6;

// Deletes the kernel curve it holds unless released.
struct CurveHolder {
  QkBSplineCurve* curve = nullptr;
  CurveHolder() = default;
  CurveHolder(const CurveHolder&) = delete;
  CurveHolder& operator=(const CurveHolder&) = delete;
  ~CurveHolder() { delete curve; }
  // Hands the curve to the caller and leaves the holder empty, so its destructor deletes nothing.
  QkBSplineCurve* Release() {
    QkBSplineCurve* c = curve;
    curve = nullptr;
    return c;
  }
};

}  // namespace

ZvResultCode MakeEndCurve(const QkContext& context, const ZvStdVector<QkVector3d>& points,
                          const QkVector3d& tangent, QkBSplineCurve*& curve) {
  if (points.size() != 2) ZV_RMC_FAIL_WITH(ZV_FAIL);
  const QkVector3d c0 = points[0];
  const QkVector3d c3 = points[1];
  // The inner control points sit a third of the way along the chord. c2 lies at (c0 + 2 c3) / 3,
  // and c1 lies a third of the chord length along the unit tangent, so the segment leaves c0 in
  // the tangent's direction.
  const QkVector3d c2 = (c0 + c3 * 2.0) * (1.0 / 3.0);
  QkVector3d unit = tangent;
  ZV_RMC_CHECK(unit.Unitize());
  const double length = (c3 - c0).Length();
  const QkVector3d c1 = c0 + unit * (length / 3.0);
  QkTA<QkVector3d> controls;
  controls.Add(c0);
  controls.Add(c1);
  controls.Add(c2);
  controls.Add(c3);
  QkTA<uint32_t> multiplicities;
  multiplicities.Add(4);
  multiplicities.Add(4);
  QkTA<double> knots;
  knots.Add(0.0);
  // A span of length / |tangent| makes the start derivative 3 (c1 - c0) / span equal the tangent.
  // For example, a chord of 6 with a tangent of length 2 gives span 3 and a derivative of length 3
  // x 2 / 3 = 2 along the unit tangent.
  knots.Add(length / tangent.Length());
  if (controls.GetSize() != 4 || multiplicities.GetSize() != 2 || knots.GetSize() != 2)
    ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkBSplineCurve* made = nullptr;
  ZV_RMC_CHECK(QkBSplineCurve::CreateCanonical(context, 3, 3, controls, kCurveForm,
                                                 multiplicities, knots, kKnotType, nullptr,
                                                 nullptr, made));
  curve = made;
  return ZV_OK;
}

ZvResultCode MakeEndCurve(const QkContext& context, const ZvIntersectionChart& chart,
                          const ZvStdVector<ZvSurfaceSurfaceIntersectionPoint>& points,
                          const QkVector3d& tangent, QkBSplineCurve*& curve) {
  QkVector3d unit = tangent;
  ZV_RMC_CHECK(unit.Unitize());
  // Subdivision runs on a working chart with the same surfaces and settings, so the caller's const
  // chart keeps its points.
  ZvIntersectionChart working(chart.GetContext(), chart.GetSurfaceA(), chart.GetSurfaceB(),
                              chart.GetTolerance(), chart.GetStep(), chart.GetLargestError());
  for (const ZvSurfaceSurfaceIntersectionPoint& p : points)
    ZV_RMC_CHECK(working.AppendPoint(p));
  // At half the smallest gap every gap is too long, so each one gets a midpoint. With one point
  // the spacing is 1e50 and nothing is added, so the size check below fails.
  ZV_RMC_CHECK(working.Subdivide(0.5 * working.GetMinimumSpacing()));
  ZvStdVector<QkVector3d> through;
  ZV_RMC_CHECK(working.GetPoints(through));
  if (through.size() < 3 || through.size() > ZvIntersectionChart::kMostPoints)
    ZV_RMC_FAIL_WITH(ZV_FAIL);
  CurveHolder made;
  ZV_RMC_CHECK(InterpolateCurve(context, 3, 3, through, made.curve));
  QkBSplineCurve* c = made.curve;
  const QkExtent1d interval = c->GetNaturalInterval();
  QkVector3d start;
  ZV_RMC_CHECK(c->EvaluatePoint(interval.GetMin(), start));
  QkVector3d second;
  double weight = 1.0;
  ZV_RMC_CHECK(c->GetControlPoint(1, kEuclidean, second, weight));
  // The first leg keeps its length and turns along the tangent.
  ZV_RMC_CHECK(
      c->SetControlPoint(1, kEuclidean, start + unit * (second - start).Length(), 1.0));
  QkVector3d values[2];
  ZV_RMC_CHECK(c->Evaluate(interval.GetMin(), 1, 0, values));
  // Scaling the parameter range by k divides the derivative by k, so its length becomes the
  // tangent's. For example, a start derivative of length 4 against a tangent of length 2 gives k =
  // 2, and [0, 1] becomes [0, 2].
  const double k = values[1].Length() / tangent.Length();
  ZV_RMC_CHECK(
      c->EditParameterization(QkExtent1d(k * interval.GetMin(), k * interval.GetMax())));
  ZV_RMC_CHECK(c->Evaluate(c->GetNaturalInterval().GetMin(), 1, 0, values));
  curve = made.Release();
  return ZV_OK;
}

ZvResultCode MakeAndAddIntersectionEndCurve(const QkContext& context,
                                            ZvStdAutoPtr<QkBSplineCurve>& curve, bool atStart,
                                            const ZvIntersectionChart& chart, unsigned first,
                                            unsigned last) {
  ZV_RMC_REQUIRE(curve.get() != nullptr && first < last &&
                   last <= chart.GetNumberOfPoints());
  const QkExtent1d interval = curve->GetNaturalInterval();
  QkVector3d values[2];
  QkVector3d direction;
  unsigned junction = 0;
  // Before the start the extension leaves backwards, so the derivative is negated, and the
  // junction is the chart point just below last. After the end, the junction is the chart point at
  // first.
  if (atStart) {
    ZV_RMC_CHECK(curve->Evaluate(interval.GetMin(), 1, 0, values));
    direction = values[1] * -1.0;
    junction = last - 1;
  } else {
    ZV_RMC_CHECK(curve->Evaluate(interval.GetMax(), 1, 1, values));
    direction = values[1];
    junction = first;
  }
  const QkVector3d end = values[0];
  if ((chart.GetChartPoint(junction).point - end).Length() > kJunctionLimit)
    ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> points;
  // The points are read backwards from last - 1 down to first when extending the start, so
  // points[0] is the junction point in both cases.
  for (unsigned i = first; i < last; ++i)
    points.push_back(chart.GetChartPoint(atStart ? first + last - 1 - i : i));
  ZV_RMC_CHECK(points.IsOkay());
  ZV_RMC_REQUIRE((points[0].point - end).Length() <= kJunctionLimit);
  // Snapping the junction onto the curve's end makes the two pieces meet exactly when joined.
  points[0].point = end;

  CurveHolder extension;
  // When the spline through all the points fails, a single cubic to the next point is tried. With
  // only one point, that two-point builder fails as well.
  if (MakeEndCurve(context, chart, points, direction, extension.curve) != ZV_OK) {
    ZvStdVector<QkVector3d> ends;
    ends.push_back(points[0].point);
    if (points.size() > 1) ends.push_back(points[1].point);
    ZV_RMC_CHECK(ends.IsOkay());
    ZV_RMC_CHECK(MakeEndCurve(context, ends, direction, extension.curve));
  }
  QkTA<QkBSplineCurve*> list;
  if (atStart) {
    QkExtent1d reversed;
    // The extension starts at the curve's start and runs away from it, so it is reversed to end
    // there before it is placed first in the join.
    ZV_RMC_CHECK(extension.curve->ReverseParameterization(
        extension.curve->GetNaturalInterval(), reversed));
    list.Add(extension.curve);
    list.Add(curve.get());
  } else {
    list.Add(curve.get());
    list.Add(extension.curve);
  }
  if (list.GetSize() != 2) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkBSplineCurve* joined = nullptr;
  ZV_RMC_CHECK(QkBSplineCurve::CreateByJoining(context, list, nullptr, joined));
  // The old curve is replaced only here, so any earlier failure returns with the holder unchanged.
  curve.reset(joined);
  return ZV_OK;
}
