// zvsat info [--tree] FILE.sat: the header fields, the record count, the count of records per
// type word and the report of unknown type words; with --tree also the topology tree of each
// body with its counts.
#include <cinttypes>
#include <cstdio>

#include "ZvCommon.h"
#include "ZvSatFile.h"
#include "ZvSatTopologyTree.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"
#include "ZvsatCommand.h"

namespace {

// Prints the label padded to 20 columns, then the value in double quotes.
void PrintString(const char* label, const ZvStdString& value) {
  value.IsOkay();
  std::printf("%-20s\"%s\"\n", label, value.c_str());
}

// Reads the file, prints its header fields, then the record count per type word and the unknown
// type report, and with --tree the topology tree; any failing step returns ZvsatFailure's status
// at once.
int Info(const ZvsatArgs& args) {
  const char* path = args.files[0].c_str();
  const bool tree = args.Has("--tree");
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path, file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path, rc);

  const ZvSatHeader& h = file.GetHeader();
  std::printf("%-20s%s\n", "File:", path);
  std::printf("%-20s%d\n", "Version:", static_cast<int>(h.m_version));
  std::printf("%-20s%s\n", "Keelform file:", h.m_keelform ? "yes" : "no");
  // The count the header states, which may differ from the records actually read (printed as
  // "Records:" below).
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
  // Keys the count by each record's type name; a failed string copy or map insert is reported as
  // out of memory.
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    ZvStdString word(e->second->GetTypeName());
    if (word.IsOkay() != ZV_OK) return ZvsatFailure("counting", path, ZV_OUT_OF_MEMORY);
    counts[word] += 1;
    if (counts.IsOkay() != ZV_OK) return ZvsatFailure("counting", path, ZV_OUT_OF_MEMORY);
  }
  std::printf("Records per type word:\n");
  for (const auto* c = counts.begin(); c != counts.end(); ++c)
    std::printf("  %-44s %7d\n", c->first.c_str(), static_cast<int>(c->second));
  // Flushed so the counts table appears before anything the unknown type report writes.
  std::fflush(stdout);
  rc = file.ReportUnknownEntityTypes();
  if (rc != ZV_OK) return ZvsatFailure("reporting", path, rc);
  if (tree) {
    std::printf("Topology:\n");
    rc = ZvSatPrintTopologyTree(file, stdout);
    // Flushed before the result is checked, so a partly printed tree still shows ahead of the
    // failure.
    std::fflush(stdout);
    if (rc != ZV_OK) return ZvsatFailure("walking the topology of", path, rc);
  }
  return 0;
}

}  // namespace

ZvsatCommand ZvsatInfoCommand() {
  // Exactly one file; no option check function (nullptr), so --tree takes no value.
  return {"info", "FILE.sat", 1, 1,
          "header, record counts per type word, unknown types",
          {{"--tree", nullptr, "also the topology tree of each body with its counts"}},
          nullptr, Info};
}
