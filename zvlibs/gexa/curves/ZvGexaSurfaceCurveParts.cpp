// Curve-and-surface pairs.
#include "ZvGexaSurfaceCurveParts.h"

#include "ZvGexaNurbsSurface.h"

// Each holder is filled straight from its MakeCopy call, before that call's code is checked.
// Whatever a failing MakeCopy still made is therefore owned, and then dropped. The curve copy is
// also dropped when the surface copy fails, so the pair comes out either complete or empty.
ZvResultCode ZvCopyCurveAndSurface(const ZvGexaCurve* curve, const ZvGexaSurface* surface,
                                   ZvStdAutoPtr<ZvGexaCurve>& curveCopy,
                                   ZvStdAutoPtr<ZvGexaSurface>& surfaceCopy) {
  // The holders are emptied first, so a null input also leaves both of them empty.
  curveCopy.reset();
  surfaceCopy.reset();
  if (!curve || !surface) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* c = nullptr;
  ZvResultCode rc = curve->MakeCopy(c);
  curveCopy.reset(c);
  if (rc != ZV_OK) {
    curveCopy.reset();
    ZV_FAIL_WITH(rc);
  }
  ZvGexaSurface* s = nullptr;
  rc = surface->MakeCopy(s);
  surfaceCopy.reset(s);
  if (rc != ZV_OK) {
    curveCopy.reset();
    surfaceCopy.reset();
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvReadCurveAndSurface(ZvLowLevelAsciiReader& reader, stacks* stack,
                                   ZvStdAutoPtr<ZvGexaCurve>& curve,
                                   ZvStdAutoPtr<ZvGexaSurface>& surface) {
  // The curve record comes first, then the surface record. The same order is needed wherever the
  // pair is written.
  ZV_CHECK(::UnSerialize(reader, stack, curve));
  // A record that reads without error but yields no object still counts as a failure.
  if (!curve.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(::UnSerialize(reader, stack, surface));
  if (!surface.get()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvCurveAndSurfaceTypeString(const ZvGexaCurve* curve, const ZvGexaSurface* surface,
                                         const char* prefix, const char* middle,
                                         const char* suffix, ZvStdString& text) {
  if (!curve || !surface) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString curveText, surfaceText;
  ZV_CHECK(curve->GetTypeString(curveText));
  ZV_CHECK(surface->GetTypeString(surfaceText));
  // For example, prefix "A(", middle ", " and suffix ")" give "A(<curve's>, <surface's>)".
  text = prefix;
  text += curveText;
  text += middle;
  text += surfaceText;
  text += suffix;
  // The appends return no code, so the string's own state is checked once after all of them.
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}
