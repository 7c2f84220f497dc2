// The VDAFS collection (major type 12): Gexa objects keyed by VDAFS element name.
#pragma once
#include "ZvGexaKeyedCollection.h"
#include "ZvStdString.h"

class ZvGexaVdafsCollection : public ZvGexaKeyedCollection<ZvStdString> {
 public:
  explicit ZvGexaVdafsCollection(bool ownsObjects = false)
      : ZvGexaKeyedCollection<ZvStdString>(ownsObjects) {}

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorVdafsCollection; }

  // Sets the entry of the name. A replaced object is never deleted, owning or not. 1002 when
  // the entries cannot grow: the collection is unchanged and the caller keeps the object.
  ZvResultCode AddObject(const ZvStdString& name, ZvGexaObject* object) {
    return SetObject(name, object, false);
  }

  // The stored pointer, null included; 1001 for a missing name.
  ZvResultCode GetObject(const ZvStdString& name, ZvGexaObject*& object) const;
  // 1001 for a missing name, an entry without an object or another major type.
  ZvResultCode GetCollection(const ZvStdString& name, ZvGexaVdafsCollection*& collection) const {
    return GetTyped(name, kZvGexaMajorVdafsCollection, collection);
  }

  // An owning collection with copies of the objects under the same names.
  ZvResultCode MakeCopy(ZvGexaVdafsCollection*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
};
