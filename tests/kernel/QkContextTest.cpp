// Kernel objects, contexts with their pools and locks, pool descriptors, the multi-index
// calculator and the pointer map.
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkArrayIndexer.h"
#include "qk/QkContext.h"
#include "qk/QkMapPtrToPtr.h"
#include "qk/QkMemPool.h"
#include "qk/QkObject.h"
#include "qk/QkSArray.h"
#include "qk/QkTArray.h"

namespace {

// Each test here makes its own QkContext or QkMemPool and checks their counters and trace entries
// directly.
class QkContextTest : public KernelTest {};

// A small kernel object with a payload, made in a context.
class Payload : public QkObject {
 public:
  // The payload's array takes the same context at construction, so its storage comes from that
  // context's pool, as checked at the end of ObjectsTakeTheContextOfTheirAllocationOnly.
  explicit Payload(const QkContext& context) : values(context) { m_context = &context; }
  QkTA<double> values;
  char bytes[40] = {};
};

// A plain QkObject has type 11001 and no context until OnStack gives it one. Copy construction
// leaves the new object without a context, while assignment copies the context across.
TEST_F(QkContextTest, ObjectIdentityAndContextCopying) {
  QkContext context;
  QkObject a;
  EXPECT_EQ(a.GetType(), 11001);
  EXPECT_TRUE(a.IsKindOf(11001));
  EXPECT_FALSE(a.IsKindOf(12040));
  EXPECT_EQ(a.GetContext(), nullptr);
  // After OnStack the object's pool is read through its context, so GetMemPool matches the
  // context's pool.
  a.OnStack(&context);
  EXPECT_EQ(a.GetContext(), &context);
  EXPECT_EQ(a.GetMemPool(), context.GetMemPool());
  QkObject b(a);
  EXPECT_EQ(b.GetContext(), nullptr);  // a copy keeps its own construction's context
  EXPECT_EQ(b.GetMemPool(), nullptr);
  b = a;
  EXPECT_EQ(b.GetContext(), &context);  // assignment carries it over
  b.SetContext(nullptr);
  EXPECT_EQ(b.GetContext(), nullptr);
  // Notify and AssertValid on a plain object must record nothing in the trace.
  a.Notify(QK_NOTIFY_CHANGED, nullptr, nullptr);
  a.AssertValid();
  ExpectNoTrace();
}

// Marks are unsigned 32-bit. Setting 4294967295 and calling NewMark wraps to 0, and the next call
// gives 1. The second mark counts on its own: 7 becomes 8 while the first mark stays 1.
TEST_F(QkContextTest, ContextAccessorsAndMarks) {
  QkContext context;
  ASSERT_NE(context.GetMemPool(), nullptr);
  EXPECT_EQ(context.GetCurrentMark(), 0u);
  context.SetCurrentMark(4294967295u);
  context.NewMark();
  EXPECT_EQ(context.GetCurrentMark(), 0u);
  context.NewMark();
  EXPECT_EQ(context.GetCurrentMark(), 1u);
  context.SetCurrentMark2(7);
  context.NewMark2();
  EXPECT_EQ(context.GetCurrentMark2(), 8u);
  EXPECT_EQ(context.GetCurrentMark(), 1u);

  QkObject callbacks, cache;
  int user = 0;
  context.SetAttributeCallbacks(&callbacks);
  context.SetGlobalCache(&cache);
  context.SetGlobalUserData(&user);
  context.SetDoingBoolean(1);
  EXPECT_EQ(context.GetAttributeCallbacks(), &callbacks);
  EXPECT_EQ(context.GetGlobalCache(), &cache);
  EXPECT_EQ(context.GetGlobalUserData(), &user);

  // Copies share the pool and the shared objects, and carry the marks.
  QkContext copy(context);
  EXPECT_EQ(copy.GetMemPool(), context.GetMemPool());
  EXPECT_EQ(copy.GetGlobalCache(), &cache);
  EXPECT_EQ(copy.GetCurrentMark2(), 8u);
  ExpectNoTrace();
}

TEST_F(QkContextTest, CopiesAndAssignedContextsReleaseEachPoolOnce) {
  // Checks that neither a copy nor an assigned context releases the owner's pool when it is
  // destroyed.
  auto* owner = new QkContext(1000, 200, 200, 200);
  ASSERT_NE(owner, nullptr);
  {
    QkContext copy(*owner);
    // Allocating and freeing through the copy's pool leaves nothing in use before the copy goes.
    void* block = qkos_Calloc(1, 64, copy.GetMemPool());
    qkos_Free(block, copy.GetMemPool());
  }
  // The copy is gone; the pool still serves its owner.
  QkTA<int> values(*owner);
  values.SetSize(10);
  // A size of 10 ints is counted as 16 ints in the pool, so the array holds more storage than its
  // size.
  EXPECT_EQ(owner->GetMemPool()->GetMemoryInUse(), 16 * sizeof(int));
  values.RemoveAll();

  {
    QkContext other;
    QkMemPool* otherPool = other.GetMemPool();
    other = *owner;  // takes the owner's pool; its own pool is released with it
    EXPECT_EQ(other.GetMemPool(), owner->GetMemPool());
    EXPECT_NE(otherPool, owner->GetMemPool());
  }
  // Reading the owner's pool after both blocks have closed shows that it outlived the copy and the
  // assigned context.
  EXPECT_EQ(owner->GetMemPool()->GetMemoryInUse(), 0u);
  delete owner;
  ExpectNoTrace();
}

// Each QkContextLock guard raises the lock depth by one and lowers it when it goes out of scope.
// QkContextMultiThread does the same for the threading depth.
TEST_F(QkContextTest, LockAndThreadingGuards) {
  QkContext context;
  EXPECT_EQ(context.GetLockDepth(), 0u);
  {
    QkContextLock lock(context);
    EXPECT_EQ(context.GetLockDepth(), 1u);
    {
      QkContextLock again(context);  // nests on the same thread
      EXPECT_EQ(context.GetLockDepth(), 2u);
    }
    EXPECT_EQ(context.GetLockDepth(), 1u);
  }
  EXPECT_EQ(context.GetLockDepth(), 0u);
  {
    QkContextMultiThread threads(context);
    EXPECT_EQ(context.GetThreadingDepth(), 1u);
  }
  EXPECT_EQ(context.GetThreadingDepth(), 0u);
  ExpectNoTrace();

  // UnLock and EndThreading at depth zero each record a 1005 entry with their own message, in call
  // order.
  context.UnLock();
  context.EndThreading();
  ExpectTrace({{1005, "QkContext.cpp", "UnLock without Lock"},
               {1005, "QkContext.cpp", "EndThreading without StartThreading"}});
}

// The worker blocks on the lock the main thread holds. It has not entered after 50 ms and gets in
// only once the outer guard is released. A slow worker still passes; only a lock that fails to
// exclude makes this fail.
TEST_F(QkContextTest, LockExcludesOtherThreads) {
  QkContext context;
  std::atomic<bool> entered{false};
  std::thread worker;
  {
    QkContextLock lock(context);
    worker = std::thread([&] {
      QkContextLock inner(context);
      entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
  }
  worker.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(context.GetLockDepth(), 0u);
}

// Four threads allocate and free arrays 50 times each through one context in multi-threaded mode.
// Afterwards nothing is in use and the pool is back to its single starting block.
TEST_F(QkContextTest, PoolServesSeveralThreadsInMultiThreadedMode) {
  QkContext context;
  {
    QkContextMultiThread threads(context);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
      workers.emplace_back([&context, t] {
        for (int round = 0; round < 50; ++round) {
          QkTA<int> a(context);
          // Adding 100 + t elements gives each thread a different array size.
          for (int i = 0; i < 100 + t; ++i) a.Add(i);
          QkTA<int>* b = new (context) QkTA<int>(context);
          // Placement new with a context gives null when allocation fails, hence the check.
          if (b) {
            b->Append(a);
            delete b;
          }
        }
      });
    }
    for (std::thread& w : workers) w.join();
  }
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  EXPECT_EQ(context.GetMemPool()->GetBlockCount(), 1u);
  ExpectNoTrace();
}

// Two hundred rounds of three kinds of object push the pool past its first block. Deleting them
// all restores memory in use and the block count, and makes the total allocated equal the total
// freed.
TEST_F(QkContextTest, ObjectsTakeStorageFromTheirContextsPool) {
  QkContext context;
  QkMemPool* pool = context.GetMemPool();
  const uint32_t startInUse = pool->GetMemoryInUse();
  const uint32_t startBlocks = pool->GetBlockCount();
  EXPECT_EQ(startBlocks, 1u);

  std::vector<Payload*> objects;
  std::vector<QkTA<int>*> arrays;
  std::vector<QkSArray<double>*> records;
  for (int i = 0; i < 200; ++i) {
    Payload* p = new (context) Payload(context);
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < i; ++k) p->values.Add(k * 0.5);
    objects.push_back(p);
    QkTA<int>* a = new (&context) QkTA<int>(context);
    ASSERT_NE(a, nullptr);
    a->SetSize(static_cast<uint32_t>(i * 3));
    a->InsertAt(0, 7, 5);
    arrays.push_back(a);
    QkSArray<double>* r = new (context) QkSArray<double>(context);
    ASSERT_NE(r, nullptr);
    r->SetSize(static_cast<uint32_t>(i));
    r->InsertAt(0, 1.5, 3);
    records.push_back(r);
  }
  EXPECT_GT(pool->GetMemoryInUse(), startInUse);
  EXPECT_GT(pool->GetBlockCount(), startBlocks);
  // Through a base pointer the object still reports its context's pool.
  QkObject* asBase = objects.back();
  EXPECT_EQ(asBase->GetMemPool(), pool);
  for (Payload* p : objects) delete p;
  for (QkTA<int>* a : arrays) delete a;
  for (QkSArray<double>* r : records) delete r;
  EXPECT_EQ(pool->GetMemoryInUse(), startInUse);
  EXPECT_EQ(pool->GetBlockCount(), startBlocks);
  EXPECT_EQ(pool->GetTotalAllocated(), pool->GetTotalFreed());

  // Without a context the default memory serves.
  QkTA<int>* loose = new (static_cast<const QkContext*>(nullptr)) QkTA<int>();
  ASSERT_NE(loose, nullptr);
  loose->SetSize(100);
  delete loose;
  // The loose array used default memory, so the pool's count is unchanged.
  EXPECT_EQ(pool->GetMemoryInUse(), startInUse);
  ExpectNoTrace();
}

// Failing the next allocation makes new return null without running the constructor and leaves
// nothing in use. A plain new QkContext gives null the same way.
TEST_F(QkContextTest, FailedObjectAllocationGivesNullAndConstructsNothing) {
  QkContext context;
  qkos_FailAllocationAfter(1);
  Payload* p = new (context) Payload(context);
  EXPECT_EQ(p, nullptr);
  qkos_FailAllocationAfter(1);
  QkContext* c = new QkContext;
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  ExpectNoTrace();
}

TEST_F(QkContextTest, PoolCountersAndDumpText) {
  // A stand-alone pool has no handle, is not fixed-sized and starts with one block. Dump writes
  // its counters as text that qkos_GetDumpOutput returns.
  QkMemPool pool;
  EXPECT_EQ(pool.GetMemPoolHndl(), nullptr);
  EXPECT_EQ(pool.GetFixedSized(), 0);
  pool.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(),
            "Memory Pool\n"
            "Allocated Number Of Blocks = 1\n"
            "Current Pool Memory In Use = 0\n"
            "Total Allocated Memory = 0\n"
            "Total Freed Memory = 0\n");
  qkos_ClearDumpOutput();
  // Adding and then removing 100 bytes leaves 0 in use but 100 in each total. The assignment to
  // copy carries these totals, as its dump shows.
  pool.AddMemoryBlock(100);
  pool.RemoveMemoryBlock(100);
  QkMemPool copy;
  copy = pool;
  copy.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(),
            "Memory Pool\n"
            "Allocated Number Of Blocks = 1\n"
            "Current Pool Memory In Use = 0\n"
            "Total Allocated Memory = 100\n"
            "Total Freed Memory = 100\n");
  // Counters are unsigned 32-bit and wrap.
  pool.RemoveMemoryBlock(1);
  // In use was 0, so removing 1 wraps to 4294967295. The block count drops from 1 to 0.
  EXPECT_EQ(pool.GetMemoryInUse(), 4294967295u);
  EXPECT_EQ(pool.GetBlockCount(), 0u);
}

