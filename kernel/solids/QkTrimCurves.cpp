// UV trim curves of faces: the projection of an edge onto a face's surface, a face's trim curves
// made from its edges (shifted by whole periods so that each loop is continuous in (u, v)), and
// an edge's geometry measured against its vertices, its faces and its uses' UV curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkSearchSupport.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

using E = QkBrepEditor;

namespace {

constexpr int kMeasures = 17;  // points at which a UV curve is held against its edge
// An edge's tolerance must hold between those points as well: an edge that lies off a surface
// strays from its UV curve's image smoothly along it, its largest distance often between two
// of them. It is raised to what a finer measure finds, and a hundredth above.
constexpr int kToleranceMeasures = 4 * (kMeasures - 1) + 1;
constexpr double kToleranceMargin = 1.01;
// How far (in the domain's widths) a UV curve's poles may lie beyond the domain for the curve to
// count as inside it: whole periods from a seam's curve to its copy round to no more.
constexpr double kCopySlack = 1e-7;

// The context the B-rep of an edge makes its objects in.
const QkContext* ContextOf(const QkEdge& edge) {
  const QkBrep* brep = edge.GetBrep();
  return brep ? brep->GetContext() : edge.GetContext();
}

// The largest distance of the UV curve's image on the surface from the edge curve, at `count`
// points of the edge's interval (the UV curve runs with the edge). Infinite when a point cannot
// be evaluated.
double Deviation(const QkSurface& surface, const QkCurve& curve, const QkExtent1d& interval,
                 const QkBSplineCurve& uv, int count = kMeasures) {
  double far = 0.0;
  const QkExtent1d uvRange = uv.GetNaturalInterval();
  for (int i = 0; i < count; ++i) {
    const double s = static_cast<double>(i) / (count - 1);
    const double t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * s;
    const double tu = uvRange.GetMin() + (uvRange.GetMax() - uvRange.GetMin()) * s;
    QkVector3d p, q, on;
    if (curve.EvaluatePoint(t, p) != 1000 || uv.EvaluatePoint(tu, q) != 1000 ||
        surface.EvaluatePoint(QkVector2d(q.x, q.y), on) != 1000 || !qkg::Finite(on))
      return HUGE_VAL;
    far = std::fmax(far, on.DistanceBetween(p));
  }
  return far;
}

// The size of a face: the diagonal of the box of its edges' points (the surface's over its
// natural domain for a face without edges).
double FaceSize(const QkFace& face) {
  QkExtent3d box;
  for (QkEdge* edge : E::EdgesOf(&face)) {
    const QkCurve* c = edge->GetCurve();
    if (!c) continue;
    const QkExtent1d iv = edge->GetInterval();
    for (int i = 0; i <= 8; ++i) {
      QkVector3d p;
      if (c->EvaluatePoint(iv.GetMin() + (iv.GetMax() - iv.GetMin()) * i / 8.0, p) == 1000 &&
          qkg::Finite(p))
        box.AddPoint3d(p);
    }
  }
  if (box.GetMin().x > box.GetMax().x) {
    const QkSurface* s = face.GetSurface();
    return s ? qks::SurfaceSize(*s, s->GetNaturalUVDomain()) : 1.0;
  }
  return std::fmax(box.GetSize().Length(), 1e-300);
}

// Start and end of a UV curve in the direction the use runs.
bool UseEnds(const QkBSplineCurve& uv, QkOrTy orientation, QkVector2d& start, QkVector2d& end) {
  const QkExtent1d r = uv.GetNaturalInterval();
  QkVector3d a, b;
  if (uv.EvaluatePoint(r.GetMin(), a) != 1000 || uv.EvaluatePoint(r.GetMax(), b) != 1000)
    return false;
  start = QkVector2d(a.x, a.y);
  end = QkVector2d(b.x, b.y);
  if (orientation == QK_OR_OPPOSITE) std::swap(start, end);
  return true;
}

// The box of a UV curve's poles (the curve lies in their hull).
QkExtent2d PoleBox(const QkBSplineCurve& uv) {
  QkExtent2d box;
  const curve* r = uv.GetGwNurbPointer();
  if (!r) return box;
  for (int32_t i = 0; i <= r->n; ++i) box.AddPoint2d(QkVector2d(r->P[i].x, r->P[i].y));
  return box;
}

void ShiftPoles(QkBSplineCurve& uv, const QkVector2d& shift, const QkExtent2d& domain) {
  curve* r = uv.GetGwNurbPointer();
  if (!r) return;
  // A curve along an iso line (every pole at one value, to within 1e-9 of the domain's width)
  // is made exactly straight: the fit's noise would otherwise cross the line.
  for (int c = 0; c < 2 && r->n >= 0; ++c) {
    const double width = c == 0 ? domain.GetSize().x : domain.GetSize().y;
    const double scale = (width > 0 && width < 1e19) ? width : 1.0;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int32_t i = 0; i <= r->n; ++i) {
      const double x = c == 0 ? r->P[i].x : r->P[i].y;
      low = std::fmin(low, x);
      high = std::fmax(high, x);
    }
    if (high - low > 1e-9 * scale) continue;
    const double value = 0.5 * (low + high);
    for (int32_t i = 0; i <= r->n; ++i) (c == 0 ? r->P[i].x : r->P[i].y) = value;
  }
  // Clamped only where the domain is a finite interval (a plane's is unbounded), and only the
  // poles that the shift's rounding (or the slack a copy is chosen with) leaves beside it: a pole
  // the drop left farther out holds the curve inside close along the domain's edge.
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  auto bounded = [](double low, double high) {
    return low <= high && std::isfinite(low) && std::isfinite(high) && high - low < 1e19;
  };
  const bool clampU = bounded(lo.x, hi.x);
  const bool clampV = bounded(lo.y, hi.y);
  const QkVector2d slack = domain.GetSize() * kCopySlack;
  auto clamp = [](double& x, double low, double high, double beside) {
    if (x >= low - beside && x <= high + beside) x = std::clamp(x, low, high);
  };
  for (int32_t i = 0; i <= r->n; ++i) {
    r->P[i].x += shift.x;
    r->P[i].y += shift.y;
    if (clampU) clamp(r->P[i].x, lo.x, hi.x, slack.x);
    if (clampV) clamp(r->P[i].y, lo.y, hi.y, slack.y);
  }
}

