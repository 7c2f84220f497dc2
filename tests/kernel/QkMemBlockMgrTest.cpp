// The block manager: element sizes, blocks and the element layout, the block table's move to
// pool storage, ReSet and Initialize on used managers, unusable managers, and allocation
// failures at every block with their reports and retries.
#include <cstring>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkMemBlockMgr.h"

namespace {

class QkMemBlockMgrTest : public PooledKernelTest {
 protected:
  QkMemPool pool;  // a pool of its own for the managers made from a pool
};

bool AllZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST_F(QkMemBlockMgrTest, ElementSizesRoundUpToEightBytes) {
  struct Case {
    uint32_t size, rounded;
  };
  const Case cases[] = {{12, 16}, {16, 16}, {1, 8}, {0, 0}, {24, 24}, {0xFFFFFFF8u, 0xFFFFFFF8u}};
  for (const Case& c : cases) {
    QkMemBlockMgr made(c.size, 4, &pool);
    EXPECT_EQ(made.GetElementSize(), c.rounded) << c.size;
    EXPECT_EQ(made.GetElementsPerBlock(), 4u);
    QkMemBlockMgr initialised;
    initialised.Initialize(c.size, 5, &context);
    EXPECT_EQ(initialised.GetElementSize(), c.rounded) << c.size;
    EXPECT_EQ(initialised.GetElementsPerBlock(), 5u);
    EXPECT_EQ(initialised.GetNumActiveElements(), 0u);
  }
  // A size that rounds beyond 32 bits leaves the manager without elements.
  QkMemBlockMgr huge(0xFFFFFFFFu, 4, &pool);
  EXPECT_EQ(huge.GetElementsPerBlock(), 0u);
  EXPECT_EQ(huge.GetNewElement(), nullptr);
  ExpectTrace({{1001, "QkMemBlockMgr.h", "", 144}, {1001, "QkMemBlockMgr.h", "", 160}});
}

TEST_F(QkMemBlockMgrTest, ElevenElementsOfTenPerBlockMakeTwoBlocks) {
  QkMemBlockMgr manager(8, 10, &pool);
  std::vector<char*> elements;
  for (int i = 0; i < 11; ++i) {
    char* e = static_cast<char*>(manager.GetNewElement());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(AllZero(e, 8));
    std::memset(e, i + 1, 8);
    elements.push_back(e);
  }
  EXPECT_EQ(manager.GetNumBlocks(), 2u);
  EXPECT_EQ(manager.GetMemoryUsed(), 160u);
  EXPECT_EQ(manager.GetNumActiveElements(), 11u);
  EXPECT_EQ(pool.GetMemoryInUse(), 160u);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(elements[i], elements[0] + 8 * i);  // one block
  EXPECT_EQ(manager.GetAt(3), elements[3]);  // addresses never move
  char copy[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  char* copied = static_cast<char*>(manager.AddElementByCopy(copy));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::memcmp(copied, copy, 8), 0);
  manager.SetAt(0, copy);
  EXPECT_EQ(elements[0][0], 9);
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, GetAtFarAheadMakesZeroedBlocksThatAreListed) {
  QkMemBlockMgr manager(16, 4, &pool);
  EXPECT_NE(manager.GetNewElement(), nullptr);
  QkTA<void*> active;
  active.Add(reinterpret_cast<void*>(0x1));  // emptied first
  char* far = static_cast<char*>(manager.GetAt(37));
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(manager.GetNumActiveElements(), 38u);
  EXPECT_EQ(manager.GetNumBlocks(), 10u);
  manager.GetActiveElements(active);
  ASSERT_EQ(active.GetSize(), 38u);
  for (uint32_t k = 0; k < 38; ++k) {
    EXPECT_EQ(active[k], manager.GetAt(k)) << k;
    EXPECT_TRUE(AllZero(active[k], 16)) << k;
  }
  EXPECT_EQ(active[37], far);
  EXPECT_EQ(manager.GetNumActiveElements(), 38u);  // GetAt below the count leaves it
  QkMemBlockMgr none(16, 4, &pool);
  none.GetActiveElements(active);
  EXPECT_EQ(active.GetSize(), 0u);
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, SeventeenthBlockMovesTheTableToPoolStorage) {
  const uint32_t start = InUse();
  {
    QkMemBlockMgr manager;
    manager.Initialize(8, 1, &context);
    for (int i = 0; i < 16; ++i) ASSERT_NE(manager.GetNewElement(), nullptr);
    EXPECT_EQ(InUse(), start + 16 * 8);  // the table is still the inline one
    ASSERT_NE(manager.GetNewElement(), nullptr);
    EXPECT_EQ(manager.GetNumBlocks(), 17u);
    EXPECT_EQ(InUse(), start + 17 * 8 + 32 * sizeof(void*));  // table of 32 slots in the pool
    for (int i = 0; i < 40; ++i) ASSERT_NE(manager.GetNewElement(), nullptr);
    manager.ReSet();  // the table keeps its pool storage
    EXPECT_EQ(InUse(), start + 64 * sizeof(void*));
    EXPECT_EQ(manager.GetMemoryUsed(), 0u);
    for (int i = 0; i < 20; ++i) ASSERT_NE(manager.GetNewElement(), nullptr);
  }
  EXPECT_EQ(InUse(), start);  // blocks and table storage freed, the inline table never
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, ReSetGivesBackEveryBlockAndStartsAfresh) {
  QkMemBlockMgr manager(8, 3, &pool);
  for (int i = 0; i < 7; ++i) std::memset(manager.GetNewElement(), 0xAB, 8);
  manager.ReSet();
  EXPECT_EQ(manager.GetMemoryUsed(), 0u);
  EXPECT_EQ(manager.GetNumActiveElements(), 0u);
  EXPECT_EQ(pool.GetMemoryInUse(), 0u);
  void* first = manager.GetNewElement();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(AllZero(first, 24));  // element 0 of a fresh zero-filled block
  EXPECT_EQ(manager.GetNumActiveElements(), 1u);
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, InitializeOnAUsedManagerGivesItsBlocksBackFirst) {
  QkMemBlockMgr manager;
  manager.Initialize(8, 2, &context);
  for (int i = 0; i < 40; ++i) ASSERT_NE(manager.GetNewElement(), nullptr);  // table moved
  QkContext other;
  manager.Initialize(64, 3, &other);  // larger elements, another pool
  EXPECT_EQ(InUse(), startInUse);     // blocks and table storage back in the first pool
  EXPECT_EQ(manager.GetNumActiveElements(), 0u);
  EXPECT_EQ(manager.GetNumBlocks(), 0u);
  for (int i = 0; i < 5; ++i) {
    char* e = static_cast<char*>(manager.GetNewElement());
    ASSERT_NE(e, nullptr);
    std::memset(e, 0x5A, 64);  // a whole larger element fits its block
  }
  EXPECT_EQ(other.GetMemPool()->GetMemoryInUse(), 2u * 3 * 64);
  manager.Initialize(8, 4, nullptr);
  EXPECT_EQ(other.GetMemPool()->GetMemoryInUse(), 0u);
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, ManagerWithoutElementsPerBlockRefusesEveryElement) {
  QkMemBlockMgr manager;  // never initialised
  EXPECT_EQ(manager.GetNewElement(), nullptr);
  ExpectTrace({{1001, "QkMemBlockMgr.h", "", 144}, {1001, "QkMemBlockMgr.h", "", 160}});
  EXPECT_EQ(manager.GetAt(5), nullptr);
  ExpectTrace({{1001, "QkMemBlockMgr.h", "", 144}, {1001, "QkMemBlockMgr.h", "", 199}});
  char source[8] = {};
  manager.SetAt(5, source);
  ExpectTrace(
      {{1001, "QkMemBlockMgr.h", "", 144}, {1005, "QkMemBlockMgr.h", "QK_ASSERT", 209}});
  EXPECT_EQ(manager.AddElementByCopy(source), nullptr);
  ExpectTrace({{1001, "QkMemBlockMgr.h", "", 144}, {1001, "QkMemBlockMgr.h", "", 160}});
  QkTA<void*> active;
  manager.GetActiveElements(active);
  EXPECT_EQ(active.GetSize(), 0u);
  EXPECT_EQ(manager.GetNumActiveElements(), 0u);
  EXPECT_EQ(manager.GetMemoryUsed(), 0u);
  ExpectNoTrace();
}

TEST_F(QkMemBlockMgrTest, FailedBlockAllocationIsReportedAndRetried) {
  // Each operation meets a failure at its k-th block; the blocks made before stay, and the
  // same request succeeds afterwards.
  enum Op { kNew, kGetAt, kSetAt };
  struct Case {
    Op op;
    uint32_t line;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {{kNew, 160, 1001, ""}, {kGetAt, 199, 1001, ""},
                        {kSetAt, 209, 1005, "QK_ASSERT"}};
  for (const Case& c : cases) {
    for (uint32_t k = 1; k <= 4; ++k) {
      SCOPED_TRACE(testing::Message() << "op " << c.op << " block " << k);
      QkMemBlockMgr manager(8, 2, &pool);
      const uint32_t index = 7;  // in block 3: blocks 0 to 3 are needed
      qkos_FailAllocationAfter(k);
      char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      void* result = nullptr;
      if (c.op == kNew) {
        for (uint32_t i = 0; i < 2 * (k - 1); ++i) ASSERT_NE(manager.GetNewElement(), nullptr);
        result = manager.GetNewElement();
      } else if (c.op == kGetAt) {
        result = manager.GetAt(index);
      } else {
        manager.SetAt(index, source);
      }
      EXPECT_EQ(result, nullptr);
      ExpectTrace({{1001, "QkMemBlockMgr.h", "", 144}, {c.code, "QkMemBlockMgr.h", c.text, c.line}});
      EXPECT_EQ(manager.GetNumBlocks(), k - 1);
      uint32_t before = manager.GetNumActiveElements();
      EXPECT_EQ(before, c.op == kNew ? 2 * (k - 1) : 0u);
      // The retry succeeds.
      if (c.op == kNew) {
        EXPECT_NE(manager.GetNewElement(), nullptr);
        EXPECT_EQ(manager.GetNumActiveElements(), before + 1);
      } else if (c.op == kGetAt) {
        EXPECT_NE(manager.GetAt(index), nullptr);
        EXPECT_EQ(manager.GetNumActiveElements(), index + 1);
      } else {
        manager.SetAt(index, source);
        EXPECT_EQ(std::memcmp(manager.GetAt(index), source, 8), 0);
      }
      ExpectNoTrace();
    }
  }
  EXPECT_EQ(pool.GetMemoryInUse(), 0u);
}

TEST_F(QkMemBlockMgrTest, FailedTableGrowthLosesNoBlock) {
  QkMemBlockMgr manager;
  manager.Initialize(8, 1, &context);
  for (int i = 0; i < 16; ++i) ASSERT_NE(manager.GetNewElement(), nullptr);
  qkos_FailAllocationAfter(2);  // the 17th block is made, the table's pool storage is not
  EXPECT_EQ(manager.GetNewElement(), nullptr);
  ExpectTrace({{1002, "QkTArray.h", ""},
               {1001, "QkMemBlockMgr.h", "", 144},
               {1001, "QkMemBlockMgr.h", "", 160}});
  EXPECT_EQ(manager.GetNumBlocks(), 16u);
  EXPECT_EQ(InUse(), startInUse + 16 * 8);  // the block that found no slot went back
  EXPECT_NE(manager.GetNewElement(), nullptr);
  ExpectNoTrace();
}

}  // namespace
