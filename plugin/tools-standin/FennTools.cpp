// The Fenn_Tools stand-in: descriptors, strings, memory release and the library's part of the
// shared object classes.
#include "FennTools.h"

#include <new>

#include "CDecimalTrackerInterface.h"
#include "CExportData.h"
#include "CImportData.h"
#include "Morvath.h"
#include "VarnexObject.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

int32_t g_cleanCalls = 0;
// Rises in Make and in the SAT objects' constructors, and falls in Drop and in their destructors,
// so it counts the descriptors plus every live importer or exporter.
int32_t g_liveAllocations = 0;
// Each HandleNotify overwrites these three, so only the last notification is kept.
void* g_notifiedObject = nullptr;
uint32_t g_notifiedMessage = 0;
void* g_notifiedPartner = nullptr;
int32_t g_notifications = 0;

// The library's own allocations, counted.
template <class T, class... Args>
T* Make(Args... args) {
  // With std::nothrow a failed allocation gives null and leaves the counter alone, so the count
  // covers only objects that exist.
  T* made = new (std::nothrow) T(args...);
  if (made) ++g_liveAllocations;
  return made;
}
template <class T>
void Drop(T*& object) {
  // A null slot is left alone, so dropping twice counts down once; nulling the caller's pointer
  // lets Descriptor make the object again later.
  if (!object) return;
  delete object;
  object = nullptr;
  --g_liveAllocations;
}

// The SAT importer's object: one import through the translation library, as the host asks for
// it, into the object's own kernel context.
class SatImporter : public SatImportObject {
 public:
  // Counted here rather than through Make, because the descriptors' Create makes these with a
  // plain nothrow new.
  SatImporter() { ++g_liveAllocations; }
  ~SatImporter() override {
    // Release runs in the destructor body, before any member is destroyed, so m_context's memory
    // pool still exists when the layer names go back to it.
    Release();
    --g_liveAllocations;
  }

  int32_t Run(const char* fileName) override {
    // Frees the previous import's outputs first, so running twice on one object keeps only the
    // second file's results.
    Release();
    CImportData request;
    request.targetUnits = targetUnits;
    request.userScale = userScale;
    request.groupFaces = groupFaces;
    request.sewOpenBreps = sewOpenBreps;
    request.toleranceScale = toleranceScale;
    request.skipInstances = skipInstances;
    request.colourSort = colourSort;
    request.removeDuplicateFaces = removeDuplicateFaces;
    // Publishes progress over the range 0.0 to 1.0 into the public progress field.
    CDecimalTrackerInterface tracker(0.0, 1.0, progress);
    QkTA<QkPolyBrep*> polyBreps;
    const int32_t rc = request.ImportFile(m_context, fileName, tracker, &m_points, &m_curves,
                                          &m_surfaces, m_breps, polyBreps, m_brepCount,
                                          m_instances, m_scale, &m_layerNames, 0);
    m_fileUnits = request.fileUnits;
    return rc;
  }

  const QkContext& Context() const override { return m_context; }
  const QkTA<QkVector3d>& Points() const override { return m_points; }
  const QkTA<QkCurve*>& Curves() const override { return m_curves; }
  const QkTA<QkSurface*>& Surfaces() const override { return m_surfaces; }
  const QkTA<QkBrep*>& Breps() const override { return m_breps; }
  uint32_t BrepCount() const override { return m_brepCount; }
  const QkTA<QkAssemblyInstance*>& Instances() const override { return m_instances; }
  const QkTA<char*>& LayerNames() const override { return m_layerNames; }
  double Scale() const override { return m_scale; }
  int32_t FileUnits() const override { return m_fileUnits; }

