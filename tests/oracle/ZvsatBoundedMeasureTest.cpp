// The commands that print a check's measures end in time on a legal solid whose volume OCCT's
// adaptive integration does not finish: a torus's face above a plane, bounded by two circles, and
// the flat annulus between them, placed through its body's transform and turned. Every vertex
// lies on the annulus's plane, so the point OCCT measures the volume about does too, and the
// annulus's share of the volume is nothing but rounding, to which OCCT's relative accuracy never
// converges. Each command runs as a user runs it, as a process with a time limit: it must end
// within ten seconds, with one valid solid of the closed-form volume, saying whose figure each
// volume is (OCCT's, or the native one where OCCT's did not finish within the driver's limit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvScratchFolderTest.h"
#include "ZvTestBuild.h"
#include "ZvTestPaths.h"
#include "ZvProcessTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The ring: the torus of radii 10 and 3 above the plane z = 1.5.
const double kRingVolume = 2 * kPi * 10 * (9 * std::acos(0.5) - 1.5 * std::sqrt(6.75));
constexpr double kSecondsAllowed = 10;

struct Placement {
  const char* name;
  double turn;   // degrees about (1, 2, 3)
  double scale;  // about the origin
};

// The ring placed through its body's transform as `placed.sat` in the current folder.
void WriteRing(const Placement& p) {
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/seams/torus-ring.sat";
  ZvSatFile file;
  ZvSatStandardASCIIInput input;
  ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000) << path;
  ASSERT_EQ(file.Read(input, nullptr), 1000);
  const double move[3] = {0, 0, 0};
  ASSERT_EQ(ZvSatPlaceBodies(file, p.turn, p.scale, move), "");
  ASSERT_EQ(ZvSatWriteVariant(file, {ZvSatVariantKind::kPlaced, "placed"}, "placed.sat"), "");
}

struct Timed {
  sattest::DriverRun run;
  double seconds;
};

// The driver under a hard limit well past the one asked (a run that reaches it is killed, and
// fails on its time).
Timed RunTimed(const std::string& arguments) {
  const auto start = std::chrono::steady_clock::now();
  Timed t{sattest::RunDriver(arguments, "timeout -s KILL 60 "), 0};
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return t;
}

std::vector<std::string> LinesWith(const std::string& out, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.find(word) != std::string::npos) lines.push_back(line);
  return lines;
}

// The number after `word` in `line`, NAN without one.
double After(const std::string& line, const std::string& word) {
  const size_t at = line.find(word);
  return at == std::string::npos ? NAN : std::atof(line.c_str() + at + word.size());
}

// A native figure stands only where the line says why OCCT's is missing.
void ExpectSaysWhyNative(const std::string& line) {
  EXPECT_NE(line.find("OCCT's volume did not finish within "), std::string::npos) << line;
}

// The cases of a table run in a scratch folder of their own (kept with ZV_KEEP_VARIANTS).
template <typename Case>
class ZvsatBounded : public ZvInScratchFolder<Case> {
 protected:
  ZvsatBounded() : ZvInScratchFolder<Case>("zvbounded", "ZV_KEEP_VARIANTS") {}
};

using ZvsatBoundedImport = ZvsatBounded<Placement>;

TEST_P(ZvsatBoundedImport, EndsInTimeWithTheSolidAndSaysWhoseVolume) {
  const Placement& p = GetParam();
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  // The sanitizer build runs one placement.
  if (zvtest::Sanitized() && std::string(p.name) != "turned_7") GTEST_SKIP();
  WriteRing(p);
  const Timed t = RunTimed("import placed.sat");
  EXPECT_EQ(t.run.status, 0) << t.run.out;
  EXPECT_LT(t.seconds, kSecondsAllowed) << t.run.out;
  const std::vector<std::string> breps = LinesWith(t.run.out, "brep 0:");
  ASSERT_EQ(breps.size(), 1u) << t.run.out;
  const std::string& line = breps[0];
  EXPECT_NE(line.find(" solid manifold 1 valid 1 volume "), std::string::npos) << line;
  const double volume = kRingVolume * p.scale * p.scale * p.scale;
  EXPECT_NEAR(After(line, " volume "), volume, 1e-6 * volume) << line;
  const bool byOcct = line.find(" (OCCT) ") != std::string::npos;
  const bool native = line.find(" (native) ") != std::string::npos;
  EXPECT_NE(byOcct, native) << line;
  if (native) ExpectSaysWhyNative(line);
  EXPECT_NE(t.run.out.find("solids: 1 valid: 1\n"), std::string::npos) << t.run.out;
}

const Placement kPlacements[] = {
    {"turned_0_001", 0.001, 1},
    {"turned_7", 7, 1},
    {"turned_53", 53, 1},
    {"scaled_100_turned_7", 7, 100},
};

