// libFuzzer target of the SAT processor (see ZvSatGexaFuzzEntry.h for what it checks).
#include <cstdio>
#include <cstdlib>

#include "ZvSatGexaFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvsatgexafuzz::Result result = zvsatgexafuzz::Run(data, size);
  if (result.outcome == zvsatgexafuzz::Outcome::kBroken) {
    std::fprintf(stderr, "zv_satgexa_fuzz: %s\n", result.reason.c_str());
    std::abort();
  }
  return 0;
}
