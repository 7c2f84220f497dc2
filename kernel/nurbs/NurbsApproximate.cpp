// Approximations: a polynomial curve through a caller's evaluator (least squares on adaptively
// refined knots), offsets of plane curves and of surfaces (OCCT's offsets approximated by OCCT),
// and curves fitted to points (OCCT's periodic interpolation and point approximation). Every
// result is checked against what it approximates at samples before it is handed out.
#include <algorithm>

#include "NurbsOcct.h"

#if KERNEL_WITH_OCCT
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#endif

using namespace gx;

namespace {

constexpr int32_t kMostSegments = 1000;
// A curve fit gives up (type 19) once this many rounds of halving have not halved the worst
// deviation while it is still kStalledFactor times the tolerance: the evaluator jumps there (a
// foot that changes branch), and halving it further would only spend its evaluations until the
// most spans are reached. A fit that approaches its tolerance slowly, or that sits just above it
// on its evaluator's noise, keeps halving.
constexpr int kStalledRounds = 6;
constexpr double kStalledFactor = 1e3;
// The most samples one fit of a surface offset takes (about 200 MB of sample points).
constexpr int64_t kMostSamples = int64_t(1) << 23;

// The callback's point at t: false (type 13) when it fails or gives a value that is not finite.
bool Callback(int (*eval)(double, point*), double t, point& out) {
  out = point{0, 0, 0};
  if (eval(t, &out) != 0 || !FiniteP(out)) return Fail(kCalledRoutine), false;
  return true;
}

// The largest distance between a record's working form and a reference at samples: `each`
// samples a span of the record (ends included), the reference giving the wanted point at t.
template <class Reference>
bool CurveDeviation(const Curve& c, int each, Reference ref, double& worst) {
  worst = 0;
  const double tb = c.U[c.n + 1];
  for (int32_t k = c.p; k <= c.n; ++k) {
    const double a = c.U[k], b = c.U[k + 1];
    if (!(a < b)) continue;
    for (int i = 0; i <= each; ++i) {
      const double t = i == each ? b : a + (b - a) * i / each;
      point want, got;
      if (!ref(t, want)) return false;
      EvalCurve(c, t, t < tb ? 2 : 1, got);
      worst = std::fmax(worst, Norm(Sub(got, want)));
    }
  }
  return true;
}

// The points of the polynomial B-spline fitted to the evaluator on the breaks: samples at 2p + 2
// points a span; `err` receives each span's largest deviation at the samples and the midpoints
// between them.
bool FitOnBreaks(int (*eval)(double, point*), const double* breaks, int32_t k, int p, Curve& out,
                 double* err, stacks* s) {
  const int each = 2 * p + 2;
  const int64_t count = int64_t(k) * each + 1;
  double* t = TakeArray<double>(s, count);
  point* Q = TakeArray<point>(s, count);
  if (!t || !Q) return false;
  for (int32_t j = 0; j < k; ++j)
    for (int i = 0; i < each; ++i) t[j * each + i] = breaks[j] + (breaks[j + 1] - breaks[j]) * i / each;
  t[count - 1] = breaks[k];
  for (int64_t i = 0; i < count; ++i)
    if (!Callback(eval, t[i], Q[i])) return false;
  Curve c;
  if (!MakeCurve(c, k + p - 1, p, s)) return false;
  BreakKnots(breaks, k, p, c.U);
  point* P = TakeArray<point>(s, int64_t(c.n) + 1);
  if (!P || !FitLeastSquares(c.n, p, c.U, t, Q, count, P, s)) return false;
  for (int32_t i = 0; i <= c.n; ++i) c.P[i] = cpoint{P[i].x, P[i].y, P[i].z, GX_NO_WEIGHT};
  c.is3d = true;
  const double tb = breaks[k];
  for (int32_t j = 0; j < k; ++j) {
    err[j] = 0;
    for (int i = 0; i <= each; ++i) {
      const int64_t at = int64_t(j) * each + i;
      point got;
      EvalCurve(c, t[at], t[at] < tb ? 2 : 1, got);
      err[j] = std::fmax(err[j], Norm(Sub(got, Q[at])));
      if (i == each) break;
      const double mid = 0.5 * (t[at] + t[at + 1]);
      point want;
      if (!Callback(eval, mid, want)) return false;
      EvalCurve(c, mid, 2, got);
      err[j] = std::fmax(err[j], Norm(Sub(got, want)));
    }
  }
  out = c;
  return true;
}

#if KERNEL_WITH_OCCT
// Points handed to OCCT: the distinct ones (a point within `gap` of the one before is dropped;
// for a closed run also the last ones within `gap` of the first).
int32_t DistinctPoints(const point* points, int32_t n, bool closed, double gap, point* out) {
  int32_t k = 0;
  for (int32_t i = 0; i <= n; ++i)
    if (k == 0 || Norm(Sub(points[i], out[k - 1])) > gap) out[k++] = points[i];
  while (closed && k > 1 && Norm(Sub(out[k - 1], out[0])) <= gap) --k;
  return k;
}
#endif

// The offset point of the base at (u, v): P + d * unit(Su x Sv). Where the normal vanishes (a
// pole of a sphere, a degenerate edge) the normal is taken 1e-7 of the box towards its middle.
bool OffsetPoint(const Surface& s, double d, double u, double v, point& out, stacks* tmp) {
  const double u0 = s.U[s.p], u1 = s.U[s.n + 1], v0 = s.V[s.q], v1 = s.V[s.m + 1];
  point r0[2], r1[2];
  point* D[2] = {r0, r1};
  double nu = u, nv = v;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!SurfaceDerivs(s, nu, nv, nu < u1 ? 2 : 1, nv < v1 ? 2 : 1, 1, 1, D, tmp)) return false;
    const point n = Cross(D[1][0], D[0][1]);
    const double len = Norm(n);
    // Degenerate when the normal is tiny against the patch's size over the whole box.
    const double reach = std::fmax(Norm(D[1][0]) * (u1 - u0), Norm(D[0][1]) * (v1 - v0));
    if (len * (u1 - u0) * (v1 - v0) > 1e-12 * reach * reach) {
      point at;
      EvalSurface(s, u, v, u < u1 ? 2 : 1, v < v1 ? 2 : 1, at);
      out = Add(at, Mul(d / len, n));
      return true;
    }
    nu = u + 1e-7 * (0.5 * (u0 + u1) - u);
    nv = v + 1e-7 * (0.5 * (v0 + v1) - v);
  }
  return Fail(kDerivative), false;
}

