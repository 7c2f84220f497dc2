// ZvStdVector<T>: the translator's growable array.
//
// Never throws. Storage comes from ZvAllocate/ZvFree in blocks of 16 * 2^k slots, and every slot
// of a block holds a constructed T for the life of the block. A failed allocation, or a copy
// from a vector in the error state, puts the vector into a sticky error state (no block,
// capacity 1, size 0) that IsOkay() reports as 1002.
//
// A vector made with new lives in the translator's pool (ZvNewDelete): such a new gives null,
// never an exception, when the pool has no memory.
//
// Assertions name this header and the line that the translator's assertion texts give for each
// accessor (size 62, begin 64, end 66, const begin 68, const end 70, [] 73, const [] 75, back 81,
// const back 83, pop_back 85, clear 91, reserve 139, erase 321 and 322).
//
// Unchecked flag: every operation that may fail sets it, IsOkay() clears it, and every accessor
// asserts it clear. Check IsOkay() after each growing or copying operation before reading again.
//
// An element kept by value whose copy fails (a string that gets no memory) puts the whole vector
// into the error state, so the failure is never hidden inside one element.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "ZvCommon.h"

// Status of an element after it was copied to a new place. The result is taken for its effects
// (it clears the unchecked flag of a copied string or inner vector, runs the IsOkay of an object
// pointed to, lets a map entry report a failing member); the vector does not act on it.
//   - classes with an IsOkay() member: that member;
//   - pointers to classes with an IsOkay() member: 1000 for null, else the object's IsOkay();
//   - a type for which a ZvEntryStatus(const T&) overload is visible (the map entries): that;
//   - records with `first` and `second` members: the status of each member, first then second;
//   - everything else: 1000.
template <class T>
inline ZvResultCode ZvElementStatus(const T& element) {
  if constexpr (requires { element.IsOkay(); }) {
    return element.IsOkay();
  } else if constexpr (std::is_pointer_v<T>) {
    if constexpr (requires { element->IsOkay(); }) {
      return element ? static_cast<ZvResultCode>(element->IsOkay()) : ZV_OK;
    } else {
      return ZV_OK;
    }
  } else if constexpr (requires { ZvEntryStatus(element); }) {
    return ZvEntryStatus(element);
  } else if constexpr (requires { element.first; element.second; }) {
    ZvResultCode rc = ZvElementStatus(element.first);
    if (rc != ZV_OK) return rc;
    return ZvElementStatus(element.second);
  } else {
    return ZV_OK;
  }
}

// True when copying `source` left `copy` in the error state although `source` was not: a member
// kept by value (a string, an inner vector) could not get its memory. The vector then enters its
// own error state instead of keeping a damaged element.
template <class T>
inline bool ZvCopyFailed(const T& copy, const T& source) {
  if constexpr (requires { copy.InError(); }) {
    return copy.InError() && !source.InError();
  } else if constexpr (!std::is_pointer_v<T> && requires { copy.first; copy.second; }) {
    return ZvCopyFailed(copy.first, source.first) || ZvCopyFailed(copy.second, source.second);
  } else {
    return false;
  }
}

