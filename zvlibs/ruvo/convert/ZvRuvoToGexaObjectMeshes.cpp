// Kernel poly-B-reps as Gexa meshes.
#include "qk/QkPoly.h"
#include "ZvGexaMesh.h"
#include "ZvGexaSolidComponents.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoToGexaObject.h"

// Each kernel poly face becomes one facet whose corners are the start vertices of the face's edges
// in order. FindOrAddVertex merges them within tolerance, so faces sharing a point share a mesh
// vertex index.
ZvResultCode ZvRuvoToGexaObject::ConvertQkPolyBrep(const QkPolyBrep* polyBrep,
                                                   ZvStdAutoPtr<ZvGexaMesh>& mesh) {
  if (!polyBrep) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvGexaSolidComponents store;
  if (!store.HasBody()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  mesh.reset(new ZvGexaMesh(store));
  if (!mesh.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkTA<QkPolyFace*> faces;
  ZV_RTG_CHECK(polyBrep->GetPolyFaces(faces));
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    QkTA<QkPolyLoop*> loops;
    faces[f]->GetPolyLoops(loops);
    // A face with holes, or with no loop, fails, because a facet has one boundary.
    if (loops.GetSize() != 1) ZV_RTG_FAIL_WITH(ZV_FAIL);
    QkTA<QkPolyEdge*> edges;
    ZV_RTG_CHECK(faces[f]->GetPolyEdges(edges));
    ZvStdVector<unsigned> corners;
    corners.resize(edges.GetSize());
    if (corners.IsOkay() != ZV_OK) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t j = 0; j < edges.GetSize(); ++j) {
      const QkPolyVertex* vertex = edges[j]->GetStartVertex();
      if (!vertex) ZV_RTG_FAIL_WITH(ZV_FAIL);
      uint32_t index = 0;
      ZV_RTG_CHECK(
          mesh->GetComponents().FindOrAddVertex(ZvConvertPoint(vertex->GetPoint()), tolerance, index));
      corners[j] = index;
      const QkPolyVertAuxData* aux = edges[j]->GetAuxData();
      if (!aux) continue;
      // Normals of squared length up to 1e-6, that is length up to 0.001, are ignored. The texture
      // coordinate is set in any case, and a vertex shared by several faces keeps the last value
      // set.
      if (aux->GetNormal().LengthSquared() > 1e-6)
        ZV_RTG_CHECK(mesh->SetVertexNormal(index, ZvConvertVector(aux->GetNormal())));
      ZV_RTG_CHECK(mesh->SetTextureCoordinate(index, aux->GetU(), aux->GetV()));
    }
    ZV_RTG_CHECK(mesh->AddFacet(corners));
  }
  return ZV_OK;
}
