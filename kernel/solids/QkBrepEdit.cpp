// Stand-in for the kernel's edits of B-reps: UV slots, turning faces and loops over, swapping
// u and v, seams, deep copies, boxes, transforms and mirrors, merging, deleting faces, shell
// vertices and wire edges, edge-use senses, manifold solids and faces made from loops.
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "QkBrepEditor.h"
#include "QkCavityPlacement.h"
#include "QkGeomSupport.h"
#include "QkosInternal.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// Every loop use of a face use.
std::vector<QkLoopuse*> Loopuses(const QkFaceuse* fu) {
  // Walks the face use's list, bounded by its size; a null face use gives an empty vector.
  std::vector<QkLoopuse*> out;
  if (!fu) return out;
  QkTopology* l = fu->GetList();
  for (uint32_t i = 0; i < fu->GetSize() && l; ++i, l = l->GetNext())
    out.push_back(static_cast<QkLoopuse*>(l));
  return out;
}


// The upward edge uses of a face, loop by loop.
std::vector<QkEdgeuse*> UpwardUses(const QkFace* face) {
  // Takes the uses of the upward face use only, loop after loop, in list order.
  std::vector<QkEdgeuse*> out;
  for (QkLoopuse* lu : Loopuses(E::Up(face)))
    for (QkEdgeuse* e : E::Chain(lu)) out.push_back(e);
  return out;
}

}  // namespace

// ---- UV slots ---------------------------------------------------------------------------------

int32_t QkEdgeuse::SetUVTrimCurve(QkBSplineCurve* curve, double tolerance) {
  (void)tolerance;
  // The slot may be the mate's (see SharedCurveSlot), so setting a curve here sets it for the mate
  // too. The const_cast removes the const of the shared accessor.
  QkBSplineCurve** slot = const_cast<QkBSplineCurve**>(SharedCurveSlot());
  // Storing the curve already in the slot returns before the delete below could free it.
  if (curve && curve == *slot) return 1000;
  // Only a two-dimensional curve of the class checked by IsKindOf is accepted; a null curve passes
  // and clears the slot.
  if (curve && (!curve->IsKindOf(14033) || curve->GetDim() != 2))
    return QKG_FAIL(1007, "a UV trim curve must be a two-dimensional B-spline curve");
  // A curve already owned by this use or its mate may be stored again, for example when moved
  // between them. Any other owner is refused.
  if (curve && curve->GetOwner() && curve->GetOwner() != this &&
      curve->GetOwner() != m_mate)
    return QKG_FAIL(1007, "the UV trim curve belongs to another slot");
  // The previous curve is deleted, even when the new one is null.
  delete *slot;
  *slot = curve;
  // The owner is the use whose slot holds the curve: `this` for its own slot, the mate when the
  // shared slot is the mate's.
  if (curve) curve->SetOwner(slot == &m_uvCurve ? this : m_mate);
  return 1000;
}

// ---- Faces and loops turned over ---------------------------------------------------------------

int32_t QkFace::FlipFaceOrientation() {
  QkFaceuse* up = m_faceuse;
  QkFaceuse* down = up ? up->GetOtherFaceuse() : nullptr;
  if (!up || !down) return QKG_FAIL(1001, "face without its two uses");
  // The sense toggles: OPPOSITE becomes SAME, and any other value becomes OPPOSITE.
  m_sense = m_sense == QK_OR_OPPOSITE ? QK_OR_SAME : QK_OR_OPPOSITE;
  // The two face uses then exchange places, and the rings of the face's edges are put in order
  // again for the new upward use.
  E::ExchangePlaces(up, down);
  E::OrderRings(E::EdgesOf(this));
  return 1000;
}

int32_t QkFace::SwapUV() {
  // Every check comes before the first change.
  if (!m_surface) return QKG_FAIL(1001, "face without a surface");
  if (!m_faceuse || !m_faceuse->GetOtherFaceuse())
    return QKG_FAIL(1001, "face without its two uses");
  // The UV curves first (each is a B-spline curve of the B-rep's own: swapping its
  // coordinates cannot fail but for a missing record), then the surface.
  std::vector<QkBSplineCurve*> curves;
  for (QkEdgeuse* e : UpwardUses(this))
    if (QkBSplineCurve* c = e->GetUVTrimCurve()) curves.push_back(c);
  // Every curve is checked for its record before the surface is touched. Once the surface swap
  // succeeds, the remaining steps cannot fail, so the face is never left half swapped.
  for (QkBSplineCurve* c : curves)
    if (!c->GetGwNurbPointer()) return QKG_FAIL(1001, "a UV trim curve without its record");
  // The surface swap is the first change; if it fails, the call returns with nothing changed.
  const int32_t rc = m_surface->SwapUV();
  if (rc != 1000) return rc;
  for (QkBSplineCurve* c : curves) {
    curve* r = c->GetGwNurbPointer();
    // A record with index n has n+1 control points, 0 to n, and x and y trade places in each.
    for (int32_t i = 0; i <= r->n; ++i) std::swap(r->P[i].x, r->P[i].y);
  }
  const QkExtent2d d = m_domain;
  // An empty domain (min.x above max.x) is kept as it is; otherwise [0,2]×[0,1] becomes
  // [0,1]×[0,2].
  if (d.GetMin().x <= d.GetMax().x)
    m_domain = QkExtent2d(QkVector2d(d.GetMin().y, d.GetMin().x),
                          QkVector2d(d.GetMax().y, d.GetMax().x));
  E::SwapFaceuseRoles(this);
  return 1000;
}

int32_t QkLoop::FlipLoopOrientation() {
  // Needs both uses of the loop; their chains are then swapped.
  if (!m_loopuse || !m_loopuse->GetMate()) return QKG_FAIL(1001, "loop without its two uses");
  E::SwapLoopChains(this);
  return 1000;
}

// ---- Seams --------------------------------------------------------------------------------------