// The copies a loop's uses take (each a whole number of periods from its use's curve, as
// `copies` lists them) for the loop's joins in (u, v) to cost least in all, a join costing
// `joinCost` from a use's end to the next use's start. Each copy of the anchor starts a cycle in
// turn, whose cheapest way round the loop is found use by use (the cheapest way to each copy of a
// use is the cheapest way to a copy of the use before plus their join) and closed from a copy of
// the last use back to that copy of the anchor. Ties go to the first: reaching a copy, the first
// copy of the use before that reaches it cheapest; closing, a later copy of the last use only
// where it costs less by more than 1e-12 of `unit` (the domain's diagonal); a later cycle only
// where it costs less by more than that, or no more than that more and its curves lie less far
// beyond the domain (`beyond`, per copy). So of cycles that join equally well (a loop every use
// of which has two copies, such as a sliver beside a seam), the one whose curves lie least
// beyond the domain is taken, then the first.
template <typename JoinCost>
class CycleSearch {
 public:
  CycleSearch(const std::vector<std::vector<QkVector2d>>& copies,
              const std::vector<std::vector<double>>& beyond,
              const std::vector<QkVector2d>& starts, const std::vector<QkVector2d>& ends,
              size_t anchor, double unit, const JoinCost& joinCost)
      : m_copies(copies), m_beyond(beyond), m_starts(starts), m_ends(ends), m_anchor(anchor),
        m_n(copies.size()), m_unit(unit), m_joinCost(joinCost), m_cost(m_n), m_from(m_n),
        m_cycle(m_n) {}

