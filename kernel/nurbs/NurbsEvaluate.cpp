// Knot spans, basis functions, and the evaluation of curves and surfaces with their derivatives
// and boxes.
#include "NurbsInternal.h"

using namespace gx;

namespace gx {

// The span k in [p, n] whose basis functions are used at t. side 1 takes the limit from below; any
// other value takes it from above. Example: U = {0,0,0,1,2,3,3,3}, p = 2, n = 4, t = 1 gives k = 3
// from above (U[3] <= 1) and k = 2 from below (U[2] < 1).
int32_t FindSpan(int32_t n, int p, const double* U, double t, int side) {
  // At or past either end of the domain the end span is used, whatever the side.
  if (t >= U[n + 1]) return n;
  if (t <= U[p]) return p;
  // The largest k in [p, n] with U[k] <= t (from above) or U[k] < t (from below).
  int32_t lo = p, hi = n;
  while (lo < hi) {
    // mid rounds up so that lo = mid always moves; rounding down would loop forever once hi == lo
    // + 1.
    const int32_t mid = lo + (hi - lo + 1) / 2;
    const bool before = side == 1 ? U[mid] < t : U[mid] <= t;
    if (before)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// The p + 1 nonzero basis functions on span k into N[0 .. p], raising the degree one step at a
// time. Each denominator covers at least [U[k], U[k+1]], so it is positive when that span is
// nonempty. Example: p = 1, U[k] = 0, U[k+1] = 2, t = 0.5 gives N = {0.75, 0.25}.
void BasisFuns(int32_t k, double t, int p, const double* U, double* N) {
  double left[kMaxDegree + 1], right[kMaxDegree + 1];
  N[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - U[k + 1 - j];
    right[j] = U[k + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

namespace {

// The evaluators below keep their tables on the stack, sized for the most they may need; the
// common case (low degree, a few derivatives) runs in tables of its own size, which the stack
// checks of instrumented builds pass far faster. W bounds the degree + 1, D the derivatives + 1.
constexpr int kSmallW = 8;
// Two derivatives at most in each direction take the small path.
constexpr int kSmallD = 3;

// Basis functions and their derivatives up to d on span k. ndu keeps the functions of rising
// degree on and above its diagonal and the knot differences below it. ders gets d + 1 rows of p +
// 1, with row kk the kk-th derivatives; p must stay below W.
template <int W>
void DersBasisFunsIn(int32_t k, double t, int p, int d, const double* U, double* ders) {
  const int w = p + 1;
  // Indexed with stride w = p + 1 rather than W, so only the front of the table is used.
  double ndu[W * W];
  double left[W], right[W];
  double a[2 * W];
  ndu[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - U[k + 1 - j];
    right[j] = U[k + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j * w + r] = right[r + 1] + left[j - r];  // lower triangle: knot differences
      const double temp = ndu[r * w + j - 1] / ndu[j * w + r];
      ndu[r * w + j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j * w + j] = saved;
  }
  for (int j = 0; j <= p; ++j) ders[j] = ndu[j * w + p];
  // For each function r, a1 holds the coefficients of order kk - 1 and a2 those of order kk; the
  // two are swapped after each order.
  for (int r = 0; r <= p; ++r) {
    double* a1 = a;
    double* a2 = a + w;
    a1[0] = 1.0;
    for (int kk = 1; kk <= d; ++kk) {
      double dv = 0.0;
      const int rk = r - kk, pk = p - kk;
      if (r >= kk) {
        a2[0] = a1[0] / ndu[(pk + 1) * w + rk];
        dv = a2[0] * ndu[rk * w + pk];
      }
      // j1 and j2 keep the inner terms inside the triangle of ndu that exists for this r and kk.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a2[j] = (a1[j] - a1[j - 1]) / ndu[(pk + 1) * w + rk + j];
        dv += a2[j] * ndu[(rk + j) * w + pk];
      }
      if (r <= pk) {
        a2[kk] = -a1[kk - 1] / ndu[(pk + 1) * w + r];
        dv += a2[kk] * ndu[r * w + pk];
      }
      ders[kk * w + r] = dv;
      double* tmp = a1;
      a1 = a2;
      a2 = tmp;
    }
  }
  // Row kk is scaled by p! / (p - kk)!; for p = 3 the rows 1, 2 and 3 are multiplied by 3, 6 and
  // 6.
  double factor = p;
  for (int kk = 1; kk <= d; ++kk) {
    for (int j = 0; j <= p; ++j) ders[kk * w + j] *= factor;
    factor *= (p - kk);
  }
}

}  // namespace

// Picks the table size by degree only; d is bounded by p in every call in this file.
void DersBasisFuns(int32_t k, double t, int p, int d, const double* U, double* ders) {
  if (p < kSmallW)
    DersBasisFunsIn<kSmallW>(k, t, p, d, U, ders);
  else
    DersBasisFunsIn<kMaxDegree + 1>(k, t, p, d, U, ders);
}

// Counts exact matches only, so a knot that differs from t by rounding is not counted.
int Multiplicity(const double* U, int32_t count, double t) {
  int m = 0;
  for (int32_t i = 0; i < count; ++i)
    if (U[i] == t) ++m;
  return m;
}

bool ClampParameter(double& t, double a, double b, const double* U, int32_t count) {
  // Records the error and returns false through the comma operator.
  if (!Finite(t)) return Fail(kCorrupt), false;
  // A t outside [a, b] by no more than this slack is moved onto the end it passed; anything
  // farther is refused.
  const double slack = kDomainSlack * std::fmax(1.0, std::fabs(t));
  if (t < a) {
    if (a - t > slack) return Fail(kParameter), false;
    t = a;
  } else if (t > b) {
    if (t - b > slack) return Fail(kParameter), false;
    t = b;
  }
  // Snap onto the nearest knot when it is within 1e-12 * max(1, |t|).
  int32_t lo = 0, hi = count - 1;
  // Lower bound: lo becomes the first index with U[lo] >= t, or count - 1. With count 0 the loop
  // is skipped and the check below finds no candidate.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (U[mid] < t)
      lo = mid + 1;
    else
      hi = mid;
  }
  const double snap = Snap(t);
  double best = t, bestDistance = snap;
  // Only the knots on either side of t can be nearest. On equal distance U[lo] wins because of <=.
  for (int32_t i = lo - 1; i <= lo; ++i)
    if (i >= 0 && i < count && std::fabs(U[i] - t) <= bestDistance) {
      bestDistance = std::fabs(U[i] - t);
      best = U[i];
    }
  t = best;
  return true;
}

namespace {

// The single nonzero basis function of N[0 .. p], or -1.
int SingleNonzero(const double* N, int p) {
  // Returns -1 both when no function is nonzero and when more than one is.
  int found = -1;
  for (int j = 0; j <= p; ++j)
    if (N[j] != 0.0) {
      if (found >= 0) return -1;
      found = j;
    }
  return found;
}

// A span with no weighted point is evaluated as a polynomial, with no division by the weight sum.
bool AnyWeight(const cpoint* P, int count) {
  for (int j = 0; j < count; ++j)
    if (HasW(P[j])) return true;
  return false;
}

// Binomial coefficients up to the highest degree, made once (each step of the product is a whole
// number, so the table holds them exactly).
struct BinomialTable {
  // Filled at compile time. Each step b * (n - k + i) / i equals C(n - k + i, i), a whole number.
  // Example: C(4, 2) goes 1, then 3, then 6.
  double c[kMaxDegree + 1][kMaxDegree + 1] = {};
  constexpr BinomialTable() {
    for (int n = 0; n <= kMaxDegree; ++n)
      for (int k = 0; k <= n; ++k) {
        double b = 1.0;
        for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
        c[n][k] = b;
      }
  }
};
constexpr BinomialTable kBinomials;

double BinomialBeyondTable(int n, int k) {
  double b = 1.0;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

inline double Binomial(int n, int k) {
  // Outside the table the same product is computed at run time.
  if (n >= 0 && n <= kMaxDegree && k >= 0 && k <= n) return kBinomials.c[n][k];
  return BinomialBeyondTable(n, k);
}

}  // namespace

// Three cases: a single nonzero function returns that control point exactly; a span with no
// weights takes the plain weighted sum; otherwise the weighted sum is divided by the total weight.
void EvalCurve(const Curve& c, double t, int side, point& out) {
  const int32_t k = FindSpan(c.n, c.p, c.U, t, side);
  double N[kMaxDegree + 1];
  BasisFuns(k, t, c.p, c.U, N);
  // N[j] pairs with control point k - p + j.
  const cpoint* P = c.P + (k - c.p);
  const int single = SingleNonzero(N, c.p);
  if (single >= 0) {
    out = Euclid(P[single]);
    return;
  }
  if (!AnyWeight(P, c.p + 1)) {
    point sum = P3(0, 0, 0);
    for (int j = 0; j <= c.p; ++j) sum = Add(sum, Mul(N[j], Euclid(P[j])));
    out = sum;
    return;
  }
  point sum = P3(0, 0, 0);
  double w = 0.0;
  for (int j = 0; j <= c.p; ++j) {
    const double nw = N[j] * WOf(P[j]);
    sum = Add(sum, Mul(nw, Euclid(P[j])));
    w += nw;
  }
  out = Mul(1.0 / w, sum);
}

// Derivatives 0 .. d at t into out, which needs d + 1 entries. A holds the derivatives of the
// weighted points and W those of the weight. Orders above the degree are zero. Always returns
// true.
bool CurveDerivs(const Curve& c, double t, int side, int d, point* out, stacks*) {
  const int p = c.p;
  const int32_t k = FindSpan(c.n, p, c.U, t, side);
  const int du = d < p ? d : p;
  double ders[(kMaxDegree + 1) * (kMaxDegree + 1)];
  DersBasisFuns(k, t, p, du, c.U, ders);
  const cpoint* P = c.P + (k - p);
  const bool rational = AnyWeight(P, p + 1);
  point A[kMaxDegree + 1];
  double W[kMaxDegree + 1];
  for (int kk = 0; kk <= d; ++kk) {
    A[kk] = P3(0, 0, 0);
    W[kk] = 0.0;
    // Above the degree A and W stay zero, yet they still take part in the rational recurrence.
    if (kk > du) continue;
    for (int j = 0; j <= p; ++j) {
      const double b = ders[kk * (p + 1) + j] * (rational ? WOf(P[j]) : 1.0);
      A[kk] = Add(A[kk], Mul(b, Euclid(P[j])));
      W[kk] += b;
    }
  }
  if (!rational) {
    for (int kk = 0; kk <= d; ++kk) out[kk] = A[kk];
  } else {
    for (int kk = 0; kk <= d; ++kk) {
      point v = A[kk];
      // Quotient rule, built in rising order because it reads lower entries of out. Example:
      // out[1] = (A[1] - W[1] * out[0]) / W[0].
      for (int i = 1; i <= kk; ++i) v = Sub(v, Mul(Binomial(kk, i) * W[i], out[kk - i]));
      out[kk] = Mul(1.0 / W[0], v);
    }
  }
  const int single = SingleNonzero(ders, p);
  // At a point where one function is 1, the value is the control point itself, free of rounding
  // from the sums.
  if (single >= 0) out[0] = Euclid(P[single]);
  return true;
}

// Tensor-product value. The surface counts as rational when any point of the (p + 1) x (q + 1)
// block in use has a weight.
void EvalSurface(const Surface& s, double u, double v, int us, int vs, point& out) {
  const int32_t ku = FindSpan(s.n, s.p, s.U, u, us);
  const int32_t kv = FindSpan(s.m, s.q, s.V, v, vs);
  double Nu[kMaxDegree + 1], Nv[kMaxDegree + 1];
  BasisFuns(ku, u, s.p, s.U, Nu);
  BasisFuns(kv, v, s.q, s.V, Nv);
  const int a = SingleNonzero(Nu, s.p), b = SingleNonzero(Nv, s.q);
  if (a >= 0 && b >= 0) {
    out = Euclid(s.P[ku - s.p + a][kv - s.q + b]);
    return;
  }
  bool rational = false;
  for (int i = 0; i <= s.p && !rational; ++i)
    rational = AnyWeight(s.P[ku - s.p + i] + (kv - s.q), s.q + 1);
  point sum = P3(0, 0, 0);
  double w = 0.0;
  for (int i = 0; i <= s.p; ++i) {
    const cpoint* row = s.P[ku - s.p + i] + (kv - s.q);
    for (int j = 0; j <= s.q; ++j) {
      const double c = Nu[i] * Nv[j] * (rational ? WOf(row[j]) : 1.0);
      sum = Add(sum, Mul(c, Euclid(row[j])));
      w += c;
    }
  }
  out = rational ? Mul(1.0 / w, sum) : sum;
}

namespace {

// D bounds du + 1 and dv + 1, W the degrees + 1 in both directions.
template <int D, int Wd>
bool SurfaceDerivsIn(const Surface& s, double u, double v, int us, int vs, int du, int dv,
                     point** out) {
  // Works in fixed tables: du and dv must be below D, p and q below Wd, and out needs du + 1 rows
  // of dv + 1.
  const int p = s.p, q = s.q;
  const int32_t ku = FindSpan(s.n, p, s.U, u, us);
  const int32_t kv = FindSpan(s.m, q, s.V, v, vs);
  const int eu = du < p ? du : p, ev = dv < q ? dv : q;
  // Nu and Nv hold at most min(du, p) + 1 rows of p + 1, so E rows of Wd fit them.
  constexpr int E = D < Wd ? D : Wd;  // derivatives of the basis: at most the degree
  double Nu[E * Wd], Nv[E * Wd];
  DersBasisFunsIn<Wd>(ku, u, p, eu, s.U, Nu);
  DersBasisFunsIn<Wd>(kv, v, q, ev, s.V, Nv);
  bool rational = false;
  for (int i = 0; i <= p && !rational; ++i) rational = AnyWeight(s.P[ku - p + i] + (kv - q), q + 1);
  point A[D][D];
  double W[D][D];
  // The rows' sums along v for each derivative in v, shared by every derivative in u.
  point T[E][Wd];
  double WT[E][Wd];
  // T[b][i] is row i summed along v with the b-th v derivative of the basis, so the u pass below
  // costs p + 1 terms per entry.
  for (int b = 0; b <= ev; ++b)
    for (int i = 0; i <= p; ++i) {
      const cpoint* row = s.P[ku - p + i] + (kv - q);
      point tmp = P3(0, 0, 0);
      double wt = 0.0;
      for (int j = 0; j <= q; ++j) {
        const double c = Nv[b * (q + 1) + j] * (rational ? WOf(row[j]) : 1.0);
        tmp = Add(tmp, Mul(c, Euclid(row[j])));
        wt += c;
      }
      T[b][i] = tmp;
      WT[b][i] = wt;
    }
  // Entries past either degree are zero but still enter the rational recurrence.
  for (int a = 0; a <= du; ++a)
    for (int b = 0; b <= dv; ++b) {
      A[a][b] = P3(0, 0, 0);
      W[a][b] = 0.0;
      if (a > eu || b > ev) continue;
      for (int i = 0; i <= p; ++i) {
        A[a][b] = Add(A[a][b], Mul(Nu[a * (p + 1) + i], T[b][i]));
        W[a][b] += Nu[a * (p + 1) + i] * WT[b][i];
      }
    }
  // Quotient rule in two directions, in rising a then b, so each out entry it reads is already
  // set. Example: out[1][1] = (A11 - W01 out10 - W10 out01 - W11 out00) / W00.
  for (int a = 0; a <= du; ++a)
    for (int b = 0; b <= dv; ++b) {
      if (!rational) {
        out[a][b] = A[a][b];
        continue;
      }
      point x = A[a][b];
      for (int j = 1; j <= b; ++j) x = Sub(x, Mul(Binomial(b, j) * W[0][j], out[a][b - j]));
      for (int i = 1; i <= a; ++i) {
        x = Sub(x, Mul(Binomial(a, i) * W[i][0], out[a - i][b]));
        point y = P3(0, 0, 0);
        for (int j = 1; j <= b; ++j) y = Add(y, Mul(Binomial(b, j) * W[i][j], out[a - i][b - j]));
        x = Sub(x, Mul(Binomial(a, i), y));
      }
      out[a][b] = Mul(1.0 / W[0][0], x);
    }
  // At a shared control point in both directions, the value is that point exactly.
  const int sa = SingleNonzero(Nu, p), sb = SingleNonzero(Nv, q);
  if (sa >= 0 && sb >= 0) out[0][0] = Euclid(s.P[ku - p + sa][kv - q + sb]);
  return true;
}

}  // namespace

bool SurfaceDerivs(const Surface& s, double u, double v, int us, int vs, int du, int dv,
                   point** out, stacks*) {
  // The large instance takes du and dv up to 25; callers keep them at or below kMaxDegree, which
  // this bounds.
  static_assert(kMaxDegree + 1 <= 26, "derivative tables");
  if (du < kSmallD && dv < kSmallD && s.p < kSmallW && s.q < kSmallW)
    return SurfaceDerivsIn<kSmallD, kSmallW>(s, u, v, us, vs, du, dv, out);
  // Degrees of 8 or more, or 3 or more derivatives in either direction, take the full tables.
  return SurfaceDerivsIn<26, kMaxDegree + 1>(s, u, v, us, vs, du, dv, out);
}

}  // namespace gx

namespace {

// True for a finite point; otherwise records kNumeric and returns false.
bool FiniteResult(const point& p) { return FiniteP(p) || (Fail(kNumeric), false); }

// The derivatives up to du, dv into out, through a table of D x D (du, dv < D); 1 when one is
// not finite.
template <int D>
short SurfaceDerivsOut(const Surface& data, double u, double v, short uside, short vside, short du,
                       short dv, point** out) {
  // out is written only when every derivative is finite, and is left as it was on failure. du and
  // dv must be below D.
  point rows[D][D];
  point* rp[D];
  for (int a = 0; a < D; ++a) rp[a] = rows[a];
  SurfaceDerivs(data, u, v, uside, vside, du, dv, rp, nullptr);
  for (int a = 0; a <= du; ++a)
    for (int b = 0; b <= dv; ++b)
      if (!FiniteResult(rows[a][b])) return 1;
  for (int a = 0; a <= du; ++a)
    for (int b = 0; b <= dv; ++b) out[a][b] = rows[a][b];
  return 0;
}

// Extends box by the Euclidean control points; first makes the first point start the box. This
// bounds the control points, not the traced curve or surface.
void BoxOf(const cpoint* P, int64_t count, minmaxbox& box, bool& first) {
  for (int64_t i = 0; i < count; ++i) {
    const point e = Euclid(P[i]);
    if (first) {
      box = minmaxbox{e.x, e.x, e.y, e.y, e.z, e.z};
      first = false;
      continue;
    }
    box.xmin = std::fmin(box.xmin, e.x);
    box.xmax = std::fmax(box.xmax, e.x);
    box.ymin = std::fmin(box.ymin, e.y);
    box.ymax = std::fmax(box.ymax, e.y);
    box.zmin = std::fmin(box.zmin, e.z);
    box.zmax = std::fmax(box.zmax, e.z);
  }
}

// The side flag of an evaluation: 1 (the limit from below) or 2 (from above); anything else is
// refused (type 7) rather than read as one of them.
bool SideFlags(short a, short b = 1) {
  // The default b = 1 lets one-flag callers pass a single side.
  if ((a == 1 || a == 2) && (b == 1 || b == 2)) return true;
  return Fail(kIndex), false;
}

}  // namespace

extern "C" {

// out is written only when the value is finite.
short N_curevn(const curve* c, double t, short side, point* out) {
  Routine r("N_CUREVN");
  Curve data;
  if (!ReadCurve(c, data, false)) return 1;
  if (!out || !Finite(t)) return Fail(kCorrupt);
  if (!SideFlags(side)) return 1;
  point p;
  EvalCurve(data, t, side, p);
  if (!FiniteResult(p)) return 1;
  *out = p;
  return 0;
}

// out needs k + 1 entries: the value, then each derivative up to k.
short N_curder(const curve* c, double t, short side, short k, point* out) {
  Routine r("N_CURDER");
  Curve data;
  if (!ReadCurve(c, data, false)) return 1;
  if (!out || !Finite(t)) return Fail(kCorrupt);
  if (!SideFlags(side)) return 1;
  if (k < 0 || k > kMaxDegree) return Fail(kDerivativeLimit);
  point d[kMaxDegree + 1];
  CurveDerivs(data, t, side, k, d, nullptr);
  for (int i = 0; i <= k; ++i)
    if (!FiniteResult(d[i])) return 1;
  for (int i = 0; i <= k; ++i) out[i] = d[i];
  return 0;
}

short N_surevn(const surface* sf, double u, double v, short uside, short vside, point* out) {
  Routine r("N_SUREVN");
  Surface data;
  if (!ReadSurface(sf, data, false)) return 1;
  if (!out || !Finite(u) || !Finite(v)) return Fail(kCorrupt);
  if (!SideFlags(uside, vside)) return 1;
  point p;
  EvalSurface(data, u, v, uside, vside, p);
  if (!FiniteResult(p)) return 1;
  *out = p;
  return 0;
}

// The unnamed short is not read. Each of the du + 1 rows of out is checked for null, and each row
// must hold dv + 1 points.
short N_surder(const surface* sf, double u, double v, short uside, short vside, short, short du,
               short dv, point** out) {
  Routine r("N_SURDER");
  Surface data;
  if (!ReadSurface(sf, data, false)) return 1;
  if (!out || !Finite(u) || !Finite(v)) return Fail(kCorrupt);
  if (!SideFlags(uside, vside)) return 1;
  if (du < 0 || dv < 0 || du > kMaxDegree || dv > kMaxDegree) return Fail(kDerivativeLimit);
  for (int a = 0; a <= du; ++a)
    if (!out[a]) return Fail(kCorrupt);
  // The table size follows the derivative orders; SurfaceDerivs separately picks its own by
  // degree.
  if (du < kSmallD && dv < kSmallD) return SurfaceDerivsOut<kSmallD>(data, u, v, uside, vside, du, dv, out);
  return SurfaceDerivsOut<26>(data, u, v, uside, vside, du, dv, out);
}

// The unit normal is the cross product of Su and Sv, taken from the first derivatives.
short N_surnor(const surface* sf, double u, double v, short uside, short vside, point* at,
               point* normal) {
  Routine r("N_SURNOR");
  Surface data;
  if (!ReadSurface(sf, data, false)) return 1;
  if (!at || !normal || !Finite(u) || !Finite(v)) return Fail(kCorrupt);
  if (!SideFlags(uside, vside)) return 1;
  point rows[2][2];
  point* rp[2] = {rows[0], rows[1]};
  SurfaceDerivs(data, u, v, uside, vside, 1, 1, rp, nullptr);
  if (!FiniteResult(rows[0][0]) || !FiniteResult(rows[1][0]) || !FiniteResult(rows[0][1])) return 1;
  const point n = Cross(rows[1][0], rows[0][1]);
  const double len = Norm(n);
  // Refused when the sine of the angle between the tangents is at most kZeroVector. Example: Su =
  // (1, 0, 0), Sv = (1, 1e-20, 0) gives length 1e-20 against a product near 1.4. The len == 0 test
  // catches tangents whose product is also zero, and the negated comparison catches NaN.
  if (!(len > kZeroVector * Norm(rows[1][0]) * Norm(rows[0][1])) || len == 0)
    return Fail(kDerivative);
  *at = rows[0][0];
  *normal = Mul(1.0 / len, n);
  return 0;
}

short N_curbox(const curve* c, minmaxbox* box) {
  Routine r("N_CURBOX");
  Curve data;
  if (!ReadCurve(c, data, false)) return 1;
  if (!box) return Fail(kCorrupt);
  bool first = true;
  minmaxbox b{};
  // n + 1 is widened to 64 bits before it is counted.
  BoxOf(data.P, int64_t(data.n) + 1, b, first);
  *box = b;
  return 0;
}

short N_surbox(const surface* sf, minmaxbox* box) {
  Routine r("N_SURBOX");
  Surface data;
  if (!ReadSurface(sf, data, false)) return 1;
  if (!box) return Fail(kCorrupt);
  bool first = true;
  minmaxbox b{};
  // Each of the n + 1 rows adds its m + 1 control points to the same box.
  for (int32_t i = 0; i <= data.n; ++i) BoxOf(data.P[i], int64_t(data.m) + 1, b, first);
  *box = b;
  return 0;
}

}  // extern "C"
