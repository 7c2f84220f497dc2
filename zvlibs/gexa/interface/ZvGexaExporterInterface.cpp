// The exporter interface's defaults, the export driver and the export hook.
#include "ZvGexaExporterInterface.h"

#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvProgressTracker.h"

#define ZV_GEXA_NOT_BUILT_YET()                                                             \
  do {                                                                                      \
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), "not built yet"); \
    return ZV_FAIL;                                                                         \
  } while (0)

ZvResultCode ZvGexaExporterInterface::Prelude(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::Postlude() { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetHeader(const ZvHeaderInfo&) { ZV_GEXA_NOT_BUILT_YET(); }
ZvResultCode ZvGexaExporterInterface::SetProductName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetFileName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetAuthor(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetOrganization(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetSoftwareName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetPreprocessorName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetUnits(ZvUnits) { return ZV_OK; }
void ZvGexaExporterInterface::SetLevel(int32_t) {}
void ZvGexaExporterInterface::SetColor(int32_t) {}
void ZvGexaExporterInterface::SetStandardOptions(const ZvExportOptions&) {}
void ZvGexaExporterInterface::SetModelSpaceLoopsOnly(bool) {}
void ZvGexaExporterInterface::SetParameterSpaceLoopsOnly(bool) {}
void ZvGexaExporterInterface::SetStraightWriting(bool) {}
void ZvGexaExporterInterface::SetCircleWriting(bool) {}
void ZvGexaExporterInterface::SetOffsetSurfaceWriting(bool) {}
ZvResultCode ZvGexaExporterInterface::WritePoint(const ZvGexaPoint*) { ZV_GEXA_NOT_BUILT_YET(); }
ZvResultCode ZvGexaExporterInterface::WritePoint(const point*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteCurve(const ZvGexaCurve*) { ZV_GEXA_NOT_BUILT_YET(); }
ZvResultCode ZvGexaExporterInterface::WriteCurve(const curve*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteSurface(const ZvGexaSurface*) {
  ZV_GEXA_NOT_BUILT_YET();
}
ZvResultCode ZvGexaExporterInterface::WriteSurface(const surface*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteCoordinateSystem(const ZvGexaCoordinateSystem*) {
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteTrimmedSurface(const ZvGexaTrimmedSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteBrep(const ZvGexaBrep*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteNMTBrep(const ZvGexaNMTBrep*) {
  ZV_GEXA_NOT_BUILT_YET();
}
ZvResultCode ZvGexaExporterInterface::WriteMesh(const ZvGexaMesh*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WritePolyBrep(const ZvGexaBrep* brep) {
  ZV_CHECK(WriteBrep(brep));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteAssemblyInstance(const ZvGexaAssemblyInstance*) {
  ZV_GEXA_NOT_BUILT_YET();
}
bool ZvGexaExporterInterface::InterfaceRequiresSyncedUVCurves() const { return false; }

ZvResultCode ZvGexaExport(ZvGexaExporterInterface&, const char*, const ZvStdVector<ZvGexaPoint*>&,
                          const ZvStdVector<ZvGexaCurve*>&, const ZvStdVector<ZvGexaSurface*>&,
                          const ZvStdVector<ZvGexaTrimmedSurface*>&,
                          const ZvStdVector<ZvGexaBrep*>&, ZvProgressTrackerInterface*) {
  ZV_GEXA_NOT_BUILT_YET();
}

ZvResultCode ZvGexaExport(ZvGexaExporterInterface&, const char*, int32_t, point*, int32_t, curve**,
                          int32_t, surface**) {
  ZV_GEXA_NOT_BUILT_YET();
}

namespace {
ZvDebuggingCadExportGexaFunction g_exportHook = nullptr;
}

void SetDebuggingCadExportGexaInterface(ZvDebuggingCadExportGexaFunction function) {
  g_exportHook = function;
}
ZvDebuggingCadExportGexaFunction GetDebuggingCadExportGexaInterface() { return g_exportHook; }
