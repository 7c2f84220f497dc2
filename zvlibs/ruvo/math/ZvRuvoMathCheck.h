// The failure trace of the geometry mathematics: every failing level reports its code under the
// source name "ZvRuvoMath" with its line, and returns the code unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RMC_SOURCE "ZvRuvoMath"

#define ZV_RMC_REPORT(code) ZV_SOURCE_REPORT(ZV_RMC_SOURCE, code)
#define ZV_RMC_CHECK(expr) ZV_SOURCE_CHECK(ZV_RMC_SOURCE, expr)
#define ZV_RMC_FAIL_WITH(code) ZV_SOURCE_FAIL_WITH(ZV_RMC_SOURCE, code)
// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RMC_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), ZV_RMC_SOURCE, __LINE__, ZV_ASSERT_FAILURE)
// Returns the continuing assertion's 1005 when the condition does not hold.
#define ZV_RMC_REQUIRE(cond)                   \
  do {                                          \
    if (!(cond)) return ZV_RMC_ASSERT2(false); \
  } while (0)
// A programming error: reports the message and ends the process (status 1).
#define ZV_RMC_FAILURE(msg) zv_failure((msg), ZV_RMC_SOURCE, __LINE__)
