// The store's records, its body and handle, and the members that append vertices, edges, loops
// and faces.
#include <cmath>

#include "ZvGexaSolidComponents.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaTorus.h"
#include "ZvStdAutoPtr.h"

// ---- Records ---------------------------------------------------------------------------------

void* ZvGexaHeapRecord::operator new(size_t size) noexcept {
  // ZvAllocate takes a 32-bit size, so larger requests yield null. Because this new is noexcept, a
  // failed allocation returns null instead of throwing, which is why callers check the pointer.
  if (size > 0xFFFFFFFFu) return nullptr;
  return ZvAllocate(1, static_cast<uint32_t>(size));
}

void ZvGexaHeapRecord::operator delete(void* p) noexcept { ZvFree(p); }

ZvGexaSolidEdgeUse::~ZvGexaSolidEdgeUse() {
  // A use owns its uv curves; a list in error is left alone rather than walked.
  if (p_uv_curves.InError()) return;
  p_uv_curves.IsOkay();
  for (uint32_t i = 0; i < p_uv_curves.size(); ++i) delete p_uv_curves[i];
}

ZvGexaSolidLoop::~ZvGexaSolidLoop() {
  if (p_edge_uses.InError()) return;
  p_edge_uses.IsOkay();
  for (uint32_t i = 0; i < p_edge_uses.size(); ++i) delete p_edge_uses[i];
}

bool ZvGexaSolidLoop::IsVertexLoop() const {
  // A vertex loop has exactly one use, and that use names a vertex instead of an edge.
  return p_edge_uses.size() == 1 && !p_edge_uses[0]->p_is_edge;
}

ZvGexaSolidFace::~ZvGexaSolidFace() {
  // A face owns its surface and its attribute chain.
  delete p_surface;
  delete p_attribute;
  p_attribute = nullptr;
}

// ---- Body ------------------------------------------------------------------------------------

ZvGexaSolidComponentsInternal::~ZvGexaSolidComponentsInternal() {
  // The body owns each edge's curve, every loop and every face. Edges are held by value, so only
  // their curves are deleted. Lists in error are skipped.
  p_edges.IsOkay();
  p_loops.IsOkay();
  p_faces.IsOkay();
  if (!p_edges.InError())
    for (uint32_t i = 0; i < p_edges.size(); ++i) delete p_edges[i].p_curve;
  if (!p_loops.InError())
    for (uint32_t i = 0; i < p_loops.size(); ++i) delete p_loops[i];
  if (!p_faces.InError())
    for (uint32_t i = 0; i < p_faces.size(); ++i) delete p_faces[i];
  DestroyVertexTree();
}

void ZvGexaSolidComponentsInternal::DestroyVertexTree() {
  // The tree was placement-constructed in ZvAllocate memory, so it is destroyed by an explicit
  // destructor call and ZvFree. Nulling it lets a repeat call do nothing.
  if (!p_vertex_tree) return;
  p_vertex_tree->~VertexTree();
  ZvFree(p_vertex_tree);
  p_vertex_tree = nullptr;
}

void ZvGexaSolidComponentsInternal::RemoveReference() {
  // The count only drops here; deleting the body at zero is left to the handle's UnhookCurrent.
  ZV_ASSERT(p_reference_count > 0);
  --p_reference_count;
}

// ---- Handle ----------------------------------------------------------------------------------

ZvGexaSolidComponents::ZvGexaSolidComponents() : p_internal(new ZvGexaSolidComponentsInternal) {
  if (p_internal) p_internal->AddReference();
}

ZvGexaSolidComponents::ZvGexaSolidComponents(const ZvGexaSolidComponents& other)
    : p_internal(other.p_internal) {
  // A copied handle shares the body and adds one reference, so stores copied by value share their
  // records.
  if (p_internal) p_internal->AddReference();
}

ZvGexaSolidComponents::~ZvGexaSolidComponents() { UnhookCurrent(); }

