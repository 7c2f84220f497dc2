// Operations on whole attribute chains and on the chains of Gexa objects: finding the first
// attribute of a kind, identifiers, merging two chains, turning a chain into an array, and
// attaching attributes to an object for the length of a scope.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaObject.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The first attribute of the chain whose type code is `Code`, as its kind; null when there is
// none (or the chain is null).
template <class Kind, uint32_t Code>
Kind* ZvFindAttribute(ZvGexaAttribute* chain) {
  for (ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute())
    if (a->GetType() == Code) return static_cast<Kind*>(a);
  return nullptr;
}
template <class Kind, uint32_t Code>
const Kind* ZvFindAttribute(const ZvGexaAttribute* chain) {
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute())
    if (a->GetType() == Code) return static_cast<const Kind*>(a);
  return nullptr;
}

inline ZvGexaColor* FindColor(ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaColor, kZvGexaAttrColor>(chain);
}
inline const ZvGexaColor* FindColor(const ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaColor, kZvGexaAttrColor>(chain);
}
inline ZvGexaNameProperty* FindNameProperty(ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaNameProperty, kZvGexaAttrName>(chain);
}
inline const ZvGexaNameProperty* FindNameProperty(const ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaNameProperty, kZvGexaAttrName>(chain);
}
inline ZvGexaIdProperty* FindIdProperty(ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaIdProperty, kZvGexaAttrId>(chain);
}
inline const ZvGexaIdProperty* FindIdProperty(const ZvGexaAttribute* chain) {
  return ZvFindAttribute<ZvGexaIdProperty, kZvGexaAttrId>(chain);
}

// A new id property in `out` whose identifier is made from the source's identifier and the key
// (an entity number or an entity name). 1001 when the source has no id property.
template <class Key>
ZvResultCode MakeSameTypeId(const Key& key, const ZvGexaObject* source, ZvGexaAttribute*& out);
// Gives the target such an id property, unless it already has one (then 1000, nothing
// changes).
template <class Key>
ZvResultCode AddSameTypeId(const Key& key, const ZvGexaObject* source, ZvGexaObject* target);

extern template ZvResultCode MakeSameTypeId<unsigned int>(const unsigned int&,
                                                          const ZvGexaObject*,
                                                          ZvGexaAttribute*&);
extern template ZvResultCode MakeSameTypeId<ZvStdString>(const ZvStdString&, const ZvGexaObject*,
                                                         ZvGexaAttribute*&);
extern template ZvResultCode AddSameTypeId<unsigned int>(const unsigned int&,
                                                         const ZvGexaObject*, ZvGexaObject*);
extern template ZvResultCode AddSameTypeId<ZvStdString>(const ZvStdString&, const ZvGexaObject*,
                                                        ZvGexaObject*);

// Takes ownership of `identifier` (deleted on every failure). An object without an id property
// gets one holding it; one that has an id property records `identifier` as its owner and the
// given identifier is deleted.
ZvResultCode AddId(ZvAbstractIdentifier* identifier, ZvGexaObject* object);
// AddId with a copy of `identifier`.
ZvResultCode CopyAndAddId(const ZvAbstractIdentifier& identifier, ZvGexaObject* object);

// Moves the chain's attributes into `array` one by one, in chain order, each with an empty
// successor; the array owns them then. Room is reserved first: on 1002 nothing has moved.
ZvResultCode AttributeListToArray(ZvGexaAttribute* chain, ZvStdVector<ZvGexaAttribute*>& array);

// One new chain (owned by the caller) holding at most one attribute per kind, ordered by type
// code: the last attribute of each kind in either chain, copied. A kind in both chains gives
// the first chain's attribute when `preferFirst`, else the second's; names in both are joined
// "first: second"; identifiers in both give the second's, with the first's recorded as its
// owner. When the maps cannot be built, 1002 and `merged` is untouched; a failure while
// building leaves what was merged so far in `merged`.
ZvResultCode MergeAttributeLists(const ZvGexaAttribute* first, const ZvGexaAttribute* second,
                                 bool preferFirst, ZvGexaAttribute*& merged);

// Attaches attributes to an object for the length of a scope: on destruction each is detached
// (the last attached first) and deleted, leaving the object's chain as it was, provided nobody
// else changed those attributes meanwhile. The object must outlive the holder.
class ZvGexaTemporaryAttributes {
 public:
  explicit ZvGexaTemporaryAttributes(ZvGexaObject* object);
  ~ZvGexaTemporaryAttributes();
  ZvGexaTemporaryAttributes(const ZvGexaTemporaryAttributes&) = delete;
  ZvGexaTemporaryAttributes& operator=(const ZvGexaTemporaryAttributes&) = delete;

  // Takes ownership of `attribute` and attaches it at the end of the object's chain (a kind
  // already present is reported, 2339, and attached all the same). 1002 when it cannot be
  // recorded: it is then deleted, not attached. Null ends the process.
  ZvResultCode AddAttribute(ZvGexaAttribute* attribute);
  // Attaches an id property holding a copy of `identifier`.
  ZvResultCode AddIdAttribute(const ZvAbstractIdentifier& identifier);

 private:
  ZvGexaObject* m_object;
  ZvShieldedPointerVector<ZvGexaAttribute> m_added;
};
