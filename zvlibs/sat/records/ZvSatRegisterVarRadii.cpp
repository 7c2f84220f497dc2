// Registration of the variable-radius forms, in the order of the factory's word table.
#include "ZvSatBlend.h"
#include "ZvSatRegistrations.h"

ZvResultCode ZvSatRegisterVarRadii(ZvFactory<ZvSatVarRadius>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatVarRadiusFixedWidth>("fixed_width"));
  ZV_CHECK(factory.RegisterNew<ZvSatVarRadiusFunctional>("functional"));
  ZV_CHECK(factory.RegisterNew<ZvSatVarRadiusTwoEnds>("two_ends"));
  ZV_CHECK(factory.RegisterNew<ZvSatVarRadiusRotEllipse>("elliptical"));
  return ZV_OK;
}
