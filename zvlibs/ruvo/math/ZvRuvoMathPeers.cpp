// Minimal working forms of the neighbours' functions declared in ZvRuvoMathPeers.h (see there).
#include "ZvRuvoMathPeers.h"

#include <cmath>

#include "ZvRuvoMathFailureTrace.h"
#include "qk/QkMatrix.h"
#include "qk/QkTArray.h"

ZvResultCode ZvEdgeMarker::GetEdge(const ZvEdgeMarker& marker, double tolerance, double& edge) {
  edge = 0.0;
  double fraction = 0.5;
  double step = 0.25;
  // Each pass tests one fraction and halves the step. A valid result moves edge up to that
  // fraction and searches higher; an invalid one searches lower. Example: with tolerance 0.1, only
  // 0.5 and then either 0.75 or 0.25 are tested. Edge stays 0 when no tested fraction is valid.
  while (step > tolerance) {
    bool valid = false;
    ZV_RMATH_CHECK(marker.IsValid(fraction, valid));
    if (valid) {
      edge = fraction;
      fraction += step;
    } else {
      fraction -= step;
    }
    step *= 0.5;
  }
  return ZV_OK;
}

namespace {

// The p + 1 basis functions of degree p that do not vanish at u, over the knot span `span`.
void NonZeroBasis(const ZvStdVector<double>& knots, uint32_t span, double u, uint32_t p,
                  double* values) {
  // The fixed arrays hold degrees up to 31; left and right keep the distances of u from the knots
  // below and above the span.
  double left[32];
  double right[32];
  values[0] = 1.0;
  for (uint32_t j = 1; j <= p; ++j) {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0.0;
    for (uint32_t r = 0; r < j; ++r) {
      const double denominator = right[r + 1] + left[j - r];
      // Repeated knots make a zero denominator; that term then contributes 0 instead of dividing.
      const double temp = denominator != 0.0 ? values[r] / denominator : 0.0;
      values[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    values[j] = saved;
  }
}

// The knot span holding u among n control points of degree p (the last span for the end).
uint32_t FindSpan(const ZvStdVector<double>& knots, uint32_t n, uint32_t p, double u) {
  // Example: with n = 4, p = 2 and knots {0, 0, 0, 0.45, 1, 1, 1}, u = 0.7 gives span 3, and u = 1
  // (the end) also gives 3 through this early return.
  if (u >= knots[n]) return n - 1;
  uint32_t span = p;
  while (span + 1 < n && u >= knots[span + 1]) ++span;
  return span;
}

}  // namespace

ZvResultCode InterpolateCurve(const QkContext& context, unsigned dimension, unsigned degree,
                              const ZvStdVector<double>& parameters,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve) {
  const uint32_t n = points.size();
  // The degree limit of 25 keeps p + 1 within the 32-entry basis arrays.
  if (n > 1000 || n < 2 || degree == 0 || degree > 25) ZV_RMATH_FAIL(ZV_FAIL);
  if (parameters.size() != n) ZV_RMATH_FAIL(ZV_ASSERT_FAILURE);
  // With no more points than the degree, the degree the points allow.
  const uint32_t p = degree < n - 1 ? degree : n - 1;
  ZvStdVector<double> knots;
  // There are p + 1 copies of each end parameter, and each of the n - p - 1 interior knots is the
  // average of p consecutive parameters, giving n + p + 1 knots. Example: parameters 0, 0.3, 0.6,
  // 1 with p = 2 give knots 0, 0, 0, 0.45, 1, 1, 1.
  for (uint32_t k = 0; k <= p; ++k) knots.push_back(parameters[0]);
  for (uint32_t j = 1; j + p < n; ++j) {
    double sum = 0.0;
    for (uint32_t k = j; k < j + p; ++k) sum += parameters[k];
    knots.push_back(sum / p);
  }
  for (uint32_t k = 0; k <= p; ++k) knots.push_back(parameters[n - 1]);
  ZV_RMATH_CHECK(knots.IsOkay());

  QkMatrix matrix(n, n);
  if (matrix.GetNumRows() != n) ZV_RMATH_FAIL(ZV_OUT_OF_MEMORY);
  for (uint32_t j = 0; j < n; ++j) {
    const double u = parameters[j];
    if (!std::isfinite(u)) ZV_RMATH_FAIL(ZV_FAIL);
    const uint32_t span = FindSpan(knots, n, p, u);
    double values[32];
    NonZeroBasis(knots, span, u, p, values);
    // Row j holds the p + 1 basis functions that do not vanish at parameter j, in columns span - p
    // to span; all other entries stay 0.
    for (uint32_t r = 0; r <= p; ++r) matrix.SetAt(j, span - p + r, values[r]);
  }
  QkTA<uint32_t> pivots;
  // A single LU factorisation serves all three coordinate solves.
  ZV_RMATH_CHECK(matrix.LUDecompose(pivots));
  QkTA<QkVector3d> controls;
  controls.SetSize(n);
  if (controls.GetSize() != n) ZV_RMATH_FAIL(ZV_OUT_OF_MEMORY);
  // Three coordinates are solved whatever the dimension argument.
  for (uint32_t c = 0; c < 3; ++c) {
    QkTA<double> rhs;
    QkTA<double> solution;
    for (uint32_t j = 0; j < n; ++j) rhs.Add(points[j][c]);
    if (rhs.GetSize() != n) ZV_RMATH_FAIL(ZV_OUT_OF_MEMORY);
    ZV_RMATH_CHECK(matrix.SolveWithLUMatrix(pivots, rhs, solution));
    for (uint32_t j = 0; j < n; ++j) controls[j][c] = solution[j];
  }
  QkTA<uint32_t> multiplicities;
  QkTA<double> values;
  // Knots are merged into distinct values with multiplicities, using exact equality, in the form
  // that CreateCanonical takes.
  for (uint32_t k = 0; k < knots.size(); ++k) {
    if (values.GetSize() > 0 && values[values.GetSize() - 1] == knots[k]) {
      multiplicities[multiplicities.GetSize() - 1] += 1;
    } else {
      values.Add(knots[k]);
      multiplicities.Add(1);
    }
  }
  QkBSplineCurve* made = nullptr;
  ZV_RMATH_CHECK(QkBSplineCurve::CreateCanonical(context, dimension, p, controls, 5,
                                                 multiplicities, values, 1, nullptr, nullptr,
                                                 made));
  curve = made;
  return ZV_OK;
}

ZvResultCode InterpolateCurve(const QkContext& context, unsigned dimension, unsigned degree,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve,
                              ZvStdVector<double>* parameters) {
  ZvStdVector<double> local;
  // The caller's vector is appended to, not cleared, so it must start empty; otherwise the size
  // check in the other overload fails.
  ZvStdVector<double>& chord = parameters ? *parameters : local;
  const uint32_t n = points.size();
  double total = 0.0;
  for (uint32_t i = 1; i < n; ++i) total += (points[i] - points[i - 1]).Length();
  // Points that all coincide have no chord-length parameters.
  if (n > 1 && !(total > 0.0)) ZV_RMATH_FAIL(ZV_FAIL);
  double running = 0.0;
  chord.push_back(0.0);
  // Example: points (0,0,0), (3,0,0) and (3,4,0) have total length 7 and get parameters 0, 3/7 and
  // 1.
  for (uint32_t i = 1; i < n; ++i) {
    running += (points[i] - points[i - 1]).Length();
    chord.push_back(running / total);
  }
  ZV_RMATH_CHECK(chord.IsOkay());
  // Setting the last parameter to exactly 1 removes rounding left by the division.
  chord.back() = 1.0;
  ZV_RMATH_CHECK(InterpolateCurve(context, dimension, degree, chord, points, curve));
  return ZV_OK;
}

ZvResultCode ZvRuvoOffsetSurface(const QkContext& context, QkSurface* surface, int ownsBase,
                                 double distance, QkOffsetSurface*& result) {
  if (!surface) ZV_RMATH_FAIL(ZV_FAIL);
  // A surface that does not pass IsKindOf(15400) is wrapped in a new offset surface, which owns it
  // as ownsBase says.
  if (!surface->IsKindOf(15400)) {
    QkOffsetSurface* made = new (context) QkOffsetSurface(distance, surface, ownsBase);
    if (!made) ZV_RMATH_FAIL(ZV_OUT_OF_MEMORY);
    result = made;
    return ZV_OK;
  }
  QkOffsetSurface* offset = static_cast<QkOffsetSurface*>(surface);
  // An owned offset surface is changed in place: the distances are summed and the same object is
  // returned.
  if (ownsBase) {
    offset->SetOffsetDistance(offset->GetOffsetDistance() + distance);
    result = offset;
    return ZV_OK;
  }
  // A surface that is not owned is left alone: its base is copied, and a new offset at the summed
  // distance owns that copy, which is deleted again if the allocation fails.
  QkSurface* copy = nullptr;
  ZV_RMATH_CHECK(offset->GetBaseSurface()->Copy(context, copy));
  QkOffsetSurface* made =
      new (context) QkOffsetSurface(offset->GetOffsetDistance() + distance, copy, 1);
  if (!made) {
    delete copy;
    ZV_RMATH_FAIL(ZV_OUT_OF_MEMORY);
  }
  result = made;
  return ZV_OK;
}
