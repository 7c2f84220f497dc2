// Stand-in for the kernel's edge and face splits.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkAttribute.h"
#include "qk/QkCurve.h"
#include "qk/QkCurveClass.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// The parameter of the UV curve where its point on the surface is `target` (a first guess
// from the edge's parameter, then Newton steps on the distance).
double UVParameter(const QkBSplineCurve& uv, const QkSurface* surface, double guess,
                   const QkVector3d& target) {
  const QkExtent1d i = uv.GetNaturalInterval();
  double s = guess;
  if (!surface) return s;
  for (int it = 0; it < 40; ++it) {
    QkVector3d c[2], d[3];
    if (uv.Evaluate(s, 1, s < 0.5 * (i.GetMin() + i.GetMax()) ? 2 : 1, c) != 1000 ||
        surface->Evaluate(QkVector2d(c[0].x, c[0].y), 1, 1, 1, 1, 1, d) != 1000)
      break;
    const QkVector3d tangent = d[2] * c[1].x + d[1] * c[1].y;
    const double tt = tangent.LengthSquared();
    if (!(tt > 0)) break;
    double next = s - (d[0] - target).Dot(tangent) / tt;
    next = std::min(std::max(next, i.GetMin()), i.GetMax());
    if (std::fabs(next - s) <= 1e-15 * (1 + std::fabs(s))) break;
    s = next;
  }
  return s;
}

// Links `added` into its chain after (or before) `at`.
void LinkBeside(QkEdgeuse* at, QkEdgeuse* added, bool after) {
  QkEdgeuse* next = after ? E::NextOf(at) : at;
  QkEdgeuse* last = after ? at : E::LastOf(at);
  E::NextOf(last) = added;
  E::LastOf(added) = last;
  E::NextOf(added) = next;
  E::LastOf(next) = added;
  E::LoopuseOf(added) = E::LoopuseOf(at);
}

}  // namespace

// ---- Edge split ----------------------------------------------------------------------------------

