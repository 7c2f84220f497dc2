// Scope guard that lends a vector out empty for the length of a scope: the target starts the
// scope empty, and at the end it gets its former contents back while what was put into it
// during the scope is released.
#pragma once
#include "ZvStdVector.h"

template <class T>
class ZvDeferredVectorAssign {
 public:
  // Block, capacity, size and unchecked flag are exchanged as they are, the error state
  // included; nothing is copied or allocated.
  explicit ZvDeferredVectorAssign(ZvStdVector<T>& target) : m_target(&target) {
    m_saved.swap(target);
  }

  // The target gets its former fields back; the scope's block is now ours and is released by
  // our own vector (its slots destroyed, then freed).
  ~ZvDeferredVectorAssign() { m_saved.swap(*m_target); }

  ZvDeferredVectorAssign(const ZvDeferredVectorAssign&) = delete;
  ZvDeferredVectorAssign& operator=(const ZvDeferredVectorAssign&) = delete;

 private:
  ZvStdVector<T>* m_target;
  ZvStdVector<T> m_saved;
};
