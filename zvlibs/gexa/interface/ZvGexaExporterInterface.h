// The receiver of Gexa objects on every export: a file opened with Prelude, described with the
// setters, filled with one Write per object and closed with Postlude. The defaults turn curves
// and surfaces into NURBS records, non-manifold B-reps into manifold pieces and assembly
// instances into their components. ZvGexaExport drives whole collections into an exporter.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaNurbs.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"
#include "ZvUnits.h"

class ZvHeaderInfo;
struct ZvExportOptions;
class ZvProgressTrackerInterface;
class ZvGexaPoint;
class ZvGexaCoordinateSystem;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaTrimmedSurface;
class ZvGexaBrep;
class ZvGexaNMTBrep;
class ZvGexaMesh;
class ZvGexaAssemblyInstance;

class ZvGexaExporterInterface : public ZvNewDelete {
 public:
  explicit ZvGexaExporterInterface(double tolerance) : m_tolerance3D(tolerance) {}
  ZvGexaExporterInterface(const ZvGexaExporterInterface&) = default;
  ZvGexaExporterInterface& operator=(const ZvGexaExporterInterface&) = default;
  virtual ~ZvGexaExporterInterface() {}

  virtual ZvResultCode Prelude(const ZvStdString& fileName);
  virtual ZvResultCode Postlude();
  // Default: the header's tolerance, units and names onto the setters below.
  virtual ZvResultCode SetHeader(const ZvHeaderInfo& header);
  virtual ZvResultCode SetProductName(const ZvStdString& name);
  virtual ZvResultCode SetFileName(const ZvStdString& name);
  virtual ZvResultCode SetAuthor(const ZvStdString& name);
  virtual ZvResultCode SetOrganization(const ZvStdString& name);
  virtual ZvResultCode SetSoftwareName(const ZvStdString& name);
  virtual ZvResultCode SetPreprocessorName(const ZvStdString& name);
  virtual ZvResultCode SetUnits(ZvUnits units);
  virtual void SetLevel(int32_t level);
  virtual void SetColor(int32_t color);
  // Default: the loop and analytic-writing options that are present onto the four setters.
  virtual void SetStandardOptions(const ZvExportOptions& options);
  virtual void SetModelSpaceLoopsOnly(bool only);
  virtual void SetParameterSpaceLoopsOnly(bool only);
  virtual void SetStraightWriting(bool write);
  virtual void SetCircleWriting(bool write);
  virtual void SetOffsetSurfaceWriting(bool write);
  virtual ZvResultCode WritePoint(const ZvGexaPoint* point);
  virtual ZvResultCode WritePoint(const point* record);
  virtual ZvResultCode WriteCurve(const ZvGexaCurve* curve);
  virtual ZvResultCode WriteCurve(const curve* record);
  virtual ZvResultCode WriteSurface(const ZvGexaSurface* surface);
  virtual ZvResultCode WriteSurface(const surface* record);
  virtual ZvResultCode WriteCoordinateSystem(const ZvGexaCoordinateSystem* system);
  virtual ZvResultCode WriteTrimmedSurface(const ZvGexaTrimmedSurface* surface);
  virtual ZvResultCode WriteBrep(const ZvGexaBrep* brep);
  // Default: the member B-reps, then one open one-face B-rep per face of each non-manifold shell.
  virtual ZvResultCode WriteNMTBrep(const ZvGexaNMTBrep* brep);
  virtual ZvResultCode WriteMesh(const ZvGexaMesh* mesh);
  virtual ZvResultCode WritePolyBrep(const ZvGexaBrep* brep);
  virtual ZvResultCode WriteAssemblyInstance(const ZvGexaAssemblyInstance* instance);
  virtual bool InterfaceRequiresSyncedUVCurves() const;

  double GetTolerance3D() const { return m_tolerance3D; }

 private:
  double m_tolerance3D;
};

// The receptacle through which the default WriteAssemblyInstance flattens an instance: each
// component reaches the writer of its kind. Kinds the exporter cannot take (shells,
// collections, meshes, annotations, trim loops, transformed objects) give 1001 and a nested
// instance a failed assertion (1005), either of which ends the flattening. It learns nothing of
// assembly boundaries and keeps none of the components.
class ZvGEIAssemblyEntityReceptacle : public ZvGexaAssemblyEntityReceptacle {
 public:
  explicit ZvGEIAssemblyEntityReceptacle(ZvGexaExporterInterface& exporter)
      : m_exporter(&exporter) {}

  bool KeepsEntities() override { return false; }
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override;

 private:
  ZvGexaExporterInterface* m_exporter;
};

// Prelude, the points, curves, surfaces, trimmed surfaces and B-reps in that order with one
// tick each, then Postlude. The tracker may be null.
ZvResultCode ZvGexaExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          const ZvStdVector<ZvGexaPoint*>& points,
                          const ZvStdVector<ZvGexaCurve*>& curves,
                          const ZvStdVector<ZvGexaSurface*>& surfaces,
                          const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                          const ZvStdVector<ZvGexaBrep*>& breps,
                          ZvProgressTrackerInterface* tracker);
// Prelude, the point, curve and surface records in that order, then Postlude.
ZvResultCode ZvGexaExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          int32_t pointCount, point* points, int32_t curveCount, curve** curves,
                          int32_t surfaceCount, surface** surfaces);

// The library-wide export hook: stored and handed back, never called by the library.
typedef ZvResultCode (*ZvDebuggingCadExportGexaFunction)(
    const char* fileName, double tolerance, const ZvExportOptions& options,
    const ZvStdVector<ZvGexaPoint*>& points, const ZvStdVector<ZvGexaCurve*>& curves,
    const ZvStdVector<ZvGexaSurface*>& surfaces,
    const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
    const ZvStdVector<ZvGexaBrep*>& breps, ZvProgressTrackerInterface* progress);
void SetDebuggingCadExportGexaInterface(ZvDebuggingCadExportGexaFunction function);
ZvDebuggingCadExportGexaFunction GetDebuggingCadExportGexaInterface();