// Sample parameters of breaks b[0 .. k]: `each` intervals a span.
void SampleParameters(const double* b, int32_t k, int each, double* t) {
  for (int32_t j = 0; j < k; ++j)
    for (int i = 0; i < each; ++i) t[j * each + i] = b[j] + (b[j + 1] - b[j]) * i / each;
  t[int64_t(k) * each] = b[k];
}

// The distinct knots of a direction as breaks, with the multiplicity each inner one gets in the
// fit: one more than in the base (the offset has one derivative less), at most the fit's degree.
int32_t KnotBreaks(const double* U, int32_t n, int p, int fit, double* b, int* mult) {
  int32_t k = 0;
  for (int32_t i = p; i <= n + 1; ++i) {
    if (k > 0 && U[i] == b[k - 1]) {
      mult[k - 1] = std::min(fit, mult[k - 1] + 1);
      continue;
    }
    b[k] = U[i];
    mult[k++] = std::min(fit, 2);
  }
  return k - 1;
}

// Halves the spans whose flag is set (the new breaks simple, when multiplicities are kept); false
// with type 19 when that makes more than the most spans or a span too short to halve.
bool Halve(double* b, int* mult, int32_t& k, const unsigned char* split, stacks* s) {
  int32_t add = 0;
  for (int32_t j = 0; j < k; ++j) add += split[j];
  if (k + add > kMostSegments) return Fail(kTolerance), false;
  double* nb = TakeArray<double>(s, int64_t(k) + add + 1);
  int* nm = TakeArray<int>(s, int64_t(k) + add + 1);
  if (!nb || !nm) return false;
  int32_t at = 0;
  for (int32_t j = 0; j < k; ++j) {
    nm[at] = mult ? mult[j] : 1;
    nb[at++] = b[j];
    if (split[j]) {
      const double mid = 0.5 * (b[j] + b[j + 1]);
      if (!(mid > b[j] && mid < b[j + 1])) return Fail(kTolerance), false;
      nm[at] = 1;
      nb[at++] = mid;
    }
  }
  nm[at] = mult ? mult[k] : 1;
  nb[at] = b[k];
  std::memcpy(b, nb, sizeof(double) * (size_t(at) + 1));
  if (mult) std::memcpy(mult, nm, sizeof(int) * (size_t(at) + 1));
  k = at;
  return true;
}

