// The IGES collection (major type 11): Gexa objects keyed by IGES entity number.
#pragma once
#include <cstdint>

#include "ZvGexaAssembly.h"
#include "ZvGexaKeyedCollection.h"
#include "ZvGexaPoint.h"

class ZvGexaIgesCollection : public ZvGexaKeyedCollection<uint32_t> {
 public:
  explicit ZvGexaIgesCollection(bool ownsObjects = false)
      : ZvGexaKeyedCollection<uint32_t>(ownsObjects) {}

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorIgesCollection; }

  // Sets the entry of the number; an owning collection deletes the object it held there
  // before (storing the held object again changes nothing) and takes the new one. 1002 when
  // the entries cannot grow: the collection is unchanged and the caller keeps the object.
  ZvResultCode AddObject(uint32_t entity, ZvGexaObject* object) {
    return SetObject(entity, object, true);
  }

  // An entry with the number holding an object.
  bool IsObjectPresent(uint32_t entity) const { return FindObject(entity) != nullptr; }
  // The major type of the object under the number; -1 when there is none.
  ZvGexaObjectMajorType GetObjectMajorType(uint32_t entity) const;

  // The getters answer 1001 (out-parameters untouched) for a missing number, an entry without
  // an object or an object of another major type.
  ZvResultCode GetObject(uint32_t entity, ZvGexaObject*& object) const;
  ZvResultCode GetPoint(uint32_t entity, ZvGexaPoint*& point) const {
    return GetTyped(entity, kZvGexaMajorPoint, point);
  }
  ZvResultCode GetCurve(uint32_t entity, ZvGexaCurve*& curve) const {
    return GetTyped(entity, kZvGexaMajorCurve, curve);
  }
  using ZvGexaKeyedCollection<uint32_t>::GetCurve;
  ZvResultCode GetAssembly(uint32_t entity, ZvGexaAssemblyInstance*& instance) const {
    return GetTyped(entity, kZvGexaMajorAssemblyInstance, instance);
  }
  ZvResultCode GetCollection(uint32_t entity, ZvGexaIgesCollection*& collection) const {
    return GetTyped(entity, kZvGexaMajorIgesCollection, collection);
  }

  // An owning collection with copies of the objects under the same numbers.
  ZvResultCode MakeCopy(ZvGexaIgesCollection*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
};
