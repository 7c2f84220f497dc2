// The IGES entity builders (straight 110, copious data 106, conic arc 104, rational B-spline
// curve 126 and surface 128, composite 102, ruled 118, tabulated cylinder 122) and the ruled
// surface between two curves (N_cmsrls).
#include <new>
#include <numbers>
#include <utility>

#include "NurbsInternal.h"

using namespace gx;

namespace {

// A null array or any point that is not finite fails with kCorrupt.
bool FinitePoints(const point* P, int64_t count) {
  if (!P) return Fail(kCorrupt), false;
  for (int64_t i = 0; i < count; ++i)
    if (!FiniteP(P[i])) return Fail(kCorrupt), false;
  return true;
}

// Poles from Euclidean points and weights; equal weights give polynomial poles.
void PolesFrom(const point* P, const double* W, int64_t count, bool allEqual, cpoint* out) {
  // When every weight is equal, the common weight is dropped (GX_NO_WEIGHT), which leaves a
  // polynomial curve with the same shape.
  for (int64_t i = 0; i < count; ++i)
    out[i] = cpoint{P[i].x, P[i].y, P[i].z, allEqual ? GX_NO_WEIGHT : W[i]};
}

// Each weight must be positive and finite, or kWeight; a NaN fails the first test. allEqual stays
// true only when every weight equals W[0].
bool CheckWeights(const double* W, int64_t count, bool& allEqual) {
  allEqual = true;
  for (int64_t i = 0; i < count; ++i) {
    if (!(W[i] > 0) || !Finite(W[i])) return Fail(kWeight), false;
    allEqual = allEqual && W[i] == W[0];
  }
  return true;
}

// True when the first p + 1 knots are all equal and so are the last p + 1. For p = 2 over six
// knots that means U[0] = U[1] = U[2] and U[3] = U[4] = U[5].
bool Clamped(const double* U, int32_t count, int p) {
  for (int i = 1; i <= p; ++i)
    if (U[i] != U[0] || U[count - 1 - i] != U[count - 1]) return false;
  return true;
}

// The range of an IGES entity against the domain of its knots: finite, increasing, inside.
bool EntityRange(double& v0, double& v1, const double* U, int32_t count, int p) {
  // v0 and v1 pass through ClampParameter against the domain [U[p], U[count - p - 1]]. That call
  // may change them, so the order is checked again afterwards.
  if (!Finite(v0) || !Finite(v1)) return Fail(kCorrupt), false;
  if (!(v0 < v1)) return Fail(kParameter), false;
  const double a = U[p], b = U[count - p - 1];
  if (!ClampParameter(v0, a, b, U, count) || !ClampParameter(v1, a, b, U, count)) return false;
  if (!(v0 < v1)) return Fail(kParameter), false;
  return true;
}

cpoint At(double x, double y, double z, double w) { return cpoint{x, y, z, w}; }

// A single rational quadratic segment over [0, 1].
bool OneSegment(const cpoint& P0, const cpoint& P1, const cpoint& P2, Curve& arc, stacks* s) {
  if (!MakeCurve(arc, 2, 2, s)) return false;
  for (int i = 0; i < 3; ++i) {
    arc.U[i] = 0.0;
    arc.U[3 + i] = 1.0;
  }
  arc.P[0] = P0;
  arc.P[1] = P1;
  arc.P[2] = P2;
  return true;
}

// A conic arc in the frame (centre, ex, ey) of the plane z = ZT.
struct ConicFrame {
  // ex and ey are the frame's axes. Local takes dot products with them, which inverts World only
  // because the two axes are orthonormal.
  double cx, cy, ex[2], ey[2], z;
  point World(double a, double b) const {
    return P3(cx + a * ex[0] + b * ey[0], cy + a * ex[1] + b * ey[1], z);
  }
  void Local(double x, double y, double& a, double& b) const {
    a = (x - cx) * ex[0] + (y - cy) * ex[1];
    b = (x - cx) * ey[0] + (y - cy) * ey[1];
  }
};

// The arc of an IGES 104 conic from (X1, Y1) to (X2, Y2).
bool IgesConic(double A, double B, double C, double D, double E, double F, double ZT, double X1,
               double Y1, double X2, double Y2, Curve& arc, stacks* s) {
  // The largest quadratic coefficient sets the scale of eps. When it is zero the equation has no
  // squared or cross term and is not a conic.
  const double scale = std::fmax(std::fabs(A), std::fmax(std::fabs(B), std::fabs(C)));
  if (!(scale > 0)) return Fail(kGeometry), false;
  const double eps = 1e-12 * scale;
  // Rotate the axes onto the conic's: x = c X - s Y, y = s X + c Y.
  const double th = 0.5 * std::atan2(B, A - C), c = std::cos(th), s_ = std::sin(th);
  const double Ar = A * c * c + B * c * s_ + C * s_ * s_;
  const double Cr = A * s_ * s_ - B * c * s_ + C * c * c;
  const double Dr = D * c + E * s_, Er = -D * s_ + E * c;
  const double extent = std::fmax(1.0, std::fmax(std::hypot(X1, Y1), std::hypot(X2, Y2)));
  const point start = P3(X1, Y1, ZT), end = P3(X2, Y2, ZT);
  auto onConic = [&](const point& given, const point& computed) {
    return Norm(Sub(given, computed)) <= 1e-6 * extent;
  };
  ConicFrame f{0, 0, {c, s_}, {-s_, c}, ZT};
  // Both squared terms present: completing the squares puts the centre at (X0, Y0), and Fr is the
  // constant that remains. Fr near zero means a point or a pair of lines, which fails.
  if (std::fabs(Ar) > eps && std::fabs(Cr) > eps) {
    const double X0 = -Dr / (2 * Ar), Y0 = -Er / (2 * Cr);
    const double Fr = F - Ar * X0 * X0 - Cr * Y0 * Y0;
    if (!(std::fabs(Fr) > eps * (1 + X0 * X0 + Y0 * Y0))) return Fail(kGeometry), false;
    f.cx = c * X0 - s_ * Y0;
    f.cy = s_ * X0 + c * Y0;
    // Ar X^2 + Cr Y^2 + Fr = 0 gives the squared semi-axes a2 and b2. If both are negative the
    // conic has no real point.
    double a2 = -Fr / Ar, b2 = -Fr / Cr;
    if (a2 < 0 && b2 < 0) return Fail(kGeometry), false;
    if (a2 > 0 && b2 > 0) {
      // Ellipse: counter-clockwise from the start angle to the end angle.
      const double a = std::sqrt(a2), b = std::sqrt(b2);
      double l1, m1, l2, m2;
      f.Local(X1, Y1, l1, m1);
      f.Local(X2, Y2, l2, m2);
      // s0 is the start's eccentric angle in degrees. The sweep to the end is raised into (0,
      // 360], and equal end points make a full turn.
      const double s0 = std::atan2(m1 / b, l1 / a) * (180.0 / std::numbers::pi);
      double sweep = std::atan2(m2 / b, l2 / a) * (180.0 / std::numbers::pi) - s0;
      while (sweep <= 0) sweep += 360.0;
      if (X1 == X2 && Y1 == Y2) sweep = 360.0;
      int m;
      // The sweep is cut into m sectors of two spans each. Each middle pole sits at 1 / cos of the
      // half-sector angle with that cosine as its weight; for one 90 degree sector the weight is
      // cos 45, about 0.707.
      if (!Sectors(sweep, m) || !MakeCurve(arc, 2 * m, 2, s)) return false;
      double ch, sh;
      CosSinDeg(sweep / (2.0 * m), ch, sh);
      for (int i = 0; i <= 2 * m; ++i) {
        double cs, sn;
        CosSinDeg(s0 + sweep * i / (2.0 * m), cs, sn);
        const double k = i % 2 ? 1.0 / ch : 1.0;
        const point p = f.World(a * cs * k, b * sn * k);
        arc.P[i] = At(p.x, p.y, p.z, i % 2 ? ch : 1.0);
      }
      SectorKnots(m, 0.0, 1.0, arc.U);
      // The computed ends must lie within 1e-6 extent of the given points, which then replace them
      // exactly. A full turn closes onto the first pole.
      if (!onConic(start, Euclid(arc.P[0])) || !onConic(end, Euclid(arc.P[2 * m])))
        return Fail(kGeometry), false;
      arc.P[0] = At(X1, Y1, ZT, 1.0);
      arc.P[2 * m] = sweep == 360.0 ? arc.P[0] : At(X2, Y2, ZT, 1.0);
      return true;
    }
    // Hyperbola xi^2 / a^2 - eta^2 / b^2 = 1 along the frame's first axis (turned a quarter when
    // the conic opens along the second).
    if (a2 < 0) {
      const double e0[2] = {f.ex[0], f.ex[1]};
      f.ex[0] = f.ey[0];
      f.ex[1] = f.ey[1];
      f.ey[0] = -e0[0];
      f.ey[1] = -e0[1];
      std::swap(a2, b2);
    }
    // b2 is negative here, so b = sqrt(-b2). The arc is (sign a cosh t, b sinh t), and both ends
    // must lie on the branch given by sign.
    const double a = std::sqrt(a2), b = std::sqrt(-b2);
    double l1, m1, l2, m2;
    f.Local(X1, Y1, l1, m1);
    f.Local(X2, Y2, l2, m2);
    const double sign = l1 >= 0 ? 1.0 : -1.0;
    if ((l2 >= 0 ? 1.0 : -1.0) != sign) return Fail(kGeometry), false;
    // The ends' parameters come from asinh(m / b). Equal parameters would make an arc of no
    // length.
    const double t0 = std::asinh(m1 / b), t1 = std::asinh(m2 / b);
    if (t0 == t1) return Fail(kGeometry), false;
    // The middle pole is the point at the mid parameter divided by h = cosh of half the parameter
    // span, with weight h. This is the hyperbolic counterpart of the ellipse sectors.
    const double mid = 0.5 * (t0 + t1), h = std::cosh(0.5 * (t1 - t0));
    const point p0 = f.World(sign * a * std::cosh(t0), b * std::sinh(t0));
    const point p1 = f.World(sign * a * std::cosh(mid) / h, b * std::sinh(mid) / h);
    const point p2 = f.World(sign * a * std::cosh(t1), b * std::sinh(t1));
    if (!onConic(start, p0) || !onConic(end, p2)) return Fail(kGeometry), false;
    return OneSegment(At(X1, Y1, ZT, 1.0), At(p1.x, p1.y, p1.z, h), At(X2, Y2, ZT, 1.0), arc, s);
  }
  // Parabola: one squared term. With X the free parameter, Y = -(A X^2 + D X + F) / E (or the
  // same with the roles exchanged); the arc is a polynomial quadratic.
  const bool byX = std::fabs(Ar) > eps;
  if (byX == (std::fabs(Cr) > eps)) return Fail(kGeometry), false;
  const double q2 = byX ? Ar : Cr, q1 = byX ? Dr : Er, lin = byX ? Er : Dr;
  if (!(std::fabs(lin) > eps)) return Fail(kGeometry), false;
  // local gives the free coordinate of a point along the rotated axis. point_at solves the
  // equation for the other coordinate at centre (0, 0) of the rotated frame.
  auto local = [&](double x, double y) { return byX ? c * x + s_ * y : -s_ * x + c * y; };
  auto point_at = [&](double t) {
    const double other = -(q2 * t * t + q1 * t + F) / lin;
    return byX ? f.World(t, other) : f.World(other, t);
  };
  const double t0 = local(X1, Y1), t1 = local(X2, Y2);
  if (t0 == t1) return Fail(kGeometry), false;
  const point p0 = point_at(t0), p2 = point_at(t1);
  if (!onConic(start, p0) || !onConic(end, p2)) return Fail(kGeometry), false;
  // The middle pole lies half the parameter span along the start tangent, which is where the two
  // end tangents of a parabola meet. The arc is polynomial, with no weights.
  const double slope = -(2 * q2 * t0 + q1) / lin, half = 0.5 * (t1 - t0);
  const point p1 = byX ? f.World(t0 + half, -(q2 * t0 * t0 + q1 * t0 + F) / lin + half * slope)
                       : f.World(-(q2 * t0 * t0 + q1 * t0 + F) / lin + half * slope, t0 + half);
  return OneSegment(At(X1, Y1, ZT, GX_NO_WEIGHT), At(p1.x, p1.y, p1.z, GX_NO_WEIGHT),
                    At(X2, Y2, ZT, GX_NO_WEIGHT), arc, s);
}

// The pieces of a join, made to agree and placed one after the other.
bool JoinPieces(curve* const* curves, int32_t count, double tol, Curve& out, stacks* s) {
  // The common degree q is the highest degree of any piece, and at least 1. The result is rational
  // or 3D when any piece is.
  Curve* pieces = TakeArray<Curve>(s, count);
  if (!pieces) return false;
  int q = 1;
  bool rational = false, is3d = false;
  for (int32_t k = 0; k < count; ++k) {
    // The stack gives raw storage, so each Curve is built in place before it is read into.
    new (&pieces[k]) Curve();
    if (!ReadCurve(curves[k], pieces[k]) || !CheckCurve(pieces[k])) return false;
    q = pieces[k].p > q ? pieces[k].p : q;
    rational = rational || pieces[k].rational;
    is3d = is3d || pieces[k].is3d;
  }
  // Adjacent pieces share their joint pole, so the total is 1 plus the sum of every piece's n.
  int64_t poles = 1;
  for (int32_t k = 0; k < count; ++k) {
    Curve e, copy;
    if (!ElevateDegree(pieces[k], q, e, s) || !CopyCurve(e, copy, s)) return false;
    if (rational) MakeRational(copy);
    copy.is3d = is3d;
    pieces[k] = copy;
    poles += copy.n;
  }
  if (poles > kMaxPoles) return Fail(kCurveDef), false;
  // Gaps: up to tol both ends move to the midpoint; a larger gap is refused.
  for (int32_t k = 0; k + 1 < count; ++k) {
    cpoint& e = pieces[k].P[pieces[k].n];
    cpoint& b = pieces[k + 1].P[0];
    const point pe = Euclid(e), pb = Euclid(b);
    const double gap = Norm(Sub(pe, pb));
    if (gap > tol) return Fail(kGeometry), false;
    if (gap > 0) {
      const point mid = Mul(0.5, Add(pe, pb));
      e = cpoint{mid.x, mid.y, mid.z, e.w};
      b = cpoint{mid.x, mid.y, mid.z, b.w};
    }
    // Scaling all of a piece's weights leaves its shape unchanged. This rescaling makes the next
    // piece start with the previous end weight, and setting P[0].w exactly removes rounding.
    if (rational && b.w != e.w) {
      const double f = e.w / b.w;
      for (int32_t i = 0; i <= pieces[k + 1].n; ++i) pieces[k + 1].P[i].w *= f;
      pieces[k + 1].P[0].w = e.w;
    }
  }
  if (!MakeCurve(out, int32_t(poles - 1), q, s)) return false;
  int32_t np = 0, nk = 0;
  double start = 0.0;
  for (int32_t k = 0; k < count; ++k) {
    const Curve& c = pieces[k];
    // Each piece's domain is moved to start where the last one ended. The first piece writes q + 1
    // start knots and later ones q, so each joint has multiplicity q; cubic Bezier pieces over [0,
    // 1] and [2, 5] give 0 x4, 1 x3, 4 x4.
    const double a = c.U[q], b = c.U[c.n + 1], end = start + (b - a);
    if (k == 0)
      for (int i = 0; i <= q; ++i) out.U[nk++] = start;
    else
      for (int i = 0; i < q; ++i) out.U[nk++] = start;
    for (int32_t i = q + 1; i <= c.n; ++i) {
      const double t = start + (c.U[i] - a);
      out.U[nk++] = t < start ? start : (t > end ? end : t);
    }
    for (int32_t i = k == 0 ? 0 : 1; i <= c.n; ++i) out.P[np++] = c.P[i];
    start = end;
  }
  for (int i = 0; i <= q; ++i) out.U[nk++] = start;
  out.rational = rational;
  out.is3d = is3d;
  return true;
}

// The ruled surface between two compatible curves.
bool Ruled(const Curve& a, const Curve& b, Surface& out, stacks* s) {
  // Degree 1 across with knots 0 0 1 1. The u knots are copied from a, so b must have a's n, p and
  // knots.
  if (!MakeSurface(out, a.n, 1, a.p, 1, s)) return false;
  std::memcpy(out.U, a.U, sizeof(double) * (size_t(a.n) + a.p + 2));
  out.V[0] = out.V[1] = 0.0;
  out.V[2] = out.V[3] = 1.0;
  for (int32_t i = 0; i <= a.n; ++i) {
    out.P[i][0] = a.P[i];
    out.P[i][1] = b.P[i];
  }
  return true;
}

// The polyline through points[0 .. n] over [0, 1] with equally spaced knots.
short Polyline(int32_t n, const point* points, curve* c, stacks* s) {
  // The knots are uniform; for n = 2 they are 0 0 0.5 1 1.
  if (!points || !c) return Fail(kCorrupt);
  if (n < 1 || n >= kMaxPoles) return Fail(kCurveDef);
  TempStack tmp;
  Curve line;
  if (!MakeCurve(line, n, 1, tmp.get())) return 1;
  for (int32_t i = 0; i <= n; ++i) {
    if (!FiniteP(points[i])) return Fail(kCorrupt);
    line.P[i] = cpoint{points[i].x, points[i].y, points[i].z, GX_NO_WEIGHT};
  }
  line.U[0] = line.U[1] = 0.0;
  for (int32_t i = 1; i < n; ++i) line.U[i + 1] = double(i) / n;
  line.U[n + 1] = line.U[n + 2] = 1.0;
  return StoreCurve(line, c, s) ? 0 : 1;
}

short RuledBetween(const curve* c1, const curve* c2, surface* out, stacks* s) {
  // Both curves must read and check correctly before MakeCompatible gives them common knots for
  // the ruling.
  Curve a, b;
  if (!ReadCurve(c1, a) || !CheckCurve(a) || !ReadCurve(c2, b) || !CheckCurve(b)) return 1;
  if (!out) return Fail(kCorrupt);
  TempStack tmp;
  Curve ca, cb;
  Surface r;
  if (!MakeCompatible(a, b, ca, cb, tmp.get()) || !Ruled(ca, cb, r, tmp.get())) return 1;
  return StoreSurface(r, out, s) ? 0 : 1;
}

}  // namespace

