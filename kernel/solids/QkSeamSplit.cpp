// Faces cut at the seams of their closed surfaces, and the natural boundary of a face without
// loops: what a face needs before its loops can be given UV trim curves inside the natural
// domain.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkRounding.h"
#include "QkSearchSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// A loop traced in (u, v): samples of its uses' projections in loop direction (each inside the
// domain).
struct LoopTrace {
  QkLoopuse* loopuse = nullptr;
  std::vector<QkVector2d> points;
  std::vector<size_t> useStarts;  // where each use's samples begin
  std::vector<QkEdgeuse*> uses;   // those uses
};

// Where an edge crosses a seam: the edge and the parameter.
struct Crossing {
  QkEdge* edge;
  double t;
};

struct SurfaceFrame {
  QkExtent2d domain;
  QkVector2d width;
  bool closed[2] = {false, false};
  int pole[2][2] = {{0, 0}, {0, 0}};  // [direction][side]: the side u (or v) = lo / hi collapses
};

SurfaceFrame FrameOf(const QkSurface& s) {
  SurfaceFrame f;
  f.domain = s.GetNaturalUVDomain();
  f.width = f.domain.GetSize();
  // (A plane's domain is unbounded: closed in neither direction, nothing to ask.)
  if (!qkg::Finite(f.domain.GetMin()) || !qkg::Finite(f.domain.GetMax()) || !(f.width.x > 0) ||
      !(f.width.y > 0) || f.width.x >= 1e19 || f.width.y >= 1e19)
    return f;
  f.closed[0] = s.IsClosed(f.domain, QK_U_PARAM, nullptr) != 0;
  f.closed[1] = s.IsClosed(f.domain, QK_V_PARAM, nullptr) != 0;
  if (!f.closed[0] && !f.closed[1]) return f;
  const QkVector2d lo = f.domain.GetMin(), hi = f.domain.GetMax(), mid = (lo + hi) * 0.5;
  QkSurfParamType d = QK_U_PARAM;
  f.pole[0][0] = s.IsSingularity(QkVector2d(lo.x, mid.y), d) && d == QK_U_PARAM;
  f.pole[0][1] = s.IsSingularity(QkVector2d(hi.x, mid.y), d) && d == QK_U_PARAM;
  f.pole[1][0] = s.IsSingularity(QkVector2d(mid.x, lo.y), d) && d == QK_V_PARAM;
  f.pole[1][1] = s.IsSingularity(QkVector2d(mid.x, hi.y), d) && d == QK_V_PARAM;
  return f;
}

// Traces a loop; the crossings of its edges with the seams (where the drop cuts them into
// pieces) are collected, and with `shift` the crossings with the line of each direction at that
// distance from the seam (where a piece's UV curve crosses it).
int32_t TraceLoop(const QkContext& context, const QkSurface& surface, const SurfaceFrame& f,
                  double tolerance, double looser, QkLoopuse* loopuse, LoopTrace& trace,
                  std::vector<Crossing>& crossings, const double shift[2]) {
  trace.loopuse = loopuse;
  for (QkEdgeuse* use : E::Chain(loopuse)) {
    QkEdge* edge = use->GetEdge();
    if (!edge || !edge->GetCurve()) continue;
    QkTA<QkBSplineCurve*> pieces;
    double distance = 0.0, second = 0.0;
    int32_t rc = surface.DropCurve(context, f.domain, *edge->GetCurve(), edge->GetInterval(),
                                   tolerance, distance, second, pieces);
    // The tight drop finds the crossings to a thousandth of the tolerance; where the feet cannot
    // be fitted that closely (their own noise on a rational surface), the tolerance itself does.
    if (rc == 1001 && looser > tolerance) {
      for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
      pieces.RemoveAll();
      rc = surface.DropCurve(context, f.domain, *edge->GetCurve(), edge->GetInterval(), looser,
                             distance, second, pieces);
    }
    // An edge that strays across a seam by no more than its tolerance (or the cut's), at a
    // vertex beside the seam or along it, is not cut there: its drop keeps to one side.
    if (rc == 1000 && pieces.GetSize() > 1)
      E::JoinPiecesBesideSeams(context, surface, E::AllowedOff(*edge, looser), pieces);
    std::vector<QkVector2d> samples;
    for (uint32_t i = 0; i < pieces.GetSize() && rc == 1000; ++i) {
      const QkExtent1d r = pieces[i]->GetNaturalInterval();
      const QkExtent1d whole = edge->GetInterval();
      const double slack = 1e-9 * (whole.GetMax() - whole.GetMin());
      if (i + 1 < pieces.GetSize() && r.GetMax() > whole.GetMin() + slack &&
          r.GetMax() < whole.GetMax() - slack)
        crossings.push_back({edge, r.GetMax()});
      for (int d = 0; d < 2 && rc == 1000; ++d) {
        if (shift[d] == 0.0) continue;
        const double line = (d == 0 ? f.domain.GetMin().x : f.domain.GetMin().y) + shift[d];
        const double w = d == 0 ? f.width.x : f.width.y;
        auto at = [&](double t, double& x) {
          QkVector3d q;
          if (pieces[i]->EvaluatePoint(t, q) != 1000) return false;
          x = (d == 0 ? q.x : q.y) - line;
          return true;
        };
        // Between samples clearly on either side (one on the line itself crosses there).
        constexpr int kLooks = 64;
        double ta = 0.0, xa = 0.0;
        bool side = false;
        for (int k = 0; k <= kLooks; ++k) {
          const double tb = r.GetMin() + (r.GetMax() - r.GetMin()) * k / kLooks;
          double xb = 0.0;
          if (!at(tb, xb)) break;
          if (!(std::fabs(xb) > 1e-9 * w)) continue;
          if (side && xa * xb < 0.0) {
            double lo = ta, hi = tb;
            for (int it = 0; it < 60 && hi - lo > 1e-15 * std::fmax(1.0, std::fabs(lo)); ++it) {
              const double tm = 0.5 * (lo + hi);
              double xm = 0.0;
              if (!at(tm, xm)) break;
              (xm * xa > 0.0 ? lo : hi) = tm;
            }
            const double t = 0.5 * (lo + hi);
            if (t > whole.GetMin() + slack && t < whole.GetMax() - slack)
              crossings.push_back({edge, t});
          }
          ta = tb;
          xa = xb;
          side = true;
        }
      }
      for (int k = 0; k <= 8; ++k) {
        QkVector3d q;
        if ((rc = pieces[i]->EvaluatePoint(r.GetMin() + (r.GetMax() - r.GetMin()) * k / 8.0, q)) !=
            1000)
          break;
        samples.emplace_back(q.x, q.y);
      }
    }
    for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
    if (rc != 1000) return rc;
    if (use->GetOrientation() == QK_OR_OPPOSITE) std::reverse(samples.begin(), samples.end());
    if (!samples.empty()) {
      trace.useStarts.push_back(trace.points.size());
      trace.uses.push_back(use);
    }
    trace.points.insert(trace.points.end(), samples.begin(), samples.end());
  }
  return 1000;
}

std::vector<QkLoopuse*> UpwardLoopuses(const QkFace* face) {
  std::vector<QkLoopuse*> out;
  const QkFaceuse* up = face->GetUpwardFaceuse();
  if (!up) return out;
  const QkTopology* l = up->GetList();
  for (uint32_t i = 0; i < up->GetSize() && l; ++i, l = l->GetNext())
    out.push_back(static_cast<QkLoopuse*>(const_cast<QkTopology*>(l)));
  return out;
}

void ClearUVCurves(QkFace* face) {
  for (QkLoopuse* lu : UpwardLoopuses(face))
    for (QkEdgeuse* e : E::Chain(lu))
      if (e->GetUVTrimCurve()) e->SetUVTrimCurve(nullptr, 0.0);
}

// Four uses of a new edge: [0] with it and [1] its mate, [2] against it and [3] its mate.
bool NewUses(const QkContext* context, QkEdge* edge, QkEdgeuse* uses[4]) {
  for (int i = 0; i < 4; ++i) {
    uses[i] = E::Make<QkEdgeuse>(context);
    if (!uses[i]) {
      for (int k = 0; k < i; ++k) {
        edge->Remove(uses[k]);
        delete uses[k];
      }
      return false;
    }
    E::OrientationOf(uses[i]) = (i == 0 || i == 3) ? QK_OR_SAME : QK_OR_OPPOSITE;
    edge->PostInsert(uses[i]);
  }
  E::MateOf(uses[0]) = uses[1];
  E::MateOf(uses[1]) = uses[0];
  E::MateOf(uses[2]) = uses[3];
  E::MateOf(uses[3]) = uses[2];
  return true;
}

