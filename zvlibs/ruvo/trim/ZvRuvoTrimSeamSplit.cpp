// Our own cut of a face at the seams of its closed surface: iso-parameter curves at the seams
// (and on request at the middle of each closed direction) classified against the face, the
// face split along those that reach its boundary and then along the free ones. The B-rep form
// hands every face to the kernel's own seam cut.
#include "ZvRuvoKernelCopies.h"
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkCurveClass.h"
#include "qk/QkGrid.h"
#include "qk/QkSurface.h"

namespace {

// The split curves of one call with their touch flags (1 when the curve meets the face's
// boundary); the curves are deleted with the list.
struct SplitCurves {
  QkTA<QkCurve*> curves;
  QkTA<int> touches;
  SplitCurves() = default;
  SplitCurves(const SplitCurves&) = delete;
  SplitCurves& operator=(const SplitCurves&) = delete;
  ~SplitCurves() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  }
  // Takes the curve (deleted at once when the lists cannot grow: 1002).
  ZvResultCode Add(QkCurve* curve) {
    const uint32_t n = curves.GetSize();
    curves.Add(curve);
    if (curves.GetSize() != n + 1) {
      delete curve;
      return ZV_OUT_OF_MEMORY;
    }
    touches.Add(0);
    if (touches.GetSize() != n + 1) return ZV_OUT_OF_MEMORY;
    return ZV_OK;
  }
  void Select(int touch, QkTA<QkCurve*>& out) const {
    for (uint32_t i = 0; i < curves.GetSize(); ++i)
      if (touches[i] == touch) out.Add(curves[i]);
  }
};

// The iso-parameter curve at the value across the direction, reversed over its interval.
ZvResultCode AddIsoCurve(const QkContext& context, const QkSurface* surface,
                         QkSurfParamType direction, double value, double tolerance,
                         SplitCurves& split) {
  QkBSplineCurve* iso = nullptr;
  ZV_RTR_CHECK(surface->CreateIsoParametricCurve(context, direction, value, tolerance, iso,
                                                 nullptr));
  ZV_RTR_CHECK(split.Add(iso));
  QkExtent1d reversed;
  ZV_RTR_CHECK(iso->ReverseParameterization(iso->GetNaturalInterval(), reversed));
  return ZV_OK;
}

// The loop of the face that an interval end of kind 103 (on an edge) or 104 (at a vertex)
// lies on; null when the end is inside or outside the face.
ZvResultCode TouchedLoop(QkPointClass& end, const QkFace* face, QkLoop*& loop) {
  loop = nullptr;
  const QkPointClassType kind = end.GetPointClass();
  if (kind == QK_POINT_ON_BOUNDARY) {
    const QkEdge* edge = static_cast<const QkEdge*>(end.GetObject());
    const QkEdgeuse* use = edge ? edge->GetEdgeuseOfFace(face) : nullptr;
    if (!use || !use->GetLoopuse()) ZV_RTR_FAIL_WITH(ZV_FAIL);
    loop = use->GetLoopuse()->GetLoop();
  } else if (kind == QK_POINT_AT_VERTEX) {
    const QkVertex* vertex = static_cast<const QkVertex*>(end.GetObject());
    const QkVertexuse* use = zvtrim::FindVertexuseOfFace(vertex, face);
    const QkEdgeuse* edgeuse = use ? use->GetEdgeuse() : nullptr;
    if (!edgeuse) {
      // A vertex between edges has no use of its own: the use of an edge of the face that
      // ends there stands for it.
      QkTA<QkEdge*> edges;
      ZV_RTR_CHECK(face->GetEdges(edges));
      for (uint32_t i = 0; i < edges.GetSize() && !edgeuse; ++i)
        if (edges[i]->GetStartVertex() == vertex || edges[i]->GetEndVertex() == vertex)
          edgeuse = edges[i]->GetEdgeuseOfFace(face);
    }
    if (!edgeuse || !edgeuse->GetLoopuse()) ZV_RTR_FAIL_WITH(ZV_FAIL);
    loop = edgeuse->GetLoopuse()->GetLoop();
  }
  return ZV_OK;
}

