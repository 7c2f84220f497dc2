// Registration of the surface definitions with the surface factory, in the order of its word
// table.
#include "ZvSatRegistrations.h"
#include "ZvSatSurfaceDefs.h"

ZvResultCode ZvSatRegisterSurfaceDefinitions(ZvFactory<ZvSatSurfaceBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatSurfacePlane>("plane"));
  ZV_CHECK(factory.RegisterNew<ZvSatSurfaceSphere>("sphere"));
  ZV_CHECK(factory.RegisterNew<ZvSatSurfaceTorus>("torus"));
  ZV_CHECK(factory.RegisterNew<ZvSatSurfaceCone>("cone"));
  ZV_CHECK(factory.RegisterNew<ZvSatSurfaceSpline>("spline"));
  return ZV_OK;
}
