#include <gtest/gtest.h>

#include "zv/ZvCommon.h"

TEST(ZvCommonSmoke, AllocateAndFree) {
  char* p = ZvAllocate(16, 24);
  ASSERT_NE(p, nullptr);
  ZvFree(p);
  EXPECT_EQ(ZvAllocate(0x10000, 0x10000), nullptr);
}
