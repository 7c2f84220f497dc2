// Deletes one kernel object when the scope ends, unless released.
#pragma once
#include "qk/QkObject.h"

class ZvScopedObjectDelete {
 public:
  explicit ZvScopedObjectDelete(QkObject* object) : m_object(object) {}
  // Deletes the object through its virtual destructor when one is held.
  ~ZvScopedObjectDelete() {
    if (m_object) delete m_object;
  }

  ZvScopedObjectDelete(const ZvScopedObjectDelete&) = delete;
  ZvScopedObjectDelete& operator=(const ZvScopedObjectDelete&) = delete;

  // The caller keeps the object (a temporary that became the result).
  void Release() { m_object = nullptr; }

 private:
  QkObject* m_object;
};
