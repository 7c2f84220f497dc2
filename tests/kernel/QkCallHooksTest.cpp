// The stand-in's call hooks: marked members count their calls, and the n-th next call of one
// of them fails with 1001 and its trace line, once or for a count of calls in a row.
#include <memory>

#include "KernelTestSupport.h"
#include "QkSolidFixtures.h"
#include "qk/QkBrep.h"
#include "qk/qkosCallHooks.h"

namespace {

class QkCallHooksTest : public PooledKernelTest {
 protected:
  void TearDown() override {
    qkos_ClearCallCounts();
    PooledKernelTest::TearDown();
  }
};

TEST_F(QkCallHooksTest, CountsCallsAndFailsTheArmedOneOnce) {
  std::unique_ptr<QkBrep> brep(solid::Build(context, solid::UnitCube()));
  ASSERT_TRUE(brep);
  const char* member = "QkBrep::FixBadEdgeOrientations";
  struct Case {
    const char* name;
    const char* armed;  // the member armed to fail, or null
    uint32_t after;
    uint32_t count;    // calls in a row
    int32_t codes[3];  // the three calls' codes
  };
  const Case cases[] = {
      {"not armed", nullptr, 0, 1, {1000, 1000, 1000}},
      {"the next call", member, 1, 1, {1001, 1000, 1000}},
      {"the second call", member, 2, 1, {1000, 1001, 1000}},
      {"the next two calls", member, 1, 2, {1001, 1001, 1000}},
      {"the last two calls", member, 2, 5, {1000, 1001, 1001}},
      {"another member armed", "QkFace::CreateOrientedTrimBoundary", 1, 1, {1000, 1000, 1000}},
      {"switched off", member, 0, 1, {1000, 1000, 1000}},
      {"no calls", member, 1, 0, {1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearCallCounts();
    qkos_ClearTrace();
    if (c.count == 1)
      qkos_FailCallAfter(c.armed, c.after);
    else
      qkos_FailCallsAfter(c.armed, c.after, c.count);
    for (int i = 0; i < 3; ++i) {
      uint32_t fixed = 7;
      EXPECT_EQ(brep->FixBadEdgeOrientations(fixed), c.codes[i]) << "call " << i;
      EXPECT_EQ(fixed, 0u);
    }
    EXPECT_EQ(qkos_CallCount(member), 3u);
    EXPECT_EQ(qkos_CallCount("QkFace::CreateOrientedTrimBoundary"), 0u);
    size_t failed = 0;
    for (int32_t code : c.codes) failed += code != 1000;
    ASSERT_EQ(qkos_GetTrace().size(), failed);
    for (size_t k = 0; k < failed; ++k) {
      EXPECT_EQ(qkos_GetTrace()[k].text, "failure injected for a test");
    }
  }
  qkos_ClearCallCounts();
  EXPECT_EQ(qkos_CallCount(member), 0u);
  EXPECT_EQ(qkos_CallCount(nullptr), 0u);
}

}  // namespace
