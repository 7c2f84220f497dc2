// What the zvsat commands share: reporting failures and reading SAT files.
#include <cstdio>
#include <cstring>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdString.h"
#include "ZvsatCommand.h"

bool ZvsatArgs::Has(const char* option) const {
  for (const auto& o : options)
    if (o.first == option) return true;
  return false;
}

const char* ZvsatArgs::Value(const char* option) const {
  const char* value = nullptr;
  for (const auto& o : options)
    if (o.first == option) value = o.second.c_str();
  return value;
}

int ZvsatFailure(const char* what, const char* path, ZvResultCode code) {
  const char* text = ZvLookupErrorMessage(code);
  std::fflush(stdout);
  std::fprintf(stderr, "zvsat: %s %s failed: result %d%s%s\n", what, path, static_cast<int>(code),
               text[0] ? ": " : "", text[0] ? text : ": the text is malformed or incomplete");
  return 1;
}

ZvResultCode ZvsatReadSatFile(const char* path, ZvSatFile& file) {
  ZvStdString name(path);
  if (name.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.Open(name);
  if (rc != ZV_OK) return rc;
  return file.Read(input, nullptr);
}
