// The failure trace of the geometry mathematics: every failing level reports its code under the
// source name "ZvRuvoMath" with its line, and returns the code unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RMC_SOURCE "ZvRuvoMath"

// One entry of the failure trace from this line.
#define ZV_RMC_REPORT(code)                                                 \
  qkos_ErrorMessage((code), ZV_RMC_SOURCE, static_cast<uint32_t>(__LINE__), \
                    static_cast<const char*>(nullptr))

// Evaluates a result-code expression; on failure traces it here and returns it.
#define ZV_RMC_CHECK(expr)        \
  do {                            \
    ZvResultCode zv_rc_ = (expr); \
    if (zv_rc_ != ZV_OK) {        \
      ZV_RMC_REPORT(zv_rc_);      \
      return zv_rc_;              \
    }                             \
  } while (0)

// Traces a failure detected here and returns it.
#define ZV_RMC_FAIL_WITH(code) \
  do {                         \
    ZV_RMC_REPORT(code);       \
    return (code);             \
  } while (0)

// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RMC_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), ZV_RMC_SOURCE, __LINE__, ZV_ASSERT_FAILURE)

// A programming error: reports the message and ends the process (status 1).
#define ZV_RMC_FAILURE(msg) zv_failure((msg), ZV_RMC_SOURCE, __LINE__)
