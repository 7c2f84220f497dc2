// Kernel B-reps and faces bridged to OCCT shapes (see OcctBrep.h).
#include "OcctBrep.h"

#if KERNEL_WITH_OCCT
#include <BRepLib.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "OcctBridge.h"
#include "QkBrepEditor.h"
#include "QkBrepMeasure.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

namespace qkocct {

namespace {

constexpr double kMinTolerance = 1e-7;

// A failure of the bridge: its text.
struct Refusal {
  std::string text;
};


std::vector<QkEdgeuse*> ChainOf(const QkLoopuse* lu) {
  QkTA<QkEdgeuse*> uses;
  if (lu->GetEdgeuses(uses) != 1000) throw Refusal{"no memory for a loop's edge uses"};
  std::vector<QkEdgeuse*> out;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) out.push_back(uses[i]);
  return out;
}

class Bridge {
 public:
  // A use with its pcurve.
  struct UsePcurve {
    const QkEdgeuse* use;
    Handle(Geom2d_BSplineCurve) pcurve;
  };

  explicit Bridge(BrepMaps& maps) : m_maps(maps) {}

  TopoDS_Vertex Vertex(const QkVertex* v) {
    auto it = m_maps.vertices.find(v);
    if (it != m_maps.vertices.end()) return it->second;
    const QkVector3d p = v->GetPoint();
    TopoDS_Vertex out;
    m_b.MakeVertex(out, gp_Pnt(p.x, p.y, p.z), std::max(v->GetTolerance(), kMinTolerance));
    m_maps.vertices[v] = out;
    return out;
  }

  TopoDS_Edge Edge(const QkEdge* e) {
    auto it = m_maps.edges.find(e);
    if (it != m_maps.edges.end()) return it->second;
    const QkCurve* c = e->GetCurve();
    if (!c || !c->IsKindOf(14033) || !static_cast<const QkBSplineCurve*>(c)->GetGwNurbPointer())
      throw Refusal{"an edge without a B-spline curve"};
    Handle(Geom_BSplineCurve) g;
    if (ToOcct(static_cast<const QkBSplineCurve*>(c)->GetGwNurbPointer(), g) != kOk)
      throw Refusal{"an edge curve that OCCT refuses"};
    TopoDS_Edge out;
    const double tol = std::max(e->GetTolerance(), kMinTolerance);
    m_b.MakeEdge(out, g, tol);
    TopoDS_Vertex a = Vertex(e->GetStartVertex()), b = Vertex(e->GetEndVertex());
    a.Orientation(TopAbs_FORWARD);
    b.Orientation(TopAbs_REVERSED);
    m_b.Add(out, a);
    m_b.Add(out, b);
    m_b.Range(out, e->GetInterval().GetMin(), e->GetInterval().GetMax());
    m_maps.edges[e] = out;
    return out;
  }

