// Approximations: a polynomial curve through a caller's evaluator (least squares on adaptively
// refined knots), offsets of plane curves (OCCT's offsets approximated by OCCT) and of surfaces
// (exact where the base's normal lies in its own spline space, else approximated by OCCT too),
// and curves fitted to points (OCCT's periodic interpolation and point approximation). Every
// result is checked against what it approximates at samples before it is handed out.
#include <algorithm>

#include "NurbsOcct.h"

#if KERNEL_WITH_OCCT
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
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
// The most samples one offset's normal fit or check takes (about 200 MB of sample points).
constexpr int64_t kMostSamples = int64_t(1) << 23;
// An offset is asked for no closer than this part of its size: nearer lies below what the
// evaluation of its points can tell apart.
constexpr double kFinestOffsetTolerance = 1e-12;
// The highest degree, and the most spans a direction, of an offset approximated by OCCT.
constexpr int kOffsetDegree = 14;
constexpr int kOffsetSegments = 1000;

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

// The unit normal of the base at (u, v), unit(Su x Sv), and the point. Where Su x Sv vanishes
// on a side that collapses (a pole, an apex), the limit from inside: with Su ~ (v - vc) Suv
// there, unit(Suv x Sv), turned for a side at the end of v; likewise unit(Su x Suv) where Sv
// vanishes. Failing that, the normal a little (1e-7 of the box) towards the box's middle. False
// with type 8 where none is found.
bool UnitNormal(const Surface& s, double u, double v, point& at, point& normal, stacks* tmp) {
  const double u0 = s.U[s.p], u1 = s.U[s.n + 1], v0 = s.V[s.q], v1 = s.V[s.m + 1];
  point r0[2], r1[2];
  point* D[2] = {r0, r1};
  if (!SurfaceDerivs(s, u, v, u < u1 ? 2 : 1, v < v1 ? 2 : 1, 1, 1, D, tmp)) return false;
  at = D[0][0];
  const point Su = D[1][0], Sv = D[0][1], Suv = D[1][1];
  const double ru = Norm(Su) * (u1 - u0), rv = Norm(Sv) * (v1 - v0);
  const double reach = std::fmax(ru, rv);
  point n = Cross(Su, Sv);
  // Degenerate when the normal is tiny against the patch's size over the whole box.
  if (Norm(n) * (u1 - u0) * (v1 - v0) > 1e-12 * reach * reach) {
    normal = Mul(1 / Norm(n), n);
    return true;
  }
  if (ru <= rv) {
    n = Cross(Suv, Sv);
    if (v > 0.5 * (v0 + v1)) n = Mul(-1, n);
  } else {
    n = Cross(Su, Suv);
    if (u > 0.5 * (u0 + u1)) n = Mul(-1, n);
  }
  if (Norm(n) > 1e-9 * Norm(Suv) * std::fmax(Norm(Su), Norm(Sv)) && Norm(n) > 1e-300) {
    normal = Mul(1 / Norm(n), n);
    return true;
  }
  const double nu = u + 1e-7 * (0.5 * (u0 + u1) - u), nv = v + 1e-7 * (0.5 * (v0 + v1) - v);
  if (!SurfaceDerivs(s, nu, nv, nu < u1 ? 2 : 1, nv < v1 ? 2 : 1, 1, 0, D, tmp)) return false;
  n = Cross(D[1][0], D[0][1]);
  if (!(Norm(n) > 1e-300)) return Fail(kDerivative), false;
  normal = Mul(1 / Norm(n), n);
  return true;
}

// The offset point of the base at (u, v): P + d * its unit normal.
bool OffsetPoint(const Surface& s, double d, double u, double v, point& out, stacks* tmp) {
  point at, n;
  if (!UnitNormal(s, u, v, at, n, tmp)) return false;
  out = Add(at, Mul(d, n));
  return true;
}

// Sample parameters of breaks b[0 .. k]: `each` intervals a span.
void SampleParameters(const double* b, int32_t k, int each, double* t) {
  for (int32_t j = 0; j < k; ++j)
    for (int i = 0; i < each; ++i) t[j * each + i] = b[j] + (b[j + 1] - b[j]) * i / each;
  t[int64_t(k) * each] = b[k];
}

