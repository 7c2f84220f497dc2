// The kernel stand-in's line hits on surfaces: OCCT finds them, each is then solved exactly on
// the surface (a tangent touch by its own condition), and they are answered in line order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "QkOcctIntersect.h"
#include "QkSearchSupport.h"
#include "QkSurfaceIntersectSupport.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// A candidate hit: surface parameters, the point on the surface, the line parameter t (the line
// point is point + direction * t), and whether it was settled as a tangent touch, which later
// decides which duplicate survives.
struct Hit {
  QkVector2d uv;
  QkVector3d p;
  double t;
  bool tangent;
};

// The hit fills the first end: uv in slots 0 and 1, the point in slots 2 to 4 and t in slot 6. A
// failed Add is detected by the size not growing by exactly one.
int32_t AddHit(QkSolutionArray& solutions, const Hit& h) {
  QkSolution s;
  s.m_kind = 1;
  s.m_ends[0][0] = h.uv.x;
  s.m_ends[0][1] = h.uv.y;
  s.m_ends[0][2] = h.p.x;
  s.m_ends[0][3] = h.p.y;
  s.m_ends[0][4] = h.p.z;
  s.m_ends[0][6] = h.t;
  const uint32_t before = solutions.GetSize();
  solutions.Add(s);
  if (solutions.GetSize() != before + 1) return QKG_FAIL(1002, "no memory for a solution");
  return 1000;
}

// An inclusive box test widened by slack on every side.
bool Inside(const QkExtent2d& d, const QkVector2d& uv, double slack) {
  return uv.x >= d.GetMin().x - slack && uv.x <= d.GetMax().x + slack &&
         uv.y >= d.GetMin().y - slack && uv.y <= d.GetMax().y + slack;
}

// Newton on S(u, v) = p + t * d. False when the system is singular (a tangent touch).
bool PolishCrossing(const qki::SurfaceView& S, const QkVector3d& p, const QkVector3d& d, Hit& h,
                    double size) {
  // Newton on the three unknowns (u, v, t). The Jacobian columns are Su, Sv and -d, and the
  // residual is S(uv) - (p + d * t).
  QkVector2d uv = h.uv;
  double t = h.t;
  for (int it = 0; it < 30; ++it) {
    QkVector3d q, su, sv;
    if (!S.Eval(uv, q, su, sv)) return false;
    const QkVector3d r = q - (p + d * t);
    double m[9] = {su.x, sv.x, -d.x, su.y, sv.y, -d.y, su.z, sv.z, -d.z};
    double b[3] = {-r.x, -r.y, -r.z};
    QkVector3d n = su * sv;
    // When the line lies within about 1e-4 of the tangent plane (|n·d| small against |n||d|), the
    // crossing is refused so the caller treats it as a touch.
    if (n.Length() > 0 && std::fabs(n.Dot(d)) < 1e-4 * n.Length() * d.Length()) return false;
    if (!qki::Solve(3, m, b)) return false;
    uv = uv + QkVector2d(b[0], b[1]);
    t += b[2];
    // Convergence is tested on the residual from before this step's update, so that last update is
    // still kept.
    if (r.Length() < 1e-14 * std::fmax(1.0, size)) break;
  }
  h.uv = uv;
  h.t = t;
  return S.Point(uv, h.p);
}

