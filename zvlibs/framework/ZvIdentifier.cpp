// Record identifiers.
#include "ZvIdentifier.h"

#include <cstdio>

// ---- ZvAbstractIdentifier: bodies a derived class may call -----------------------------------

ZvResultCode ZvAbstractIdentifier::MakeCopy(ZvAbstractIdentifier*&) const {
  // Fails with a report and leaves `copy` unchanged; derived classes reach this body only by an
  // explicit qualified call.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvTranslatorCode ZvAbstractIdentifier::GetConcreteType() const { return ZvTranslatorUnknown; }

ZvStdString ZvAbstractIdentifier::GetName() const { return ZvStdString(); }

// ---- ZvNoIdentifier --------------------------------------------------------------------------

ZvResultCode ZvNoIdentifier::SetAsOwner(const ZvAbstractIdentifier*) { return ZV_OK; }

// The class holds no data, so a fresh default object is already an exact copy; `copy` is written
// only once the allocation has succeeded.
ZvResultCode ZvNoIdentifier::MakeCopy(ZvAbstractIdentifier*& copy) const {
  ZvNoIdentifier* made = new ZvNoIdentifier;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  return ZV_OK;
}

// The name is ignored and the result is another ZvNoIdentifier, so an identifier made from one
// whose origin is unknown stays unknown.
ZvResultCode ZvNoIdentifier::MakeSameTypeNewId(const ZvStdString&,
                                               ZvAbstractIdentifier*& id) const {
  ZV_CHECK(MakeCopy(id));
  return ZV_OK;
}

ZvResultCode ZvNoIdentifier::MakeSameTypeNewId(uint32_t, ZvAbstractIdentifier*& id) const {
  ZV_CHECK(MakeCopy(id));
  return ZV_OK;
}

ZvTranslatorCode ZvNoIdentifier::GetConcreteType() const { return ZvTranslatorUnknown; }

ZvStdString ZvNoIdentifier::GetName() const { return ZvStdString("No name available"); }

// Because the class has no state, the empty identifier and the copy are the same thing.
ZvResultCode ZvNoIdentifier::MakeSameType(ZvAbstractIdentifier*& id) const {
  ZV_CHECK(MakeCopy(id));
  return ZV_OK;
}

// ---- ZvIdentifierNumbers ---------------------------------------------------------------------

ZvIdentifierNumbers::ZvIdentifierNumbers(uint32_t number) : m_number(number) {}

ZvIdentifierNumbers::ZvIdentifierNumbers(uint32_t number, const ZvStdVector<uint32_t>& owners)
    : m_number(number), m_owners(owners) {}

ZvIdentifierNumbers::ZvIdentifierNumbers(const ZvIdentifierNumbers& other)
    : ZvAbstractIdentifier(other), m_number(other.m_number), m_owners(other.m_owners) {}

ZvIdentifierNumbers& ZvIdentifierNumbers::operator=(const ZvIdentifierNumbers& other) {
  m_number = other.m_number;
  m_owners = other.m_owners;
  return *this;
}

ZvIdentifierNumbers::~ZvIdentifierNumbers() {}

// SetAsOwner builds the list from the outermost owner to the direct one, so the last entry is the
// direct owner. For example, owners [3, 7] give 7.
uint32_t ZvIdentifierNumbers::GetHighestOwner() const {
  if (m_owners.IsOkay() != ZV_OK || m_owners.size() == 0) return m_number;
  return m_owners.back();
}

ZvResultCode ZvIdentifierNumbers::IsOkay() const {
  if (m_owners.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// A null owner also fails the cast and is refused. The owner check comes before any change, so a
// wrong owner leaves the list as it was.
ZvResultCode ZvIdentifierNumbers::SetAsOwner(const ZvAbstractIdentifier* owner) {
  const ZvIdentifierNumbers* numbers = dynamic_cast<const ZvIdentifierNumbers*>(owner);
  if (!numbers) ZV_FAIL_WITH(ZV_FAIL);
  if (m_owners.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The owner's list is read from a copy when the owner is this identifier itself.
  ZvStdVector<uint32_t> ownersOfOwner(numbers->m_owners);
  if (ownersOfOwner.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const uint32_t ownerNumber = numbers->m_number;

  // The owner's number goes in first, then the owner's own owners go in front of it. For example,
  // owner 7 with owners [3], added to this list [5], gives [3, 7, 5].
  m_owners.insert(m_owners.begin(), ownerNumber);
  if (m_owners.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_owners.insert(m_owners.begin(), ownersOfOwner.begin(), ownersOfOwner.end());
  if (m_owners.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

namespace {

// `made` as an identifier of record numbers; 1001, with `made` deleted, when it is another kind.
ZvResultCode AsNumbers(ZvAbstractIdentifier* made, ZvIdentifierNumbers*& numbers) {
  // On failure `made` has already been deleted here, so callers must neither delete nor use it.
  numbers = dynamic_cast<ZvIdentifierNumbers*>(made);
  if (!numbers) {
    delete made;
    ZV_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

}  // namespace

// The copy is made through MakeSameType so that it has the caller's derived class, not just
// ZvIdentifierNumbers. `copy` is set only after the owner list copied without error.
ZvResultCode ZvIdentifierNumbers::MakeCopy(ZvAbstractIdentifier*& copy) const {
  ZvAbstractIdentifier* made = nullptr;
  ZV_CHECK(MakeSameType(made));
  ZvIdentifierNumbers* numbers = nullptr;
  ZV_CHECK(AsNumbers(made, numbers));
  numbers->m_number = m_number;
  numbers->m_owners = m_owners;
  ZvResultCode rc = numbers->IsOkay();
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}

ZvResultCode ZvIdentifierNumbers::MakeSameTypeNewId(const ZvStdString&,
                                                    ZvAbstractIdentifier*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

// Only the number is set; the owners are those of the empty identifier from MakeSameType, not this
// one's.
ZvResultCode ZvIdentifierNumbers::MakeSameTypeNewId(uint32_t number,
                                                    ZvAbstractIdentifier*& id) const {
  ZvAbstractIdentifier* made = nullptr;
  ZV_CHECK(MakeSameType(made));
  ZvIdentifierNumbers* numbers = nullptr;
  ZV_CHECK(AsNumbers(made, numbers));
  numbers->m_number = number;
  id = numbers;
  return ZV_OK;
}

// The owners are printed from the last to the first. For example, number 12 with owners [3, 7]
// gives "12 (7 3)". Sixteen bytes hold any 32-bit decimal value, its sign and the terminator.
ZvStdString ZvIdentifierNumbers::GetName() const {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int32_t>(m_number));
  ZvStdString name(number);
  if (m_owners.IsOkay() != ZV_OK) {
    name.MarkInError();
    return name;
  }
  const uint32_t count = m_owners.size();
  if (count != 0) {
    name += " (";
    // Testing `k-- > 0` counts down from count - 1 to 0 without the unsigned index wrapping
    // around.
    for (uint32_t k = count; k-- > 0;) {
      std::snprintf(number, sizeof number, "%d", static_cast<int32_t>(m_owners[k]));
      name += number;
      if (k != 0) name += ' ';
    }
    name += ')';
  }
  return name;
}

// ---- Free functions --------------------------------------------------------------------------

ZvResultCode MakeSameTypeNewId(const ZvAbstractIdentifier* id, uint32_t number,
                               ZvAbstractIdentifier*& newId) {
  // The call dispatches on the dynamic class of `id`, so the new identifier has the same kind;
  // `id` must not be null.
  ZV_ASSERT(id != nullptr);
  return id->MakeSameTypeNewId(number, newId);
}

ZvResultCode MakeSameTypeNewId(const ZvAbstractIdentifier* id, const ZvStdString& name,
                               ZvAbstractIdentifier*& newId) {
  ZV_ASSERT(id != nullptr);
  return id->MakeSameTypeNewId(name, newId);
}
