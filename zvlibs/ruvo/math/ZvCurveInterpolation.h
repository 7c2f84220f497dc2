// Global spline interpolation through points: chord-length parameters, knots by averaging, one
// square collocation system factorised once and solved for every coordinate (and the weights),
// and a clamped kernel B-spline built from the solution. Output vectors are appended to unless
// said otherwise; a vector that cannot grow gives 1002.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkContext;
class QkMatrix;

// The largest system solved: more points are refused with 1001.
constexpr uint32_t kZvMaxInterpolationPoints = 1000;

// The degree a spline through `count` points can have: the asked degree, or count - 1 when there
// are no more points than that (three points at degree 3 make a quadratic). Every operation
// below that takes a degree and a number of points uses this one, so knots, collocation and the
// curve agree (count + degree + 1 knots).
uint32_t ZvInterpolationDegree(uint32_t degree, uint32_t count);

// Chord-length parameters: 0, then the running sum of the distances between neighbours over
// their total, the last exactly 1 (a single point gets 1). 1001 for no points, and for points
// that all coincide or whose distances are not finite.
ZvResultCode GetPointParameters(const ZvStdVector<QkVector3d>& points,
                                ZvStdVector<double>& parameters);

// The averaged full knot vector for the parameters at the degree (see ZvInterpolationDegree):
// degree + 1 copies of the first, the means of each `degree` consecutive inner parameters,
// degree + 1 copies of the last. 1005 for no parameters or degree 0.
ZvResultCode GetKnotsFromParameters(const ZvStdVector<double>& parameters, uint32_t degree,
                                    ZvStdVector<double>& knots);

// Fills the n x n matrix with the basis values N_i(u_j) (row j, column i) and factorises it in
// place; `pivots` receives the factorisation's row exchanges. 1005 when the matrix is not n x n
// or the parameters or knots do not fit n; the NURBS library's and the factorisation's codes
// (a singular system from repeated parameters) as they come.
ZvResultCode FactorCollocationMatrix(uint32_t n, const ZvStdVector<double>& parameters,
                                     uint32_t degree, const ZvStdVector<double>& knots,
                                     QkMatrix& matrix, QkTA<uint32_t>& pivots);

// Back substitution with the factors for the x, y and z coordinates, and for the weights when
// weights are given. controlPoints (and controlWeights) are resized to the number of points. 1001
// beyond 1000 points, 1005 for weights of another count.
ZvResultCode SolveWithFactors(const ZvStdVector<QkVector3d>& points,
                              const ZvStdVector<double>& weights, const QkMatrix& matrix,
                              const QkTA<uint32_t>& pivots, ZvStdVector<QkVector3d>& controlPoints,
                              ZvStdVector<double>& controlWeights);

// The whole solve: the control points (and weights, when weights are given) of the spline
// through the points at the parameters. 1001 beyond 1000 points or for fewer than 2, 1005 for
// weights or parameters of another count; nothing is written on failure.
ZvResultCode SolveForControlPoints(const ZvStdVector<QkVector3d>& points,
                                   const ZvStdVector<double>& weights,
                                   const ZvStdVector<double>& parameters, uint32_t degree,
                                   const ZvStdVector<double>& knots,
                                   ZvStdVector<QkVector3d>& controlPoints,
                                   ZvStdVector<double>& controlWeights);
ZvResultCode SolveForControlPoints(const ZvStdVector<QkVector3d>& points,
                                   const ZvStdVector<double>& parameters, uint32_t degree,
                                   const ZvStdVector<double>& knots,
                                   ZvStdVector<QkVector3d>& controlPoints);

// A full knot vector as runs: each distinct value (only exactly equal knots share a run) with
// its multiplicity, appended.
ZvResultCode SplitKnots(const ZvStdVector<double>& knots, QkTA<uint32_t>& multiplicities,
                        QkTA<double>& values);
// The inverse: each value appended as often as its multiplicity.
ZvResultCode ExpandKnots(const QkTA<uint32_t>& multiplicities, const QkTA<double>& values,
                         ZvStdVector<double>& knots);
// The curve's full knot vector, appended.
ZvResultCode GetFullKnotVector(const QkBSplineCurve* curve, ZvStdVector<double>& knots);

// A new polynomial kernel B-spline of the dimension and degree with the control points and the
// full knot vector, made in `context`. `curve` receives it (a curve held there before is not
// deleted); on failure it is untouched.
ZvResultCode MakeQkBSpline(const QkContext& context, uint32_t dimension, uint32_t degree,
                           const ZvStdVector<QkVector3d>& controlPoints,
                           const ZvStdVector<double>& knots, QkBSplineCurve*& curve);

// The spline of the degree (see ZvInterpolationDegree) through each point at its parameter.
ZvResultCode InterpolateCurve(const QkContext& context, uint32_t dimension, uint32_t degree,
                              const ZvStdVector<double>& parameters,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve);
// The same at the chord-length parameters, which are appended to `parameters` when it is given.
ZvResultCode InterpolateCurve(const QkContext& context, uint32_t dimension, uint32_t degree,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve,
                              ZvStdVector<double>* parameters = nullptr);
