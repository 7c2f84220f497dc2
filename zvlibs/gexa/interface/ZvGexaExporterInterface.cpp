// The exporter interface's defaults, the export driver and the export hook.
#include "ZvGexaExporterInterface.h"

#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvProgressTracker.h"


// Prelude and Postlude do nothing by default, so an exporter with no file to open or close can
// rely on these.
ZvResultCode ZvGexaExporterInterface::Prelude(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::Postlude() { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetHeader(const ZvHeaderInfo& header) {
  // A present global tolerance replaces the one given to the constructor, and WriteCurve and
  // WriteSurface use it when they build NURBS records.
  if (header.IsGlobalTolerancePresent()) m_tolerance3D = header.GetGlobalTolerance();
  if (header.IsGlobalUnitsPresent()) {
    ZvUnits units = ZvUnitsMillimeters;
    double factor = 1.0;
    header.GetGlobalUnits(units, factor);
    ZvUnits plain = ZvUnitsMillimeters;
    // SetUnits is called only when SimplifyUnits accepts the units and factor pair; a pair it does
    // not accept leaves the exporter's units unset without any error.
    if (SimplifyUnits(units, factor, plain)) ZV_CHECK(SetUnits(plain));
  }
  // Each name goes to its setter only when the header carries it; the first setter that fails ends
  // SetHeader, and later names are not applied.
  if (header.IsProductNamePresent()) ZV_CHECK(SetProductName(header.GetProductName()));
  if (header.IsSoftwareNamePresent()) ZV_CHECK(SetSoftwareName(header.GetSoftwareName()));
  if (header.IsPreprocessorNamePresent())
    ZV_CHECK(SetPreprocessorName(header.GetPreprocessorName()));
  if (header.IsAuthorPresent()) ZV_CHECK(SetAuthor(header.GetAuthor()));
  if (header.IsOrganizationPresent()) ZV_CHECK(SetOrganization(header.GetOrganization()));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::SetProductName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetFileName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetAuthor(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetOrganization(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetSoftwareName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetPreprocessorName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::SetUnits(ZvUnits) { return ZV_OK; }
void ZvGexaExporterInterface::SetLevel(int32_t) {}
void ZvGexaExporterInterface::SetColor(int32_t) {}
void ZvGexaExporterInterface::SetStandardOptions(const ZvExportOptions& options) {
  // Options that are absent leave their setters uncalled, so the exporter keeps whatever settings
  // it already had.
  if (options.ModelSpaceLoopsOnly.IsDataPresent())
    SetModelSpaceLoopsOnly(options.ModelSpaceLoopsOnly.Get());
  if (options.ParameterSpaceLoopsOnly.IsDataPresent())
    SetParameterSpaceLoopsOnly(options.ParameterSpaceLoopsOnly.Get());
  // A single analytic-curves flag drives both straight and circle writing; offset-surface writing
  // is never set from these options.
  if (options.AnalyticCurves.IsDataPresent()) {
    SetStraightWriting(options.AnalyticCurves.Get());
    SetCircleWriting(options.AnalyticCurves.Get());
  }
}
void ZvGexaExporterInterface::SetModelSpaceLoopsOnly(bool) {}
void ZvGexaExporterInterface::SetParameterSpaceLoopsOnly(bool) {}
void ZvGexaExporterInterface::SetStraightWriting(bool) {}
void ZvGexaExporterInterface::SetCircleWriting(bool) {}
void ZvGexaExporterInterface::SetOffsetSurfaceWriting(bool) {}
ZvResultCode ZvGexaExporterInterface::WritePoint(const ZvGexaPoint* point) {
  if (!point) ZV_FAIL_WITH(ZV_FAIL);
  // The Gexa point is unwrapped to its record overload, so a subclass that overrides only the
  // record overload receives points from both export paths.
  ZV_CHECK(WritePoint(&point->GetPoint()));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WritePoint(const point*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteCurve(const ZvGexaCurve* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack work;
  curve* record = nullptr;
  // The exact single-NURBS form is built with the work stack's allocator and handed to the record
  // overload while `work` is still in scope.
  ZV_CHECK(object->MakeSingleNurbs(work(), kZvGexaNurbsExact, m_tolerance3D, record));
  ZV_CHECK(WriteCurve(record));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteCurve(const curve*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteSurface(const ZvGexaSurface* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack work;
  surface* record = nullptr;
  // Surfaces take MakeNurbs with the exporter's tolerance only, without the exact flag that curves
  // use.
  ZV_CHECK(object->MakeNurbs(work(), m_tolerance3D, record));
  ZV_CHECK(WriteSurface(record));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteSurface(const surface*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteCoordinateSystem(const ZvGexaCoordinateSystem*) {
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteTrimmedSurface(const ZvGexaTrimmedSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteBrep(const ZvGexaBrep*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WriteNMTBrep(const ZvGexaNMTBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  // Member B-reps are written first and in order; a failing member stops the rest, including the
  // non-manifold shells.
  for (const ZvGexaBrep* member : brep->GetBreps()) ZV_CHECK(WriteBrep(member));
  for (const ZvStdPair<ZvGexaShell*, bool>& entry : brep->GetNMTShells()) {
    const ZvGexaShell* shell = entry.first;
    if (!shell) ZV_FAIL_WITH(ZV_FAIL);
    // Each shell listed here must be non-manifold; a manifold one fails the assertion and ends the
    // export.
    ZV_CHECK(zv_assert2(!shell->IsManifold(), __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    for (const ZvStdPair<unsigned, bool>& face : shell->GetFaces()) {
      // One open body of the one face, over the same store, keeping the face's orientation.
      ZvGexaOrientedFaces single;
      single.push_back(face);
      // IsOkay is checked because push_back reports an allocation failure through the container's
      // state rather than through a return value.
      if (single.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      // The one-face shell and open body are built over the B-rep's own component store, so the
      // face index taken from the shell still refers to the same face.
      ZvGexaShell oneFace(brep->GetComponents());
      ZV_CHECK(oneFace.SetFaces(single));
      ZvGexaBrep open(brep->GetComponents());
      ZV_CHECK(open.CreateOpenShell(&oneFace));
      ZV_CHECK(WriteBrep(&open));
    }
  }
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteMesh(const ZvGexaMesh*) { return ZV_OK; }
ZvResultCode ZvGexaExporterInterface::WritePolyBrep(const ZvGexaBrep* brep) {
  // By default a poly B-rep is treated exactly like a B-rep.
  ZV_CHECK(WriteBrep(brep));
  return ZV_OK;
}
ZvResultCode ZvGexaExporterInterface::WriteAssemblyInstance(
    const ZvGexaAssemblyInstance* instance) {
  if (!instance) ZV_FAIL_WITH(ZV_FAIL);
  // The receptacle sends each component back through this exporter's virtual writers, so a
  // subclass's overrides handle the flattened parts.
  ZvGEIAssemblyEntityReceptacle receptacle(*this);
  ZV_CHECK(DisassembleAssemblyInstance(instance, receptacle));
  return ZV_OK;
}
bool ZvGexaExporterInterface::InterfaceRequiresSyncedUVCurves() const { return false; }

ZvResultCode ZvGEIAssemblyEntityReceptacle::ReceiveEntity(ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaExporterInterface& exporter = *m_exporter;
  // Components are dispatched on their major type; each case casts to the matching class and calls
  // the writer overload for Gexa objects.
  switch (object->GetMajorType()) {
    case kZvGexaMajorPoint:
      ZV_CHECK(exporter.WritePoint(static_cast<const ZvGexaPoint*>(object)));
      return ZV_OK;
    case kZvGexaMajorCoordinateSystem:
      ZV_CHECK(exporter.WriteCoordinateSystem(static_cast<const ZvGexaCoordinateSystem*>(object)));
      return ZV_OK;
    case kZvGexaMajorCurve:
      ZV_CHECK(exporter.WriteCurve(static_cast<const ZvGexaCurve*>(object)));
      return ZV_OK;
    case kZvGexaMajorSurface:
      ZV_CHECK(exporter.WriteSurface(static_cast<const ZvGexaSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorTrimmedSurface:
      ZV_CHECK(exporter.WriteTrimmedSurface(static_cast<const ZvGexaTrimmedSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorBrep:
      ZV_CHECK(exporter.WriteBrep(static_cast<const ZvGexaBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorNMTBrep:
      ZV_CHECK(exporter.WriteNMTBrep(static_cast<const ZvGexaNMTBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorAssemblyInstance:
      // A nested instance is not flattened further; the failed assertion's result is returned and
      // stops the disassembly.
      return zv_assert2(false, __FILE__, __LINE__, ZV_ASSERT_FAILURE);
    default:
      // Shells, collections, meshes, annotations, trim loops, transformed objects.
      ZV_FAIL_WITH(ZV_FAIL);
  }
}

namespace {

// Writes each object of a vector and ticks after each.
template <class T>
ZvResultCode WriteEach(const ZvStdVector<T*>& objects, ZvProgressTrackerCountdownWrapper& countdown,
                       ZvResultCode (ZvGexaExporterInterface::*write)(const T*),
                       ZvGexaExporterInterface& exporter) {
  for (const T* object : objects) {
    // A call through a pointer to a virtual member still dispatches virtually, so the subclass's
    // writer runs; the first failure returns before its tick.
    ZV_CHECK((exporter.*write)(object));
    ZV_CHECK(countdown.Tick());
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          const ZvStdVector<ZvGexaPoint*>& points,
                          const ZvStdVector<ZvGexaCurve*>& curves,
                          const ZvStdVector<ZvGexaSurface*>& surfaces,
                          const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                          const ZvStdVector<ZvGexaBrep*>& breps,
                          ZvProgressTrackerInterface* tracker) {
  // A null file name returns the out-of-memory code, the same code an allocation failure of the
  // copied name gives.
  if (!fileName) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(exporter.Prelude(name));
  ZvProgressTrackerCountdownWrapper countdown(tracker);
  // The countdown covers every object once; for example, 2 points, 3 curves and 1 B-rep with empty
  // other lists give 6 ticks.
  ZV_CHECK(countdown.StartCountdown(points.size() + curves.size() + surfaces.size() +
                                    trimmedSurfaces.size() + breps.size()));
  typedef ZvGexaExporterInterface E;
  // The explicit template argument picks the Gexa-object overload of WritePoint, WriteCurve and
  // WriteSurface, which each have a record overload as well.
  ZV_CHECK(WriteEach<ZvGexaPoint>(points, countdown, &E::WritePoint, exporter));
  ZV_CHECK(WriteEach<ZvGexaCurve>(curves, countdown, &E::WriteCurve, exporter));
  ZV_CHECK(WriteEach<ZvGexaSurface>(surfaces, countdown, &E::WriteSurface, exporter));
  ZV_CHECK(WriteEach<ZvGexaTrimmedSurface>(trimmedSurfaces, countdown, &E::WriteTrimmedSurface,
                                           exporter));
  ZV_CHECK(WriteEach<ZvGexaBrep>(breps, countdown, &E::WriteBrep, exporter));
  // Postlude runs only after every write has succeeded; any failure returns early without closing
  // through Postlude.
  ZV_CHECK(exporter.Postlude());
  return ZV_OK;
}

// The record overload has no progress tracking; a count of zero or less skips its loop.
ZvResultCode ZvGexaExport(ZvGexaExporterInterface& exporter, const char* fileName,
                          int32_t pointCount, point* points, int32_t curveCount, curve** curves,
                          int32_t surfaceCount, surface** surfaces) {
  if (!fileName) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(exporter.Prelude(name));
  // Points are a contiguous array of records, so each element's address is passed; curves and
  // surfaces are arrays of pointers passed on as they are.
  for (int32_t i = 0; i < pointCount; ++i) ZV_CHECK(exporter.WritePoint(&points[i]));
  for (int32_t i = 0; i < curveCount; ++i) ZV_CHECK(exporter.WriteCurve(curves[i]));
  for (int32_t i = 0; i < surfaceCount; ++i) ZV_CHECK(exporter.WriteSurface(surfaces[i]));
  ZV_CHECK(exporter.Postlude());
  return ZV_OK;
}

namespace {
// The hook starts null and is shared by every caller in the process.
ZvDebuggingCadExportGexaFunction g_exportHook = nullptr;
}

void SetDebuggingCadExportGexaInterface(ZvDebuggingCadExportGexaFunction function) {
  // A new function replaces the previous one, and null clears the hook.
  g_exportHook = function;
}
ZvDebuggingCadExportGexaFunction GetDebuggingCadExportGexaInterface() { return g_exportHook; }
