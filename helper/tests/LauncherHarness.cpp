/*
 * Starts the launcher executable as a child process with a quoted command line and a new log path,
 * waits for it, and then turns each log line into an Event. The first word of a line decides which
 * other fields are parsed. LaunchResult's queries then filter or flatten those events. OfKind and
 * Records return pointers into Events, so they stay valid only while that LaunchResult lives
 * unchanged. RunFixture writes the fixture text into a new scratch folder and puts --model before
 * the caller's own arguments. The scratch, write and copy helpers build paths by plain
 * concatenation, so every folder they take must end with a separator.
 */
#include "LauncherHarness.h"

#include "ProcessStart.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace pondrel::test {

// Messages keep their whole log line, while records shrink to their kind, so a record's size and
// bytes never take part in a sequence comparison; start, exit, cancel and the other kinds are
// dropped.
std::vector<std::string> LaunchResult::Sequence() const {
  std::vector<std::string> sequence;
  for (const Event& event : Events) {
    if (event.Kind == "msg")
      sequence.push_back(event.Line);
    else if (event.Kind == "rec")
      sequence.push_back("rec " + std::to_string(event.RecordKind));
  }
  return sequence;
}

std::vector<const Event*> LaunchResult::OfKind(const std::string& kind) const {
  std::vector<const Event*> result;
  for (const Event& event : Events)
    if (event.Kind == kind) result.push_back(&event);
  return result;
}

std::vector<const Event*> LaunchResult::Records(uint32_t recordKind) const {
  std::vector<const Event*> result;
  for (const Event& event : Events)
    if (event.Kind == "rec" && event.RecordKind == recordKind) result.push_back(&event);
  return result;
}

// rfind with position 0 can only match at the very start, so the prefix "msg 1048" matches any
// such message but not a line that merely contains that text later on.
bool LaunchResult::HasLine(const std::string& prefix) const {
  return std::any_of(Events.begin(), Events.end(),
                     [&](const Event& event) { return event.Line.rfind(prefix, 0) == 0; });
}

// Skips the five characters of "exit " and parses the rest; atoi yields 0 for text that is not a
// number.
int LaunchResult::HelperExitCode() const {
  for (const Event& event : Events)
    if (event.Kind == "exit") return std::atoi(event.Line.c_str() + 5);
  return -1;
}

// Offset 10 is the length of "start pid="; the result is 0 when no line begins with that prefix.
unsigned long LaunchResult::HelperPid() const {
  for (const Event& event : Events)
    if (event.Line.rfind("start pid=", 0) == 0) return std::strtoul(event.Line.c_str() + 10, nullptr, 10);
  return 0;
}

// The path of the running executable is cut just after its last slash or backslash, keeping the
// separator so that callers can append file names directly.
std::string BinDir() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir = self;
  dir.resize(dir.find_last_of("\\/") + 1);
  return dir;
}

std::string FixtureDir() { return PONDREL_FIXTURE_DIR "/"; }

// Each call makes a distinct folder named from this process id and a counter shared by all
// threads, so parallel tests and concurrent test runs get separate folders; the result of
// CreateDirectoryA is ignored.
std::string ScratchDir() {
  static std::atomic<int> counter{0};
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string dir =
      std::string(temp) + "pondrel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::string path = folder + name;
  // Binary mode writes "\r\n" and byte 26 unchanged, which the version probe cases rely on to test
  // the reader's text mode.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

bool CopyInto(const std::string& source, const std::string& folder, const std::string& name) {
  // FALSE lets the copy overwrite an existing file of that name.
  return CopyFileA(source.c_str(), (folder + name).c_str(), FALSE) != 0;
}

// Quotes an argument by the rules of the C runtime's command-line parser:
// backslashes are literal except before a quote.
static std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // A run of n backslashes before a quote ends up as 2n + 1: n added here, n more as each
      // backslash was appended below, and one that escapes the quote.
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  quoted.append(backslashes, '\\');
  return quoted + "\"";
}

// Expects lowercase hex digits only; an odd trailing digit is ignored.
static std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return bytes;
}

// A rec line carries its kind, a byte count, the sender and a hex payload; a payload whose length
// differs from the count fails the current test, but the event is still returned.
static Event ParseLine(const std::string& line) {
  Event event;
  event.Line = line;
  std::istringstream in(line);
  in >> event.Kind;
  if (event.Kind == "msg") {
    in >> event.Message >> event.WParam >> event.LParam;
  } else if (event.Kind == "rec") {
    size_t size = 0;
    std::string from, hex;
    in >> event.RecordKind >> size >> from >> hex;
    event.FromHelper = from == "from=helper";
    event.Bytes = FromHex(hex);
    EXPECT_EQ(event.Bytes.size(), size);
  }
  return event;
}

LaunchResult RunLauncher(const std::vector<std::string>& args) {
  LaunchResult result;
  std::string log = ScratchDir() + "launcher.log";
  std::string launcher = BinDir() + "pondrel_launcher.exe";
  // --log comes first, and each caller argument is quoted on its own so that paths with spaces
  // stay one argument.
  std::string commandLine = Quote(launcher) + " --log " + Quote(log);
  for (const std::string& arg : args) {
    commandLine += ' ';
    commandLine += Quote(arg);
  }
  PROCESS_INFORMATION process{};
  int retries = 0;
  if (!StartProcessRetrying(launcher, commandLine, nullptr, process, retries)) {
    ADD_FAILURE() << "cannot start the launcher: " << GetLastError() << " (after " << retries << " retries)";
    return result;
  }
  if (retries != 0) std::fprintf(stderr, "the launcher started after %d retries\n", retries);
  CloseHandle(process.hThread);
  // The launcher gives the helper 45 s (its --timeout) and then ends it.
  if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the launcher did not end";
    TerminateProcess(process.hProcess, 98);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  result.LauncherExit = static_cast<int>(code);
  // The log is read only after the launcher has exited, so it is complete; a missing log simply
  // gives no events.
  std::ifstream in(log, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) result.Events.push_back(ParseLine(text));
  return result;
}

// args is taken by value so that --model can be put in front without changing the caller's vector.
LaunchResult RunFixture(const std::string& fixtureText, std::vector<std::string> args) {
  std::string model = WriteFile(ScratchDir(), "model.skp", fixtureText);
  args.insert(args.begin(), {"--model", model});
  return RunLauncher(args);
}

}  // namespace pondrel::test
