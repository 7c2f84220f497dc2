// ZvStdMap<K,V>: a sorted array of unique keys with their values, searched by binary search.
//
// The entries are ZvStdPair<K,V> kept in a ZvStdVector in ascending key order. Besides the
// vector's unchecked flag the map carries one of its own: operator[] sets it, IsOkay() clears
// both, and every reading operation asserts both clear. A failed allocation puts the vector
// into its sticky error state, which IsOkay() reports as 1002. A map made with new lives in the
// translator's pool (ZvNewDelete) and such a new gives null, never an exception.
//
// Assertions and trace entries name this header and the line that the translator's texts give
// for each operation (size and empty 97, begin 99, end 101, const begin 103, const end 105,
// const find 110, lower_bound 118, find 193; the entry check 55 and 56), whatever line it
// stands on here.
#pragma once
#include <cstdint>
#include <type_traits>

#include "ZvCommon.h"
#include "ZvStdPair.h"
#include "ZvStdVector.h"

// Order and equality of the keys of the sorted containers.
//   - pointers are ordered by their addresses as unsigned numbers;
//   - everything else by its operator< and operator==;
//   - types that are compared within a tolerance (they offer NearlyEquals, like the kernel's
//     points) have no order at all: their operator< is constantly false. For them a lookup scans
//     every entry with the tolerance test, so that a key nearly equal to a stored one always
//     finds it and each such key has one entry. New keys go to the front.
// Other key types may specialise this template.
template <class K>
struct ZvKeyOrder {
  static constexpr bool kTolerant = requires(const K& a, const K& b) { a.NearlyEquals(b); };

  static bool Less(const K& a, const K& b) {
    if constexpr (std::is_pointer_v<K>) {
      return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    } else if constexpr (kTolerant) {
      return false;
    } else {
      return static_cast<bool>(a < b);
    }
  }

  // `stored` is the container's key: for tolerant keys the tolerance is scaled by it.
  static bool Equal(const K& stored, const K& key) {
    if constexpr (kTolerant) {
      return static_cast<bool>(stored.NearlyEquals(key));
    } else {
      return static_cast<bool>(stored == key);
    }
  }
};

// Status of a member kept by value (a string or an inner vector clears its unchecked flag and
// reports its error state); other members have none.
template <class T>
inline ZvResultCode ZvStoredStatus(const T& member) {
  if constexpr (requires { member.IsOkay(); }) {
    return member.IsOkay();
  } else {
    return ZV_OK;
  }
}

// Check of one map entry after the vector copied it: the first member, then the second; the
// first failure is traced here and returned. A string member reports its error state, a pointer
// to an object with IsOkay (the Gexa objects) reports the object's status.
template <class A, class B>
ZvResultCode ZvEntryStatus(const ZvStdPair<A, B>& entry) {
  ZvResultCode rc = ZvElementStatus(entry.first);
  if (rc != ZV_OK) {
    ZV_REPORT_AT(rc, 55);
    return rc;
  }
  rc = ZvElementStatus(entry.second);
  if (rc != ZV_OK) {
    ZV_REPORT_AT(rc, 56);
    return rc;
  }
  return ZV_OK;
}

template <class K, class V>
class ZvStdMap : public ZvNewDelete {
 public:
  typedef ZvStdPair<K, V> value_type;
  typedef value_type* iterator;
  typedef const value_type* const_iterator;

  ZvStdMap() : m_unchecked(0) {}
  ZvStdMap(const ZvStdMap&) = delete;
  ZvStdMap& operator=(const ZvStdMap&) = delete;
  // The values are not deleted.
  ~ZvStdMap() = default;

  uint32_t size() const {
    ZV_ASSERT_AT(NotDirty(), 97);
    return m_entries.size();
  }
  bool empty() const {
    ZV_ASSERT_AT(NotDirty(), 97);
    return m_entries.size() == 0;
  }

  value_type* begin() {
    ZV_ASSERT_AT(NotDirty(), 99);
    return m_entries.begin();
  }
  value_type* end() {
    ZV_ASSERT_AT(NotDirty(), 101);
    return m_entries.end();
  }
  const value_type* begin() const {
    ZV_ASSERT_AT(NotDirty(), 103);
    return m_entries.begin();
  }
  const value_type* end() const {
    ZV_ASSERT_AT(NotDirty(), 105);
    return m_entries.end();
  }

