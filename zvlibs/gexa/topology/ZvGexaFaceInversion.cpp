// Turning faces of the components store over: flipping a face in place, and adding the other
// side of a face as a face of its own.
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

ZvResultCode ZvGexaSolidComponentsInternal::FlipFace(uint32_t faceIndex) {
  ZV_ASSERT(faceIndex < p_faces.size());
  ZvGexaSolidFace* face = p_faces[faceIndex];
  ZvGexaSurface* inverted = nullptr;
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(face->p_surface, inverted));
  delete face->p_surface;
  face->p_surface = inverted;
  // A loop listed twice turns twice, as it is listed.
  for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
    ZvStdVector<ZvGexaSolidEdgeUse*>& uses = p_loops[face->p_loop_indices[l]]->p_edge_uses;
    uint32_t count = uses.size();
    for (uint32_t i = 0; i < count / 2; ++i) {
      ZvGexaSolidEdgeUse* held = uses[i];
      uses[i] = uses[count - 1 - i];
      uses[count - 1 - i] = held;
    }
    for (uint32_t i = 0; i < count; ++i) uses[i]->p_forward = !uses[i]->p_forward;
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::AddInvertedSurfaceFace(uint32_t faceIndex,
                                                                   uint32_t& index) {
  ZV_ASSERT(faceIndex < p_faces.size());
  const ZvGexaSolidFace* face = p_faces[faceIndex];
  ZvStdAutoPtr<ZvGexaInvertedSurface> inverted(new ZvGexaInvertedSurface);
  if (!inverted.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(inverted->SetBaseSurface(face->p_surface));
  ZvGexaAttribute* attributes = nullptr;
  if (face->p_attribute) {
    ZvResultCode rc = face->p_attribute->MakeCopyChain(attributes);
    if (rc != ZV_OK) {
      delete attributes;
      ZV_FAIL_WITH(rc);
    }
  }
  // AddFace takes the surface and the chain whatever it answers. It copies the loop list
  // before the face array can move, and faces live apart from the array.
  ZV_CHECK(AddFace(inverted.release(), true, face->p_first_loop_is_outer, face->p_loop_indices,
                   attributes, face->p_tolerance, index));
  return ZV_OK;
}
