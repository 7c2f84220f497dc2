// Storage helpers shared by the kernel's arrays (QkTA<T>, QkSArray<T>): blocks from the pool
// of the array's context, capacities of 16 doubled, element text for dumps.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "qk/QkDefs.h"
#include "qk/QkObject.h"

namespace qk_detail {

// The capacity chosen for n elements: 16 doubled while below n; 0 when it would not fit in
// 32 bits.
inline uint32_t GrownCapacity(uint64_t n) {
  uint64_t c = 16;
  while (c < n) c *= 2;
  return c > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(c);
}

// A zero-filled block of `count` elements of `width` bytes from `pool`, or null.
inline void* TakeBlock(uint64_t count, size_t width, const QkMemPool* pool) {
  if (count > 0xFFFFFFFFull || width > 0xFFFFFFFFull) return nullptr;
  return qkos_Calloc(static_cast<uint32_t>(count), static_cast<uint32_t>(width), pool);
}

// The storage of one array: its block, size and capacity, and the moves both arrays make on
// them. Nothing here reports; the arrays report at their own call sites.
template <class T>
class QkArrayStore {
 protected:
  QkArrayStore() : m_external(0), m_data(nullptr), m_size(0), m_capacity(0) {}
  ~QkArrayStore() = default;
  QkArrayStore(const QkArrayStore&) = delete;
  QkArrayStore& operator=(const QkArrayStore&) = delete;

  // Works in the caller's buffer of `slots` elements; it is never freed here.
  void Borrow(T* data, uint32_t slots) {
    m_external = 1;
    m_data = data;
    m_capacity = slots;
  }
  // Elements that lie in the storage.
  uint32_t Held() const {
    if (!m_data) return 0;
    return m_size < m_capacity ? m_size : m_capacity;
  }
  // Slot i when it lies in the storage; otherwise a zeroed scratch element outside the array.
  T& Slot(uint32_t i) const {
    if (m_data && i < m_capacity) return m_data[i];
    static thread_local T scratch;
    std::memset(static_cast<void*>(&scratch), 0, sizeof(T));
    return scratch;
  }
  // Size 0; the storage is kept and the first bytes of the block are cleared.
  void Clear() {
    m_size = 0;
    if (m_data) {
      uint64_t bytes = static_cast<uint64_t>(m_capacity) * sizeof(T);
      std::memset(static_cast<void*>(m_data), 0, bytes < 8 ? static_cast<size_t>(bytes) : 8);
    }
  }
  // Size 0, own storage given back to the pool of `owner` (the array itself).
  void Release(const QkObject& owner) {
    FreeOwn(owner);
    m_external = 0;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
  }
  void FreeOwn(const QkObject& owner) {
    if (m_data && !m_external) qkos_Free(m_data, owner.GetMemPool());
  }
  // Size n > 0 with new elements zero: in place when the block is large enough, otherwise in
  // a block of the grown capacity holding the elements kept. False (nothing changed) when no
  // block can be had.
  bool Resize(uint32_t n, const QkObject& owner) {
    if (m_data && n <= m_capacity) {
      if (n > m_size)
        std::memset(static_cast<void*>(m_data + m_size), 0,
                    static_cast<size_t>(n - m_size) * sizeof(T));
      m_size = n;
      return true;
    }
    uint32_t c = GrownCapacity(n);
    return c != 0 && Replace(c, Held(), n, owner);
  }
  // Capacity exactly n; the size shrinks with it. False (nothing changed) without a block.
  bool Reserve(uint32_t n, const QkObject& owner) {
    uint32_t held = Held();
    uint32_t keep = held < n ? held : n;
    return Replace(n, keep, keep, owner);
  }
  // Own storage of `src`'s capacity holding its elements. False (nothing changed) without a
  // block; a source without storage leaves this one empty.
  bool CloneFrom(const QkArrayStore& src, const QkObject& owner) {
    if (!src.m_data || src.m_capacity == 0) {
      Release(owner);
      return true;
    }
    T* block = static_cast<T*>(TakeBlock(src.m_capacity, sizeof(T), owner.GetMemPool()));
    if (!block) return false;
    uint32_t held = src.Held();
    std::memcpy(static_cast<void*>(block), src.m_data, static_cast<size_t>(held) * sizeof(T));
    FreeOwn(owner);
    Install(block, src.m_capacity, held);
    return true;
  }
  // Copies `count` elements of `from` to slot `at` onwards (all within the storage).
  void Put(uint32_t at, const T* from, uint32_t count) {
    if (count)
      std::memcpy(static_cast<void*>(m_data + at), from, static_cast<size_t>(count) * sizeof(T));
  }
  // Moves elements index .. old - 1 up by count and zeroes the gap (the size already grown).
  void OpenGap(uint32_t index, uint32_t count, uint32_t old) {
    std::memmove(static_cast<void*>(m_data + index + count), m_data + index,
                 static_cast<size_t>(old - index) * sizeof(T));
    std::memset(static_cast<void*>(m_data + index), 0, static_cast<size_t>(count) * sizeof(T));
  }
  // Moves the elements from `end` on down to `index` (the size not yet reduced).
  void CloseGap(uint32_t index, uint64_t end) {
    if (end < m_size)
      std::memmove(static_cast<void*>(m_data + index), m_data + end,
                   static_cast<size_t>(m_size - end) * sizeof(T));
  }
  // Reverses elements start .. end - 1.
  void Reverse(uint32_t start, uint32_t end) {
    if (end == 0) return;
    uint32_t lo = start, hi = end - 1;
    while (lo < hi) {
      T t = m_data[lo];
      m_data[lo] = m_data[hi];
      m_data[hi] = t;
      ++lo;
      --hi;
    }
  }

