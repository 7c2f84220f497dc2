// Native searches of the topology edits: closest points, meetings of curves, inversion onto
// surfaces, UV polylines of loops.
#include "QkTopologySearch.h"

#include <algorithm>
#include <cmath>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

namespace qksearch {

namespace {

// Bounds the sample count per curve. The halving below stops at perSpan 2, so a curve with very
// many spans can still exceed it.
constexpr uint32_t kMaxSamples = 4000;

// Sample parameters of the curve over [a, b]: `perSpan` per knot span inside it (at least 8
// spans' worth over a curve without inner knots), the ends included.
std::vector<double> Samples(const QkCurve& curve, double a, double b, uint32_t perSpan) {
  // cuts runs from a to b, with every knot strictly inside in between. A knot listed twice adds an
  // empty span whose samples all repeat it.
  std::vector<double> cuts{a};
  QkTA<double> knots;
  if (curve.GetKnots(knots, nullptr) == 1000)
    for (uint32_t i = 0; i < knots.GetSize(); ++i)
      if (knots[i] > a && knots[i] < b) cuts.push_back(knots[i]);
  cuts.push_back(b);
  // A curve without inner knots gets four times as many samples: 16 per span becomes 64, plus the
  // end.
  if (cuts.size() == 2) perSpan *= 4;  // no inner knots: one span only
  while ((cuts.size() - 1) * perSpan > kMaxSamples && perSpan > 2) perSpan /= 2;
  std::vector<double> out;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    for (uint32_t k = 0; k < perSpan; ++k)
      out.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * k / perSpan);
  out.push_back(b);
  return out;
}

bool Point(const QkCurve& c, double t, QkVector3d& p) { return c.EvaluatePoint(t, p) == 1000; }

bool PointAndTangent(const QkCurve& c, double t, double a, double b, QkVector3d& p,
                     QkVector3d& d) {
  QkVector3d v[2];
  // The third argument is 2 below the middle of [a, b] and 1 from the middle up. The point and the
  // derivative must both be finite.
  if (c.Evaluate(t, 1, t < 0.5 * (a + b) ? 2 : 1, v) != 1000) return false;
  p = v[0];
  d = v[1];
  return qkg::Finite(p) && qkg::Finite(d);
}

// Newton steps towards the closest point, kept inside [lo, hi].
bool Refine(const QkCurve& c, double a, double b, double lo, double hi, const QkVector3d& target,
            double& t, double& distance) {
  QkVector3d p, d;
  for (int i = 0; i < 40; ++i) {
    if (!PointAndTangent(c, t, a, b, p, d)) return false;
    const double dd = d.LengthSquared();
    // The negated test stops on a zero or NaN derivative length.
    if (!(dd > 0)) break;
    // The step moves t to the foot of the target on the tangent line. For example, p = (0, 0, 0),
    // d = (1, 0, 0) and target = (0.3, 1, 0) move t by +0.3.
    double next = t - (p - target).Dot(d) / dd;
    // Clamped to [lo, hi], the bracket of samples around the start.
    next = std::min(std::max(next, lo), hi);
    if (std::fabs(next - t) <= 1e-15 * (1 + std::fabs(t))) {
      t = next;
      break;
    }
    t = next;
  }
  // The distance is measured at the final t, not at the last iterate's point.
  if (!Point(c, t, p)) return false;
  distance = (p - target).Length();
  return true;
}

}  // namespace

