// Why an operation failed, in words: the code's own text and what the failure trace was told on
// this thread while the operation ran, never what it was told before or on another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "qk/qkos.h"
#include "qk/qkosFailureTexts.h"
#include "ZvCommon.h"
#include "ZvFailureReason.h"

namespace {

// Also checks that building the reason string itself did not fail.
std::string Text(const ZvFailureReason& why, ZvResultCode code, bool orGeneric = true) {
  const ZvStdString text = why.Text(code, orGeneric);
  EXPECT_EQ(text.IsOkay(), ZV_OK);
  return std::string(text.begin(), text.end());
}

// Records a text on this thread's trace, as a failing step would.
void Report(ZvResultCode code, const char* text) {
  qkos_ErrorMessage(code, "Reporter.cpp", 1, text);
}

class ZvFailureReasonTest : public ::testing::Test {
 protected:
  void TearDown() override { qkos_ClearTrace(); }
};

TEST_F(ZvFailureReasonTest, TheReasonIsTheCodesTextAndWhatTheTraceWasTold) {
  struct Case {
    const char* what;
    ZvResultCode failed;
    std::vector<std::pair<ZvResultCode, const char*>> reports;
    const char* reason;
  };
  // A code with its own text gets ": " and a text only if that text was reported with the same
  // code. 1001 has no text, so it takes the latest text reported with 1001, otherwise the latest
  // with any code, otherwise the generic phrase. Null and empty texts count as none.
  const Case cases[] = {
      {"a code with a text of its own, nothing reported", 2202, {}, "Could not make QkFace(s)"},
      {"a code with a text, and a text reported with it",
       2202,
       {{2202, "the loop crosses itself"}},
       "Could not make QkFace(s): the loop crosses itself"},
      {"a code with a text, a text reported with another code only",
       2202,
       {{1001, "the edge crosses a seam"}},
       "Could not make QkFace(s)"},
      {"1001 takes the latest text reported with it",
       1001,
       {{1001, "the first"}, {1007, "another code"}, {1001, "the edge crosses a seam"}},
       "the edge crosses a seam"},
      {"1001 takes a text reported with another code when none came with it",
       1001,
       {{1007, "no UV curve"}, {2343, "a warning"}},
       "a warning"},
      {"reports without a text say nothing", 1001, {{1001, nullptr}, {1001, ""}},
       "result code 1001, no reason given"},
      {"nothing reported", 1001, {}, "result code 1001, no reason given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reported before why is built, so it must never show: construction marks where the operation
    // begins.
    Report(1001, "reported before the operation began");
    const ZvFailureReason why;
    for (const auto& report : c.reports) Report(report.first, report.second);
    EXPECT_EQ(Text(why, c.failed), c.reason);
  }
}

TEST_F(ZvFailureReasonTest, WithoutTheGenericReasonNothingSaidGivesNothing) {
  const ZvFailureReason why;
  EXPECT_EQ(Text(why, 1001, false), "");
  EXPECT_EQ(Text(why, 2202, false), "Could not make QkFace(s)");
  Report(1001, "the curve fit gives up");
  EXPECT_EQ(Text(why, 1001, false), "the curve fit gives up");
}

TEST_F(ZvFailureReasonTest, ARestartForgetsWhatCameBefore) {
  ZvFailureReason why;
  Report(1001, "an earlier face");
  // Restart moves the starting point to now, so the earlier face's text drops out.
  why.Restart();
  EXPECT_EQ(Text(why, 1001), "result code 1001, no reason given");
  Report(1001, "this face");
  EXPECT_EQ(Text(why, 1001), "this face");
}

TEST_F(ZvFailureReasonTest, TextsOfOtherThreadsDoNotCount) {
  const ZvFailureReason why;
  // The other thread's report is recorded, but only reports from the thread that made why count.
  std::thread other([] { Report(1001, "another thread's failure"); });
  other.join();
  EXPECT_EQ(Text(why, 1001), "result code 1001, no reason given");
  Report(1001, "this thread's failure");
  EXPECT_EQ(Text(why, 1001), "this thread's failure");
}

// More texts than the thread keeps: the latest are there, the oldest are gone.
TEST_F(ZvFailureReasonTest, TheLatestTextsAreKept) {
  const uint64_t before = qkos_FailureTextNumber();
  const size_t many = qkos_FailureTextCapacity() + 5;
  // Texts are numbered in order. With capacity + 5 reports, numbers run up by exactly that many,
  // and the first five (text 0 to text 4) fall out.
  for (size_t i = 0; i < many; ++i) Report(1001, ("text " + std::to_string(i)).c_str());
  EXPECT_EQ(qkos_FailureTextNumber(), before + many);
  const std::vector<QkosTraceEntry> kept = qkos_FailureTextsSince(before);
  ASSERT_EQ(kept.size(), qkos_FailureTextCapacity());
  EXPECT_EQ(kept.front().text, "text 5");
  EXPECT_EQ(kept.back().text, "text " + std::to_string(many - 1));
  EXPECT_EQ(kept.back().file, "Reporter.cpp");
  // Built from a number, a reason counts only texts after it. Starting at the current number
  // yields none.
  EXPECT_EQ(Text(ZvFailureReason(before), 1001), "text " + std::to_string(many - 1));
  EXPECT_TRUE(qkos_FailureTextsSince(qkos_FailureTextNumber()).empty());
}

}  // namespace
