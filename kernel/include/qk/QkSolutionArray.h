// The results of the kernel's solvers: QkSolution records (two ends of ten values each) in a
// growable array. Storage comes from the pool of the array's context; a caller's buffer is
// used until the array must grow and is never freed.
#pragma once
#include <cstdint>
#include <cstring>

#include "qk/QkDefs.h"
#include "qk/QkObject.h"

class QkSolutionEnd {
 public:
  QkSolutionEnd() : m_word(0), m_values{} {}
  QkSolutionEnd(const QkSolutionEnd&) = default;
  QkSolutionEnd& operator=(const QkSolutionEnd&) = default;

  // Value i (0 to 9); a larger index is reported and reads 0 or writes a scratch value.
  double operator[](uint32_t i) const {
    QK_ASSERT(i <= 9, 96);
    return i <= 9 ? m_values[i] : 0.0;
  }
  double& operator[](uint32_t i) {
    QK_ASSERT(i <= 9, 101);
    if (i <= 9) return m_values[i];
    static thread_local double scratch;
    scratch = 0.0;
    return scratch;
  }

  uint64_t m_word;
  double m_values[10];
};

class QkSolution {
 public:
  QkSolution() : m_kind(0), m_flag(0), m_status(0), m_more{} {}
  QkSolution(const QkSolution&) = default;
  QkSolution& operator=(const QkSolution&) = default;
  ~QkSolution() {}

  int32_t m_kind;
  int32_t m_flag;
  QkSolutionEnd m_ends[2];
  int32_t m_status;
  double m_more[4];
};

class QkSolutionArray : public QkObject {
 public:
  QkSolutionArray() : m_external(0), m_data(nullptr), m_size(0), m_capacity(0) {
    m_context = nullptr;
  }
  // With `data`: the caller's buffer of `allocSize` solutions (each set as a new QkSolution),
  // used until the array must grow. Without: own storage for `allocSize` solutions. Size 0.
  QkSolutionArray(uint32_t allocSize, QkSolution* data);
  // A copy owns a copy of the source's solutions (without context); when no storage can be
  // had, 1002 is reported and the copy is empty.
  QkSolutionArray(const QkSolutionArray& other);
  // Takes the source's context and a copy of its solutions.
  QkSolutionArray& operator=(const QkSolutionArray& other);
  ~QkSolutionArray() override {
    AssertValid();
    FreeOwn();
  }

  int32_t GetType() const override { return 12020; }
  int IsKindOf(int32_t id) const override { return id == 12020 || id == 11001; }
  void Dump() const override;
  void AssertValid() const override;

  void RemoveAll() { SetSize(0); }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetDataSize() const { return m_capacity; }
  QkSolution* GetDataArray() const { return m_data; }

  // An index at or past the size is reported; the access then reads a zero solution or writes
  // a scratch one.
  QkSolution GetAt(uint32_t i) const {
    QK_ASSERT(i < m_size, 286);
    return i < m_size ? m_data[i] : QkSolution();
  }
  void SetAt(uint32_t i, const QkSolution& solution) {
    QK_ASSERT(i < m_size, 296);
    if (i < m_size) m_data[i] = solution;
  }
  QkSolution& operator[](uint32_t i) {
    QK_ASSERT(i < m_size, 323);
    if (i < m_size) return m_data[i];
    static thread_local QkSolution scratch;
    scratch = QkSolution();
    return scratch;
  }
  // The index of the added solution (the old size).
  uint32_t Add(const QkSolution& solution) {
    uint32_t index = m_size;
    if (m_size < m_capacity) {
      m_data[m_size] = solution;
      m_size += 1;
    } else {
      SetAtGrow(m_size, solution);
    }
    return index;
  }
  void ReSet() { m_size = 0; }

  // Size n; new solutions are zero. Growth takes the capacity 16 doubled until it holds n and
  // copies the solutions out of a caller's buffer. 1002 reported (nothing changed) without
  // memory.
  void SetSize(uint32_t n);
  // Stores the solution at i, growing the size to i + 1 when needed.
  void SetAtGrow(uint32_t i, const QkSolution& solution);

 private:
  void FreeOwn();

  int m_external;
  QkSolution* m_data;
  uint32_t m_size;
  uint32_t m_capacity;
};
