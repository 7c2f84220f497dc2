// Stand-in for the kernel's assemblies: named copies in the pool, components owned, instances
// listed by the assembly they place, and the B-reps of an assembly's tree.
#include "qk/QkAssembly.h"

#include <cstring>

#include "qk/QkBrep.h"

namespace {

// A copy of `name` in the pool of `context` (the default memory without one); null for a
// null name or (reported, 1002) without memory.
char* CopyName(const char* name, const QkContext* context) {
  if (!name) return nullptr;
  const size_t length = std::strlen(name);
  if (length >= 0xFFFFFFFFu) return nullptr;
  char* copy = static_cast<char*>(
      qkos_Calloc(static_cast<uint32_t>(length + 1), 1, context ? context->GetMemPool() : nullptr));
  if (!copy) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return nullptr;
  }
  std::memcpy(copy, name, length);
  return copy;
}

}  // namespace

QkAssembly::QkAssembly(const char* name)
    : m_name(nullptr), m_userPointer(nullptr), m_ownedName(nullptr), m_deleting(0) {
  m_instances.SetContext(GetContext());
  m_ownedName = CopyName(name, GetContext());
  m_name = m_ownedName;
}

QkAssembly::~QkAssembly() {
  m_deleting = 1;
  // Instances still placing the assembly (it was deleted directly) place nothing from now on.
  for (uint32_t i = 0; i < m_instances.GetSize(); ++i) {
    m_instances[i]->m_assembly = nullptr;
    m_instances[i]->m_registered = 0;
  }
  // A copy points at its source's components without owning them.
  while (QkTopology* component = GetList()) {
    if (component->GetOwner() != this) break;
    Remove(component);
    delete component;
  }
  qkos_Free(m_ownedName, nullptr);
}

int32_t QkAssembly::GetBreps(QkTA<QkBrep*>& breps) const {
  breps.ReSet();
  QkTA<const QkAssembly*> path;
  return CollectBreps(breps, path);
}

int32_t QkAssembly::CollectBreps(QkTA<QkBrep*>& breps, QkTA<const QkAssembly*>& path) const {
  uint32_t index;
  if (path.FindElement(this, index)) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "an assembly places itself");
    return 1001;
  }
  uint32_t depth = path.GetSize();
  path.Add(this);
  if (path.GetSize() != depth + 1) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  int32_t result = 1000;
  const QkTopology* child = GetList();
  for (uint32_t i = 0; i < GetSize() && child; ++i, child = child->GetNext()) {
    if (child->IsKindOf(16011)) {
      QkBrep* brep = static_cast<QkBrep*>(const_cast<QkTopology*>(child));
      if (!breps.FindElement(brep, index)) {
        uint32_t before = breps.GetSize();
        breps.Add(brep);
        if (breps.GetSize() != before + 1) {
          qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
          result = 1002;
          break;
        }
      }
    } else if (child->IsKindOf(16056)) {
      const QkAssembly* placed = static_cast<const QkAssemblyInstance*>(child)->GetAssembly();
      if (!placed) continue;
      int32_t rc = placed->CollectBreps(breps, path);
      if (rc == 1002) {
        result = rc;
        break;
      }
      if (rc != 1000) result = rc;
    }
  }
  path.SetSize(depth);
  return result;
}

QkAssemblyInstance::QkAssemblyInstance(const char* name, QkAssembly* assembly,
                                       const QkAxis2Placement& placement,
                                       const QkVector3d& scale, int mirrored)
    : m_name(nullptr), m_placement(placement), m_scale(scale), m_mirrored(mirrored),
      m_assembly(assembly), m_ownedName(nullptr), m_registered(0) {
  m_ownedName = CopyName(name, GetContext());
  m_name = m_ownedName;
  if (assembly) {
    uint32_t before = assembly->m_instances.GetSize();
    assembly->AddInstance(this);
    m_registered = assembly->m_instances.GetSize() == before + 1 ? 1 : 0;
    if (!m_registered) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
  }
}

QkAssemblyInstance::~QkAssemblyInstance() {
  QkAssembly* assembly = m_assembly;
  if (m_registered && assembly) {
    uint32_t index;
    if (assembly->m_instances.FindElement(this, index)) {
      assembly->m_instances.RemoveAt(index, 1);
      if (assembly->m_instances.GetSize() == 0 && !assembly->m_deleting) delete assembly;
    }
  }
  qkos_Free(m_ownedName, nullptr);
}