  // The best cycle's copies into `chosen`, which keeps what it holds where no cycle closes.
  void Choose(std::vector<QkVector2d>& chosen) {
    double bestTotal = HUGE_VAL, bestBeyond = HUGE_VAL;
    for (size_t a = 0; a < m_copies[m_anchor].size(); ++a) {
      double out = 0.0;
      const double best = CheapestFrom(a, out);
      if (!std::isfinite(best)) continue;
      if (best < bestTotal - 1e-12 * m_unit ||
          (best <= bestTotal + 1e-12 * m_unit && out < bestBeyond)) {
        bestTotal = std::fmin(best, bestTotal);
        bestBeyond = out;
        chosen = m_cycle;
      }
    }
  }

 private:
  // The cheapest cycle from copy `a` of the anchor round the loop and back to it, its copies in
  // m_cycle and how far its curves lie beyond the domain in `out`: its cost, infinite (with
  // neither set) when no cycle closes.
  double CheapestFrom(size_t a, double& out) {
    const size_t n = m_n, a0 = m_anchor;
    m_cost[0].assign(m_copies[a0].size(), HUGE_VAL);
    m_from[0].assign(m_copies[a0].size(), 0);
    m_cost[0][a] = 0.0;
    for (size_t step = 1; step < n; ++step) Reach(step);
    size_t bestC = 0;
    double best = HUGE_VAL;
    const size_t last = (a0 + n - 1) % n;
    for (size_t c = 0; c < m_copies[last].size(); ++c) {
      if (!std::isfinite(m_cost[n - 1][c])) continue;
      const double total = m_cost[n - 1][c] + m_joinCost(m_ends[last] + m_copies[last][c],
                                                         m_starts[a0] + m_copies[a0][a]);
      if (total < best - 1e-12 * m_unit) {
        best = total;
        bestC = c;
      }
    }
    if (!std::isfinite(best)) return best;
    out = 0.0;
    for (size_t step = n; step-- > 0;) {
      const size_t k = (a0 + step) % n;
      m_cycle[k] = m_copies[k][bestC];
      out += m_beyond[k][bestC];
      bestC = m_from[step][bestC];
    }
    return best;
  }

  // The cheapest way to each copy of the use `step` places after the anchor, from the copies of
  // the use before it (the first that reaches the least), with the copy it comes from.
  void Reach(size_t step) {
    const size_t k = (m_anchor + step) % m_n, before = (m_anchor + step - 1) % m_n;
    m_cost[step].assign(m_copies[k].size(), HUGE_VAL);
    m_from[step].assign(m_copies[k].size(), 0);
    for (size_t c = 0; c < m_copies[k].size(); ++c)
      for (size_t p = 0; p < m_copies[before].size(); ++p) {
        if (!std::isfinite(m_cost[step - 1][p])) continue;
        const double total = m_cost[step - 1][p] + m_joinCost(m_ends[before] + m_copies[before][p],
                                                              m_starts[k] + m_copies[k][c]);
        if (total < m_cost[step][c]) {
          m_cost[step][c] = total;
          m_from[step][c] = p;
        }
      }
  }

  const std::vector<std::vector<QkVector2d>>& m_copies;
  const std::vector<std::vector<double>>& m_beyond;
  const std::vector<QkVector2d>& m_starts;
  const std::vector<QkVector2d>& m_ends;
  const size_t m_anchor, m_n;
  const double m_unit;
  const JoinCost& m_joinCost;
  // Per step round the loop from the anchor, per copy of that use: the cost of the cheapest way
  // there and the copy of the use before that it comes from.
  std::vector<std::vector<double>> m_cost;
  std::vector<std::vector<size_t>> m_from;
  std::vector<QkVector2d> m_cycle;  // the last closed cycle's copies, per use
};

}  // namespace

