// Records to OCCT B-splines and back.
#if KERNEL_WITH_OCCT
#include "OcctBridge.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <vector>

namespace qkocct {

namespace {

// Set by FailNextCall and cleared by TakeForcedFailure. Because it is thread_local, a request from
// one thread forces only that thread's next guarded call.
thread_local bool t_failNext = false;

// This is a relative width: two knots join when their gap is at most this times max(1, |first
// value of the group|). At 1000 that is 1e-9.
constexpr double kKnotMerge = 1e-12;

bool HasZ(const cpoint& c) { return c.z != GX_NO_Z; }
bool HasW(const cpoint& c) { return c.w != GX_NO_WEIGHT; }

// Checks one pole: finite coordinates (14), a weight above 0 (5).
short CheckPole(const cpoint& c) {
  // A missing z (GX_NO_Z) is not tested, so a two-dimensional pole is judged on x and y alone.
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || (HasZ(c) && !std::isfinite(c.z)))
    return kCorrupt;
  // The test is written as a negation so that a NaN weight, which fails every comparison, is
  // refused as well. A pole without a weight skips the test.
  if (HasW(c) && !(c.w > 0 && std::isfinite(c.w))) return kWeight;
  return kOk;
}

// A knot vector grouped into distinct values and multiplicities, values within 1e-12 of a group's
// first value joining it.
struct Knots {
  std::vector<double> values;
  std::vector<int> mults;
};

// Appends to `out`, so callers pass an empty Knots. With p 3, U {0,0,0,0,1,2,2,2,2} gives values
// {0,1,2} and multiplicities {4,1,4}. The ends may reach p + 1 = 4 and the inner knot p = 3, so
// this passes; a fifth 0 gives 21.
short GroupKnots(const double* U, int64_t count, int p, Knots& out) {
  if (!U) return kCorrupt;
  for (int64_t i = 0; i < count; ++i) {
    if (!std::isfinite(U[i])) return kCorrupt;
    if (i > 0 && U[i] < U[i - 1]) return kCurveDef;
    // The gap is measured from the group's first value, not from the previous knot, so a run of
    // tiny steps cannot chain into one group.
    const double last = out.values.empty() ? 0 : out.values.back();
    if (!out.values.empty() && U[i] - last <= kKnotMerge * std::fmax(1.0, std::fabs(last))) {
      ++out.mults.back();
    } else {
      out.values.push_back(U[i]);
      out.mults.push_back(1);
    }
  }
  const size_t k = out.values.size();
  if (k < 2) return kCurveDef;
  for (size_t i = 0; i < k; ++i) {
    // End knots may repeat p + 1 times to clamp the curve; inner ones may repeat at most p times.
    const int most = (i == 0 || i + 1 == k) ? p + 1 : p;
    if (out.mults[i] > most) return kMultiplicity;
  }
  return kOk;
}

// OCCT's arrays here start at 1, hence the shift. Both arrays must already be sized to the number
// of groups.
void FillKnots(const Knots& k, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults) {
  for (size_t i = 0; i < k.values.size(); ++i) {
    values.SetValue(int(i) + 1, k.values[i]);
    mults.SetValue(int(i) + 1, k.mults[i]);
  }
}

// Sizes and counts of a curve record: null arrays 14, degree 3, too few poles 1.
short CheckCurveShape(const curve* c) {
  // n is the last pole's index, so the record has n + 1 poles. At least p + 1 are needed, hence n
  // >= p.
  if (!c || !c->U || !c->P) return kCorrupt;
  if (c->p < 1 || c->p > GX_MAX_DEGREE) return kDegree;
  if (c->n < c->p || c->n >= GX_MAX_POLES) return kCurveDef;
  return kOk;
}

// A knot vector of OCCT expanded into the record's array (sizes already checked).
template <class GetKnot, class GetMult>
bool ExpandKnots(int nk, GetKnot knot, GetMult mult, double* U, int64_t count) {
  // For example, values {0,1,2} with multiplicities {4,1,4} fill U with nine knots and need a
  // count of 9. A total different from count, or knots that do not strictly increase, returns
  // false.
  int64_t at = 0;
  for (int i = 1; i <= nk; ++i) {
    const double v = knot(i);
    if (!std::isfinite(v) || (i > 1 && !(v > knot(i - 1)))) return false;
    for (int r = 0; r < mult(i); ++r) {
      if (at >= count) return false;
      U[at++] = v;
    }
  }
  return at == count;
}

bool GoodWeight(double w) { return std::isfinite(w) && w > 0; }

// The OCCT types of a curve in space and in the plane.
struct Space {
  using Curve = Geom_BSplineCurve;
  using Poles = TColgp_Array1OfPnt;
  // A two-dimensional pole goes into space in the plane z = 0.
  static gp_Pnt Pole(const cpoint& q) { return gp_Pnt(q.x, q.y, HasZ(q) ? q.z : 0.0); }
  static point Back(const gp_Pnt& q) { return point{q.X(), q.Y(), q.Z()}; }
};
struct Plane {
  using Curve = Geom2d_BSplineCurve;
  using Poles = TColgp_Array1OfPnt2d;
  static gp_Pnt2d Pole(const cpoint& q) { return gp_Pnt2d(q.x, q.y); }
  static point Back(const gp_Pnt2d& q) { return point{q.X(), q.Y(), 0.0}; }
};
template <class G>
struct Kind;
template <>
struct Kind<Geom_BSplineCurve> : Space {};
template <>
struct Kind<Geom2d_BSplineCurve> : Plane {};

template <class G>
short CurveToOcct(const curve* c, Handle(G)& out) {
  using K = Kind<G>;
  short t = CheckCurveShape(c);
  if (t != kOk) return t;
  // The record holds n + p + 2 knots for its n + 1 poles. Every pole is checked before any OCCT
  // object is made.
  const int n = c->n, p = c->p;
  bool rational = false;
  for (int i = 0; i <= n; ++i) {
    if ((t = CheckPole(c->P[i])) != kOk) return t;
    // One weighted pole makes the whole curve rational; every pole without a weight then gets 1.
    rational = rational || HasW(c->P[i]);
  }
  Knots k;
  if ((t = GroupKnots(c->U, int64_t(n) + p + 2, p, k)) != kOk) return t;
  typename K::Poles poles(1, n + 1);
  TColStd_Array1OfReal weights(1, n + 1);
  for (int i = 0; i <= n; ++i) {
    poles.SetValue(i + 1, K::Pole(c->P[i]));
    weights.SetValue(i + 1, HasW(c->P[i]) ? c->P[i].w : 1.0);
  }
  TColStd_Array1OfReal values(1, int(k.values.size()));
  TColStd_Array1OfInteger mults(1, int(k.values.size()));
  FillKnots(k, values, mults);
  // The last argument, false, builds a non-periodic curve.
  out = rational ? new G(poles, weights, values, mults, p, false)
                 : new G(poles, values, mults, p, false);
  return kOk;
}

template <class G>
short CurveFromOcct(const Handle(G)& given, bool is3d, curve* out, stacks* stk) {
  using K = Kind<G>;
  // On every failure below, `out` is left as it was: the record is written only at the end.
  if (given.IsNull() || !out) return kCorrupt;
  Handle(G) in = given;
  if (in->IsPeriodic()) {
    // Made non-periodic OCCT keeps the flat knots; a segment over the domain clamps them.
    in = Handle(G)::DownCast(given->Copy());
    const double a = in->FirstParameter(), b = in->LastParameter();
    in->SetNotPeriodic();
    in->Segment(a, b);
  }
  const int p = in->Degree(), np = in->NbPoles();
  if (p < 1 || p > GX_MAX_DEGREE || np < p + 1) return kCalledRoutine;
  const bool rational = in->IsRational();
  // A 3-D curve keeps its z. A planar one drops z only when every pole's z is exactly 0, so a
  // Geom2d curve, whose poles come back with z 0, always returns two-dimensional.
  bool flat = !is3d;
  for (int i = 1; i <= np; ++i) {
    const point q = K::Back(in->Pole(i));
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return kCalledRoutine;
    if (rational && !GoodWeight(in->Weight(i))) return kCalledRoutine;
    flat = flat && q.z == 0.0;
  }
  curve c{};
  c.n = -1;
  // The arrays come from `stk`; a failure here returns the type E_errtyp gives.
  if (U_curchk(&c, np - 1, p, np + p, nullptr, stk) != 0) return E_errtyp();
  if (!ExpandKnots(
          in->NbKnots(), [&](int i) { return in->Knot(i); },
          [&](int i) { return in->Multiplicity(i); }, c.U, int64_t(np) + p + 1))
    return kCalledRoutine;
  for (int i = 1; i <= np; ++i) {
    const point q = K::Back(in->Pole(i));
    // Weights are read only for rational input, so a non-rational curve's poles carry no weight.
    c.P[i - 1] = cpoint{q.x, q.y, flat ? GX_NO_Z : q.z, rational ? in->Weight(i) : GX_NO_WEIGHT};
  }
  *out = c;
  return kOk;
}

}  // namespace