  int32_t m_external;  // 1 while the storage is the caller's buffer
  T* m_data;
  uint32_t m_size;
  uint32_t m_capacity;

 private:
  // A block of `capacity` slots holding the first `keep` elements becomes the storage, with
  // `size` elements (the rest zero).
  bool Replace(uint32_t capacity, uint32_t keep, uint32_t size, const QkObject& owner) {
    T* block = static_cast<T*>(TakeBlock(capacity, sizeof(T), owner.GetMemPool()));
    if (!block) return false;
    if (m_data && keep)
      std::memcpy(static_cast<void*>(block), m_data, static_cast<size_t>(keep) * sizeof(T));
    FreeOwn(owner);
    Install(block, capacity, size);
    return true;
  }
  void Install(T* block, uint32_t capacity, uint32_t size) {
    m_external = 0;
    m_data = block;
    m_capacity = capacity;
    m_size = size;
  }
};

// Element text for dumps: the index and the value where the type has a plain text form.
template <class T>
inline void FormatElement(char* buf, size_t size, uint32_t index, const T& value) {
  int n = std::snprintf(buf, size, "[%u]", static_cast<unsigned>(index));
  if (n < 0 || static_cast<size_t>(n) >= size) return;
  char* p = buf + n;
  char* end = buf + size - 2;  // room for the newline and the terminator
  auto put_double = [&](double d) {
    if (p < end) *p++ = ' ';
    auto r = std::to_chars(p, end, d);
    if (r.ec == std::errc()) p = r.ptr;
  };
  if constexpr (std::is_pointer_v<T>) {
    if (end - p > 3) {
      *p++ = ' ';
      *p++ = '0';
      *p++ = 'x';
      auto r = std::to_chars(p, end, reinterpret_cast<uintptr_t>(value), 16);
      if (r.ec == std::errc()) p = r.ptr;
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    put_double(static_cast<double>(value));
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (p < end) *p++ = ' ';
    long long v = static_cast<long long>(value);
    auto r = std::to_chars(p, end, v);
    if (r.ec == std::errc()) p = r.ptr;
  } else if constexpr (requires { value.x; value.y; value.z; }) {
    put_double(value.x);
    put_double(value.y);
    put_double(value.z);
  } else if constexpr (requires { value.x; value.y; }) {
    put_double(value.x);
    put_double(value.y);
  }
  *p++ = '\n';
  *p = '\0';
}

}  // namespace qk_detail
