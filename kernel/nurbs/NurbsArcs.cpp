// Arcs and the surfaces made by turning curves: circular and elliptic arcs in equal rational
// quadratic sectors, the polynomial circle approximation, conic arcs from end tangents, the
// conic splitter, and the surfaces of revolution.
#include "NurbsInternal.h"

#include <numbers>

using namespace gx;

namespace gx {

// Checks the sweep in degrees and picks the number of equal sectors m so that each sector spans at
// most 90 degrees plus the slack. A non-finite sweep fails as kCorrupt, and a sweep of zero or
// less fails as kParameter. A sweep just over 360 but within kSweepSlack is clamped to exactly 360
// through the reference, so callers test `sweep == 360.0` afterwards. For example, 200 gives m = 3
// and 90.0000001 gives m = 1.
bool Sectors(double& sweep, int& m) {
  if (!Finite(sweep)) return Fail(kCorrupt), false;
  if (!(sweep > 0) || sweep > 360.0 + kSweepSlack) return Fail(kParameter), false;
  if (sweep > 360.0) sweep = 360.0;
  m = sweep <= 90.0 + kSweepSlack    ? 1
      : sweep <= 180.0 + kSweepSlack ? 2
      : sweep <= 270.0 + kSweepSlack ? 3
                                     : 4;
  return true;
}

// Writes 2m + 4 knots: a triple knot at each end and a double knot at each sector boundary, which
// fits 2m + 1 quadratic poles. For m = 3 over [0, 1] the knots are 0,0,0, 1/3,1/3, 2/3,2/3, 1,1,1.
// U must have room for all of them.
void SectorKnots(int m, double a, double b, double* U) {
  int k = 0;
  for (int i = 0; i < 3; ++i) U[k++] = a;
  for (int i = 1; i < m; ++i) {
    const double t = a + (b - a) * i / m;
    U[k++] = t;
    U[k++] = t;
  }
  for (int i = 0; i < 3; ++i) U[k++] = b;
}

// The angle in degrees of arc pole i (0 .. 2m; odd poles are the sector middles).
inline double PoleAngle(double a0, double sweep, int m, int i) {
  // For example, a0 = 0, sweep = 180 and m = 2 give poles at 0, 45, 90, 135 and 180 degrees.
  return a0 + sweep * i / (2.0 * m);
}

}  // namespace gx