int QkEdge::IsSeam(const QkSurface* surface, int flag) const {
  (void)flag;
  // flag is unused. Returns 0 without a surface, with an empty natural domain, or when the surface
  // is closed in neither direction.
  if (!surface) return 0;
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  if (!(domain.GetMin().x <= domain.GetMax().x)) return 0;
  const int closedU = surface->IsClosed(domain, QK_U_PARAM, nullptr);
  const int closedV = surface->IsClosed(domain, QK_V_PARAM, nullptr);
  if (!closedU && !closedV) return 0;
  // The uses by the face on the surface.
  std::vector<const QkEdgeuse*> uses;
  // Collects the upward uses of this edge that lie on faces of `surface`.
  const QkTopology* u = GetList();
  for (uint32_t i = 0; i < GetSize() && u; ++i, u = u->GetNext()) {
    const QkEdgeuse* e = static_cast<const QkEdgeuse*>(u);
    const QkFace* face = E::FaceOf(e);
    if (face && face->GetSurface() == surface && E::IsUpward(e)) uses.push_back(e);
  }
  // A seam needs exactly two such uses, running opposite ways.
  if (uses.size() != 2 || uses[0]->GetOrientation() == uses[1]->GetOrientation()) return 0;
  const QkBSplineCurve* a = uses[0]->GetUVTrimCurve();
  const QkBSplineCurve* b = uses[1]->GetUVTrimCurve();
  // Without both UV curves, the topology alone decides, and the result is 1.
  if (!a || !b) return 1;
  // The curves' middles lie a period apart in a closed direction.
  QkVector3d pa, pb;
  const QkExtent1d ia = a->GetNaturalInterval(), ib = b->GetNaturalInterval();
  // Each curve is evaluated at the middle of its natural interval; a failed evaluation gives 0.
  if (a->EvaluatePoint(0.5 * (ia.GetMin() + ia.GetMax()), pa) != 1000 ||
      b->EvaluatePoint(0.5 * (ib.GetMin() + ib.GetMax()), pb) != 1000)
    return 0;
  const QkVector2d size = domain.GetSize();
  const double du = std::fabs(pa.x - pb.x), dv = std::fabs(pa.y - pb.y);
  const double tu = 1e-6 * size.x, tv = 1e-6 * size.y;
  // In a closed direction, the two middles must differ by the domain's size within 0.1%. In the
  // other direction they must agree within 0.1% plus 1e-6 of its size. Example: u over [0, 6.283],
  // middles at u = 0.0 and u = 6.283 with equal v give du = 6.283, so |du − 6.283| = 0 ≤ 0.00628
  // and the edge is a seam.
  if (closedU && std::fabs(du - size.x) <= 1e-3 * size.x && dv <= 1e-3 * size.y + tv) return 1;
  if (closedV && std::fabs(dv - size.y) <= 1e-3 * size.y && du <= 1e-3 * size.x + tu) return 1;
  return 0;
}

// ---- Deep copies --------------------------------------------------------------------------------

namespace {

// Copies the topology of `source` into `target`, which holds only its infinite region. 1002
// (or a geometry copy's code) on failure, with what was made deleted again.
class BrepCopier {
 public:
  // Elements are copied kind by kind. Each copy is recorded in `map` against its source, so later
  // kinds can link to earlier ones.
  BrepCopier(QkBrep& target, const QkBrep& source) : t(target), s(source) {}

  // A bad_alloc from the map or the vectors becomes 1002. On any failure the target's topology is
  // deleted with `all` false, leaving its holders and infinite region.
  int32_t Run() {
    int32_t rc = 1000;
    try {
      rc = CopyAll();
    } catch (const std::bad_alloc&) {
      rc = 1002;
    }
    if (rc != 1000) QkBrepBuilder::DeleteTopology(t, false);
    return rc;
  }

