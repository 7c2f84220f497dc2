// The answer of a processor conversion that is not built yet: a trace with the text and 1001.
#pragma once
#include "ZvCommon.h"

#define ZV_SAT_NOT_BUILT_YET()                                                              \
  do {                                                                                      \
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), "not built yet"); \
    return ZV_FAIL;                                                                         \
  } while (0)
