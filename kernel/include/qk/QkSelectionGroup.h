// A group of selection tags: the tags (pointers, not owned) and one word of the kernel's.
#pragma once
#include <cstdint>

#include "qk/QkObject.h"
#include "qk/QkSelectionApi.h"
#include "qk/QkSelectionTag.h"
#include "qk/QkTArray.h"

class QK_SELECTION_API QkSelectionGroup : public QkObject {
 public:
  QkSelectionGroup() : m_value(0) {}
  // A fresh kernel object (the context of its own allocation, else the source's) with the
  // source's tag pointers and word.
  QK_SELECTION_INLINE QkSelectionGroup(const QkSelectionGroup& other) : QkObject(), m_value(other.m_value) {
    if (!m_context) m_context = other.m_context;
    other.GetSelectionTags(m_tags);
  }
  // Takes the source's context, tag pointers and word. A group assigned to itself stays as it
  // is (emptying the tags first would lose them).
  QK_SELECTION_INLINE QkSelectionGroup& operator=(const QkSelectionGroup& other) {
    if (&other == this) return *this;
    m_context = other.m_context;
    other.GetSelectionTags(m_tags);
    m_value = other.m_value;
    return *this;
  }
  ~QkSelectionGroup() override;

  // Appends the pointer; the array grows when it is full.
  QK_SELECTION_INLINE void AddSelectionTag(QkSelectionTag* tag) { m_tags.Add(tag); }
  // `tags` emptied (size 0, storage kept) and then given the group's tags in order.
  QK_SELECTION_INLINE void GetSelectionTags(QkTA<QkSelectionTag*>& tags) const {
    tags.ReSet();
    tags.Append(m_tags);
  }
  uint32_t GetNumSelectionTags() const { return m_tags.GetSize(); }
  uint64_t GetValue() const { return m_value; }
  void SetValue(uint64_t value) { m_value = value; }

 private:
  QkTA<QkSelectionTag*> m_tags;
  uint64_t m_value;
};
