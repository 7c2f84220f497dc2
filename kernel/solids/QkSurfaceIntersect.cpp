// The kernel stand-in's surface intersections: tracing the intersection of two surfaces from
// seed pairs, and the hits of a line on a surface. OCCT finds the branches; every point handed
// out is then solved onto the surfaces here, and curves are fitted through those points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "QkOcctIntersect.h"
#include "QkSearchSupport.h"
#include "QkSurfaceIntersectSupport.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace qki {

// ---- Surface views ------------------------------------------------------------------------------

SurfaceView::SurfaceView(const QkSurface& s, const QkExtent2d& domain) : surface(&s), box(domain) {
  // A direction counts as periodic only when the surface is closed in it over its natural domain;
  // the period is then that domain's width.
  const QkExtent2d own = s.GetNaturalUVDomain();
  if (s.IsClosed(own, QK_U_PARAM, nullptr)) periodU = own.GetSize().x;
  if (s.IsClosed(own, QK_V_PARAM, nullptr)) periodV = own.GetSize().y;
  // The wrap is done against the natural domain, not against box.
  natural = own;
}

QkVector2d SurfaceView::Wrap(const QkVector2d& uv) const {
  QkVector2d w = uv;
  if (periodU > 0) {
    const double lo = natural.GetMin().x;
    // fmod keeps the sign of its first argument, so the second fmod after adding the period maps
    // negatives too. With lo 0 and period 4, u = -1 gives -1, then 3, then 3; u = 9 gives 1.
    w.x = lo + std::fmod(std::fmod(uv.x - lo, periodU) + periodU, periodU);
    // A value at or just below the upper end keeps itself, so u = 4 stays on the max side instead
    // of folding onto 0.
    if (uv.x >= natural.GetMax().x - 1e-12 * periodU && uv.x <= natural.GetMax().x) w.x = uv.x;
  }
  if (periodV > 0) {
    const double lo = natural.GetMin().y;
    w.y = lo + std::fmod(std::fmod(uv.y - lo, periodV) + periodV, periodV);
    if (uv.y >= natural.GetMax().y - 1e-12 * periodV && uv.y <= natural.GetMax().y) w.y = uv.y;
  }
  return w;
}

QkVector2d SurfaceView::Near(const QkVector2d& uv, const QkVector2d& previous) const {
  QkVector2d w = uv;
  // Shifts by whole periods to land closest to previous. With period 4 and previous 3.9, uv 0.1
  // gives round(0.95) = 1, so 4.1.
  if (periodU > 0) w.x += periodU * std::round((previous.x - uv.x) / periodU);
  if (periodV > 0) w.y += periodV * std::round((previous.y - uv.y) / periodV);
  return w;
}

bool SurfaceView::Eval(const QkVector2d& uv, QkVector3d& p, QkVector3d& du, QkVector3d& dv) const {
  if (!qkg::Finite(uv)) return false;
  QkVector2d w = Wrap(uv);
  // The sides: from inside at the domain's upper ends.
  const int us = w.x >= natural.GetMax().x ? 1 : 2, vs = w.y >= natural.GetMax().y ? 1 : 2;
  // The view reports only success or failure; the surface's error code is dropped.
  if (surface->Evaluate1stDerivatives(w, us, vs, p, du, dv) != 1000) return false;
  return qkg::Finite(p) && qkg::Finite(du) && qkg::Finite(dv);
}

bool SurfaceView::Point(const QkVector2d& uv, QkVector3d& p) const {
  QkVector3d du, dv;
  return Eval(uv, p, du, dv);
}

bool SurfaceView::Normal(const QkVector2d& uv, QkVector3d& n) const {
  if (!qkg::Finite(uv)) return false;
  // Always from side 2, whatever the point.
  return surface->EvaluateNormal(Wrap(uv), 2, 2, n) == 1000 && qkg::Finite(n);
}

// ---- Small dense solves -------------------------------------------------------------------------