  // The face with its surface's normal (FORWARD), its outer wire counter-clockwise in (u, v).
  TopoDS_Face Face(const QkFace* f) {
    auto it = m_maps.faces.find(f);
    if (it != m_maps.faces.end()) return it->second;
    const QkSurface* s = f->GetSurface();
    // An offset face goes over as OCCT's offset of its base, which shares the base's parameters.
    const QkOffsetSurface* offset =
        s && s->IsKindOf(15400) ? static_cast<const QkOffsetSurface*>(s) : nullptr;
    if (offset) {
      if (offset->GetExtendedBaseSurface()) throw Refusal{"an offset face over an extended base"};
      s = offset->GetBaseSurface();
    }
    if (!s || !s->IsKindOf(15002) || !static_cast<const QkBSplineSurface*>(s)->GetGwNurbPointer())
      throw Refusal{"a face without a B-spline surface"};
    Handle(Geom_BSplineSurface) g;
    if (ToOcct(static_cast<const QkBSplineSurface*>(s)->GetGwNurbPointer(), g) != kOk)
      throw Refusal{"a surface that OCCT refuses"};
    const double tol = std::max(f->GetTolerance(), kMinTolerance);
    const QkPlane* plane = s->IsKindOf(15011) ? static_cast<const QkPlane*>(s) : nullptr;
    // The loops whose outer ones run counter-clockwise in (u, v): the upward ones for a face of
    // sense 1, their mates for sense 2.
    QkTA<QkLoopuse*> upward;
    if (f->GetUpwardLoopuses(upward) != 1000) throw Refusal{"no memory for a face's loop uses"};
    std::vector<const QkLoopuse*> loops;
    for (uint32_t i = 0; i < upward.GetSize(); ++i)
      loops.push_back(f->GetSense() == QK_OR_OPPOSITE ? upward[i]->GetMate() : upward[i]);
    // The pcurves of each use, then each edge's (two for a seam).
    std::vector<std::vector<UsePcurve>> perLoop;
    for (const QkLoopuse* lu : loops) {
      if (!lu) throw Refusal{"a loop without its two uses"};
      perLoop.emplace_back();
      if (lu->IsVertexLoopuse()) continue;
      for (QkEdgeuse* e : ChainOf(lu)) {
        if (!e->GetEdge()) continue;
        perLoop.back().push_back({e, Pcurve(e, plane)});
      }
    }
    // A plane's record spans [0, 1] x [0, 1] whatever the face's size; OCCT measures a face
    // only within its surface's parameter range, so the plane goes over as the bilinear patch of
    // the same map over the box of the face's pcurves.
    if (plane) {
      double lo[2] = {0, 0}, hi[2] = {0, 0};
      Standard_Real u0, u1, v0, v1;
      g->Bounds(u0, u1, v0, v1);
      lo[0] = u0;
      lo[1] = v0;
      hi[0] = u1;
      hi[1] = v1;
      for (const auto& loop : perLoop)
        for (const UsePcurve& u : loop)
          for (int i = 1; i <= u.pcurve->NbPoles(); ++i) {
            const gp_Pnt2d p = u.pcurve->Pole(i);
            lo[0] = std::min(lo[0], p.X());
            hi[0] = std::max(hi[0], p.X());
            lo[1] = std::min(lo[1], p.Y());
            hi[1] = std::max(hi[1], p.Y());
          }
      TColgp_Array2OfPnt poles(1, 2, 1, 2);
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) poles.SetValue(i + 1, j + 1, g->Value(i ? hi[0] : lo[0], j ? hi[1] : lo[1]));
      TColStd_Array1OfReal uk(1, 2), vk(1, 2);
      TColStd_Array1OfInteger mults(1, 2);
      uk.SetValue(1, lo[0]);
      uk.SetValue(2, hi[0]);
      vk.SetValue(1, lo[1]);
      vk.SetValue(2, hi[1]);
      mults.SetValue(1, 2);
      mults.SetValue(2, 2);
      g = new Geom_BSplineSurface(poles, uk, vk, mults, mults, 1, 1);
    }
    // A loop that encloses nothing: each of its edges used there twice, out and back along the
    // same (u, v) path (an edge imprinted inside the face, say where another body touches it).
    // OCCT holds such an edge in the face as an internal one, with one pcurve.
    std::vector<bool> slit(perLoop.size(), false);
    std::vector<const QkEdge*> internal;
    for (size_t l = 0; l < perLoop.size(); ++l) {
      const auto& uses = perLoop[l];
      bool all = !uses.empty();
      for (size_t i = 0; i < uses.size() && all; ++i) {
        const UsePcurve* back = nullptr;
        for (size_t k = 0; k < uses.size(); ++k)
          if (k != i && uses[k].use->GetEdge() == uses[i].use->GetEdge()) back = &uses[k];
        all = back && back->use->GetOrientation() != uses[i].use->GetOrientation() &&
              SamePath(uses[i], *back);
      }
      slit[l] = all;
      if (all)
        for (const UsePcurve& u : uses) internal.push_back(u.use->GetEdge());
    }
    TopoDS_Face face;
    if (offset)
      m_b.MakeFace(face, new Geom_OffsetSurface(g, offset->GetOffsetDistance(), Standard_True), tol);
    else
      m_b.MakeFace(face, g, tol);
    std::vector<const QkEdge*> done;
    for (const auto& loop : perLoop)
      for (const UsePcurve& u : loop) {
        const QkEdge* edge = u.use->GetEdge();
        if (std::find(done.begin(), done.end(), edge) != done.end()) continue;
        done.push_back(edge);
        const UsePcurve* other = nullptr;
        for (const auto& l2 : perLoop)
          for (const UsePcurve& v : l2)
            if (&v != &u && v.use->GetEdge() == edge) other = &v;
        TopoDS_Edge e = Edge(edge);
        const double etol = std::max(edge->GetTolerance(), kMinTolerance);
        if (std::find(internal.begin(), internal.end(), edge) != internal.end()) {
          m_b.UpdateEdge(e, u.pcurve, face, etol);
        } else if (other) {
          const bool forward = u.use->GetOrientation() == QK_OR_SAME;
          m_b.UpdateEdge(e, forward ? u.pcurve : other->pcurve, forward ? other->pcurve : u.pcurve,
                         face, etol);
        } else {
          m_b.UpdateEdge(e, u.pcurve, face, etol);
        }
      }
    // Wires, a degenerated edge wherever consecutive uses leave a gap in (u, v).
    for (size_t l = 0; l < loops.size(); ++l) {
      const auto& uses = perLoop[l];
      if (uses.empty()) continue;
      TopoDS_Wire wire;
      m_b.MakeWire(wire);
      if (slit[l]) {
        std::vector<const QkEdge*> added;
        for (const UsePcurve& u : uses) {
          if (std::find(added.begin(), added.end(), u.use->GetEdge()) != added.end()) continue;
          added.push_back(u.use->GetEdge());
          m_b.Add(wire, Edge(u.use->GetEdge()).Oriented(TopAbs_INTERNAL));
        }
        m_b.Add(face, wire);
        continue;
      }
      for (size_t i = 0; i < uses.size(); ++i) {
        const UsePcurve& u = uses[i];
        TopoDS_Edge e = Edge(u.use->GetEdge());
        m_b.Add(wire, e.Oriented(u.use->GetOrientation() == QK_OR_SAME ? TopAbs_FORWARD
                                                                       : TopAbs_REVERSED));
        const UsePcurve& n = uses[(i + 1) % uses.size()];
        const gp_Pnt2d q = End(u, true), p = End(n, false);
        const double gap = q.Distance(p);
        if (gap <= 1e-9 * (1.0 + std::fabs(q.X()) + std::fabs(q.Y()))) continue;
        const QkEdge* edge = u.use->GetEdge();
        const QkVertex* at = u.use->GetOrientation() == QK_OR_SAME ? edge->GetEndVertex()
                                                                   : edge->GetStartVertex();
        TopoDS_Edge degenerate;
        m_b.MakeEdge(degenerate);
        Handle(Geom2d_Line) line = new Geom2d_Line(q, gp_Dir2d(p.X() - q.X(), p.Y() - q.Y()));
        m_b.UpdateEdge(degenerate, line, face, tol);
        m_b.Degenerated(degenerate, Standard_True);
        TopoDS_Vertex v = Vertex(at);
        m_b.Add(degenerate, v.Oriented(TopAbs_FORWARD));
        m_b.Add(degenerate, v.Oriented(TopAbs_REVERSED));
        m_b.Range(degenerate, 0.0, gap);
        m_b.Add(wire, degenerate);
      }
      wire.Closed(BRep_Tool::IsClosed(wire));
      m_b.Add(face, wire);
    }
    m_maps.faces[f] = face;
    return face;
  }