// The upward chain set and the mate chain made from it (the mates, backwards).
void SetChain(QkLoopuse* up, const std::vector<QkEdgeuse*>& chain) {
  E::Relink(up, chain);
  std::vector<QkEdgeuse*> mates;
  for (size_t i = 0; i < chain.size(); ++i)
    mates.push_back(E::MateOf(chain[(chain.size() - i) % chain.size()]));
  E::Relink(up->GetMate(), mates);
}

QkVertex* NewVertex(const QkContext* context, QkBrep& brep, const QkVector3d& p, double tol) {
  QkVertex* v = E::Make<QkVertex>(context);
  if (!v) return nullptr;
  E::PointOf(v) = p;
  v->SetTolerance(tol);
  E::VertexHolder(brep)->PostInsert(v);
  return v;
}

// A new edge on the iso-curve from `from` to `to`.
int32_t NewIsoEdge(const QkContext& context, QkBrep& brep, const QkSurface& s,
                   QkSurfParamType direction, double value, const QkExtent1d& range,
                   QkVertex* from, QkVertex* to, double tol, QkEdge*& edge) {
  QkBSplineCurve* iso = nullptr;
  int32_t rc = s.CreateIsoParametricCurve(context, direction, value, 1e-3 * tol, iso, &range);
  if (rc != 1000) return rc;
  edge = E::Make<QkEdge>(&context);
  if (!edge) {
    delete iso;
    return QKG_FAIL(1002, "no memory for the edge");
  }
  iso->SetOwner(edge);
  E::CurveOf(edge) = iso;
  E::IntervalOf(edge) = iso->GetNaturalInterval();
  edge->SetTolerance(tol);
  E::StartVertexOf(edge) = from;
  E::EndVertexOf(edge) = to;
  E::EdgeHolder(brep)->PostInsert(edge);
  return 1000;
}

// ---- The face cut open along its seams ------------------------------------------------------
//
// In the natural domain R, a rectangle whose opposite sides are one seam (or collapse to a pole),
// the face is the region left of its loops (right for a face of sense 2). Where a loop passes a
// seam (at a vertex: edges that cross one are split there first) its uses no longer join in R:
// the loop falls into chains from one point of R's boundary to another. The region's boundary
// in R is then those chains joined by stretches of R's boundary, each chain's end to the first
// chain start found going round R counter-clockwise (the region on the left). Each closed
// boundary turning counter-clockwise is a face's outer loop; the others are holes, each in the
// face whose outer loop holds it. Stretches along a seam become new edges on the seam (each
// used once from either side of it), stretches along a pole need none.

// A use of a loop as traced: its samples in loop direction, inside the domain (none for a use
// without a curve).
struct TracedUse {
  QkEdgeuse* use;
  std::vector<QkVector2d> points;
};

// A piece of a cut-open boundary: an existing use, or a seam stretch used with or against its
// iso-curve.
struct CycleItem {
  QkEdgeuse* use = nullptr;
  int seam = -1;        // the seam's direction (0: u = lo, 1: v = lo) for a stretch
  size_t stretch = 0;   // its index along the seam
  bool with = true;     // run with the iso-curve (the other parameter increasing)
};

struct Cycle {
  std::vector<CycleItem> items;
  std::vector<QkVector2d> polygon;  // in the working frame (region on the left)
  double area = 0.0;
  bool hasFirstUse = false;  // holds the first use of the face's first loop
};

// The seam line of closed direction d (at d = lo): its break values of the other parameter and
// a vertex at each, and the edges between consecutive breaks (made when first walked).
struct SeamLine {
  std::vector<double> breaks;
  // Where each break's vertex lies along the line: the break itself, but at either end of the
  // line a loop's vertex taken as that end lies where it lies, beside it.
  std::vector<double> at;
  std::vector<QkVertex*> vertices;
  // The least and the greatest value at which the loops meet each break (the break itself where
  // none does): a walk that starts or ends at such a value starts or ends at that break.
  std::vector<double> least, most;
  std::vector<QkEdge*> edges;
  std::vector<QkEdgeuse*> uses[2];  // per edge: [0] the upward use with it, [1] against it
  std::vector<bool> needed;         // walked by a cycle
};

class SeamCutter {
 public:
  // With `shift`, each direction is cut where the parameter lies that far beyond the seam: the
  // domain is taken as turned by it, the points shifted into it.
  SeamCutter(const QkContext& context, QkBrep& brep, QkFace* face, const SurfaceFrame& f,
             double tolerance, const double shift[2])
      : m_context(context), m_brep(brep), m_face(face), m_f(f), m_tolerance(tolerance) {
    m_lo = f.domain.GetMin();
    m_hi = f.domain.GetMax();
    m_shift[0] = shift[0];
    m_shift[1] = shift[1];
    SetFrame(face->GetSense() == QK_OR_OPPOSITE ? -1.0 : 1.0);
  }

  // The working frame: x mirrored for a face of sense 2, so that the region lies left of its
  // loops.
  void SetFrame(double mirror) {
    m_mirror = mirror;
    const double x0 = m_mirror * m_lo.x, x1 = m_mirror * m_hi.x;
    m_x0 = std::fmin(x0, x1);
    m_x1 = std::fmax(x0, x1);
    m_y0 = m_lo.y;
    m_y1 = m_hi.y;
    m_w = m_x1 - m_x0;
    m_h = m_y1 - m_y0;
    m_eps = 1e-6 * std::fmax(m_w, m_h);
  }