bool Solve(int n, double* a, double* b) {
  // Gaussian elimination with partial pivoting on the n x n row-major matrix a.
  double scale = 0;
  // The largest entry sets the pivot threshold, and an all-zero (or NaN) matrix fails at once.
  for (int i = 0; i < n * n; ++i) scale = std::fmax(scale, std::fabs(a[i]));
  if (!(scale > 0)) return false;
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
    // A pivot below 1e-14 of the largest entry counts as singular.
    if (!(std::fabs(a[pivot * n + c]) > 1e-14 * scale)) return false;
    if (pivot != c) {
      for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
      std::swap(b[c], b[pivot]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      // Starts at column c, because the earlier columns of row r are already zero.
      for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  // Back substitution overwrites b with the solution.
  for (int c = n - 1; c >= 0; --c) {
    double s = b[c];
    for (int k = c + 1; k < n; ++k) s -= a[c * n + k] * b[k];
    b[c] = s / a[c * n + c];
  }
  // Overflow in the solution counts as failure.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(b[i])) return false;
  return true;
}

// ---- Points on both surfaces --------------------------------------------------------------------

bool PolishPair(const SurfaceView& A, const SurfaceView& B, const QkVector3d& q,
                const QkVector3d& t, QkVector2d& a, QkVector2d& b, double size) {
  // Works on copies, so a and b change only on success.
  QkVector2d ca = a, cb = b;
  const double eps = 1e-15 * std::fmax(1.0, size);
  for (int it = 0; it < 40; ++it) {
    QkVector3d pa, au, av, pb, bu, bv;
    if (!A.Eval(ca, pa, au, av) || !B.Eval(cb, pb, bu, bv)) return false;
    const QkVector3d r = pa - pb;
    // Jacobian of four equations in (ua, va, ub, vb): A(a) - B(b) = 0 in x, y, z, plus A(a) - q
    // lying in the plane through q across t.
    double m[16] = {au.x, av.x, -bu.x, -bv.x, au.y, av.y, -bu.y, -bv.y,
                    au.z, av.z, -bu.z, -bv.z, t.Dot(au), t.Dot(av), 0, 0};
    double rhs[4] = {-r.x, -r.y, -r.z, -(pa - q).Dot(t)};
    if (!Solve(4, m, rhs)) return false;
    ca = ca + QkVector2d(rhs[0], rhs[1]);
    cb = cb + QkVector2d(rhs[2], rhs[3]);
    // The step's length in model space, so convergence does not depend on how the surfaces are
    // parameterised.
    const double step = std::fabs(rhs[0]) * au.Length() + std::fabs(rhs[1]) * av.Length() +
                        std::fabs(rhs[2]) * bu.Length() + std::fabs(rhs[3]) * bv.Length();
    // Converged when the step is below 1e-14 of max(1, size) and the gap below 1e-12 of it.
    if (step <= eps * 10 && r.Length() <= 1e-12 * std::fmax(1.0, size)) break;
    // After 40 iterations without converging, the pair is still accepted if the two points lie
    // within 1e-9 * max(1, size).
    if (it == 39) {
      if (!A.Eval(ca, pa, au, av) || !B.Eval(cb, pb, bu, bv)) return false;
      if (pa.DistanceBetween(pb) > 1e-9 * std::fmax(1.0, size)) return false;
    }
  }
  a = ca;
  b = cb;
  return true;
}

QkVector3d Direction(const SurfaceView& A, const SurfaceView& B, const QkVector2d& a,
                     const QkVector2d& b, bool& tangential) {
  QkVector3d na, nb;
  // A failed normal counts as tangential and returns a zero direction.
  tangential = true;
  if (!A.Normal(a, na) || !B.Normal(b, nb)) return QkVector3d(0, 0, 0);
  QkVector3d t = na * nb;
  const double len = t.Length();
  // A cross-product length below 1e-3 is flagged as tangential, but the unit direction still comes
  // back whenever the length is nonzero.
  tangential = len < 1e-3;
  return len > 0 ? t / len : QkVector3d(0, 0, 0);
}

// ---- Hermite fitting ----------------------------------------------------------------------------

int32_t HermiteCurve(const QkContext& context, uint32_t dimension,
                     const std::vector<QkVector3d>& points,
                     const std::vector<QkVector3d>& tangents, const std::vector<double>& params,
                     QkBSplineCurve*& curve) {
  const size_t n = points.size();
  if (n < 2 || tangents.size() != n || params.size() != n)
    return QKG_FAIL(1001, "too few points for a curve");
  QkTA<QkVector3d> poles;
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  for (size_t i = 0; i < n; ++i) {
    // hl and hr are the parameter spans before and after point i, and 0 at the ends.
    const double hl = i > 0 ? params[i] - params[i - 1] : 0.0;
    const double hr = i + 1 < n ? params[i + 1] - params[i] : 0.0;
    if (i == 0) {
      poles.Add(points[0]);
      // Cubic Hermite in Bezier form: the inner poles lie a third of each span along the tangent.
      poles.Add(points[0] + tangents[0] * (hr / 3.0));
    } else if (i + 1 == n) {
      poles.Add(points[i] - tangents[i] * (hl / 3.0));
      poles.Add(points[i]);
    } else {
      poles.Add(points[i] - tangents[i] * (hl / 3.0));
      poles.Add(points[i] + tangents[i] * (hr / 3.0));
    }
    knots.Add(params[i]);
    // Ends get multiplicity 4 and interior knots 2, so the cubic is C1. The knots add up to 2n +
    // 4, which fits the 2n poles.
    mults.Add(i == 0 || i + 1 == n ? 4u : 2u);
  }
  // The sizes are rechecked in case an Add could not grow its array.
  if (poles.GetSize() != 2 * n || knots.GetSize() != n || mults.GetSize() != n)
    return QKG_FAIL(1002, "no memory for the curve's data");
  return QkBSplineCurve::CreateCanonical(context, dimension, 3, poles, 0, mults, knots, 0, nullptr,
                                         nullptr, curve);
}

}  // namespace qki

// ---- Tracing from seed pairs --------------------------------------------------------------------

namespace {

using qki::SurfaceView;

struct Station {
  QkVector3d p;
  QkVector2d a, b;
};

// Distance of q from the polyline and the arc-length position of its foot.
void FootOnPolyline(const std::vector<QkVector3d>& pts, const std::vector<double>& s,
                    const QkVector3d& q, double& distance, double& position, double& along) {
  distance = 1e300;
  position = 0;
  along = 0;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const QkVector3d d = pts[k + 1] - pts[k];
    const double l2 = d.LengthSquared();
    // The projection's fraction along the segment is clamped to [0, 1]; a zero-length segment uses
    // its start.
    double f = l2 > 0 ? (q - pts[k]).Dot(d) / l2 : 0.0;
    f = std::fmin(1.0, std::fmax(0.0, f));
    const double dist = (pts[k] + d * f).DistanceBetween(q);
    if (dist < distance) {
      distance = dist;
      position = s[k] + f * (s[k + 1] - s[k]);
      // along is the index of the segment that holds the foot.
      along = k;
    }
  }
}

struct Branch {
  // Parameter pairs from the walker, shifted below by whole periods so they run continuously.
  std::vector<qkgeo::BranchPoint> uv;
  // Model points on surface A.
  std::vector<QkVector3d> pts;
  // Cumulative arc length along pts, starting at 0.
  std::vector<double> s;
  bool closed = false;
  double length = 0;
};

// The branch's predicted station at arc-length position x (taken modulo the length of a closed
// branch) and the direction of the polyline there.
Station Predict(const Branch& br, double x, QkVector3d& direction) {
  // Maps x into [0, length) on a closed branch, negatives included.
  if (br.closed && br.length > 0) x = std::fmod(std::fmod(x, br.length) + br.length, br.length);
  // Finds the segment that holds x. At least two points are needed, which a branch of positive
  // length has.
  size_t k = std::upper_bound(br.s.begin(), br.s.end(), x) - br.s.begin();
  k = k == 0 ? 0 : k - 1;
  if (k + 1 >= br.s.size()) k = br.s.size() - 2;
  const double len = br.s[k + 1] - br.s[k];
  // The fraction is clamped, so x beyond either end gives the end point.
  const double f = len > 0 ? std::fmin(1.0, std::fmax(0.0, (x - br.s[k]) / len)) : 0.0;
  Station st;
  st.p = br.pts[k] + (br.pts[k + 1] - br.pts[k]) * f;
  st.a = br.uv[k].uvA + (br.uv[k + 1].uvA - br.uv[k].uvA) * f;
  st.b = br.uv[k].uvB + (br.uv[k + 1].uvB - br.uv[k].uvB) * f;
  direction = br.pts[k + 1] - br.pts[k];
  const double dl = direction.Length();
  if (dl > 0) direction = direction / dl;
  return st;
}

// The seeds chained in order: each span from its chord, points solved onto both surfaces in
// planes across the chord. False when a span does not run on from one seed to the next (the
// seeds lie on different branches, or the branch turns back).
bool ChainSeeds(const SurfaceView& A, const SurfaceView& B, const std::vector<Station>& seeds,
                bool closedSeeds, double size, std::vector<Station>& stations) {
  const size_t n = seeds.size();
  // Needs two seeds, or three when they close.
  if (n < 2 || (closedSeeds && n < 3)) return false;
  double total = 0;
  for (size_t i = 0; i + 1 < n; ++i) total += seeds[i].p.DistanceBetween(seeds[i + 1].p);
  if (!(total > 0)) return false;
  // A point spacing of 1/200 of the summed seed chords.
  const double h = total / 200.0;
  stations.push_back(seeds[0]);
  for (size_t i = 0; i + 1 < n; ++i) {
    Station from = stations.back();
    Station to = seeds[i + 1];
    // On closed seeds, the last span runs back to the first seed.
    if (closedSeeds && i + 2 == n) to = seeds[0];
    // The target's parameters are shifted by whole periods to lie nearest the span's start.
    to.a = A.Near(to.a, from.a);
    to.b = B.Near(to.b, from.b);
    const QkVector3d chord = to.p - from.p;
    const double len = chord.Length();
    if (!(len > 0)) continue;
    const QkVector3d unit = chord / len;
    // Between 2 and 2000 pieces; a chord of 3h gives 3 pieces and 2 interior points.
    const uint32_t m = static_cast<uint32_t>(std::fmin(2000.0, std::fmax(2.0, std::ceil(len / h))));
    double lastAlong = 0;
    for (uint32_t j = 1; j < m; ++j) {
      const double f = static_cast<double>(j) / m;
      Station st;
      st.p = from.p + chord * f;
      st.a = from.a + (to.a - from.a) * f;
      st.b = from.b + (to.b - from.b) * f;
      // Each interior point is solved in the plane across the chord at its fraction, and its model
      // point is then taken on A.
      if (!qki::PolishPair(A, B, st.p, unit, st.a, st.b, size) || !A.Point(st.a, st.p)) return false;
      // The point must stay near its chord, run on along it, and the curve must cross the
      // chord's plane, not run along it.
      const double along = (st.p - from.p).Dot(unit);
      bool tangential = false;
      const QkVector3d t = qki::Direction(A, B, st.a, st.b, tangential);
      // |cos| below 0.2 means the curve meets the chord at more than about 78 degrees.
      if (along <= lastAlong || along >= len || (st.p - (from.p + unit * along)).Length() > 0.5 * len ||
          (!tangential && std::fabs(t.Dot(unit)) < 0.2))
        return false;
      lastAlong = along;
      stations.push_back(st);
    }
    if (closedSeeds && i + 2 == n) {
      // On closed seeds the last station lands exactly on the first seed's point.
      to.p = seeds[0].p;
    }
    stations.push_back(to);
  }
  return stations.size() >= 2;
}

int32_t Fail(int32_t code, uint32_t line, const char* text) {
  // Reports the code with this file and the caller's line, then hands the code back.
  qkos_ErrorMessage(code, __FILE__, line, text);
  return code;
}
#define QKI_FAIL(code, text) Fail((code), __LINE__, (text))

}  // namespace

