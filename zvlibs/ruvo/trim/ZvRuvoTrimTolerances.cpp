// Tolerance measures and adjustments of the trimming tools: distances of points and curves to
// surfaces, lengths of UV curves across surfaces, and the shrinking of a B-rep's tolerances to
// the width of its narrowest face.
#include <cmath>
#include <limits>

#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

namespace {

constexpr int32_t kClosestPointOperation = 3;
constexpr int32_t kRequestEveryMinimum = 1;

// The parameter at the running fraction f of [a, b]: the ends exactly once f leaves (0, 1).
double FractionParameter(const QkExtent1d& interval, double f) {
  if (f <= 0.0) return interval.GetMin();
  if (f >= 1.0) return interval.GetMax();
  return interval.GetMin() + f * (interval.GetMax() - interval.GetMin());
}

// The point of the UV curve at t, clamped into the domain and evaluated on the surface.
ZvResultCode SurfacePointOfUVCurve(const QkBSplineCurve* uvCurve, const QkSurface* surface,
                                   const QkExtent2d& domain, double t, QkVector3d& point) {
  QkVector3d uv;
  ZV_RTR_CHECK(uvCurve->EvaluatePoint(t, uv));
  const QkVector2d clamped = domain.ClampPoint2d(QkVector2d(uv.x, uv.y));
  ZV_RTR_CHECK(surface->EvaluatePoint(clamped, point));
  return ZV_OK;
}

// The index of the point farthest from `from` (the first of equally far points).
ZvResultCode FindFarthestPoint(const QkVector3d& from, const QkTA<QkVector3d>& points,
                               uint32_t& index) {
  index = 0;
  double best = 0.0;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    const double d = (from - points[i]).Length();
    if (d > best) {
      index = i;
      best = d;
    }
  }
  return ZV_OK;
}

// The width of the point cloud across its longest direction: twice the largest distance of a
// point from the line through its two mutually farthest points.
ZvResultCode PointSetWidth(const QkTA<QkVector3d>& points, double& width) {
  ZV_RTR_REQUIRE(points.GetSize() > 0);
  uint32_t i1 = 0, i2 = 0;
  ZV_RTR_CHECK(FindFarthestPoint(points[0], points, i1));
  ZV_RTR_CHECK(FindFarthestPoint(points[i1], points, i2));
  const QkVector3d d = points[i2] - points[i1];
  const double d2 = d.Dot(d);
  if (d2 < 1e-24) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  double h = 0.0;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    const double s = (points[i] - points[i1]).Dot(d) / d2;
    const QkVector3d foot = points[i1] + d * s;
    const double distance = (points[i] - foot).Length();
    if (distance > h) h = distance;
  }
  width = 2.0 * h;
  return ZV_OK;
}

