// Polymorphic base of every kernel object: type identity and the context whose memory pool
// holds the object's storage.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qk/QkDefs.h"

class QkContext;
class QkMemPool;

// What a notification is about (passed to QkObject::Notify).
enum QkNotifyOperation : int32_t {
  QK_NOTIFY_NONE = 0,
  QK_NOTIFY_CHANGED = 1,
  QK_NOTIFY_DELETED = 2,
};

// The context that `new (context)` gave the block now being constructed at `object`, or null
// for an object that operator did not make (a local, a member, a copy on the stack). Each
// allocation's context is handed out once, to the first constructor at the block's start.
const QkContext* qkos_TakeAllocationContext(const void* object);

class QkObject {
 public:
  // The context is the one of the kernel's allocation (`new (context)`), else none until the
  // derived constructor, OnStack or SetContext sets it.
  QkObject() : m_context(qkos_TakeAllocationContext(this)) {}
  // A copy does not take the source's context (only that of its own allocation).
  QkObject(const QkObject&) : m_context(qkos_TakeAllocationContext(this)) {}
  // Assignment carries the context over.
  QkObject& operator=(const QkObject& other) {
    m_context = other.m_context;
    return *this;
  }
  virtual ~QkObject() {}

  virtual void Notify(QkNotifyOperation, void*, void*) {}
  virtual int32_t GetType() const { return 11001; }
  virtual int IsKindOf(int32_t id) const { return id == 11001; }
  // Writes the base part of a dump to the kernel's dump output.
  virtual void Dump() const;
  virtual void AssertValid() const {}

  void OnStack(const QkContext* context) { m_context = context; }
  void SetContext(const QkContext* context) { m_context = context; }
  const QkContext* GetContext() const { return m_context; }

  // The pool that holds this object's storage and that of its arrays: the pool of its context,
  // or null (the kernel's default memory) without a context.
  QkMemPool* GetMemPool() const;

  // Storage from the context's pool (the default memory for a null context), or null.
  static void* operator new(size_t size, const QkContext& context) noexcept;
  static void* operator new(size_t size, const QkContext* context) noexcept;
  // Returns storage taken by the operators above.
  static void operator delete(void* block) noexcept;
  // Matching forms, used only when a constructor run on such storage fails.
  static void operator delete(void* block, const QkContext&) noexcept {
    qkos_Free(block, nullptr);  // the block's header names its pool
  }
  static void operator delete(void* block, const QkContext*) noexcept {
    qkos_Free(block, nullptr);  // the block's header names its pool
  }

 protected:
  const QkContext* m_context;
};

// Gives each of the objects (the arrays embedded in a kernel object) the context.
template <class... Objects>
inline void QkSetContexts(const QkContext* context, Objects&... objects) {
  (objects.SetContext(context), ...);
}
