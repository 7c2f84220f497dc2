// libFuzzer target of the host's import entry (see ZvImportFuzzEntry.h for what it checks).
#include <cstdio>
#include <cstdlib>

#include "ZvImportFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zvimportfuzz::Result result = zvimportfuzz::Run(data, size);
  if (result.outcome == zvimportfuzz::Outcome::kBroken) {
    std::fprintf(stderr, "zv_import_fuzz: %s\n", result.reason.c_str());
    std::abort();
  }
  return 0;
}