// The width of the face's edges, each tessellated over its curve's whole natural interval.
ZvResultCode EstimateFaceLoopWidth(const QkFace* face, double& width) {
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(face->GetEdges(edges));
  QkTA<QkVector3d> all;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkCurve* curve = edges[i]->GetCurve();
    ZV_RTR_REQUIRE(curve != nullptr);
    const QkExtent1d interval = curve->GetNaturalInterval();
    const double length = curve->ApproximateLength(interval, 5);
    QkTA<QkVector3d> points;
    points.SetDataSize(32);
    ZV_RTR_CHECK(curve->Tessellate(interval, length / 100.0, 20.0, 0, nullptr, points));
    for (uint32_t k = 0; k < points.GetSize(); ++k) all.Add(points[k]);
  }
  ZV_RTR_CHECK(PointSetWidth(all, width));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoTrimmingTools::FindPointDistanceToSurface(const QkVector3d& point,
                                                             const QkSurface* surface,
                                                             double tolerance, double& distance) {
  ZV_RTR_REQUIRE(surface != nullptr);
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  QkSolutionArray solutions;
  ZV_RTR_CHECK(surface->GlobalPointSolve(domain, kClosestPointOperation, point, tolerance,
                                         nullptr, kRequestEveryMinimum, solutions));
  // A solve that finds no point says nothing about the distance: calling it 0 would pass any
  // point as lying on the surface.
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  double best = 1e60;
  for (uint32_t i = 0; i < solutions.GetSize(); ++i) {
    const QkSolution s = solutions.GetAt(i);
    QkVector3d q;
    ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d(s.m_ends[0][0], s.m_ends[0][1]), q));
    const double d = (point - q).Length();
    if (d < best) best = d;
  }
  distance = best;
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::SampledDistanceToSurface(const QkCurve* curve,
                                                           const QkSurface* surface,
                                                           double tolerance, uint32_t samples,
                                                           double& maxDistance) {
  ZV_RTR_REQUIRE(curve != nullptr && surface != nullptr);
  const QkExtent1d interval = curve->GetNaturalInterval();
  maxDistance = 0.0;
  // Counted in signed arithmetic: 0 samples take none, 1 takes the start only.
  const int64_t n = static_cast<int64_t>(samples);
  const double step = 1.0 / static_cast<double>(n - 1);
  double f = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    QkVector3d p;
    ZV_RTR_CHECK(curve->EvaluatePoint(FractionParameter(interval, f), p));
    double d = 0.0;
    ZV_RTR_CHECK(FindPointDistanceToSurface(p, surface, tolerance, d));
    if (d > maxDistance) maxDistance = d;
    f += step;
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::ApproximateLengthThroughSurface(const QkBSplineCurve* uvCurve,
                                                                  const QkSurface* surface,
                                                                  uint32_t samples,
                                                                  double& length) {
  ZV_RTR_QK_ASSERT(samples >= 2);
  length = 0.0;
  ZV_RTR_REQUIRE(uvCurve != nullptr && surface != nullptr);
  const QkExtent1d interval = uvCurve->GetNaturalInterval();
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  QkVector3d previous;
  ZV_RTR_CHECK(SurfacePointOfUVCurve(uvCurve, surface, domain, interval.GetMin(), previous));
  // Signed arithmetic: with 0 or 1 samples the loop takes none.
  const int64_t n = static_cast<int64_t>(samples);
  const double step = 1.0 / static_cast<double>(n - 1);
  double f = step;
  double sum = 0.0;
  for (int64_t i = 1; i < n; ++i) {
    QkVector3d p;
    ZV_RTR_CHECK(SurfacePointOfUVCurve(uvCurve, surface, domain, FractionParameter(interval, f), p));
    sum += (p - previous).Length();
    previous = p;
    f += step;
  }
  length = sum;
  return ZV_OK;
}

ZvResultCode AdjustToleranceForLoopWidth(QkBrep* brep) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(brep->GetFaces(faces));
  double w = std::numeric_limits<double>::max();
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double width = 0.0;
    ZV_RTR_CHECK(EstimateFaceLoopWidth(faces[i], width));
    if (width < w) w = width;
  }
  // A face of no width would pin every tolerance to 0, which no kernel accepts.
  if (faces.GetSize() > 0 && !(w > 0.0)) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  if (20.0 * brep->GetTolerance() > w) {
    QkTA<QkEdge*> edges;
    ZV_RTR_CHECK(brep->GetEdges(edges));
    QkTA<QkVertex*> vertices;
    ZV_RTR_CHECK(brep->GetVertices(vertices));
    const double t = w / 20.0;
    brep->SetTolerance(t);
    for (uint32_t i = 0; i < faces.GetSize(); ++i) faces[i]->SetTolerance(t);
    for (uint32_t i = 0; i < edges.GetSize(); ++i) edges[i]->SetTolerance(t);
    for (uint32_t i = 0; i < vertices.GetSize(); ++i) vertices[i]->SetTolerance(t);
  }
  return ZV_OK;
}
