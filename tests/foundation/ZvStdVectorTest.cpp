// ZvStdVector<T>: growth, slot policy, unchecked flag, error state, aliasing and fault injection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"
#include "ZvMisuseCases.h"
#include "ZvTestHooks.h"

namespace {

// An element that counts its live instances (so the number of constructed slots, which is the
// capacity, can be observed) and the status checks made on it.
struct Tracked {
  static int live;
  static int statusChecks;
  int value = -1;
  Tracked() { ++live; }
  Tracked(const Tracked& other) : value(other.value) { ++live; }
  Tracked& operator=(const Tracked& other) = default;
  ~Tracked() { --live; }
  ZvResultCode IsOkay() const {
    ++statusChecks;
    return ZV_OK;
  }
};
int Tracked::live = 0;
int Tracked::statusChecks = 0;

// An object reached through a pointer element; its IsOkay is the element status.
struct Checked {
  int calls = 0;
  ZvResultCode IsOkay() {
    ++calls;
    return ZV_OK;
  }
};

// Fault injection is switched off after each test whatever happened.
class ZvStdVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tracked::live = 0;
    Tracked::statusChecks = 0;
    qkos_ClearTrace();
  }
  void TearDown() override { ZvFailAllocationAfter(0); }
};

template <class T>
std::vector<T> Contents(const ZvStdVector<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

ZvStdVector<int> Iota(int n) {
  ZvStdVector<int> v;
  for (int k = 0; k < n; ++k) {
    v.push_back(k);
    EXPECT_EQ(v.IsOkay(), ZV_OK);
  }
  return v;  // a copy (when not elided) leaves the flag set: callers check IsOkay
}

}  // namespace

// ---- Growth and slot policy ------------------------------------------------------------------

TEST_F(ZvStdVectorTest, CapacityIsSixteenTimesAPowerOfTwo) {
  struct Case {
    uint32_t first, second;  // two reserves in turn
    int capacity;            // live slots afterwards
  };
  const Case cases[] = {{0, 0, 16}, {16, 16, 16}, {16, 17, 32}, {1, 33, 64}, {100, 5, 128}};
  for (const Case& c : cases) {
    {
      ZvStdVector<Tracked> v;
      EXPECT_EQ(Tracked::live, 0);  // the empty vector has no block
      v.reserve(c.first);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
      v.reserve(c.second);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
      EXPECT_EQ(Tracked::live, c.capacity) << c.first << " then " << c.second;
      EXPECT_EQ(v.size(), 0u);
    }
    EXPECT_EQ(Tracked::live, 0) << "every slot is destroyed with the block";
  }
}

TEST_F(ZvStdVectorTest, ReserveOfTheCapacityReplacesTheBlock) {
  ZvStdVector<int> v = Iota(3);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  const int* before = v.begin();
  v.reserve(16);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_NE(v.begin(), before);
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 1, 2}));
}

TEST_F(ZvStdVectorTest, PushBackGrowsAtTheSixteenthAndSeventeenthElement) {
  ZvStdVector<Tracked> v;
  Tracked t;
  for (int k = 0; k < 15; ++k) {
    t.value = k;
    v.push_back(t);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(Tracked::live, 1 + 16);
  const Tracked* before = v.begin();
  t.value = 15;
  v.push_back(t);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Tracked::live, 1 + 16);
  EXPECT_NE(v.begin(), before) << "the 16th element replaces the block at the same capacity";
  t.value = 16;
  v.push_back(t);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Tracked::live, 1 + 32);
  ASSERT_EQ(v.size(), 17u);
  for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(v[k].value, static_cast<int>(k));
}

TEST_F(ZvStdVectorTest, ShrinkingKeepsSlotsAndGrowingBringsThemBack) {
  ZvStdVector<int> v = Iota(10);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.resize(5);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(v.size(), 5u);
  v.resize(10);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  v.pop_back();
  v.clear();
  EXPECT_EQ(v.size(), 0u);
  v.resize(9);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(v.back(), 8);
}

