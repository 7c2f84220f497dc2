// zvsat: the command-line driver of the SAT translation library.
//
//   zvsat info [--tree] FILE.sat
//       the header fields, the record count, the count of records per type word and the
//       report of unknown type words; with --tree also the topology tree of each body with
//       its counts
//   zvsat roundtrip IN.sat OUT.sat [--version N]
//       reads IN and writes it to OUT, at the file's own version or at version N (a version
//       above 20000 writes a Keelform file of version N - 20000)
//
// A failure prints the result code and its text and ends with exit status 1; wrong arguments
// end with status 2.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZvCommon.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatTopologyTree.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zvsat info [--tree] FILE.sat\n"
               "       zvsat roundtrip IN.sat OUT.sat [--version N]\n");
  return 2;
}

int Failure(const char* what, const char* path, ZvResultCode code) {
  const char* text = ZvLookupErrorMessage(code);
  std::fflush(stdout);
  std::fprintf(stderr, "zvsat: %s %s failed: result %d%s%s\n", what, path, static_cast<int>(code),
               text[0] ? ": " : "", text[0] ? text : ": the text is malformed or incomplete");
  return 1;
}

ZvResultCode ReadFile(const char* path, ZvSatFile& file) {
  ZvStdString name(path);
  if (name.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.Open(name);
  if (rc != ZV_OK) return rc;
  return file.Read(input, nullptr);
}

void PrintString(const char* label, const ZvStdString& value) {
  value.IsOkay();
  std::printf("%-20s\"%s\"\n", label, value.c_str());
}

int Info(const char* path, bool tree) {
  ZvSatFile file;
  ZvResultCode rc = ReadFile(path, file);
  if (rc != ZV_OK) return Failure("reading", path, rc);

  const ZvSatHeader& h = file.GetHeader();
  std::printf("%-20s%s\n", "File:", path);
  std::printf("%-20s%d\n", "Version:", static_cast<int>(h.m_version));
  std::printf("%-20s%s\n", "Keelform file:", h.m_keelform ? "yes" : "no");
  std::printf("%-20s%d\n", "Records in header:", static_cast<int>(h.m_recordCount));
  std::printf("%-20s%d\n", "Bodies:", static_cast<int>(h.m_bodyCount));
  std::printf("%-20s%d\n", "Flags:", static_cast<int>(h.m_flags));
  PrintString("Product:", h.m_product);
  PrintString("Format version:", h.m_formatVersion);
  PrintString("Date:", h.m_date);
  std::printf("%-20s%.17g\n", "Units:", h.m_units);
  std::printf("%-20s%.17g\n", "resabs:", h.m_resabs);
  std::printf("%-20s%.17g\n", "resnor:", h.m_resnor);
  std::printf("%-20s%u\n", "Records:", file.GetNumberEntities());
  std::printf("%-20s%u\n", "Subtypes:", file.GetSubtypes().GetCount());

  ZvStdMap<ZvStdString, int32_t> counts;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    ZvStdString word(e->second->GetTypeName());
    if (word.IsOkay() != ZV_OK) return Failure("counting", path, ZV_OUT_OF_MEMORY);
    counts[word] += 1;
    if (counts.IsOkay() != ZV_OK) return Failure("counting", path, ZV_OUT_OF_MEMORY);
  }
  std::printf("Records per type word:\n");
  for (const auto* c = counts.begin(); c != counts.end(); ++c)
    std::printf("  %-44s %7d\n", c->first.c_str(), static_cast<int>(c->second));
  std::fflush(stdout);
  rc = file.ReportUnknownEntityTypes();
  if (rc != ZV_OK) return Failure("reporting", path, rc);
  if (tree) {
    std::printf("Topology:\n");
    rc = ZvSatPrintTopologyTree(file, stdout);
    std::fflush(stdout);
    if (rc != ZV_OK) return Failure("walking the topology of", path, rc);
  }
  return 0;
}

int RoundTrip(const char* in, const char* out, bool setVersion, long version) {
  ZvSatFile file;
  ZvResultCode rc = ReadFile(in, file);
  if (rc != ZV_OK) return Failure("reading", in, rc);
  if (setVersion) {
    ZvSatHeader& h = file.GetHeader();
    h.m_keelform = version > 20000;
    h.m_version = static_cast<int32_t>(h.m_keelform ? version - 20000 : version);
  }
  ZvStdString name(out);
  if (name.IsOkay() != ZV_OK) return Failure("writing", out, ZV_OUT_OF_MEMORY);
  {
    ZvSatStandardASCIIOutput output;
    rc = output.Open(name);
    if (rc == ZV_OK) rc = file.Write(output);
  }
  if (rc != ZV_OK) return Failure("writing", out, rc);
  std::printf("%s: %u records written at version %d%s\n", out, file.GetNumberEntities(),
              static_cast<int>(file.GetHeader().m_version),
              file.GetHeader().m_keelform ? " (Keelform)" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "info") == 0) {
    if (argc == 3) return Info(argv[2], false);
    if (argc == 4 && std::strcmp(argv[2], "--tree") == 0) return Info(argv[3], true);
    return Usage();
  }
  if (std::strcmp(argv[1], "roundtrip") == 0) {
    if (argc != 4 && argc != 6) return Usage();
    bool setVersion = false;
    long version = 0;
    if (argc == 6) {
      if (std::strcmp(argv[4], "--version") != 0) return Usage();
      char* end = nullptr;
      errno = 0;
      version = std::strtol(argv[5], &end, 10);
      if (errno != 0 || end == argv[5] || *end != 0 || version < 0 || version > INT32_MAX) {
        std::fprintf(stderr, "zvsat: bad version '%s'\n", argv[5]);
        return 2;
      }
      setVersion = true;
    }
    return RoundTrip(argv[2], argv[3], setVersion, version);
  }
  return Usage();
}
