// The SAT processor's conversions of bodies, lumps, shells, faces, loops, coedges, edges, vertices
// and wires.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::ProcessBody(int, const ZvSatEntityBody*,
                                             ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessBodyInternal(int, const ZvSatEntityBody*,
                                                     ZvSatSolidComponentInfo&,
                                                     ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessLump(int, const ZvSatEntityLump*, ZvSatSolidComponentInfo&,
                                             bool&, ZvStdVector<ZvGexaBrep*>&,
                                             ZvStdVector<ZvGexaShell*>&,
                                             ZvStdVector<ZvGexaCurve*>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessLumpInternal(int, const ZvSatEntityLump*,
                                                     ZvSatSolidComponentInfo&, bool&,
                                                     ZvStdVector<ZvGexaShell*>&,
                                                     ZvStdVector<ZvGexaCurve*>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessShell(int, const ZvSatEntityShell*,
                                              ZvSatSolidComponentInfo&, bool&, ZvGexaShell*&,
                                              ZvStdVector<ZvGexaCurve*>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessFace(int, const ZvSatEntityFace*, ZvSatSolidComponentInfo&,
                                             unsigned&, bool&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::SortShellsIntoObject(ZvSatSolidComponentInfo&,
                                                      ZvStdVector<ZvGexaShell*>&,
                                                      ZvStdAutoPtr<ZvGexaObject>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessLoop(int, const ZvSatEntityLoop*, ZvSatSolidComponentInfo&,
                                             unsigned&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessCoedge(int, const ZvSatEntityCoedge*, unsigned,
                                               ZvSatSolidComponentInfo&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessEdge(int, const ZvSatEntityEdge*, ZvSatSolidComponentInfo&,
                                             unsigned&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessVertex(int, ZvSatSolidComponentInfo&, unsigned&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::GetVertex(unsigned, point&) { ZV_SAT_NOT_BUILT_YET(); }

ZvResultCode ZvGexaSatProcessor::CreateAndTrimCurveProcessEdge(const ZvSatCurveBase*, bool,
                                                               const point&, double, bool,
                                                               const point&, double, bool,
                                                               ZvStdAutoPtr<ZvGexaCurve>&,
                                                               double&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::GetCurveFromTEdge(const ZvSatEntityTEdge*,
                                                   ZvStdAutoPtr<ZvGexaCurve>&, double&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::GetCurveFromTCoedge(const ZvSatEntityTCoedge*,
                                                     ZvStdAutoPtr<ZvGexaCurve>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::CheckCurveMatchesVertices(const ZvSatEntityTEdge*,
                                                           const ZvGexaCurve*, double, bool&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessWire(int, const ZvSatEntityWire*, ZvSatSolidComponentInfo&,
                                             ZvStdVector<ZvGexaCurve*>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessWires(int, ZvSatSolidComponentInfo&,
                                              ZvStdVector<ZvGexaCurve*>&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessAttributes(const ZvSatEntityBase*, ZvGexaObject*) {
  ZV_SAT_NOT_BUILT_YET();
}

double GetSplineSurfaceFitTolerance(unsigned, const ZvSatEntityBase*, double) {
  ZV_REPORT(ZV_FAIL);
  return 0.0;
}

double GetSplsurFitTolerance(unsigned, const ZvSatSubtypeSplsur*) {
  ZV_REPORT(ZV_FAIL);
  return 0.0;
}

double GetIntcurFitTolerance(unsigned, const ZvSatCurveIntcurve*) {
  ZV_REPORT(ZV_FAIL);
  return 0.0;
}

ZvResultCode StraightenCurveOnPlane(ZvStdAutoPtr<ZvGexaCurve>&, const point&, const point&,
                                    double) {
  ZV_SAT_NOT_BUILT_YET();
}

// Nothing makes an assembly instance copy yet.
void ZvDeleteAssemblyInstanceCopy(ZvGexaAssemblyInstance* instance) {
  if (instance) ZV_REPORT(ZV_FAIL);
}