int32_t ClosestParameter(const QkCurve& curve, const QkExtent1d& interval, const QkVector3d& point,
                         double& t, double& distance) {
  const double a = interval.GetMin(), b = interval.GetMax();
  // A coarse scan at 16 samples per knot span. Any sample that does not evaluate fails the whole
  // search.
  const std::vector<double> s = Samples(curve, a, b, 16);
  size_t best = 0;
  double bestD = INFINITY;
  for (size_t i = 0; i < s.size(); ++i) {
    QkVector3d p;
    if (!Point(curve, s[i], p)) return QKG_FAIL(1001, "a curve does not evaluate");
    const double d = (p - point).Length();
    // A strict comparison: among equal distances, the first sample wins.
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  t = s[best];
  // The neighbouring samples bound the Newton steps. At an end sample the bracket is closed on
  // that side.
  const double lo = s[best > 0 ? best - 1 : 0], hi = s[std::min(best + 1, s.size() - 1)];
  double d = bestD;
  if (!Refine(curve, a, b, lo, hi, point, t, d)) return QKG_FAIL(1001, "a curve does not evaluate");
  distance = d;
  return 1000;
}

int32_t ParametersNear(const QkCurve& curve, const QkExtent1d& interval, const QkVector3d& point,
                       double tolerance, std::vector<double>& ts) {
  ts.clear();
  const double a = interval.GetMin(), b = interval.GetMax();
  const std::vector<double> s = Samples(curve, a, b, 16);
  std::vector<double> d(s.size());
  std::vector<QkVector3d> p(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (!Point(curve, s[i], p[i])) return QKG_FAIL(1001, "a curve does not evaluate");
    d[i] = (p[i] - point).Length();
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // Local minima of the sampled distance. With <= every sample of a flat stretch passes, and the
    // check at the end drops repeats that refine to the same t.
    const bool leftOk = i == 0 || d[i] <= d[i - 1];
    const bool rightOk = i + 1 == s.size() || d[i] <= d[i + 1];
    if (!leftOk || !rightOk) continue;
    // Only approaches that may come within the tolerance: nearer than the chord around them.
    double chord = 0;
    if (i > 0) chord = std::max(chord, (p[i] - p[i - 1]).Length());
    if (i + 1 < s.size()) chord = std::max(chord, (p[i + 1] - p[i]).Length());
    // For example, with tolerance 0.01 and a longest neighbouring chord of 0.5, a sample at 0.4 is
    // refined and one at 0.6 is skipped.
    if (d[i] > tolerance + chord) continue;
    double t = s[i], dist = d[i];
    if (!Refine(curve, a, b, s[i > 0 ? i - 1 : 0], s[std::min(i + 1, s.size() - 1)], point, t, dist))
      return QKG_FAIL(1001, "a curve does not evaluate");
    if (dist > tolerance) continue;
    // A parameter within 1e-9 of the interval's length from the last one kept counts as the same
    // approach.
    if (!ts.empty() && std::fabs(ts.back() - t) <= 1e-9 * (b - a)) continue;
    ts.push_back(t);
  }
  return 1000;
}

int32_t Meetings(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b, const QkExtent1d& ib,
                 double tolerance, std::vector<std::pair<double, double>>& out) {
  out.clear();
  const double a0 = ia.GetMin(), a1 = ia.GetMax(), b0 = ib.GetMin(), b1 = ib.GetMax();
  // Samples of the first curve at 12 per knot span. Each gets its closest point on the second,
  // which gives the gap d and a start u in tb.
  const std::vector<double> s = Samples(a, a0, a1, 12);
  std::vector<double> d(s.size()), tb(s.size());
  std::vector<QkVector3d> p(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (!Point(a, s[i], p[i])) return QKG_FAIL(1001, "a curve does not evaluate");
    const int32_t rc = ClosestParameter(b, ib, p[i], tb[i], d[i]);
    if (rc != 1000) return rc;
  }
  // Runs of the curve along the other: three samples in a row within the tolerance.
  std::vector<bool> inRun(s.size(), false);
  // Every sample in any three consecutive samples within the tolerance is marked. Marked samples
  // are never taken as meetings. For example, with tol 0.01 and d = 0.5, 0.001, 0.001, 0.001, 0.4,
  // samples 1 to 3 are marked.
  for (size_t i = 0; i + 2 < s.size(); ++i)
    if (d[i] <= tolerance && d[i + 1] <= tolerance && d[i + 2] <= tolerance)
      inRun[i] = inRun[i + 1] = inRun[i + 2] = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (inRun[i]) continue;
    const bool leftOk = i == 0 || d[i] <= d[i - 1];
    const bool rightOk = i + 1 == s.size() || d[i] <= d[i + 1];
    if (!leftOk || !rightOk) continue;
    double chord = 0;
    if (i > 0) chord = std::max(chord, (p[i] - p[i - 1]).Length());
    if (i + 1 < s.size()) chord = std::max(chord, (p[i + 1] - p[i]).Length());
    if (d[i] > tolerance + chord) continue;
    // Gauss-Newton on A(t) - B(u) = 0.
    double t = s[i], u = tb[i];
    double dist = d[i];
    for (int it = 0; it < 40; ++it) {
      QkVector3d pa, da, pb, db;
      if (!PointAndTangent(a, t, a0, a1, pa, da) || !PointAndTangent(b, u, b0, b1, pb, db))
        return QKG_FAIL(1001, "a curve does not evaluate");
      const QkVector3d r = pa - pb;
      dist = r.Length();
      // Normal equations of the least-squares step on r = A(t) - B(u), with Jacobian columns da
      // and -db. The off-diagonal term is -da·db, and the gradient is (da·r, -db·r).
      const double m11 = da.Dot(da), m12 = -da.Dot(db), m22 = db.Dot(db);
      const double g1 = da.Dot(r), g2 = -db.Dot(r);
      const double det = m11 * m22 - m12 * m12;
      // Nearly parallel tangents make the system singular and end the iteration; the negated test
      // also catches NaN.
      if (!(std::fabs(det) > 1e-300)) break;
      // Cramer's rule for the 2×2 system.
      const double dt = -(m22 * g1 - m12 * g2) / det, du = -(m11 * g2 - m12 * g1) / det;
      // Each parameter is kept inside its own curve's interval.
      const double nt = std::min(std::max(t + dt, a0), a1), nu = std::min(std::max(u + du, b0), b1);
      const bool still = std::fabs(nt - t) <= 1e-15 * (1 + std::fabs(t)) &&
                         std::fabs(nu - u) <= 1e-15 * (1 + std::fabs(u));
      t = nt;
      u = nu;
      if (still) break;
    }
    QkVector3d pa, pb;
    if (!Point(a, t, pa) || !Point(b, u, pb)) return QKG_FAIL(1001, "a curve does not evaluate");
    // The gap is remeasured at the final parameters before the tolerance test.
    dist = (pa - pb).Length();
    if (dist > tolerance) continue;
    // Meetings are deduplicated by the first curve's parameter, against the last one kept.
    if (!out.empty() && std::fabs(out.back().first - t) <= 1e-9 * (a1 - a0)) continue;
    out.push_back({t, u});
  }
  return 1000;
}

