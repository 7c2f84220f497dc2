// The answer of an operation whose work comes with a part of the library not built yet: a trace
// with the text "not built yet" and 1001.
#pragma once
#include "ZvCommon.h"

#define ZV_GEXA_NOT_BUILT_YET()                                                              \
  do {                                                                                       \
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), "not built yet"); \
    return ZV_FAIL;                                                                          \
  } while (0)