extern "C" {

short N_igs110(double x0, double y0, double z0, double x1, double y1, double z1, curve* c,
               stacks* s) {
  Routine r("N_IGS110");
  const point p[2] = {P3(x0, y0, z0), P3(x1, y1, z1)};
  return Polyline(1, p, c, s);
}

short N_igs106(int32_t n, const point* points, short, curve* c, stacks* s) {
  Routine r("N_IGS106");
  return Polyline(n, points, c, s);
}

short N_igs104(double A, double B, double C, double D, double E, double F, double ZT, double X1,
               double Y1, double X2, double Y2, short, curve* c, stacks* s) {
  Routine r("N_IGS104");
  // Every coefficient and end coordinate must be finite before the conic is built.
  const double v[11] = {A, B, C, D, E, F, ZT, X1, Y1, X2, Y2};
  for (double x : v)
    if (!Finite(x)) return Fail(kCorrupt);
  if (!c) return Fail(kCorrupt);
  TempStack tmp;
  Curve arc;
  if (!IgesConic(A, B, C, D, E, F, ZT, X1, Y1, X2, Y2, arc, tmp.get())) return 1;
  return StoreCurve(arc, c, s) ? 0 : 1;
}

short N_igs126(int32_t K, int32_t M, const double* T, const double* W, const point* P, double V0,
               double V1, curve* c, stacks* s) {
  // K is the highest pole index and M the degree, so the entity has K + M + 2 knots. Equal weights
  // give a polynomial curve.
  Routine r("N_IGS126");
  if (!c || !T || !W || !P) return Fail(kCorrupt);
  if (M < 1 || M > kMaxDegree) return Fail(kDegree);
  if (K < M || K >= kMaxPoles) return Fail(kCurveDef);
  const int32_t count = K + M + 2;
  bool equal;
  if (!CheckKnots(T, count, M, kCurveDef) || !CheckWeights(W, int64_t(K) + 1, equal) ||
      !FinitePoints(P, int64_t(K) + 1) || !EntityRange(V0, V1, T, count, M))
    return 1;
  TempStack tmp;
  Curve data;
  if (!MakeCurve(data, K, M, tmp.get())) return 1;
  PolesFrom(P, W, int64_t(K) + 1, equal, data.P);
  std::memcpy(data.U, T, sizeof(double) * size_t(count));
  data.rational = !equal;
  data.is3d = true;
  Curve piece = data;
  // The curve is cut to [V0, V1] only when the knots are not clamped or the range is not the full
  // domain. Otherwise the curve is kept whole.
  if ((!Clamped(T, count, M) || V0 != T[M] || V1 != T[K + 1]) &&
      !ExtractSegment(data, V0, V1, piece, tmp.get()))
    return 1;
  return StoreCurve(piece, c, s) ? 0 : 1;
}

short N_igs128(int32_t K1, int32_t K2, int32_t M1, int32_t M2, const double* uknots,
               const double* vknots, const double* const* W, const point* const* P, double U0,
               double U1, double V0, double V1, surface* sf, stacks* s) {
  Routine r("N_IGS128");
  // W and P hold rows 0 .. K1 of K2 + 1 entries each. Every row pointer is checked before it is
  // used.
  if (!sf || !uknots || !vknots || !W || !P) return Fail(kCorrupt);
  if (M1 < 1 || M1 > kMaxDegree || M2 < 1 || M2 > kMaxDegree) return Fail(kDegree);
  if (K1 < M1 || K2 < M2 || K1 >= kMaxPoles || K2 >= kMaxPoles) return Fail(kSurfaceDef);
  const int32_t cu = K1 + M1 + 2, cv = K2 + M2 + 2;
  if (!CheckKnots(uknots, cu, M1, kSurfaceDef) || !CheckKnots(vknots, cv, M2, kSurfaceDef))
    return 1;
  bool equal = true;
  for (int32_t i = 0; i <= K1; ++i) {
    if (!W[i] || !P[i]) return Fail(kCorrupt);
    bool rowEqual;
    if (!CheckWeights(W[i], int64_t(K2) + 1, rowEqual) || !FinitePoints(P[i], int64_t(K2) + 1))
      return 1;
    // The surface is polynomial only when each row's weights are equal and each row's first weight
    // matches W[0][0].
    equal = equal && rowEqual && W[i][0] == W[0][0];
  }
  if (!EntityRange(U0, U1, uknots, cu, M1) || !EntityRange(V0, V1, vknots, cv, M2)) return 1;
  TempStack tmp;
  Surface data;
  if (!MakeSurface(data, K1, K2, M1, M2, tmp.get())) return 1;
  for (int32_t i = 0; i <= K1; ++i) PolesFrom(P[i], W[i], int64_t(K2) + 1, equal, data.P[i]);
  std::memcpy(data.U, uknots, sizeof(double) * size_t(cu));
  std::memcpy(data.V, vknots, sizeof(double) * size_t(cv));
  data.rational = !equal;
  data.is3d = true;
  Surface a = data, b;
  // The surface is trimmed first in u (direction 1) and then in v (direction 2), each only when
  // that direction is unclamped or its range is not the full domain.
  if ((!Clamped(uknots, cu, M1) || U0 != uknots[M1] || U1 != uknots[K1 + 1]) &&
      !ExtractSurface(data, 1, U0, U1, a, tmp.get()))
    return 1;
  b = a;
  if ((!Clamped(vknots, cv, M2) || V0 != vknots[M2] || V1 != vknots[K2 + 1]) &&
      !ExtractSurface(a, 2, V0, V1, b, tmp.get()))
    return 1;
  return StoreSurface(b, sf, s) ? 0 : 1;
}

// n is the highest index, so n + 1 curves are joined. A negative tolerance counts as 0, which
// requires the ends to coincide exactly.
short N_igs102(int32_t n, curve* const* curves, short, double tol, curve* out, stacks*, stacks* s) {
  Routine r("N_IGS102");
  if (!curves || !out || !Finite(tol)) return Fail(kCorrupt);
  if (n < 0 || n >= kMaxPoles) return Fail(kIndex);
  TempStack tmp;
  Curve joined;
  if (!JoinPieces(curves, n + 1, tol > 0 ? tol : 0.0, joined, tmp.get())) return 1;
  return StoreCurve(joined, out, s) ? 0 : 1;
}

short N_igs118(const curve* c1, const curve* c2, surface* out, stacks*, stacks* s) {
  Routine r("N_IGS118");
  return RuledBetween(c1, c2, out, s);
}

short N_cmsrls(const curve* c1, const curve* c2, short, surface* out, stacks*, stacks* s) {
  Routine r("N_CMSRLS");
  return RuledBetween(c1, c2, out, s);
}

// The copy is moved by the vector from the curve's first Euclidean pole to far, keeping each
// weight. The two curves share knots, so they can be ruled directly.
short N_igs122(const curve* c, const point* far, surface* out, stacks* s) {
  Routine r("N_IGS122");
  Curve data;
  if (!ReadCurve(c, data) || !CheckCurve(data)) return 1;
  if (!far || !out || !FiniteP(*far)) return Fail(kCorrupt);
  const point d = Sub(*far, Euclid(data.P[0]));
  TempStack tmp;
  Curve moved;
  if (!CopyCurve(data, moved, tmp.get())) return 1;
  for (int32_t i = 0; i <= moved.n; ++i) {
    const point e = Add(Euclid(moved.P[i]), d);
    moved.P[i] = cpoint{e.x, e.y, e.z, moved.P[i].w};
  }
  Surface r2;
  if (!Ruled(data, moved, r2, tmp.get())) return 1;
  return StoreSurface(r2, out, s) ? 0 : 1;
}

}  // extern "C"
