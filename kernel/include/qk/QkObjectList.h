// Plain records of the kernel's object lists: a list with its bounding box, and a node of two
// references.
#pragma once
#include <cstdint>

#include "qk/QkExtent3d.h"

class QkObjectList {
 public:
  // An empty box; the references none.
  QkObjectList() : m_first(nullptr), m_word(0) {}
  QkObjectList(const QkObjectList&) = default;
  QkObjectList& operator=(const QkObjectList&) = default;
  ~QkObjectList() {}

  const QkExtent3d& GetBox() const { return m_box; }

 private:
  void* m_first;
  QkExtent3d m_box;
  uint64_t m_word;
};

class QkListNode {
 public:
  QkListNode() : m_first(nullptr), m_second(nullptr) {}
  QkListNode(const QkListNode&) = default;
  QkListNode& operator=(const QkListNode&) = default;

  void* GetFirst() const { return m_first; }
  void* GetSecond() const { return m_second; }

 private:
  void* m_first;
  void* m_second;
};
