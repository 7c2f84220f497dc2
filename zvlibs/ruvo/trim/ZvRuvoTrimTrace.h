// The failure trace of the trimming tools: every failing level reports its code under the source
// name "ZvRuvoTrim" with its line, and returns the code unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RUVO_TRIM "ZvRuvoTrim"

#define ZV_RTR_REPORT(code) ZV_SOURCE_REPORT(ZV_RUVO_TRIM, code)
#define ZV_RTR_CHECK(expr) ZV_SOURCE_CHECK(ZV_RUVO_TRIM, expr)
#define ZV_RTR_FAIL_WITH(code) ZV_SOURCE_FAIL_WITH(ZV_RUVO_TRIM, code)
// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RTR_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), ZV_RUVO_TRIM, __LINE__, ZV_ASSERT_FAILURE)
// Returns the continuing assertion's 1005 when the condition does not hold.
#define ZV_RTR_REQUIRE(cond)                   \
  do {                                         \
    if (!(cond)) return ZV_RTR_ASSERT2(false); \
  } while (0)
// The kernel's own continuing assertion: reports 1005 with the text "QK_ASSERT" and goes on.
#define ZV_RTR_QK_ASSERT(cond)                                                          \
  do {                                                                                  \
    if (!(cond))                                                                        \
      qkos_ErrorMessage(ZV_ASSERT_FAILURE, ZV_RUVO_TRIM, static_cast<uint32_t>(__LINE__), \
                        "QK_ASSERT");                                                   \
  } while (0)

// Result codes of the trimming tools beside the foundation's.
enum : int32_t {
  ZV_RTR_NOT_IN_FACE = 1006,         // a loop use outside a face use, a region missing
  ZV_RTR_CANNOT_PROJECT = 2323,      // "Could not project model space curves onto surface"
  ZV_RTR_FLIPPED_ORIENTATION = 2338  // "Had to flip surface orientation to make a correct face"
};
