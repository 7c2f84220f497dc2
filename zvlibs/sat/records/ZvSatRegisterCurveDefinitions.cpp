// Registration of the curve definitions with the curve factory, in the order of its word table.
#include "ZvSatCurveDefs.h"
#include "ZvSatRegistrations.h"

ZvResultCode ZvSatRegisterCurveDefinitions(ZvFactory<ZvSatCurveBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatCurveStraight>("straight"));
  ZV_CHECK(factory.RegisterNew<ZvSatCurveEllipse>("ellipse"));
  ZV_CHECK(factory.RegisterNew<ZvSatCurveIntcurve>("intcurve"));
  ZV_CHECK(factory.RegisterNew<ZvSatCurveDegenerate>("degenerate_curve"));
  return ZV_OK;
}
