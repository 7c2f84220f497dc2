// zvsat import: a SAT file read through the library's import entry, as the host calls it, and
// the report of what arrived; shared with zvsat export, which imports both ends of its round
// trip the same way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/QkContext.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "CImportData.h"
#include "QkBrepCheck.h"

class QkAssemblyInstance;
class QkBrep;
class QkCurve;
class QkPolyBrep;
class QkSurface;

// What one import gave, in a kernel context of its own. Deletes what the caller of ImportFile
// owns: the first brepCount B-reps (the rest are the assemblies'), the instances, curves,
// surfaces and layer names.
struct ZvsatImported {
  ZvsatImported();
  ~ZvsatImported();
  ZvsatImported(const ZvsatImported&) = delete;
  ZvsatImported& operator=(const ZvsatImported&) = delete;

  std::unique_ptr<QkContext> context;
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> breps;
  QkTA<QkPolyBrep*> polyBreps;
  uint32_t brepCount = 0;
  QkTA<QkAssemblyInstance*> instances;
  double scale = 0.0;
  QkTA<char*> layerNames;
  int32_t code = 0;
  // Why the import failed, as the library traced it ("Unable to import "X": the file is
  // empty"); empty on success.
  std::string reason;
};

// Imports `path` with the request's settings; progress goes to stderr when `showProgress`.
int32_t ZvsatImportFile(const char* path, CImportData& request, bool showProgress,
                        ZvsatImported& out);

// One B-rep as the reports show it.
struct ZvsatBrepSummary {
  uint32_t faces = 0, shells = 0, regions = 0;
  bool solid = false;     // it has a region of material
  bool manifold = false;  // IsManifoldSolid
  // The check entry's check: its validity, its first failure (`problem`), its volume of a solid,
  // else its area, OCCT's where it was had within the driver's time limit, else the native one
  // (ZvsatMeasures.h).
  qkcheck::BrepCheck check;
  uint32_t colouredFaces = 0;
  bool bodyColoured = false;
  QkVector3d bodyColour;
};
ZvsatBrepSummary ZvsatSummarise(const QkBrep& brep);

// The colour attribute of a kernel object (identifier 100): false when it has none.
bool ZvsatColour(const class QkAObject& object, QkVector3d& colour);
