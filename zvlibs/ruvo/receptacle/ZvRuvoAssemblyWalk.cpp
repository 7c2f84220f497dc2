// The walk of kernel assembly instances and the merging of inherited attributes.
#include "ZvRuvoAssemblyWalk.h"

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/ZvArrayElementsDeleter.h"
#include "qk/qkos.h"
#include "ZvPopBackGuard.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoGeneric.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvScopedObjectDelete.h"
#include "ZvStdString.h"

namespace {

// Reported through qkos_ErrorMessage only; a repeated identifier does not stop the merge.
constexpr ZvResultCode kRepeatedAttribute = 2339;

// Enclosing instances, outermost first; an instance is pushed when its walk starts.
typedef ZvStdVector<const QkAssemblyInstance*> InstanceStack;

// The attribute of the list with the identifier (the last one when it is there twice), or null.
QkAttribute* Find(const QkTA<QkAttribute*>& list, uint32_t id) {
  // Scanning from the end makes the later of two equal identifiers win; null entries are skipped.
  for (uint32_t i = list.GetSize(); i > 0; --i)
    if (list[i - 1] && list[i - 1]->GetAttributeID() == id) return list[i - 1];
  return nullptr;
}

// Adds the list's identifiers to the ascending set; an identifier twice in the list is reported.
ZvResultCode CollectIds(const QkTA<QkAttribute*>& list, ZvStdVector<uint32_t>& ids) {
  for (uint32_t i = 0; i < list.GetSize(); ++i) {
    if (!list[i]) continue;
    const uint32_t id = list[i]->GetAttributeID();
    // Each entry is compared with all earlier ones, so an identifier three times in a list is
    // reported twice.
    for (uint32_t k = 0; k < i; ++k) {
      if (list[k] && list[k]->GetAttributeID() == id) {
        qkos_ErrorMessage(kRepeatedAttribute, ZV_RUVO_GENERIC, __LINE__,
                          "an attribute identifier is repeated in one list");
        break;
      }
    }
    // Linear insertion keeps ids ascending and unique: ids {3, 7} and id 5 give at = 1 and {3, 5,
    // 7}; a second 7 is skipped.
    uint32_t at = 0;
    while (at < ids.size() && ids[at] < id) ++at;
    if (at < ids.size() && ids[at] == id) continue;
    ids.insert(ids.begin() + at, id);
    ZV_RUVO_CHECK(ids.IsOkay());
  }
  return ZV_OK;
}

// Null when the attribute has no context or the copy fails; callers read null as lack of memory.
QkAttribute* CopyOf(const QkAttribute& attribute) {
  const QkContext* context = attribute.GetContext();
  return context ? attribute.MakeCopy(*context) : nullptr;
}

// The merged attribute of one identifier present in both lists.
ZvResultCode MergeBoth(const QkAttribute& first, const QkAttribute& second, bool preferFirst,
                       QkAttribute*& merged) {
  // merged stays null on every failure; a partly built attribute is deleted before returning.
  merged = nullptr;
  const uint32_t id = first.GetAttributeID();
  // Only when both are identifier attributes: the copy of the second gets the first as owner when
  // its id is set, and is deleted if that fails.
  if (id == ZV_ATTRIBUTE_IDENTIFIER && first.IsKindOf(ZV_ID_ATTRIBUTE_TYPE) &&
      second.IsKindOf(ZV_ID_ATTRIBUTE_TYPE)) {
    QkAttribute* copy = CopyOf(second);
    if (!copy) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    auto* owned = static_cast<ZvRuvoIdAttribute*>(copy);
    if (owned->GetId()) {
      const ZvResultCode rc = owned->SetAsOwner(static_cast<const ZvRuvoIdAttribute*>(&first));
      if (rc != ZV_OK) {
        delete copy;
        ZV_RUVO_FAIL_WITH(rc);
      }
    }
    merged = copy;
    return ZV_OK;
  }
  // Only when both are string attributes: a new name in the first's context joins the values, so
  // "Frame" and "Bolt" give "Frame: Bolt".
  if (id == ZV_ATTRIBUTE_NAME && first.IsKindOf(ZV_STRING_ATTRIBUTE_TYPE) &&
      second.IsKindOf(ZV_STRING_ATTRIBUTE_TYPE)) {
    const QkContext* context = first.GetContext();
    if (!context) ZV_RUVO_FAIL_WITH(ZV_FAIL);
    ZvStdString text(static_cast<const ZvRuvoStringAttribute&>(first).GetValue());
    text += ": ";
    text += static_cast<const ZvRuvoStringAttribute&>(second).GetValue();
    ZV_RUVO_CHECK(text.IsOkay());
    auto* name = new (context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_NAME,
                                                     QK_ATTRIBUTE_COPY_AND_SPLIT);
    if (!name) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    const ZvResultCode rc = name->SetValue(text);
    if (rc != ZV_OK) {
      delete name;
      ZV_RUVO_FAIL_WITH(rc);
    }
    merged = name;
    return ZV_OK;
  }
  // Otherwise, also for a name or identifier whose attributes are not both of the matching type,
  // the preferred attribute is copied.
  merged = CopyOf(preferFirst ? first : second);
  if (!merged) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ApplyInstanceStack(const InstanceStack& stack, QkBrep& brep) {
  const QkAxis2Placement identity;
  // Innermost instance first, so each enclosing instance acts on the already placed copy; per
  // instance: placement, mirror about it when mirrored, then scale with an identity placement.
  for (uint32_t i = stack.size(); i > 0; --i) {
    const QkAssemblyInstance* instance = stack[i - 1];
    ZV_RUVO_CHECK(brep.Transform(instance->GetPlacement(), nullptr));
    if (instance->GetMirrored()) ZV_RUVO_CHECK(brep.Mirror(instance->GetPlacement()));
    const QkVector3d scale = instance->GetScale();
    ZV_RUVO_CHECK(brep.Transform(identity, &scale));
  }
  return ZV_OK;
}

ZvResultCode WalkAssemblyInstance(const QkAssemblyInstance* instance,
                                  ZvRuvoAssemblyEntityReceptacle& receptacle,
                                  InstanceStack& stack, const QkTA<QkAttribute*>& inherited);

ZvResultCode PassAssemblyComponent(const QkSAGObject* component,
                                   ZvRuvoAssemblyEntityReceptacle& receptacle,
                                   InstanceStack& stack, const QkTA<QkAttribute*>& inherited) {
  if (!component) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  // Type 16056 is walked as a nested instance and 16011 copied as a B-rep; anything else fails
  // with a message.
  if (component->GetType() == 16056) {
    ZV_RUVO_CHECK(WalkAssemblyInstance(static_cast<const QkAssemblyInstance*>(component),
                                       receptacle, stack, inherited));
    return ZV_OK;
  }
  if (component->GetType() != 16011) {
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__,
                      "an assembly component is neither an instance nor a B-rep");
    return ZV_FAIL;
  }
  const QkBrep* brep = static_cast<const QkBrep*>(component);
  const QkContext* context = brep->GetContext();
  if (!context) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkBrep* copy = nullptr;
  // The copy lives in the original's context; an OK answer without a copy becomes lack of memory,
  // and owned deletes the copy on any failure until released.
  ZvResultCode rc = brep->MakeCopy(*context, copy);
  if (rc == ZV_OK && !copy) rc = ZV_OUT_OF_MEMORY;
  ZvScopedObjectDelete owned(copy);
  ZV_RUVO_CHECK(rc);
  ZV_RUVO_CHECK(ApplyInstanceStack(stack, *copy));

  QkTA<QkAttribute*> own;
  QkTA<QkAttribute*> merged;
  ZvArrayElementsDeleter<QkAttribute> mergedCopies(merged);
  // Attributes come from the original B-rep, with the enclosing ones winning; the copy's carried
  // attributes are all removed and the merged ones put in their place.
  ZV_RUVO_CHECK(brep->GetAttributes(own));
  ZV_RUVO_CHECK(MergeKernelAttributeLists(inherited, own, true, merged));
  QkTA<QkAttribute*> carried;
  ZV_RUVO_CHECK(copy->GetAttributes(carried));
  for (uint32_t i = 0; i < carried.GetSize(); ++i)
    ZV_RUVO_CHECK(copy->RemoveAttribute(carried[i], 0));
  for (uint32_t i = 0; i < merged.GetSize(); ++i) {
    ZV_RUVO_CHECK(copy->AddAttribute(merged[i]));
    // Each entry handed to the copy is nulled, so mergedCopies deletes only those not yet added
    // when AddAttribute fails.
    merged[i] = nullptr;
  }

  rc = receptacle.PassEntity(copy);
  // A receptacle that keeps what it is handed owns the copy, whatever it answered.
  if (receptacle.KeepsPassedEntity()) owned.Release();
  // rc is checked only after ownership is settled.
  ZV_RUVO_CHECK(rc);
  return ZV_OK;
}

ZvResultCode WalkAssemblyInstance(const QkAssemblyInstance* instance,
                                  ZvRuvoAssemblyEntityReceptacle& receptacle,
                                  InstanceStack& stack, const QkTA<QkAttribute*>& inherited) {
  if (!instance) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  const QkAssembly* assembly = instance->GetAssembly();
  // The check runs before the push and against enclosing instances only: the same assembly placed
  // twice side by side is walked twice, one inside its own tree fails, and an instance without an
  // assembly skips it.
  for (const QkAssemblyInstance* outer : stack) {
    if (assembly && outer->GetAssembly() == assembly) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__,
                        "an assembly is placed inside itself");
      return ZV_FAIL;
    }
  }
  ZvPopBackGuard<const QkAssemblyInstance*> pop(stack);
  stack.push_back(instance);
  ZV_RUVO_CHECK(stack.IsOkay());
  // Increment follows the checked push, so the guard is given an entry only once it was really
  // added.
  pop.Increment();

  QkTA<QkAttribute*> own;
  QkTA<QkAttribute*> merged;
  ZvArrayElementsDeleter<QkAttribute> mergedCopies(merged);
  ZV_RUVO_CHECK(instance->GetAttributes(own));
  // The merged list, enclosing attributes winning over this instance's own, becomes the inherited
  // list of every component; mergedCopies deletes it on leaving.
  ZV_RUVO_CHECK(MergeKernelAttributeLists(inherited, own, true, merged));
  QkTA<QkSAGObject*> components;
  // An instance without an assembly has no components but still gets StartAssembly and
  // EndAssembly.
  if (assembly) ZV_RUVO_CHECK(assembly->GetComponents(components));

  ZV_RUVO_CHECK(receptacle.StartAssembly(instance));
  for (uint32_t i = 0; i < components.GetSize(); ++i)
    ZV_RUVO_CHECK(PassAssemblyComponent(components[i], receptacle, stack, merged));
  ZV_RUVO_CHECK(receptacle.EndAssembly(instance));
  return ZV_OK;
}

}  // namespace

