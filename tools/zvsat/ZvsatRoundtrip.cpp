// zvsat roundtrip IN.sat OUT.sat [--version N]: reads IN and writes it to OUT, at the file's own
// version or at version N (a version above 20000 writes a Keelform file of version N - 20000).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ZvCommon.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdString.h"
#include "ZvsatCommand.h"

namespace {

bool ParseVersion(const char* text, long& version) {
  char* end = nullptr;
  errno = 0;
  version = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && version >= 0 && version <= INT32_MAX;
}

bool CheckVersion(const ZvsatArgs& args) {
  const char* text = args.Value("--version");
  long version = 0;
  if (text && !ParseVersion(text, version)) {
    std::fprintf(stderr, "zvsat: bad version '%s'\n", text);
    return false;
  }
  return true;
}

int RoundTrip(const ZvsatArgs& args) {
  const char* in = args.files[0].c_str();
  const char* out = args.files[1].c_str();
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(in, file);
  if (rc != ZV_OK) return ZvsatFailure("reading", in, rc);
  if (const char* text = args.Value("--version")) {
    long version = 0;
    ParseVersion(text, version);
    ZvSatHeader& h = file.GetHeader();
    h.m_keelform = version > 20000;
    h.m_version = static_cast<int32_t>(h.m_keelform ? version - 20000 : version);
  }
  ZvStdString name(out);
  if (name.IsOkay() != ZV_OK) return ZvsatFailure("writing", out, ZV_OUT_OF_MEMORY);
  {
    ZvSatStandardASCIIOutput output;
    rc = output.Open(name);
    if (rc == ZV_OK) rc = file.Write(output);
  }
  if (rc != ZV_OK) return ZvsatFailure("writing", out, rc);
  std::printf("%s: %u records written at version %d%s\n", out, file.GetNumberEntities(),
              static_cast<int>(file.GetHeader().m_version),
              file.GetHeader().m_keelform ? " (Keelform)" : "");
  return 0;
}

}  // namespace

ZvsatCommand ZvsatRoundtripCommand() {
  return {"roundtrip", "IN.sat OUT.sat", 2, 2,
          "read IN and write it back to OUT",
          {{"--version", "N", "write at version N (above 20000: Keelform of version N - 20000)"}},
          CheckVersion, RoundTrip};
}