bool Invert(const QkSurface& surface, const QkExtent2d& domain, const QkVector3d& point,
            double tolerance, QkVector2d& uv) {
  // Rejects an empty or non-finite domain, and one whose u minimum has magnitude 1e19 or more.
  // Only u is checked for that bound.
  if (!(domain.GetMin().x <= domain.GetMax().x) || !qkg::Finite(domain.GetMin()) ||
      !qkg::Finite(domain.GetMax()) || std::fabs(domain.GetMin().x) >= 1e19)
    return false;
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  // A 25 × 25 grid, edges included. Points that do not evaluate are skipped; if none evaluates,
  // the start stays at the domain's minimum corner.
  constexpr int kGrid = 24;
  double best = INFINITY;
  QkVector2d at = lo;
  for (int i = 0; i <= kGrid; ++i)
    for (int j = 0; j <= kGrid; ++j) {
      const QkVector2d q(lo.x + (hi.x - lo.x) * i / kGrid, lo.y + (hi.y - lo.y) * j / kGrid);
      QkVector3d p;
      if (surface.EvaluatePoint(q, p) != 1000) continue;
      const double d = (p - point).Length();
      if (d < best) {
        best = d;
        at = q;
      }
    }
  for (int it = 0; it < 40; ++it) {
    QkVector3d v[4];
    if (surface.Evaluate(at, 1, 1, 1, 1, 1, v) != 1000) return false;
    // v[2] is taken as the u-derivative and v[1] as the v-derivative.
    const QkVector3d r = v[0] - point, su = v[2], sv = v[1];
    // Gram matrix of su and sv and the gradient of |S - point|²/2, solved by Cramer's rule below.
    const double m11 = su.Dot(su), m12 = su.Dot(sv), m22 = sv.Dot(sv);
    const double g1 = su.Dot(r), g2 = sv.Dot(r);
    const double det = m11 * m22 - m12 * m12;
    if (!(std::fabs(det) > 1e-300)) break;
    const double du = -(m22 * g1 - m12 * g2) / det, dv = -(m11 * g2 - m12 * g1) / det;
    QkVector2d next(std::min(std::max(at.x + du, lo.x), hi.x),
                    std::min(std::max(at.y + dv, lo.y), hi.y));
    const bool still = (next - at).Length() <= 1e-15 * (1 + at.Length());
    at = next;
    if (still) break;
  }
  QkVector3d p;
  // uv is written only on success.
  if (surface.EvaluatePoint(at, p) != 1000 || (p - point).Length() > tolerance) return false;
  uv = at;
  return true;
}

