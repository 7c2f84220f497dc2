/*
 * Tests ZvOptional<T>, which keeps a presence flag next to a stored value. Set marks the value
 * present and, for a type with an IsOkay method, calls it once and returns its code, adding one
 * trace entry on failure. Assignment and copy construction copy the value without that check. The
 * translator's string asserts when it is used before IsOkay has cleared its pending check, so the
 * string cases show who must make that call. A countdown hook fails a chosen allocation to test
 * the failure paths.
 */
#include "ZvOptional.h"

#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvTestHooks.h"

namespace {

class ZvOptionalTest : public ::testing::Test {
 protected:
  // Several tests compare the trace's exact size and entries, so each test starts from an empty
  // trace.
  void SetUp() override { qkos_ClearTrace(); }
};

TEST_F(ZvOptionalTest, IntIsAbsentUntilSet) {
  ZvOptional<int> option;
  EXPECT_FALSE(option.IsDataPresent());
  EXPECT_EQ(option.Set(5), ZV_OK);
  EXPECT_TRUE(option.IsDataPresent());
  EXPECT_EQ(option.Get(), 5);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvOptionalTest, PlainValuesSetWithoutTrace) {
  ZvOptional<bool> flag;
  ZvOptional<double> tolerance;
  EXPECT_EQ(flag.Set(true), ZV_OK);
  EXPECT_EQ(tolerance.Set(1e-6), ZV_OK);
  EXPECT_TRUE(flag.Get());
  EXPECT_EQ(tolerance.Get(), 1e-6);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvOptionalTest, PointerSetSucceedsWithoutTrace) {
  struct Sink {};
  Sink sink;
  ZvOptional<Sink*> option;
  // A pointer option that was never set reads as nullptr.
  EXPECT_EQ(option.Get(), nullptr);
  EXPECT_EQ(option.Set(&sink), ZV_OK);
  EXPECT_EQ(option.Get(), &sink);
  // Presence follows the flag, not the value: storing nullptr still counts as present.
  EXPECT_EQ(option.Set(nullptr), ZV_OK);
  EXPECT_TRUE(option.IsDataPresent());
  EXPECT_EQ(option.Get(), nullptr);
  option = &sink;
  EXPECT_EQ(option.Get(), &sink);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvOptionalTest, AssigningAnAbsentOptionKeepsTheOldValueBehindTheFlag) {
  ZvOptional<double> target;
  target = 2.5;
  ZvOptional<double> absent;
  // Assigning an absent option clears the flag but leaves the old 2.5 in place, still readable
  // through Get.
  target = absent;
  EXPECT_FALSE(target.IsDataPresent());
  EXPECT_EQ(target.Get(), 2.5);

  ZvOptional<double> present;
  present = 4.0;
  target = present;
  EXPECT_TRUE(target.IsDataPresent());
  EXPECT_EQ(target.Get(), 4.0);
  // Self-assignment must leave the flag set.
  target = target;
  EXPECT_TRUE(target.IsDataPresent());
}

TEST_F(ZvOptionalTest, CopyKeepsPresenceAndValue) {
  ZvOptional<int> original;
  original = 12;
  ZvOptional<int> copy(original);
  EXPECT_TRUE(copy.IsDataPresent());
  EXPECT_EQ(copy.Get(), 12);
  // The presence of a temporary absent option carries over as absent.
  ZvOptional<int> absentCopy{ZvOptional<int>()};
  EXPECT_FALSE(absentCopy.IsDataPresent());
}

// A value type that carries an error state of its own, like the translator's string.
struct CheckedValue {
  // Returned by IsOkay, so a test can make a value report a failure.
  ZvResultCode state = ZV_OK;
  // Counts IsOkay calls so a test can see whether the option checked the value. It is mutable
  // because IsOkay is const.
  mutable int checks = 0;
  ZvResultCode IsOkay() const {
    ++checks;
    return state;
  }
};

TEST_F(ZvOptionalTest, SetReportsTheStoredValuesFailure) {
  ZvOptional<CheckedValue> option;
  CheckedValue broken;
  broken.state = ZV_OUT_OF_MEMORY;
  // The failing value is still stored and marked present. Its code comes back from Set after
  // exactly one check.
  EXPECT_EQ(option.Set(broken), ZV_OUT_OF_MEMORY);
  EXPECT_TRUE(option.IsDataPresent());
  EXPECT_EQ(option.Get().checks, 1);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_EQ(qkos_GetTrace()[0].code, ZV_OUT_OF_MEMORY);
  EXPECT_EQ(qkos_GetTrace()[0].file, "ZvOptional.h");
  // The line that ZvOptional.h records for the report Set makes.
  EXPECT_EQ(qkos_GetTrace()[0].line, 539u);
  EXPECT_EQ(qkos_GetTrace()[0].text, "");
}

TEST_F(ZvOptionalTest, AssignmentDoesNotCheck) {
  ZvOptional<CheckedValue> option;
  CheckedValue broken;
  broken.state = ZV_OUT_OF_MEMORY;
  // Assignment never calls IsOkay: checks stays 0 and no trace entry appears, even for a value in
  // error.
  option = broken;
  EXPECT_TRUE(option.IsDataPresent());
  EXPECT_EQ(option.Get().checks, 0);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

// ---- Options holding a translator string ----------------------------------------------------

TEST_F(ZvOptionalTest, StringSetChecksTheStoredCopy) {
  ZvOptional<ZvStdString> author;
  EXPECT_FALSE(author.IsDataPresent());
  // An absent string option holds an empty string that is already okay.
  EXPECT_EQ(author.Get().IsOkay(), ZV_OK);
  EXPECT_EQ(author.Get().size(), 0u);
  ZvStdString name("A. Drafter");
  ASSERT_EQ(name.IsOkay(), ZV_OK);
  EXPECT_EQ(author.Set(name), ZV_OK);
  EXPECT_TRUE(author.IsDataPresent());
  EXPECT_STREQ(author.Get().c_str(), "A. Drafter");  // Set left the flag clear
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvOptionalTest, StringAssignmentLeavesTheFlagForTheCaller) {
  ZvOptional<ZvStdString> author;
  ZvStdString name("B");
  ASSERT_EQ(name.IsOkay(), ZV_OK);
  author = name;
  // The assigned copy still has its check pending, so its first use asserts in ZvStdString.h and
  // exits with status 1. The death test runs in a child process, so this process's copy is
  // untouched for the lines below.
  EXPECT_EXIT(author.Get().size(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Assertation failure in .*ZvStdString\\.h, line [0-9]+\n"));
  // IsOkay clears the pending check, which lets size() run.
  EXPECT_EQ(author.Get().IsOkay(), ZV_OK);
  EXPECT_EQ(author.Get().size(), 1u);
}

TEST_F(ZvOptionalTest, StringCopyIsUncheckedUntilIsOkay) {
  ZvOptional<ZvStdString> original;
  ASSERT_EQ(original.Set(ZvStdString("units")), ZV_OK);
  ZvOptional<ZvStdString> copy(original);
  EXPECT_TRUE(copy.IsDataPresent());
  // Copy construction also leaves the check pending, so IsOkay comes before c_str.
  EXPECT_EQ(copy.Get().IsOkay(), ZV_OK);
  EXPECT_STREQ(copy.Get().c_str(), "units");
}

TEST_F(ZvOptionalTest, StringSetFromAStringInErrorReports1002) {
  // A null char pointer leaves the string in the out-of-memory state, which gives a failing string
  // without the allocation hook.
  ZvStdString broken(static_cast<const char*>(nullptr));
  ASSERT_EQ(broken.IsOkay(), ZV_OUT_OF_MEMORY);
  ZvOptional<ZvStdString> option;
  EXPECT_EQ(option.Set(broken), ZV_OUT_OF_MEMORY);
  EXPECT_TRUE(option.IsDataPresent());
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_EQ(qkos_GetTrace()[0].code, ZV_OUT_OF_MEMORY);
  EXPECT_EQ(qkos_GetTrace()[0].file, "ZvOptional.h");
}

// Each allocation of the string-copying operations is failed in turn: the result is 1002 (with
// one trace entry from Set), or success once the countdown passes the allocations made.
TEST_F(ZvOptionalTest, StringOperationsUnderFailingAllocation) {
  const ZvStdString text("a note long enough to need a buffer of several doublings");
  ASSERT_EQ(text.IsOkay(), ZV_OK);
  ZvOptional<ZvStdString> source;
  ASSERT_EQ(source.Set(text), ZV_OK);

  enum Operation { kSet, kAssignValue, kCopyConstruct, kAssignOption };
  const char* names[] = {"Set", "operator=(value)", "copy constructor", "operator=(option)"};
  for (Operation op : {kSet, kAssignValue, kCopyConstruct, kAssignOption}) {
    int failures = 0;
    // The nth allocation made after arming fails. Once n passes the number of allocations the
    // operation makes, the operation succeeds.
    for (uint32_t n = 1; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << names[op] << ", allocation " << n);
      qkos_ClearTrace();
      ZvOptional<ZvStdString> target;
      // Target starts present with "short", so each operation replaces a value that is already
      // stored.
      ASSERT_EQ(target.Set(ZvStdString("short")), ZV_OK);
      // The hook is armed only after setup, so that setup's allocations are not counted.
      ZvFailAllocationAfter(n);
      ZvResultCode rc = ZV_OK;
      if (op == kSet) {
        rc = target.Set(text);
      } else if (op == kAssignValue) {
        target = text;
        rc = target.Get().IsOkay();
      } else if (op == kCopyConstruct) {
        ZvOptional<ZvStdString> copy(source);
        // The hook is disarmed before the checks. Here the new copy is the object checked, not
        // target.
        ZvFailAllocationAfter(0);
        rc = copy.Get().IsOkay();
        EXPECT_TRUE(copy.IsDataPresent());
        if (rc == ZV_OK) {
          EXPECT_STREQ(copy.Get().c_str(), text.c_str());
        }
      } else {
        target = source;
        rc = target.Get().IsOkay();
      }
      // Disarmed before the checks so that later allocations cannot fail.
      ZvFailAllocationAfter(0);
      EXPECT_TRUE(target.IsDataPresent());
      if (rc == ZV_OK) {
        if (op != kCopyConstruct) {
          EXPECT_STREQ(target.Get().c_str(), text.c_str());
        }
        EXPECT_TRUE(qkos_GetTrace().empty());
      } else {
        ++failures;
        EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
        // Only Set adds a trace entry. The assignments and the copy report failure through the
        // string's IsOkay alone.
        ASSERT_EQ(qkos_GetTrace().size(), op == kSet ? 1u : 0u);
        if (op == kSet) {
          EXPECT_EQ(qkos_GetTrace()[0].file, "ZvOptional.h");
        }
      }
    }
    // At least one n must reach a real allocation, or the failure path was never taken for this
    // operation.
    EXPECT_GE(failures, 1) << names[op];
  }
}

}  // namespace