 private:
  template <class T>
  T* New() {
    // A new element in the target's context.
    return new (t.GetContext()) T();
  }
  template <class T>
  T* Mapped(const T* from) {
    auto it = map.find(from);
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The order matters: vertices before edges (edges link their end vertices), faces before face
  // uses, face uses before loops, and everything before the final reordering.
  int32_t CopyAll() {
    const QkContext* context = t.GetContext();
    if (E::MakeBasics(t) != 1000) return 1002;
    int32_t rc = E::CopyAttributes(&s, &t);
    if (rc != 1000) return rc;
    t.SetTolerance(s.GetTolerance());
    // ClosedOf takes a modifiable B-rep, hence the const_cast on the source, which is only read.
    E::ClosedOf(t) = E::ClosedOf(const_cast<QkBrep&>(s));
    t.SetEditingWord(s.GetEditingWord());

    // Vertices, edges (with their curves), faces (with their surfaces).
    for (QkVertex* v : E::Children<QkVertex>(E::VertexHolder(s))) {
      QkVertex* n = New<QkVertex>();
      if (!n) return 1002;
      E::VertexHolder(t)->PostInsert(n);
      E::PointOf(n) = v->GetPoint();
      n->SetTolerance(v->GetTolerance());
      map[v] = n;
      if ((rc = E::CopyAttributes(v, n)) != 1000) return rc;
    }
    for (QkEdge* e : E::Children<QkEdge>(E::EdgeHolder(s))) {
      QkEdge* n = E::Make<QkEdge>(context);
      if (!n) return 1002;
      E::EdgeHolder(t)->PostInsert(n);
      map[e] = n;
      E::IntervalOf(n) = e->GetInterval();
      n->SetTolerance(e->GetTolerance());
      // An end vertex that is not in the source's vertex holder maps to null.
      E::StartVertexOf(n) = Mapped(e->GetStartVertex());
      E::EndVertexOf(n) = Mapped(e->GetEndVertex());
      if (e->GetCurve()) {
        QkCurve* c = nullptr;
        // Copying geometry needs the target's context; without one, the copy fails with 1001.
        if (!context) return 1001;
        if ((rc = e->GetCurve()->Copy(*context, c)) != 1000) return rc;
        c->SetOwner(n);
        E::CurveOf(n) = c;
      }
      if ((rc = E::CopyAttributes(e, n)) != 1000) return rc;
    }
    for (QkFace* f : E::Children<QkFace>(E::FaceHolder(s))) {
      QkFace* n = New<QkFace>();
      if (!n) return 1002;
      E::FaceHolder(t)->PostInsert(n);
      map[f] = n;
      E::SenseOf(n) = f->GetSense();
      n->SetTolerance(f->GetTolerance());
      E::DomainOf(n) = f->GetDomain();
      if (f->GetSurface()) {
        QkSurface* c = nullptr;
        if (!context) return 1001;
        if ((rc = f->GetSurface()->Copy(*context, c)) != 1000) return rc;
        c->SetOwner(n);
        E::SurfaceOf(n) = c;
      }
      if ((rc = E::CopyAttributes(f, n)) != 1000) return rc;
    }

    // Regions and shells, in the source's order; the infinite one is there already.
    std::vector<QkTopology*> regionOrder;
    for (QkRegion* r : E::Children<QkRegion>(&s)) {
      // The target's infinite region stands for the source's. Its own attributes are removed
      // first, so only the source's end up on it.
      QkRegion* n = r == s.GetInfiniteRegion() ? t.GetInfiniteRegion() : New<QkRegion>();
      if (!n) return 1002;
      if (n != t.GetInfiniteRegion()) {
        t.PostInsert(n);
        E::KindOf(n) = E::KindOf(r);
      } else {
        QkTA<QkAttribute*> own;
        n->GetAttributes(own);
        for (uint32_t i = 0; i < own.GetSize(); ++i) n->RemoveAttribute(own[i], 0);
      }
      map[r] = n;
      regionOrder.push_back(n);
      if ((rc = E::CopyAttributes(r, n)) != 1000) return rc;
      for (QkShell* sh : E::Children<QkShell>(r)) {
        QkShell* m = New<QkShell>();
        if (!m) return 1002;
        n->PostInsert(m);
        E::KindOf(m) = E::KindOf(sh);
        map[sh] = m;
        if ((rc = E::CopyAttributes(sh, m)) != 1000) return rc;
        // Wire and vertex shells hold loop uses, not face uses, and are copied with their chains
        // here.
        if (!sh->IsFaceuseShell()) {
          for (QkLoopuse* lu : E::Children<QkLoopuse>(sh))
            if ((rc = CopyShellLoopuse(lu, m)) != 1000) return rc;
          continue;
        }
        for (QkFaceuse* fu : E::Children<QkFaceuse>(sh)) {
          QkFaceuse* nf = New<QkFaceuse>();
          if (!nf) return 1002;
          m->PostInsert(nf);
          map[fu] = nf;
          E::FaceOf(nf) = Mapped(fu->GetFace());
          E::OrientationOf(nf) = fu->GetOrientation();
          if ((rc = E::CopyAttributes(fu, nf)) != 1000) return rc;
        }
      }
    }
    // Face-use mates and upward uses.
    for (QkFace* f : E::Children<QkFace>(E::FaceHolder(s))) {
      QkFaceuse* up = E::Up(f);
      QkFaceuse* down = E::Down(f);
      QkFaceuse* nu = Mapped(up);
      QkFaceuse* nd = Mapped(down);
      if (!nu || !nd) return 1001;
      E::MateOf(nu) = nd;
      E::MateOf(nd) = nu;
      E::UpwardOf(Mapped(f)) = nu;
    }
    // Loops, both uses of each together, with their chains.
    for (QkFace* f : E::Children<QkFace>(E::FaceHolder(s))) {
      // Loops are made from the upward side, each with both of its uses at once; every upward loop
      // use is taken to have a mate.
      for (QkLoopuse* lu : Loopuses(E::Up(f))) {
        QkLoopuse* mate = lu->GetMate();
        QkLoop* loop = New<QkLoop>();
        if (!loop) return 1002;
        QkLoopuse* a = NewLoopuse();
        // Until inserted, a new loop and its loop uses belong to nothing, so they are deleted here
        // by hand.
        if (!a) {
          delete loop;
          return 1002;
        }
        QkLoopuse* b = NewLoopuse();
        if (!b) {
          delete a;
          delete loop;
          return 1002;
        }
        // The new pair goes on the copies of the upward and downward face uses; the downward list
        // is reordered later.
        Mapped(E::Up(f))->PostInsert(a);
        Mapped(E::Down(f))->PostInsert(b);
        E::LoopOf(a) = E::LoopOf(b) = loop;
        E::MateOf(a) = b;
        E::MateOf(b) = a;
        E::UpwardOf(loop) = a;
        a->SetOrientation(lu->GetOrientation());
        b->SetOrientation(mate->GetOrientation());
        map[lu] = a;
        map[mate] = b;
        map[lu->GetLoop()] = loop;
        if ((rc = E::CopyAttributes(lu->GetLoop(), loop)) != 1000) return rc;
        if ((rc = E::CopyAttributes(lu, a)) != 1000) return rc;
        if ((rc = E::CopyAttributes(mate, b)) != 1000) return rc;
        if ((rc = CopyChains(lu, a, mate, b)) != 1000) return rc;
      }
    }
    // Places in the lists as the source has them.
    Relist(&t, regionOrder);
    for (QkFaceuse* fu : AllFaceuses()) {
      std::vector<QkTopology*> order;
      for (QkLoopuse* lu : Loopuses(fu)) order.push_back(Mapped(lu));
      Relist(Mapped(fu), order);
    }
    for (QkEdge* e : E::Children<QkEdge>(E::EdgeHolder(s))) {
      std::vector<QkTopology*> order;
      for (QkEdgeuse* u : E::Children<QkEdgeuse>(e)) order.push_back(Mapped(u));
      Relist(Mapped(e), order);
    }
    for (QkVertex* v : E::Children<QkVertex>(E::VertexHolder(s))) {
      std::vector<QkTopology*> order;
      for (QkVertexuse* u : E::Children<QkVertexuse>(v)) order.push_back(Mapped(u));
      Relist(Mapped(v), order);
    }
    return 1000;
  }

  QkLoopuse* NewLoopuse() { return E::Make<QkLoopuse>(t.GetContext()); }

  std::vector<QkFaceuse*> AllFaceuses() {
    std::vector<QkFaceuse*> out;
    for (QkFace* f : E::Children<QkFace>(E::FaceHolder(s))) {
      out.push_back(E::Up(f));
      out.push_back(E::Down(f));
    }
    return out;
  }

  // A null entry means something was not copied. The order is then left as it is, so no element is
  // dropped from the list.
  static void Relist(QkOwningTopology* owner, const std::vector<QkTopology*>& children) {
    for (QkTopology* c : children)
      if (!c) return;  // something unmapped: leave the order
    while (QkTopology* child = owner->GetList()) owner->Remove(child);
    for (QkTopology* child : children) owner->PostInsert(child);
  }

  // A new use copying `from` (orientation, element), linked into the new element's ring.
  int32_t NewUse(const QkEdgeuse* from, QkEdgeuse*& out) {
    // The copy is mapped at once, so mates and relinking can find it.
    QkEdgeuse* n = New<QkEdgeuse>();
    if (!n) return 1002;
    E::OrientationOf(n) = from->GetOrientation();
    map[from] = n;
    // A use with an edge joins the copied edge's ring. An edgeless use gets a new vertex use on
    // the copied vertex, the two pointing at each other. The source edge or vertex must already
    // have been copied.
    if (QkEdge* edge = from->GetEdge()) {
      Mapped(edge)->PostInsert(n);
    } else if (const QkVertexuse* vu = from->GetVertexuse()) {
      QkVertexuse* nv = New<QkVertexuse>();
      if (!nv) {
        delete n;
        return 1002;
      }
      Mapped(vu->GetVertex())->PostInsert(nv);
      E::PropertyOf(nv) = n;
      E::VertexuseOf(n) = nv;
      map[vu] = nv;
    }
    out = n;
    return 1000;
  }

  // A copy of a use's own UV curve into the new use's slot.
  int32_t CopySlot(QkEdgeuse* from, QkEdgeuse* to) {
    // Only the use's own slot is copied, not the shared one, so a curve shared by a use and its
    // mate is copied once, into the side that holds it.
    QkBSplineCurve* c = E::Slot(from);
    if (!c) return 1000;
    QkCurve* copy = nullptr;
    if (!t.GetContext()) return 1001;
    const int32_t rc = c->Copy(*t.GetContext(), copy);
    if (rc != 1000) return rc;
    copy->SetOwner(to);
    E::Slot(to) = static_cast<QkBSplineCurve*>(copy);
    return 1000;
  }

  // The chains of a loop use and its mate, each use with its mate at once; the new chains stay
  // closed at every step, so a failure leaves them whole for deletion.
  int32_t CopyChains(QkLoopuse* lu, QkLoopuse* a, QkLoopuse* mate, QkLoopuse* b) {
    int32_t rc = 1000;
    std::vector<QkEdgeuse*> chainA, chainB;
    for (QkEdgeuse* e : E::Chain(lu)) {
      QkEdgeuse* na = nullptr;
      QkEdgeuse* nb = nullptr;
      if ((rc = NewUse(e, na)) != 1000) break;
      chainA.push_back(na);
      E::Relink(a, chainA);
      if (e->GetMate()) {
        if ((rc = NewUse(e->GetMate(), nb)) != 1000) break;
        E::MateOf(na) = nb;
        E::MateOf(nb) = na;
        chainB.push_back(nb);
        E::Relink(b, chainB);
      }
      // Curves and attributes come after linking, so a failure there still leaves the chains
      // closed for DeleteTopology.
      if ((rc = CopySlot(e, na)) != 1000) break;
      if (e->GetMate() && (rc = CopySlot(e->GetMate(), nb)) != 1000) break;
      if ((rc = E::CopyAttributes(e, na)) != 1000) break;
      if (nb && (rc = E::CopyAttributes(e->GetMate(), nb)) != 1000) break;
    }
    if (rc != 1000) return rc;
    // The mate chain in the source's order.
    chainB.clear();
    for (QkEdgeuse* e : E::Chain(mate))
      if (QkEdgeuse* n = Mapped(e)) chainB.push_back(n);
    E::Relink(b, chainB);
    return 1000;
  }

  // A wire or vertex shell's loop use with its chain.
  int32_t CopyShellLoopuse(QkLoopuse* lu, QkShell* shell) {
    // The loop use joins the shell before its chain is built, so DeleteTopology reaches it on
    // failure.
    QkLoopuse* n = NewLoopuse();
    if (!n) return 1002;
    shell->PostInsert(n);
    n->SetOrientation(lu->GetOrientation());
    map[lu] = n;
    std::vector<QkEdgeuse*> chain;
    int32_t rc = 1000;
    for (QkEdgeuse* e : E::Chain(lu)) {
      QkEdgeuse* c = nullptr;
      if ((rc = NewUse(e, c)) != 1000) break;
      chain.push_back(c);
      E::Relink(n, chain);
      if ((rc = E::CopyAttributes(e, c)) != 1000) break;
    }
    // Mates are set only after the whole chain exists, since both uses of a wire edge sit in this
    // one chain: when e1 is copied, its mate e2 has no copy yet. This runs even after a failure,
    // for whatever was copied.
    for (QkEdgeuse* e : E::Chain(lu))
      if (e->GetMate() && Mapped(e) && Mapped(e->GetMate())) E::MateOf(Mapped(e)) = Mapped(e->GetMate());
    return rc;
  }

  QkBrep& t;
  const QkBrep& s;
  std::unordered_map<const void*, void*> map;
};

}  // namespace

QkBrep::QkBrep(const QkBrep& other)
    : QkSAGObject(), m_closed(0), m_brepValue(0), m_tolerance(0.0), m_faceHolder(nullptr),
      m_edgeHolder(nullptr), m_infiniteRegion(nullptr), m_brepWord5(0), m_vertexHolder(nullptr),
      m_brepWords{0, 0}, m_deletedCurves(nullptr) {
  // MakeBasics makes the holders and the infinite region, then the copier fills them. On failure,
  // only the message tells the caller that the copy holds just its infinite region.
  if (MakeBasics() != 1000 || BrepCopier(*this, other).Run() != 1000)
    qkos_ErrorMessage(1002, __FILE__, __LINE__, "the copy holds only its infinite region");
}

QkBrep& QkBrep::operator=(const QkBrep& other) {
  // Self-assignment returns at once; the steps below would otherwise delete the source before
  // copying it.
  if (&other == this) return *this;
  // The topology goes with `all` false, so the holders and infinite region are kept and reused.
  // The B-rep's own attributes and values are cleared before copying.
  QkBrepBuilder::DeleteTopology(*this, false);
  QkTA<QkAttribute*> own;
  GetAttributes(own);
  for (uint32_t i = 0; i < own.GetSize(); ++i) RemoveAttribute(own[i], 0);
  m_tolerance = 0.0;
  m_closed = 0;
  m_brepValue = 0;
  if (MakeBasics() != 1000 || BrepCopier(*this, other).Run() != 1000)
    qkos_ErrorMessage(1002, __FILE__, __LINE__, "the copy holds only its infinite region");
  return *this;
}

int32_t QkBrep::MakeCopy(const QkContext& context, QkBrep*& copy) const {
  QkBrep* made = new (context) QkBrep();
  if (!made) return QKG_FAIL(1002, "no memory for the copy");
  // The constructor already calls MakeBasics. Calling it again makes only what is missing, and
  // here its result is checked.
  if (made->MakeBasics() != 1000) {
    delete made;
    return QKG_FAIL(1002, "no memory for the copy");
  }
  const int32_t rc = BrepCopier(*made, *this).Run();
  // On failure the new B-rep is deleted and `copy` is left unchanged.
  if (rc != 1000) {
    delete made;
    return QKG_FAIL(rc, "the B-rep could not be copied");
  }
  copy = made;
  return 1000;
}

// ---- Boxes ----------------------------------------------------------------------------------------

int32_t QkBrep::CalculateBoundingBox(QkExtent3d& box, int flag) const {
  // The box is only extended, never reset. Vertices always count, and with flag 0 they are all
  // that counts.
  for (QkVertex* v : E::Children<QkVertex>(m_vertexHolder)) box.AddPoint3d(v->GetPoint());
  if (flag == 0) return 1000;
  for (QkEdge* e : E::Children<QkEdge>(m_edgeHolder)) {
    if (!e->GetCurve()) continue;
    // Each edge counts through its curve over the edge's own interval.
    const int32_t rc = e->GetCurve()->CalculateBoundingBox(e->GetInterval(), box, nullptr);
    if (rc != 1000) return rc;
  }
  for (QkFace* f : E::Children<QkFace>(m_faceHolder)) {
    const QkSurface* surface = f->GetSurface();
    // A plane's face lies within the box of its edges.
    if (!surface || surface->IsKindOf(15011)) continue;
    // The box of the face's UV curves within the natural domain, else the natural domain.
    QkExtent3d uvBox;
    bool haveCurves = false;
    for (QkEdgeuse* e : UpwardUses(f)) {
      const QkBSplineCurve* c = e->GetUVTrimCurve();
      if (!c) continue;
      const int32_t rc = c->CalculateBoundingBox(c->GetNaturalInterval(), uvBox, nullptr);
      if (rc != 1000) return rc;
      haveCurves = true;
    }
    // A face whose natural domain is empty, not finite, or beyond 1e19 in its lowest u adds
    // nothing beyond its edges and vertices.
    QkExtent2d domain = surface->GetNaturalUVDomain();
    if (!(domain.GetMin().x <= domain.GetMax().x) || !qkg::Finite(domain.GetMin()) ||
        !qkg::Finite(domain.GetMax()) || std::fabs(domain.GetMin().x) >= 1e19)
      continue;
    // The natural domain is cut down to the box of the UV curves. Example: a domain of
    // [0,10]×[0,10] with curves within [2,5]×[1,3] gives [2,5]×[1,3]. An empty or flat
    // intersection keeps the natural domain.
    if (haveCurves) {
      const QkVector2d lo(std::max(domain.GetMin().x, uvBox.GetMin().x),
                          std::max(domain.GetMin().y, uvBox.GetMin().y));
      const QkVector2d hi(std::min(domain.GetMax().x, uvBox.GetMax().x),
                          std::min(domain.GetMax().y, uvBox.GetMax().y));
      if (lo.x < hi.x && lo.y < hi.y) domain = QkExtent2d(lo, hi);
    }
    const int32_t rc = surface->CalculateBoundingBox(domain, box, nullptr, nullptr);
    if (rc != 1000) return rc;
  }
  return 1000;
}

// ---- Transforms and mirrors --------------------------------------------------------------------

namespace {

// The B-rep mapped by p' = L p + T: the geometry through copies (so that a failure changes
// nothing), the vertices, the tolerances by the largest |scale|; a map that turns space over
// turns each face's sense and loops too.
int32_t ApplyAffine(QkBrep& brep, const double L[3][3], const QkVector3d& T) {
  QkMatrix matrix(3, 4);
  // The matrix is 3×4, with L in the first three columns and T in the last. A wrong row count
  // means it could not be allocated.
  if (matrix.GetNumRows() != 3) return QKG_FAIL(1002, "no memory for the matrix");
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 3; ++c) matrix.SetAt(r, c, L[r][c]);
    matrix.SetAt(r, 3, T[r]);
  }
  qkg::Affine affine;
  // QKG_READ_AFFINE fills `affine`, whose maxScale and det are used below.
  int32_t rc = QKG_READ_AFFINE(matrix, affine);
  if (rc != 1000) return rc;
  const QkContext* context = brep.GetContext();
  QkContext fallback;
  // A B-rep without a context copies its geometry with a default one.
  const QkContext& ctx = context ? *context : fallback;
  std::vector<QkEdge*> edges = E::Children<QkEdge>(E::EdgeHolder(brep));
  std::vector<QkFace*> faces = E::Children<QkFace>(E::FaceHolder(brep));
  std::vector<QkCurve*> curves(edges.size(), nullptr);
  std::vector<QkSurface*> surfaces(faces.size(), nullptr);
  // Deletes every copy made so far; entries never filled are null.
  auto dropAll = [&]() {
    for (QkCurve* c : curves) delete c;
    for (QkSurface* s : surfaces) delete s;
  };
  // Every copy is made and transformed before anything in the B-rep changes. The first failure
  // stops both loops and the copies are dropped, so the B-rep stays as it was.
  for (size_t i = 0; i < edges.size() && rc == 1000; ++i) {
    if (!edges[i]->GetCurve()) continue;
    rc = edges[i]->GetCurve()->Copy(ctx, curves[i]);
    if (rc == 1000) rc = curves[i]->Transform(matrix);
  }
  for (size_t i = 0; i < faces.size() && rc == 1000; ++i) {
    if (!faces[i]->GetSurface()) continue;
    rc = faces[i]->GetSurface()->Copy(ctx, surfaces[i]);
    if (rc == 1000) rc = surfaces[i]->Transform(matrix);
  }
  if (rc != 1000) {
    dropAll();
    return rc;
  }
  // Only now are the old curves and surfaces replaced, with ownership handed to the copies.
  for (size_t i = 0; i < edges.size(); ++i) {
    if (!curves[i]) continue;
    delete E::CurveOf(edges[i]);
    curves[i]->SetOwner(edges[i]);
    E::CurveOf(edges[i]) = curves[i];
  }
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!surfaces[i]) continue;
    delete E::SurfaceOf(faces[i]);
    surfaces[i]->SetOwner(faces[i]);
    E::SurfaceOf(faces[i]) = surfaces[i];
  }
  // Tolerances grow by the largest scale: under a uniform scale of 2, a tolerance of 1e-6 becomes
  // 2e-6.
  const double grow = affine.maxScale;
  for (QkVertex* v : E::Children<QkVertex>(E::VertexHolder(brep))) {
    E::PointOf(v) = affine.Point(v->GetPoint());
    v->SetTolerance(v->GetTolerance() * grow);
  }
  for (QkEdge* e : edges) e->SetTolerance(e->GetTolerance() * grow);
  for (QkFace* f : faces) f->SetTolerance(f->GetTolerance() * grow);
  brep.SetTolerance(brep.GetTolerance() * grow);
  // A map that turns space over reverses every face: its sense toggles, and the chains of each of
  // its loops are swapped.
  if (affine.det < 0) {
    for (QkFace* f : faces) {
      E::SenseOf(f) = f->GetSense() == QK_OR_OPPOSITE ? QK_OR_SAME : QK_OR_OPPOSITE;
      for (QkLoopuse* lu : Loopuses(E::Up(f)))
        if (QkLoop* loop = lu->GetLoop()) E::SwapLoopChains(loop);
    }
  }
  return 1000;
}

