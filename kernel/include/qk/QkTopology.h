// Base of the kernel's topology objects: the owner and the sibling links of the owner's
// circular child list, two marks, a flag set and two user indexes.
//
// Who uses what: the flag bits are the kernel's cache bits; the first mark is the kernel's
// (its queries may move it); the second mark and both user indexes are the caller's.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkContext.h"
#include "qk/QkDefs.h"

class QkOwningTopology;
class QkShell;
class QkBrep;

class QkTopology : public QkAObject {
 public:
  QkTopology()
      : m_owner(nullptr), m_next(nullptr), m_last(nullptr), m_mark(0), m_mark2(0), m_flags(0),
        m_userIndex1(0), m_userIndex2(0) {}
  // Carries the source's link values, but is in no list: only the source is.
  QkTopology(const QkTopology&) = default;
  QkTopology& operator=(const QkTopology&) = default;
  // Takes the object out of its owner's list when it is linked there (a copy that only
  // carries link values is not), so that deleting a child leaves its owner's list whole.
  ~QkTopology() override;

  int32_t GetType() const override { return 16001; }
  int IsKindOf(int32_t id) const override { return id == 16001 || id == 12060 || id == 11001; }
  virtual QkShell* GetShell() const {
    QK_REPORT(1001, 277);
    return nullptr;
  }
  virtual QkBrep* GetBrep() const {
    QK_REPORT(1001, 284);
    return nullptr;
  }

  uint32_t GetUserIndex1() const { return m_userIndex1; }
  uint32_t GetUserIndex2() const { return m_userIndex2; }
  void SetUserIndex1(uint32_t value) { m_userIndex1 = value; }
  void SetUserIndex2(uint32_t value) { m_userIndex2 = value; }

  uint32_t GetAllFlags() const { return m_flags; }
  void SetAllFlags(uint32_t flags) { m_flags = flags; }
  void ClearAllFlags() { m_flags = 0; }
  void SetFlag(uint32_t mask) { m_flags |= mask; }
  // Sets the mask's bits when on is not 0, clears them when it is.
  void SetFlag(uint32_t mask, int on) {
    if (on)
      m_flags |= mask;
    else
      m_flags &= ~mask;
  }
  void ClearFlag(uint32_t mask) { m_flags &= ~mask; }
  int TestFlag(uint32_t mask) const { return (m_flags & mask) != 0 ? 1 : 0; }

  QkTopology* GetNext() const { return m_next; }
  QkTopology* GetLast() const { return m_last; }
  QkOwningTopology* GetOwner() const { return m_owner; }

  // Marked: the mark equals the context's current mark (an object without a context compares
  // with 0).
  int IsMarked() const { return m_mark == CurrentMark() ? 1 : 0; }
  void Mark() { m_mark = CurrentMark(); }
  void UnMark() {
    if (m_mark == CurrentMark() && m_mark != 0) m_mark = m_mark - 1;
  }
  int IsMarked2() const { return m_mark2 == CurrentMark2() ? 1 : 0; }
  void Mark2() { m_mark2 = CurrentMark2(); }
  void UnMark2() {
    if (m_mark2 == CurrentMark2() && m_mark2 != 0) m_mark2 = m_mark2 - 1;
  }

  // The storage goes back to the pool of the object's own context.
  static void operator delete(void* block) noexcept {
    qkos_Free(block, nullptr);  // the block's header names its pool
  }
  static void operator delete(void* block, QkObject*) noexcept {
    qkos_Free(block, nullptr);  // the block's header names its pool
  }
  using QkObject::operator delete;

 protected:
  friend class QkOwningTopology;
  uint32_t CurrentMark() const { return m_context ? m_context->GetCurrentMark() : 0; }
  uint32_t CurrentMark2() const { return m_context ? m_context->GetCurrentMark2() : 0; }

  QkOwningTopology* m_owner;
  QkTopology* m_next;
  QkTopology* m_last;
  uint32_t m_mark;
  uint32_t m_mark2;
  uint32_t m_flags;
  uint32_t m_userIndex1;
  uint32_t m_userIndex2;
};

// The class allocation in a context of the scene-graph classes, with the release that matches
// it (used when the constructor run on the storage fails).
#define QK_CONTEXT_ALLOCATION                                                          \
  static void* operator new(size_t size, const QkContext& context) noexcept {         \
    return QkObject::operator new(size, context);                                     \
  }                                                                                   \
  static void operator delete(void* block, const QkContext&) noexcept {               \
    qkos_Free(block, nullptr); /* the block's header names its pool */                \
  }                                                                                   \
  using QkObject::operator new;                                                       \
  using QkTopology::operator delete;
