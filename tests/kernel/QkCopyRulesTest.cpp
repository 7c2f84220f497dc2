// Copies of the kernel classes that hold storage: those owning a block manager (or a stream)
// are not copyable; an n-dimensional box copies and assigns its extra intervals deeply and
// answers indexes beyond its dimension without touching storage outside itself.
#include <type_traits>

#include "KernelTestSupport.h"
#include "qk/QkExtentNd.h"
#include "qk/QkGrid.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkSurfaceCache.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTree.h"
#include "qk/QkTriangleBag.h"

namespace {

class QkCopyRulesTest : public PooledKernelTest {};

template <class... T>
constexpr bool kNoneCopyable =
    ((!std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>) && ...);

static_assert(kNoneCopyable<QkMemBlockMgr, QkTree, QkSurfaceCache, QkTriangleBag, QkGrid,
                            QkGrid2D, QkSurfaceIntersector, QkAdvSurfaceIntersector>);
static_assert(std::is_copy_constructible_v<QkExtentNd> && std::is_copy_assignable_v<QkExtentNd>);

// Sets interval i of the box to [i, i + 0.5].
void Fill(QkExtentNd& box) {
  for (uint32_t i = 0; i < box.GetDimension(); ++i) box[i] = QkExtent1d(i, i + 0.5);
}

void ExpectFilled(const QkExtentNd& box, uint32_t n) {
  ASSERT_EQ(box.GetDimension(), n);
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_EQ(box[i].GetMin(), i) << i;
    EXPECT_EQ(box[i].GetMax(), i + 0.5) << i;
  }
}

TEST_F(QkCopyRulesTest, ExtentNdCopiesAndAssignsDeeply) {
  QkExtentNd box(12);
  Fill(box);
  QkExtentNd copy(box);
  ExpectFilled(copy, 12);
  copy[11] = QkExtent1d(-1, 1);
  EXPECT_EQ(box[11].GetMax(), 11.5);  // the copy's extra block is its own
  QkExtentNd wide(30), narrow(3);
  Fill(wide);
  wide = box;  // the old extra block of 20 goes
  ExpectFilled(wide, 12);
  narrow = box;
  ExpectFilled(narrow, 12);
  box = QkExtentNd(2);
  EXPECT_EQ(box.GetDimension(), 2u);
  QkExtentNd& same = narrow;
  narrow = same;
  ExpectFilled(narrow, 12);
  ExpectNoTrace();
}

TEST_F(QkCopyRulesTest, ExtentNdIndexesBeyondItsDimension) {
  QkExtentNd box(12);
  Fill(box);
  const QkExtentNd& read = box;
  QkExtent1d beyond = read[12];
  EXPECT_EQ(beyond.GetMin(), 1e20);  // the empty interval
  EXPECT_EQ(beyond.GetMax(), -1e20);
  ExpectTrace({{1005, "QkExtentNd.h", "QK_ASSERT", 107}});
  box[40] = QkExtent1d(5, 6);  // a scratch interval: nothing of the box changes
  ExpectTrace({{1005, "QkExtentNd.h", "QK_ASSERT", 119}});
  ExpectFilled(box, 12);
  EXPECT_EQ(box[99].GetMin(), 1e20);  // the scratch starts empty each time
  ExpectTrace({{1005, "QkExtentNd.h", "QK_ASSERT", 119}});
  QkExtentNd none(0);
  EXPECT_EQ(read[0].GetMin(), 0.0);
  ExpectNoTrace();
  none[0] = QkExtent1d(1, 2);
  EXPECT_EQ(static_cast<const QkExtentNd&>(none)[0].GetMin(), 1e20);
  ExpectTrace({{1005, "QkExtentNd.h", "QK_ASSERT", 119}, {1005, "QkExtentNd.h", "QK_ASSERT", 107}});
  QkExtentNd small(3);
  EXPECT_EQ(small[2].GetMin(), 1e20);
  ExpectNoTrace();
}

TEST_F(QkCopyRulesTest, ExtentNdWithoutMemoryKeepsItsHeldIntervals) {
  qkos_FailAllocationAfter(1);
  QkExtentNd box(15);
  ExpectTrace({{1002, "QkExtentNd.h", ""}});
  EXPECT_EQ(box.GetDimension(), 10u);
  box[9] = QkExtent1d(1, 2);
  EXPECT_EQ(box[9].GetMax(), 2.0);
  QkExtentNd large(4000000000u);  // too many intervals for one block
  ExpectTrace({{1002, "QkExtentNd.h", ""}});
  EXPECT_EQ(large.GetDimension(), 10u);
  QkExtentNd source(11);
  Fill(source);
  qkos_FailAllocationAfter(1);
  QkExtentNd copy(source);
  ExpectTrace({{1002, "QkExtentNd.h", ""}});
  EXPECT_EQ(copy.GetDimension(), 10u);
  EXPECT_EQ(copy[9].GetMin(), 9.0);
}

}  // namespace
