// The host's progress object: what each call publishes into the host double, and the abort the
// host asks for by writing -1.0 there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDecimalTrackerInterface.h"
#include "qk/qkos.h"

namespace {

// One step of a scenario: a call, then the value the host double must hold and the answer.
struct Step {
  // 'A' only writes -1.0 into the host double and skips the checks, so its published and code
  // fields are not compared.
  char call;  // 'S' StartCountdown(arg), 'T' Tick, 'E' EndCountdown, 'H' Heartbeat, 'A' abort
  uint32_t arg;
  double published;
  int32_t code;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// A third of the 0 to 100 range: in these scenarios each countdown covers one third.
constexpr double kThird = 100.0 / 3.0;

class CDecimalTrackerScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(CDecimalTrackerScenarioTest, PublishesEachValue) {
  qkos_ClearTrace();
  double host = 0.0;
  CDecimalTrackerInterface tracker(0.0, 100.0, host);
  int index = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    int32_t rc = 1000;
    switch (s.call) {
      case 'S': rc = tracker.StartCountdown(s.arg); break;
      case 'T': rc = tracker.Tick(); break;
      case 'E': rc = tracker.EndCountdown(); break;
      case 'H': rc = tracker.Heartbeat(); break;
      case 'A': host = -1.0; continue;
    }
    EXPECT_EQ(rc, s.code);
    EXPECT_NEAR(host, s.published, 1e-12);
  }
}

// In the first countdown, tick 4 of 10 publishes kThird * 4 / 10, about 13.33; the second
// countdown of 5 starts at kThird, and its first tick adds a fifth of the next third, about 6.67.
std::vector<Step> TenTicksThenFive() {
  std::vector<Step> steps = {{'S', 10, 0.0, 1000}};
  for (int i = 1; i <= 10; ++i) steps.push_back({'T', 0, kThird * i / 10, 1000});
  steps.push_back({'E', 0, kThird, 1000});
  steps.push_back({'S', 5, kThird, 1000});
  steps.push_back({'T', 0, kThird + 2 * kThird / 10 * 1, 1000});
  return steps;
}

// The fourth countdown and ticks past the end stay at 100; a count of 0 makes the first tick reach
// 100; heartbeats publish -2, -3, -4; after an abort every call answers 2319 and leaves -1.0 in
// place.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, CDecimalTrackerScenarioTest,
    ::testing::Values(
        Scenario{"Thirds", TenTicksThenFive()},
        Scenario{"FourthCountdownPublishesTheEnd",
                 {{'S', 1, 0.0, 1000}, {'S', 1, kThird, 1000}, {'S', 1, 2 * kThird, 1000},
                  {'T', 0, 100.0, 1000}, {'S', 4, 100.0, 1000}, {'T', 0, 100.0, 1000},
                  {'T', 0, 100.0, 1000}}},
        Scenario{"ZeroCountGivesAnInfiniteStep",
                 {{'S', 0, 0.0, 1000}, {'T', 0, 100.0, 1000}, {'T', 0, 100.0, 1000}}},
        Scenario{"HeartbeatsCountDownFromMinusTwo",
                 {{'H', 0, -2.0, 1000}, {'H', 0, -3.0, 1000}, {'H', 0, -4.0, 1000}}},
        Scenario{"AbortBeforeATickIsLeftInPlace",
                 {{'S', 10, 0.0, 1000}, {'A', 0, -1.0, 0}, {'T', 0, -1.0, 2319},
                  {'E', 0, -1.0, 2319}, {'H', 0, -1.0, 2319}, {'S', 2, -1.0, 2319}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A host double already at -1.0 aborts the first Tick, which leaves two trace entries with code
// 2319.
TEST(CDecimalTrackerInterfaceTest, AnAbortIsTracedTwiceUnderTheHostInterface) {
  qkos_ClearTrace();
  double host = -1.0;
  CDecimalTrackerInterface tracker(0.0, 1.0, host);
  EXPECT_EQ(tracker.Tick(), 2319);
  ASSERT_EQ(qkos_GetTrace().size(), 2u);
  for (const QkosTraceEntry& e : qkos_GetTrace()) {
    EXPECT_EQ(e.code, 2319);
    EXPECT_EQ(e.file, "QkInterfaceZVLibsSAT");  // the trace keeps base names
  }
  qkos_ClearTrace();
}

// The range 10 to 20 in two phases gives 5 per phase; the copy's countdown starts the second phase
// at 15 and its tick ends it at 20, while the original, still in its first countdown of 4, ticks
// to 10 + 5 / 4 = 11.25.
TEST(CDecimalTrackerInterfaceTest, ACopyPublishesIntoTheSameDoubleAndKeepsItsPhase) {
  double host = 0.0;
  CDecimalTrackerInterface tracker(10.0, 20.0, host);
  tracker.SetNumberPhases(2);
  EXPECT_EQ(tracker.StartCountdown(4), 1000);
  CDecimalTrackerInterface copy(tracker);
  EXPECT_EQ(copy.StartCountdown(1), 1000);
  EXPECT_DOUBLE_EQ(host, 15.0);
  EXPECT_EQ(copy.Tick(), 1000);
  EXPECT_DOUBLE_EQ(host, 20.0);
  EXPECT_EQ(tracker.Tick(), 1000);  // the original goes on from its own state
  EXPECT_DOUBLE_EQ(host, 11.25);
}

}  // namespace
