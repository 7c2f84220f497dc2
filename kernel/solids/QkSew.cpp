// Stand-in for the kernel's sewing: OCCT sews a bridged copy of the B-rep (QkSewBridge), and
// the pairs of edges it sewed are joined here in the B-rep's own graph, so that faces keep their
// identity and attributes. The shells that sewing touched are then derived again (a closed one
// bounds a solid region of its own, its normals outward), and so are their regions.
#include "qk/QkSew.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "QkBrepEditor.h"
#include "QkBrepMeasure.h"
#include "QkGeomSupport.h"
#include "QkSewBridge.h"
#include "QkTopologySearch.h"
#include "qk/QkCurve.h"

using E = QkBrepEditor;

namespace {


// The face uses' upward edge uses of an edge, each with its face.
std::vector<QkEdgeuse*> UpwardUses(const QkEdge* edge) {
  std::vector<QkEdgeuse*> out;
  for (QkEdgeuse* u : E::Children<QkEdgeuse>(edge))
    if (E::IsUpward(u) && E::FaceOf(u)) out.push_back(u);
  return out;
}

// Whether b runs against a along their common image (b's samples meet a's curve at falling
// parameters); the largest distance of b's samples from a's curve in `distance`.
bool Compare(const QkEdge* a, const QkEdge* b, bool& reversed, double& distance) {
  distance = 0;
  double last = 0;
  int rising = 0, falling = 0;
  const QkExtent1d ib = b->GetInterval();
  for (int i = 0; i <= 6; ++i) {
    QkVector3d p;
    if (b->GetCurve()->EvaluatePoint(ib.GetMin() + (ib.GetMax() - ib.GetMin()) * i / 6.0, p) != 1000)
      return false;
    double t = 0, d = 0;
    if (qksearch::ClosestParameter(*a->GetCurve(), a->GetInterval(), p, t, d) != 1000) return false;
    distance = std::max(distance, d);
    if (i > 1 && i < 6) (t > last ? rising : falling)++;
    if (i > 0) last = t;
  }
  reversed = falling > rising;
  return true;
}

double Length(const QkEdge* e) {
  double length = 0;
  QkVector3d last;
  const QkExtent1d i = e->GetInterval();
  for (int k = 0; k <= 32; ++k) {
    QkVector3d p;
    if (e->GetCurve()->EvaluatePoint(i.GetMin() + (i.GetMax() - i.GetMin()) * k / 32.0, p) != 1000)
      return 0;
    if (k) length += (p - last).Length();
    last = p;
  }
  return length;
}

// The position of an element in its holder (creation order).
uint32_t Position(const QkTopology* t) {
  const QkOwningTopology* owner = t ? t->GetOwner() : nullptr;
  if (!owner) return 0xFFFFFFFFu;
  QkTopology* c = owner->GetList();
  for (uint32_t i = 0; i < owner->GetSize() && c; ++i, c = c->GetNext())
    if (c == t) return i;
  return 0xFFFFFFFFu;
}

struct UnionFind {
  std::vector<size_t> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  size_t Find(size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(size_t a, size_t b) { parent[Find(a)] = Find(b); }
};

// Turns the face over: its sense and its loops, so that its upward uses run the other way and
// its normal points to the other side.
void TurnOver(QkFace* face) {
  face->FlipFaceOrientation();
  for (QkLoopuse* lu : E::Children<QkLoopuse>(E::Up(face))) lu->GetLoop()->FlipLoopOrientation();
}

}  // namespace

int32_t QkSewCallBack::SelectTopologyToKeep(QkTopology* first, QkTopology* second, double distance,
                                            double& tolerance, int& keep) {
  if (!first || !second) return QKG_FAIL(1001, "no topology to choose between");
  if (distance > tolerance) tolerance = distance;
  keep = Position(second) < Position(first) ? 2 : 1;
  return 1000;
}

namespace qksew {

// A closed shell that sewing made the boundary of a solid region of its own.
struct CavityCandidate {
  QkRegion* region;
  QkShell* shell;
  QkVector3d point;
  double volume;
};

// A closed shell made by sewing that lies inside an odd number of other closed shells of solid
// regions bounds a cavity of the innermost of them: its shell joins that region and its faces
// turn to face the cavity (the shell and its mate exchanging their regions), its own region
// goes. Larger shells first, so that a body's outer shell is in place before its cavities.
void Cavities(QkBrep& brep, std::vector<CavityCandidate>& made) {
  std::sort(made.begin(), made.end(),
            [](const CavityCandidate& a, const CavityCandidate& b) { return a.volume > b.volume; });
  for (const CavityCandidate& m : made) {
    QkShell* holder = nullptr;
    double holderVolume = HUGE_VAL;
    int holders = 0;
    for (QkRegion* r : E::Children<QkRegion>(&brep)) {
      if (r->IsInfinite() || r->IsVoid() || r == m.region) continue;
      for (QkShell* s : E::Children<QkShell>(r)) {
        if (!qkmeasure::IsClosedShell(*s)) continue;
        double w = 0, v = 0;
        if (qkmeasure::ShellWinding(*s, m.point, w) != 1000 || !(std::fabs(w) > 0.5)) continue;
        if (qkmeasure::ShellVolume(*s, v) != 1000) continue;
        ++holders;
        if (std::fabs(v) < holderVolume) {
          holderVolume = std::fabs(v);
          holder = s;
        }
      }
    }
    qkos_ClearTrace();
    if (holders % 2 == 0 || !holder) continue;
    QkRegion* target = holder->GetRegion();
    std::vector<QkFaceuse*> faceUses = E::Children<QkFaceuse>(m.shell);
    if (faceUses.empty()) continue;
    QkShell* mate = faceUses[0]->GetOtherFaceuse() ? faceUses[0]->GetOtherFaceuse()->GetShell()
                                                    : nullptr;
    if (!mate || mate == m.shell) continue;
    QkRegion* outside = mate->GetRegion();
    for (QkFaceuse* fu : faceUses) TurnOver(fu->GetFace());
    // The side of the material: the shell that the turned faces leave bounding a cavity
    // (negative volume seen from the holder's region).
    double v = 0;
    QkShell* inner = m.shell;
    if (qkmeasure::ShellVolume(*m.shell, v) == 1000 && v > 0) inner = mate;
    QkShell* other = inner == m.shell ? mate : m.shell;
    m.region->Remove(m.shell);
    outside->Remove(mate);
    target->PostInsert(inner);
    outside->PostInsert(other);
    if (m.region->GetSize() == 0) {
      brep.Remove(m.region);
      delete m.region;
    }
    for (QkFaceuse* fu : faceUses) E::OrderRings(E::EdgesOf(fu->GetFace()));
  }
}

// The parameter of the edge's curve, strictly inside the edge's interval, nearest the point,
// when the curve passes within `tolerance` of it.
bool ParameterOf(const QkEdge* edge, const QkVector3d& point, double tolerance, double& t) {
  const QkCurve* curve = edge->GetCurve();
  if (!curve) return false;
  const QkExtent1d interval = edge->GetInterval();
  const double lo = interval.GetMin(), hi = interval.GetMax();
  if (!(hi > lo)) return false;
  auto distance = [&](double s) {
    QkVector3d q;
    return curve->EvaluatePoint(s, q) == 1000 ? (q - point).Length() : HUGE_VAL;
  };
  constexpr int kSamples = 64;
  int best = 0;
  double bestDistance = HUGE_VAL;
  for (int i = 0; i <= kSamples; ++i) {
    const double d = distance(lo + (hi - lo) * i / kSamples);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  double a = lo + (hi - lo) * std::max(0, best - 1) / kSamples;
  double b = lo + (hi - lo) * std::min(kSamples, best + 1) / kSamples;
  for (int k = 0; k < 100 && b - a > 1e-15 * std::max(1.0, std::fabs(a)); ++k) {
    const double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
    if (distance(m1) < distance(m2))
      b = m2;
    else
      a = m1;
  }
  t = 0.5 * (a + b);
  const double margin = 1e-9 * (hi - lo);
  return distance(t) <= tolerance && t > lo + margin && t < hi - margin;
}

// Whether an edge of the B-rep has fewer than two face uses (an open seam of sewing).
bool HasFreeEdges(const QkBrep& brep) {
  if (!E::EdgeHolder(brep)) return false;
  for (QkEdge* e : E::Children<QkEdge>(E::EdgeHolder(brep)))
    if (UpwardUses(e).size() < 2) return true;
  return false;
}

// The tolerance that edge-length sewing starts at: the shortest free edge's length over the
// divisor, not below the B-rep's own tolerance nor above the one asked for.
double EdgeLengthTolerance(const QkBrep& brep, double tolerance, uint32_t divisor) {
  if (!E::EdgeHolder(brep) || divisor == 0) return tolerance;
  double shortest = HUGE_VAL;
  for (QkEdge* e : E::Children<QkEdge>(E::EdgeHolder(brep)))
    if (e->GetCurve() && UpwardUses(e).size() < 2) shortest = std::fmin(shortest, Length(e));
  const double tight = std::fmax(shortest / divisor, brep.GetTolerance());
  return std::isfinite(tight) && tight > 0 ? std::fmin(tight, tolerance) : tolerance;
}

// One sewing call. `divisor` (0 for none) limits each pair to min(tolerance, the shorter edge's
// length / divisor). Counts: vertex merges, edge pairs sewn; the least and the largest distance
// of a sewn pair.
int32_t Sew(QkSew& sew, QkBrep* brep, double tolerance, uint32_t divisor, bool cutting,
            uint32_t& vertexMerges, uint32_t& pairs, double& minimum, double& maximum) {
  if (!brep) return QKG_FAIL(1001, "no B-rep to sew");
  if (!std::isfinite(tolerance) || !(tolerance > 0))
    return QKG_FAIL(1001, "a sewing tolerance that is not finite and above 0");
  if (!E::FaceHolder(*brep) || !E::EdgeHolder(*brep)) {
    vertexMerges = pairs = 0;
    return 1000;
  }
  const std::vector<QkFace*> faces = E::Children<QkFace>(E::FaceHolder(*brep));
  if (faces.size() > qksewbridge::FaceCap())
    return QKG_FAIL(1001, "more faces than one sewing call takes");
  std::vector<qksewbridge::SewnEdges> groups;
  std::string why;
  std::vector<qksewbridge::EdgeCuts> cuts;
  if (qksewbridge::SewEdges(*brep, tolerance, cutting, groups, why, &cuts) != 1000)
    return QKG_FAIL(1001, why.c_str());
  // An edge that lies along a chain of other edges (a face's edge cut at a seam of its
  // neighbour's, say) is cut at their ends in every call; one that others overlap only partly
  // in the bolder pass only. The pieces are sewn again.
  if (!cuts.empty()) {
    uint32_t made = 0;
    for (const qksewbridge::EdgeCuts& c : cuts) {
      if (!cutting && !c.covered) continue;
      std::vector<double> at;
      for (const auto& p : c.points) {
        double t = 0;
        if (ParameterOf(c.edge, QkVector3d(p[0], p[1], p[2]), tolerance, t)) at.push_back(t);
      }
      // From the end back: the edge keeps the part before each cut.
      std::sort(at.rbegin(), at.rend());
      for (double t : at) {
        QkVertex* vertex = nullptr;
        QkEdge* piece = nullptr;
        QkEdgeuse* use = nullptr;
        const int32_t rc = brep->SplitEdge(c.edge, t, vertex, piece, use);
        if (rc == 1002) return rc;
        if (rc == 1000) ++made;
      }
    }
    if (made > 0 && qksewbridge::SewEdges(*brep, tolerance, cutting, groups, why, &cuts) != 1000)
      return QKG_FAIL(1001, why.c_str());
  }

  // The pairs: each group's survivor by the callback, the others joined to it.
  struct Pair {
    QkEdge* keep;
    QkEdge* gone;
    bool reversed;
    double tolerance;
  };
  std::vector<Pair> joins;
  QkSewCallBack* callBack = sew.GetSewCallBack();
  QkSewCallBack fallback;
  if (!callBack) callBack = &fallback;
  for (const qksewbridge::SewnEdges& g : groups) {
    QkEdge* keep = g.edges[0];
    for (size_t i = 1; i < g.edges.size(); ++i) {
      double t = g.tolerance;
      int which = 1;
      if (callBack->SelectTopologyToKeep(keep, g.edges[i], 0.0, t, which) != 1000)
        return QKG_FAIL(1001, "the sewing callback failed");
      if (which == 2) keep = g.edges[i];
    }
    for (QkEdge* e : g.edges) {
      if (e == keep) continue;
      bool reversed = false;
      double distance = 0;
      if (!Compare(keep, e, reversed, distance)) return QKG_FAIL(1001, "an edge curve does not evaluate");
      if (divisor) {
        const double limit = std::min(tolerance, std::min(Length(keep), Length(e)) / divisor);
        if (distance > limit) continue;
      }
      joins.push_back({keep, e, reversed, std::max({g.tolerance, distance, e->GetTolerance()})});
    }
  }

  // The vertices that the pairs join.
  const std::vector<QkVertex*> vertices = E::Children<QkVertex>(E::VertexHolder(*brep));
  std::map<const QkVertex*, size_t> vertexIndex;
  for (size_t i = 0; i < vertices.size(); ++i) vertexIndex[vertices[i]] = i;
  UnionFind vs(vertices.size());
  for (const Pair& p : joins) {
    QkVertex* ks = p.keep->GetStartVertex();
    QkVertex* ke = p.keep->GetEndVertex();
    QkVertex* gs = p.gone->GetStartVertex();
    QkVertex* ge = p.gone->GetEndVertex();
    vs.Join(vertexIndex[gs], vertexIndex[p.reversed ? ke : ks]);
    vs.Join(vertexIndex[ge], vertexIndex[p.reversed ? ks : ke]);
  }
  std::map<size_t, QkVertex*> survivor;  // root -> the vertex kept (the first made)
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!survivor.count(vs.Find(i))) survivor[vs.Find(i)] = vertices[i];

  // The faces' components after the joins, and which of them are closed.
  std::map<const QkFace*, size_t> faceIndex;
  for (size_t i = 0; i < faces.size(); ++i) faceIndex[faces[i]] = i;
  std::map<const QkEdge*, QkEdge*> into;  // gone edge -> its survivor
  std::map<const QkEdge*, bool> turned;   // gone edge runs against its survivor
  for (const Pair& p : joins) {
    into[p.gone] = p.keep;
    turned[p.gone] = p.reversed;
  }
  auto target = [&](const QkEdge* e) { auto f = into.find(e); return f == into.end() ? const_cast<QkEdge*>(e) : f->second; };
  const std::vector<QkEdge*> edges = E::Children<QkEdge>(E::EdgeHolder(*brep));
  // Per surviving edge: its upward uses (face, runs with the survivor).
  struct Use {
    size_t face;
    bool with;
  };
  std::map<const QkEdge*, std::vector<Use>> uses;
  for (QkEdge* e : edges)
    for (QkEdgeuse* u : UpwardUses(e)) {
      bool with = u->GetOrientation() == QK_OR_SAME;
      if (turned.count(e) && turned[e]) with = !with;
      uses[target(e)].push_back({faceIndex[E::FaceOf(u)], with});
    }
  UnionFind fs(faces.size());
  for (const auto& [edge, list] : uses)
    for (size_t i = 1; i < list.size(); ++i) fs.Join(list[0].face, list[i].face);
  std::set<size_t> touched;
  for (const Pair& p : joins)
    for (QkEdgeuse* u : UpwardUses(p.keep)) touched.insert(fs.Find(faceIndex[E::FaceOf(u)]));
  // A component closed already whose faces are still open faces (both uses in one shell, as
  // the face builders leave them: a sphere's one face) is derived as well.
  {
    std::map<size_t, int> whole;  // root -> 1 when every edge is used twice, 0 when not
    for (const auto& [edge, list] : uses) {
      const size_t root = fs.Find(list[0].face);
      if (!whole.count(root)) whole[root] = 1;
      if (list.size() != 2) whole[root] = 0;
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      const size_t root = fs.Find(i);
      if (touched.count(root) || !whole.count(root) || !whole[root]) continue;
      const QkFaceuse* up = E::Up(faces[i]);
      const QkFaceuse* down = E::Down(faces[i]);
      if (up && down && up->GetShell() && up->GetShell() == down->GetShell()) touched.insert(root);
    }
  }
  std::map<size_t, bool> closed;
  for (size_t root : touched) closed[root] = true;
  for (const auto& [edge, list] : uses) {
    const size_t root = fs.Find(list[0].face);
    if (closed.count(root) && list.size() != 2) closed[root] = false;
  }
  // Consistent normals: across each edge used by two faces, their upward uses run opposite ways.
  std::vector<int> flip(faces.size(), -1);
  {
    std::vector<std::vector<std::pair<size_t, bool>>> next(faces.size());  // (face, same flip)
    for (const auto& [edge, list] : uses)
      if (list.size() == 2 && list[0].face != list[1].face) {
        const bool same = list[0].with != list[1].with;
        next[list[0].face].push_back({list[1].face, same});
        next[list[1].face].push_back({list[0].face, same});
      }
    for (size_t start = 0; start < faces.size(); ++start) {
      if (flip[start] >= 0 || !touched.count(fs.Find(start))) continue;
      flip[start] = 0;
      std::vector<size_t> queue{start};
      for (size_t q = 0; q < queue.size(); ++q)
        for (const auto& [other, same] : next[queue[q]])
          if (flip[other] < 0) {
            flip[other] = same ? flip[queue[q]] : 1 - flip[queue[q]];
            queue.push_back(other);
          }
    }
  }
  // Closed components outward: the sign of their volume with the flips made.
  std::map<size_t, double> volume;
  std::set<size_t> measurable;
  for (const auto& [root, isClosed] : closed) {
    if (!isClosed) continue;
    // The reference at the middle of the component's vertices: on no face as a rule (an
    // integrand that is zero but for rounding, as on a face through the reference, never
    // settles).
    QkExtent3d around;
    for (size_t i = 0; i < faces.size(); ++i)
      if (fs.Find(i) == root)
        for (QkVertex* v : E::VerticesOf(faces[i])) around.AddPoint3d(v->GetPoint());
    const QkVector3d reference = around.GetMin().x <= around.GetMax().x
                                     ? (around.GetMin() + around.GetMax()) * 0.5
                                     : QkVector3d(0, 0, 0);
    double sum = 0;
    bool ok = true;
    for (size_t i = 0; i < faces.size() && ok; ++i) {
      if (fs.Find(i) != root) continue;
      double v = 0;
      const int32_t rc = qkmeasure::FaceVolume(*faces[i], reference, v);
      if (rc == 1002) return rc;
      ok = rc == 1000;
      sum += flip[i] == 1 ? -v : v;
    }
    if (ok) {
      measurable.insert(root);
      volume[root] = sum;
    }
  }

  // What the new shells and regions need, made before anything changes.
  std::vector<QkShell*> newShells;
  std::vector<QkRegion*> newRegions;
  const QkContext* context = brep->GetContext();
  auto release = [&]() {
    for (QkShell* s : newShells) delete s;
    for (QkRegion* r : newRegions) delete r;
  };
  for (size_t root : touched) {
    const size_t shells = closed[root] ? 2 : 1;
    for (size_t k = 0; k < shells; ++k) {
      QkShell* s = E::Make<QkShell>(context);
      if (!s) {
        release();
        return QKG_FAIL(1002, "no memory for the sewn shells");
      }
      newShells.push_back(s);
    }
    if (closed[root]) {
      QkRegion* r = E::Make<QkRegion>(context);
      if (!r) {
        release();
        return QKG_FAIL(1002, "no memory for the sewn regions");
      }
      newRegions.push_back(r);
    }
  }

  // The joins: vertices, then edges with their uses.
  for (size_t i = 0; i < vertices.size(); ++i) {
    QkVertex* keep = survivor[vs.Find(i)];
    QkVertex* gone = vertices[i];
    if (keep == gone) continue;
    E::MergeVertexInto(*brep, gone, keep, edges);
    ++vertexMerges;
  }
  minimum = HUGE_VAL;
  maximum = 0;
  for (const Pair& p : joins) {
    for (QkEdgeuse* u : E::Children<QkEdgeuse>(p.gone)) {
      p.gone->Remove(u);
      p.keep->PostInsert(u);
      if (p.reversed) {
        E::OrientationOf(u) = u->GetOrientation() == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
        if (QkBSplineCurve* uv = E::Slot(u)) {
          QkExtent1d reversed;
          uv->ReverseParameterization(uv->GetNaturalInterval(), reversed);
        }
      }
    }
    p.keep->SetTolerance(std::max(p.keep->GetTolerance(), p.tolerance));
    for (QkVertex* v : {p.keep->GetStartVertex(), p.keep->GetEndVertex()})
      if (v) v->SetTolerance(std::max(v->GetTolerance(), p.tolerance));
    minimum = std::min(minimum, p.tolerance);
    maximum = std::max(maximum, p.tolerance);
    QkCurve* curve = p.gone->GetCurve();
    E::CurveOf(p.gone) = nullptr;
    delete curve;
    E::EdgeHolder(*brep)->Remove(p.gone);
    delete p.gone;
    ++pairs;
  }
  if (joins.empty()) minimum = 0;

  // Normals made consistent (outward where closed) and the touched shells derived again.
  size_t nextShell = 0, nextRegion = 0;
  QkRegion* infinite = brep->GetInfiniteRegion();
  struct Made {
    QkRegion* region;
    QkShell* shell;
    QkVector3d point;  // a vertex of it
    double volume;
  };
  std::vector<Made> made;
  for (size_t root : touched) {
    const bool inward = measurable.count(root) && volume[root] < 0;
    std::vector<QkFace*> members;
    for (size_t i = 0; i < faces.size(); ++i)
      if (fs.Find(i) == root) members.push_back(faces[i]);
    for (QkFace* f : members) {
      const size_t i = faceIndex[f];
      if ((flip[i] == 1) != inward) TurnOver(f);
      for (QkFaceuse* fu : {E::Up(f), E::Down(f)}) {
        QkShell* shell = fu->GetShell();
        if (!shell) continue;
        shell->Remove(fu);
        if (shell->GetSize() == 0) {
          QkRegion* region = shell->GetRegion();
          region->Remove(shell);
          delete shell;
          if (region != infinite && region->GetSize() == 0) {
            brep->Remove(region);
            delete region;
          }
        }
      }
    }
    if (closed[root]) {
      QkRegion* solid = newRegions[nextRegion++];
      QkShell* in = newShells[nextShell++];
      QkShell* out = newShells[nextShell++];
      brep->PostInsert(solid);
      solid->PostInsert(in);
      infinite->PostInsert(out);
      for (QkFace* f : members) {
        in->PostInsert(E::Down(f));
        out->PostInsert(E::Up(f));
      }
      for (QkFace* f : members) {
        const std::vector<QkVertex*> corners = E::VerticesOf(f);
        if (corners.empty()) continue;
        made.push_back({solid, in, corners[0]->GetPoint(),
                        measurable.count(root) ? std::fabs(volume[root]) : 0.0});
        break;
      }
    } else {
      QkShell* open = newShells[nextShell++];
      infinite->PostInsert(open);
      for (QkFace* f : members) {
        open->PostInsert(E::Up(f));
        open->PostInsert(E::Down(f));
      }
    }
    std::vector<QkEdge*> ringed;
    for (QkFace* f : members)
      for (QkEdge* e : E::EdgesOf(f)) ringed.push_back(e);
    std::sort(ringed.begin(), ringed.end());
    ringed.erase(std::unique(ringed.begin(), ringed.end()), ringed.end());
    E::OrderRings(ringed);
  }
  std::vector<CavityCandidate> candidates;
  for (const Made& m : made) candidates.push_back({m.region, m.shell, m.point, m.volume});
  Cavities(*brep, candidates);
  return 1000;
}

}  // namespace qksew

namespace {

int32_t Recorded(const QkSew& sew, double tolerance, uint32_t first, uint32_t second, int32_t rc) {
  qksewbridge::SewCall call;
  call.tolerance = tolerance;
  const int32_t words[7] = {sew.m_word1, sew.m_word2, sew.m_word3, sew.m_word4,
                            sew.m_word5, sew.m_word6, sew.m_word7};
  std::copy(words, words + 7, call.words);
  call.first = first;
  call.second = second;
  call.result = rc;
  qksewbridge::RecordCall(call);
  return rc;
}

}  // namespace

int32_t QkSew::DoSewing(QkBrep* brep, const QkTA<QkVertex*>* vertices, const QkTA<QkEdge*>* edges,
                        uint32_t& first, uint32_t& second, double& minimum, double& maximum) {
  (void)vertices;
  (void)edges;
  uint32_t merged = 0, pairs = 0;
  double low = 0, high = 0;
  const int32_t rc =
      qksew::Sew(*this, brep, m_tolerance, 0, m_word1 != 0, merged, pairs, low, high);
  if (rc == 1000) {
    first = merged;
    second = pairs;
    minimum = low;
    maximum = high;
  }
  return Recorded(*this, m_tolerance, merged, pairs, rc);
}

int32_t QkSew::EdgeLengthSewing(QkBrep* brep, uint32_t length, uint32_t& first, uint32_t& second) {
  uint32_t merged = 0, pairs = 0;
  double low = 0, high = 0;
  if (length == 0) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "an edge-length divisor of 0");
    return Recorded(*this, m_tolerance, 0, 0, 1001);
  }
  // No pair is sewn farther apart than the shorter edge's length over the divisor, but OCCT
  // merges every two vertices within the tolerance it is given, also two ends of one short edge
  // or two vertices across a thin face: a tolerance of the size of the box sews a thin cylinder
  // shut across itself. So the free edges are sewn first at the tolerance the shortest of them
  // allows, and only what stays open at the tolerance asked for.
  // (A tolerance that is not finite and above 0 goes to the one call that refuses it.)
  const bool usable = std::isfinite(m_tolerance) && m_tolerance > 0;
  const double tight =
      brep && usable ? qksew::EdgeLengthTolerance(*brep, m_tolerance, length) : m_tolerance;
  int32_t rc = 1000;
  bool open = true;  // whether the call at the tolerance asked for is still to be made
  if (tight < m_tolerance) {
    rc = qksew::Sew(*this, brep, tight, length, m_word1 != 0, merged, pairs, low, high);
    open = rc == 1000 && qksew::HasFreeEdges(*brep);
  }
  if (open)
    rc = qksew::Sew(*this, brep, m_tolerance, length, m_word1 != 0, merged, pairs, low, high);
  if (rc == 1000) {
    first = merged;
    second = pairs;
  }
  return Recorded(*this, m_tolerance, merged, pairs, rc);
}