TEST_F(QkContextTest, PoolBlocksAreZeroAndGoBackToTheirOwnPool) {
  QkMemPool* a = QkMemPool::CreateMemPool(0, 0, 0);
  QkMemPool* b = QkMemPool::CreateMemPool(0, 0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Calloc zero-fills 10 × 10 = 100 bytes. Free returns a block to the pool it came from,
  // whichever pool is named.
  auto* block = static_cast<unsigned char*>(qkos_Calloc(10, 10, a));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(a->GetMemoryInUse(), 100u);
  qkos_Free(block, b);  // named wrongly: still returned to a
  EXPECT_EQ(a->GetMemoryInUse(), 0u);
  EXPECT_EQ(b->GetTotalFreed(), 0u);
  // 0x10000 × 0x10000 is 2^32 bytes, one past the 32-bit range, so the call gives null rather than
  // a wrapped, small block.
  EXPECT_EQ(qkos_Calloc(0x10000, 0x10000, a), nullptr);  // more than 32 bits of bytes
  // Destroying a pool releases what is still allocated from it.
  for (int i = 0; i < 10; ++i) ASSERT_NE(qkos_Calloc(1, 32, b), nullptr);
  // The starting block plus one per allocation: 1 + 10 = 11.
  EXPECT_EQ(b->GetBlockCount(), 11u);
  b->CompactPool();
  QkMemPool::DestroyMemPool(b);
  QkMemPool::DestroyMemPool(a);
  // DestroyMemPool accepts null, and so does qkos_Free with null for both arguments.
  QkMemPool::DestroyMemPool(nullptr);
  qkos_Free(nullptr, nullptr);
  ExpectNoTrace();
}

TEST_F(QkContextTest, ArrayIndexerIsRowMajor) {
  // Row-major indexing: (2, 4) in 3 × 5 is 2·5 + 4 = 14, and (1, 2, 3) in 2 × 3 × 4 is (1·3 + 2)·4
  // + 3 = 23. In four dimensions, ((1·3 + 2)·4 + 3)·5 + 4 = 119.
  EXPECT_EQ(QkArrayIndexer(3, 5).Index(2, 4), 14u);
  EXPECT_EQ(QkArrayIndexer(2, 3, 4).Index(1, 2, 3), 23u);
  EXPECT_EQ(QkArrayIndexer(2, 3, 4, 5).Index(1, 2, 3, 4), 119u);
  QkArrayIndexer copy(1, 1);
  copy = QkArrayIndexer(2, 3, 4, 5);
  // In 2 × 3 × 4 × 5 the third index steps by 5 and the first by 3·4·5 = 60.
  EXPECT_EQ(copy.Index(0, 0, 1, 0), 5u);
  EXPECT_EQ(copy.Index(1, 0, 0, 0), 60u);
  // Unsigned 32-bit arithmetic wraps.
  EXPECT_EQ(QkArrayIndexer(2, 65536).Index(65536, 1), 1u);
}

// Dump writes the class name and its type code.
TEST_F(QkContextTest, ObjectDumpWritesItsType) {
  QkObject o;
  o.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(), "QkObject type=11001\n");
}

