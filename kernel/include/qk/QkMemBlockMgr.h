// QkMemBlockMgr: fixed-size elements handed out from blocks of a kernel memory pool. Elements
// are addressed by a running index and never move; they are not released one by one: every
// block goes back to the pool together on ReSet, Initialize or destruction.
//
// Element k lives in block k / (elements per block) at byte offset (k mod elements per block)
// x (element size). A block is one zero-filled allocation of (elements per block) x (element
// size) bytes. The block table keeps the block addresses: the first 16 in a table inside the
// manager (never freed), beyond that in storage from the pool of the table's context.
//
// Decisions of the kernel interface layer:
// - A manager owns its blocks: it is not copied (nothing copies one, nor anything that holds
//   one).
// - Initialize on a manager that holds blocks gives them back first, as ReSet does, so that no
//   element outgrows an old block and no block goes back to a pool it did not come from.
// - A manager without elements per block (default construction without Initialize) cannot
//   address elements: every element operation refuses it as a block that cannot be made
//   (1001 at line 144, then the operation's own report) and answers null.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>

#include "qk/QkContext.h"
#include "qk/QkDefs.h"
#include "qk/QkTArray.h"

class QkMemBlockMgr {
 public:
  static constexpr uint32_t kInlineBlocks = 16;

  // Element size 0, no elements per block, no pool: unusable until Initialize.
  QkMemBlockMgr()
      : m_elementSize(0), m_elementsPerBlock(0), m_inlineTable{},
        m_table(&m_blocks), m_blocks(kInlineBlocks, m_inlineTable, 0), m_activeCount(0),
        m_pool(nullptr) {}
  // The element size is rounded up to a multiple of 8 (0 stays 0).
  QkMemBlockMgr(uint32_t elementSize, uint32_t elementsPerBlock, const QkMemPool* pool)
      : QkMemBlockMgr() {
    SetSizes(elementSize, elementsPerBlock);
    m_pool = pool;
  }
  QkMemBlockMgr(const QkMemBlockMgr&) = delete;
  QkMemBlockMgr& operator=(const QkMemBlockMgr&) = delete;
  // Every block back to the pool, in table order; then the table's pool storage, if it has
  // moved there.
  virtual ~QkMemBlockMgr() {
    FreeBlocks();
    m_table->RemoveAll();
  }

  // Gives back every block (as ReSet), then takes the new sizes and the context's pool (none
  // without a context); the block table takes the context.
  void Initialize(uint32_t elementSize, uint32_t elementsPerBlock, const QkContext* context) {
    FreeBlocks();
    if (m_table->GetDataArray() != m_inlineTable) {
      // The table's storage came from the old context's pool: it goes back there, and the
      // table starts again in the inline storage.
      m_table->~QkTA();
      ::new (static_cast<void*>(m_table)) QkTA<void*>(kInlineBlocks, m_inlineTable, 0);
    }
    SetSizes(elementSize, elementsPerBlock);
    m_pool = context ? context->GetMemPool() : nullptr;
    m_activeCount = 0;
    m_table->SetContext(context);
  }

  // Every block back to the pool; the table keeps its storage; no active elements.
  void ReSet() {
    FreeBlocks();
    m_activeCount = 0;
  }

  uint32_t GetNumActiveElements() const { return m_activeCount; }
  uint32_t GetElementSize() const { return m_elementSize; }
  uint32_t GetElementsPerBlock() const { return m_elementsPerBlock; }
  uint32_t GetNumBlocks() const { return m_table->GetSize(); }
  // Blocks x elements per block x element size, as a 32-bit product.
  uint32_t GetMemoryUsed() const { return m_table->GetSize() * m_elementsPerBlock * m_elementSize; }

  // Makes blocks 0 to b exist and answers block b; null when a block cannot be made (the
  // blocks made before stay).
  void* GetOrCreateElementBlock(uint32_t b) {
    while (m_table->GetSize() <= b) {
      void* block =
          m_elementsPerBlock ? qkos_Calloc(m_elementsPerBlock, m_elementSize, m_pool) : nullptr;
      uint32_t before = m_table->GetSize();
      if (block) m_table->Add(block);
      if (!block || m_table->GetSize() != before + 1) {
        qkos_Free(block, m_pool);
        QK_REPORT(1001, 144);
        return nullptr;
      }
    }
    return m_table->GetAt(b);
  }

