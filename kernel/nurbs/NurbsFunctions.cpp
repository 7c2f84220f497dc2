// Basis functions and Greville abscissae of a knot vector, scalar B-spline functions (fitting a
// monotone function through values, composing a curve with one), and the record clean-up that
// keeps a surface as it is.
#include <algorithm>

#include "NurbsInternal.h"

using namespace gx;

namespace {

// A knot record for degree p: null 14, degree 3, too short (fewer than 2 p + 2 knots) 4.
bool CheckKnotRecord(const knotrec* k, int p) {
  if (!k || !k->U) return Fail(kCorrupt), false;
  if (p < 1 || p > kMaxDegree) return Fail(kDegree), false;
  if (k->m < 2 * p + 1) return Fail(kKnots), false;
  return true;
}

// Knots U[a .. b] finite (14) and non-decreasing (4).
bool CheckKnotRun(const double* U, int32_t a, int32_t b) {
  for (int32_t i = a; i <= b; ++i) {
    if (!Finite(U[i])) return Fail(kCorrupt), false;
    if (i > a && U[i] < U[i - 1]) return Fail(kKnots), false;
  }
  return true;
}

// N_{i,p}(u) by Cox-de Boor over U[0 .. m]; the last function is 1 at U[m].
double OneBasis(const double* U, int32_t m, int32_t i, int p, double u) {
  if ((i == 0 && u == U[0]) || (i == m - p - 1 && u == U[m])) return 1.0;
  if (u < U[i] || u >= U[i + p + 1]) return 0.0;
  double N[kMaxDegree + 1];
  for (int j = 0; j <= p; ++j) N[j] = (u >= U[i + j] && u < U[i + j + 1]) ? 1.0 : 0.0;
  for (int k = 1; k <= p; ++k) {
    double saved = N[0] == 0.0 ? 0.0 : ((u - U[i]) * N[0]) / (U[i + k] - U[i]);
    for (int j = 0; j < p - k + 1; ++j) {
      const double left = U[i + j + 1], right = U[i + j + k + 1];
      if (N[j + 1] == 0.0) {
        N[j] = saved;
        saved = 0.0;
      } else {
        const double temp = N[j + 1] / (right - left);
        N[j] = saved + (right - u) * temp;
        saved = (u - left) * temp;
      }
    }
  }
  return N[0];
}

// A scalar function as a two-dimensional curve (x the value, y 0), for the knot tools.
Curve FunctionCurve(const cfunction* f, cpoint* poles) {
  Curve c;
  c.n = f->n;
  c.p = f->p;
  c.U = f->U;
  c.P = poles;
  for (int32_t i = 0; i <= f->n; ++i) poles[i] = cpoint{f->c[i], 0.0, GX_NO_Z, GX_NO_WEIGHT};
  return c;
}

// The checks of a function record: counts and degree, knots, finite coefficients.
bool CheckFunction(const cfunction* f) {
  if (!f || f->n < 0 || !f->U || !f->c) return Fail(kCorrupt), false;
  if (f->p < 1 || f->p > kMaxDegree) return Fail(kDegree), false;
  if (f->n < f->p || f->n >= kMaxPoles) return Fail(kCurveDef), false;
  if (!CheckKnots(f->U, f->n + f->p + 2, f->p, kCurveDef)) return false;
  for (int32_t i = 0; i <= f->n; ++i)
    if (!Finite(f->c[i])) return Fail(kCorrupt), false;
  return true;
}

// Bernstein polynomials: the product of a (degree da) and b (degree db) into out (da + db).
double BinomialCoefficient(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

void BernsteinProduct(const Hpt* a, int da, const double* b, int db, Hpt* out) {
  for (int k = 0; k <= da + db; ++k) out[k] = Hpt{0, 0, 0, 0};
  for (int i = 0; i <= da; ++i)
    for (int j = 0; j <= db; ++j) {
      const double c = BinomialCoefficient(da, i) * BinomialCoefficient(db, j) /
                       BinomialCoefficient(da + db, i + j);
      const double f = c * b[j];
      Hpt& o = out[i + j];
      o.x += f * a[i].x;
      o.y += f * a[i].y;
      o.z += f * a[i].z;
      o.w += f * a[i].w;
    }
}

// The Bezier piece of c(lambda(s)) of degree p * q: c's span as Bezier poles B[0 .. p]
// (homogeneous), lambda as Bernstein coefficients l[0 .. q] over the piece. de Casteljau's steps
// with polynomial weights.
bool ComposeBezier(const Hpt* B, int p, const double* l, int q, Hpt* out, stacks* s) {
  const int D = p * q;
  // Row r holds p + 1 - r polynomials of degree r * q.
  Hpt* cur = TakeArray<Hpt>(s, int64_t(p + 1) * (D + 1));
  Hpt* next = TakeArray<Hpt>(s, int64_t(p + 1) * (D + 1));
  Hpt* t1 = TakeArray<Hpt>(s, D + 1);
  Hpt* t2 = TakeArray<Hpt>(s, D + 1);
  double* one = TakeArray<double>(s, q + 1);
  if (!cur || !next || !t1 || !t2 || !one) return false;
  for (int j = 0; j <= q; ++j) one[j] = 1.0 - l[j];
  const int stride = D + 1;
  for (int i = 0; i <= p; ++i) cur[i * stride] = B[i];
  for (int r = 1; r <= p; ++r) {
    const int deg = (r - 1) * q;
    for (int i = 0; i + r <= p; ++i) {
      BernsteinProduct(cur + i * stride, deg, one, q, t1);
      BernsteinProduct(cur + (i + 1) * stride, deg, l, q, t2);
      for (int k = 0; k <= deg + q; ++k)
        next[i * stride + k] =
            Hpt{t1[k].x + t2[k].x, t1[k].y + t2[k].y, t1[k].z + t2[k].z, t1[k].w + t2[k].w};
    }
    std::swap(cur, next);
  }
  for (int k = 0; k <= D; ++k) out[k] = cur[k];
  return true;
}

// The value of a scalar function at s (the span's polynomial; outside, the end spans).
double FunctionAt(const Curve& f, double s) {
  point v;
  EvalCurve(f, s, 2, v);
  return v.x;
}

// Parameters in (a, b) where f - value changes sign on the span (at most a few), by bisection.
int Roots(const Curve& f, double a, double b, double value, double* out, int most) {
  constexpr int kSteps = 32;
  int found = 0;
  double s0 = a, f0 = FunctionAt(f, a) - value;
  for (int i = 1; i <= kSteps && found < most; ++i) {
    const double s1 = a + (b - a) * i / kSteps;
    const double f1 = FunctionAt(f, s1) - value;
    if ((f0 < 0 && f1 > 0) || (f0 > 0 && f1 < 0)) {
      double lo = s0, hi = s1, flo = f0;
      for (int it = 0; it < 200 && hi - lo > 1e-15 * std::fmax(1.0, std::fabs(hi)); ++it) {
        const double mid = 0.5 * (lo + hi);
        const double fm = FunctionAt(f, mid) - value;
        if ((fm < 0) == (flo < 0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      out[found++] = 0.5 * (lo + hi);
    } else if (f1 == 0 && i < kSteps) {
      out[found++] = s1;
    }
    s0 = s1;
    f0 = f1;
  }
  return found;
}

// The interpolating function of N_fitgfi (complete: knots at every parameter and estimated end
// slopes; else averaged knots) on tmp; `monotone` tells whether its derivative keeps the
// direction. False with the error pending when the system fails.
bool FitFunction(const double* values, int32_t n, int p, bool complete, double direction,
                 stacks* tmp, int32_t& N, double*& U, double*& c, bool& monotone) {
  N = complete ? n + 2 : n;  // highest coefficient index
  double* t = TakeArray<double>(tmp, int64_t(n) + 1);
  U = TakeArray<double>(tmp, int64_t(N) + p + 2);
  c = TakeArray<double>(tmp, int64_t(N) + 1);
  double* D = TakeArray<double>(tmp, 2 * (p + 1));
  Band a;
  if (!t || !U || !c || !D || !a.Init(int64_t(N) + 1, p, tmp)) return false;
  for (int32_t i = 0; i <= n; ++i) t[i] = i == n ? 1.0 : double(i) / n;
  for (int i = 0; i <= p; ++i) {
    U[i] = 0.0;
    U[N + 1 + i] = 1.0;
  }
  if (complete) {
    for (int32_t j = 1; j < n; ++j) U[p + j] = t[j];
  } else {
    for (int32_t j = 1; j <= n - p; ++j) {
      double sum = 0;
      for (int i = j; i < j + p; ++i) sum += t[i];
      U[j + p] = sum / p;
    }
  }
  // Rows: a value (order 0) or a slope (order 1) at a parameter.
  int32_t row = 0;
  auto condition = [&](double at, int order, double rhs) {
    const int32_t k = FindSpan(N, p, U, at, at < 1.0 ? 2 : 1);
    DersBasisFuns(k, at, p, order, U, D);
    for (int i = 0; i <= p; ++i) a.At(row, k - p + i) = D[order * (p + 1) + i];
    c[row++] = rhs;
  };
  const double* v = values;
  const double h = 1.0 / n;
  condition(0.0, 0, v[0]);
  if (complete)
    condition(0.0, 1, (-25 * v[0] + 48 * v[1] - 36 * v[2] + 16 * v[3] - 3 * v[4]) / (12 * h));
  for (int32_t j = 1; j < n; ++j) condition(t[j], 0, v[j]);
  if (complete)
    condition(1.0, 1,
              (25 * v[n] - 48 * v[n - 1] + 36 * v[n - 2] - 16 * v[n - 3] + 3 * v[n - 4]) / (12 * h));
  condition(1.0, 0, v[n]);
  if (!a.Factor()) return false;
  a.Solve(c);
  c[0] = values[0];
  c[N] = values[n];
  monotone = true;
  for (int32_t i = 1; i <= N && monotone; ++i) monotone = (c[i] - c[i - 1]) * direction > 0;
  if (!monotone) {
    monotone = false;
    cpoint* poles = TakeArray<cpoint>(tmp, int64_t(N) + 1);
    if (!poles) return false;
    const cfunction view{N, int16_t(p), U, c, nullptr};
    const Curve fc = FunctionCurve(&view, poles);
    point d[2];
    for (int32_t k = p; k <= N; ++k) {
      if (!(U[k] < U[k + 1])) continue;
      for (int i = 0; i <= 16; ++i) {
        if (!CurveDerivs(fc, U[k] + (U[k + 1] - U[k]) * i / 16, 2, 1, d, tmp)) return false;
        if (!(d[1].x * direction > 0)) return true;
      }
    }
    monotone = true;
  }
  return true;
}

}  // namespace

extern "C" {

short N_kntbas(const knotrec* knots, int32_t i, short p, double u, short, double* value) {
  Routine r("N_KNTBAS");
  if (!value) return Fail(kCorrupt);
  if (!CheckKnotRecord(knots, p)) return 1;
  const int32_t n = knots->m - p - 1;
  if (i < 0 || i > n) return Fail(kIndex);
  if (!Finite(u)) return Fail(kCorrupt);
  if (!CheckKnotRun(knots->U, i, i + p + 1) || !CheckKnotRun(knots->U, knots->m - 1, knots->m) ||
      !CheckKnotRun(knots->U, 0, 1))
    return 1;
  *value = OneBasis(knots->U, knots->m, i, p, u);
  return 0;
}

short N_kntand(const knotrec* knots, short p, double* out) {
  Routine r("N_KNTAND");
  if (!out) return Fail(kCorrupt);
  if (!CheckKnotRecord(knots, p) || !CheckKnotRun(knots->U, 0, knots->m)) return 1;
  const int32_t n = knots->m - p - 1;
  for (int32_t i = 0; i <= n; ++i) {
    double sum = 0;
    for (int j = 1; j <= p; ++j) sum += knots->U[i + j];
    out[i] = sum / p;
  }
  return 0;
}

// Interpolates values[0 .. n] at s_i = i / n with a B-spline function of the degree over [0, 1],
// and checks that it is monotone: its derivative keeps the values' direction everywhere (16
// samples a span on top of the coefficients' test), else type 16. A cubic with at least five
// values is the complete spline (knots at every s_i, end slopes from the five-point one-sided
// differences); other degrees take averaged knots.
short N_fitgfi(const double* values, int32_t n, short degree, short, cfunction* f, stacks* s) {
  Routine r("N_FITGFI");
  if (!values || !f) return Fail(kCorrupt);
  if (degree < 1 || degree > kMaxDegree) return Fail(kDegree);
  if (n < degree || n >= kMaxPoles - 2) return Fail(kCurveDef);
  for (int32_t i = 0; i <= n; ++i)
    if (!Finite(values[i])) return Fail(kCorrupt);
  const double direction = values[n] > values[0] ? 1.0 : -1.0;
  for (int32_t i = 1; i <= n; ++i)
    if (!((values[i] - values[i - 1]) * direction > 0)) return Fail(kEquations);
  const int p = degree;
  TempStack tmp;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool complete = attempt == 0 && p == 3 && n >= 4;
    if (attempt == 1 && !(p == 3 && n >= 4)) break;
    int32_t N = 0;
    double *U = nullptr, *c = nullptr;
    bool monotone = false;
    if (!FitFunction(values, n, p, complete, direction, tmp.get(), N, U, c, monotone)) return 1;
    if (!monotone) continue;
    double* outU = TakeArray<double>(s, int64_t(N) + p + 2);
    double* outC = TakeArray<double>(s, int64_t(N) + 1);
    if (!outU || !outC) return 1;
    std::memcpy(outU, U, sizeof(double) * (size_t(N) + p + 2));
    std::memcpy(outC, c, sizeof(double) * (size_t(N) + 1));
    *f = cfunction{N, int16_t(p), outU, outC, s};
    return 0;
  }
  return Fail(kEquations);
}

// c(f(s)) exactly: the pieces between f's knots and the parameters where f crosses one of c's
// inner knots are Bezier pieces of c's span composed with f's polynomial (degree p * q, joined
// with knots of multiplicity p * q). f's values must lie in c's domain (within 1e-9).
short N_gprcrp(const curve* c, const cfunction* f, curve* out, stacks*, stacks* s) {
  Routine r("N_GPRCRP");
  Curve data;
  if (!ReadChecked(c, data) || !CheckFunction(f)) return 1;
  if (!out) return Fail(kCorrupt);
  const int p = data.p, q = f->p, D = p * q;
  if (D > kMaxDegree) return Fail(kDegree);
  const double t0 = data.U[p], t1 = data.U[data.n + 1];
  const double slack = kDomainSlack * std::fmax(1.0, std::fmax(std::fabs(t0), std::fabs(t1)));
  for (int32_t i = 0; i <= f->n; ++i)
    if (f->c[i] < t0 - slack || f->c[i] > t1 + slack) return Fail(kParameter);
  TempStack tmp;
  stacks* ts = tmp.get();
  cpoint* fpoles = TakeArray<cpoint>(ts, int64_t(f->n) + 1);
  if (!fpoles) return 1;
  const Curve fc = FunctionCurve(f, fpoles);
  // The inner knots of c (distinct), where the composition changes span.
  const int32_t count = data.n + p + 2;
  double* inner = TakeArray<double>(ts, count);
  int32_t nInner = 0;
  if (!inner) return 1;
  for (int32_t i = p + 1; i <= data.n; ++i)
    if (data.U[i] > t0 && data.U[i] < t1 && (nInner == 0 || data.U[i] != inner[nInner - 1]))
      inner[nInner++] = data.U[i];
  // Breaks in s: f's distinct knots, and the crossings inside each of f's spans.
  const int32_t fcount = f->n + q + 2;
  const int64_t most = int64_t(fcount) * (nInner + 1) + 2;
  double* breaks = TakeArray<double>(ts, most);
  if (!breaks) return 1;
  int64_t nb = 0;
  for (int32_t k = q; k <= f->n; ++k) {
    const double a = f->U[k], b = f->U[k + 1];
    if (!(a < b)) continue;
    if (nb == 0) breaks[nb++] = a;
    double lo = FunctionAt(fc, a), hi = FunctionAt(fc, b);
    if (lo > hi) std::swap(lo, hi);
    const int64_t first = nb;
    for (int32_t j = 0; j < nInner && nb < most - 1; ++j) {
      if (inner[j] < lo - slack || inner[j] > hi + slack) continue;
      double roots[4];
      const int found = Roots(fc, a, b, inner[j], roots, 4);
      for (int i = 0; i < found && nb < most - 1; ++i)
        if (roots[i] > a && roots[i] < b) breaks[nb++] = roots[i];
    }
    std::sort(breaks + first, breaks + nb);
    breaks[nb++] = b;
  }
  // Drop breaks closer than the knot snap: the pieces must have a length.
  int64_t kept = 1;
  for (int64_t i = 1; i < nb; ++i)
    if (breaks[i] - breaks[kept - 1] > Snap(breaks[i])) breaks[kept++] = breaks[i];
    else if (i == nb - 1) breaks[kept - 1] = breaks[i];
  nb = kept;
  const int64_t pieces = nb - 1;
  if (pieces < 1) return Fail(kParameter);
  if (pieces * D + 1 > kMaxPoles) return Fail(kCurveDef);
  Curve result;
  if (!MakeCurve(result, int32_t(pieces * D), D, ts)) return 1;
  result.rational = data.rational;
  result.is3d = data.is3d;
  Hpt* bez = TakeArray<Hpt>(ts, p + 1);
  Hpt* comp = TakeArray<Hpt>(ts, D + 1);
  double* lam = TakeArray<double>(ts, q + 1);
  if (!bez || !comp || !lam) return 1;
  for (int64_t k = 0; k < pieces; ++k) {
    const double sa = breaks[k], sb = breaks[k + 1];
    // f over the piece as a Bezier function.
    TempStack pieceStack;
    Curve fpiece;
    if (!ExtractSegment(fc, sa, sb, fpiece, pieceStack.get())) return 1;
    // c's span at the piece's middle, as Bezier poles.
    const double tm = FunctionAt(fc, 0.5 * (sa + sb));
    const int32_t span = FindSpan(data.n, p, data.U, tm, 2);
    const double ua = data.U[span], ub = data.U[span + 1];
    Curve cpiece;
    if (!ExtractSegment(data, ua, ub, cpiece, pieceStack.get())) return 1;
    for (int i = 0; i <= p; ++i) bez[i] = ToH(cpiece.P[i], data.rational);
    for (int j = 0; j <= q; ++j) lam[j] = (fpiece.P[j].x - ua) / (ub - ua);
    if (!ComposeBezier(bez, p, lam, q, comp, pieceStack.get())) return 1;
    for (int i = (k == 0 ? 0 : 1); i <= D; ++i)
      result.P[k * D + i] = FromH(comp[i], data.rational, data.is3d);
  }
  for (int i = 0; i <= D; ++i) {
    result.U[i] = breaks[0];
    result.U[pieces * D + 1 + i] = breaks[nb - 1];
  }
  for (int64_t k = 1; k < pieces; ++k)
    for (int i = 0; i < D; ++i) result.U[D + 1 + (k - 1) * D + i] = breaks[k];
  return StoreCurve(result, out, s) ? 0 : 1;
}

short N_toordp(surface* sf, double tol, short, stacks*) {
  Routine r("N_TOORDP");
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!Finite(tol)) return Fail(kCorrupt);
  return 0;
}

}  // extern "C"
