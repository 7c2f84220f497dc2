// Repairs of face surfaces in the components store: bounding infinite surfaces by their loops and
// choosing the sheet of a self-intersecting torus.
#include <cmath>

#include "ZvGexaBlendSurface.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaTorus.h"
#include "ZvGexaTrimmedCurves.h"

namespace {

// The width by which the loops of an infinite blend must be widened: the sum of its offsets,
// looked for through inverted wrappers only; 0 for every other surface.
double GetInfiniteBlendWidth(const ZvGexaSurface* surface) {
  while (surface && surface->GetMinorType() == kZvGexaSurfaceInverted)
    surface = surface->GetWrappedSurface();
  if (!surface || surface->GetMinorType() != kZvGexaSurfaceBlend || !surface->IsInfinite())
    return 0.0;
  const ZvGexaBlendSurface* blend = static_cast<const ZvGexaBlendSurface*>(surface);
  return std::fabs(blend->GetLeftOffset()) + std::fabs(blend->GetRightOffset());
}

// The width of the blend under a curve on a surface, also below 3-D trimmed curves; 0 for
// other curves.
double GetCurveInfiniteBlendWidth(const ZvGexaCurve* curve) {
  while (curve && curve->GetMinorType() == kZvGexaCurve3DTrimmed)
    curve = static_cast<const ZvGexa3DTrimmedCurve*>(curve)->GetBaseCurve();
  if (!curve || curve->GetMinorType() != kZvGexaCurveOnSurface) return 0.0;
  return GetInfiniteBlendWidth(static_cast<const ZvGexaCurveOnSurface*>(curve)->GetSurface());
}

// Every vertex point of the face's loops: a vertex use's vertex, an edge use's start vertex.
ZvResultCode CollectLoopStartPoints(const ZvGexaSolidComponentsInternal& store,
                                    const ZvGexaSolidFace& face, ZvStdVector<point>& points) {
  for (uint32_t l = 0; l < face.p_loop_indices.size(); ++l) {
    const ZvGexaSolidLoop* loop = store.p_loops[face.p_loop_indices[l]];
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
      const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
      uint32_t vertex = use->p_is_edge ? store.p_edges[use->p_index].p_start_vertex : use->p_index;
      points.push_back(store.p_vertices[vertex]);
      if (points.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSolidComponentsInternal::BindInfiniteFace(uint32_t faceIndex) {
  ZvGexaSolidFace* face = p_faces[faceIndex];
  if (!face->p_surface->IsInfinite()) return ZV_OK;
  ZvGrowingBox box;
  ZvStdVector<point> points;
  double width = 0.0;
  for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
    const ZvGexaSolidLoop* loop = p_loops[face->p_loop_indices[l]];
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
      const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
      if (!use->p_is_edge) {
        box.Add(p_vertices[use->p_index]);
        points.push_back(p_vertices[use->p_index]);
        if (points.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        continue;
      }
      const ZvGexaSolidEdge& edge = p_edges[use->p_index];
      points.push_back(p_vertices[edge.p_start_vertex]);
      if (points.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      double blend = GetCurveInfiniteBlendWidth(edge.p_curve);
      if (blend > 0.0) {
        box.Add(p_vertices[edge.p_start_vertex]);
        box.Add(p_vertices[edge.p_end_vertex]);
        width += blend;
      } else {
        minmaxbox curveBox;
        ZV_CHECK(edge.p_curve->GetMinMaxBox(curveBox));
        box.Add(curveBox);
      }
    }
  }
  if (box.IsEmpty()) ZV_FAIL_WITH(ZV_FAIL);
  ExpandBoxAbsolute(box.Get(), width);
  ZV_CHECK(face->p_surface->BoundInfinite(&box.Get(), points));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::FixDegenerateTorus(uint32_t faceIndex) {
  ZvGexaSolidFace* face = p_faces[faceIndex];
  ZvGexaSurface* base = GetBaseSurface(face->p_surface);
  if (base->GetMinorType() != kZvGexaSurfaceTorus) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaTorus* torus = static_cast<ZvGexaTorus*>(base);
  if (!(torus->GetMinorRadius() > torus->GetMajorRadius())) return ZV_OK;
  ZvStdVector<point> points;
  ZV_CHECK(CollectLoopStartPoints(*this, *face, points));
  // The two sheets meet only on the axis, at the poles: a point there (the vertex of a pole's
  // vertex loop) tells nothing. A face with no other point (a whole apple or lemon) keeps the
  // sheet its surface was made with.
  const double onAxis = std::fmax(face->p_tolerance,
                                  1e-9 * (torus->GetMajorRadius() + torus->GetMinorRadius()));
  ZvStdVector<point> telling;
  for (uint32_t i = 0; i < points.size(); ++i) {
    double x = 0, y = 0, z = 0;
    ZV_CHECK(torus->GetSystem().GlobalToLocal(points[i], x, y, z));
    if (std::hypot(x, y) <= onAxis) continue;
    telling.push_back(points[i]);
    if (telling.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (telling.size() == 0) return ZV_OK;
  ZV_CHECK(torus->SetSelectOuterFlag(telling));
  return ZV_OK;
}
