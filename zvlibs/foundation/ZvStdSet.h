// ZvStdSet<T>: a sorted array of unique values, searched by binary search.
//
// The values are kept in a ZvStdVector in ascending order (ZvKeyOrder). Besides the vector's
// unchecked flag the set carries one of its own: insert sets it, IsOkay() clears both, and every
// reading operation asserts both clear. erase moves the tail through the vector, which sets the
// vector's flag, so IsOkay() is due after an erase as well. A set made with new lives in the
// translator's pool (ZvNewDelete) and such a new gives null, never an exception.
//
// Assertions name this header and the line that the translator's texts give for each operation
// (size 50, begin 52, end 54, const begin 56, const end 58, const find 63, find 115, erase 155).
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdMap.h"
#include "ZvStdVector.h"

template <class T>
class ZvStdSet : public ZvNewDelete {
 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;

  ZvStdSet() : m_unchecked(0) {}
  ZvStdSet(const ZvStdSet&) = delete;
  ZvStdSet& operator=(const ZvStdSet&) = delete;
  ~ZvStdSet() = default;

  uint32_t size() const {
    ZV_ASSERT_AT(NotDirty(), 50);
    return m_values.size();
  }

  T* begin() {
    ZV_ASSERT_AT(NotDirty(), 52);
    return m_values.begin();
  }
  T* end() {
    ZV_ASSERT_AT(NotDirty(), 54);
    return m_values.end();
  }
  const T* begin() const {
    ZV_ASSERT_AT(NotDirty(), 56);
    return m_values.begin();
  }
  const T* end() const {
    ZV_ASSERT_AT(NotDirty(), 58);
    return m_values.end();
  }

  // Index of the first value not less than `value`; the size when there is none.
  uint32_t LowerBoundIndex(const T& value) const {
    const T* first = begin();
    const T* last = end();
    uint32_t low = 0;
    uint32_t count = ZvPointerDifference<T>(last, first);
    while (count != 0) {
      uint32_t half = count >> 1;
      uint32_t mid = low + half;
      if (ZvKeyOrder<T>::Less(first[mid], value)) {
        low = mid + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return low;
  }

  // The value equal to `value`, else end().
  T* find(const T& value) {
    ZV_ASSERT_AT(NotDirty(), 115);
    uint32_t i = FindIndex(value);
    return i < m_values.size() ? begin() + i : end();
  }
  const T* find(const T& value) const {
    ZV_ASSERT_AT(NotDirty(), 63);
    uint32_t i = FindIndex(value);
    return i < m_values.size() ? begin() + i : end();
  }

  // Adds `value` at its place unless an equal value is present. Sets the set's flag: call
  // IsOkay() before the next operation; it gives 1002 when memory ran out.
  void insert(const T& value) {
    uint32_t i = 0;
    uint32_t found = FindIndex(value, i);
    m_unchecked = 1;
    if (found < m_values.size()) return;
    m_values.insert(m_values.begin() + i, value);
    if (m_values.IsOkay() != ZV_OK) return;
    // A value kept by value (a string) reports here whether its copy succeeded.
    if (ZvStoredStatus(m_values[i]) != ZV_OK) m_values.MarkInError();
  }

  // Removes the value equal to `value`, which must be present: erasing an absent value ends the
  // process.
  void erase(const T& value) {
    uint32_t i = FindIndex(value);
    ZV_ASSERT_AT(i < m_values.size(), 155);
    m_values.erase(m_values.begin() + i);
  }

  // Clears both flags; 1002 when the values are in the error state, else 1000.
  ZvResultCode IsOkay() const {
    m_unchecked = 0;
    return m_values.IsOkay();
  }
  bool NotDirty() const { return m_unchecked == 0; }

  // Exchanges the values and both flags with `other`.
  void swap(ZvStdSet& other) {
    m_values.swap(other.m_values);
    unsigned char t = m_unchecked;
    m_unchecked = other.m_unchecked;
    other.m_unchecked = t;
  }

 private:
  // Index of the entry equal to `value`, or the size; `insertAt` receives the place where
  // `value` belongs. Asserts both flags clear.
  uint32_t FindIndex(const T& value, uint32_t& insertAt) const {
    insertAt = LowerBoundIndex(value);
    uint32_t n = m_values.size();
    if constexpr (ZvKeyOrder<T>::kTolerant) {
      const T* first = begin();
      for (uint32_t k = 0; k < n; ++k) {
        if (ZvKeyOrder<T>::Equal(first[k], value)) return k;
      }
      return n;
    } else {
      uint32_t i = insertAt;
      if (i < n && ZvKeyOrder<T>::Equal(m_values[i], value)) return i;
      return n;
    }
  }
  uint32_t FindIndex(const T& value) const {
    uint32_t insertAt = 0;
    return FindIndex(value, insertAt);
  }

  ZvStdVector<T> m_values;
  mutable unsigned char m_unchecked;
};