int32_t FaceUVLoops(const QkFace& face, uint32_t perSpan, std::vector<UVLoop>& loops) {
  loops.clear();
  const QkSurface* surface = face.GetSurface();
  if (!surface) return QKG_FAIL(1001, "a face without a surface");
  // Only when IsKindOf(15011) holds is the surface treated as a QkPlane, so that edges without UV
  // curves can be projected onto it.
  const QkPlane* plane =
      surface->IsKindOf(15011) ? static_cast<const QkPlane*>(surface) : nullptr;
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  // Closedness is asked only of a non-empty domain.
  const bool bounded = domain.GetMin().x <= domain.GetMax().x;
  const bool closedU = bounded && surface->IsClosed(domain, QK_U_PARAM, nullptr);
  const bool closedV = bounded && surface->IsClosed(domain, QK_V_PARAM, nullptr);
  QkExtent3d box;
  for (QkVertex* v : QkBrepEditor::VerticesOf(&face)) box.AddPoint3d(v->GetPoint());
  // size is the diagonal of the box of the face's vertices, or 1 for a face without vertices. It
  // scales the collapsed-side test.
  const double size = box.GetMin().x <= box.GetMax().x ? box.GetSize().Length() : 1.0;
  const QkFaceuse* up = face.GetUpwardFaceuse();
  // A face without an upward face use yields no loops and still succeeds.
  if (!up) return 1000;
  // The loop uses form a ring: the walk starts at the list head and stops on returning to it. A
  // vertex loop use yields a loop with no points.
  for (QkTopology* l = up->GetList(); l;) {
    const QkLoopuse* lu = static_cast<const QkLoopuse*>(l);
    UVLoop loop;
    std::vector<std::pair<size_t, size_t>> pieces;  // first and last point of each use
    std::vector<const QkVertex*> ends;               // the vertex each use ends at
    if (!lu->IsVertexLoopuse()) {
      for (QkEdgeuse* e : QkBrepEditor::Chain(lu)) {
        const QkEdge* edge = e->GetEdge();
        // An edge use without an edge adds no piece.
        if (!edge) continue;
        const bool reversed = e->GetOrientation() == QK_OR_OPPOSITE;
        const size_t first = loop.points.size();
        // A UV trim curve is preferred. Its samples are reversed for an opposite use, so the
        // points run the way the use does.
        if (const QkBSplineCurve* uv = e->GetUVTrimCurve()) {
          const QkExtent1d i = uv->GetNaturalInterval();
          std::vector<double> s = Samples(*uv, i.GetMin(), i.GetMax(), perSpan);
          if (reversed) std::reverse(s.begin(), s.end());
          for (double t : s) {
            QkVector3d p;
            if (!Point(*uv, t, p)) return QKG_FAIL(1001, "a UV curve does not evaluate");
            loop.points.push_back(QkVector2d(p.x, p.y));
          }
        } else if (plane && edge->GetCurve()) {
          const QkExtent1d i = edge->GetInterval();
          std::vector<double> s = Samples(*edge->GetCurve(), i.GetMin(), i.GetMax(), perSpan);
          if (reversed) std::reverse(s.begin(), s.end());
          for (double t : s) {
            QkVector3d p;
            QkVector2d q;
            if (!Point(*edge->GetCurve(), t, p) || plane->ProjectPointToUVDomain(p, q) != 1000)
              return QKG_FAIL(1001, "an edge curve does not evaluate");
            loop.points.push_back(q);
          }
        } else {
          return QKG_FAIL(1001, "an edge use without a UV curve on a surface other than a plane");
        }
        pieces.push_back({first, loop.points.size() - 1});
        // Each piece records its first and last point index and the vertex its use ends at; the
        // joint test below reads these.
        ends.push_back(QkBrepEditor::EndOf(e));
      }
    }
    // Joints: met, along a collapsed side, or a period apart (the loop wraps).
    QkExtent2d uvBox;
    for (const QkVector2d& q : loop.points) uvBox.AddPoint2d(q);
    // The gap tests use a scale equal to the larger side of the loop's UV box, plus the domain's
    // larger side when the domain is bounded.
    const double uvSize = loop.points.empty()
                              ? 1.0
                              : std::max(uvBox.GetSize().x, uvBox.GetSize().y) +
                                    (bounded ? std::max(domain.GetSize().x, domain.GetSize().y) : 0);
    for (size_t k = 0; k < pieces.size(); ++k) {
      const QkVector2d q = loop.points[pieces[k].second];
      // The joint is from the end of piece k to the start of the next piece; the last piece wraps
      // round to the first.
      const QkVector2d p = loop.points[pieces[(k + 1) % pieces.size()].first];
      const QkVector2d gap = p - q;
      if (gap.Length() <= 1e-7 * uvSize) continue;
      QkVector3d a, b, c;
      // A collapsed side: both ends and their UV midpoint evaluate to within 1e-6·size of one 3D
      // point.
      if (surface->EvaluatePoint(q, a) == 1000 && surface->EvaluatePoint(p, b) == 1000 &&
          surface->EvaluatePoint((p + q) * 0.5, c) == 1000 && (a - b).Length() <= 1e-6 * size &&
          (a - c).Length() <= 1e-6 * size)
        continue;  // along a collapsed side: the polygon closes it straight
      const QkVector2d width = bounded ? domain.GetSize() : QkVector2d(0, 0);
      // Tolerant edges: their curves end as far apart as the vertex they share allows, short of
      // a period's jump. The polygon closes that gap straight as well.
      const bool closed[2] = {closedU, closedV};
      if (QkBrepEditor::TolerantJoint(*surface, ends[k], q, p, closed, domain)) continue;
      // A period jump: in a closed direction, the gap's component there is within 1e-6 of the
      // domain's width and the other component is small. For example, width.x = 2π and a gap of
      // (-2π, 0) set periodU.
      const bool periodU = closedU && std::fabs(std::fabs(gap.x) - width.x) <= 1e-6 * width.x &&
                           std::fabs(gap.y) <= 1e-6 * (width.y + uvSize);
      const bool periodV = closedV && std::fabs(std::fabs(gap.y) - width.y) <= 1e-6 * width.y &&
                           std::fabs(gap.x) <= 1e-6 * (width.x + uvSize);
      if (periodU || periodV) {
        loop.wraps = true;
        continue;
      }
      // Any other gap fails the whole call.
      return QKG_FAIL(1001, "the UV curves of a loop do not join");
    }
    loops.push_back(loop);
    l = l->GetNext();
    if (l == up->GetList()) break;
  }
  return 1000;
}

