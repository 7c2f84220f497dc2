// libFuzzer target of the Gexa object reader (see ZvGexaFuzzEntry.h for what it checks).
#include <cstdio>
#include <cstdlib>

#include "ZvGexaFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvgexafuzz::Result result = zvgexafuzz::Run(data, size);
  if (result.outcome == zvgexafuzz::Outcome::kBroken) {
    std::fprintf(stderr, "zv_gexa_fuzz: round trip broken: %s\n", result.reason.c_str());
    std::abort();
  }
  return 0;
}
