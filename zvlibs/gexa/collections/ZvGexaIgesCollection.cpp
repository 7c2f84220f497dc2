// The IGES collection.
#include "ZvGexaIgesCollection.h"

ZvGexaObjectMajorType ZvGexaIgesCollection::GetObjectMajorType(uint32_t entity) const {
  const ZvGexaObject* object = FindObject(entity);
  // The -1 cast to the enum type stands for both a missing number and an entry holding null, since
  // FindObject returns null in both cases.
  return object ? object->GetMajorType() : static_cast<ZvGexaObjectMajorType>(-1);
}

ZvResultCode ZvGexaIgesCollection::GetObject(uint32_t entity, ZvGexaObject*& object) const {
  ZvGexaObject* held = FindObject(entity);
  // A missing number and a stored null fail alike, and `object` is written only on success.
  if (!held) ZV_FAIL_WITH(ZV_FAIL);
  object = held;
  return ZV_OK;
}

ZvResultCode ZvGexaIgesCollection::MakeCopy(ZvGexaIgesCollection*& copy) const {
  return CopyCollection(*this, copy);
}

ZvResultCode ZvGexaIgesCollection::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}
