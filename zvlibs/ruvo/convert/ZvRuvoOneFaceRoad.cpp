// The hand-over from the solid conversions to the trimmed-surface conversion.
#include "ZvRuvoOneFaceRoad.h"

#include "qk/QkBrep.h"
#include "qk/QkSew.h"
#include "ZvGexaToRuvo.h"
#include "ZvRuvoConvertTrace.h"

ZvResultCode ZvRuvoConvertOneFace(ZvGexaObjectToRuvo& worker, const ZvGexaTrimmedSurface* trimmed,
                                  QkBrep*& result) {
  ZV_RGO_CHECK(worker.ConvertTrimmedSurface(trimmed, result));
  // The face of a body is closed by itself (a sphere's, a torus's): sewing derives its shells,
  // so that it bounds a solid region rather than lying two-sided in the outside.
  QkSewCallBack callBack;
  QkSew sew(callBack, worker.Get3dTolerance(), 1, 1);
  uint32_t joined = 0, sewn = 0;
  double least = 0.0, largest = 0.0;
  ZvResultCode rc = sew.DoSewing(result, nullptr, nullptr, joined, sewn, least, largest);
  if (rc != ZV_OK) {
    delete result;
    result = nullptr;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoConvertFallbackFace(ZvGexaToRuvo& driver, const ZvGexaTrimmedSurface* trimmed,
                                       QkBrep*& result) {
  ZV_RGO_CHECK(driver.ConvertFallbackTrimmedSurface(trimmed, result));
  return ZV_OK;
}

ZvResultCode ZvRuvoConvertLooseFace(ZvGexaToRuvo& driver, const ZvGexaTrimmedSurface* trimmed,
                                    ZvStdVector<QkTopology*>& out, const ZvAbstractIdentifier* id) {
  ZV_RGO_CHECK(driver.ConvertTrimmedSurface(trimmed, out, id));
  return ZV_OK;
}