  BRep_Builder& Builder() { return m_b; }

 private:
  // The use's UV curve as a pcurve over its edge's interval (a plane's exact image of the edge
  // curve when it has none).
  Handle(Geom2d_BSplineCurve) Pcurve(const QkEdgeuse* use, const QkPlane* plane) {
    const QkEdge* edge = use->GetEdge();
    const double a = edge->GetInterval().GetMin(), b = edge->GetInterval().GetMax();
    Handle(Geom2d_BSplineCurve) c;
    if (const QkBSplineCurve* uv = use->GetUVTrimCurve()) {
      if (!uv->GetGwNurbPointer() || ToOcct2d(uv->GetGwNurbPointer(), c) != kOk)
        throw Refusal{"a UV curve that OCCT refuses"};
    } else if (plane && edge->GetCurve() && edge->GetCurve()->IsKindOf(14033)) {
      Handle(Geom_BSplineCurve) g;
      if (ToOcct(static_cast<const QkBSplineCurve*>(edge->GetCurve())->GetGwNurbPointer(), g) !=
          kOk)
        throw Refusal{"an edge curve that OCCT refuses"};
      TColgp_Array1OfPnt2d poles(1, g->NbPoles());
      for (int i = 1; i <= g->NbPoles(); ++i) {
        const gp_Pnt p = g->Pole(i);
        QkVector2d uv;
        if (plane->ProjectPointToUVDomain(QkVector3d(p.X(), p.Y(), p.Z()), uv) != 1000)
          throw Refusal{"a plane that does not map points to (u, v)"};
        poles.SetValue(i, gp_Pnt2d(uv.x, uv.y));
      }
      TColStd_Array1OfReal knots(1, g->NbKnots());
      TColStd_Array1OfInteger mults(1, g->NbKnots());
      g->Knots(knots);
      g->Multiplicities(mults);
      if (g->IsRational()) {
        TColStd_Array1OfReal weights(1, g->NbPoles());
        g->Weights(weights);
        c = new Geom2d_BSplineCurve(poles, weights, knots, mults, g->Degree());
      } else {
        c = new Geom2d_BSplineCurve(poles, knots, mults, g->Degree());
      }
    } else {
      throw Refusal{"an edge use without a UV curve on a surface other than a plane"};
    }
    if (std::fabs(c->FirstParameter() - a) > 1e-12 * (1 + std::fabs(a)) ||
        std::fabs(c->LastParameter() - b) > 1e-12 * (1 + std::fabs(b))) {
      TColStd_Array1OfReal knots(1, c->NbKnots());
      c->Knots(knots);
      BSplCLib::Reparametrize(a, b, knots);
      c->SetKnots(knots);
    }
    return c;
  }

