/*
 * Tests ZvShieldedPointerVector, a vector that owns the pointers pushed into it. The destructor
 * and Reset delete the elements, Release hands out one slot or all of them, and a failed PushBack
 * leaves the pointer with the caller. Curve counts live instances, and Line counts deletions that
 * go through the virtual destructor. TearDown switches off allocation fault injection and requires
 * no live Curve and an empty trace. The static_asserts require that the vector can be neither
 * copy-constructed nor copy-assigned.
 */
#include "ZvShieldedPointerVector.h"

#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <type_traits>

#include "ZvTestHooks.h"

namespace {

struct Curve {
  static int live;
  int id;
  explicit Curve(int i) : id(i) { ++live; }
  virtual ~Curve() { --live; }
};
int Curve::live = 0;

struct Line : Curve {
  static int linesDeleted;
  explicit Line(int i) : Curve(i) {}
  ~Line() override { ++linesDeleted; }
};
int Line::linesDeleted = 0;

static_assert(!std::is_copy_constructible_v<ZvShieldedPointerVector<Curve>>);
static_assert(!std::is_copy_assignable_v<ZvShieldedPointerVector<Curve>>);

class ZvShieldedPointerVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Curve::live = 0;
    Line::linesDeleted = 0;
    qkos_ClearTrace();
  }
  void TearDown() override {
    ZvFailAllocationAfter(0);
    EXPECT_EQ(Curve::live, 0);
    EXPECT_TRUE(qkos_GetTrace().empty());
  }

  static void Fill(ZvShieldedPointerVector<Curve>& curves, int count) {
    // An ASSERT inside a helper returns only from Fill, so a failed push stops the filling while
    // the calling test goes on.
    for (int k = 0; k < count; ++k) ASSERT_EQ(curves.PushBack(new Curve(k)), ZV_OK);
  }
};

TEST_F(ZvShieldedPointerVectorTest, NewVectorIsEmpty) {
  ZvShieldedPointerVector<Curve> curves;
  EXPECT_EQ(curves.Size(), 0u);
  EXPECT_EQ(curves.Get().size(), 0u);
}

TEST_F(ZvShieldedPointerVectorTest, DestructorDeletesEveryElement) {
  {
    ZvShieldedPointerVector<Curve> curves;
    Fill(curves, 40);
    // A null slot counts in Size and reads back as null: 40 curves, one null and one Line make 42
    // slots and 41 live objects.
    ASSERT_EQ(curves.PushBack(nullptr), ZV_OK);
    ASSERT_EQ(curves.PushBack(new Line(99)), ZV_OK);
    EXPECT_EQ(curves.Size(), 42u);
    EXPECT_EQ(curves.Get(17)->id, 17);
    EXPECT_EQ(curves.Get(40), nullptr);
    EXPECT_EQ(curves.Get()[41]->id, 99);
    EXPECT_EQ(Curve::live, 41);
  }
  EXPECT_EQ(Line::linesDeleted, 1);
}

TEST_F(ZvShieldedPointerVectorTest, ReleasedSlotOutlivesTheVector) {
  Curve* kept = nullptr;
  {
    ZvShieldedPointerVector<Curve> curves;
    Fill(curves, 3);
    // Release(1) returns the element and nulls its slot without shrinking the vector, so the
    // destructor deletes only slots 0 and 2.
    kept = curves.Release(1);
    EXPECT_EQ(kept->id, 1);
    EXPECT_EQ(curves.Size(), 3u);
    EXPECT_EQ(curves.Get(1), nullptr);
  }
  EXPECT_EQ(Curve::live, 1);
  delete kept;
}

TEST_F(ZvShieldedPointerVectorTest, ReleaseAllDeletesNothing) {
  ZvShieldedPointerVector<Curve> curves;
  Fill(curves, 3);
  Curve* taken[3] = {curves.Get(0), curves.Get(1), curves.Get(2)};
  // Release with no index empties the vector without deleting anything, so the pointers have to be
  // read beforehand.
  curves.Release();
  EXPECT_EQ(curves.Size(), 0u);
  EXPECT_EQ(Curve::live, 3);
  for (Curve* c : taken) delete c;
}

TEST_F(ZvShieldedPointerVectorTest, ResetEmptiesAndAcceptsNewElements) {
  ZvShieldedPointerVector<Curve> curves;
  Fill(curves, 20);
  curves.Reset();
  EXPECT_EQ(curves.Size(), 0u);
  EXPECT_EQ(Curve::live, 0);
  Fill(curves, 5);
  EXPECT_EQ(curves.Size(), 5u);
  EXPECT_EQ(curves.Get(4)->id, 4);
}

TEST_F(ZvShieldedPointerVectorTest, ResetOfASlotReplacesTheElement) {
  ZvShieldedPointerVector<Curve> curves;
  Fill(curves, 2);
  curves.Reset(0, new Curve(10));
  EXPECT_EQ(Curve::live, 2);
  EXPECT_EQ(curves.Get(0)->id, 10);
  curves.Reset(1, nullptr);
  EXPECT_EQ(Curve::live, 1);
  EXPECT_EQ(curves.Size(), 2u);
}

TEST_F(ZvShieldedPointerVectorTest, ResetOfASlotWithItsOwnElementKeepsIt) {
  ZvShieldedPointerVector<Curve> curves;
  Fill(curves, 1);
  Curve* same = curves.Get(0);
  // Resetting a slot to the pointer it already holds must not delete it; reading id 0 afterwards
  // depends on that.
  curves.Reset(0, same);
  EXPECT_EQ(Curve::live, 1);
  EXPECT_EQ(curves.Get(0)->id, 0);
}

// Every allocation a run of pushes makes is failed in turn: the push reports 1002, the curve
// stays the caller's, and the curves held so far stay held and are freed with the vector.
TEST_F(ZvShieldedPointerVectorTest, FailedGrowthKeepsWhatIsHeld) {
  const int pushes = 70;
  // n selects which allocation fails. Across 70 pushes exactly one push fails for each n from 1 to
  // 7, and the curve that push was given is deleted here because the vector did not take it.
  for (uint32_t n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    ZvShieldedPointerVector<Curve> curves;
    ZvFailAllocationAfter(n);
    int failures = 0;
    uint32_t held = 0;
    for (int k = 0; k < pushes; ++k) {
      Curve* made = new Curve(k);
      ZvResultCode rc = curves.PushBack(made);
      if (rc == ZV_OK) {
        ++held;
      } else {
        EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
        delete made;
        ++failures;
      }
      // After every push, failed or not, Size equals the number of accepted curves, so a failed
      // growth neither drops nor adds a slot.
      ASSERT_EQ(curves.Size(), held);
    }
    // Fault injection is switched off before the vector's destructor runs at the end of the
    // iteration.
    ZvFailAllocationAfter(0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(static_cast<int>(held), pushes - 1);
    EXPECT_EQ(Curve::live, static_cast<int>(held));
  }
}

TEST_F(ZvShieldedPointerVectorTest, ReadingPastTheEndEndsTheProcess) {
  EXPECT_EXIT(
      {
        ZvShieldedPointerVector<Curve> curves;
        Curve::live = 0;
        curves.Get(0);
      },
      ::testing::ExitedWithCode(1), ZV_DEATH_RE("Assertation failure in .*ZvStdVector\\.h, line [0-9]+\n"));
}

}  // namespace
