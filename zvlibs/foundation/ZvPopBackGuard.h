// Scope guard over a vector used as a stack: removes, at the end of the scope, the elements
// that were pushed while it ran.
#pragma once
#include <cstdint>

#include "ZvStdVector.h"

template <class T>
class ZvPopBackGuard {
 public:
  explicit ZvPopBackGuard(ZvStdVector<T>& guarded) : m_guarded(&guarded), m_count(0) {}

  // Removes up to the counted number of elements from the end (fewer when the vector holds
  // fewer). The vector must have been checked with IsOkay after its last change.
  ~ZvPopBackGuard() {
    for (uint32_t k = 0; k < m_count; ++k) {
      if (m_guarded->size() == 0) break;
      m_guarded->pop_back();
    }
  }

  ZvPopBackGuard(const ZvPopBackGuard&) = delete;
  ZvPopBackGuard& operator=(const ZvPopBackGuard&) = delete;

  // Counts pushes that succeeded; the count only grows.
  void Increment(uint32_t pushed = 1) { m_count += pushed; }
  uint32_t GetCount() const { return m_count; }

 private:
  ZvStdVector<T>* m_guarded;
  uint32_t m_count;
};