INSTANTIATE_TEST_SUITE_P(Ring, ZvsatBoundedImport, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                           return std::string(info.param.name);
                         });

// The other commands that print a check's measure, on the ring turned 7 degrees: each ends in
// time and exits 0, with `expect` in its output; where it prints the volume, the figure after
// `figure` is the closed form, and where the command asks OCCT for it (`occt`; ruvo export and
// ruvo convert --back compare native figures only, named so), a native figure says why OCCT's
// is missing.
struct Command {
  const char* name;
  const char* arguments;  // placed.sat is the ring
  const char* figure;     // the words before the volume, or nullptr when none is printed
  bool occt;
  const char* expect;
};

using ZvsatBoundedCommand = ZvsatBounded<Command>;

TEST_P(ZvsatBoundedCommand, EndsInTimeAndSaysWhoseVolume) {
  const Command& c = GetParam();
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  if (zvtest::Sanitized()) GTEST_SKIP() << "the import's case runs under the sanitizer";
  WriteRing({"turned_7", 7, 1});
  const Timed t = RunTimed(c.arguments);
  EXPECT_EQ(t.run.status, 0) << t.run.out;
  EXPECT_LT(t.seconds, kSecondsAllowed) << t.run.out;
  EXPECT_NE(t.run.out.find(c.expect), std::string::npos) << t.run.out;
  if (!c.figure) return;
  const std::vector<std::string> lines = LinesWith(t.run.out, c.figure);
  ASSERT_FALSE(lines.empty()) << t.run.out;
  for (const std::string& line : lines) {
    EXPECT_NEAR(After(line, c.figure), kRingVolume, 1e-6 * kRingVolume) << line;
    // "volume OCCT X native Y" or "volume X (OCCT)" where OCCT's was had; else the native
    // alone, named so, and why.
    const bool byOcct = line.find("volume OCCT ") != std::string::npos ||
                        line.find(" (OCCT)") != std::string::npos;
    if (byOcct) continue;
    EXPECT_NE(line.find("native"), std::string::npos) << "whose figure? " << line;
    if (c.occt) ExpectSaysWhyNative(line);
  }
}

// One of each way a command prints its measures: both figures side by side (ksolid; ksew and
// ruvo repair print theirs alike), the one it shows (ruvo convert, as import does), and two
// imports' figures compared (export --check). The bound itself lies in the check they all call.
const Command kCommands[] = {
    {"export_check", "export placed.sat out.sat --check", nullptr, true,
     "check: 0 faces, 1 solids, 0 mismatches"},
    {"ksolid", "ksolid placed.sat --strict", " native ", true, "ksolid: 1 bodies"},
    {"ruvo_convert", "ruvo convert placed.sat", ", volume ", true, "1 solids, 1 valid"},
};

INSTANTIATE_TEST_SUITE_P(Ring, ZvsatBoundedCommand, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) {
                           return std::string(info.param.name);
                         });

using ZvsatKilledCommand = ZvsatBounded<int>;

// A command killed outright (SIGKILL to its process alone, as a job manager or a crashing parent
// does) while OCCT's check of the ring integrates in its check process, which would run for
// hours by itself: the check process ends within a second of the command.
TEST_F(ZvsatKilledCommand, LeavesNoCheckProcessBehind) {
  const std::string driver = sattest::DriverPath();
  if (driver.empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  WriteRing({"turned_13", 13, 1});
  const pid_t command = fork();
  ASSERT_GE(command, 0);
  if (command == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(driver.c_str(), "zvsat", "import", "placed.sat", static_cast<char*>(nullptr));
    _exit(127);
  }
  using namespace std::chrono_literals;
  // Its check process, once it has spent a third of a second on OCCT's check of the ring: inside
  // the volume's integration, which runs for 3.5 s before the command stops it.
  std::vector<pid_t> workers;
  const long long busy = sysconf(_SC_CLK_TCK) / 3;
  for (auto until = std::chrono::steady_clock::now() + 60s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
    workers = zvtest::ChildrenOf(command);
    if (!workers.empty() && zvtest::StateOf(workers[0]).ticks >= busy) break;
  }
  for (pid_t w : workers) {
    EXPECT_FALSE(zvtest::Gone(w)) << "the check process ended before the command";
    EXPECT_GE(zvtest::StateOf(w).ticks, busy) << "the check process is not at the ring's check";
  }
  kill(command, SIGKILL);
  int status = 0;
  waitpid(command, &status, 0);
  ASSERT_FALSE(workers.empty()) << "the command started no check process";
  const auto killed = std::chrono::steady_clock::now();
  for (pid_t w : workers) {
    while (!zvtest::Gone(w) && std::chrono::steady_clock::now() - killed < 1s)
      std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(zvtest::Gone(w)) << "check process " << w << " outlived its command by a second";
    if (!zvtest::Gone(w)) kill(w, SIGKILL);
  }
}

}  // namespace
