// Closest-point questions on kernel surfaces and spline curves as plain functions with one
// result code each: a point dropped onto a surface inside a UV box or over its natural domain,
// the parameters of the closest point (offset surfaces through their base), the parameter of a
// point on a spline curve, and the frame of a sweep at a parameter of its path. Each call
// builds its own solution array and holds no state.
#pragma once
#include "ZvCommon.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

// The closest point of `point` on the surface within the UV box: its parameters, the surface
// point there and their distance. No solution is 1001.
ZvResultCode DropPoint(const QkSurface* surface, const QkExtent2d& uvBox, const QkVector3d& point,
                       double tolerance, QkVector3d& dropped, QkVector2d& uv, double& distance);
// The same over the surface's natural UV domain.
ZvResultCode DropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                       QkVector3d& dropped, QkVector2d& uv, double& distance);

// The parameters (u, v, 0) of the closest point over the natural UV domain; an offset surface
// answers through its base surface. A miss is `found` false with 1000.
ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         bool& found, QkVector3d& uv);
// The same; a miss is 1001.
ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         QkVector3d& uv);
// The first form and, when found, the distance of `point` from the surface point at (u, v)
// (left untouched on a miss).
ZvResultCode ZvDropPoint(const QkSurface* surface, const QkVector3d& point, double tolerance,
                         bool& found, QkVector3d& uv, double& distance);

// The parameter of the closest point on the curve (snapped onto a knot it lies close to), the
// curve point there and its distance from `point`. The curve's own drop first, its global
// solve when that finds nothing; no solution at all is 1001.
ZvResultCode GetParameterValue(const QkBSplineCurve* curve, const QkVector3d& point,
                               double tolerance, double& parameter, QkVector3d& curvePoint,
                               double& distance);

// The frame of a sweep at t of its path: origin the path point, x along the path's tangent
// (evaluated with the side flag 1 before the middle of the interval and 0 from it on), y along
// the orientation curve's value there crossed with the tangent.
ZvResultCode MakeFrameAtParameter(const QkBSplineCurve* path, const QkBSplineCurve* orientation,
                                  double t, QkAxis2Placement& frame);
