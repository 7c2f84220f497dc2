// Our stand-in for Fenn_Tools, the host-side plug-in library: the seven class descriptors of
// the plug-in module's class table, the description string, the memory release, and the rest
// of the classes VarnexObject and Morvath. Its record of what was called is read through its
// own exports (FennToolsStandin...), never through the module.
#pragma once
#include <cstdint>

#include "HostSdk.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkAssemblyInstance;
class QkBrep;
class QkContext;
class QkCurve;
class QkSurface;

#if defined(_WIN32) && defined(FENN_TOOLS_BUILD)
#define FENN_TOOLS_API __declspec(dllexport)
#else
#define FENN_TOOLS_API
#endif

// String `id` of the library's string table; 1 is the plug-in module's description. Null for
// an id it does not have. The text belongs to the library.
FENN_TOOLS_API const char* GetString3(int id);

// The descriptors, made on first use and kept until CalimorCleanMemory.
FENN_TOOLS_API ClassDesc2* GetSATImportDesc();
FENN_TOOLS_API ClassDesc2* GetMorvathDesc();
FENN_TOOLS_API ClassDesc2* GetEditableBrepDesc();
FENN_TOOLS_API ClassDesc* GetMVSnapDesc();
FENN_TOOLS_API ClassDesc2* GetToMorvathDesc();
FENN_TOOLS_API ClassDesc2* GetSATExportDesc();
FENN_TOOLS_API ClassDesc2* GetMVCutterDesc();

// Releases the memory the library holds (the descriptors); they are made again when asked for.
FENN_TOOLS_API void CalimorCleanMemory();

// A descriptor's product: the objects of the SAT importer and exporter classes have one
// operation each, the import or export of one file through the translation library
// (CImportData::ImportFile, CExportData::ExportFile). The descriptors' Create makes them: a
// SatImportObject from the SAT importer's, a SatExportObject from the exporter's (as the base
// pointer the descriptor's Create returns; delete it when done).
class SatFileOperation {
 public:
  virtual ~SatFileOperation() {}
  // Imports or exports the file; the translation library's result code.
  virtual int32_t Run(const char* fileName) = 0;
};

// The SAT importer's object: the settings the host's import dialogue gives the library, and what
// the last import brought in, in the object's own kernel context. The outputs are the object's
// until it is deleted or imports again (the B-reps after BrepCount() belong to the instances).
class SatImportObject : public SatFileOperation {
 public:
  // The import request's fields, with the library's defaults (10: no unit conversion).
  int32_t targetUnits = 10;
  double userScale = 1.0;
  int32_t groupFaces = 0;
  int32_t sewOpenBreps = 0;
  double toleranceScale = 1.0;
  int32_t skipInstances = 1;
  int32_t colourSort = 0;
  int32_t removeDuplicateFaces = 0;
  // The host's progress value, which the library writes while it imports; the host writes -1.0
  // into it to abort.
  double progress = 0.0;

  virtual const QkContext& Context() const = 0;
  virtual const QkTA<QkVector3d>& Points() const = 0;
  virtual const QkTA<QkCurve*>& Curves() const = 0;
  virtual const QkTA<QkSurface*>& Surfaces() const = 0;
  virtual const QkTA<QkBrep*>& Breps() const = 0;
  virtual uint32_t BrepCount() const = 0;
  virtual const QkTA<QkAssemblyInstance*>& Instances() const = 0;
  virtual const QkTA<char*>& LayerNames() const = 0;
  virtual double Scale() const = 0;
  virtual int32_t FileUnits() const = 0;
};

// The SAT exporter's object: the export request's fields and the B-reps to write, which stay
// the caller's (the object only reads them).
class SatExportObject : public SatFileOperation {
 public:
  // 3: SAT, the only type the library writes.
  int32_t fileType = 3;
  // The host's units (0 inches ... 6 kilometres) and their factor.
  int32_t hostUnits = 0;
  double scale = 1.0;
  QkTA<QkBrep*> breps;
};

// ---- the stand-in's record, for the tests ----
extern "C" FENN_TOOLS_API int32_t FennToolsStandinCleanMemoryCalls();
// Blocks the stand-in holds now (descriptors and the objects it made).
extern "C" FENN_TOOLS_API int32_t FennToolsStandinLiveAllocations();
// The object, message and partner of the last notification an object of the library handled
// (VarnexObject::HandleNotify), and how many it handled.
extern "C" FENN_TOOLS_API void* FennToolsStandinLastNotifiedObject();
extern "C" FENN_TOOLS_API uint32_t FennToolsStandinLastNotifiedMessage();
extern "C" FENN_TOOLS_API void* FennToolsStandinLastNotifiedPartner();
extern "C" FENN_TOOLS_API int32_t FennToolsStandinNotifications();
