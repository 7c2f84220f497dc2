// libFuzzer target of the SAT reader and writer (see ZvSatFuzzEntry.h for what it checks).
#include <cstdio>
#include <cstdlib>

#include "ZvSatFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvfuzz::Result result = zvfuzz::Run(data, size);
  if (result.outcome == zvfuzz::Outcome::kBroken) {
    std::fprintf(stderr, "zv_sat_fuzz: round trip broken: %s\n", result.reason.c_str());
    std::abort();
  }
  return 0;
}