  // The element at the active count, which grows by one; null when its block cannot be made.
  void* GetNewElement() {
    uint32_t k = m_activeCount;
    char* block = static_cast<char*>(GetOrCreateElementBlock(BlockOf(k)));
    if (!block) {
      QK_REPORT(1001, 160);
      return nullptr;
    }
    m_activeCount += 1;
    return block + Offset(k);
  }
  // A new element holding a copy of the element-size bytes at `source` (zero for none).
  void* AddElementByCopy(const void* source) {
    void* element = GetNewElement();
    if (element && source) std::memcpy(element, source, m_elementSize);
    return element;
  }
  // Element k, made with the blocks before it; the active count grows to k + 1 at least.
  void* GetAt(uint32_t k) {
    char* block = static_cast<char*>(GetOrCreateElementBlock(BlockOf(k)));
    if (!block) {
      QK_REPORT(1001, 199);
      return nullptr;
    }
    char* element = block + Offset(k);
    QK_ASSERT(element != nullptr, 195);
    if (k >= m_activeCount) m_activeCount = k + 1;
    return element;
  }
  // Copies the element-size bytes at `source` into element k (as GetAt makes it); without a
  // source the element is only made.
  void SetAt(uint32_t k, const void* source) {
    char* block = static_cast<char*>(GetOrCreateElementBlock(BlockOf(k)));
    QK_ASSERT(block != nullptr, 209);
    if (!block) return;
    char* element = block + Offset(k);
    QK_ASSERT(element != nullptr, 211);
    if (source) std::memcpy(element, source, m_elementSize);
    if (k >= m_activeCount) m_activeCount = k + 1;
  }
  // `out` emptied (as ReSet), then given the addresses of elements 0 to active count - 1.
  // Stops early when a block or the array cannot grow (reported by them).
  void GetActiveElements(QkTA<void*>& out) const {
    out.ReSet();
    while (out.GetSize() < m_activeCount) {
      QkMemBlockMgr* self = const_cast<QkMemBlockMgr*>(this);
      char* block = static_cast<char*>(self->GetOrCreateElementBlock(BlockOf(out.GetSize())));
      if (!block) return;
      for (uint32_t i = 0; i < m_elementsPerBlock && out.GetSize() < m_activeCount; ++i) {
        uint32_t before = out.GetSize();
        out.Add(block + static_cast<size_t>(i) * m_elementSize);
        if (out.GetSize() != before + 1) return;
      }
    }
  }

 private:
  // A manager whose elements would not fit in 32 bits gets no elements per block (and so
  // refuses every element).
  void SetSizes(uint32_t elementSize, uint32_t elementsPerBlock) {
    uint64_t rounded = (static_cast<uint64_t>(elementSize) + 7) & ~static_cast<uint64_t>(7);
    bool fits = rounded <= 0xFFFFFFFFull;
    m_elementSize = fits ? static_cast<uint32_t>(rounded) : 0;
    m_elementsPerBlock = fits ? elementsPerBlock : 0;
  }
  uint32_t BlockOf(uint32_t k) const { return m_elementsPerBlock ? k / m_elementsPerBlock : 0; }
  size_t Offset(uint32_t k) const {
    return m_elementsPerBlock ? static_cast<size_t>(k % m_elementsPerBlock) * m_elementSize : 0;
  }
  void FreeBlocks() {
    for (uint32_t i = 0; i < m_table->GetSize(); ++i) qkos_Free(m_table->GetAt(i), m_pool);
    m_table->ReSet();
  }

  uint32_t m_elementSize;
  uint32_t m_elementsPerBlock;
  void* m_inlineTable[kInlineBlocks];
  QkTA<void*>* m_table;  // the block table below
  QkTA<void*> m_blocks;
  uint32_t m_activeCount;
  const QkMemPool* m_pool;
};
