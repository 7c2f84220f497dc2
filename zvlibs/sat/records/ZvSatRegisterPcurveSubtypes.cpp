// Registration of the parameter-curve subtypes with the subtype factory, in table order.
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatRegistrations.h"

ZvResultCode ZvSatRegisterPcurveSubtypes(ZvFactory<ZvSatSubtype>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeParcur>("par_cur_abstract_base"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeExpParcur>("exppc"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeImpParcur>("imppc"));
  return ZV_OK;
}
