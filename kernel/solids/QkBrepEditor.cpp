// The small steps of topology edits: rings of pairs, roles of a face's uses, chains of a
// loop's uses, places in child lists, joins of loops, copies of attributes.
#include "QkBrepEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qk/QkAttribute.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/QkContext.h"
#include "QkGeomSupport.h"

namespace {

// At most this many steps along a chain of edge uses.
constexpr uint32_t kMaxChain = 100000000;

// Replaces the owner's list by the children in the given order.
void Relist(QkOwningTopology* owner, const std::vector<QkTopology*>& children) {
  while (QkTopology* child = owner->GetList()) owner->Remove(child);
  for (QkTopology* child : children) owner->PostInsert(child);
}

}  // namespace

// Each link may be missing: a null use, a use with no loop use, or a loop use with no face use.
// The null is passed along, so any missing link gives a null face.
QkFace* QkBrepEditor::FaceOf(const QkEdgeuse* use) {
  const QkLoopuse* lu = use ? use->GetLoopuse() : nullptr;
  const QkFaceuse* fu = lu ? lu->GetFaceuse() : nullptr;
  return fu ? fu->GetFace() : nullptr;
}

// The region is reached through the loop use's own shell rather than its face use, so this also
// answers for loop uses that have no face use. Any missing link gives null.
QkRegion* QkBrepEditor::RegionOf(const QkEdgeuse* use) {
  const QkLoopuse* lu = use ? use->GetLoopuse() : nullptr;
  QkShell* shell = lu ? lu->GetShell() : nullptr;
  return shell ? shell->GetRegion() : nullptr;
}

// `use` must not be null, unlike in FaceOf. When the loop use has a face use, that face use's
// orientation decides for every edge use under it. The edge use's own orientation counts only when
// there is no face use.
bool QkBrepEditor::IsUpward(const QkEdgeuse* use) {
  const QkLoopuse* lu = use->GetLoopuse();
  const QkFaceuse* fu = lu ? lu->GetFaceuse() : nullptr;
  if (fu) return fu->GetOrientation() == QK_OR_SAME;
  return use->GetOrientation() == QK_OR_SAME;
}

void QkBrepEditor::OrderRing(QkEdge* edge) {
  std::vector<QkTopology*> uses = Children<QkTopology>(edge);
  if (uses.size() < 2) return;
  std::vector<QkTopology*> ordered;
  std::vector<bool> taken(uses.size(), false);
  auto indexOf = [&](const QkTopology* t) -> size_t {
    for (size_t i = 0; i < uses.size(); ++i)
      if (uses[i] == t) return i;
    return uses.size();
  };
  // The ring is walked once in its current order. Each use not yet placed starts a pair with its
  // mate when the mate is in the ring and still unplaced. A use whose mate is absent or already
  // placed stands alone as a pair of one.
  for (size_t i = 0; i < uses.size(); ++i) {
    if (taken[i]) continue;
    QkEdgeuse* a = static_cast<QkEdgeuse*>(uses[i]);
    taken[i] = true;
    QkEdgeuse* b = a->m_mate;
    const size_t j = indexOf(b);
    if (j == uses.size() || taken[j]) b = nullptr;
    if (b) taken[j] = true;
    QkEdgeuse* first = a;
    QkEdgeuse* second = b;
    if (b) {
      // In the first pair, the two are swapped only when the mate is upward and the use is not.
      // When both or neither are upward, the ring keeps its current leader.
      if (ordered.empty()) {
        if (!IsUpward(a) && IsUpward(b)) std::swap(first, second);
      } else {
        // The region faced by the last placed use (the previous mate, or a lone use) decides which
        // use leads. The use facing that same region leads, so neighbours across pairs face one
        // region. When neither faces it, the upward rule of the first pair applies.
        QkRegion* faced = RegionOf(static_cast<QkEdgeuse*>(ordered.back()));
        if (RegionOf(a) == faced)
          ;
        else if (RegionOf(b) == faced)
          std::swap(first, second);
        else if (!IsUpward(a) && IsUpward(b))
          std::swap(first, second);
      }
    }
    ordered.push_back(first);
    if (second) ordered.push_back(second);
  }
  // The list is rebuilt only when the order actually changed.
  if (ordered == uses) return;
  Relist(edge, ordered);
}

