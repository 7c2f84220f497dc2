// QkTA<T>: the kernel's growable array of plain values. Storage comes from the pool of the
// array's context; elements are moved as bytes and new slots are zero.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "qk/QkArrayStorage.h"
#include "qk/QkDefs.h"
#include "qk/QkObject.h"
#include "qk/QkVector3d.h"

// Equality used by the searches of QkTA<T>: equal values (floating-point equality for double,
// so a NaN matches nothing and 0.0 matches -0.0; equal addresses for pointers).
template <class T>
inline int QkTAElementsEqual(const T& stored, const T& sought) {
  return stored == sought;
}
// Points match within the tolerance of QkVector3d::NearlyEquals, taken from the stored one.
inline int QkTAElementsEqual(const QkVector3d& stored, const QkVector3d& sought) {
  return stored.NearlyEquals(sought);
}

template <class T>
class QkTA : public QkObject, private qk_detail::QkArrayStore<T> {
  using Store = qk_detail::QkArrayStore<T>;
  using Store::m_capacity;
  using Store::m_data;
  using Store::m_external;
  using Store::m_size;
  using Store::Slot;

 public:
  // Largest size that SetSize accepts.
  static constexpr uint32_t kMaxSize = 99999999;

  QkTA() { m_context = nullptr; }
  explicit QkTA(const QkContext& context) { m_context = &context; }
  // A copy without context holding the source's elements.
  QkTA(const QkTA& src) : QkObject(), Store() {
    m_context = nullptr;
    Append(src);
  }
  // With `data`: works in the caller's buffer of `allocSize` slots (never freed by the array)
  // until it has to grow. Without: own storage for `allocSize` elements. The size is then set
  // to `size`, which must not exceed the slots available.
  QkTA(uint32_t allocSize, T* data, uint32_t size) {
    m_context = nullptr;
    QK_ASSERT(size <= allocSize, 581);
    if (data) {
      this->Borrow(data, allocSize);
    } else if (allocSize > 0) {
      SetSize(allocSize);
    }
    m_size = size <= m_capacity ? size : m_capacity;
  }
  ~QkTA() override { this->FreeOwn(*this); }

  // ---- size and storage ----
  uint32_t GetSize() const { return m_size; }
  uint32_t GetDataSize() const { return m_capacity; }
  T* GetDataArray() const { return m_data; }

  // Sets the size; new elements are zero. Capacity grows to 16 doubled; storage is not shrunk
  // (n = 0 releases it). Refused beyond kMaxSize (assertion) and, when the pool cannot supply
  // the block, reported as 1002; the array is then unchanged.
  void SetSize(uint32_t n);
  // Sets the capacity to exactly n (the size shrinks with it). When the pool cannot supply
  // the block, reports 1002 and leaves the array unchanged.
  void SetDataSize(uint32_t n);
  // Size 0, storage kept.
  void ReSet() { this->Clear(); }
  // Size 0, storage released.
  void RemoveAll() { this->Release(*this); }

  // ---- element access ----
  T GetAt(uint32_t i) const {
    QK_ASSERT(i < m_size, 499);
    return Slot(i);
  }
  void SetAt(uint32_t i, T value) {
    QK_ASSERT(i < m_size, 511);
    Slot(i) = value;
  }
  T operator[](uint32_t i) const {
    QK_ASSERT(i < m_size, 305);
    return Slot(i);
  }
  T& operator[](uint32_t i) {
    QK_ASSERT(i < m_size, 294);
    return Slot(i);
  }
  T& GetLast() const {
    QK_ASSERT(m_size > 0, 523);
    return Slot(m_size > 0 ? m_size - 1 : 0);
  }

