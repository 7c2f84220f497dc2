// The SAT processor's conversions of points, transforms and curves.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::ProcessPoint(int, const ZvSatEntityPoint*,
                                              ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessIntcurve(int, const ZvSatEntityIntcurve*,
                                                 ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeTransform(int, rmatrix*&) { ZV_SAT_NOT_BUILT_YET(); }

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatCurveBase*, ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatCurveIntcurve*, ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeIntcur*, bool,
                                           ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeIntcur*, bool, bool,
                                           ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeOffSurfIntcur*, bool,
                                           ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSurfaceBase*, const ZvSatBSplineCurve*, bool,
                                           ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatBSplineCurve*, const ZvSatInterval&, bool,
                                           ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatBSplineCurve*, const double*, const double*,
                                           curve*&) {
  ZV_SAT_NOT_BUILT_YET();
}
