// The translator's byte string and the ordered text-pointer wrapper.
#include "ZvStdString.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// Returned by c_str() for an empty string, so an empty or error-state string, whose buffer may be
// null, still yields a readable text.
const char kEmptyText[1] = {0};

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

ZvStdString::ZvStdString(const ZvStdString& source)
    : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(1) {
  // The new string starts with its flag set, so the caller must call IsOkay() before reading it.
  // An error in the source is copied over, not the empty text.
  if (source.InError())
    MarkInError();
  else
    Append(source.m_buffer, source.m_length);
}

ZvStdString::ZvStdString(const ZvStdString& source, uint32_t position, uint32_t count)
    : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(1) {
  zv_assert(source.NotDirty() && position <= source.m_length, __FILE__, 45);
  // With npos the count runs to the end: for length 10 and position 3 it becomes 7.
  if (count == npos) count = source.m_length - position;
  // The end is summed in 64 bits so that a large count cannot wrap past the check.
  zv_assert(uint64_t(position) + count <= source.m_length, __FILE__, 45);
  Append(source.m_buffer + position, count);
}

ZvStdString::ZvStdString(const char* text)
    : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(1) {
  if (!text)
    MarkInError();
  else
    Append(text, std::strlen(text));
}

ZvStdString::ZvStdString(const char* bytes, uint32_t count)
    : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(1) {
  // A count of 0 returns before the null test, so null bytes with count 0 give the empty string
  // rather than the error state; the flag stays set.
  if (count == 0) return;
  if (!bytes)
    MarkInError();
  else
    Append(bytes, count);
}

ZvStdString::ZvStdString(uint32_t count, char c)
    : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(1) {
  if (!ZvStringReserve(m_capacity, m_buffer, 0, count)) {
    MarkInError();
    return;
  }
  if (count) std::memset(m_buffer, c, count);
  m_length = count;
}

ZvStdString::~ZvStdString() { ZvFree(m_buffer); }

// The error state is a null buffer with capacity 1. The reserve never produces that capacity,
// because it starts at 7 and doubles, and InError() tests exactly this pair.
void ZvStdString::MarkInError() {
  ZvFree(m_buffer);
  m_buffer = nullptr;
  m_capacity = 1;
  m_length = 0;
}

// ---- Assignment and append ------------------------------------------------------------------

int64_t ZvStdString::OffsetInBuffer(const char* p) const {
  if (!m_buffer || !p) return -1;
  uintptr_t begin = reinterpret_cast<uintptr_t>(m_buffer);
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  // The terminator slot at begin + capacity still counts as inside the block.
  if (at < begin || at > begin + m_capacity) return -1;  // the block holds capacity + 1 bytes
  return static_cast<int64_t>(at - begin);
}

void ZvStdString::Assign(const char* text, uint32_t n) {
  // A text inside the own buffer is kept across the move to a new block and re-read there.
  int64_t offset = OffsetInBuffer(text);
  uint32_t keep = 0;
  if (offset >= 0) {
    uint64_t end = static_cast<uint64_t>(offset) + n;
    // The bytes the source spans are kept across a reallocation, capped at the capacity. For
    // capacity 14, offset 4 and n 6, keep is 10.
    keep = static_cast<uint32_t>(end < m_capacity ? end : m_capacity);
  }
  if (!ZvStringReserve(m_capacity, m_buffer, keep, n)) {
    MarkInError();
    return;
  }
  // memmove, not memcpy, because a source taken from the own buffer may overlap the destination.
  if (n) std::memmove(m_buffer, offset >= 0 ? m_buffer + offset : text, n);
  m_length = n;
}

void ZvStdString::Append(const char* text, uint64_t n) {
  // The sum is formed in 64 bits so that the reserve's size assertion sees the true request.
  uint64_t needed = static_cast<uint64_t>(m_length) + n;
  int64_t offset = OffsetInBuffer(text);
  uint32_t keep = m_length;
  if (offset >= 0) {
    uint64_t end = static_cast<uint64_t>(offset) + n;
    if (end > m_capacity) end = m_capacity;
    // keep covers the current text and also any in-buffer source beyond it. Example: length 5
    // appending its own first 3 bytes gives offset 0 and end 3, so keep stays 5. needed is 8,
    // which exceeds capacity 7, so a new block keeps 5 bytes and the copy re-reads offset 0 there.
    if (end > keep) keep = static_cast<uint32_t>(end);
  }
  if (!ZvStringReserve(m_capacity, m_buffer, keep, needed)) {
    MarkInError();
    return;
  }
  if (n) std::memmove(m_buffer + m_length, offset >= 0 ? m_buffer + offset : text, n);
  m_length = static_cast<uint32_t>(needed);
}

