// Assertion handlers, the wide-text trace overload and raw allocation.
#include "ZvCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/QkMemPool.h"
#include "ZvStdString.h"
#include "ZvTestHooks.h"

namespace {

// Null until CreateZVPool is called; every ZvNewDelete allocation and release goes through this
// handle.
QkMemPool* g_zvPool = nullptr;
// Zero means no failure is injected; ZvFailAllocationAfter sets it.
uint32_t g_allocFailCountdown = 0;
uint64_t g_allocCount = 0;
uint64_t g_lastAllocBytes = 0;

// With a countdown of n, the nth later call returns true. For n = 3, calls one and two succeed and
// call three fails; the countdown is then zero and injects nothing more.
bool InjectedFailureDue() {
  if (g_allocFailCountdown == 0) return false;
  return --g_allocFailCountdown == 0;
}

void WriteAssertLine(const char* file, unsigned line, const char* tail) {
  std::fprintf(stderr, "Assertation failure in %s, line %u%s\n", file ? file : "", line, tail);
  std::fflush(stderr);
}

}  // namespace

// The line is cast to unsigned and the text is replaced by a null narrow text, so the call goes to
// the narrow overload.
void qkos_ErrorMessage(int32_t code, const char* file, int32_t line, const char16_t*) {
  qkos_ErrorMessage(code, file, static_cast<uint32_t>(line), static_cast<const char*>(nullptr));
}

void zv_assert(int condition, const char* file, unsigned line) {
  if (condition) return;
  qkos_ErrorMessage(ZV_ASSERT_FAILURE, file, line, "Assert Failure - Unrecoverable");
  WriteAssertLine(file, line, "");
  std::exit(1);
}

void zv_assert(bool condition, const char* file, unsigned line) {
  zv_assert(condition ? 1 : 0, file, line);
}

ZvResultCode zv_assert2(int condition, const char* file, unsigned line, ZvResultCode code) {
  if (condition) return ZV_OK;
  qkos_ErrorMessage(ZV_ASSERT_FAILURE, file, line, "Assert Failure - Continuing");
  WriteAssertLine(file, line, "");
  // When the condition fails but the code given is ZV_OK, the failure is still written, yet
  // success is returned; otherwise a second trace entry carries the code.
  if (code == ZV_OK) return ZV_OK;
  qkos_ErrorMessage(code, __FILE__, 99, nullptr);
  return code;
}

ZvResultCode zv_assert2(bool condition, const char* file, unsigned line, ZvResultCode code) {
  return zv_assert2(condition ? 1 : 0, file, line, code);
}

void zv_failure(const char* message, const char* file, unsigned line) {
  qkos_ErrorMessage(ZV_ASSERT_FAILURE, file, line, nullptr);
  WriteAssertLine(file, line, ":");
  std::fprintf(stderr, "    %s\n", message ? message : "");
  std::fflush(stderr);
  std::exit(1);
}

// ---- Translator pool -------------------------------------------------------------------------

void* ZvNewDelete::operator new(size_t size) noexcept {
  // The size is narrowed to 32 bits, and the request goes to whatever pool handle is current.
  return qkos_Calloc(1, static_cast<uint32_t>(size), g_zvPool);
}

void ZvNewDelete::operator delete(void* p) noexcept { qkos_Free(p, g_zvPool); }

void ZvNewDelete::CreateZVPool() {
  // Calling this again while a pool exists keeps that pool; a new one is made only after
  // CleanZVPool has reset the handle.
  if (!g_zvPool) g_zvPool = QkMemPool::CreateMemPool(0, 0, 0);
}

void ZvNewDelete::CleanZVPool() {
  QkMemPool::DestroyMemPool(g_zvPool);
  g_zvPool = nullptr;
}

void ZvNewDelete::CompactZVPool() {
  if (g_zvPool) g_zvPool->CompactPool();
}

QkMemPool* ZvNewDelete::GetZVPool() { return g_zvPool; }

// ---- Runtime heap ----------------------------------------------------------------------------