// ---- pointer map ----

TEST_F(QkContextTest, MapSlotsLookupsAndValues) {
  // A map with 100 buckets and no context. Its type 12003 is a kind of 11001, the plain object's
  // type, and an empty map has no start position.
  QkMapPtrToPtr map(100, nullptr);
  EXPECT_EQ(map.GetType(), 12003);
  EXPECT_TRUE(map.IsKindOf(11001));
  EXPECT_EQ(map.GetHashTableSize(), 100u);
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);

  int k1, k2, k3, v1, v2;
  // GetValueAt only looks up, so the count stays 0. Operator[] adds a null-valued entry for a
  // missing key and returns a reference to its value.
  EXPECT_EQ(map.GetValueAt(&k1), nullptr);
  void*& slot = map[&k1];
  EXPECT_EQ(slot, nullptr);  // made empty
  slot = &v1;
  map.SetAt(&k2, &v2);
  // Indexing alone adds the entry, so the count becomes 3.
  map[&k3];
  EXPECT_EQ(map.GetCount(), 3u);
  EXPECT_FALSE(map.IsEmpty());
  EXPECT_NE(map.GetStartPosition(), nullptr);
  EXPECT_EQ(map.GetValueAt(&k1), &v1);
  EXPECT_EQ(map.GetValueAt(&k2), &v2);
  EXPECT_EQ(map.GetValueAt(&k3), nullptr);
  map[&k1] = &v2;  // an existing key keeps its entry
  EXPECT_EQ(map.GetCount(), 3u);

  QkTA<void*> values;
  // The test expects the values in the order their keys were added: k1, then k2, then k3.
  EXPECT_EQ(map.GetAllValues(values), 1000);
  ASSERT_EQ(values.GetSize(), 3u);
  EXPECT_EQ(values[0], &v2);
  EXPECT_EQ(values[1], &v2);
  EXPECT_EQ(values[2], nullptr);

  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_EQ(map.GetValueAt(&k1), nullptr);
  map[&k2] = &v1;  // usable after emptying
  EXPECT_EQ(map.GetValueAt(&k2), &v1);
  ExpectNoTrace();
}

