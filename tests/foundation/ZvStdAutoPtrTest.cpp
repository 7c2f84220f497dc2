/*
 * Tests ZvStdAutoPtr, a single-object owner. Its IsOkay reports ZV_OUT_OF_MEMORY while it holds
 * null and ZV_OK otherwise, its reset deletes the former object unless handed that same pointer,
 * and its release gives the object up. Counted tracks live and deleted instances, and TearDown
 * requires none alive and an empty failure trace. BuildAssembly and ReplaceInPlace hold their
 * parts locally and pass them on with release only once nothing more can fail, so every early exit
 * through ZV_FAIL_WITH frees what was built.
 */
#include "ZvStdAutoPtr.h"

#include <gtest/gtest.h>

#include "ZvCommon.h"

namespace {

// Counts live objects so that tests can see every construction matched by one deletion.
struct Counted {
  static int live;
  static int deleted;
  int value;
  explicit Counted(int v = 0) : value(v) { ++live; }
  virtual ~Counted() {
    --live;
    ++deleted;
  }
};
int Counted::live = 0;
int Counted::deleted = 0;

struct DerivedCounted : Counted {
  static int derivedDeleted;
  DerivedCounted() : Counted(7) {}
  ~DerivedCounted() override { ++derivedDeleted; }
};
int DerivedCounted::derivedDeleted = 0;

// A translator pool class with a non-virtual destructor: deletion goes through the pool.
struct PoolRecord : ZvNewDelete {
  static int destroyed;
  int payload = 3;
  // The destructor is not virtual, so it runs only when the object is deleted as a PoolRecord.
  ~PoolRecord() { ++destroyed; }
};
int PoolRecord::destroyed = 0;

class ZvStdAutoPtrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counted::live = 0;
    Counted::deleted = 0;
    DerivedCounted::derivedDeleted = 0;
    PoolRecord::destroyed = 0;
    qkos_ClearTrace();
  }
  void TearDown() override {
    EXPECT_EQ(Counted::live, 0);
    EXPECT_TRUE(qkos_GetTrace().empty());
  }
};

TEST_F(ZvStdAutoPtrTest, EmptyHolderDeletesNothingAndReports1002) {
  {
    ZvStdAutoPtr<Counted> holder;
    EXPECT_EQ(holder.get(), nullptr);
    // An empty holder reads as a failed allocation, the same way a null coming back from new
    // shows.
    EXPECT_EQ(holder.IsOkay(), ZV_OUT_OF_MEMORY);
    holder.reset();
    EXPECT_EQ(holder.release(), nullptr);
  }
  EXPECT_EQ(Counted::deleted, 0);
}

