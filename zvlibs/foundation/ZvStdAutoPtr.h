// The single owner of one heap object. Functions hand their results out through a reference to
// one of these, and hold half-built objects in local ones so that every early return frees them.
#pragma once
#include "ZvCommon.h"

template <class T>
class ZvStdAutoPtr {
 public:
  explicit ZvStdAutoPtr(T* pointer = nullptr) noexcept : m_pointer(pointer) {}
  ~ZvStdAutoPtr() { reset(nullptr); }

  // Ownership moves only through release and reset.
  ZvStdAutoPtr(const ZvStdAutoPtr&) = delete;
  ZvStdAutoPtr& operator=(const ZvStdAutoPtr&) = delete;

  T* get() const noexcept { return m_pointer; }
  T* operator->() const noexcept { return m_pointer; }

  // Hands the object to the caller; the holder is left empty and nothing is deleted.
  T* release() noexcept {
    T* held = m_pointer;
    m_pointer = nullptr;
    return held;
  }

  // Deletes the held object and holds `pointer` instead. Passing the object already held keeps
  // it: it is never deleted while it stays held.
  void reset(T* pointer = nullptr) {
    if (pointer == m_pointer) return;
    static_assert(sizeof(T) > 0, "ZvStdAutoPtr cannot delete an incomplete type");
    T* old = m_pointer;
    m_pointer = pointer;
    delete old;
  }

  // 1000 when an object is held, 1002 when the holder is empty (the check after a reset with a
  // fresh allocation, or after a factory that may leave the holder empty).
  ZvResultCode IsOkay() const noexcept { return m_pointer ? ZV_OK : ZV_OUT_OF_MEMORY; }

 private:
  T* m_pointer;
};
