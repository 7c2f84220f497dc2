// What the elliptic cylinder and the cone share: their point and derivatives, the arcs of their
// sections and their NURBS form ruled between two section arcs.
//
// Both are P(u, v) = origin + (r1 + h t) cos u X + (r2 + h t) sin u Y + h Z with u in degrees,
// h = v scale and t the tangent of the semi-angle (0 for the cylinder).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSurface.h"

struct ZvAxialShape {
  const ZvCoordinateSystem* frame;
  double r1;     // radius along x at h = 0
  double r2;     // radius along y at h = 0
  double slope;  // growth of both radii per unit of height
  double scale;  // height per v unit
};

// Stores a v range given to BoundInfinite: each end within 1e-12 of 0 becomes 0.
void ZvBoundAxialRange(double vmin, double vmax, double& storedMin, double& storedMax);

void ZvAxialEvaluate(const ZvAxialShape& shape, double u, double v, point& p);
void ZvAxialEvaluateDeriv(const ZvAxialShape& shape, double u, double v, point& su, point& sv,
                          point& suv);

// The arc of the frame's section at height h from a0 to a1 degrees with radius ra along x and
// rb along y, as a new curve from the stack. A negative ra builds the same points from the other
// side; a radius within 1e-10 of 0 collapses every pole onto the centre (weights kept); a full
// ellipse gets its last pole equal to the first.
ZvResultCode MakeFrameArc(stacks* stack, const ZvCoordinateSystem& frame, double a0, double a1,
                          double h, double ra, double rb, curve*& arc);

// The NURBS form over [umin, umax] x [vmin, vmax] (u in degrees): the surface ruled between the
// section arcs at vmin and vmax, checked against the shape in local coordinates (with local y
// multiplied by yScale, which makes the sections circular) and at its corners against the
// surface's own Evaluate within (|origin| + r1 + cornerSlack) x 1e-8. A failed check is 2329,
// the record handed out all the same.
ZvResultCode ZvMakeAxialNurbs(const ZvGexaSurface& gexa, const ZvAxialShape& shape,
                              double yScale, double cornerSlack, stacks* stack, double umin,
                              double umax, double vmin, double vmax, surface*& record);
