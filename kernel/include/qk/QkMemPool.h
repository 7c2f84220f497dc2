// Pool descriptor of the geometry kernel.
#pragma once
#include <cstdint>

#include "qk/qkos.h"

class QkMemPool {
 public:
  QkMemPool() : QkMemPool(nullptr) {}
  // The block counter starts at 1 while the byte counters start at 0; memory checking starts on.
  explicit QkMemPool(void* handle)
      : m_handle(handle), m_fixedSized(0), m_unset1(0), m_unset2(0), m_memoryChecking(1),
        m_reserved1(0), m_reserved2(0), m_blocks(1), m_inUse(0), m_totalAllocated(0),
        m_totalFreed(0) {}

  void SetMemoryChecking(int on) { m_memoryChecking = on; }
  // Counts one block and adds n bytes to both the in-use and the allocated totals; n is cut to 32
  // bits, and the sums wrap modulo 2^32.
  void AddMemoryBlock(unsigned long n) {
    m_blocks += 1;
    m_inUse += static_cast<uint32_t>(n);
    m_totalAllocated += static_cast<uint32_t>(n);
  }
  // Mirrors AddMemoryBlock, so in-use stays allocated minus freed: add 64, add 32, remove 64
  // leaves blocks 2, in use 32, allocated 96, freed 64.
  void RemoveMemoryBlock(unsigned long n) {
    m_blocks -= 1;
    m_inUse -= static_cast<uint32_t>(n);
    m_totalFreed += static_cast<uint32_t>(n);
  }
  // Writes the four counters, and not the handle or the flags, through the kernel's output
  // functions.
  void Dump() {
    qkos_WriteBuffer("Memory Pool\n");
    qkos_WriteLong("Allocated Number Of Blocks =", m_blocks);
    qkos_WriteLong("Current Pool Memory In Use =", m_inUse);
    qkos_WriteLong("Total Allocated Memory =", m_totalAllocated);
    qkos_WriteLong("Total Freed Memory =", m_totalFreed);
  }
  QkMemPool& operator=(const QkMemPool&) = default;
  void* GetMemPoolHndl() const { return m_handle; }
  int GetFixedSized() const { return m_fixedSized; }

  // Counters, for inspection.
  uint32_t GetBlockCount() const { return m_blocks; }
  uint32_t GetMemoryInUse() const { return m_inUse; }
  uint32_t GetTotalAllocated() const { return m_totalAllocated; }
  uint32_t GetTotalFreed() const { return m_totalFreed; }

  // Kernel services (out of line).
  static QkMemPool* CreateMemPool(int32_t kind, uint32_t blockSize, uint32_t blockCount);
  static void DestroyMemPool(QkMemPool* pool);
  void CompactPool();

 private:
  void* m_handle;
  int m_fixedSized;
  uint32_t m_unset1;
  uint32_t m_unset2;
  int m_memoryChecking;
  uint64_t m_reserved1;
  uint64_t m_reserved2;
  uint32_t m_blocks;
  uint32_t m_inUse;
  uint32_t m_totalAllocated;
  uint32_t m_totalFreed;
};
