// Stand-in for the out-of-line members of the kernel's object base, and the hand-over of an
// allocation's context to the object constructed in it.
#include "qk/QkObject.h"

#include <cstdio>

#include "QkosInternal.h"
#include "qk/QkContext.h"

namespace {

// Allocations whose object has not been constructed yet. Usually one; several when the
// arguments of a constructor allocate kernel objects themselves.
struct PendingAllocation {
  const void* block;
  const QkContext* context;
};
constexpr int kPendingSlots = 8;
thread_local PendingAllocation t_pending[kPendingSlots] = {};
thread_local int t_nextSlot = 0;

}  // namespace

void qkos_NoteAllocationContext(void* block, const QkContext* context) {
  if (!block) return;
  t_pending[t_nextSlot] = {block, context};
  t_nextSlot = (t_nextSlot + 1) % kPendingSlots;
}

void qkos_ForgetAllocationContext(void* block) {
  for (PendingAllocation& p : t_pending)
    if (p.block == block) p = {nullptr, nullptr};
}

const QkContext* qkos_TakeAllocationContext(const void* object) {
  for (PendingAllocation& p : t_pending) {
    if (p.block == object && object) {
      const QkContext* context = p.context;
      p = {nullptr, nullptr};
      return context;
    }
  }
  return nullptr;
}

void* qkos_AllocateObject(size_t size, const QkContext* context) {
  if (size > 0xFFFFFFFFu) return nullptr;
  void* block =
      qkos_Calloc(1, static_cast<uint32_t>(size), context ? context->GetMemPool() : nullptr);
  qkos_NoteAllocationContext(block, context);
  return block;
}

QkMemPool* QkObject::GetMemPool() const { return m_context ? m_context->GetMemPool() : nullptr; }

void QkObject::Dump() const {
  char text[64];
  std::snprintf(text, sizeof text, "QkObject type=%ld\n", static_cast<long>(GetType()));
  qkos_WriteBuffer(text);
}

void* QkObject::operator new(size_t size, const QkContext& context) noexcept {
  return qkos_AllocateObject(size, &context);
}

void* QkObject::operator new(size_t size, const QkContext* context) noexcept {
  return qkos_AllocateObject(size, context);
}

// The block's header names its pool.
void QkObject::operator delete(void* block) noexcept { qkos_Free(block, nullptr); }
