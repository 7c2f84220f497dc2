// The abstract solid and the shell over a components store.
#include "ZvGexaShell.h"

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaTopology.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

// ---- Abstract solid --------------------------------------------------------------------------

ZvGexaAbstractSolid::~ZvGexaAbstractSolid() {}

ZvResultCode ZvGexaAbstractSolid::GetMinMaxBox(minmaxbox& box) const {
  ZvStdVector<const ZvGexaShell*> shells;
  ZV_CHECK(GetShells(shells));
  ZV_CHECK(ZvContainerBox(
      shells.size(), [&shells](uint32_t k, minmaxbox& b) { return shells[k]->GetMinMaxBox(b); },
      box));
  return ZV_OK;
}

void ZvGexaAbstractSolid::ResetComponents(const ZvGexaSolidComponents& store) {
  p_components.Reset(store);
}

// ---- Shell -----------------------------------------------------------------------------------

ZvResultCode CalculateSingleShellStatus(const ZvGexaSolidComponents& store,
                                        const ZvGexaOrientedFaces& faces, bool& manifold,
                                        bool& closed) {
  ZvStdVector<ZvStdPair<bool, bool>> status;
  ZV_CHECK(CalculateManifoldStatus(store, faces, status));
  if (status.size() != 1) ZV_FAIL_WITH(kZvShellNotConnected);
  manifold = status[0].first;
  closed = status[0].second;
  return ZV_OK;
}

ZvResultCode GetFacesMinMaxBox(const ZvGexaSolidComponents& store,
                               const ZvStdVector<unsigned>& faces, minmaxbox& box) {
  ZV_CHECK(ZvContainerBox(
      faces.size(),
      [&store, &faces](uint32_t k, minmaxbox& b) {
        return store.GetFace(faces[k])->p_surface->GetMinMaxBox(b);
      },
      box));
  return ZV_OK;
}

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
  ZV_CHECK(ZvAppendKeeping(p_face_list, ZvStdPair<unsigned, bool>(face, sense)));
  bool manifold = false, closed = false;
  ZV_CHECK(CalculateSingleShellStatus(p_components, p_face_list, manifold, closed));
  p_is_manifold = manifold;
  p_is_closed = closed;
  return ZV_OK;
}

ZvResultCode ZvGexaShell::MakeCopy(ZvGexaShell*& copy) const {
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
  for (uint32_t i = 0; i < p_face_list.size(); ++i) faces.push_back(p_face_list[i].first);
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(GetFacesMinMaxBox(p_components, faces, box));
  return ZV_OK;
}

ZvResultCode ZvGexaShell::Transform(const rmatrix* matrix) {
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
  if (!p_armed || p_vector->InError()) return;
  p_vector->IsOkay();
  for (uint32_t i = 0; i < p_vector->size(); ++i) delete (*p_vector)[i].first;
}
