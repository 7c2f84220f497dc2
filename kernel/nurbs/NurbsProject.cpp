// Projection and arc length through OCCT: the closest point on a surface (boundary feet for
// points beyond its edges; OCCT's local search from the best of the span samples) and on a curve
// (OCCT's projections, its ends and span samples), polished by Newton steps on the library's own
// evaluation; the parameter at a fraction of a curve's arc length.
#include <algorithm>

#include "NurbsOcct.h"

#if KERNEL_WITH_OCCT
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#endif

using namespace gx;

#if KERNEL_WITH_OCCT
namespace {

constexpr int kNewtonSteps = 30;
constexpr int kHalvings = 40;  // of a step that does not bring the point nearer
constexpr double kDistanceNoise = 1e-12;
constexpr int kSamples = 8;  // intervals of a span sampled for start candidates
constexpr int kPolished = 8;  // the nearest candidates polished

// A candidate foot: parameters and distance.
struct Foot {
  double u = 0, v = 0, d = HUGE_VAL;
};

// The better of two feet: the nearer one; within 1e-12 relative of each other, the one nearer to
// the start (u0, v0) in parameters.
bool Better(const Foot& a, const Foot& b, double u0, double v0) {
  if (!Finite(b.d)) return Finite(a.d);
  const double slack = 1e-12 * std::fmax(1.0, std::fmax(a.d, b.d));
  if (a.d < b.d - slack) return true;
  if (a.d > b.d + slack) return false;
  const double da = std::hypot(a.u - u0, a.v - v0), db = std::hypot(b.u - u0, b.v - v0);
  return da < db;
}

// Near the foot the distance no longer changes beyond rounding: a step whose distance grows by no
// more than that is taken.
bool NoFarther(double next, double now) { return next <= now * (1 + kDistanceNoise); }

// Newton steps on |S(u, v) - P|^2 within the domain; a fixed direction stays where it is. Where
// the Hessian is not positive the step is Gauss-Newton's (else down the gradient); a step that does not
// bring the point nearer is halved until it does (or is too short to matter), so that a start
// on the far side of a bend still walks to the foot.
void PolishSurface(const Surface& s, const point& P, bool fixU, bool fixV, Foot& f, stacks* tmp) {
  const double u0 = s.U[s.p], u1 = s.U[s.n + 1], v0 = s.V[s.q], v1 = s.V[s.m + 1];
  point row0[3], row1[3], row2[3];
  point* D[3] = {row0, row1, row2};
  if (fixU && fixV) return;
  for (int it = 0; it < kNewtonSteps; ++it) {
    if (!SurfaceDerivs(s, f.u, f.v, f.u < u1 ? 2 : 1, f.v < v1 ? 2 : 1, 2, 2, D, tmp)) return;
    const point r = Sub(D[0][0], P);
    const point Su = D[1][0], Sv = D[0][1];
    const double gu = fixU ? 0 : Dot(r, Su), gv = fixV ? 0 : Dot(r, Sv);
    const double huu = Dot(Su, Su) + Dot(r, D[2][0]), hvv = Dot(Sv, Sv) + Dot(r, D[0][2]);
    const double huv = fixU || fixV ? 0 : Dot(Su, Sv) + Dot(r, D[1][1]);
    const double det = (fixU ? 1 : huu) * (fixV ? 1 : hvv) - huv * huv;
    double du = 0, dv = 0;
    // Gauss-Newton's form of the Hessian (the first derivatives alone), which is never negative.
    const double guu = Dot(Su, Su), gvv = Dot(Sv, Sv), guv = fixU || fixV ? 0 : Dot(Su, Sv);
    const double gdet = (fixU ? 1 : guu) * (fixV ? 1 : gvv) - guv * guv;
    if ((fixU || huu > 0) && (fixV || hvv > 0) && det > 0) {
      du = fixU ? 0 : -((fixV ? 1 : hvv) * gu - huv * gv) / det;
      dv = fixV ? 0 : -((fixU ? 1 : huu) * gv - huv * gu) / det;
    } else if ((fixU || guu > 0) && (fixV || gvv > 0) && gdet > 0) {
      du = fixU ? 0 : -((fixV ? 1 : gvv) * gu - guv * gv) / gdet;
      dv = fixV ? 0 : -((fixU ? 1 : guu) * gv - guv * gu) / gdet;
    } else {
      // Down the gradient, scaled by the first derivatives' lengths.
      du = fixU || !(guu > 0) ? 0 : -gu / guu;
      dv = fixV || !(gvv > 0) ? 0 : -gv / gvv;
    }
    if (!Finite(du) || !Finite(dv) || (du == 0 && dv == 0)) return;
    Foot next = f;
    bool nearer = false;
    for (int half = 0; half < kHalvings && !nearer; ++half, du *= 0.5, dv *= 0.5) {
      next.u = std::clamp(f.u + du, u0, u1);
      next.v = std::clamp(f.v + dv, v0, v1);
      point at;
      EvalSurface(s, next.u, next.v, next.u < u1 ? 2 : 1, next.v < v1 ? 2 : 1, at);
      next.d = Norm(Sub(at, P));
      nearer = NoFarther(next.d, f.d);
    }
    if (!nearer) return;
    const bool settled = std::fabs(next.u - f.u) <= 1e-15 * std::fmax(1.0, std::fabs(f.u)) &&
                         std::fabs(next.v - f.v) <= 1e-15 * std::fmax(1.0, std::fabs(f.v));
    f = next;
    if (settled) return;
  }
}

// The same for a curve.
void PolishCurve(const Curve& c, const point& P, Foot& f, stacks* tmp) {
  const double t0 = c.U[c.p], t1 = c.U[c.n + 1];
  point D[3];
  for (int it = 0; it < kNewtonSteps; ++it) {
    if (!CurveDerivs(c, f.u, f.u < t1 ? 2 : 1, 2, D, tmp)) return;
    const point r = Sub(D[0], P);
    const double g = Dot(r, D[1]), h = Dot(D[1], D[1]) + Dot(r, D[2]), s1 = Dot(D[1], D[1]);
    double step = h > 0 ? -g / h : s1 > 0 ? -g / s1 : 0;
    if (!Finite(step) || step == 0) return;
    Foot next = f;
    bool nearer = false;
    for (int half = 0; half < kHalvings && !nearer; ++half, step *= 0.5) {
      next.u = std::clamp(f.u + step, t0, t1);
      point at;
      EvalCurve(c, next.u, next.u < t1 ? 2 : 1, at);
      next.d = Norm(Sub(at, P));
      nearer = NoFarther(next.d, f.d);
    }
    if (!nearer) return;
    const bool settled = std::fabs(next.u - f.u) <= 1e-15 * std::fmax(1.0, std::fabs(f.u));
    f = next;
    if (settled) return;
  }
}

double SurfaceDistance(const Surface& s, const point& P, double u, double v) {
  point at;
  EvalSurface(s, u, v, u < s.U[s.n + 1] ? 2 : 1, v < s.V[s.m + 1] ? 2 : 1, at);
  return Norm(Sub(at, P));
}

double CurveDistance(const Curve& c, const point& P, double t) {
  point at;
  EvalCurve(c, t, t < c.U[c.n + 1] ? 2 : 1, at);
  return Norm(Sub(at, P));
}

}  // namespace
#endif