// The spans the halving will end with if a span's error keeps shrinking with the (p + 1)-th power
// of its length, as a smooth offset's does: a span missing `half` by the factor e needs
// ceil(log2(e) / (p + 1)) halvings. Held to 2^31 at most.
int64_t PredictedSpans(const double* err, int32_t k, double half, int p) {
  int64_t total = 0;
  for (int32_t j = 0; j < k; ++j) {
    double halvings = 0;
    if (err[j] > half) halvings = std::ceil(std::log2(err[j] / half) / (p + 1));
    if (!(halvings < 31)) return int64_t(1) << 31;
    total += int64_t(1) << int(halvings);
    if (total > (int64_t(1) << 31)) return int64_t(1) << 31;
  }
  return total;
}

// A fit on ku x kv spans samples (each + 1) points a span each way; the samples of one fit are
// held to kMostSamples, which bounds its memory and time.
bool FitWithinBudget(int32_t ku, int32_t kv, int p) {
  const int64_t each = 2 * p + 2;
  return (int64_t(ku) * each + 1) * (int64_t(kv) * each + 1) <= kMostSamples;
}

// The highest pole index of a clamped vector of degree p on the breaks with inner
// multiplicities, and the vector itself into U when given.
int32_t GradedKnots(const double* b, const int* mult, int32_t k, int p, double* U) {
  int32_t at = 0;
  for (int i = 0; i <= p; ++i)
    if (U) U[at++] = b[0];
    else ++at;
  for (int32_t j = 1; j < k; ++j)
    for (int r = 0; r < mult[j]; ++r)
      if (U) U[at++] = b[j];
      else ++at;
  for (int i = 0; i <= p; ++i)
    if (U) U[at++] = b[k];
    else ++at;
  return at - p - 2;
}

