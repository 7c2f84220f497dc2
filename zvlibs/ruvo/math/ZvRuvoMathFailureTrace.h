// The failure trace of the projection and intersection mathematics: every failing level
// reports its code under the source name "ZvRuvoMath" with its line, and returns the code
// unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

// One entry of the failure trace from this line.
#define ZV_RMATH_REPORT(code)                                                   \
  qkos_ErrorMessage((code), "ZvRuvoMath", static_cast<uint32_t>(__LINE__), \
                    static_cast<const char*>(nullptr))

// Evaluates a result-code expression; on failure traces it here and returns it.
#define ZV_RMATH_CHECK(expr)       \
  do {                             \
    ZvResultCode zv_rc_ = (expr);  \
    if (zv_rc_ != ZV_OK) {         \
      ZV_RMATH_REPORT(zv_rc_);     \
      return zv_rc_;               \
    }                              \
  } while (0)

// Traces a failure detected here and returns it.
#define ZV_RMATH_FAIL(code) \
  do {                      \
    ZV_RMATH_REPORT(code);  \
    return (code);          \
  } while (0)

// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RMATH_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), "ZvRuvoMath", __LINE__, ZV_ASSERT_FAILURE)

// Returns the continuing assertion's 1005 when the condition does not hold.
#define ZV_RMATH_REQUIRE(cond)                           \
  do {                                                   \
    if (!(cond)) return ZV_RMATH_ASSERT2(false);         \
  } while (0)
