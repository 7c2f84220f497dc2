// Results of NURBS library calls.
#include "ZvGexaNurbs.h"

namespace {

constexpr ZvResultCode kInsufficientStorage = 2159;
constexpr ZvResultCode kMemoryAllocation = 2165;

}  // namespace

ZvResultCode ZvNurbsResult(short status) {
  // Only a zero status is success; any other status is ignored beyond this test.
  if (status == 0) return ZV_OK;
  // The code comes from the library's error state, not from status.
  ZvResultCode code = ConvertGexaErrorToQkStatus();
  // These two work-stack shortages are reported and then returned as plain out of memory.
  if (code == kInsufficientStorage || code == kMemoryAllocation) {
    ZV_REPORT(code);
    return ZV_OUT_OF_MEMORY;
  }
  return code;
}