int32_t QkBrep::SplitEdge(QkEdge* edge, double t, QkVertex*& vertex, QkEdge*& newEdge,
                          QkEdgeuse*& newUse) {
  if (!edge || edge->GetBrep() != this) return QKG_FAIL(1001, "not an edge of this B-rep");
  const double a = edge->GetInterval().GetMin(), b = edge->GetInterval().GetMax();
  const double margin = 1e-12 * (1 + std::fabs(a) + std::fabs(b));
  if (!qkg::Finite(t) || !(t > a + margin) || !(t < b - margin))
    return QKG_FAIL(1007, "a split parameter outside the inside of the edge's interval");
  if (!edge->GetCurve()) return QKG_FAIL(1001, "an edge without a curve");
  const QkContext* context = GetContext();
  if (!context) return QKG_FAIL(1001, "a B-rep without a context");
  QkVector3d point;
  int32_t rc = edge->GetCurve()->EvaluatePoint(t, point);
  if (rc != 1000) return rc;
  // Everything new first, so that a failure changes nothing.
  std::vector<QkEdgeuse*> ring = QkBrepEditor::Children<QkEdgeuse>(edge);
  QkVertex* v = E::Make<QkVertex>(context);
  QkEdge* e2 = v ? E::Make<QkEdge>(context) : nullptr;
  QkCurve* curve = nullptr;
  if (e2) rc = edge->GetCurve()->Copy(*context, curve);
  std::vector<QkEdgeuse*> made;
  std::vector<QkBSplineCurve*> firsts, seconds;  // per ring use: its UV curve's two parts
  std::vector<QkShell*> wireShells;
  std::vector<QkLoopuse*> wireLoopuses;
  auto undo = [&]() {
    for (QkBSplineCurve* c : firsts) delete c;
    for (QkBSplineCurve* c : seconds) delete c;
    for (QkEdgeuse* u : made) delete u;
    for (QkLoopuse* l : wireLoopuses) delete l;
    for (QkShell* s : wireShells) delete s;
    delete curve;
    delete e2;
    delete v;
  };
  if (!v || !e2 || rc != 1000) {
    undo();
    return rc != 1000 ? rc : QKG_FAIL(1002, "no memory for the split");
  }
  for (QkEdgeuse* u : ring) {
    QkEdgeuse* n = E::Make<QkEdgeuse>(context);
    if (!n) {
      undo();
      return QKG_FAIL(1002, "no memory for the split");
    }
    made.push_back(n);
    QkBSplineCurve* first = nullptr;
    QkBSplineCurve* second = nullptr;
    if (QkBSplineCurve* uv = E::Slot(u)) {
      const QkExtent1d i = uv->GetNaturalInterval();
      const double guess = i.GetMin() + (t - a) / (b - a) * (i.GetMax() - i.GetMin());
      const QkFace* face = E::FaceOf(u);
      const double s = UVParameter(*uv, face ? face->GetSurface() : nullptr, guess, point);
      QkCurve* c1 = nullptr;
      QkCurve* c2 = nullptr;
      rc = uv->Copy(*context, c1);
      if (rc == 1000) rc = uv->Copy(*context, c2);
      first = static_cast<QkBSplineCurve*>(c1);
      second = static_cast<QkBSplineCurve*>(c2);
      QkExtent1d p1(i.GetMin(), s), p2(s, i.GetMax());
      if (rc == 1000 && s > i.GetMin() && s < i.GetMax()) {
        rc = first->Trim(p1);
        if (rc == 1000) rc = second->Trim(p2);
      }
      firsts.push_back(first);
      seconds.push_back(second);
      if (rc != 1000) {
        undo();
        return rc;
      }
    } else {
      firsts.push_back(nullptr);
      seconds.push_back(nullptr);
    }
  }
  // A wire's two uses get a wire shell of their own for the new edge.
  const bool wire = !ring.empty() && !E::FaceOf(ring[0]) && ring[0]->GetLoopuse() &&
                    !ring[0]->GetLoopuse()->GetFaceuse();
  if (wire) {
    QkShell* shell = E::Make<QkShell>(context);
    QkLoopuse* lu = shell ? E::Make<QkLoopuse>(context) : nullptr;
    if (!lu) {
      delete shell;
      undo();
      return QKG_FAIL(1002, "no memory for the split");
    }
    wireShells.push_back(shell);
    wireLoopuses.push_back(lu);
  }
  if ((rc = E::SplitAttributes(edge, e2)) != 1000) {
    undo();
    return rc;
  }
  // Link it all.
  E::PointOf(v) = point;
  v->SetTolerance(edge->GetTolerance());
  m_vertexHolder->PostInsert(v);
  curve->SetOwner(e2);
  E::CurveOf(e2) = curve;
  E::IntervalOf(e2) = QkExtent1d(t, b);
  e2->SetTolerance(edge->GetTolerance());
  E::StartVertexOf(e2) = v;
  E::EndVertexOf(e2) = edge->GetEndVertex();
  E::IntervalOf(edge) = QkExtent1d(a, t);
  E::EndVertexOf(edge) = v;
  m_edgeHolder->PostInsert(e2);
  for (size_t i = 0; i < ring.size(); ++i) {
    QkEdgeuse* u = ring[i];
    QkEdgeuse* n = made[i];
    E::OrientationOf(n) = u->GetOrientation();
    for (size_t k = 0; k < ring.size(); ++k)
      if (ring[k] == u->GetMate()) E::MateOf(n) = made[k];
    e2->PostInsert(n);
    if (firsts[i]) {
      delete E::Slot(u);
      firsts[i]->SetOwner(u);
      E::Slot(u) = firsts[i];
      seconds[i]->SetOwner(n);
      E::Slot(n) = seconds[i];
    }
    if (!wire) LinkBeside(u, n, u->GetOrientation() == QK_OR_SAME);
  }
  if (wire) {
    m_infiniteRegion->PostInsert(wireShells[0]);
    E::KindOf(wireShells[0]) = 2;
    wireShells[0]->PostInsert(wireLoopuses[0]);
    wireLoopuses[0]->SetOrientation(QK_OR_SAME);
    QkEdgeuse* up = made[0]->GetOrientation() == QK_OR_SAME ? made[0] : made[1];
    E::Relink(wireLoopuses[0], {up, up->GetMate()});
  }
  E::OrderRing(edge);
  E::OrderRing(e2);
  vertex = v;
  newEdge = e2;
  newUse = e2->GetPrimaryEdgeuse();
  return 1000;
}

// ---- Face split ------------------------------------------------------------------------------------

