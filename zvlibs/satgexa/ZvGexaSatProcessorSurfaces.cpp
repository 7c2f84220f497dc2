// The SAT processor's conversions of analytic surfaces.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::MakePlane(const ZvSatSurfacePlane*,
                                           ZvStdAutoPtr<ZvGexaSurface>&) const {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeSphere(const ZvSatSurfaceSphere*,
                                            ZvStdAutoPtr<ZvGexaSurface>&) const {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeTorus(const ZvSatSurfaceTorus*,
                                           ZvStdAutoPtr<ZvGexaSurface>&) const {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCone(const ZvSatSurfaceCone*,
                                          ZvStdAutoPtr<ZvGexaSurface>&) const {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessPlane(int, const ZvSatEntityPlane*,
                                              ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSphere(int, const ZvSatEntitySphere*,
                                               ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessTorus(int, const ZvSatEntityTorus*,
                                              ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessCone(int, const ZvSatEntityCone*,
                                             ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}