  // 1000 with `cut` false when no loop passes a seam (nothing to do).
  int32_t Run(const std::vector<LoopTrace>& traces, bool& cut, QkTA<QkFace*>& newFaces) {
    cut = false;
    std::vector<std::vector<TracedUse>> loops;
    std::vector<QkLoopuse*> untouched;
    for (const LoopTrace& t : traces) {
      std::vector<TracedUse> uses;
      bool anyPoints = false;
      for (QkEdgeuse* use : E::Chain(t.loopuse)) {
        TracedUse tu{use, {}};
        for (size_t k = 0; k < t.uses.size(); ++k)
          if (t.uses[k] == use) {
            const size_t from = t.useStarts[k];
            const size_t to = k + 1 < t.useStarts.size() ? t.useStarts[k + 1] : t.points.size();
            tu.points.assign(t.points.begin() + static_cast<std::ptrdiff_t>(from),
                             t.points.begin() + static_cast<std::ptrdiff_t>(to));
          }
        Shift(tu.points);
        anyPoints = anyPoints || !tu.points.empty();
        uses.push_back(tu);
      }
      if (!anyPoints) {
        untouched.push_back(t.loopuse);  // a loop of uses without curves (an apex's)
        continue;
      }
      loops.push_back(uses);
      m_loopuses.push_back(t.loopuse);
    }
    // Loops that run the wrong way for the face (its region would reach the surface's edge)
    // are cut as the loops of the face turned over; the repairs after the cut turn it.
    int32_t rc = 1000;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt == 1) {
        if (!m_openSide) break;
        qkos_ClearTrace();
        SetFrame(-m_mirror);
      }
      m_openSide = false;
      std::vector<Cycle> cycles;
      rc = Cut(loops, cut, cycles);
      if (rc != 1000 || !cut) continue;
      return Rebuild(cycles, untouched, newFaces);
    }
    return rc;
  }

 private:
  struct Chain;

  // The cycles of the loops in the current frame; `cut` false when no loop passes a seam.
  int32_t Cut(std::vector<std::vector<TracedUse>> loops, bool& cut, std::vector<Cycle>& cycles) {
    cut = false;
    for (std::vector<TracedUse>& uses : loops) SnapSeamUses(uses);
    m_lines[0] = SeamLine();
    m_lines[1] = SeamLine();
    // Chains: the runs of joined uses; a loop without a break is one closed chain. A use
    // without a curve stays with the use before it.
    std::vector<Chain> chains;
    bool breaks = false;
    for (size_t l = 0; l < loops.size(); ++l) {
      const std::vector<TracedUse>& uses = loops[l];
      const size_t n = uses.size();
      std::vector<size_t> drawn;
      for (size_t i = 0; i < n; ++i)
        if (!uses[i].points.empty()) drawn.push_back(i);
      std::vector<size_t> cuts;  // a break after each of these uses
      for (size_t k = 0; k < drawn.size(); ++k) {
        const size_t a = drawn[k], b = drawn[(k + 1) % drawn.size()];
        if (!Joined(uses[a], uses[b])) cuts.push_back((b + n - 1) % n);
      }
      std::sort(cuts.begin(), cuts.end());
      if (cuts.empty()) {
        Chain c;
        c.loop = l;
        c.closed = true;
        c.uses = uses;
        chains.push_back(c);
        continue;
      }
      breaks = true;
      for (size_t j = 0; j < cuts.size(); ++j) {
        Chain c;
        c.loop = l;
        for (size_t i = (cuts[j] + 1) % n;; i = (i + 1) % n) {
          c.uses.push_back(uses[i]);
          if (i == cuts[(j + 1) % cuts.size()]) break;
        }
        chains.push_back(c);
      }
    }
    // No loop passes a seam: nothing to cut, unless every loop is a hole (a face that holds the
    // seam and the poles, as a sphere's does when its frame is turned so that its holes lie
    // clear of them). Its outer boundary is then R's own, walked along the seams.
    if (!breaks && !OnlyHoles(chains)) return 1000;
    cut = true;
    // Each open chain's ends on the boundary of R.
    for (Chain& c : chains) {
      if (c.closed) continue;
      if (!OnBoundary(Work(FirstPoint(c)), c.startTau) || !OnBoundary(Work(LastPoint(c)), c.endTau))
        return QKG_FAIL(1001, "the uses of a loop on a closed surface do not join in (u, v)");
    }
    m_chainStore = chains;
    int32_t rc = MakeSeamLines(m_chainStore);
    if (rc != 1000) return rc;
    return MakeCycles(m_chainStore, cycles);
  }

  struct Chain {
    size_t loop = 0;
    bool closed = false;
    std::vector<TracedUse> uses;
    double startTau = 0.0, endTau = 0.0;
    bool used = false;
  };

  // Whether every chain is closed and runs clockwise in the working frame (a hole).
  bool OnlyHoles(const std::vector<Chain>& chains) const {
    for (const Chain& c : chains) {
      if (!c.closed) return false;
      std::vector<QkVector2d> polygon;
      for (const TracedUse& tu : c.uses)
        for (const QkVector2d& q : tu.points) polygon.push_back(Work(q));
      if (!(SignedArea(polygon) < 0.0)) return false;
    }
    return !chains.empty();
  }

  static double SignedArea(const std::vector<QkVector2d>& polygon) {
    return 0.5 * qksearch::TwiceArea(polygon);
  }

  static size_t FirstWithPoints(const std::vector<TracedUse>& uses) {
    for (size_t i = 0; i < uses.size(); ++i)
      if (!uses[i].points.empty()) return i;
    return 0;
  }
  static QkVector2d FirstPoint(const Chain& c) {
    for (const TracedUse& tu : c.uses)
      if (!tu.points.empty()) return tu.points.front();
    return QkVector2d(0, 0);
  }
  static QkVector2d LastPoint(const Chain& c) {
    for (size_t i = c.uses.size(); i-- > 0;)
      if (!c.uses[i].points.empty()) return c.uses[i].points.back();
    return QkVector2d(0, 0);
  }
  static QkVertex* FirstVertex(const Chain& c) { return E::StartOf(c.uses.front().use); }
  static QkVertex* LastVertex(const Chain& c) { return E::EndOf(c.uses.back().use); }

  // A use's points moved into the turned domain, all by one whole period where its middle lies
  // short of the line (it crosses none).
  void Shift(std::vector<QkVector2d>& points) const {
    if (points.empty()) return;
    const QkVector2d middle = points[points.size() / 2];
    for (int d = 0; d < 2; ++d) {
      if (m_shift[d] == 0.0) continue;
      const double lo = d == 0 ? m_lo.x : m_lo.y, w = d == 0 ? m_f.width.x : m_f.width.y;
      const double by = (d == 0 ? middle.x : middle.y) >= lo + m_shift[d] ? -m_shift[d]
                                                                           : w - m_shift[d];
      for (QkVector2d& q : points) (d == 0 ? q.x : q.y) += by;
    }
  }

  // Whether use b goes on where use a ends: their drops meet in (u, v), or lie apart at a
  // tolerant vertex as far as it allows, short of a seam's or a pole's step.
  bool Joined(const TracedUse& a, const TracedUse& b) const {
    const QkVector2d p = a.points.back(), q = b.points.front();
    if ((q - p).Length() <= m_eps) return true;
    const QkVertex* v = E::EndOf(a.use);
    if (!v || v != E::StartOf(b.use)) return false;
    for (int d = 0; d < 2; ++d) {
      const double w = d == 0 ? m_f.width.x : m_f.width.y;
      const double lo = d == 0 ? m_lo.x : m_lo.y, hi = d == 0 ? m_hi.x : m_hi.y;
      const double x = d == 0 ? p.x : p.y, y = d == 0 ? q.x : q.y;
      for (int side = 0; side < 2; ++side) {
        const double at = side ? hi : lo;
        if (m_f.pole[d][side] && std::fabs(x - at) <= 1e-6 * w && std::fabs(y - at) <= 1e-6 * w)
          return false;
      }
    }
    return E::TolerantJoint(*m_face->GetSurface(), v, p, q, m_f.closed, m_f.domain, m_tolerance);
  }

  QkVector2d Work(const QkVector2d& p) const { return QkVector2d(m_mirror * p.x, p.y); }
  QkVector2d Original(const QkVector2d& p) const { return QkVector2d(m_mirror * p.x, p.y); }

  // A use that runs along a seam line drops onto either side of it: it takes the side that has
  // the region on its left (running up the seam of u in the working frame, the high side).
  void SnapSeamUses(std::vector<TracedUse>& uses) const {
    for (int d = 0; d < 2; ++d) {
      if (!m_f.closed[d]) continue;
      const double lo = d == 0 ? m_lo.x : m_lo.y, hi = d == 0 ? m_hi.x : m_hi.y;
      const double tol = 1e-9 * (hi - lo);
      const QkSurface& surface = *m_face->GetSurface();
      for (TracedUse& tu : uses) {
        std::vector<QkVector2d>& p = tu.points;
        if (p.size() < 2) continue;
        bool onLo = true, onHi = true;
        for (const QkVector2d& q : p) {
          const double x = d == 0 ? q.x : q.y;
          onLo = onLo && std::fabs(x - lo) <= tol;
          onHi = onHi && std::fabs(x - hi) <= tol;
        }
        // A tolerant edge along the seam: its drop a little off the seam line on one side, as
        // far in space as the edge may lie off.
        if (!onLo && !onHi && tu.use->GetEdge()) {
          const double allowed = E::AllowedOff(*tu.use->GetEdge(), m_tolerance);
          auto near = [&](double at) {
            for (const QkVector2d& q : p) {
              QkVector2d on = q;
              (d == 0 ? on.x : on.y) = at;
              QkVector3d a, b;
              if (surface.EvaluatePoint(q, a) != 1000 || surface.EvaluatePoint(on, b) != 1000 ||
                  !(a.DistanceBetween(b) <= allowed))
                return false;
            }
            return true;
          };
          onLo = near(lo);
          onHi = !onLo && near(hi);
        }
        if (!onLo && !onHi) continue;
        // Its run along the other parameter, in the working frame.
        const double run = d == 0 ? p.back().y - p.front().y : m_mirror * (p.back().x - p.front().x);
        if (run == 0.0) continue;
        double side;
        if (d == 0) {
          const bool workingHigh = run > 0.0;  // up the seam: the region at smaller x
          side = (workingHigh == (m_mirror > 0)) ? hi : lo;
        } else {
          side = run > 0.0 ? lo : hi;  // along +x: the region at greater y
        }
        for (QkVector2d& q : p) (d == 0 ? q.x : q.y) = side;
      }
    }
  }

  // The perimeter coordinate of a point of R's boundary (working frame), counter-clockwise
  // from the corner (x0, y0): bottom, right, top, left.
  bool OnBoundary(const QkVector2d& p, double& tau) const {
    const double d[4] = {std::fabs(p.y - m_y0), std::fabs(p.x - m_x1), std::fabs(p.y - m_y1),
                         std::fabs(p.x - m_x0)};
    int side = 0;
    for (int k = 1; k < 4; ++k)
      if (d[k] < d[side]) side = k;
    if (!(d[side] <= m_eps)) return false;
    const double x = std::clamp(p.x, m_x0, m_x1), y = std::clamp(p.y, m_y0, m_y1);
    switch (side) {
      case 0: tau = x - m_x0; break;
      case 1: tau = m_w + (y - m_y0); break;
      case 2: tau = m_w + m_h + (m_x1 - x); break;
      default: tau = 2 * m_w + m_h + (m_y1 - y); break;
    }
    return true;
  }

  // The point of the boundary at tau (working frame).
  QkVector2d AtTau(double tau) const {
    const double P = 2 * (m_w + m_h);
    tau = std::fmod(std::fmod(tau, P) + P, P);
    if (tau <= m_w) return QkVector2d(m_x0 + tau, m_y0);
    if (tau <= m_w + m_h) return QkVector2d(m_x1, m_y0 + (tau - m_w));
    if (tau <= 2 * m_w + m_h) return QkVector2d(m_x1 - (tau - m_w - m_h), m_y1);
    return QkVector2d(m_x0, m_y1 - (tau - 2 * m_w - m_h));
  }

  // The kind of side k (working frame) in the original one: the direction whose seam it is (0
  // or 1), -1 a pole, -2 an open side; `high` whether it is the original's high side.
  int SideKind(int k, bool& high) const {
    if (k == 0 || k == 2) {
      high = k == 2;
      if (m_f.closed[1]) return 1;
      return m_f.pole[1][high ? 1 : 0] ? -1 : -2;
    }
    // Right (x1) and left (x0) of the working frame; mirrored, the right is the original's low.
    const bool right = k == 1;
    high = right == (m_mirror > 0);
    if (m_f.closed[0]) return 0;
    return m_f.pole[0][high ? 1 : 0] ? -1 : -2;
  }

  // The vertex of the face at a pole side (a loop's vertex there), made when none.
  QkVertex* PoleVertex(int d, int side, const std::vector<Chain>& chains) {
    QkVertex*& v = m_poles[d][side];
    if (v) return v;
    const double at = d == 0 ? (side ? m_hi.x : m_lo.x) : (side ? m_hi.y : m_lo.y);
    for (const Chain& c : chains)
      for (const TracedUse& tu : c.uses)
        for (int end = 0; end < 2 && !v; ++end) {
          if (tu.points.empty()) continue;
          const QkVector2d q = end ? tu.points.back() : tu.points.front();
          const double x = d == 0 ? q.x : q.y;
          const double w = d == 0 ? m_f.width.x : m_f.width.y;
          if (std::fabs(x - at) <= 1e-6 * w) v = end ? E::EndOf(tu.use) : E::StartOf(tu.use);
        }
    if (v) return v;
    const QkVector2d mid = m_f.domain.Evaluate(0.5, 0.5);
    QkVector3d p;
    if (m_face->GetSurface()->EvaluatePoint(d == 0 ? QkVector2d(at, mid.y) : QkVector2d(mid.x, at),
                                            p) != 1000)
      return nullptr;
    v = NewVertex(&m_context, m_brep, p, m_tolerance);
    if (v) m_madeVertices.push_back(v);
    return v;
  }

  // The vertex where both seams meet (a loop's vertex there, made when none).
  QkVertex* CornerVertex(const std::vector<Chain>& chains) {
    if (m_corner) return m_corner;
    for (const Chain& c : chains)
      for (const TracedUse& tu : c.uses)
        for (int end = 0; end < 2 && !m_corner; ++end) {
          if (tu.points.empty()) continue;
          QkVertex* v = end ? E::EndOf(tu.use) : E::StartOf(tu.use);
          if (AtCorner(end ? tu.points.back() : tu.points.front(), v)) m_corner = v;
        }
    if (m_corner) return m_corner;
    QkVector3d p;
    if (m_face->GetSurface()->EvaluatePoint(m_lo + QkVector2d(m_shift[0], m_shift[1]), p) != 1000)
      return nullptr;
    m_corner = NewVertex(&m_context, m_brep, p, m_tolerance);
    if (m_corner) m_madeVertices.push_back(m_corner);
    return m_corner;
  }

  // How far the cut's edges may end from a vertex (either given): the cut's tolerance, or the
  // vertex's own where that is larger.
  double Allowed(const QkVertex* a, const QkVertex* b = nullptr) const {
    double allowed = m_tolerance;
    for (const QkVertex* v : {a, b})
      if (v) allowed = std::fmax(allowed, v->GetTolerance());
    return allowed;
  }

  // The surface's point at q (in the turned domain).
  bool SurfacePoint(const QkVector2d& q, QkVector3d& p) const {
    return m_face->GetSurface()->EvaluatePoint(QkVector2d(Unshift(0, q.x), Unshift(1, q.y)), p) ==
           1000;
  }

  // The point of seam line d at value x of the other direction (in the turned domain).
  bool LinePoint(int d, double x, QkVector3d& p) const {
    const double value = (d == 0 ? m_lo.x : m_lo.y) + m_shift[d];
    const double along = Unshift(1 - d, x);
    return m_face->GetSurface()->EvaluatePoint(
               d == 0 ? QkVector2d(value, along) : QkVector2d(along, value), p) == 1000;
  }

  // How far apart values x and y of seam line d lie in space along the line (its chords through
  // the point half way between them, so that the line's two ends, one point, lie a whole line
  // apart), less what the coordinates' rounding leaves unknown of it.
  double Apart(int d, double x, double y) const {
    QkVector3d a, m, b;
    if (!LinePoint(d, x, a) || !LinePoint(d, 0.5 * (x + y), m) || !LinePoint(d, y, b))
      return HUGE_VAL;
    const double magnitude =
        std::fmax(qkr::MagnitudeOf(a), std::fmax(qkr::MagnitudeOf(m), qkr::MagnitudeOf(b)));
    return std::fmax(0.0,
                     a.DistanceBetween(m) + m.DistanceBetween(b) - 2 * qkr::RoundingOf(magnitude));
  }

  // Whether a loop's vertex v, where the loop lies at q, is the corner where both seams meet: q
  // lies within the tolerance of the corner in space. A millionth of a period from both seams
  // lies farther than that on a large surface or where a circle runs a few tolerances beside a
  // seam, and nearer on a small one.
  bool AtCorner(const QkVector2d& q, const QkVertex* v) const {
    QkVector3d p, corner;
    if (!SurfacePoint(q, p) || !SurfacePoint(m_lo, corner)) return false;
    const double magnitude = std::fmax(qkr::MagnitudeOf(p), qkr::MagnitudeOf(corner));
    return p.DistanceBetween(corner) - qkr::RoundingOf(magnitude) <= Allowed(v);
  }

  // Where a loop meets a seam line: the value of the other direction along it, its vertex there,
  // and whether that is the corner (AtCorner).
  struct Meet {
    double along;
    QkVertex* vertex;
    bool corner;
  };

  // Whether the loop meets seam line d at its last break so far (at a value no less than the
  // break's): at the break's own vertex (whose uses' feet lie as far apart as twice its
  // tolerance, or are taken as one within a millionth of a period), or at another vertex within
  // a millionth of a period of it that lies within the tolerance of it in space. Two vertices
  // farther apart than that are two breaks with an edge between them, however near in the
  // parameters.
  bool AtLastBreak(int d, const Meet& m, const SeamLine& line) const {
    const double ow = d == 0 ? m_f.width.y : m_f.width.x;
    const QkVertex* v = line.vertices.back();
    const bool near = m.along - line.breaks.back() <= 1e-6 * ow;
    if (m.vertex == v && near) return true;
    const double apart = Apart(d, m.along, line.breaks.back());
    if (m.vertex == v) return apart <= 2 * Allowed(v);
    return near && apart <= Allowed(v, m.vertex);
  }

  // The seam lines' breaks: where chains meet them, and their ends. The vertices at the ends are
  // found or made only when a stretch there is walked.
  int32_t MakeSeamLines(const std::vector<Chain>& chains) {
    m_chains = &chains;
    for (int d = 0; d < 2; ++d) {
      if (!m_f.closed[d]) continue;
      const int o = 1 - d;
      const double lo = d == 0 ? m_lo.x : m_lo.y, hi = d == 0 ? m_hi.x : m_hi.y;
      const double olo = o == 0 ? m_lo.x : m_lo.y, ohi = o == 0 ? m_hi.x : m_hi.y;
      const double w = hi - lo, ow = ohi - olo;
      std::vector<Meet> at;
      for (const Chain& c : chains) {
        if (c.closed) continue;
        for (int end = 0; end < 2; ++end) {
          const QkVector2d q = end ? LastPoint(c) : FirstPoint(c);
          QkVertex* v = end ? LastVertex(c) : FirstVertex(c);
          const double x = d == 0 ? q.x : q.y, y = o == 0 ? q.x : q.y;
          const double off = std::fmin(std::fabs(x - lo), std::fabs(x - hi));
          // Where the other direction is closed too, a chain's end is on both seam lines only at
          // the corner; any other end is on the seam it lies nearer in the parameters (the one
          // its chain was cut at, and the side of R a walk from it starts on), however near the
          // other.
          const bool corner = m_f.closed[o] && AtCorner(q, v);
          const bool onOther =
              m_f.closed[o] && std::fmin(std::fabs(y - olo), std::fabs(y - ohi)) < off;
          if (!corner && (off > 1e-6 * w || onOther)) continue;
          at.push_back({std::clamp(y, olo, ohi), v, corner});
        }
      }
      SeamLine& line = m_lines[d];
      std::sort(at.begin(), at.end(),
                [](const Meet& a, const Meet& b) { return a.along < b.along; });
      auto open = [&line](double value, QkVertex* v) {
        line.breaks.push_back(value);
        line.at.push_back(value);
        line.vertices.push_back(v);
        line.least.push_back(value);
        line.most.push_back(value);
      };
      // A loop's vertex at an end of the line: the corner where the other direction is closed
      // (both ends are the corner, and a vertex within a millionth of a period of it but farther
      // than the tolerance is a break beside it); one within a millionth of a period of a pole or
      // an open side.
      auto atFront = [&](const Meet& m) {
        if (m_f.closed[o]) return m.corner && m.along - olo <= ohi - m.along;
        return m.along - olo <= 1e-6 * ow;
      };
      auto atBack = [&](const Meet& m) {
        if (m_f.closed[o]) return m.corner && m.along - olo > ohi - m.along;
        return ohi - m.along <= 1e-6 * ow;
      };
      open(olo, nullptr);
      for (const Meet& m : at) {
        if (atFront(m)) {
          // The line's stretch from there starts where the vertex lies (a millionth of a period
          // is more than the tolerance on a large surface). A vertex taken onto the other seam
          // from beyond it lies past the end: at the surface's own seam the iso-curve stops at
          // the end, on the face's side of that seam.
          line.vertices.front() = m.vertex;
          line.at.front() = PlaceAlong(d, m.vertex, olo, 1e-6 * ow);
          line.most.front() = std::fmax(line.most.front(), m.along);
        } else if (atBack(m)) {
          continue;
        } else if (line.breaks.size() > 1 && AtLastBreak(d, m, line)) {
          line.most.back() = std::fmax(line.most.back(), m.along);
        } else {
          open(m.along, m.vertex);
        }
      }
      open(ohi, nullptr);
      for (const Meet& m : at)
        if (atBack(m)) {
          line.vertices.back() = m.vertex;
          line.at.back() = PlaceAlong(d, m.vertex, ohi, 1e-6 * ow);
          line.least.back() = std::fmin(line.least.back(), m.along);
        }
      // Both ends of a line whose other direction is closed are the one corner. An end that
      // takes the vertex of the line's other end keeps the line's end as its place, which lies
      // within the tolerance of that vertex (AtCorner), as the other seam line's stretches from
      // the corner do: the vertex's own place along this line would lie a period from the other
      // end's, past this end and across the other seam, where the loop's point there lies inside
      // the line. At the corner the two lines' stretches meet.
      if (m_f.closed[o]) {
        if (!line.vertices.front()) line.vertices.front() = line.vertices.back();
        if (!line.vertices.back()) line.vertices.back() = line.vertices.front();
      }
      const size_t n = line.breaks.size() - 1;
      line.edges.assign(n, nullptr);
      line.needed.assign(n, false);
      line.uses[0].assign(n, nullptr);
      line.uses[1].assign(n, nullptr);
    }
    return 1000;
  }

  // Where the vertex lies along seam line d (the value of the other direction, in the turned
  // domain), found from `end`, the line's end that stands for it: the loops' uses along a seam
  // are taken onto it, and with them the ends of the loops beside it, which a point on a large
  // surface a hair beside the seam lies farther from than its tolerance. `end` itself where the
  // vertex does not lie within `slack` of it.
  double PlaceAlong(int d, const QkVertex* v, double end, double slack) const {
    if (!v) return end;
    const int o = 1 - d;
    const double value = (d == 0 ? m_lo.x : m_lo.y) + m_shift[d];
    const QkVector3d target = v->GetPoint();
    double x = end;
    for (int k = 0; k < 4; ++k) {
      const double along = Unshift(o, x);
      const QkVector2d uv = d == 0 ? QkVector2d(value, along) : QkVector2d(along, value);
      QkVector3d e[3];
      if (m_face->GetSurface()->Evaluate(uv, 1, 1, 1, 1, 1, e) != 1000) return end;
      const QkVector3d& speed = o == 0 ? e[2] : e[1];
      const double s2 = speed.Dot(speed);
      if (!(s2 > 0.0) || !std::isfinite(s2)) return end;
      const double step = (target - e[0]).Dot(speed) / s2;
      if (!std::isfinite(step)) return end;
      x += step;
      if (std::fabs(step) <= 1e-15 * std::fmax(1.0, std::fabs(x))) break;
    }
    return std::fabs(x - end) <= slack ? x : end;
  }

  // The vertex at end `side` of seam line d: a pole's or the corner's.
  QkVertex* LineEnd(int d, int side) {
    const int o = 1 - d;
    if (m_f.pole[o][side]) return PoleVertex(o, side, *m_chains);
    if (m_f.closed[o]) return CornerVertex(*m_chains);
    return nullptr;
  }

  // The stretches of seam line d from value a to value b of the other parameter, appended.
  void Walk(int d, double a, double b, std::vector<CycleItem>& items) {
    SeamLine& line = m_lines[d];
    const bool up = b > a;
    const double from = std::fmin(a, b), to = std::fmax(a, b);
    // The walk's ends are R's corners or where chains end, each of them a value at which a loop
    // meets a break (through the perimeter's coordinate, to its rounding): a stretch is walked
    // where the walk passes both its breaks.
    const double rounding = 1e-12 * std::fmax(m_w, m_h);
    std::vector<size_t> stretches;
    for (size_t i = 0; i + 1 < line.breaks.size(); ++i) {
      if (line.most[i] >= to - rounding || line.least[i + 1] <= from + rounding) continue;
      stretches.push_back(i);
    }
    if (!up) std::reverse(stretches.begin(), stretches.end());
    for (size_t i : stretches) {
      line.needed[i] = true;
      CycleItem item;
      item.seam = d;
      item.stretch = i;
      item.with = up;
      items.push_back(item);
    }
  }

  // The seam stretches walked, as edges with their four uses (and their ends' vertices).
  int32_t Materialize() {
    for (int d = 0; d < 2; ++d) {
      SeamLine& line = m_lines[d];
      const size_t last = line.vertices.size() - 1;
      for (size_t i = 0; i < line.edges.size(); ++i) {
        if (!line.needed[i]) continue;
        if (!line.vertices[i] && i == 0) line.vertices[i] = LineEnd(d, 0);
        if (!line.vertices[i + 1] && i + 1 == last) line.vertices[i + 1] = LineEnd(d, 1);
        if (m_f.closed[1 - d]) {
          // One corner at both ends.
          if (!line.vertices[0]) line.vertices[0] = line.vertices[last];
          if (!line.vertices[last]) line.vertices[last] = line.vertices[0];
        }
        QkVertex* v0 = line.vertices[i];
        QkVertex* v1 = line.vertices[i + 1];
        if (!v0 || !v1) return QKG_FAIL(1001, "a seam stretch of a face ends at no vertex");
        QkEdge* edge = nullptr;
        const double value = (d == 0 ? m_lo.x : m_lo.y) + m_shift[d];
        // From vertex to vertex (an end that takes a pole's or the corner's vertex, or the one
        // at the line's other end, runs to the line's end).
        int32_t rc = NewIsoEdge(m_context, m_brep, *m_face->GetSurface(),
                                d == 0 ? QK_U_PARAM : QK_V_PARAM, value,
                                QkExtent1d(Unshift(1 - d, line.at[i]), Unshift(1 - d, line.at[i + 1])),
                                v0, v1, m_tolerance, edge);
        if (rc != 1000) return rc;
        m_madeEdges.push_back(edge);
        QkEdgeuse* uses[4];
        if (!NewUses(&m_context, edge, uses)) return QKG_FAIL(1002, "no memory for the edge uses");
        line.edges[i] = edge;
        line.uses[0][i] = uses[0];
        line.uses[1][i] = uses[2];
      }
    }
    return 1000;
  }

  // What a failed cut made goes again: the B-rep is as it was.
  void Undo(std::vector<QkLoopuse*>& loopuses, std::vector<QkFace*>& faces) {
    for (QkLoopuse* lu : loopuses) {
      if (!lu) continue;
      QkLoop* loop = lu->GetLoop();
      QkLoopuse* mate = lu->GetMate();
      delete mate;
      delete lu;
      delete loop;
    }
    loopuses.clear();
    for (QkFace* face : faces) {
      QkFaceuse* up = E::Up(face);
      QkFaceuse* down = E::Down(face);
      delete down;
      delete up;
      delete E::SurfaceOf(face);
      delete face;
    }
    faces.clear();
    for (QkEdge* edge : m_madeEdges) {
      for (QkTopology* u = edge->GetList(); u; u = edge->GetList()) delete u;
      delete E::CurveOf(edge);
      delete edge;
    }
    m_madeEdges.clear();
    for (QkVertex* v : m_madeVertices) delete v;
    m_madeVertices.clear();
  }

  // The boundary of R from tau0 round to tau1 (counter-clockwise), as items and polygon points.
  int32_t WalkBoundary(double tau0, double tau1, Cycle& cycle) {
    const double P = 2 * (m_w + m_h);
    const double T[5] = {0.0, m_w, m_w + m_h, 2 * m_w + m_h, P};
    double remaining = std::fmod(std::fmod(tau1 - tau0, P) + P, P);
    if (remaining > P - m_eps) remaining = 0.0;
    double t = std::fmod(std::fmod(tau0, P) + P, P);
    // What is left of the walk once it has turned a corner of R may be shorter than a millionth
    // of a period and still pass a seam stretch longer than the tolerance (where a loop meets
    // the seam that near the corner): along a seam the stretches it passes tell (Walk); along a
    // pole or an open side a rest that short is none.
    for (int guard = 0; remaining > 1e-12 * P && guard < 8; ++guard) {
      int k = 0;
      while (k < 3 && t >= T[k + 1] - 1e-12 * P) ++k;
      const double end = std::fmin(T[k + 1], t + remaining);
      bool high = false;
      const int kind = SideKind(k, high);
      if (kind < 0 && remaining <= m_eps) break;
      const QkVector2d a = Original(AtTau(t)), b = Original(AtTau(end));
      if (kind == -2) {
        m_openSide = true;
        return QKG_FAIL(1001, "a face reaches its surface's edge without an edge");
      }
      if (kind == 0) Walk(0, a.y, b.y, cycle.items);
      if (kind == 1) Walk(1, a.x, b.x, cycle.items);
      cycle.polygon.push_back(Work(b));
      remaining -= end - t;
      t = end >= P ? 0.0 : end;
    }
    return 1000;
  }

  void AddChain(const Chain& c, Cycle& cycle) {
    for (const TracedUse& tu : c.uses) {
      CycleItem item;
      item.use = tu.use;
      cycle.items.push_back(item);
      for (const QkVector2d& q : tu.points) cycle.polygon.push_back(Work(q));
      if (tu.use == m_firstUse) cycle.hasFirstUse = true;
    }
  }

  int32_t MakeCycles(std::vector<Chain>& chains, std::vector<Cycle>& cycles) {
    const QkEdgeuse* first = m_loopuses.empty() ? nullptr : m_loopuses[0]->GetFirstEdgeuse();
    m_firstUse = first;
    for (Chain& c : chains) {
      if (c.used) continue;
      Cycle cycle;
      if (c.closed) {
        AddChain(c, cycle);
        c.used = true;
      } else {
        Chain* at = &c;
        for (size_t guard = 0; guard <= chains.size(); ++guard) {
          AddChain(*at, cycle);
          at->used = true;
          // The next chain start counter-clockwise from this chain's end.
          Chain* next = nullptr;
          double best = HUGE_VAL;
          const double P = 2 * (m_w + m_h);
          for (Chain& d : chains) {
            if (d.closed || (d.used && &d != &c)) continue;
            double ahead = std::fmod(std::fmod(d.startTau - at->endTau, P) + P, P);
            if (ahead > P - m_eps) ahead = 0.0;
            if (ahead < best) {
              best = ahead;
              next = &d;
            }
          }
          if (!next) return QKG_FAIL(1001, "a cut-open loop of a face does not close");
          const int32_t rc = WalkBoundary(at->endTau, next->startTau, cycle);
          if (rc != 1000) return rc;
          if (next == &c) break;
          if (guard == chains.size()) return QKG_FAIL(1001, "a cut-open loop of a face does not close");
          at = next;
        }
      }
      cycles.push_back(cycle);
    }
    // With no outer boundary among them, the holes lie in the whole of R.
    bool outer = false;
    for (Cycle& cycle : cycles) {
      cycle.area = SignedArea(cycle.polygon);
      outer = outer || cycle.area > 0.0;
    }
    if (!outer) {
      // Round R in two halves (a walk from a point back to itself is no walk).
      Cycle whole;
      whole.polygon.push_back(AtTau(0.0));
      const double half = m_w + m_h;
      int32_t rc = WalkBoundary(0.0, half, whole);
      if (rc == 1000) rc = WalkBoundary(half, 0.0, whole);
      if (rc != 1000) return rc;
      whole.area = m_w * m_h;
      cycles.insert(cycles.begin(), whole);
    }
    return 1000;
  }

  static bool Inside(const std::vector<QkVector2d>& polygon, const QkVector2d& p) {
    bool in = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const QkVector2d& a = polygon[i];
      const QkVector2d& b = polygon[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        in = !in;
    }
    return in;
  }

  // The face's loops made again from the cycles: the outer cycle with the face's first use
  // (else the first) stays with the face, each other outer cycle is a new face; each hole goes
  // with the outer cycle around it.
  int32_t Rebuild(std::vector<Cycle>& cycles, const std::vector<QkLoopuse*>& untouched,
                  QkTA<QkFace*>& newFaces) {
    std::vector<size_t> outers, holes;
    for (size_t i = 0; i < cycles.size(); ++i) {
      if (cycles[i].items.empty()) continue;
      (cycles[i].area > 0.0 ? outers : holes).push_back(i);
    }
    if (outers.empty()) return QKG_FAIL(1001, "a cut-open face has no outer loop");
    std::stable_sort(outers.begin(), outers.end(),
                     [&](size_t a, size_t b) { return cycles[a].hasFirstUse && !cycles[b].hasFirstUse; });
    std::vector<size_t> owner(cycles.size(), outers[0]);
    for (size_t h : holes) {
      const QkVector2d probe = cycles[h].polygon.empty() ? QkVector2d(0, 0) : cycles[h].polygon[0];
      double least = HUGE_VAL;
      for (size_t o : outers)
        if (cycles[o].area < least && Inside(cycles[o].polygon, probe)) {
          least = cycles[o].area;
          owner[h] = o;
        }
    }
    // Each use, and each seam stretch each way, belongs to one cycle once: loops that run
    // against the face's sense together (two loops of a band turning the same way about it)
    // have two cycles walk one stretch the same way, and a use linked into two loops would
    // leave neither closed.
    {
      std::vector<std::tuple<const QkEdgeuse*, int, size_t, bool>> items;
      for (const Cycle& cycle : cycles)
        for (const CycleItem& item : cycle.items)
          items.emplace_back(item.use, item.seam, item.stretch, item.with);
      std::sort(items.begin(), items.end());
      if (std::adjacent_find(items.begin(), items.end()) != items.end())
        return QKG_FAIL(1001, "the loops of a face cut open at its seams run against each other");
    }
    // Everything new first (the seam edges, a loop per cycle, a face per outer cycle but the
    // first), so that a failure leaves the B-rep as it was.
    std::vector<QkLoopuse*> ups(cycles.size(), nullptr);
    std::vector<QkFace*> made;
    int32_t rc = Materialize();
    for (size_t i = 0; i < cycles.size() && rc == 1000; ++i) {
      if (cycles[i].items.empty()) continue;
      QkLoop* loop = E::Make<QkLoop>(&m_context);
      QkLoopuse* up = loop ? E::Make<QkLoopuse>(&m_context) : nullptr;
      QkLoopuse* down = up ? E::Make<QkLoopuse>(&m_context) : nullptr;
      if (!down) {
        delete up;
        delete loop;
        rc = QKG_FAIL(1002, "no memory for the loop");
        break;
      }
      E::LoopOf(up) = E::LoopOf(down) = loop;
      E::MateOf(up) = down;
      E::MateOf(down) = up;
      E::UpwardOf(loop) = up;
      ups[i] = up;
    }
    std::vector<QkFace*> faces(cycles.size(), m_face);
    for (size_t k = 1; k < outers.size() && rc == 1000; ++k) {
      QkFace* piece = nullptr;
      rc = E::NewFaceLike(m_brep, m_face, piece);
      if (piece) made.push_back(piece);
      faces[outers[k]] = piece;
    }
    if (rc != 1000) {
      Undo(ups, made);
      return rc;
    }
    for (QkFace* piece : made) newFaces.Add(piece);
    for (size_t h : holes) faces[h] = faces[owner[h]];
    // The old loops go (their uses move into the new ones); loops of uses without curves stay.
    for (QkLoopuse* lu : m_loopuses) {
      QkLoopuse* mate = lu->GetMate();
      E::FirstOf(lu) = nullptr;
      if (mate) E::FirstOf(mate) = nullptr;
      QkBrepBuilder::DeleteLoopuse(lu);
      if (mate) QkBrepBuilder::DeleteLoopuse(mate);
    }
    (void)untouched;
    // Outer loops first in each face.
    std::vector<size_t> order = outers;
    order.insert(order.end(), holes.begin(), holes.end());
    for (size_t i : order) {
      Cycle& cycle = cycles[i];
      std::vector<QkEdgeuse*> chain;
      for (const CycleItem& item : cycle.items) {
        if (item.use) {
          chain.push_back(item.use);
        } else {
          const SeamLine& line = m_lines[item.seam];
          chain.push_back(line.uses[item.with ? 0 : 1][item.stretch]);
        }
      }
      QkLoopuse* up = ups[i];
      QkLoopuse* down = up->GetMate();
      const QkOrTy role = cycle.area > 0.0 ? QK_OR_SAME : QK_OR_OPPOSITE;
      up->SetOrientation(role);
      down->SetOrientation(role);
      QkFace* target = faces[i];
      E::Up(target)->PostInsert(up);
      E::Down(target)->PostInsert(down);
      SetChain(up, chain);
    }
    for (int d = 0; d < 2; ++d)
      for (QkEdge* e : m_lines[d].edges)
        if (e) E::OrderRing(e);
    E::OrderRings(E::EdgesOf(m_face));
    for (uint32_t i = 0; i < newFaces.GetSize(); ++i) E::OrderRings(E::EdgesOf(newFaces[i]));
    return 1000;
  }

  const QkContext& m_context;
  QkBrep& m_brep;
  QkFace* m_face;
  const SurfaceFrame& m_f;
  double m_tolerance;
  QkVector2d m_lo, m_hi;
  double m_mirror = 1.0;
  double m_x0 = 0, m_x1 = 0, m_y0 = 0, m_y1 = 0, m_w = 0, m_h = 0, m_eps = 0;
  std::vector<QkLoopuse*> m_loopuses;
  const QkEdgeuse* m_firstUse = nullptr;
  SeamLine m_lines[2];
  QkVertex* m_poles[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  QkVertex* m_corner = nullptr;
  // A value of direction d in the turned domain, back in the surface's.
  double Unshift(int d, double x) const {
    if (m_shift[d] == 0.0) return x;
    const double lo = d == 0 ? m_lo.x : m_lo.y, w = d == 0 ? m_f.width.x : m_f.width.y;
    x += m_shift[d];
    return x > lo + w + 1e-12 * w ? x - w : x;
  }

  double m_shift[2] = {0.0, 0.0};
  const std::vector<Chain>* m_chains = nullptr;
  std::vector<Chain> m_chainStore;  // the chains of the cut made (the seam lines refer to them)
  bool m_openSide = false;
  std::vector<QkEdge*> m_madeEdges;
  std::vector<QkVertex*> m_madeVertices;
};

