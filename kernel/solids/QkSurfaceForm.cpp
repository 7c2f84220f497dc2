// Planes and surfaces of revolution read from their NURBS records, their closed-form point
// inversion and the face measures' inner integrals on them.
//
// A row of a surface of revolution along the angle direction is a chain of rational quadratic
// Bezier arcs (inner knots of multiplicity 2) of one circle about the axis; every row turns
// through the same angles, with the weights of a product a_i b_j, so that one row's chain maps
// angles to parameters for all. A point at angle a in a segment with poles P0, P1, P2 and weights
// w0, w1, w2 (about the centre) has the segment parameter s where the homogeneous point
// sum B_i(s) w_i P_i points along (cos a, sin a): the quadratic
//   sum B_i(s) w_i (P_i x d) = 0,  d = (cos a, sin a),
// whose root in [0, 1] is taken. The generator (the column at the chain's first angle, in
// coordinates rho from the axis and h along it) is a straight line of degree 1 or a chain of
// arcs of its own.
#include "QkSurfaceForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QkGeomSupport.h"
#include "qk/QkSurface.h"

namespace qkform {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Relative slack of the reading: a record written through trigonometry holds its circles to the
// last digits; anything farther off is not read as a circle.
constexpr double kReadSlack = 1e-11;
// The most poles of a record that is read at all.
constexpr int64_t kMostPoles = 1024;

double Weight(const cpoint& c) { return c.w == GX_NO_WEIGHT ? 1.0 : c.w; }

// The quadratic's root in [0, 1] (a little beyond by rounding, clamped), with the homogeneous
// point on the side of d.
bool Root(const double c[3], const double dot[3], double& s) {
  const double a = c[0] - 2.0 * c[1] + c[2], b = 2.0 * (c[1] - c[0]), k = c[0];
  double roots[2];
  int count = 0;
  const double scale = std::fabs(c[0]) + 2.0 * std::fabs(c[1]) + std::fabs(c[2]);
  if (!(scale > 0.0)) return false;
  if (std::fabs(a) <= 1e-14 * scale) {
    if (b == 0.0) return false;
    roots[count++] = -k / b;
  } else {
    const double disc = b * b - 4.0 * a * k;
    if (disc < 0.0) {
      // A double root lost to rounding.
      if (disc < -1e-12 * b * b - 1e-24 * scale * scale) return false;
      roots[count++] = -b / (2.0 * a);
    } else {
      const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
      if (q != 0.0) {
        roots[count++] = q / a;
        roots[count++] = k / q;
      } else {
        roots[count++] = 0.0;
      }
    }
  }
  bool found = false;
  double best = 0.0;
  for (int i = 0; i < count; ++i) {
    const double r = roots[i];
    if (!std::isfinite(r) || r < -1e-9 || r > 1.0 + 1e-9) continue;
    const double t = std::clamp(r, 0.0, 1.0);
    const double u = 1.0 - t;
    const double along = u * u * dot[0] + 2.0 * u * t * dot[1] + t * t * dot[2];
    if (!(along > 0.0)) continue;
    // Of two (a rounding case), the one nearer the middle of the segment's range.
    if (!found || std::fabs(r - 0.5) < std::fabs(best - 0.5)) best = t;
    found = true;
  }
  s = best;
  return found;
}

// The chain of the poles (x, y about the centre) with their weights and the segment ranges;
// false when they are not arcs of one circle of positive radius turning one way.
bool MakeChain(const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<double>& w, const std::vector<double>& t, double slack,
               ArcChain& chain) {
  const size_t poles = x.size();
  if (poles < 3 || poles % 2 == 0 || t.size() != (poles - 1) / 2 + 1) return false;
  chain = ArcChain();
  chain.radius = std::hypot(x[0], y[0]);
  if (!(chain.radius > slack)) return false;
  chain.start = std::atan2(y[0], x[0]);
  double from = 0.0;
  for (size_t k = 0; k + 2 < poles; k += 2) {
    ArcChain::Segment seg;
    seg.t0 = t[k / 2];
    seg.t1 = t[k / 2 + 1];
    if (!(seg.t1 > seg.t0)) return false;
    for (int i = 0; i < 3; ++i) {
      seg.x[i] = x[k + i];
      seg.y[i] = y[k + i];
      seg.w[i] = w[k + i];
      if (!(seg.w[i] > 0.0) || !std::isfinite(seg.w[i])) return false;
    }
    const double r0 = std::hypot(seg.x[0], seg.y[0]), r2 = std::hypot(seg.x[2], seg.y[2]);
    if (std::fabs(r0 - chain.radius) > slack || std::fabs(r2 - chain.radius) > slack) return false;
    const double e0x = seg.x[0] / r0, e0y = seg.y[0] / r0, e2x = seg.x[2] / r2, e2y = seg.y[2] / r2;
    const double cross = e0x * e2y - e0y * e2x, dot = e0x * e2x + e0y * e2y;
    seg.sweep = std::atan2(cross, dot);
    if (!(seg.sweep > 0.0) || !(1.0 + dot > 1e-6)) return false;
    // The middle pole where the end tangents meet, and the weights' shape invariant.
    const double f = chain.radius / (1.0 + dot);
    if (std::hypot(seg.x[1] - f * (e0x + e2x), seg.y[1] - f * (e0y + e2y)) >
        slack * (1.0 + 1.0 / (1.0 + dot)))
      return false;
    const double half = std::cos(0.5 * seg.sweep);
    if (std::fabs(seg.w[1] / std::sqrt(seg.w[0] * seg.w[2]) - half) > 1e-10) return false;
    seg.from = from;
    from += seg.sweep;
    chain.segments.push_back(seg);
  }
  chain.total = from;
  if (chain.total > kTwoPi + 1e-9) return false;
  chain.closed = std::fabs(chain.total - kTwoPi) <= 1e-9;
  return true;
}

// The segment parameter where the segment points along (dx, dy).
bool SegmentParameter(const ArcChain::Segment& seg, double dx, double dy, double& t) {
  double c[3], dot[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = seg.w[i] * (seg.x[i] * dy - seg.y[i] * dx);
    dot[i] = seg.w[i] * (seg.x[i] * dx + seg.y[i] * dy);
  }
  double s = 0.0;
  if (!Root(c, dot, s)) return false;
  t = seg.t0 + s * (seg.t1 - seg.t0);
  return true;
}

// The parameter at the direction (dx, dy), `rel` its angle from the chain's start; the chain's
// end for a direction just short of the start of a closed chain is not asked here.
bool ChainParameter(const ArcChain& chain, double rel, double dx, double dy, double& t) {
  const double slack = 1e-12 * kTwoPi;
  if (rel > chain.total + slack) return false;
  for (const ArcChain::Segment& seg : chain.segments)
    if (rel <= seg.from + seg.sweep + slack) return SegmentParameter(seg, dx, dy, t);
  return false;
}

// The angle of (dx, dy) from the chain's start, in [0, 2 pi); just short of a whole turn for a
// chain that ends there is kept, a hair below 0 for an open one taken as 0.
double FromStart(const ArcChain& chain, double angle) {
  double rel = angle - chain.start;
  rel -= kTwoPi * std::floor(rel / kTwoPi);
  if (rel >= kTwoPi) rel = 0.0;
  // A direction a rounding short of the start of an open chain.
  if (!chain.closed && rel > chain.total && kTwoPi - rel <= 1e-12 * kTwoPi) rel = 0.0;
  return rel;
}

// The copy across the seam of a closed direction whose parameter lies nearest `near`.
double NearestCopy(const ArcChain& chain, double t, double near) {
  if (!chain.closed || chain.segments.empty()) return t;
  const double lo = chain.segments.front().t0, hi = chain.segments.back().t1, period = hi - lo;
  const double other = t - lo < 0.5 * period ? t + period : t - period;
  return std::fabs(other - near) < std::fabs(t - near) ? other : t;
}

struct Grid {
  const surface& rec;
  int dir;  // the angle direction
  int32_t along() const { return dir == 0 ? rec.n : rec.m; }
  int32_t across() const { return dir == 0 ? rec.m : rec.n; }
  const cpoint& at(int32_t i, int32_t j) const { return dir == 0 ? rec.P[i][j] : rec.P[j][i]; }
  const double* knots(bool angle) const { return (angle == (dir == 0)) ? rec.U : rec.V; }
  int degree(bool angle) const { return (angle == (dir == 0)) ? rec.p : rec.q; }
};

QkVector3d Point(const cpoint& c) { return QkVector3d(c.x, c.y, c.z); }

// The segment ranges of a degree 2 direction of Bezier segments (inner knots doubled).
bool SegmentKnots(const double* K, int32_t last, std::vector<double>& t) {
  if (last < 2 || last % 2 != 0) return false;
  if (!(K[0] == K[1] && K[1] == K[2] && K[last + 1] == K[last + 2] && K[last + 2] == K[last + 3]))
    return false;
  t.clear();
  t.push_back(K[2]);
  for (int32_t k = 3; k <= last; k += 2) {
    if (K[k] != K[k + 1]) return false;
    t.push_back(K[k]);
  }
  t.push_back(K[last + 1]);
  return true;
}

// The centre of the circle through three points of a plane (2D), false when they are in line.
bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& ox,
                  double& oy) {
  const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double scale = std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by) +
                       std::fabs(cx) + std::fabs(cy);
  if (!(std::fabs(d) > 1e-12 * scale * scale)) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return std::isfinite(ox) && std::isfinite(oy);
}

