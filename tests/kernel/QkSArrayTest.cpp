// QkSArray<T>: growth without a limit, invariant checks, failure of RemoveAt, copies that own
// their storage, failed allocations and the dump text.
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkSArray.h"

// A plain record of the size of the kernel's mesh material.
struct QkSArrayTestRecord {
  // Nine doubles, which makes 72 bytes per element.
  double values[9];
};
using Record = QkSArrayTestRecord;

// Every member compiled for plain numbers, records and pointers.
template class QkSArray<uint32_t>;
// Explicit instantiation makes every member compile, including those that no test calls.
template class QkSArray<QkSArrayTestRecord>;
template class QkSArray<QkSArrayTestRecord*>;

namespace {

// Unlike the polygon tests, this fixture has no pool, so tests that need one make their own
// `QkContext`.
class QkSArrayTest : public KernelTest {};

QkSArray<uint32_t> Make(std::initializer_list<uint32_t> values) {
  return MakeArray<QkSArray<uint32_t>>(values);
}

// Exposes the protected grow-and-set member.
class Growable : public QkSArray<uint32_t> {
 public:
  using QkSArray<uint32_t>::SetAtGrow;
};

TEST_F(QkSArrayTest, AgreesWithStdVectorOverRandomEdits) {
  QkContext context;
  std::mt19937 rng(77);
  // The array draws its storage from this context's pool, and the check at the end relies on that.
  QkSArray<uint32_t> a(context);
  std::vector<uint32_t> model;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    uint32_t size = static_cast<uint32_t>(model.size());
    uint32_t value = rng() % 1000;
    switch (rng() % 6) {
      case 0: {
        // The index may run up to 2 past the end. `InsertAt` pads the gap with zeros, and
        // `model.resize` does the same.
        uint32_t index = rng() % (size + 3);
        uint32_t count = rng() % 4;
        a.InsertAt(index, value, count);
        if (index >= size) model.resize(index, 0);
        model.insert(model.begin() + index, count, value);
        break;
      }
      case 1: {
        if (size == 0) break;
        uint32_t index = rng() % size;
        // The count is at most `size - index`, so the removal always stays in range.
        uint32_t count = rng() % (size - index + 1);
        a.RemoveAt(index, count);
        model.erase(model.begin() + index, model.begin() + index + count);
        break;
      }
      case 2: {
        if (size == 0) break;
        uint32_t start = rng() % size;
        // `end` lies in [start, size], and `ReverseArray` reverses the half-open range [start,
        // end) just as `std::reverse` does.
        uint32_t end = start + rng() % (size - start + 1);
        a.ReverseArray(start, end);
        std::reverse(model.begin() + start, model.begin() + end);
        break;
      }
      case 3:
        if (size > 0) {
          a.RemoveLast();
          model.pop_back();
        }
        break;
      default:
        // `Add` returns the index of the new element, which is the old size.
        EXPECT_EQ(a.Add(value), size);
        model.push_back(value);
    }
    ASSERT_EQ(Elements(a), model);
  }
  a.RemoveAll();
  // Once `RemoveAll` has run, none of the pool's memory is still in use.
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  ExpectNoTrace();
}

