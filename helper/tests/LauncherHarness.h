// Runs the test launcher (which runs the helper) and reads back its log.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SkpProtocol.h"

namespace pondrel::test {

// One line of the launcher's log.
struct Event {
  std::string Line;
  std::string Kind;                               // first word: msg, rec, window, start, exit, cancel, vanish, ...
  long long Message = 0, WParam = 0, LParam = 0;  // msg
  uint32_t RecordKind = 0;                        // rec
  bool FromHelper = false;                        // rec
  std::vector<uint8_t> Bytes;                     // rec
};

struct LaunchResult {
  std::vector<Event> Events;
  int LauncherExit = -1;

  // Messages as "msg N W L" and records as "rec K", in order.
  std::vector<std::string> Sequence() const;
  // Only the events of the given kind.
  std::vector<const Event*> OfKind(const std::string& kind) const;
  std::vector<const Event*> Records(uint32_t recordKind) const;
  bool HasLine(const std::string& prefix) const;
  int HelperExitCode() const;  // -1 when the log has no exit line
  unsigned long HelperPid() const;
};

template <class Record>
Record Decode(const Event& event) {
  Record record{};
  EXPECT_EQ(event.Bytes.size(), sizeof(Record)) << event.Line.substr(0, 40);
  std::memcpy(&record, event.Bytes.data(), std::min(event.Bytes.size(), sizeof(Record)));
  return record;
}

// Folder of the test program (the helper, the launcher and the stand-in
// library are built beside it).
std::string BinDir();
// Folder of the checked-in fixture models.
std::string FixtureDir();
// A new empty scratch folder (with a trailing backslash).
std::string ScratchDir();
// Writes text into folder + name and returns the full path.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text);
bool CopyInto(const std::string& source, const std::string& folder, const std::string& name);

// Runs the launcher with these arguments (--log is added).
LaunchResult RunLauncher(const std::vector<std::string>& args);

// Runs a request for the fixture text with the given extra arguments.
LaunchResult RunFixture(const std::string& fixtureText, std::vector<std::string> args = {});

}  // namespace pondrel::test
