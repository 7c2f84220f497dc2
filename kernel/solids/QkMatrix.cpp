// Stand-in for the kernel's matrix members: storage, LU factorisation with partial pivoting,
// solving and products.
#include "qk/QkMatrix.h"

#include <cmath>
#include <vector>

namespace {

// Returns the code it reports, so callers can write return Report(...) in one step.
int32_t Report(int32_t code, uint32_t line, const char* text) {
  qkos_ErrorMessage(code, __FILE__, line, text);
  return code;
}

}  // namespace

// If Allocate fails, the matrix is left 0 by 0. Callers detect this by comparing sizes, as
// SolveLinearSystem and Multiply do.
QkMatrix::QkMatrix(uint32_t rows, uint32_t columns)
    : m_rows(0), m_columns(0), m_inlineValues{}, m_inlineRows{}, m_values(nullptr),
      m_rowTable(nullptr) {
  if (!Allocate(rows, columns)) Report(1002, __LINE__, nullptr);
}

QkMatrix::QkMatrix(const QkMatrix& other)
    : m_rows(0), m_columns(0), m_inlineValues{}, m_inlineRows{}, m_values(nullptr),
      m_rowTable(nullptr) {
  if (!Allocate(other.m_rows, other.m_columns)) {
    Report(1002, __LINE__, nullptr);
    return;
  }
  for (uint32_t r = 0; r < m_rows; ++r)
    for (uint32_t c = 0; c < m_columns; ++c) m_rowTable[r][c] = other.m_rowTable[r][c];
}

// The source is copied first, so a failed copy leaves this matrix unchanged. A failure after
// Release leaves it 0 by 0.
QkMatrix& QkMatrix::operator=(const QkMatrix& other) {
  if (&other == this) return *this;
  QkMatrix copy(other);
  if (copy.m_rows != other.m_rows || copy.m_columns != other.m_columns) return *this;
  Release();
  if (!Allocate(other.m_rows, other.m_columns)) {
    Report(1002, __LINE__, nullptr);
    return *this;
  }
  for (uint32_t r = 0; r < m_rows; ++r)
    for (uint32_t c = 0; c < m_columns; ++c) m_rowTable[r][c] = copy.m_rowTable[r][c];
  return *this;
}

// Overwrites the storage pointers without freeing them, so any earlier storage must already be
// released. Matrices with at most kInline rows and columns use the inline buffers. Larger ones use
// a heap block of rows*columns doubles plus a table of row pointers.
bool QkMatrix::Allocate(uint32_t rows, uint32_t columns) {
  m_rows = m_columns = 0;
  m_values = nullptr;
  m_rowTable = nullptr;
  // An empty matrix keeps its nominal sizes and points m_rowTable at the inline rows, but has no
  // values.
  if (rows == 0 || columns == 0) {
    m_rows = rows;
    m_columns = columns;
    m_rowTable = m_inlineRows;
    return true;
  }
  if (rows <= kInline && columns <= kInline) {
    for (uint32_t i = 0; i < kInline * kInline; ++i) m_inlineValues[i] = 0.0;
    m_values = m_inlineValues;
    m_rowTable = m_inlineRows;
  } else {
    uint64_t count = static_cast<uint64_t>(rows) * columns;
    // Rejects sizes whose byte count would not fit the allocator's 32-bit limit. For example,
    // 40000 by 20000 is 800 million doubles, which is over that limit.
    if (count > 0xFFFFFFFFull / sizeof(double)) return false;
    m_values = static_cast<double*>(qkos_Calloc(static_cast<uint32_t>(count), sizeof(double), nullptr));
    if (!m_values) return false;
    m_rowTable = static_cast<double**>(qkos_Calloc(rows, sizeof(double*), nullptr));
    if (!m_rowTable) {
      qkos_Free(m_values, nullptr);
      m_values = nullptr;
      return false;
    }
  }
  // Row r starts r*columns values into the block. With 4 columns, row 2 starts at offset 8.
  for (uint32_t r = 0; r < rows; ++r) m_rowTable[r] = m_values + static_cast<uint64_t>(r) * columns;
  m_rows = rows;
  m_columns = columns;
  return true;
}

void QkMatrix::Release() {
  // Uses the same size test that Allocate used to choose between inline and heap storage, so only
  // heap blocks are freed.
  if (m_rows > kInline || m_columns > kInline) {
    qkos_Free(m_values, nullptr);
    qkos_Free(m_rowTable, nullptr);
  }
  m_values = nullptr;
  m_rowTable = nullptr;
  m_rows = m_columns = 0;
}

// Returns a zeroed per-thread buffer of at least one element, which the next call on the same
// thread overwrites. If allocation fails, it returns a single zero.
double* QkMatrix::ScratchRow() const {
  static thread_local std::vector<double> scratch;
  static thread_local double zero[1];
  try {
    scratch.assign(m_columns > 0 ? m_columns : 1, 0.0);
  } catch (...) {
    zero[0] = 0.0;
    return zero;
  }
  return scratch.data();
}

