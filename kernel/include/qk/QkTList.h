// QkTList<T>: the kernel's intrusive list, circular and doubly linked, whose nodes are the
// element objects themselves. The list holds only its first node; it never allocates, copies
// or deletes a node (the nodes are their makers'). Every element type begins with its two
// links, in this order: `m_next`, then `m_previous`.
//
// Invariants of a list of n nodes: next from the first node visits all n and comes back to it,
// previous visits them in reverse, the first node's previous is the last node; a node alone
// links to itself both ways; a node taken out by Remove has both links null.
//
// Copies share their source's nodes (the context is not copied; assignment copies it). After a
// failed precondition (reported with this header's line) a member changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"

// Node of the kernel's vertex lists; the system uses only its links.
struct QkVertexList {
  QkVertexList* m_next;
  QkVertexList* m_previous;
};

// Node of the kernel's curve lists; the system uses only its links.
struct QkCurveList {
  QkCurveList* m_next;
  QkCurveList* m_previous;
};

template <class T>
class QkTList : public QkObject {
  static_assert(offsetof(T, m_next) == 0 && offsetof(T, m_previous) == sizeof(T*),
                "a list node begins with its next and previous links");

 public:
  QkTList() : m_first(nullptr) {}
  QkTList(const QkTList& other) : QkObject(other), m_first(other.m_first) {}
  QkTList& operator=(const QkTList& other) {
    QkObject::operator=(other);
    m_first = other.m_first;
    return *this;
  }
  // The nodes stay linked to each other.
  ~QkTList() override {}

  // Forgets the nodes without touching them.
  void Init() { m_first = nullptr; }
  T* GetFirstNode() const { return m_first; }
  T* GetLastNode() const { return m_first ? m_first->m_previous : nullptr; }
  // The walk is circular: the next of the last node is the first.
  T* GetNextNode(const T* node) const {
    if (!node) {
      QK_REPORT(1001, 108);
      return nullptr;
    }
    return node->m_next;
  }
  T* GetPrevNode(const T* node) const {
    if (!node) {
      QK_REPORT(1001, 120);
      return nullptr;
    }
    return node->m_previous;
  }

  // Links the node in as the last node.
  void Append(T* node) {
    QK_ASSERT(node != nullptr, 142);
    if (node) Link(node);
  }
  // Links the node in as the first node.
  void Prepend(T* node) {
    QK_ASSERT(node != nullptr, 159);
    if (!node) return;
    Link(node);
    m_first = node;
  }
  // Links the node directly behind `after` (the first node stays first).
  void InsertAfter(T* node, T* after) {
    QK_ASSERT(node != nullptr, 198);
    QK_ASSERT(after != nullptr, 199);
    QK_ASSERT(m_first != nullptr, 200);
    if (!node || !after || !m_first || !after->m_next) return;
    node->m_next = after->m_next;
    after->m_next->m_previous = node;
    node->m_previous = after;
    after->m_next = node;
  }
  // Unlinks the node (which must be in this list; that is not tested) and nulls its links. On
  // an empty list only the node's links are nulled.
  void Remove(T* node) {
    QK_ASSERT(node != nullptr, 177);
    QK_ASSERT(m_first != nullptr, 178);
    if (!node) return;
    if (m_first && node->m_next && node->m_previous) {
      if (node == m_first) {
        m_first = node->m_next;
        if (m_first == node) m_first = nullptr;
      }
      if (m_first) {
        node->m_next->m_previous = node->m_previous;
        node->m_previous->m_next = node->m_next;
      }
    }
    node->m_next = nullptr;
    node->m_previous = nullptr;
  }
  void RemoveLast() {
    QK_ASSERT(m_first != nullptr, 210);
    if (m_first) Remove(m_first->m_previous);
  }

  // `out` emptied (as ReSet), then given the nodes in list order, first to last. A walk that
  // meets a null link, or a ring that never comes back to the first node, ends there (the
  // latter reported).
  void GetAllNodes(QkTA<T*>& out) const {
    out.ReSet();
    const T* slow = m_first;
    uint32_t steps = 0;
    for (T* node = m_first; node;) {
      uint32_t before = out.GetSize();
      out.Add(node);
      if (out.GetSize() != before + 1) return;  // cannot grow: reported by the array
      node = node->m_next;
      if (node == m_first) return;
      if (++steps % 2 == 0) slow = slow->m_next;
      if (node == slow) {
        QK_REPORT(1001, __LINE__);
        return;
      }
    }
  }

 private:
  // Links the node in just before the first node (as the only node of an empty list).
  void Link(T* node) {
    if (!m_first) {
      m_first = node;
      node->m_next = node;
      node->m_previous = node;
      return;
    }
    T* last = m_first->m_previous;
    node->m_previous = last;
    if (last) last->m_next = node;
    m_first->m_previous = node;
    node->m_next = m_first;
  }

  T* m_first;
};