extern "C" {

// The closest point of the surface to p. Candidates: the corners, samples of every span, and
// samples of the four boundary curves; OCCT's local extremum search runs from the best inner
// sample. The nearest few candidates are polished by Newton steps (along their edge when they lie
// on one, then freely), since on a folded surface the nearest sample may lie on the wrong fold
// (and its neighbours with it).
// The nearest result wins, the start (u0, v0) breaking ties. The tolerances are not needed.
short N_gprsin(const surface* sf, const point* p, double u0, double v0, double, double, double* u,
               double* v, point* nearest) {
  Routine r("N_GPRSIN");
#if KERNEL_WITH_OCCT
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!p || !u || !v) return Fail(kCorrupt);
  if (!FiniteP(*p) || !Finite(u0) || !Finite(v0)) return Fail(kCorrupt);
  const double ua = data.U[data.p], ub = data.U[data.n + 1];
  const double va = data.V[data.q], vb = data.V[data.m + 1];
  // The nearest candidates so far, nearest first, each with its edge: 1 u on a boundary, 2 v on a
  // boundary, 3 a corner, 0 inside.
  Foot near[kPolished];
  int fixedOf[kPolished] = {};
  int held = 0;
  Foot inner;
  auto offer = [&](double cu, double cv, int fix) {
    Foot f;
    f.u = std::clamp(cu, ua, ub);
    f.v = std::clamp(cv, va, vb);
    f.d = SurfaceDistance(data, *p, f.u, f.v);
    if (fix == 0 && Better(f, inner, u0, v0)) inner = f;
    int at = held;
    while (at > 0 && Better(f, near[at - 1], u0, v0)) --at;
    if (at >= kPolished) return;
    if (held < kPolished) ++held;
    for (int k = held - 1; k > at; --k) {
      near[k] = near[k - 1];
      fixedOf[k] = fixedOf[k - 1];
    }
    near[at] = f;
    fixedOf[at] = fix;
  };
  const double corners[4][2] = {{ua, va}, {ub, va}, {ua, vb}, {ub, vb}};
  for (const auto& c : corners) offer(c[0], c[1], 3);
  for (int32_t k = data.p; k <= data.n; ++k) {
    if (!(data.U[k] < data.U[k + 1])) continue;
    for (int i = 1; i < kSamples; ++i) {
      const double su = data.U[k] + (data.U[k + 1] - data.U[k]) * i / kSamples;
      offer(su, va, 2);
      offer(su, vb, 2);
      for (int32_t l = data.q; l <= data.m; ++l) {
        if (!(data.V[l] < data.V[l + 1])) continue;
        for (int j = 1; j < kSamples; ++j)
          offer(su, data.V[l] + (data.V[l + 1] - data.V[l]) * j / kSamples, 0);
      }
    }
  }
  for (int32_t l = data.q; l <= data.m; ++l) {
    if (!(data.V[l] < data.V[l + 1])) continue;
    for (int j = 1; j < kSamples; ++j) {
      const double sv = data.V[l] + (data.V[l + 1] - data.V[l]) * j / kSamples;
      offer(ua, sv, 1);
      offer(ub, sv, 1);
    }
  }
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineSurface) g;
        const short t = qkocct::ToOcct(sf, g);
        if (t != 0) return t;
        GeomAdaptor_Surface adaptor(g);
        Extrema_GenLocateExtPS local(adaptor);
        local.Perform(gp_Pnt(p->x, p->y, p->z), inner.u, inner.v);
        if (local.IsDone()) {
          double cu, cv;
          local.Point().Parameter(cu, cv);
          offer(cu, cv, 0);
        }
        return 0;
      }))
    return 1;
  TempStack tmp;
  Foot best = near[0];
  for (int k = 0; k < held; ++k) {
    Foot f = near[k];
    PolishSurface(data, *p, fixedOf[k] & 1, fixedOf[k] & 2, f, tmp.get());
    if (fixedOf[k] != 0) PolishSurface(data, *p, false, false, f, tmp.get());
    if (Better(f, best, u0, v0)) best = f;
  }
  *u = best.u;
  *v = best.v;
  if (nearest)
    EvalSurface(data, best.u, best.v, best.u < ub ? 2 : 1, best.v < vb ? 2 : 1, *nearest);
  return 0;