void QkBrepEditor::OrderRings(const std::vector<QkEdge*>& edges) {
  for (QkEdge* edge : edges) OrderRing(edge);
}

std::vector<QkEdge*> QkBrepEditor::EdgesOf(const QkFace* face) {
  std::vector<QkEdge*> out;
  const QkFaceuse* up = Up(face);
  if (!up) return out;
  // Only the upward face use's loops are read, in list and chain order. Edge uses without an edge
  // add nothing, and the linear search keeps each edge once, at its first appearance.
  for (QkTopology* l : Children<QkTopology>(up))
    for (QkEdgeuse* e : Chain(static_cast<QkLoopuse*>(l)))
      if (QkEdge* edge = e->GetEdge())
        if (std::find(out.begin(), out.end(), edge) == out.end()) out.push_back(edge);
  return out;
}

std::vector<QkVertex*> QkBrepEditor::VerticesOf(const QkFace* face) {
  std::vector<QkVertex*> out;
  const QkFaceuse* up = Up(face);
  if (!up) return out;
  for (QkTopology* l : Children<QkTopology>(up))
    for (QkEdgeuse* e : Chain(static_cast<QkLoopuse*>(l)))
      if (QkVertex* v = StartOf(e))
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  return out;
}

void QkBrepEditor::MergeVertexInto(QkBrep& brep, QkVertex* gone, QkVertex* keep,
                                   const std::vector<QkEdge*>& edges) {
  // Only the listed edges are redirected, so the caller passes every edge that ends at `gone`,
  // which is deleted below. An edge with both ends at `gone` has both moved.
  for (QkEdge* e : edges) {
    if (e->GetStartVertex() == gone) StartVertexOf(e) = keep;
    if (e->GetEndVertex() == gone) EndVertexOf(e) = keep;
  }
  // Children returns a snapshot, so moving each vertex use out of `gone` does not disturb the
  // walk.
  for (QkVertexuse* vu : Children<QkVertexuse>(gone)) {
    gone->Remove(vu);
    keep->PostInsert(vu);
  }
  keep->SetTolerance(std::max(keep->GetTolerance(), gone->GetTolerance()));
  VertexHolder(brep)->Remove(gone);
  delete gone;
}

std::vector<QkEdgeuse*> QkBrepEditor::Chain(const QkLoopuse* loopuse) {
  std::vector<QkEdgeuse*> out;
  QkEdgeuse* first = loopuse->m_first;
  QkEdgeuse* e = first;
  // The walk stops on returning to the first use, on a null next, or after kMaxChain steps. A loop
  // use with no first use gives an empty chain. Example: a→b→c→a gives [a, b, c].
  for (uint32_t steps = 0; e && steps < kMaxChain; ++steps) {
    out.push_back(e);
    e = e->m_nextInLoop;
    if (e == first) break;
  }
  return out;
}

void QkBrepEditor::Relink(QkLoopuse* loopuse, const std::vector<QkEdgeuse*>& chain) {
  // The modular indices close the chain into a ring. For n = 3, chain[2]'s next is chain[0], and
  // chain[0]'s last is chain[(0 + 3 − 1) % 3] = chain[2]. A single use links to itself, and an
  // empty chain only clears m_first.
  loopuse->m_first = chain.empty() ? nullptr : chain[0];
  const size_t n = chain.size();
  for (size_t i = 0; i < n; ++i) {
    chain[i]->m_loopuse = loopuse;
    chain[i]->m_nextInLoop = chain[(i + 1) % n];
    chain[i]->m_lastInLoop = chain[(i + n - 1) % n];
  }
}

void QkBrepEditor::SettleSlots(QkFace* face) {
  for (QkFaceuse* fu : {Up(face), Down(face)}) {
    if (!fu) continue;
    for (QkTopology* l : Children<QkTopology>(fu)) {
      for (QkEdgeuse* e : Chain(static_cast<QkLoopuse*>(l))) {
        // Only downward uses give up their curves, and only to a mate whose slot is empty. A
        // downward use whose mate already holds a curve keeps its own.
        if (IsUpward(e) || !e->m_uvCurve || !e->m_mate) continue;
        if (!e->m_mate->m_uvCurve) {
          e->m_mate->m_uvCurve = e->m_uvCurve;
          e->m_uvCurve = nullptr;
        }
      }
    }
  }
}

