// Sweeps: a profile moved along a rail in frames carried by projection (a normal started in a
// fixed direction and, sample by sample, projected into the plane normal to the rail's tangent,
// so it turns as little as the rail allows), the placed copies skinned into one surface.
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"

class QkAxis2Placement;
class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;

// The surface swept by the profile along the rail: as many sections as the rail has control
// points (MakeSweepCurves), skinned across with the rail's degree and knots. The profile and the
// rail are left in the working coordinates of MakeSweepCurves. The holder takes the surface; on
// failure it is unchanged and the sections made are deleted.
ZvResultCode MakeSweepSurface(const QkContext& context, QkBSplineCurve* profile,
                              QkBSplineCurve* rail, const QkAxis2Placement& placement,
                              ZvStdAutoPtr<QkBSplineSurface>& surface);

// `count` copies of the profile placed along the rail at evenly spaced rail parameters (the
// last the rail's end), appended to `sections` with their parameters. The profile and the rail
// are first carried into working coordinates (by the inverse of the placement, then by the
// placement with axes (0, 1, 0) and (0, 0, 1)) and stay there; each copy is placed in the rail's
// frame there (origin the rail point, x the unit tangent, y unit(normal x tangent), the normal
// from MakeNormalCurve started at (0, 0, 1)) and carried back into the given coordinates.
ZvResultCode MakeSweepCurves(const QkContext& context, QkBSplineCurve* profile,
                             QkBSplineCurve* rail, const QkAxis2Placement& placement,
                             uint32_t count, ZvShieldedPointerVector<QkBSplineCurve>& sections,
                             ZvStdVector<double>& parameters);

// A curve with the rail's degree and knots through the projection normals (started at `start`)
// at as many evenly spaced rail parameters as the rail has control points; its points are read
// as directions. `normalCurve` receives the new curve (one held there is not deleted).
ZvResultCode MakeNormalCurve(const QkContext& context, const QkBSplineCurve* rail,
                             const QkVector3d& start, QkBSplineCurve*& normalCurve);

// `start` unchanged for the first parameter, then for each next one the previous normal with
// its part along the rail's unit tangent there removed, made unit; appended to `normals`. A zero
// tangent, or a normal that runs along the tangent, fails with the unitise code (1007).
ZvResultCode ComputeProjectionNormalVectors(const QkBSplineCurve* rail, const QkVector3d& start,
                                            const ZvStdVector<double>& parameters,
                                            ZvStdVector<QkVector3d>& normals);
