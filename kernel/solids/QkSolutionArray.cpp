// Stand-in for the kernel's members of the solution array: growth, validity and dump.
#include "qk/QkSolutionArray.h"

#include <cstdio>
#include <new>

#include "qk/QkArrayStorage.h"

// A given buffer is adopted with capacity allocSize, every slot reset, and is never freed by this
// array. Otherwise storage is grown to allocSize and the size set back to 0, so the capacity is
// kept.
QkSolutionArray::QkSolutionArray(uint32_t allocSize, QkSolution* data)
    : m_external(0), m_data(nullptr), m_size(0), m_capacity(0) {
  m_context = nullptr;
  if (data) {
    m_external = 1;
    m_data = data;
    m_capacity = allocSize;
    for (uint32_t i = 0; i < allocSize; ++i) data[i] = QkSolution();
  } else {
    SetSize(allocSize);
    m_size = 0;
  }
}

QkSolutionArray::QkSolutionArray(const QkSolutionArray& other)
    : QkObject(other), m_external(0), m_data(nullptr), m_size(0), m_capacity(0) {
  m_context = nullptr;
  // If growth fails, the size stays short of other's and no elements are copied.
  SetSize(other.m_size);
  if (m_size != other.m_size) return;
  for (uint32_t i = 0; i < m_size; ++i) m_data[i] = other.m_data[i];
}

QkSolutionArray& QkSolutionArray::operator=(const QkSolutionArray& other) {
  if (&other == this) return *this;
  // The copy is built first, so on failure this array is left as it was and 1002 is reported.
  QkSolutionArray copy(other);
  if (copy.m_size != other.m_size) {
    QK_REPORT(1002, __LINE__);
    return *this;
  }
  FreeOwn();
  QkObject::operator=(other);
  // Storage taken from `copy` (default memory) is freed by the header of its block, so it may
  // stay with an array of another context.
  m_external = 0;
  m_data = copy.m_data;
  m_size = copy.m_size;
  m_capacity = copy.m_capacity;
  copy.m_data = nullptr;
  copy.m_size = copy.m_capacity = 0;
  return *this;
}

void QkSolutionArray::FreeOwn() {
  // Only owned storage is freed; the fields are reset by the callers.
  if (m_data && !m_external) qkos_Free(m_data, GetMemPool());
}

void QkSolutionArray::SetSize(uint32_t n) {
  if (n == 0) {
    FreeOwn();
    m_external = 0;
    m_data = nullptr;
    m_size = m_capacity = 0;
    return;
  }
  // Within capacity, new slots are reset to defaults; shrinking just lowers the size.
  if (n <= m_capacity) {
    for (uint32_t i = m_size; i < n; ++i) m_data[i] = QkSolution();
    m_size = n;
    return;
  }
  uint32_t capacity = qk_detail::GrownCapacity(n);
  QkSolution* block = capacity ? static_cast<QkSolution*>(qk_detail::TakeBlock(
                                     capacity, sizeof(QkSolution), GetMemPool()))
                               : nullptr;
  // On allocation failure the array is left unchanged after 1002 is reported.
  if (!block) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return;
  }
  for (uint32_t i = 0; i < capacity; ++i) new (&block[i]) QkSolution();
  for (uint32_t i = 0; i < m_size; ++i) block[i] = m_data[i];
  FreeOwn();
  m_external = 0;
  m_data = block;
  m_capacity = capacity;
  m_size = n;
}

void QkSolutionArray::SetAtGrow(uint32_t i, const QkSolution& solution) {
  if (i >= m_size) {
    // i + 1 would wrap to 0 here.
    if (i == 0xFFFFFFFFu) {
      qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
      return;
    }
    QkSolution copy = solution;  // the solution may lie in the storage being replaced
    SetSize(i + 1);
    // If growth failed, the size is still at most i and nothing is written.
    if (i >= m_size) return;
    m_data[i] = copy;
    return;
  }
  m_data[i] = solution;
}

void QkSolutionArray::AssertValid() const {
  // Size never exceeds capacity, and a nonzero capacity has storage.
  QK_ASSERT(m_size <= m_capacity, __LINE__);
  QK_ASSERT(m_capacity == 0 || m_data != nullptr, __LINE__);
}

void QkSolutionArray::Dump() const {
  char text[96];
  std::snprintf(text, sizeof text, "QkSolutionArray size=%u, alloc size=%u  ", m_size,
                m_capacity);
  qkos_WriteBuffer(text);
  QkObject::Dump();
}
