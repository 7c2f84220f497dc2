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
