/*
 * Finds closest points through the kernel's point solves: it drops points onto surfaces, locates a
 * point's parameter on a spline, and builds a placement frame along a path curve. Each answer uses
 * the first solution the kernel returns, read through SolutionUV for surfaces. The ZvDropPoint
 * overloads build on each other: the first reports whether a point was found, the second turns
 * not-found into failure, and the third adds the distance. DropPoint instead evaluates the dropped
 * point itself and fails on an empty answer.
 */
#include "ZvRuvoPointProjection.h"

#include "ZvGexaBoxKnotWeight.h"
#include "ZvRuvoMathCheck.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSolutionArray.h"

namespace {

// The kernel's selectors for a closest-point solve: the operation, and the requested kinds for
// surfaces and for curves and offset surfaces.
constexpr int32_t kClosestPointOperation = 3;
constexpr int32_t kRequestSurfaceMinima = 1;
constexpr int32_t kRequestBest = 0;
constexpr int32_t kOffsetSurfaceKind = 15400;

// The u and v are read from the first end of the first solution; callers make sure the array is
// not empty.
QkVector2d SolutionUV(const QkSolutionArray& solutions) {
  const QkSolution s = solutions.GetAt(0);
  return QkVector2d(s.m_ends[0][0], s.m_ends[0][1]);
}

}  // namespace

ZvResultCode DropPoint(const QkSurface* surface, const QkExtent2d& uvBox, const QkVector3d& point,
                       double tolerance, QkVector3d& dropped, QkVector2d& uv, double& distance) {
  QkSolutionArray solutions;
  ZV_RMC_CHECK(surface->GlobalPointSolve(uvBox, kClosestPointOperation, point, tolerance,
                                           nullptr, kRequestSurfaceMinima, solutions));
  // An empty answer becomes a failure, so SolutionUV is never reached with no solutions.
  if (solutions.GetSize() == 0) ZV_RMC_FAIL_WITH(ZV_FAIL);
  uv = SolutionUV(solutions);
  ZV_RMC_CHECK(surface->EvaluatePoint(uv, dropped));
  // The distance is measured to the surface point re-evaluated at the solved (u, v).
  distance = (dropped - point).Length();
  return ZV_OK;
}

ZvResultCode DropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                       QkVector3d& dropped, QkVector2d& uv, double& distance) {
  ZV_RMC_CHECK(DropPoint(surface, surface->GetNaturalUVDomain(), point, tolerance, dropped, uv,
                           distance));
  return ZV_OK;
}

ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         bool& found, QkVector3d& uv) {
  found = false;
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  QkSolutionArray solutions;
  // Offset surfaces are solved through their base surface with the best-solution request; every
  // other surface uses the general solve for minima over the natural domain.
  if (surface->IsKindOf(kOffsetSurfaceKind)) {
    const QkOffsetSurface* offset = static_cast<const QkOffsetSurface*>(surface);
    ZV_RMC_CHECK(offset->ClosestPointUsingBaseSurface(domain, point, tolerance, kRequestBest,
                                                        solutions));
  } else {
    ZV_RMC_CHECK(surface->GlobalPointSolve(domain, kClosestPointOperation, point, tolerance,
                                             nullptr, kRequestSurfaceMinima, solutions));
  }
  // Finding nothing is not an error here: found stays false and uv is left as it was.
  if (solutions.GetSize() == 0) return ZV_OK;
  found = true;
  const QkVector2d parameters = SolutionUV(solutions);
  uv = QkVector3d(parameters.x, parameters.y, 0.0);
  return ZV_OK;
}

ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         QkVector3d& uv) {
  bool found = false;
  ZV_RMC_CHECK(ZvDropPoint(surface, point, tolerance, found, uv));
  // Not found becomes ZV_FAIL, for callers that need a point.
  if (!found) ZV_RMC_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         bool& found, QkVector3d& uv, double& distance) {
  ZV_RMC_CHECK(ZvDropPoint(surface, point, tolerance, found, uv));
  // When nothing is found, distance is not written.
  if (!found) return ZV_OK;
  QkVector3d onSurface;
  ZV_RMC_CHECK(surface->EvaluatePoint(QkVector2d(uv.x, uv.y), onSurface));
  distance = (onSurface - point).Length();
  return ZV_OK;
}

ZvResultCode GetParameterValue(const QkBSplineCurve* spline, const QkVector3d& point,
                               double tolerance, double& parameter, QkVector3d& curvePoint,
                               double& distance) {
  const QkExtent1d interval = spline->GetNaturalInterval();
  int found = 0;
  double t = 0.0;
  double dropDistance = 0.0;
  ZV_RMC_CHECK(
      spline->DropPoint(interval, point, nullptr, tolerance, nullptr, found, t, dropDistance));
  // When the first drop finds nothing, a general closest-point solve over the whole interval is
  // tried, with room for 16 solutions, and its first solution's parameter is used.
  if (!found) {
    QkSolution buffer[16];
    QkSolutionArray solutions(16, buffer);
    ZV_RMC_CHECK(spline->GlobalPointSolve(interval, kClosestPointOperation, point, tolerance,
                                           nullptr, nullptr, kRequestBest, solutions));
    if (solutions.GetSize() == 0) ZV_RMC_FAIL_WITH(ZV_FAIL);
    t = solutions.GetAt(0).m_ends[0][0];
  }
  // When the spline has a Gexa record, t goes to ZvAdjustIfNearKnot; the point and distance are
  // then computed from whatever parameter results.
  if (const curve* record = spline->GetGwNurbPointer()) ZvAdjustIfNearKnot(record, t);
  parameter = t;
  ZV_RMC_CHECK(spline->EvaluatePoint(parameter, curvePoint));
  distance = (curvePoint - point).Length();
  return ZV_OK;
}

ZvResultCode MakeFrameAtParameter(const QkBSplineCurve* path, const QkBSplineCurve* orientation,
                                  double t, QkAxis2Placement& frame) {
  const QkExtent1d interval = path->GetNaturalInterval();
  const double a = interval.GetMin();
  const double b = interval.GetMax();
  // The side flag: 1 before the middle of the interval, 0 from it on.
  const int side = t < a + (b - a) * 0.5 ? 1 : 0;
  QkVector3d values[2];
  // Derivative order 1 fills values with the point and then the first derivative, used as the
  // tangent.
  ZV_RMC_CHECK(path->Evaluate(t, 1, side, values));
  const QkVector3d origin = values[0];
  QkVector3d tangent = values[1];
  ZV_RMC_CHECK(tangent.Unitize());
  QkVector3d normal;
  // The orientation curve is evaluated at the same t as the path, so both must share a parameter
  // range; a zero tangent or normal makes Unitize fail.
  ZV_RMC_CHECK(orientation->EvaluatePoint(t, normal));
  ZV_RMC_CHECK(normal.Unitize());
  // The frame's reference direction is the product normal * tangent, and the tangent is the main
  // axis.
  QkVector3d x = normal * tangent;
  ZV_RMC_CHECK(x.Unitize());
  ZV_RMC_CHECK(frame.SetCanonical(origin, tangent, x));
  return ZV_OK;
}
