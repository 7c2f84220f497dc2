// Assemblies: a QkAssembly is a named collection of components (B-reps, assembly instances,
// other scene-graph objects), its children; a QkAssemblyInstance places an assembly with a
// placement, a scale and a mirror flag.
//
// Ownership: an assembly owns its components (deleting it deletes them). Its instances array
// lists the instances that place it: an instance made by the kernel's constructor adds itself,
// removes itself when deleted, and deletes the assembly when it was the last. The kernel's
// constructors copy the name into the context's pool and own that copy; copies and SetName
// only point at a name, and a destructor frees only an owned name.
#pragma once
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSAGObject.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkAssemblyInstance;
class QkBrep;

class QkAssembly : public QkSAGObject {
 public:
  // No name, no instances, no user pointer.
  QkAssembly() : m_name(nullptr), m_userPointer(nullptr), m_ownedName(nullptr), m_deleting(0) {
    m_instances.SetContext(GetContext());
  }
  // An assembly named by a copy of `name` (a null name gives none); when the copy cannot be
  // made, 1002 is reported and the assembly has no name.
  explicit QkAssembly(const char* name);
  // Shares the source's name (not owned) and lists the same instances; the children are the
  // source's (only the source owns them).
  QkAssembly(const QkAssembly& other)
      : QkSAGObject(other), m_name(other.m_name), m_userPointer(other.m_userPointer),
        m_ownedName(nullptr), m_deleting(0) {
    m_instances.SetContext(GetContext());
    m_instances.Append(other.m_instances);
  }
  QkAssembly& operator=(const QkAssembly& other) {
    QkSAGObject::operator=(other);
    m_name = other.m_name;
    m_instances.ReSet();
    m_instances.Append(other.m_instances);
    m_userPointer = other.m_userPointer;
    return *this;
  }
  // Deletes the components, frees an owned name.
  ~QkAssembly() override;

  int32_t GetType() const override { return 16055; }
  int IsKindOf(int32_t id) const override {
    return id == 16055 || id == 16050 || id == 12060 || id == 11001;
  }
  int32_t BuildGraphicsStructure(const QkDisplayParameters& parameters, uint32_t& count) override;  // stub: none

  char* GetName() const { return m_name; }
  void SetName(char* name) { m_name = name; }
  void* GetUserPointer() const { return m_userPointer; }
  void SetUserPointer(void* pointer) { m_userPointer = pointer; }

  // Adds the instance once.
  void AddInstance(QkAssemblyInstance* instance) { m_instances.AddUnique(instance); }
  // Removes the first entry of the instance; an instance that is not listed is reported
  // (1001) and nothing changes.
  void RemoveInstance(QkAssemblyInstance* instance) {
    for (uint32_t i = 0; i < m_instances.GetSize(); ++i) {
      if (m_instances[i] == instance) {
        m_instances.RemoveAt(i, 1);
        return;
      }
    }
    QK_REPORT(1001, 63);
  }
  const QkTA<QkAssemblyInstance*>& GetInstances() const { return m_instances; }

  // The components (children) in order (the array is emptied first).
  int32_t GetComponents(QkTA<QkSAGObject*>& components) const { return GetAllAs(components); }
  // The B-reps of the assembly's tree, each once, in tree order: its components, and the
  // components of the assemblies its instances place. An assembly met again inside itself is
  // not entered twice (1001 reported).
  int32_t GetBreps(QkTA<QkBrep*>& breps) const;

 private:
  friend class QkAssemblyInstance;
  int32_t CollectBreps(QkTA<QkBrep*>& breps, QkTA<const QkAssembly*>& path) const;

  char* m_name;
  QkTA<QkAssemblyInstance*> m_instances;
  void* m_userPointer;
  char* m_ownedName;  // the pool copy made by the kernel's constructor
  int m_deleting;     // set while the destructor deletes the components
};

class QkAssemblyInstance : public QkSAGObject {
 public:
  // No name, identity placement, no assembly; scale (1, 1, 1), not mirrored.
  QkAssemblyInstance()
      : m_name(nullptr), m_scale(1.0, 1.0, 1.0), m_mirrored(0), m_assembly(nullptr),
        m_ownedName(nullptr), m_registered(0) {}
  // Places `assembly` (which lists the instance from now on); the name is copied as for an
  // assembly.
  QkAssemblyInstance(const char* name, QkAssembly* assembly, const QkAxis2Placement& placement,
                     const QkVector3d& scale, int mirrored);
  // The same values; the copy is not listed by the assembly and owns no name.
  QkAssemblyInstance(const QkAssemblyInstance& other)
      : QkSAGObject(other), m_name(other.m_name), m_placement(other.m_placement),
        m_scale(other.m_scale), m_mirrored(other.m_mirrored), m_assembly(other.m_assembly),
        m_ownedName(nullptr), m_registered(0) {}
  QkAssemblyInstance& operator=(const QkAssemblyInstance& other) {
    QkSAGObject::operator=(other);
    m_name = other.m_name;
    m_placement = other.m_placement;
    m_scale = other.m_scale;
    m_mirrored = other.m_mirrored;
    m_assembly = other.m_assembly;
    return *this;
  }
  // Leaves its assembly's list (deleting the assembly when it was the last instance there)
  // and frees an owned name.
  ~QkAssemblyInstance() override;