  // ---- adding and removing ----
  // Index of the new element (the old size). When the array cannot grow, nothing is stored.
  uint32_t Add(T value) {
    uint32_t index = m_size;
    if (m_size < m_capacity) {
      m_data[m_size++] = value;
      return index;
    }
    if (m_size >= kMaxSize) {
      SetSize(kMaxSize + 1);  // reported as refused
      return index;
    }
    SetSize(m_size + 1);
    if (m_size == index + 1) m_data[index] = value;
    return index;
  }
  uint32_t Push(T value) { return Add(value); }
  // 1 when added, 0 when an equal element exists already.
  int AddUnique(T value) {
    uint32_t index;
    if (FindElement(value, index)) return 0;
    Add(value);
    return 1;
  }
  // 1 and the last element (removed), or 0 on an empty array (out untouched).
  int Pop(T& out) {
    if (m_size == 0) return 0;
    out = m_data[m_size - 1];
    RemoveLast();
    return 1;
  }
  void RemoveLast() {
    QK_ASSERT(m_size > 0, 623);
    if (m_size > 0) m_size -= 1;
  }
  // Removes `count` elements from `index`. Past the end it is reported, nothing moves and the
  // size drops by `count` (to 0 at most).
  void RemoveAt(uint32_t index, uint32_t count = 1);
  // `count` copies of value at `index` (growing the array when index is beyond the end).
  void InsertAt(uint32_t index, T value, uint32_t count = 1);
  // The elements of `src` at `index`, in order.
  void InsertAt(uint32_t index, QkTA* src);
  // Appends the elements of `src`; returns the old size.
  uint32_t Append(const QkTA& src);
  void Copy(const QkTA& src);
  // Elements start .. start + count - 1 of src become this array.
  void Copy(const QkTA& src, uint32_t start, uint32_t count);
  QkTA& operator=(const QkTA& src) {
    if (&src == this) return *this;
    ReSet();
    Append(src);
    return *this;
  }

  // ---- searching and rearranging ----
  int FindElement(T value, uint32_t& index) const {
    for (uint32_t i = 0; i < m_size; ++i) {
      if (QkTAElementsEqual(m_data[i], value)) {
        index = i;
        return 1;
      }
    }
    return 0;
  }
  // `common` receives, in order, every element of `other` that this array contains.
  void FindCommonElements(const QkTA& other, QkTA& common) const;
  // Reverses elements start .. end - 1.
  void ReverseArray(uint32_t start, uint32_t end) {
    QK_ASSERT(start < m_size, 439);
    QK_ASSERT(end <= m_size, 440);
    this->Reverse(start, end <= m_size ? end : m_size);
  }
  // Element n becomes the first: new[i] = old[(i + n) mod size].
  void RotateArray(uint32_t n) {
    if (n == 0) return;
    QK_ASSERT(n < m_size, 460);
    if (m_size == 0) return;
    n %= m_size;
    if (n == 0) return;
    this->Reverse(0, m_size);
    this->Reverse(0, m_size - n);
    this->Reverse(m_size - n, m_size);
  }
  // The array read as rows x columns in row order becomes columns x rows.
  void Transpose(uint32_t columns);

  // ---- diagnostics ----
  int32_t GetType() const override { return 12040; }
  int IsKindOf(int32_t id) const override { return id == 12040 || id == 11001; }
  void Dump() const override {
    char buffer[2000];
    std::snprintf(buffer, sizeof buffer, "QkTArray size=%ld, alloc size=%ld  ",
                  static_cast<long>(m_size), static_cast<long>(m_capacity));
    qkos_WriteBuffer(buffer);
    QkObject::Dump();
    for (uint32_t i = 0; i < m_size; ++i) {
      qk_detail::FormatElement(buffer, sizeof buffer, i, m_data[i]);
      qkos_WriteBuffer(buffer);
    }
  }

 protected:
  void SetAtGrow(uint32_t i, T value) {
    if (i >= m_size) {
      if (i >= kMaxSize) {
        SetSize(kMaxSize + 1);  // reported as refused
        return;
      }
      SetSize(i + 1);
      if (i >= m_size) return;
    }
    m_data[i] = value;
  }

};

template <class T>
void QkTA<T>::SetSize(uint32_t n) {
  if (n > kMaxSize) {
    QK_ASSERT(n <= kMaxSize, 348);
    return;
  }
  if (n == 0) {
    RemoveAll();
    return;
  }
  if (!this->Resize(n, *this)) QK_REPORT(1002, __LINE__);
}

template <class T>
void QkTA<T>::SetDataSize(uint32_t n) {
  if (n == m_capacity) return;
  if (!this->Reserve(n, *this)) QK_REPORT(1002, __LINE__);
}

template <class T>
void QkTA<T>::RemoveAt(uint32_t index, uint32_t count) {
  uint64_t end = static_cast<uint64_t>(index) + count;
  QK_ASSERT(end <= m_size, 772);
  this->CloseGap(index, end);
  m_size = count > m_size ? 0 : m_size - count;
}

