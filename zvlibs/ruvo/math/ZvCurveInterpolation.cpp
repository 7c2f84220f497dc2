// Global spline interpolation.
#include "ZvCurveInterpolation.h"

#include <cmath>

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvGexaErrorStatus.h"
#include "ZvRuvoMathCheck.h"

namespace {

// The kernel's curve form and knot type for an interpolated curve (passed as they are).
constexpr int32_t kCurveForm = 5;
constexpr int32_t kKnotType = 1;

// Reports whether the vector is still okay after the push, so a failed growth reaches the caller
// as a result code instead of going unnoticed.
template <class T>
ZvResultCode Append(ZvStdVector<T>& v, const T& value) {
  v.push_back(value);
  return v.IsOkay();
}

// Sizes a kernel array of doubles; 1002 when it cannot grow.
ZvResultCode SizeArray(QkTA<double>& a, uint32_t n) {
  a.SetSize(n);
  return a.GetSize() == n ? ZV_OK : ZV_OUT_OF_MEMORY;
}

}  // namespace

// Caps the degree at one less than the point count, because n points fix at most degree n-1:
// degree 3 with 3 points gives 2. A count of 0 leaves the degree unchanged. Every step below
// applies this same cap, so the knot count n+p+1 always agrees with the matrix size.
uint32_t ZvInterpolationDegree(uint32_t degree, uint32_t count) {
  if (count > 0 && degree > count - 1) return count - 1;
  return degree;
}

// Builds chord-length parameters: each point's share of the total polyline length. For points
// (0,0,0), (3,0,0), (3,4,0) the total is 7 and the parameters are 0, 3/7, 1. They are appended to
// `parameters`, and only after all of them have been made.
ZvResultCode GetPointParameters(const ZvStdVector<QkVector3d>& points,
                                ZvStdVector<double>& parameters) {
  ZV_RMC_CHECK(points.IsOkay());
  const uint32_t n = points.size();
  if (n == 0) ZV_RMC_FAIL_WITH(ZV_FAIL);
  double total = 0.0;
  for (uint32_t i = 1; i < n; ++i) total += points[i].DistanceBetween(points[i - 1]);
  // Points that all coincide have no chord-length parameters (nor do points at infinity).
  if (n > 1 && !(total > 0.0 && std::isfinite(total))) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<double> made;
  double running = 0.0;
  ZV_RMC_CHECK(Append(made, 0.0));
  for (uint32_t i = 1; i < n; ++i) {
    running += points[i].DistanceBetween(points[i - 1]) / total;
    ZV_RMC_CHECK(Append(made, running));
  }
  // The running sum of divided lengths can finish just off 1, so the last value is set to exactly
  // 1.
  made[n - 1] = 1.0;
  parameters.insert(parameters.end(), made.begin(), made.end());
  ZV_RMC_CHECK(parameters.IsOkay());
  return ZV_OK;
}

// Knots by averaging: p+1 copies of the first parameter, then n-p-1 interior knots, each the mean
// of p consecutive parameters from index j, then p+1 copies of the last, n+p+1 in all. For
// parameters 0, .25, .6, 1 with p=2 the result is 0,0,0, .425, 1,1,1. The knots are appended to
// `knots`.
ZvResultCode GetKnotsFromParameters(const ZvStdVector<double>& parameters, uint32_t degree,
                                    ZvStdVector<double>& knots) {
  ZV_RMC_CHECK(parameters.IsOkay());
  const uint32_t n = parameters.size();
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(n > 0 && degree > 0));
  const uint32_t p = ZvInterpolationDegree(degree, n);
  ZvStdVector<double> made;
  made.reserve(n + p + 1);
  ZV_RMC_CHECK(made.IsOkay());
  for (uint32_t k = 0; k <= p; ++k) ZV_RMC_CHECK(Append(made, parameters[0]));
  if (p > 0) {
    for (uint32_t j = 1; j + p < n; ++j) {
      double sum = 0.0;
      for (uint32_t i = j; i < j + p; ++i) sum += parameters[i];
      ZV_RMC_CHECK(Append(made, sum / static_cast<double>(p)));
    }
  }
  for (uint32_t k = 0; k <= p; ++k) ZV_RMC_CHECK(Append(made, parameters[n - 1]));
  knots.insert(knots.end(), made.begin(), made.end());
  ZV_RMC_CHECK(knots.IsOkay());
  return ZV_OK;
}

