// Trimmed curves on blend surfaces: along a boundary rail of a constant-radius blend the contact
// curve of the rolling ball with one support, rebuilt from the blend's skeleton; otherwise a UV
// curve on the converted blend lifted to model space.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvBlendSkeleton.h"
#include "ZvBlendSupport.h"
#include "ZvCurveInterpolation.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoPointProjection.h"

namespace {

// Puts the worker's current vertices back when the conversion ends.
class CurrentVerticesScope {
 public:
  // Swaps the worker's vertex list out, leaving it empty for the conversion; the destructor swaps
  // the saved contents back on every exit, discarding whatever was added meanwhile.
  explicit CurrentVerticesScope(ZvStdVector<QkVector3d>& vertices) : m_vertices(vertices) {
    m_saved.swap(m_vertices);
  }
  ~CurrentVerticesScope() { m_saved.swap(m_vertices); }
  CurrentVerticesScope(const CurrentVerticesScope&) = delete;
  CurrentVerticesScope& operator=(const CurrentVerticesScope&) = delete;

 private:
  ZvStdVector<QkVector3d>& m_vertices;
  ZvStdVector<QkVector3d> m_saved;
};

}  // namespace

// True only for a curve-on-surface whose surface has the blend base type.
bool IsCurveOnBlendSurface(const ZvGexaCurve* curve) {
  if (curve == nullptr || curve->GetMinorType() != kZvGexaCurveOnSurface) return false;
  const ZvGexaSurface* surface = static_cast<const ZvGexaCurveOnSurface*>(curve)->GetSurface();
  return surface != nullptr && GetBaseType(surface) == kZvGexaSurfaceBlend;
}

// Looks through one charted wrapper only.
bool IsChartedCurveOnBlendSurface(const ZvGexaCurve* curve) {
  return curve != nullptr && curve->GetMinorType() == kZvGexaCurveCharted &&
         IsCurveOnBlendSurface(static_cast<const ZvGexaChartedCurve*>(curve)->GetBaseCurve());
}

// A curve counts as straight if it has the straight minor type, or if its exact single-NURBS form,
// broken down by U_curbre, reports n == 1; any conversion or breakdown failure gives false.
bool IsStraightCurve(const ZvGexaCurve* curve) {
  if (curve == nullptr) return false;
  if (curve->GetMinorType() == kZvGexaCurveStraight) return true;
  ZvGexaStack stack;
  ::curve* record = nullptr;
  if (curve->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record) != ZV_OK ||
      record == nullptr)
    return false;
  int32_t n = 0, k = 0;
  cpoint* poles = nullptr;
  int16_t degree = 0;
  double* knots = nullptr;
  if (U_curbre(record, &n, &poles, &degree, &k, &knots) != 0) return false;
  return n == 1;
}

// Returns ZV_OK even when nothing is found: distance stays at the 1e50 sentinel for a null curve,
// a failed drop or no foot point, and callers compare against that value.
ZvResultCode DistanceToCurve(const QkCurve* curve, const QkVector3d& point, double tolerance,
                             double& distance) {
  distance = 1e50;
  if (curve == nullptr) return ZV_OK;
  int found = 0;
  double t = 0.0, d = 0.0;
  if (curve->DropPoint(curve->GetNaturalInterval(), point, nullptr, tolerance, nullptr, found, t,
                       d) == ZV_OK &&
      found)
    distance = d;
  return ZV_OK;
}

