// QkExtentNd: an n-dimensional box, one interval per dimension. The first ten intervals are
// held in the record; further ones in a block the record owns (no pool).
//
// Decisions of the kernel interface layer:
// - Copies and assignments duplicate the extra block (an assignment gives back the old one).
//   When a block cannot be had, 1002 is reported and the record keeps only its ten held
//   intervals (its dimension at most 10).
// - An index at or beyond the dimension is reported; the constant form then answers the empty
//   interval, the other a scratch interval outside the record.
#pragma once
#include <cstdint>
#include <cstring>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"

class QkExtentNd {
 public:
  static constexpr uint32_t kHeld = 10;

  // n intervals: the ten held ones empty, the extra ones [0, 0].
  explicit QkExtentNd(uint32_t n) : m_dimension(n), m_extra(nullptr) { MakeExtra(nullptr); }
  QkExtentNd(const QkExtentNd& other) : m_dimension(other.m_dimension), m_extra(nullptr) {
    for (uint32_t i = 0; i < kHeld; ++i) m_held[i] = other.m_held[i];
    MakeExtra(other.m_extra);
  }
  QkExtentNd& operator=(const QkExtentNd& other) {
    if (&other == this) return *this;
    qkos_Free(m_extra, nullptr);
    m_extra = nullptr;
    m_dimension = other.m_dimension;
    for (uint32_t i = 0; i < kHeld; ++i) m_held[i] = other.m_held[i];
    MakeExtra(other.m_extra);
    return *this;
  }
  ~QkExtentNd() { qkos_Free(m_extra, nullptr); }

  uint32_t GetDimension() const { return m_dimension; }
  QkExtent1d operator[](uint32_t i) const {
    QK_ASSERT(i < m_dimension, 107);
    if (i >= m_dimension) return QkExtent1d();
    return i < kHeld ? m_held[i] : m_extra[i - kHeld];
  }
  QkExtent1d& operator[](uint32_t i) {
    QK_ASSERT(i < m_dimension, 119);
    if (i >= m_dimension) {
      static thread_local QkExtent1d scratch;
      scratch = QkExtent1d();
      return scratch;
    }
    return i < kHeld ? m_held[i] : m_extra[i - kHeld];
  }

 private:
  // The extra block for a dimension above 10, copied from `source` (zero without one).
  void MakeExtra(const QkExtent1d* source) {
    if (m_dimension <= kHeld) return;
    uint32_t n = m_dimension - kHeld;
    m_extra = static_cast<QkExtent1d*>(qkos_Calloc(n, sizeof(QkExtent1d), nullptr));
    if (!m_extra) {
      QK_REPORT(1002, __LINE__);
      m_dimension = kHeld;
      return;
    }
    if (source) std::memcpy(static_cast<void*>(m_extra), source, sizeof(QkExtent1d) * n);
  }

  uint32_t m_dimension;
  QkExtent1d m_held[kHeld];
  QkExtent1d* m_extra;  // owned; null for a dimension of at most 10
};
