// Banded linear systems and the least-squares fitting of polynomial B-splines.
#include <algorithm>

#include "NurbsInternal.h"

namespace gx {

// Takes storage for 2 w + 1 diagonals in each of the n rows from the stack s. It returns false
// when the stack cannot supply it.
bool Band::Init(int64_t n, int w, stacks* s) {
  m_n = n;
  m_w = w;
  m_a = TakeArray<double>(s, n * (2 * w + 1));
  return m_a != nullptr;
}

// Factors the matrix in place as L U without pivoting. The multipliers overwrite the part below
// the diagonal and U keeps the rest, so the band width never grows. A zero, NaN or infinite pivot
// fails with kEquations.
bool Band::Factor() {
  for (int64_t k = 0; k < m_n; ++k) {
    const double pivot = At(k, k);
    if (!(std::fabs(pivot) > 0) || !Finite(pivot)) return Fail(kEquations), false;
    const int64_t last = std::min<int64_t>(m_n - 1, k + m_w);
    for (int64_t i = k + 1; i <= last; ++i) {
      double& l = At(i, k);
      if (l == 0) continue;
      l /= pivot;
      for (int64_t j = k + 1; j <= last; ++j) At(i, j) -= l * At(k, j);
    }
  }
  return true;
}

// Solves A x = b in place; Factor must already have run. It does forward substitution with the
// unit lower factor, then back substitution that divides by U's diagonal.
void Band::Solve(double* b) const {
  Band& a = const_cast<Band&>(*this);
  for (int64_t i = 0; i < m_n; ++i)
    for (int64_t k = std::max<int64_t>(0, i - m_w); k < i; ++k) b[i] -= a.At(i, k) * b[k];
  for (int64_t i = m_n - 1; i >= 0; --i) {
    const int64_t last = std::min<int64_t>(m_n - 1, i + m_w);
    for (int64_t k = i + 1; k <= last; ++k) b[i] -= a.At(i, k) * b[k];
    b[i] /= a.At(i, i);
  }
}

// Builds a clamped knot vector from the breakpoints b[0 .. k]: p + 1 copies of each end and each
// inner break once, k + 2 p + 1 knots in all. For p = 2 and k = 2 it gives b0 b0 b0 b1 b2 b2 b2.
void BreakKnots(const double* b, int32_t k, int p, double* U) {
  for (int i = 0; i <= p; ++i) {
    U[i] = b[0];
    U[k + p + i] = b[k];
  }
  for (int32_t i = 1; i < k; ++i) U[p + i] = b[i];
}

bool FitLeastSquares(int32_t n, int p, const double* U, const double* t, const point* Q,
                     int64_t count, point* P, stacks* s) {
  // The end poles interpolate the first and last points. With n = 1 there is no inner pole left to
  // solve.
  P[0] = Q[0];
  P[n] = Q[count - 1];
  if (n == 1) return true;
  // Unknowns: poles 1 .. n - 1; the normal equations are banded with p diagonals on each side.
  const int64_t unknowns = n - 1;
  Band a;
  double* rhs = TakeArray<double>(s, 3 * unknowns);
  double* N = TakeArray<double>(s, p + 1);
  if (!a.Init(unknowns, p, s) || !rhs || !N) return false;
  double* rx = rhs;
  double* ry = rhs + unknowns;
  double* rz = rhs + 2 * unknowns;
  // Each parameter adds its N^T N to the matrix and its N^T q to the three right sides. Only the p
  // + 1 functions of span k are nonzero, so every entry lies within p of the diagonal.
  for (int64_t r = 0; r < count; ++r) {
    const int32_t k = FindSpan(n, p, U, t[r], 2);
    BasisFuns(k, t[r], p, U, N);
    // The fixed end poles move to the right-hand side.
    point q = Q[r];
    for (int j = 0; j <= p; ++j) {
      const int32_t i = k - p + j;
      if (i == 0) q = Sub(q, Mul(N[j], P[0]));
      if (i == n) q = Sub(q, Mul(N[j], P[n]));
    }
    for (int j = 0; j <= p; ++j) {
      const int32_t i = k - p + j;
      if (i < 1 || i > n - 1) continue;
      rx[i - 1] += N[j] * q.x;
      ry[i - 1] += N[j] * q.y;
      rz[i - 1] += N[j] * q.z;
      for (int l = 0; l <= p; ++l) {
        const int32_t i2 = k - p + l;
        if (i2 < 1 || i2 > n - 1) continue;
        a.At(i - 1, i2 - 1) += N[j] * N[l];
      }
    }
  }
  if (!a.Factor()) return false;
  a.Solve(rx);
  a.Solve(ry);
  a.Solve(rz);
  for (int32_t i = 1; i < n; ++i) P[i] = P3(rx[i - 1], ry[i - 1], rz[i - 1]);
  return true;
}

}  // namespace gx