void QkBrepEditor::SwapFaceuseRoles(QkFace* face) {
  QkFaceuse* up = Up(face);
  QkFaceuse* down = Down(face);
  if (!up || !down) return;
  // The UV curves move to the mates while `up` still reads as upward, before the orientations
  // change. The mates become the upward uses once the roles are exchanged.
  for (QkTopology* l : Children<QkTopology>(up))
    for (QkEdgeuse* e : Chain(static_cast<QkLoopuse*>(l)))
      if (e->m_uvCurve && e->m_mate) {
        e->m_mate->m_uvCurve = e->m_uvCurve;
        e->m_uvCurve = nullptr;
      }
  up->m_orientation = QK_OR_OPPOSITE;
  down->m_orientation = QK_OR_SAME;
  face->m_faceuse = down;
  // Each loop's upward pointer follows its loop use's mate, which now lies under the new upward
  // face use.
  for (QkTopology* l : Children<QkTopology>(up)) {
    QkLoopuse* lu = static_cast<QkLoopuse*>(l);
    if (lu->m_loop && lu->m_mate) lu->m_loop->m_loopuse = lu->m_mate;
  }
  // IsUpward now answers the other way for every use of the face, so each ring is put in order
  // again.
  OrderRings(EdgesOf(face));
}

void QkBrepEditor::SwapLoopChains(QkLoop* loop) {
  QkLoopuse* up = loop->m_loopuse;
  QkLoopuse* down = up ? up->m_mate : nullptr;
  if (!up || !down) return;
  std::vector<QkEdgeuse*> a = Chain(up);
  std::vector<QkEdgeuse*> b = Chain(down);
  // The curves move while `a` is still the upward chain. Afterwards its uses belong to `down`, and
  // their mates, under `up`, hold the curves.
  for (QkEdgeuse* e : a)
    if (e->m_uvCurve && e->m_mate) {
      e->m_mate->m_uvCurve = e->m_uvCurve;
      e->m_uvCurve = nullptr;
    }
  // Only the owning loop use and each first pointer change. The next and last links stay, so each
  // chain moves whole.
  for (QkEdgeuse* e : a) e->m_loopuse = down;
  for (QkEdgeuse* e : b) e->m_loopuse = up;
  up->m_first = b.empty() ? nullptr : b[0];
  down->m_first = a.empty() ? nullptr : a[0];
  std::vector<QkEdge*> edges;
  for (QkEdgeuse* e : a)
    if (QkEdge* edge = e->GetEdge())
      if (std::find(edges.begin(), edges.end(), edge) == edges.end()) edges.push_back(edge);
  OrderRings(edges);
}

void QkBrepEditor::ExchangePlaces(QkTopology* a, QkTopology* b) {
  if (a == b) return;
  QkOwningTopology* oa = a->GetOwner();
  QkOwningTopology* ob = b->GetOwner();
  if (!oa || !ob) return;
  std::vector<QkTopology*> la = Children<QkTopology>(oa);
  if (oa == ob) {
    // Within one list, a and b trade places in the snapshot, and every other child keeps its
    // position.
    for (QkTopology*& t : la) t = t == a ? b : (t == b ? a : t);
    Relist(oa, la);
    return;
  }
  std::vector<QkTopology*> lb = Children<QkTopology>(ob);
  for (QkTopology*& t : la)
    if (t == a) t = b;
  for (QkTopology*& t : lb)
    if (t == b) t = a;
  // Both children leave their owners before either list is rebuilt. So b is out of ob when Relist
  // appends it to oa, and a is out of oa when it is appended to ob.
  oa->Remove(a);
  ob->Remove(b);
  Relist(oa, la);
  Relist(ob, lb);
}

QkVertex* QkBrepEditor::StartOf(const QkEdgeuse* use) { return use->GetStartVertex(); }

