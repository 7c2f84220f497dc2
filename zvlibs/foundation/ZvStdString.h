// The translator's byte string. It never throws: a failed allocation, or an error carried over
// from another string, puts it into a sticky error state. Every fallible operation sets the
// unchecked flag; call IsOkay() before the next access (every accessor asserts the flag clear).
#pragma once
#include <concepts>
#include <cstdint>
#include <iosfwd>

#include "ZvCommon.h"

class ZvStdString : public ZvNewDelete {
 public:
  static constexpr uint32_t npos = 0xFFFFFFFFu;

  // Empty, flag clear, nothing allocated.
  ZvStdString() : m_buffer(nullptr), m_capacity(0), m_length(0), m_unchecked(0) {}
  // A source in the error state gives the error state; the source flag is not tested.
  ZvStdString(const ZvStdString& source);
  // `count` characters of `source` from `position`; npos means up to the end.
  ZvStdString(const ZvStdString& source, uint32_t position, uint32_t count = npos);
  // A NUL-terminated text; null gives the error state.
  ZvStdString(const char* text);  // NOLINT: implicit on purpose, like the system's string
  // `count` bytes (NUL included); count 0 gives the empty string without allocating.
  ZvStdString(const char* bytes, uint32_t count);
  // `count` copies of `c`.
  ZvStdString(uint32_t count, char c);
  ~ZvStdString();

  ZvStdString& operator=(const ZvStdString& source);
  ZvStdString& operator=(const char* text);
  ZvStdString& operator+=(char c);
  ZvStdString& operator+=(const char* text);
  ZvStdString& operator+=(const ZvStdString& source);

  // ---- Access: each asserts that the unchecked flag is clear --------------------------------
  uint32_t length() const {
    CheckRead(NotDirty(), 59);
    return m_length;
  }
  uint32_t size() const {
    CheckRead(NotDirty(), 61);
    return m_length;
  }
  char* begin() {
    CheckRead(NotDirty(), 63);
    return m_buffer;
  }
  char* end() {
    CheckRead(NotDirty(), 65);
    return m_buffer + m_length;
  }
  const char* begin() const {
    CheckRead(NotDirty(), 67);
    return m_buffer;
  }
  const char* end() const {
    CheckRead(NotDirty(), 69);
    return m_buffer + m_length;
  }
  char& operator[](uint32_t i) {
    CheckRead(NotDirty() && i < m_length, 72);
    return m_buffer[i];
  }
  char operator[](uint32_t i) const {
    CheckRead(NotDirty() && i < m_length, 74);
    return m_buffer[i];
  }

  // The characters followed by a NUL (written into the buffer); "" when empty.
  const char* c_str() const;
  // Index of the first `c`, or npos.
  uint32_t find(char c) const;
  // Removes `count` characters from `position`; position + count must not pass the length.
  void erase(uint32_t position, uint32_t count);
  // The same from a position in the buffer (a template only so that erase(0, n) stays the
  // index form).
  void erase(std::same_as<char*> auto at, uint32_t count) { EraseAt(at, count); }

  bool operator==(const ZvStdString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const ZvStdString& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  // Byte order (unsigned); a proper prefix is less.
  bool operator<(const ZvStdString& other) const;

  // Clears the unchecked flag; 1002 in the error state, else 1000.
  ZvResultCode IsOkay() const {
    m_unchecked = 0;
    return InError() ? ZV_OUT_OF_MEMORY : ZV_OK;
  }
  bool InError() const { return m_capacity == 1 && m_buffer == nullptr; }
  // Releases the buffer and enters the error state.
  void MarkInError();

 private:
  bool NotDirty() const { return m_unchecked == 0; }
  // The accessors' assertion, naming this header and the accessor's line.
  void CheckRead(bool ok, unsigned line) const {
    if (!ok) [[unlikely]]
      zv_assert(0, __FILE__, line);
  }
  void SetUnchecked() { m_unchecked = 1; }
  void EraseAt(char* at, uint32_t count);
  // Replaces the contents with n characters at `text` (which may lie in the own buffer).
  void Assign(const char* text, uint32_t n);
  // Appends n characters at `text` (which may lie in the own buffer).
  void Append(const char* text, uint64_t n);
  // Distance of `p` into the own buffer, or -1 when it points elsewhere.
  int64_t OffsetInBuffer(const char* p) const;

  char* m_buffer;
  uint32_t m_capacity;
  uint32_t m_length;
  mutable uint8_t m_unchecked;
};

ZvStdString operator+(const char* left, const ZvStdString& right);
ZvStdString operator+(const ZvStdString& left, const char* right);

// Writes the text that c_str() gives.
std::ostream& operator<<(std::ostream& out, const ZvStdString& s);

// Grows `buffer` so that it holds at least `needed` characters plus a terminator, keeping the
// first `keep` characters. Capacity 7 at the first allocation, then doubling. Returns false,
// changing nothing, when there is no memory. A request of 0x7FFFFFFF characters or more ends
// the process (unrecoverable assertion).
bool ZvStringReserve(uint32_t& capacity, char*& buffer, uint32_t keep, uint64_t needed);

// A borrowed NUL-terminated text, ordered like strcmp. Usable as a key of the sorted
// containers.
class ZvOrderedCharPointer {
 public:
  ZvOrderedCharPointer(const char* text = nullptr) : m_text(text) {}  // NOLINT
  ZvOrderedCharPointer(const ZvOrderedCharPointer& other) = default;
  void operator=(const ZvOrderedCharPointer& other) { m_text = other.m_text; }
  void operator=(const char* text) { m_text = text; }
  const char* get() const { return m_text; }
  bool operator<(const ZvOrderedCharPointer& other) const;
  bool operator==(const ZvOrderedCharPointer& other) const;

 private:
  const char* m_text;
};