int32_t QkEdgeuse::CreateUVTrimCurve(double& deviation, QkBSplineCurve*& curve,
                                     const QkSurface* surface) const {
  const QkEdge* edge = GetEdge();
  if (!edge || !edge->GetCurve()) return QKG_FAIL(1001, "an edge use without an edge curve");
  if (!surface) {
    const QkFace* face = E::FaceOf(this);
    surface = face ? face->GetSurface() : nullptr;
  }
  if (!surface) return QKG_FAIL(1001, "an edge use without a surface");
  const QkContext* context = ContextOf(*edge);
  if (!context) return QKG_FAIL(1001, "an edge without a context");
  const QkCurve& c = *edge->GetCurve();
  const QkExtent1d interval = edge->GetInterval();
  QkBSplineCurve* made = nullptr;
  int32_t rc = 1000;
  // On a plane the image of a B-spline is exact: its poles mapped into the plane.
  if (surface->IsKindOf(15011) && c.IsKindOf(14033)) {
    rc = E::PlanarUVCurve(*context, static_cast<const QkPlane&>(*surface), c, interval, made);
    if (rc != 1000) return rc;
  } else {
    const double size = std::fmax(qks::CurveSize(c, interval), 1e-300);
    double tolerance = std::fmax(1e-9 * size, 1e-12);
    double distance = 0.0, second = 0.0;
    QkTA<QkBSplineCurve*> pieces;
    rc = surface->DropCurve(*context, surface->GetNaturalUVDomain(), c, interval, tolerance,
                            distance, second, pieces);
    // An edge that lies off its surface (a surface that only approximates its edges, a corner's
    // plate, a tolerant edge along the surface's own boundary whose feet fold onto it) has feet
    // that cannot be followed to the last digits: again at a hundredth, a tenth and the whole of
    // how far it may lie off, the farther of how far its middle lies off the surface and the
    // tolerance of the edge and its vertices, as long as that is looser.
    if (rc == 1001) {
      QkVector3d middle, closest;
      QkVector2d uv;
      int found = 0;
      double off = 0.0;
      if (c.EvaluatePoint(interval.Evaluate(0.5), middle) != 1000 ||
          surface->ClosestPoint(middle, found, uv, closest, off) != 1000 || !found)
        off = 0.0;
      const QkBrep* brep = edge->GetBrep();
      const double allowed =
          E::AllowedOff(*edge, std::fmax(off, brep ? brep->GetTolerance() : 0.0));
      for (const double share : {1e-2, 1e-1, 1.0}) {
        if (rc != 1001 || !(share * allowed > tolerance)) continue;
        for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
        pieces.SetSize(0);
        E_clrerr();
        tolerance = share * allowed;
        rc = surface->DropCurve(*context, surface->GetNaturalUVDomain(), c, interval, tolerance,
                                distance, second, pieces);
      }
    }
    if (rc != 1000) {
      for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
      return rc;
    }
    // An edge that strays across a seam by no more than its tolerance and its vertices' (or the
    // B-rep's), at a vertex beside the seam or along it, keeps to one side of it.
    if (pieces.GetSize() > 1) {
      const QkBrep* brep = edge->GetBrep();
      E::JoinPiecesBesideSeams(*context, *surface,
                               E::AllowedOff(*edge, brep ? brep->GetTolerance() : 0.0), pieces);
    }
    if (pieces.GetSize() != 1) {
      for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
      return QKG_FAIL(1001, "the edge crosses a seam of the surface");
    }
    made = pieces[0];
    // A projection that runs straight at a constant speed (a circle on its cylinder, a seam's
    // line) is made an exact line: the fit's noise would only hinder later measures.
    const QkExtent2d domain = surface->GetNaturalUVDomain();
    const double scale = std::fmax(domain.GetSize().Length(), 1e-300);
    const QkExtent1d r = made->GetNaturalInterval();
    QkVector3d a, b;
    bool straight = made->EvaluatePoint(r.GetMin(), a) == 1000 &&
                    made->EvaluatePoint(r.GetMax(), b) == 1000;
    for (int i = 1; i < 32 && straight; ++i) {
      QkVector3d m;
      const double s = i / 32.0;
      straight = made->EvaluatePoint(r.GetMin() + (r.GetMax() - r.GetMin()) * s, m) == 1000 &&
                 (m - (a + (b - a) * s)).Length() <= 1e-10 * scale;
    }
    QkBSplineCurve* line = nullptr;
    if (straight && QkBSplineCurve::CreateLineSegment(*context, 2, a, b, line, 0) == 1000) {
      if (line->EditParameterization(r) == 1000) {
        delete made;
        made = line;
      } else {
        delete line;
      }
    }
  }
  const double far = Deviation(*surface, c, interval, *made);
  if (!std::isfinite(far)) {
    delete made;
    return QKG_FAIL(1001, "the projected edge cannot be evaluated");
  }
  deviation = far;
  curve = made;
  return 1000;
}