// Votes on direction: each chart point is projected onto the curve, failures skipped, and
// consecutive parameters compared; reverse when decreases outnumber increases. E.g. 0.1, 0.3, 0.2,
// 0.5 give up = 2, down = 1, so no reversal; ties and fewer than two parameters also keep the
// direction.
ZvResultCode ShouldReverseRail(const QkBSplineCurve* curve, const ZvStdVector<point>& points,
                               bool& reverse) {
  reverse = false;
  ZvStdVector<double> parameters;
  for (uint32_t i = 0; i < points.size(); ++i) {
    double t = 0.0, distance = 0.0;
    QkVector3d onCurve;
    if (GetParameterValue(curve, ZvConvertPoint(points[i]), 1e-6, t, onCurve, distance) != ZV_OK)
      continue;
    parameters.push_back(t);
    if (parameters.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  uint32_t up = 0, down = 0;
  for (uint32_t i = 1; i < parameters.size(); ++i) {
    if (parameters[i] > parameters[i - 1]) ++up;
    if (parameters[i - 1] > parameters[i]) ++down;
  }
  reverse = up < down;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::MakeCurveFromRail(const ZvGexaBlendSurface* blend,
                                                   QkBSplineCurve* rail, const QkVector3d& start,
                                                   const QkVector3d& end, double startU,
                                                   double endU, const ZvStdVector<point>& chart,
                                                   double tolerance,
                                                   ZvStdVector<QkBSplineCurve*>& curves) {
  ZV_RGO_CHECK(MakeCurveFromRailInternal(blend, rail, start, end, startU, endU, chart, tolerance,
                                         curves));
  return ZV_OK;
}

// Rebuilds the rail curve as the ball's contact curve with one support: the skeleton samples the
// rail, each side's contact points are interpolated, and the side whose curve passes nearer both
// ends is chosen, oriented and trimmed between start and end into curves.
ZvResultCode ZvGexaObjectToRuvo::MakeCurveFromRailInternal(
    const ZvGexaBlendSurface* blend, QkBSplineCurve* rail, const QkVector3d& start,
    const QkVector3d& end, double startU, double endU, const ZvStdVector<point>& chart,
    double tolerance, ZvStdVector<QkBSplineCurve*>& curves) {
  if (blend == nullptr || rail == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Only constant-radius blends are handled: any radius function or cross section fails with 2353,
  // returned directly.
  if (blend->GetLeftRadius() != nullptr || blend->GetRightRadius() != nullptr ||
      blend->GetCrossSection() != nullptr) {
    qkos_ErrorMessage(2353, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                      "We do not know how to process variable blends yet");
    return 2353;
  }
  ZvStdAutoPtr<ZvBlendSupportBase> left, right;
  ZV_RGO_CHECK(ConvertBlendSupport(rail, blend->GetLeftOffset(), blend->GetLeftSupport(),
                                   tolerance, blend->GetFitTolerance(), true, left));
  ZV_RGO_CHECK(ConvertBlendSupport(rail, blend->GetRightOffset(), blend->GetRightSupport(),
                                   tolerance, blend->GetFitTolerance(), true, right));
  // The ball's radius is the absolute left offset.
  ZvBlendSkeleton skeleton(rail, std::fabs(blend->GetLeftOffset()), *left.get(), *right.get(),
                           tolerance);
  QkTA<double> samples;
  ZV_RGO_CHECK(skeleton.GetSuggestedSampleParameters(rail, samples));

  // The contact points of both supports, each list without repeats; samples where the ball
  // does not touch both supports are left out.
  ZvStdVector<QkVector3d> points[2];
  ZvStdVector<double> parameters[2];
  for (uint32_t i = 0; i < samples.GetSize(); ++i) {
    bool found = false;
    QkVector3d point, derivative, contacts[2];
    QkVector2d uv1, uv2;
    ZV_RGO_CHECK(skeleton.GetBlendPoints(samples[i], found, point, derivative, contacts[0],
                                         contacts[1], uv1, uv2));
    if (!found) continue;
    for (int side = 0; side < 2; ++side) {
      // Only the last kept point is compared, so e.g. with tolerance 0.01 a contact 0.005 from it
      // is dropped; the negated test also drops NaN distances.
      if (points[side].size() != 0 &&
          !((contacts[side] - points[side][points[side].size() - 1]).Length() > tolerance))
        continue;
      points[side].push_back(contacts[side]);
      parameters[side].push_back(samples[i]);
      if (points[side].IsOkay() != ZV_OK || parameters[side].IsOkay() != ZV_OK)
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  ZvStdAutoPtr<QkBSplineCurve> contactCurves[2];
  for (int side = 0; side < 2; ++side) {
    // A side with at most one point gets no curve, and DistanceToCurve then gives it 1e50 at both
    // ends.
    if (points[side].size() <= 1) continue;
    QkBSplineCurve* made = nullptr;
    ZV_RGO_CHECK(InterpolateCurve(Context, 3, 3, parameters[side], points[side], made));
    contactCurves[side].reset(made);
  }
  double distances[2][2];
  for (int side = 0; side < 2; ++side) {
    ZV_RGO_CHECK(DistanceToCurve(contactCurves[side].get(), start, tolerance, distances[side][0]));
    ZV_RGO_CHECK(DistanceToCurve(contactCurves[side].get(), end, tolerance, distances[side][1]));
  }
  // Fails when neither contact curve reaches either end point.
  if (distances[0][0] >= 1e50 && distances[0][1] >= 1e50 && distances[1][0] >= 1e50 &&
      distances[1][1] >= 1e50)
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  // Picks the side with the smaller summed distance to start and end; ties go to side 1. E.g. side
  // 0 summing 0.002 + 0.003 against side 1 summing 0.4 + 0.5 gives side 0.
  const int chosen =
      distances[1][0] + distances[1][1] > distances[0][0] + distances[0][1] ? 0 : 1;
  QkBSplineCurve* rib = contactCurves[chosen].get();
  // Two independent reversals, one when endU > startU and one for side 0; both together leave the
  // curve as interpolated.
  if (endU > startU) ZV_RGO_CHECK(ZvReverseCurve(rib));
  if (chosen == 0) ZV_RGO_CHECK(ZvReverseCurve(rib));
  // A closed rib's direction cannot be read from where start and end lie, so the chart points
  // vote, given at least three of them with the first and third more than tolerance apart.
  if (rib->IsClosed(rib->GetNaturalInterval(), tolerance) && chart.size() > 2 &&
      Distance(chart[0], chart[2]) > tolerance) {
    bool reverse = false;
    ZV_RGO_CHECK(ShouldReverseRail(rib, chart, reverse));
    if (reverse) ZV_RGO_CHECK(ZvReverseCurve(rib));
  }
  // rib itself stays owned by contactCurves and is deleted on return.
  ZV_RGO_CHECK(TrimCurve(rib, start, end, tolerance, curves));
  return ZV_OK;
}

// Converts a trimmed curve lying on a blend: first the direct contact-curve route along a boundary
// rail, then a straight or periodic UV curve on the converted blend lifted to model space, which
// appends exactly one curve.
ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedCurveOnBlend(unsigned int dimension,
                                                            const ZvGexa3DTrimmedCurve* curve,
                                                            ZvStdVector<QkBSplineCurve*>& curves) {
  const double tolerance = CurveTolerance(dimension);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr || curve->GetBaseCurve() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  point p0, p1;
  ZV_RGO_CHECK(curve->GetEndPoints(p0, p1));
  const QkVector3d start = ZvConvertPoint(p0), end = ZvConvertPoint(p1);
  // For this conversion CurrentVertices holds just start and end; its earlier contents come back
  // at any exit.
  CurrentVerticesScope scope(CurrentVertices);
  CurrentVertices.push_back(start);
  CurrentVertices.push_back(end);
  if (CurrentVertices.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);

  const ZvGexaCurve* base = curve->GetBaseCurve();
  ZvStdVector<point> chart;
  // A charted wrapper is peeled off, its chart kept for the closed-rib direction vote.
  if (IsChartedCurveOnBlendSurface(base)) {
    const ZvGexaChartedCurve* charted = static_cast<const ZvGexaChartedCurve*>(base);
    chart = charted->GetChart();
    if (chart.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    base = charted->GetBaseCurve();
  }
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(IsCurveOnBlendSurface(base)));
  const ZvGexaCurveOnSurface* onSurface = static_cast<const ZvGexaCurveOnSurface*>(base);
  const ZvGexaCurve* uv = onSurface->GetCurve();
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(uv != nullptr));
  const ZvGexaSurface* surface = onSurface->GetSurface();
  const ZvGexaSurface* found = surface;
  // One inverted wrapper is looked through; any other surface that is not a blend fails.
  if (surface->GetMinorType() == kZvGexaSurfaceInverted) {
    found = static_cast<const ZvGexaInvertedSurface*>(surface)->GetBaseSurface();
    ZV_RGO_CHECK(ZV_RGO_ASSERT2(found != nullptr && found->GetMinorType() == kZvGexaSurfaceBlend));
  } else if (surface->GetMinorType() != kZvGexaSurfaceBlend) {
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  // const_cast because BoundInfinite below changes the blend.
  ZvGexaBlendSurface* blend =
      const_cast<ZvGexaBlendSurface*>(static_cast<const ZvGexaBlendSurface*>(found));
  // The UV curve must be an iso curve within 1e-4 or else a straight curve.
  if (!ZvTestForIsoCurve(uv, 1e-4)) ZV_RGO_CHECK(ZV_RGO_ASSERT2(IsStraightCurve(uv)));
  // An infinite blend is bounded to a box around the end points grown by both offsets' sizes; e.g.
  // offsets 2 and -3 grow it by 5.
  if (blend->IsInfinite()) {
    minmaxbox box;
    SetBoxToPoint(p0, box);
    AddPointToBox(p1, box);
    ExpandBoxAbsolute(box, std::fabs(blend->GetRightOffset()) + std::fabs(blend->GetLeftOffset()));
    ZV_RGO_CHECK(blend->BoundInfinite(&box));
  }
  ZvStdAutoPtr<QkBSplineCurve> rail;
  if (blend->GetSpine() != nullptr) {
    QkBSplineCurve* made = nullptr;
    ZV_RGO_CHECK(ConvertCurve(3, blend->GetSpine(), made));
    rail.reset(made);
  }

  // Direct: along a boundary rail, the contact curve of the ball.
  point uvStart, uvEnd;
  ZV_RGO_CHECK(uv->GetEndPoints(uvStart, uvEnd));
  // The direct route runs only with a spine and for an iso loop whose ends both lie at v = 0 or
  // both at v = 1 within 1e-6. On failure the curves it appended are deleted and removed before
  // falling back.
  if (rail.get() != nullptr && uv->IsIsoParameterCurveLoop()) {
    const bool low = std::fabs(uvStart.y) < 1e-6 && std::fabs(uvEnd.y) < 1e-6;
    const bool high = std::fabs(uvStart.y - 1) < 1e-6 && std::fabs(uvEnd.y - 1) < 1e-6;
    if (low || high) {
      const uint32_t before = curves.size();
      if (MakeCurveFromRailInternal(blend, rail.get(), start, end, uvStart.x, uvEnd.x, chart,
                                    tolerance, curves) == ZV_OK)
        return ZV_OK;
      for (uint32_t i = before; i < curves.size(); ++i) delete curves[i];
      curves.resize(before);
      ZV_RGO_CHECK(curves.IsOkay());
      ZV_RGO_CHECK(Logger.Send(ZvSeverityWarning,
                               "Unable to directly make rail.  Trying indirect method."));
    }
  }

  // Indirect: a UV curve on the converted blend lifted to model space.
  QkSurface* kernelSurface = nullptr;
  ZV_RGO_CHECK(ConvertSurface(static_cast<const ZvGexaBlendSurface*>(blend), kernelSurface));
  ZvStdAutoPtr<QkSurface> surfaceHolder(kernelSurface);
  const QkExtent2d domain = kernelSurface->GetNaturalUVDomain();
  QkVector3d uv0, uv1;
  ZV_RGO_CHECK(ZvDropPoint(kernelSurface, start, tolerance, uv0));
  ZV_RGO_CHECK(ZvDropPoint(kernelSurface, end, tolerance, uv1));
  QkBSplineCurve* lifted = nullptr;
  const double uvLength = std::hypot(uvEnd.x - uvStart.x, uvEnd.y - uvStart.y);
  // If the dropped UV ends disagree with the Gexa UV curve's end-to-end length by more than 1e-4
  // and the spine is periodic, the Gexa UV curve itself is lifted through a periodic view of the
  // surface; a failed lift is discarded.
  if (std::fabs(uvLength - (uv0 - uv1).Length()) > 1e-4 && rail.get() != nullptr) {
    if (rail->IsPeriodic(rail->GetNaturalInterval(), 0)) {
      ZvGexaStack stack;
      double t0 = 0.0, t1 = 0.0;
      ::curve* record = nullptr;
      ZV_RGO_CHECK(uv->GetParameterRange(t0, t1));
      ZV_RGO_CHECK(uv->MakeSingleNurbs(stack(), kZvGexaNurbsSplitAtBreaks, t0, t1, tolerance,
                                       record));
      QkBSplineCurve* uvCurve = new (Context) QkBSplineCurve(record, 3, 1);
      if (uvCurve == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZvStdAutoPtr<QkBSplineCurve> uvHolder(uvCurve);
      QkPeriodicSurface periodic(*kernelSurface, domain);
      double achieved = 0.0;
      if (periodic.LiftCurve(Context, domain, *uvCurve, uvCurve->GetNaturalInterval(), tolerance,
                             achieved, lifted, 1) != ZV_OK) {
        delete lifted;
        lifted = nullptr;
      }
    } else {
      ZV_RGO_REPORT(ZV_FAIL);
    }
  }
  // Fallback: a straight UV segment lifted onto the surface. Coinciding start and end make a
  // closed curve, so the segment spans the whole u range at the start's v, its direction flipped
  // by each true test: rail u falling from its 20% to 40% point, Gexa UV curve running to smaller
  // u, v in the upper half, spine reversed. E.g. two true tests give a to b.
  if (lifted == nullptr) {
    if ((start - end).Length() < tolerance) {
      const double vs = uv0.y;
      QkVector3d a(domain.GetMin().x, vs, 0.0), b(domain.GetMax().x, vs, 0.0);
      bool swap = false;
      if (rail.get() != nullptr) {
        const QkExtent1d interval = rail->GetNaturalInterval();
        QkVector3d q1, q2, d1, d2;
        ZV_RGO_CHECK(rail->EvaluatePoint(interval.GetMin() + 0.2 * (interval.GetMax() -
                                                                     interval.GetMin()),
                                         q1));
        ZV_RGO_CHECK(rail->EvaluatePoint(interval.GetMin() + 0.4 * (interval.GetMax() -
                                                                     interval.GetMin()),
                                         q2));
        ZV_RGO_CHECK(ZvDropPoint(kernelSurface, q1, tolerance, d1));
        ZV_RGO_CHECK(ZvDropPoint(kernelSurface, q2, tolerance, d2));
        if (d2.x < d1.x) swap = !swap;
        if (uvEnd.x < uvStart.x) swap = !swap;
      }
      if (vs > 0.5 * (domain.GetMin().y + domain.GetMax().y)) swap = !swap;
      if (blend->WasSpineReversed()) swap = !swap;
      uv0 = swap ? b : a;
      uv1 = swap ? a : b;
    }
    QkBSplineCurve* segment = nullptr;
    ZV_RGO_CHECK(QkBSplineCurve::CreateLineSegment(Context, 2, QkVector3d(uv0.x, uv0.y, 0.0),
                                                   QkVector3d(uv1.x, uv1.y, 0.0), segment, 0));
    ZvStdAutoPtr<QkBSplineCurve> segmentHolder(segment);
    double achieved = 0.0;
    ZV_RGO_CHECK(kernelSurface->LiftCurve(Context, domain, *segment,
                                          segment->GetNaturalInterval(), tolerance, achieved,
                                          lifted, 0));
    // A null lift is a failure even when LiftCurve returned ZV_OK.
    if (lifted == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  curves.push_back(lifted);
  // On a failed append the lifted curve is deleted here, since curves does not hold it.
  if (curves.IsOkay() != ZV_OK) {
    delete lifted;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}