QkVertex* QkBrepEditor::EndOf(const QkEdgeuse* use) {
  // A use of opposite orientation runs from the edge's end to its start, so its end is the edge's
  // start vertex. With no edge, the vertex use's vertex is both start and end.
  if (QkEdge* edge = use->GetEdge())
    return use->GetOrientation() == QK_OR_OPPOSITE ? edge->GetStartVertex()
                                                   : edge->GetEndVertex();
  return use->GetVertexuse() ? use->GetVertexuse()->GetVertex() : nullptr;
}

double QkBrepEditor::AllowedOff(const QkEdge& edge, double floor) {
  // fmax skips a NaN argument, and null vertices are skipped. Example: floor 1e-6, edge 1e-5,
  // vertex tolerances 1e-4 and none give 1e-4.
  double allowed = std::fmax(floor, edge.GetTolerance());
  for (const QkVertex* v : {edge.GetStartVertex(), edge.GetEndVertex()})
    if (v) allowed = std::fmax(allowed, v->GetTolerance());
  return allowed;
}

bool QkBrepEditor::JoinPiecesBesideSeams(const QkContext& context, const QkSurface& surface,
                                         double tolerance, QkTA<QkBSplineCurve*>& pieces) {
  const uint32_t n = pieces.GetSize();
  // A join needs at least two pieces and a positive tolerance. A NaN tolerance fails the test as
  // well.
  if (n < 2 || !(tolerance > 0.0)) return false;
  const QkExtent2d domain = surface.GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax(), width = domain.GetSize();
  // The widths divide the differences in `periods`, so they must be finite, positive and bounded.
  if (!qkg::Finite(lo) || !qkg::Finite(hi) || !(width.x > 0) || !(width.y > 0) ||
      width.x >= 1e19 || width.y >= 1e19)
    return false;
  const bool closed[2] = {surface.IsClosed(domain, QK_U_PARAM, nullptr) != 0,
                          surface.IsClosed(domain, QK_V_PARAM, nullptr) != 0};
  if (!closed[0] && !closed[1]) return false;
  struct Ends {
    QkVector3d start, end;
    QkExtent1d interval;
  };
  std::vector<Ends> ends(n);
  uint32_t longest = 0;
  for (uint32_t k = 0; k < n; ++k) {
    ends[k].interval = pieces[k]->GetNaturalInterval();
    if (pieces[k]->GetEnds(ends[k].start, ends[k].end) != 1000) return false;
    // The longest piece, by parameter length, stays where it is; among equal lengths the first
    // wins. Every other piece is carried to it.
    if (ends[k].interval.GetLength() > ends[longest].interval.GetLength()) longest = k;
  }
  // Whole periods that carry `from` next to `to`.
  auto periods = [&](const QkVector3d& to, const QkVector3d& from) {
    QkVector2d s(0.0, 0.0);
    // Example: width 6.283, to.x = 0.01, from.x = 6.27. Then round(−0.996) = −1, and the shift of
    // −6.283 brings 6.27 to −0.013, beside 0.01.
    if (closed[0]) s.x = std::round((to.x - from.x) / width.x) * width.x;
    if (closed[1]) s.y = std::round((to.y - from.y) / width.y) * width.y;
    return s;
  };
  std::vector<QkVector2d> shift(n, QkVector2d(0.0, 0.0));
  // Going forward from the longest piece, each piece's start is brought beside the shifted end of
  // the piece before it.
  for (uint32_t k = longest + 1; k < n; ++k) {
    const QkVector3d before = ends[k - 1].end + QkVector3d(shift[k - 1].x, shift[k - 1].y, 0.0);
    shift[k] = periods(before, ends[k].start);
  }
  // `k-- > 0` visits longest − 1 down to 0, so each piece's end is brought beside the shifted
  // start of the piece after it.
  for (uint32_t k = longest; k-- > 0;) {
    const QkVector3d after = ends[k + 1].start + QkVector3d(shift[k + 1].x, shift[k + 1].y, 0.0);
    shift[k] = periods(after, ends[k].end);
  }
  // Where a piece leaves the domain, the curve's feet lie within the tolerance of the seam: held
  // on the seam, each foot moves by no more than that (the feet of an edge that lies off its
  // surface lie that far off the edge wherever they are).
  for (uint32_t k = 0; k < n; ++k) {
    if (shift[k].x == 0.0 && shift[k].y == 0.0) continue;
    const QkExtent1d r = ends[k].interval;
    // Nine samples are taken, at eighths of the interval. Any failed evaluation, any distance over
    // the tolerance, or a NaN refuses the join, and `pieces` is left as given.
    for (int i = 0; i <= 8; ++i) {
      const double t = r.Evaluate(i / 8.0);
      QkVector3d uv, on, foot;
      if (pieces[k]->EvaluatePoint(t, uv) != 1000) return false;
      const QkVector2d held(std::clamp(uv.x + shift[k].x, lo.x, hi.x),
                            std::clamp(uv.y + shift[k].y, lo.y, hi.y));
      if (surface.EvaluatePoint(held, on) != 1000 ||
          surface.EvaluatePoint(QkVector2d(uv.x, uv.y), foot) != 1000 ||
          !(on.DistanceBetween(foot) <= tolerance))
        return false;
    }
  }
  QkTA<QkBSplineCurve*> copies;
  auto dropCopies = [&]() {
    for (uint32_t k = 0; k < copies.GetSize(); ++k) delete copies[k];
  };
  for (uint32_t k = 0; k < n; ++k) {
    QkBSplineCurve* copy = new (context) QkBSplineCurve(*pieces[k]);
    if (!copy) {
      dropCopies();
      return false;
    }
    copies.Add(copy);
    // A size that did not grow means the list could not take the copy. That copy is deleted on its
    // own because it is not yet in `copies`.
    if (copies.GetSize() != k + 1) {
      delete copy;
      dropCopies();
      return false;
    }
    // A shift of the control points is a translation in (u, v), so the curve moves with them by
    // whole periods.
    for (uint32_t i = 0; i < copy->GetNumberControlPoints(); ++i) {
      QkVector3d p;
      double w = 1.0;
      if (copy->GetControlPoint(i, 0, p, w) != 1000 ||
          copy->SetControlPoint(i, 0, p + QkVector3d(shift[k].x, shift[k].y, 0.0), -1.0) != 1000) {
        dropCopies();
        return false;
      }
    }
  }
  QkBSplineCurve* joined = nullptr;
  const int32_t rc = QkBSplineCurve::CreateByJoining(context, copies, nullptr, joined);
  // The copies are dropped whatever the outcome: the joined curve is a new one. On failure the
  // original pieces are still untouched.
  dropCopies();
  if (rc != 1000 || !joined) return false;
  // Held in the domain: the poles kept in it (the curve lies in their hull).
  for (uint32_t i = 0; i < joined->GetNumberControlPoints(); ++i) {
    QkVector3d p;
    double w = 1.0;
    if (joined->GetControlPoint(i, 0, p, w) != 1000 ||
        joined->SetControlPoint(i, 0,
                                QkVector3d(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y),
                                           p.z),
                                -1.0) != 1000) {
      delete joined;
      return false;
    }
  }
  // The originals are deleted only once the joined curve is complete. Every earlier failure
  // returns with the pieces as given.
  for (uint32_t k = 0; k < n; ++k) delete pieces[k];
  pieces.SetSize(0);
  pieces.Add(joined);
  if (pieces.GetSize() != 1) delete joined;  // no memory: no piece left, which callers refuse
  return true;
}

