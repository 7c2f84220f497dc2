// The NURBS builders of the analytic arcs: exact circular and elliptic arcs in equal rational
// quadratic sectors, and the open conic arc through two end points with given end tangents and
// one further point (Piegl and Tiller, The NURBS Book, MakeOneArc and MakeOpenConic). Each builds
// into a `curve` record that the caller created on its stack. Angles are in degrees.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"

// The number of equal sectors of an exact arc: 1 up to 90 degrees, 2 up to 180, 3 up to 270,
// 4 up to 360, each bound taken with a slack of 1e-9 degrees. The NURBS library splits its arcs
// (of one turn at most) by the same rule, so that an arc and the circle's parameter correction
// agree on the sectors even when the sweep was rounded on its way into degrees. A sweep of more
// than a turn (the turns of a circle's range repeated) has sectors of at most 90 degrees: one
// for every 90 degrees begun.
uint32_t ZvArcSectorCount(double sweepDegrees);
// The most sectors an arc's form is made of (a hundred turns).
constexpr uint32_t kZvMostArcSectors = 400;
// Brings an angle range to the form the arc builders use: the end is raised by whole turns above
// the start, lowered by whole turns while the sweep reaches 360.1, and a sweep above 360 becomes
// exactly 360. 1001 for angles that are not finite or too large for whole turns to matter.
ZvResultCode ZvNormalizeArcDegrees(double& start, double& end);

// The exact circular arc of radius r about the centre from angle s to e, measured from the x
// axis towards the y axis (the axes are normalised first): 1 to 4 sectors with the middle weight
// cos(sector / 2), knots 0, 0, 0, the inner sector ends twice each, 1, 1, 1; a full turn ends on
// its first pole.
ZvResultCode MakeCircleArcNurbs(point centre, point xAxis, point yAxis, double r, double s,
                                double e, curve* record, stacks* stack);
// The exact arc of radius r from angle s over `sweep` degrees, as MakeCircleArcNurbs makes it but
// for any sweep above 0: a sweep of more than a turn runs round as often as it says, in
// ZvArcSectorCount(sweep) sectors (1001 beyond kZvMostArcSectors, or for a sweep that is not
// above 0 or not finite); a whole number of turns ends on its first pole.
ZvResultCode ZvMakeArcSectors(point centre, point xAxis, point yAxis, double r, double s,
                              double sweep, curve* record, stacks* stack);
// The exact elliptic arc with radius a along the x axis and b along the y axis between the
// angles s and e: the circular arc of radius a pressed towards the x axis by b / a, pole by pole.
ZvResultCode MakeEllipse(point centre, point xAxis, point yAxis, double a, double b, double s,
                         double e, curve* record, stacks* stack);
// The open conic arc from P0 (tangent T0) to P2 (tangent T2) through P, rational quadratic in 1,
// 2 or 4 segments over [0, 1]. A further point outside the control triangle (middle weight at
// most -1) gives 1001.
ZvResultCode MakeConicArcNurbs(const point& P0, const point& T0, const point& P2, const point& T2,
                               const point& P, curve* record, stacks* stack);
// The conic arc of a hyperbola or parabola: MakeConicArcNurbs of the local points {P0, T0, P2,
// T2, P} into a new record on the stack, its knots over [t0, t1], its local x and y scaled by
// sx and sy, moved into the frame.
ZvResultCode ZvMakeConicArcInFrame(const ZvCoordinateSystem& frame, const point (&local)[5],
                                   double t0, double t1, double sx, double sy, stacks* stack,
                                   curve*& record);
// The middle pole P1 and weight w1 of the one rational quadratic arc from P0 to P2 with those
// tangents through P. Tangents that do not meet give the library's error; a line from P1 through
// P that misses the chord gives 1001.
ZvResultCode MakeOneConicArc(const point& P0, const point& T0, const point& P2, const point& T2,
                             const point& P, point& P1, double& w1);
// The library-style intersection of two lines: the closest points p1 + s·d1 and p2 + t·d2, the
// parameters in units of the given directions. 1 (the library's error 11 set) when the lines
// are parallel or degenerate; else 0, with the flag 0 when a bounded line's parameter lies
// outside [0, 1] (nothing else set), or 1 with the midpoint of the two closest points.
short IntersectTwoLines(const line* l1, const line* l2, point* at, double* s, double* t,
                        int16_t* found);
