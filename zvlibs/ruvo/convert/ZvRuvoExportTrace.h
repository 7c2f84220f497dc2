// The failure trace of the export converter (kernel objects to Gexa objects) and its shell
// exporter: every failing level reports its code under the source name
// "ZVLibs\src\ZvRuvoGexaObject" with its line, and returns the code unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RUVO_EXPORT_SOURCE "ZVLibs\\src\\ZvRuvoGexaObject"

#define ZV_RTG_REPORT(code) ZV_SOURCE_REPORT(ZV_RUVO_EXPORT_SOURCE, code)
#define ZV_RTG_CHECK(expr) ZV_SOURCE_CHECK(ZV_RUVO_EXPORT_SOURCE, expr)
#define ZV_RTG_FAIL_WITH(code) ZV_SOURCE_FAIL_WITH(ZV_RUVO_EXPORT_SOURCE, code)
// Continuing assertion: 1000 when the condition holds, else 1005 (reported).
#define ZV_RTG_ASSERT2(cond) \
  zv_assert2(static_cast<bool>(cond), ZV_RUVO_EXPORT_SOURCE, __LINE__, ZV_ASSERT_FAILURE)
// Returns the continuing assertion's 1005 when the condition does not hold.
#define ZV_RTG_REQUIRE(cond)                   \
  do {                                          \
    if (!(cond)) return ZV_RTG_ASSERT2(false); \
  } while (0)