// The polynomial tensor-product least-squares fit of the offset on the breaks, through separable
// passes (rows along v, then the rows' poles along u); errU and errV receive each span's largest
// deviation at the samples and between them.
bool FitOffset(const Surface& base, double d, int p, const double* bu, const int* mu, int32_t ku,
               const double* bv, const int* mv, int32_t kv, Surface& out, double* errU,
               double* errV, stacks* s) {
  const int each = 2 * p + 2;
  const int64_t nu = int64_t(ku) * each + 1, nv = int64_t(kv) * each + 1;
  double* tu = TakeArray<double>(s, nu);
  double* tv = TakeArray<double>(s, nv);
  point** grid = TakeRows<point>(s, nu, nv);
  Surface f;
  if (!tu || !tv || !grid ||
      !MakeSurface(f, GradedKnots(bu, mu, ku, p, nullptr), GradedKnots(bv, mv, kv, p, nullptr), p,
                   p, s))
    return false;
  SampleParameters(bu, ku, each, tu);
  SampleParameters(bv, kv, each, tv);
  for (int64_t i = 0; i < nu; ++i)
    for (int64_t j = 0; j < nv; ++j)
      if (!OffsetPoint(base, d, tu[i], tv[j], grid[i][j], s)) return false;
  GradedKnots(bu, mu, ku, p, f.U);
  GradedKnots(bv, mv, kv, p, f.V);
  point** rows = TakeRows<point>(s, nu, int64_t(f.m) + 1);
  point* column = TakeArray<point>(s, nu);
  point* poles = TakeArray<point>(s, int64_t(f.n) + 1);
  if (!rows || !column || !poles) return false;
  for (int64_t i = 0; i < nu; ++i)
    if (!FitLeastSquares(f.m, p, f.V, tv, grid[i], nv, rows[i], s)) return false;
  for (int32_t j = 0; j <= f.m; ++j) {
    for (int64_t i = 0; i < nu; ++i) column[i] = rows[i][j];
    if (!FitLeastSquares(f.n, p, f.U, tu, column, nu, poles, s)) return false;
    for (int32_t i = 0; i <= f.n; ++i) f.P[i][j] = cpoint{poles[i].x, poles[i].y, poles[i].z, GX_NO_WEIGHT};
  }
  f.is3d = true;
  for (int32_t j = 0; j < ku; ++j) errU[j] = 0;
  for (int32_t j = 0; j < kv; ++j) errV[j] = 0;
  // Deviations at the samples and at the middles of the sample cells.
  for (int64_t i = 0; i < nu; ++i)
    for (int64_t j = 0; j < nv; ++j)
      for (int mid = 0; mid < 2; ++mid) {
        if (mid && (i + 1 == nu || j + 1 == nv)) continue;
        const double u = mid ? 0.5 * (tu[i] + tu[i + 1]) : tu[i];
        const double v = mid ? 0.5 * (tv[j] + tv[j + 1]) : tv[j];
        point want = grid[i][j], got;
        if (mid && !OffsetPoint(base, d, u, v, want, s)) return false;
        EvalSurface(f, u, v, u < bu[ku] ? 2 : 1, v < bv[kv] ? 2 : 1, got);
        const double e = Norm(Sub(got, want));
        const int32_t su = std::min<int32_t>(int32_t(i / each), ku - 1);
        const int32_t sv = std::min<int32_t>(int32_t(j / each), kv - 1);
        errU[su] = std::fmax(errU[su], e);
        errV[sv] = std::fmax(errV[sv], e);
      }
  out = f;
  return true;
}

}  // namespace