double TwiceArea(const std::vector<QkVector2d>& polygon) {
  // Shoelace sum over the edges, the last closing back to the first. For example, the square
  // (0,0), (1,0), (1,1), (0,1) gives 2; an empty polygon gives 0.
  double sum = 0;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const QkVector2d& a = polygon[i];
    const QkVector2d& b = polygon[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

int Winding(const std::vector<UVLoop>& loops, const QkVector2d& point) {
  int winding = 0;
  // Sums over all loops, so a hole running opposite to its outer loop cancels the outer loop
  // inside it. For example, a counter-clockwise unit square about (0.5, 0.5) gives +1 from its
  // right edge and 0 from the others.
  for (const UVLoop& loop : loops) {
    const size_t n = loop.points.size();
    for (size_t i = 0; i < n; ++i) {
      const QkVector2d& a = loop.points[i];
      const QkVector2d& b = loop.points[(i + 1) % n];
      const double cross = (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y);
      // An edge crossing upward past the point's height with the point to its left adds 1; one
      // crossing downward with the point to its right subtracts 1. A point exactly on an edge has
      // cross 0 and is not counted.
      if (a.y <= point.y) {
        if (b.y > point.y && cross > 0) ++winding;
      } else if (b.y <= point.y && cross < 0) {
        --winding;
      }
    }
  }
  return winding;
}

}  // namespace qksearch
