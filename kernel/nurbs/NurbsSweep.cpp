// The sweep of a profile along a path: the profile carried by the path's rotation-minimising
// frame, u along the path and v along the profile.
#include <algorithm>

#include "NurbsInternal.h"

using namespace gx;

namespace {

constexpr int32_t kMostSpans = 1000;
constexpr int kSubsteps = 32;
// The fraction of a coordinate's size below which its doubles cannot tell points apart.
constexpr double kResolvableFraction = 1e-14;

// A 3 x 3 rotation, rows.
struct Rot {
  double a[3][3];
};

Rot Identity() { return Rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

point Apply(const Rot& r, const point& v) {
  return P3(r.a[0][0] * v.x + r.a[0][1] * v.y + r.a[0][2] * v.z,
            r.a[1][0] * v.x + r.a[1][1] * v.y + r.a[1][2] * v.z,
            r.a[2][0] * v.x + r.a[2][1] * v.y + r.a[2][2] * v.z);
}

// The reflection in the plane normal to v applied to the rotation's columns (left product).
void Reflect(Rot& r, const point& v) {
  const double c = Dot(v, v);
  if (!(c > 0)) return;
  for (int j = 0; j < 3; ++j) {
    const point col = P3(r.a[0][j], r.a[1][j], r.a[2][j]);
    const point out = Sub(col, Mul(2.0 * Dot(v, col) / c, v));
    r.a[0][j] = out.x;
    r.a[1][j] = out.y;
    r.a[2][j] = out.z;
  }
}

// Position, unit tangent and the derivatives of the path at t.
struct PathAt {
  point x, d1, d2, T;
  double speed;
};

bool Path(const Curve& c, double t, PathAt& at, stacks* tmp) {
  point D[3];
  if (!CurveDerivs(c, t, t < c.U[c.n + 1] ? 2 : 1, 2, D, tmp)) return false;
  at.x = D[0];
  at.d1 = D[1];
  at.d2 = D[2];
  at.speed = Norm(D[1]);
  if (!(at.speed > kZeroVector)) return Fail(kGeometry), false;
  at.T = Mul(1.0 / at.speed, D[1]);
  return true;
}

// Carries the frame from a to b by double reflection (Wang, Juettler, Zheng and Liu) in steps.
bool March(const Curve& c, double a, double b, Rot& R, stacks* tmp) {
  PathAt prev;
  if (!Path(c, a, prev, tmp)) return false;
  for (int i = 1; i <= kSubsteps; ++i) {
    PathAt next;
    if (!Path(c, i == kSubsteps ? b : a + (b - a) * i / kSubsteps, next, tmp)) return false;
    const point v1 = Sub(next.x, prev.x);
    point tl = prev.T;
    const double c1 = Dot(v1, v1);
    if (c1 > 0) {
      Reflect(R, v1);
      tl = Sub(tl, Mul(2.0 * Dot(v1, tl) / c1, v1));
    }
    Reflect(R, Sub(next.T, tl));
    prev = next;
  }
  return true;
}

// The frame's derivative along the path: omega x R, omega = T x dT/dt.
Rot Derivative(const PathAt& at, const Rot& R) {
  const point dT = Mul(1.0 / at.speed, Sub(at.d2, Mul(Dot(at.d2, at.T), at.T)));
  const point w = Cross(at.T, dT);
  Rot out;
  for (int j = 0; j < 3; ++j) {
    const point col = Cross(w, P3(R.a[0][j], R.a[1][j], R.a[2][j]));
    out.a[0][j] = col.x;
    out.a[1][j] = col.y;
    out.a[2][j] = col.z;
  }
  return out;
}

// A node of the Hermite form: parameter, position, frame and their derivatives.
struct Node {
  double t;
  point x, dx;
  Rot R, dR;
};

bool MakeNode(const Curve& c, double t, const Rot& R, Node& node, stacks* tmp) {
  PathAt at;
  if (!Path(c, t, at, tmp)) return false;
  node.t = t;
  node.x = at.x;
  node.dx = at.d1;
  node.R = R;
  node.dR = Derivative(at, R);
  return true;
}

// The Hermite cubic of the span between two nodes at the local parameter s in [0, 1], applied to
// a profile offset q: x(s) + R(s) q.
point HermiteAt(const Node& a, const Node& b, double s, const point& q) {
  const double h = b.t - a.t;
  const double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s);
  const double h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
  auto mix = [&](const point& va, const point& da, const point& vb, const point& db) {
    return Add(Add(Mul(h00, va), Mul(h10 * h, da)), Add(Mul(h01, vb), Mul(h11 * h, db)));
  };
  return Add(mix(a.x, a.dx, b.x, b.dx),
             mix(Apply(a.R, q), Apply(a.dR, q), Apply(b.R, q), Apply(b.dR, q)));
}

}  // namespace

