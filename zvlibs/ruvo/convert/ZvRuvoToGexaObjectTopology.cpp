// Kernel B-reps, faces and loops as Gexa solids, trimmed surfaces and trim loops.
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkTArray.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoShellExporter.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvStdAutoPtr.h"

// UV trim curves are created on the B-rep first because ConvertQkLoop requires every edgeuse to
// carry one. kZvExportedWithProblems still returns the solid and passes that code to the caller
// after reporting it; any other failure leaves solid untouched.
ZvResultCode ZvRuvoToGexaObject::ConvertQkBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid) {
  if (!brep) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZV_RTG_CHECK(ZvRuvoTrimmingTools::CreateUVTrimCurves(const_cast<QkBrep*>(brep)));
  ZvRuvoShellExporter exporter(*brep->GetContext(), *this);
  ZvGexaAbstractSolid* made = nullptr;
  const ZvResultCode rc = exporter.ConvertBrep(brep, made);
  if (rc != ZV_OK && rc != kZvExportedWithProblems) ZV_RTG_FAIL_WITH(rc);
  solid = made;
  if (rc != ZV_OK) ZV_RTG_REPORT(rc);
  return rc;
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkFace(const QkFace* face, ZvGexaObject*& trimmedSurface) {
  if (!face) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvGexaSurface* surface = nullptr;
  ZV_RTG_CHECK(ConvertQkFaceSurface(face, surface));
  ZvStdAutoPtr<ZvGexaTrimmedSurface> trimmed(new ZvGexaTrimmedSurface(surface, true));
  // Only a failed trimmed-surface allocation leaves surface here to be freed.
  if (!trimmed.get()) {
    delete surface;
    ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_RTG_CHECK(ZvRuvoTrimmingTools::CreateUVTrimCurves(const_cast<QkFace*>(face)));
  // The kernel's upward loops run counter-clockwise about the face's normal when outer; a face
  // that runs against its surface has every loop taken backwards, so that the Gexa loops run in
  // the surface's sense (holes opposite to their outer loop).
  const bool reverse = face->GetSense() == QK_OR_OPPOSITE;
  // When the surface's NURBS parameterisation is not correct, loops are built with model-space
  // curves only.
  const bool makeParameterCurves = surface->NurbsParameterizationCorrect();
  QkTA<QkLoopuse*> loopuses;
  ZV_RTG_CHECK(face->GetUpwardLoopuses(loopuses));
  for (uint32_t i = 0; i < loopuses.GetSize(); ++i) {
    ZvGexaTrimLoop* converted = nullptr;
    ZV_RTG_CHECK(ConvertQkLoop(loopuses[i], reverse, makeParameterCurves, converted));
    ZvStdAutoPtr<ZvGexaTrimLoop> loop(converted);
    ZV_RTG_CHECK(trimmed->AddTrimLoop(loop.get(), false));
  }
  // Loops were added without checks; the orientation rule above is what they are marked against.
  trimmed->MarkTrimLoopsCorrectlyOrdered();
  trimmed->MarkTrimLoopsCorrectlyOriented();
  // The infinite surface is bound only after all loops are added.
  if (trimmed->GetSurface()->IsInfinite()) ZV_RTG_CHECK(trimmed->BindInfiniteSurface());
  trimmedSurface = trimmed.release();
  return ZV_OK;
}

namespace {

// Model-space loops: members joined head to tail, none had to be turned.
ZvResultCode FinishComposite(ZvGexaCompositeCurve& composite, bool fillGaps) {
  ZV_RTG_CHECK(composite.FixupOrientations());
  // Only parameter-space loops get their gaps closed, with 0.001 passed to FillInGaps; a composite
  // whose orientation is still suspect after fixup fails the loop.
  if (fillGaps) ZV_RTG_CHECK(composite.FillInGaps(0.001, true));
  ZV_RTG_REQUIRE(!composite.IsOrientationSuspect());
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoToGexaObject::ConvertQkLoop(const QkLoopuse* loopuse, bool reverse,
                                               bool makeParameterCurves, ZvGexaTrimLoop*& loop) {
  if (!loopuse) ZV_RTG_FAIL_WITH(ZV_FAIL);
  QkTA<QkEdgeuse*> uses;
  ZV_RTG_CHECK(loopuse->GetEdgeuses(uses));
  ZvStdAutoPtr<ZvGexaCompositeCurve> model(new ZvGexaCompositeCurve());
  ZvStdAutoPtr<ZvGexaCompositeCurve> parameter(new ZvGexaCompositeCurve());
  if (!model.get() || !parameter.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const uint32_t n = uses.GetSize();
  for (uint32_t j = 0; j < n; ++j) {
    // With reverse the edgeuses are walked from last to first, so for n = 3 the order is 2, 1, 0.
    const QkEdgeuse* use = uses[reverse ? n - 1 - j : j];
    const QkEdge* edge = use->GetEdge();
    // A loop of one vertex bounds nothing.
    if (!edge) continue;
    ZvGexaCurve* converted = nullptr;
    ZV_RTG_CHECK(ConvertQkCurve(edge->GetCurve(), edge->GetInterval(), converted));
    ZvStdAutoPtr<ZvGexaCurve> curve(converted);
    const QkBSplineCurve* uv = use->GetUVTrimCurve();
    ZV_RTG_REQUIRE(uv);
    ZV_RTG_CHECK(ConvertQkCurve(uv, uv->GetNaturalInterval(), converted));
    ZvStdAutoPtr<ZvGexaCurve> uvCurve(converted);
    // A curve is reversed when exactly one of edgeuse-opposite and reverse holds, so an opposite
    // use in a reversed loop is taken forward.
    if ((use->GetOrientation() == QK_OR_OPPOSITE) != reverse) {
      ZV_RTG_CHECK(model->AddReversedCopyOfCurve(curve.get()));
      ZV_RTG_CHECK(parameter->AddReversedCopyOfCurve(uvCurve.get()));
    } else {
      ZV_RTG_CHECK(model->AddCopyOfCurve(curve.get()));
      ZV_RTG_CHECK(parameter->AddCopyOfCurve(uvCurve.get()));
    }
  }
  // A loop whose uses all lack edges has nothing to bound and fails.
  if (model->GetCount() == 0) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZV_RTG_CHECK(FinishComposite(*model.get(), false));
  if (makeParameterCurves) {
    ZV_RTG_CHECK(FinishComposite(*parameter.get(), true));
  } else {
    parameter.reset();
  }
  ZvGexaTrimLoop* made = nullptr;
  // parameter is null here when makeParameterCurves is false; once MakeTrimLoop succeeds, both
  // composites are released to the loop it made.
  ZV_RTG_CHECK(ZvGexaTrimLoop::MakeTrimLoop(model.get(), parameter.get(), 1, true, made));
  model.release();
  parameter.release();
  loop = made;
  return ZV_OK;
}
