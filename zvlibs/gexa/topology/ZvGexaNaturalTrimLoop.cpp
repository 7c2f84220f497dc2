// The extent of a trimmed surface's surface against its loops: the natural outer loop around the
// whole parameter rectangle, the bounding of an infinite surface by its loops, and the
// parameter-space box of the loops.
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimmedSurface.h"

namespace {

// Hands a newly allocated member (null when there was no memory) to the loop, or deletes it.
ZvResultCode AppendMember(ZvGexaCurve* member, ZvGexaCompositeCurve& loop) {
  ZvStdAutoPtr<ZvGexaCurve> held(member);
  if (!held.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(loop.AddCurve(held.get()));
  held.release();
  return ZV_OK;
}

// Appends the iso curve of the NURBS surface at `value` (direction 1: constant v, running with
// u; 2: constant u, running with v), reversed when asked, as a NURBS curve on `stack`.
ZvResultCode AppendIsoCurve(const surface* nurbs, double value, short direction, bool reverse,
                            stacks* stack, ZvGexaCompositeCurve& loop) {
  curve* record = nullptr;
  ZV_CHECK(MakeRawCurve(stack, record));
  ZV_CHECK(ZvNurbsResult(N_tooscx(nurbs, value, direction, record, stack)));
  if (reverse) ZV_CHECK(ZvNurbsResult(N_currev(record, record, stack)));
  ZV_CHECK(AppendMember(new ZvGexaCURVE(record, stack), loop));
  return ZV_OK;
}

ZvResultCode AppendStraight(double u0, double v0, double u1, double v1,
                            ZvGexaCompositeCurve& loop) {
  ZV_CHECK(AppendMember(new ZvGexaStraight(ZvMakePoint(u0, v0, 0.0), ZvMakePoint(u1, v1, 0.0)),
                        loop));
  return ZV_OK;
}

// The union of the boxes of one curve of every loop (`pick` chooses it); 1001 without loops or
// when a loop lacks the curve.
template <class Pick>
ZvResultCode UniteLoopBoxes(const ZvStdVector<ZvGexaTrimLoop*>& loops, Pick pick,
                            minmaxbox& box) {
  if (loops.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox united;
  for (uint32_t i = 0; i < loops.size(); ++i) {
    const ZvGexaCurve* curve = pick(*loops[i]);
    if (!curve) ZV_FAIL_WITH(ZV_FAIL);
    minmaxbox loopBox;
    ZV_CHECK(curve->GetMinMaxBox(loopBox));
    if (i == 0)
      united = loopBox;
    else
      AccumlateBoxes(united, loopBox);
  }
  box = united;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaTrimmedSurface::MakeNaturalOuterTrimLoop(ZvStdAutoPtr<ZvGexaTrimLoop>& loop,
                                                            double tolerance,
                                                            stacks* stack) const {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(p_surface->GetParameterRange(umin, umax, vmin, vmax));
  ZV_CHECK(zv_assert2(umin < umax, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(zv_assert2(vmin < vmax, __FILE__, __LINE__, ZV_ASSERT_FAILURE));

  ZvStdAutoPtr<ZvGexaCompositeCurve> parameter(new ZvGexaCompositeCurve);
  if (!parameter.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(AppendStraight(umin, vmin, umax, vmin, *parameter.get()));
  ZV_CHECK(AppendStraight(umax, vmin, umax, vmax, *parameter.get()));
  ZV_CHECK(AppendStraight(umax, vmax, umin, vmax, *parameter.get()));
  ZV_CHECK(AppendStraight(umin, vmax, umin, vmin, *parameter.get()));

  ZvStdAutoPtr<ZvGexaCompositeCurve> model(new ZvGexaCompositeCurve);
  if (!model.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The surface record is only needed while the boundary curves are cut from it.
  ZvGexaStack local;
  surface* nurbs = nullptr;
  ZV_CHECK(p_surface->MakeNurbs(local(), tolerance, nurbs));
  // The model-space curves follow the NURBS form's own rectangle.
  ZV_CHECK(ZvNurbsResult(U_surpar(nurbs, &umin, &umax, &vmin, &vmax)));
  ZV_CHECK(AppendIsoCurve(nurbs, vmin, 1, false, stack, *model.get()));
  ZV_CHECK(AppendIsoCurve(nurbs, umax, 2, false, stack, *model.get()));
  ZV_CHECK(AppendIsoCurve(nurbs, vmax, 1, true, stack, *model.get()));
  ZV_CHECK(AppendIsoCurve(nurbs, umin, 2, true, stack, *model.get()));

  ZvGexaTrimLoop* made = nullptr;
  ZV_CHECK(ZvGexaTrimLoop::MakeTrimLoop(model.get(), parameter.get(), 0, true, made));
  model.release();
  parameter.release();
  loop.reset(made);
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::BindInfiniteSurface() {
  // The surface about to change is never the caller's.
  if (!p_owns_components) ZV_CHECK(TakeComponentOwnership());
  ZV_CHECK(zv_assert2(p_surface->IsInfinite(), __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  minmaxbox box;
  ZV_CHECK(UniteLoopBoxes(
      p_trim_loops, [](const ZvGexaTrimLoop& loop) { return loop.GetModelSpaceLoop(); }, box));
  ZV_CHECK(p_surface->BoundInfinite(&box));
  return ZV_OK;
}

ZvResultCode GetParameterTrimloopBox(const ZvGexaTrimmedSurface* surface, minmaxbox& box) {
  ZV_CHECK(UniteLoopBoxes(
      surface->GetTrimLoops(),
      [](const ZvGexaTrimLoop& loop) { return loop.GetParameterSpaceLoop(); }, box));
  return ZV_OK;
}