// The midpoint (s = 1/2) of a rational quadratic segment.
QkVector3d Middle(const QkVector3d P[3], const double w[3]) {
  const double d = 0.25 * w[0] + 0.5 * w[1] + 0.25 * w[2];
  return (P[0] * (0.25 * w[0]) + P[1] * (0.5 * w[1]) + P[2] * (0.25 * w[2])) * (1.0 / d);
}

bool ReadAbout(const surface& rec, int dir, Form& form) {
  const Grid g{rec, dir};
  const int32_t na = g.along(), nb = g.across();
  std::vector<double> angleKnots;
  if (g.degree(true) != 2 || !SegmentKnots(g.knots(true), na, angleKnots)) return false;
  const int genDegree = g.degree(false);
  if (genDegree != 1 && genDegree != 2) return false;
  // The scale of the record, for the slack.
  double size = 0.0;
  for (int32_t i = 0; i <= na; ++i)
    for (int32_t j = 0; j <= nb; ++j) {
      const cpoint& c = g.at(i, j);
      if (c.z == GX_NO_Z || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
        return false;
      size = std::fmax(size, std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z))));
    }
  // The widest row gives the axis: the circle through its first segment.
  int32_t ref = -1;
  double widest = 0.0;
  for (int32_t j = 0; j <= nb; ++j) {
    const double d = Point(g.at(0, j)).DistanceBetween(Point(g.at(2, j)));
    if (d > widest) {
      widest = d;
      ref = j;
    }
  }
  if (ref < 0 || !(widest > 1e-9 * size)) return false;
  QkVector3d P[3];
  double w[3];
  for (int i = 0; i < 3; ++i) {
    P[i] = Point(g.at(i, ref));
    w[i] = Weight(g.at(i, ref));
    if (!(w[i] > 0.0)) return false;
  }
  const QkVector3d M = Middle(P, w);
  QkVector3d z = (M - P[0]) * (P[2] - M);
  if (!(z.Length() > 0.0)) return false;
  z.Unitize();
  QkVector3d e1 = P[0] - M;
  e1 = e1 - z * e1.Dot(z);
  if (!(e1.Length() > 0.0)) return false;
  e1.Unitize();
  const QkVector3d e2 = z * e1;
  double ox, oy;
  if (!Circumcentre(0.0, 0.0, (P[0] - M).Dot(e1), (P[0] - M).Dot(e2), (P[2] - M).Dot(e1),
                    (P[2] - M).Dot(e2), ox, oy))
    return false;
  const QkVector3d centre = M + e1 * ox + e2 * oy;
  QkVector3d x = P[0] - centre;
  x = x - z * x.Dot(z);
  if (!(x.Length() > 0.0)) return false;
  x.Unitize();
  const QkVector3d y = z * x;
  const double slack = kReadSlack * std::fmax(size, 1e-300);
  auto within = [&](double off) { return off <= slack; };
  // Every row: one height, its poles on the reference row's angles, the weights a product.
  std::vector<double> rx(na + 1), ry(na + 1), rw(na + 1);
  for (int32_t i = 0; i <= na; ++i) {
    const QkVector3d q = Point(g.at(i, ref)) - centre;
    rx[i] = q.Dot(x);
    ry[i] = q.Dot(y);
    rw[i] = Weight(g.at(i, ref));
  }
  ArcChain chain;
  if (!MakeChain(rx, ry, rw, angleKnots, slack, chain)) return false;
  const double w0ref = rw[0];
  std::vector<double> rho(nb + 1), h(nb + 1), b(nb + 1);
  for (int32_t j = 0; j <= nb; ++j) {
    const QkVector3d q0 = Point(g.at(0, j)) - centre;
    h[j] = q0.Dot(z);
    const double r = std::hypot(q0.Dot(x), q0.Dot(y));
    // The first pole lies in the half plane of the chain's start.
    if (!within(std::fabs(q0.Dot(y))) || q0.Dot(x) < -slack) return false;
    rho[j] = r;
    const double w0 = Weight(g.at(0, j));
    if (!(w0 > 0.0)) return false;
    b[j] = w0 / w0ref;
    const double scale = r / chain.radius;
    for (int32_t i = 0; i <= na; ++i) {
      const QkVector3d q = Point(g.at(i, j)) - centre;
      if (!within(std::fabs(q.Dot(z) - h[j]))) return false;
      const double want = rw[i] * b[j];
      if (std::fabs(Weight(g.at(i, j)) - want) > 1e-12 * std::fmax(want, 1.0)) return false;
      if (!within(std::fabs(q.Dot(x) - rx[i] * scale)) || !within(std::fabs(q.Dot(y) - ry[i] * scale)))
        return false;
    }
  }
  form = Form();
  form.origin = centre;
  form.x = x;
  form.y = y;
  form.z = z;
  form.angleDir = dir;
  form.angle = chain;
  form.size = std::fmax(size, centre.Length());
  const double* K = g.knots(false);
  if (genDegree == 1) {
    // A straight line at a constant speed along each span: the weights equal, the poles in line,
    // each further along than the one before.
    for (int32_t j = 0; j <= nb; ++j) {
      if (std::fabs(b[j] - b[0]) > 1e-12 * b[0]) return false;
    }
    const double dr = rho[nb] - rho[0], dh = h[nb] - h[0];
    const double len = std::hypot(dr, dh);
    if (!(len > slack)) return false;
    double last = -1.0;
    for (int32_t j = 0; j <= nb; ++j) {
      const double along = ((rho[j] - rho[0]) * dr + (h[j] - h[0]) * dh) / (len * len);
      const double off = std::fabs((rho[j] - rho[0]) * dh - (h[j] - h[0]) * dr) / len;
      if (!within(off) || !(along > last)) return false;
      last = along;
      if (!(K[j + 1] < K[j + 2]) && j < nb) return false;
    }
    form.kind = Form::kLine;
    form.rho = rho;
    form.h = h;
    form.knots.assign(K + 1, K + nb + 2);
  } else {
    std::vector<double> genKnots;
    if (!SegmentKnots(K, nb, genKnots)) return false;
    // The generator's circle through its first segment, in (rho, h).
    const double wm = 0.25 * b[0] + 0.5 * b[1] + 0.25 * b[2];
    const double mr = (0.25 * b[0] * rho[0] + 0.5 * b[1] * rho[1] + 0.25 * b[2] * rho[2]) / wm;
    const double mh = (0.25 * b[0] * h[0] + 0.5 * b[1] * h[1] + 0.25 * b[2] * h[2]) / wm;
    double cr, ch;
    if (!Circumcentre(rho[0] - mr, h[0] - mh, 0.0, 0.0, rho[2] - mr, h[2] - mh, cr, ch)) return false;
    cr += mr;
    ch += mh;
    // Coordinates about the centre, turned over when the arcs run clockwise in (rho, h).
    const double turn = (rho[0] - cr) * (mh - ch) - (h[0] - ch) * (mr - cr);
    const double sign = turn > 0.0 ? 1.0 : -1.0;
    std::vector<double> ax(nb + 1), ay(nb + 1);
    for (int32_t j = 0; j <= nb; ++j) {
      ax[j] = rho[j] - cr;
      ay[j] = sign * (h[j] - ch);
    }
    ArcChain arc;
    if (!MakeChain(ax, ay, b, genKnots, slack, arc)) return false;
    form.kind = Form::kArc;
    form.arc = arc;
    form.rho0 = cr;
    form.h0 = ch;
    form.arcSign = sign;
  }
  form.domain = QkExtent2d(QkVector2d(rec.U[rec.p], rec.V[rec.q]),
                           QkVector2d(rec.U[rec.n + 1], rec.V[rec.m + 1]));
  return true;
}