namespace {

// Normalises *v into u. A null or non-finite vector fails as kCorrupt, and one shorter than
// kZeroVector fails as kNumeric; either way the error is already recorded when false is returned.
bool UnitAxis(const point* v, point& u) {
  if (!v || !FiniteP(*v)) return Fail(kCorrupt), false;
  const double len = Norm(*v);
  if (len < kZeroVector) return Fail(kNumeric), false;
  u = P3(v->x / len, v->y / len, v->z / len);
  return true;
}

// The poles of an elliptic arc (radii rx along X, ry along Y) in m equal sectors.
void ArcPoles(const point& O, const point& X, const point& Y, double rx, double ry, double a0,
              double sweep, int m, cpoint* P) {
  double ch, sh;
  // ch is the cosine of the half-sector angle, and it becomes the weight of every middle pole.
  CosSinDeg(sweep / (2.0 * m), ch, sh);
  for (int i = 0; i <= 2 * m; ++i) {
    double c, s;
    CosSinDeg(PoleAngle(a0, sweep, m, i), c, s);
    const bool middle = i % 2 == 1;
    // A middle pole sits where the end tangents of its sector meet, which is 1/cos(h) times
    // further out than the arc point at that angle. For a single 90-degree sector from 0, the
    // middle pole is at (rx, ry) in the X/Y frame with weight about 0.7071.
    const double f = middle ? 1.0 / ch : 1.0;
    const double a = rx * c * f, b = ry * s * f;
    P[i] = cpoint{O.x + a * X.x + b * Y.x, O.y + a * X.y + b * Y.y, O.z + a * X.z + b * Y.z,
                  middle ? ch : 1.0};
  }
  // A full turn reuses the first pole exactly, so rounding in cos/sin at 360 degrees cannot leave
  // the curve slightly open.
  if (sweep == 360.0) P[2 * m] = P[0];
}

// Shared by N_concir and N_conell.
short EllipticArc(const point* O, const point* X, const point* Y, double rx, double ry, double a0,
                  double a1, curve* c, stacks* s) {
  // Returns 0 on success and nonzero on failure. The pointer and finiteness checks come before the
  // range checks, so a NaN radius reports kCorrupt rather than kParameter.
  if (!O || !c || !FiniteP(*O) || !Finite(rx) || !Finite(ry) || !Finite(a0) || !Finite(a1))
    return Fail(kCorrupt);
  if (!(rx > 0) || !(ry > 0)) return Fail(kParameter);
  point x, y;
  // UnitAxis and Sectors record their own errors, so a plain 1 is returned here.
  if (!UnitAxis(X, x) || !UnitAxis(Y, y)) return 1;
  double sweep = a1 - a0;
  int m;
  if (!Sectors(sweep, m)) return 1;
  TempStack tmp;
  Curve arc;
  // n = 2m is the last pole index and the degree is 2. The curve is built in temporary stack
  // memory and handed to StoreCurve at the end.
  if (!MakeCurve(arc, 2 * m, 2, tmp.get())) return 1;
  ArcPoles(*O, x, y, rx, ry, a0, sweep, m, arc.P);
  // The parameter runs over [0, 1] whatever the angles are, so each sector gets an equal share of
  // it.
  SectorKnots(m, 0.0, 1.0, arc.U);
  return StoreCurve(arc, c, s) ? 0 : 1;
}

// Closest points of the lines p + s d and q + t e: false when they are parallel.
bool ClosestParameters(const point& p, const point& d, const point& q, const point& e, double& s,
                       double& t) {
  // Solves the 2x2 normal equations. D equals |d x e|^2, so comparing it with 1e-24 dd ee makes
  // the parallel test independent of scale. For example, p = 0, d = X, q = (1,1,0) and e = Y give
  // s = 1 and t = -1, and both lines then reach (1,0,0). For skew lines the results are the
  // mutually closest points.
  const point w = Sub(q, p);
  const double dd = Dot(d, d), ee = Dot(e, e), de = Dot(d, e);
  const double D = dd * ee - de * de;
  if (!(std::fabs(D) > 1e-24 * dd * ee)) return false;
  s = (Dot(w, d) * ee - Dot(w, e) * de) / D;
  t = (Dot(w, d) * de - Dot(w, e) * dd) / D;
  return Finite(s) && Finite(t);
}

// u of the rational quadratic from the chord parameter alpha (0 < alpha < 1).
bool ChordU(double alpha, double& u) {
  if (!(alpha > 0 && alpha < 1)) return Fail(kGeometry), false;
  // Picks u so that the end-weighted average ((1-u)^2 P0 + u^2 P2) / ((1-u)^2 + u^2) falls at
  // fraction alpha of the chord. alpha = 0.5 gives u = 0.5, and alpha = 0.2 gives a = 0.5 and u =
  // 1/3.
  const double a = std::sqrt(alpha / (1.0 - alpha));
  u = a / (1.0 + a);
  return true;
}

// The middle pole and weight of the one-arc conic (The NURBS Book, MakeOneArc). A weight of 0
// means P1 is a direction.
bool OneConicArc(const point& P0, const point& T0, const point& P2, const point& T2, const point& P,
                 point& P1, double& w1) {
  // P1 is where the two tangent lines come closest. The line from P1 through P then meets the
  // chord at alpha, which fixes the parameter u at which the arc must pass through P.
  const point chord = Sub(P2, P0);
  double a0, a2;
  if (ClosestParameters(P0, T0, P2, T2, a0, a2)) {
    P1 = Add(P0, Mul(a0, T0));
    const point v = Sub(P, P1);
    double s, alpha;
    if (!ClosestParameters(P1, v, P0, chord, s, alpha)) return Fail(kGeometry), false;
    double u;
    if (!ChordU(alpha, u)) return false;
    const point d = Sub(P1, P);
    // Projects onto d = P1 - P the condition that the rational quadratic with middle weight w1
    // equals P at u, and solves it for w1.
    const double num = (1 - u) * (1 - u) * Dot(Sub(P, P0), d) + u * u * Dot(Sub(P, P2), d);
    const double den = 2 * u * (1 - u) * Dot(d, d);
    if (!(den != 0) || !Finite(num / den)) return Fail(kGeometry), false;
    w1 = num / den;
    return true;
  }
  // When the tangents are parallel, P1 becomes a direction with weight 0. The line through P along
  // T0 meets the chord at the point P + s T0, which is the base point of the curve at u. The curve
  // at u equals P exactly when b P1 / (1 - b) = -s T0, and that gives the formula below.
  w1 = 0.0;
  double s, alpha;
  if (!ClosestParameters(P, T0, P0, chord, s, alpha)) return Fail(kGeometry), false;
  double u;
  if (!ChordU(alpha, u)) return false;
  const double b = 2 * u * (1 - u);
  P1 = Mul(-s * (1 - b) / b, T0);
  return FiniteP(P1) || (Fail(kGeometry), false);
}

// The conic splitter without the pending-error bookkeeping.
bool SplitConic(const point& P0, const point& P1, const point& P2, double w, point& Q1, point& S,
                point& R1, double& wq, double& wr) {
  // w must be finite and greater than -1, otherwise the call fails as kWeight. Outputs are written
  // only on the paths that return true.
  if (!(w > -1.0) || !Finite(w)) return Fail(kWeight), false;
  // A weight of 0 means P1 is a direction, so the new inner poles are the end points moved along
  // it.
  if (w == 0.0) {
    Q1 = Add(P0, P1);
    R1 = Add(P2, P1);
  } else {
    Q1 = Mul(1.0 / (1.0 + w), Add(P0, Mul(w, P1)));
    R1 = Mul(1.0 / (1.0 + w), Add(Mul(w, P1), P2));
  }
  // S is the conic's point at its parameter midpoint and becomes an ordinary pole with weight 1.
  S = Mul(0.5, Add(Q1, R1));
  // Both halves get the weight sqrt((1 + w) / 2). w = 0, a half circle, gives 0.7071 for each
  // quarter, and w = 1 stays 1.
  wq = wr = std::sqrt((1.0 + w) / 2.0);
  return true;
}

cpoint Pole(const point& p, double w) { return cpoint{p.x, p.y, p.z, w}; }

// The conic arc from its end points, end tangents and one more point, in 1, 2 or 4 rational
// quadratic segments over [0, 1].
bool ConicArc(const point& P0, const point& T0, const point& P2, const point& T2, const point& P,
              Curve& arc, stacks* s) {
  const double l0 = Norm(T0), l2 = Norm(T2);
  if (l0 < kZeroVector || l2 < kZeroVector) return Fail(kNumeric), false;
  point P1;
  double w1;
  if (!OneConicArc(P0, T0, P2, T2, P, P1, w1)) return false;
  // Only weights above -1 can be split, so anything lower is rejected here.
  if (w1 <= -1.0) return Fail(kGeometry), false;
  // c is the cosine of the angle between T0 and the reversed T2.
  const double c = -Dot(T0, T2) / (l0 * l2);
  int segments;
  // Weights of 1 or more and moderate ellipse arcs stay in one segment. Parallel tangents (w1 = 0)
  // and negative weights are halved, or quartered when c is negative. A quarter circle gives w1 =
  // 0.7071 and c = 0, so it stays in one segment.
  if (w1 >= 1.0)
    segments = 1;
  else if (w1 > 0.0)
    segments = c <= 0.5 ? 1 : 2;
  else if (w1 == 0.0)
    segments = 2;
  else
    segments = c >= 0 ? 2 : 4;
  // n is the last pole index, so the knot vector holds n + 4 entries with triple knots at 0 and 1.
  const int n = 2 * segments;
  if (!MakeCurve(arc, n, 2, s)) return false;
  for (int i = 0; i < 3; ++i) {
    arc.U[i] = 0.0;
    arc.U[n + 1 + i] = 1.0;
  }
  arc.P[0] = Pole(P0, 1.0);
  arc.P[n] = Pole(P2, 1.0);
  if (segments == 1) {
    arc.P[1] = Pole(P1, w1);
  } else {
    point Q1, S, R1;
    double wq, wr;
    if (!SplitConic(P0, P1, P2, w1, Q1, S, R1, wq, wr)) return false;
    if (segments == 2) {
      arc.P[1] = Pole(Q1, wq);
      arc.P[2] = Pole(S, 1.0);
      arc.P[3] = Pole(R1, wr);
      // For two segments the knots are 0,0,0, .5,.5, 1,1,1 and the poles are P0, Q1, S, R1, P2.
      arc.U[3] = arc.U[4] = 0.5;
    } else {
      point a1, as, a3, b1, bs, b3;
      double aq, ar, bq, br;
      // Each half is split again, which gives the nine poles P0, a1, as, a3, S, b1, bs, b3, P2.
      if (!SplitConic(P0, Q1, S, wq, a1, as, a3, aq, ar) ||
          !SplitConic(S, R1, P2, wr, b1, bs, b3, bq, br))
        return false;
      const cpoint inner[7] = {Pole(a1, aq), Pole(as, 1.0), Pole(a3, ar), Pole(S, 1.0),
                               Pole(b1, bq), Pole(bs, 1.0), Pole(b3, br)};
      for (int i = 0; i < 7; ++i) arc.P[1 + i] = inner[i];
      arc.U[3] = arc.U[4] = 0.25;
      arc.U[5] = arc.U[6] = 0.5;
      arc.U[7] = arc.U[8] = 0.75;
    }
  }
  // Nearly degenerate input can overflow the poles, so every pole is checked for finiteness before
  // the curve is returned.
  for (int i = 0; i <= n; ++i)
    if (!FiniteP(Euclid(arc.P[i]))) return Fail(kGeometry), false;
  arc.rational = true;
  arc.is3d = true;
  return true;
}

// A generatrix pole turned about the axis through A along the unit D by `degrees`, with the
// pole scaled from the axis by `scale` (1, or 1 / cos(h) for a sector middle).
point Turn(const point& A, const point& D, const point& P, double degrees, double scale) {
  double c, s;
  CosSinDeg(degrees, c, s);
  // O is the foot of P on the axis, and X is the radial offset from it. Y = D x X has the same
  // length as X because D is unit and perpendicular to X, so the turn follows the right-hand rule
  // about D. A pole on the axis stays at O.
  const point O = Add(A, Mul(Dot(Sub(P, A), D), D));
  const point X = Sub(P, O);
  const point Y = Cross(D, X);
  return Add(O, Mul(scale, Add(Mul(c, X), Mul(s, Y))));
}

// The revolved net of a curve: angular index k over 0 .. 2m, generatrix index j; pole(k, j)
// gives the net's pole to write.
template <class PoleOf>
void RevolvePoles(const Curve& gen, const point& A, const point& D, double a0, double sweep, int m,
                  PoleOf pole) {
  double ch, sh;
  CosSinDeg(sweep / (2.0 * m), ch, sh);
  for (int32_t j = 0; j <= gen.n; ++j) {
    const cpoint& g = gen.P[j];
    const point P = Euclid(g);
    const double w = WOf(g);
    for (int k = 0; k <= 2 * m; ++k) {
      const bool middle = k % 2 == 1;
      const double angle = PoleAngle(a0, sweep, m, k);
      // At angle 0 the generatrix pole is copied unchanged, so that row matches the input curve
      // exactly.
      if (angle == 0.0 && !middle) {
        pole(k, j) = cpoint{g.x, g.y, ZOf(g), w};
      } else {
        const point q = Turn(A, D, P, angle, middle ? 1.0 / ch : 1.0);
        // The middle rows take the generatrix weight times cos(h), the same rule ArcPoles uses.
        pole(k, j) = cpoint{q.x, q.y, q.z, middle ? w * ch : w};
      }
    }
    // A full revolution closes the net by copying row 0 into the last row.
    if (sweep == 360.0) pole(2 * m, j) = pole(0, j);
  }
}

}  // namespace