ZvStdString& ZvStdString::operator=(const ZvStdString& source) {
  // The flag is set before the self test, so even self-assignment requires IsOkay().
  SetUnchecked();
  if (this == &source) return *this;
  if (source.InError())
    MarkInError();
  else if (!InError())
    Assign(source.m_buffer, source.m_length);
  return *this;
}

ZvStdString& ZvStdString::operator=(const char* text) {
  SetUnchecked();
  if (!text) {
    MarkInError();
    return *this;
  }
  if (!InError()) {
    size_t n = std::strlen(text);
    if (n >= 0x7FFFFFFFu)
      Append(text, n);  // too long for any string: ends in the reserve assertion
    else
      Assign(text, static_cast<uint32_t>(n));
  }
  return *this;
}

ZvStdString& ZvStdString::operator+=(char c) {
  SetUnchecked();
  if (!InError()) Append(&c, 1);
  return *this;
}

ZvStdString& ZvStdString::operator+=(const char* text) {
  SetUnchecked();
  if (!text) {
    // Like construction and assignment from a null text.
    MarkInError();
    return *this;
  }
  if (!InError()) Append(text, std::strlen(text));
  return *this;
}

ZvStdString& ZvStdString::operator+=(const ZvStdString& source) {
  SetUnchecked();
  if (source.InError())
    MarkInError();
  else if (!InError())
    Append(source.m_buffer, source.m_length);
  return *this;
}

ZvStdString operator+(const char* left, const ZvStdString& right) {
  ZvStdString result(left);
  result += right;
  return result;
}

ZvStdString operator+(const ZvStdString& left, const char* right) {
  ZvStdString result(left);
  result += right;
  return result;
}

// ---- Access ---------------------------------------------------------------------------------

const char* ZvStdString::c_str() const {
  zv_assert(NotDirty(), __FILE__, 256);
  if (m_length == 0) return kEmptyText;
  // The terminator goes into the extra slot past the capacity, so writing it never needs an
  // allocation.
  m_buffer[m_length] = 0;
  return m_buffer;
}

uint32_t ZvStdString::find(char c) const {
  zv_assert(NotDirty(), __FILE__, 246);
  // Returning early avoids passing a possibly null buffer to memchr.
  if (m_length == 0) return npos;
  const void* hit = std::memchr(m_buffer, static_cast<unsigned char>(c), m_length);
  return hit ? static_cast<uint32_t>(static_cast<const char*>(hit) - m_buffer) : npos;
}

void ZvStdString::erase(uint32_t position, uint32_t count) {
  zv_assert(NotDirty(), __FILE__, 237);
  // The end is formed in 64 bits so that a huge count cannot wrap past the check.
  zv_assert(uint64_t(position) + count <= m_length, __FILE__, 238);
  // Example: length 10, position 2 and count 3 give tail 5. Bytes 5..9 move to 2, and the length
  // becomes 7.
  uint32_t tail = m_length - position - count;
  if (tail) std::memmove(m_buffer + position, m_buffer + position + count, tail);
  m_length -= count;
}

void ZvStdString::EraseAt(char* at, uint32_t count) {
  char* first = begin();
  // Converting to an index makes the pointer form go through the same assertions.
  erase(ZvPointerDifference<char>(at, first), count);
}

bool ZvStdString::operator==(const ZvStdString& other) const {
  zv_assert(NotDirty() && other.NotDirty(), __FILE__, 209);
  if (m_length != other.m_length) return false;
  // Equal lengths of 0 skip memcmp, whose buffers may both be null.
  return m_length == 0 || std::memcmp(m_buffer, other.m_buffer, m_length) == 0;
}

bool ZvStdString::operator==(const char* text) const {
  zv_assert(NotDirty() && text != nullptr, __FILE__, 218);
  if (std::strlen(text) != m_length) return false;
  return m_length == 0 || std::memcmp(m_buffer, text, m_length) == 0;
}

bool ZvStdString::operator<(const ZvStdString& other) const {
  zv_assert(NotDirty() && other.NotDirty(), __FILE__, 227);
  uint32_t common = m_length < other.m_length ? m_length : other.m_length;
  int order = common ? std::memcmp(m_buffer, other.m_buffer, common) : 0;
  if (order != 0) return order < 0;
  // After an equal common prefix the shorter string is less: "ab" < "abc".
  return m_length < other.m_length;
}

std::ostream& operator<<(std::ostream& out, const ZvStdString& s) { return out << s.c_str(); }

// ---- ZvOrderedCharPointer --------------------------------------------------------------------

bool ZvOrderedCharPointer::operator<(const ZvOrderedCharPointer& other) const {
  return std::strcmp(m_text, other.m_text) < 0;
}

bool ZvOrderedCharPointer::operator==(const ZvOrderedCharPointer& other) const {
  return std::strcmp(m_text, other.m_text) == 0;
}
