// Registration of the blend supports, in the order of the factory's word table.
#include "ZvSatBlend.h"
#include "ZvSatRegistrations.h"

ZvResultCode ZvSatRegisterBlendSupports(ZvFactory<ZvSatBlendSupportBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatBlendSupportSurface>("blendsupsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatBlendSupportCurve>("blendsupcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatBlendSupportZRO>("blendsupzro"));
  return ZV_OK;
}