extern "C" {

short N_concir(const point* O, const point* X, const point* Y, double r, double a0, double a1,
               short, curve* c, stacks* s) {
  Routine rt("N_CONCIR");
  // A circle is the ellipse with equal radii. The unnamed short argument is ignored.
  return EllipticArc(O, X, Y, r, r, a0, a1, c, s);
}

short N_conell(const point* O, const point* X, const point* Y, double rx, double ry, double a0,
               double a1, short, curve* c, stacks* s) {
  Routine rt("N_CONELL");
  return EllipticArc(O, X, Y, rx, ry, a0, a1, c, s);
}

short N_appcir(const point* O, const point* X, const point* Y, double r, double a0, double a1,
               const void*, const void*, short, double tol, short, curve* c, stacks* s) {
  Routine rt("N_APPCIR");
  if (!O || !c || !FiniteP(*O) || !Finite(r) || !Finite(a0) || !Finite(a1) || !Finite(tol))
    return Fail(kCorrupt);
  if (!(r > 0)) return Fail(kParameter);
  if (!(tol > 0)) return Fail(kTolerance);
  point x, y;
  if (!UnitAxis(X, x) || !UnitAxis(Y, y)) return 1;
  double sweep = a1 - a0;
  int m;
  if (!Sectors(sweep, m)) return 1;
  // Equal cubic segments with the tangent length 4/3 tan(phi / 4) r; every segment has the same
  // error, measured on the first one.
  int segments = m;
  double k = 0;
  // The segment count starts at m and doubles until the radial error, sampled at 63 points on the
  // first segment in its local frame, is at most tol. It fails as kTolerance once the count passes
  // 4096.
  for (;; segments *= 2) {
    if (segments > 4096) return Fail(kTolerance);
    const double phi = sweep / segments * (std::numbers::pi / 180.0);
    // k is the inner-pole distance from each end along the unit tangent, giving a cubic Bezier
    // segment that spans phi radians.
    k = 4.0 / 3.0 * std::tan(phi / 4.0) * r;
    double worst = 0;
    const double b0x = r, b0y = 0, b1x = r, b1y = k;
    const double b2x = r * std::cos(phi) + k * std::sin(phi),
                 b2y = r * std::sin(phi) - k * std::cos(phi);
    const double b3x = r * std::cos(phi), b3y = r * std::sin(phi);
    for (int i = 1; i < 64; ++i) {
      const double t = i / 64.0, u = 1 - t;
      const double px =
          u * u * u * b0x + 3 * u * u * t * b1x + 3 * u * t * t * b2x + t * t * t * b3x;
      const double py =
          u * u * u * b0y + 3 * u * u * t * b1y + 3 * u * t * t * b2y + t * t * t * b3y;
      worst = std::fmax(worst, std::fabs(std::sqrt(px * px + py * py) - r));
    }
    if (worst <= tol) break;
  }
  TempStack tmp;
  Curve arc;
  // The curve has 2 segments + 2 poles and 2 segments + 6 knots. With 2 segments the knots are
  // 0,0,0,0, .5,.5, 1,1,1,1.
  if (!MakeCurve(arc, 2 * segments + 1, 3, tmp.get())) return 1;
  // Poles: the start, then the two inner poles of each cubic, then the end; the shared
  // junction points drop out with the double inner knots (the joins are C1).
  auto at = [&](int i, point& position, point& tangent) {
    double cs, sn;
    CosSinDeg(a0 + sweep * i / segments, cs, sn);
    position = Add(*O, Add(Mul(r * cs, x), Mul(r * sn, y)));
    tangent = Add(Mul(-sn, x), Mul(cs, y));
  };
  auto polynomial = [](const point& p) { return cpoint{p.x, p.y, p.z, GX_NO_WEIGHT}; };
  point p0, t0;
  at(0, p0, t0);
  int32_t next = 0;
  arc.P[next++] = polynomial(p0);
  for (int i = 0; i < segments; ++i) {
    point p1, t1;
    at(i + 1, p1, t1);
    arc.P[next++] = polynomial(Add(p0, Mul(k, t0)));
    arc.P[next++] = polynomial(Sub(p1, Mul(k, t1)));
    p0 = p1;
    t0 = t1;
  }
  // A full circle ends on the exact start pole.
  arc.P[next] = sweep == 360.0 ? arc.P[0] : polynomial(p0);
  int32_t kk = 0;
  for (int i = 0; i < 4; ++i) arc.U[kk++] = 0.0;
  for (int i = 1; i < segments; ++i) {
    arc.U[kk++] = double(i) / segments;
    arc.U[kk++] = double(i) / segments;
  }
  for (int i = 0; i < 4; ++i) arc.U[kk++] = 1.0;
  return StoreCurve(arc, c, s) ? 0 : 1;
}

short N_conarc(const point* P0, const point* T0, const point* P2, const point* T2, const point* P,
               curve* c, stacks* s) {
  Routine rt("N_CONARC");
  if (!P0 || !T0 || !P2 || !T2 || !P || !c) return Fail(kCorrupt);
  if (!FiniteP(*P0) || !FiniteP(*T0) || !FiniteP(*P2) || !FiniteP(*T2) || !FiniteP(*P))
    return Fail(kCorrupt);
  TempStack tmp;
  Curve arc;
  // ConicArc records its own error on failure, so 1 is returned here.
  if (!ConicArc(*P0, *T0, *P2, *T2, *P, arc, tmp.get())) return 1;
  return StoreCurve(arc, c, s) ? 0 : 1;
}

short B_splcon(const point* P0, const point* P1, const point* P2, double w, point* Q1, point* S,
               point* R1, double* wq, double* wr) {
  Routine rt("B_SPLCON");
  // The points are not checked for finiteness here; SplitConic checks only the weight.
  if (!P0 || !P1 || !P2 || !Q1 || !S || !R1 || !wq || !wr) return Fail(kCorrupt);
  point q, sm, r;
  double a, b;
  if (!SplitConic(*P0, *P1, *P2, w, q, sm, r, a, b)) return 1;
  *Q1 = q;
  *S = sm;
  *R1 = r;
  *wq = a;
  *wr = b;
  return 0;
}

short N_cmsrev(const curve* c, const point* A, const point* D, double angle, short, surface* out,
               stacks* s) {
  Routine rt("N_CMSREV");
  Curve gen;
  // The generatrix is read and checked before the other arguments, so a bad curve reports its
  // error first.
  if (!ReadCurve(c, gen) || !CheckCurve(gen)) return 1;
  if (!A || !out || !FiniteP(*A) || !Finite(angle)) return Fail(kCorrupt);
  point d;
  if (!UnitAxis(D, d)) return 1;
  double sweep = angle;
  int m;
  if (!Sectors(sweep, m)) return 1;
  TempStack tmp;
  Surface r;
  // U is the degree-2 angular direction with 2m + 1 rows, and V follows the generatrix with its
  // own degree and knots.
  if (!MakeSurface(r, 2 * m, gen.n, 2, gen.p, tmp.get())) return 1;
  // The angular knots run over [0, sweep] in degrees rather than [0, 1].
  SectorKnots(m, 0.0, sweep, r.U);
  std::memcpy(r.V, gen.U, sizeof(double) * (size_t(gen.n) + gen.p + 2));
  // The turn starts at angle 0, so row 0 is the generatrix itself.
  RevolvePoles(gen, *A, d, 0.0, sweep, m, [&](int k, int32_t j) -> cpoint& { return r.P[k][j]; });
  return StoreSurface(r, out, s) ? 0 : 1;
}

short N_igs120(const point* A, const point* B, const curve* c, double s, double e, surface* out,
               stacks* stk) {
  Routine rt("N_IGS120");
  Curve gen;
  if (!ReadCurve(c, gen) || !CheckCurve(gen)) return 1;
  if (!A || !B || !out || !FiniteP(*A) || !FiniteP(*B) || !Finite(s) || !Finite(e))
    return Fail(kCorrupt);
  // The axis runs from A towards B, and a zero-length A to B fails in UnitAxis.
  point axis = Sub(*B, *A), d;
  if (!UnitAxis(&axis, d)) return 1;
  // Sectors may clamp the sweep to 360, so the V knots end at s + sweep rather than e.
  double sweep = e - s;
  int m;
  if (!Sectors(sweep, m)) return 1;
  TempStack tmp;
  Surface r;
  // The directions are swapped: U follows the generatrix, V is the angular direction, and the
  // poles are indexed P[j][k].
  if (!MakeSurface(r, gen.n, 2 * m, gen.p, 2, tmp.get())) return 1;
  std::memcpy(r.U, gen.U, sizeof(double) * (size_t(gen.n) + gen.p + 2));
  SectorKnots(m, s, s + sweep, r.V);
  RevolvePoles(gen, *A, d, s, sweep, m, [&](int k, int32_t j) -> cpoint& { return r.P[j][k]; });
  return StoreSurface(r, out, stk) ? 0 : 1;
}

}  // extern "C"