int32_t QkFace::CreateTrimCurves(int mode, const QkTA<QkCurve*>* curves,
                                 const QkTA<int>* orientations, double& maxDeviation,
                                 double& maxGap, double& result3, double& result4,
                                 double& result5, double& result6) {
  if (mode != 1 || curves || orientations)
    return QKG_FAIL(1001, "only the trim curves of the face's own edges are made");
  if (!m_surface) return QKG_FAIL(1001, "face without a surface");
  if (!m_faceuse) return QKG_FAIL(1001, "face without its uses");
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  const QkVector2d width = domain.GetSize();
  // (A plane's domain is unbounded: closed in neither direction, nothing to ask.)
  const bool bounded = qkg::Finite(domain.GetMin()) && qkg::Finite(domain.GetMax()) &&
                       width.x > 0 && width.y > 0 && width.x < 1e19 && width.y < 1e19;
  const bool closed[2] = {bounded && m_surface->IsClosed(domain, QK_U_PARAM, nullptr) != 0,
                          bounded && m_surface->IsClosed(domain, QK_V_PARAM, nullptr) != 0};
  const double size = FaceSize(*this);

  // Per upward loop use, its edge uses with the curve each has or is to get.
  struct Item {
    QkEdgeuse* use;
    QkBSplineCurve* curve;
    bool made;  // a new projection (else the use's own curve)
  };
  std::vector<std::vector<Item>> loops;
  auto dropMade = [&]() {
    for (auto& loop : loops)
      for (Item& it : loop)
        if (it.made) delete it.curve;
  };
  double deviation = 0.0;
  // The projections made so far, by edge: both uses of a seam's edge in this face project the
  // same curve onto the same surface, so the second takes a copy of the first's.
  struct Projected {
    const QkEdge* edge;
    const QkBSplineCurve* curve;
    double far;
  };
  std::vector<Projected> projected;
  const QkTopology* l = m_faceuse->GetList();
  for (uint32_t i = 0; i < m_faceuse->GetSize() && l; ++i, l = l->GetNext()) {
    loops.emplace_back();
    for (QkEdgeuse* use : E::Chain(static_cast<const QkLoopuse*>(l))) {
      if (!use->GetEdge()) continue;
      if (QkBSplineCurve* own = use->GetUVTrimCurve()) {
        loops.back().push_back({use, own, false});
        continue;
      }
      double far = 0.0;
      QkBSplineCurve* made = nullptr;
      const Projected* before = nullptr;
      for (const Projected& p : projected)
        if (p.edge == use->GetEdge()) before = &p;
      int32_t rc = 1000;
      if (before) {
        QkCurve* copy = nullptr;
        rc = before->curve->Copy(*ContextOf(*use->GetEdge()), copy);
        if (rc == 1000 && (!copy || !copy->IsKindOf(14033))) {
          delete copy;
          rc = QKG_FAIL(1001, "a copied projection is not a B-spline");
        }
        if (rc == 1000) {
          made = static_cast<QkBSplineCurve*>(copy);
          far = before->far;
        }
      } else {
        rc = use->CreateUVTrimCurve(far, made, m_surface);
      }
      if (rc != 1000) {
        dropMade();
        return rc;
      }
      projected.push_back({use->GetEdge(), made, far});
      loops.back().push_back({use, made, true});
      if (far > 1e-3 * size) {
        dropMade();
        return QKG_FAIL(1001, "a projected edge misses its edge");
      }
      deviation = std::fmax(deviation, far);
    }
  }

  // Each loop continuous in (u, v): every new curve takes the copy, a whole number of periods
  // away and inside the domain (a seam's curve has two, one on each side), that makes the
  // joins of its loop meet best, a gap along a collapsed side (a pole) costing nothing. Where
  // that leaves a choice (a seam between poles), the loop turns the way its role asks: an outer
  // loop counter-clockwise in (u, v) for sense 1, clockwise for sense 2; inner loops the other
  // way.
  const double slack[2] = {kCopySlack * width.x, kCopySlack * width.y};
  auto copiesOf = [&](const Item& it) {
    std::vector<QkVector2d> shifts;
    if (!it.made) {
      shifts.emplace_back(0.0, 0.0);
      return shifts;
    }
    const QkExtent2d box = PoleBox(*it.curve);
    for (int ku = -1; ku <= 1; ++ku)
      for (int kv = -1; kv <= 1; ++kv) {
        if ((ku && !closed[0]) || (kv && !closed[1])) continue;
        const QkVector2d s(ku * width.x, kv * width.y);
        if (box.GetMin().x + s.x >= domain.GetMin().x - slack[0] &&
            box.GetMax().x + s.x <= domain.GetMax().x + slack[0] &&
            box.GetMin().y + s.y >= domain.GetMin().y - slack[1] &&
            box.GetMax().y + s.y <= domain.GetMax().y + slack[1])
          shifts.push_back(s);
      }
    if (shifts.empty()) shifts.emplace_back(0.0, 0.0);
    return shifts;
  };
  // The cost of a join from a to b: their distance in (u, v), 0 along a collapsed side.
  const double unit = (closed[0] || closed[1]) ? std::fmax(width.Length(), 1e-300) : 1.0;
  auto joinCost = [&](const QkVector2d& a, const QkVector2d& b) {
    const double d = (b - a).Length();
    if (d <= 1e-12 * unit) return 0.0;
    QkSurfParamType da = QK_U_PARAM, db = QK_U_PARAM;
    if ((closed[0] || closed[1]) && m_surface->IsSingularity(a, da) &&
        m_surface->IsSingularity(b, db) && da == db &&
        (da == QK_U_PARAM ? std::fabs(a.x - b.x) : std::fabs(a.y - b.y)) <= 1e-9 * unit)
      return 0.0;
    return d;
  };
  double gap = 0.0;
  for (auto& loop : loops) {
    const size_t n = loop.size();
    if (n == 0) continue;
    std::vector<std::vector<QkVector2d>> copies(n);
    size_t anchor = n;
    for (size_t k = 0; k < n; ++k) {
      copies[k] = copiesOf(loop[k]);
      if (anchor == n && copies[k].size() == 1) anchor = k;
    }
    if (anchor == n) anchor = 0;
    std::vector<QkVector2d> chosen(n, QkVector2d(0.0, 0.0));
    std::vector<QkVector2d> starts(n), ends(n);
    for (size_t k = 0; k < n; ++k)
      if (!UseEnds(*loop[k].curve, loop[k].use->GetOrientation(), starts[k], ends[k])) {
        dropMade();
        return QKG_FAIL(1001, "a UV trim curve cannot be evaluated");
      }
    // How far each use's copies lie beyond the domain (their poles; within the rounding of the
    // domain's coordinates they lie on it): a copy within the slack of the domain lies a little
    // beyond, the copy where the curve's drop put it does not.
    std::vector<std::vector<double>> beyond(n);
    for (size_t k = 0; k < n; ++k) {
      const QkExtent2d box = loop[k].made ? PoleBox(*loop[k].curve) : QkExtent2d();
      for (const QkVector2d& shift : copies[k]) {
        const double out =
            loop[k].made ? std::fmax(0.0, domain.GetMin().x - (box.GetMin().x + shift.x)) +
                               std::fmax(0.0, box.GetMax().x + shift.x - domain.GetMax().x) +
                               std::fmax(0.0, domain.GetMin().y - (box.GetMin().y + shift.y)) +
                               std::fmax(0.0, box.GetMax().y + shift.y - domain.GetMax().y)
                         : 0.0;
        beyond[k].push_back(out > 1e-12 * unit ? out : 0.0);
      }
    }
    // The copies whose joins cost least round the loop (see CycleSearch).
    CycleSearch(copies, beyond, starts, ends, anchor, unit, joinCost).Choose(chosen);
    // A seam's two uses lie a period apart: the second takes the other copy when the joins
    // left both on one (poles on both ends make every choice join).
    for (size_t k = 0; k < n; ++k)
      for (size_t m = k + 1; m < n; ++m)
        if (loop[k].made && loop[m].made && loop[k].use->GetEdge() == loop[m].use->GetEdge() &&
            (chosen[k] - chosen[m]).Length() <= 1e-12 * unit)
          for (const QkVector2d& c : copies[m])
            if ((c - chosen[k]).Length() > 1e-12 * unit) {
              chosen[m] = c;
              break;
            }
    // The turning sense asked of the loop: a seam's two uses exchange copies when it is wrong.
    // Where the joins leave a use a free choice of copies (a curve along the seam between two
    // poles, whose joins run along the poles), the copy that turns the loop the right way is
    // taken.
    {
      std::vector<std::vector<QkVector2d>> samples(n);
      for (size_t k = 0; k < n; ++k) {
        const QkExtent1d r = loop[k].curve->GetNaturalInterval();
        for (int i = 0; i < 8; ++i) {
          double s = i / 8.0;
          if (loop[k].use->GetOrientation() == QK_OR_OPPOSITE) s = 1.0 - s;
          QkVector3d q;
          if (loop[k].curve->EvaluatePoint(r.GetMin() + (r.GetMax() - r.GetMin()) * s, q) == 1000)
            samples[k].push_back(QkVector2d(q.x, q.y));
        }
      }
      auto turning = [&]() {
        double twice = 0.0;
        std::vector<QkVector2d> polygon;
        for (size_t k = 0; k < n; ++k)
          for (const QkVector2d& q : samples[k]) polygon.push_back(q + chosen[k]);
        for (size_t i = 0; i < polygon.size(); ++i) {
          const QkVector2d& p = polygon[i];
          const QkVector2d& q = polygon[(i + 1) % polygon.size()];
          twice += p.x * q.y - q.x * p.y;
        }
        return twice;
      };
      auto cost = [&]() {
        double total = 0.0;
        for (size_t k = 0; k < n; ++k)
          total += joinCost(ends[k] + chosen[k], starts[(k + 1) % n] + chosen[(k + 1) % n]);
        return total;
      };
      const QkLoopuse* lu = loop[0].use->GetLoopuse();
      const bool outer = !lu || lu->GetOrientation() != QK_OR_OPPOSITE;
      const bool wantCounter = outer == (m_sense != QK_OR_OPPOSITE);
      auto wrong = [&](double twice) {
        return std::fabs(twice) > 1e-9 * unit * unit && (twice > 0) != wantCounter;
      };
      if (wrong(turning())) {
        for (size_t k = 0; k < n; ++k)
          for (size_t m = k + 1; m < n; ++m)
            if (loop[k].made && loop[m].made && loop[k].use->GetEdge() == loop[m].use->GetEdge() &&
                copies[k].size() > 1 && copies[m].size() > 1)
              std::swap(chosen[k], chosen[m]);
      }
      if (wrong(turning())) {
        const double least = cost();
        for (size_t k = 0; k < n; ++k) {
          if (!loop[k].made || copies[k].size() < 2) continue;
          bool twice = false;
          for (size_t m = 0; m < n; ++m)
            twice = twice || (m != k && loop[m].use->GetEdge() == loop[k].use->GetEdge());
          if (twice) continue;
          const QkVector2d kept = chosen[k];
          bool mended = false;
          for (const QkVector2d& c : copies[k]) {
            chosen[k] = c;
            if (!wrong(turning()) && cost() <= least + 1e-9 * unit) {
              mended = true;
              break;
            }
          }
          if (mended) break;
          chosen[k] = kept;
        }
      }
    }
    for (size_t k = 0; k < n; ++k) {
      const size_t next = (k + 1) % n;
      gap = std::fmax(gap, (starts[next] + chosen[next] - ends[k] - chosen[k]).Length());
    }
    for (size_t k = 0; k < n; ++k)
      if (loop[k].made) ShiftPoles(*loop[k].curve, chosen[k], domain);
  }

  // Installed all together: a fresh two-dimensional curve in an empty slot cannot be refused.
  for (auto& loop : loops)
    for (Item& it : loop)
      if (it.made) {
        const int32_t rc = it.use->SetUVTrimCurve(it.curve, 0.0);
        if (rc != 1000) delete it.curve;
        it.made = false;
      }
  maxDeviation = deviation;
  maxGap = gap;
  result3 = result4 = result5 = result6 = 0.0;
  return 1000;
}