// Twenty thousand random operations over 5000 keys, about two-thirds writes and one-third reads,
// are checked against std::map. The fixed seed makes every run the same.
TEST_F(QkContextTest, MapAgreesWithStdMapAndKeepsItsValues) {
  QkContext context;
  const uint32_t startInUse = context.GetMemPool()->GetMemoryInUse();
  std::vector<int> keys(5000);
  std::vector<QkObject*> stored;
  {
    // With 7 buckets and up to 5000 keys, a bucket can hold around 714 entries.
    QkMapPtrToPtr map(7, &context);  // few buckets: long chains
    std::map<void*, void*> reference;
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
      void* key = &keys[rng() % keys.size()];
      if (rng() % 3 == 0) {
        // A key never written must read as null, just as the reference lacks it.
        EXPECT_EQ(map.GetValueAt(key), reference.count(key) ? reference[key] : nullptr);
      } else {
        void* value = &keys[rng() % keys.size()];
        map[key] = value;
        reference[key] = value;
      }
    }
    EXPECT_EQ(map.GetCount(), reference.size());
    for (auto& kv : reference) EXPECT_EQ(map.GetValueAt(kv.first), kv.second);

    // A copy holds the same entries.
    QkMapPtrToPtr copy(map);
    EXPECT_EQ(copy.GetCount(), map.GetCount());
    for (auto& kv : reference) EXPECT_EQ(copy.GetValueAt(kv.first), kv.second);
    QkMapPtrToPtr assigned(3, nullptr);
    assigned[&keys[0]] = nullptr;
    assigned = map;
    EXPECT_EQ(assigned.GetCount(), map.GetCount());
    QkMapPtrToPtr& same = assigned;
    // Assigning a map to itself keeps its entries.
    assigned = same;
    EXPECT_EQ(assigned.GetCount(), map.GetCount());

    // The map never deletes what its values point to.
    QkObject* object = new (context) QkObject;
    stored.push_back(object);
    map[object] = object;
  }
  // The map has been destroyed but the object it pointed to still answers.
  EXPECT_EQ(stored[0]->GetType(), 11001);  // still alive
  delete stored[0];
  // Memory in use returns to the start only after the object is deleted, so the map's storage from
  // the context went with it.
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), startInUse);
  ExpectNoTrace();
}

