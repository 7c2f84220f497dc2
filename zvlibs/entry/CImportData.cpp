/*
 * Carries a host's import request through the SAT read and the steps after it. ImportFile empties
 * the outputs and reads into a guarded working list, then adds the B-reps of instance assemblies.
 * It then works out the unit scale, copies the layer names, scales what was read, and may sew open
 * B-reps and remove duplicate faces before it hands the list over. Until that hand-over, a
 * ZvOwningArrayGuard owns the list, so any early return deletes the B-reps that were read, never
 * those borrowed from assemblies.
 */
#include "CImportData.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkMatrix.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "CDecimalTrackerInterface.h"
#include "ZvEntryTrace.h"
#include "ZvFailureReason.h"
#include "ZvHeaderInfo.h"
#include "ZvImportSewing.h"
#include "ZvImportSteps.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoFaceSorters.h"
#include "ZvRuvoSat.h"

namespace {

// The kernel attribute that scaling makes stale on a face.
constexpr uint32_t kScaledAwayAttribute = 311;
// Layers numbered above this are not handed to the caller.
constexpr int32_t kLastLayer = 1000;

// The matrix of the map p -> O + X (sx x) + Y (sy y) + Z (sz z).
QkMatrix PlacementMatrix(const QkAxis2Placement& placement, const QkVector3d& scale) {
  // Columns 0 to 2 hold the placement's axes, each times its scale, and column 3 holds the origin.
  // Unit axes at the origin with scale (2,2,2) give 2 on the diagonal and a zero last column.
  QkMatrix m(3, 4);
  const QkVector3d axes[3] = {placement.GetXAxis(), placement.GetYAxis(), placement.GetZAxis()};
  const QkVector3d origin = placement.GetOrigin();
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 3; ++c) m.SetAt(r, c, axes[c][r] * scale[c]);
    m.SetAt(r, 3, origin[r]);
  }
  return m;
}

// Scales one B-rep and mends what scaling leaves wrong: its tolerance against its new size,
// the topology flags, the stale face attribute and the region marks.
ZvResultCode ScaleBrep(QkBrep* brep, const QkAxis2Placement& placement, const QkVector3d& scale) {
  ZV_ENTRY_CHECK(brep->Transform(placement, &scale));
  QkExtent3d box;
  ZV_ENTRY_CHECK(brep->CalculateBoundingBox(box, 1));
  const double squared = box.GetSize().LengthSquared();
  const double diagonal = squared > 0.0 ? std::sqrt(squared) : 0.0;
  // With a box diagonal of 100 the allowed range is 1e-6 to 0.1: a tolerance of 1e-7 becomes 1e-4,
  // and one of 0.5 becomes 1e-3. The first reset lands inside the range, so the second test cannot
  // undo it.
  if (brep->GetTolerance() < diagonal * 1e-8) brep->SetTolerance(diagonal * 1e-6);
  if (brep->GetTolerance() > diagonal * 0.001) brep->SetTolerance(diagonal * 1e-5);

  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  for (uint32_t i = 0; i < edges.GetSize(); ++i) edges[i]->ClearAllFlags();
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    if (QkAttribute* stale = faces[i]->FindAttribute(kScaledAwayAttribute))
      faces[i]->RemoveAttribute(stale, 0);
    faces[i]->ClearAllFlags();
  }
  QkTA<QkVertex*> vertices;
  brep->GetVertices(vertices);
  for (uint32_t i = 0; i < vertices.GetSize(); ++i) vertices[i]->ClearAllFlags();

  // The outside stays void and so does every cavity; the rest is material.
  const QkRegion* infinite = brep->GetInfiniteRegion();
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  for (uint32_t i = 0; i < regions.GetSize(); ++i) {
    QkRegion* region = regions[i];
    // A region already void stays void and the infinite one becomes void. Every other region is
    // set to material, whatever it was before.
    region->SetIsVoid(region == infinite || region->IsVoid() ? 1 : 0);
  }
  return ZV_OK;
}

// The trace line of a read that failed: 1001 with the file's name and the reason.
void ReportFailedRead(const char* fileName, const ZvStdString& reason) {
  (void)reason.IsOkay();
  ZvStdString text("Unable to import \"");
  text += fileName;
  text += "\": ";
  text += reason;
  // If building the message failed, the fixed fallback text goes out instead, so the trace still
  // gets a line.
  qkos_ErrorMessage(ZV_FAIL, kZvHostInterfaceSource, static_cast<uint32_t>(__LINE__),
                    text.IsOkay() == ZV_OK ? text.c_str() : "Unable to import the file");
}

}  // namespace

