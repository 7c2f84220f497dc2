// The command table of the zvsat driver. Each command family lives in a source file of its own
// and is listed once in the table of zvsat.cpp; the driver parses the command line against the
// command's row (file count, accepted options) before the command runs.
#pragma once

#include <string>
#include <vector>

#include "ZvCommon.h"

class ZvSatFile;
namespace qkcheck {
struct OcctTimeLimit;
}

// One option a command accepts: "--tree" (a flag) or "--version" (takes the next word).
struct ZvsatOption {
  const char* name;
  const char* value;  // the value's placeholder in the help text, or null for a flag
  const char* help;
};

// The command line after parsing: the file names in order, and the options given (the last
// value wins when an option is repeated). Options may stand before, between or after files.
struct ZvsatArgs {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;

  bool Has(const char* option) const;
  // The value of an option that takes one, or null when it was not given.
  const char* Value(const char* option) const;
};

struct ZvsatCommand {
  const char* name;
  const char* files;    // the file operands as the usage line shows them
  int minFiles;
  int maxFiles;
  const char* summary;  // one line for the help text
  std::vector<ZvsatOption> options;
  // Checks option values before anything is read; returns false after printing the reason.
  bool (*check)(const ZvsatArgs& args);
  // Runs the command: 0 on success, 1 on a failure it reported.
  int (*run)(const ZvsatArgs& args);
};

// The command families (one source file each).
ZvsatCommand ZvsatInfoCommand();
ZvsatCommand ZvsatRoundtripCommand();
ZvsatCommand ZvsatNurbsCommand();
ZvsatCommand ZvsatKbrepCommand();
ZvsatCommand ZvsatKgeomCommand();
ZvsatCommand ZvsatKsolidCommand();
ZvsatCommand ZvsatKsewCommand();
ZvsatCommand ZvsatKssiCommand();
ZvsatCommand ZvsatRuvoCommand();
ZvsatCommand ZvsatRuvoCommands();  // ruvo intersect with ruvo repair (ZvsatRuvoRepair.cpp)
ZvsatCommand ZvsatRuvoFamilyCommand();  // ruvo intersect and ruvo convert, as one row
ZvsatCommand ZvsatRuvoExportCommands();  // ... with ruvo export (ZvsatRuvoExport.cpp)
ZvsatCommand ZvsatRuvoTrimCommands();  // ... with ruvo trim (ZvsatRuvoTrim.cpp)
ZvsatCommand ZvsatGexaCommand();
ZvsatCommand ZvsatImportCommand();
ZvsatCommand ZvsatExportCommand();

// The bound the driver puts on OCCT's part of every B-rep check (validity, counts and measures;
// qkcheck::SetOcctTimeLimit in QkBrepCheck.h): 3 s and a quarter of a second for each face of the
// B-rep, of wall time, five minutes at the most. The driver sets it once, before the command
// runs; zv_bench_commands times the commands with it and without it.
const qkcheck::OcctTimeLimit& ZvsatOcctTimeLimit();

// Checks the value of `--body` (a record index, 0 to 2^31 - 1) of a kernel probe COMMAND; prints
// the reason and returns false when it is not one. ZvsatBodyOption gives the index, or -1 when
// the option is absent.
bool ZvsatCheckBodyOption(const ZvsatArgs& args, const char* command);
int ZvsatBodyOption(const ZvsatArgs& args);

// Prints "zvsat: WHAT PATH failed: [REASON: ]result CODE[: TEXT][ (WHERE)]" to stderr and
// returns 1. REASON is the system's reason and WHERE the place where reading stopped, as the
// last ZvsatReadSatFile or ZvsatWriteSatFile of that path left them.
int ZvsatFailure(const char* what, const char* path, ZvResultCode code);

// Reads a SAT file into `file`. A file that is missing, a directory or unreadable fails with
// 1001 and the system's reason; malformed text with the library's code and the record index
// where reading stopped.
ZvResultCode ZvsatReadSatFile(const char* path, ZvSatFile& file);

// Writes `file` to `path` atomically: into a new file beside it, which replaces the target only
// once it is complete. On failure an existing target is left as it was and nothing is left
// beside it; a file that cannot be written gives 2004 with the system's reason. An existing
// target that may not be written to is refused (2004), and keeps its mode when replaced.
ZvResultCode ZvsatWriteSatFile(const char* path, const ZvSatFile& file);