// The placement's axes, or false when they are degenerate.
bool Axes(const QkAxis2Placement& p, QkVector3d& x, QkVector3d& y, QkVector3d& z) {
  // x and y need not be unit length. With the origin, they must be finite, and each must be longer
  // than 1e-12.
  x = p.GetXAxis();
  y = p.GetYAxis();
  const QkVector3d o = p.GetOrigin();
  if (!qkg::Finite(x) || !qkg::Finite(y) || !qkg::Finite(o)) return false;
  if (!(x.Length() > 1e-12) || !(y.Length() > 1e-12)) return false;
  // z must be longer than 1e-12 times |x||y|, which rejects parallel axes, and it is then made
  // unit length.
  z = x * y;
  if (!(z.Length() > 1e-12 * x.Length() * y.Length())) return false;
  z = z / z.Length();
  return true;
}

}  // namespace

int32_t QkBrep::Transform(const QkAxis2Placement& placement, const QkVector3d* scale) {
  QkVector3d x, y, z;
  if (!Axes(placement, x, y, z)) return QKG_FAIL(1007, "degenerate placement");
  const QkVector3d s = scale ? *scale : QkVector3d(1.0, 1.0, 1.0);
  // Each scale factor must be finite and non-zero.
  if (!qkg::Finite(s) || s.x == 0.0 || s.y == 0.0 || s.z == 0.0)
    return QKG_FAIL(1007, "a scale that is zero or not finite");
  // The columns of L are the scaled axes, so a point (a, b, c) goes to origin + a·s.x·x + b·s.y·y
  // + c·s.z·z. Example: x = (0,1,0), y = (−1,0,0), origin (5,0,0) and no scale send (1,0,0) to
  // (5,1,0).
  const QkVector3d cols[3] = {x * s.x, y * s.y, z * s.z};
  double L[3][3];
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 3; ++c) L[r][c] = cols[c][r];
  return ApplyAffine(*this, L, placement.GetOrigin());
}