// A tangent touch: the point where the normal is perpendicular to the line and the point lies in
// the plane of the line and the normal (both conditions vanish simply there), by Newton with a difference Jacobian.
bool PolishTouch(const qki::SurfaceView& S, const QkVector3d& p, const QkVector3d& d, Hit& h,
                 double size) {
  // Both residuals vanish at a touch. n·u is zero where the line is tangent to the surface, and (q
  // - p)·(u * n) is zero where q lies in the plane of the line and the normal.
  const QkVector3d u = d / d.Length();
  auto residual = [&](const QkVector2d& uv, double out[2]) {
    QkVector3d q, n;
    if (!S.Point(uv, q) || !S.Normal(uv, n)) return false;
    out[0] = n.Dot(u);
    out[1] = (q - p).Dot(u * n);
    return true;
  };
  QkVector2d uv = h.uv;
  const QkExtent2d nd = S.natural;
  // Difference steps are 1e-7 of each natural extent, with a floor of 1e-3 on the extent. For
  // example, a width of 2π gives a step of about 6.3e-7.
  const double hu = 1e-7 * std::fmax(1e-3, nd.GetSize().x), hv = 1e-7 * std::fmax(1e-3, nd.GetSize().y);
  for (int it = 0; it < 40; ++it) {
    double r[2], ru[2], rv[2];
    if (!residual(uv, r) || !residual(uv + QkVector2d(hu, 0), ru) ||
        !residual(uv + QkVector2d(0, hv), rv))
      return false;
    double m[4] = {(ru[0] - r[0]) / hu, (rv[0] - r[0]) / hv, (ru[1] - r[1]) / hu,
                   (rv[1] - r[1]) / hv};
    double b[2] = {-r[0], -r[1]};
    if (!qki::Solve(2, m, b)) return false;
    uv = uv + QkVector2d(b[0], b[1]);
    // Stops once both steps fall below 1e-15 of the natural size. On a zero-sized extent it never
    // breaks and runs all 40 iterations.
    if (std::fabs(b[0]) < 1e-15 * nd.GetSize().x && std::fabs(b[1]) < 1e-15 * nd.GetSize().y) break;
  }
  QkVector3d q;
  if (!S.Point(uv, q)) return false;
  // t comes from projecting q onto the line. A touch whose point stays farther than 1e-7 * max(1,
  // size) from the line is rejected as a near miss.
  const double t = (q - p).Dot(u) / d.Length();
  if ((p + d * t).DistanceBetween(q) > 1e-7 * std::fmax(1.0, size)) return false;
  h.uv = uv;
  h.t = t;
  h.p = q;
  return true;
}

// Zero or negative tolerance passes here. The caller then derives its own default from the surface
// size.
int32_t CheckLine(const QkVector3d& point, const QkVector3d& direction, double tolerance) {
  if (!qkg::Finite(point) || !qkg::Finite(direction) || !std::isfinite(tolerance))
    return QKG_FAIL(1001, "line or tolerance not finite");
  if (!(direction.Length() > 0)) return QKG_FAIL(1001, "the line has no direction");
  return 1000;
}

}  // namespace