void SetLoopOrientation(QkLoop* loop, QkOrTy orientation) {
  QkTA<QkLoopuse*> uses;
  if (loop->GetLoopuses(uses) != ZV_OK) return;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) uses[i]->SetOrientation(orientation);
}

}  // namespace

ZvResultCode ZvRuvoTrimmingTools::SplitAtSeamsInternal(const QkContext& context,
                                                       double tolerance, QkFace* face,
                                                       QkTA<QkFace*>& newFaces,
                                                       int splitAtMiddle) {
  ZV_RTR_REQUIRE(face != nullptr);
  const double t = tolerance > face->GetTolerance() ? tolerance : face->GetTolerance();
  const QkSurface* surface = face->GetSurface();
  if (!surface) ZV_RTR_FAIL_WITH(ZV_FAIL);
  QkBrep* brep = face->GetBrep();
  ZV_RTR_REQUIRE(brep != nullptr);
  ClearUVTrimCurves(face);

  // The split curves: at the seam of each closed direction and, on request, at its middle.
  SplitCurves split;
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin(), centre = domain.Evaluate(0.5, 0.5);
  if (surface->IsClosed(domain, QK_U_PARAM, nullptr)) {
    ZV_RTR_CHECK(AddIsoCurve(context, surface, QK_U_PARAM, lo.x, t, split));
    if (splitAtMiddle) ZV_RTR_CHECK(AddIsoCurve(context, surface, QK_U_PARAM, centre.x, t, split));
  }
  if (surface->IsClosed(domain, QK_V_PARAM, nullptr)) {
    ZV_RTR_CHECK(AddIsoCurve(context, surface, QK_V_PARAM, lo.y, t, split));
    if (splitAtMiddle) ZV_RTR_CHECK(AddIsoCurve(context, surface, QK_V_PARAM, centre.y, t, split));
  }
  if (split.curves.GetSize() == 0) return ZV_OK;

  // Which curves reach the boundary, and the loop they reach (the last one found).
  QkLoop* touched = nullptr;
  bool anyTouch = false;
  QkTA<QkVertex*> vertices;
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(face->GetVertices(vertices));
  ZV_RTR_CHECK(face->GetEdges(edges));
  for (uint32_t i = 0; i < split.curves.GetSize(); ++i) {
    const QkCurve* curve = split.curves[i];
    QkCurveClass* classes =
        new (context) QkCurveClass(curve, curve->GetNaturalInterval(), nullptr, t, 20, nullptr);
    if (!classes) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    struct Deleter {
      QkCurveClass* c;
      ~Deleter() { delete c; }
    } deleter{classes};
    ZV_RTR_CHECK(classes->IntersectVertices(vertices, *surface, 1, nullptr));
    ZV_RTR_CHECK(classes->IntersectEdges(edges, *surface, 1, nullptr));
    for (uint32_t k = 0; k < classes->GetSize(); ++k) {
      QkCurveInterval interval = classes->GetAt(k);
      for (uint32_t end : {0u, 2u}) {
        QkLoop* loop = nullptr;
        ZV_RTR_CHECK(TouchedLoop(interval.GetPointClass(end), face, loop));
        if (!loop) continue;
        touched = loop;
        split.touches[i] = 1;
        anyTouch = true;
      }
    }
  }

  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  if (!touched) {
    // A face whose loops wrap nothing, or that is one band's single loop, needs no cut.
    uint32_t wrapping = 0;
    bool outer = false;
    for (uint32_t i = 0; i < loops.GetSize(); ++i) {
      QkOrTy orientation = QK_OR_SAME;
      ZV_RTR_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 0));
      if (orientation == QK_OR_SAME) outer = true;
      if (static_cast<int>(orientation) == 0) ++wrapping;
    }
    if (outer || wrapping == 1) return ZV_OK;
    // Otherwise the face gets the natural boundary of its surface as its outer loop.
    QkSurface* copy = nullptr;
    ZV_RTR_CHECK(ZvRuvoCopySurface(context, surface, copy));
    QkFace* natural = nullptr;
    ZV_RTR_CHECK(brep->CreateFaceFromSurface(copy, copy->GetNaturalUVDomain(), natural));
    QkTA<QkLoop*> naturalLoops;
    ZV_RTR_CHECK(natural->GetLoops(naturalLoops));
    ZV_RTR_REQUIRE(naturalLoops.GetSize() > 0);
    QkLoop* boundary = naturalLoops[0];
    ZV_RTR_CHECK(natural->RemoveLoop(boundary));
    ZV_RTR_CHECK(face->InsertLoop(boundary));
    {
      zvtrim::SwitchesRestorer restore(brep);
      brep->SetFirstSwitch(1);
      ZV_RTR_CHECK(brep->DeleteFace(natural));
    }
    touched = boundary;
    loops.SetSize(0);
    ZV_RTR_CHECK(face->GetLoops(loops));
    if (splitAtMiddle) {
      // The split curves were classified before the face had a boundary: each meets the new
      // one, which runs along the seams, and none would cut it. The face, now cut open at its
      // seams, is cut at the middles by the kernel's own seam cut.
      SetLoopOrientation(touched, QK_OR_SAME);
      zvtrim::SwitchesRestorer restore(brep);
      brep->SetFirstSwitch(1);
      brep->SetSecondSwitch(1);
      ZV_RTR_CHECK(QkTrimmingTools::SplitAtSeams(context, t, face, newFaces, 1));
      CreateUVTrimCurves(face);
      for (uint32_t i = 0; i < newFaces.GetSize(); ++i) CreateUVTrimCurves(newFaces[i]);
      return ZV_OK;
    }
  }

  // The touched loop first and outer, the others inner behind it.
  SetLoopOrientation(touched, QK_OR_SAME);
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    if (loops[i] == touched) continue;
    SetLoopOrientation(loops[i], QK_OR_OPPOSITE);
    ZV_RTR_CHECK(face->RemoveLoop(loops[i]));
    ZV_RTR_CHECK(face->InsertLoop(loops[i]));
  }

  zvtrim::SwitchesRestorer restore(brep);
  brep->SetFirstSwitch(1);
  brep->SetSecondSwitch(1);
  QkTA<QkCurve*> reaching, free;
  split.Select(1, reaching);
  split.Select(0, free);
  QkTA<QkEdge*> newEdges;
  if (reaching.GetSize() > 0) {
    ZV_RTR_CHECK(brep->SplitFace(face, t, reaching, nullptr, newFaces, newEdges, 0));
    if (newEdges.GetSize() == 0 && anyTouch && loops.GetSize() == 2) {
      // Loops that ran the wrong way for the face: try it turned over.
      zvtrim::ReportFlip(__LINE__);
      ZV_RTR_CHECK(face->FlipFaceOrientation());
      ZV_RTR_CHECK(brep->SplitFace(face, t, reaching, nullptr, newFaces, newEdges, 0));
      if (newEdges.GetSize() == 0) {
        zvtrim::ReportFlip(__LINE__);
        ZV_RTR_CHECK(face->FlipFaceOrientation());
      }
    }
  }
  if (free.GetSize() > 0) {
    QkTA<QkFace*> local;
    ZV_RTR_CHECK(brep->SplitFace(face, t, free, nullptr, local, newEdges, 1));
    for (uint32_t i = 0; i < local.GetSize(); ++i) newFaces.Add(local[i]);
  }
  CreateUVTrimCurves(face);
  for (uint32_t i = 0; i < newFaces.GetSize(); ++i) CreateUVTrimCurves(newFaces[i]);
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance,
                                               QkFace* face, QkTA<QkFace*>& newFaces,
                                               int splitAtMiddle) {
  ZV_RTR_CHECK(SplitAtSeamsInternal(context, tolerance, face, newFaces, splitAtMiddle));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance,
                                               QkBrep* brep, QkTA<QkFace*>& newFaces,
                                               int splitAtMiddle) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const QkSurface* surface = faces[i]->GetSurface();
    if (!surface || !surface->GetOwner()) ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkTA<QkFace*> made;
    ZV_RTR_CHECK(QkTrimmingTools::SplitAtSeams(context, tolerance, faces[i], made, splitAtMiddle));
    for (uint32_t k = 0; k < made.GetSize(); ++k) newFaces.Add(made[k]);
  }
  return ZV_OK;
}
