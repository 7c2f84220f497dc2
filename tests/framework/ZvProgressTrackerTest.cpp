/*
 * Tests four things: the tracker interface's default countdown calls, the verbose tracker that
 * prints each call and forwards it, the countdown wrapper that ends a countdown left open, and the
 * persistent counter that keeps its next value in a text file. Two small trackers record what they
 * receive: one counts heartbeats and one logs each call as a letter. Code 1000 is the answer every
 * passing call expects, and other codes come back unchanged.
 */
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ZvLowLevelTestSupport.h"
#include "ZvProgressTracker.h"

namespace {

// A tracker that only counts heartbeats and answers what it is told.
class HeartbeatCounter : public ZvProgressTrackerInterface {
 public:
  // Only Heartbeat is overridden, so the first test runs the interface's own StartCountdown, Tick
  // and EndCountdown; answer chooses the code they pass back.
  ZvResultCode Heartbeat() override {
    ++beats;
    return answer;
  }
  int beats = 0;
  ZvResultCode answer = 1000;
};

// A tracker that records every call.
class Recorder : public ZvProgressTrackerInterface {
 public:
  // Each call appends one letter, and StartCountdown also appends its count, so "S3TE" reads as a
  // start with 3, one tick and an end. Only Tick returns the settable answer.
  ZvResultCode Heartbeat() override {
    log += "H";
    return 1000;
  }
  ZvResultCode StartCountdown(uint32_t count) override {
    log += "S" + std::to_string(count);
    return 1000;
  }
  ZvResultCode Tick() override {
    log += "T";
    return answer;
  }
  ZvResultCode EndCountdown() override {
    log += "E";
    return 1000;
  }
  std::string log;
  ZvResultCode answer = 1000;
};

// Calls the body of the abstract heartbeat.
class BaseHeartbeat : public ZvProgressTrackerInterface {
 public:
  // Forwards to the interface's own Heartbeat, which the death test expects to print a pure
  // virtual message and exit with code 1.
  ZvResultCode Heartbeat() override { return ZvProgressTrackerInterface::Heartbeat(); }
};

using zvtest::TempFolder;

std::string ReadFile(const std::string& path) { return zvtest::ReadWholeFile(path); }
void WriteFile(const std::string& path, const std::string& text) {
  zvtest::WriteWholeFile(path, text);
}

// Four calls give four beats, because each default countdown call reaches Heartbeat once and
// returns its code, as the 2319 answer shows.
TEST(ZvProgressTrackerTest, DefaultsTurnEveryCallIntoAHeartbeat) {
  HeartbeatCounter tracker;
  EXPECT_EQ(tracker.StartCountdown(2), 1000);
  EXPECT_EQ(tracker.Tick(), 1000);
  EXPECT_EQ(tracker.Tick(), 1000);
  EXPECT_EQ(tracker.EndCountdown(), 1000);
  EXPECT_EQ(tracker.beats, 4);
  tracker.answer = 2319;
  EXPECT_EQ(tracker.Tick(), 2319);
}

TEST(ZvProgressTrackerTest, VerboseTrackerPrintsAndPassesOn) {
  Recorder inner;
  ZvVerboseTracker verbose(inner);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(verbose.StartCountdown(5), 1000);
  EXPECT_EQ(verbose.Tick(), 1000);
  EXPECT_EQ(verbose.Heartbeat(), 1000);
  EXPECT_EQ(verbose.EndCountdown(), 1000);
  // The verbose tracker returns the inner tracker's code, not one of its own.
  inner.answer = 2319;
  EXPECT_EQ(verbose.Tick(), 2319);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "StartCountdown: 5\nTick\nHeartbeat\nEndCountdown\nTick\n");
  EXPECT_EQ(inner.log, "S5THET");

  ::testing::internal::CaptureStdout();
  // The largest uint32_t count prints as unsigned, not as -1.
  EXPECT_EQ(verbose.StartCountdown(4294967295u), 1000);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "StartCountdown: 4294967295\n");
}

