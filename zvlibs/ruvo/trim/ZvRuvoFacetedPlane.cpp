// A one-face B-rep from a planar polygon with holes: the face lies on a bounded plane and is
// trimmed by straight segments between the given corners.
#include "ZvFacetedPlane.h"

#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

namespace {

// The polygon's normal by the candidate rule: (P0 - Pi) x (P0 - Pj), i moving on while the
// product is too short.
ZvResultCode PolygonNormal(const QkTA<QkVector3d>& p, QkVector3d& normal) {
  const uint32_t n = p.GetSize();
  uint32_t i = 1, j = 2;
  if (n > 4) {
    i = n / 4;
    j = n - n / 4;
  }
  normal = (p[0] - p[i]) * (p[0] - p[j]);
  while (!(normal.LengthSquared() > 1e-10) && i + 1 < j) {
    ++i;
    normal = (p[0] - p[i]) * (p[0] - p[j]);
  }
  if (normal.LengthSquared() < 1e-10) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ZV_RTR_CHECK(normal.Unitize());
  return ZV_OK;
}

}  // namespace

ZvResultCode CreateFacetedPlane(const QkContext& context, double tolerance,
                                const QkTA<QkVector3d>& points, const QkTA<uint32_t>& loopSizes,
                                QkBrep*& brep) {
  brep = nullptr;
  // The sizes must describe the points exactly before any point is read.
  const uint32_t n = points.GetSize();
  if (n < 3 || loopSizes.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < loopSizes.GetSize(); ++i) {
    if (loopSizes[i] == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
    sum += loopSizes[i];
  }
  if (sum != n) ZV_RTR_FAIL_WITH(ZV_FAIL);
  QkVector3d normal;
  ZV_RTR_CHECK(PolygonNormal(points, normal));
  QkPlane* scratch = new (context) QkPlane(points[0], normal);
  if (!scratch) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkExtent2d box(QkVector2d(0.0, 0.0));
  QkTA<QkVector2d> uvs;
  ZvResultCode rc = ZV_OK;
  for (uint32_t i = 0; i < n && rc == ZV_OK; ++i) {
    QkVector2d uv;
    rc = scratch->ProjectPointToUVDomain(points[i], uv);
    if (rc == ZV_OK) {
      box.AddPoint2d(uv);
      uvs.Add(uv);
      if (uvs.GetSize() != i + 1) rc = ZV_OUT_OF_MEMORY;
    }
  }
  QkAxis2Placement frame;
  if (rc == ZV_OK) rc = scratch->GetCanonical(frame);
  delete scratch;
  ZV_RTR_CHECK(rc);
  QkPlane* plane = new (context) QkPlane(points[0], frame.GetXAxis(), frame.GetYAxis(),
                                         QkVector2d(1.0, 1.0), box);
  if (!plane) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  {
    QkBSplineSurface* nurb = nullptr;
    rc = plane->MakeNurb(context, nurb);
    delete nurb;
    if (rc != ZV_OK) {
      delete plane;
      ZV_RTR_FAIL_WITH(rc);
    }
  }
  // The segments, each loop turned where needed so that the outer loop runs anticlockwise
  // about the plane's normal and every hole clockwise (the sense measured in (u, v)).
  QkTA<QkCurve*> segments;
  QkTA<QkOrTy> orientations;
  QkTA<uint32_t> sizes;
  uint32_t s = 0;
  for (uint32_t l = 0; l < loopSizes.GetSize() && rc == ZV_OK; ++l) {
    const uint32_t k = loopSizes[l];
    double area = 0.0;
    for (uint32_t m = 0; m < k; ++m) {
      const QkVector2d& a = uvs[s + m];
      const QkVector2d& b = uvs[s + (m + 1) % k];
      area += a.x * b.y - b.x * a.y;
    }
    const bool turn = l == 0 ? area < 0.0 : area > 0.0;
    for (uint32_t m = 0; m < k && rc == ZV_OK; ++m) {
      const uint32_t from = turn ? (k - m) % k : m;
      const uint32_t to = turn ? k - 1 - m : (m + 1) % k;
      QkBSplineCurve* segment = nullptr;
      rc = QkBSplineCurve::CreateLineSegment(context, 3, points[s + from], points[s + to],
                                             segment, 0);
      if (rc != ZV_OK) break;
      const uint32_t before = segments.GetSize();
      segments.Add(segment);
      if (segments.GetSize() != before + 1) {
        delete segment;
        rc = ZV_OUT_OF_MEMORY;
        break;
      }
      orientations.Add(QK_OR_SAME);
      if (orientations.GetSize() != before + 1) rc = ZV_OUT_OF_MEMORY;
    }
    if (rc == ZV_OK) {
      sizes.Add(k);
      if (sizes.GetSize() != l + 1) rc = ZV_OUT_OF_MEMORY;
    }
    s += k;
  }
  QkBrep* made = nullptr;
  if (rc == ZV_OK) {
    made = new (context) QkBrep();
    if (!made) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    for (uint32_t i = 0; i < segments.GetSize(); ++i) delete segments[i];
    delete plane;
    ZV_RTR_FAIL_WITH(rc);
  }
  made->SetTolerance(tolerance);
  // The pipeline takes the plane and the segments whatever it answers.
  const QkTA<QkVector3d> none;
  rc = ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
      context, made->GetInfiniteRegion(), tolerance, sizes, segments, orientations, none, plane,
      QkExtent2d(), QK_OR_SAME, 1, 0, 0, tolerance);
  if (rc != ZV_OK) {
    delete made;
    ZV_RTR_FAIL_WITH(rc);
  }
  brep = made;
  return ZV_OK;
}
