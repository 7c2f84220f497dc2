// Stand-in for the kernel's merge: relating the topology of two B-reps and the non-manifold
// merge of B-reps that share related edges and vertices (native).
#include "qk/QkMerge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "QkBrepBuilder.h"
#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// The merges whose intersectors relate topology for them.
std::mutex g_lock;
// Maps each merge's own intersector to the merge that owns it, so that Relate, a member of the
// intersector, can find where to record a relation; every access happens under g_lock.
std::map<const QkTopologyIntersector*, QkMerge*>& Registry() {
  static std::map<const QkTopologyIntersector*, QkMerge*> registry;
  return registry;
}


// Scans the children of holder one by one; used to confirm that a recorded element still lies in
// its B-rep before anything is moved.
bool Holds(const QkOwningTopology* holder, const QkTopology* t) {
  for (QkTopology* k : E::Children<QkTopology>(holder))
    if (k == t) return true;
  return false;
}

}  // namespace

// The merge registers itself under its intersector's address only after configuring it, and the
// destructor removes that entry, so the entry lasts exactly as long as the merge.
QkMerge::QkMerge(const QkContext& context, QkBrep* primary, QkBrep* other, double tolerance,
                 double angle)
    : m_callBack(nullptr), m_postProcess(0), m_value(0), m_loopClosed(0), m_cookieCutter(0),
      m_imprinting(0), m_value2(0), m_keepOperand(0) {
  SetContext(&context);
  TakeOwnContext();
  m_intersector.SetPrimaryBrep(primary);
  m_intersector.SetOtherBrep(other);
  m_intersector.Set3DApproximationTolerance(tolerance);
  m_intersector.SetAngleTolerance(angle);
  std::lock_guard<std::mutex> hold(g_lock);
  Registry()[&m_intersector] = this;
}

// Only an entry that still names this merge is erased, so an entry that another merge registered
// at the same address is left alone.
QkMerge::~QkMerge() {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Registry().find(&m_intersector);
  if (found != Registry().end() && found->second == this) Registry().erase(found);
}

// Finds the owning merge under the lock but releases it before recording, so RecordRelation runs
// unlocked. Returns 1001 for an unregistered intersector, for null arguments, for arguments of
// mixed or other kinds, and for elements that are not taken from the primary and the other B-rep
// respectively.
int32_t QkTopologyIntersector::Relate(QkObject* primary, QkObject* other) {
  QkMerge* merge = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = Registry().find(this);
    if (found != Registry().end()) merge = found->second;
  }
  if (!merge) return QKG_FAIL(1001, "an intersector outside a merge relates nothing");
  if (!primary || !other) return QKG_FAIL(1001, "nothing to relate");
  const bool edges = primary->IsKindOf(16016) && other->IsKindOf(16016);
  const bool vertices = primary->IsKindOf(16021) && other->IsKindOf(16021);
  if (!edges && !vertices) return QKG_FAIL(1001, "only two edges or two vertices can be related");
  QkTopology* a = static_cast<QkTopology*>(primary);
  QkTopology* b = static_cast<QkTopology*>(other);
  if (a->GetBrep() != m_primary || b->GetBrep() != m_other || !m_primary || m_primary == m_other)
    return QKG_FAIL(1001, "related elements must be the primary B-rep's and the other's");
  return merge->RecordRelation(a, b, edges);
}

// Appends a to list 0 and b to list 1, so that index i pairs them. If either Add fails to grow its
// list by one, both lists are cut back to n, which keeps the pairs aligned, and 1002 is returned.
int32_t QkMerge::RecordRelation(QkTopology* a, QkTopology* b, bool edges) {
  if (edges) {
    const uint32_t n = m_edges[0].GetSize();
    m_edges[0].Add(static_cast<QkEdge*>(a));
    m_edges[1].Add(static_cast<QkEdge*>(b));
    if (m_edges[0].GetSize() != n + 1 || m_edges[1].GetSize() != n + 1) {
      m_edges[0].SetSize(n);
      m_edges[1].SetSize(n);
      return QKG_FAIL(1002, "no memory for the related edges");
    }
  } else {
    const uint32_t n = m_vertices[0].GetSize();
    m_vertices[0].Add(static_cast<QkVertex*>(a));
    m_vertices[1].Add(static_cast<QkVertex*>(b));
    if (m_vertices[0].GetSize() != n + 1 || m_vertices[1].GetSize() != n + 1) {
      m_vertices[0].SetSize(n);
      m_vertices[1].SetSize(n);
      return QKG_FAIL(1002, "no memory for the related vertices");
    }
  }
  return 1000;
}

