// The identity of a SAT record.
#include "ZvSatIdentifier.h"

#include <new>

ZvSatIdentifier::ZvSatIdentifier(uint32_t number) : ZvIdentifierNumbers(number) {}

ZvSatIdentifier::ZvSatIdentifier(uint32_t number, const ZvStdVector<uint32_t>& owners)
    : ZvIdentifierNumbers(number, owners) {}

ZvSatIdentifier::ZvSatIdentifier(const ZvSatIdentifier& other) : ZvIdentifierNumbers(other) {}

ZvSatIdentifier& ZvSatIdentifier::operator=(const ZvSatIdentifier& other) {
  ZvIdentifierNumbers::operator=(other);
  return *this;
}

ZvSatIdentifier::~ZvSatIdentifier() = default;

ZvTranslatorCode ZvSatIdentifier::GetConcreteType() const { return ZvTranslatorSat; }

// Builds a fresh identifier with number 0 and checks it with IsOkay before handing it out; on
// either failure the object is deleted and the error returned, so the caller never receives a
// half-made identifier.
ZvResultCode ZvSatIdentifier::MakeSameType(ZvAbstractIdentifier*& id) const {
  ZvSatIdentifier* made = new ZvSatIdentifier(0);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = made->IsOkay();
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  // `id` is written only here, so on failure it keeps whatever it held before.
  id = made;
  return ZV_OK;
}