// A plane: one polynomial bilinear span whose corners lie on a parallelogram (to rounding of its
// size).
bool ReadPlane(const surface& r, Form& form) {
  if (r.p != 1 || r.q != 1 || r.n != 1 || r.m != 1) return false;
  QkVector3d c[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const cpoint& q = r.P[i][j];
      if (q.z == GX_NO_Z || (q.w != GX_NO_WEIGHT && q.w != 1.0) || !std::isfinite(q.x) ||
          !std::isfinite(q.y) || !std::isfinite(q.z))
        return false;
      c[i][j] = QkVector3d(q.x, q.y, q.z);
    }
  const double u0 = r.U[1], u1 = r.U[2], v0 = r.V[1], v1 = r.V[2];
  if (!(u1 > u0) || !(v1 > v0)) return false;
  const QkVector3d twist = c[1][1] - c[1][0] - c[0][1] + c[0][0];
  const double size = (c[1][0] - c[0][0]).Length() + (c[0][1] - c[0][0]).Length();
  double far = 0.0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      far = std::fmax(far, std::fmax(std::fabs(c[i][j].x), std::fmax(std::fabs(c[i][j].y), std::fabs(c[i][j].z))));
  // The corners' own rounding is all the twist may hold.
  if (!(size > 0.0) || !(twist.Length() <= 1e-14 * std::fmax(size, far))) return false;
  form = Form();
  form.shape = Form::kPlane;
  form.origin = c[0][0];
  form.su = (c[1][0] - c[0][0]) * (1.0 / (u1 - u0));
  form.sv = (c[0][1] - c[0][0]) * (1.0 / (v1 - v0));
  form.base = QkVector2d(u0, v0);
  const QkVector3d n = form.su * form.sv;
  if (!(n.Length() > 1e-12 * form.su.Length() * form.sv.Length())) return false;
  form.size = size;
  form.domain = QkExtent2d(QkVector2d(u0, v0), QkVector2d(u1, v1));
  return true;
}

