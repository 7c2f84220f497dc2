// A topology object that owns children: they form a circular doubly linked list through
// their next and last links, and the owner keeps the first child and the count. The list
// operations keep the invariants: every child's owner is this object; in a list of one the
// child's next and last are the child itself; the count is the number of children; a child in
// no list has null owner, next and last.
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkTArray.h"
#include "qk/QkTopology.h"

class QkOwningTopology : public QkTopology {
 public:
  QkOwningTopology() : m_list(nullptr), m_size(0) {}
  QkOwningTopology(const QkOwningTopology&) = default;
  QkOwningTopology& operator=(const QkOwningTopology&) = default;
  // The children are not touched.
  ~QkOwningTopology() override {}

  int32_t GetType() const override { return 16010; }
  int IsKindOf(int32_t id) const override {
    return id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }

  QkTopology* GetList() const { return m_list; }
  uint32_t GetSize() const { return m_size; }

  // Re-adopts a ready-made circular list starting at `first`: every child's owner becomes this
  // object. A child that is not the previous sibling of its next stops the walk with 1001 (the
  // count holds the children walked so far).
  int32_t UpdateList(QkTopology* first) {
    m_size = 0;
    m_list = first;
    if (!first) return 1000;
    QkTopology* child = first;
    do {
      child->m_owner = this;
      if (!child->m_next || child->m_next->m_last != child) {
        QK_REPORT(1001, 68);
        return 1001;
      }
      ++m_size;
      child = child->m_next;
    } while (child != first);
    return 1000;
  }

  // Links `child` after `after` in after's list (after's owner becomes child's owner).
  int32_t InsertAfter(QkTopology* child, QkTopology* after) {
    if (!after || !after->m_next || !child) {
      QK_REPORT(1001, 88);
      return 1001;
    }
    QkTopology* oldNext = after->m_next;
    child->m_next = oldNext;
    oldNext->m_last = child;
    child->m_last = after;
    after->m_next = child;
    child->m_owner = after->m_owner;
    if (after->m_owner) after->m_owner->m_size += 1;
    return 1000;
  }

  // Makes `child` the first child. A list whose first child has no previous link cannot take
  // it: 1001, nothing linked.
  int32_t PreInsert(QkTopology* child) {
    if (!child) {
      QK_REPORT(1001, 108);
      return 1001;
    }
    if (m_list) {
      QK_ASSERT(m_size != 0, 116);
      QK_ASSERT(m_list->m_last != nullptr, 117);
      if (!m_list->m_last) {
        QK_REPORT(1001, 117);
        return 1001;
      }
      child->m_next = m_list;
      child->m_last = m_list->m_last;
      m_list->m_last->m_next = child;
      m_list->m_last = child;
    } else {
      QK_ASSERT(m_size == 0, 111);
      child->m_next = child;
      child->m_last = child;
    }
    child->m_owner = this;
    m_size += 1;
    m_list = child;
    return 1000;
  }

  // Makes `child` the last child.
  int32_t PostInsert(QkTopology* child) {
    int32_t rc = PreInsert(child);
    if (rc != 1000) return rc;
    m_list = child->m_next;
    return 1000;
  }

  // Unlinks `child` (a child of this object). 1001 without a report when it is in no list.
  int32_t Remove(QkTopology* child) {
    if (!child || !child->m_next || !child->m_last || !child->m_owner) return 1001;
    if (child->m_next == child) {
      QK_ASSERT(m_size == 1, 158);
      m_size -= 1;
      m_list = nullptr;
    } else {
      QK_ASSERT(m_size >= 2, 165);
      if (m_list == child) m_list = child->m_next;
      child->m_next->m_last = child->m_last;
      child->m_last->m_next = child->m_next;
      m_size -= 1;
    }
    child->m_owner = nullptr;
    child->m_next = nullptr;
    child->m_last = nullptr;
    return 1000;
  }

  // The children in list order. 1001 when the list runs past the count without closing (the
  // array then holds one entry more than the count).
  int32_t GetAll(QkTA<QkTopology*>& out) const { return GetAllAs(out); }

 protected:
  // GetAll into an array of the children's own class.
  template <class T>
  int32_t GetAllAs(QkTA<T*>& out) const {
    out.SetSize(m_size);
    out.ReSet();
    if (!m_list) return 1000;
    uint32_t steps = 0;
    const QkTopology* child = m_list;
    for (;;) {
      out.Add(static_cast<T*>(const_cast<QkTopology*>(child)));
      child = child->m_next;
      ++steps;
      if (steps > m_size || !child) {
        QK_REPORT(1001, 198);
        return 1001;
      }
      if (child == m_list) break;
    }
    QK_ASSERT(out.GetSize() == m_size, 200);
    return 1000;
  }

  QkTopology* m_list;
  uint32_t m_size;
};