namespace {

// A stretch of a split curve that becomes a new edge: its interval and its two ends (a vertex
// of the face, or null for a free end).
struct Stretch {
  const QkCurve* curve;
  double a, b;
  QkVertex* start;
  QkVertex* end;
};

// The upward loop use of the face holding a use that starts at the vertex, and that use.
bool FindAtVertex(QkFace* face, const QkVertex* v, QkLoopuse*& loopuse, QkEdgeuse*& use) {
  for (QkLoopuse* lu : QkBrepEditor::Children<QkLoopuse>(face->GetUpwardFaceuse()))
    for (QkEdgeuse* e : E::Chain(lu))
      if (E::StartOf(e) == v) {
        loopuse = lu;
        use = e;
        return true;
      }
  return false;
}

// The chain from `from` (inclusive) to `to` (exclusive) along the loop.
std::vector<QkEdgeuse*> Run(const std::vector<QkEdgeuse*>& chain, QkEdgeuse* from, QkEdgeuse* to) {
  std::vector<QkEdgeuse*> out;
  const size_t n = chain.size();
  size_t i = std::find(chain.begin(), chain.end(), from) - chain.begin();
  for (size_t k = 0; k < n; ++k, i = (i + 1) % n) {
    if (chain[i] == to && k > 0) break;
    out.push_back(chain[i]);
  }
  return out;
}

class FaceSplitter {
 public:
  FaceSplitter(QkBrep& brep, QkFace* face, double tolerance, QkTA<QkFace*>& faces,
               QkTA<QkEdge*>& edges)
      : m_brep(brep), m_face(face), m_tolerance(tolerance), m_faces(faces), m_edges(edges),
        m_context(brep.GetContext()) {}

  // The stretches of a curve to cut along (mode 0), or whether it is closed and free (mode 1).
  int32_t Classify(const QkCurve& curve, int mode, std::vector<Stretch>& stretches) {
    QkTA<QkVertex*> vertices;
    QkTA<QkEdge*> edges;
    if (m_face->GetVertices(vertices) != 1000 || m_face->GetEdges(edges) != 1000)
      return QKG_FAIL(1002, "no memory for the face's lists");
    const QkExtent1d interval = curve.GetNaturalInterval();
    QkCurveClass classes(&curve, interval, nullptr, m_tolerance, 0, nullptr);
    int32_t rc = classes.IntersectVertices(vertices, *m_face->GetSurface(), 1, nullptr);
    if (rc == 1000) rc = classes.IntersectEdges(edges, *m_face->GetSurface(), 1, nullptr);
    if (rc != 1000) return rc;
    std::vector<qksearch::UVLoop> loops;
    bool measured = qksearch::FaceUVLoops(*m_face, 8, loops) == 1000;
    for (const auto& l : loops) measured = measured && !l.wraps;
    bool touches = false;
    for (uint32_t i = 0; i < classes.GetSize(); ++i) {
      QkCurveInterval iv = classes.GetAt(i);
      const QkPointClass s = iv.GetPointClass(0), m = iv.GetPointClass(1), e = iv.GetPointClass(2);
      const bool sOn = s.GetPointClass() == QK_POINT_AT_VERTEX || s.GetPointClass() == QK_POINT_ON_BOUNDARY;
      const bool eOn = e.GetPointClass() == QK_POINT_AT_VERTEX || e.GetPointClass() == QK_POINT_ON_BOUNDARY;
      touches = touches || sOn || eOn;
      if (mode != 0) continue;
      const bool inside = measured ? m.GetPointClass() == QK_POINT_INSIDE : (sOn && eOn);
      if (!inside || !(sOn || eOn)) continue;
      Stretch st{&curve, iv.GetInterval().GetMin(), iv.GetInterval().GetMax(), nullptr, nullptr};
      if ((rc = EndVertex(s, st.start)) != 1000 || (rc = EndVertex(e, st.end)) != 1000) return rc;
      stretches.push_back(st);
    }
    if (mode == 1 && !touches && curve.IsClosed(interval, m_tolerance))
      stretches.push_back({&curve, interval.GetMin(), interval.GetMax(), nullptr, nullptr});
    return 1000;
  }

  // Mode 0: one stretch cut into the face.
  int32_t Cut(const Stretch& st) {
    QkVertex* a = st.start;
    QkVertex* b = st.end;
    if (!a && !b) return 1000;
    if (!a) return CutFrom(b, st, true);
    return CutFrom(a, st, false, b);
  }