ZvResultCode MergeKernelAttributeLists(const QkTA<QkAttribute*>& first,
                                       const QkTA<QkAttribute*>& second, bool preferFirst,
                                       QkTA<QkAttribute*>& out) {
  // out is appended to, never cleared; null entries of either list are ignored.
  ZvStdVector<uint32_t> ids;
  ZV_RUVO_CHECK(CollectIds(first, ids));
  ZV_RUVO_CHECK(CollectIds(second, ids));
  for (const uint32_t id : ids) {
    const QkAttribute* f = Find(first, id);
    const QkAttribute* s = Find(second, id);
    QkAttribute* merged = nullptr;
    if (f && s) {
      ZV_RUVO_CHECK(MergeBoth(*f, *s, preferFirst, merged));
    } else {
      // Here exactly one of f and s is set, since each id came from a non-null entry.
      merged = CopyOf(f ? *f : *s);
      if (!merged) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    const uint32_t before = out.GetSize();
    out.Add(merged);
    // A failed Add leaves the size unchanged; the attribute not taken is deleted.
    if (out.GetSize() != before + 1) {
      delete merged;
      ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

ZvResultCode DisassembleAssemblyInstance(const QkAssemblyInstance* instance,
                                         ZvRuvoAssemblyEntityReceptacle& receptacle) {
  // The top instance starts with no enclosing instances and no inherited attributes.
  InstanceStack stack;
  QkTA<QkAttribute*> inherited;
  ZV_RUVO_CHECK(WalkAssemblyInstance(instance, receptacle, stack, inherited));
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterfaceReceptacle::PassEntity(QkBrep* component) {
  static_cast<void>(m_id);
  // Because KeepsPassedEntity answers true, the walk releases the component whatever this returns.
  ZV_RUVO_CHECK(PassTopologyObject(m_receptacle, component));
  return ZV_OK;
}