int32_t QkSurface::PointBasedSurfaceIntersect(
    const QkContext& context, const QkExtent2d& domain, const QkSurface* other,
    const QkExtent2d& otherDomain, const QkTA<QkVector2d>& uvs, const QkTA<QkVector2d>& otherUVs,
    const void* reserved1, const void* reserved2, const QkVector3d& direction, double tolerance,
    double angle, int32_t flag, QkBSplineCurve*& curve, QkBSplineCurve*& uvCurve,
    QkBSplineCurve*& otherUVCurve, int32_t& type, double& deviation) const {
  (void)reserved1;
  (void)reserved2;
  (void)flag;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  if (!other) return QKI_FAIL(1001, "no second surface");
  // One seed list for each surface, paired by index.
  if (uvs.GetSize() != otherUVs.GetSize()) return QKI_FAIL(1001, "the seed lists differ in length");
  const uint32_t n = uvs.GetSize();
  if (n < 2) return QKI_FAIL(1001, "fewer than two seed pairs");
  if (n > 1000) return QKI_FAIL(1001, "too many seed pairs");
  // The negated comparison also rejects a NaN tolerance.
  if (!(tolerance > 0) || !std::isfinite(tolerance) || !std::isfinite(angle) ||
      !qkg::Finite(direction))
    return QKI_FAIL(1001, "tolerance, angle or direction not finite");
  int32_t rc = QKS_CHECK_SURFACE(*this);
  if (rc == 1000) rc = QKS_CHECK_SURFACE(*other);
  if (rc != 1000) return rc;
  // The intersector takes no surface of a degree above 25.
  for (const QkSurface* s : {static_cast<const QkSurface*>(this), other})
    for (QkSurfParamType d : {QK_U_PARAM, QK_V_PARAM})
      if (s->GetDegree(d) > 25) return QKI_FAIL(1001, "a surface's degree is above 25");
  // Each view covers the domain given for its surface, with periods taken from its natural domain.
  const SurfaceView A(*this, domain), B(*other, otherDomain);
  // The larger of the two sizes scales the relative tolerances.
  const double size = std::fmax(qks::SurfaceSize(*this, domain), qks::SurfaceSize(*other, otherDomain));

  // The seeds: on both surfaces within 10 x tolerance, then solved onto the intersection.
  std::vector<Station> seeds(n);
  for (uint32_t i = 0; i < n; ++i) {
    Station& st = seeds[i];
    st.a = uvs.GetAt(i);
    st.b = otherUVs.GetAt(i);
    if (!qkg::Finite(st.a) || !qkg::Finite(st.b)) return QKI_FAIL(1001, "a seed is not finite");
    QkVector3d pa, pb;
    if (!A.Point(st.a, pa) || !B.Point(st.b, pb))
      return QKI_FAIL(1001, "a seed cannot be evaluated");
    // A seed's two points may lie at most 10 x tolerance apart.
    if (pa.DistanceBetween(pb) > 10.0 * tolerance)
      return QKI_FAIL(1001, "a seed lies farther than 10 x tolerance from a surface");
    bool tangential = false;
    QkVector3d t = qki::Direction(A, B, st.a, st.b, tangential);
    // At a tangential seed there is no crossing direction, so its given parameters stay
    // unpolished.
    if (tangential) t = QkVector3d(0, 0, 0);
    const QkVector3d mid = (pa + pb) * 0.5;
    QkVector2d a = st.a, b = st.b;
    // Polished in the plane through the midpoint across the intersection direction. On failure the
    // given parameters are kept.
    if (!tangential && qki::PolishPair(A, B, mid, t, a, b, size)) {
      st.a = a;
      st.b = b;
    }
    // The seed's point is taken on A.
    A.Point(st.a, st.p);
  }
  // Tangential when the normals are within the angle at every seed.
  bool allTangent = true;
  for (const Station& st : seeds) {
    QkVector3d na, nb;
    if (!A.Normal(st.a, na) || !B.Normal(st.b, nb)) return QKI_FAIL(1001, "no normal at a seed");
    // fabs makes opposite normals count as parallel, and fmin keeps acos inside its domain.
    const double c = std::fmin(1.0, std::fabs(na.Dot(nb)));
    if (std::acos(c) > angle) allTangent = false;
  }
  // The seeds close when the first and last points lie within tolerance.
  const bool closedSeeds = seeds.front().p.DistanceBetween(seeds.back().p) <= tolerance;

  // OCCT's walk from the first seed: the stations along the branch that passes every seed.
  auto fromWalk = [&](std::vector<Station>& stations, const char*& why) -> int32_t {
    // OCCT's walk from the first seed; the branch that passes every seed.
    std::vector<std::vector<qkgeo::BranchPoint>> walked;
    QkExtent2d boxA = domain, boxB = otherDomain;
    int32_t rc = qkgeo::WalkIntersection(*this, boxA, *other, boxB, seeds[0].a, seeds[0].b, tolerance,
                                 size, walked);
    // A 1002 from the walker is passed straight up; chaining is not tried for it.
    if (rc == 1002) return rc;
    if (rc != 1000) {
      why = "OCCT's walk from the first seed finds no branch";
      return 1001;
    }
    // Example: tolerance 1e-3 and size 10 give max(0.1, 0.02) = 0.1.
    const double slack = std::fmax(100.0 * tolerance, 2e-3 * size);
    Branch best;
    double bestWorst = 1e300;
    std::vector<double> positions(n), bestPositions;
    for (auto& w : walked) {
      Branch br;
      br.uv = w;
      for (size_t k = 0; k < br.uv.size(); ++k) {
        if (k > 0) {
          // Each pair is moved by whole periods next to its predecessor, so the branch's
          // parameters do not jump across a seam.
          br.uv[k].uvA = A.Near(br.uv[k].uvA, br.uv[k - 1].uvA);
          br.uv[k].uvB = B.Near(br.uv[k].uvB, br.uv[k - 1].uvB);
        }
        QkVector3d p;
        if (!A.Point(br.uv[k].uvA, p)) { why = "a branch point cannot be evaluated"; return 1001; }
        br.pts.push_back(p);
        br.s.push_back(k == 0 ? 0.0 : br.s.back() + p.DistanceBetween(br.pts[k - 1]));
      }
      br.length = br.s.back();
      const double gap = br.pts.front().DistanceBetween(br.pts.back());
      double longest = 0;
      for (size_t k = 1; k < br.s.size(); ++k) longest = std::fmax(longest, br.s[k] - br.s[k - 1]);
      // Closed when there are more than three points and the ends lie within twice the longest
      // segment, or within the slack.
      if (br.pts.size() > 3 && gap <= std::fmax(2.0 * longest, slack)) {
        br.closed = true;
        // A closing segment back to the start is appended, with its parameters shifted by periods.
        if (gap > 0) {
          br.uv.push_back({A.Near(br.uv.front().uvA, br.uv.back().uvA),
                           B.Near(br.uv.front().uvB, br.uv.back().uvB)});
          br.pts.push_back(br.pts.front());
          br.s.push_back(br.s.back() + gap);
          br.length = br.s.back();
        }
      }
      if (!(br.length > 0)) continue;
      double worst = 0;
      // worst is the farthest any seed lies from the branch; positions records each seed's
      // arc-length position.
      for (uint32_t i = 0; i < n; ++i) {
        double d, x, k;
        FootOnPolyline(br.pts, br.s, seeds[i].p, d, x, k);
        worst = std::fmax(worst, d);
        positions[i] = x;
      }
      // Of the branches within the slack, the one whose farthest seed is closest wins.
      if (worst <= slack && worst < bestWorst) {
        bestWorst = worst;
        best = br;
        bestPositions = positions;
      }
    }
    if (bestWorst > slack) { why = "no intersection branch passes all seeds"; return 1001; }
    if (closedSeeds && !best.closed)
      { why = "the seeds close but the branch through them does not"; return 1001; }

    // The sense along the branch: along `direction` at the first seed, else the seeds' order.
    QkVector3d along;
    // The polyline's direction at the first seed.
    Predict(best, bestPositions[0], along);
    double sense = 1.0;
    if (direction.Length() > 0) {
      sense = along.Dot(direction) < 0 ? -1.0 : 1.0;
    } else if (!best.closed) {
      // On an open branch without a direction, the first two seeds' order sets the sense. A closed
      // branch then runs forward.
      sense = bestPositions[1] < bestPositions[0] ? -1.0 : 1.0;
    }
    // Each seed interval as a signed run along the branch.
    std::vector<double> runs(n - 1);
    double total = 0;
    const double eps = std::fmax(slack, 1e-9 * best.length);
    for (uint32_t i = 0; i + 1 < n; ++i) {
      double d = sense * (bestPositions[i + 1] - bestPositions[i]);
      if (best.closed) {
        // On a closed branch each run is taken modulo the length into [0, length).
        d = std::fmod(std::fmod(d, best.length) + best.length, best.length);
        // A run just short of a full lap means two seeds coincide and counts as 0. With length 10
        // and eps 0.1, positions 3.0 then 2.95 give 9.95, hence 0.
        if (d > best.length - eps && !(closedSeeds && i + 2 == n)) d = 0;
        // The closing run of closed seeds that comes out near zero becomes one full lap.
        if (closedSeeds && i + 2 == n && d < eps) d = best.length;
      } else if (d < -eps) {
        { why = "the seeds do not follow each other along the branch"; return 1001; }
      }
      // Small negative runs, within eps, are clamped to zero.
      runs[i] = std::fmax(0.0, d);
      total += runs[i];
    }
    // The runs over a closed branch may exceed one lap only by eps per seed.
    if (best.closed && total > best.length + (n + 1) * eps)
      { why = "the seeds do not follow each other along the branch"; return 1001; }
    if (!(total > 0)) { why = "the seeds do not span a piece of the branch"; return 1001; }

    // Stations: the seeds and points between them, solved onto both surfaces.
    const double h = total / 400.0;
    stations.push_back(seeds[0]);
    for (uint32_t i = 0; i + 1 < n; ++i) {
      // Between 4 and 2000 pieces per run, at a spacing of 1/400 of the total.
      const uint32_t m = static_cast<uint32_t>(std::fmin(2000.0, std::fmax(4.0, std::ceil(runs[i] / h))));
      // A zero run adds no points between its two seeds.
      if (runs[i] > 0) {
        for (uint32_t j = 1; j < m; ++j) {
          QkVector3d dir;
          // Predicted at fraction j/m of the run, in the branch's sense.
          Station st = Predict(best, bestPositions[i] + sense * runs[i] * j / m, dir);
          st.a = A.Near(st.a, stations.back().a);
          st.b = B.Near(st.b, stations.back().b);
          QkVector2d a = st.a, b = st.b;
          // Polished in the plane through the predicted point across the polyline's direction.
          if (!qki::PolishPair(A, B, st.p, dir, a, b, size))
            { why = "a point of the branch cannot be solved onto both surfaces"; return 1001; }
          st.a = a;
          st.b = b;
          A.Point(st.a, st.p);
          stations.push_back(st);
        }
      }
      // The next seed, already solved above, with its parameters shifted next to the previous
      // station.
      Station next = seeds[i + 1];
      next.a = A.Near(next.a, stations.back().a);
      next.b = B.Near(next.b, stations.back().b);
      // The closing seed is replaced by the first station, so the curve closes exactly.
      if (closedSeeds && i + 2 == n) {
        next.p = stations.front().p;
        next.a = A.Near(stations.front().a, stations.back().a);
        next.b = B.Near(stations.front().b, stations.back().b);
      }
      // A point that coincides with the previous station, within 1e-12 of max(1, size), is
      // skipped.
      if (next.p.DistanceBetween(stations.back().p) > 1e-12 * std::fmax(1.0, size))
        stations.push_back(next);
    }
    if (stations.size() < 2) { why = "the seeds do not span a piece of the branch"; return 1001; }
    return 1000;
  };
  std::vector<Station> stations;
  const char* why = nullptr;
  // The trace is saved, so the messages of a failed walk can be dropped when chaining succeeds.
  const std::vector<QkosTraceEntry> earlier = qkos_GetTrace();
  rc = fromWalk(stations, why);
  if (rc == 1002) return rc;
  if (rc != 1000) {
    // OCCT cannot walk from a seed on the boundary of both domains (an edge of two faces bounded
    // to their loops): the seeds are chained, each span solved onto both surfaces from its chord.
    stations.clear();
    // When chaining fails too, the walk's reason is the one reported.
    if (!ChainSeeds(A, B, seeds, closedSeeds, size, stations)) return QKI_FAIL(1001, why);
    // Restores the trace to what it was before the walk.
    qkos_ClearTrace();
    for (const QkosTraceEntry& e : earlier) qkos_ErrorMessage(e.code, e.file.c_str(), e.line, e.text.empty() ? nullptr : e.text.c_str());
  }

  // Refinement: a point between two stations wherever the chord strays from the surfaces.
  auto fit = [&](std::vector<QkVector3d>& pts, std::vector<QkVector3d>& tan3,
                 std::vector<QkVector3d>& uvA, std::vector<QkVector3d>& tanA,
                 std::vector<QkVector3d>& uvB, std::vector<QkVector3d>& tanB,
                 std::vector<double>& params) -> bool {
    const size_t count = stations.size();
    pts.resize(count);
    tan3.resize(count);
    uvA.resize(count);
    tanA.resize(count);
    uvB.resize(count);
    tanB.resize(count);
    params.resize(count);
    for (size_t k = 0; k < count; ++k) {
      pts[k] = stations[k].p;
      uvA[k] = QkVector3d(stations[k].a.x, stations[k].a.y, 0);
      uvB[k] = QkVector3d(stations[k].b.x, stations[k].b.y, 0);
      // Curve parameters are the cumulative chord lengths between stations.
      params[k] = k == 0 ? 0.0 : params[k - 1] + pts[k].DistanceBetween(pts[k - 1]);
    }
    for (size_t k = 0; k < count; ++k) {
      // With closed seeds the last station repeats the first, so the first station's neighbours
      // are count - 2 and 1.
      const size_t lo = k == 0 ? (closedSeeds ? count - 2 : 0) : k - 1;
      const size_t hi = k + 1 == count ? (closedSeeds ? 1 : k) : k + 1;
      // Open ends take a one-sided chord.
      QkVector3d chord = k == 0 && !closedSeeds ? pts[1] - pts[0]
                         : k + 1 == count && !closedSeeds ? pts[k] - pts[k - 1]
                                                          : pts[hi] - pts[lo];
      bool tangential = false;
      QkVector3d t = qki::Direction(A, B, stations[k].a, stations[k].b, tangential);
      // Without a reliable direction the chord's direction is used instead.
      if (tangential || t.Length() == 0) {
        const double l = chord.Length();
        if (!(l > 0)) return false;
        t = chord / l;
      } else if (t.Dot(chord) < 0) {
        t = -t;
      }
      tan3[k] = t;
      // The parameter-space tangents: the least-squares solve of du * Su + dv * Sv = t.
      auto uvTangent = [&](const SurfaceView& S, const QkVector2d& uv, const std::vector<QkVector3d>& uvs) {
        QkVector3d p, su, sv;
        if (S.Eval(uv, p, su, sv)) {
          // The 2 x 2 normal equations of the least-squares problem.
          double m[4] = {su.Dot(su), su.Dot(sv), su.Dot(sv), sv.Dot(sv)};
          double r[2] = {su.Dot(t), sv.Dot(t)};
          const double det = m[0] * m[3] - m[1] * m[2];
          // The determinant test is relative to the diagonal, rejecting nearly parallel Su and Sv.
          if (std::fabs(det) > 1e-10 * m[0] * m[3] && qki::Solve(2, m, r)) return QkVector3d(r[0], r[1], 0);
        }
        // The fallback is a difference in the parameters. When hi < lo the neighbours straddle the
        // closing point, so the full length is added: at k = 0, dp = params[1] - params[count - 2]
        // + params[count - 1].
        const double dp = params[hi] - params[lo] + (hi < lo ? params[count - 1] : 0.0);
        QkVector3d d = uvs[hi] - uvs[lo];
        return dp > 0 ? d / dp : QkVector3d(0, 0, 0);
      };
      tanA[k] = uvTangent(A, stations[k].a, uvA);
      tanB[k] = uvTangent(B, stations[k].b, uvB);
    }
    return true;
  };
  std::vector<QkVector3d> pts, tan3, uvA, tanA, uvB, tanB;
  std::vector<double> params;
  double worst = 0;
  // At most 12 rounds of refinement.
  for (int round = 0; round < 12; ++round) {
    if (!fit(pts, tan3, uvA, tanA, uvB, tanB, params))
      return QKI_FAIL(1001, "two stations of the branch coincide");
    // The Hermite midpoint of each span against the surfaces.
    std::vector<Station> refined;
    refined.reserve(stations.size() * 2);
    bool inserted = false;
    worst = 0;
    for (size_t k = 0; k + 1 < stations.size(); ++k) {
      refined.push_back(stations[k]);
      const double hk = params[k + 1] - params[k];
      // The fit at a quarter, the middle and three quarters of the span against the surfaces.
      double dev = 0;
      QkVector3d mid, ma, mb;
      // 0.5 is evaluated last, so mid, ma and mb leave the loop holding the middle, which seeds
      // any inserted station.
      for (const double f : {0.25, 0.75, 0.5}) {
        mid = qki::HermiteAt(pts[k], tan3[k], pts[k + 1], tan3[k + 1], hk, f);
        ma = qki::HermiteAt(uvA[k], tanA[k], uvA[k + 1], tanA[k + 1], hk, f);
        mb = qki::HermiteAt(uvB[k], tanB[k], uvB[k + 1], tanB[k + 1], hk, f);
        QkVector3d pa, pb;
        const bool ok = A.Point(QkVector2d(ma.x, ma.y), pa) && B.Point(QkVector2d(mb.x, mb.y), pb);
        // A failed evaluation counts as an infinite deviation, which forces a split.
        dev = std::fmax(dev, ok ? std::fmax(mid.DistanceBetween(pa), mid.DistanceBetween(pb)) : 1e300);
      }
      worst = std::fmax(worst, dev);
      // A span is split when it deviates by more than 5% of the tolerance, up to a cap on the
      // number of stations.
      if (dev > 0.05 * tolerance && stations.size() + refined.size() < 60000) {
        Station st;
        st.a = QkVector2d(ma.x, ma.y);
        st.b = QkVector2d(mb.x, mb.y);
        QkVector3d chord = pts[k + 1] - pts[k];
        chord = chord / chord.Length();
        // The new station is polished in the plane through the Hermite middle across the span's
        // chord. If polishing fails, the span stays unsplit.
        if (qki::PolishPair(A, B, mid, chord, st.a, st.b, size) && A.Point(st.a, st.p)) {
          refined.push_back(st);
          inserted = true;
        }
      }
    }
    refined.push_back(stations.back());
    // With nothing inserted, the arrays from this fit still match the stations.
    if (!inserted) break;
    stations.swap(refined);
  }
  // The curves are built from the last fit's arrays, and their largest sampled deviation must be
  // within the tolerance.
  if (!(worst <= tolerance)) return QKI_FAIL(1001, "the traced curve cannot be fitted within the tolerance");

  QkBSplineCurve *c3 = nullptr, *ca = nullptr, *cb = nullptr;
  rc = qki::HermiteCurve(context, 3, pts, tan3, params, c3);
  // The parameter curves are fitted in two dimensions, from uv vectors whose z is 0.
  if (rc == 1000) rc = qki::HermiteCurve(context, 2, uvA, tanA, params, ca);
  if (rc == 1000) rc = qki::HermiteCurve(context, 2, uvB, tanB, params, cb);
  if (rc != 1000) {
    // All three curves are deleted, whichever of them was made.
    delete c3;
    delete ca;
    delete cb;
    qkos_ErrorMessage(rc, __FILE__, __LINE__, "the traced curves cannot be made");
    return rc;
  }
  curve = c3;
  uvCurve = ca;
  otherUVCurve = cb;
  // Type 2 when the normals lie within the angle at every seed, and 1 otherwise.
  type = allTangent ? 2 : 1;
  // The largest deviation sampled in the last fit.
  deviation = worst;
  return 1000;
}