// The first failed allocation is the bucket table, made on first insertion. The insertion is
// dropped, the count stays 0 and the map records 1002. The later failure hits only the new entry,
// so the count stays 1.
TEST_F(QkContextTest, MapReportsWhenNoEntryCanBeMade) {
  int k1, k2, v;
  QkMapPtrToPtr map(100, nullptr);
  qkos_FailAllocationAfter(1);  // the bucket table
  map[&k1] = &v;
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_EQ(map.GetValueAt(&k1), nullptr);
  ExpectTrace({{1002, "QkMapPtrToPtr.cpp", ""}});
  map[&k1] = &v;
  qkos_FailAllocationAfter(1);  // the entry
  map[&k2] = &v;
  EXPECT_EQ(map.GetCount(), 1u);
  EXPECT_EQ(map.GetValueAt(&k2), nullptr);
  ExpectTrace({{1002, "QkMapPtrToPtr.cpp", ""}});

  QkTA<void*> values;
  qkos_FailAllocationAfter(1);
  // When the output array cannot grow, GetAllValues returns 1002 and leaves the array empty. It
  // records a trace entry in both the array and the map.
  EXPECT_EQ(map.GetAllValues(values), 1002);
  EXPECT_EQ(values.GetSize(), 0u);
  ExpectTrace({{1002, "QkTArray.h", ""}, {1002, "QkMapPtrToPtr.cpp", ""}});
}