// Reads and clears in one step, so the first Guard that asks spends the forced failure.
bool TakeForcedFailure() {
  const bool f = t_failNext;
  t_failNext = false;
  return f;
}

void FailNextCall() { t_failNext = true; }

bool Available() { return true; }

short ToOcct(const curve* c, Handle(Geom_BSplineCurve)& out) { return CurveToOcct(c, out); }

short ToOcct2d(const curve* c, Handle(Geom2d_BSplineCurve)& out) { return CurveToOcct(c, out); }

short ToOcct(const surface* s, Handle(Geom_BSplineSurface)& out) {
  // Unlike a curve's poles, each row P[i] is its own array and is checked for null below.
  if (!s || !s->U || !s->V || !s->P) return kCorrupt;
  if (s->p < 1 || s->p > GX_MAX_DEGREE || s->q < 1 || s->q > GX_MAX_DEGREE) return kDegree;
  // A surface needs at least p + 1 poles in u and q + 1 in v.
  if (s->n < s->p || s->m < s->q || s->n >= GX_MAX_POLES || s->m >= GX_MAX_POLES)
    return kSurfaceDef;
  const int n = s->n, m = s->m;
  bool rational = false;
  short t = kOk;
  for (int i = 0; i <= n; ++i) {
    if (!s->P[i]) return kCorrupt;
    for (int j = 0; j <= m; ++j) {
      if ((t = CheckPole(s->P[i][j])) != kOk) return t;
      rational = rational || HasW(s->P[i][j]);
    }
  }
  Knots ku, kv;
  if ((t = GroupKnots(s->U, int64_t(n) + s->p + 2, s->p, ku)) != kOk ||
      (t = GroupKnots(s->V, int64_t(m) + s->q + 2, s->q, kv)) != kOk)
    return t == kCurveDef ? short(kSurfaceDef) : t;
  TColgp_Array2OfPnt poles(1, n + 1, 1, m + 1);
  TColStd_Array2OfReal weights(1, n + 1, 1, m + 1);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j) {
      const cpoint& q = s->P[i][j];
      // Surface poles are always 3-D: a missing z becomes 0.
      poles.SetValue(i + 1, j + 1, gp_Pnt(q.x, q.y, HasZ(q) ? q.z : 0.0));
      weights.SetValue(i + 1, j + 1, HasW(q) ? q.w : 1.0);
    }
  TColStd_Array1OfReal uk(1, int(ku.values.size())), vk(1, int(kv.values.size()));
  TColStd_Array1OfInteger um(1, int(ku.values.size())), vm(1, int(kv.values.size()));
  FillKnots(ku, uk, um);
  FillKnots(kv, vk, vm);
  out = rational ? new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, s->p, s->q)
                 : new Geom_BSplineSurface(poles, uk, vk, um, vm, s->p, s->q);
  return kOk;
}

