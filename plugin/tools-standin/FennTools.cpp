// The Fenn_Tools stand-in: descriptors, strings, memory release and the library's part of the
// shared object classes.
#include "FennTools.h"

#include <new>

#include "Morvath.h"
#include "VarnexObject.h"
#include "qk/qkos.h"

namespace {

int32_t g_cleanCalls = 0;
int32_t g_liveAllocations = 0;
void* g_notifiedObject = nullptr;
uint32_t g_notifiedMessage = 0;
void* g_notifiedPartner = nullptr;
int32_t g_notifications = 0;

// The library's own allocations, counted.
template <class T, class... Args>
T* Make(Args... args) {
  T* made = new (std::nothrow) T(args...);
  if (made) ++g_liveAllocations;
  return made;
}
template <class T>
void Drop(T*& object) {
  if (!object) return;
  delete object;
  object = nullptr;
  --g_liveAllocations;
}

// The class table's descriptors, in the module's order (the snap has a first-generation one).
struct Descriptors {
  ClassDesc2* satImport = nullptr;
  ClassDesc2* morvath = nullptr;
  ClassDesc2* editableBrep = nullptr;
  ClassDesc* snap = nullptr;
  ClassDesc2* toMorvath = nullptr;
  ClassDesc2* satExport = nullptr;
  ClassDesc2* cutter = nullptr;
} g_descriptors;

template <class D, class... Texts>
D* Descriptor(D*& slot, Texts... texts) {
  if (!slot) slot = Make<D>(texts...);
  return slot;
}

// Where the library hands a file to the translation library. The entry points
// CImportData::ImportFile and CExportData::ExportFile are not built yet: until they are, each
// operation answers 1001 and says so in the failure trace, and nothing is read or written.
class SatImporter : public SatFileOperation {
 public:
  int32_t Run(const char*) override {
    // ENTRY POINT: CImportData::ImportFile goes here.
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "the import entry point is not built yet");
    return 1001;
  }
};
class SatExporter : public SatFileOperation {
 public:
  int32_t Run(const char*) override {
    // ENTRY POINT: CExportData::ExportFile goes here.
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "the export entry point is not built yet");
    return 1001;
  }
};

}  // namespace

const char* GetString3(int id) {
  switch (id) {
    case 1: return "Varnex solids and SAT files (Fenn_Tools stand-in)";
    case 2: return "Morvath";
    default: return nullptr;
  }
}

ClassDesc2* GetSATImportDesc() {
  return Descriptor(g_descriptors.satImport, "SAT Import", "Import", "SatImport");
}
ClassDesc2* GetMorvathDesc() {
  return Descriptor(g_descriptors.morvath, "Morvath", "Varnex Solids", "Morvath");
}
ClassDesc2* GetEditableBrepDesc() {
  return Descriptor(g_descriptors.editableBrep, "Editable B-rep", "Varnex Solids",
                    "EditableBrep");
}
ClassDesc* GetMVSnapDesc() {
  return Descriptor(g_descriptors.snap, "Morvath Snap", "Snaps");
}
ClassDesc2* GetToMorvathDesc() {
  return Descriptor(g_descriptors.toMorvath, "Convert to Morvath", "Modifiers", "ToMorvath");
}
ClassDesc2* GetSATExportDesc() {
  return Descriptor(g_descriptors.satExport, "SAT Export", "Export", "SatExport");
}
ClassDesc2* GetMVCutterDesc() {
  return Descriptor(g_descriptors.cutter, "Morvath Cutter", "Varnex Solids", "MVCutter");
}

void CalimorCleanMemory() {
  ++g_cleanCalls;
  Drop(g_descriptors.satImport);
  Drop(g_descriptors.morvath);
  Drop(g_descriptors.editableBrep);
  Drop(g_descriptors.snap);
  Drop(g_descriptors.toMorvath);
  Drop(g_descriptors.satExport);
  Drop(g_descriptors.cutter);
}

SatFileOperation* CreateSatImporter() { return new (std::nothrow) SatImporter; }
SatFileOperation* CreateSatExporter() { return new (std::nothrow) SatExporter; }

// ---- VarnexObject and Morvath: the library's members ----

VarnexObject::VarnexObject() : m_subObjectLevel(0), m_validity{0, 0}, m_flags(0) {}
VarnexObject::~VarnexObject() {}

int32_t VarnexObject::HandleNotify(uint32_t message, void* partner) {
  g_notifiedObject = this;
  g_notifiedMessage = message;
  g_notifiedPartner = partner;
  ++g_notifications;
  return 1000;
}

void VarnexObject::SetSubObjectLevel(int32_t level) { m_subObjectLevel = level; }
int32_t VarnexObject::GetValidityStart() const { return m_validity[0]; }
int32_t VarnexObject::GetValidityEnd() const { return m_validity[1]; }

Morvath::Morvath() {}
Morvath::~Morvath() {}

// ---- the record ----

extern "C" int32_t FennToolsStandinCleanMemoryCalls() { return g_cleanCalls; }
extern "C" int32_t FennToolsStandinLiveAllocations() { return g_liveAllocations; }
extern "C" void* FennToolsStandinLastNotifiedObject() { return g_notifiedObject; }
extern "C" uint32_t FennToolsStandinLastNotifiedMessage() { return g_notifiedMessage; }
extern "C" void* FennToolsStandinLastNotifiedPartner() { return g_notifiedPartner; }
extern "C" int32_t FennToolsStandinNotifications() { return g_notifications; }