TEST_F(ZvStdVectorTest, ClearKeepsTheBlockAndThePointedObjects) {
  Checked a, b;
  ZvStdVector<Checked*> v;
  v.push_back(&a);
  v.push_back(&b);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  const Checked* const* block = v.begin();
  v.clear();
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.begin(), block);
  v.resize(2);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(v[0], &a);
  EXPECT_EQ(v[1], &b);
}

TEST_F(ZvStdVectorTest, ElementStatusIsTakenAfterEveryMove) {
  // Pointer elements: the object's IsOkay for non-null pointers, nothing for null ones.
  Checked a;
  ZvStdVector<Checked*> v;
  for (int k = 0; k < 16; ++k) {
    v.push_back(k % 2 ? &a : nullptr);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(a.calls, 7) << "the block replaced at the 16th push moved 15 pointers, 7 non-null";

  // Class elements: the element's own IsOkay after each copy.
  ZvStdVector<Tracked> t;
  t.resize(3);
  ASSERT_EQ(t.IsOkay(), ZV_OK);
  Tracked::statusChecks = 0;
  ZvStdVector<Tracked> copy(t);
  ASSERT_EQ(copy.IsOkay(), ZV_OK);
  EXPECT_EQ(Tracked::statusChecks, 3);
}

// ---- Insert and erase ------------------------------------------------------------------------

TEST_F(ZvStdVectorTest, InsertAndEraseKeepOrder) {
  ZvStdVector<int> v;
  v.insert(v.begin(), 7);  // into an empty vector
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(v), (std::vector<int>{7}));
  v.insert(v.end(), 9);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.insert(v.begin() + 1, 8);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.insert(v.begin(), 6);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(v), (std::vector<int>{6, 7, 8, 9}));

  const int more[] = {1, 2, 3};
  v.insert(v.begin() + 2, more, more + 3);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(v), (std::vector<int>{6, 7, 1, 2, 3, 8, 9}));
  v.insert(v.end(), more, more);  // empty range
  ASSERT_EQ(v.IsOkay(), ZV_OK);

  v.erase(v.begin() + 2);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.erase(v.begin());
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.erase(v.end() - 1);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(v), (std::vector<int>{7, 2, 3, 8}));
}

TEST_F(ZvStdVectorTest, EraseOfTheOnlyElementLeavesItInItsSlot) {
  ZvStdVector<int> v = Iota(1);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  v.erase(v.begin());
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(v.size(), 0u);
  v.resize(1);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  EXPECT_EQ(v[0], 0);
}