// Fills the collocation matrix so that entry (j, i) is basis function i of degree p at parameter
// j, then LU-factors it in place into `pivots`. The caller must size the matrix n by n and pass
// n+p+1 knots.
ZvResultCode FactorCollocationMatrix(uint32_t n, const ZvStdVector<double>& parameters,
                                     uint32_t degree, const ZvStdVector<double>& knots,
                                     QkMatrix& matrix, QkTA<uint32_t>& pivots) {
  ZV_RMC_CHECK(parameters.IsOkay());
  ZV_RMC_CHECK(knots.IsOkay());
  const uint32_t p = ZvInterpolationDegree(degree, n);
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(n > 0 && p > 0 && parameters.size() == n &&
                              knots.size() == n + p + 1 && matrix.GetNumRows() == n &&
                              matrix.GetNumColumns() == n));
  knotrec record;
  // The kernel's knot record takes the index of the last knot and a pointer into the vector's own
  // storage, not a copy.
  record.m = static_cast<int32_t>(knots.size() - 1);
  record.U = const_cast<double*>(knots.begin());
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      double value = 0.0;
      if (N_kntbas(&record, static_cast<int32_t>(i), static_cast<short>(p), parameters[j],
                   static_cast<short>(j == 0 ? 1 : 2), &value) != 0) {
        // A nonzero kernel return fails only when the converted status is not OK. Otherwise the
        // value is stored as it stands.
        const ZvResultCode rc = ConvertGexaErrorToQkStatus();
        if (rc != ZV_OK) ZV_RMC_FAIL_WITH(rc);
      }
      matrix.SetAt(j, i, value);
    }
  }
  ZV_RMC_CHECK(matrix.LUDecompose(pivots));
  return ZV_OK;
}

// Solves the factored system once per coordinate, reusing the same factors and right-hand-side
// array. An empty `weights` means no weights, and `controlWeights` is then left untouched.
// `controlPoints` is resized to n.
ZvResultCode SolveWithFactors(const ZvStdVector<QkVector3d>& points,
                              const ZvStdVector<double>& weights, const QkMatrix& matrix,
                              const QkTA<uint32_t>& pivots, ZvStdVector<QkVector3d>& controlPoints,
                              ZvStdVector<double>& controlWeights) {
  ZV_RMC_CHECK(points.IsOkay());
  ZV_RMC_CHECK(weights.IsOkay());
  const uint32_t n = points.size();
  if (n > kZvMaxInterpolationPoints) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(weights.size() == 0 || weights.size() == n));
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(matrix.GetNumRows() == n && matrix.GetNumColumns() == n));
  controlPoints.resize(n);
  ZV_RMC_CHECK(controlPoints.IsOkay());
  QkTA<double> rhs, solution;
  ZV_RMC_CHECK(SizeArray(rhs, n));
  for (uint32_t c = 0; c < 3; ++c) {
    for (uint32_t j = 0; j < n; ++j) rhs[j] = points[j][c];
    ZV_RMC_CHECK(matrix.SolveWithLUMatrix(pivots, rhs, solution));
    // The solution array is sized by the solve, so a wrong size is taken as a failed allocation.
    if (solution.GetSize() != n) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t j = 0; j < n; ++j) controlPoints[j][c] = solution[j];
  }
  if (weights.size() != 0) {
    controlWeights.resize(n);
    ZV_RMC_CHECK(controlWeights.IsOkay());
    for (uint32_t j = 0; j < n; ++j) rhs[j] = weights[j];
    ZV_RMC_CHECK(matrix.SolveWithLUMatrix(pivots, rhs, solution));
    if (solution.GetSize() != n) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t j = 0; j < n; ++j) controlWeights[j] = solution[j];
  }
  return ZV_OK;
}