// The distinct knots of the domain U[p] .. U[n + 1] as breaks b[0 .. k]; answers k.
int32_t Breaks(const double* U, int32_t n, int p, double* b) {
  int32_t k = 0;
  for (int32_t i = p; i <= n + 1; ++i)
    if (k == 0 || U[i] != b[k - 1]) b[k++] = U[i];
  return k - 1;
}

// The weight function of the surface at (u, v): 1 for a polynomial one.
double WeightAt(const Surface& s, double u, double v) {
  const int32_t ku = FindSpan(s.n, s.p, s.U, u, u < s.U[s.n + 1] ? 2 : 1);
  const int32_t kv = FindSpan(s.m, s.q, s.V, v, v < s.V[s.m + 1] ? 2 : 1);
  double Nu[kMaxDegree + 1], Nv[kMaxDegree + 1];
  BasisFuns(ku, u, s.p, s.U, Nu);
  BasisFuns(kv, v, s.q, s.V, Nv);
  double w = 0;
  for (int i = 0; i <= s.p; ++i)
    for (int j = 0; j <= s.q; ++j) w += Nu[i] * Nv[j] * WOf(s.P[ku - s.p + i][kv - s.q + j]);
  return w;
}

// The sample grid of a surface: 2 * degree + 2 parameters a span each way (ends included),
// taken from tmp. Answers false with an error pending when memory fails; tooMany (and no grid)
// when the grid would hold more than kMostSamples points.
struct SampleGrid {
  int64_t nu = 0, nv = 0;
  double* tu = nullptr;
  double* tv = nullptr;
};
bool MakeSampleGrid(const Surface& f, stacks* tmp, SampleGrid& grid, bool& tooMany) {
  tooMany = false;
  double* bu = TakeArray<double>(tmp, int64_t(f.n) + 2);
  double* bv = TakeArray<double>(tmp, int64_t(f.m) + 2);
  if (!bu || !bv) return false;
  const int32_t ku = Breaks(f.U, f.n, f.p, bu), kv = Breaks(f.V, f.m, f.q, bv);
  const int eu = 2 * f.p + 2, ev = 2 * f.q + 2;
  grid.nu = int64_t(ku) * eu + 1;
  grid.nv = int64_t(kv) * ev + 1;
  if (grid.nu * grid.nv > kMostSamples) return tooMany = true, true;
  grid.tu = TakeArray<double>(tmp, grid.nu);
  grid.tv = TakeArray<double>(tmp, grid.nv);
  if (!grid.tu || !grid.tv) return false;
  SampleParameters(bu, ku, eu, grid.tu);
  SampleParameters(bv, kv, ev, grid.tv);
  return true;
}

// The largest distance of f from the offset of the base by d, at 2 * degree + 2 samples a span of
// f each way and the middles of the sample cells (points where the base has no normal are left
// out: the offset is continuous there). False with the error pending when a sample fails or the
// samples would be more than kMostSamples (type 19).
bool OffsetDeviation(const Surface& base, double d, const Surface& f, double& worst, stacks* s) {
  TempStack tmp;
  SampleGrid grid;
  bool tooMany = false;
  if (!MakeSampleGrid(f, tmp.get(), grid, tooMany)) return false;
  if (tooMany) return Fail(kTolerance), false;
  const int64_t nu = grid.nu, nv = grid.nv;
  const double* tu = grid.tu;
  const double* tv = grid.tv;
  worst = 0;
  for (int64_t i = 0; i < nu; ++i)
    for (int64_t j = 0; j < nv; ++j)
      for (int mid = 0; mid < 2; ++mid) {
        if (mid && (i + 1 == nu || j + 1 == nv)) continue;
        const double u = mid ? 0.5 * (tu[i] + tu[i + 1]) : tu[i];
        const double v = mid ? 0.5 * (tv[j] + tv[j + 1]) : tv[j];
        point want, got;
        if (!OffsetPoint(base, d, u, v, want, s)) {
          if (E_errtyp() != kDerivative) return false;
          E_clrerr();
          continue;
        }
        EvalSurface(f, u, v, u < f.U[f.n + 1] ? 2 : 1, v < f.V[f.m + 1] ? 2 : 1, got);
        worst = std::fmax(worst, Norm(Sub(got, want)));
      }
  return true;
}