int32_t QkSurface::GlobalLineIntersect(const QkExtent2d& domain, const QkVector3d& point,
                                       const QkVector3d& direction, const QkExtent1d* range,
                                       int32_t flag, double tolerance,
                                       QkSolutionArray& solutions) const {
  (void)flag;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  int32_t rc = CheckLine(point, direction, tolerance);
  if (rc == 1000) rc = QKS_CHECK_SURFACE(*this);
  if (rc != 1000) return rc;
  QkExtent2d box;
  if ((rc = qks::ClipDomain(*this, domain, box, __FILE__, __LINE__)) != 1000) return rc;
  const double size = qks::SurfaceSize(*this, box);
  // The default scales with the surface. For example, size 1000 gives 1e-6.
  const double tol = tolerance > 0 ? tolerance : 1e-9 * std::fmax(1.0, size);
  std::vector<qkgeo::LineHit> found;
  if ((rc = qkgeo::LineHits(*this, box, point, direction, tol, size, found)) != 1000) return rc;
  const qki::SurfaceView S(*this, box);
  std::vector<Hit> hits;
  for (const qkgeo::LineHit& f : found) {
    // Each candidate tries the crossing solve first and the touch solve second. A hit whose touch
    // solve also fails keeps the values found by OCCT but is still marked tangent.
    Hit h{f.uv, QkVector3d(), f.t, false};
    if (!S.Point(h.uv, h.p)) continue;
    Hit polished = h;
    if (PolishCrossing(S, point, direction, polished, size)) {
      h = polished;
    } else {
      polished = h;
      if (PolishTouch(S, point, direction, polished, size)) h = polished;
      h.tangent = true;
    }
    // Parameters are wrapped into the natural domain before the box test, then clamped onto the
    // box within a slack of 1e-9 of its larger side.
    h.uv = S.Wrap(h.uv);
    const double slack = 1e-9 * std::fmax(box.GetSize().x, box.GetSize().y);
    if (!Inside(box, h.uv, slack)) continue;
    h.uv = QkVector2d(std::fmin(box.GetMax().x, std::fmax(box.GetMin().x, h.uv.x)),
                      std::fmin(box.GetMax().y, std::fmax(box.GetMin().y, h.uv.y)));
    // The line range is tested with a fixed 1e-12 slack on t.
    if (range && (h.t < range->GetMin() - 1e-12 || h.t > range->GetMax() + 1e-12)) continue;
    // Final acceptance requires the surface point to lie within max(tol, 1e-7 * size) of the line.
    if ((point + direction * h.t).DistanceBetween(h.p) > std::fmax(tol, 1e-7 * size)) continue;
    hits.push_back(h);
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
  // One hit per point: OCCT may answer a touch, or a point on a seam, more than once.
  const double same = std::fmax(tol, 1e-7 * std::fmax(1.0, size));
  // Touches merge within the wider radius of 1e-4 * size. For example, with size 10 the radius is
  // same = max(tol, 1e-6), widened to 1e-3 for touches.
  const double sameTouch = std::fmax(same, 1e-4 * std::fmax(1.0, size));
  std::vector<Hit> kept;
  for (const Hit& h : hits) {
    if (!kept.empty()) {
      const Hit& last = kept.back();
      const double gap = last.p.DistanceBetween(h.p);
      // Each hit is compared only with the last kept one, in t order. A tangent hit replaces a
      // crossing it merges with, never the reverse.
      if (gap <= same || ((last.tangent || h.tangent) && gap <= sameTouch)) {
        if (h.tangent && !last.tangent) kept.back() = h;
        continue;
      }
    }
    kept.push_back(h);
  }
  for (const Hit& h : kept)
    if ((rc = AddHit(solutions, h)) != 1000) return rc;
  return 1000;
}

int32_t QkPlane::GlobalLineIntersect(const QkExtent2d& domain, const QkVector3d& point,
                                     const QkVector3d& direction, const QkExtent1d* range,
                                     int32_t flag, double tolerance,
                                     QkSolutionArray& solutions) const {
  (void)flag;
  int32_t rc = CheckLine(point, direction, tolerance);
  if (rc != 1000) return rc;
  const QkVector3d o = GetPosition().GetOrigin(), x = GetPosition().GetXAxis(),
                   y = GetPosition().GetYAxis();
  // The normal is the cross product of the axes, so dn measures how steeply the line meets the
  // plane.
  const QkVector3d n = x * y;
  const double dn = direction.Dot(n);
  // A line along the plane has no isolated hit.
  if (std::fabs(dn) <= 1e-12 * direction.Length() * n.Length()) return 1000;
  Hit h;
  h.t = (o - point).Dot(n) / dn;
  h.p = point + direction * h.t;
  const QkVector2d scale = GetUVScale();
  // Projection onto each axis divided by its squared length and the uv scale. This recovers u and
  // v for perpendicular axes when points map as o + x·u·scale.x + y·v·scale.y.
  h.uv = QkVector2d((h.p - o).Dot(x) / (x.LengthSquared() * scale.x),
                    (h.p - o).Dot(y) / (y.LengthSquared() * scale.y));
  // The plane is solved in closed form, without OCCT and without clipping the domain. A hit
  // outside the domain is silently dropped.
  if (!Inside(domain, h.uv, 1e-12 * std::fmax(1.0, domain.GetSize().GetMaxDimension()))) return 1000;
  // Unlike the general surface, the range is tested here with no slack on t.
  if (range && (h.t < range->GetMin() || h.t > range->GetMax())) return 1000;
  return AddHit(solutions, h);
}