void ZvCopyLayerNames(const QkContext& context, const ZvHeaderInfo& header,
                      QkTA<char*>& layerNames) {
  for (const ZvHeaderInfo::LayerEntry* layer = header.LayersBegin(); layer != header.LayersEnd();
       ++layer) {
    const int32_t number = layer->first;
    // Numbers below 0 or above kLastLayer are skipped, as are entries without a layer object.
    // Number 0 is kept.
    if (number < 0 || number > kLastLayer || layer->second == nullptr) continue;
    const ZvStdString& name = layer->second->GetName();
    const char* text = name.c_str();
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    // qkos_Calloc zeroes two bytes more than the name's length, and the copy of length + 1 takes
    // the terminator. An empty name therefore gives a 2-byte buffer with one byte copied.
    char* buffer = static_cast<char*>(qkos_Calloc(length + 2, 1, context.GetMemPool()));
    if (buffer == nullptr) {
      ZV_ENTRY_REPORT(ZV_OUT_OF_MEMORY);
      continue;
    }
    std::memcpy(buffer, text, length + 1);
    const uint32_t index = static_cast<uint32_t>(number);
    // The size is read again after SetSize in case growing failed; if it did, the buffer is freed
    // and the layer left out. A number below the current size reuses its slot.
    if (layerNames.GetSize() <= index) layerNames.SetSize(index + 1);
    if (layerNames.GetSize() <= index) {
      qkos_Free(buffer, context.GetMemPool());
      ZV_ENTRY_REPORT(ZV_OUT_OF_MEMORY);
      continue;
    }
    layerNames[index] = buffer;
  }
}

double ZvImportScale(int32_t targetUnits, double userScale, const ZvHeaderInfo& header,
                     int32_t& fileUnits) {
  double applied = userScale;
  // 10 is the no-units code. Without units in the header, fileUnits is 10 and userScale comes back
  // unchanged; a target of 10 also keeps userScale, while fileUnits still takes the header's unit.
  fileUnits = 10;
  if (header.IsGlobalUnitsPresent()) {
    ZvUnits units = ZvUnitsNoUnitsSpecified;
    double factor = 1.0;
    header.GetGlobalUnits(units, factor);
    fileUnits = units;
    // Take a target factor of 0.0254, a file factor of 0.001, a header factor of 1 and userScale
    // 1: the result is 1 / (0.0254 / 0.001) = 1 / 25.4, about 0.03937.
    if (targetUnits != 10)
      applied = (factor * userScale) / (ZvUnitsFactor(targetUnits) / ZvUnitsFactor(units));
  }
  return applied;
}

bool ZvScaleIsApplied(double scale) {
  // This is a relative test. For 1 + 1e-13 the difference 1e-13 is below about 2e-12, so no scale
  // is applied; for 2 the difference 1 is at least 3e-12, so it is.
  return std::fabs(scale - 1.0) >= (std::fabs(scale) + 1.0) * 1e-12;
}

ZvResultCode ZvScaleImportedObjects(double scale, QkTA<QkBrep*>& breps,
                                    QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                                    QkTA<QkSurface*>* surfaces) {
  // One placement and one factor triple serve B-reps, points and the matrix for curves and
  // surfaces, so every kind is moved alike.
  const QkAxis2Placement placement;
  const QkVector3d factors(scale, scale, scale);
  for (uint32_t i = 0; i < breps.GetSize(); ++i)
    if (breps[i] != nullptr) ZV_ENTRY_CHECK(ScaleBrep(breps[i], placement, factors));
  if (points) {
    for (uint32_t i = 0; i < points->GetSize(); ++i) {
      const QkVector3d p = (*points)[i];
      QkVector3d moved;
      placement.TransformPoint(QkVector3d(p.x * scale, p.y * scale, p.z * scale), moved);
      (*points)[i] = moved;
    }
  }
  const QkMatrix matrix = PlacementMatrix(placement, factors);
  if (curves)
    for (uint32_t i = 0; i < curves->GetSize(); ++i)
      if ((*curves)[i] != nullptr) ZV_ENTRY_CHECK((*curves)[i]->Transform(matrix));
  if (surfaces)
    for (uint32_t i = 0; i < surfaces->GetSize(); ++i)
      if ((*surfaces)[i] != nullptr) ZV_ENTRY_CHECK((*surfaces)[i]->Transform(matrix));
  return ZV_OK;
}

double ZvUnitsFactor(int32_t units) {
  // Codes 4 and 10, and any code not listed, fall to the default factor 1.
  switch (units) {
    case 0: return 0.0254;
    case 1: return 0.001;
    case 2: return 0.0254 * 12;
    case 3: return 0.0254 * 12 * 5280;
    case 5: return 1000.0;
    case 6: return 2.54e-5;
    case 7: return 1e-6;
    case 8: return 0.01;
    case 9: return 2.54e-8;
    default: return 1.0;
  }
}

double ZvUnitsConversionFactor(int32_t from, int32_t to) {
  // From code 1 to code 0 this gives 0.0254 / 0.001 = 25.4.
  return ZvUnitsFactor(to) / ZvUnitsFactor(from);
}

CImportData::CImportData()
    : targetUnits(10),
      fileUnits(10),
      userScale(1.0),
      groupFaces(0),
      sewOpenBreps(0),
      toleranceScale(1.0),
      skipInstances(1),
      colourSort(0),
      removeDuplicateFaces(0) {}

