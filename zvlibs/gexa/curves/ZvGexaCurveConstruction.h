// Curves from the bounded-curve descriptions of the SAT and STEP worlds: an unbounded carrier
// (a line, an ellipse or circle in a frame, any curve) with each end given either by a point or
// by a parameter, and a sense. Each function makes a new curve that the caller owns.
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvStdAutoPtr.h"

// The straight from the start (the point, or root + startParam · direction) to the end (likewise
// with endParam). The direction is used as given: a parameter counts in its lengths.
ZvResultCode MakeStraight(const point& root, const point& direction, bool useStart,
                          const point& start, double startParam, bool useEnd, const point& end,
                          double endParam, ZvGexaCurve*& result);
// The elliptic arc with radius a along the frame's x axis and b along its y axis, from the angle
// of the start (the point's, or startParam) counter-clockwise to that of the end; equal ends give
// the closed ellipse. An arc too short to bulge is a straight. Unless `radians`, the parameters
// are in degrees and the result is the ellipse reparameterised to the angle in degrees. Angles
// that are not finite give 1001.
ZvResultCode MakeEllipse(const ZvCoordinateSystem& frame, double a, double b, bool useStart,
                         const point& start, double startParam, bool useEnd, const point& end,
                         double endParam, bool radians, ZvGexaCurve*& result);
// The circular arc about the frame's z axis (clockwise when `sense` is false) whose parameter is
// the angle in degrees. Angles that are not finite give 1001.
ZvResultCode MakeSTEPCircle(const ZvCoordinateSystem& frame, double radius, bool useStart,
                            const point& start, double startDegrees, bool useEnd,
                            const point& end, double endDegrees, bool sense,
                            ZvStdAutoPtr<ZvGexaCurve>& result);
// The angle of the point about the centre in the frame (O, X, N × X, N); the radius is not used.
ZvResultCode CircleAngleOfPoint(const point& centre, const point& normal, const point& xDirection,
                                double radius, const point& p, double& angle);
// The coordinates of the point in the frame at `origin` with axes X, N × X and N (normalised).
ZvResultCode LocalPointInNormalFrame(const point& origin, const point& normal,
                                     const point& xDirection, const point& p, point& local);
// The curve cut down between two trim ends (points, or parameters where no point is given) and
// run in the given sense: a NURBS curve when only parameters are given and the curve's
// parameterisation relates to its NURBS form; else a copy when the trim points are the curve's
// own ends; else a 3-D trimmed curve.
ZvResultCode CreateTrimmedCopy(const ZvGexaCurve* source, bool useStart, const point& start,
                               double startParam, bool useEnd, const point& end, double endParam,
                               bool sense, double tolerance, stacks* stack, ZvGexaCurve*& result);