bool QkBrepEditor::TolerantJoint(const QkSurface& surface, const QkVertex* vertex,
                                 const QkVector2d& q, const QkVector2d& p, const bool closed[2],
                                 const QkExtent2d& domain, double floor) {
  if (!vertex) return false;
  const QkVector2d width = domain.GetSize();
  // A step of half a period or more in a closed direction is a crossing of the seam, not a joint,
  // and is refused.
  if ((closed[0] && !(std::fabs(p.x - q.x) < 0.5 * width.x)) ||
      (closed[1] && !(std::fabs(p.y - q.y) < 0.5 * width.y)))
    return false;
  auto inside = [&](QkVector2d x) {
    for (int d = 0; d < 2; ++d) {
      if (!closed[d]) continue;
      const double lo = d == 0 ? domain.GetMin().x : domain.GetMin().y;
      const double w = d == 0 ? width.x : width.y;
      double& c = d == 0 ? x.x : x.y;
      // At most one period is taken off or added. Example: domain [0, 6.283], c = 6.5 gives 0.217.
      // A point more than a period out stays out.
      if (c > lo + w) c -= w;
      if (c < lo) c += w;
    }
    return x;
  };
  QkVector3d a, b;
  if (surface.EvaluatePoint(inside(q), a) != 1000 || surface.EvaluatePoint(inside(p), b) != 1000)
    return false;
  // Example: vertex tolerance 1e-4 and floor 0 allow the two points to lie at most 2e-4 apart.
  return (b - a).Length() <= 2.0 * std::fmax(vertex->GetTolerance(), floor);
}

