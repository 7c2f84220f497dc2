// Stand-in for the kernel's memory pools: a pool records its live blocks so that destroying it
// releases whatever is still allocated from it, and keeps the descriptor's counters.
#include "qk/QkMemPool.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

bool qkos_InjectedFailureDue();

namespace {

struct PoolHandle {
  std::unordered_map<void*, uint32_t> live;  // block -> size
};

}  // namespace

QkMemPool* QkMemPool::CreateMemPool(int32_t, uint32_t, uint32_t) {
  PoolHandle* handle = new (std::nothrow) PoolHandle;
  if (!handle) return nullptr;
  QkMemPool* pool = new (std::nothrow) QkMemPool(handle);
  if (!pool) delete handle;
  return pool;
}

void QkMemPool::DestroyMemPool(QkMemPool* pool) {
  if (!pool) return;
  PoolHandle* handle = static_cast<PoolHandle*>(pool->m_handle);
  if (handle) {
    for (auto& block : handle->live) std::free(block.first);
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
  void* block = std::calloc(1, bytes ? static_cast<size_t>(bytes) : 1);
  if (!block || !pool) return block;
  QkMemPool* p = const_cast<QkMemPool*>(pool);
  PoolHandle* handle = static_cast<PoolHandle*>(p->GetMemPoolHndl());
  if (handle) {
    try {
      handle->live.emplace(block, static_cast<uint32_t>(bytes));
    } catch (...) {
      std::free(block);
      return nullptr;
    }
  }
  p->AddMemoryBlock(static_cast<uint32_t>(bytes));
  return block;
}

void qkos_Free(void* block, const QkMemPool* pool) {
  if (!block) return;
  if (pool) {
    QkMemPool* p = const_cast<QkMemPool*>(pool);
    PoolHandle* handle = static_cast<PoolHandle*>(p->GetMemPoolHndl());
    uint32_t size = 0;
    if (handle) {
      auto it = handle->live.find(block);
      if (it != handle->live.end()) {
        size = it->second;
        handle->live.erase(it);
      }
    }
    p->RemoveMemoryBlock(size);
  }
  std::free(block);
}