  // Whether two uses of one edge run along the same path in (u, v): their pcurves agree at
  // both ends and between.
  static bool SamePath(const UsePcurve& a, const UsePcurve& b) {
    const double a0 = a.pcurve->FirstParameter(), a1 = a.pcurve->LastParameter();
    const double b0 = b.pcurve->FirstParameter(), b1 = b.pcurve->LastParameter();
    double size = 0;
    for (int i = 0; i <= 4; ++i) {
      const gp_Pnt2d p = a.pcurve->Value(a0 + (a1 - a0) * i / 4);
      size = std::max(size, std::fabs(p.X()) + std::fabs(p.Y()));
    }
    for (int i = 0; i <= 4; ++i) {
      const gp_Pnt2d p = a.pcurve->Value(a0 + (a1 - a0) * i / 4);
      const gp_Pnt2d q = b.pcurve->Value(b0 + (b1 - b0) * i / 4);
      if (p.Distance(q) > 1e-9 * (1.0 + size)) return false;
    }
    return true;
  }

  // A use's end (or start) in (u, v), in loop direction.
  static gp_Pnt2d End(const UsePcurve& u, bool end) {
    const bool forward = u.use->GetOrientation() == QK_OR_SAME;
    const bool last = end == forward;
    return u.pcurve->Value(last ? u.pcurve->LastParameter() : u.pcurve->FirstParameter());
  }

  BrepMaps& m_maps;
  BRep_Builder m_b;
};

