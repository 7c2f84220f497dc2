// Offsets of multi-index arrays stored in row-major order (the last index varies fastest).
// All arithmetic is on unsigned 32-bit values and wraps; indices are not checked.
#pragma once
#include <cstdint>

class QkArrayIndexer {
 public:
  QkArrayIndexer(uint32_t a, uint32_t b)
      : m_kind(2), m_extents{b, a, 0, 0}, m_strides{b, 0, 0} {}
  QkArrayIndexer(uint32_t a, uint32_t b, uint32_t c)
      : m_kind(2), m_extents{c, b, a, 0}, m_strides{c, b * c, 0} {}
  QkArrayIndexer(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
      : m_kind(2), m_extents{d, c, b, a}, m_strides{d, c * d, b * c * d} {}
  QkArrayIndexer(const QkArrayIndexer&) = default;
  QkArrayIndexer& operator=(const QkArrayIndexer&) = default;

  uint32_t Index(uint32_t i, uint32_t j) const { return i * m_strides[0] + j; }
  uint32_t Index(uint32_t i, uint32_t j, uint32_t k) const {
    return i * m_strides[1] + j * m_strides[0] + k;
  }
  uint32_t Index(uint32_t i, uint32_t j, uint32_t k, uint32_t l) const {
    return i * m_strides[2] + j * m_strides[1] + k * m_strides[0] + l;
  }

 private:
  uint32_t m_kind;
  uint32_t m_extents[4];  // from the last index to the first; 0 for absent indices
  uint32_t m_strides[3];  // of the second-last, third-last and fourth-last index
};