TEST_F(QkSArrayTest, SizesCapacitiesAndNoLimit) {
  QkSArray<uint32_t> a;
  a.SetSize(1);
  // Capacity is at least 16 and grows to the next power of two: a size of 17 gives 32, and
  // 100000000 gives 134217728 (2^27).
  EXPECT_EQ(a.GetDataSize(), 16u);
  a.SetSize(17);
  EXPECT_EQ(a.GetDataSize(), 32u);
  // `ReSet` empties the array but keeps its capacity, while `SetSize(0)` frees the storage.
  a.ReSet();
  EXPECT_EQ(a.GetDataSize(), 32u);
  a.SetSize(0);
  EXPECT_EQ(a.GetDataArray(), nullptr);
  QkSArray<char> big;
  big.SetSize(100000000);  // no upper limit
  EXPECT_EQ(big.GetSize(), 100000000u);
  EXPECT_EQ(big.GetDataSize(), 134217728u);
  big.RemoveAll();
  // A capacity that would not fit in 32 bits is refused.
  QkSArray<char> huge;
  huge.Add('x');
  // A size of 0x80000001 would need a capacity of 2^32, so the call is refused with 1002 and the
  // size stays at 1.
  huge.SetSize(0x80000001u);
  EXPECT_EQ(huge.GetSize(), 1u);
  ExpectTrace({{1002, "QkSArray.h", ""}});

  QkSArray<uint32_t> d = Make({1, 2, 3, 4, 5});
  // `SetDataSize` sets the capacity exactly, without rounding. Shrinking below the size drops the
  // tail, and growing keeps the elements.
  d.SetDataSize(2);
  EXPECT_EQ(Elements(d), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(d.GetDataSize(), 2u);
  d.SetDataSize(20);
  EXPECT_EQ(d.GetDataSize(), 20u);
  EXPECT_EQ(Elements(d), (std::vector<uint32_t>{1, 2}));
  ExpectNoTrace();
}

TEST_F(QkSArrayTest, AppendCopyInsertRemove) {
  QkSArray<uint32_t> a = Make({1, 2});
  QkSArray<uint32_t> b = Make({3, 4, 5});
  // `RemoveAt(1, 2)` then drops the elements 2 and 3.
  EXPECT_EQ(a.Append(b), 5u);  // the size after appending
  EXPECT_EQ(Elements(a), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  a.RemoveAt(1, 2);
  EXPECT_EQ(Elements(a), (std::vector<uint32_t>{1, 4, 5}));
  ExpectNoTrace();
  QkSArray<uint32_t> c = Make({1, 2, 3, 4, 5});
  // With 5 elements, index 3 plus count 3 runs past the end, so the call reports 1001 and changes
  // nothing.
  c.RemoveAt(3, 3);  // a failure: nothing changes
  EXPECT_EQ(Elements(c), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  ExpectTrace({{1001, "QkSArray.h", ""}});

  c.Copy(b);
  EXPECT_EQ(Elements(c), (std::vector<uint32_t>{3, 4, 5}));
  // Every element of `b` is inserted at index 1.
  c.InsertAt(1, &b);
  EXPECT_EQ(Elements(c), (std::vector<uint32_t>{3, 3, 4, 5, 4, 5}));
  // Index 8 lies past the size of 6, so slots 6 and 7 are filled with zeros.
  c.InsertAt(8, 9u, 1);
  EXPECT_EQ(Elements(c), (std::vector<uint32_t>{3, 3, 4, 5, 4, 5, 0, 0, 9}));
  QkSArray<uint32_t> d = Make({1, 2});
  d.InsertAt(1, &d);  // into itself: a copy is inserted
  EXPECT_EQ(Elements(d), (std::vector<uint32_t>{1, 1, 2, 2}));
  d.Add(d[0]);  // an element of the array itself, at a full storage or not
  EXPECT_EQ(d.GetLast(), 1u);
  ExpectNoTrace();

  // Appending an array to itself, copying it onto itself and inserting a null array are each
  // reported once and change nothing, so `Append` returns the unchanged size of 5.
  EXPECT_EQ(d.Append(d), 5u);
  d.Copy(d);
  d.InsertAt(0, static_cast<QkSArray<uint32_t>*>(nullptr));
  EXPECT_EQ(Elements(d), (std::vector<uint32_t>{1, 1, 2, 2, 1}));
  ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"},
               {1005, "QkSArray.h", "QK_ASSERT"},
               {1005, "QkSArray.h", "QK_ASSERT"}});

  Growable g;
  // Setting past the size grows the array and fills the gap with zeros; setting inside the size
  // just overwrites the element.
  g.SetAtGrow(4, 7);
  EXPECT_EQ(Elements(g), (std::vector<uint32_t>{0, 0, 0, 0, 7}));
  g.SetAtGrow(1, 3);
  EXPECT_EQ(Elements(g), (std::vector<uint32_t>{0, 3, 0, 0, 7}));
  ExpectNoTrace();
}

TEST_F(QkSArrayTest, AccessOutsideTheSize) {
  QkSArray<uint32_t> a = Make({1, 2});
  // `GetLast` returns a value, not a reference.
  uint32_t last = a.GetLast();
  last = 99;  // a copy
  EXPECT_EQ(a.GetLast(), 2u);
  EXPECT_EQ(last, 99u);
  const QkSArray<uint32_t>& ca = a;
  // Reads out of range return 0, writes out of range are dropped, and the four accesses leave four
  // trace entries.
  EXPECT_EQ(ca[7], 0u);
  EXPECT_EQ(a.GetAt(7), 0u);
  a.SetAt(7, 1);
  a[1000] = 5;
  EXPECT_EQ(Elements(a), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(qkos_GetTrace().size(), 4u);
  qkos_ClearTrace();
  QkSArray<uint32_t> empty;
  // On an empty array, `GetLast` returns 0 and `RemoveLast` does nothing; each call reports one
  // assertion.
  EXPECT_EQ(empty.GetLast(), 0u);
  empty.RemoveLast();
  EXPECT_EQ(empty.GetSize(), 0u);
  ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"}, {1005, "QkSArray.h", "QK_ASSERT"}});
}

TEST_F(QkSArrayTest, CallerBufferAndBrokenInvariants) {
  uint32_t buffer[4] = {1, 2, 3, 4};
  {
    // The constructor takes a capacity, the caller's buffer and a size, and the array works inside
    // that buffer until it has to grow.
    QkSArray<uint32_t> a(4, buffer, 4);
    a.SetSize(3);
    // Growing back within the capacity zeroes the slot that comes back into use, which is
    // `buffer[3]`.
    a.SetSize(4);
    EXPECT_EQ(a.GetDataArray(), buffer);
    EXPECT_EQ(buffer[3], 0u);
    a.Add(5);  // grows into own storage; the buffer is never freed
    EXPECT_NE(a.GetDataArray(), buffer);
    EXPECT_EQ(Elements(a), (std::vector<uint32_t>{1, 2, 3, 0, 5}));
  }
  ExpectNoTrace();

  {
    QkSArray<uint32_t> b(0, nullptr, 3);  // reported; size 3 without storage
    ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"}});
    EXPECT_EQ(b.GetSize(), 3u);
    EXPECT_EQ(b.GetDataArray(), nullptr);
    EXPECT_EQ(b.GetAt(1), 0u);  // no access reaches past the (absent) storage
    qkos_ClearTrace();
    b.SetSize(2);  // the broken invariant is reported first
    ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"}});
    // The two elements that remain read as zero.
    EXPECT_EQ(Elements(b), (std::vector<uint32_t>{0, 0}));
  }
  ExpectNoTrace();
  {
    QkSArray<uint32_t> c(0, nullptr, 3);
    qkos_ClearTrace();
  }
  ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"}});  // destruction reports it too
  {
    // The size of 5 is larger than the capacity of 2. `Add` reports this, keeps only the 2
    // elements that fit, and then appends.
    QkSArray<uint32_t> d(2, buffer, 5);  // more elements than the caller's slots
    qkos_ClearTrace();
    d.Add(6);
    EXPECT_EQ(Elements(d), (std::vector<uint32_t>{1, 2, 6}));
    ExpectTrace({{1005, "QkSArray.h", "QK_ASSERT"}});
  }
}

TEST_F(QkSArrayTest, CopiesOwnTheirStorage) {
  QkContext context;
  const uint32_t startInUse = context.GetMemPool()->GetMemoryInUse();
  {
    QkSArray<Record> a(context);
    Record r{};
    for (int i = 0; i < 20; ++i) {
      r.values[0] = i;
      a.Add(r);
    }
    // The copy gets its own storage with the same capacity, but it has no context.
    QkSArray<Record> copy(a);
    EXPECT_EQ(copy.GetSize(), a.GetSize());
    EXPECT_EQ(copy.GetDataSize(), a.GetDataSize());
    EXPECT_NE(copy.GetDataArray(), a.GetDataArray());
    EXPECT_EQ(copy.GetAt(19).values[0], 19);
    EXPECT_EQ(copy.GetContext(), nullptr);

    QkSArray<Record> assigned;
    assigned.Add(r);
    // Assignment takes the source's context and capacity (32 for 20 elements) along with its
    // elements.
    assigned = a;
    EXPECT_EQ(assigned.GetContext(), &context);
    EXPECT_EQ(assigned.GetSize(), 20u);
    EXPECT_EQ(assigned.GetDataSize(), 32u);
    EXPECT_NE(assigned.GetDataArray(), a.GetDataArray());

    // Changing or growing one no longer touches the other.
    copy[0].values[0] = 100;
    assigned.SetSize(100);
    a.RemoveAt(0, 1);
    EXPECT_EQ(copy.GetAt(0).values[0], 100);
    EXPECT_EQ(copy.GetAt(1).values[0], 1);
    EXPECT_EQ(assigned.GetAt(0).values[0], 0);
    EXPECT_EQ(a.GetAt(0).values[0], 1);

    // Assigning an array to itself changes nothing.
    assigned = *&assigned;
    EXPECT_EQ(assigned.GetSize(), 100u);
    QkSArray<Record> empty;
    // Assigning an empty array frees the target's storage.
    assigned = empty;
    EXPECT_EQ(assigned.GetSize(), 0u);
    EXPECT_EQ(assigned.GetDataArray(), nullptr);
  }
  // Every byte taken from the pool has been returned.
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), startInUse);
  ExpectNoTrace();
}

