// Counted reference to an SDK object: releases what it holds, never copies
// without adding a reference.
#pragma once

#include <unknwn.h>

#include <utility>

namespace pondrel {

template <class T>
class SkpRef {
 public:
  SkpRef() = default;
  SkpRef(const SkpRef& other) : m_Ptr(other.m_Ptr) {
    if (m_Ptr) m_Ptr->AddRef();
  }
  SkpRef(SkpRef&& other) noexcept : m_Ptr(std::exchange(other.m_Ptr, nullptr)) {}
  SkpRef& operator=(SkpRef other) noexcept {
    std::swap(m_Ptr, other.m_Ptr);
    return *this;
  }
  ~SkpRef() { Reset(); }

  // Takes over a reference that the caller already owns.
  static SkpRef Adopt(T* ptr) {
    SkpRef ref;
    ref.m_Ptr = ptr;
    return ref;
  }

  void Reset() {
    if (m_Ptr) std::exchange(m_Ptr, nullptr)->Release();
  }
  // Address for an SDK operation that hands back a new reference.
  T** Out() {
    Reset();
    return &m_Ptr;
  }
  T* Get() const { return m_Ptr; }
  T* operator->() const { return m_Ptr; }
  explicit operator bool() const { return m_Ptr != nullptr; }

  // Converts through the standard query operation; empty when the object
  // does not offer the interface.
  template <class U>
  SkpRef<U> Query(const GUID& iid) const {
    SkpRef<U> result;
    if (m_Ptr) {
      void* raw = nullptr;
      if (SUCCEEDED(m_Ptr->QueryInterface(iid, &raw)) && raw) result = SkpRef<U>::Adopt(static_cast<U*>(raw));
    }
    return result;
  }

 private:
  T* m_Ptr = nullptr;
};

}  // namespace pondrel