void ZvGexaSolidComponents::UnhookCurrent() {
  if (!p_internal) return;
  p_internal->RemoveReference();
  // The last handle to let go deletes the body; the handle is left empty either way.
  if (p_internal->NoRemainingReferences()) delete p_internal;
  p_internal = nullptr;
}

void ZvGexaSolidComponents::Reset(const ZvGexaSolidComponents& other) {
  if (&other == this) return;
  // A reference is taken first, so that resetting to a handle on the same body never lets the
  // count touch 0.
  ZvGexaSolidComponentsInternal* body = other.p_internal;
  if (body) body->AddReference();
  UnhookCurrent();
  p_internal = body;
}

ZvResultCode ZvGexaSolidComponents::MakeOwnCopy() {
  // This always copies, even when this handle holds the body's only reference. The copy is made
  // before unhooking, so on failure the handle keeps its old body; the new body starts with one
  // reference.
  if (!p_internal) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaSolidComponentsInternal* copy = nullptr;
  ZV_CHECK(p_internal->MakeCopy(copy));
  UnhookCurrent();
  p_internal = copy;
  p_internal->AddReference();
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponents::AddLoopEdge(uint32_t loop, bool isEdge, uint32_t index,
                                                bool forward) {
  ZvStdVector<ZvGexaCurve*> none;
  // With an empty list and takeCurves false, the use gets no uv curves and nothing changes hands.
  return p_internal->AddLoopEdge(loop, isEdge, index, forward, none, false);
}

// ---- Vertices and edges ----------------------------------------------------------------------

ZvResultCode ZvGexaSolidComponentsInternal::AddVertex(const point& p, uint32_t& index) {
  // The index is the size before the append, so with three vertices the new one is 3. It is
  // written even if the append fails.
  index = p_vertices.size();
  ZV_CHECK(ZvAppendKeeping(p_vertices, p));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponents::SetVertexTolerance(uint32_t i, double tolerance) {
  if (i >= GetNumberVertices()) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdMap<uint32_t, double>& tolerances = p_internal->p_vertex_tolerances;
  // Zero, negative, NaN and infinite tolerances all count as exact, since NaN > 0 is false. An
  // exact tolerance on a vertex with no entry stores nothing; on one with an entry it writes 0
  // rather than erasing. So -1 on a fresh vertex does nothing, while 0.5 stores 0.5.
  const bool exact = !(tolerance > 0.0) || !std::isfinite(tolerance);
  if (exact && tolerances.find(i) == tolerances.end()) return ZV_OK;
  tolerances[i] = exact ? 0.0 : tolerance;
  if (tolerances.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::FindOrAddVertex(const point& p, double tolerance,
                                                            uint32_t& index) {
  // The tree is built on first use. A tree without a header is treated as out of memory and
  // removed, so a later call tries again.
  if (!p_vertex_tree) {
    void* memory = ZvAllocate(1, static_cast<uint32_t>(sizeof(VertexTree)));
    if (!memory) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    p_vertex_tree = ::new (memory) VertexTree;
    if (!p_vertex_tree->GetHeader()) {
      DestroyVertexTree();
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // Keys are distances from vertex 0. An empty tree is not searched; that includes a tree whose
  // first vertex never made it into the array, which has nothing to measure from.
  double key = p_vertices.size() != 0 ? Distance(p, p_vertices[0]) : 0.0;
  if (p_vertex_tree->size() != 0) {
    // The window is enough by the triangle inequality: a vertex closer than the tolerance has a
    // key that differs by less than the tolerance. For example, vertex 1 has key 3, p is 3.05 from
    // vertex 0 and 0.05 from vertex 1, and the tolerance is 0.1. The window is then 2.95 to 3.15,
    // and vertex 1 is returned.
    VertexTree::iterator hi = p_vertex_tree->UpperBound(key + tolerance);
    for (VertexTree::iterator it = p_vertex_tree->LowerBound(key - tolerance); it != hi; ++it) {
      // The test is strictly less, so a tolerance of 0 never matches. The first hit in key order
      // wins, not the nearest.
      if (Distance(p, p_vertices[it->second]) < tolerance) {
        index = it->second;
        return ZV_OK;
      }
    }
  }
  // Only vertices added here enter the tree; those made by AddVertex or CloneVertex are never
  // matched.
  ZV_CHECK(AddVertex(p, index));
  ZV_CHECK(p_vertex_tree->InsertEqual(ZvStdPair<double, uint32_t>(key, index)));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddEdge(uint32_t start, ZvGexaCurve* curve,
                                                    bool take, uint32_t end, double tolerance,
                                                    uint32_t& index) {
  ZvGexaSolidEdge edge;
  // With take, the store adopts the caller's curve. Otherwise it keeps its own copy, and a failed
  // copy leaves the caller's curve with the caller.
  if (take) {
    edge.p_curve = curve;
  } else {
    ZV_CHECK(ZvCopyCurve(curve, edge.p_curve));
  }
  edge.p_start_vertex = start;
  edge.p_end_vertex = end;
  edge.p_tolerance = tolerance;
  index = p_edges.size();
  if (ZvAppendKeeping(p_edges, edge) != ZV_OK) {
    // The curve was the store's from the call on; with nowhere to keep it, it goes.
    delete edge.p_curve;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddStraightEdge(uint32_t start, uint32_t end,
                                                            double tolerance, uint32_t& index) {
  ZV_ASSERT(end < p_vertices.size() && start < p_vertices.size());
  ZvGexaStraight* straight = new ZvGexaStraight(p_vertices[start], p_vertices[end]);
  if (!straight) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(AddEdge(start, straight, true, end, tolerance, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::FindOrAddStraightEdge(uint32_t start, uint32_t end,
                                                                  double tolerance,
                                                                  uint32_t& index,
                                                                  bool& forward) {
  ZvEdgeVertices key(start, end);
  // A found edge may run end to start, and is then reported with forward false. Its tolerance
  // stays as first given.
  const ZvStdPair<ZvEdgeVertices, uint32_t>* found = p_straight_edge_map.find(key);
  if (found == p_straight_edge_map.end()) {
    ZV_CHECK(AddStraightEdge(start, end, tolerance, index));
    forward = true;
    p_straight_edge_map[key] = index;
    if (p_straight_edge_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }
  index = found->second;
  const ZvGexaSolidEdge& edge = p_edges[index];
  if (edge.p_start_vertex == start && edge.p_end_vertex == end) {
    forward = true;
  } else if (edge.p_start_vertex == end && edge.p_end_vertex == start) {
    forward = false;
  } else {
    ZV_FAILURE("p_straight_edge_map is confused");
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::CloneVertex(uint32_t vertex, uint32_t& index) {
  ZV_ASSERT(vertex < p_vertices.size());
  // A local copy: the append may move the array.
  point position = p_vertices[vertex];
  ZV_CHECK(AddVertex(position, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::CloneEdge(uint32_t edge, uint32_t& index) {
  ZV_ASSERT(edge < p_edges.size());
  // The record is copied aside because the append may move the array. AddEdge then copies its
  // curve, so each edge owns its own curve.
  ZvGexaSolidEdge source = p_edges[edge];
  ZV_CHECK(AddEdge(source.p_start_vertex, source.p_curve, false, source.p_end_vertex,
                   source.p_tolerance, index));
  return ZV_OK;
}

// ---- Loops and faces -------------------------------------------------------------------------

ZvResultCode ZvGexaSolidComponentsInternal::AddLoop(uint32_t& index) {
  ZvGexaSolidLoop* loop = new ZvGexaSolidLoop;
  if (!loop) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  index = p_loops.size();
  // The index follows the same rule as for vertices; if the append fails, the new loop is deleted.
  if (ZvAppendKeeping(p_loops, loop) != ZV_OK) {
    delete loop;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddLoopEdge(uint32_t loop, bool isEdge,
                                                        uint32_t index, bool forward,
                                                        const ZvStdVector<ZvGexaCurve*>& curves,
                                                        bool takeCurves) {
  // Handed-over curves are the store's from the call on: whatever fails, they are not left
  // with the caller, who cannot tell how far the call came.
  uint32_t count = curves.size();
  ZvGexaSolidEdgeUse* use = new ZvGexaSolidEdgeUse;
  if (use) use->p_uv_curves.reserve(count + 1);
  if (!use || use->p_uv_curves.IsOkay() != ZV_OK) {
    delete use;
    if (takeCurves)
      for (uint32_t i = 0; i < count; ++i) delete curves[i];
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvStdAutoPtr<ZvGexaSolidEdgeUse> guard(use);
  use->p_is_edge = isEdge;
  use->p_index = index;
  use->p_forward = forward;
  // Slots are filled one by one, so that the use's destructor sees only curves it owns.
  for (uint32_t i = 0; i < count; ++i) {
    ZvGexaCurve* curve = curves[i];
    // A failed copy returns through the guard, which deletes the use together with the copies
    // already filled in.
    if (!takeCurves) ZV_CHECK(ZvCopyCurve(curves[i], curve));
    use->p_uv_curves.push_back(curve);
    use->p_uv_curves.IsOkay();  // reserved above: cannot fail
  }
  // The loop is checked only after the curves are gathered, so a bad index still frees, through
  // the guard, the use and any curves it took.
  if (loop >= p_loops.size()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaSolidLoop* target = p_loops[loop];
  ZV_CHECK(ZvAppendKeeping(target->p_edge_uses, use));
  guard.release();
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddInnerLoopToFace(uint32_t face, uint32_t loop) {
  ZV_ASSERT(face < p_faces.size());
  ZvStdVector<uint32_t>& loops = p_faces[face]->p_loop_indices;
  // Appended after the existing loops, so the first loop keeps the place that
  // p_first_loop_is_outer refers to.
  ZV_CHECK(ZvAppendKeeping(loops, loop));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddFace(ZvGexaSurface* surface, bool take,
                                                    bool firstLoopIsOuter,
                                                    const ZvStdVector<uint32_t>& loops,
                                                    ZvGexaAttribute* attribute, double tolerance,
                                                    uint32_t& index) {
  // A surface handed over and the attribute chain are the store's from the call on: a face
  // that cannot be made or stored takes them with it.
  ZvGexaSolidFace* face = new ZvGexaSolidFace;
  if (!face) {
    if (take) delete surface;
    delete attribute;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvStdAutoPtr<ZvGexaSolidFace> guard(face);
  // The attribute is set before the surface copy, so if that copy fails the guarded face deletes
  // it. A surface that was not taken then stays with the caller.
  face->p_attribute = attribute;
  if (take) {
    face->p_surface = surface;
  } else {
    ZV_CHECK(ZvCopySurface(surface, face->p_surface));
  }
  face->p_first_loop_is_outer = firstLoopIsOuter;
  face->p_loop_indices = loops;
  if (face->p_loop_indices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  face->p_tolerance = tolerance;

  ZvGexaSurface* stored = face->p_surface;
  bool infinite = stored->IsInfinite();
  bool degenerateTorus = false;
  if (GetBaseType(stored) == kZvGexaSurfaceTorus) {
    degenerateTorus = static_cast<const ZvGexaTorus*>(GetBaseSurface(stored))->IsDegenerate();
  }
  index = p_faces.size();
  ZV_CHECK(ZvAppendKeeping(p_faces, face));
  guard.release();
  // Both fixes take the face's index, so they run only after the face is stored. If one fails, the
  // face remains in the store.
  if (infinite) ZV_CHECK(BindInfiniteFace(index));
  if (degenerateTorus) ZV_CHECK(FixDegenerateTorus(index));
  return ZV_OK;
}
