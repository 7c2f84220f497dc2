// Meshes on import: a Gexa mesh becomes a kernel polygon B-rep (one polygon face per facet,
// corners sharing the poly vertices of their mesh vertices, each corner's normal and texture
// coordinate on the edge that leaves it), and the faces of a Gexa B-rep become a polygon B-rep
// whose edges are the straight segments between their vertices.
#include "qk/QkPoly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaMesh.h"
#include "ZvGexaToRuvo.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvStdMap.h"

namespace {

// A new face of the polygon B-rep in `shell` (a new shell for null), with its first loop.
ZvResultCode StartFace(QkPolyBrep* brep, double tolerance, QkPolyShell* shell, QkPolyFace*& face,
                       QkPolyLoop*& loop) {
  // Both outputs start null, so a caller that sees a failure from the first step holds no face or
  // loop.
  face = nullptr;
  loop = nullptr;
  // The kernel reports success as 1000; any other result, or no face, is reported as out of
  // memory. With a null shell the kernel is asked to make the face in a new shell.
  if (brep->MakeEmptyPolyFace(tolerance, nullptr, shell, face) != 1000 || face == nullptr)
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (face->GetPolyShell() == nullptr) {
    // The kernel could not make the shell: the face belongs to nothing.
    delete face;
    face = nullptr;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // The face's first loop; the caller adds its edges and must close it with FinishEdgeLoop.
  if (face->StartEdgeLoop(loop) != 1000) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// `out` owns the B-rep from the moment it is made, so every early return leaves the partly built
// B-rep with the caller, who must release it.
ZvResultCode ZvGexaObjectToRuvo::ConvertMesh(const ZvGexaMesh* mesh,
                                             ZvStdAutoPtr<QkPolyBrep>& out) {
  if (mesh == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSolidComponents& store = mesh->GetComponents();
  // A mesh without a body has no vertices, so any facet with three or more corners fails the index
  // check below and the whole conversion returns ZV_FAIL.
  const uint32_t vertexCount = store.HasBody() ? store.GetNumberVertices() : 0;
  ZvStdVector<QkVector3d> points;
  ZvStdVector<QkPolyVertex*> polyVertices;
  // Both vectors are indexed by mesh vertex number; `polyVertices` can also be filled in from an
  // edge's start vertex further down.
  points.resize(vertexCount);
  polyVertices.resize(vertexCount);
  if (points.IsOkay() != ZV_OK || polyVertices.IsOkay() != ZV_OK)
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);

  QkPolyBrep* brep = new (Context) QkPolyBrep(Tolerance3D, 50, 50, 30, 30, 30, 30, 30);
  out.reset(brep);
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);

  for (uint32_t i = 0; i < vertexCount; ++i) {
    points[i] = ZvConvertPoint(store.GetVertex(i));
    QkPolyVertex* vertex = new (brep) QkPolyVertex(points[i], Tolerance3D);
    if (vertex == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // A vertex the B-rep did not take is deleted here; once added, it belongs to the B-rep.
    if (brep->AddVertex(vertex) != 1000) {
      delete vertex;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    polyVertices[i] = vertex;
  }

  const bool normals = mesh->HasVertexNormals();
  const bool textures = mesh->HasTextureCoordinates();
  QkPolyShell* shell = nullptr;
  // Numbers only the faces actually started, from 1, so skipped facets take no number and face
  // numbers need not match facet indices.
  int32_t faceNumber = 0;
  // Faces found without a normal are only collected here and deleted after every facet has been
  // built.
  ZvStdVector<QkPolyFace*> toDelete;
  ZvStdVector<uint32_t> corners;
  ZvStdVector<QkVector3d> cornerPoints;
  ZvStdVector<QkPolyVertex*> cornerVertices;
  for (unsigned f = 0; f < mesh->GetNumberFacets(); ++f) {
    const ZvGexaMeshFacet* facet = mesh->GetFacet(f);
    if (facet == nullptr) continue;
    const uint32_t n = facet->m_vertices.size();
    // A polygon needs three corners; fewer make no face, as a degenerate facet makes none.
    if (n < 3) continue;
    corners.clear();
    cornerPoints.clear();
    cornerVertices.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t index = facet->m_vertices[i];
      if (index >= vertexCount) {
        qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                          "a facet corner names a vertex the mesh does not have");
        return ZV_FAIL;
      }
      corners.push_back(index);
      cornerPoints.push_back(points[index]);
      cornerVertices.push_back(polyVertices[index]);
    }
    if (corners.IsOkay() != ZV_OK || cornerPoints.IsOkay() != ZV_OK ||
        cornerVertices.IsOkay() != ZV_OK)
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);

    // Two neighbouring corners (the last wraps to the first) on the same poly vertex, or closer
    // than Tolerance3D, make the facet degenerate. Corners 4,7,7 fail at the second pair; 4,7,9,7
    // pass, since no two neighbours repeat.
    bool degenerate = false;
    for (uint32_t i = 0; i < n && !degenerate; ++i) {
      const uint32_t next = i + 1 == n ? 0 : i + 1;
      // The null test keeps two corners that have no vertex yet from counting as one.
      if (cornerVertices[i] != nullptr && cornerVertices[i] == cornerVertices[next])
        degenerate = true;
      else if (cornerPoints[i].DistanceBetween(cornerPoints[next]) < Tolerance3D)
        degenerate = true;
    }
    if (degenerate) continue;

    QkPolyFace* face = nullptr;
    QkPolyLoop* loop = nullptr;
    // The first face starts a new shell; every later face of the mesh goes into that same shell.
    ZV_RGO_CHECK(StartFace(brep, Tolerance3D, shell, face, loop));
    if (shell == nullptr) shell = face->GetPolyShell();
    face->SetLongValue(++faceNumber);
    QkVector3d normalSum(0.0, 0.0, 0.0);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t next = i + 1 == n ? 0 : i + 1;
      QkPolyEdge* edge = nullptr;
      QkPolyVertex* start = nullptr;
      // Adds the straight edge from corner i to the next one, reusing their poly vertices, and
      // accumulates into `normalSum` what FinishEdgeLoop needs to close the loop.
      int32_t rc = loop->AddEdge(Tolerance3D, cornerPoints[i], cornerPoints[next],
                                 cornerVertices[i], cornerVertices[next], brep, edge, normalSum,
                                 start);
      if (rc != 1000) ZV_RGO_FAIL_WITH(rc);
      if (edge == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
      // The edge carries its start corner's mesh vertex number plus one, so vertex 0 is stored as
      // 1.
      edge->SetLongValue(static_cast<int32_t>(corners[i] + 1));
      // The normal and texture coordinate belong to the edge's start corner. An edge that already
      // has aux data keeps it and has its values overwritten.
      if (normals || textures) {
        QkPolyVertAuxData* aux = edge->GetAuxData();
        if (aux == nullptr) {
          aux = new (Context) QkPolyVertAuxData;
          if (aux == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
          edge->AddAuxData(aux);
        }
        // Normals and texture coordinates are looked up by mesh vertex number, so every corner on
        // the same vertex gets the same values.
        if (normals) aux->SetNormal(ZvConvertPoint(mesh->GetVertexNormal(corners[i])));
        if (textures) {
          const point uv = mesh->GetTextureCoordinate(corners[i]);
          aux->SetUV(uv.x, uv.y);
        }
      }
      // A corner without its vertex yet gets the edge's, and later facets share it.
      if (cornerVertices[i] == nullptr && edge->GetStartVertex() != nullptr) {
        cornerVertices[i] = edge->GetStartVertex();
        polyVertices[corners[i]] = cornerVertices[i];
      }
    }
    int32_t rc = loop->FinishEdgeLoop(brep, normalSum);
    if (rc != 1000) ZV_RGO_FAIL_WITH(rc);
    // A normal whose squared length is below 1e-24 (a length below 1e-12), as with collinear
    // corners, gives the face no direction, and the face is marked for deletion.
    const QkVector3d normal = face->GetNormal(1, 1);
    if (normal.Dot(normal) < 1e-24) {
      toDelete.push_back(face);
      if (toDelete.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // Any failed deletion stops the conversion and leaves the remaining faces in the B-rep.
  for (QkPolyFace* face : toDelete) {
    int32_t rc = brep->DeletePolyFace(face);
    if (rc != 1000) ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// `out` is set as soon as the B-rep exists, so on any failure the caller receives the partial
// B-rep and must release it.
ZvResultCode ZvGexaObjectToRuvo::ConvertPolyBrep(const ZvGexaBrep* solid, QkPolyBrep*& out) {
  out = nullptr;
  if (solid == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // One fixed tolerance for the B-rep and all of its faces and edges, independent of Tolerance3D.
  const double tolerance = 0.001;
  QkPolyBrep* brep = new (Context) QkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out = brep;
  ZvStdVector<const ZvGexaShell*> shells;
  ZV_RGO_CHECK(solid->GetShells(shells));
  const ZvGexaSolidComponents& store = solid->GetComponents();
  if (!store.HasBody()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Maps a Gexa vertex index to its poly vertex across every shell and face, so edges that meet at
  // a Gexa vertex share one poly vertex.
  ZvStdMap<uint32_t, QkPolyVertex*> made;
  for (const ZvGexaShell* gexaShell : shells) {
    if (gexaShell == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    // Each Gexa shell starts a kernel shell of its own.
    QkPolyShell* shell = nullptr;
    const ZvGexaOrientedFaces& faces = gexaShell->GetFaces();
    for (uint32_t f = 0; f < faces.size(); ++f) {
      // Face, loop, edge and vertex indices are each checked against the store before use; any
      // index out of range fails the whole solid as invalid input.
      if (faces[f].first >= store.GetNumberFaces()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
      const ZvGexaSolidFace* gexaFace = store.GetFace(faces[f].first);
      QkPolyFace* face = nullptr;
      if (brep->MakeEmptyPolyFace(tolerance, nullptr, shell, face) != 1000 || face == nullptr)
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      if (face->GetPolyShell() == nullptr) {
        delete face;
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      if (shell == nullptr) shell = face->GetPolyShell();
      // Each Gexa loop of the face becomes one loop of the poly face, in the same order.
      for (uint32_t loopIndex : gexaFace->p_loop_indices) {
        if (loopIndex >= store.GetNumberLoops()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
        const ZvGexaSolidLoop* gexaLoop = store.GetLoop(loopIndex);
        QkPolyLoop* loop = nullptr;
        if (face->StartEdgeLoop(loop) != 1000) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        QkVector3d normalSum(0.0, 0.0, 0.0);
        for (const ZvGexaSolidEdgeUse* use : gexaLoop->p_edge_uses) {
          // Uses that are null or not marked as edges add nothing to the loop.
          if (use == nullptr || !use->p_is_edge) continue;
          if (use->p_index >= store.GetNumberEdges()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
          const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
          uint32_t from = edge.p_start_vertex, to = edge.p_end_vertex;
          if (from >= store.GetNumberVertices() || to >= store.GetNumberVertices())
            ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
          // A backward use is turned around so the edge runs with the loop; edge 3→8 used backward
          // adds 8→3.
          if (!use->p_forward) {
            const uint32_t swap = from;
            from = to;
            to = swap;
          }
          const auto* a = made.find(from);
          const auto* b = made.find(to);
          QkPolyVertex* startVertex = a != made.end() ? a->second : nullptr;
          QkPolyVertex* endVertex = b != made.end() ? b->second : nullptr;
          QkPolyEdge* newEdge = nullptr;
          QkPolyVertex* vertex = nullptr;
          int32_t rc = loop->AddEdge(tolerance, ZvConvertPoint(store.GetVertex(from)),
                                     ZvConvertPoint(store.GetVertex(to)), startVertex, endVertex,
                                     brep, newEdge, normalSum, vertex);
          if (rc != 1000) ZV_RGO_FAIL_WITH(rc);
          // Only the start vertex of a new edge is recorded; the end vertex is recorded when a
          // later edge starts there.
          if (startVertex == nullptr && newEdge != nullptr) {
            made[from] = newEdge->GetStartVertex();
            if (made.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
          }
        }
        int32_t rc = loop->FinishEdgeLoop(brep, normalSum);
        if (rc != 1000) ZV_RGO_FAIL_WITH(rc);
      }
      face->GetNormal(1, 1);
    }
  }
  return ZV_OK;
}

// ---- The driver ----------------------------------------------------------------------------

ZvResultCode ZvGexaToRuvo::CreateMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh) {
  ZvStdVector<QkTopology*> made;
  // On failure, what `made` holds is deleted here; on success it is handed on.
  ZvResultCode rc = ConvertMesh(mesh, made, &id);
  if (rc == ZV_OK) {
    // The receptacle owns the objects from here on, failures included.
    rc = PassTopologyObjects(Receptacle, made);
  } else {
    for (QkTopology* object : made) delete object;
  }
  // Cleared so no pointer to an object deleted here or owned by the receptacle stays behind.
  made.clear();
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertMesh(const ZvGexaMesh* mesh, ZvStdVector<QkTopology*>& out,
                                       const ZvAbstractIdentifier* id) {
  if (mesh == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Found is counted before conversion and created only on success, so the difference counts the
  // meshes that failed.
  ++MeshesFound;
  ZvFindObjectIdentifier(mesh, id);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityMesh, *id);
  ZvStdAutoPtr<QkPolyBrep> made;
  ZvResultCode rc = ZvGexaObjectToRuvo::ConvertMesh(mesh, made);
  // A conversion that reports success but gives no B-rep counts as a failure.
  if (rc == ZV_OK && made.get() == nullptr) rc = ZV_FAIL;
  if (rc == ZV_OK) rc = ZvAddMajorTypeAttribute(mesh, made.get());
  if (rc == ZV_OK) {
    // `made` still owns the B-rep while it is pushed, so a failed push leaves it to be deleted
    // below and not held by `out`.
    out.push_back(made.get());
    if (out.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    // A mesh that cannot be converted does not stop the import.
    made.reset();
    // The failure is handed to the receptacle and logged; only an error from these two calls ends
    // the import.
    ZV_RGO_CHECK(Receptacle.PassException(*id, ZvEntityMesh, rc));
    ZV_RGO_CHECK(Logger.SendEntityNotCreated(rc));
    return ZV_OK;
  }
  // Ownership is given up only once `out` holds the pointer, so `out` becomes the B-rep's only
  // owner.
  made.release();
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  ++MeshesCreated;
  return ZV_OK;
}
