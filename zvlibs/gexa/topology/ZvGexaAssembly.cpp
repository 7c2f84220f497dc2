// Assemblies, assembly instances and the flattening of instance trees.
#include "ZvGexaAssembly.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// Declared ahead because instance flattening and object flattening call each other for nested
// instances.
ZvResultCode FlattenAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                     ZvGexaAssemblyEntityReceptacle& receptacle,
                                     const rmatrix* parentPlacement,
                                     const ZvGexaAttribute* parentAttributes);

// The instance's own chain, or, when its assembly has a name and the chain none, a new chain
// (owned by `made`) of a copy of the instance's chain followed by the assembly's name.
ZvResultCode MakeLevelAttributes(const ZvGexaAssemblyInstance* instance,
                                 ZvStdAutoPtr<ZvGexaAttribute>& made,
                                 const ZvGexaAttribute*& level) {
  const ZvGexaAttribute* own = instance->GetFirstAttribute();
  level = own;
  // No new chain is made when the assembly has no name, or when the instance's own chain already
  // carries a name property, which then wins.
  if (instance->GetName().length() == 0 || FindNameProperty(own)) return ZV_OK;
  ZvStdAutoPtr<ZvGexaAttribute> name(new ZvGexaNameProperty);
  ZV_CHECK(name.IsOkay());
  ZV_CHECK(static_cast<ZvGexaNameProperty*>(name.get())->SetName(instance->GetName()));
  if (own) {
    ZvGexaAttribute* copy = nullptr;
    ZvResultCode rc = own->MakeCopyChain(copy);
    // made takes the copy before rc is checked, so a partly made chain is freed on failure.
    made.reset(copy);
    ZV_CHECK(rc);
    made->AddAttribute(name.release());
  } else {
    made.reset(name.release());
  }
  // level points into made, so the caller must keep made alive for as long as level is used.
  level = made.get();
  return ZV_OK;
}

// One object of an assembly: an instance is walked, anything else handed over as a moved copy
// with the merged attributes.
ZvResultCode FlattenAssemblyObject(const ZvGexaObject* object,
                                   ZvGexaAssemblyEntityReceptacle& receptacle,
                                   const rmatrix* placement, const ZvGexaAttribute* attributes) {
  // A nested instance receives this level's placement and attributes unchanged and combines them
  // with its own.
  if (object->GetMajorType() == kZvGexaMajorAssemblyInstance) {
    ZV_CHECK(FlattenAssemblyInstance(static_cast<const ZvGexaAssemblyInstance*>(object),
                                     receptacle, placement, attributes));
    return ZV_OK;
  }
  ZvGexaObject* made = nullptr;
  ZvResultCode rc = object->MakeCopy(made);
  ZvStdAutoPtr<ZvGexaObject> copy(made);
  ZV_CHECK(rc);
  // An unset placement means no move, so the copy is left as it was made.
  if (!M_isrman(placement)) ZV_CHECK(copy->Transform(placement));
  ZvGexaAttribute* merged = nullptr;
  // The chain gathered down the tree comes first and the object's own chain second.
  rc = MergeAttributeLists(attributes, object->GetFirstAttribute(), true, merged);
  copy->ResetAttributes(merged);
  ZV_CHECK(rc);
  ZV_CHECK(receptacle.ReceiveEntity(copy.get()));
  // On failure the return above leaves copy to delete the object. On success the object is
  // released only when the receptacle keeps it; otherwise it is deleted when copy goes out of
  // scope.
  if (receptacle.KeepsEntities()) copy.release();
  return ZV_OK;
}

