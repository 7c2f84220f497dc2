// Trimmed curves: the base curve as one kernel B-spline, cut at the parameters nearest to the
// two trim points; trim points a little off the curve, given the wrong way round, or running
// over the seam of a closed curve are handled.
#include <algorithm>
#include <cmath>
#include <utility>

#include "qk/QkCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertText.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoPointProjection.h"

namespace {

// True for a curve on surface lying on a blend surface (below any wrappers).
bool IsOnBlend(const ZvGexaCurve* curve) {
  if (curve == nullptr) return false;
  // Only one charted wrapper is looked through. A charted curve over any other wrapper fails the
  // on-surface test below and gives false.
  if (curve->GetMinorType() == kZvGexaCurveCharted)
    curve = static_cast<const ZvGexaChartedCurve*>(curve)->GetBaseCurve();
  if (curve == nullptr || curve->GetMinorType() != kZvGexaCurveOnSurface) return false;
  const ZvGexaSurface* surface = static_cast<const ZvGexaCurveOnSurface*>(curve)->GetSurface();
  return surface != nullptr && GetBaseType(surface) == kZvGexaSurfaceBlend;
}

// A copy of the B-spline in the context (null without memory).
QkBSplineCurve* CopyOf(const QkContext& context, const QkBSplineCurve* curve) {
  return new (context) QkBSplineCurve(*curve);
}

// Appends the curve to the list, or deletes it when the list cannot grow.
ZvResultCode Append(QkBSplineCurve* curve, ZvStdVector<QkBSplineCurve*>& curves) {
  // The vector signals a failed growth through IsOkay, so its state is checked after push_back. On
  // failure no one holds the curve, so it is deleted here, and callers must not touch a curve
  // whose Append failed.
  curves.push_back(curve);
  if (curves.IsOkay() != ZV_OK) {
    delete curve;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvReverseCurve(QkBSplineCurve* curve) {
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // The curve is reversed over its own natural interval, so its direction flips while its
  // parameter range stays the same.
  QkExtent1d interval = curve->GetNaturalInterval();
  ZV_RGO_CHECK(curve->ReverseParameterization(interval, interval));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedCurve(unsigned int dimension,
                                                     const ZvGexa3DTrimmedCurve* curve,
                                                     ZvStdVector<QkBSplineCurve*>& curves) {
  double tolerance = CurveTolerance(dimension);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr || curve->GetBaseCurve() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Curves on blends take their own path, which appends its own pieces and attributes.
  if (IsOnBlend(curve->GetBaseCurve())) {
    ZV_RGO_CHECK(ConvertTrimmedCurveOnBlend(dimension, curve, curves));
    return ZV_OK;
  }
  point p0, p1;
  ZV_RGO_CHECK(curve->GetEndPoints(p0, p1));
  QkBSplineCurve* spline = nullptr;
  ZV_RGO_CHECK(ConvertCurve(dimension, curve->GetBaseCurve(), spline));
  // first marks where this call's pieces begin, so attributes go only to the curves TrimCurve
  // appends and not to what the list already held.
  uint32_t first = curves.size();
  ZvResultCode rc = TrimCurve(spline, ZvConvertPoint(p0), ZvConvertPoint(p1), tolerance, curves);
  // TrimCurve only reads the base spline and appends copies of it, so the spline is deleted
  // whatever the result.
  delete spline;
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  for (uint32_t i = first; i < curves.size(); ++i) ZV_RGO_CHECK(ConvertAttributes(curve, curves[i]));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::TrimCurve(const QkBSplineCurve* curve, const QkVector3d& start,
                                           const QkVector3d& end, double tolerance,
                                           ZvStdVector<QkBSplineCurve*>& curves) {
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const QkExtent1d natural = curve->GetNaturalInterval();
  const double i0 = natural.GetMin();
  const double i1 = natural.GetMax();
  QkVector3d P0, P1;
  ZV_RGO_CHECK(curve->EvaluatePoint(i0, P0));
  ZV_RGO_CHECK(curve->EvaluatePoint(i1, P1));
  // d0 measures start against the curve's first point, and d1 measures end against its last. They
  // decide both the whole-curve shortcut and, further down, whether a trim point is near enough to
  // cut at.
  const double d0 = (start - P0).Length();
  const double d1 = (end - P1).Length();

  // Both trim points at the curve's ends: the whole curve.
  if (d0 < tolerance && d1 < tolerance) {
    QkBSplineCurve* copy = CopyOf(Context, curve);
    if (copy == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RGO_CHECK(Append(copy, curves));
    return ZV_OK;
  }

  // The approximate length is a yardstick. A trim point lying more than a fifth of it off the
  // curve is reported and logged, but it is still used.
  const double length = curve->ApproximateLength(natural, 7);
  double t0 = 0.0, t1 = 0.0, e0 = 0.0, e1 = 0.0;
  QkVector3d F0, F1;
  ZV_RGO_CHECK(GetParameterValue(curve, start, tolerance, t0, F0, e0));
  ZV_RGO_CHECK(GetParameterValue(curve, end, tolerance, t1, F1, e1));
  for (double e : {e0, e1}) {
    if (e > length / 5.0) {
      ZV_RGO_REPORT(2350);
      ZvStdString text;
      ZV_RGO_CHECK(ZvRuvoFormatText(text, "3D trimmed endpoint %g from curve of app. length %g",
                                    e, length));
      ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, text));
    }
  }

  // Both trim points at one parameter.
  if (std::fabs(t0 - t1) < 1e-10) {
    // When the two trim points share one parameter, there are three outcomes. A closed curve gives
    // either the whole loop or one turn starting and ending at t0. A very short open curve gives a
    // straight segment. Anything else fails.
    if (curve->IsClosed(natural, tolerance)) {
      // A closed curve whose trim points both lie on its seam (at either end) is the whole curve.
      if (std::fabs(t0 - i0) < 1e-6 || std::fabs(t0 - i1) < 1e-6) {
        QkBSplineCurve* copy = CopyOf(Context, curve);
        if (copy == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        ZV_RGO_CHECK(Append(copy, curves));
        return ZV_OK;
      }
      // The loop runs once round from t0 back to t0, across the seam.
      ZV_RGO_CHECK(TrimAroundClosedCurve(curve, tolerance, t0, t0, curves));
      return ZV_OK;
    }
    // For example, with tolerance 0.01 a curve of length 0.05 becomes the line from start to end,
    // while a length of 0.2 fails.
    if (1e-5 < length && length < 10.0 * tolerance) {
      QkBSplineCurve* segment = nullptr;
      ZV_RGO_CHECK(QkBSplineCurve::CreateLineSegment(Context, 3, start, end, segment, 0));
      if (segment == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_RGO_CHECK(Append(segment, curves));
      return ZV_OK;
    }
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }

  bool reversed = false;
  if (t0 > t1) {
    // Here t0 lies above t1. On a closed curve this means either a trim point sits on the seam and
    // is snapped to an end of the interval, or the piece runs over the seam. On an open curve the
    // points came the wrong way round, so the parameters are swapped and the result is reversed.
    if (curve->IsClosed(natural, 5.0 * tolerance)) {
      // h is the snapping distance: five tolerances, or five times the gap between the curve's
      // ends when that is larger. With tolerance 0.001 and a gap of 0.0004, h is max(0.005, 0.002)
      // = 0.005.
      const double h = std::max(5.0 * tolerance, 5.0 * (P0 - P1).Length());
      if ((P1 - end).Length() < h) {
        t1 = i1;
        F1 = P1;
      } else if ((P1 - start).Length() < h) {
        t0 = i0;
        F0 = P1;
      } else {
        ZV_RGO_CHECK(TrimAroundClosedCurve(curve, tolerance, t0, t1, curves));
        return ZV_OK;
      }
    } else {
      std::swap(t0, t1);
      reversed = true;
    }
  }
  QkBSplineCurve* copy = CopyOf(Context, curve);
  if (copy == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // hs and he are how far the foot points lie from the trim points.
  const double hs = (F0 - start).Length();
  const double he = (F1 - end).Length();
  // A trim point passes when it is within tolerance of its end of the curve, or when its foot
  // point is nearer than twice that end distance. For example, d0 = 0.5 with hs = 0.3 passes
  // because 0.3 < 1.0. If either point fails, the copy is appended untrimmed.
  const bool startPasses = tolerance > d0 || hs < 2.0 * d0;
  const bool endPasses = tolerance > d1 || he < 2.0 * d1;
  if (startPasses && endPasses) {
    QkExtent1d piece(t0, t1);
    int32_t rc = copy->Trim(piece);
    if (rc != ZV_OK) {
      delete copy;
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  // A piece whose parameters were swapped is reported with 2343 and then reversed, so it runs from
  // start to end.
  if (reversed) {
    ZV_RGO_REPORT(2343);
    ZvResultCode rc = ZvReverseCurve(copy);
    if (rc != ZV_OK) {
      delete copy;
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  ZV_RGO_CHECK(Append(copy, curves));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::TrimAroundClosedCurve(const QkBSplineCurve* curve, double,
                                                       double from, double to,
                                                       ZvStdVector<QkBSplineCurve*>& curves) {
  // One copy keeps the stretch from from to the interval's end and the other keeps the stretch
  // from its start to to. Joining the second onto the first gives a single curve that crosses the
  // seam.
  const QkExtent1d natural = curve->GetNaturalInterval();
  QkBSplineCurve* a = CopyOf(Context, curve);
  QkBSplineCurve* b = CopyOf(Context, curve);
  int32_t rc = ZV_OK;
  if (a == nullptr || b == nullptr) rc = ZV_OUT_OF_MEMORY;
  if (rc == ZV_OK) {
    QkExtent1d head(from, natural.GetMax());
    rc = a->Trim(head);
  }
  if (rc == ZV_OK) {
    QkExtent1d tail(natural.GetMin(), to);
    rc = b->Trim(tail);
  }
  if (rc == ZV_OK) rc = a->JoinWith(1, b, 0, 0);
  // b is deleted whether the join worked or not. Only a survives, holding the joined curve.
  delete b;
  if (rc != ZV_OK) {
    delete a;
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(Append(a, curves));
  return ZV_OK;
}
