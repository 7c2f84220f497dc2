// The failure trace of the Gexa-kernel conversion's kernel-side helpers: every failing level
// reports its code under the source name "ZvRuvoGexaObject" with its line, and returns the code
// unchanged.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

#define ZV_RUVO_GEXA_OBJECT "ZvRuvoGexaObject"

// One entry of the failure trace from this line.
#define ZV_RGO_REPORT(code)                                                      \
  qkos_ErrorMessage((code), ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__), \
                    static_cast<const char*>(nullptr))

// Evaluates a result-code expression; on failure traces it here and returns it.
#define ZV_RGO_CHECK(expr)        \
  do {                            \
    ZvResultCode zv_rc_ = (expr); \
    if (zv_rc_ != ZV_OK) {        \
      ZV_RGO_REPORT(zv_rc_);      \
      return zv_rc_;              \
    }                             \
  } while (0)

// Traces a failure detected here and returns it.
#define ZV_RGO_FAIL_WITH(code) \
  do {                         \
    ZV_RGO_REPORT(code);       \
    return (code);             \
  } while (0)
