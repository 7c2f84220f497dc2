// The driver's assemblies and collections: Gexa assembly instances become kernel instances over
// kernel assemblies built once per definition; the members of IGES and VDAFS collections are
// converted as copies carrying identifiers made from their keys.
#include "qk/QkAssembly.h"
#include "qk/QkTopology.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvStdAutoPtr.h"

namespace {

// Deletes the kernel objects of a list that was not handed on and empties it.
void DeleteObjects(ZvStdVector<QkTopology*>& objects, uint32_t from = 0) {
  for (uint32_t i = from; i < objects.size(); ++i) delete objects[i];
  objects.clear();
}

// The identifier's name, or the empty string for an object without an id property.
ZvResultCode IdentifierName(const ZvGexaObject* object, ZvStdString& name) {
  const ZvGexaIdProperty* property =
      object != nullptr ? FindIdProperty(object->GetFirstAttribute()) : nullptr;
  if (property == nullptr || property->GetId() == nullptr) return ZV_OK;
  name = property->GetId()->GetName();
  if (name.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaToRuvo::CreateAssemblyInstance(const ZvAbstractIdentifier& id,
                                                  const ZvGexaAssemblyInstance* instance) {
  BlendMapScope blends;
  ZvStdVector<QkTopology*> made;
  ZvResultCode rc = ConvertAssemblyInstance(instance, made);
  if (rc != ZV_OK) {
    DeleteObjects(made);
    // The receptacle and the log learn of the instance that is left out; the import goes on.
    ZvStdString name = id.GetName();
    if (name.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvStdString text("Could not convert assembly instance ");
    text += name;
    ZV_RGO_CHECK(Logger.SendWithReason(ZvSeverityError, text, rc));
    ZV_RGO_CHECK(Receptacle.PassException(id, ZvEntityBrep, rc));
    return ZV_OK;
  }
  for (uint32_t i = 0; i < made.size(); ++i) {
    rc = ZV_RGO_ASSERT2(made[i] != nullptr && made[i]->GetType() == 16056);
    // The receptacle owns what it was handed, failures included.
    if (rc == ZV_OK)
      rc = Receptacle.PassAssemblyInstance(id, static_cast<QkAssemblyInstance*>(made[i]));
    else
      delete made[i];
    if (rc != ZV_OK) {
      DeleteObjects(made, i + 1);
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  made.clear();
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                                   ZvStdVector<QkTopology*>& out) {
  if (instance == nullptr || instance->GetAssembly() == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkAssembly* assembly = nullptr;
  ZV_RGO_CHECK(ConvertAssembly(instance->GetAssembly(), assembly));
  QkAxis2Placement placement;
  bool mirrored = false;
  QkVector3d scale(1.0, 1.0, 1.0);
  ZV_RGO_CHECK(ConvertTransformation(*instance->GetTransform(), placement, mirrored, scale));
  ZvStdString name;
  if (const ZvGexaNameProperty* property = FindNameProperty(instance->GetFirstAttribute())) {
    name = property->GetName();
    if (name.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  const uint32_t placed = assembly->GetInstances().GetSize();
  QkAssemblyInstance* made =
      new (Context) QkAssemblyInstance(name.c_str(), assembly, placement, scale, mirrored ? 1 : 0);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // An instance that the assembly could not list would not keep it alive.
  ZvResultCode rc = assembly->GetInstances().GetSize() == placed + 1 ? ZV_OK : ZV_OUT_OF_MEMORY;
  if (rc == ZV_OK) rc = ConvertAttributes(instance, made);
  if (rc == ZV_OK) {
    out.push_back(made);
    if (out.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertAssembly(ZvGexaAssembly* assembly, QkAssembly*& kernelAssembly) {
  if (assembly == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  if (AssemblyMap.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const auto* cached = AssemblyMap.find(assembly);
  if (cached != AssemblyMap.end()) {
    kernelAssembly = cached->second;
    return ZV_OK;
  }
  // A definition that holds an instance of itself, at any depth, would be converted forever.
  ZvGexaAssemblyPath path(assembly);
  if (path.IsCycle()) {
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                      "an assembly holds an instance of itself");
    return ZV_FAIL;
  }
  if (assembly->GetName().IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkAssembly* made = new (Context) QkAssembly(assembly->GetName().c_str());
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Until the anchor places it, the half-built assembly is deleted on every failure (with the
  // components already inserted).
  ZvResultCode rc = ZV_OK;
  for (ZvGexaObject* const* it = assembly->Begin(); it != assembly->End() && rc == ZV_OK; ++it) {
    ZvStdVector<QkTopology*> converted;
    ZvResultCode code = ConvertObject(*it, converted);
    if (code == ZV_OK) {
      for (uint32_t i = 0; i < converted.size(); ++i) {
        if (rc == ZV_OK) rc = made->PostInsert(converted[i]);
        if (rc != ZV_OK) delete converted[i];
      }
      converted.clear();
      continue;
    }
    DeleteObjects(converted);
    // The component is left out; the log says which.
    ZvStdString text("Could not add object ");
    ZvStdString name;
    rc = IdentifierName(*it, name);
    if (rc == ZV_OK && FindIdProperty((*it)->GetFirstAttribute()) != nullptr) {
      text += name;
      text += " ";
    }
    text += "to assembly";
    if (rc == ZV_OK && text.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
    if (rc == ZV_OK) rc = Logger.SendWithReason(ZvSeverityError, text, code);
  }
  QkAssemblyInstance* anchor = nullptr;
  if (rc == ZV_OK) {
    anchor = new (Context) QkAssemblyInstance(nullptr, made, QkAxis2Placement(),
                                              QkVector3d(1.0, 1.0, 1.0), 0);
    if (anchor == nullptr || made->GetInstances().GetSize() != 1) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc == ZV_OK) {
    AssemblyAnchors.push_back(anchor);
    if (AssemblyAnchors.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    // The anchor, when listed, deletes the assembly with it.
    const bool listed = anchor != nullptr && made->GetInstances().GetSize() == 1;
    delete anchor;
    if (!listed) delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  AssemblyMap[assembly] = made;
  if (AssemblyMap.IsOkay() != ZV_OK) {
    // The anchor stays with the driver and deletes the assembly with it.
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // From now on the definition lives in the kernel assembly only.
  assembly->CleanMemory();
  kernelAssembly = made;
  return ZV_OK;
}

template <class Collection>
ZvResultCode ZvGexaToRuvo::ConvertKeyedCollection(const Collection* collection,
                                                  ZvStdVector<QkTopology*>& out) {
  if (collection == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Without an identifier of its own the collection has none to give its members: they keep
  // theirs.
  const bool giveIds = FindIdProperty(collection->GetFirstAttribute()) != nullptr;
  for (const auto* entry = collection->Begin(); entry != collection->End(); ++entry) {
    if (entry->second == nullptr) continue;
    ZvGexaObject* made = nullptr;
    ZvResultCode rc = entry->second->MakeCopy(made);
    ZvStdAutoPtr<ZvGexaObject> copy(made);
    if (rc == ZV_OK && made == nullptr) rc = ZV_OUT_OF_MEMORY;
    ZV_RGO_CHECK(rc);
    if (giveIds) ZV_RGO_CHECK(AddSameTypeId(entry->first, collection, copy.get()));
    ZvGexaAttribute* merged = nullptr;
    rc = MergeAttributeLists(collection->GetFirstAttribute(), copy->GetFirstAttribute(), true,
                             merged);
    copy->ResetAttributes(merged);
    ZV_RGO_CHECK(rc);
    ZV_RGO_CHECK(ConvertObject(copy.get(), out));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertCollection(const ZvGexaIgesCollection* collection,
                                             ZvStdVector<QkTopology*>& out) {
  ZV_RGO_CHECK(ConvertKeyedCollection(collection, out));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertCollection(const ZvGexaVdafsCollection* collection,
                                             ZvStdVector<QkTopology*>& out) {
  ZV_RGO_CHECK(ConvertKeyedCollection(collection, out));
  return ZV_OK;
}