  // Mode 1: a closed stretch as a loop of its own, its edge used twice.
  int32_t InsertSeamLoop(const Stretch& st) {
    QkVector3d p;
    int32_t rc = st.curve->EvaluatePoint(st.a, p);
    if (rc != 1000) return rc;
    QkVertex* v = NewVertex(p);
    if (!v) return QKG_FAIL(1002, "no memory for the vertex");
    QkEdge* edge = nullptr;
    if ((rc = NewEdge(st, v, v, edge)) != 1000) return rc;
    std::vector<QkEdgeuse*> uses;
    if ((rc = NewUses(edge, uses)) != 1000) return rc;
    QkLoopuse* up = nullptr;
    if ((rc = NewLoop(m_face, up)) != 1000) return rc;
    up->SetOrientation(QK_OR_OPPOSITE);
    up->GetMate()->SetOrientation(QK_OR_OPPOSITE);
    SetChain(up, {uses[0], uses[2]});
    E::OrderRing(edge);
    return 1000;
  }

 private:
  // A boundary end: the vertex there (an edge met inside is split first).
  int32_t EndVertex(const QkPointClass& c, QkVertex*& v) {
    v = nullptr;
    if (c.GetPointClass() == QK_POINT_AT_VERTEX) {
      v = static_cast<QkVertex*>(c.GetObject());
      return 1000;
    }
    if (c.GetPointClass() != QK_POINT_ON_BOUNDARY) return 1000;
    QkEdge* edge = static_cast<QkEdge*>(c.GetObject());
    QkEdge* second = nullptr;
    QkEdgeuse* use = nullptr;
    const int32_t rc = m_brep.SplitEdge(edge, c.GetTParam(), v, second, use);
    if (rc == 1000) m_edges.Add(second);
    return rc;
  }

  QkVertex* NewVertex(const QkVector3d& p) {
    QkVertex* v = E::Make<QkVertex>(m_context);
    if (!v) return nullptr;
    E::PointOf(v) = p;
    v->SetTolerance(m_tolerance);
    E::VertexHolder(m_brep)->PostInsert(v);
    return v;
  }

  int32_t NewEdge(const Stretch& st, QkVertex* from, QkVertex* to, QkEdge*& edge) {
    QkCurve* copy = nullptr;
    int32_t rc = st.curve->Copy(*m_context, copy);
    if (rc != 1000) return rc;
    edge = E::Make<QkEdge>(m_context);
    if (!edge) {
      delete copy;
      return QKG_FAIL(1002, "no memory for the edge");
    }
    copy->SetOwner(edge);
    E::CurveOf(edge) = copy;
    E::IntervalOf(edge) = QkExtent1d(st.a, st.b);
    edge->SetTolerance(m_tolerance);
    E::StartVertexOf(edge) = from;
    E::EndVertexOf(edge) = to;
    E::EdgeHolder(m_brep)->PostInsert(edge);
    m_edges.Add(edge);
    return 1000;
  }

  // Four uses of the edge: [0] with it and [1] its mate, [2] against it and [3] its mate.
  int32_t NewUses(QkEdge* edge, std::vector<QkEdgeuse*>& uses) {
    for (int i = 0; i < 4; ++i) {
      QkEdgeuse* u = E::Make<QkEdgeuse>(m_context);
      if (!u) {
        // The edge just made goes again, with the uses made so far.
        for (QkEdgeuse* made : uses) delete made;
        uses.clear();
        if (m_edges.GetSize() && m_edges[m_edges.GetSize() - 1] == edge) m_edges.RemoveLast();
        delete E::CurveOf(edge);
        delete edge;
        return QKG_FAIL(1002, "no memory for the edge uses");
      }
      E::OrientationOf(u) = (i == 0 || i == 3) ? QK_OR_SAME : QK_OR_OPPOSITE;
      edge->PostInsert(u);
      uses.push_back(u);
    }
    E::MateOf(uses[0]) = uses[1];
    E::MateOf(uses[1]) = uses[0];
    E::MateOf(uses[2]) = uses[3];
    E::MateOf(uses[3]) = uses[2];
    return 1000;
  }

  // A new loop of the face with its two uses (the upward one returned).
  int32_t NewLoop(QkFace* face, QkLoopuse*& up) {
    QkLoop* loop = E::Make<QkLoop>(m_context);
    QkLoopuse* a = loop ? E::Make<QkLoopuse>(m_context) : nullptr;
    QkLoopuse* b = a ? E::Make<QkLoopuse>(m_context) : nullptr;
    if (!b) {
      delete a;
      delete loop;
      return QKG_FAIL(1002, "no memory for the loop");
    }
    E::LoopOf(a) = E::LoopOf(b) = loop;
    E::MateOf(a) = b;
    E::MateOf(b) = a;
    E::UpwardOf(loop) = a;
    E::Up(face)->PostInsert(a);
    E::Down(face)->PostInsert(b);
    up = a;
    return 1000;
  }

