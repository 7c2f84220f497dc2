// The curve-and-surface pair that the curve on a surface and the offset-surface curve own: both
// parts are copied before either is replaced, so that a failing copy changes nothing.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

// Copies of both parts in the holders (each null part gives 1001). On failure the holders are
// emptied and the code returned.
ZvResultCode ZvCopyCurveAndSurface(const ZvGexaCurve* curve, const ZvGexaSurface* surface,
                                   ZvStdAutoPtr<ZvGexaCurve>& curveCopy,
                                   ZvStdAutoPtr<ZvGexaSurface>& surfaceCopy);
// Reads a curve record and then a surface record, each of which must be present (a null record
// gives 1001), into the holders.
ZvResultCode ZvReadCurveAndSurface(ZvLowLevelAsciiReader& reader, stacks* stack,
                                   ZvStdAutoPtr<ZvGexaCurve>& curve,
                                   ZvStdAutoPtr<ZvGexaSurface>& surface);
// The type string "<prefix><curve's><middle><surface's><suffix>".
ZvResultCode ZvCurveAndSurfaceTypeString(const ZvGexaCurve* curve, const ZvGexaSurface* surface,
                                         const char* prefix, const char* middle,
                                         const char* suffix, ZvStdString& text);
