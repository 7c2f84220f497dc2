// Box, knot and weight helpers.
#include "ZvGexaBoxKnotWeight.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative snap distance for parameters: it is multiplied by max(1, |t|), so t = 1000 snaps within
// 1e-6 and t = 0.5 within 1e-9.
constexpr double kKnotSnap = 1e-9;
constexpr double kLowestWeight = 0.001;
constexpr double kHighestWeight = 100;
// Largest allowed ratio of highest to lowest weight. It equals kHighestWeight / kLowestWeight, so
// one division can always bring both ends inside the range.
constexpr double kWidestWeightSpread = 100000;

// Smallest and largest of the weights; false when one is not positive (or not a number).
template <class Visit>
bool WeightRange(Visit visit, double& lowest, double& highest) {
  bool positive = true;
  bool first = true;
  visit([&](double w) {
    // Written as !(w > 0) so that a NaN, for which every comparison is false, also marks the set
    // as not positive.
    if (!(w > 0)) positive = false;
    // The first weight sets both ends, so the caller's starting values never take part. A NaN met
    // later moves neither end.
    if (first || w < lowest) lowest = w;
    if (first || w > highest) highest = w;
    first = false;
  });
  return positive;
}

// The divisor that brings the weights into range; 1000 with 1 when they are inside already.
ZvResultCode WeightDivisor(double lowest, double highest, double& divisor) {
  divisor = 1;
  if (lowest >= kLowestWeight && highest <= kHighestWeight) return ZV_OK;
  // Example: lowest 0.0001 and highest 5 give a spread of 50000, so divisor 0.1 yields 0.001 and
  // 50. A spread of 200000 is refused, and the weights stay as they are.
  if (highest / lowest > kWidestWeightSpread) ZV_FAIL_WITH(ZV_FAIL);
  if (lowest < kLowestWeight) {
    // Dividing by this makes the smallest exactly 0.001. The spread check above then keeps the
    // largest at most 100, even when it was also above 100.
    divisor = lowest / kLowestWeight;
  } else {
    ZV_CHECK(zv_assert2(highest > kHighestWeight, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    // Example: lowest 1 and highest 500 give divisor 5, so the weights become 0.2 and 100. The
    // spread limit keeps the smallest at 0.001 or more.
    divisor = highest / kHighestWeight;
  }
  return ZV_OK;
}

}  // namespace

// ---- Boxes -----------------------------------------------------------------------------------

void SetBoxToPoint(const point& p, minmaxbox& box) {
  box.xmin = box.xmax = p.x;
  box.ymin = box.ymax = p.y;
  box.zmin = box.zmax = p.z;
}

void AddPointToBox(const point& p, minmaxbox& box) {
  box.xmin = std::min(box.xmin, p.x);
  box.xmax = std::max(box.xmax, p.x);
  box.ymin = std::min(box.ymin, p.y);
  box.ymax = std::max(box.ymax, p.y);
  box.zmin = std::min(box.zmin, p.z);
  box.zmax = std::max(box.zmax, p.z);
}

void AccumlateBoxes(minmaxbox& box, const minmaxbox& other) {
  point corner;
  corner.x = other.xmin;
  corner.y = other.ymin;
  corner.z = other.zmin;
  AddPointToBox(corner, box);
  corner.x = other.xmax;
  corner.y = other.ymax;
  corner.z = other.zmax;
  AddPointToBox(corner, box);
}

void ExpandBoxAbsolute(minmaxbox& box, double d) {
  box.xmin -= d;
  box.xmax += d;
  box.ymin -= d;
  box.ymax += d;
  box.zmin -= d;
  box.zmax += d;
}

void ExpandBoxRelative(minmaxbox& box, double percent) {
  double diagonal = 0;
  G_boxdia(&box, &diagonal);
  ExpandBoxAbsolute(box, diagonal / 100 * percent);
}

void TransformBox(minmaxbox& box, const rmatrix* matrix) {
  // Starting from the old box means the box stays unchanged when no corner can be moved.
  minmaxbox moved = box;
  bool any = false;
  // Bit 0 of the corner number picks the x end, bit 1 the y end and bit 2 the z end; corner 5
  // (binary 101) is (xmax, ymin, zmax).
  for (int corner = 0; corner < 8; ++corner) {
    point p;
    p.x = (corner & 1) ? box.xmax : box.xmin;
    p.y = (corner & 2) ? box.ymax : box.ymin;
    p.z = (corner & 4) ? box.zmax : box.zmin;
    if (A_trapoi(&p, matrix, &p) != 0) continue;
    // The first moved corner replaces the copied old box, and later ones grow it.
    if (any)
      AddPointToBox(p, moved);
    else
      SetBoxToPoint(p, moved);
    any = true;
  }
  box = moved;
}

// ---- Knots -----------------------------------------------------------------------------------

void ZvAdjustIfNearKnot(unsigned n, const double* knots, double& t) {
  if (n == 0 || !knots) return;
  // Values outside the vector are clamped rather than snapped, however far they lie from the ends.
  if (t < knots[0]) {
    t = knots[0];
    return;
  }
  if (t > knots[n - 1]) {
    t = knots[n - 1];
    return;
  }
  const double tolerance = kKnotSnap * std::max(1.0, std::fabs(t));
  // The nearest within the tolerance; of equally near knots the first.
  const double* nearest = nullptr;
  // The search starts at the tolerance and uses a strict comparison. A knot exactly at the
  // tolerance distance is therefore not taken, and an earlier equally near knot wins.
  double distance = tolerance;
  for (unsigned i = 0; i < n; ++i) {
    const double d = std::fabs(knots[i] - t);
    if (d < distance) {
      nearest = knots + i;
      distance = d;
    }
  }
  if (nearest) t = *nearest;
}

void ZvAdjustIfNearKnot(const curve* record, double& t) {
  int32_t n = 0, k = 0;
  int16_t p = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  if (U_curbre(record, &n, &poles, &p, &k, &knots) != 0 || k < 0) return;
  // k is taken as the last knot index, so k + 1 values are searched. A negative k or a failed
  // query leaves t unchanged.
  ZvAdjustIfNearKnot(static_cast<unsigned>(k) + 1, knots, t);
}

void AdjustParametersToKnotVector(unsigned degree, unsigned n, const double* knots, double& t0,
                                  double& t1) {
  ZvAdjustIfNearKnot(n, knots, t0);
  ZvAdjustIfNearKnot(n, knots, t1);
  // Example: degree 2 with knots 0,0,0,0.5,1,1,1 (n = 7) gives the domain [knots[2], knots[4]] =
  // [0, 1].
  if (!knots || n < degree + 1) return;
  if (knots[degree] > t0) t0 = knots[degree];
  if (t1 > knots[n - degree - 1]) t1 = knots[n - degree - 1];
}

void ZvAdjustParametersIfNearKnot(const surface* record, double& u0, double& u1, double& v0,
                                  double& v1) {
  int32_t n = 0, m = 0, r = 0, t = 0;
  int16_t p = 0, q = 0;
  cpoint** poles = nullptr;
  double* uKnots = nullptr;
  double* vKnots = nullptr;
  if (U_surbre(record, &n, &m, &poles, &p, &q, &r, &t, &uKnots, &vKnots) != 0 || r < 0 || t < 0 ||
      p < 0 || q < 0)
    return;
  // p and q serve as the degrees, and r and t as the last knot indices in u and v. A failed query
  // or any negative value leaves all four parameters unchanged.
  AdjustParametersToKnotVector(static_cast<unsigned>(p), static_cast<unsigned>(r) + 1, uKnots, u0,
                               u1);
  AdjustParametersToKnotVector(static_cast<unsigned>(q), static_cast<unsigned>(t) + 1, vKnots, v0,
                               v1);
}

// ---- Weights ---------------------------------------------------------------------------------

ZvResultCode NormalizeWeightsIfOutOfRange(double* weights, unsigned n) {
  if (n == 0) return ZV_OK;
  auto each = [&](auto f) {
    for (unsigned i = 0; i < n; ++i) f(weights[i]);
  };
  double lowest = 0, highest = 0;
  // Both overloads share WeightRange and WeightDivisor; only the traversal passed as each differs.
  if (!WeightRange(each, lowest, highest)) ZV_FAIL_WITH(ZV_FAIL);
  double divisor = 1;
  ZV_CHECK(WeightDivisor(lowest, highest, divisor));
  // With divisor 1 the weights already lie in range and are left untouched.
  if (divisor != 1)
    for (unsigned i = 0; i < n; ++i) weights[i] /= divisor;
  return ZV_OK;
}

ZvResultCode NormalizeWeightsIfOutOfRange(double** rows, unsigned rowCount, unsigned rowLength) {
  if (rowCount == 0 || rowLength == 0) return ZV_OK;
  auto each = [&](auto f) {
    for (unsigned i = 0; i < rowCount; ++i)
      for (unsigned j = 0; j < rowLength; ++j) f(rows[i][j]);
  };
  double lowest = 0, highest = 0;
  if (!WeightRange(each, lowest, highest)) ZV_FAIL_WITH(ZV_FAIL);
  double divisor = 1;
  ZV_CHECK(WeightDivisor(lowest, highest, divisor));
  if (divisor == 1) return ZV_OK;
  for (unsigned i = 0; i < rowCount; ++i)
    for (unsigned j = 0; j < rowLength; ++j) rows[i][j] /= divisor;
  // The range is recomputed from the divided weights. Its positivity result is not needed, because
  // dividing by a divisor derived from positive weights keeps every weight positive.
  WeightRange(each, lowest, highest);
  ZV_CHECK(zv_assert2(lowest >= kLowestWeight && highest <= kHighestWeight, __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  return ZV_OK;
}