short FromOcct(const Handle(Geom_BSplineCurve)& in, bool is3d, curve* out, stacks* stk) {
  return CurveFromOcct(in, is3d, out, stk);
}

short FromOcct(const Handle(Geom2d_BSplineCurve)& in, curve* out, stacks* stk) {
  return CurveFromOcct(in, false, out, stk);
}

short FromOcct(const Handle(Geom_BSplineSurface)& given, surface* out, stacks* stk) {
  if (given.IsNull() || !out) return kCorrupt;
  Handle(Geom_BSplineSurface) in = given;
  // If either direction is periodic, the copy is made non-periodic in that direction and clamped
  // over its full bounds in both.
  if (in->IsUPeriodic() || in->IsVPeriodic()) {
    in = Handle(Geom_BSplineSurface)::DownCast(given->Copy());
    double u0, u1, v0, v1;
    in->Bounds(u0, u1, v0, v1);
    if (in->IsUPeriodic()) in->SetUNotPeriodic();
    if (in->IsVPeriodic()) in->SetVNotPeriodic();
    in->Segment(u0, u1, v0, v1);
  }
  const int p = in->UDegree(), q = in->VDegree(), nu = in->NbUPoles(), nv = in->NbVPoles();
  if (p < 1 || p > GX_MAX_DEGREE || q < 1 || q > GX_MAX_DEGREE || nu < p + 1 || nv < q + 1)
    return kCalledRoutine;
  const bool rational = in->IsURational() || in->IsVRational();
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      const gp_Pnt r = in->Pole(i, j);
      if (!std::isfinite(r.X()) || !std::isfinite(r.Y()) || !std::isfinite(r.Z()))
        return kCalledRoutine;
      if (rational && !GoodWeight(in->Weight(i, j))) return kCalledRoutine;
    }
  surface f{};
  f.n = f.m = -1;
  // The knot vectors and the pole grid come from `stk`. z is always kept, so a surface never comes
  // back with two-dimensional poles.
  if (U_surchk(&f, nu - 1, nv - 1, p, q, nu + p, nv + q, nullptr, stk) != 0) return E_errtyp();
  if (!ExpandKnots(
          in->NbUKnots(), [&](int i) { return in->UKnot(i); },
          [&](int i) { return in->UMultiplicity(i); }, f.U, int64_t(nu) + p + 1) ||
      !ExpandKnots(
          in->NbVKnots(), [&](int i) { return in->VKnot(i); },
          [&](int i) { return in->VMultiplicity(i); }, f.V, int64_t(nv) + q + 1))
    return kCalledRoutine;
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      const gp_Pnt r = in->Pole(i, j);
      f.P[i - 1][j - 1] =
          cpoint{r.X(), r.Y(), r.Z(), rational ? in->Weight(i, j) : GX_NO_WEIGHT};
    }
  *out = f;
  return kOk;
}

}  // namespace qkocct
#endif  // KERNEL_WITH_OCCT