#else
  (void)sf, (void)p, (void)u0, (void)v0, (void)u, (void)v, (void)nearest;
  return Fail(kCalledRoutine);
#endif
}

// The closest point of the curve to p (OCCT's orthogonal projections and the two ends, polished;
// the record's start parameter breaks ties). found is 0 when it lies farther than maxdist
// (a negative maxdist: no limit); t and nearest are then left alone.
short N_gprgcp(const curve* c, const point* p, double maxdist, double, double, gcprec* rec,
               double* t, point* nearest, short* found, stacks*) {
  Routine r("N_GPRGCP");
#if KERNEL_WITH_OCCT
  Curve data;
  if (!ReadChecked(c, data)) return 1;
  if (!p || !t || !found) return Fail(kCorrupt);
  if (!FiniteP(*p) || std::isnan(maxdist)) return Fail(kCorrupt);
  const double ta = data.U[data.p], tb = data.U[data.n + 1];
  const double start = rec && Finite(rec->start) ? rec->start : ta;
  Foot best;
  bool end = false;
  auto offer = [&](double ct, bool isEnd) {
    Foot f;
    f.u = std::clamp(ct, ta, tb);
    f.d = CurveDistance(data, *p, f.u);
    if (Better(f, best, start, 0.0)) {
      best = f;
      end = isEnd;
    }
  };
  offer(ta, true);
  offer(tb, true);
  // Samples of every span guard against an extremum that OCCT's search misses.
  for (int32_t k = data.p; k <= data.n; ++k) {
    if (!(data.U[k] < data.U[k + 1])) continue;
    for (int i = 1; i < kSamples; ++i) offer(data.U[k] + (data.U[k + 1] - data.U[k]) * i / kSamples, false);
  }
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineCurve) g;
        const short type = qkocct::ToOcct(c, g);
        if (type != 0) return type;
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p->x, p->y, data.is3d ? p->z : 0.0), g);
        for (int i = 1; i <= proj.NbPoints(); ++i) offer(proj.Parameter(i), false);
        return 0;
      }))
    return 1;
  TempStack tmp;
  if (!end) PolishCurve(data, *p, best, tmp.get());
  *found = (maxdist < 0 || best.d <= maxdist) ? 1 : 0;
  if (*found == 0) return 0;
  *t = best.u;
  if (nearest) EvalCurve(data, best.u, best.u < tb ? 2 : 1, *nearest);
  return 0;
