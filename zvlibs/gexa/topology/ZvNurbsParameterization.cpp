// Carrying parameter-space curves into the parameterisation of a surface's NURBS form.
#include "ZvNurbsParameterization.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaStack.h"

namespace {

// The curve's point at t with its (x, y) mapped as (u, v) through the surface's correction.
struct MappedCurve {
  // The surface whose correction maps each evaluated point.
  const ZvGexaSurface* surface;
  // The NURBS curve record evaluated at the approximation's parameter.
  const curve* record;
};

// Only x and y of the point are used, as u and v; the result lies in the plane z = 0.
ZvResultCode MapPoint(const ZvGexaSurface* surface, const point& p, point& mapped) {
  double u = 0, v = 0;
  ZV_CHECK(surface->CorrectForNurbsParameterization(p.x, p.y, u, v));
  mapped = ZvMakePoint(u, v, 0.0);
  return ZV_OK;
}

ZvResultCode EvaluateMapped(const void* context, double t, point& p) {
  const MappedCurve& mapped = *static_cast<const MappedCurve*>(context);
  point at;
  // The curve is evaluated at t and its (x, y) is then mapped; a failure in either step ends the
  // evaluation.
  ZV_CHECK(ZvNurbsResult(N_curevn(mapped.record, t, 2, &at)));
  ZV_CHECK(MapPoint(mapped.surface, at, p));
  return ZV_OK;
}

}  // namespace

ZvResultCode CorrectForNurbsParameterization(const ZvGexaSurface* surface, const curve* record,
                                             double tolerance, stacks* stack,
                                             curve*& corrected) {
  ZV_CHECK(zv_assert2(surface->CanCorrectForNurbsParameterization(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  double t0 = 0, t1 = 0;
  // The curve's parameter range bounds both the ends of the straight and the approximation.
  ZV_CHECK(ZvNurbsResult(U_curpar(record, &t0, &t1)));
  // An iso line is replaced by the straight between its mapped ends instead of being approximated.
  if (ZvTestForIsoCurve(record, tolerance)) {
    point start, end;
    ZV_CHECK(ZvNurbsResult(N_curevn(record, t0, 2, &start)));
    ZV_CHECK(ZvNurbsResult(N_curevn(record, t1, 1, &end)));
    ZV_CHECK(MapPoint(surface, start, start));
    ZV_CHECK(MapPoint(surface, end, end));
    curve* made = nullptr;
    ZV_CHECK(MakeRawCurve(stack, made));
    // The straight is built into the new record on `stack`, with both ends at z = 0.
    ZV_CHECK(ZvNurbsResult(N_igs110(start.x, start.y, 0, end.x, end.y, 0, made, stack)));
    corrected = made;
    return ZV_OK;
  }
  // The approximation's evaluator reaches the curve and the surface through a per-thread slot,
  // saved and restored around the call.
  const MappedCurve mapped = {surface, record};
  // The mapped curve is approximated over [t0, t1] within the tolerance, and the result is placed
  // on `stack`.
  ZV_CHECK(ZvApproximatePointFunction(EvaluateMapped, &mapped, t0, t1, nullptr, 0, tolerance,
                                      stack, corrected));
  return ZV_OK;
}

ZvResultCode CorrectForNurbsParameterization(const ZvGexaSurface* surface,
                                             const ZvGexaCurve* source, double tolerance,
                                             stacks* stack, ZvStdAutoPtr<ZvGexaCurve>& corrected) {
  ZV_CHECK(zv_assert2(surface->CanCorrectForNurbsParameterization(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  // The NURBS pieces of the source live on this local stack and are freed with it; only the
  // corrected records go on `stack`.
  ZvGexaStack local;
  ZvStdVector<curve*> records;
  ZV_CHECK(source->MakeNurbs(local(), kZvGexaNurbsSplitAtBreaks, tolerance, records));
  ZvStdAutoPtr<ZvGexaCompositeCurve> composite(new ZvGexaCompositeCurve);
  if (!composite.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < records.size(); ++i) {
    curve* made = nullptr;
    ZV_CHECK(CorrectForNurbsParameterization(surface, records[i], tolerance, stack, made));
    ZvStdAutoPtr<ZvGexaCurve> member(new ZvGexaCURVE(made, stack));
    if (!member.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Each member is appended while its holder still owns it, so a failed append deletes it; on
    // any failure the composite deletes the members added so far.
    ZV_CHECK(composite->AddCurve(member.get()));
    member.release();
  }
  corrected.reset(composite.release());
  return ZV_OK;
}
