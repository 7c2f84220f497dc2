// The kernel context: owner of the memory pool in which kernel objects and arrays keep their
// storage, with the marks, shared callback objects and the lock of a kernel session.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qk/QkDefs.h"

class QkMemPool;
class QkObject;
struct QkContextState;

class QkContext {
 public:
  // A working context with its own memory pool. The four values size the kernel's internal
  // tables; the usual values are the defaults.
  QkContext(uint32_t size1 = 1000, uint32_t size2 = 200, uint32_t size3 = 200,
            uint32_t size4 = 200);
  // Copies share the source's pool, lock, callbacks, cache and user data; the context that
  // made the pool keeps owning it, so a copy must not outlive its source.
  QkContext(const QkContext&) = default;
  QkContext& operator=(const QkContext&) = default;
  virtual ~QkContext();

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  QkMemPool* GetMemPool() const { return m_memPool; }

  QkObject* GetAttributeCallbacks() const { return m_attributeCallbacks; }
  void SetAttributeCallbacks(QkObject* callbacks) { m_attributeCallbacks = callbacks; }
  QkObject* GetGlobalCache() const { return m_globalCache; }
  void SetGlobalCache(QkObject* cache) { m_globalCache = cache; }
  void* GetGlobalUserData() const { return m_globalUserData; }
  void SetGlobalUserData(void* data) { m_globalUserData = data; }

  uint32_t GetCurrentMark() const { return m_currentMark; }
  void SetCurrentMark(uint32_t mark) { m_currentMark = mark; }
  void NewMark() { m_currentMark += 1; }
  uint32_t GetCurrentMark2() const { return m_currentMark2; }
  void SetCurrentMark2(uint32_t mark) { m_currentMark2 = mark; }
  void NewMark2() { m_currentMark2 += 1; }

  void SetDoingBoolean(int doing) { m_doingBoolean = doing; }

  // Locked mode: excludes other threads from the context until the matching UnLock (calls
  // nest on one thread).
  void Lock();
  void UnLock();
  // Multi-threaded mode: the context's pool serves several threads until the matching
  // EndThreading (calls nest).
  void StartThreading();
  void EndThreading();

  // State of the modes, for inspection.
  uint32_t GetLockDepth() const;
  uint32_t GetThreadingDepth() const;

 private:
  friend uint64_t qkos_AddContextFinaliser(const QkContext&, void (*)(void*), void*);
  friend void qkos_RemoveContextFinaliser(const QkContext&, uint64_t);

  int m_doingBoolean;
  uint32_t m_sizes[4];  // the construction values
  uint64_t m_reserved1[4];
  uint32_t m_reserved2[2];
  uint64_t m_reserved3[8];
  uint32_t m_reserved4[2];
  uint64_t m_reserved5[6];
  uint32_t m_currentMark;
  uint32_t m_currentMark2;
  QkMemPool* m_memPool;
  uint32_t m_reserved6;
  QkObject* m_attributeCallbacks;
  QkObject* m_globalCache;
  void* m_globalUserData;
  QkContextState* m_state;  // the kernel's bookkeeping of this context (lock, modes)
};

// The context's pool is an arena: destroying the context frees every block still allocated
// from it and runs no destructor. Storage that an object of the context keeps outside the pool
// (side storage) registers a finaliser, which the context's destruction calls, newest first,
// before the pool goes. Returns the finaliser's handle, or 0 (after reporting 1002) when it
// cannot be kept. A copy of a context registers with the context that made the pool.
uint64_t qkos_AddContextFinaliser(const QkContext& context, void (*finalise)(void* data),
                                  void* data);
// Forgets a finaliser (its storage is released some other way). An unknown handle is ignored.
void qkos_RemoveContextFinaliser(const QkContext& context, uint64_t handle);

// Holds a context locked for the scope.
class QkContextLock {
 public:
  explicit QkContextLock(QkContext& context) : m_context(&context) { m_context->Lock(); }
  ~QkContextLock() { m_context->UnLock(); }
  QkContextLock(const QkContextLock&) = delete;
  QkContextLock& operator=(const QkContextLock&) = delete;

 private:
  QkContext* m_context;
};

// Holds a context in multi-threaded mode for the scope.
class QkContextMultiThread {
 public:
  explicit QkContextMultiThread(QkContext& context) : m_context(&context) {
    m_context->StartThreading();
  }
  ~QkContextMultiThread() { m_context->EndThreading(); }
  QkContextMultiThread(const QkContextMultiThread&) = delete;
  QkContextMultiThread& operator=(const QkContextMultiThread&) = delete;

 private:
  QkContext* m_context;
};
