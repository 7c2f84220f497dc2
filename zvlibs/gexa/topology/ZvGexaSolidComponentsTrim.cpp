// Trim loops and trimmed surfaces made from the loops and faces of the components store: every
// curve, surface and attribute in them is a copy, owned by the new object.
#include "ZvCoordinateSystem.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"

namespace {

// A use's parameter-space curves are trusted only when the first of them starts on the surface
// within a twentieth of the edge's chord of the use's start. Chords below 2e-5 (closed or tiny
// edges) are not tested.
ZvResultCode ParameterCurveStartsOnSurface(const ZvGexaSurface& surface, const point& start,
                                           const point& end, const ZvGexaCurve& uvCurve,
                                           bool& onSurface) {
  // Starts as true, so curves that cannot be tested are kept. Example: a chord of 1.0 allows 0.05;
  // a chord of 1e-5 allows 5e-7, which is below 1e-6, so the test is skipped.
  onSurface = true;
  double allowed = Distance(start, end) / 20.0;
  if (!surface.CanEvaluate() || allowed < 1e-6) return ZV_OK;
  point uvStart, uvEnd, at;
  ZV_CHECK(uvCurve.GetEndPoints(uvStart, uvEnd));
  // The curve's start point is read as a (u, v) pair through its x and y.
  ZV_CHECK(surface.Evaluate(uvStart.x, uvStart.y, at));
  // Written as a negated comparison, so a NaN distance still counts as on the surface.
  onSurface = !(Distance(start, at) > allowed);
  return ZV_OK;
}

// Appends copies of the use's parameter-space curves; a use without any ends the parameter
// loop.
ZvResultCode AppendParameterCurves(const ZvGexaSolidEdgeUse& use, ZvGexaCompositeCurve& loop,
                                   bool& parameterLoop) {
  // Curves appended for earlier uses stay in the composite; MakeLoop discards the whole parameter
  // loop once this flag is false.
  if (use.p_uv_curves.size() == 0) {
    parameterLoop = false;
    return ZV_OK;
  }
  for (uint32_t i = 0; i < use.p_uv_curves.size(); ++i)
    ZV_CHECK(loop.AddCopyOfCurve(use.p_uv_curves[i]));
  return ZV_OK;
}

}  // namespace

