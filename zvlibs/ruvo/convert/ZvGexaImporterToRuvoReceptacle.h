// The bridge from a Gexa reader to the kernel side: every object the reader passes is converted
// by an embedded driver, which hands the kernel objects to a receptacle. The file's tolerance
// becomes the working 3D tolerance (with the receptacle's override or scale) and the file's
// counts are filtered by what the receptacle wants.
#pragma once
#include "ZvGexaImporterInterface.h"
#include "ZvGexaToRuvo.h"

class ZvGexaImporterToRuvoReceptacle : public ZvGexaImporterInterface {
 public:
  // Logs the UV tolerance 1e-6 (a second time, after the driver).
  ZvGexaImporterToRuvoReceptacle(const QkContext& context, ZvAbstractMessageLogger& logger,
                                 ZvRuvoReceptacleInterface& receptacle,
                                 ZvProgressTrackerInterface* tracker);
  ~ZvGexaImporterToRuvoReceptacle() override;
  ZvGexaImporterToRuvoReceptacle(const ZvGexaImporterToRuvoReceptacle&) = delete;
  ZvGexaImporterToRuvoReceptacle& operator=(const ZvGexaImporterToRuvoReceptacle&) = delete;

  ZvResultCode PassHeader(const ZvHeaderInfo& header) override;
  ZvResultCode PassTolerance(double tolerance) override;
  ZvResultCode PassEntityCounts(uint32_t points, uint32_t curves, uint32_t surfaces,
                                uint32_t trimmedSurfaces, uint32_t breps,
                                uint32_t faces) override;
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) override;
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id,
                                    const ZvGexaCoordinateSystem* system) override;
  ZvResultCode PassAnnotation(const ZvAbstractIdentifier& id,
                              const ZvGexaAnnotation* annotation) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) override;
  // Infinite surfaces are skipped.
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface) override;
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* surface) override;
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override;
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* brep) override;
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh) override;
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* instance) override;
  ZvResultCode StartAssembly(const ZvStdString& name) override;
  ZvResultCode EndAssembly(const ZvStdString& name) override;

  ZvResultCode ReportOptions() { return Converter.ReportOptions(); }
  ZvResultCode ReportCounts() { return Converter.ReportCounts(); }
  ZvGexaToRuvo& GetConverter() { return Converter; }

 private:
  ZvGexaToRuvo Converter;
  const QkContext& m_context;
  ZvAbstractMessageLogger& m_logger;
  ZvRuvoReceptacleInterface& m_receptacle;
};