int32_t CutOpen(const QkContext& context, QkBrep& brep, QkFace* face, const SurfaceFrame& f,
                const std::vector<LoopTrace>& traces, double tolerance, const double shift[2],
                QkTA<QkFace*>& newFaces) {
  SeamCutter cutter(context, brep, face, f, tolerance, shift);
  bool cut = false;
  const uint32_t before = newFaces.GetSize();
  const int32_t rc = cutter.Run(traces, cut, newFaces);
  if (rc == 1000 && cut) {
    ClearUVCurves(face);
    for (uint32_t i = before; i < newFaces.GetSize(); ++i) ClearUVCurves(newFaces[i]);
  }
  return rc;
}

// The face cut open at its seams, or with `shift` at the lines that far beyond them.
int32_t SplitFaceAt(const QkContext& context, double tolerance, QkFace* face,
                    QkTA<QkFace*>& newFaces, const double shift[2]) {
  QkBrep* brep = face->GetBrep();
  const QkSurface* surface = face->GetSurface();
  if (!brep || !surface) return QKG_FAIL(1001, "a face without a surface or B-rep");
  const SurfaceFrame f = FrameOf(*surface);
  if (!f.closed[0] && !f.closed[1]) return 1000;
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    tolerance = std::fmax(brep->GetTolerance(), 1e-9);
  std::vector<QkLoopuse*> loopuses = UpwardLoopuses(face);
  if (loopuses.empty()) {
    if (shift[0] != 0.0 || shift[1] != 0.0) return QKG_FAIL(1001, "a face without loops");
    return QkTrimmingTools::MakeNaturalBoundary(face, tolerance);
  }
  const double dropTolerance = std::fmax(1e-3 * tolerance, 1e-12);

  // Edges that cross a seam are split there: every loop then passes each seam at vertices, and
  // the face is traced again.
  std::vector<LoopTrace> traces(loopuses.size());
  std::vector<Crossing> crossings;
  auto trace = [&]() {
    traces.assign(loopuses.size(), LoopTrace());
    crossings.clear();
    for (size_t i = 0; i < loopuses.size(); ++i) {
      const int32_t rc = TraceLoop(context, *surface, f, dropTolerance, tolerance, loopuses[i],
                                   traces[i], crossings, shift);
      if (rc != 1000) return rc;
    }
    return 1000;
  };
  int32_t rc = trace();
  if (rc != 1000) return rc;
  if (!crossings.empty()) {
    ClearUVCurves(face);
    // Later parameters first, so that each split leaves the earlier ones on the original edge.
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
      return a.edge != b.edge ? a.edge < b.edge : a.t > b.t;
    });
    // An edge used twice in the face (a seam's) is found crossing twice at one place.
    crossings.erase(std::unique(crossings.begin(), crossings.end(),
                                [](const Crossing& a, const Crossing& b) {
                                  const QkExtent1d i = a.edge->GetInterval();
                                  return a.edge == b.edge &&
                                         std::fabs(a.t - b.t) <=
                                             1e-9 * (i.GetMax() - i.GetMin());
                                }),
                    crossings.end());
    const uint32_t word = brep->GetEditingWord();
    brep->SetFirstSwitch(1);
    for (const Crossing& c : crossings) {
      QkVertex* v = nullptr;
      QkEdge* second = nullptr;
      QkEdgeuse* use = nullptr;
      rc = brep->SplitEdge(c.edge, c.t, v, second, use);
      if (rc != 1000) {
        brep->SetEditingWord(word);
        return rc;
      }
    }
    brep->SetEditingWord(word);
    if ((rc = trace()) != 1000) return rc;
    if (!crossings.empty()) return QKG_FAIL(1001, "an edge split at a seam still crosses it");
  }
  return CutOpen(context, *brep, face, f, traces, tolerance, shift, newFaces);
}