int32_t CImportData::ImportFile(const QkContext& context, const char* fileName,
                                CDecimalTrackerInterface& progress, QkTA<QkVector3d>* points,
                                QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                                QkTA<QkBrep*>& breps, QkTA<QkPolyBrep*>& polyBreps,
                                uint32_t& brepCount, QkTA<QkAssemblyInstance*>& instances,
                                double& scale, QkTA<char*>* layerNames, int32_t unused) {
  (void)polyBreps;
  (void)unused;
  // The outputs are emptied before any check, so a null or refused name also leaves them empty.
  if (layerNames) layerNames->ReSet();
  if (points) points->ReSet();
  if (curves) curves->ReSet();
  if (surfaces) surfaces->ReSet();
  breps.ReSet();
  instances.ReSet();
  if (fileName == nullptr) ZV_ENTRY_FAIL_BECAUSE(ZV_FAIL, "Unable to import: no file name");
  // The test looks anywhere in the name, not only at its end: "part.sat.bak" is accepted and
  // "part.txt" is refused.
  if (std::strstr(fileName, ".sat") == nullptr && std::strstr(fileName, ".SAT") == nullptr) {
    ReportFailedRead(fileName, "its name holds neither \".sat\" nor \".SAT\"");
    return ZV_FAIL;
  }

  QkTA<QkBrep*> working;
  ZvOwningArrayGuard<QkBrep> guard(working);
  // Instances are read only when skipInstances is 0. Otherwise instances stays empty and the
  // assembly loop below adds nothing.
  QkTA<QkAssemblyInstance*>* instanceList = skipInstances == 0 ? &instances : nullptr;

  ZvHeaderInfo header;
  ZvImportOptions options;
  options.Scale3DTolerance = toleranceScale;
  options.AllSurfacesBeBreps = true;
  options.MakeComponentsOfFailedTrim = true;
  options.MakeFacesOfFailedBrep = true;
  if (groupFaces != 0) {
    options.SortTrimmedSurfaces = true;
    options.SortBreps = true;
  }
  ZvRuvoSimpleReceptacleColorSorter colourSorter;
  // The options hold only the sorter's address, so the local sorter must live until the read is
  // done.
  if (colourSort != 0) options.FaceSorter = &colourSorter;

  {
    const ZvFailureReason why;
    ZvMessageLogger logger(kZvImportLogName, false);
    const ZvResultCode rc = ZvRuvoSatRead(context, fileName, logger, options, header, points,
                                          curves, surfaces, &working, instanceList, &progress);
    if (rc != ZV_OK) {
      // The host learns only 1001; the trace says which file failed and why (the log says so
      // too, when it could be written).
      ReportFailedRead(fileName, why.Text(rc));
      return ZV_FAIL;
    }
  }
  brepCount = working.GetSize();
  // From here on the B-reps after the first brepCount are the assemblies'.
  guard.LimitTo(brepCount);

  QkTA<QkBrep*> assemblyBreps;
  assemblyBreps.SetDataSize(64);
  for (uint32_t i = 0; i < instances.GetSize(); ++i) {
    QkAssemblyInstance* instance = instances[i];
    QkAssembly* assembly = instance ? instance->GetAssembly() : nullptr;
    if (assembly == nullptr) continue;
    // An assembly whose B-reps cannot be listed is reported and skipped, and the import goes on.
    if (assembly->GetBreps(assemblyBreps) != ZV_OK) {
      ZV_ENTRY_REPORT(ZV_FAIL);
      continue;
    }
    for (uint32_t b = 0; b < assemblyBreps.GetSize(); ++b)
      if (assemblyBreps[b] != nullptr) working.AddUnique(assemblyBreps[b]);
  }

  const double applied = ZvImportScale(targetUnits, userScale, header, fileUnits);
  if (layerNames) ZvCopyLayerNames(context, header, *layerNames);
  // The scale is handed back even when it is too close to 1 to be applied.
  scale = applied;
  if (ZvScaleIsApplied(applied))
    ZV_ENTRY_CHECK(ZvScaleImportedObjects(applied, working, points, curves, surfaces));

  // Scaling comes first because sewing and the duplicate search take their tolerances from each
  // B-rep's tolerance and box, which must already be in the target units. The result of
  // SewOpenBreps does not change the import's result.
  if (sewOpenBreps != 0) SewOpenBreps(working);
  if (removeDuplicateFaces != 0) ZV_ENTRY_CHECK(RemoveDuplicateFaces(working));

  breps.ReSet();
  breps.Append(working);
  // Append can fall short, and the size comparison catches this. The guard then deletes the owned
  // B-reps and breps is left empty.
  if (breps.GetSize() != working.GetSize()) {
    breps.ReSet();
    ZV_ENTRY_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Ownership passes to the caller only here, on success.
  guard.Release();
  return ZV_OK;
}