  // The upward chain given, the mate chain made from it (the mates, backwards).
  static void SetChain(QkLoopuse* up, const std::vector<QkEdgeuse*>& chain) {
    E::Relink(up, chain);
    std::vector<QkEdgeuse*> mates;
    for (size_t i = 0; i < chain.size(); ++i)
      mates.push_back(E::MateOf(chain[(chain.size() - i) % chain.size()]));
    E::Relink(up->GetMate(), mates);
  }

  // A UV curve for a new edge's upward use on a plane.
  int32_t PlanarUV(QkEdgeuse* use) {
    const QkSurface* s = m_face->GetSurface();
    if (!s->IsKindOf(15011)) return 1000;
    const QkEdge* edge = use->GetEdge();
    QkBSplineCurve* uv = nullptr;
    int32_t rc = E::PlanarUVCurve(*m_context, *static_cast<const QkPlane*>(s), *edge->GetCurve(),
                                  edge->GetInterval(), uv);
    if (rc != 1000) return rc;
    rc = use->SetUVTrimCurve(uv, 0.0);
    if (rc != 1000) delete uv;
    return rc;
  }

  // A stretch from vertex `a` on a loop of the face to `b` (on a loop, or free when null);
  // `reversed` when the free end comes first.
  int32_t CutFrom(QkVertex* a, const Stretch& st, bool reversed, QkVertex* b = nullptr) {
    QkLoopuse* la = nullptr;
    QkEdgeuse* ua = nullptr;
    if (!FindAtVertex(m_face, a, la, ua)) return QKG_FAIL(1001, "a stretch ends at a vertex of no loop");
    QkVertex* free = nullptr;
    if (!b) {
      QkVector3d p;
      int32_t rc = st.curve->EvaluatePoint(reversed ? st.a : st.b, p);
      if (rc != 1000) return rc;
      free = NewVertex(p);
      if (!free) return QKG_FAIL(1002, "no memory for the vertex");
    }
    QkVertex* other = b ? b : free;
    QkEdge* edge = nullptr;
    int32_t rc = reversed ? NewEdge(st, other, a, edge) : NewEdge(st, a, other, edge);
    if (rc != 1000) return rc;
    std::vector<QkEdgeuse*> uses;
    if ((rc = NewUses(edge, uses)) != 1000) return rc;
    // The use running a -> other, and the one running back.
    QkEdgeuse* forward = reversed ? uses[2] : uses[0];
    QkEdgeuse* back = reversed ? uses[0] : uses[2];
    const std::vector<QkEdgeuse*> chainA = E::Chain(la);
    const std::vector<QkEdgeuse*> aroundA = Run(chainA, ua, ua);
    if (!b) {
      // A slit: round the loop from a, out to the free end and back.
      std::vector<QkEdgeuse*> chain = aroundA;
      chain.push_back(forward);
      chain.push_back(back);
      SetChain(la, chain);
      if ((rc = PlanarUV(uses[0])) != 1000 || (rc = PlanarUV(uses[2])) != 1000) return rc;
      E::OrderRing(edge);
      return 1000;
    }
    QkLoopuse* lb = nullptr;
    QkEdgeuse* ub = nullptr;
    if (!FindAtVertex(m_face, b, lb, ub)) return QKG_FAIL(1001, "a stretch ends at a vertex of no loop");
    if (lb != la) {
      // Two loops joined through the new edge used twice.
      std::vector<QkEdgeuse*> chain = aroundA;
      chain.push_back(forward);
      for (QkEdgeuse* e : Run(E::Chain(lb), ub, ub)) chain.push_back(e);
      chain.push_back(back);
      QkLoopuse* lbMate = lb->GetMate();
      E::FirstOf(lb) = nullptr;
      E::FirstOf(lbMate) = nullptr;
      if (lb->GetOrientation() == QK_OR_SAME) {
        la->SetOrientation(QK_OR_SAME);
        la->GetMate()->SetOrientation(QK_OR_SAME);
      }
      SetChain(la, chain);
      QkBrepBuilder::DeleteLoopuse(lb);
      QkBrepBuilder::DeleteLoopuse(lbMate);
      if ((rc = PlanarUV(uses[0])) != 1000 || (rc = PlanarUV(uses[2])) != 1000) return rc;
      E::OrderRing(edge);
      return 1000;
    }
    // One loop cut in two: a -> b along the loop then back by the new edge stays; b -> a along
    // the loop then on by the new edge becomes a new face.
    std::vector<QkEdgeuse*> kept = Run(chainA, ua, ub);
    kept.push_back(back);
    std::vector<QkEdgeuse*> cut = Run(chainA, ub, ua);
    cut.push_back(forward);
    // The original keeps the part with the loop's first use.
    if (std::find(cut.begin(), cut.end(), E::FirstOf(la)) != cut.end()) std::swap(kept, cut);
    QkFace* piece = nullptr;
    if ((rc = NewFace(piece)) != 1000) return rc;
    QkLoopuse* up = nullptr;
    if ((rc = NewLoop(piece, up)) != 1000) return rc;
    up->SetOrientation(la->GetOrientation());
    up->GetMate()->SetOrientation(la->GetOrientation());
    SetChain(la, kept);
    SetChain(up, cut);
    if ((rc = PlanarUV(uses[0])) != 1000 || (rc = PlanarUV(uses[2])) != 1000) return rc;
    // The other loops go with the piece whose loop holds them (the original keeps those it
    // cannot place).
    std::vector<qksearch::UVLoop> pieceLoops;
    if (qksearch::FaceUVLoops(*piece, 8, pieceLoops) == 1000 && !pieceLoops.empty() &&
        !pieceLoops[0].wraps) {
      std::vector<qksearch::UVLoop> outer{pieceLoops[0]};
      std::vector<qksearch::UVLoop> own;
      if (qksearch::FaceUVLoops(*m_face, 8, own) == 1000) {
        std::vector<QkLoopuse*> loopuses = QkBrepEditor::Children<QkLoopuse>(m_face->GetUpwardFaceuse());
        for (size_t i = 0; i < loopuses.size() && i < own.size(); ++i) {
          if (loopuses[i] == la || own[i].points.empty()) continue;
          if (qksearch::Winding(outer, own[i].points[0]) == 0) continue;
          QkLoopuse* mate = loopuses[i]->GetMate();
          m_face->GetUpwardFaceuse()->Remove(loopuses[i]);
          E::Down(m_face)->Remove(mate);
          up->GetFaceuse()->PostInsert(loopuses[i]);
          up->GetMate()->GetFaceuse()->PostInsert(mate);
        }
      }
    }
    E::OrderRings(E::EdgesOf(piece));
    E::OrderRings(E::EdgesOf(m_face));
    m_faces.Add(piece);
    return 1000;
  }