int32_t QkBrep::Mirror(const QkAxis2Placement& placement) {
  QkVector3d x, y, z;
  if (!Axes(placement, x, y, z)) return QKG_FAIL(1007, "degenerate placement");
  const QkVector3d o = placement.GetOrigin();
  double L[3][3];
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 3; ++c) L[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * z[r] * z[c];
  return ApplyAffine(*this, L, z * (2.0 * o.Dot(z)));
}

// ---- Merging ------------------------------------------------------------------------------------

int32_t QkBrep::MergeBrep(QkBrep* source, int operation, int option1, int option2) {
  // Only the options (0, 0, 0) are accepted.
  if (operation != 0 || option1 != 0 || option2 != 0)
    return QKG_FAIL(1001, "merge operations other than (0, 0, 0) not supported by the kernel "
                          "stand-in");
  // qkos_MarkCall lets a test make this call fail before anything else is checked or changed.
  if (qkos_MarkCall("QkBrep::MergeBrep")) return QKG_FAIL(1001, "failure injected for a test");
  if (!source || source == this) return QKG_FAIL(1001, "no B-rep to merge, or this B-rep itself");
  if (source->GetContext() != GetContext())
    return QKG_FAIL(1001, "a B-rep of another context cannot be merged");
  // Both B-reps get their holders and infinite region if these are missing, so the moves below
  // have somewhere to go.
  if (MakeBasics() != 1000 || source->MakeBasics() != 1000)
    return QKG_FAIL(1002, "no memory for the B-rep's holders");
  // Empty means the infinite region alone plus three empty holders; such a B-rep takes the
  // source's closed value.
  const bool wasEmpty = GetSize() == 1 && m_faceHolder->GetSize() == 0 &&
                        m_edgeHolder->GetSize() == 0 && m_vertexHolder->GetSize() == 0;
  // A body of either B-rep that lies in a cavity of the other's solids goes into that cavity's
  // region; decided before anything moves.
  std::vector<std::pair<QkShell*, QkRegion*>> places;
  if (const int32_t rc = qkcavity::FindCavityPlaces(*this, *source, places); rc != 1000)
    return rc;
  // Children gives a list taken before the walk, so removing elements does not disturb it. The
  // source's infinite-region shells join this infinite region, and its other regions move whole.
  for (QkShell* shell : E::Children<QkShell>(source->m_infiniteRegion)) {
    source->m_infiniteRegion->Remove(shell);
    m_infiniteRegion->PostInsert(shell);
  }
  for (QkRegion* region : E::Children<QkRegion>(source)) {
    if (region == source->m_infiniteRegion) continue;
    source->Remove(region);
    PostInsert(region);
  }
  // Faces, edges and vertices move from holder to holder, so BrepOfHeld now answers this B-rep for
  // them.
  QkOwningTopology* from[3] = {source->m_faceHolder, source->m_edgeHolder, source->m_vertexHolder};
  QkOwningTopology* to[3] = {m_faceHolder, m_edgeHolder, m_vertexHolder};
  for (int i = 0; i < 3; ++i)
    for (QkTopology* t : E::Children<QkTopology>(from[i])) {
      from[i]->Remove(t);
      to[i]->PostInsert(t);
    }
  // Bodies found inside a cavity move from wherever they landed into that cavity's region.
  for (const auto& [shell, region] : places) {
    shell->GetRegion()->Remove(shell);
    region->PostInsert(shell);
  }
  // The larger tolerance wins. The result is closed only if both B-reps were, or as the source was
  // when this one was empty.
  if (source->m_tolerance > m_tolerance) m_tolerance = source->m_tolerance;
  m_closed = wasEmpty ? source->m_closed : (m_closed && source->m_closed ? 1u : 0u);
  // The emptied source keeps its infinite region and empty holders, and is marked not closed.
  source->m_closed = 0;
  return 1000;
}

