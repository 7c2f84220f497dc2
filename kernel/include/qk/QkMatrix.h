// Dense matrices of doubles. Up to 6 x 6 the values live inside the object; larger ones in
// storage of the default memory. Copies own their own values.
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkMatrix {
 public:
  // A rows x columns matrix of zeros. When the storage cannot be had, 1002 is reported and
  // the matrix is 0 x 0.
  QkMatrix(uint32_t rows, uint32_t columns);
  QkMatrix(const QkMatrix& other);
  QkMatrix& operator=(const QkMatrix& other);
  ~QkMatrix() { Release(); }

  uint32_t GetNumRows() const { return m_rows; }
  uint32_t GetNumColumns() const { return m_columns; }
  const QkMemPool* GetMemPool() const { return nullptr; }

  // An index out of range is reported; the access then reads 0 or writes a scratch value.
  double GetAt(uint32_t r, uint32_t c) const {
    QK_ASSERT(r < m_rows && c < m_columns, 110);
    return r < m_rows && c < m_columns ? m_rowTable[r][c] : 0.0;
  }
  void SetAt(uint32_t r, uint32_t c, double value) {
    QK_ASSERT(r < m_rows && c < m_columns, 116);
    if (r < m_rows && c < m_columns) m_rowTable[r][c] = value;
  }
  // Row r; a row out of range is reported and a zeroed scratch row of the matrix's width is
  // given instead.
  double* operator[](uint32_t r) const {
    QK_ASSERT(r < m_rows, 122);
    return r < m_rows ? m_rowTable[r] : ScratchRow();
  }
  double*& operator[](uint32_t r) {
    QK_ASSERT(r < m_rows, 128);
    if (r < m_rows) return m_rowTable[r];
    static thread_local double* scratch;
    scratch = ScratchRow();
    return scratch;
  }

  // LU factorisation in place with partial pivoting: `pivots` receives the row taken for each
  // step. 1001 for a singular matrix (a pivot below 1e-14 of the largest value), 1007 for a
  // matrix that is not square.
  int32_t LUDecompose(QkTA<uint32_t>& pivots);
  // Solves A x = b with the factors of LUDecompose.
  int32_t SolveWithLUMatrix(const QkTA<uint32_t>& pivots, const QkTA<double>& b,
                            QkTA<double>& x) const;
  // Solves A x = b (a copy of A is factorised).
  int32_t SolveLinearSystem(const QkTA<double>& b, QkTA<double>& x) const;
  // result = this x other (result is resized).
  int32_t Multiply(const QkMatrix& other, QkMatrix& result) const;
  // result = this x v.
  int32_t MultiplyVector(const QkTA<double>& v, QkTA<double>& result) const;

 private:
  static constexpr uint32_t kInline = 6;
  // Takes storage for rows x columns and zeroes it; false (0 x 0) without memory.
  bool Allocate(uint32_t rows, uint32_t columns);
  void Release();
  double* ScratchRow() const;

  uint32_t m_rows;
  uint32_t m_columns;
  double m_inlineValues[kInline * kInline];
  double* m_inlineRows[kInline];
  double* m_values;
  double** m_rowTable;
};

// A grid of points as three matrices of the x, y and z coordinates.
class QkPointMatrix {
 public:
  QkPointMatrix(uint32_t rows, uint32_t columns) : m_x(rows, columns), m_y(rows, columns), m_z(rows, columns) {}
  QkPointMatrix(const QkPointMatrix&) = default;
  QkPointMatrix& operator=(const QkPointMatrix&) = default;
  ~QkPointMatrix() {}

  QkVector3d GetAt(uint32_t r, uint32_t c) const {
    double z = m_z.GetAt(r, c);
    double y = m_y.GetAt(r, c);
    double x = m_x.GetAt(r, c);
    return QkVector3d(x, y, z);
  }
  void SetAt(uint32_t r, uint32_t c, const QkVector3d& p) {
    m_x.SetAt(r, c, p.x);
    m_y.SetAt(r, c, p.y);
    m_z.SetAt(r, c, p.z);
  }

 private:
  QkMatrix m_x;
  QkMatrix m_y;
  QkMatrix m_z;
};
