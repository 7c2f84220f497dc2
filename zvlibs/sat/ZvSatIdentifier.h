// The identity of a SAT record while its content travels through conversion: the record's index
// in its file and the indices of the records that own it.
#pragma once
#include <cstdint>

#include "ZvIdentifier.h"

class ZvSatIdentifier : public ZvIdentifierNumbers {
 public:
  explicit ZvSatIdentifier(uint32_t number = 0);
  ZvSatIdentifier(uint32_t number, const ZvStdVector<uint32_t>& owners);
  ZvSatIdentifier(const ZvSatIdentifier& other);
  ZvSatIdentifier& operator=(const ZvSatIdentifier& other);
  ~ZvSatIdentifier() override;

  // The SAT file kind.
  ZvTranslatorCode GetConcreteType() const override;

 protected:
  // A new identifier of this class with number 0 and no owners.
  ZvResultCode MakeSameType(ZvAbstractIdentifier*& id) const override;
};
