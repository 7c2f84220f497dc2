// Two unit cubes side by side, [0, 1]^3 and [1, 2] x [0, 1]^2, each its own B-rep with exact
// planar UV curves, and their shared face's edges and vertices related as the non-manifold
// conversion relates them (each edge and vertex of the second that lies on one of the first).
#pragma once
#include "QkSolidFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkMerge.h"

namespace solid {

inline QkBrep* CubeAt(const QkContext& context, double x) {
  QkBrep* cube = Build(context, UnitCube());
  if (!cube || SetPlanarUVCurves(*cube) != 1000 || cube->FindAndSetInfiniteRegion(nullptr) != 1000) {
    delete cube;
    return nullptr;
  }
  QkAxis2Placement at;
  if (at.SetCanonical(QkVector3d(x, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)) != 1000 ||
      cube->Transform(at, nullptr) != 1000) {
    delete cube;
    return nullptr;
  }
  return cube;
}

// Relates every vertex and edge of `b` that coincides with one of `a`; the number related.
inline uint32_t RelateShared(QkMerge& merge, QkBrep& a, QkBrep& b) {
  uint32_t related = 0;
  QkTA<QkVertex*> va, vb;
  a.GetVertices(va);
  b.GetVertices(vb);
  for (uint32_t j = 0; j < vb.GetSize(); ++j)
    for (uint32_t i = 0; i < va.GetSize(); ++i)
      if ((va[i]->GetPoint() - vb[j]->GetPoint()).Length() < 1e-9 &&
          merge.GetTopologyIntersector().Relate(va[i], vb[j]) == 1000)
        ++related;
  QkTA<QkEdge*> ea, eb;
  a.GetEdges(ea);
  b.GetEdges(eb);
  for (uint32_t j = 0; j < eb.GetSize(); ++j)
    for (uint32_t i = 0; i < ea.GetSize(); ++i) {
      const bool same = ((ea[i]->GetStartVertex()->GetPoint() - eb[j]->GetStartVertex()->GetPoint()).Length() < 1e-9 &&
                         (ea[i]->GetEndVertex()->GetPoint() - eb[j]->GetEndVertex()->GetPoint()).Length() < 1e-9) ||
                        ((ea[i]->GetStartVertex()->GetPoint() - eb[j]->GetEndVertex()->GetPoint()).Length() < 1e-9 &&
                         (ea[i]->GetEndVertex()->GetPoint() - eb[j]->GetStartVertex()->GetPoint()).Length() < 1e-9);
      if (same && merge.GetTopologyIntersector().Relate(ea[i], eb[j]) == 1000) ++related;
    }
  return related;
}

}  // namespace solid
