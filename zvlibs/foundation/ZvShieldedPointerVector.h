// A vector of object pointers that owns the objects: every non-null element is deleted by
// Reset or by the destructor unless it was released first.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdVector.h"

template <class T>
class ZvShieldedPointerVector {
 public:
  ZvShieldedPointerVector() : m_room(0) {}
  ~ZvShieldedPointerVector() { Reset(); }

  // Copies would give every object two owners.
  ZvShieldedPointerVector(const ZvShieldedPointerVector&) = delete;
  ZvShieldedPointerVector& operator=(const ZvShieldedPointerVector&) = delete;

  // Appends and takes ownership: 1000, or 1002 when there is no memory to grow. On 1002 the
  // pointer still belongs to the caller and the objects held so far stay held.
  ZvResultCode PushBack(T* pointer) {
    // A vector that fails to grow drops its old block with the pointers in it: the larger block
    // is built beside the current one instead, so that a failure leaves this vector as it was.
    return ZvAppendKeepingOnFailure(m_pointers, m_room, pointer);
  }

  // The owned pointers, for reading.
  const ZvStdVector<T*>& Get() const { return m_pointers; }
  T* Get(uint32_t index) const { return m_pointers[index]; }
  uint32_t Size() const { return m_pointers.size(); }

  // Gives up every element without deleting it (take the pointers first); the storage stays.
  void Release() { m_pointers.clear(); }

  // Hands element `index` to the caller and leaves null in its slot; the size stays.
  T* Release(uint32_t index) {
    T* taken = m_pointers[index];
    m_pointers[index] = nullptr;
    return taken;
  }

  // Deletes every non-null element, then empties the vector; the storage stays.
  void Reset() {
    for (uint32_t k = 0; k < m_pointers.size(); ++k) {
      T* owned = m_pointers[k];
      m_pointers[k] = nullptr;
      delete owned;
    }
    m_pointers.clear();
  }

  // Deletes element `index` and stores `pointer` in its place. Storing the element already
  // there keeps it.
  void Reset(uint32_t index, T* pointer) {
    T* old = m_pointers[index];
    if (old == pointer) return;
    m_pointers[index] = pointer;
    delete old;
  }

 private:
  ZvStdVector<T*> m_pointers;
  // Slots of the vector's current block (0 before the first): below size + 1 the vector takes
  // one more element without allocating.
  uint32_t m_room;
};