extern "C" {

// A polynomial curve of the degree over exactly [t0, t1] that follows t -> eval(t) within tol,
// parametrically. Starts from the given breaks (else four equal spans) and halves every span
// whose sampled deviation exceeds tol / 2, up to 1,000 spans (then type 19, as when six rounds
// of halving leave the worst deviation above half of what it was and above 1,000 tol). The
// continuity is that of simple knots (C^(degree - 1)); factor and eps are not needed. eval is
// called on the calling thread only, one call at a time, and is not kept.
short N_apppca(int (*eval)(double t, point* out), double t0, double t1, const double* breaks,
               int32_t nbreaks, short degree, short, void*, double tol, double, double, curve* out,
               stacks* s) {
  Routine r("N_APPPCA");
  if (!eval || !out) return Fail(kCorrupt);
  if (!Finite(t0) || !Finite(t1) || !Finite(tol)) return Fail(kCorrupt);
  if (!(t0 < t1)) return Fail(kParameter);
  if (!(tol > 0)) return Fail(kTolerance);
  if (degree < 1 || degree > kMaxDegree) return Fail(kDegree);
  const int p = degree;
  TempStack keep;
  double* b = TakeArray<double>(keep.get(), 2 * kMostSegments + 2);
  if (!b) return 1;
  int32_t k = 0;
  b[k++] = t0;
  if (breaks && nbreaks > 0) {
    if (nbreaks > kMostSegments - 1) return Fail(kTolerance);
    for (int32_t i = 0; i < nbreaks; ++i) {
      if (!Finite(breaks[i])) return Fail(kCorrupt);
      if (!(breaks[i] > b[k - 1] && breaks[i] < t1)) return Fail(kParameter);
      b[k++] = breaks[i];
    }
  } else {
    for (int i = 1; i < 4; ++i) b[k++] = t0 + (t1 - t0) * i / 4;
  }
  b[k] = t1;  // k spans
  // The worst deviation of the last kStalledRounds + 1 rounds, the latest at `rounds` modulo.
  double worst[kStalledRounds + 1] = {};
  for (int64_t rounds = 0;; ++rounds) {
    TempStack round;
    double* err = TakeArray<double>(round.get(), k);
    Curve c;
    if (!err || !FitOnBreaks(eval, b, k, p, c, err, round.get())) return 1;
    unsigned char* split = TakeArray<unsigned char>(round.get(), k);
    if (!split) return 1;
    bool any = false;
    double most = 0;
    for (int32_t j = 0; j < k; ++j) {
      any = (split[j] = err[j] > 0.5 * tol) || any;
      most = std::fmax(most, err[j]);
    }
    worst[rounds % (kStalledRounds + 1)] = most;
    if (rounds >= kStalledRounds && most > kStalledFactor * tol &&
        most > 0.5 * worst[(rounds - kStalledRounds) % (kStalledRounds + 1)])
      return Fail(kTolerance);
    if (!any) {
      for (int i = 0; i <= p; ++i) {
        c.U[i] = t0;
        c.U[c.n + 1 + i] = t1;
      }
      return StoreCurve(c, out, s) ? 0 : 1;
    }
    if (!Halve(b, nullptr, k, split, round.get())) return 1;
  }
}

// The plane offset C + d * unit(V x C') of the base over its range, within tol (OCCT's offset
// curve runs along C' x V, so it is given -d), approximated by OCCT and checked at samples
// (type 19 beyond tol). The degree is the highest one the approximation may use (at least 3).
// A base with a corner (a G1 break) is type 17.
short N_appocs(const curve* base, const point* normal, double d, short degree, short, short,
               double tol, curve* out, stacks* s) {
  Routine r("N_APPOCS");
#if KERNEL_WITH_OCCT
  Curve data;
  if (!ReadChecked(base, data)) return 1;
  if (!normal || !out) return Fail(kCorrupt);
  if (!FiniteP(*normal) || !Finite(d) || !Finite(tol)) return Fail(kCorrupt);
  if (Norm(*normal) <= kZeroVector) return Fail(kNumeric);
  if (!(tol > 0)) return Fail(kTolerance);
  const point V = *normal;
  TempStack tmp;
  // A corner has no offset of this form (the two sides' offsets part there).
  double* pieces = nullptr;
  int32_t breaks = 0;
  if (N_curg1s(base, 1, &pieces, &breaks, tmp.get()) != 0) return 1;
  if (breaks > 0) return Fail(kGeometry);
  E_clrerr();
  curve approx{};
  approx.n = -1;
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineCurve) g;
        const short type = qkocct::ToOcct(base, g);
        if (type != 0) return type;
        Handle(Geom_OffsetCurve) offset = new Geom_OffsetCurve(g, -d, gp_Dir(V.x, V.y, V.z));
        const int most = std::clamp<int>(degree, 3, 14);
        GeomConvert_ApproxCurve fit(offset, 0.25 * tol, GeomAbs_C2, kMostSegments, most);
        if (!fit.HasResult()) return kTolerance;
        return qkocct::FromOcct(fit.Curve(), data.is3d, &approx, tmp.get());
      }))
    return 1;
  Curve result;
  if (!ReadCurve(&approx, result)) return 1;
  Reknot(result.U, result.n + result.p + 2, result.p, data.U[data.p], data.U[data.n + 1]);
  const double tb = data.U[data.n + 1];
  point D[2];
  double worst = 0;
  if (!CurveDeviation(
          result, 16,
          [&](double t, point& want) {
            if (!CurveDerivs(data, t, t < tb ? 2 : 1, 1, D, tmp.get())) return false;
            point n = Cross(V, D[1]);
            const double len = Norm(n);
            if (len <= kZeroVector) return Fail(kDerivative), false;
            want = Add(D[0], Mul(d / len, n));
            return true;
          },
          worst))
    return 1;
  if (worst > tol) return Fail(kTolerance);
  return StoreCurve(result, out, s) ? 0 : 1;
