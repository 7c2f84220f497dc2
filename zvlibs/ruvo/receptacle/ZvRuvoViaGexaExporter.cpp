// The exporter into a Gexa exporter (the conversion of the objects is not built yet).
#include "ZvRuvoViaGexaExporter.h"

#include "qk/qkos.h"
#include "ZvGexaExporterInterface.h"
#include "ZvRuvoGeneric.h"

ZvRuvoViaGexaExporter::ZvRuvoViaGexaExporter(ZvGexaExporterInterface& exporter,
                                             const ZvExportOptions& options,
                                             bool trimmedSurfacesAsOpenFaces)
    : ZvRuvoExporterInterface(exporter.GetTolerance3D()),
      m_exporter(exporter),
      m_options(&options),
      m_trimmedSurfacesAsOpenFaces(trimmedSurfacesAsOpenFaces),
      m_headerFailure(ZV_OK) {}

ZvRuvoViaGexaExporter::~ZvRuvoViaGexaExporter() {}

ZvResultCode ZvRuvoViaGexaExporter::TakeHeaderFailure() {
  const ZvResultCode rc = m_headerFailure;
  m_headerFailure = ZV_OK;
  return rc;
}

ZvResultCode ZvRuvoViaGexaExporter::NotBuiltYet(uint32_t line) {
  static_cast<void>(m_options);
  static_cast<void>(m_trimmedSurfacesAsOpenFaces);
  ZV_RUVO_CHECK(TakeHeaderFailure());
  qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, line,
                    "converting kernel objects to Gexa objects is not built yet");
  return ZV_FAIL;
}

ZvResultCode ZvRuvoViaGexaExporter::Prelude(const ZvStdString& fileName) {
  ZV_RUVO_CHECK(m_exporter.Prelude(fileName));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::Postlude() {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZV_RUVO_CHECK(m_exporter.Postlude());
  return ZV_OK;
}

void ZvRuvoViaGexaExporter::SetHeader(const ZvHeaderInfo& header) {
  const ZvResultCode rc = m_exporter.SetHeader(header);
  if (rc != ZV_OK) {
    ZV_RUVO_REPORT(rc);
    if (m_headerFailure == ZV_OK) m_headerFailure = rc;
  }
}

void ZvRuvoViaGexaExporter::SetLevel(int level) { m_exporter.SetLevel(level); }

void ZvRuvoViaGexaExporter::SetColor(int colour) { m_exporter.SetColor(colour); }

void ZvRuvoViaGexaExporter::SetStraightWriting(bool on) { m_exporter.SetStraightWriting(on); }

void ZvRuvoViaGexaExporter::SetCircleWriting(bool on) { m_exporter.SetCircleWriting(on); }

ZvResultCode ZvRuvoViaGexaExporter::WritePoint(const QkVector3d&,
                                               const ZvStdVector<QkAttribute*>&) {
  return NotBuiltYet(__LINE__);
}

ZvResultCode ZvRuvoViaGexaExporter::WriteCoordinateSystem(const QkVector3d&, const QkVector3d&,
                                                          const QkVector3d&, const QkVector3d&,
                                                          const ZvStdVector<QkAttribute*>&) {
  return NotBuiltYet(__LINE__);
}

ZvResultCode ZvRuvoViaGexaExporter::WriteCurve(const QkCurve*) { return NotBuiltYet(__LINE__); }

ZvResultCode ZvRuvoViaGexaExporter::WriteSurface(const QkSurface*) {
  return NotBuiltYet(__LINE__);
}

ZvResultCode ZvRuvoViaGexaExporter::WriteTrimmedSurface(const QkBrep*) {
  return NotBuiltYet(__LINE__);
}

ZvResultCode ZvRuvoViaGexaExporter::WriteBrep(const QkBrep*) { return NotBuiltYet(__LINE__); }

ZvResultCode ZvRuvoViaGexaExporter::WriteMesh(const QkPolyBrep*) { return NotBuiltYet(__LINE__); }

ZvResultCode ZvRuvoViaGexaExporter::WriteAssemblyInstance(const QkAssemblyInstance*) {
  return NotBuiltYet(__LINE__);
}
