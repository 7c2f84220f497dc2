// A scope guard over a kernel array of object pointers: when it ends it deletes every object
// the array points to (skipping nulls) and empties the array, keeping its storage.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"

template <class T>
class ZvArrayElementsDeleter {
 public:
  // The array may be null: then the guard does nothing.
  explicit ZvArrayElementsDeleter(QkTA<T*>* array) : m_array(array) {}
  explicit ZvArrayElementsDeleter(QkTA<T*>& array) : m_array(&array) {}
  ZvArrayElementsDeleter(const ZvArrayElementsDeleter&) = delete;
  ZvArrayElementsDeleter& operator=(const ZvArrayElementsDeleter&) = delete;
  ~ZvArrayElementsDeleter() {
    if (!m_array) return;
    for (uint32_t i = 0; i < m_array->GetSize(); ++i) {
      T* object = m_array->GetAt(i);
      if (object) delete object;
    }
    m_array->ReSet();
  }

 private:
  QkTA<T*>* m_array;
};
