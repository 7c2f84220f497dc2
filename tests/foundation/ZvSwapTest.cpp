/*
 * Tests that ZvSwap exchanges scalars, pointers and records, leaves a value swapped with itself
 * unchanged, and uses a type's own swap member instead of copying it. Also tests that
 * ZvReverseRange reverses ranges of any length, reverses records whole, and treats an end placed
 * before the start as an empty range.
 */
#include "ZvSwap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TwoWords {
  long long a;
  long long b;
  bool operator==(const TwoWords& o) const { return a == o.a && b == o.b; }
};

struct Point3 {
  double x, y, z;
};

TEST(ZvSwapTest, ExchangesValues) {
  unsigned a = 1, b = 2;
  ZvSwap(a, b);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 1u);

  int x = 0, y = 0;
  int* p = &x;
  int* q = &y;
  ZvSwap(p, q);
  EXPECT_EQ(p, &y);
  EXPECT_EQ(q, &x);

  TwoWords r{1, 2}, s{3, 4};
  ZvSwap(r, s);
  EXPECT_EQ(r, (TwoWords{3, 4}));
  EXPECT_EQ(s, (TwoWords{1, 2}));
}

TEST(ZvSwapTest, SwapWithItselfChangesNothing) {
  TwoWords r{5, 6};
  ZvSwap(r, r);
  EXPECT_EQ(r, (TwoWords{5, 6}));
}

// Containers exchange their members instead of copying.
struct Exchangeable {
  int* block = nullptr;
  // Each copy construction or assignment sets this to the source's count plus one, so a nonzero
  // sum after ZvSwap shows that it copied the values.
  int copies = 0;
  Exchangeable() = default;
  Exchangeable(const Exchangeable& o) : block(o.block), copies(o.copies + 1) {}
  Exchangeable& operator=(const Exchangeable& o) {
    block = o.block;
    copies = o.copies + 1;
    return *this;
  }
  // Exchanges only block and leaves copies alone, so the two pointers trade places while the copy
  // sum stays 0 only if ZvSwap called this member.
  void swap(Exchangeable& other) {
    int* t = block;
    block = other.block;
    other.block = t;
  }
};

TEST(ZvSwapTest, MemberSwapIsPreferred) {
  int one = 1, two = 2;
  Exchangeable a, b;
  a.block = &one;
  b.block = &two;
  ZvSwap(a, b);
  EXPECT_EQ(a.block, &two);
  EXPECT_EQ(b.block, &one);
  EXPECT_EQ(a.copies + b.copies, 0);
}

// Lengths 0 to 7 cover the empty range, a single element, and both odd counts (where the middle
// element stays put) and even counts; for n = 4 the expected result is 3, 2, 1, 0.
TEST(ZvReverseRangeTest, ReversesRangesOfEveryLength) {
  for (int n = 0; n <= 7; ++n) {
    SCOPED_TRACE(n);
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(i);
    ZvReverseRange(values.data(), values.data() + n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(values[i], n - 1 - i);
  }
}

TEST(ZvReverseRangeTest, ReversesRecordsAndPointers) {
  Point3 points[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  ZvReverseRange(points, points + 3);
  EXPECT_EQ(points[0].x, 1.0);
  EXPECT_EQ(points[1].y, 1.0);
  EXPECT_EQ(points[2].z, 1.0);

  // Two 16-byte records, so the exchange has to move both words of each record.
  TwoWords words[2] = {{1, 2}, {3, 4}};
  ZvReverseRange(words, words + 2);
  EXPECT_EQ(words[0], (TwoWords{3, 4}));
  EXPECT_EQ(words[1], (TwoWords{1, 2}));
  // A range given backwards is empty.
  ZvReverseRange(words + 2, words);
  EXPECT_EQ(words[0], (TwoWords{3, 4}));
}

}  // namespace
