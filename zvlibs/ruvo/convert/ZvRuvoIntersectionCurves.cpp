// Intersection curves as kernel B-splines: the exact conic of a plane through a sphere or a
// circular cylinder or cone, tracing on the two surfaces' implicit forms, or tracing on their
// kernel forms extended to reach the chart; each distinct curve converted once per worker and
// copied afterwards.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvAnalyticIntersection.h"
#include "ZvAnalyticSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvIntersectionTracing.h"
#include "ZvPlaneQuadricIntersection.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoPointProjection.h"

namespace {

// Kernel type ids passed to IsKindOf below.
constexpr int32_t kBSplineCurveType = 14033;
constexpr int32_t kBSplineSurfaceType = 15002;
constexpr int32_t kOffsetSurfaceType = 15400;

// Counts every start of tracing, whether it succeeds or not; nothing here resets it.
uint32_t g_traced = 0;

// A copy of a kernel B-spline curve in the context.
ZvResultCode CopyCurve(const QkContext& context, const QkBSplineCurve* curve,
                       QkBSplineCurve*& copy) {
  copy = nullptr;
  QkCurve* made = nullptr;
  // The copy comes from the curve's own Copy; a result that is not a B-spline curve is deleted and
  // the call fails.
  ZV_RGO_CHECK(curve->Copy(context, made));
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!made->IsKindOf(kBSplineCurveType)) {
    delete made;
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  copy = static_cast<QkBSplineCurve*>(made);
  return ZV_OK;
}

// Puts the worker's current vertices back when the set-up ends.
class CurrentVerticesScope {
 public:
  // The swap leaves the worker's list empty during the set-up; the destructor swaps back on every
  // return, so the vertices pushed meanwhile are dropped with m_saved and the old list comes back.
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

uint32_t ZvIntersectionCurvesTraced() { return g_traced; }

// Extends a copy, never the input: the input's Gexa record is copied into a new raw record, whose
// sides are then lengthened in place.
ZvResultCode ExtendBSplineSurface(const QkContext& context, const QkBSplineSurface* surface,
                                  double uLow, double uHigh, double vLow, double vHigh,
                                  QkBSplineSurface*& extended) {
  if (surface == nullptr || surface->GetGwNurbPointer() == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvGexaStack stack;
  ::surface* record = nullptr;
  ZV_RGO_CHECK(MakeRawSurface(stack(), record));
  if (U_surcop(surface->GetGwNurbPointer(), record, stack()) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    // A Gexa failure that maps to success still makes the copy fail.
    ZV_RGO_FAIL_WITH(rc == ZV_OK ? ZV_FAIL : rc);
  }
  const double needs[4] = {uLow, uHigh, vLow, vHigh};
  // Sides 0 and 1 are u low and high (direction 1), sides 2 and 3 are v low and high (direction
  // 2), and even sides use end 1; needs {0, 0.3, 0, 0} extend only u high, by 0.6, twice the need.
  for (int side = 0; side < 4; ++side) {
    // A NaN need fails the comparison and is skipped as well.
    if (!(needs[side] > 0.0)) continue;
    const short direction = side < 2 ? 1 : 2;
    const short end = side % 2 == 0 ? 1 : 2;
    if (N_surxsd(record, 2.0 * needs[side], direction, end, 6, stack()) != 0) {
      ZvResultCode rc = ConvertGexaErrorToQkStatus();
      // An extension error that maps to success is passed over, leaving that side as it was.
      if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
    }
  }
  QkBSplineSurface* made = new (context) QkBSplineSurface(record);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Whatever extended held is deleted only once the new surface exists.
  delete extended;
  extended = made;
  return ZV_OK;
}

// Finds how far the chart reaches past each edge of the surface's natural domain and extends by
// that; when nothing lies past an edge, extended stays null with success, so callers keep the
// unextended surface.
ZvResultCode ExtendSurfaceToChart(const QkContext& context, const QkSurface* surface,
                                  double tolerance, const ZvStdVector<QkVector3d>& chart,
                                  QkSurface*& extended) {
  extended = nullptr;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  const double low[2] = {domain.GetMin().x, domain.GetMin().y};
  const double high[2] = {domain.GetMax().x, domain.GetMax().y};
  double need[4] = {0.0, 0.0, 0.0, 0.0};  // u low, u high, v low, v high
  for (uint32_t i = 0; i < chart.size(); ++i) {
    QkVector3d foot;
    QkVector2d uv;
    double distance = 0.0;
    ZV_RGO_CHECK(DropPoint(surface, domain, chart[i], tolerance, foot, uv, distance));
    // Points within 1e-6 of the surface need no extension; a point farther off whose foot sits on
    // a domain bound lies beyond that edge.
    if (distance <= 1e-6) continue;
    const double at[2] = {uv.x, uv.y};
    for (int k = 0; k < 2; ++k) {
      // Index 2k is the low end and 2k+1 the high end of u (k 0) or v (k 1), and each keeps the
      // largest distance; a foot at uv (1, 0.5) in [0, 1] x [0, 1] at distance 0.2 sets need[1] to
      // 0.2, and a corner foot raises two needs.
      if (std::fabs(at[k] - low[k]) <= 1e-6 && distance > need[2 * k]) need[2 * k] = distance;
      if (std::fabs(at[k] - high[k]) <= 1e-6 && distance > need[2 * k + 1])
        need[2 * k + 1] = distance;
    }
  }
  if (need[0] == 0.0 && need[1] == 0.0 && need[2] == 0.0 && need[3] == 0.0) return ZV_OK;
  if (surface->IsKindOf(kBSplineSurfaceType)) {
    QkBSplineSurface* made = nullptr;
    ZV_RGO_CHECK(ExtendBSplineSurface(context, static_cast<const QkBSplineSurface*>(surface),
                                      need[0], need[1], need[2], need[3], made));
    extended = made;
    return ZV_OK;
  }
  // An offset surface is extended through its B-spline base and wrapped again with the same offset
  // distance; any other kind fails.
  if (surface->IsKindOf(kOffsetSurfaceType)) {
    const QkOffsetSurface* offset = static_cast<const QkOffsetSurface*>(surface);
    const QkSurface* base = offset->GetBaseSurface();
    if (base != nullptr && base->IsKindOf(kBSplineSurfaceType)) {
      QkBSplineSurface* made = nullptr;
      ZV_RGO_CHECK(ExtendBSplineSurface(context, static_cast<const QkBSplineSurface*>(base),
                                        need[0], need[1], need[2], need[3], made));
      QkOffsetSurface* wrapped =
          new (context) QkOffsetSurface(offset->GetOffsetDistance(), made, 1);
      if (wrapped == nullptr) {
        // The new base is deleted here only when the wrapper could not be made.
        delete made;
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      extended = wrapped;
      return ZV_OK;
    }
  }
  ZV_RGO_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaObjectToRuvo::IntersectionChartSetup(const ZvGexaIntersectionCurve* curve,
                                                        ZvStdVector<QkVector3d>& chart) {
  // Appends the chart's points in kernel form without clearing chart first.
  const ZvStdVector<point>& points = curve->GetChart();
  for (uint32_t i = 0; i < points.size(); ++i) {
    chart.push_back(ZvConvertPoint(points[i]));
    if (chart.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::IntersectionCurveSurfaceSetup(
    const ZvGexaSurface* surface, const ZvStdVector<QkVector3d>& chart, bool allowPipes,
    ZvStdAutoPtr<QkSurface>& result) {
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkSurface* made = nullptr;
  // When pipes are allowed, a blend surface with a spine becomes the tube around that spine of
  // radius |left offset|; every other surface is converted the ordinary way.
  const ZvGexaBlendSurface* blend = surface->GetMinorType() == kZvGexaSurfaceBlend
                                        ? static_cast<const ZvGexaBlendSurface*>(surface)
                                        : nullptr;
  if (allowPipes && blend != nullptr && blend->GetSpine() != nullptr) {
    ZV_RGO_CHECK(MakePipeSurface(blend->GetSpine(), std::fabs(blend->GetLeftOffset()), made));
  } else {
    ZV_RGO_CHECK(ConvertSurface(surface, false, made));
  }
  result.reset(made);
  // Extending is optional: a failure or a null result keeps the unextended surface in result.
  if (chart.size() != 0) {
    QkSurface* extended = nullptr;
    if (ExtendSurfaceToChart(Context, made, Tolerance3D, chart, extended) == ZV_OK &&
        extended != nullptr)
      result.reset(extended);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::IntersectionCurveSetup(unsigned int,
                                                        const ZvGexaIntersectionCurve* curve,
                                                        bool allowPipes,
                                                        ZvStdAutoPtr<QkSurface>& first,
                                                        ZvStdAutoPtr<QkSurface>& second,
                                                        ZvStdVector<QkVector3d>& chart) {
  point p0, p1;
  ZV_RGO_CHECK(curve->GetEndPoints(p0, p1));
  // During the set-up, CurrentVertices holds just the curve's two end points; the scope puts the
  // earlier list back on every return.
  CurrentVerticesScope scope(CurrentVertices);
  CurrentVertices.push_back(ZvConvertPoint(p0));
  CurrentVertices.push_back(ZvConvertPoint(p1));
  if (CurrentVertices.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The chart is read before the surfaces are set up, since both extensions are measured against
  // it.
  ZV_RGO_CHECK(IntersectionChartSetup(curve, chart));
  ZV_RGO_CHECK(IntersectionCurveSurfaceSetup(curve->GetSurface(0), chart, allowPipes, first));
  ZV_RGO_CHECK(IntersectionCurveSurfaceSetup(curve->GetSurface(1), chart, allowPipes, second));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertIntersectionCurveInternal(
    unsigned int dimension, const ZvGexaIntersectionCurve* curve, bool allowPipes,
    QkBSplineCurve*& result) {
  result = nullptr;
  ZvStdAutoPtr<QkSurface> first, second;
  ZvStdVector<QkVector3d> chart;
  ZV_RGO_CHECK(IntersectionCurveSetup(dimension, curve, allowPipes, first, second, chart));
  ++g_traced;
  ZV_RGO_CHECK(IntersectSurfacesToGetCurve(Context, first.get(), second.get(), Tolerance3D, chart,
                                           result));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::CheckForExactIntersection(
    unsigned int dimension, const ZvGexaPlane* plane, const ZvAnalyticSurface* planeForm,
    const ZvGexaSurface* other, const ZvAnalyticSurface* otherForm,
    const ZvStdVector<QkVector3d>& chart, QkBSplineCurve*& result) {
  result = nullptr;
  if (plane == nullptr || planeForm == nullptr || other == nullptr || otherForm == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvStdAutoPtr<ZvAnalyticIntersecter> intersecter(
      new ZvAnalyticIntersecter(*planeForm, *otherForm));
  if (intersecter.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvAnalyticIntersectionCurve along;
  // The analytic curve is set up along the chart; its points at parameters 0, 0.5 and 1 serve as
  // the start, middle and end handed to the exact conic builders.
  ZV_RGO_CHECK(along.SetCurve(intersecter, chart));
  QkVector3d s, e, m;
  ZV_RGO_CHECK(along.Evaluate(0.0, s));
  ZV_RGO_CHECK(along.Evaluate(1.0, e));
  ZV_RGO_CHECK(along.Evaluate(0.5, m));
  const ZvGexaSurface* base = GetBaseSurface(other);
  ZvStdAutoPtr<ZvGexaCurve> conic;
  // Only circular cylinders, circular cones and spheres get an exact conic; any other base returns
  // success with a null result, which sends the caller on to tracing.
  switch (base->GetMinorType()) {
    case kZvGexaSurfaceCylinder: {
      const ZvGexaCylinder* cylinder = static_cast<const ZvGexaCylinder*>(base);
      if (!cylinder->IsCircular()) return ZV_OK;
      ZV_RGO_CHECK(CylinderPlaneIntersection(plane, cylinder, 1e-6, ZvConvertPoint(s),
                                             ZvConvertPoint(m), ZvConvertPoint(e), conic));
      break;
    }
    case kZvGexaSurfaceCone: {
      const ZvGexaCone* cone = static_cast<const ZvGexaCone*>(base);
      if (!cone->IsCircular()) return ZV_OK;
      ZvGexaStack stack;
      ZV_RGO_CHECK(ConePlaneIntersection(stack(), plane, cone, 1e-6, ZvConvertPoint(s),
                                         ZvConvertPoint(m), ZvConvertPoint(e), conic));
      break;
    }
    case kZvGexaSurfaceSphere:
      ZV_RGO_CHECK(SpherePlaneIntersection(plane, static_cast<const ZvGexaSphere*>(base), 1e-6,
                                           ZvConvertPoint(s), ZvConvertPoint(m),
                                           ZvConvertPoint(e), conic));
      break;
    default:
      return ZV_OK;
  }
  ZV_RGO_CHECK(ConvertCurve(dimension, conic.get(), result));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertAnalyticIntersectionCurveInternal(
    unsigned int dimension, const ZvGexaIntersectionCurve* curve, QkBSplineCurve*& result) {
  result = nullptr;
  const ZvGexaSurface* surfaces[2] = {curve->GetSurface(0), curve->GetSurface(1)};
  ZvStdAutoPtr<ZvAnalyticSurface> forms[2];
  ZV_RGO_CHECK(Convert(surfaces[0], forms[0]));
  ZV_RGO_CHECK(Convert(surfaces[1], forms[1]));
  ZvStdVector<QkVector3d> chart;
  ZV_RGO_CHECK(IntersectionChartSetup(curve, chart));
  // Each surface whose base is a plane is tried in turn against the other; the first exact conic
  // wins, and a failed or null attempt moves on to the next surface and then to tracing on the
  // implicit forms.
  for (int k = 0; k < 2; ++k) {
    if (GetBaseType(surfaces[k]) != kZvGexaSurfacePlane) continue;
    QkBSplineCurve* exact = nullptr;
    if (CheckForExactIntersection(dimension,
                                  static_cast<const ZvGexaPlane*>(GetBaseSurface(surfaces[k])),
                                  forms[k].get(), surfaces[1 - k], forms[1 - k].get(), chart,
                                  exact) == ZV_OK &&
        exact != nullptr) {
      result = exact;
      return ZV_OK;
    }
    delete exact;
  }
  ++g_traced;
  ZV_RGO_CHECK(IntersectSurfacesToGetCurve(Context, *forms[0].get(), *forms[1].get(),
                                           Tolerance3D, chart, result));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertIntersectionCurve(unsigned int dimension,
                                                          const ZvGexaCurve* gexa,
                                                          ZvStdVector<QkBSplineCurve*>& curves) {
  if (gexa == nullptr || gexa->GetMinorType() != kZvGexaCurveIntersection)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaIntersectionCurve* curve = static_cast<const ZvGexaIntersectionCurve*>(gexa);
  if (curve->GetSurface(0) == nullptr || curve->GetSurface(1) == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // The whole serialized curve is the cache key, so curves whose serialized forms match share one
  // entry.
  ZvStdString key;
  ZV_RGO_CHECK(SerializeToString(curve, key));
  auto hit = IntersectionCurveCache.find(key);
  // A hit hands out a copy, so no caller ever owns the cached curve.
  if (hit != IntersectionCurveCache.end()) {
    QkBSplineCurve* copy = nullptr;
    ZV_RGO_CHECK(CopyCurve(Context, hit->second, copy));
    curves.push_back(copy);
    if (curves.IsOkay() != ZV_OK) {
      delete copy;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    return ZV_OK;
  }

  QkBSplineCurve* result = nullptr;
  // The analytic path is tried only when both surfaces have implicit forms; its failure is
  // discarded, and kernel-form tracing with pipes allowed runs instead.
  if (CanConvertToZvAnalyticSurface(curve->GetSurface(0)) &&
      CanConvertToZvAnalyticSurface(curve->GetSurface(1))) {
    if (ConvertAnalyticIntersectionCurveInternal(dimension, curve, result) != ZV_OK) {
      delete result;
      result = nullptr;
    }
  }
  if (result == nullptr)
    ZV_RGO_CHECK(ConvertIntersectionCurveInternal(dimension, curve, true, result));
  curves.push_back(result);
  if (curves.IsOkay() != ZV_OK) {
    delete result;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // The cache keeps its own copy of the appended curve; a failure from here on leaves the new
  // curve appended and the cache without an entry.
  QkBSplineCurve* kept = nullptr;
  ZV_RGO_CHECK(CopyCurve(Context, result, kept));
  // operator[] adds an empty slot for the new key, and the map's state is checked before the slot
  // is filled.
  QkBSplineCurve*& slot = IntersectionCurveCache[key];
  if (IntersectionCurveCache.IsOkay() != ZV_OK) {
    delete kept;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  slot = kept;
  return ZV_OK;
}