#else
  (void)c, (void)p, (void)maxdist, (void)rec, (void)t, (void)nearest, (void)found;
  return Fail(kCalledRoutine);
#endif
}

// The parameter at `fraction` (0 .. 1) of the curve's arc length from its start. A negative
// *length is replaced by the curve's length first. tol is the accuracy of the length (relative
// to it when not above 0: 1e-9).
short N_gprpal(const curve* c, double fraction, double, double tol, short, double* length,
               double* t, stacks*) {
  Routine r("N_GPRPAL");
#if KERNEL_WITH_OCCT
  Curve data;
  if (!ReadChecked(c, data)) return 1;
  if (!length || !t) return Fail(kCorrupt);
  if (!Finite(fraction) || std::isnan(*length) || std::isnan(tol)) return Fail(kCorrupt);
  if (fraction < -kDomainSlack || fraction > 1 + kDomainSlack) return Fail(kParameter);
  fraction = std::clamp(fraction, 0.0, 1.0);
  const double ta = data.U[data.p], tb = data.U[data.n + 1];
  double result = ta;
  double total = *length;
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineCurve) g;
        const short type = qkocct::ToOcct(c, g);
        if (type != 0) return type;
        GeomAdaptor_Curve adaptor(g);
        if (total < 0) total = GCPnts_AbscissaPoint::Length(adaptor, ta, tb, 1e-12);
        if (!Finite(total)) return kCalledRoutine;
        const double accuracy = tol > 0 ? std::fmin(tol, 1e-9 * std::fmax(1.0, total))
                                        : 1e-9 * std::fmax(1.0, total);
        if (fraction == 0.0 || total == 0.0) {
          result = ta;
        } else if (fraction == 1.0) {
          result = tb;
        } else {
          GCPnts_AbscissaPoint at(accuracy, adaptor, fraction * total, ta);
          if (!at.IsDone()) return kConvergence;
          result = at.Parameter();
        }
        return Finite(result) ? 0 : kCalledRoutine;
      }))
    return 1;
  *length = total;
  *t = std::clamp(result, ta, tb);
  return 0;
#else
  (void)c, (void)fraction, (void)tol, (void)length, (void)t;
  return Fail(kCalledRoutine);
#endif
}

}  // extern "C"