  int32_t GetType() const override { return 16056; }
  int IsKindOf(int32_t id) const override {
    return id == 16056 || id == 16050 || id == 12060 || id == 11001;
  }
  int32_t BuildGraphicsStructure(const QkDisplayParameters& parameters, uint32_t& count) override;  // stub: none

  char* GetName() const { return m_name; }
  void SetName(char* name) { m_name = name; }
  const QkAxis2Placement& GetPlacement() const { return m_placement; }
  void SetPlacement(const QkAxis2Placement& placement) { m_placement = placement; }
  const QkVector3d& GetScale() const { return m_scale; }
  void SetScale(const QkVector3d& scale) { m_scale = scale; }
  int GetMirrored() const { return m_mirrored; }
  void SetMirrored(int mirrored) { m_mirrored = mirrored; }
  // The placed assembly when the stored object is one, else null (the object is asked as a
  // kernel object: it may be of another class).
  QkAssembly* GetAssembly() { return StoredIsAssembly() ? m_assembly : nullptr; }
  const QkAssembly* GetAssembly() const { return StoredIsAssembly() ? m_assembly : nullptr; }
  void SetAssembly(QkAssembly* assembly) { m_assembly = assembly; }
  // The assembly this instance is a component of (its owner).
  QkAssembly* GetParentAssembly() const { return static_cast<QkAssembly*>(GetOwner()); }

 private:
  friend class QkAssembly;
  bool StoredIsAssembly() const {
    return m_assembly && reinterpret_cast<const QkObject*>(m_assembly)->IsKindOf(16055);
  }

  char* m_name;
  QkAxis2Placement m_placement;
  QkVector3d m_scale;
  int m_mirrored;
  QkAssembly* m_assembly;
  char* m_ownedName;
  int m_registered;  // listed by the assembly it was made for
};

// A description of assemblies: a configuration number, the number of top-level instances and
// lists of instances, assemblies and B-reps (not owned).
class QkAssemblyData : public QkObject {
 public:
  QkAssemblyData() : m_configurationNumber(0), m_numTopLevelInstances(0) { TakeOwnContext(); }
  QkAssemblyData(const QkAssemblyData& other)
      : QkObject(other), m_configurationNumber(other.m_configurationNumber),
        m_numTopLevelInstances(other.m_numTopLevelInstances) {
    TakeOwnContext();
    m_instances.Append(other.m_instances);
    m_assemblies.Append(other.m_assemblies);
    m_breps.Append(other.m_breps);
  }
  QkAssemblyData& operator=(const QkAssemblyData& other) {
    QkObject::operator=(other);
    m_configurationNumber = other.m_configurationNumber;
    m_numTopLevelInstances = other.m_numTopLevelInstances;
    m_instances.ReSet();
    m_instances.Append(other.m_instances);
    m_assemblies.ReSet();
    m_assemblies.Append(other.m_assemblies);
    m_breps.ReSet();
    m_breps.Append(other.m_breps);
    return *this;
  }
  ~QkAssemblyData() override {}

  void SetConfigurationNumber(uint32_t n) { m_configurationNumber = n; }
  void SetNumTopLevelInstances(uint32_t n) { m_numTopLevelInstances = n; }
  uint32_t GetConfigurationNumber() const { return m_configurationNumber; }
  uint32_t GetNumTopLevelInstances() const { return m_numTopLevelInstances; }
  QkTA<QkAssemblyInstance*>& GetInstances() { return m_instances; }
  QkTA<QkAssembly*>& GetAssemblies() { return m_assemblies; }
  QkTA<QkBrep*>& GetBreps() { return m_breps; }

 private:
  // The arrays take the object's own context (none for a local), so that an object made in a
  // context keeps its storage in the context's pool.
  void TakeOwnContext() {
    m_instances.SetContext(GetContext());
    m_assemblies.SetContext(GetContext());
    m_breps.SetContext(GetContext());
  }
  uint32_t m_configurationNumber;
  uint32_t m_numTopLevelInstances;
  // Destroyed breps first, then assemblies, then instances.
  QkTA<QkAssemblyInstance*> m_instances;
  QkTA<QkAssembly*> m_assemblies;
  QkTA<QkBrep*> m_breps;
};