 private:
  // Deletes what the last import brought in: the B-reps read from the file (those after them
  // belong to the instances), the instances, curves, surfaces and layer-name buffers.
  void Release() {
    // Only the first m_brepCount entries belong to the file; the rest belong to the instances
    // deleted below. The count is clamped to the array size, so with m_brepCount 7 and 5 entries,
    // 5 are deleted.
    const uint32_t owned = m_brepCount < m_breps.GetSize() ? m_brepCount : m_breps.GetSize();
    for (uint32_t i = 0; i < owned; ++i) delete m_breps[i];
    for (uint32_t i = 0; i < m_instances.GetSize(); ++i) delete m_instances[i];
    for (uint32_t i = 0; i < m_curves.GetSize(); ++i) delete m_curves[i];
    for (uint32_t i = 0; i < m_surfaces.GetSize(); ++i) delete m_surfaces[i];
    // Layer names come from the context's memory pool and go back to it; null entries are skipped.
    for (uint32_t i = 0; i < m_layerNames.GetSize(); ++i)
      if (m_layerNames[i]) qkos_Free(m_layerNames[i], m_context.GetMemPool());
    // Emptied after the deletes so the accessors never hand out freed pointers; points are held by
    // value and only need emptying.
    m_points.ReSet();
    m_curves.ReSet();
    m_surfaces.ReSet();
    m_breps.ReSet();
    m_instances.ReSet();
    m_layerNames.ReSet();
    m_brepCount = 0;
    m_scale = 0.0;
    // 10, the request's no-conversion value, is also what FileUnits answers before any import.
    m_fileUnits = 10;
  }

  QkContext m_context;
  QkTA<QkVector3d> m_points;
  QkTA<QkCurve*> m_curves;
  QkTA<QkSurface*> m_surfaces;
  QkTA<QkBrep*> m_breps;
  uint32_t m_brepCount = 0;
  QkTA<QkAssemblyInstance*> m_instances;
  QkTA<char*> m_layerNames;
  double m_scale = 0.0;
  int32_t m_fileUnits = 10;
};

// The SAT exporter's object: one export through the translation library.
class SatExporter : public SatExportObject {
 public:
  SatExporter() { ++g_liveAllocations; }
  ~SatExporter() override { --g_liveAllocations; }

  // The four nulls leave out everything but the B-reps; the request takes fileType, hostUnits and
  // scale from the public fields the host set.
  int32_t Run(const char* fileName) override {
    CExportData request;
    request.fileType = fileType;
    request.hostUnits = hostUnits;
    request.scale = scale;
    return request.ExportFile(fileName, nullptr, nullptr, nullptr, nullptr, breps);
  }
};

// The descriptors of the two classes whose objects the host makes through them.
class SatImportDesc : public ClassDesc2 {
 public:
  using ClassDesc2::ClassDesc2;
  void* Create(int) override {
    // Create ignores its argument and gives null if allocation fails; the void* carries a
    // SatFileOperation* base pointer, which the host must cast back to before use or delete.
    return static_cast<SatFileOperation*>(new (std::nothrow) SatImporter);
  }
};
class SatExportDesc : public ClassDesc2 {
 public:
  using ClassDesc2::ClassDesc2;
  void* Create(int) override {
    return static_cast<SatFileOperation*>(new (std::nothrow) SatExporter);
  }
};

// The class table's descriptors, in the module's order (the snap has a first-generation one).
struct Descriptors {
  SatImportDesc* satImport = nullptr;
  ClassDesc2* morvath = nullptr;
  ClassDesc2* editableBrep = nullptr;
  ClassDesc* snap = nullptr;
  ClassDesc2* toMorvath = nullptr;
  SatExportDesc* satExport = nullptr;
  ClassDesc2* cutter = nullptr;
} g_descriptors;

template <class D, class... Texts>
D* Descriptor(D*& slot, Texts... texts) {
  // Repeated calls return the same object; if Make fails the slot stays null, null is returned and
  // the next call tries again.
  if (!slot) slot = Make<D>(texts...);
  return slot;
}

}  // namespace

// Only ids 1 and 2 have text; the literals have static storage, so the pointer stays valid for the
// program's life.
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

// Counts the call even when every slot is already null; each existing descriptor lowers the live
// count by one, while objects made by Create stay counted until deleted.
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


// ---- VarnexObject and Morvath: the library's members ----

VarnexObject::VarnexObject() : m_subObjectLevel(0), m_validity{0, 0}, m_flags(0) {}
VarnexObject::~VarnexObject() {}

// Records the object, message and partner, then answers 1000 whatever the message.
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