// ---- Manifold solids ---------------------------------------------------------------------------

int QkBrep::IsManifoldSolid() const {
  // At least two regions, plus the face and edge holders, are required.
  if (GetSize() < 2 || !m_faceHolder || !m_edgeHolder) return 0;
  for (QkRegion* region : E::Children<QkRegion>(this))
    for (QkShell* shell : E::Children<QkShell>(region))
      if (!shell->IsFaceuseShell()) return 0;
  // Each face must have both of its uses, in shells of two different regions.
  for (QkFace* f : E::Children<QkFace>(m_faceHolder)) {
    QkFaceuse* up = E::Up(f);
    QkFaceuse* down = E::Down(f);
    if (!up || !down || !up->GetShell() || !down->GetShell()) return 0;
    if (up->GetShell()->GetRegion() == down->GetShell()->GetRegion()) return 0;
  }
  // Each edge must have exactly two upward uses, each on a face.
  for (QkEdge* e : E::Children<QkEdge>(m_edgeHolder)) {
    std::vector<const QkFace*> faces;
    for (QkEdgeuse* u : E::Children<QkEdgeuse>(e)) {
      if (!E::IsUpward(u)) continue;
      const QkFace* face = E::FaceOf(u);
      if (!face) return 0;
      faces.push_back(face);
    }
    if (faces.size() != 2) return 0;  // two faces once each, or a seam of one face
  }
  return 1;
}

// ---- Deleting faces ------------------------------------------------------------------------------

int32_t QkBrep::DeleteFace(QkFace* face) {
  // The face must belong to this B-rep through its holder.
  if (!face || face->GetBrep() != this) return QKG_FAIL(1001, "not a face of this B-rep");
  QkFaceuse* up = E::Up(face);
  QkFaceuse* down = E::Down(face);
  QkShell* s1 = up ? up->GetShell() : nullptr;
  QkShell* s2 = down ? down->GetShell() : nullptr;
  QkRegion* r1 = s1 ? s1->GetRegion() : nullptr;
  QkRegion* r2 = s2 ? s2->GetRegion() : nullptr;
  // What may be left without uses.
  std::vector<QkEdge*> edges = E::EdgesOf(face);
  std::vector<QkVertex*> vertices = E::VerticesOf(face);
  // Every loop use of both face uses goes. The upward use's loop uses are deleted first and only
  // unhook their mates, so the loops go with the downward use's loop uses.
  for (QkFaceuse* fu : {up, down}) {
    if (!fu) continue;
    for (QkLoopuse* lu : Loopuses(fu)) QkBrepBuilder::DeleteLoopuse(lu);
  }
  for (QkFaceuse* fu : {up, down}) {
    if (!fu) continue;
    // Each face use clears its mate's link to it before deletion, so the second one finds no mate.
    if (E::MateOf(fu)) E::MateOf(E::MateOf(fu)) = nullptr;
    delete fu;
  }
  delete E::SurfaceOf(face);
  delete face;
  // One shell of the two, in the infinite region when the regions differed.
  if (r1 && r2 && r1 != r2) {
    // When the face separated two regions, every shell of each non-infinite one moves to the
    // infinite region, those regions are deleted, and the B-rep is no longer closed. Example:
    // deleting a box face whose uses lie in the solid's shell and in the infinite region's shell
    // leaves both shells in the infinite region.
    for (QkRegion* r : {r1, r2}) {
      if (r == m_infiniteRegion) continue;
      for (QkShell* shell : E::Children<QkShell>(r)) {
        r->Remove(shell);
        m_infiniteRegion->PostInsert(shell);
      }
      delete r;
    }
    m_closed = 0;
  }
  // Both uses in one shell means that shell is treated once. Otherwise the second shell's contents
  // join the first, and the second is deleted.
  if (s2 == s1) s2 = nullptr;
  if (s1 && s2) {
    for (QkTopology* t : E::Children<QkTopology>(s2)) {
      s2->Remove(t);
      s1->PostInsert(t);
    }
    delete s2;
    s2 = nullptr;
  }
  // A shell left empty is deleted, and so is its region when that is left empty too and is not the
  // infinite one.
  for (QkShell* s : {s1, s2}) {
    if (!s || s->GetSize() != 0) continue;
    QkRegion* r = s->GetRegion();
    delete s;
    if (r && r != m_infiniteRegion && r->GetSize() == 0) delete r;
  }
  E::OrderRings(edges);
  // With the switch set, edges and vertices left without uses are kept.
  if (GetFirstSwitch()) return 1000;
  // Orphans: edges without uses, then vertices that no edge ends at and no use holds.
  for (QkEdge* e : edges) {
    // An edge with no uses left goes. Its curve is handed, without an owner, to m_deletedCurves
    // when that list exists, and is deleted otherwise.
    if (e->GetSize() != 0) continue;
    QkCurve* c = E::CurveOf(e);
    E::CurveOf(e) = nullptr;
    if (c && m_deletedCurves) {
      c->SetOwner(nullptr);
      m_deletedCurves->Add(c);
    } else {
      delete c;
    }
    delete e;
  }
  // A vertex without uses is deleted only if no surviving edge ends at it; sorting the ends makes
  // each test a binary search.
  std::vector<QkVertex*> candidates;
  for (QkVertex* v : vertices)
    if (v->GetSize() == 0) candidates.push_back(v);
  if (!candidates.empty()) {
    std::vector<const QkVertex*> ends;
    for (QkEdge* e : E::Children<QkEdge>(m_edgeHolder)) {
      ends.push_back(e->GetStartVertex());
      ends.push_back(e->GetEndVertex());
    }
    std::sort(ends.begin(), ends.end());
    for (QkVertex* v : candidates)
      if (!std::binary_search(ends.begin(), ends.end(), v)) delete v;
  }
  return 1000;
}