// A cache of readings per thread, by fingerprint.
struct Kept {
  uint64_t print = 0;
  const void* record = nullptr;
  bool read = false;
  Form form;
};
constexpr int kKept = 16;
thread_local Kept t_kept[kKept];
thread_local int t_next = 0;

// A quick filter: only records that may be such a surface are fingerprinted.
bool MayBe(const surface& r) {
  if (r.n < 0 || r.m < 0 || !r.U || !r.V || !r.P) return false;
  if ((int64_t(r.n) + 1) * (int64_t(r.m) + 1) > kMostPoles) return false;
  if (r.p == 1 && r.q == 1 && r.n == 1 && r.m == 1) return true;  // perhaps a plane
  const bool uArcs = r.p == 2 && r.n >= 2 && r.n % 2 == 0 && (r.q == 1 || r.q == 2);
  const bool vArcs = r.q == 2 && r.m >= 2 && r.m % 2 == 0 && (r.p == 1 || r.p == 2);
  if (!uArcs && !vArcs) return false;
  // Rational: a polynomial quadratic is no circle.
  return r.P[0][0].w != GX_NO_WEIGHT || r.P[r.n][0].w != GX_NO_WEIGHT ||
         r.P[0][r.m].w != GX_NO_WEIGHT;
}

}  // namespace

