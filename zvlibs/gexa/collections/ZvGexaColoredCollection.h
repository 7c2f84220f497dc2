// The coloured collection (major type 13): an ordered list of owned Gexa objects, each tagged
// with a colour index, with its own text record. An entry may hold no object (read from a
// "ZvGexaObjectNull" record); the box, the transform and the copy pass over such entries (a
// copy keeps them empty).
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"

class ZvGexaColoredCollection : public ZvGexaObject {
 public:
  ZvGexaColoredCollection() {}
  ~ZvGexaColoredCollection() override;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorColoredCollection; }
  // Clears the lists' unchecked flags; 1002 when one is in the error state.
  ZvResultCode IsOkay() const override;

  unsigned GetNumberObjects() const { return m_objects.size(); }
  // Entry `index`; the object stays the collection's. An index out of range gives 1005 with
  // the outputs untouched.
  ZvResultCode GetObject(unsigned index, unsigned& colour, ZvGexaObject*& object) const;
  // Appends the entry and takes the object out of `object`. 1002 when a list cannot grow: the
  // collection is unchanged and the object stays in `object`.
  ZvResultCode AddObject(unsigned colour, ZvStdAutoPtr<ZvGexaObject>& object);
  // Appends a copy of the object (an empty entry for none).
  ZvResultCode AddCopyOfObject(unsigned colour, const ZvGexaObject* object);

  ZvResultCode MakeCopy(ZvGexaColoredCollection*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The union of the objects' boxes in entry order; six zeros without objects.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Transforms every object in entry order; the first failure ends the walk.
  ZvResultCode Transform(const rmatrix* matrix) override;

  // The record: the tag line, the entry count, then per entry its colour line and the object's
  // record. Reading appends the entries read to those held; a count of 0 or less reads nothing.
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

 private:
  ZvStdVector<unsigned> m_colours;
  ZvStdVector<ZvGexaObject*> m_objects;
};
