#include "ZvRestoreValue.h"

#include <gtest/gtest.h>

#include "ZvCommon.h"

namespace {

struct BrepLike {
  int mode = 0;
};

// Work in the style of the seam and pole splitters: mode 1 for the length of the work.
ZvResultCode WorkInMode(BrepLike& brep, int failAtStep, int& seenMode) {
  ZvRestoreValue<int> restore(brep.mode, 1);
  seenMode = brep.mode;
  if (failAtStep == 1) return ZV_FAIL;
  if (failAtStep == 2) return ZV_OUT_OF_MEMORY;
  return ZV_OK;
}

TEST(ZvRestoreValueTest, FormerValueComesBackOnEveryExit) {
  for (int step = 0; step <= 2; ++step) {
    SCOPED_TRACE(step);
    BrepLike brep;
    brep.mode = 3;
    int seen = 0;
    WorkInMode(brep, step, seen);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(brep.mode, 3);
  }
}

TEST(ZvRestoreValueTest, NestedGuardsUnwindInOrder) {
  int value = 0;
  {
    ZvRestoreValue<int> outer(value, 1);
    {
      ZvRestoreValue<int> inner(value, 2);
      EXPECT_EQ(value, 2);
    }
    EXPECT_EQ(value, 1);
  }
  EXPECT_EQ(value, 0);
}

}  // namespace