// Needs at least two points, and parameters and knots that match them. Results are solved into
// locals and swapped out, so the outputs change only when every step succeeds.
ZvResultCode SolveForControlPoints(const ZvStdVector<QkVector3d>& points,
                                   const ZvStdVector<double>& weights,
                                   const ZvStdVector<double>& parameters, uint32_t degree,
                                   const ZvStdVector<double>& knots,
                                   ZvStdVector<QkVector3d>& controlPoints,
                                   ZvStdVector<double>& controlWeights) {
  ZV_RMC_CHECK(points.IsOkay());
  ZV_RMC_CHECK(weights.IsOkay());
  ZV_RMC_CHECK(parameters.IsOkay());
  const uint32_t n = points.size();
  if (n > kZvMaxInterpolationPoints || n < 2) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(weights.size() == 0 || weights.size() == n));
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(parameters.size() == n));
  QkMatrix matrix(n, n);
  // A matrix without its rows means the allocation failed.
  if (matrix.GetNumRows() != n) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkTA<uint32_t> pivots;
  ZV_RMC_CHECK(FactorCollocationMatrix(n, parameters, degree, knots, matrix, pivots));
  ZvStdVector<QkVector3d> solvedPoints;
  ZvStdVector<double> solvedWeights;
  ZV_RMC_CHECK(SolveWithFactors(points, weights, matrix, pivots, solvedPoints, solvedWeights));
  controlPoints.swap(solvedPoints);
  if (weights.size() != 0) controlWeights.swap(solvedWeights);
  return ZV_OK;
}

// Interpolates without weights: the empty weight vector makes the solver skip the weight solve, so
// `unused` receives nothing.
ZvResultCode SolveForControlPoints(const ZvStdVector<QkVector3d>& points,
                                   const ZvStdVector<double>& parameters, uint32_t degree,
                                   const ZvStdVector<double>& knots,
                                   ZvStdVector<QkVector3d>& controlPoints) {
  const ZvStdVector<double> noWeights;
  ZvStdVector<double> unused;
  ZV_RMC_CHECK(
      SolveForControlPoints(points, noWeights, parameters, degree, knots, controlPoints, unused));
  return ZV_OK;
}

// Run-length encodes a full knot vector into distinct values and their multiplicities, comparing
// with exact equality. For example, 0,0,0, .425, 1,1,1 becomes values 0, .425, 1 with
// multiplicities 3, 1, 3. Both arrays are appended to. A size that did not grow by one means an
// Add failed.
ZvResultCode SplitKnots(const ZvStdVector<double>& knots, QkTA<uint32_t>& multiplicities,
                        QkTA<double>& values) {
  ZV_RMC_CHECK(knots.IsOkay());
  const uint32_t n = knots.size();
  for (uint32_t i = 0; i < n;) {
    uint32_t run = 1;
    while (i + run < n && knots[i + run] == knots[i]) ++run;
    const uint32_t before = values.GetSize();
    values.Add(knots[i]);
    multiplicities.Add(run);
    if (values.GetSize() != before + 1 || multiplicities.GetSize() != values.GetSize())
      ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    i += run;
  }
  return ZV_OK;
}

// Does the reverse of SplitKnots, appending each value to `knots` as many times as its
// multiplicity.
ZvResultCode ExpandKnots(const QkTA<uint32_t>& multiplicities, const QkTA<double>& values,
                         ZvStdVector<double>& knots) {
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(multiplicities.GetSize() == values.GetSize()));
  for (uint32_t i = 0; i < values.GetSize(); ++i)
    for (uint32_t k = 0; k < multiplicities[i]; ++k) ZV_RMC_CHECK(Append(knots, values[i]));
  return ZV_OK;
}

