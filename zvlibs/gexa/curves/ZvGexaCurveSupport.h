// Small helpers shared by the curve classes: whole turns of angles, the values that a record's
// reals read back as, and the checks and conversions of NURBS records that several kinds make.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaAngles.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"
#include "ZvLowLevelAscii.h"

// Adds whole turns of `turn` (2π, or 360 for degrees) to `value` until it is no longer below
// `floor`: the count is found in one step, so very large values cost no more than small ones,
// and the result is the value's first lift to `floor` or beyond. `also`, when given, is moved
// by the same turns. A value that is not finite, or so large that one more turn no longer
// changes it, gives 1001 with nothing changed.
ZvResultCode ZvLiftByTurns(double& value, double floor, double turn, double* also = nullptr);
// Adds whole turns to `end` until it lies above `start` (end > start; an end already above stays).
ZvResultCode ZvRaiseAboveByTurns(double start, double& end, double turn);
// Takes whole turns from `value` until it lies below `limit`.
ZvResultCode ZvLowerBelowByTurns(double limit, double& value, double turn);
// The angle range of circles and ellipses: a negative start is lifted to [0, 2π), then the end
// is raised above the start (a start equal to the end is a full turn). 1001 (nothing changed)
// for values that are not finite or too large for whole turns to matter.
ZvResultCode ZvNormalizeAngleRange(double& start, double& end);

// The angle range of the same arc run backwards in the reversed frame: the negated angles,
// lifted by whole turns until the new start is not negative and the new end lies above it.
ZvResultCode ZvReversedAngleRange(double start, double end, double& reversedStart,
                                  double& reversedEnd);

// The value that `value` reads back as from an analytic record ("%.15g").
double ZvGexaRealAsRead(double value);
// 1001 unless t0 and t1, written into a record, read back with t0 < t1: a range that the
// record's reader would refuse or widen is not written.
ZvResultCode ZvGexaCheckRangeReadsBack(double t0, double t1);

// The record of an analytic curve in a frame: the tag, the frame, then the curve's numbers on
// one line; the last two are its range, and a range that would not read back rising gives 1001
// with nothing written.
ZvResultCode ZvGexaWriteFramedCurve(ZvLowLevelAsciiOutput& output, const char* tag,
                                    const ZvCoordinateSystem& frame, const double* numbers,
                                    int count);
// Reads the frame and the `count` numbers of such a record (after its tag).
ZvResultCode ZvGexaReadFramedCurve(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame,
                                   double* numbers, int count);

// Sets the record's knot range to [t0, t1] (the library's error as a code).
ZvResultCode ZvSetKnotRange(curve* record, double t0, double t1);
// The record's degree, highest pole index, poles, highest knot index and knots (1001 for an empty
// record).
ZvResultCode ZvBreakUpRecord(const curve* record, int16_t& degree, int32_t& n, cpoint*& poles,
                             int32_t& k, double*& knots);
// A new empty record on the stack filled with the straight from p to q over [0, 1].
ZvResultCode ZvMakeLineRecord(stacks* stack, const point& p, const point& q, curve*& record);
// The frame with the same origin and x axis and the y axis negated (its z axis comes out
// negated too): the frame of a reversed analytic arc.
ZvResultCode ZvReversedFrame(const ZvCoordinateSystem& frame, ZvCoordinateSystem& reversed);

// ---- Affine images of conics ----------------------------------------------------------------
//
// A matrix maps a conic in a frame onto a conic of the same kind, in general in another frame
// and with other numbers: the images of the frame's origin and axes are not a frame any more.
// Each function finds the image's own frame and numbers, and how its parameter relates to the
// source's, from the image O of the origin and the images U, V of the x and y axes under the
// matrix's linear part; 1001 when the map leaves no conic of the kind (a flattened plane).

// The image of the frame under the matrix: O, U and V as above.
ZvResultCode ZvFrameImage(const rmatrix* matrix, const ZvCoordinateSystem& frame, point& O,
                          point& U, point& V);
// The ellipse O + a cos t U + b sin t V: its frame, radii and the shift: the image's own
// parameter is t - shift. Conjugate diameters already square to each other keep the shift 0.
ZvResultCode ZvEllipseImage(const point& O, const point& U, const point& V, double a, double b,
                            ZvCoordinateSystem& frame, double& a2, double& b2, double& shift);
// The hyperbola O + a cosh t U + b sinh t V, likewise.
ZvResultCode ZvHyperbolaImage(const point& O, const point& U, const point& V, double a, double b,
                              ZvCoordinateSystem& frame, double& a2, double& b2, double& shift);
// The parabola O + f t^2 U + 2 f t V: its frame (origin at the vertex), focal length, and the
// parameter map s = (t - shift) / stretch.
ZvResultCode ZvParabolaImage(const point& O, const point& U, const point& V, double f,
                             ZvCoordinateSystem& frame, double& f2, double& shift,
                             double& stretch);
