// Conversions between the kernel's vectors and the NURBS library's points, kernel placements as
// frames, the frame of a coordinate-system marker, and two small services: a spherical surface
// and the area query.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvGexaNurbs.h"

class QkAxis2Placement;
class QkBSplineSurface;
class QkBrep;
class QkContext;
class QkVertex;
class ZvCoordinateSystem;

// Value copies of the three coordinates (no scaling, no normalisation).
QkVector3d ZvConvertPoint(const point& p);
point ZvConvertPoint(const QkVector3d& p);
QkVector3d ZvConvertVector(const point& v);
point ZvConvertVector(const QkVector3d& v);

// The frame of the placement: its origin, its x axis and its y axis (z = x × y). The frame's
// failure is returned.
ZvResultCode ZvConvertSystem(const QkAxis2Placement& placement, ZvCoordinateSystem& system);

// The frame of a coordinate-system marker: four vertices O, O + 2·X, O + Y and O + Z (X, Y and Z
// its axes, all of one length; the marker may be placed, turned, scaled and mirrored) in any
// order. The origin is the vertex that lies at the smallest and at twice the smallest distance
// from others, the x axis half the way to the vertex at twice that distance, and y and z the
// ways to the other two, swapped when needed to make the frame right-handed; the axes come out
// unit. 1001 for other than four vertices (or a null one), or four points in which no vertex
// lies at twice the smallest distance from the origin found; 1007 for an axis of length 0.
ZvResultCode ConvertVerticesToSystem(const QkTA<QkVertex*>& vertices, QkVector3d& origin,
                                     QkVector3d& xAxis, QkVector3d& yAxis, QkVector3d& zAxis);

// A new spherical B-spline surface of the radius about the centre, made in `context` and owned
// by the caller: a half circle from the north pole (centre + radius·z) through +x to the south
// pole, turned about the vertical axis through the centre. The first failing step's code is
// returned (a NURBS library failure as its result code, no memory 1002); `sphere` is then left
// as it was.
ZvResultCode ZvMakeSphere(const QkContext& context, const QkVector3d& centre, double radius,
                          QkBSplineSurface*& sphere);

// The area of a B-rep is not computed: always 1000 with the area -1.0.
ZvResultCode ZvTesselateBrepForArea(const QkBrep* brep, double& area);