bool ArcChain::ParameterAt(double fromStart, double& t) const {
  const double a = start + fromStart;
  return ChainParameter(*this, fromStart, std::cos(a), std::sin(a), t);
}

bool ArcChain::AngleAt(double t, double& angle, double& rate) const {
  if (segments.empty()) return false;
  for (const Segment& seg : segments) {
    if (t > seg.t1 && &seg != &segments.back()) continue;
    const double len = seg.t1 - seg.t0;
    const double s = (t - seg.t0) / len, u = 1.0 - s;
    const double b[3] = {u * u, 2.0 * u * s, s * s}, db[3] = {-2.0 * u, 2.0 * (u - s), 2.0 * s};
    double X = 0, Y = 0, W = 0, dX = 0, dY = 0, dW = 0;
    for (int i = 0; i < 3; ++i) {
      X += b[i] * seg.w[i] * seg.x[i];
      Y += b[i] * seg.w[i] * seg.y[i];
      W += b[i] * seg.w[i];
      dX += db[i] * seg.w[i] * seg.x[i];
      dY += db[i] * seg.w[i] * seg.y[i];
      dW += db[i] * seg.w[i];
    }
    (void)W;
    (void)dW;
    // The angle of the homogeneous point (the weight does not turn it).
    const double r2 = X * X + Y * Y;
    if (!(r2 > 0.0)) return false;
    const double e0 = std::atan2(seg.y[0], seg.x[0]);
    double a = std::atan2(Y, X) - e0;
    a -= kTwoPi * std::floor(a / kTwoPi);
    if (a > seg.sweep + 0.5 * (kTwoPi - seg.sweep)) a -= kTwoPi;
    angle = seg.from + a;
    rate = (X * dY - Y * dX) / r2 / len;
    return true;
  }
  return false;
}

bool Read(const surface& record, Form& form) {
  if (!MayBe(record)) return false;
  return ReadPlane(record, form) || ReadAbout(record, 0, form) || ReadAbout(record, 1, form);
}

namespace {
thread_local FormScope* t_scope = nullptr;
}  // namespace

FormScope::FormScope(const QkSurface& surface) : m_surface(&surface), m_outer(t_scope) {
  if (const Form* form = FormOf(surface)) {
    m_form = *form;
    m_read = true;
  }
  t_scope = this;
}

FormScope::~FormScope() { t_scope = m_outer; }

bool FormScope::KeptSize(const QkSurface& surface, const QkExtent2d& domain, double& size) {
  const FormScope* scope = t_scope;
  if (!scope || scope->m_surface != &surface) return false;
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  for (int i = 0; i < scope->m_sizeCount; ++i) {
    const auto& k = scope->m_sizes[i];
    if (k.lo.x == lo.x && k.lo.y == lo.y && k.hi.x == hi.x && k.hi.y == hi.y) {
      size = k.size;
      return true;
    }
  }
  return false;
}

