// zvsat roundtrip IN.sat OUT.sat [--version N]: reads IN and writes it to OUT, at the file's own
// version or at version N (a version above 20000 writes a Keelform file of version N - 20000).
// N must be a version the writer supports; any other value stops the command before it reads.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZvCommon.h"
#include "ZvSatFile.h"
#include "ZvsatCommand.h"

namespace {

bool ParseVersion(const char* text, long& version) {
  char* end = nullptr;
  errno = 0;
  version = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && ZvSatIsWritableVersion(version);
}

// The accepted values, as the help and the refusal show them.
const char* AcceptedVersions() {
  static const std::string text =
      std::to_string(kZvSatLowestWritableVersion) + " to " +
      std::to_string(kZvSatHighestWritableVersion) + ", or " +
      std::to_string(20000 + kZvSatLowestWritableVersion) + " to " +
      std::to_string(20000 + kZvSatHighestWritableVersion) + " for a Keelform file";
  return text.c_str();
}

bool CheckVersion(const ZvsatArgs& args) {
  const char* text = args.Value("--version");
  long version = 0;
  if (text && !ParseVersion(text, version)) {
    std::fprintf(stderr, "zvsat: bad version '%s': the writer writes versions %s\n", text,
                 AcceptedVersions());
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
  rc = ZvsatWriteSatFile(out, file);
  if (rc != ZV_OK) return ZvsatFailure("writing", out, rc);
  std::printf("%s: %u records written at version %d%s\n", out, file.GetNumberEntities(),
              static_cast<int>(file.GetHeader().m_version),
              file.GetHeader().m_keelform ? " (Keelform)" : "");
  return 0;
}

}  // namespace

ZvsatCommand ZvsatRoundtripCommand() {
  static const std::string versionHelp =
      std::string("write at version N: ") + AcceptedVersions() + " of version N - 20000";
  return {"roundtrip", "IN.sat OUT.sat", 2, 2,
          "read IN and write it back to OUT (OUT is replaced only once it is complete)",
          {{"--version", "N", versionHelp.c_str()}},
          CheckVersion, RoundTrip};
}