TEST_F(ZvStdVectorTest, ManyInsertsAgreeWithTheStandardVector) {
  ZvStdVector<int> v;
  std::vector<int> expected;
  uint32_t seed = 12345;
  for (int k = 0; k < 500; ++k) {
    seed = seed * 1103515245u + 12345u;
    uint32_t at = expected.empty() ? 0 : (seed >> 8) % (expected.size() + 1);
    if (k % 5 == 4 && !expected.empty()) {
      at = (seed >> 8) % expected.size();
      v.erase(v.begin() + at);
      expected.erase(expected.begin() + at);
    } else {
      v.insert(v.begin() + at, k);
      expected.insert(expected.begin() + at, k);
    }
    ASSERT_EQ(v.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(Contents(v), expected);
}

// ---- Arguments that live inside the vector ---------------------------------------------------

TEST_F(ZvStdVectorTest, PushBackOfOwnElementAcrossGrowth) {
  // Sizes where the push replaces the block (15 and 16) and where it does not (3).
  for (int n : {3, 15, 16, 31, 32}) {
    ZvStdVector<Tracked> v;
    Tracked t;
    for (int k = 0; k < n; ++k) {
      t.value = 100 + k;
      v.push_back(t);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
    }
    v.push_back(v[0]);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    v.push_back(v.back());
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    ASSERT_EQ(v.size(), static_cast<uint32_t>(n + 2));
    EXPECT_EQ(v[n].value, 100);
    EXPECT_EQ(v[n + 1].value, 100);
  }
}

TEST_F(ZvStdVectorTest, InsertOfOwnElementsReadsTheOriginalValues) {
  for (int n : {3, 15, 16}) {
    std::vector<int> expected;
    ZvStdVector<int> v = Iota(n);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    for (int k = 0; k < n; ++k) expected.push_back(k);

    int last = expected.back();
    v.insert(v.begin(), v[n - 1]);  // the value moves up while the tail shifts
    expected.insert(expected.begin(), last);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    EXPECT_EQ(Contents(v), expected) << n;

    // A range of the vector itself, inserted in front of itself.
    std::vector<int> range(expected.begin() + 1, expected.begin() + 3);
    v.insert(v.begin() + 1, v.begin() + 1, v.begin() + 3);
    expected.insert(expected.begin() + 1, range.begin(), range.end());
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    EXPECT_EQ(Contents(v), expected) << n;
  }
}

// ---- Copies, swap and the error state ----------------------------------------------------------

TEST_F(ZvStdVectorTest, CopiesAndSwap) {
  ZvStdVector<int> a = Iota(20);
  ASSERT_EQ(a.IsOkay(), ZV_OK);
  ZvStdVector<int> b(a);
  ASSERT_EQ(b.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(b), Contents(a));

  ZvStdVector<int> c = Iota(40);
  ASSERT_EQ(c.IsOkay(), ZV_OK);
  c = a;
  ASSERT_EQ(c.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(c), Contents(a));
  c.resize(40);  // the old elements beyond the copied size stay in their slots
  ASSERT_EQ(c.IsOkay(), ZV_OK);
  EXPECT_EQ(c[39], 39);

  // Self-assignment changes nothing, not even the flag.
  c = c;
  EXPECT_EQ(c.size(), 40u);

  ZvStdVector<int> d = Iota(2);
  ASSERT_EQ(d.IsOkay(), ZV_OK);
  const int* aBlock = a.begin();
  d.push_back(2);  // leaves d's flag set: swap hands it to a
  a.swap(d);
  EXPECT_EQ(d.begin(), aBlock);
  EXPECT_EQ(d.size(), 20u);
  EXPECT_EQ(a.IsOkay(), ZV_OK);
  EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2}));
}

