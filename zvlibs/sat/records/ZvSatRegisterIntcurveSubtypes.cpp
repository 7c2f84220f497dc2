// Registration of the intcurve subtypes with the subtype factory, in the order of its word table.
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatRegistrations.h"

// Registers twelve intcurve subtype classes with the subtype factory, each under its type word,
// and answers ZV_OK once every call has passed ZV_CHECK. Class names and words do not always
// match: ZvSatSubtypeIntintcur is registered as "surfintcur" and ZvSatSubtypeSurfintcur as
// "surfcur", so any change has to follow the word, not the class name.
ZvResultCode ZvSatRegisterIntcurveSubtypes(ZvFactory<ZvSatSubtype>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeIntcur>("int_cur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeExactcur>("exactcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOffsetIntcur>("offsetintcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeIntintcur>("surfintcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSpringintcur>("blndsprngcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeParintcur>("parcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeBlendintcur>("bldcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSurfintcur>("surfcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOffintcur>("offintcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeProjcur>("projcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeLawintcur>("lawintcur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOffSurfIntcur>("offsurfintcur"));
  return ZV_OK;
}
