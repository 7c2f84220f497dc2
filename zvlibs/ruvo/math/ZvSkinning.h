// Skinning: one B-spline surface through compatible section curves, each control-point row of
// the sections interpolated across them.
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;

// The surface through the sections (same degree, knots and number of control points; the first
// decides whether they are rational): u runs along the sections with their degree and knots, v
// across them with the degree and full knot vector given, passing through section i at
// vParameters[i] (the v degree as ZvInterpolationDegree gives it for that many sections). The
// holder takes the new surface and deletes the one it held; on failure it is unchanged. 1005 for
// fewer than two sections or a solve of the wrong length; the solves' and the kernel's codes as
// they come (1001 beyond 1000 sections).
ZvResultCode SkinCompatiableCurves(const QkContext& context,
                                   const ZvStdVector<QkBSplineCurve*>& sections,
                                   const ZvStdVector<double>& vParameters, uint32_t vDegree,
                                   const ZvStdVector<double>& vKnots,
                                   ZvStdAutoPtr<QkBSplineSurface>& surface);

// The surface of the degrees over the net (v index fastest: entry j + nv * i is row i along u,
// column j along v), rational with the weights when they are not empty, and the two full knot
// vectors. The holder takes the new surface and deletes the one it held; on failure it is
// unchanged.
ZvResultCode MakeQkBSplineSurface(const QkContext& context, uint32_t uDegree, uint32_t vDegree,
                                  const ZvStdVector<QkVector3d>& net,
                                  const ZvStdVector<double>& weights,
                                  const ZvStdVector<double>& uKnots,
                                  const ZvStdVector<double>& vKnots,
                                  ZvStdAutoPtr<QkBSplineSurface>& surface);