int32_t QkEdge::ValidateGeometry(int flag) {
  if (!m_curve) return QKG_FAIL(1001, "an edge without a curve");
  QkVector3d a, b;
  if (m_curve->EvaluatePoint(m_interval.GetMin(), a) != 1000 ||
      m_curve->EvaluatePoint(m_interval.GetMax(), b) != 1000 || !qkg::Finite(a) ||
      !qkg::Finite(b))
    return QKG_FAIL(1001, "the edge curve cannot be evaluated at its ends");
  double far = 0.0;
  if (m_start) far = std::fmax(far, m_start->GetPoint().DistanceBetween(a));
  if (m_end) far = std::fmax(far, m_end->GetPoint().DistanceBetween(b));
  // The curve against the images of its uses' UV curves on their faces' surfaces, and the
  // vertices against those images' ends.
  const QkTopology* u = GetList();
  for (uint32_t i = 0; i < GetSize() && u; ++i, u = u->GetNext()) {
    const QkEdgeuse* use = static_cast<const QkEdgeuse*>(u);
    const QkBSplineCurve* uv = use->GetUVTrimCurve();
    const QkFace* face = E::FaceOf(use);
    if (!uv || !face || !face->GetSurface() || !E::IsUpward(use)) continue;
    const QkSurface& s = *face->GetSurface();
    const double d = Deviation(s, *m_curve, m_interval, *uv, kToleranceMeasures);
    if (!std::isfinite(d)) return QKG_FAIL(1001, "a UV trim curve of the edge cannot be evaluated");
    far = std::fmax(far, d);
    const QkExtent1d r = uv->GetNaturalInterval();
    QkVector3d p0, p1, s0, s1;
    if (uv->EvaluatePoint(r.GetMin(), p0) != 1000 || uv->EvaluatePoint(r.GetMax(), p1) != 1000 ||
        s.EvaluatePoint(QkVector2d(p0.x, p0.y), s0) != 1000 ||
        s.EvaluatePoint(QkVector2d(p1.x, p1.y), s1) != 1000)
      return QKG_FAIL(1001, "a UV trim curve of the edge cannot be evaluated");
    if (m_start) far = std::fmax(far, m_start->GetPoint().DistanceBetween(s0));
    if (m_end) far = std::fmax(far, m_end->GetPoint().DistanceBetween(s1));
  }
  far *= kToleranceMargin;
  if (flag == 1 && far > m_tolerance) {
    m_tolerance = far;
    if (m_start && m_start->GetTolerance() < far) m_start->SetTolerance(far);
    if (m_end && m_end->GetTolerance() < far) m_end->SetTolerance(far);
  }
  return 1000;
}
