// Registration of the boundary geometries, in the order of the factory's word table.
#include "ZvSatBoundary.h"
#include "ZvSatRegistrations.h"

ZvResultCode ZvSatRegisterBoundaryGeoms(ZvFactory<ZvSatBoundaryGeomBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatBoundaryGeomCircle>("circle"));
  ZV_CHECK(factory.RegisterNew<ZvSatBoundaryGeomPcurve>("pcurve"));
  ZV_CHECK(factory.RegisterNew<ZvSatBoundaryGeomPlane>("plane"));
  ZV_CHECK(factory.RegisterNew<ZvSatBoundaryGeomDegenerate>("deg"));
  return ZV_OK;
}
