// The exporter that hands kernel objects on to a Gexa exporter (the SAT creator), converting
// each into a Gexa object first with the export converter (ZvRuvoToGexaObject), which the layer
// above this one registers as a factory when the library loads.
//
// Every Gexa object made in a write is deleted before the write returns. The first failure of a
// write is returned, the Gexa exporter's included; the converter's warning 2352 is returned
// after the object was written. A failed SetHeader is returned by the next write or Postlude.
// Assembly instances go through one converter that lives as long as the adaptor, so that a
// kernel assembly placed by several instances becomes one Gexa assembly.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvRuvoExporterInterface.h"

class QkAttribute;
class ZvGexaAbstractSolid;
class ZvGexaAssemblyInstance;
class ZvGexaAttribute;
class ZvGexaCurve;
class ZvGexaExporterInterface;
class ZvGexaMesh;
class ZvGexaObject;
class ZvGexaPoint;
class ZvGexaStack;
class ZvGexaSurface;
struct ZvExportOptions;

// What the adaptor needs of the export converter: its conversions, each handing out a new
// object the caller owns (see ZvRuvoToGexaObject).
class ZvRuvoGexaConverterInterface {
 public:
  virtual ~ZvRuvoGexaConverterInterface() {}
  virtual void SetRequiresSyncedUVCurves() = 0;
  virtual ZvResultCode ConvertQkPoint(const QkVector3d& point, ZvGexaPoint*& gexaPoint) = 0;
  virtual ZvResultCode ConvertQkAttribute(const QkAttribute* attribute,
                                          ZvGexaAttribute*& gexaAttribute) = 0;
  virtual ZvResultCode ConvertQkCurve(const QkCurve* curve, ZvGexaCurve*& gexaCurve) = 0;
  virtual ZvResultCode ConvertQkSurface(const QkSurface* surface,
                                        ZvGexaSurface*& gexaSurface) = 0;
  virtual ZvResultCode ConvertQkBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid) = 0;
  virtual ZvResultCode ConvertQkPolyBrep(const QkPolyBrep* mesh, ZvGexaMesh*& gexaMesh) = 0;
  virtual ZvResultCode ConvertQkAssemblyInstance(const QkAssemblyInstance* instance,
                                                 ZvGexaAssemblyInstance*& gexaInstance) = 0;
};

// Makes a converter over the stack with the tolerance and the analytic switches; null without
// memory.
typedef ZvRuvoGexaConverterInterface* (*ZvRuvoGexaConverterFactory)(stacks* stack,
                                                                     double tolerance,
                                                                     bool analyticCurves,
                                                                     bool analyticSurfaces);
// Registers the factory (the export converter's layer does so when the library loads).
void ZvRuvoSetGexaConverterFactory(ZvRuvoGexaConverterFactory factory);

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
  // A converter for one write over `stack` (1001 when no factory is registered, 1002 without
  // memory).
  ZvResultCode MakeConverter(stacks* stack, ZvRuvoGexaConverterInterface*& converter) const;
  // The kernel attributes onto the Gexa object.
  ZvResultCode ConvertAttributes(ZvRuvoGexaConverterInterface& converter,
                                 const ZvStdVector<QkAttribute*>& attributes,
                                 ZvGexaObject& target);
  // Writes the solid by its kind (a B-rep or a non-manifold B-rep; 1001 for others).
  ZvResultCode WriteSolid(const ZvGexaAbstractSolid& solid);

  ZvGexaExporterInterface& m_exporter;
  const ZvExportOptions* m_options;
  bool m_trimmedSurfacesAsOpenFaces;
  ZvResultCode m_headerFailure;
  // The stack and converter of the assembly instances, made on first use. The converter goes
  // first: the Gexa assemblies it releases keep their records on the stack.
  ZvGexaStack* m_assemblyStack;
  ZvRuvoGexaConverterInterface* m_assemblyConverter;
};