bool QkBrepEditor::JoinLoop(const std::vector<std::pair<uint64_t, uint64_t>>& ends,
                            const std::vector<int>& current, std::vector<int>& joined,
                            uint32_t& changes) {
  const size_t n = ends.size();
  joined = current;
  changes = 0;
  // An empty loop joins with nothing changed. Otherwise `current` needs one orientation for each
  // entry of `ends`.
  if (n == 0) return true;
  constexpr uint32_t kInf = std::numeric_limits<uint32_t>::max();
  auto start = [&](size_t i, int o) { return o == 1 ? ends[i].first : ends[i].second; };
  auto end = [&](size_t i, int o) { return o == 1 ? ends[i].second : ends[i].first; };
  uint32_t best = kInf;
  std::vector<int> bestAssignment;
  // cost[2i + o − 1] is the fewest changes for uses 0..i with use i in orientation o, given use
  // 0's orientation `first`.
  std::vector<uint32_t> cost(2 * n);
  std::vector<int> from(2 * n);
  for (int first = 1; first <= 2; ++first) {
    std::fill(cost.begin(), cost.end(), kInf);
    // Only use 0's slot for `first` is finite, so each pass fixes use 0's orientation.
    cost[first - 1] = current[0] == first ? 0 : 1;
    for (size_t i = 1; i < n; ++i)
      for (int o = 1; o <= 2; ++o)
        for (int p = 1; p <= 2; ++p) {
          const uint32_t before = cost[2 * (i - 1) + p - 1];
          // A step is allowed only where the previous use's end is the next use's start.
          if (before == kInf || end(i - 1, p) != start(i, o)) continue;
          const uint32_t c = before + (current[i] == o ? 0 : 1);
          if (c < cost[2 * i + o - 1]) {
            cost[2 * i + o - 1] = c;
            from[2 * i + o - 1] = p;
          }
        }
    for (int o = 1; o <= 2; ++o) {
      const uint32_t c = cost[2 * (n - 1) + o - 1];
      // The last use must end where use 0 starts. With `c >= best`, an equal cost never replaces
      // an earlier answer, so first = 1 wins ties. Example: ends {(A,B),(A,B)} and current {1,1}
      // give {1,2} with one change.
      if (c == kInf || end(n - 1, o) != start(0, first) || c >= best) continue;
      best = c;
      bestAssignment.assign(n, 0);
      int at = o;
      // The path is followed back from the last use through `from`, which was set on every step of
      // it.
      for (size_t i = n - 1;; --i) {
        bestAssignment[i] = at;
        if (i == 0) break;
        at = from[2 * i + at - 1];
      }
    }
  }
  if (best == kInf) return false;
  joined = bestAssignment;
  changes = best;
  return true;
}

int32_t QkBrepEditor::CopyAttributes(const QkAObject* from, QkAObject* to) {
  QkTA<QkAttribute*> attributes;
  int32_t rc = from->GetAttributes(attributes);
  if (rc != 1000) return rc;
  // Copying stops at the first failing attribute and returns its code. Attributes copied before it
  // stay on `to`.
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    rc = attributes[i]->Copy(from, to);
    if (rc != 1000) return rc;
  }
  return 1000;
}

int32_t QkBrepEditor::SplitAttributes(QkAObject* original, QkAObject* piece) {
  QkTA<QkAttribute*> attributes;
  int32_t rc = original->GetAttributes(attributes);
  // A failure to list the attributes skips the loop, and its code is returned. Otherwise the first
  // failing split ends the loop.
  for (uint32_t i = 0; i < attributes.GetSize() && rc == 1000; ++i)
    rc = attributes[i]->Split(original, original, piece);
  return rc;
}

