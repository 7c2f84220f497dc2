// The abstract solid and the shell over a components store.
#include "ZvGexaShell.h"

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaTopology.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"

// ---- Abstract solid --------------------------------------------------------------------------

ZvGexaAbstractSolid::~ZvGexaAbstractSolid() {}

// Shells come from the virtual GetShells, so each solid type decides which shells count. The
// lambda gives ZvContainerBox each shell's own box by position; for a shell, that box comes from
// ZvGexaShell::GetMinMaxBox over its faces.
ZvResultCode ZvGexaAbstractSolid::GetMinMaxBox(minmaxbox& box) const {
  ZvStdVector<const ZvGexaShell*> shells;
  ZV_CHECK(GetShells(shells));
  ZV_CHECK(ZvContainerBox(
      shells.size(), [&shells](uint32_t k, minmaxbox& b) { return shells[k]->GetMinMaxBox(b); },
      box));
  return ZV_OK;
}

// Reset takes a reference on the new body before dropping the old one, so the previous store is
// deleted only when this was its last view.
void ZvGexaAbstractSolid::ResetComponents(const ZvGexaSolidComponents& store) {
  p_components.Reset(store);
}

// ---- Shell -----------------------------------------------------------------------------------

namespace {

// Union-find root with path halving: each step points the entry at its grandparent. With parent
// {0,0,1,2}, FindSet(3) sets parent[3] to 1, then parent[1] to 0, and returns 0.
uint32_t FindSet(ZvStdVector<uint32_t>& parent, uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Whether the faces of the list hang together through the vertices of their loops (the ends of
// their edges and their vertex uses): a face without any vertex stands apart.
ZvResultCode FacesJoinAtVertices(const ZvGexaSolidComponents& store,
                                 const ZvGexaOrientedFaces& faces, bool& joined) {
  // Cleared first, so every return before the final check reports the list as not joined.
  joined = false;
  const uint32_t n = faces.size();
  ZvStdVector<uint32_t> parent;
  parent.resize(n);
  if (parent.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < n; ++i) parent[i] = i;
  // Each vertex's first face in the list.
  ZvStdMap<uint32_t, uint32_t> firstFace;
  // The first face to touch a vertex is recorded. Any later face touching that vertex is merged
  // into the recorded face's set, so two faces sharing a vertex end up in one set. Sets are over
  // list positions, not face indices.
  auto meet = [&](uint32_t vertex, uint32_t face) -> ZvResultCode {
    const ZvStdPair<uint32_t, uint32_t>* seen = firstFace.find(vertex);
    if (seen == firstFace.end()) {
      firstFace[vertex] = face;
      if (firstFace.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      return ZV_OK;
    }
    parent[FindSet(parent, face)] = FindSet(parent, seen->second);
    return ZV_OK;
  };
  for (uint32_t i = 0; i < n; ++i) {
    // Indices are checked against the store before use, and a bad one fails the whole call.
    if (faces[i].first >= store.GetNumberFaces()) ZV_FAIL_WITH(ZV_FAIL);
    const ZvStdVector<uint32_t>& loops = store.GetFace(faces[i].first)->p_loop_indices;
    for (uint32_t l = 0; l < loops.size(); ++l) {
      if (loops[l] >= store.GetNumberLoops()) ZV_FAIL_WITH(ZV_FAIL);
      const ZvStdVector<ZvGexaSolidEdgeUse*>& uses = store.GetLoop(loops[l])->p_edge_uses;
      for (uint32_t u = 0; u < uses.size(); ++u) {
        // A use that is not an edge names a vertex directly, as in a vertex loop; here its index
        // serves only as a map key.
        if (!uses[u]->p_is_edge) {
          ZV_CHECK(meet(uses[u]->p_index, i));
          continue;
        }
        if (uses[u]->p_index >= store.GetNumberEdges()) ZV_FAIL_WITH(ZV_FAIL);
        const ZvGexaSolidEdge& edge = store.GetEdge(uses[u]->p_index);
        ZV_CHECK(meet(edge.p_start_vertex, i));
        ZV_CHECK(meet(edge.p_end_vertex, i));
      }
    }
  }
  // Every face is compared with face 0's root. If faces 0 and 1 share a vertex and face 2 touches
  // none, the roots are 0, 0 and 2, so the call returns unjoined. An empty list counts as joined.
  for (uint32_t i = 1; i < n; ++i)
    if (FindSet(parent, i) != FindSet(parent, 0)) return ZV_OK;
  joined = true;
  return ZV_OK;
}

}  // namespace

ZvResultCode CalculateSingleShellStatus(const ZvGexaSolidComponents& store,
                                        const ZvGexaOrientedFaces& faces, bool& manifold,
                                        bool& closed) {
  ZvStdVector<ZvStdPair<bool, bool>> status;
  ZV_CHECK(CalculateManifoldStatus(store, faces, status));
  if (status.size() == 1) {
    manifold = status[0].first;
    closed = status[0].second;
    return ZV_OK;
  }
  // Parts that meet only at vertices (two cubes touching at a corner) make one shell, which is
  // not manifold there; it is closed when every part is.
  bool joined = false;
  ZV_CHECK(FacesJoinAtVertices(store, faces, joined));
  if (!joined) ZV_FAIL_WITH(kZvShellNotConnected);
  // Parts that only meet at vertices are never manifold, whatever their own flags say.
  manifold = false;
  closed = true;
  // The result is closed only when each part's second flag is true; one open part makes the whole
  // shell open.
  for (uint32_t i = 0; i < status.size(); ++i)
    if (!status[i].second) closed = false;
  return ZV_OK;
}

ZvResultCode GetFacesMinMaxBox(const ZvGexaSolidComponents& store,
                               const ZvStdVector<unsigned>& faces, minmaxbox& box) {
  // Each face's box is its surface's box, so loops and edges play no part in the result.
  ZV_CHECK(ZvContainerBox(
      faces.size(),
      [&store, &faces](uint32_t k, minmaxbox& b) {
        return store.GetFace(faces[k])->p_surface->GetMinMaxBox(b);
      },
      box));
  return ZV_OK;
}

// Flags are computed before anything is stored, so a failing status check leaves both the list and
// the flags untouched.
ZvResultCode ZvGexaShell::SetFaces(const ZvGexaOrientedFaces& faces) {
  bool manifold = false, closed = false;
  ZV_CHECK(CalculateSingleShellStatus(p_components, faces, manifold, closed));
  ZV_CHECK(SetFaces(faces, manifold, closed));
  return ZV_OK;
}

ZvResultCode ZvGexaShell::SetFaces(const ZvGexaOrientedFaces& faces, bool manifold,
                                   bool closed) {
  // Copied aside first: a failed copy leaves the shell as it was.
  ZvGexaOrientedFaces copy(faces);
  if (copy.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  p_face_list.swap(copy);
  p_is_manifold = manifold;
  p_is_closed = closed;
  return ZV_OK;
}

ZvResultCode ZvGexaShell::AddFace(unsigned face, bool sense) {
  // The face is appended first because the status must see it. If the status check fails, the old
  // flags remain beside the longer list.
  ZV_CHECK(ZvAppendKeeping(p_face_list, ZvStdPair<unsigned, bool>(face, sense)));
  bool manifold = false, closed = false;
  ZV_CHECK(CalculateSingleShellStatus(p_components, p_face_list, manifold, closed));
  p_is_manifold = manifold;
  p_is_closed = closed;
  return ZV_OK;
}

ZvResultCode ZvGexaShell::MakeCopy(ZvGexaShell*& copy) const {
  // The new shell shares this shell's store body, and the flags are copied, not recomputed. The
  // auto pointer deletes the shell if SetFaces fails; release hands it to ZvGexaHandOverCopy.
  ZvStdAutoPtr<ZvGexaShell> made(new ZvGexaShell(p_components));
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(made->SetFaces(p_face_list, p_is_manifold, p_is_closed));
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaShell::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaShell::GetMinMaxBox(minmaxbox& box) const {
  ZvStdVector<unsigned> faces;
  // Only indices are passed on, since a face's sense does not change its box. Push_back failures
  // are checked once, after the loop.
  for (uint32_t i = 0; i < p_face_list.size(); ++i) faces.push_back(p_face_list[i].first);
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(GetFacesMinMaxBox(p_components, faces, box));
  return ZV_OK;
}

ZvResultCode ZvGexaShell::Transform(const rmatrix* matrix) {
  // The private copy comes first, so afterwards this shell is the only view on the body that the
  // matrix changes.
  ZV_CHECK(p_components.MakeOwnCopy());
  ZV_CHECK(p_components.Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaShell::GetShells(ZvStdVector<const ZvGexaShell*>& shells) const {
  shells.push_back(this);
  if (shells.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvShieldVectorShellAndFlag::~ZvShieldVectorShellAndFlag() {
  // Once released, or when the list is in error, nothing is deleted. Only the shell pointers are
  // freed; the list itself is not cleared.
  if (!p_armed || p_vector->InError()) return;
  p_vector->IsOkay();
  for (uint32_t i = 0; i < p_vector->size(); ++i) delete (*p_vector)[i].first;
}