TEST_F(QkContextTest, ObjectsTakeTheContextOfTheirAllocationOnly) {
  QkContext context;
  QkObject local;
  EXPECT_EQ(local.GetContext(), nullptr);
  QkObject* pooled = new (context) QkObject;
  EXPECT_EQ(pooled->GetContext(), &context);
  // A copy made with a context takes the allocation's context, not the source's null one. A stack
  // copy of a pooled object gets none.
  QkObject* copy = new (&context) QkObject(local);
  EXPECT_EQ(copy->GetContext(), &context);
  QkObject stackCopy(*pooled);
  EXPECT_EQ(stackCopy.GetContext(), nullptr);
  // A member of a pooled object is not made by the allocation: only the object itself.
  Payload* payload = new (context) Payload(context);
  EXPECT_EQ(payload->values.GetContext(), &context);
  QkObject* loose = new (static_cast<const QkContext*>(nullptr)) QkObject;
  EXPECT_EQ(loose->GetContext(), nullptr);
  delete loose;
  delete payload;
  delete copy;
  delete pooled;
  ExpectNoTrace();
}

// A finaliser added through either context sharing the same state runs by the end of the block,
// newest first. A removed one never runs, so the expected order is {3, 1}.
TEST_F(QkContextTest, FinalisersRunAtDestructionNewestFirst) {
  std::vector<int> ran;
  struct Note {
    std::vector<int>* ran;
    int id;
  };
  auto finalise = [](void* data) {
    Note* n = static_cast<Note*>(data);
    n->ran->push_back(n->id);
  };
  Note one{&ran, 1}, two{&ran, 2}, three{&ran, 3};
  {
    QkContext context;
    QkContext sharing(context);
    EXPECT_NE(qkos_AddContextFinaliser(context, finalise, &one), 0u);
    // The id returned through sharing is removed through context, so both contexts see the same
    // finaliser list.
    uint64_t second = qkos_AddContextFinaliser(sharing, finalise, &two);
    EXPECT_NE(qkos_AddContextFinaliser(context, finalise, &three), 0u);
    qkos_RemoveContextFinaliser(context, second);
    qkos_RemoveContextFinaliser(context, 12345);  // unknown: ignored
    EXPECT_TRUE(ran.empty());
  }
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));
  ExpectNoTrace();
}

}  // namespace