// ---- Shell vertices and wire edges ---------------------------------------------------------------

int32_t QkBrep::MakeShellVertex(const QkVector3d& point, QkVertex*& vertex) {
  // Rejected before anything is made.
  if (!qkg::Finite(point)) return QKG_FAIL(1007, "a point that is not finite");
  if (MakeBasics() != 1000) return QKG_FAIL(1002, "no memory for the B-rep's holders");
  const QkContext* context = GetContext();
  // Each element is made only if the previous one was, so on failure the deletes below free
  // exactly what exists; deleting null does nothing.
  QkShell* shell = E::Make<QkShell>(context);
  QkLoopuse* lu = shell ? E::Make<QkLoopuse>(context) : nullptr;
  QkEdgeuse* use = lu ? E::Make<QkEdgeuse>(context) : nullptr;
  QkVertexuse* vu = use ? E::Make<QkVertexuse>(context) : nullptr;
  QkVertex* v = vu ? E::Make<QkVertex>(context) : nullptr;
  if (!v) {
    delete vu;
    delete use;
    delete lu;
    delete shell;
    return QKG_FAIL(1002, "no memory for the shell vertex");
  }
  // The shell gets kind 3 and joins the infinite region. Its one loop use holds a single edgeless
  // use, which is linked both ways with the vertex use on the new vertex.
  E::KindOf(shell) = 3;
  m_infiniteRegion->PostInsert(shell);
  shell->PostInsert(lu);
  lu->SetOrientation(QK_OR_SAME);
  E::PointOf(v) = point;
  v->SetTolerance(m_tolerance);
  m_vertexHolder->PostInsert(v);
  v->PostInsert(vu);
  E::PropertyOf(vu) = use;
  E::VertexuseOf(use) = vu;
  // A chain of one use closed on itself, which IsVertexLoopuse recognises as a vertex loop.
  E::Relink(lu, {use});
  vertex = v;
  return 1000;
}

int32_t QkBrep::CreateWireEdgeFromCurve(QkCurve* curve, const QkExtent1d& interval,
                                        QkEdge*& edge) {
  if (!curve) return QKG_FAIL(1007, "no curve");
  // The curve must have no owner; the edge takes it over only once everything else has succeeded.
  if (curve->GetOwner()) return QKG_FAIL(1007, "the curve belongs to something else");
  const QkExtent1d natural = curve->GetNaturalInterval();
  const double a = interval.GetMin(), b = interval.GetMax();
  // The interval must be finite, non-empty, and within the natural interval up to a small relative
  // slack: for a natural interval of [0, 1], slack = 1e-12·(1 + 0 + 1) = 2e-12.
  const double slack = 1e-12 * (1.0 + std::fabs(natural.GetMin()) + std::fabs(natural.GetMax()));
  if (!qkg::Finite(a) || !qkg::Finite(b) || !(a < b) || a < natural.GetMin() - slack ||
      b > natural.GetMax() + slack)
    return QKG_FAIL(1007, "an interval that is empty, not finite or outside the curve");
  QkVector3d p, q;
  // Both end points are evaluated before anything is made, so a failure changes nothing.
  int32_t rc = curve->EvaluatePoint(a, p);
  if (rc == 1000) rc = curve->EvaluatePoint(b, q);
  if (rc != 1000) return rc;
  // A curve closed over the interval gets one vertex for both ends.
  const bool closed = curve->IsClosed(interval, 0.0) != 0;
  if (MakeBasics() != 1000) return QKG_FAIL(1002, "no memory for the B-rep's holders");
  const QkContext* context = GetContext();
  QkShell* shell = E::Make<QkShell>(context);
  QkLoopuse* lu = shell ? E::Make<QkLoopuse>(context) : nullptr;
  QkEdgeuse* e1 = lu ? E::Make<QkEdgeuse>(context) : nullptr;
  QkEdgeuse* e2 = e1 ? E::Make<QkEdgeuse>(context) : nullptr;
  QkEdge* made = e2 ? E::Make<QkEdge>(context) : nullptr;
  QkVertex* v1 = made ? E::Make<QkVertex>(context) : nullptr;
  QkVertex* v2 = v1 && !closed ? E::Make<QkVertex>(context) : v1;
  if (!v2) {
    delete v1;
    delete made;
    delete e2;
    delete e1;
    delete lu;
    delete shell;
    return QKG_FAIL(1002, "no memory for the wire edge");
  }
  // The shell gets kind 2 and joins the infinite region with one loop use.
  E::KindOf(shell) = 2;
  m_infiniteRegion->PostInsert(shell);
  shell->PostInsert(lu);
  lu->SetOrientation(QK_OR_SAME);
  E::PointOf(v1) = p;
  v1->SetTolerance(m_tolerance);
  m_vertexHolder->PostInsert(v1);
  if (v2 != v1) {
    E::PointOf(v2) = q;
    v2->SetTolerance(m_tolerance);
    m_vertexHolder->PostInsert(v2);
  }
  E::IntervalOf(made) = QkExtent1d(a, b);
  made->SetTolerance(m_tolerance);
  E::StartVertexOf(made) = v1;
  E::EndVertexOf(made) = v2;
  E::CurveOf(made) = curve;
  // Ownership of the curve passes to the edge only here.
  curve->SetOwner(made);
  m_edgeHolder->PostInsert(made);
  // The edge gets two uses, one with it and one against it, mated to each other. Both sit in the
  // edge's ring and in the one loop chain [e1, e2].
  E::OrientationOf(e1) = QK_OR_SAME;
  E::OrientationOf(e2) = QK_OR_OPPOSITE;
  E::MateOf(e1) = e2;
  E::MateOf(e2) = e1;
  made->PostInsert(e1);
  made->PostInsert(e2);
  E::Relink(lu, {e1, e2});
  edge = made;
  return 1000;
}

