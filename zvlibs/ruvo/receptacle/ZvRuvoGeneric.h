// The failure trace of the receptacles and object passing: every failing level reports its code
// under the source name "ZvRuvoGeneric" with its line, and returns the code unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RUVO_GENERIC "ZvRuvoGeneric"

#define ZV_RUVO_REPORT(code) ZV_SOURCE_REPORT(ZV_RUVO_GENERIC, code)
#define ZV_RUVO_CHECK(expr) ZV_SOURCE_CHECK(ZV_RUVO_GENERIC, expr)
#define ZV_RUVO_FAIL_WITH(code) ZV_SOURCE_FAIL_WITH(ZV_RUVO_GENERIC, code)
// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RUVO_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), ZV_RUVO_GENERIC, __LINE__, ZV_ASSERT_FAILURE)
// Returns the continuing assertion's 1005 when the condition does not hold.
#define ZV_RUVO_REQUIRE(cond)                   \
  do {                                          \
    if (!(cond)) return ZV_RUVO_ASSERT2(false); \
  } while (0)
// A programming error: reports the message and ends the process (status 1).
#define ZV_RUVO_FAILURE(msg) zv_failure((msg), ZV_RUVO_GENERIC, __LINE__)