// True when OCCT's same-parameter step must not see one of the edge's pcurves: a rational pcurve
// only C0 at a knot, one of whose pieces between such knots (or an end) is shorter than 1e-6.
// OCCT's step makes a C0 pcurve C1 first, piece by piece; a rational piece whose end weights
// differ from 1 it reparameterises through a product of B-splines whose knots it merges within
// 1e-7, and a piece no longer than that leaves the product's pole count unset: OCCT allocates by
// a value it never wrote (an exception at best, gigabytes on end at worst). Such an edge keeps
// its pcurves, as when OCCT fails on it.
bool HasShortRationalC0Piece(const TopoDS_Edge& e) {
  constexpr double kShortPiece = 1e-6;
  const Handle(BRep_TEdge) te = Handle(BRep_TEdge)::DownCast(e.TShape());
  if (te.IsNull()) return false;
  for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
    const Handle(BRep_CurveRepresentation)& cr = it.Value();
    if (!cr->IsCurveOnSurface()) continue;
    for (int side = 0; side < (cr->IsCurveOnClosedSurface() ? 2 : 1); ++side) {
      const Handle(Geom2d_BSplineCurve) c =
          Handle(Geom2d_BSplineCurve)::DownCast(side ? cr->PCurve2() : cr->PCurve());
      if (c.IsNull() || !c->IsRational() || c->Continuity() != GeomAbs_C0) continue;
      const int first = c->FirstUKnotIndex(), last = c->LastUKnotIndex();
      double from = c->Knot(first);
      for (int i = first + 1; i <= last; ++i) {
        if (i < last && c->Multiplicity(i) != c->Degree()) continue;
        if (c->Knot(i) - from <= kShortPiece) return true;
        from = c->Knot(i);
      }
    }
  }
  return false;
}

// Every edge of the shape made same-parameter by OCCT, each on its own (as OCCT's pass over a
// shape does, forced), at the edge's own tolerance: smooth pcurves that follow the edge within it
// stay as built (a tolerant edge lying off its face by most of its tolerance would otherwise be
// approximated again, and near an end of the edge OCCT's new pcurve could swing across the face,
// through the loop's other edges). A pcurve or edge curve that is only C0 at a knot (a knot of
// full multiplicity, even at a smooth joint) OCCT refits within the tolerance all the same, so
// OCCT's measures of the faces beside a tolerant edge are those of its refitted pcurves, and
// differ from the native ones by what the refit moves within the edges' tolerances
// (docs/limits.md gives Door_Lock's figures). Where OCCT cannot (it turns a pcurve that is only
// C0 at a knot into a C1 one first, and throws when it cannot join the pieces again, "Courbes
// non jointives"; or it gives up on an edge that lies off a face's surface by nearly its whole
// tolerance, which its reparameterisation needs room beyond), the edge keeps its pcurves, which
// follow the edge's parameter by construction: OCCT's check measures them against the tolerance
// then, and one edge does not fail the whole bridge. Edges with a pcurve OCCT's step would read
// memory it never wrote for (above) keep their pcurves without it.
void SameParameter(const TopoDS_Shape& shape) {
  BRep_Builder b;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    b.SameRange(e, Standard_False);
    b.SameParameter(e, Standard_False);
    bool made = false;
    if (!HasShortRationalC0Piece(e)) {
      try {
        BRepLib::SameParameter(e, std::max(BRep_Tool::Tolerance(e), kMinTolerance));
        made = BRep_Tool::SameParameter(e) == Standard_True;
      } catch (const Standard_Failure&) {
      }
    }
    if (!made) {
      b.SameRange(e, Standard_True);
      b.SameParameter(e, Standard_True);
    }
  }
}

// The face oriented so that its normal points out of the region its use faces from.
TopAbs_Orientation FaceOrientation(const QkFaceuse* fu) {
  const bool normalOut = fu->GetOrientation() == QK_OR_OPPOSITE;  // the region is behind it
  const bool senseSame = fu->GetFace()->GetSense() != QK_OR_OPPOSITE;
  return normalOut == senseSame ? TopAbs_FORWARD : TopAbs_REVERSED;
}

template <class F>
int32_t Guarded(std::string& why, F&& f) {
  try {
    f();
    return 1000;
  } catch (const Refusal& r) {
    why = r.text;
  } catch (const Standard_Failure& failure) {
    why = std::string("OCCT failed: ") + failure.GetMessageString();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (...) {
    why = "OCCT failed";
  }
  return 1001;
}

}  // namespace

