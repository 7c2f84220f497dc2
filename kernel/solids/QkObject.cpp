// Stand-in for the out-of-line members of the kernel's object base.
#include "qk/QkObject.h"

#include <cstdio>

#include "qk/QkContext.h"

QkMemPool* QkObject::GetMemPool() const { return m_context ? m_context->GetMemPool() : nullptr; }

void QkObject::Dump() const {
  char text[64];
  std::snprintf(text, sizeof text, "QkObject type=%ld\n", static_cast<long>(GetType()));
  qkos_WriteBuffer(text);
}

void* QkObject::operator new(size_t size, const QkContext& context) noexcept {
  if (size > 0xFFFFFFFFu) return nullptr;
  return qkos_Calloc(1, static_cast<uint32_t>(size), context.GetMemPool());
}

void* QkObject::operator new(size_t size, const QkContext* context) noexcept {
  if (size > 0xFFFFFFFFu) return nullptr;
  return qkos_Calloc(1, static_cast<uint32_t>(size), context ? context->GetMemPool() : nullptr);
}

// The block's header names its pool.
void QkObject::operator delete(void* block) noexcept { qkos_Free(block, nullptr); }