// Factors the matrix in place. Multipliers of the unit lower factor go below the diagonal and the
// upper factor goes on and above it. Rows are swapped by exchanging row pointers, and pivots[k]
// records the row exchanged with k. For [[1,2],[3,4]], row 1 becomes the pivot row, the multiplier
// is 1/3, the remaining entry is 4/3 subtracted from 2, giving 2/3, and pivots is [1,1].
int32_t QkMatrix::LUDecompose(QkTA<uint32_t>& pivots) {
  if (m_rows != m_columns) return Report(1007, __LINE__, "LU factorisation of a matrix that is not square");
  const uint32_t n = m_rows;
  pivots.SetSize(n);
  if (pivots.GetSize() != n) return Report(1002, __LINE__, nullptr);
  double largest = 0.0;
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t c = 0; c < n; ++c) largest = std::fmax(largest, std::fabs(m_rowTable[r][c]));
  // The singularity threshold is relative to the largest entry, so scaling the matrix does not
  // change the outcome. For an all-zero matrix the threshold is 0 and the first pivot fails.
  const double tiny = largest * 1e-14;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t p = k;
    for (uint32_t r = k + 1; r < n; ++r)
      if (std::fabs(m_rowTable[r][k]) > std::fabs(m_rowTable[p][k])) p = r;
    pivots[k] = p;
    // Written as a negation so that a NaN pivot also counts as singular. On this early return the
    // matrix and the pivots are only partly processed.
    if (!(std::fabs(m_rowTable[p][k]) > tiny)) return Report(1001, __LINE__, "singular matrix");
    if (p != k) {
      double* t = m_rowTable[p];
      m_rowTable[p] = m_rowTable[k];
      m_rowTable[k] = t;
    }
    const double pivot = m_rowTable[k][k];
    for (uint32_t r = k + 1; r < n; ++r) {
      const double f = m_rowTable[r][k] / pivot;
      m_rowTable[r][k] = f;
      for (uint32_t c = k + 1; c < n; ++c) m_rowTable[r][c] -= f * m_rowTable[k][c];
    }
  }
  return 1000;
}

int32_t QkMatrix::SolveWithLUMatrix(const QkTA<uint32_t>& pivots, const QkTA<double>& b,
                                    QkTA<double>& x) const {
  const uint32_t n = m_rows;
  if (m_rows != m_columns || pivots.GetSize() != n || b.GetSize() != n)
    return Report(1007, __LINE__, "sizes of the factors, pivots and right-hand side disagree");
  std::vector<double> y;
  try {
    y.assign(b.GetDataArray(), b.GetDataArray() + n);
  } catch (...) {
    return Report(1002, __LINE__, nullptr);
  }
  // The rows were swapped in place as the pivots say; swap the right-hand side alike.
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t p = pivots[k];
    if (p >= n) return Report(1007, __LINE__, "pivot out of range");
    if (p != k) std::swap(y[k], y[p]);
  }
  // Forward substitution with the implied unit diagonal of the lower factor, so no division is
  // needed here.
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t c = 0; c < r; ++c) y[r] -= m_rowTable[r][c] * y[c];
  // Back substitution. The r-- > 0 form stops after row 0 without wrapping the unsigned index.
  for (uint32_t r = n; r-- > 0;) {
    for (uint32_t c = r + 1; c < n; ++c) y[r] -= m_rowTable[r][c] * y[c];
    y[r] /= m_rowTable[r][r];
  }
  x.SetSize(n);
  if (x.GetSize() != n) return Report(1002, __LINE__, nullptr);
  for (uint32_t i = 0; i < n; ++i) x[i] = y[i];
  return 1000;
}

int32_t QkMatrix::SolveLinearSystem(const QkTA<double>& b, QkTA<double>& x) const {
  // Factors a copy so that this matrix stays unchanged and the method can be const. A failed copy
  // shows up as a row count mismatch.
  QkMatrix factors(*this);
  if (factors.m_rows != m_rows) return Report(1002, __LINE__, nullptr);
  QkTA<uint32_t> pivots;
  int32_t rc = factors.LUDecompose(pivots);
  if (rc != 1000) return Report(rc, __LINE__, nullptr);
  rc = factors.SolveWithLUMatrix(pivots, b, x);
  if (rc != 1000) return Report(rc, __LINE__, nullptr);
  return 1000;
}

int32_t QkMatrix::Multiply(const QkMatrix& other, QkMatrix& result) const {
  if (m_columns != other.m_rows) return Report(1007, __LINE__, "matrix sizes do not fit");
  // The product is built in a local matrix, so result may be this matrix or other without
  // corrupting the operands mid-loop.
  QkMatrix product(m_rows, other.m_columns);
  if (product.m_rows != m_rows || product.m_columns != other.m_columns)
    return Report(1002, __LINE__, nullptr);
  for (uint32_t r = 0; r < m_rows; ++r)
    for (uint32_t c = 0; c < other.m_columns; ++c) {
      double sum = 0.0;
      for (uint32_t k = 0; k < m_columns; ++k) sum += m_rowTable[r][k] * other.m_rowTable[k][c];
      product.m_rowTable[r][c] = sum;
    }
  result = product;
  if (result.m_rows != m_rows || result.m_columns != other.m_columns)
    return Report(1002, __LINE__, nullptr);
  return 1000;
}

int32_t QkMatrix::MultiplyVector(const QkTA<double>& v, QkTA<double>& result) const {
  if (v.GetSize() != m_columns) return Report(1007, __LINE__, "vector size does not fit");
  // If the input and output vectors are the same array, the input is copied first, because SetSize
  // and the writes to result would otherwise change v while it is being read.
  if (&v == &result) {
    QkTA<double> copy(v);
    return MultiplyVector(copy, result);
  }
  result.SetSize(m_rows);
  if (result.GetSize() != m_rows) return Report(1002, __LINE__, nullptr);
  for (uint32_t r = 0; r < m_rows; ++r) {
    double sum = 0.0;
    for (uint32_t k = 0; k < m_columns; ++k) sum += m_rowTable[r][k] * v.GetDataArray()[k];
    result[r] = sum;
  }
  return 1000;
}
