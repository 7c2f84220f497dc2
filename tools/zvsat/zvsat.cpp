// zvsat: the command-line driver of the SAT translation library. main holds the table of
// commands; each command family lives in its own source file (ZvsatInfo.cpp, ...).
//
// Exit status: 0 success, 1 a failure the command reported (its result code and text on
// stderr), 2 wrong arguments (with the usage).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "QkBrepCheck.h"
#include "ZvsatCommand.h"

namespace {

std::vector<ZvsatCommand> Commands() {
  return {ZvsatInfoCommand(), ZvsatRoundtripCommand(), ZvsatNurbsCommand(),
          ZvsatKbrepCommand(), ZvsatKgeomCommand(), ZvsatKsolidCommand(), ZvsatKsewCommand(),
          ZvsatKssiCommand(), ZvsatRuvoTrimCommands(), ZvsatGexaCommand(), ZvsatImportCommand(),
          ZvsatExportCommand()};
}

void PrintUsage(FILE* out, const std::vector<ZvsatCommand>& commands) {
  std::fprintf(out, "usage: zvsat COMMAND [OPTIONS] FILES   (zvsat --help for more)\n");
  for (const ZvsatCommand& c : commands) {
    std::fprintf(out, "  zvsat %s", c.name);
    for (const ZvsatOption& o : c.options)
      std::fprintf(out, o.value ? " [%s %s]" : " [%s]", o.name, o.value ? o.value : "");
    std::fprintf(out, " %s\n", c.files);
  }
}

int Usage(const std::vector<ZvsatCommand>& commands) {
  PrintUsage(stderr, commands);
  return 2;
}

int Help(const std::vector<ZvsatCommand>& commands) {
  PrintUsage(stdout, commands);
  std::printf("\ncommands and options:\n");
  for (const ZvsatCommand& c : commands) {
    std::printf("  %-14s %s\n", c.name, c.summary);
    for (const ZvsatOption& o : c.options) {
      std::string word = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
      std::printf("    %-22s %s\n", word.c_str(), o.help);
    }
  }
  std::printf("  %-14s %s\n", "help", "this text (also --help)");
  return 0;
}

const ZvsatOption* FindOption(const ZvsatCommand& c, const char* word) {
  for (const ZvsatOption& o : c.options)
    if (std::strcmp(o.name, word) == 0) return &o;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The heap grows by 64 MB at a time, and keeps that much free at its top when it shrinks: the
  // import allocates and frees large blocks all along, and glibc's default (grow by what a request
  // needs, give back all but 128 KB of what is free at the top) took a fresh page fault for most
  // of them. zvsat import of vibraphone__cgma__s5.sat on one core: 13,700 -> 2,350 page faults,
  // 0.90 -> 0.70 s, peak resident memory 27.7 -> 29.7 MB (padding never touched is not resident).
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  const std::vector<ZvsatCommand> commands = Commands();
  if (argc < 2) return Usage(commands);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)
    return Help(commands);

  const ZvsatCommand* command = nullptr;
  for (const ZvsatCommand& c : commands)
    if (std::strcmp(c.name, argv[1]) == 0) command = &c;
  if (!command) {
    std::fprintf(stderr, "zvsat: unknown command '%s'\n", argv[1]);
    return Usage(commands);
  }

  ZvsatArgs args;
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--help") == 0) return Help(commands);
    if (std::strncmp(word, "--", 2) == 0) {
      const ZvsatOption* option = FindOption(*command, word);
      if (!option) {
        std::fprintf(stderr, "zvsat %s: unknown option '%s'\n", command->name, word);
        return Usage(commands);
      }
      if (option->value && i + 1 >= argc) {
        std::fprintf(stderr, "zvsat %s: option '%s' needs a value\n", command->name, word);
        return Usage(commands);
      }
      args.options.emplace_back(word, option->value ? argv[++i] : "");
    } else {
      args.files.emplace_back(word);
    }
  }
  const int files = static_cast<int>(args.files.size());
  if (files < command->minFiles || files > command->maxFiles) return Usage(commands);
  if (command->check && !command->check(args)) return 2;
  // OCCT's part of every B-rep check runs under the driver's time limit: its volume integration
  // has no bound of its own. Where it does not finish, the native measures stand and the output
  // says so. Set before the command runs: the check process it starts is a copy of this process
  // while it is still small.
  qkcheck::SetOcctTimeLimit(ZvsatOcctTimeLimit());
  return command->run(args);
}