char* ZvAllocate(uint32_t count, uint32_t size) noexcept {
  // The product is formed in 64 bits: a request that does not fit in 32 bits is refused.
  uint64_t bytes = static_cast<uint64_t>(count) * size;
  if (bytes > 0xFFFFFFFFull) return nullptr;
  // The injected failure is checked only after the size check, so a refused oversized request does
  // not use up the countdown.
  if (InjectedFailureDue()) return nullptr;
  // A zero-byte request still gets a one-byte block, so success always gives non-null, while the
  // recorded size stays 0.
  char* block = new (std::nothrow) char[bytes ? static_cast<size_t>(bytes) : 1];
  if (block) {
    ++g_allocCount;
    g_lastAllocBytes = bytes;
  }
  return block;
}

void ZvFree(void* p) noexcept { delete[] static_cast<char*>(p); }

char* ZvStrDup(const char* text) noexcept {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  if (n > 0xFFFFFFFFu) return nullptr;
  char* copy = ZvAllocate(static_cast<uint32_t>(n), 1);
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// ---- Character buffers of strings and accumulators -----------------------------------------

bool ZvStringReserve(uint32_t& capacity, char*& buffer, uint32_t keep, uint64_t needed) {
  // The buffer also grows when needed equals the capacity: with capacity 10 and needed 10, the
  // capacity becomes 20.
  if (needed < capacity) return true;
  if (needed >= 0x7FFFFFFFu) {
    qkos_ErrorMessage(ZV_ASSERT_FAILURE, __FILE__, 125, "Assert Failure - Unrecoverable");
    WriteAssertLine(__FILE__, 125, "");
    std::exit(1);
  }
  uint32_t grown;
  // An empty buffer gets the larger of needed and 7. Otherwise the capacity doubles until it
  // reaches needed; capacity 10 with needed 25 gives 20, then 40.
  if (capacity == 0) {
    grown = needed > 7 ? static_cast<uint32_t>(needed) : 7;
  } else {
    grown = capacity;
    while (grown < needed) grown *= 2;  // below 2^32: needed < 2^31
  }
  // One byte more than the new capacity is allocated. On failure, the old buffer and capacity are
  // left untouched.
  char* block = ZvAllocate(grown + 1, 1);
  if (!block) return false;
  // Only the first keep bytes are carried over, and the old buffer is freed only after the copy.
  if (keep) std::memcpy(block, buffer, keep);
  ZvFree(buffer);
  buffer = block;
  capacity = grown;
  return true;
}

// ---- Guard bytes -----------------------------------------------------------------------------

ZvGuardedBorderSpace::ZvGuardedBorderSpace() { std::memset(m_bytes, 'Z', sizeof m_bytes); }

// A copy takes the other's bytes as they are, so damage in the source is carried over and is
// caught when either guard is checked.
ZvGuardedBorderSpace::ZvGuardedBorderSpace(const ZvGuardedBorderSpace& other) {
  std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
}

ZvGuardedBorderSpace& ZvGuardedBorderSpace::operator=(const ZvGuardedBorderSpace& other) {
  std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
  return *this;
}

// Destruction checks the bytes, so an overwrite is caught at the latest when the guard goes away.
ZvGuardedBorderSpace::~ZvGuardedBorderSpace() { AssertValid(); }

void ZvGuardedBorderSpace::AssertValid() const {
  for (unsigned char b : m_bytes) {
    if (b != 'Z') {
      qkos_ErrorMessage(ZV_ASSERT_FAILURE, __FILE__, 240, "Assert Failure - Unrecoverable");
      WriteAssertLine(__FILE__, 240, "");
      std::exit(1);
    }
  }
}

// ---- Test seam -------------------------------------------------------------------------------

void ZvFailAllocationAfter(uint32_t n) { g_allocFailCountdown = n; }
uint64_t ZvAllocationCount() { return g_allocCount; }
uint64_t ZvLastAllocationBytes() { return g_lastAllocBytes; }