int32_t SplitFaceAtSeams(const QkContext& context, double tolerance, QkFace* face,
                         QkTA<QkFace*>& newFaces) {
  const double none[2] = {0.0, 0.0};
  return SplitFaceAt(context, tolerance, face, newFaces, none);
}

// The face cut open at its seams (and the faces cut from it, those of `newFaces` from `first`
// on) cut again along the middle of each closed direction: each cut open once more in the
// domain turned by half a period in that direction, whose seam lies at the middle.
int32_t SplitAtMiddles(const QkContext& context, double tolerance, QkFace* face,
                       QkTA<QkFace*>& newFaces, uint32_t first) {
  const SurfaceFrame f = FrameOf(*face->GetSurface());
  for (int d = 0; d < 2; ++d) {
    if (!f.closed[d]) continue;
    double shift[2] = {0.0, 0.0};
    shift[d] = 0.5 * (d == 0 ? f.width.x : f.width.y);
    std::vector<QkFace*> pieces{face};
    for (uint32_t i = first; i < newFaces.GetSize(); ++i) pieces.push_back(newFaces[i]);
    for (QkFace* piece : pieces) {
      const int32_t rc = SplitFaceAt(context, tolerance, piece, newFaces, shift);
      if (rc != 1000) return rc;
    }
  }
  return 1000;
}

}  // namespace

