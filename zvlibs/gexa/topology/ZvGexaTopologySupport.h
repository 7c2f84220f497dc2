// Small steps shared by the topology classes: owned copies of curves and surfaces, and a box
// that starts empty.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdVector.h"

// Appends a copy of `value` and leaves the vector as it was when there is no memory (1002). A
// vector that fails to grow in place drops its whole block, which for the store's arrays would
// lose every record and every object they own; so whenever the append might reallocate, the
// larger block is built beside the current one first. Vector blocks hold 16 times a power of
// two slots (none before the first append), and push_back reallocates when the new size
// reaches the capacity.
template <class T>
ZvResultCode ZvAppendKeeping(ZvStdVector<T>& vector, const T& value) {
  uint32_t count = vector.size();
  uint32_t room = 16;
  while (room < count) room *= 2;
  if (count != 0 && count + 1 < room) {
    vector.push_back(value);
    return vector.IsOkay();
  }
  ZvStdVector<T> grown;
  grown.resize(count + 1);
  if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0; k < count; ++k) grown[k] = vector[k];
  grown[count] = value;
  vector.swap(grown);
  return ZV_OK;
}

// The object's typed copy, or null with the failure code (a copy handed over before its
// attributes failed is deleted).
template <class Object>
ZvResultCode ZvCopyObject(const Object* object, Object*& copy) {
  Object* made = nullptr;
  ZvResultCode rc = object->MakeCopy(made);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}
inline ZvResultCode ZvCopyCurve(const ZvGexaCurve* curve, ZvGexaCurve*& copy) {
  return ZvCopyObject(curve, copy);
}
inline ZvResultCode ZvCopySurface(const ZvGexaSurface* surface, ZvGexaSurface*& copy) {
  return ZvCopyObject(surface, copy);
}

// The box of a container of `count` members: six zeros without members, else the first
// member's box with the others' merged in. `boxOf(k, box)` gives member k's box; the first
// failing member's code is returned.
template <class BoxOf>
ZvResultCode ZvContainerBox(uint32_t count, const BoxOf& boxOf, minmaxbox& box) {
  if (count == 0) {
    box = minmaxbox();
    return ZV_OK;
  }
  ZV_CHECK(boxOf(0, box));
  for (uint32_t k = 1; k < count; ++k) {
    minmaxbox other;
    ZV_CHECK(boxOf(k, other));
    AccumlateBoxes(box, other);
  }
  return ZV_OK;
}

// A box that is empty until the first point or box goes in.
class ZvGrowingBox {
 public:
  ZvGrowingBox() : m_empty(true), m_box() {}
  bool IsEmpty() const { return m_empty; }
  const minmaxbox& Get() const { return m_box; }
  minmaxbox& Get() { return m_box; }
  void Add(const point& p) {
    if (m_empty)
      SetBoxToPoint(p, m_box);
    else
      AddPointToBox(p, m_box);
    m_empty = false;
  }
  void Add(const minmaxbox& box) {
    if (m_empty)
      m_box = box;
    else
      AccumlateBoxes(m_box, box);
    m_empty = false;
  }

 private:
  bool m_empty;
  minmaxbox m_box;
};