ZvResultCode FlattenAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                     ZvGexaAssemblyEntityReceptacle& receptacle,
                                     const rmatrix* parentPlacement,
                                     const ZvGexaAttribute* parentAttributes) {
  // path stays the innermost level for the whole call, so nested calls see this assembly as an
  // outer level.
  ZvGexaAssemblyPath path(instance->GetAssembly());
  if (path.IsCycle()) ZV_FAIL_WITH(ZV_FAIL);

  // The instance's placement acts first, the parent's after it.
  ZvGexaStack work;
  rmatrix product;
  M_inirma(&product);
  const rmatrix* own = instance->GetTransform();
  const rmatrix* placement = parentPlacement;
  // When both are set the result is parent · own; when only own is set it is own; otherwise it is
  // the parent's, set or not. Example: own moves by (1, 0, 0) and the parent turns x into y, so
  // the origin goes to (1, 0, 0), then to (0, 1, 0).
  if (!M_isrman(own) && !M_isrman(parentPlacement)) {
    ZV_CHECK(ZvNurbsResult(M_rmamul(parentPlacement, own, &product, work())));
    placement = &product;
  } else if (!M_isrman(own)) {
    placement = own;
  }

  // levelCopy and merged live until the loop below ends, since level and the merged chain may
  // point into them.
  ZvStdAutoPtr<ZvGexaAttribute> levelCopy;
  const ZvGexaAttribute* level = nullptr;
  ZV_CHECK(MakeLevelAttributes(instance, levelCopy, level));
  ZvGexaAttribute* mergedChain = nullptr;
  ZvResultCode rc = MergeAttributeLists(parentAttributes, level, true, mergedChain);
  ZvStdAutoPtr<ZvGexaAttribute> merged(mergedChain);
  ZV_CHECK(rc);

  // A failing object returns before EndAssembly, so a StartAssembly may be left without its
  // EndAssembly.
  ZV_CHECK(receptacle.StartAssembly(instance));
  for (ZvGexaObject* const* object = instance->Begin(); object != instance->End(); ++object)
    ZV_CHECK(FlattenAssemblyObject(*object, receptacle, placement, merged.get()));
  ZV_CHECK(receptacle.EndAssembly(instance));
  return ZV_OK;
}

}  // namespace

// ---- ZvGexaAssemblyPath ----------------------------------------------------------------------

namespace {
// The innermost level of the walk on this thread. Each level links to the one around it, so
// separate threads never see each other's paths.
thread_local ZvGexaAssemblyPath* s_innermost = nullptr;
}  // namespace

ZvGexaAssemblyPath::ZvGexaAssemblyPath(const ZvGexaAssembly* assembly)
    : m_assembly(assembly), m_outer(s_innermost) {
  // Levels are locals, so they go in reverse order of construction, and the destructor restores
  // the outer level.
  s_innermost = this;
}

ZvGexaAssemblyPath::~ZvGexaAssemblyPath() { s_innermost = m_outer; }

// Only outer levels are compared. Example: A holding an instance of B, which holds an instance of
// A, gives levels A, B, A; the innermost A finds A outside it.
bool ZvGexaAssemblyPath::IsCycle() const {
  for (const ZvGexaAssemblyPath* level = m_outer; level; level = level->m_outer)
    if (level->m_assembly == m_assembly) return true;
  return false;
}

// ---- ZvGexaAssembly --------------------------------------------------------------------------

ZvGexaAssembly::~ZvGexaAssembly() { CleanMemory(); }

void ZvGexaAssembly::RemoveInstance(bool& last) {
  last = false;
  if (m_instanceCount == 0) {
    ZV_REPORT(ZV_FAIL);
    return;
  }
  // last is true only for the call that takes the count from 1 to 0.
  last = --m_instanceCount == 0;
}

