// Result codes, the failure trace, assertion handlers and raw allocation of the translator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "qk/qkos.h"

typedef int32_t ZvResultCode;

// Result codes used everywhere; the rest are listed with their texts in ZvErrorMessages.cpp.
enum : ZvResultCode {
  ZV_OK = 1000,
  ZV_FAIL = 1001,
  ZV_OUT_OF_MEMORY = 1002,
  ZV_ASSERT_FAILURE = 1005,
  ZV_INVALID_INPUT = 1007,
};

// One entry of the failure trace from the calling source file and line.
#define ZV_REPORT(code)                                                \
  qkos_ErrorMessage((code), __FILE__, static_cast<uint32_t>(__LINE__), \
                    static_cast<const char*>(nullptr))

// Evaluates a result-code expression; on failure traces it here and returns it.
#define ZV_CHECK(expr)            \
  do {                            \
    ZvResultCode zv_rc_ = (expr); \
    if (zv_rc_ != ZV_OK) {        \
      ZV_REPORT(zv_rc_);          \
      return zv_rc_;              \
    }                             \
  } while (0)

// Traces a failure detected here and returns it.
#define ZV_FAIL_WITH(code) \
  do {                     \
    ZV_REPORT(code);       \
    return (code);         \
  } while (0)

// The same three under a fixed source name in place of the file, for the components whose trace
// names the component ("ZvRuvoGeneric", "ZvRuvoMath", ...).
#define ZV_SOURCE_REPORT(source, code)                                 \
  qkos_ErrorMessage((code), (source), static_cast<uint32_t>(__LINE__), \
                    static_cast<const char*>(nullptr))
#define ZV_SOURCE_CHECK(source, expr)   \
  do {                                  \
    ZvResultCode zv_rc_ = (expr);       \
    if (zv_rc_ != ZV_OK) {              \
      ZV_SOURCE_REPORT(source, zv_rc_); \
      return zv_rc_;                    \
    }                                   \
  } while (0)
#define ZV_SOURCE_FAIL_WITH(source, code) \
  do {                                    \
    ZV_SOURCE_REPORT(source, code);       \
    return (code);                        \
  } while (0)

// The trace overload with a 16-bit-character text: forwards code, file and line (the text is
// not forwarded; the library passes null).
void qkos_ErrorMessage(int32_t code, const char* file, int32_t line, const char16_t* text);

// Unrecoverable assertion: returns only when the condition holds, else ends the process (status 1).
void zv_assert(int condition, const char* file, unsigned line);
void zv_assert(bool condition, const char* file, unsigned line);
// Continuing assertion: 1000 when the condition holds, else reports and returns `code`.
ZvResultCode zv_assert2(int condition, const char* file, unsigned line, ZvResultCode code);
ZvResultCode zv_assert2(bool condition, const char* file, unsigned line, ZvResultCode code);
// A branch that must never run: reports the message and ends the process (status 1).
[[noreturn]] void zv_failure(const char* message, const char* file, unsigned line);

#define ZV_ASSERT(cond) zv_assert(static_cast<bool>(cond), __FILE__, __LINE__)
// The same with a fixed line: the containers' headers name, for each assertion, the line that
// the translator's assertion texts have always carried for it, whatever line it stands on here.
#define ZV_ASSERT_AT(cond, line) zv_assert(static_cast<bool>(cond), __FILE__, (line))
// A trace entry from this file with a fixed line (see ZV_ASSERT_AT).
#define ZV_REPORT_AT(code, line)                                      \
  qkos_ErrorMessage((code), __FILE__, static_cast<uint32_t>(line), \
                    static_cast<const char*>(nullptr))
#define ZV_FAILURE(msg) zv_failure((msg), __FILE__, __LINE__)

// Element count from `earlier` to `later` as an unsigned 32-bit index.
template <class T>
inline uint32_t ZvPointerDifference(const T* later, const T* earlier) {
  uint64_t diff = static_cast<uint64_t>(later - earlier);
  zv_assert(diff < 0xFFFFFFFFull, __FILE__, 560);
  return static_cast<uint32_t>(diff);
}

// Fixed English text of a result code; "" for success, general failure and unknown codes.
const char* ZvLookupErrorMessage(ZvResultCode code);

// ---- Allocation ----------------------------------------------------------------------------

// Base of translator classes allocated from the translator's memory pool. A `new` of such a
// class never throws: it gives null when the pool has no memory (the nothrow form, which a
// class-scope operator new would otherwise hide, does the same).
class ZvNewDelete {
 public:
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return operator new(size);
  }
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  static void CreateZVPool();
  static void CleanZVPool();
  static void CompactZVPool();
  // The current pool handle (null until CreateZVPool).
  static QkMemPool* GetZVPool();
};

// count*size bytes from the runtime heap, not initialised; null when there is no memory or the
// product (formed in 64 bits) does not fit in 32 bits. Released with ZvFree.
char* ZvAllocate(uint32_t count, uint32_t size) noexcept;
void ZvFree(void* p) noexcept;
// A new copy of a NUL-terminated text, or null.
char* ZvStrDup(const char* text) noexcept;

// 32 bytes of 'Z' meant for the border of a structure; a changed byte ends the process.
class ZvGuardedBorderSpace {
 public:
  ZvGuardedBorderSpace();
  ZvGuardedBorderSpace(const ZvGuardedBorderSpace& other);
  ZvGuardedBorderSpace& operator=(const ZvGuardedBorderSpace& other);
  ~ZvGuardedBorderSpace();
  void AssertValid() const;
  unsigned char* Bytes() { return m_bytes; }

 private:
  unsigned char m_bytes[32];
};