extern "C" {

// The profile swept along the path: S(u, v) = path(u) + R(u) (profile(v) - path(u0)), R the
// rotation-minimising frame carried from the path's start (the identity there), which needs no
// reference vector (`vector` and the other flags are accepted and ignored). u runs over the
// path's range, v over the profile's (its knots and weights kept). The path's position and frame
// are cubic Hermite pieces (C1), halved until a sampled deviation of at most tol / 2 (else
// type 19 at 1,000 pieces). A path with a vanishing tangent or a corner is type 17.
short N_ascsws(const curve* path, const curve* profile, const point*, const void*, const void*,
               short, double, short, short, double tol, surface* out, stacks* s) {
  Routine r("N_ASCSWS");
  Curve pc, pr;
  if (!ReadChecked(path, pc) || !ReadChecked(profile, pr)) return 1;
  if (!out) return Fail(kCorrupt);
  if (!Finite(tol)) return Fail(kCorrupt);
  if (!(tol > 0)) return Fail(kTolerance);
  TempStack tmp;
  stacks* ts = tmp.get();
  double* g1 = nullptr;
  int32_t breaks = 0;
  if (N_curg1s(path, 1, &g1, &breaks, ts) != 0) return 1;
  if (breaks > 0) return Fail(kGeometry);
  E_clrerr();
  const double u0 = pc.U[pc.p], u1 = pc.U[pc.n + 1];
  PathAt start;
  if (!Path(pc, u0, start, ts)) return 1;
  // The profile's offsets from the path's start, and their reach.
  double reach = 0;
  for (int32_t j = 0; j <= pr.n; ++j) reach = std::fmax(reach, Norm(Sub(Euclid(pr.P[j]), start.x)));
  // Doubles resolve a point of the sweep only to its size times their precision: a tolerance
  // finer than that is never met, and halving would only run up to the span limit to find so.
  double size = reach;
  for (int32_t j = 0; j <= pc.n; ++j) size = std::fmax(size, Norm(Euclid(pc.P[j])));
  if (!(size * kResolvableFraction < 0.5 * tol)) return Fail(kTolerance);
  // Nodes: the path's distinct knots, then halving.
  Node* nodes = TakeArray<Node>(ts, 2 * kMostSpans + 2);
  Node* next = TakeArray<Node>(ts, 2 * kMostSpans + 2);
  if (!nodes || !next) return 1;
  int32_t k = 0;
  Rot R = Identity();
  if (!MakeNode(pc, u0, R, nodes[k++], ts)) return 1;
  for (int32_t i = pc.p + 1; i <= pc.n + 1; ++i) {
    if (!(pc.U[i] > nodes[k - 1].t)) continue;
    if (k > kMostSpans) return Fail(kTolerance);
    if (!March(pc, nodes[k - 1].t, pc.U[i], R, ts) || !MakeNode(pc, pc.U[i], R, nodes[k++], ts))
      return 1;
  }
  const point probes[4] = {P3(0, 0, 0), P3(reach, 0, 0), P3(0, reach, 0), P3(0, 0, reach)};
  for (;;) {
    int32_t at = 0;
    bool refined = false;
    for (int32_t i = 0; i + 1 < k; ++i) {
      next[at++] = nodes[i];
      double worst = 0;
      for (double sx : {0.25, 0.5, 0.75}) {
        const double t = nodes[i].t + (nodes[i + 1].t - nodes[i].t) * sx;
        Rot Rt = nodes[i].R;
        PathAt here;
        if (!March(pc, nodes[i].t, t, Rt, ts) || !Path(pc, t, here, ts)) return 1;
        for (const point& q : probes) {
          const point want = Add(here.x, Apply(Rt, q));
          worst = std::fmax(worst, Norm(Sub(HermiteAt(nodes[i], nodes[i + 1], sx, q), want)));
        }
      }
      if (worst > 0.5 * tol) {
        const double mid = 0.5 * (nodes[i].t + nodes[i + 1].t);
        Rot Rm = nodes[i].R;
        if (!March(pc, nodes[i].t, mid, Rm, ts) || !MakeNode(pc, mid, Rm, next[at++], ts))
          return 1;
        refined = true;
      }
    }
    next[at++] = nodes[k - 1];
    std::swap(nodes, next);
    k = at;
    if (!refined) break;
    if (k - 1 > kMostSpans) return Fail(kTolerance);
  }
  // The surface: u cubic with double inner knots (2k poles), v the profile's.
  const int32_t spans = k - 1;
  Surface f;
  if (!MakeSurface(f, 2 * spans + 1, pr.n, 3, pr.p, ts)) return 1;
  f.U[0] = f.U[1] = f.U[2] = f.U[3] = u0;
  for (int32_t i = 1; i < spans; ++i) f.U[2 * i + 2] = f.U[2 * i + 3] = nodes[i].t;
  const int32_t last = 2 * spans + 2;
  f.U[last] = f.U[last + 1] = f.U[last + 2] = f.U[last + 3] = u1;
  std::memcpy(f.V, pr.U, sizeof(double) * (size_t(pr.n) + pr.p + 2));
  f.rational = pr.rational;
  f.is3d = true;
  for (int32_t j = 0; j <= pr.n; ++j) {
    const point q = Sub(Euclid(pr.P[j]), start.x);
    const double w = pr.rational ? WOf(pr.P[j]) : GX_NO_WEIGHT;
    auto put = [&](int32_t i, const point& e) { f.P[i][j] = cpoint{e.x, e.y, e.z, w}; };
    put(0, Add(nodes[0].x, Apply(nodes[0].R, q)));
    for (int32_t i = 0; i < spans; ++i) {
      const Node& a = nodes[i];
      const Node& b = nodes[i + 1];
      const double h = (b.t - a.t) / 3.0;
      put(2 * i + 1, Add(Add(a.x, Mul(h, a.dx)), Add(Apply(a.R, q), Mul(h, Apply(a.dR, q)))));
      put(2 * i + 2, Sub(Add(b.x, Apply(b.R, q)), Mul(h, Add(b.dx, Apply(b.dR, q)))));
    }
    put(2 * spans + 1, Add(nodes[spans].x, Apply(nodes[spans].R, q)));
  }
  return StoreSurface(f, out, s) ? 0 : 1;
}

}  // extern "C"
