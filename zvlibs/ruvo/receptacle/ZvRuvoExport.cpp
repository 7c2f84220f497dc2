// The export driver, the tolerance collection and the export tolerance.
#include "ZvRuvoExport.h"

#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvProgressTracker.h"
#include "ZvRuvoGeneric.h"
#include "ZvRuvoViaGexaExporter.h"

namespace {

// A write result that does not stop the export: WriteAll only records it, and ZvRuvoExport returns
// it after Postlude.
constexpr ZvResultCode kExportedWithProblems = 2352;


// A null array counts as zero objects, so the countdown total matches the ticks WriteAll gives.
template <class T>
uint32_t SizeOf(const QkTA<T>* array) {
  return array ? array->GetSize() : 0;
}

// Runs the write of every element of the array, ticking after each; 2352 is remembered in
// `warned`, any other failure is returned.
template <class T, class Write>
ZvResultCode WriteAll(const QkTA<T>* array, ZvProgressTrackerCountdownWrapper& countdown,
                      bool& warned, Write write) {
  // A null array writes nothing and ticks nothing, in step with SizeOf giving 0 for it.
  if (!array) return ZV_OK;
  for (uint32_t i = 0; i < array->GetSize(); ++i) {
    const ZvResultCode rc = write((*array)[i]);
    if (rc != ZV_OK) {
      // Every non-1000 code is reported, the warning too, before deciding whether to stop.
      ZV_RUVO_REPORT(rc);
      if (rc != kExportedWithProblems) return rc;
      warned = true;
    }
    // The tick follows each write that succeeded or warned; a hard write failure returns before
    // ticking, and a failing Tick stops the export.
    ZV_RUVO_CHECK(countdown.Tick());
  }
  return ZV_OK;
}

// The six arrays in order.
ZvResultCode WriteObjects(ZvRuvoExporterInterface& exporter, QkTA<QkVector3d>* points,
                          QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                          QkTA<QkBrep*>* trimmedSurfaces, QkTA<QkBrep*>* breps,
                          QkTA<QkAssemblyInstance*>* instances,
                          ZvProgressTrackerCountdownWrapper& countdown, bool& warned) {
  // The first hard failure skips every later array; `warned` gathers warnings across all six.
  ZV_RUVO_CHECK(WriteAll(points, countdown, warned,
                         [&](const QkVector3d& p) { return exporter.WritePoint(p); }));
  ZV_RUVO_CHECK(WriteAll(curves, countdown, warned,
                         [&](const QkCurve* c) { return exporter.WriteCurve(c); }));
  ZV_RUVO_CHECK(WriteAll(surfaces, countdown, warned,
                         [&](const QkSurface* s) { return exporter.WriteSurface(s); }));
  ZV_RUVO_CHECK(WriteAll(trimmedSurfaces, countdown, warned,
                         [&](const QkBrep* b) { return exporter.WriteTrimmedSurface(b); }));
  ZV_RUVO_CHECK(WriteAll(breps, countdown, warned,
                         [&](const QkBrep* b) { return exporter.WriteBrep(b); }));
  ZV_RUVO_CHECK(WriteAll(instances, countdown, warned, [&](const QkAssemblyInstance* a) {
    return exporter.WriteAssemblyInstance(a);
  }));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoExport(ZvRuvoExporterInterface& exporter, const char* fileName,
                          const ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                          QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                          QkTA<QkBrep*>* trimmedSurfaces, QkTA<QkBrep*>* breps,
                          QkTA<QkAssemblyInstance*>* instances,
                          ZvProgressTrackerInterface* progress) {
  // A null file name becomes an empty name; a string that failed to build stops the export before
  // Prelude runs.
  ZvStdString name(fileName ? fileName : "");
  ZV_RUVO_CHECK(name.IsOkay());
  ZV_RUVO_CHECK(exporter.Prelude(name));
  exporter.SetHeader(header);

  // For example 3 points, null curves and 2 B-reps give a total of 5, and five ticks follow.
  const uint32_t total = SizeOf(points) + SizeOf(curves) + SizeOf(surfaces) +
                         SizeOf(trimmedSurfaces) + SizeOf(breps) + SizeOf(instances);
  // Ends the countdown on the way out when no exit below did.
  ZvProgressTrackerCountdownWrapper countdown(progress);
  // The countdown starts after Prelude, so a failing start leaves Prelude done and Postlude never
  // called.
  ZV_RUVO_CHECK(countdown.StartCountdown(total));

  bool warned = false;
  ZV_RUVO_CHECK(WriteObjects(exporter, points, curves, surfaces, trimmedSurfaces, breps,
                             instances, countdown, warned));
  // Postlude runs only when every write succeeded or warned; if it fails, the wrapper ends the
  // countdown on the way out.
  ZV_RUVO_CHECK(exporter.Postlude());
  // The end's result is dropped, so the tracker cannot replace success or the warning here.
  static_cast<void>(countdown.EndCountdown());
  // The warning comes back only after Postlude and the countdown's end have both run.
  if (warned) ZV_RUVO_FAIL_WITH(kExportedWithProblems);
  return ZV_OK;
}

ZvResultCode ZvRuvoExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          const ZvHeaderInfo& header, const ZvExportOptions& options,
                          QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                          QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaces,
                          QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                          ZvProgressTrackerInterface* progress) {
  // The adaptor lives only for this call; the inner driver's code, 2352 included, passes through
  // unchanged apart from being reported.
  ZvRuvoViaGexaExporter adaptor(exporter, options, false);
  ZV_RUVO_CHECK(ZvRuvoExport(adaptor, fileName, header, points, curves, surfaces,
                             trimmedSurfaces, breps, instances, progress));
  return ZV_OK;
}

// ---- Tolerances ------------------------------------------------------------------------------

void ZvBrepToleranceCollector::ScanBrep(const QkBrep* brep) {
  if (!brep) return;
  // The tolerance is scaled by the instance chain: 0.01 inside an instance scaled 2 inside one
  // scaled 3 counts as 0.06.
  const double tolerance = brep->GetTolerance() * m_scale;
  if (tolerance > m_maxTolerance) m_maxTolerance = tolerance;
}

void ZvBrepToleranceCollector::ScanAssemblyInstance(const QkAssemblyInstance* instance) {
  if (!instance) return;
  const QkAssembly* assembly = instance->GetAssembly();
  // Only assemblies of kind 16055 are descended into; a missing or other assembly adds nothing.
  if (!assembly || !assembly->IsKindOf(16055)) return;
  if (m_path.IsOkay() != ZV_OK) return;
  // Linear search of the current path only: the same assembly met again under a sibling instance
  // is scanned again, as it was popped.
  for (const QkAssembly* scanning : m_path)
    if (scanning == assembly) return;
  m_path.push_back(assembly);
  // A push that failed leaves the path unusable, so scanning stops before the scale changes.
  if (m_path.IsOkay() != ZV_OK) return;
  QkTA<QkSAGObject*> components;
  // Only the x component of the scale is used; the old scale is put back after, so siblings scan
  // at their parent's scale.
  const double scale = m_scale;
  m_scale *= instance->GetScale().x;
  // When GetComponents fails nothing is scanned, yet scale and path are still restored.
  if (assembly->GetComponents(components) == ZV_OK)
    for (uint32_t i = 0; i < components.GetSize(); ++i) ScanAssemblyComponent(components[i]);
  m_scale = scale;
  m_path.pop_back();
}

void ZvBrepToleranceCollector::ScanAssemblyComponent(const QkSAGObject* component) {
  if (!component) return;
  // The cast rests on the type code alone: 16056 is taken as an instance, 16011 as a B-rep.
  if (component->GetType() == 16056) {
    ScanAssemblyInstance(static_cast<const QkAssemblyInstance*>(component));
  } else if (component->GetType() == 16011) {
    ScanBrep(static_cast<const QkBrep*>(component));
  }
}

ZvResultCode FindTolerance(const ZvExportOptions& options, const ZvHeaderInfo& header,
                           QkTA<QkBrep*>* breps, QkTA<QkBrep*>* moreBreps,
                           QkTA<QkAssemblyInstance*>* instances, double defaultTolerance,
                           double& tolerance) {
  tolerance = 0.0;
  // The options win over the header, which wins over the scanned B-reps.
  if (options.Tolerance.IsDataPresent()) {
    tolerance = options.Tolerance.Get();
    return ZV_OK;
  }
  if (header.IsGlobalTolerancePresent()) {
    tolerance = header.GetGlobalTolerance();
    return ZV_OK;
  }
  // Instances are scanned first, then both B-rep arrays at scale 1, into one running maximum.
  ZvBrepToleranceCollector collector;
  if (instances)
    for (uint32_t i = 0; i < instances->GetSize(); ++i)
      collector.ScanAssemblyInstance((*instances)[i]);
  for (QkTA<QkBrep*>* array : {breps, moreBreps})
    if (array)
      for (uint32_t i = 0; i < array->GetSize(); ++i) collector.ScanBrep((*array)[i]);
  // The maximum starts at 0, so no B-reps, or only tolerances of 0 or less, fall back to the
  // default.
  tolerance = collector.GetTolerance() == 0.0 ? defaultTolerance : collector.GetTolerance();
  return ZV_OK;
}

// No scaling and no assemblies here; null entries are skipped.
double ZvScanTolerances(const QkTA<QkBrep*>& breps) {
  double largest = 0.0;
  for (uint32_t i = 0; i < breps.GetSize(); ++i)
    if (breps[i] && breps[i]->GetTolerance() > largest) largest = breps[i]->GetTolerance();
  return largest;
}
