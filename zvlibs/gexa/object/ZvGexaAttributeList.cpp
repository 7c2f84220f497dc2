// Attribute list operations.
#include "ZvGexaAttributeList.h"

#include "ZvStdMap.h"
#include "ZvStdSet.h"

// ---- Identifiers -----------------------------------------------------------------------------

template <class Key>
ZvResultCode MakeSameTypeId(const Key& key, const ZvGexaObject* source, ZvGexaAttribute*& out) {
  // out is cleared first, so every failure below leaves the caller holding null rather than a
  // stale pointer.
  out = nullptr;
  // A null source, a source without an id property, and an id property whose identifier is null
  // all fail the same way with ZV_FAIL.
  const ZvGexaIdProperty* id = source ? FindIdProperty(source->GetFirstAttribute()) : nullptr;
  if (!id || !id->GetId()) ZV_FAIL_WITH(ZV_FAIL);
  ZvAbstractIdentifier* made = nullptr;
  // The new identifier is derived from the source's identifier and the key; if this fails, out is
  // still null.
  ZV_CHECK(MakeSameTypeNewId(id->GetId(), key, made));
  ZvGexaIdProperty* property = new ZvGexaIdProperty(made);
  // A null from new counts as out of memory, and the identifier made above is deleted because no
  // property has taken it.
  if (!property) {
    delete made;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // out is set only once the property exists, so the caller owns exactly one attribute.
  out = property;
  return ZV_OK;
}

template <class Key>
ZvResultCode AddSameTypeId(const Key& key, const ZvGexaObject* source, ZvGexaObject* target) {
  ZV_ASSERT(target != nullptr);
  // A target that already has an id property returns success with nothing changed, and the source
  // is not examined; a source without an id is then no error.
  if (FindIdProperty(target->GetFirstAttribute())) return ZV_OK;
  ZvGexaAttribute* property = nullptr;
  ZV_CHECK(MakeSameTypeId(key, source, property));
  // The target's chain takes ownership of the new property.
  target->AddAttribute(property);
  return ZV_OK;
}

// The template bodies exist only in this file, so unsigned int and ZvStdString are the only key
// types callers can use; the header declares these extern.
template ZvResultCode MakeSameTypeId<unsigned int>(const unsigned int&, const ZvGexaObject*,
                                                   ZvGexaAttribute*&);
template ZvResultCode MakeSameTypeId<ZvStdString>(const ZvStdString&, const ZvGexaObject*,
                                                  ZvGexaAttribute*&);
template ZvResultCode AddSameTypeId<unsigned int>(const unsigned int&, const ZvGexaObject*,
                                                  ZvGexaObject*);
template ZvResultCode AddSameTypeId<ZvStdString>(const ZvStdString&, const ZvGexaObject*,
                                                 ZvGexaObject*);

ZvResultCode AddId(ZvAbstractIdentifier* identifier, ZvGexaObject* object) {
  ZV_ASSERT(object != nullptr);
  // The property is built before the chain is searched, so an allocation failure can still delete
  // the identifier this function has taken ownership of.
  ZvGexaIdProperty* property = new ZvGexaIdProperty(identifier);
  if (!property) {
    delete identifier;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvGexaIdProperty* existing = FindIdProperty(object->GetFirstAttribute());
  if (!existing) {
    object->AddAttribute(property);
    return ZV_OK;
  }
  // The new property is only a carrier here: it is deleted on success and on failure alike, so
  // this branch attaches nothing new to the object.
  ZvResultCode rc = existing->SetAsOwner(property);
  delete property;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode CopyAndAddId(const ZvAbstractIdentifier& identifier, ZvGexaObject* object) {
  ZvAbstractIdentifier* copy = nullptr;
  // Once the copy exists, AddId owns it, so no cleanup is needed here if AddId fails.
  ZV_CHECK(identifier.MakeCopy(copy));
  ZV_CHECK(AddId(copy, object));
  return ZV_OK;
}

// ---- Chains and arrays -----------------------------------------------------------------------

ZvResultCode AttributeListToArray(ZvGexaAttribute* chain, ZvStdVector<ZvGexaAttribute*>& array) {
  // Counting starts from the array's current size, so the reservation covers what is already
  // there; for example, 3 entries plus a chain of 2 reserves 5.
  uint64_t count = array.size();
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) ++count;
  // The count is kept in 64 bits and capped below the signed 32-bit maximum, so the uint32_t cast
  // below cannot truncate.
  if (count >= 0x7FFFFFFFu) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  array.reserve(static_cast<uint32_t>(count));
  // A failed reservation is checked before any attribute is unlinked, so the chain is still intact
  // when this fails.
  if (array.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (ZvGexaAttribute* a = chain; a;) {
    // The successor is read before Unlink, because after Unlink the attribute no longer leads to
    // the rest of the chain.
    ZvGexaAttribute* next = a->GetNextAttribute();
    a->Unlink();
    array.push_back(a);  // within the reserved room: cannot fail
    array.IsOkay();
    a = next;
  }
  return ZV_OK;
}

namespace {

// Maps a type code to one attribute of that kind in a chain.
typedef ZvStdMap<uint32_t, const ZvGexaAttribute*> ZvAttributeByType;

// Enters every attribute of the chain under its type code (the last of a kind wins) and its
// code in `codes`.
ZvResultCode MapChain(const ZvGexaAttribute* chain, ZvAttributeByType& map,
                      ZvStdSet<uint32_t>& codes) {
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) {
    // A later attribute of the same kind overwrites an earlier one, which is why the last of a
    // kind wins.
    map[a->GetType()] = a;
    if (map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Both MapChain calls share one set, so it ends up holding the union of both chains' codes,
    // and the merge loop walks it.
    codes.insert(a->GetType());
    if (codes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Null when the chain had no attribute of that code.
const ZvGexaAttribute* Lookup(const ZvAttributeByType& map, uint32_t code) {
  const ZvAttributeByType::value_type* e = map.find(code);
  return e == map.end() ? nullptr : e->second;
}

// "first: second" as a new name property.
ZvResultCode JoinNames(const ZvGexaAttribute* first, const ZvGexaAttribute* second,
                       ZvGexaAttribute*& out) {
  // The casts rely on MergeOne calling this only with two name attributes; for example, "Body" and
  // "Hole" give "Body: Hole".
  ZvStdString joined(static_cast<const ZvGexaNameProperty*>(first)->GetName());
  joined += ": ";
  joined += static_cast<const ZvGexaNameProperty*>(second)->GetName();
  // The string's state is checked once, after all three steps.
  if (joined.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  if (!name) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // If SetName fails, the new property is deleted and out is left unset.
  ZvResultCode rc = name->SetName(joined);
  if (rc != ZV_OK) {
    delete name;
    ZV_FAIL_WITH(rc);
  }
  out = name;
  return ZV_OK;
}

// The second identifier, with the first recorded as its owner.
ZvResultCode JoinIds(const ZvGexaAttribute* first, const ZvGexaAttribute* second,
                     ZvGexaAttribute*& out) {
  ZvGexaAttribute* copy = nullptr;
  ZV_CHECK(second->MakeCopySingle(copy));
  // The casts hold because MergeOne calls this only when both attributes are id properties.
  ZvResultCode rc = static_cast<ZvGexaIdProperty*>(copy)->SetAsOwner(
      static_cast<const ZvGexaIdProperty*>(first));
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  out = copy;
  return ZV_OK;
}

ZvResultCode MergeOne(uint32_t code, const ZvGexaAttribute* a, const ZvGexaAttribute* b,
                      bool preferFirst, ZvGexaAttribute*& out) {
  if (a && b && code == kZvGexaAttrId) {
    ZV_CHECK(JoinIds(a, b, out));
  } else if (a && b && code == kZvGexaAttrName) {
    ZV_CHECK(JoinNames(a, b, out));
  } else {
    // At least one of a and b is non-null, because every code comes from one of the two maps; when
    // both exist, preferFirst picks a.
    const ZvGexaAttribute* taken = (a && b) ? (preferFirst ? a : b) : (a ? a : b);
    ZV_CHECK(taken->MakeCopySingle(out));
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode MergeAttributeLists(const ZvGexaAttribute* first, const ZvGexaAttribute* second,
                                 bool preferFirst, ZvGexaAttribute*& merged) {
  ZvAttributeByType firstMap;
  ZvAttributeByType secondMap;
  ZvStdSet<uint32_t> codes;
  ZV_CHECK(MapChain(first, firstMap, codes));
  ZV_CHECK(MapChain(second, secondMap, codes));

  // merged is cleared only after both maps are built, so a mapping failure leaves it untouched;
  // two empty chains give null and success.
  merged = nullptr;
  ZvGexaAttribute* last = nullptr;
  for (const uint32_t* code = codes.begin(); code != codes.end(); ++code) {
    ZvGexaAttribute* made = nullptr;
    // If this fails, the chain built so far stays in merged and belongs to the caller.
    ZV_CHECK(MergeOne(*code, Lookup(firstMap, *code), Lookup(secondMap, *code), preferFirst,
                      made));
    // One attribute per kind: appending at the known end compares nothing.
    if (!last)
      merged = made;
    else
      last->AddAttribute(made);
    last = made;
  }
  return ZV_OK;
}

// ---- ZvGexaTemporaryAttributes ---------------------------------------------------------------

ZvGexaTemporaryAttributes::ZvGexaTemporaryAttributes(ZvGexaObject* object) : m_object(object) {}

ZvGexaTemporaryAttributes::~ZvGexaTemporaryAttributes() {
  // Walks from the end so the last attached attribute is detached first; the k-- > 0 form ends
  // cleanly at zero without unsigned wraparound.
  for (uint32_t k = m_added.Size(); k-- > 0;) {
    ZvGexaAttribute* attribute = m_added.Release(k);
    ZV_ASSERT(attribute != nullptr);
    // Unlinking before delete keeps the object's chain from pointing at freed memory.
    m_object->RemoveAttribute(attribute);
    delete attribute;
  }
}

ZvResultCode ZvGexaTemporaryAttributes::AddAttribute(ZvGexaAttribute* attribute) {
  ZV_ASSERT(attribute != nullptr);
  // The attribute is recorded before it is attached: if recording fails, the object is untouched;
  // if it were attached first, the destructor would never remove it.
  if (m_added.PushBack(attribute) != ZV_OK) {
    delete attribute;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  m_object->AddAttribute(attribute);
  return ZV_OK;
}

ZvResultCode ZvGexaTemporaryAttributes::AddIdAttribute(const ZvAbstractIdentifier& identifier) {
  // The property starts without an identifier; if copying the identifier fails, only the property
  // has to be deleted.
  ZvGexaIdProperty* property = new ZvGexaIdProperty;
  if (!property) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvAbstractIdentifier* copy = nullptr;
  ZvResultCode rc = identifier.MakeCopy(copy);
  if (rc != ZV_OK) {
    delete property;
    ZV_FAIL_WITH(rc);
  }
  property->SetId(copy);
  // From here on AddAttribute owns the property and deletes it if it cannot be recorded.
  ZV_CHECK(AddAttribute(property));
  return ZV_OK;
}
