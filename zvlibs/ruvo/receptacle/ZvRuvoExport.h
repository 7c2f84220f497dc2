// The export driver and the choice of the export tolerance.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvRuvoExporterInterface.h"
#include "ZvStdVector.h"

class QkAssembly;
class QkAssemblyInstance;
class QkBrep;
class QkCurve;
class QkSAGObject;
class QkSurface;
class ZvGexaExporterInterface;
class ZvHeaderInfo;
class ZvProgressTrackerInterface;
struct ZvExportOptions;

// One export: the exporter's Prelude with the file name and SetHeader, then every object of the
// six arrays in this order, each in index order (points without attributes, curves, surfaces,
// trimmed surfaces, B-reps, assembly instances), then Postlude. Every array and the tracker may
// be null. The tracker counts down the objects, one Tick each, and its countdown is ended exactly
// once on every path after it started. The warning 2352 of a write is kept and returned at the
// end instead of 1000; any other failure (of a write, the tracker or Postlude) stops the export
// and is returned, and what was written stays written.
ZvResultCode ZvRuvoExport(ZvRuvoExporterInterface& exporter, const char* fileName,
                          const ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                          QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                          QkTA<QkBrep*>* trimmedSurfaces, QkTA<QkBrep*>* breps,
                          QkTA<QkAssemblyInstance*>* instances,
                          ZvProgressTrackerInterface* progress);

// The same export into a Gexa exporter, through a ZvRuvoViaGexaExporter made for the call
// (trimmed surfaces reach it as Gexa trimmed surfaces). A result other than 1000 is reported.
ZvResultCode ZvRuvoExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          const ZvHeaderInfo& header, const ZvExportOptions& options,
                          QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                          QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaces,
                          QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                          ZvProgressTrackerInterface* progress);

// The largest tolerance of B-reps, also through nested assembly instances, each instance
// scaling what it holds by the x component of its scale vector.
class ZvBrepToleranceCollector {
 public:
  ZvBrepToleranceCollector() : m_maxTolerance(0.0), m_scale(1.0) {}
  ZvBrepToleranceCollector(const ZvBrepToleranceCollector&) = default;
  ZvBrepToleranceCollector& operator=(const ZvBrepToleranceCollector&) = default;

  void ScanBrep(const QkBrep* brep);
  // The components of the instance's assembly (nested instances and B-reps) at the scale times
  // the instance's; an instance of an assembly that is being scanned already (an assembly placed
  // inside itself) adds nothing.
  void ScanAssemblyInstance(const QkAssemblyInstance* instance);
  // An instance or a B-rep; anything else is left out.
  void ScanAssemblyComponent(const QkSAGObject* component);
  double GetTolerance() const { return m_maxTolerance; }

 private:
  double m_maxTolerance;
  double m_scale;
  ZvStdVector<const QkAssembly*> m_path;
};

// The tolerance an export is written with (always 1000): the options' export tolerance when
// present, else the header's global tolerance when present, else the largest tolerance of the
// instances and the two B-rep arrays (any may be null), or `defaultTolerance` when that is 0.
ZvResultCode FindTolerance(const ZvExportOptions& options, const ZvHeaderInfo& header,
                           QkTA<QkBrep*>* breps, QkTA<QkBrep*>* moreBreps,
                           QkTA<QkAssemblyInstance*>* instances, double defaultTolerance,
                           double& tolerance);

// The largest tolerance of the B-reps (0 for none).
double ZvScanTolerances(const QkTA<QkBrep*>& breps);
