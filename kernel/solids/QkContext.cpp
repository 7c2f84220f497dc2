// Stand-in for the kernel's contexts: each context makes its own memory pool and lock. A copy
// shares them; the context that made them destroys them, found through a registry so that
// assigning another context over it does not lose them.
#include "qk/QkContext.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "qk/QkMemPool.h"

// A node in a context's list of finalisers: the callback and its data are run once when the owning
// context is destroyed, and the handle lets the node be removed before then.
struct QkContextFinaliser {
  uint64_t handle;
  void (*finalise)(void*);
  void* data;
  QkContextFinaliser* next;
};

// Each context's pool, lock and finalisers, linked into the process-wide registry through prev and
// next; only the context recorded as owner unregisters and frees it.
struct QkContextState {
  const QkContext* owner = nullptr;
  QkMemPool* pool = nullptr;
  std::recursive_mutex lock;
  // The lock's holder and depth are kept beside the recursive mutex so that UnLock can refuse a
  // call from a thread that does not hold it instead of unlocking a mutex it never took.
  std::atomic<std::thread::id> lockHolder{};
  std::atomic<uint32_t> lockDepth{0};
  std::atomic<uint32_t> threadingDepth{0};
  QkContextState* prev = nullptr;
  QkContextState* next = nullptr;
  std::mutex finaliserLock;
  QkContextFinaliser* finalisers = nullptr;  // newest first
  uint64_t nextHandle = 1;
};

namespace {

std::mutex g_registryLock;
QkContextState* g_registry = nullptr;

void Register(QkContextState* state) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  state->next = g_registry;
  if (g_registry) g_registry->prev = state;
  g_registry = state;
}

// Removes and returns the state made by `owner`, or null.
QkContextState* Unregister(const QkContext* owner) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  for (QkContextState* s = g_registry; s; s = s->next) {
    if (s->owner != owner) continue;
    if (s->prev) s->prev->next = s->next;
    else g_registry = s->next;
    if (s->next) s->next->prev = s->prev;
    return s;
  }
  return nullptr;
}

}  // namespace

QkContext::QkContext(uint32_t size1, uint32_t size2, uint32_t size3, uint32_t size4)
    : m_doingBoolean(0),
      m_sizes{size1, size2, size3, size4},
      m_reserved1{},
      m_reserved2{},
      m_reserved3{},
      m_reserved4{},
      m_reserved5{},
      m_currentMark(0),
      m_currentMark2(0),
      m_memPool(nullptr),
      m_reserved6(0),
      m_attributeCallbacks(nullptr),
      m_globalCache(nullptr),
      m_globalUserData(nullptr),
      m_state(nullptr) {
  // If this allocation fails, m_state stays null and every locking, threading and finaliser call
  // below returns without effect.
  QkContextState* state = new (std::nothrow) QkContextState;
  if (!state) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return;
  }
  state->owner = this;
  state->pool = QkMemPool::CreateMemPool(0, 0, 0);
  if (!state->pool) {
    // Without a pool of its own the context works in the kernel's default memory.
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
  }
  m_memPool = state->pool;
  m_state = state;
  Register(state);
}

QkContext::~QkContext() {
  // Finalisers run newest first and before the pool is destroyed. Each node is unlinked before its
  // callback runs.
  QkContextState* own = Unregister(this);
  if (!own) return;
  while (own->finalisers) {
    QkContextFinaliser* f = own->finalisers;
    own->finalisers = f->next;
    f->finalise(f->data);
    delete f;
  }
  QkMemPool::DestroyMemPool(own->pool);
  delete own;
}

uint64_t qkos_AddContextFinaliser(const QkContext& context, void (*finalise)(void*),
                                  void* data) {
  QkContextState* state = context.m_state;
  // A missing state or a null callback is reported as 1002 and returns handle 0, which no
  // finaliser ever gets because handles start at 1.
  QkContextFinaliser* f = state && finalise ? new (std::nothrow) QkContextFinaliser : nullptr;
  if (!f) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 0;
  }
  std::lock_guard<std::mutex> guard(state->finaliserLock);
  // For example, the first finaliser added gets handle 1 and the second gets handle 2; the list
  // then holds 2 before 1.
  f->handle = state->nextHandle++;
  f->finalise = finalise;
  f->data = data;
  f->next = state->finalisers;
  state->finalisers = f;
  return f->handle;
}

void qkos_RemoveContextFinaliser(const QkContext& context, uint64_t handle) {
  QkContextState* state = context.m_state;
  if (!state || handle == 0) return;
  std::lock_guard<std::mutex> guard(state->finaliserLock);
  // Walking pointers to links unlinks the head and inner nodes the same way. An unknown handle
  // changes nothing.
  for (QkContextFinaliser** link = &state->finalisers; *link; link = &(*link)->next) {
    if ((*link)->handle != handle) continue;
    QkContextFinaliser* f = *link;
    *link = f->next;
    delete f;
    return;
  }
}

void* QkContext::operator new(size_t size) noexcept {
  return qkos_Calloc(1, static_cast<uint32_t>(size), nullptr);
}

void QkContext::operator delete(void* block) noexcept { qkos_Free(block, nullptr); }

void QkContext::Lock() {
  if (!m_state) return;
  try {
    // The mutex is recursive, so one thread may take the lock again; each Lock needs its own
    // UnLock.
    m_state->lock.lock();
  } catch (...) {
    // The runtime refused the lock (for example too deep a recursion): reported, not thrown.
    qkos_ErrorMessage(1005, __FILE__, __LINE__, "Lock refused");
    return;
  }
  m_state->lockHolder.store(std::this_thread::get_id());
  m_state->lockDepth.fetch_add(1);
}

void QkContext::UnLock() {
  if (!m_state) return;
  if (m_state->lockDepth.load() == 0 ||
      m_state->lockHolder.load() != std::this_thread::get_id()) {
    qkos_ErrorMessage(1005, __FILE__, __LINE__, "UnLock without Lock");
    return;
  }
  // fetch_sub returns the depth before the decrement. With a depth of 2, the first UnLock keeps
  // the holder; the second sees 1 and clears it before the last unlock.
  if (m_state->lockDepth.fetch_sub(1) == 1) m_state->lockHolder.store(std::thread::id());
  m_state->lock.unlock();
}

void QkContext::StartThreading() {
  if (m_state) m_state->threadingDepth.fetch_add(1);
}

void QkContext::EndThreading() {
  if (!m_state) return;
  // The compare-exchange loop decrements only from a nonzero value, so the depth never wraps below
  // zero. On exit, n is the value it saw, and 0 means there was no matching StartThreading.
  uint32_t n = m_state->threadingDepth.load();
  while (n != 0 && !m_state->threadingDepth.compare_exchange_weak(n, n - 1)) {
  }
  if (n == 0) qkos_ErrorMessage(1005, __FILE__, __LINE__, "EndThreading without StartThreading");
}

uint32_t QkContext::GetLockDepth() const { return m_state ? m_state->lockDepth.load() : 0; }

uint32_t QkContext::GetThreadingDepth() const {
  return m_state ? m_state->threadingDepth.load() : 0;
}
