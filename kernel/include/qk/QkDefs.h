// Result codes and the continuing assertion of the geometry kernel's headers.
#pragma once
#include <cstdint>

#include "qk/qkos.h"

// Result codes of the kernel (a result is a signed 32-bit value).
enum : int32_t {
  QK_SUCCESS = 1000,
  QK_FAILURE = 1001,
  QK_OUT_OF_MEMORY = 1002,
  QK_ASSERT_FAILED = 1005,
  QK_INVALID_INPUT = 1007,
};

// Continuing assertion: when `cond` fails, reports 1005 with this header, the given line and
// "QK_ASSERT", and execution goes on.
#define QK_ASSERT(cond, line)                                                               \
  do {                                                                                      \
    if (!(cond))                                                                            \
      qkos_ErrorMessage(1005, __FILE__, static_cast<uint32_t>(line), "QK_ASSERT");          \
  } while (0)

// A failure report without text from this header and the given line.
#define QK_REPORT(code, line)                                                               \
  qkos_ErrorMessage(static_cast<int32_t>(code), __FILE__, static_cast<uint32_t>(line),      \
                    static_cast<const char*>(nullptr))
