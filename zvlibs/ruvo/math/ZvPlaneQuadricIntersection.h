// Exact intersections of a plane with a sphere, a circular cylinder or a circular cone: the
// conic the plane cuts (circle, ellipse, parabola, hyperbola, or a straight where the plane
// holds a surface line) in closed form, trimmed to run from a start point through a middle
// point to an end point, all three on the intersection. The arc builders are usable on their
// own; each stores a new Gexa curve in the slot (deleting what it held).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvStdAutoPtr.h"

class ZvGexaCone;
class ZvGexaCylinder;
class ZvGexaPlane;
class ZvGexaSphere;

// The circle of a plane through a sphere; 1001 when the plane misses the sphere or only
// touches it (radius below |distance of the centre| + tolerance).
ZvResultCode SpherePlaneIntersection(const ZvGexaPlane* plane, const ZvGexaSphere* sphere,
                                     double tolerance, const point& start, const point& middle,
                                     const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve);
// The circle, ellipse or (axis parallel to the plane) straight of a plane through a circular
// cylinder; 1001 when a parallel plane misses it.
ZvResultCode CylinderPlaneIntersection(const ZvGexaPlane* plane, const ZvGexaCylinder* cylinder,
                                       double tolerance, const point& start, const point& middle,
                                       const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve);
// The circle, ellipse, parabola, hyperbola or (through the apex) straight of a plane through a
// circular cone; 1001 when the plane meets it in the apex only. Parabolas and hyperbolas are
// NURBS arcs on the stack.
ZvResultCode ConePlaneIntersection(stacks* stack, const ZvGexaPlane* plane, const ZvGexaCone* cone,
                                   double tolerance, const point& start, const point& middle,
                                   const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve);

// The arc about the normal through the three points.
ZvResultCode MakeCircularArc(const point& centre, const point& normal, double radius,
                             const point& start, const point& middle, const point& end,
                             ZvStdAutoPtr<ZvGexaCurve>& curve);
// The arc of the ellipse with semi-axis a along x and b along y through the three points.
ZvResultCode MakeEllipticalArc(const point& centre, const point& xDirection,
                               const point& yDirection, double a, double b, const point& start,
                               const point& middle, const point& end,
                               ZvStdAutoPtr<ZvGexaCurve>& curve);
// The arc of the parabola y = x^2 / (4a) in the frame (vertex, x, y) through the three points.
ZvResultCode MakeParabolicArc(stacks* stack, const point& vertex, const point& xDirection,
                              const point& yDirection, double a, const point& start,
                              const point& middle, const point& end,
                              ZvStdAutoPtr<ZvGexaCurve>& curve);
// The arc of the hyperbola x^2/a^2 - y^2/b^2 = 1 in the frame (centre, x, y) through the three
// points, on the branch of the start.
ZvResultCode MakeHyperbolicArc(stacks* stack, const point& centre, const point& xDirection,
                               const point& yDirection, double a, double b, const point& start,
                               const point& middle, const point& end,
                               ZvStdAutoPtr<ZvGexaCurve>& curve);
// The rational conic arc from P0 (tangent T0) to P2 (tangent T2) through P, all given in the
// frame's local coordinates, as a NURBS curve on the stack moved into world space. When the
// move fails, the local arc stays in the slot.
ZvResultCode MakeConicArc(stacks* stack, const ZvCoordinateSystem& frame, const point& P0,
                          const point& T0, const point& P2, const point& T2, const point& P,
                          ZvStdAutoPtr<ZvGexaCurve>& curve);
// Whether, turning counter-clockwise about the normal from the start, the middle point comes
// before the end point. 1005 when the start does not lie at angle pi of its own frame.
ZvResultCode GetArcSense(const point& centre, const point& normal, const point& start,
                         const point& middle, const point& end, bool& sense);
