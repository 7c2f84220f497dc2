// Copies of kernel surfaces and B-spline curves into a context, and offset surfaces built over a
// kernel surface: the kernel-side helpers that the Gexa-kernel conversion, the geometry
// mathematics and the trimming tools share.
#pragma once
#include "ZvCommon.h"

class QkBSplineCurve;
class QkContext;
class QkOffsetSurface;
class QkSurface;

// A copy of the surface made in `context` through the surface's own copy (the copy is of the
// same class); the caller owns it. 1007 for no surface; the copy's failure is returned, and
// `copy` is then left as it was.
ZvResultCode ZvRuvoCopySurface(const QkContext& context, const QkSurface* surface,
                               QkSurface*& copy);

// A copy of the B-spline curve made in `context`; the caller owns it. 1007 for no curve; the
// copy's failure is returned (1001 when it is not a B-spline curve), and `copy` is then left as
// it was.
ZvResultCode ZvRuvoCopyBSplineCurve(const QkContext& context, const QkBSplineCurve* curve,
                                    QkBSplineCurve*& copy);

// A kernel offset surface of `surface` at `distance`:
//   - a surface that is not an offset surface: a new offset surface over it, which owns it when
//     `ownsBase` is nonzero;
//   - an offset surface with `ownsBase` nonzero: that same object, its distance increased by
//     `distance` (the caller's object is changed and handed back);
//   - an offset surface with `ownsBase` 0: a new offset surface at the summed distance over a
//     copy of its base surface, which it owns; the given surface is not touched.
// 1007 for no surface, 1002 when the new offset surface cannot be had, the base copy's failure
// as it comes (1001 for an offset surface without a base); `result` is set only on success.
ZvResultCode ZvRuvoOffsetSurface(const QkContext& context, QkSurface* surface, int ownsBase,
                                 double distance, QkOffsetSurface*& result);
