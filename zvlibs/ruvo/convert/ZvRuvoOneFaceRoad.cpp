// The hand-over to the trimmed-surface conversion, not built yet: each answers 1001 with its
// trace line and makes nothing, so that the solids that need it fail through their failure
// paths (logged, rescued, counted failed).
#include "ZvRuvoOneFaceRoad.h"

#include "ZvRuvoConvertTrace.h"

namespace {

ZvResultCode Pending(uint32_t line) {
  qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, line, "not built yet: trimmed surfaces");
  return ZV_FAIL;
}

}  // namespace

ZvResultCode ZvRuvoConvertOneFace(ZvGexaObjectToRuvo&, const ZvGexaTrimmedSurface*,
                                  QkBrep*& result) {
  result = nullptr;
  return Pending(__LINE__);
}

ZvResultCode ZvRuvoConvertFallbackFace(ZvGexaToRuvo&, const ZvGexaTrimmedSurface*,
                                       QkBrep*& result) {
  result = nullptr;
  return Pending(__LINE__);
}

ZvResultCode ZvRuvoConvertLooseFace(ZvGexaToRuvo&, const ZvGexaTrimmedSurface*,
                                    ZvStdVector<QkTopology*>&, const ZvAbstractIdentifier*) {
  return Pending(__LINE__);
}
