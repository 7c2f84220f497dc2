/*
 * Builds the import's UV trim loops and turns a surface plus its loops into a one-face B-rep
 * through parameter-space trimming. Each ZvRuvoImportUVLoop owns its kernel curves until
 * ZvRuvoMakeParameterSpaceFace moves them into flat arrays, deletes the loops and the surface
 * holder, and then either passes the curves and the released kernel surface to
 * TrimSurfaceWithParameterSpaceCurves or deletes them itself when an earlier step fails.
 */
#include "ZvRuvoImportFaces.h"

#include <cmath>

#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkLine.h"
#include "qk/QkSurface.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoTrimmingTools.h"

// Deletes only the curves still in the list; curves handed on to the trimming are cleared from it
// first, so none is freed twice.
ZvRuvoImportUVLoop::~ZvRuvoImportUVLoop() {
  for (QkBSplineCurve* c : m_curves) delete c;
}

ZvResultCode ZvRuvoImportUVLoop::SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves) {
  const uint32_t before = m_curves.size();
  for (QkBSplineCurve* c : curves) m_curves.push_back(c);
  // On failure the list is cut back to its old length, so the loop holds none of the new curves
  // and the caller's list still owns them all.
  if (m_curves.IsOkay() != ZV_OK) {
    m_curves.resize(before);
    m_curves.IsOkay();
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  curves.clear();
  return ZV_OK;
}

ZvResultCode ZvRuvoImportUVLoop::SetupNaturalOuterTrimLoop(const QkContext& context,
                                                           const QkExtent2d& domain) {
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  // Sides run from (umin, vmin) to (umax, vmin) to (umax, vmax) to (umin, vmax) and back; the
  // domain [0, 2] x [0, 1] gives (0, 0)-(2, 0), (2, 0)-(2, 1), (2, 1)-(0, 1) and (0, 1)-(0, 0).
  const QkVector3d corners[4] = {QkVector3d(lo.x, lo.y, 0), QkVector3d(hi.x, lo.y, 0),
                                 QkVector3d(hi.x, hi.y, 0), QkVector3d(lo.x, hi.y, 0)};
  ZvStdVector<QkBSplineCurve*> sides;
  for (int i = 0; i < 4; ++i) {
    const QkVector3d& a = corners[i];
    const QkVector3d& b = corners[(i + 1) % 4];
    QkLine* line = new (context) QkLine(a, b - a, QkExtent1d(0.0, 1.0), 1.0, 2);
    if (line != nullptr) sides.push_back(line);
    if (line == nullptr || sides.IsOkay() != ZV_OK) {
      delete line;
      for (QkBSplineCurve* c : sides) delete c;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // A failing SetupTrimLoop leaves the sides in the list, so they are freed here.
  ZvResultCode rc = SetupTrimLoop(sides);
  if (rc != ZV_OK) {
    for (QkBSplineCurve* c : sides) delete c;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

bool ZvRuvoImportUVLoop::TestForIsoRectangle(double tolerance) const {
  if (m_curves.size() != 4) return false;
  bool alongU = false;
  for (uint32_t i = 0; i < 4; ++i) {
    const QkBSplineCurve* c = m_curves[i];
    QkVector3d p0, p1, point, direction;
    const QkExtent1d range = c->GetNaturalInterval();
    if (c->EvaluatePoint(range.GetMin(), p0) != 1000 || c->EvaluatePoint(range.GetMax(), p1) != 1000)
      return false;
    if (!c->IsLine(11, tolerance, point, direction)) return false;
    // Ends (0, 0) and (2, 0) with tolerance 0.001 make u true and v false; a side whose ends meet
    // within the tolerance is neither and fails the test.
    const bool u = std::fabs(p0.y - p1.y) <= tolerance && std::fabs(p0.x - p1.x) > tolerance;
    const bool v = std::fabs(p0.x - p1.x) <= tolerance && std::fabs(p0.y - p1.y) > tolerance;
    if (!u && !v) return false;
    // The sides alternate between the two directions and join end to start.
    if (i > 0 && u == alongU) return false;
    alongU = u;
    QkVector3d next;
    const QkBSplineCurve* n = m_curves[(i + 1) % 4];
    if (n->EvaluatePoint(n->GetNaturalInterval().GetMin(), next) != 1000) return false;
    if (std::fabs(next.x - p1.x) > tolerance || std::fabs(next.y - p1.y) > tolerance) return false;
  }
  return true;
}

// Grows the default box by each curve's start point and skips curves that cannot be evaluated; for
// a loop that passed the rectangle test, the start points are its four corners.
QkExtent2d ZvRuvoImportUVLoop::IsoRectangleBounds() const {
  QkExtent2d box;
  for (const QkBSplineCurve* c : m_curves) {
    QkVector3d p;
    if (c->EvaluatePoint(c->GetNaturalInterval().GetMin(), p) != 1000) continue;
    QkVector2d lo = box.GetMin(), hi = box.GetMax();
    box = QkExtent2d(QkVector2d(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)),
                     QkVector2d(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)));
  }
  return box;
}

namespace {

template <class Loop>
void DeleteLoops(ZvStdVector<Loop*>& loops) {
  for (Loop* loop : loops) delete loop;
  loops.clear();
}

}  // namespace

ZvResultCode ZvRuvoMakeParameterSpaceFace(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                          ZvStdVector<ZvRuvoImportUVLoop*>& loops, bool ordered,
                                          bool oriented, QkBrep*& brep) {
  brep = nullptr;
  QkTA<uint32_t> sizes;
  QkTA<QkBSplineCurve*> curves;
  QkTA<QkOrTy> orientations;
  // A missing surface sets the failure, but the cleanup below still runs, so ownership of the
  // surface and of the loops' curves is settled on every path.
  ZvResultCode rc = surface != nullptr && surface->GetSurface() != nullptr ? ZV_OK : ZV_FAIL;
  const uint32_t loopCount = loops.size();
  for (ZvRuvoImportUVLoop* loop : loops) {
    if (rc != ZV_OK) break;
    ZvStdVector<QkBSplineCurve*>& own = loop->GetCurves();
    const uint32_t before = curves.GetSize();
    sizes.Add(own.size());
    for (QkBSplineCurve* c : own) {
      curves.Add(c);
      orientations.Add(QkOrTy(1));
    }
    // Add reports no failure, so a short array shows it; this loop's curves are then taken back
    // out and stay with the loop, whose destructor frees them.
    if (curves.GetSize() != before + own.size()) {
      curves.SetSize(before);
      rc = ZV_OUT_OF_MEMORY;
    } else {
      own.clear();
    }
  }
  DeleteLoops(loops);
  QkSurface* kernelSurface = surface != nullptr ? surface->ReleaseSurface() : nullptr;
  delete surface;
  if (rc == ZV_OK && (sizes.GetSize() != loopCount ||
                      orientations.GetSize() != curves.GetSize()))
    rc = ZV_OUT_OF_MEMORY;
  if (rc != ZV_OK) {
    delete kernelSurface;
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    ZV_RGO_FAIL_WITH(rc);
  }
  const QkTA<QkVector3d> points;
  // Ordered or unoriented loops pass 1 as the first flag and oriented ones pass 1 as the second,
  // so ordered false with oriented true gives 0 and 1.
  rc = ZvRuvoTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
      context.GetContext(), context.GetTolerance3d(), sizes, curves, orientations, points,
      kernelSurface, QkExtent2d(), QkOrTy(1), ordered || !oriented ? 1 : 0, oriented ? 1 : 0,
      context.GetTolerance3d(), brep);
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}