// In both blocks the inner tracker sees exactly one EndCountdown: first from the explicit call,
// then from the wrapper leaving scope after a Tick that answered 2319.
TEST(ZvProgressTrackerTest, CountdownWrapperEndsALeftCountdownOnce) {
  Recorder finished;
  {
    ZvProgressTrackerCountdownWrapper wrapper(&finished);
    EXPECT_EQ(wrapper.StartCountdown(3), 1000);
    EXPECT_EQ(wrapper.Tick(), 1000);
    EXPECT_EQ(wrapper.EndCountdown(), 1000);
  }
  EXPECT_EQ(finished.log, "S3TE");

  Recorder stopped;
  stopped.answer = 2319;
  {
    ZvProgressTrackerCountdownWrapper wrapper(&stopped);
    EXPECT_EQ(wrapper.StartCountdown(3), 1000);
    EXPECT_EQ(wrapper.Tick(), 2319);
  }
  EXPECT_EQ(stopped.log, "S3TE");

  ZvProgressTrackerCountdownWrapper none(nullptr);
  EXPECT_EQ(none.StartCountdown(3), 1000);
  EXPECT_EQ(none.Tick(), 1000);
  EXPECT_EQ(none.EndCountdown(), 1000);
}

using ZvProgressTrackerDeathTest = ::testing::Test;

TEST_F(ZvProgressTrackerDeathTest, AbstractHeartbeatEndsTheProcess) {
  BaseHeartbeat tracker;
  EXPECT_EXIT(tracker.Tick(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Pure virtual function ZvProgressTrackerInterface::Heartbeat called"));
}

// With no file the counter starts at 1. On destruction it writes the value the next call would
// give, so two calls leave "3\n" and a reopened counter continues from 3.
TEST(ZvPersistentCounterTest, MissingFileStartsAtOne) {
  TempFolder folder;
  const std::string path = folder.File("counter.txt");
  {
    ZvPersistentCounter counter;
    ASSERT_EQ(counter.Open(ZvStdString(path.c_str())), 1000);
    EXPECT_EQ(counter.Next(), 1u);
    EXPECT_EQ(counter.Next(), 2u);
  }
  EXPECT_EQ(ReadFile(path), "3\n");
  {
    ZvPersistentCounter counter;
    ASSERT_EQ(counter.Open(ZvStdString(path.c_str())), 1000);
    EXPECT_EQ(counter.Next(), 3u);
  }
  EXPECT_EQ(ReadFile(path), "4\n");
}

// Each of these makes Open answer 1001, and the file keeps every byte. A lone "12" without a
// newline counts as unreadable, while "  7 trailing" below does not.
TEST(ZvPersistentCounterTest, FilesThatHoldNoReadableNumberAreLeftAlone) {
  TempFolder folder;
  const char* contents[] = {"junk\n", "", "12", "   \n", "x1\n"};
  for (const char* content : contents) {
    const std::string path = folder.File("counter.txt");
    WriteFile(path, content);
    {
      ZvPersistentCounter counter;
      EXPECT_EQ(counter.Open(ZvStdString(path.c_str())), 1001) << content;
    }
    EXPECT_EQ(ReadFile(path), content);
  }
}

// Values pass through a signed 32-bit text form: 2147483647 plus one is written as -2147483648,
// and "-1" reads as 4294967295, whose successor wraps to 0.
TEST(ZvPersistentCounterTest, ValuesAreReadAndWrittenAsSignedNumbers) {
  TempFolder folder;
  const struct {
    const char* before;
    uint32_t first;
    const char* after;
  } rows[] = {{"41\n", 41, "42\n"},
              {"  7 trailing", 7, "8\n"},
              {"2147483647\n", 2147483647u, "-2147483648\n"},
              {"-1\n", 4294967295u, "0\n"}};
  for (const auto& row : rows) {
    const std::string path = folder.File("counter.txt");
    WriteFile(path, row.before);
    {
      ZvPersistentCounter counter;
      ASSERT_EQ(counter.Open(ZvStdString(path.c_str())), 1000) << row.before;
      EXPECT_EQ(counter.Next(), row.first);
    }
    EXPECT_EQ(ReadFile(path), row.after);
  }
}

// A counter destroyed without Open writes nothing. In a missing folder Open still answers 1000 and
// starts at 1, but no file appears afterwards.
TEST(ZvPersistentCounterTest, CounterNeverOpenedWritesNothing) {
  TempFolder folder;
  { ZvPersistentCounter counter; }
  const std::string missingFolder = folder.File("no/such/folder/counter.txt");
  {
    ZvPersistentCounter counter;
    // A counter in a folder that does not exist starts at 1 and cannot be written back.
    EXPECT_EQ(counter.Open(ZvStdString(missingFolder.c_str())), 1000);
    EXPECT_EQ(counter.Next(), 1u);
  }
  EXPECT_NE(access(missingFolder.c_str(), F_OK), 0);
}

}  // namespace
