// QkSArray<T>: the kernel's second growable array of plain records. Storage rules are those
// of QkTA<T> (16 doubled, zero-filled, from the context's pool, caller buffers never freed),
// without a size limit; most changes check the array's invariants first.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "qk/QkArrayStorage.h"
#include "qk/QkDefs.h"
#include "qk/QkObject.h"

template <class T>
class QkSArray : public QkObject, private qk_detail::QkArrayStore<T> {
  using Store = qk_detail::QkArrayStore<T>;
  using Store::Held;
  using Store::m_capacity;
  using Store::m_data;
  using Store::m_size;
  using Store::Slot;

 public:
  QkSArray() { m_context = nullptr; }
  explicit QkSArray(const QkContext& context) { m_context = &context; }
  // A copy without context that owns a copy of the source's storage (same size, capacity and
  // elements). When no storage can be had, 1002 is reported and the copy is empty.
  QkSArray(const QkSArray& src) : QkObject(), Store() {
    m_context = nullptr;
    if (!this->CloneFrom(src, *this)) QK_REPORT(1002, __LINE__);
  }
  // With `data`: works in the caller's buffer of `allocSize` slots (never freed by the array)
  // until it has to grow. Without: own storage for `allocSize` elements. The size is then set
  // to `size`; a size beyond the slots is reported, and no element access reaches past them.
  QkSArray(uint32_t allocSize, T* data, uint32_t size) {
    m_context = nullptr;
    QK_ASSERT(size <= allocSize, 379);
    if (data) {
      this->Borrow(data, allocSize);
    } else if (allocSize > 0) {
      SetSize(allocSize);
    }
    m_size = size;
  }
  // Takes the source's context and a copy of its storage. When no storage can be had, 1002
  // is reported and this array is left as it was.
  QkSArray& operator=(const QkSArray& src) {
    if (&src == this) return *this;
    const QkContext* former = m_context;
    m_context = src.m_context;
    if (!this->CloneFrom(src, *this)) {
      m_context = former;
      QK_REPORT(1002, __LINE__);
    }
    return *this;
  }
  ~QkSArray() override {
    AssertValid();
    this->FreeOwn(*this);
  }

  // ---- size and storage ----
  uint32_t GetSize() const { return m_size; }
  uint32_t GetDataSize() const { return m_capacity; }
  T* GetDataArray() const { return m_data; }

  // Sets the size; new elements are zero. Capacity grows to 16 doubled; storage is not shrunk
  // (n = 0 releases it). When the pool cannot supply the block (or the capacity would not fit
  // in 32 bits), 1002 is reported and the array is unchanged.
  void SetSize(uint32_t n);
  // Sets the capacity to exactly n (the size shrinks with it); 1002 and no change when the
  // pool cannot supply the block.
  void SetDataSize(uint32_t n);
  void ReSet() { this->Clear(); }
  void RemoveAll() {
    AssertValid();
    this->Release(*this);
  }

  // ---- element access ----
  T GetAt(uint32_t i) const {
    QK_ASSERT(i < m_size, 293);
    return Slot(i);
  }
  void SetAt(uint32_t i, const T& value) {
    QK_ASSERT(i < m_size, 305);
    Slot(i) = value;
  }
  T operator[](uint32_t i) const {
    QK_ASSERT(i < m_size, 134);
    return Slot(i);
  }
  T& operator[](uint32_t i) {
    QK_ASSERT(i < m_size, 123);
    return Slot(i);
  }
  T GetLast() const {
    QK_ASSERT(m_size > 0, 315);
    return Slot(m_size > 0 ? m_size - 1 : 0);
  }

  // ---- adding and removing ----
  // Index of the new element (the old size). When the array cannot grow, nothing is stored.
  uint32_t Add(const T& value) {
    uint32_t index = m_size;
    if (m_size < m_capacity) {
      m_data[m_size++] = value;
      return index;
    }
    AssertValid();
    Repair();
    index = m_size;
    if (m_size == 0xFFFFFFFFu) {
      QK_REPORT(1002, __LINE__);
      return index;
    }
    T copy = value;  // value may lie in the storage that SetSize replaces
    SetSize(m_size + 1);
    if (m_size == index + 1) m_data[index] = copy;
    return index;
  }
  // Appends the elements of `src`; returns the size after appending.
  uint32_t Append(const QkSArray& src);
  void Copy(const QkSArray& src);
  // `count` copies of value at `index` (growing the array when index is beyond the end).
  void InsertAt(uint32_t index, const T& value, uint32_t count = 1);
  // The elements of `src` at `index`, in order.
  void InsertAt(uint32_t index, QkSArray* src);
  // Removes `count` elements from `index`; a run past the end is reported (1001) and the
  // array left unchanged.
  void RemoveAt(uint32_t index, uint32_t count = 1);
  void RemoveLast() {
    QK_ASSERT(m_size > 0, 422);
    if (m_size > 0) m_size -= 1;
  }
  // Reverses elements start .. end - 1.
  void ReverseArray(uint32_t start, uint32_t end) {
    QK_ASSERT(start < m_size, 222);
    QK_ASSERT(end <= m_size, 223);
    uint32_t held = Held();
    this->Reverse(start, end <= held ? end : held);
  }