template <class T>
void QkTA<T>::InsertAt(uint32_t index, T value, uint32_t count) {
  uint32_t old = m_size;
  if (index < old) {
    uint64_t grown = static_cast<uint64_t>(old) + count;
    if (grown > kMaxSize) {
      SetSize(kMaxSize + 1);  // reported as refused
      return;
    }
    SetSize(static_cast<uint32_t>(grown));
    if (m_size != grown) return;
    this->OpenGap(index, count, old);
  } else {
    uint64_t grown = static_cast<uint64_t>(index) + count;
    if (grown > kMaxSize) {
      SetSize(kMaxSize + 1);  // reported as refused
      return;
    }
    SetSize(static_cast<uint32_t>(grown));
  }
  QK_ASSERT(static_cast<uint64_t>(index) + count <= m_size, 757);
  if (static_cast<uint64_t>(index) + count > m_size) return;
  for (uint32_t i = 0; i < count; ++i) m_data[index + i] = value;
}

template <class T>
void QkTA<T>::InsertAt(uint32_t index, QkTA* src) {
  QK_ASSERT(src != nullptr, 799);
  if (!src || src->m_size == 0) return;
  if (src == this) {
    // Inserting the array into itself: insert a copy taken first.
    QkTA copy;
    copy.Append(*this);
    if (copy.m_size != m_size) return;
    InsertAt(index, &copy);
    return;
  }
  uint32_t n = src->m_size;
  uint64_t expected = index < m_size ? static_cast<uint64_t>(m_size) + n
                                     : static_cast<uint64_t>(index) + n;
  InsertAt(index, src->m_data[0], n);
  if (m_size != expected) return;  // growth refused: reported, array unchanged
  for (uint32_t i = 0; i < n; ++i) SetAt(index + i, src->GetAt(i));
}

template <class T>
uint32_t QkTA<T>::Append(const QkTA& src) {
  uint32_t old = m_size;
  QK_ASSERT(&src != this, 673);
  if (&src == this || src.m_size == 0) return old;
  uint64_t grown = static_cast<uint64_t>(old) + src.m_size;
  if (grown > kMaxSize) {
    SetSize(kMaxSize + 1);  // reported as refused
    return old;
  }
  SetSize(static_cast<uint32_t>(grown));
  if (m_size != grown) return old;
  this->Put(old, src.m_data, src.m_size);
  return old;
}

template <class T>
void QkTA<T>::Copy(const QkTA& src) {
  QK_ASSERT(&src != this, 692);
  if (&src == this) return;
  if (src.m_size == 0) {
    SetSize(0);
    return;
  }
  SetSize(src.m_size);
  if (m_size != src.m_size) return;
  this->Put(0, src.m_data, m_size);
}

template <class T>
void QkTA<T>::Copy(const QkTA& src, uint32_t start, uint32_t count) {
  QK_ASSERT(&src != this, 712);
  if (&src == this || src.m_size == 0 || count == 0) return;
  QK_ASSERT(start < src.m_size, 717);
  QK_ASSERT(static_cast<uint64_t>(start) + count <= src.m_size, 718);
  if (start >= src.m_size) return;
  if (count > src.m_size - start) count = src.m_size - start;
  SetSize(count);
  if (m_size != count) return;
  this->Put(0, src.m_data + start, count);
}

template <class T>
void QkTA<T>::FindCommonElements(const QkTA& other, QkTA& common) const {
  if (&common == this || &common == &other) {
    // The result would overwrite an input: gather it apart first.
    QkTA gathered;
    FindCommonElements(other, gathered);
    common.ReSet();
    common.Append(gathered);
    return;
  }
  common.ReSet();
  for (uint32_t i = 0; i < other.m_size; ++i) {
    uint32_t index;
    if (FindElement(other.m_data[i], index)) {
      uint32_t before = common.m_size;
      common.Add(other.m_data[i]);
      if (common.m_size == before) return;  // cannot grow: reported by SetSize
    }
  }
}

template <class T>
void QkTA<T>::Transpose(uint32_t columns) {
  if (columns == 0) {
    QK_ASSERT(columns != 0, 860);
    return;
  }
  QK_ASSERT(m_size % columns == 0, 860);
  uint32_t rows = m_size / columns;
  if (rows == 0) return;
  QkTA copy;
  copy.Append(*this);
  if (copy.m_size != m_size) return;  // no memory: reported, array unchanged
  for (uint32_t c = 0; c < columns; ++c)
    for (uint32_t r = 0; r < rows; ++r) m_data[c * rows + r] = copy.m_data[r * columns + c];
}