void FormScope::KeepSize(const QkSurface& surface, const QkExtent2d& domain, double size) {
  FormScope* scope = t_scope;
  if (!scope || scope->m_surface != &surface || scope->m_sizeCount >= kKeptSizes) return;
  auto& k = scope->m_sizes[scope->m_sizeCount++];
  k.lo = domain.GetMin();
  k.hi = domain.GetMax();
  k.size = size;
}

const Form* FormOf(const QkSurface& s) {
  if (t_scope && t_scope->Surface() == &s) return t_scope->Get();
  if (!s.IsKindOf(15002)) return nullptr;
  const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
  if (!rec || !MayBe(*rec)) return nullptr;
  const uint64_t print = qkg::Fingerprint(rec);
  for (Kept& k : t_kept)
    if (k.print == print && k.record == rec) return k.read ? &k.form : nullptr;
  Kept& k = t_kept[t_next];
  t_next = (t_next + 1) % kKept;
  k.print = print;
  k.record = rec;
  k.read = Read(*rec, k.form);
  return k.read ? &k.form : nullptr;
}

bool Foot(const Form& form, const QkVector3d& point, const QkVector2d& near, QkVector2d& uv,
          double& reach) {
  if (form.shape == Form::kPlane) {
    // The normal equations of the projection onto su, sv.
    const QkVector3d d = point - form.origin;
    const double a = form.su.Dot(form.su), b = form.su.Dot(form.sv), c = form.sv.Dot(form.sv);
    const double ru = form.su.Dot(d), rv = form.sv.Dot(d), det = a * c - b * b;
    uv = QkVector2d(form.base.x + (c * ru - b * rv) / det, form.base.y + (a * rv - b * ru) / det);
    reach = 0.0;
    return std::isfinite(uv.x) && std::isfinite(uv.y);
  }
  const QkVector3d q = point - form.origin;
  const double px = q.Dot(form.x), py = q.Dot(form.y), ph = q.Dot(form.z);
  const double rho = std::hypot(px, py);
  if (!(rho > 1e-12 * form.size)) return false;
  const double dx = px / rho, dy = py / rho;
  double ta = 0.0;
  if (!ChainParameter(form.angle, FromStart(form.angle, std::atan2(py, px)), dx, dy, ta))
    return false;
  const double nearA = form.angleDir == 0 ? near.x : near.y;
  ta = NearestCopy(form.angle, ta, nearA);
  double tg = 0.0, footRho = 0.0, off = 0.0, bend = HUGE_VAL;
  if (form.kind == Form::kLine) {
    const size_t last = form.rho.size() - 1;
    const double dr = form.rho[last] - form.rho[0], dh = form.h[last] - form.h[0];
    const double len2 = dr * dr + dh * dh;
    const double along = ((rho - form.rho[0]) * dr + (ph - form.h[0]) * dh) / len2;
    double lo = 0.0;
    size_t j = 0;
    for (; j < last; ++j) {
      const double hi = ((form.rho[j + 1] - form.rho[0]) * dr + (form.h[j + 1] - form.h[0]) * dh) / len2;
      if (along <= hi || j + 1 == last) {
        if (along < lo - 1e-12 && j == 0) return false;
        if (along > hi + 1e-12) return false;
        const double s = std::clamp((along - lo) / (hi - lo), 0.0, 1.0);
        tg = form.knots[j] + s * (form.knots[j + 1] - form.knots[j]);
        break;
      }
      lo = hi;
    }
    footRho = form.rho[0] + along * dr;
    off = std::fabs((rho - form.rho[0]) * dh - (ph - form.h[0]) * dr) / std::sqrt(len2);
  } else {
    const double sign = form.arcSign;
    const double ax = rho - form.rho0, ay = sign * (ph - form.h0);
    const double r = std::hypot(ax, ay);
    if (!(r > 1e-12 * form.size)) return false;
    const double gx = ax / r, gy = ay / r;
    if (!ChainParameter(form.arc, FromStart(form.arc, std::atan2(ay, ax)), gx, gy, tg)) return false;
    tg = NearestCopy(form.arc, tg, form.angleDir == 0 ? near.y : near.x);
    footRho = form.rho0 + form.arc.radius * gx;
    off = std::fabs(r - form.arc.radius);
    bend = form.arc.radius;
  }
  reach = off / std::fmax(std::fmin(std::fabs(footRho), bend), 1e-300);
  uv = form.angleDir == 0 ? QkVector2d(ta, tg) : QkVector2d(tg, ta);
  return std::isfinite(uv.x) && std::isfinite(uv.y);
}