  // ---- diagnostics ----
  int32_t GetType() const override { return 12040; }
  int IsKindOf(int32_t id) const override { return id == 12040 || id == 11001; }
  void AssertValid() const override {
    if (!m_data) {
      QK_ASSERT(m_size == 0, 104);
      QK_ASSERT(m_capacity == 0, 105);
    } else {
      QK_ASSERT(m_size <= m_capacity, 109);
    }
  }
  void Dump() const override {
    char buffer[2000];
    std::snprintf(buffer, sizeof buffer, "QkSArray size=%ld, alloc size=%ld  ",
                  static_cast<long>(m_size), static_cast<long>(m_capacity));
    qkos_WriteBuffer(buffer);
    QkObject::Dump();
  }

 protected:
  void SetAtGrow(uint32_t i, const T& value) {
    AssertValid();
    Repair();
    if (i >= m_size) {
      if (i == 0xFFFFFFFFu) {
        QK_REPORT(1002, __LINE__);
        return;
      }
      T copy = value;
      SetSize(i + 1);
      if (i >= m_size) return;
      m_data[i] = copy;
      return;
    }
    m_data[i] = value;
  }

 private:
  // After a reported broken invariant: keep only the elements that lie in the storage.
  void Repair() { m_size = Held(); }
};

template <class T>
void QkSArray<T>::SetSize(uint32_t n) {
  AssertValid();
  Repair();
  if (n == 0) {
    this->Release(*this);
    return;
  }
  if (!this->Resize(n, *this)) QK_REPORT(1002, __LINE__);
}

template <class T>
void QkSArray<T>::SetDataSize(uint32_t n) {
  if (n == m_capacity && (m_data || n == 0)) return;
  if (!this->Reserve(n, *this)) QK_REPORT(1002, __LINE__);
}

template <class T>
uint32_t QkSArray<T>::Append(const QkSArray& src) {
  AssertValid();
  Repair();
  QK_ASSERT(&src != this, 490);
  if (&src == this) return m_size;
  uint32_t n = src.Held();
  if (n == 0) return m_size;
  uint32_t old = m_size;
  uint64_t grown = static_cast<uint64_t>(old) + n;
  if (grown > 0xFFFFFFFFull) {
    QK_REPORT(1002, __LINE__);
    return m_size;
  }
  SetSize(static_cast<uint32_t>(grown));
  if (m_size != grown) return m_size;
  this->Put(old, src.m_data, n);
  return m_size;
}

template <class T>
void QkSArray<T>::Copy(const QkSArray& src) {
  AssertValid();
  Repair();
  QK_ASSERT(&src != this, 510);
  if (&src == this) return;
  uint32_t n = src.Held();
  SetSize(n);
  if (m_size != n || n == 0) return;
  this->Put(0, src.m_data, n);
}

template <class T>
void QkSArray<T>::InsertAt(uint32_t index, const T& value, uint32_t count) {
  AssertValid();
  Repair();
  T copy = value;  // value may lie in the storage that SetSize replaces
  uint32_t old = m_size;
  uint64_t grown = index < old ? static_cast<uint64_t>(old) + count
                               : static_cast<uint64_t>(index) + count;
  if (grown > 0xFFFFFFFFull) {
    QK_REPORT(1002, __LINE__);
    return;
  }
  SetSize(static_cast<uint32_t>(grown));
  if (m_size != grown) return;
  if (index < old) this->OpenGap(index, count, old);
  QK_ASSERT(static_cast<uint64_t>(index) + count <= m_size, 554);
  for (uint32_t i = 0; i < count; ++i) m_data[index + i] = copy;
}

template <class T>
void QkSArray<T>::InsertAt(uint32_t index, QkSArray* src) {
  AssertValid();
  QK_ASSERT(src != nullptr, 595);
  if (!src) return;
  src->AssertValid();
  uint32_t n = src->Held();
  if (n == 0) return;
  if (src == this) {
    // Inserting the array into itself: insert a copy taken first.
    QkSArray copy(*this);
    if (copy.m_size != n) return;  // no memory: reported
    InsertAt(index, &copy);
    return;
  }
  Repair();
  uint64_t expected = index < m_size ? static_cast<uint64_t>(m_size) + n
                                     : static_cast<uint64_t>(index) + n;
  InsertAt(index, src->m_data[0], n);
  if (m_size != expected) return;  // growth refused: reported, array unchanged
  for (uint32_t i = 0; i < n; ++i) SetAt(index + i, src->GetAt(i));
}

template <class T>
void QkSArray<T>::RemoveAt(uint32_t index, uint32_t count) {
  AssertValid();
  Repair();
  uint64_t end = static_cast<uint64_t>(index) + count;
  if (end > m_size) {
    QK_REPORT(1001, 571);
    return;
  }
  this->CloseGap(index, end);
  m_size -= count;
}
