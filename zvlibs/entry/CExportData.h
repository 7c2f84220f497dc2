// The host's export request: kernel B-reps written to one SAT file, manifold solids whole and
// every other B-rep face by face as one-face open bodies.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"

class QkAssemblyInstance;
class QkBrep;
class QkCurve;
class QkSurface;

// The organisation the export writes into the file header.
constexpr const char kZvExportOrganization[] = "corvantic.invalid";
constexpr const char kZvExportSoftwareName[] = "Corvantic, Inc.";

// Copies the B-reps, in order, into `solids` when the kernel finds them manifold solids and into
// `others` when not (null entries are left out); both lists are emptied first.
void ZvSplitManifoldSolids(const QkTA<QkBrep*>& breps, QkTA<QkBrep*>& solids,
                           QkTA<QkBrep*>& others);

class CExportData {
 public:
  CExportData() = default;
  CExportData(const CExportData&) = default;
  CExportData& operator=(const CExportData&) = default;

  // Writes the B-reps to `fileName` (file type 3, SAT, only); points, curves, surfaces and
  // instances are accepted and not written, the B-reps only read. The header carries the host's
  // units (`hostUnits` 0 inches, 1 feet, 2 miles, 3 millimetres, 4 centimetres, 5 metres,
  // 6 kilometres; any other code: no units) with `scale` as their factor. 1000; 2352 when the
  // file is complete with significant problems; 1001 for another file type (no file touched);
  // else the write chain's failure, an existing file of that name left as it was.
  int32_t ExportFile(const char* fileName, const QkTA<QkVector3d>* points,
                     const QkTA<QkCurve*>* curves, const QkTA<QkSurface*>* surfaces,
                     const QkTA<QkAssemblyInstance*>* instances, const QkTA<QkBrep*>& breps);

  int32_t fileType = 0;
  int32_t hostUnits = 0;
  double scale = 1.0;
  // The host's own; not read by the export.
  uint64_t hostData1 = 0;
  uint64_t hostData2 = 0;
};
