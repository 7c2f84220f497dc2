// Box, knot and weight helpers shared by the Gexa objects.
//
// Boxes are the NURBS library's minmaxbox: x min, x max, y min, y max, z min, z max (a
// parameter-space box holds u in the x pair and v in the y pair). Knot vectors are arrays of
// non-decreasing doubles as the library reports them.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"

// ---- Boxes -----------------------------------------------------------------------------------

// The box becomes the single point.
void SetBoxToPoint(const point& p, minmaxbox& box);
// Grows the box to contain the point.
void AddPointToBox(const point& p, minmaxbox& box);
// The box becomes the union of both.
void AccumlateBoxes(minmaxbox& box, const minmaxbox& other);
// Every minimum decreases by d and every maximum increases by d.
void ExpandBoxAbsolute(minmaxbox& box, double d);
// Grows every side by (the length of the box's diagonal / 100) × percent.
void ExpandBoxRelative(minmaxbox& box, double percent);
// The box of the eight corners moved by the matrix. A corner the matrix cannot move (a zero
// weight for it) is left out; when it can move none, the box stays.
void TransformBox(minmaxbox& box, const rmatrix* matrix);

// ---- Knots -----------------------------------------------------------------------------------

// Against a knot vector of n ≥ 1 values: a t below the first knot becomes the first, one above
// the last becomes the last; otherwise t moves to the nearest knot closer than
// 1e-9 × max(1, |t|) (the first of equally near ones), and stays when there is none. Nothing
// changes for n = 0.
void ZvAdjustIfNearKnot(unsigned n, const double* knots, double& t);
// The same against the whole knot vector of a NURBS curve (nothing for an empty record).
void ZvAdjustIfNearKnot(const curve* record, double& t);
// Snaps both ends, then clamps them to the domain [knots[degree], knots[n - degree - 1]]; with
// fewer than degree + 1 knots there is no domain and only the snap runs.
void AdjustParametersToKnotVector(unsigned degree, unsigned n, const double* knots, double& t0,
                                  double& t1);
// AdjustParametersToKnotVector in u and then in v over a NURBS surface's knot vectors.
void ZvAdjustParametersIfNearKnot(const surface* record, double& u0, double& u1, double& v0,
                                  double& v1);

// ---- Weights ---------------------------------------------------------------------------------

// Rescales the weights so that they lie within [0.001, 100]: weights already inside stay
// (1000); a spread above 100000 cannot be rescaled (1001, nothing changes); otherwise all are
// divided by the factor that brings the smallest to 0.001, or else the largest to 100. A weight
// that is not positive (or not a number) gives 1001 and nothing changes.
ZvResultCode NormalizeWeightsIfOutOfRange(double* weights, unsigned n);
// The same over rowCount rows of rowLength weights; afterwards the weights are checked to lie
// within [0.001, 100] (1005 when rounding put one a hair outside, the weights already divided).
ZvResultCode NormalizeWeightsIfOutOfRange(double** rows, unsigned rowCount, unsigned rowLength);