// The exact offset of a base whose unit normal field is itself a spline of the base's own
// space: n = (sum N_i N_j H_ij) / w with the base's knots, degrees and weight function w, as for
// planes, spheres, cylinders, cones and tori made by revolving or ruling arcs and lines. The
// homogeneous field w n is fitted by least squares in that space (rows along v, then their poles
// along u, at 2 * degree + 2 samples a span); the offset then has the poles P + d H / w with the
// base's weights, and is kept (found) when it lies within tol of the offset at the check's
// samples (then stored into out). Answers false only with an error pending.
bool NormalFieldOffset(const Surface& base, double d, double tol, surface* out, bool& found,
                       stacks* s) {
  found = false;
  TempStack tmp;
  SampleGrid grid;
  bool tooMany = false;
  if (!MakeSampleGrid(base, tmp.get(), grid, tooMany)) return false;
  if (tooMany) return true;  // too large to try: not found
  const int64_t nu = grid.nu, nv = grid.nv;
  const double* tu = grid.tu;
  const double* tv = grid.tv;
  point** field = TakeRows<point>(tmp.get(), nu, nv);
  point** rows = TakeRows<point>(tmp.get(), nu, int64_t(base.m) + 1);
  point* column = TakeArray<point>(tmp.get(), nu);
  point* poles = TakeArray<point>(tmp.get(), int64_t(base.n) + 1);
  if (!field || !rows || !column || !poles) return false;
  for (int64_t i = 0; i < nu; ++i)
    for (int64_t j = 0; j < nv; ++j) {
      point at, n;
      if (!UnitNormal(base, tu[i], tv[j], at, n, tmp.get())) {
        if (E_errtyp() != kDerivative) return false;
        E_clrerr();
        return true;  // a normal the field cannot take: not found
      }
      field[i][j] = Mul(WeightAt(base, tu[i], tv[j]), n);
    }
  for (int64_t i = 0; i < nu; ++i)
    if (!FitLeastSquares(base.m, base.q, base.V, tv, field[i], nv, rows[i], tmp.get()))
      return false;
  Surface f;
  if (!MakeSurface(f, base.n, base.m, base.p, base.q, tmp.get())) return false;
  std::copy(base.U, base.U + base.n + base.p + 2, f.U);
  std::copy(base.V, base.V + base.m + base.q + 2, f.V);
  for (int32_t j = 0; j <= base.m; ++j) {
    for (int64_t i = 0; i < nu; ++i) column[i] = rows[i][j];
    if (!FitLeastSquares(base.n, base.p, base.U, tu, column, nu, poles, tmp.get())) return false;
    for (int32_t i = 0; i <= base.n; ++i) {
      const cpoint& b = base.P[i][j];
      const point q = Add(Euclid(b), Mul(d / WOf(b), poles[i]));
      f.P[i][j] = cpoint{q.x, q.y, q.z, b.w};
    }
  }
  f.rational = base.rational;
  f.is3d = true;
  double worst = 0;
  if (!OffsetDeviation(base, d, f, worst, tmp.get())) {
    if (E_errtyp() != kTolerance) return false;
    E_clrerr();
    return true;
  }
  if (!(worst <= 0.5 * tol)) return true;
  if (!StoreSurface(f, out, s)) return false;
  found = true;
  return true;
}

// The shortest half span, relative to its parameter (at least 1): knots closer than this are
// not told apart from rounding by the curve's users.
constexpr double kShortestHalf = 1e-10;

// Whether the span from a to b is too short to halve.
bool TooShortToHalve(double a, double b) {
  const double mid = 0.5 * (a + b);
  return !(mid - a > kShortestHalf * std::fmax(1.0, std::fabs(mid)));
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

}  // namespace