  // Index of the first entry whose key is not less than `key`; the size when there is none.
  uint32_t LowerBoundIndex(const K& key) const {
    const value_type* first = begin();
    const value_type* last = end();
    uint32_t low = 0;
    uint32_t count = ZvPointerDifference<value_type>(last, first);
    while (count != 0) {
      uint32_t half = count >> 1;
      uint32_t mid = low + half;
      if (ZvKeyOrder<K>::Less(first[mid].first, key)) {
        low = mid + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return low;
  }

  // The entry whose key equals `key`, else end().
  value_type* find(const K& key) {
    ZV_ASSERT_AT(NotDirty(), 193);
    uint32_t i = FindIndex(key);
    return i < m_entries.size() ? begin() + i : end();
  }
  const value_type* find(const K& key) const {
    ZV_ASSERT_AT(NotDirty(), 110);
    uint32_t i = FindIndex(key);
    return i < m_entries.size() ? begin() + i : end();
  }

  // The first entry whose key is not less than `key`, else end().
  const value_type* lower_bound(const K& key) const {
    ZV_ASSERT_AT(NotDirty(), 118);
    uint32_t i = LowerBoundIndex(key);
    return i < m_entries.size() ? begin() + i : end();
  }

  // The value of `key`, inserted value-initialised when missing. Sets the map's flag: call
  // IsOkay() before the next operation on the map. When memory runs out the map is left in the
  // error state (IsOkay() gives 1002) and the reference is to a spare value that belongs to no
  // entry.
  V& operator[](const K& key) {
    uint32_t i = 0;
    uint32_t found = FindIndex(key, i);
    m_unchecked = 1;
    if (found < m_entries.size()) return m_entries[found].second;
    {
      // The entry is made complete before it goes in, so `key` is read before anything moves.
      value_type fresh;
      fresh.first = key;
      fresh.second = V();
      m_entries.insert(m_entries.begin() + i, fresh);
    }
    if (m_entries.IsOkay() != ZV_OK) return Spare();
    value_type& entry = m_entries[i];
    // A key or value kept by value (a string) reports here whether its copy succeeded.
    if (ZvStoredStatus(entry.first) != ZV_OK || ZvStoredStatus(entry.second) != ZV_OK) {
      m_entries.MarkInError();
      return Spare();
    }
    return entry.second;
  }

  // Clears both flags; 1002 when the entries are in the error state, else 1000.
  ZvResultCode IsOkay() const {
    m_unchecked = 0;
    return m_entries.IsOkay();
  }
  bool NotDirty() const { return m_unchecked == 0; }

  // Room for n entries in one block. Sets the map's flag: call IsOkay() before the next
  // operation on the map (1002, and an empty map, when there was no memory).
  void reserve(uint32_t n) {
    m_unchecked = 1;
    m_entries.reserve(n);
  }

  // Whether one more entry goes in without a new block, so that inserting it cannot fail. An
  // insertion that needs a new block and gets none leaves the map in the error state, empty:
  // a map whose values are the only pointers to what they hold grows beside itself instead.
  bool HasRoomForOneMore() const { return m_entries.HasRoomFor(m_entries.size() + 1); }

  // Exchanges the entries and both flags with `other`.
  void swap(ZvStdMap& other) {
    m_entries.swap(other.m_entries);
    unsigned char t = m_unchecked;
    m_unchecked = other.m_unchecked;
    other.m_unchecked = t;
  }

  // For maps that own their values: deletes every non-null value, then releases the entries.
  // The map is empty afterwards.
  void DeleteValuesAndDestroy()
    requires std::is_pointer_v<V>
  {
    for (value_type* e = begin(); e != end(); ++e) {
      if (e->second) delete e->second;
    }
    ZvStdVector<value_type> released;
    released.swap(m_entries);
  }

 private:
  // Index of the entry equal to `key`, or the size; `insertAt` receives the place where
  // `key` belongs. Asserts both flags clear.
  uint32_t FindIndex(const K& key, uint32_t& insertAt) const {
    insertAt = LowerBoundIndex(key);
    uint32_t n = m_entries.size();
    if constexpr (ZvKeyOrder<K>::kTolerant) {
      const value_type* first = begin();
      for (uint32_t k = 0; k < n; ++k) {
        if (ZvKeyOrder<K>::Equal(first[k].first, key)) return k;
      }
      return n;
    } else {
      uint32_t i = insertAt;
      if (i < n && ZvKeyOrder<K>::Equal(m_entries[i].first, key)) return i;
      return n;
    }
  }
  uint32_t FindIndex(const K& key) const {
    uint32_t insertAt = 0;
    return FindIndex(key, insertAt);
  }

  // What operator[] hands out when no entry could be made: a fresh value-initialised value.
  static V& Spare() {
    static V spare;
    spare = V();
    return spare;
  }

  ZvStdVector<value_type> m_entries;
  mutable unsigned char m_unchecked;
};
