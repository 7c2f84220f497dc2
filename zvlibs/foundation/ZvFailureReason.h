// Why an operation failed, in words. The failure trace carries the texts that the failing
// levels give (the kernel's "the edge crosses a seam of the surface", the reader's "the file is
// empty"), while result codes such as 1001 have no text of their own: a reason taken before an
// operation names, after its failure, the text reported on this thread while it ran.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdString.h"

// Traces a failure detected here with a text that says why (a ZvFailureReason finds it), and
// returns it; the second form under a fixed source name.
#define ZV_FAIL_BECAUSE(code, text)                                                 \
  do {                                                                            \
    qkos_ErrorMessage((code), __FILE__, static_cast<uint32_t>(__LINE__), (text)); \
    return (code);                                                                \
  } while (0)
#define ZV_SOURCE_FAIL_BECAUSE(source, code, text)                                  \
  do {                                                                            \
    qkos_ErrorMessage((code), (source), static_cast<uint32_t>(__LINE__), (text)); \
    return (code);                                                                \
  } while (0)

class ZvFailureReason {
 public:
  // Starts listening: texts reported on this thread from here on count.
  ZvFailureReason();
  // Texts reported on this thread after number `mark` (qkos_FailureTextNumber) count.
  explicit ZvFailureReason(uint64_t mark) : m_mark(mark) {}

  // The reason of a failure with `code`: the code's own text from the error table, followed
  // after ": " by the latest text reported with the same code since the start, when there is
  // one and it says more. A code without a text of its own takes the latest text reported
  // with it, else the latest text reported with any code; when nothing was reported, "result
  // code N, no reason given" (with `orGeneric` false: the empty string). An empty string also
  // when memory runs out, and for 1000. As every string handed out, check it with IsOkay
  // before use.
  ZvStdString Text(ZvResultCode code, bool orGeneric = true) const;

  // Only texts reported from here on count.
  void Restart();

 private:
  uint64_t m_mark;
};