TEST_F(ZvStdVectorTest, ErrorStateIsStickyAndSpreadsThroughCopies) {
  ZvStdVector<Tracked> bad;
  ZvFailAllocationAfter(1);
  bad.reserve(1);
  ZvFailAllocationAfter(0);
  EXPECT_EQ(bad.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(bad.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_TRUE(bad.InError());
  EXPECT_EQ(bad.size(), 0u);
  EXPECT_EQ(bad.begin(), nullptr);
  EXPECT_EQ(bad.end(), nullptr);
  EXPECT_TRUE(qkos_GetTrace().empty()) << "the vector reports nothing itself";

  Tracked t;
  bad.push_back(t);
  bad.insert(bad.begin(), t);
  bad.resize(4);
  bad.reserve(40);
  EXPECT_EQ(bad.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(Tracked::live, 1);

  ZvStdVector<Tracked> copy(bad);
  EXPECT_EQ(copy.IsOkay(), ZV_OUT_OF_MEMORY);

  ZvStdVector<Tracked> normal;
  normal.resize(3);
  ASSERT_EQ(normal.IsOkay(), ZV_OK);
  bad = normal;  // assigning into the error state keeps it
  EXPECT_EQ(bad.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(Tracked::live, 1 + 16);
  normal = copy;  // assigning the error state releases the target's block
  EXPECT_EQ(normal.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(Tracked::live, 1);

  ZvStdVector<Tracked> fresh;
  fresh.swap(copy);
  EXPECT_TRUE(fresh.InError());
  EXPECT_FALSE(copy.InError());
}

TEST_F(ZvStdVectorTest, ByteCountBeyondThirtyTwoBitsIsOutOfMemory) {
  struct Big {
    char bytes[1 << 20];
  };
  ZvStdVector<Big> v;
  v.reserve(4096);  // 4096 slots of 1 MiB: 2^32 bytes
  EXPECT_EQ(v.IsOkay(), ZV_OUT_OF_MEMORY);

  ZvStdVector<double> d;
  d.reserve(0x20000001u);  // 2^30 slots of 8 bytes
  EXPECT_EQ(d.IsOkay(), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvStdVectorTest, FaultInjectionSweepOverPushes) {
  // Allocation number n fails; every push is checked; the failure is 1002 and stays.
  for (uint32_t n = 1; n <= 8; ++n) {
    {
      ZvStdVector<Tracked> v;
      ZvStdVector<int> w;
      Tracked t;
      ZvFailAllocationAfter(n);
      int failedAt = -1;
      for (int k = 0; k < 600 && failedAt < 0; ++k) {
        t.value = k;
        v.push_back(t);
        if (v.IsOkay() != ZV_OK) {
          failedAt = k;
          break;
        }
        w.push_back(k);
        if (w.IsOkay() != ZV_OK) failedAt = k;
      }
      ZvFailAllocationAfter(0);
      ASSERT_GE(failedAt, 0) << n;
      ZvResultCode rc = v.InError() ? v.IsOkay() : w.IsOkay();
      EXPECT_EQ(rc, ZV_OUT_OF_MEMORY) << n;
      EXPECT_TRUE(v.InError() != w.InError()) << n;
      v.push_back(t);
      w.push_back(1);
      EXPECT_EQ(v.InError() ? v.IsOkay() : w.IsOkay(), ZV_OUT_OF_MEMORY) << n;
    }
    EXPECT_EQ(Tracked::live, 0) << n;
  }
}

// ---- Strings as elements -----------------------------------------------------------------------

TEST_F(ZvStdVectorTest, StringElementsArriveCheckedAfterGrowth) {
  ZvStdVector<ZvStdString> v;
  for (int k = 0; k < 20; ++k) {
    ZvStdString s(k % 2 ? "odd" : "even");
    ASSERT_EQ(s.IsOkay(), ZV_OK);
    v.push_back(s);
    ASSERT_EQ(v.IsOkay(), ZV_OK);
    ASSERT_EQ(v.back().IsOkay(), ZV_OK);  // the assignment into the slot set its flag
  }
  // The elements moved by growth (16 -> 32) had their flags cleared by the move.
  ZvStdVector<ZvStdString> copy(v);
  ASSERT_EQ(copy.IsOkay(), ZV_OK);
  for (uint32_t k = 0; k < 20; ++k) {
    EXPECT_STREQ(copy[k].c_str(), k % 2 ? "odd" : "even");
    EXPECT_STREQ(v[k].c_str(), k % 2 ? "odd" : "even");
  }
}

TEST_F(ZvStdVectorTest, FailedStringCopyPutsTheVectorInError) {
  // The growth from 16 to 32 slots allocates the block, then every string it moves: each of
  // those allocations failing in turn must leave the vector in error, not holding a damaged
  // string with a 1000 from IsOkay.
  for (uint32_t n = 1; n <= 4; ++n) {
    ZvStdVector<ZvStdString> v;
    ZvStdString text("some text");
    ASSERT_EQ(text.IsOkay(), ZV_OK);
    for (int k = 0; k < 15; ++k) {
      v.push_back(text);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
    }
    ZvFailAllocationAfter(n);
    v.push_back(text);
    ZvFailAllocationAfter(0);
    EXPECT_EQ(v.IsOkay(), ZV_OUT_OF_MEMORY) << n;
    EXPECT_EQ(v.size(), 0u);
  }
  // The pushed copy itself fails.
  ZvStdVector<ZvStdString> v;
  v.reserve(4);
  ASSERT_EQ(v.IsOkay(), ZV_OK);
  ZvStdString text("another text");
  ASSERT_EQ(text.IsOkay(), ZV_OK);
  ZvFailAllocationAfter(1);  // there is room: the only allocation is the copy of the text
  v.push_back(text);
  ZvFailAllocationAfter(0);
  EXPECT_EQ(v.IsOkay(), ZV_OUT_OF_MEMORY);
}

// ---- Misuse ends the process -------------------------------------------------------------------

// Each misuse ends the process with the assertion line of the header and the line that the
// translator's assertion texts give for that operation.
TEST_F(ZvStdVectorTest, MisuseDiesNamingTheOperationsLine) {
  const ZvMisuseCase cases[] = {
      {"size after push_back without IsOkay",
       [] {
         ZvStdVector<int> v;
         v.push_back(1);
         (void)v.size();
       },
       "ZvStdVector", 62},
      {"begin after a failed push_back",
       [] {
         ZvStdVector<int> v;
         ZvFailAllocationAfter(1);
         v.push_back(1);
         (void)v.begin();
       },
       "ZvStdVector", 64},
      {"end unchecked",
       [] {
         ZvStdVector<int> v;
         v.reserve(1);
         (void)v.end();
       },
       "ZvStdVector", 66},
      {"const begin unchecked",
       [] {
         ZvStdVector<int> v;
         v.reserve(1);
         (void)static_cast<const ZvStdVector<int>&>(v).begin();
       },
       "ZvStdVector", 68},
      {"const end unchecked",
       [] {
         ZvStdVector<int> v;
         v.reserve(1);
         (void)static_cast<const ZvStdVector<int>&>(v).end();
       },
       "ZvStdVector", 70},
      {"index past the size",
       [] {
         ZvStdVector<int> v = Iota(2);
         (void)v.IsOkay();
         (void)v[2];
       },
       "ZvStdVector", 73},
      {"const index past the size",
       [] {
         const ZvStdVector<int> v = Iota(2);
         (void)v.IsOkay();
         (void)v[2];
       },
       "ZvStdVector", 75},
      {"back of an empty vector",
       [] {
         ZvStdVector<int> v;
         (void)v.back();
       },
       "ZvStdVector", 81},
      {"const back of an empty vector",
       [] {
         const ZvStdVector<int> v;
         (void)v.back();
       },
       "ZvStdVector", 83},
      {"pop_back of an empty vector",
       [] {
         ZvStdVector<int> v;
         v.pop_back();
       },
       "ZvStdVector", 85},
      {"clear unchecked",
       [] {
         ZvStdVector<int> v;
         v.push_back(1);
         v.clear();
       },
       "ZvStdVector", 91},
      {"reserve of 2^31 - 1 elements",
       [] {
         ZvStdVector<int> v;
         v.reserve(0x7FFFFFFFu);
       },
       "ZvStdVector", 139},
      {"erase unchecked",
       [] {
         ZvStdVector<int> v;
         v.push_back(1);
         v.erase(nullptr);
       },
       "ZvStdVector", 321},
      {"erase at end",
       [] {
         ZvStdVector<int> v = Iota(2);
         (void)v.IsOkay();
         v.erase(v.end());
       },
       "ZvStdVector", 322},
      {"insert before the first element",
       [] {
         ZvStdVector<int> v = Iota(2);
         (void)v.IsOkay();
         v.insert(v.begin() - 1, 5);
       },
       "ZvCommon", 560},
  };
  ExpectEachMisuseEndsTheProcess(cases);
}

// A vector made with new lives in the translator's pool: when the pool has no memory the new
// gives null, never an exception.
TEST_F(ZvStdVectorTest, NewUnderAFailingPoolGivesNull) {
  qkos_FailAllocationAfter(1);
  ZvStdVector<int>* v = new ZvStdVector<int>;
  qkos_FailAllocationAfter(0);
  EXPECT_EQ(v, nullptr);
  v = new ZvStdVector<int>;
  ASSERT_NE(v, nullptr);
  v->push_back(7);
  EXPECT_EQ(v->IsOkay(), ZV_OK);
  EXPECT_EQ((*v)[0], 7);
  delete v;
}
