// Cleaning Gexa curves through the kernel.
#include "ZvRuvoClean.h"

#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaStack.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoToGexaObject.h"

namespace {

// The import worker readied as the cleaning uses it.
ZvResultCode Prepare(ZvGexaObjectToRuvo& worker, double tolerance) {
  ZV_RTG_CHECK(worker.Set3DTolerance(tolerance));
  // The UV tolerance is fixed at 1e-6 whatever 3D tolerance is passed.
  ZV_RTG_CHECK(worker.SetUVTolerance(1e-6));
  return ZV_OK;
}

}  // namespace

// Round-trips a B-rep through the Gexa form and back through the import worker, giving a new B-rep
// in `result` that the caller owns. The intermediate solid is freed by its holder on every path.
ZvResultCode ZvRuvoBrepClean(const QkContext& context, const QkBrep* brep, double tolerance,
                             QkBrep*& result) {
  if (!brep) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvGexaStack stack;
  ZvGexaAbstractSolid* converted = nullptr;
  {
    // The Gexa form of a copy, not of the B-rep itself: the conversion adds parameter-space
    // curves to the B-rep it reads, and the caller's B-rep must come back as it was given.
    QkBrep* copy = nullptr;
    ZV_RTG_CHECK(brep->MakeCopy(context, copy));
    if (!copy) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvRuvoToGexaObject converter(stack(), tolerance);
    const ZvResultCode rc = converter.ConvertQkBrep(copy, converted);
    delete copy;
    // 2352 is a warning: the solid is complete, and is cleaned like any other.
    if (rc != ZV_OK && rc != kZvExportedWithProblems) ZV_RTG_FAIL_WITH(rc);
  }
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(converted);
  ZvNullLogger logger;
  ZvGexaObjectToRuvo worker(context, logger, nullptr);
  ZV_RTG_CHECK(Prepare(worker, tolerance));
  QkBrep* made = nullptr;
  // Only manifold and non-manifold B-rep solids can be rebuilt; any other major type fails.
  if (solid->GetMajorType() == kZvGexaMajorBrep) {
    ZV_RTG_CHECK(worker.ConvertBrep(static_cast<const ZvGexaBrep*>(solid.get()), made));
  } else if (solid->GetMajorType() == kZvGexaMajorNMTBrep) {
    ZV_RTG_CHECK(worker.ConvertNMTBrep(static_cast<const ZvGexaNMTBrep*>(solid.get()), made));
  } else {
    ZV_RTG_FAIL_WITH(ZV_FAIL);
  }
  if (!made) ZV_RTG_FAIL_WITH(ZV_FAIL);
  result = made;
  return ZV_OK;
}

// Converts the curve to a cubic kernel B-spline in a local context, then back to a Gexa curve on
// `stack`. The kernel curve is deleted whatever happens, and `result` is set only on success.
ZvResultCode ZvGexaCurveCleanViaRuvo(const ZvGexaCurve* curve, double tolerance, stacks* stack,
                                     ZvStdAutoPtr<ZvGexaCurve>& result) {
  if (!curve) ZV_RTG_FAIL_WITH(ZV_FAIL);
  QkContext context(1000, 200, 200, 200);
  ZvNullLogger logger;
  ZvResultCode rc = ZV_OK;
  QkBSplineCurve* kernel = nullptr;
  {
    ZvGexaObjectToRuvo worker(context, logger, nullptr);
    rc = Prepare(worker, tolerance);
    if (rc == ZV_OK) rc = worker.ConvertCurve(3, curve, kernel);
  }
  if (rc == ZV_OK && !kernel) rc = ZV_FAIL;
  if (rc == ZV_OK) {
    ZvRuvoToGexaObject converter(stack, tolerance);
    ZvGexaCurve* back = nullptr;
    rc = converter.ConvertQkCurve(kernel, kernel->GetNaturalInterval(), back);
    if (rc == ZV_OK) result.reset(back);
  }
  delete kernel;
  if (rc != ZV_OK) ZV_RTG_FAIL_WITH(rc);
  return ZV_OK;
}

// Replaces each edge's curve with its cleaned copy, deleting the old one. A failure stops the
// loop, leaving earlier edges already replaced.
ZvResultCode ZvGexaBrepEdgesCleanViaRuvo(ZvGexaAbstractSolid* solid, double tolerance,
                                         stacks* stack) {
  if (!solid) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvGexaSolidComponents& store = solid->GetComponents();
  if (!store.HasBody()) ZV_RTG_FAIL_WITH(ZV_FAIL);
  for (uint32_t i = 0; i < store.GetNumberEdges(); ++i) {
    ZvGexaSolidEdge& edge = store.GetEdge(i);
    ZvStdAutoPtr<ZvGexaCurve> cleaned;
    ZV_RTG_CHECK(ZvGexaCurveCleanViaRuvo(edge.p_curve, tolerance, stack, cleaned));
    delete edge.p_curve;
    edge.p_curve = cleaned.release();
  }
  return ZV_OK;
}