template <class T>
class ZvStdVector : public ZvNewDelete {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "element alignment exceeds what ZvAllocate guarantees");
  static_assert(sizeof(T) <= 0xFFFFFFFFu, "element too large");

 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;

  ZvStdVector() : m_data(nullptr), m_capacity(0), m_size(0), m_unchecked(0) {}

  ZvStdVector(const ZvStdVector& source) : m_data(nullptr), m_capacity(0), m_size(0), m_unchecked(1) {
    if (source.InError()) {
      MarkInError();
      return;
    }
    reserve(source.m_size);
    if (InError()) return;
    if (!CopyElements(m_data, source.m_data, source.m_size)) {
      MarkInError();
      return;
    }
    m_size = source.m_size;
  }

  ~ZvStdVector() { ReleaseBlock(m_data, m_capacity); }

  ZvStdVector& operator=(const ZvStdVector& source) {
    if (&source == this) return *this;
    if (InError() || source.InError()) {
      MarkInError();
      return *this;
    }
    reserve(source.m_size);
    if (InError()) return *this;
    if (!CopyElements(m_data, source.m_data, source.m_size)) {
      MarkInError();
      return *this;
    }
    m_size = source.m_size;
    return *this;
  }

  // ---- Status -----------------------------------------------------------------------------

  // Clears the unchecked flag; 1002 in the error state, else 1000.
  ZvResultCode IsOkay() const {
    m_unchecked = 0;
    return InError() ? ZV_OUT_OF_MEMORY : ZV_OK;
  }

  bool InError() const { return m_capacity == 1 && m_data == nullptr; }

  // Whether the block holds n elements without being replaced: growing to n then needs no
  // allocation, so it cannot fail (a full block is replaced by one of the same capacity).
  bool HasRoomFor(uint32_t n) const { return n < m_capacity; }

  // Destroys every slot, releases the block and enters the error state. The flag is untouched.
  void MarkInError() {
    ReleaseBlock(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 1;
    m_size = 0;
  }

  // Exchanges block, capacity, size and flag with `other`.
  void swap(ZvStdVector& other) {
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_size, other.m_size);
    std::swap(m_unchecked, other.m_unchecked);
  }

  // ---- Access -----------------------------------------------------------------------------

  uint32_t size() const {
    ZV_ASSERT_AT(NotDirty(), 62);
    return m_size;
  }

  T* begin() {
    ZV_ASSERT_AT(NotDirty(), 64);
    return m_data;
  }
  T* end() {
    ZV_ASSERT_AT(NotDirty(), 66);
    return m_data + m_size;
  }
  const T* begin() const {
    ZV_ASSERT_AT(NotDirty(), 68);
    return m_data;
  }
  const T* end() const {
    ZV_ASSERT_AT(NotDirty(), 70);
    return m_data + m_size;
  }

  T& operator[](uint32_t i) {
    ZV_ASSERT_AT(NotDirty() && i < m_size, 73);
    return m_data[i];
  }
  const T& operator[](uint32_t i) const {
    ZV_ASSERT_AT(NotDirty() && i < m_size, 75);
    return m_data[i];
  }

  T& back() {
    ZV_ASSERT_AT(NotDirty() && m_size != 0, 81);
    return m_data[m_size - 1];
  }
  const T& back() const {
    ZV_ASSERT_AT(NotDirty() && m_size != 0, 83);
    return m_data[m_size - 1];
  }

  // ---- Changes ----------------------------------------------------------------------------

  // Drops the last element; its slot keeps the value.
  void pop_back() {
    ZV_ASSERT_AT(NotDirty() && m_size != 0, 85);
    --m_size;
  }

  // Size 0; the block and every slot stay.
  void clear() {
    ZV_ASSERT_AT(NotDirty(), 91);
    m_size = 0;
  }

  // Room for n elements. A request equal to the capacity replaces the block by one of the same
  // capacity. Sets the flag.
  void reserve(uint32_t n) {
    T* oldData = nullptr;
    uint32_t oldCapacity = 0;
    Grow(n, false, oldData, oldCapacity);
    ReleaseBlock(oldData, oldCapacity);
  }

  // Growing keeps whatever the new slots hold; shrinking only lowers the size. Sets the flag.
  void resize(uint32_t n) {
    m_unchecked = 1;
    if (!InError() && n >= m_size) reserve(n);
    if (!InError()) m_size = n;
  }

  // Appends a copy of `value`, which may be an element of this vector. Nothing happens in the
  // error state (the flag included).
  void push_back(const T& value) {
    if (InError()) return;
    T* oldData = nullptr;
    uint32_t oldCapacity = 0;
    // The old block outlives the assignment: `value` may live in it.
    Grow(m_size + 1, false, oldData, oldCapacity);
    if (!InError()) {
      if (AssignOne(m_data[m_size], value))
        ++m_size;
      else
        MarkInError();
    }
    ReleaseBlock(oldData, oldCapacity);
  }

  // Inserts a copy of `value` before `pos` (a slot or end()). `value` may be an element of this
  // vector.
  void insert(T* pos, const T& value) {
    uint32_t index = 0;
    T* oldData = nullptr;
    uint32_t oldCapacity = 0;
    const T* source = &value;
    if (!InError()) {
      T* first = begin();
      index = ZvPointerDifference<T>(pos, first);
      ZV_ASSERT_AT(index <= m_size, 64);
      // A value inside the block is read from the old block after moving to a new one.
      bool aliased = InBlock(source);
      Grow(m_size + 1, aliased, oldData, oldCapacity);
    }
    if (InError()) return;
    if (CopyElements(m_data + index + 1, m_data + index, m_size - index) &&
        AssignOne(m_data[index], *source))
      ++m_size;
    else
      MarkInError();
    ReleaseBlock(oldData, oldCapacity);
  }

  // Inserts copies of [first, last) before `pos`. The range may lie inside this vector.
  void insert(T* pos, const T* first, const T* last) {
    uint32_t count = ZvPointerDifference<T>(last, first);
    uint32_t index = 0;
    T* oldData = nullptr;
    uint32_t oldCapacity = 0;
    if (!InError()) {
      T* start = begin();
      index = ZvPointerDifference<T>(pos, start);
      ZV_ASSERT_AT(index <= m_size, 64);
      ZV_ASSERT_AT(count < 0x7FFFFFFFu - m_size, 139);
      bool aliased = count != 0 && InBlock(first);
      Grow(m_size + count, aliased, oldData, oldCapacity);
    }
    if (InError()) return;
    bool copied = CopyElements(m_data + index + count, m_data + index, m_size - index);
    for (uint32_t k = 0; copied && k < count; ++k) copied = AssignOne(m_data[index + k], first[k]);
    if (copied)
      m_size += count;
    else
      MarkInError();
    ReleaseBlock(oldData, oldCapacity);
  }

  // Removes the element at `pos`; the tail moves down and the last slot keeps its old value.
  void erase(T* pos) {
    ZV_ASSERT_AT(NotDirty(), 321);
    ZV_ASSERT_AT(begin() <= pos && pos < end(), 322);
    uint32_t index = ZvPointerDifference<T>(pos, begin());
    if (InError()) return;
    if (CopyElements(m_data + index, m_data + index + 1, m_size - index - 1))
      --m_size;
    else
      MarkInError();
  }

 protected:
  // Assigns `count` elements from `source` to `destination` (downwards when the destination
  // overlaps above the source) and takes the status of each copied element. Sets the flag.
  // False when an element could not be copied (the caller puts the vector into the error state).
  bool CopyElements(T* destination, const T* source, uint32_t count) {
    m_unchecked = 1;
    if (source < destination && destination < source + count) {
      for (uint32_t k = count; k-- > 0;) {
        if (!AssignOne(destination[k], source[k])) return false;
        (void)ZvElementStatus(destination[k]);
      }
    } else {
      for (uint32_t k = 0; k < count; ++k) {
        if (!AssignOne(destination[k], source[k])) return false;
        (void)ZvElementStatus(destination[k]);
      }
    }
    return true;
  }

 private:
  bool NotDirty() const { return m_unchecked == 0; }

  // Assigns one element (nothing for an element onto itself); false when the copy failed.
  static bool AssignOne(T& destination, const T& source) {
    if (&destination == &source) return true;
    destination = source;
    return !ZvCopyFailed(destination, source);
  }

  bool InBlock(const T* p) const {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t lo = reinterpret_cast<uintptr_t>(m_data);
    return m_data != nullptr && a >= lo && a < lo + uint64_t(m_capacity) * sizeof(T);
  }

  // Destroys every slot of a block and frees it; nothing for a null block.
  static void ReleaseBlock(T* data, uint32_t capacity) {
    if (!data) return;
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (uint32_t k = 0; k < capacity; ++k) data[k].~T();
    }
    ZvFree(data);
  }

  // Makes room for n elements. When the block is replaced the old one is handed back through
  // oldData/oldCapacity, still holding its elements, for the caller to release. `fresh` asks for
  // a new block even when the current one is large enough. Sets the flag.
  void Grow(uint32_t n, bool fresh, T*& oldData, uint32_t& oldCapacity) {
    oldData = nullptr;
    oldCapacity = 0;
    m_unchecked = 1;
    if (HasRoomFor(n) && !fresh) return;
    ZV_ASSERT_AT(n < 0x7FFFFFFFu, 139);
    if (InError()) return;
    uint32_t c = m_capacity ? m_capacity : 16;
    while (c < n) c *= 2;
    // ZvAllocate forms count * size in 64 bits and refuses what does not fit.
    T* block = reinterpret_cast<T*>(ZvAllocate(c, static_cast<uint32_t>(sizeof(T))));
    if (!block) {
      MarkInError();
      return;
    }
    for (uint32_t k = 0; k < c; ++k) ::new (static_cast<void*>(block + k)) T;
    if (!CopyElements(block, m_data, m_size)) {
      ReleaseBlock(block, c);
      MarkInError();
      return;
    }
    oldData = m_data;
    oldCapacity = m_capacity;
    m_data = block;
    m_capacity = c;
  }

  T* m_data;
  uint32_t m_capacity;
  uint32_t m_size;
  mutable unsigned char m_unchecked;
};

// Appends `value` so that a failure keeps everything the vector held. A vector that cannot grow
// drops its block and all its elements (the error state); here the larger block is built beside
// the current one and only taken over once it holds every element, so on 1002 the vector is as
// it was. `room` is the owner's record of the current block's slots (0 before the first append):
// below size + 1 the vector takes one more element without allocating. Blocks double, so n
// appends cost O(n) copies in all. The flag of `v` must be clear; it is clear again afterwards.
// For elements whose copy cannot fail (numbers, pointers).
template <class T>
ZvResultCode ZvAppendKeepingOnFailure(ZvStdVector<T>& v, uint32_t& room, const T& value) {
  const uint32_t count = v.size();
  if (count + 1 < room) {
    v.push_back(value);
    return v.IsOkay();
  }
  ZvStdVector<T> grown;
  grown.resize(count + 1);
  if (grown.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  for (uint32_t k = 0; k < count; ++k) grown[k] = v[k];
  grown[count] = value;
  v.swap(grown);
  uint32_t slots = 16;
  while (slots < count + 1) slots *= 2;
  room = slots;
  return ZV_OK;
}
