// Registration of the spline-surface subtypes, in the order of the subtype factory's word table.
#include "ZvSatRegistrations.h"
#include "ZvSatSurfaceSubtypes.h"

// Registers twenty-two spline-surface subtype classes with the subtype factory under their type
// words, and answers ZV_OK once every call has passed ZV_CHECK. For the classes whose type bodies
// are shown, such as "spl_sur", "edgetapersur" and "lawsur", the registered word equals the word
// GetTypeName answers. Several words are shortened from the class names:
// ZvSatSubtypeRollingBallBlendsur is "rbblnsur" and ZvSatSubtypeOffsetVertexBlendsur is
// "offsetvbsur".
ZvResultCode ZvSatRegisterSurfaceSubtypes(ZvFactory<ZvSatSubtype>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSplsur>("spl_sur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeExactsur>("exactsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeRotsur>("rotsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOffsur>("offsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeRulesur>("rulesur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSumsur>("sumsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSweepsur>("sweepsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeTubesur>("tubesur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeNetsur>("netsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypePipesur>("pipesur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSkinsur>("skinsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeBlendsur>("blendsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeRollingBallBlendsur>("rbblnsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeVarBlendsur>("varblendsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSrfSrfVBlendsur>("srfsrfblndsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeVertexBlendsur>("vertexblendsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOffsetVertexBlendsur>("offsetvbsur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeTapersur>("tapersur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeEdgeTapersur>("edgetapersur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeSweptTapersur>("swepttapersur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeOrthosur>("orthosur"));
  ZV_CHECK(factory.RegisterNew<ZvSatSubtypeLawsur>("lawsur"));
  return ZV_OK;
}
