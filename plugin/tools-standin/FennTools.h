// Our stand-in for Fenn_Tools, the host-side plug-in library: the seven class descriptors of
// the plug-in module's class table, the description string, the memory release, and the rest
// of the classes VarnexObject and Morvath. Its record of what was called is read through its
// own exports (FennToolsStandin...), never through the module.
#pragma once
#include <cstdint>

#include "HostSdk.h"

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
// operation each, the import or export of one file.
class SatFileOperation {
 public:
  virtual ~SatFileOperation() {}
  // Imports or exports the file; the library's result code.
  virtual int32_t Run(const char* fileName) = 0;
};
// A new object of the SAT importer's or exporter's class (delete it when done), or null.
FENN_TOOLS_API SatFileOperation* CreateSatImporter();
FENN_TOOLS_API SatFileOperation* CreateSatExporter();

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