int32_t BridgeBrep(const QkBrep& brep, TopoDS_Shape& shape, BrepMaps& maps, std::string& why) {
  return Guarded(why, [&] {
    Bridge bridge(maps);
    BRep_Builder& b = bridge.Builder();
    TopoDS_Compound all;
    b.MakeCompound(all);
    std::vector<const QkFace*> inSolids;
    QkTA<QkRegion*> regions;
    if (brep.GetRegions(regions) != 1000) throw Refusal{"no memory for the list of regions"};
    for (uint32_t r = 0; r < regions.GetSize(); ++r) {
      const QkRegion* region = regions[r];
      if (region->IsInfinite() || region->IsVoid()) continue;
      TopoDS_Solid solid;
      b.MakeSolid(solid);
      bool any = false;
      for (QkShell* s : QkBrepEditor::Children<QkShell>(region)) {
        if (!s->IsFaceuseShell()) continue;
        TopoDS_Shell shell;
        b.MakeShell(shell);
        for (QkFaceuse* fu : QkBrepEditor::Children<QkFaceuse>(s)) {
          b.Add(shell, bridge.Face(fu->GetFace()).Oriented(FaceOrientation(fu)));
          inSolids.push_back(fu->GetFace());
        }
        shell.Closed(BRep_Tool::IsClosed(shell));
        b.Add(solid, shell);
        any = true;
      }
      if (any) b.Add(all, solid);
    }
    std::sort(inSolids.begin(), inSolids.end());
    // Open shells: each face not in a solid, once, with its normal, one shell per set of faces
    // connected through their edges.
    for (uint32_t r = 0; r < regions.GetSize(); ++r) {
      for (QkShell* s : QkBrepEditor::Children<QkShell>(regions[r])) {
        if (!s->IsFaceuseShell()) continue;
        std::vector<const QkFace*> faces;
        for (QkFaceuse* fu : QkBrepEditor::Children<QkFaceuse>(s)) {
          const QkFace* f = fu->GetFace();
          if (std::binary_search(inSolids.begin(), inSolids.end(), f)) continue;
          if (std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(f);
        }
        // Components: a face joins the set of any earlier face it shares an edge with.
        std::vector<size_t> set(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) set[i] = i;
        auto find = [&set](size_t i) {
          while (set[i] != i) i = set[i] = set[set[i]];
          return i;
        };
        std::vector<std::pair<const QkEdge*, size_t>> edgeFace;
        for (size_t i = 0; i < faces.size(); ++i) {
          QkTA<QkEdge*> edges;
          faces[i]->GetEdges(edges);
          for (uint32_t k = 0; k < edges.GetSize(); ++k) edgeFace.push_back({edges[k], i});
        }
        std::sort(edgeFace.begin(), edgeFace.end());
        for (size_t k = 1; k < edgeFace.size(); ++k)
          if (edgeFace[k].first == edgeFace[k - 1].first)
            set[find(edgeFace[k].second)] = find(edgeFace[k - 1].second);
        for (size_t root = 0; root < faces.size(); ++root) {
          if (find(root) != root) continue;
          TopoDS_Shell shell;
          b.MakeShell(shell);
          for (size_t i = 0; i < faces.size(); ++i) {
            if (find(i) != root) continue;
            TopoDS_Face face = bridge.Face(faces[i]);
            b.Add(shell, faces[i]->GetSense() == QK_OR_OPPOSITE ? face.Reversed() : face);
          }
          b.Add(all, shell);
        }
      }
    }
    QkTA<QkEdge*> wires;
    brep.GetWireEdges(wires);
    for (uint32_t i = 0; i < wires.GetSize(); ++i) b.Add(all, bridge.Edge(wires[i]));
    QkTA<QkVertex*> vertices;
    brep.GetShellVertices(vertices);
    for (uint32_t i = 0; i < vertices.GetSize(); ++i) b.Add(all, bridge.Vertex(vertices[i]));
    SameParameter(all);
    shape = all;
  });
}

int32_t BridgeFace(const QkFace& face, TopoDS_Face& shape, BrepMaps& maps, std::string& why) {
  return Guarded(why, [&] {
    Bridge bridge(maps);
    TopoDS_Face f = bridge.Face(&face);
    SameParameter(f);
    shape = face.GetSense() == QK_OR_OPPOSITE ? TopoDS::Face(f.Reversed()) : f;
  });
}

}  // namespace qkocct
#endif