// Validates the relations and pairs edge ends, matches faces of B with faces of A, then moves all
// of B into A. Related vertices, edges and matched faces are then folded into A's own. On success
// the relation lists are emptied and result is A.
int32_t QkMerge::NonManifoldBoolean(QkBooleanOperationType operation, QkBrep*& result) {
  if (operation != QK_BOOLEAN_NON_MANIFOLD_MERGE)
    return QKG_FAIL(1001, "Boolean operations other than the non-manifold merge not supported by the kernel stand-in");
  QkBrep* a = m_intersector.GetPrimaryBrep();
  QkBrep* b = m_intersector.GetOtherBrep();
  if (!a || !b || a == b) return QKG_FAIL(1001, "the merge has not two B-reps");
  if (a->GetContext() != b->GetContext()) return QKG_FAIL(1001, "B-reps of two contexts cannot be merged");
  if (E::MakeBasics(*a) != 1000 || E::MakeBasics(*b) != 1000)
    return QKG_FAIL(1002, "no memory for the B-reps' holders");
  // The relations, checked before anything moves.
  std::map<QkVertex*, QkVertex*> vertexInto;
  std::map<QkEdge*, QkEdge*> edgeInto;
  for (uint32_t i = 0; i < m_vertices[0].GetSize(); ++i) {
    QkVertex* va = m_vertices[0][i];
    QkVertex* vb = m_vertices[1][i];
    if (!Holds(E::VertexHolder(*a), va) || !Holds(E::VertexHolder(*b), vb))
      return QKG_FAIL(1001, "a related vertex is no longer in its B-rep");
    // Keyed by B's element, so a B vertex that was related twice keeps its last pairing.
    vertexInto[vb] = va;
  }
  for (uint32_t i = 0; i < m_edges[0].GetSize(); ++i) {
    QkEdge* ea = m_edges[0][i];
    QkEdge* eb = m_edges[1][i];
    if (!Holds(E::EdgeHolder(*a), ea) || !Holds(E::EdgeHolder(*b), eb))
      return QKG_FAIL(1001, "a related edge is no longer in its B-rep");
    edgeInto[eb] = ea;
    // The ends of related edges are related too.
    QkVertex* as = ea->GetStartVertex();
    QkVertex* ae = ea->GetEndVertex();
    QkVertex* bs = eb->GetStartVertex();
    QkVertex* be = eb->GetEndVertex();
    // Chooses how the ends pair by comparing distance sums. For example, A running from (0,0,0) to
    // (1,0,0) and B running from (1,0,0) to (0,0,0) give 2 for the straight pairing and 0 for the
    // crossed one, so bs pairs with ae. Explicitly related vertices keep their own pairing.
    const bool same = (bs->GetPoint() - as->GetPoint()).Length() + (be->GetPoint() - ae->GetPoint()).Length() <=
                      (bs->GetPoint() - ae->GetPoint()).Length() + (be->GetPoint() - as->GetPoint()).Length();
    if (!vertexInto.count(bs)) vertexInto[bs] = same ? as : ae;
    if (!vertexInto.count(be)) vertexInto[be] = same ? ae : as;
  }
  // Faces of B whose edges are all related, matched with the face of A on those edges whose
  // surface passes through their points.
  const double tolerance = std::max({m_intersector.Get3DApproximationTolerance(), a->GetTolerance(), 1e-9});
  std::vector<std::pair<QkFace*, QkFace*>> unified;  // (A's face, B's face)
  for (QkFace* fb : E::Children<QkFace>(E::FaceHolder(*b))) {
    std::vector<QkEdge*> mapped;
    bool all = true;
    for (QkEdge* e : E::EdgesOf(fb)) {
      auto found = edgeInto.find(e);
      if (found == edgeInto.end()) {
        all = false;
        break;
      }
      mapped.push_back(found->second);
    }
    // A face of B qualifies only if every one of its edges is related. Its mapped edges, sorted,
    // must then equal an A face's sorted edge list element for element, duplicates included.
    if (!all || mapped.empty()) continue;
    std::sort(mapped.begin(), mapped.end());
    for (QkFace* fa : E::Children<QkFace>(E::FaceHolder(*a))) {
      std::vector<QkEdge*> own = E::EdgesOf(fa);
      std::sort(own.begin(), own.end());
      if (own != mapped) continue;
      // The surfaces coincide at points of B's face (its edges' midpoints pulled inside).
      std::vector<qksearch::UVLoop> loops;
      bool coincide = qksearch::FaceUVLoops(*fb, 4, loops) == 1000 && !loops.empty();
      if (coincide) {
        double lu = HUGE_VAL, hu = -HUGE_VAL, lv = HUGE_VAL, hv = -HUGE_VAL;
        for (const auto& l : loops)
          for (const QkVector2d& p : l.points) {
            lu = std::min(lu, p.x), hu = std::max(hu, p.x), lv = std::min(lv, p.y), hv = std::max(hv, p.y);
          }
        // Samples a 5 by 5 grid at the cell centres of the UV box around B's loops; a box from 0
        // to 1 gives 0.1, 0.3, 0.5, 0.7 and 0.9. Samples with winding 0 lie outside the face and
        // are skipped. Each sample inside is evaluated on B's surface and must classify against
        // A's face within tolerance.
        int tested = 0;
        for (int i = 0; i < 5 && coincide; ++i)
          for (int j = 0; j < 5 && coincide; ++j) {
            const QkVector2d uv(lu + (hu - lu) * (i + 0.5) / 5, lv + (hv - lv) * (j + 0.5) / 5);
            if (qksearch::Winding(loops, uv) == 0) continue;
            QkVector3d p;
            QkPointClassType c = QK_POINT_UNCLASSIFIED;
            coincide = fb->GetSurface()->EvaluatePoint(uv, p) == 1000 &&
                       fa->Point3DClassify(p, tolerance, 0, c) == 1000 && c != QK_POINT_UNCLASSIFIED;
            ++tested;
          }
        // If no sample fell inside the loops, the pair is not matched.
        coincide = coincide && tested > 0;
      }
      if (coincide) {
        unified.push_back({fa, fb});
        // Each face of B is matched with at most one face of A, the first that passes.
        break;
      }
    }
  }

  // Everything of B into A.
  int32_t rc = a->MergeBrep(b, 0, 0, 0);
  if (rc != 1000) return rc;
  // A's edges are listed once, before any vertex merge, and that same list is passed to every
  // MergeVertexInto call.
  const std::vector<QkEdge*> edges = E::Children<QkEdge>(E::EdgeHolder(*a));
  for (const auto& [vb, va] : vertexInto) {
    if (vb == va) continue;
    E::MergeVertexInto(*a, vb, va, edges);
  }
  for (const auto& [eb, ea] : edgeInto) {
    // After the vertex merges both edges end at A's vertices, and reversed means they run opposite
    // ways. Each use moved onto ea then has its orientation flipped and its UV curve's
    // parameterisation reversed.
    const bool reversed = eb->GetStartVertex() != ea->GetStartVertex();
    for (QkEdgeuse* u : E::Children<QkEdgeuse>(eb)) {
      eb->Remove(u);
      ea->PostInsert(u);
      if (reversed) {
        E::OrientationOf(u) = u->GetOrientation() == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
        if (QkBSplineCurve* uv = E::Slot(u)) {
          QkExtent1d back;
          uv->ReverseParameterization(uv->GetNaturalInterval(), back);
        }
      }
    }
    // ea keeps the larger of the two tolerances. eb's curve slot is cleared before the curve is
    // freed, and eb is deleted only after it leaves A's edge holder.
    ea->SetTolerance(std::max(ea->GetTolerance(), eb->GetTolerance()));
    QkCurve* curve = eb->GetCurve();
    E::CurveOf(eb) = nullptr;
    delete curve;
    E::EdgeHolder(*a)->Remove(eb);
    delete eb;
  }
  // One face for each matched pair: A's face takes, on its side that B's face bounded B's solid
  // from, the place of B's face's use there; B's face goes.
  QkRegion* infinite = a->GetInfiniteRegion();
  for (const auto& [fa, fb] : unified) {
    // Only a use whose shell lies in the infinite region qualifies. If both uses qualify, the
    // later one in the list wins; the same holds for insideB below.
    QkFaceuse* outsideA = nullptr;  // A's use in the infinite region
    for (QkFaceuse* fu : {E::Up(fa), E::Down(fa)})
      if (fu->GetShell() && fu->GetShell()->GetRegion() == infinite) outsideA = fu;
    QkFaceuse* insideB = nullptr;   // B's use in B's solid
    for (QkFaceuse* fu : {E::Up(fb), E::Down(fb)})
      if (fu->GetShell() && fu->GetShell()->GetRegion() != infinite) insideB = fu;
    // A pair is left as it is unless A's face has a use facing outside and B's face has a use
    // inside B's solid.
    if (!outsideA || !insideB) continue;
    QkShell* from = outsideA->GetShell();
    QkShell* to = insideB->GetShell();
    // A's outside use takes the place of B's inside use in B's shell. B's face uses then lose
    // their loop uses and shells and are deleted, and A's former shell goes if this left it empty.
    from->Remove(outsideA);
    to->PostInsert(outsideA);
    for (QkFaceuse* fu : {E::Up(fb), E::Down(fb)}) {
      for (QkLoopuse* lu : E::Children<QkLoopuse>(fu)) QkBrepBuilder::DeleteLoopuse(lu);
      if (QkShell* shell = fu->GetShell()) shell->Remove(fu);
    }
    for (QkFaceuse* fu : {E::Up(fb), E::Down(fb)}) delete fu;
    for (QkShell* shell : {from}) {
      if (shell->GetSize() == 0) {
        shell->GetRegion()->Remove(shell);
        delete shell;
      }
    }
    delete E::SurfaceOf(fb);
    E::SurfaceOf(fb) = nullptr;
    E::FaceHolder(*a)->Remove(fb);
    delete fb;
  }
  std::vector<QkEdge*> left = E::Children<QkEdge>(E::EdgeHolder(*a));
  E::OrderRings(left);
  // The relations are cleared only here; every earlier return leaves them recorded.
  for (int i = 0; i < 2; ++i) {
    m_vertices[i].SetSize(0);
    m_edges[i].SetSize(0);
  }
  result = a;
  return 1000;
}