// Reads the curve's distinct knots with their multiplicities and appends the expanded full vector
// to `knots`.
ZvResultCode GetFullKnotVector(const QkBSplineCurve* curve, ZvStdVector<double>& knots) {
  if (!curve) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  QkTA<double> values;
  QkTA<uint32_t> multiplicities;
  ZV_RMC_CHECK(curve->GetKnots(values, &multiplicities));
  ZV_RMC_CHECK(ExpandKnots(multiplicities, values, knots));
  return ZV_OK;
}

// Copies the control points into a kernel array and splits the knots into the form the kernel
// constructor takes. `curve` is written only when a curve was made.
ZvResultCode MakeQkBSpline(const QkContext& context, uint32_t dimension, uint32_t degree,
                           const ZvStdVector<QkVector3d>& controlPoints,
                           const ZvStdVector<double>& knots, QkBSplineCurve*& curve) {
  ZV_RMC_CHECK(controlPoints.IsOkay());
  QkTA<QkVector3d> points;
  points.SetSize(controlPoints.size());
  if (points.GetSize() != controlPoints.size()) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < controlPoints.size(); ++i) points[i] = controlPoints[i];
  QkTA<uint32_t> multiplicities;
  QkTA<double> values;
  ZV_RMC_CHECK(SplitKnots(knots, multiplicities, values));
  QkBSplineCurve* made = nullptr;
  ZV_RMC_CHECK(QkBSplineCurve::CreateCanonical(context, dimension, degree, points, kCurveForm,
                                               multiplicities, values, kKnotType, nullptr,
                                               nullptr, made));
  if (!made) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  curve = made;
  return ZV_OK;
}

// Interpolates through the points at the given parameters: averaged knots, then the control points
// solved from the collocation system, then the kernel curve with the capped degree. The parameter
// count is checked against the points inside SolveForControlPoints.
ZvResultCode InterpolateCurve(const QkContext& context, uint32_t dimension, uint32_t degree,
                              const ZvStdVector<double>& parameters,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve) {
  ZV_RMC_CHECK(points.IsOkay());
  const uint32_t n = points.size();
  if (n > kZvMaxInterpolationPoints) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<double> knots;
  ZV_RMC_CHECK(GetKnotsFromParameters(parameters, degree, knots));
  ZvStdVector<QkVector3d> controlPoints;
  ZV_RMC_CHECK(SolveForControlPoints(points, parameters, degree, knots, controlPoints));
  ZV_RMC_CHECK(MakeQkBSpline(context, dimension, ZvInterpolationDegree(degree, n), controlPoints,
                             knots, curve));
  return ZV_OK;
}

// Computes chord-length parameters and interpolates with them. When `parameters` is given, the new
// values are appended to it.
ZvResultCode InterpolateCurve(const QkContext& context, uint32_t dimension, uint32_t degree,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve,
                              ZvStdVector<double>* parameters) {
  ZV_RMC_CHECK(points.IsOkay());
  if (points.size() > kZvMaxInterpolationPoints) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<double> local;
  ZvStdVector<double>& used = parameters ? *parameters : local;
  ZV_RMC_CHECK(used.IsOkay());
  const uint32_t before = used.size();
  ZV_RMC_CHECK(GetPointParameters(points, used));
  ZvStdVector<double> own;
  // Only the values just appended are copied into `own`, so earlier contents of the caller's
  // vector do not enter the interpolation. For example, a caller vector holding 2 values with 3
  // points grows to 5, and `own` takes the last 3.
  own.insert(own.end(), used.begin() + before, used.end());
  ZV_RMC_CHECK(own.IsOkay());
  ZV_RMC_CHECK(InterpolateCurve(context, dimension, degree, own, points, curve));
  return ZV_OK;
}