TEST_F(ZvStdAutoPtrTest, DestructorDeletesHeldObjectOnce) {
  {
    ZvStdAutoPtr<Counted> holder(new Counted(4));
    EXPECT_EQ(holder.IsOkay(), ZV_OK);
    EXPECT_EQ(holder->value, 4);
    EXPECT_EQ(Counted::live, 1);
  }
  EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(ZvStdAutoPtrTest, ResetWithNullDeletesOnceAndEmpties) {
  ZvStdAutoPtr<Counted> holder(new Counted);
  holder.reset(nullptr);
  EXPECT_EQ(Counted::deleted, 1);
  EXPECT_EQ(holder.get(), nullptr);
  EXPECT_EQ(holder.IsOkay(), ZV_OUT_OF_MEMORY);
  // A second reset of an empty holder deletes nothing, so the deleted count stays at 1.
  holder.reset(nullptr);
  EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(ZvStdAutoPtrTest, ResetReplacesAndDeletesTheFormerObject) {
  ZvStdAutoPtr<Counted> holder(new Counted(1));
  Counted* second = new Counted(2);
  holder.reset(second);
  EXPECT_EQ(Counted::deleted, 1);
  EXPECT_EQ(holder.get(), second);
  EXPECT_EQ(Counted::live, 1);
}

TEST_F(ZvStdAutoPtrTest, ResetWithTheHeldObjectKeepsIt) {
  ZvStdAutoPtr<Counted> holder(new Counted(5));
  Counted* same = holder.get();
  // Handing reset the pointer it already holds must not delete it, so deleted stays 0.
  holder.reset(same);
  EXPECT_EQ(Counted::deleted, 0);
  EXPECT_EQ(holder.get(), same);
  EXPECT_EQ(holder->value, 5);  // still alive: the sanitizer build catches a use after free
}

TEST_F(ZvStdAutoPtrTest, ReleasedObjectOutlivesTheHolder) {
  Counted* taken = nullptr;
  {
    ZvStdAutoPtr<Counted> holder(new Counted(9));
    taken = holder.release();
    EXPECT_EQ(holder.get(), nullptr);
  }
  EXPECT_EQ(Counted::deleted, 0);
  EXPECT_EQ(taken->value, 9);
  delete taken;
}

TEST_F(ZvStdAutoPtrTest, DeletesThroughTheVirtualDestructor) {
  { ZvStdAutoPtr<Counted> holder(new DerivedCounted); }
  EXPECT_EQ(DerivedCounted::derivedDeleted, 1);
  EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(ZvStdAutoPtrTest, PoolObjectIsReturnedToThePool) {
  {
    ZvStdAutoPtr<PoolRecord> holder(new PoolRecord);
    ASSERT_EQ(holder.IsOkay(), ZV_OK);
    EXPECT_EQ(holder->payload, 3);
  }
  EXPECT_EQ(PoolRecord::destroyed, 1);
}

// The check after a reset with a fresh allocation: a pool that is out of memory gives null, and
// the empty holder reports 1002.
TEST_F(ZvStdAutoPtrTest, FailedPoolAllocationLeavesTheHolderEmpty) {
  ZvStdAutoPtr<PoolRecord> holder;
  // The next pool allocation fails, so new PoolRecord gives null and reset stores null; once
  // injection is cleared, the second reset succeeds.
  qkos_FailAllocationAfter(1);
  holder.reset(new PoolRecord);
  qkos_FailAllocationAfter(0);
  EXPECT_EQ(holder.get(), nullptr);
  EXPECT_EQ(holder.IsOkay(), ZV_OUT_OF_MEMORY);
  holder.reset(new PoolRecord);
  EXPECT_EQ(holder.IsOkay(), ZV_OK);
}

// A builder in the usual style: parts are held locally and the result leaves only when complete.
struct Assembly : Counted {
  Counted* left = nullptr;
  Counted* right = nullptr;
  ~Assembly() override {
    delete left;
    delete right;
  }
};

ZvResultCode BuildAssembly(int failAtStep, ZvStdAutoPtr<Assembly>& out) {
  ZvStdAutoPtr<Assembly> result(new Assembly);
  // Each ZV_FAIL_WITH returns the code and leaves one trace entry naming this file, which the loop
  // in EveryEarlyReturnFreesWhatWasBuilt checks.
  if (failAtStep == 1) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<Counted> left(new Counted(1));
  if (failAtStep == 2) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<Counted> right(new Counted(2));
  if (failAtStep == 3) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // From here on, result owns the left part, so a failure at step 4 frees it through ~Assembly
  // while right is still freed by its own holder.
  result->left = left.release();
  if (failAtStep == 4) ZV_FAIL_WITH(ZV_FAIL);
  result->right = right.release();
  if (failAtStep == 5) ZV_FAIL_WITH(ZV_FAIL);
  // out takes the assembly only at the very end, so for steps 1 to 5 out stays empty.
  out.reset(result.release());
  return ZV_OK;
}

TEST_F(ZvStdAutoPtrTest, EveryEarlyReturnFreesWhatWasBuilt) {
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    ZvStdAutoPtr<Assembly> out;
    EXPECT_NE(BuildAssembly(step, out), ZV_OK);
    EXPECT_EQ(out.get(), nullptr);
    EXPECT_EQ(Counted::live, 0);
    ASSERT_EQ(qkos_GetTrace().size(), 1u);
    EXPECT_EQ(qkos_GetTrace()[0].file, "ZvStdAutoPtrTest.cpp");
    qkos_ClearTrace();
  }
  ZvStdAutoPtr<Assembly> out;
  ASSERT_EQ(BuildAssembly(0, out), ZV_OK);
  // Success leaves three Counted alive: the assembly and its two parts.
  EXPECT_EQ(Counted::live, 3);
  out.reset();
}

// A replacement in place: the former object stays when making the new one fails.
ZvResultCode ReplaceInPlace(bool fail, ZvStdAutoPtr<Counted>& holder) {
  // The replacement is built before holder is touched, so a failure returns with the former object
  // still in place; only the final reset deletes it.
  ZvStdAutoPtr<Counted> replacement(new Counted(holder->value + 1));
  if (fail) ZV_FAIL_WITH(ZV_FAIL);
  holder.reset(replacement.release());
  return ZV_OK;
}

TEST_F(ZvStdAutoPtrTest, FailedReplacementKeepsTheFormerObject) {
  ZvStdAutoPtr<Counted> holder(new Counted(10));
  Counted* former = holder.get();
  EXPECT_EQ(ReplaceInPlace(true, holder), ZV_FAIL);
  EXPECT_EQ(holder.get(), former);
  // The failed call left one trace entry, and clearing it lets TearDown find the trace empty.
  qkos_ClearTrace();
  EXPECT_EQ(ReplaceInPlace(false, holder), ZV_OK);
  // The replacement was built from the former value 10, plus 1.
  EXPECT_EQ(holder->value, 11);
  EXPECT_EQ(Counted::live, 1);
}

}  // namespace