ZvResultCode ZvGexaAssembly::SetName(const ZvStdString& name) {
  // Both the argument and the stored result are checked, since the assignment can fail to get
  // memory.
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_name = name;
  if (m_name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaAssembly::AddObject(ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvAppendKeeping(m_objects, object));
  return ZV_OK;
}

ZvResultCode ZvGexaAssembly::AddCopyOfObject(const ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaObject* made = nullptr;
  ZvResultCode rc = object->MakeCopy(made);
  ZvStdAutoPtr<ZvGexaObject> copy(made);
  ZV_CHECK(rc);
  ZV_CHECK(AddObject(copy.get()));
  // When AddObject fails, copy still holds the object and deletes it; the object is released only
  // once the list owns it.
  copy.release();
  return ZV_OK;
}

void ZvGexaAssembly::CleanMemory() {
  // An object may be the last instance of this very assembly: the extra count keeps the
  // assembly alive while its objects go.
  AddInstance();
  for (uint32_t k = 0; k < m_objects.size(); ++k) {
    ZvGexaObject* object = m_objects[k];
    // The slot is cleared before the delete, so the list never holds the pointer while the object
    // is being destroyed.
    m_objects[k] = nullptr;
    delete object;
  }
  m_objects.clear();
  // The extra count is removed directly, not through RemoveInstance, so CleanMemory never deletes
  // the assembly itself.
  --m_instanceCount;
  ZvNewDelete::CompactZVPool();
}

ZvResultCode ZvGexaAssembly::GetMinMaxBox(minmaxbox& box) const {
  // A nested instance's box calls back into its assembly's GetMinMaxBox, so the path catches an
  // assembly reached again below itself.
  ZvGexaAssemblyPath path(this);
  if (path.IsCycle()) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvContainerBox(
      m_objects.size(),
      [this](uint32_t k, minmaxbox& b) { return m_objects[k]->GetMinMaxBox(b); }, box));
  return ZV_OK;
}

// ---- ZvGexaAssemblyInstance ------------------------------------------------------------------

ZvGexaAssemblyInstance::ZvGexaAssemblyInstance(ZvGexaAssembly* assembly) : m_assembly(assembly) {
  // The assembly must not be null. It is counted here and uncounted in the destructor, so each
  // instance keeps its assembly alive.
  m_assembly->AddInstance();
  M_inirma(&m_placement);
}

ZvGexaAssemblyInstance::~ZvGexaAssemblyInstance() {
  bool last = false;
  m_assembly->RemoveInstance(last);
  // Deleting the assembly runs CleanMemory, which deletes its objects too.
  if (last) delete m_assembly;
}

ZvResultCode ZvGexaAssemblyInstance::MakeCopy(ZvGexaAssemblyInstance*& copy) const {
  ZvStdAutoPtr<ZvGexaAssemblyInstance> made(new ZvGexaAssemblyInstance(m_assembly));
  ZV_CHECK(made.IsOkay());
  // The new instance starts with an unset placement, so Transform makes it equal to this
  // placement; an unset placement needs no call.
  if (!M_isrman(&m_placement)) ZV_CHECK(made->Transform(&m_placement));
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaAssemblyInstance::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaAssemblyInstance::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(m_assembly->GetMinMaxBox(box));
  if (!M_isrman(&m_placement)) TransformBox(box, &m_placement);
  return ZV_OK;
}

ZvResultCode ZvGexaAssemblyInstance::Transform(const rmatrix* matrix) {
  // m_stack provides the storage for the combined placement.
  ZV_CHECK(TransformTransform(m_placement, matrix, m_stack()));
  return ZV_OK;
}

ZvResultCode ZvGexaAssemblyInstance::Scale(double factor) {
  ZvGexaStack work;
  rmatrix scaling;
  M_inirma(&scaling);
  ZV_CHECK(ZvNurbsResult(M_getrma(&scaling, 3, 3, 0, 4, work())));
  if (factor == 0) ZV_FAIL_WITH(ZV_FAIL);
  IdentityMatrix(scaling);
  // The weight divides the point: 1 / factor scales by factor.
  scaling.rows[3][3] = 1.0 / factor;
  ZV_CHECK(Transform(&scaling));
  return ZV_OK;
}

// ---- Receptacle and flattening ---------------------------------------------------------------

ZvResultCode ZvGexaAssemblyEntityReceptacle::StartAssembly(const ZvGexaAssemblyInstance*) {
  return ZV_OK;
}

ZvResultCode ZvGexaAssemblyEntityReceptacle::EndAssembly(const ZvGexaAssemblyInstance*) {
  return ZV_OK;
}

ZvResultCode DisassembleAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                         ZvGexaAssemblyEntityReceptacle& receptacle) {
  rmatrix unset;
  // The root starts with an unset placement and no attributes, so the top instance's own placement
  // and chain begin the combining.
  M_inirma(&unset);
  ZV_CHECK(FlattenAssemblyInstance(instance, receptacle, &unset, nullptr));
  return ZV_OK;
}
