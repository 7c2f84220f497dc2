/*
 * Checks ZvStdPair through its two public members. The == operator needs both members equal, and <
 * orders by first and looks at second only when the firsts tie. Copy construction, assignment and
 * self-assignment must keep both values. The tables use unit/factor pairs with NaN and signed-zero
 * factors, plain int pairs, nested pairs, and pairs whose first member is a ZvStdString that must
 * be checked with IsOkay before it is read.
 */
#include "ZvStdPair.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

#include "ZvStdString.h"

namespace {

// Unit codes as the unit record uses them: signed integers.
enum TestUnits : int { kInches = 0, kMillimetres = 1, kMetres = 6 };
typedef ZvStdPair<TestUnits, double> UnitScale;

// NaN compares false with everything, so with NaN on either side neither == nor < holds unless the
// first members already differ, as in the last table row.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PairCase {
  const char* name;
  UnitScale a;
  UnitScale b;
  bool equal;
  bool less;
};

TEST(ZvStdPairTest, UnitScaleComparisons) {
  const PairCase cases[] = {
      {"same unit, smaller factor", {kMillimetres, 1.0}, {kMillimetres, 2.0}, false, true},
      {"same unit, larger factor", {kMillimetres, 2.0}, {kMillimetres, 1.0}, false, false},
      {"smaller unit code wins", {kInches, 9.0}, {kMillimetres, 1.0}, false, true},
      {"larger unit code loses", {kMetres, 0.5}, {kMillimetres, 1.0}, false, false},
      {"identical", {kMillimetres, 1.0}, {kMillimetres, 1.0}, true, false},
      {"signed zero factors are equal", {kInches, 0.0}, {kInches, -0.0}, true, false},
      {"NaN factor equals nothing", {kInches, kNaN}, {kInches, kNaN}, false, false},
      {"NaN factor is never less", {kInches, kNaN}, {kInches, 1.0}, false, false},
      {"nothing is less than NaN", {kInches, 1.0}, {kInches, kNaN}, false, false},
      {"unit decides before NaN", {kInches, kNaN}, {kMillimetres, 1.0}, false, true},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Both operators are checked in one direction only; the NaN rows show that a pair can be
    // neither equal to nor less than another.
    EXPECT_EQ(c.a < c.b, c.less);
  }
}

TEST(ZvStdPairTest, IntPairsOrderLexicographically) {
  typedef ZvStdPair<int, int> IndexDegree;
  EXPECT_TRUE(IndexDegree(1, 5) < IndexDegree(2, 0));
  EXPECT_TRUE(IndexDegree(-1, 5) < IndexDegree(0, 0));
  EXPECT_TRUE(IndexDegree(2, -3) < IndexDegree(2, 0));
  EXPECT_FALSE(IndexDegree(2, 0) < IndexDegree(2, 0));
  // Nested pairs, as the basis-function cache keys them.
  typedef ZvStdPair<IndexDegree, double> CacheEntry;
  // The first members (1,2) and (1,3) already differ, so the factors 9.0 and 0.5 are never
  // compared.
  EXPECT_TRUE(CacheEntry(IndexDegree(1, 2), 9.0) < CacheEntry(IndexDegree(1, 3), 0.0));
  EXPECT_TRUE(CacheEntry(IndexDegree(1, 2), 0.5) == CacheEntry(IndexDegree(1, 2), 0.5));
}

TEST(ZvStdPairTest, CopyAndAssignment) {
  UnitScale original(kMetres, 1000.0);
  UnitScale copy(original);
  EXPECT_TRUE(copy == original);
  UnitScale target(kInches, 1.0);
  UnitScale& result = (target = original);
  // Assignment must return a reference to its left side, not to a copy.
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(target.first, kMetres);
  EXPECT_EQ(target.second, 1000.0);
  UnitScale& self = target;
  target = self;
  EXPECT_EQ(target.second, 1000.0);
}

// Pairs keyed by a translator string, as the factories and the type-word counts keep them.
TEST(ZvStdPairTest, StringMemberIsCopiedAndCompared) {
  typedef ZvStdPair<ZvStdString, int> WordCount;
  WordCount empty;
  EXPECT_EQ(empty.first.IsOkay(), ZV_OK);
  EXPECT_EQ(empty.first.size(), 0u);

  WordCount plane(ZvStdString("plane-surface"), 2);
  WordCount cone(ZvStdString("cone-surface"), 9);
  ASSERT_EQ(plane.first.IsOkay(), ZV_OK);
  ASSERT_EQ(cone.first.IsOkay(), ZV_OK);
  // "cone-surface" sorts first on 'c' < 'p', so the counts 9 and 2 play no part in the result.
  EXPECT_TRUE(cone < plane);
  EXPECT_FALSE(plane < cone);

  WordCount target;
  target = plane;
  ASSERT_EQ(target.first.IsOkay(), ZV_OK);
  EXPECT_TRUE(target == plane);
  // Self-assignment with a string member must leave both the text and the string's status intact.
  target = target;
  ASSERT_EQ(target.first.IsOkay(), ZV_OK);
  EXPECT_STREQ(target.first.c_str(), "plane-surface");
  EXPECT_EQ(target.second, 2);
}

}  // namespace
