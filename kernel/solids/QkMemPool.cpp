// Stand-in for the kernel's memory pools. Every block carries a small header that names the
// pool it came from, so that a block always goes back to its own pool, and a pool keeps its
// live blocks in a list so that destroying it releases whatever is still allocated from it.
#include "qk/QkMemPool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QkosInternal.h"

namespace {

struct PoolHandle;

constexpr uint32_t kLiveMagic = 0x51B10C4Bu;

struct alignas(16) BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  PoolHandle* owner;    // pool made by CreateMemPool, or null
  QkMemPool* counted;   // descriptor whose counters hold this block, or null
  uint32_t size;
  uint32_t magic;
};

struct PoolHandle {
  std::mutex lock;
  BlockHeader live;  // list head
  QkMemPool* descriptor = nullptr;
  PoolHandle() {
    live.prev = live.next = &live;
    live.owner = nullptr;
    live.counted = nullptr;
    live.size = 0;
    live.magic = 0;
  }
};

BlockHeader* HeaderOf(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

}  // namespace

QkMemPool* QkMemPool::CreateMemPool(int32_t, uint32_t, uint32_t) {
  PoolHandle* handle = new (std::nothrow) PoolHandle;
  if (!handle) return nullptr;
  QkMemPool* pool = new (std::nothrow) QkMemPool(handle);
  if (!pool) {
    delete handle;
    return nullptr;
  }
  handle->descriptor = pool;
  return pool;
}

void QkMemPool::DestroyMemPool(QkMemPool* pool) {
  if (!pool) return;
  PoolHandle* handle = static_cast<PoolHandle*>(pool->m_handle);
  if (handle && handle->descriptor == pool) {
    BlockHeader* h = handle->live.next;
    while (h != &handle->live) {
      BlockHeader* next = h->next;
      h->magic = 0;
      std::free(h);
      h = next;
    }
    delete handle;
  }
  delete pool;
}

void QkMemPool::CompactPool() {
  // Blocks are taken from and returned to the runtime heap one by one: nothing is held back.
}

void* qkos_Calloc(uint32_t count, uint32_t size, const QkMemPool* pool) {
  if (qkos_InjectedFailureDue()) return nullptr;
  uint64_t bytes = static_cast<uint64_t>(count) * size;
  if (bytes > 0xFFFFFFFFull) return nullptr;
  void* raw = std::calloc(1, sizeof(BlockHeader) + static_cast<size_t>(bytes));
  if (!raw) return nullptr;
  BlockHeader* h = static_cast<BlockHeader*>(raw);
  h->size = static_cast<uint32_t>(bytes);
  h->magic = kLiveMagic;
  h->prev = h->next = nullptr;
  h->owner = nullptr;
  h->counted = nullptr;
  if (pool) {
    QkMemPool* descriptor = const_cast<QkMemPool*>(pool);
    PoolHandle* handle = static_cast<PoolHandle*>(descriptor->GetMemPoolHndl());
    if (handle && handle->descriptor) {
      std::lock_guard<std::mutex> guard(handle->lock);
      h->owner = handle;
      h->counted = handle->descriptor;
      h->prev = handle->live.prev;
      h->next = &handle->live;
      handle->live.prev->next = h;
      handle->live.prev = h;
      handle->descriptor->AddMemoryBlock(h->size);
    } else {
      h->counted = descriptor;
      descriptor->AddMemoryBlock(h->size);
    }
  }
  return h + 1;
}

// The header names the block's pool, so the block goes back there whatever pool is passed.
void qkos_Free(void* block, const QkMemPool*) {
  if (!block) return;
  BlockHeader* h = HeaderOf(block);
  if (h->magic != kLiveMagic) {
    qkos_ErrorMessage(1005, __FILE__, __LINE__, "qkos_Free: not a live kernel block");
    return;
  }
  h->magic = 0;
  qkos_ForgetAllocationContext(block);
  if (h->owner) {
    PoolHandle* handle = h->owner;
    std::lock_guard<std::mutex> guard(handle->lock);
    h->prev->next = h->next;
    h->next->prev = h->prev;
    handle->descriptor->RemoveMemoryBlock(h->size);
  } else if (h->counted) {
    h->counted->RemoveMemoryBlock(h->size);
  }
  std::free(h);
}