int32_t QkTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance, QkFace* face,
                                      QkTA<QkFace*>& newFaces, int splitAtMiddle) {
  if (!face || !face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  const uint32_t first = newFaces.GetSize();
  const int32_t rc = SplitFaceAtSeams(context, tolerance, face, newFaces);
  if (rc != 1000 || splitAtMiddle == 0) return rc;
  return SplitAtMiddles(context, tolerance, face, newFaces, first);
}

int32_t QkTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance, QkBrep* brep,
                                      QkTA<QkFace*>& newFaces, int splitAtMiddle) {
  if (!brep) return QKG_FAIL(1001, "no B-rep");
  if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = brep->GetTolerance();
  std::vector<QkFace*> faces;
  const QkOwningTopology* holder = E::FaceHolder(*brep);
  const QkTopology* t = holder ? holder->GetList() : nullptr;
  for (uint32_t i = 0; holder && i < holder->GetSize() && t; ++i, t = t->GetNext())
    faces.push_back(static_cast<QkFace*>(const_cast<QkTopology*>(t)));
  for (QkFace* face : faces)
    if (!face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  for (QkFace* face : faces) {
    const int32_t rc = SplitAtSeams(context, tolerance, face, newFaces, splitAtMiddle);
    if (rc != 1000) return rc;
  }
  return 1000;
}

int32_t QkTrimmingTools::MakeNaturalBoundary(QkFace* face, double tolerance) {
  if (!face || !face->GetSurface() || !face->GetBrep() || !face->GetUpwardFaceuse())
    return QKG_FAIL(1001, "a face without a surface or B-rep");
  if (!UpwardLoopuses(face).empty()) return QKG_FAIL(1001, "the face has loops");
  QkBrep& brep = *face->GetBrep();
  const QkContext* context = brep.GetContext();
  if (!context) return QKG_FAIL(1001, "a B-rep without a context");
  const QkSurface& s = *face->GetSurface();
  const SurfaceFrame f = FrameOf(s);
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    tolerance = std::fmax(brep.GetTolerance(), 1e-9);
  const QkVector2d lo = f.domain.GetMin(), hi = f.domain.GetMax();
  // The loop and its two uses.
  QkLoop* loop = E::Make<QkLoop>(context);
  QkLoopuse* up = loop ? E::Make<QkLoopuse>(context) : nullptr;
  QkLoopuse* down = up ? E::Make<QkLoopuse>(context) : nullptr;
  if (!down) {
    delete up;
    delete loop;
    return QKG_FAIL(1002, "no memory for the loop");
  }
  E::LoopOf(up) = E::LoopOf(down) = loop;
  E::MateOf(up) = down;
  E::MateOf(down) = up;
  E::UpwardOf(loop) = up;
  up->SetOrientation(QK_OR_SAME);
  down->SetOrientation(QK_OR_SAME);
  int32_t rc = 1000;
  std::vector<QkEdgeuse*> chain;
  std::vector<QkEdge*> made;
  std::vector<QkVertex*> points;
  // On failure everything made goes again (the uses with their edges).
  auto undo = [&](int32_t code) {
    for (QkEdge* e : made) {
      for (QkTopology* u = e->GetList(); u; u = e->GetList()) delete u;
      delete E::CurveOf(e);
      delete e;
    }
    for (QkVertex* v : points) delete v;
    delete up;
    delete down;
    delete loop;
    return code;
  };
  if (f.closed[0] && f.closed[1]) {
    // Two closed seams through one corner vertex: along u at v = lo, along v at u = lo.
    QkVector3d corner;
    if ((rc = s.EvaluatePoint(lo, corner)) != 1000) return undo(rc);
    QkVertex* v = NewVertex(context, brep, corner, tolerance);
    if (!v) return undo(QKG_FAIL(1002, "no memory for the vertex"));
    points.push_back(v);
    QkEdge *alongU = nullptr, *alongV = nullptr;
    if ((rc = NewIsoEdge(*context, brep, s, QK_V_PARAM, lo.y, QkExtent1d(lo.x, hi.x), v, v,
                         tolerance, alongU)) != 1000)
      return undo(rc);
    made.push_back(alongU);
    if ((rc = NewIsoEdge(*context, brep, s, QK_U_PARAM, lo.x, QkExtent1d(lo.y, hi.y), v, v,
                         tolerance, alongV)) != 1000)
      return undo(rc);
    made.push_back(alongV);
    QkEdgeuse *a[4], *b[4];
    if (!NewUses(context, alongU, a) || !NewUses(context, alongV, b))
      return undo(QKG_FAIL(1002, "no memory for the edge uses"));
    // Counter-clockwise round the domain: +u at v = lo, +v at u = hi, -u at v = hi, -v at
    // u = lo (the other way for a face of sense 2).
    chain = {a[0], b[0], a[2], b[2]};
    if (face->GetSense() == QK_OR_OPPOSITE) chain = {b[0], a[0], b[2], a[2]};
  } else {
    // One closed direction; the other's two sides collapse to poles.
    const int d = f.closed[0] ? 0 : 1;
    const int other = 1 - d;
    if (!f.closed[d] || !f.pole[other][0] || !f.pole[other][1])
      return undo(QKG_FAIL(1001, "a surface whose natural domain has no boundary of seams and poles"));
    const QkSurfParamType iso = d == 0 ? QK_U_PARAM : QK_V_PARAM;
    const double at = d == 0 ? lo.x : lo.y;
    const QkExtent1d range = d == 0 ? QkExtent1d(lo.y, hi.y) : QkExtent1d(lo.x, hi.x);
    QkVector3d p0, p1;
    const QkVector2d q0 = d == 0 ? QkVector2d(at, range.GetMin()) : QkVector2d(range.GetMin(), at);
    const QkVector2d q1 = d == 0 ? QkVector2d(at, range.GetMax()) : QkVector2d(range.GetMax(), at);
    if ((rc = s.EvaluatePoint(q0, p0)) != 1000 || (rc = s.EvaluatePoint(q1, p1)) != 1000)
      return undo(rc);
    QkVertex* v0 = NewVertex(context, brep, p0, tolerance);
    if (v0) points.push_back(v0);
    QkVertex* v1 = v0 ? NewVertex(context, brep, p1, tolerance) : nullptr;
    if (!v1) return undo(QKG_FAIL(1002, "no memory for the vertices"));
    points.push_back(v1);
    QkEdge* seam = nullptr;
    if ((rc = NewIsoEdge(*context, brep, s, iso, at, range, v0, v1, tolerance, seam)) != 1000)
      return undo(rc);
    made.push_back(seam);
    QkEdgeuse* u[4];
    if (!NewUses(context, seam, u)) return undo(QKG_FAIL(1002, "no memory for the edge uses"));
    chain = {u[0], u[2]};
  }
  E::Up(face)->PostInsert(up);
  E::Down(face)->PostInsert(down);
  SetChain(up, chain);
  for (QkEdge* e : made) E::OrderRing(e);
  return 1000;
}
