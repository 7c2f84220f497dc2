// An untrimmed Gexa surface as a one-face kernel B-rep: first as a trimmed surface with its
// natural boundary, else one face over the kernel surface's natural domain.
#include "qk/QkBrep.h"
#include "qk/QkSurface.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoConvertTrace.h"

namespace {

// The faces of the B-rep with their parameters swapped (an inverted wrapper taken off).
ZvResultCode SwapFaces(QkBrep* brep) {
  QkTA<QkFace*> faces;
  ZV_RGO_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) ZV_RGO_CHECK(faces[i]->SwapUV());
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaSurface* surface, QkBrep*& brep) {
  brep = nullptr;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(Tolerance3D != 0.0));
  const ZvGexaSurfaceMinorType base = GetBaseType(surface);
  if (surface->GetMinorType() == kZvGexaSurfaceBlend) {
    // One face per blend patch.
    ZV_RGO_CHECK(ConvertSurface(static_cast<const ZvGexaBlendSurface*>(surface), brep));
    return ZV_OK;
  }
  if (base == kZvGexaSurfaceNSided) {
    const ZvGexaSurface* inHand = surface;
    bool inverted = false;
    if (inHand->GetMinorType() == kZvGexaSurfaceInverted) {
      inverted = true;
      inHand = static_cast<const ZvGexaInvertedSurface*>(inHand)->GetBaseSurface();
    }
    ZV_RGO_CHECK(ZV_RGO_ASSERT2(inHand != nullptr &&
                                inHand->GetMinorType() == kZvGexaSurfaceNSided));
    QkBrep* made = nullptr;
    ZV_RGO_CHECK(ConvertSurface(static_cast<const ZvGexaNSidedSurface*>(inHand), made));
    ZvResultCode rc = inverted ? SwapFaces(made) : ZV_OK;
    if (rc == ZV_OK) rc = ConvertAttributes(surface, made);
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
    brep = made;
    return ZV_OK;
  }

  // The surface with its natural boundary, as a trimmed surface.
  ZvResultCode rc = ZV_OK;
  QkBrep* made = nullptr;
  {
    ZvGexaStack work;
    ZvStdAutoPtr<ZvGexaSurface> nurbs;
    const ZvGexaSurface* wrapped = surface;
    if (base != kZvGexaSurfaceOffset && base != kZvGexaSurfaceBlend) {
      struct surface* record = nullptr;
      rc = surface->MakeNurbs(work(), Tolerance3D, record);
      if (rc == ZV_OK) {
        nurbs.reset(new ZvGexaSURFACE(record, work()));
        if (nurbs.get() == nullptr) rc = ZV_OUT_OF_MEMORY;
        wrapped = nurbs.get();
      }
    }
    if (rc == ZV_OK) {
      // The temporary borrows the surface: it neither owns nor changes it.
      ZvGexaTrimmedSurface natural(const_cast<ZvGexaSurface*>(wrapped), false);
      rc = natural.NaturalOuterTrimLoop();
      if (rc == ZV_OK) rc = ConvertTrimmedSurface(&natural, made);
    }
  }
  if (rc != ZV_OK) {
    // One face over the natural domain.
    made = nullptr;
    QkSurface* kernelSurface = nullptr;
    ZV_RGO_CHECK(ConvertSurface(surface, true, kernelSurface));
    made = new (Context) QkBrep;
    if (made == nullptr) {
      delete kernelSurface;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    made->SetTolerance(Tolerance3D);
    QkContinuityType inU = QkContinuityType(0), inV = QkContinuityType(0);
    QkTA<QkContinuityType> perKnot;
    rc = kernelSurface->CalculateContinuities(QK_U_PARAM, inU, perKnot);
    if (rc == ZV_OK) rc = kernelSurface->CalculateContinuities(QK_V_PARAM, inV, perKnot);
    if (rc == ZV_OK && (inU == 1 || inV == 1)) rc = ZV_FAIL;
    if (rc != ZV_OK) {
      delete kernelSurface;
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
    QkFace* face = nullptr;
    // The B-rep takes the surface whatever the answer.
    rc = made->CreateFaceFromSurface(kernelSurface, kernelSurface->GetNaturalUVDomain(), face);
    if (rc == ZV_FAIL) rc = 2202;
    if (rc == ZV_OK && (inU == 2 || inV == 2)) {
      QkTA<QkFace*> faces;
      rc = made->SubdivideFaceAtDiscontinuities(face, faces, 2, nullptr, nullptr);
    }
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  rc = ConvertAttributes(surface, made);
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  brep = made;
  return ZV_OK;
}
