// The exporter interface's defaults.
#include "ZvRuvoExporterInterface.h"

#include "ZvRuvoGeneric.h"

// The defaults succeed, so a writer without file handling still passes the driver's Prelude and
// Postlude checks.
ZvResultCode ZvRuvoExporterInterface::Prelude(const ZvStdString&) { return ZV_OK; }

ZvResultCode ZvRuvoExporterInterface::Postlude() { return ZV_OK; }

void ZvRuvoExporterInterface::SetHeader(const ZvHeaderInfo&) {}

void ZvRuvoExporterInterface::SetLevel(int) {}

void ZvRuvoExporterInterface::SetColor(int) {}

void ZvRuvoExporterInterface::SetStraightWriting(bool) {}

void ZvRuvoExporterInterface::SetCircleWriting(bool) {}

// Forwards to the virtual attributed form with an empty vector, so overriding that form alone
// serves both; without such an override this ends in 1001.
ZvResultCode ZvRuvoExporterInterface::WritePoint(const QkVector3d& point) {
  const ZvStdVector<QkAttribute*> none;
  ZV_RUVO_CHECK(WritePoint(point, none));
  return ZV_OK;
}

ZvResultCode ZvRuvoExporterInterface::WritePoint(const QkVector3d&,
                                                 const ZvStdVector<QkAttribute*>&) {
  // The base fails with 1001 and reports it; since this is not 2352, the export driver stops at
  // the first object of a kind the exporter does not override.
  ZV_RUVO_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvRuvoExporterInterface::WriteCoordinateSystem(const QkVector3d&, const QkVector3d&,
                                                            const QkVector3d&, const QkVector3d&,
                                                            const ZvStdVector<QkAttribute*>&) {
  ZV_RUVO_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvRuvoExporterInterface::WriteCurve(const QkCurve*) { ZV_RUVO_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvRuvoExporterInterface::WriteSurface(const QkSurface*) {
  ZV_RUVO_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvRuvoExporterInterface::WriteTrimmedSurface(const QkBrep*) {
  ZV_RUVO_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvRuvoExporterInterface::WriteBrep(const QkBrep*) { ZV_RUVO_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvRuvoExporterInterface::WriteMesh(const QkPolyBrep*) { ZV_RUVO_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvRuvoExporterInterface::WriteAssemblyInstance(const QkAssemblyInstance*) {
  ZV_RUVO_FAIL_WITH(ZV_FAIL);
}
