// N-sided surfaces (vertex blends) as kernel B-reps: the kernel's corner blend between the sides'
// curves on their supports, one face per patch, the faces sewn into one sheet.
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSew.h"
#include "qk/QkSurface.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvRuvoConvertTrace.h"

namespace {

constexpr double kTwoDegrees = 0.03490658503988659;

// Everything the corner blend is made from, deleted on every exit.
struct CornerParts {
  QkTA<QkCurve*> curves;
  QkTA<QkOrTy> orientations;
  QkTA<QkBSplineCurve*> uvCurves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBSplineSurface*> patches;
  CornerParts() = default;
  CornerParts(const CornerParts&) = delete;
  CornerParts& operator=(const CornerParts&) = delete;
  ~CornerParts() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) delete uvCurves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    for (uint32_t i = 0; i < patches.GetSize(); ++i) delete patches[i];
  }
};

// Appends the object to the array; it is deleted when the array cannot grow.
template <class T>
ZvResultCode Keep(QkTA<T*>& array, T* object) {
  const uint32_t before = array.GetSize();
  array.Add(object);
  if (array.GetSize() != before + 1) {
    delete object;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// The sense in which each side is used so that the sides run round the patch: a side whose start,
// rather than its end, meets the next side runs against the patch. Sides stored head to tail
// all run with it.
ZvResultCode SideOrientations(const QkTA<QkCurve*>& curves, QkTA<QkOrTy>& orientations) {
  const uint32_t n = curves.GetSize();
  QkTA<QkVector3d> ends;
  for (uint32_t i = 0; i < n; ++i) {
    const QkExtent1d interval = curves[i]->GetNaturalInterval();
    QkVector3d start, end;
    ZV_RGO_CHECK(curves[i]->EvaluatePoint(interval.GetMin(), start));
    ZV_RGO_CHECK(curves[i]->EvaluatePoint(interval.GetMax(), end));
    ends.Add(start);
    ends.Add(end);
  }
  if (ends.GetSize() != 2 * n) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    auto gap = [&](const QkVector3d& p) {
      const double a = (p - ends[2 * j]).Length(), b = (p - ends[2 * j + 1]).Length();
      return a < b ? a : b;
    };
    const bool against = n > 1 && gap(ends[2 * i]) < gap(ends[2 * i + 1]);
    orientations.Add(against ? QK_OR_OPPOSITE : QK_OR_SAME);
  }
  if (orientations.GetSize() != n) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// The kernel's corner-blend patches between the sides of an N-sided surface, or with `oneSurface`
// the one surface through all sides. The sides run counter-clockwise round the patches' normals:
// that is the N-sided surface's own normal, against which a face's sense is given.
static ZvResultCode ZvMakeNSidedCornerPatches(ZvGexaObjectToRuvo& worker,
                                              const ZvGexaNSidedSurface* surface,
                                              bool oneSurface, CornerParts& parts) {
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  for (uint32_t i = 0; i < surface->GetNumberSides(); ++i) {
    QkBSplineCurve* curve = nullptr;
    ZV_RGO_CHECK(worker.ConvertCurve(3, surface->GetCurve(i), curve));
    ZV_RGO_CHECK(Keep<QkCurve>(parts.curves, curve));
    QkBSplineCurve* uv = nullptr;
    ZV_RGO_CHECK(worker.ConvertCurve(2, surface->GetUVCurve(i), uv));
    ZV_RGO_CHECK(Keep(parts.uvCurves, uv));
    // The corner blend pairs the side's points and UV points by one parameter: the UV curve
    // runs over the side curve's interval.
    ZV_RGO_CHECK(uv->EditParameterization(curve->GetNaturalInterval()));
    QkSurface* support = nullptr;
    ZV_RGO_CHECK(worker.ConvertSurface(surface->GetSurface(i), true, support));
    ZV_RGO_CHECK(Keep(parts.surfaces, support));
  }
  ZV_RGO_CHECK(SideOrientations(parts.curves, parts.orientations));
  if (oneSurface) {
    QkBSplineSurface* made = nullptr;
    ZV_RGO_CHECK(QkBSplineSurface::CreateCornerBlendSurface(
        worker.GetContext(), parts.curves, parts.orientations, parts.uvCurves, parts.surfaces,
        worker.Get3dTolerance(), kTwoDegrees, made));
    ZV_RGO_CHECK(Keep(parts.patches, made));
    return ZV_OK;
  }
  ZV_RGO_CHECK(QkBSplineSurface::CreateCornerBlend(
      worker.GetContext(), parts.curves, parts.orientations, parts.uvCurves, parts.surfaces,
      worker.Get3dTolerance(), kTwoDegrees, parts.patches));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaNSidedSurface* surface,
                                                QkBrep*& out) {
  out = nullptr;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  CornerParts parts;
  ZV_RGO_CHECK(ZvMakeNSidedCornerPatches(*this, surface, false, parts));
  ZvStdAutoPtr<QkBrep> brep(new (Context) QkBrep());
  if (brep.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  brep->SetTolerance(Tolerance3D);
  for (uint32_t i = 0; i < parts.patches.GetSize(); ++i) {
    QkBSplineSurface* patch = parts.patches[i];
    parts.patches[i] = nullptr;
    // The B-rep takes the patch whatever the answer.
    QkFace* face = nullptr;
    int32_t rc = brep->CreateFaceFromSurface(patch, patch->GetNaturalUVDomain(), face);
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc == ZV_FAIL ? 2202 : rc);
  }
  QkSewCallBack callBack;
  QkSew sew(callBack, 5.0 * Tolerance3D, 1, 1);
  uint32_t first = 0, second = 0;
  double minimum = 0.0, maximum = 0.0;
  ZV_RGO_CHECK(sew.DoSewing(brep.get(), nullptr, nullptr, first, second, minimum, maximum));
  out = brep.release();
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertFaceSurface(const ZvGexaSurface* surface,
                                                    QkSurface*& out) {
  out = nullptr;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  if (GetBaseType(surface) != kZvGexaSurfaceNSided) {
    ZV_RGO_CHECK(ConvertSurface(surface, true, out));
    return ZV_OK;
  }
  // Inverted wrappers turn the patch over once each.
  const ZvGexaSurface* inHand = surface;
  bool inverted = false;
  while (inHand != nullptr && inHand->GetMinorType() == kZvGexaSurfaceInverted) {
    inverted = !inverted;
    inHand = static_cast<const ZvGexaInvertedSurface*>(inHand)->GetBaseSurface();
  }
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(inHand != nullptr && inHand->GetMinorType() == kZvGexaSurfaceNSided));
  CornerParts parts;
  // A face of a solid holds one surface: the kernel's corner as one surface, which with more than
  // four sides reaches beyond them (the face's edges trim it).
  ZV_RGO_CHECK(ZvMakeNSidedCornerPatches(*this, static_cast<const ZvGexaNSidedSurface*>(inHand),
                                         true, parts));
  if (parts.patches.GetSize() != 1) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkBSplineSurface* patch = parts.patches[0];
  if (inverted) ZV_RGO_CHECK(ZvInvertKernelSurface(patch));
  ZV_RGO_CHECK(ConvertAttributes(surface, patch));
  parts.patches[0] = nullptr;
  out = patch;
  return ZV_OK;
}
