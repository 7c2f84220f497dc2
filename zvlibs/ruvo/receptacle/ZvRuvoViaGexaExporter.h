// The exporter that hands kernel objects on to a Gexa exporter (the SAT creator), converting
// each into a Gexa object first.
//
// Built so far: construction (the Gexa exporter's 3D tolerance), opening and closing the
// output, the header (a failed header is returned by the next write or by Postlude) and the
// writing settings. Not built yet: the conversion of kernel objects into Gexa objects, so every
// write answers 1001 ("converting kernel objects to Gexa objects is not built yet") and hands
// nothing on.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoExporterInterface.h"

class ZvGexaExporterInterface;
struct ZvExportOptions;

class ZvRuvoViaGexaExporter : public ZvRuvoExporterInterface {
 public:
  // The exporter and the options are borrowed and must outlive the adaptor; with
  // `trimmedSurfacesAsOpenFaces` a trimmed surface goes on as one-face Gexa B-reps, else as
  // Gexa trimmed surfaces.
  ZvRuvoViaGexaExporter(ZvGexaExporterInterface& exporter, const ZvExportOptions& options,
                        bool trimmedSurfacesAsOpenFaces);
  ~ZvRuvoViaGexaExporter() override;
  ZvRuvoViaGexaExporter(const ZvRuvoViaGexaExporter&) = delete;
  ZvRuvoViaGexaExporter& operator=(const ZvRuvoViaGexaExporter&) = delete;

  ZvResultCode Prelude(const ZvStdString& fileName) override;
  // The Gexa exporter's Postlude; a header that failed before is returned first.
  ZvResultCode Postlude() override;
  void SetHeader(const ZvHeaderInfo& header) override;
  void SetLevel(int level) override;
  void SetColor(int colour) override;
  void SetStraightWriting(bool on) override;
  void SetCircleWriting(bool on) override;
  ZvResultCode WritePoint(const QkVector3d& point,
                          const ZvStdVector<QkAttribute*>& attributes) override;
  ZvResultCode WriteCoordinateSystem(const QkVector3d& origin, const QkVector3d& xAxis,
                                     const QkVector3d& yAxis, const QkVector3d& zAxis,
                                     const ZvStdVector<QkAttribute*>& attributes) override;
  ZvResultCode WriteCurve(const QkCurve* curve) override;
  ZvResultCode WriteSurface(const QkSurface* surface) override;
  ZvResultCode WriteTrimmedSurface(const QkBrep* brep) override;
  ZvResultCode WriteBrep(const QkBrep* brep) override;
  ZvResultCode WriteMesh(const QkPolyBrep* mesh) override;
  ZvResultCode WriteAssemblyInstance(const QkAssemblyInstance* instance) override;

 private:
  // The failure of SetHeader not returned yet (1000 when none), handed out once.
  ZvResultCode TakeHeaderFailure();
  // What every write answers until the conversion is built.
  ZvResultCode NotBuiltYet(uint32_t line);

  ZvGexaExporterInterface& m_exporter;
  const ZvExportOptions* m_options;
  bool m_trimmedSurfacesAsOpenFaces;
  ZvResultCode m_headerFailure;
};
