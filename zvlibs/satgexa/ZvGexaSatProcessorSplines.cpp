// The SAT processor's conversions of spline surface subtypes.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::ProcessSpline(int, const ZvSatEntitySpline*,
                                               ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatSurfaceBase*,
                                             ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeSpline(const ZvSatSurfaceSpline*,
                                            ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSplineSubtype(const ZvSatSubtype*,
                                                      ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatSubtypeSplsur*,
                                             ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatBSplineSurface*,
                                             ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessRotsur(const ZvSatSubtypeRotsur*,
                                               ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessOffsur(const ZvSatSubtypeOffsur*,
                                               ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSumsur(const ZvSatSubtypeSumsur*,
                                               ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSweepsur(const ZvSatSubtypeSweepsur*,
                                                 ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessNetsur(const ZvSatSubtypeNetsur*,
                                               ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessPipesur(const ZvSatSubtypePipesur*,
                                                ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessOrthosur(const ZvSatSubtypeOrthosur*,
                                                 ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSweptTapersur(const ZvSatSubtypeSweptTapersur*,
                                                      ZvStdAutoPtr<ZvGexaSurface>&) {
  ZV_SAT_NOT_BUILT_YET();
}