TEST_F(QkSArrayTest, FailedAllocationsLeaveTheArrayUnchanged) {
  struct Op {
    const char* name;
    void (*run)(QkSArray<uint32_t>&);
    // Ten elements fill a capacity of 16, so most operations below must allocate. "Add at
    // capacity" uses 16 elements so that its single `Add` must grow the storage.
    uint32_t elements = 10;
  };
  const Op ops[] = {
      {"SetSize", [](QkSArray<uint32_t>& a) { a.SetSize(40); }},
      {"Add at capacity", [](QkSArray<uint32_t>& a) { a.Add(1); }, 16},
      {"InsertAt", [](QkSArray<uint32_t>& a) { a.InsertAt(2, 7u, 20); }},
      {"SetDataSize", [](QkSArray<uint32_t>& a) { a.SetDataSize(4); }},
      {"InsertAt itself", [](QkSArray<uint32_t>& a) { a.InsertAt(0, &a); }},
      {"Append", [](QkSArray<uint32_t>& a) {
         QkSArray<uint32_t> src;
         MakeSourceThenFailNextAllocation(src);
         a.Append(src);
       }},
      {"assignment", [](QkSArray<uint32_t>& a) {
         QkSArray<uint32_t> src;
         MakeSourceThenFailNextAllocation(src);
         a = src;
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    QkContext context;
    QkSArray<uint32_t> a(context);
    for (uint32_t i = 0; i < op.elements; ++i) a.Add(i);
    std::vector<uint32_t> before = Elements(a);
    uint32_t capacity = a.GetDataSize();
    qkos_ClearTrace();
    // An allocation is made to fail during the operation, and the setting is reset to 0 right
    // after it.
    qkos_FailAllocationAfter(1);
    op.run(a);
    qkos_FailAllocationAfter(0);
    // Whichever operation fails, the elements, the capacity and the context stay as they were, and
    // 1002 is reported.
    EXPECT_EQ(Elements(a), before);
    EXPECT_EQ(a.GetDataSize(), capacity);
    EXPECT_EQ(a.GetContext(), &context);
    bool reported = false;
    for (const QkosTraceEntry& e : qkos_GetTrace())
      if (e.code == 1002 && e.file == "QkSArray.h") reported = true;
    EXPECT_TRUE(reported) << DescribeTrace();
    qkos_ClearTrace();
  }
  QkSArray<uint32_t> src = Make({1, 2, 3});
  qkos_FailAllocationAfter(1);
  // A copy whose allocation fails ends up empty and without storage, and reports 1002.
  QkSArray<uint32_t> copy(src);
  EXPECT_EQ(copy.GetSize(), 0u);
  EXPECT_EQ(copy.GetDataArray(), nullptr);
  ExpectTrace({{1002, "QkSArray.h", ""}});
}

TEST_F(QkSArrayTest, IdentityAndDump) {
  QkSArray<Record> a;
  // The type is 12040, and the array also counts as kind 11001.
  EXPECT_EQ(a.GetType(), 12040);
  EXPECT_TRUE(a.IsKindOf(12040));
  EXPECT_TRUE(a.IsKindOf(11001));
  EXPECT_FALSE(a.IsKindOf(1));
  a.Dump();
  // The dump line gives the size, the capacity and the object type.
  EXPECT_EQ(qkos_GetDumpOutput(), "QkSArray size=0, alloc size=0  QkObject type=12040\n");
  qkos_ClearDumpOutput();
  a.SetSize(3);
  a.Dump();  // one line whatever the elements
  EXPECT_EQ(qkos_GetDumpOutput(), "QkSArray size=3, alloc size=16  QkObject type=12040\n");
}

}  // namespace