namespace {

// The generator at its parameter t: rho, h and their derivatives.
bool GeneratorAt(const Form& form, double t, double& rho, double& h, double& drho, double& dh) {
  if (form.kind == Form::kLine) {
    const size_t last = form.rho.size() - 1;
    size_t j = 0;
    while (j + 1 < last && t > form.knots[j + 1]) ++j;
    const double len = form.knots[j + 1] - form.knots[j];
    if (!(len > 0.0)) return false;
    const double l = (t - form.knots[j]) / len;
    drho = (form.rho[j + 1] - form.rho[j]) / len;
    dh = (form.h[j + 1] - form.h[j]) / len;
    rho = form.rho[j] + l * (form.rho[j + 1] - form.rho[j]);
    h = form.h[j] + l * (form.h[j + 1] - form.h[j]);
    return true;
  }
  double a = 0.0, rate = 0.0;
  if (!form.arc.AngleAt(t, a, rate)) return false;
  const double psi = form.arc.start + a, R = form.arc.radius;
  const double c = std::cos(psi), s = std::sin(psi);
  rho = form.rho0 + R * c;
  h = form.h0 + form.arcSign * R * s;
  drho = -R * s * rate;
  dh = form.arcSign * R * c * rate;
  return true;
}

// The least rho of the generator over its whole record (an arc's may cross the axis).
double LeastRho(const Form& form) {
  if (form.kind == Form::kLine) return *std::min_element(form.rho.begin(), form.rho.end());
  double least = HUGE_VAL;
  const double R = form.arc.radius;
  for (const ArcChain::Segment& seg : form.arc.segments) {
    const double a = form.arc.start + seg.from, b = a + seg.sweep;
    least = std::fmin(least, std::fmin(std::cos(a), std::cos(b)));
    // Through the direction -rho (an odd multiple of pi) inside the segment.
    const double k = std::ceil((a - 3.141592653589793) / kTwoPi);
    if (3.141592653589793 + k * kTwoPi < b) least = -1.0;
  }
  return form.rho0 + R * least;
}

}  // namespace

