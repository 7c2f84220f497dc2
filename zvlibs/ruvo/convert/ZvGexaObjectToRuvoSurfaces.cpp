// Gexa surfaces into kernel surfaces. No analytic kernel surface is made: every kind becomes a
// kernel B-spline surface through its own NURBS form, offsets become kernel offset surfaces.
#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvFailureReason.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaSurfaceRealign.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvProgressTracker.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRounding.h"

namespace {

constexpr int32_t kOffsetSurfaceType = 15400;

// Finishes a surface made here: the degenerate check, then the Gexa surface's attributes. On
// failure the surface is deleted.
ZvResultCode Finish(ZvGexaObjectToRuvo& worker, const ZvGexaObject* source, QkSurface* made,
                    bool check, QkSurface*& out) {
  ZvResultCode rc = check ? ZvCheckSurfaceDerivatives(made) : ZV_OK;
  if (rc == ZV_OK && source != nullptr) rc = worker.ConvertAttributes(source, made);
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  out = made;
  return ZV_OK;
}

}  // namespace

namespace {

// A failure to choose a frame leaves the surface in its own; only a lack of memory goes on.
ZvResultCode OnlyMemoryFails(ZvResultCode rc) {
  if (rc == ZV_OUT_OF_MEMORY) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

// Whether the surface's base is one whose frame the import may choose: a sphere (its poles), a
// cylinder, cone or torus (its seam).
bool MayChooseFrame(const ZvGexaSurface* surface) {
  switch (GetBaseType(surface)) {
    case kZvGexaSurfaceSphere:
    case kZvGexaSurfaceCylinder:
    case kZvGexaSurfaceCone:
    case kZvGexaSurfaceTorus:
      return true;
    default:
      return false;
  }
}

}  // namespace

ZvResultCode ZvClearPolesAndSeamOfFace(const ZvGexaSolidComponents& store,
                                       const ZvGexaSolidFace& face, double tolerance,
                                       ZvStdAutoPtr<ZvGexaSurface>& turned) {
  turned.reset();
  if (face.p_surface == nullptr || !MayChooseFrame(face.p_surface)) return ZV_OK;
  ZvGexaSurface* copy = nullptr;
  ZvResultCode rc = face.p_surface->MakeCopy(copy);
  ZvStdAutoPtr<ZvGexaSurface> held(copy);
  if (rc == ZV_OK && copy == nullptr) rc = ZV_OUT_OF_MEMORY;
  if (rc != ZV_OK) return OnlyMemoryFails(rc);
  bool changed = false;
  rc = ClearPolesAndSeam(store, face, copy, tolerance, changed);
  if (rc != ZV_OK) return OnlyMemoryFails(rc);
  if (changed) turned.reset(held.release());
  return ZV_OK;
}

ZvResultCode ZvClearPolesAndSeamOfTrimmedSurface(const ZvGexaTrimmedSurface& trimmed,
                                                 double tolerance,
                                                 ZvStdAutoPtr<ZvGexaTrimmedSurface>& turned) {
  turned.reset();
  if (trimmed.GetSurface() == nullptr || !MayChooseFrame(trimmed.GetSurface()) ||
      trimmed.GetTrimLoops().size() == 0 || !trimmed.HasModelSpaceLoops())
    return ZV_OK;
  ZvGexaTrimmedSurface* copy = nullptr;
  ZvResultCode rc = trimmed.MakeCopy(copy);
  ZvStdAutoPtr<ZvGexaTrimmedSurface> held(copy);
  if (rc == ZV_OK && copy == nullptr) rc = ZV_OUT_OF_MEMORY;
  if (rc != ZV_OK) return OnlyMemoryFails(rc);
  bool changed = false;
  rc = ClearPolesAndSeam(*copy, copy->GetSurface(), tolerance, changed);
  if (rc != ZV_OK) return OnlyMemoryFails(rc);
  if (!changed) return ZV_OK;
  // Its parameter-space loops no longer fit it: it is trimmed by its model-space ones.
  copy->InvalidateParameterSpaceLoops();
  turned.reset(held.release());
  return ZV_OK;
}

ZvResultCode ZvCheckSurfaceDerivatives(const QkSurface* surface) {
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkContinuityType overall;
  QkTA<QkContinuityType> perKnot;
  ZV_RGO_CHECK(surface->CalculateContinuities(QK_U_PARAM, overall, perKnot));
  ZV_RGO_CHECK(surface->CalculateContinuities(QK_V_PARAM, overall, perKnot));
  QkExtent2d domain = surface->GetNaturalUVDomain();
  QkVector2d middle((domain.GetMin().x + domain.GetMax().x) * 0.5,
                    (domain.GetMin().y + domain.GetMax().y) * 0.5);
  QkVector3d p, du, dv;
  ZV_RGO_CHECK(surface->Evaluate1stDerivatives(middle, 0, 0, p, du, dv));
  // A derivative below 1e-6 is degenerate only where it also moves the point across the
  // domain by next to nothing against the surface's own extent (a millionth of the farther
  // reach of the two directions) or against its coordinates' rounding: a small surface is
  // slow in both directions (a torus's tube 5e-5 across, in degrees, runs at 9e-7 per degree).
  const QkVector2d width = domain.GetSize();
  const double reach[2] = {du.Length() * std::fabs(width.x), dv.Length() * std::fabs(width.y)};
  const double extent = std::fmax(reach[0], reach[1]);
  const double nothing = ZvAtLeastRounding(1e-6 * extent, ZvMagnitudeOf(p.x, p.y, p.z));
  const bool slow[2] = {!(du.LengthSquared() >= 1e-12), !(dv.LengthSquared() >= 1e-12)};
  if (slow[0] && !(reach[0] > nothing))
    ZV_SOURCE_FAIL_BECAUSE(ZV_RUVO_GEXA_OBJECT, ZV_FAIL,
                           "a degenerate surface: it does not move along u at its middle");
  if (slow[1] && !(reach[1] > nothing))
    ZV_SOURCE_FAIL_BECAUSE(ZV_RUVO_GEXA_OBJECT, ZV_FAIL,
                           "a degenerate surface: it does not move along v at its middle");
  return ZV_OK;
}

ZvResultCode ZvInvertKernelSurface(QkSurface* surface) {
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RGO_CHECK(surface->SwapUV());
  if (surface->IsKindOf(kOffsetSurfaceType)) {
    QkOffsetSurface* offset = static_cast<QkOffsetSurface*>(surface);
    offset->SetOffsetDistance(-offset->GetOffsetDistance());
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaSurface* surface, QkSurface*& out) {
  ZV_RGO_CHECK(ConvertSurface(surface, true, out));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaSurface* surface, QkSurface*& out,
                                                bool& parameterizationCorrect) {
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* asked = surface;
  if (surface->GetMinorType() == kZvGexaSurfaceOffset) {
    const ZvGexaSurface* base =
        static_cast<const ZvGexaOffsetSurface*>(surface)->GetBaseSurface();
    if (base != nullptr) asked = base;
  }
  parameterizationCorrect = asked->NurbsParameterizationCorrect();
  ZV_RGO_CHECK(ConvertSurface(surface, true, out));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaSurface* surface, bool keep,
                                                QkSurface*& out) {
  out = nullptr;
  if (ProgressTracker != nullptr) ZV_RGO_CHECK(ProgressTracker->Heartbeat());
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const double tolerance = Tolerance3D;
  ZvGexaStack stack;
  const ZvGexaSurfaceMinorType kind = surface->GetMinorType();

  // A ruled surface whose shape alone matters: the exact cone, or its plane.
  if (kind == kZvGexaSurfaceRuled && !keep) {
    const ZvGexaRuledSurface* ruled = static_cast<const ZvGexaRuledSurface*>(surface);
    if (ruled->IsSimpleCone()) {
      ::surface* record = nullptr;
      ZV_RGO_CHECK(ruled->MakeNurbsMode(stack(), tolerance, kZvGexaNurbsExact, record));
      if (record == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
      QkBSplineSurface* made = new (Context) QkBSplineSurface(record);
      if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_RGO_CHECK(Finish(*this, surface, made, true, out));
      return ZV_OK;
    }
    ZvStdAutoPtr<ZvGexaSurface> plane;
    ZV_RGO_CHECK(ruled->IsPlane(tolerance, plane));
    if (plane.get() != nullptr) {
      ZV_RGO_CHECK(ConvertSurface(plane.get(), false, out));
      return ZV_OK;
    }
  }

  // An offset surface over the converted base.
  if (kind == kZvGexaSurfaceOffset) {
    const ZvGexaSurface* base = static_cast<const ZvGexaOffsetSurface*>(surface)->GetBaseSurface();
    if (base == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    bool extended = false;
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    if (base->GetMinorType() == kZvGexaSurfaceExtended) {
      ZV_RGO_CHECK(base->GetParameterRange(u0, u1, v0, v1));
      base = static_cast<const ZvGexaExtendedSurface*>(base)->GetBaseSurface();
      if (base == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
      extended = true;
    }
    QkSurface* converted = nullptr;
    ZV_RGO_CHECK(ConvertSurface(base, keep, converted));
    const double distance = static_cast<const ZvGexaOffsetSurface*>(surface)->GetOffsetDistance();
    QkOffsetSurface* offset = nullptr;
    if (converted->IsKindOf(kOffsetSurfaceType)) {
      offset = static_cast<QkOffsetSurface*>(converted);
      offset->SetOffsetDistance(offset->GetOffsetDistance() + distance);
    } else {
      offset = new (Context) QkOffsetSurface(distance, converted, 1);
      if (offset == nullptr) {
        delete converted;
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
    }
    if (extended) {
      offset->SetAllowExtension(1);
      QkVector3d p;
      int32_t rc = offset->EvaluatePoint(QkVector2d(u0, v0), p);
      if (rc == ZV_OK) rc = offset->EvaluatePoint(QkVector2d(u1, v1), p);
      if (rc != ZV_OK) {
        delete offset;
        ZV_RGO_FAIL_WITH(rc);
      }
    }
    ZV_RGO_CHECK(Finish(*this, surface, offset, false, out));
    return ZV_OK;
  }

  // A reparameterised surface whose shape alone matters: its base, reversed as the wrapper is.
  if (kind == kZvGexaSurfaceReparameterized && !keep) {
    const ZvGexaReparameterizedSurface* wrapper =
        static_cast<const ZvGexaReparameterizedSurface*>(surface);
    const ZvGexaSurface* base = wrapper->GetBaseSurface();
    if (base == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    QkSurface* converted = nullptr;
    ZV_RGO_CHECK(ConvertSurface(base, false, converted));
    double u0, u1, v0, v1;
    int32_t rc = wrapper->GetParameterRange(u0, u1, v0, v1);
    if (rc == ZV_OK && wrapper->UScale() < 0.0) rc = converted->Reverse(QK_U_PARAM);
    if (rc == ZV_OK && wrapper->VScale() < 0.0) rc = converted->Reverse(QK_V_PARAM);
    if (rc != ZV_OK) {
      delete converted;
      ZV_RGO_FAIL_WITH(rc);
    }
    out = converted;
    return ZV_OK;
  }

  // Blends, bare or under one inverted wrapper.
  const ZvGexaSurfaceMinorType base = GetBaseType(surface);
  if (base == kZvGexaSurfaceBlend) {
    const ZvGexaSurface* blend = surface;
    bool inverted = false;
    if (kind == kZvGexaSurfaceInverted) {
      blend = static_cast<const ZvGexaInvertedSurface*>(surface)->GetBaseSurface();
      inverted = true;
    }
    ZV_RGO_CHECK(ZV_RGO_ASSERT2(blend != nullptr &&
                                blend->GetMinorType() == kZvGexaSurfaceBlend));
    QkSurface* converted = nullptr;
    ZV_RGO_CHECK(ConvertBlendSurface(blend, converted));
    if (inverted) {
      int32_t rc = ZvInvertKernelSurface(converted);
      if (rc != ZV_OK) {
        delete converted;
        ZV_RGO_FAIL_WITH(rc);
      }
    }
    out = converted;
    return ZV_OK;
  }
  if (base == kZvGexaSurfaceNSided) ZV_RGO_FAIL_WITH(ZV_FAIL);

  // Every other kind through its own NURBS form.
  ::surface* record = nullptr;
  ZV_RGO_CHECK(surface->MakeNurbs(stack(), tolerance, record));
  if (record == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  if (!keep && N_toordp(record, tolerance / 100.0, 3, stack()) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  }
  QkBSplineSurface* made = new (Context) QkBSplineSurface(record);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RGO_CHECK(Finish(*this, surface, made, true, out));
  return ZV_OK;
}