  // A new face like the original (surface copy, sense, tolerance, attributes), its uses in the
  // shells of the original's.
  int32_t NewFace(QkFace*& piece) { return E::NewFaceLike(m_brep, m_face, piece); }

  QkBrep& m_brep;
  QkFace* m_face;
  double m_tolerance;
  QkTA<QkFace*>& m_faces;
  QkTA<QkEdge*>& m_edges;
  const QkContext* m_context;
};

}  // namespace

int32_t QkBrep::SplitFace(QkFace* face, double tolerance, const QkTA<QkCurve*>& curves,
                          const void* options, QkTA<QkFace*>& newFaces, QkTA<QkEdge*>& newEdges,
                          int mode) {
  (void)options;
  if (!face || face->GetBrep() != this) return QKG_FAIL(1001, "not a face of this B-rep");
  if (!face->GetSurface() || !GetContext()) return QKG_FAIL(1001, "a face without a surface");
  if (mode != 0 && mode != 1) return QKG_FAIL(1001, "face split modes other than 0 and 1");
  if (!(tolerance > 0) || !qkg::Finite(tolerance))
    tolerance = std::max(m_tolerance, std::max(face->GetTolerance(), 1e-9));
  FaceSplitter splitter(*this, face, tolerance, newFaces, newEdges);
  for (uint32_t i = 0; i < curves.GetSize(); ++i) {
    if (!curves[i]) continue;
    std::vector<Stretch> stretches;
    int32_t rc = splitter.Classify(*curves[i], mode, stretches);
    if (rc != 1000) return rc;
    for (const Stretch& st : stretches) {
      rc = mode == 0 ? splitter.Cut(st) : splitter.InsertSeamLoop(st);
      if (rc != 1000) return rc;
    }
  }
  return 1000;
}
