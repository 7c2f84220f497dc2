/*
 * Tests two scope guards over a ZvStdVector. ZvShieldVector deletes every non-null pointer in the
 * vector it watches unless Release is called, and leaves the vector's size unchanged.
 * ZvPopBackGuard pops as many elements as were counted through Increment when it leaves scope.
 * Shell counts live instances, and the fixture's TearDown requires each ZvShieldVector test to end
 * with none alive, so a leak or a missed delete shows. ProduceShells and VisitInstance model
 * callers that return early and rely on the guard to undo their partial work.
 */
#include "ZvShieldVector.h"

#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include "ZvPopBackGuard.h"
#include "ZvStdVector.h"

namespace {

struct Shell {
  static int live;
  Shell() { ++live; }
  virtual ~Shell() { --live; }
};
int Shell::live = 0;

struct Brep : Shell {
  static int brepsDeleted;
  ~Brep() override { ++brepsDeleted; }
};
int Brep::brepsDeleted = 0;

class ZvShieldVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shell::live = 0;
    Brep::brepsDeleted = 0;
  }
  void TearDown() override { EXPECT_EQ(Shell::live, 0); }

  // Fills the vector the way a producing call does, and checks it as owners must.
  static void Fill(ZvStdVector<Shell*>& v, std::initializer_list<bool> present) {
    for (bool p : present) v.push_back(p ? new Shell : nullptr);
    // A pushed vector has to be checked with IsOkay before a guard may read it;
    // UncheckedVectorEndsTheProcess shows what happens otherwise.
    ASSERT_EQ(v.IsOkay(), ZV_OK);
  }
};

TEST_F(ZvShieldVectorTest, ArmedGuardDeletesEveryObjectAndSkipsNulls) {
  ZvStdVector<Shell*> shells;
  // Two of the five slots are null, so three objects are alive; the guard deletes those three and
  // leaves all five slots in place.
  Fill(shells, {true, false, true, true, false});
  EXPECT_EQ(Shell::live, 3);
  { ZvShieldVector<Shell> guard(shells); }
  EXPECT_EQ(Shell::live, 0);
  EXPECT_EQ(shells.size(), 5u);
}

TEST_F(ZvShieldVectorTest, EmptyVectorDeletesNothing) {
  ZvStdVector<Shell*> shells;
  { ZvShieldVector<Shell> guard(shells); }
  EXPECT_EQ(shells.size(), 0u);
}

TEST_F(ZvShieldVectorTest, ReleasedGuardLeavesTheObjectsToTheTaker) {
  ZvStdVector<Shell*> shells;
  Fill(shells, {true, true});
  {
    ZvShieldVector<Shell> guard(shells);
    guard.Release();
  }
  EXPECT_EQ(Shell::live, 2);
  EXPECT_EQ(shells.size(), 2u);
  for (Shell* s : shells) delete s;
}

TEST_F(ZvShieldVectorTest, DeletesThroughTheVirtualDestructor) {
  ZvStdVector<Shell*> shells;
  // Only one Brep is pushed, so brepsDeleted of 1 shows that deletion goes through Shell's virtual
  // destructor, which also brings live back to zero for TearDown.
  shells.push_back(new Brep);
  ASSERT_EQ(shells.IsOkay(), ZV_OK);
  { ZvShieldVector<Shell> guard(shells); }
  EXPECT_EQ(Brep::brepsDeleted, 1);
}

// A producer that fails half way: the guard frees what it had made.
ZvResultCode ProduceShells(int count, int failAt, ZvStdVector<Shell*>& out) {
  // The guard is armed before the first push, so each early return deletes the shells pushed so
  // far; only the path that reaches Release hands them to the caller.
  ZvShieldVector<Shell> guard(out);
  for (int k = 0; k < count; ++k) {
    if (k == failAt) return ZV_FAIL;
    out.push_back(new Shell);
    if (out.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  }
  guard.Release();
  return ZV_OK;
}

TEST_F(ZvShieldVectorTest, EarlyReturnsFreeThePartialResult) {
  // failAt 0 fails before any push, 1 after one shell and 17 after seventeen, and each leaves no
  // shell alive; failAt -1 never equals k, so all 20 are made and released.
  for (int failAt : {0, 1, 17}) {
    SCOPED_TRACE(failAt);
    ZvStdVector<Shell*> out;
    EXPECT_EQ(ProduceShells(20, failAt, out), ZV_FAIL);
    EXPECT_EQ(Shell::live, 0);
  }
  ZvStdVector<Shell*> out;
  EXPECT_EQ(ProduceShells(20, -1, out), ZV_OK);
  EXPECT_EQ(Shell::live, 20);
  for (Shell* s : out) delete s;
}

TEST_F(ZvShieldVectorTest, UncheckedVectorEndsTheProcess) {
  // The guard is built on a vector whose push was never checked with IsOkay, and the ZvStdVector
  // assertion ends the process with exit code 1.
  EXPECT_EXIT(
      {
        ZvStdVector<Shell*> shells;
        shells.push_back(nullptr);
        ZvShieldVector<Shell> guard(shells);
      },
      ::testing::ExitedWithCode(1), ZV_DEATH_RE("Assertation failure in .*ZvStdVector\\.h, line [0-9]+\n"));
}

struct PopCase {
  uint32_t size;
  uint32_t count;
  uint32_t expectedSize;
};

TEST(ZvPopBackGuardTest, RemovesAtMostTheCountedElements) {
  // Each case is size, count and expected size: a count above the size, as in {3, 5, 0}, empties
  // the vector, and an empty vector stays empty.
  const PopCase cases[] = {{3, 0, 3}, {3, 1, 2}, {3, 3, 0}, {3, 5, 0}, {0, 2, 0}};
  for (const PopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " elements, count " << c.count);
    // path gives distinct addresses, so the test can check that the elements left are the first
    // ones, in their order.
    int path[8] = {};
    ZvStdVector<const int*> stack;
    for (uint32_t k = 0; k < c.size; ++k) stack.push_back(&path[k]);
    ASSERT_EQ(stack.IsOkay(), ZV_OK);
    {
      ZvPopBackGuard<const int*> guard(stack);
      guard.Increment(c.count);
      EXPECT_EQ(guard.GetCount(), c.count);
    }
    EXPECT_EQ(stack.size(), c.expectedSize);
    for (uint32_t k = 0; k < c.expectedSize; ++k) EXPECT_EQ(stack[k], &path[k]);
  }
}

// The one user's pattern: enter an instance, push it, count it, and leave on any path.
ZvResultCode VisitInstance(ZvStdVector<const int*>& path, const int* instance, bool fail) {
  // The guard exists before the push, but Increment runs only after the push is checked, so a
  // rejected push is never counted or popped.
  ZvPopBackGuard<const int*> guard(path);
  path.push_back(instance);
  if (path.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  guard.Increment();
  if (fail) return ZV_FAIL;
  return ZV_OK;
}

TEST(ZvPopBackGuardTest, PathIsUnwoundOnEveryExit) {
  int a = 0, b = 0;
  ZvStdVector<const int*> path;
  path.push_back(&a);
  ASSERT_EQ(path.IsOkay(), ZV_OK);
  // The success return and the failure return both leave path with its single entry &a.
  EXPECT_EQ(VisitInstance(path, &b, false), ZV_OK);
  EXPECT_EQ(path.size(), 1u);
  EXPECT_EQ(VisitInstance(path, &b, true), ZV_FAIL);
  EXPECT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0], &a);
}

}  // namespace
