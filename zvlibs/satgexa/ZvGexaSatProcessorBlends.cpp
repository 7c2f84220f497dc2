// The SAT processor's conversions of blend surfaces.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::ProcessBlendsur(const ZvSatSubtypeBlendsur*,
                                                 ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBlendSupport(const ZvSatBlendSupportBase*,
                                                     ZvStdAutoPtr<ZvGexaBlendSupportBase>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBlendRadius(const ZvSatVarRadius*,
                                                    ZvStdAutoPtr<ZvGexaBlendRadiusBase>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBlendCrossSection(const ZvSatVarCrossSection&,
                                                          ZvStdAutoPtr<ZvGexaBlendCrossSection>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessVertexBlendsur(const ZvSatSubtypeVertexBlendsur*,
                                                       ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBoundaryGeom(const ZvSatBoundaryGeomBase*,
                                                     ZvGexaNSidedSurface*) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBoundaryGeomCircle(const ZvSatBoundaryGeomCircle*,
                                                           ZvGexaNSidedSurface*) {
  ZV_SAT_NOT_BUILT_YET();
}