bool InnerIntegrals(const Form& form, double u0, double u, double v, const QkVector3d& centre,
                    Densities& integral, Densities& at) {
  if (form.shape == Form::kPlane) {
    // The densities are constant across u: |n| and (S - c) . n / 3 with n = su x sv normal to the
    // plane; |S - c| along the line is largest at one of its ends.
    const QkVector3d n = form.su * form.sv;
    const double area = n.Length(), volume = (form.origin - centre).Dot(n) / 3.0;
    auto off = [&](double x) {
      return (form.origin + form.su * (x - form.base.x) + form.sv * (v - form.base.y) - centre).Length();
    };
    const double du = u - u0, reach = off(u);
    integral.area = area * du;
    integral.volume = volume * du;
    integral.areaSize = area * std::fabs(du);
    integral.volumeSize = std::fmax(off(u0), reach) * integral.areaSize / 3.0;
    at.area = area;
    at.volume = volume;
    at.areaSize = area;
    at.volumeSize = reach * area / 3.0;
    return std::isfinite(integral.volumeSize) && std::isfinite(at.volumeSize);
  }
  if (LeastRho(form) < -1e-12 * form.size) return false;
  const QkVector3d a = form.origin - centre;
  const double ax = a.Dot(form.x), ay = a.Dot(form.y), az = a.Dot(form.z);
  if (form.angleDir == 0) {
    // Across the angle at a fixed place of the generator: Su x Sv = theta' rho (h' e_r - rho' z).
    double rho, h, dr, dh;
    double a0, r0, a1, r1;
    if (!GeneratorAt(form, v, rho, h, dr, dh) || !form.angle.AngleAt(u0, a0, r0) ||
        !form.angle.AngleAt(u, a1, r1))
      return false;
    const double t0 = form.angle.start + a0, t1 = form.angle.start + a1, dt = t1 - t0;
    const double speed = std::hypot(dr, dh);
    const double s0 = std::sin(t0), c0 = std::cos(t0), s1 = std::sin(t1), c1 = std::cos(t1);
    integral.area = rho * speed * dt;
    integral.volume = rho / 3.0 * (dh * (ax * (s1 - s0) - ay * (c1 - c0) + rho * dt) - dr * (az + h) * dt);
    // |S - c| on the circle at v is at most the distance of its centre plus its radius.
    const double reach = (a + form.z * h).Length() + rho;
    integral.areaSize = std::fabs(integral.area);
    integral.volumeSize = reach * integral.areaSize / 3.0;
    at.area = r1 * rho * speed;
    at.volume = r1 * rho * (dh * (ax * c1 + ay * s1 + rho) - dr * (az + h)) / 3.0;
    const QkVector3d S = a + (form.x * c1 + form.y * s1) * rho + form.z * h;
    at.areaSize = std::fabs(at.area);
    at.volumeSize = S.Length() * at.areaSize / 3.0;
    return std::isfinite(integral.area) && std::isfinite(integral.volume) &&
           std::isfinite(at.area) && std::isfinite(at.volume);
  }
  // Along the generator at a fixed angle: Su x Sv = -theta' rho (h' e_r - rho' z).
  double ta, rate;
  if (!form.angle.AngleAt(v, ta, rate)) return false;
  const double theta = form.angle.start + ta, ct = std::cos(theta), st = std::sin(theta);
  const double alpha = ax * ct + ay * st;
  const QkVector3d er = form.x * ct + form.y * st;
  const double sign = u >= u0 ? 1.0 : -1.0, lo = std::fmin(u0, u), hi = std::fmax(u0, u);
  double area = 0.0, volume = 0.0, reach = 0.0;
  if (form.kind == Form::kLine) {
    // Span by span, each part polynomial in its share l of the span (Simpson's rule is exact for
    // the cubic at most).
    const size_t last = form.rho.size() - 1;
    for (size_t j = 0; j < last; ++j) {
      const double k0 = j == 0 ? std::fmin(form.knots[0], lo) : form.knots[j];
      const double k1 = j + 1 == last ? std::fmax(form.knots[last], hi) : form.knots[j + 1];
      const double from = std::fmax(lo, k0), to = std::fmin(hi, k1);
      if (!(to > from)) continue;
      const double len = form.knots[j + 1] - form.knots[j];
      const double Dr = form.rho[j + 1] - form.rho[j], Dh = form.h[j + 1] - form.h[j];
      const double la = (from - form.knots[j]) / len, lb = (to - form.knots[j]) / len;
      auto rhoAt = [&](double l) { return form.rho[j] + l * Dr; };
      auto hAt = [&](double l) { return form.h[j] + l * Dh; };
      auto dv = [&](double l) {
        const double r = rhoAt(l);
        return (alpha * r + r * r) * Dh - r * (az + hAt(l)) * Dr;
      };
      const double lm = 0.5 * (la + lb);
      area += std::hypot(Dr, Dh) * 0.5 * (rhoAt(la) + rhoAt(lb)) * (lb - la);
      volume += (lb - la) / 6.0 * (dv(la) + 4.0 * dv(lm) + dv(lb));
    }
    for (double t : {u0, u}) {
      double r, h, dr, dh;
      if (!GeneratorAt(form, t, r, h, dr, dh)) return false;
      reach = std::fmax(reach, (a + er * r + form.z * h).Length());
    }
  } else {
    double p0, q0, p1, q1;
    if (!form.arc.AngleAt(lo, p0, q0) || !form.arc.AngleAt(hi, p1, q1)) return false;
    const double psi0 = form.arc.start + p0, psi1 = form.arc.start + p1;
    const double R = form.arc.radius, r0 = form.rho0, k = az + form.h0, sg = form.arcSign;
    const double S0 = std::sin(psi0), C0 = std::cos(psi0), S1 = std::sin(psi1), C1 = std::cos(psi1);
    const double Ic = S1 - S0;
    const double Ic2 = 0.5 * (psi1 - psi0) + 0.5 * (S1 * C1 - S0 * C0);
    const double Is2 = 0.5 * (psi1 - psi0) - 0.5 * (S1 * C1 - S0 * C0);
    const double Ic3 = (S1 - S1 * S1 * S1 / 3.0) - (S0 - S0 * S0 * S0 / 3.0);
    const double Is = -(C1 - C0);
    const double Ics = 0.5 * (S1 * S1 - S0 * S0);
    const double Ics2 = (S1 * S1 * S1 - S0 * S0 * S0) / 3.0;
    area = R * (r0 * (psi1 - psi0) + R * Ic);
    volume = sg * R * ((alpha * r0 + r0 * r0) * Ic + (alpha * R + 2.0 * r0 * R) * Ic2 + R * R * Ic3) +
             R * (r0 * k * Is + r0 * sg * R * Is2 + R * k * Ics + sg * R * R * Ics2);
    reach = (a + er * r0 + form.z * form.h0).Length() + R;
  }
  integral.area = sign * std::fabs(rate) * area;
  integral.volume = -sign * rate * volume / 3.0;
  integral.areaSize = std::fabs(integral.area);
  integral.volumeSize = reach * integral.areaSize / 3.0;
  double rho, h, dr, dh;
  if (!GeneratorAt(form, u, rho, h, dr, dh)) return false;
  at.area = std::fabs(rate) * rho * std::hypot(dr, dh);
  at.volume = -rate * rho * (dh * (alpha + rho) - dr * (az + h)) / 3.0;
  at.areaSize = std::fabs(at.area);
  at.volumeSize = (a + er * rho + form.z * h).Length() * at.areaSize / 3.0;
  return std::isfinite(integral.area) && std::isfinite(integral.volume) && std::isfinite(at.area) &&
         std::isfinite(at.volume);
}

}  // namespace qkform