// Builds the model-space loop from the edge curves, each in its use's direction. The parameter
// loop is built only while every use supplies uv curves that pass the start test; a null surface
// skips it from the outset. Fails on a loop with no uses.
ZvResultCode ZvGexaSolidComponentsInternal::MakeLoop(const ZvGexaSurface* surface,
                                                     uint32_t loopIndex,
                                                     ZvStdAutoPtr<ZvGexaTrimLoop>& trimLoop) const {
  ZV_ASSERT(loopIndex < p_loops.size());
  const ZvGexaSolidLoop* loop = p_loops[loopIndex];
  ZvStdAutoPtr<ZvGexaCompositeCurve> model(new ZvGexaCompositeCurve);
  if (!model.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdAutoPtr<ZvGexaCompositeCurve> parameter(new ZvGexaCompositeCurve);
  if (!parameter.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (loop->p_edge_uses.size() == 0) ZV_FAIL_WITH(ZV_FAIL);

  bool parameterLoop = surface != nullptr;
  for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
    const ZvGexaSolidEdgeUse& use = *loop->p_edge_uses[u];
    // A vertex use adds no model curve, but any uv curves it carries still extend the parameter
    // loop.
    if (!use.p_is_edge) {
      if (parameterLoop) ZV_CHECK(AppendParameterCurves(use, *parameter.get(), parameterLoop));
      continue;
    }
    ZV_ASSERT(use.p_index < p_edges.size());
    const ZvGexaSolidEdge& edge = p_edges[use.p_index];
    if (use.p_forward)
      ZV_CHECK(model->AddCopyOfCurve(edge.p_curve));
    else
      ZV_CHECK(model->AddReversedCopyOfCurve(edge.p_curve));
    // Once the parameter loop is dropped, later uses add only model curves.
    if (!parameterLoop) continue;
    if (use.p_uv_curves.size() != 0) {
      // The ends are swapped for a reversed use, so the test measures from the point where the use
      // begins.
      const point& start = p_vertices[use.p_forward ? edge.p_start_vertex : edge.p_end_vertex];
      const point& end = p_vertices[use.p_forward ? edge.p_end_vertex : edge.p_start_vertex];
      bool onSurface = true;
      ZV_CHECK(ParameterCurveStartsOnSurface(*surface, start, end, *use.p_uv_curves[0],
                                             onSurface));
      if (!onSurface) {
        parameterLoop = false;
        continue;
      }
    }
    ZV_CHECK(AppendParameterCurves(use, *parameter.get(), parameterLoop));
  }

  // A loop made only of vertex uses yields no trim loop; MakeFace then skips it.
  if (model->GetCount() == 0) {
    trimLoop.reset();
    return ZV_OK;
  }
  ZV_CHECK(model->FixupOrientations());
  if (parameterLoop)
    ZV_CHECK(parameter->FixupOrientations());
  else
    parameter.reset();
  ZvGexaTrimLoop* made = nullptr;
  ZV_CHECK(ZvGexaTrimLoop::MakeTrimLoop(model.get(), parameter.get(), 2, true, made));
  // Both pointers are released only after MakeTrimLoop succeeds, so on failure the auto pointers
  // still delete both composites.
  model.release();
  parameter.release();
  trimLoop.reset(made);
  return ZV_OK;
}

// Copies the face's surface and wraps it in a trimmed surface. Adds a trim loop for each loop that
// is not a vertex loop, and uses the natural outer boundary when none is added. Copies the face's
// attribute chain onto the result.
ZvResultCode ZvGexaSolidComponentsInternal::MakeFace(
    uint32_t faceIndex, ZvStdAutoPtr<ZvGexaTrimmedSurface>& trimmed) const {
  ZV_ASSERT(faceIndex < p_faces.size());
  const ZvGexaSolidFace* face = p_faces[faceIndex];
  ZvStdAutoPtr<ZvGexaSurface> surface;
  {
    ZvGexaSurface* copy = nullptr;
    ZV_CHECK(ZvCopyObject(face->p_surface, copy));
    surface.reset(copy);
  }
  ZvGexaTrimmedSurface* made = nullptr;
  ZV_CHECK(ZvGexaTrimmedSurface::MakeTrimmedSurface(surface.get(), true, made));
  // Released only after the trimmed surface is made, so the copy is deleted if that call fails.
  surface.release();
  ZvStdAutoPtr<ZvGexaTrimmedSurface> result(made);

  if (face->p_loop_indices.size() != 0) {
    bool added = false;
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
      uint32_t loopIndex = face->p_loop_indices[l];
      ZV_ASSERT(loopIndex < p_loops.size());
      if (p_loops[loopIndex]->IsVertexLoop()) continue;
      ZvStdAutoPtr<ZvGexaTrimLoop> loop;
      // The face's own surface is passed here, not the copy, for the start test of the uv curves.
      ZV_CHECK(MakeLoop(face->p_surface, loopIndex, loop));
      if (!loop.get()) continue;
      ZV_CHECK(result->AddTrimLoop(loop.release(), true));
      added = true;
    }
    result->MarkTrimLoopsCorrectlyOriented();
    if (face->p_first_loop_is_outer) result->MarkTrimLoopsCorrectlyOrdered();
    // Covers faces whose loops were all vertex loops or yielded no trim loop.
    if (!added) result->NaturalOuterTrimLoop();
  } else {
    // No loops: the whole natural domain of the surface is the face.
    result->NaturalOuterTrimLoop();
  }
  if (face->p_attribute) {
    ZvGexaAttribute* attributes = nullptr;
    ZvResultCode rc = face->p_attribute->MakeCopyChain(attributes);
    if (rc != ZV_OK) {
      // Deletes any partly built chain, since the result never takes it on failure.
      delete attributes;
      ZV_FAIL_WITH(rc);
    }
    result->AddAttribute(attributes);
  }
  trimmed.reset(result.release());
  return ZV_OK;
}
