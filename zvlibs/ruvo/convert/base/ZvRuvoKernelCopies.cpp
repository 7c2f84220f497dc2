// Kernel surface and curve copies and offset surfaces.
#include "ZvRuvoKernelCopies.h"

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvRuvoConvertTrace.h"

namespace {

// Class identifiers of the kernel.
constexpr int32_t kBSplineCurveType = 14033;
constexpr int32_t kOffsetSurfaceType = 15400;

}  // namespace

ZvResultCode ZvRuvoCopySurface(const QkContext& context, const QkSurface* surface,
                               QkSurface*& copy) {
  if (!surface) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkSurface* made = nullptr;
  // The kernel's own copy fills `made`. A success that still leaves it null is reported as out of
  // memory just below, so `copy` is only ever set to a real object.
  ZV_RGO_CHECK(surface->Copy(context, made));
  if (!made) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoCopyBSplineCurve(const QkContext& context, const QkBSplineCurve* curve,
                                    QkBSplineCurve*& copy) {
  if (!curve) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkCurve* made = nullptr;
  ZV_RGO_CHECK(curve->Copy(context, made));
  if (!made) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The copy comes back as a general curve, so its class is checked before the downcast. A copy of
  // another class is deleted here rather than handed out.
  if (!made->IsKindOf(kBSplineCurveType)) {
    delete made;
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  copy = static_cast<QkBSplineCurve*>(made);
  return ZV_OK;
}

ZvResultCode ZvRuvoOffsetSurface(const QkContext& context, QkSurface* surface, int ownsBase,
                                 double distance, QkOffsetSurface*& result) {
  if (!surface) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // A surface that is not yet an offset surface is wrapped directly, and `ownsBase` is passed on
  // unchanged to the new object.
  if (!surface->IsKindOf(kOffsetSurfaceType)) {
    QkOffsetSurface* made = new (context) QkOffsetSurface(distance, surface, ownsBase);
    // The surface is made through the context's allocator, and a null result from it is reported
    // as out of memory.
    if (!made) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    result = made;
    return ZV_OK;
  }
  QkOffsetSurface* offset = static_cast<QkOffsetSurface*>(surface);
  // Folding into the existing object avoids an offset over an offset: a distance of 2 on an offset
  // of 3 gives one offset of 5 on the same base.
  if (ownsBase) {
    offset->SetOffsetDistance(offset->GetOffsetDistance() + distance);
    result = offset;
    return ZV_OK;
  }
  // Not ours to change: a new offset surface over a copy of the base, at the summed distance.
  const QkSurface* base = offset->GetBaseSurface();
  if (!base) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkSurface* baseCopy = nullptr;
  // The base is copied because the new surface owns its base (flag 1 below), so it must not share
  // the caller's base.
  ZV_RGO_CHECK(ZvRuvoCopySurface(context, base, baseCopy));
  QkOffsetSurface* made =
      new (context) QkOffsetSurface(offset->GetOffsetDistance() + distance, baseCopy, 1);
  if (!made) {
    // Nothing owns the base copy yet, so it is deleted here before the failure is returned.
    delete baseCopy;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  result = made;
  return ZV_OK;
}