int32_t QkBrep::GetShellVertices(QkTA<QkVertex*>& vertices) const {
  // Clears the list, then adds the vertex of the first use of each loop use in each vertex shell.
  // Loop uses without a vertex are skipped.
  vertices.SetSize(0);
  for (QkRegion* r : E::Children<QkRegion>(this))
    for (QkShell* s : E::Children<QkShell>(r)) {
      if (!s->IsVertexShell()) continue;
      for (QkLoopuse* lu : E::Children<QkLoopuse>(s)) {
        QkEdgeuse* e = lu->GetFirstEdgeuse();
        QkVertexuse* vu = e ? e->GetVertexuse() : nullptr;
        if (!vu || !vu->GetVertex()) continue;
        const uint32_t before = vertices.GetSize();
        vertices.Add(vu->GetVertex());
        // A list that did not grow means no memory.
        if (vertices.GetSize() != before + 1) return QKG_FAIL(1002, "the list cannot grow");
      }
    }
  return 1000;
}

int32_t QkBrep::GetWireEdges(QkTA<QkEdge*>& edges) const {
  // Clears the list, then adds one edge per loop use of each wire shell, taken from its first use
  // only.
  edges.SetSize(0);
  for (QkRegion* r : E::Children<QkRegion>(this))
    for (QkShell* s : E::Children<QkShell>(r)) {
      if (!s->IsWireShell()) continue;
      for (QkLoopuse* lu : E::Children<QkLoopuse>(s)) {
        QkEdgeuse* e = lu->GetFirstEdgeuse();
        if (!e || !e->GetEdge()) continue;
        const uint32_t before = edges.GetSize();
        edges.Add(e->GetEdge());
        if (edges.GetSize() != before + 1) return QKG_FAIL(1002, "the list cannot grow");
      }
    }
  return 1000;
}

// ---- Edge-use senses ------------------------------------------------------------------------------

int32_t QkBrep::FixBadEdgeOrientations(uint32_t& fixed) {
  // `fixed` counts the changed uses, not their mates.
  fixed = 0;
  // A test may make the call fail here, with nothing changed.
  if (qkos_MarkCall("QkBrep::FixBadEdgeOrientations"))
    return QKG_FAIL(1001, "failure injected for a test");
  std::vector<std::pair<uint64_t, uint64_t>> ends;
  std::vector<int> current, joined;
  for (QkFace* f : E::Children<QkFace>(m_faceHolder)) {
    for (QkLoopuse* lu : Loopuses(E::Up(f))) {
      std::vector<QkEdgeuse*> chain = E::Chain(lu);
      ends.clear();
      current.clear();
      // For each upward loop use, every use gives its edge's end vertices by address and its
      // orientation coded 2 for OPPOSITE and 1 otherwise. An edgeless use gives its vertex twice.
      for (QkEdgeuse* e : chain) {
        if (QkEdge* edge = e->GetEdge())
          ends.push_back({reinterpret_cast<uint64_t>(edge->GetStartVertex()),
                          reinterpret_cast<uint64_t>(edge->GetEndVertex())});
        else {
          const uint64_t v = reinterpret_cast<uint64_t>(E::StartOf(e));
          ends.push_back({v, v});
        }
        current.push_back(e->GetOrientation() == QK_OR_OPPOSITE ? 2 : 1);
      }
      uint32_t changes = 0;
      // JoinLoop works out the codes. A loop it cannot join, or one that needs no change, is left
      // alone.
      if (!E::JoinLoop(ends, current, joined, changes) || changes == 0) continue;
      for (size_t i = 0; i < chain.size(); ++i) {
        if (joined[i] == current[i]) continue;
        // Each changed use takes the new code, and its mate takes the other one: 3 − 2 = 1 and 3 −
        // 1 = 2.
        E::OrientationOf(chain[i]) = static_cast<uint32_t>(joined[i]);
        if (QkEdgeuse* mate = chain[i]->GetMate())
          E::OrientationOf(mate) = static_cast<uint32_t>(3 - joined[i]);
        ++fixed;
      }
    }
  }
  return 1000;
}

// ---- A face of its own from a loop ----------------------------------------------------------------

int32_t QkBrep::MakeFaceFromLoopOnFace(QkFace* face, QkLoop* loop, QkFace*& newFace) {
  // The loop must lie on this B-rep's face.
  if (!face || !loop || face->GetBrep() != this || loop->GetFace() != face)
    return QKG_FAIL(1001, "the loop is not a loop of this B-rep's face");
  QkFaceuse* up = E::Up(face);
  QkFaceuse* down = E::Down(face);
  QkLoopuse* lu = loop->GetUpwardLoopuse();
  QkLoopuse* mate = lu ? lu->GetMate() : nullptr;
  // The face's first loop use stays with it, and so does any loop whose upward use lacks a mate.
  if (!up || !down || !mate || up->GetList() == lu)
    return QKG_FAIL(1001, "the face's first loop stays with it");
  const QkContext* context = GetContext();
  if (!context || !face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  QkSurface* surface = nullptr;
  // The surface copy is made first; it becomes the new face's surface.
  int32_t rc = face->GetSurface()->Copy(*context, surface);
  if (rc != 1000) return rc;
  QkFace* made = E::Make<QkFace>(context);
  QkFaceuse* nu = made ? E::Make<QkFaceuse>(context) : nullptr;
  QkFaceuse* nd = nu ? E::Make<QkFaceuse>(context) : nullptr;
  // The elements are made in sequence, so each delete below frees exactly what exists.
  if (!nd) {
    delete nu;
    delete made;
    delete surface;
    return QKG_FAIL(1002, "no memory for the face");
  }
  surface->SetOwner(made);
  E::SurfaceOf(made) = surface;
  E::SenseOf(made) = face->GetSense();
  made->SetTolerance(face->GetTolerance());
  E::DomainOf(made) = face->GetDomain();
  // The new face gets the old face's sense, tolerance and domain, and two mated uses: SAME upward
  // and OPPOSITE downward.
  E::FaceOf(nu) = E::FaceOf(nd) = made;
  E::OrientationOf(nu) = QK_OR_SAME;
  E::OrientationOf(nd) = QK_OR_OPPOSITE;
  E::MateOf(nu) = nd;
  E::MateOf(nd) = nu;
  E::UpwardOf(made) = nu;
  QkTA<QkAttribute*> attributes;
  rc = face->GetAttributes(attributes);
  // Each attribute of the face is split between the face and the new one. The first failure stops
  // the loop and everything made is deleted, leaving the B-rep unchanged.
  for (uint32_t i = 0; i < attributes.GetSize() && rc == 1000; ++i)
    rc = attributes[i]->Split(face, face, made);
  if (rc != 1000) {
    delete nd;
    delete nu;
    delete made;  // its surface goes with the B-rep's deletion only: delete it here
    delete surface;
    return rc;
  }
  // Only now does the B-rep change: the new face and its uses join the old uses' shells, and the
  // loop's two uses move to the new face uses.
  m_faceHolder->PostInsert(made);
  up->GetShell()->PostInsert(nu);
  down->GetShell()->PostInsert(nd);
  up->Remove(lu);
  down->Remove(mate);
  nu->PostInsert(lu);
  nd->PostInsert(mate);
  // Both moved loop uses are set to SAME, and the rings of the new face's edges are ordered again.
  lu->SetOrientation(QK_OR_SAME);
  mate->SetOrientation(QK_OR_SAME);
  E::OrderRings(E::EdgesOf(made));
  // newFace is set only on success.
  newFace = made;
  return 1000;
}