#else
  (void)base, (void)normal, (void)d, (void)degree, (void)tol, (void)out, (void)s;
  return Fail(kCalledRoutine);
#endif
}

// The offset P + d * unit(Su x Sv) of the base over its box within min(tolu, tolv): a polynomial
// surface of degrees max(du, dv, 3) (at most 5) fitted by least squares to samples of the
// offset on the base's knot spans, the spans that miss tol / 2 halved until they meet it (type
// 19 beyond 1,000 spans a direction, or beyond 2^23 samples in one fit; type 19 at once when the
// errors of a round, shrinking with the (p + 1)-th power of the spans' lengths, foretell that). Where the base has no normal (a pole) its nearby normal is
// used. `mode` is ignored.
short N_apposs(const surface* base, double d, short du, short dv, short, double tolu, double tolv,
               surface* out, stacks* s) {
  Routine r("N_APPOSS");
  Surface data;
  if (!ReadChecked(base, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (!Finite(d) || !Finite(tolu) || !Finite(tolv)) return Fail(kCorrupt);
  const double tol = std::fmin(tolu, tolv);
  if (!(tol > 0)) return Fail(kTolerance);
  const int p = std::clamp<int>(std::max<int>(std::max<int>(du, dv), 3), 3, 5);
  TempStack keep;
  double* bu = TakeArray<double>(keep.get(), 2 * int64_t(kMostSegments) + 2);
  double* bv = TakeArray<double>(keep.get(), 2 * int64_t(kMostSegments) + 2);
  int* mu = TakeArray<int>(keep.get(), 2 * int64_t(kMostSegments) + 2);
  int* mv = TakeArray<int>(keep.get(), 2 * int64_t(kMostSegments) + 2);
  if (!bu || !bv || !mu || !mv) return 1;
  int32_t ku = KnotBreaks(data.U, data.n, data.p, p, bu, mu);
  int32_t kv = KnotBreaks(data.V, data.m, data.q, p, bv, mv);
  if (ku > kMostSegments || kv > kMostSegments) return Fail(kTolerance);
  for (;;) {
    if (!FitWithinBudget(ku, kv, p)) return Fail(kTolerance);
    TempStack round;
    double* errU = TakeArray<double>(round.get(), ku);
    double* errV = TakeArray<double>(round.get(), kv);
    unsigned char* su = TakeArray<unsigned char>(round.get(), ku);
    unsigned char* sv = TakeArray<unsigned char>(round.get(), kv);
    Surface f;
    if (!errU || !errV || !su || !sv ||
        !FitOffset(data, d, p, bu, mu, ku, bv, mv, kv, f, errU, errV, round.get()))
      return 1;
    bool any = false;
    for (int32_t j = 0; j < ku; ++j) any = (su[j] = errU[j] > 0.5 * tol) || any;
    for (int32_t j = 0; j < kv; ++j) any = (sv[j] = errV[j] > 0.5 * tol) || any;
    if (!any) return StoreSurface(f, out, s) ? 0 : 1;
    // A fit that the halving cannot reach within the limits fails now, not rounds later.
    const int64_t wantU = PredictedSpans(errU, ku, 0.5 * tol, p);
    const int64_t wantV = PredictedSpans(errV, kv, 0.5 * tol, p);
    if (wantU > kMostSegments || wantV > kMostSegments ||
        !FitWithinBudget(int32_t(wantU), int32_t(wantV), p))
      return Fail(kTolerance);
    if (!Halve(bu, mu, ku, su, round.get()) || !Halve(bv, mv, kv, sv, round.get())) return 1;
  }
}

// A curve through points[0 .. n]. Closed: OCCT's periodic interpolation of the distinct points
// (the last ones dropped while they repeat the first), made clamped with its end equal to its start
// exactly. Open: two points give the straight; more are approximated by OCCT within tol at their
// chord-length parameters (checked; type 19 beyond tol). The flags are ignored.
short N_fitcae(const point* points, int32_t n, short closed, short, short, double tol, short,
               curve* out, stacks* s) {
  Routine r("N_FITCAE");
#if KERNEL_WITH_OCCT
  if (!points || !out) return Fail(kCorrupt);
  if (n < 1 || n >= kMaxPoles) return Fail(kCurveDef);
  if (!Finite(tol)) return Fail(kCorrupt);
  bool is3d = false;
  double size = 0;
  for (int32_t i = 0; i <= n; ++i) {
    if (!FiniteP(points[i])) return Fail(kCorrupt);
    is3d = is3d || points[i].z != 0.0;
    size = std::fmax(size, Norm(Sub(points[i], points[0])));
  }
  if (!(tol > 0)) return Fail(kTolerance);
  TempStack tmp;
  point* q = TakeArray<point>(tmp.get(), int64_t(n) + 1);
  if (!q) return 1;
  const double gap = 1e-12 * std::fmax(1.0, size);
  const int32_t k = DistinctPoints(points, n, closed != 0, gap, q);
  if (k < (closed ? 3 : 2)) return Fail(kGeometry);
  curve fitted{};
  fitted.n = -1;
  double* t = TakeArray<double>(tmp.get(), k);
  if (!t) return 1;
  t[0] = 0;
  for (int32_t i = 1; i < k; ++i) t[i] = t[i - 1] + Norm(Sub(q[i], q[i - 1]));
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineCurve) g;
        if (closed) {
          Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, k);
          for (int32_t i = 0; i < k; ++i) pts->SetValue(i + 1, gp_Pnt(q[i].x, q[i].y, q[i].z));
          GeomAPI_Interpolate interpolate(pts, Standard_True, gap);
          interpolate.Perform();
          if (!interpolate.IsDone()) return kEquations;
          g = interpolate.Curve();
        } else {
          TColgp_Array1OfPnt pts(1, k);
          TColStd_Array1OfReal par(1, k);
          for (int32_t i = 0; i < k; ++i) {
            pts.SetValue(i + 1, gp_Pnt(q[i].x, q[i].y, q[i].z));
            par.SetValue(i + 1, t[i]);
          }
          const int lowest = std::min<int>(3, k - 1);
          GeomAPI_PointsToBSpline fit(pts, par, lowest, std::max(lowest, 8), GeomAbs_C2,
                                      0.25 * tol);
          if (!fit.IsDone()) return kTolerance;
          g = fit.Curve();
        }
        return qkocct::FromOcct(g, is3d, &fitted, tmp.get());
      }))
    return 1;
  Curve result;
  if (!ReadCurve(&fitted, result)) return 1;
  if (closed) {
    result.P[result.n] = result.P[0];
  } else {
    for (int32_t i = 0; i < k; ++i) {
      point got;
      EvalCurve(result, t[i], t[i] < t[k - 1] ? 2 : 1, got);
      if (Norm(Sub(got, q[i])) > tol) return Fail(kTolerance);
    }
  }
  return StoreCurve(result, out, s) ? 0 : 1;
#else
  (void)points, (void)n, (void)closed, (void)tol, (void)out, (void)s;
  return Fail(kCalledRoutine);
#endif
}

}  // extern "C"