int32_t QkBrepEditor::NewFaceLike(QkBrep& brep, QkFace* face, QkFace*& piece) {
  const QkContext* context = brep.GetContext();
  if (!context || !face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  QkSurface* surface = nullptr;
  int32_t rc = face->GetSurface()->Copy(*context, surface);
  if (rc != 1000) return rc;
  QkFace* f = Make<QkFace>(context);
  // Each element is made only when the one before it succeeded. On failure everything made so far
  // is deleted, and the surface copy with it.
  QkFaceuse* up = f ? Make<QkFaceuse>(context) : nullptr;
  QkFaceuse* down = up ? Make<QkFaceuse>(context) : nullptr;
  if (!down) {
    delete up;
    delete f;
    delete surface;
    return QKG_FAIL(1002, "no memory for the face");
  }
  surface->SetOwner(f);
  SurfaceOf(f) = surface;
  SenseOf(f) = face->GetSense();
  f->SetTolerance(face->GetTolerance());
  DomainOf(f) = face->GetDomain();
  FaceOf(up) = FaceOf(down) = f;
  OrientationOf(up) = QK_OR_SAME;
  OrientationOf(down) = QK_OR_OPPOSITE;
  MateOf(up) = down;
  MateOf(down) = up;
  UpwardOf(f) = up;
  FaceHolder(brep)->PostInsert(f);
  // Both uses of `face` must exist and lie in shells. The new uses join those same shells at the
  // end of their lists.
  Up(face)->GetShell()->PostInsert(up);
  Down(face)->GetShell()->PostInsert(down);
  piece = f;
  // `piece` is set and the face linked into the B-rep before the split, so a failing split still
  // leaves the new face in place.
  return SplitAttributes(face, f);
}

int32_t QkBrepEditor::PlanarUVCurve(const QkContext& context, const QkPlane& plane,
                                    const QkCurve& curve, const QkExtent1d& interval,
                                    QkBSplineCurve*& uv) {
  // The kind test must pass before the static cast below.
  if (!curve.IsKindOf(14033)) return QKG_FAIL(1001, "an edge curve that is not a B-spline");
  const QkBSplineCurve& b = static_cast<const QkBSplineCurve&>(curve);
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> mults;
  QkTA<double> knots, weights;
  int32_t rc = b.GetCanonical(degree, count, points, form, mults, knots, knotType, weights);
  if (rc != 1000) return rc;
  QkTA<QkVector3d> mapped;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkVector2d q;
    // The plane's map to (u, v) is affine, so mapping the poles maps the whole curve. Knots,
    // multiplicities and weights are kept as they are.
    if ((rc = plane.ProjectPointToUVDomain(points[i], q)) != 1000) return rc;
    mapped.Add(QkVector3d(q.x, q.y, 0.0));
  }
  // A size that did not grow means the list could not take every point.
  if (mapped.GetSize() != points.GetSize()) return QKG_FAIL(1002, "the list cannot grow");
  const QkExtent1d natural = b.GetNaturalInterval();
  QkBSplineCurve* made = nullptr;
  // The natural interval is passed on, so the UV curve's parameters match the edge curve's.
  rc = QkBSplineCurve::CreateCanonical(context, 2, degree, mapped, form, mults, knots, knotType,
                                       weights.GetSize() ? &weights : nullptr, &natural, made);
  if (rc != 1000) return rc;
  // The slack is relative to the interval's size. Example: natural [0, 10] gives 1.1e-11, and the
  // curve is trimmed only when `interval` lies inside by more than that.
  const double slack = 1e-12 * (1 + std::fabs(natural.GetMin()) + std::fabs(natural.GetMax()));
  if (interval.GetMin() > natural.GetMin() + slack || interval.GetMax() < natural.GetMax() - slack) {
    QkExtent1d part = interval;
    // On a failed trim the new curve is deleted, and `uv` is left unchanged.
    if ((rc = made->Trim(part)) != 1000) {
      delete made;
      return rc;
    }
  }
  uv = made;
  return 1000;
}
