// Collects characters into one growing buffer. Each append reports its own result; a failed
// append leaves the contents as they were.
#pragma once
#include <cstdint>
#include <cstring>

#include "ZvCommon.h"
#include "ZvStdString.h"

class ZvStringAccumulator {
 public:
  ZvStringAccumulator() : m_buffer(nullptr), m_capacity(0), m_length(0) {}
  ~ZvStringAccumulator();
  ZvStringAccumulator(const ZvStringAccumulator&) = delete;
  ZvStringAccumulator& operator=(const ZvStringAccumulator&) = delete;

  ZvResultCode operator+=(char c) {
    if (!ZvStringReserve(m_capacity, m_buffer, m_length, uint64_t(m_length) + 1)) {
      qkos_ErrorMessage(ZV_OUT_OF_MEMORY, __FILE__, 27u, static_cast<const char*>(nullptr));
      return ZV_OUT_OF_MEMORY;
    }
    m_buffer[m_length++] = c;
    return ZV_OK;
  }
  // `text` is NUL-terminated and not null.
  // A text inside the own buffer (from c_str()) is re-read from the new block after growth.
  ZvResultCode operator+=(const char* text) {
    size_t n = std::strlen(text);
    const uintptr_t at = reinterpret_cast<uintptr_t>(text),
                    first = reinterpret_cast<uintptr_t>(m_buffer);
    const bool own = m_buffer && at >= first && at <= first + m_length;
    if (!ZvStringReserve(m_capacity, m_buffer, m_length, uint64_t(m_length) + n)) {
      qkos_ErrorMessage(ZV_OUT_OF_MEMORY, __FILE__, 36u, static_cast<const char*>(nullptr));
      return ZV_OUT_OF_MEMORY;
    }
    if (own) text = m_buffer + (at - first);
    if (n) std::memmove(m_buffer + m_length, text, n);
    m_length += static_cast<uint32_t>(n);
    return ZV_OK;
  }

  // Empties the text; the buffer stays for reuse.
  void Clear() { m_length = 0; }
  uint32_t Length() const { return m_length; }
  // The collected text with a terminator; "" before the first character.
  const char* c_str() const;

 private:
  char* m_buffer;
  uint32_t m_capacity;
  uint32_t m_length;
};
