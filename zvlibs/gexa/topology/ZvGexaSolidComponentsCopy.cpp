// Whole-store operations of the components store body: the deep copy, the transformation and
// the explosion of faces into faces with their own edges and vertices.
#include "ZvGexaSolidComponents.h"

#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaWrapperSurface.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// Appends to a vector whose room was reserved (or reports the vector's error state).
template <class T>
ZvResultCode Append(ZvStdVector<T>& vector, const T& value) {
  vector.push_back(value);
  if (vector.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode CopyUse(const ZvGexaSolidEdgeUse& source, ZvGexaSolidEdgeUse*& copy) {
  ZvStdAutoPtr<ZvGexaSolidEdgeUse> use(new ZvGexaSolidEdgeUse);
  if (!use.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  use->p_is_edge = source.p_is_edge;
  use->p_index = source.p_index;
  use->p_forward = source.p_forward;
  use->p_uv_curves.reserve(source.p_uv_curves.size() + 1);
  if (use->p_uv_curves.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < source.p_uv_curves.size(); ++i) {
    ZvGexaCurve* curve = nullptr;
    ZV_CHECK(ZvCopyCurve(source.p_uv_curves[i], curve));
    use->p_uv_curves.push_back(curve);
    use->p_uv_curves.IsOkay();  // reserved: cannot fail
  }
  copy = use.release();
  return ZV_OK;
}

ZvResultCode CopyLoop(const ZvGexaSolidLoop& source, ZvGexaSolidLoop*& copy) {
  ZvStdAutoPtr<ZvGexaSolidLoop> loop(new ZvGexaSolidLoop);
  if (!loop.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  loop->p_edge_uses.reserve(source.p_edge_uses.size() + 1);
  if (loop->p_edge_uses.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < source.p_edge_uses.size(); ++i) {
    ZvGexaSolidEdgeUse* use = nullptr;
    ZV_CHECK(CopyUse(*source.p_edge_uses[i], use));
    loop->p_edge_uses.push_back(use);
    loop->p_edge_uses.IsOkay();
  }
  copy = loop.release();
  return ZV_OK;
}

ZvResultCode CopyFace(const ZvGexaSolidFace& source, ZvGexaSolidFace*& copy) {
  ZvStdAutoPtr<ZvGexaSolidFace> face(new ZvGexaSolidFace);
  if (!face.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(ZvCopySurface(source.p_surface, face->p_surface));
  face->p_first_loop_is_outer = source.p_first_loop_is_outer;
  face->p_loop_indices = source.p_loop_indices;
  if (face->p_loop_indices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (source.p_attribute) ZV_CHECK(source.p_attribute->MakeCopyChain(face->p_attribute));
  face->p_tolerance = source.p_tolerance;
  copy = face.release();
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSolidComponentsInternal::MakeCopy(ZvGexaSolidComponentsInternal*& out) const {
  ZvStdAutoPtr<ZvGexaSolidComponentsInternal> copy(new ZvGexaSolidComponentsInternal);
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy->p_vertices = p_vertices;
  if (copy->p_vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const ZvStdPair<uint32_t, double>& t : p_vertex_tolerances)
    copy->p_vertex_tolerances[t.first] = t.second;
  if (copy->p_vertex_tolerances.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);

  copy->p_edges.reserve(p_edges.size() + 1);
  if (copy->p_edges.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < p_edges.size(); ++i) {
    ZvGexaSolidEdge edge = p_edges[i];
    ZV_CHECK(ZvCopyCurve(p_edges[i].p_curve, edge.p_curve));
    ZV_CHECK(Append(copy->p_edges, edge));
  }

  copy->p_loops.reserve(p_loops.size() + 1);
  if (copy->p_loops.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < p_loops.size(); ++i) {
    ZvGexaSolidLoop* loop = nullptr;
    ZV_CHECK(CopyLoop(*p_loops[i], loop));
    ZV_CHECK(Append(copy->p_loops, loop));
  }

  copy->p_faces.reserve(p_faces.size() + 1);
  if (copy->p_faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < p_faces.size(); ++i) {
    ZvGexaSolidFace* face = nullptr;
    ZV_CHECK(CopyFace(*p_faces[i], face));
    ZV_CHECK(Append(copy->p_faces, face));
  }
  out = copy.release();
  return ZV_OK;
}

namespace {

// True when the matrix mirrors (its linear part has a negative determinant).
bool Mirrors(const rmatrix* matrix) {
  point x = ZvMakeVector(1, 0, 0), y = ZvMakeVector(0, 1, 0), z = ZvMakeVector(0, 0, 1);
  TransformVector(matrix, x);
  TransformVector(matrix, y);
  TransformVector(matrix, z);
  const double triple = (x.y * y.z - x.z * y.y) * z.x + (x.z * y.x - x.x * y.z) * z.y +
                        (x.x * y.y - x.y * y.x) * z.z;
  return triple < 0;
}

// How far the matrix stretches lengths: the longest image of a unit axis (the scale of a placement
// that turns, mirrors and scales alike).
double Stretch(const rmatrix* matrix) {
  double most = 0.0;
  for (point a : {ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0), ZvMakeVector(0, 0, 1)}) {
    double length = 0.0;
    TransformVector(matrix, a, length);
    most = std::fmax(most, length);
  }
  return most;
}

// True when the surface under the wrappers is a sphere or a torus: those keep a right-handed
// frame through a mirror, so their normal ends up against the mirrored one, where every other
// surface's parameters (and so its normal) follow the mirror.
bool MirrorTurnsNormal(ZvGexaSurface* surface) {
  while (surface != nullptr) {
    const ZvGexaSurfaceMinorType type = surface->GetMinorType();
    if (type == kZvGexaSurfaceSphere || type == kZvGexaSurfaceTorus) return true;
    ZvGexaWrapperSurface* wrapper = dynamic_cast<ZvGexaWrapperSurface*>(surface);
    surface = wrapper != nullptr ? wrapper->GetBaseSurface() : nullptr;
  }
  return false;
}

}  // namespace

ZvResultCode ZvGexaSolidComponentsInternal::Transform(const rmatrix* matrix) {
  for (uint32_t i = 0; i < p_vertices.size(); ++i) {
    point moved = p_vertices[i];
    A_trapoi(&p_vertices[i], matrix, &moved);
    p_vertices[i] = moved;
  }
  for (uint32_t i = 0; i < p_edges.size(); ++i) ZV_CHECK(p_edges[i].p_curve->Transform(matrix));
  // The tolerances are lengths of the body's own space: a placement that scales the body scales
  // the gaps its tolerant vertices, edges and faces bridge, and so the tolerances with them.
  const double stretch = Stretch(matrix);
  if (std::isfinite(stretch) && stretch > 0.0 && stretch != 1.0) {
    for (ZvStdPair<uint32_t, double>& t : p_vertex_tolerances) t.second *= stretch;
    for (uint32_t i = 0; i < p_edges.size(); ++i) p_edges[i].p_tolerance *= stretch;
    for (uint32_t i = 0; i < p_faces.size(); ++i) p_faces[i]->p_tolerance *= stretch;
  }
  const bool mirrors = Mirrors(matrix);
  for (uint32_t i = 0; i < p_faces.size(); ++i) {
    ZvGexaSolidFace* face = p_faces[i];
    ZV_CHECK(face->p_surface->Transform(matrix));
    if (!mirrors || !MirrorTurnsNormal(face->p_surface)) continue;
    // The face's surface turned back, so that every face of the body has its normal where
    // the mirror puts it.
    ZvStdAutoPtr<ZvGexaSurface> held(face->p_surface);
    face->p_surface = nullptr;
    const ZvResultCode rc = ZvGexaInvertedSurface::InvertSurface(held);
    face->p_surface = held.release();
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// ---- Exploding -------------------------------------------------------------------------------

namespace {

typedef ZvStdMap<uint32_t, uint32_t> ZvIndexMap;

// Records `value` for `key`; 1002 when the map cannot grow.
ZvResultCode Enter(ZvIndexMap& map, uint32_t key, uint32_t value) {
  map[key] = value;
  if (map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// The index that face `face` uses instead of `index`: the first face to use an edge or vertex
// keeps it; a later face gets a clone, once per face.
template <class Clone>
ZvResultCode SeparateForFace(uint32_t face, ZvIndexMap& owners, ZvIndexMap& remap,
                             uint32_t& index, Clone clone) {
  const ZvStdPair<uint32_t, uint32_t>* mapped = remap.find(index);
  if (mapped != remap.end()) {
    index = mapped->second;
    return ZV_OK;
  }
  const ZvStdPair<uint32_t, uint32_t>* owner = owners.find(index);
  if (owner == owners.end()) {
    ZV_CHECK(Enter(owners, index, face));
    ZV_CHECK(Enter(remap, index, index));
    return ZV_OK;
  }
  ZV_CHECK(zv_assert2(owner->second != face, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  uint32_t cloned = 0;
  ZV_CHECK(clone(index, cloned));
  ZV_CHECK(Enter(remap, index, cloned));
  index = cloned;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSolidComponentsInternal::SeparateEdgeForFace(uint32_t face,
                                                                ZvIndexMap& owners,
                                                                ZvIndexMap& remap,
                                                                uint32_t& edge) {
  return SeparateForFace(face, owners, remap, edge,
                         [this](uint32_t e, uint32_t& out) { return CloneEdge(e, out); });
}

ZvResultCode ZvGexaSolidComponentsInternal::SeparateVertexForFace(uint32_t face,
                                                                  ZvIndexMap& owners,
                                                                  ZvIndexMap& remap,
                                                                  uint32_t& vertex) {
  return SeparateForFace(face, owners, remap, vertex,
                         [this](uint32_t v, uint32_t& out) { return CloneVertex(v, out); });
}

ZvResultCode ZvGexaSolidComponentsInternal::ExplodeFaces() {
  ZvIndexMap edgeOwners;
  for (uint32_t f = 0; f < p_faces.size(); ++f) {
    ZvIndexMap remap;
    const ZvStdVector<uint32_t>& loops = p_faces[f]->p_loop_indices;
    for (uint32_t l = 0; l < loops.size(); ++l) {
      ZvGexaSolidLoop* loop = p_loops[loops[l]];
      for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
        ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
        if (!use->p_is_edge) continue;
        ZV_CHECK(SeparateEdgeForFace(f, edgeOwners, remap, use->p_index));
      }
    }
  }
  ZvIndexMap vertexOwners;
  for (uint32_t f = 0; f < p_faces.size(); ++f) {
    ZvIndexMap remap;
    const ZvStdVector<uint32_t>& loops = p_faces[f]->p_loop_indices;
    for (uint32_t l = 0; l < loops.size(); ++l) {
      ZvGexaSolidLoop* loop = p_loops[loops[l]];
      for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
        ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
        if (!use->p_is_edge) {
          ZV_CHECK(SeparateVertexForFace(f, vertexOwners, remap, use->p_index));
          continue;
        }
        // Working on copies: a clone may move the edge array.
        uint32_t start = p_edges[use->p_index].p_start_vertex;
        ZV_CHECK(SeparateVertexForFace(f, vertexOwners, remap, start));
        p_edges[use->p_index].p_start_vertex = start;
        uint32_t end = p_edges[use->p_index].p_end_vertex;
        ZV_CHECK(SeparateVertexForFace(f, vertexOwners, remap, end));
        p_edges[use->p_index].p_end_vertex = end;
      }
    }
  }
  return ZV_OK;
}
