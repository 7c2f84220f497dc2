/*
 * Tests ZvDeferredVectorAssign, which, while it lives, leaves the given vector empty for reuse and
 * then puts back the original. Size, block, the unchecked flag and the error state all return as
 * they were, and whatever was added in between is released.
 */
#include "ZvDeferredVectorAssign.h"

#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include "ZvStdString.h"
#include "ZvTestHooks.h"

namespace {

struct Point {
  double x, y, z;
};

TEST(ZvDeferredVectorAssignTest, TargetIsEmptyInsideAndRestoredAfter) {
  ZvStdVector<Point> points;
  for (int k = 0; k < 20; ++k) points.push_back(Point{double(k), 0, 0});
  ASSERT_EQ(points.IsOkay(), ZV_OK);
  const Point* formerBlock = points.begin();
  {
    ZvDeferredVectorAssign<Point> lend(points);
    EXPECT_EQ(points.size(), 0u);
    EXPECT_EQ(points.begin(), nullptr);
    points.push_back(Point{1, 2, 3});
    points.push_back(Point{4, 5, 6});
    ASSERT_EQ(points.IsOkay(), ZV_OK);
    EXPECT_EQ(points.size(), 2u);
  }
  ASSERT_EQ(points.size(), 20u);
  EXPECT_EQ(points.begin(), formerBlock);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(points[k].x, double(k));
}

TEST(ZvDeferredVectorAssignTest, UncheckedFlagComesBackAsItWas) {
  ZvStdVector<int> values;
  // size() after push_back without an IsOkay check is what the death test below expects to end the
  // process.
  values.push_back(7);  // flag left set on purpose
  {
    ZvDeferredVectorAssign<int> lend(values);
    EXPECT_EQ(values.size(), 0u);  // the lent-out vector starts checked
    values.push_back(1);
  }
  // This death proves the unchecked flag came back with the original vector. After IsOkay, size()
  // works and still sees the one element.
  EXPECT_EXIT(values.size(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Assertation failure in .*ZvStdVector\\.h, line [0-9]+\n"));
  EXPECT_EQ(values.IsOkay(), ZV_OK);
  EXPECT_EQ(values.size(), 1u);
}

TEST(ZvDeferredVectorAssignTest, ErrorStateIsRestored) {
  ZvStdVector<int> values;
  // Failing the first allocation leaves the vector in its out-of-memory state.
  ZvFailAllocationAfter(1);
  values.push_back(1);
  ZvFailAllocationAfter(0);
  ASSERT_EQ(values.IsOkay(), ZV_OUT_OF_MEMORY);
  {
    ZvDeferredVectorAssign<int> lend(values);
    EXPECT_FALSE(values.InError());
    values.push_back(5);
    EXPECT_EQ(values.IsOkay(), ZV_OK);
  }
  EXPECT_TRUE(values.InError());
  EXPECT_EQ(values.IsOkay(), ZV_OUT_OF_MEMORY);
}

// Strings put into the lent vector are released with it (the sanitizer build sees any leak).
TEST(ZvDeferredVectorAssignTest, ScopeContentsAreReleased) {
  ZvStdVector<ZvStdString> names;
  names.push_back(ZvStdString("kept"));
  ASSERT_EQ(names.IsOkay(), ZV_OK);
  {
    ZvDeferredVectorAssign<ZvStdString> lend(names);
    for (int k = 0; k < 40; ++k) names.push_back(ZvStdString("a longer temporary name"));
    ASSERT_EQ(names.IsOkay(), ZV_OK);
  }
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].IsOkay(), ZV_OK);
  EXPECT_STREQ(names[0].c_str(), "kept");
}

}  // namespace