extern "C" {

// A polynomial curve of the degree over exactly [t0, t1] that follows t -> eval(t) within tol,
// parametrically. Starts from the given breaks (else four equal spans) and halves every span
// whose sampled deviation exceeds tol / 2, up to 1,000 spans (then type 19, as when six rounds
// of halving leave the worst deviation above half of what it was and above 1,000 tol); a span
// whose halves would be shorter than 1e-10 of their parameter (at least 1) is not halved, and
// keeps what deviation it has (a small jump of the function). The continuity is that of simple
// knots (C^(degree - 1)); factor and eps are not needed. eval is called on the calling thread
// only, one call at a time, and is not kept.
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
      // A span too short to halve stays as it is: a deviation that halving never settles there
      // (a jump of the followed function) is left within it, where halving on would leave knots
      // within rounding of each other.
      any = (split[j] = err[j] > 0.5 * tol && !TooShortToHalve(b[j], b[j + 1])) || any;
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

// The offset P + d * unit(Su x Sv) of the base over its box within min(tolu, tolv). A base whose
// unit normal is a spline of its own space (planes, spheres, cylinders, cones, tori) gets the
// exact offset in that space; any other is approximated by OCCT (a polynomial surface of degree
// at most 14) and checked. Where the base has no normal (a pole, an apex) the limit of its normal
// is used. A tolerance below 1e-12 of the offset's size, or an approximation beyond the
// tolerance, is type 19. `du`, `dv` and `mode` are not needed.
short N_apposs(const surface* base, double d, short, short, short, double tolu, double tolv,
               surface* out, stacks* s) {
  Routine r("N_APPOSS");
  Surface data;
  if (!ReadChecked(base, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (!Finite(d) || !Finite(tolu) || !Finite(tolv)) return Fail(kCorrupt);
  const double tol = std::fmin(tolu, tolv);
  if (!(tol > 0)) return Fail(kTolerance);
  point lo = Euclid(data.P[0][0]), hi = lo;
  for (int32_t i = 0; i <= data.n; ++i)
    for (int32_t j = 0; j <= data.m; ++j) {
      const point q = Euclid(data.P[i][j]);
      lo = P3(std::fmin(lo.x, q.x), std::fmin(lo.y, q.y), std::fmin(lo.z, q.z));
      hi = P3(std::fmax(hi.x, q.x), std::fmax(hi.y, q.y), std::fmax(hi.z, q.z));
    }
  const double size = Norm(Sub(hi, lo)) + std::fabs(d);
  if (tol < kFinestOffsetTolerance * size) return Fail(kTolerance);
  bool found = false;
  if (!NormalFieldOffset(data, d, tol, out, found, s)) return 1;
  if (found) return 0;
#if KERNEL_WITH_OCCT
  TempStack tmp;
  surface approx{};
  approx.n = -1;
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineSurface) g;
        const short type = qkocct::ToOcct(base, g);
        if (type != 0) return type;
        // The offset has one derivative less than its base across the base's knots.
        int lowest = kMaxDegree;
        for (int dir = 0; dir < 2; ++dir) {
          const double* K = dir == 0 ? data.U : data.V;
          const int32_t last = dir == 0 ? data.n : data.m;
          const int deg = dir == 0 ? data.p : data.q;
          for (int32_t i = deg + 1; i <= last; ++i)
            lowest = std::min(lowest, deg - Multiplicity(K, last + deg + 2, K[i]));
        }
        const GeomAbs_Shape shape = lowest >= 2 ? GeomAbs_C1 : GeomAbs_C0;
        Handle(Geom_OffsetSurface) offset = new Geom_OffsetSurface(g, d, Standard_True);
        GeomConvert_ApproxSurface fit(offset, 0.25 * tol, shape, shape, kOffsetDegree,
                                      kOffsetDegree, kOffsetSegments, 1);
        if (!fit.HasResult()) return kTolerance;
        return qkocct::FromOcct(fit.Surface(), &approx, tmp.get());
      }))
    return 1;
  Surface result;
  if (!ReadSurface(&approx, result)) return 1;
  double worst = 0;
  if (!OffsetDeviation(data, d, result, worst, tmp.get())) return 1;
  if (!(worst <= tol)) return Fail(kTolerance);
  return StoreSurface(result, out, s) ? 0 : 1;
#else
  return Fail(kCalledRoutine);
#endif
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
