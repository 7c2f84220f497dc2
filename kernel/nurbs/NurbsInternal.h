// Shared internals of the NURBS library: the pending error, stack allocation, temporary stacks,
// and the working form of curves and surfaces that the algorithms pass between them.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "qk/Varnex_Gexa_Fenn.h"

namespace gx {

// ---- Error types (rows 2151 .. 2171 of the error table) --------------------------------------
enum : short {
  kCurveDef = 1,
  kSurfaceDef = 2,
  kDegree = 3,
  kKnots = 4,
  kWeight = 5,
  kParameter = 6,
  kIndex = 7,
  kDerivative = 8,
  kStorage = 9,
  kMath = 10,
  kNumeric = 11,
  kConvergence = 12,
  kCalledRoutine = 13,
  kCorrupt = 14,
  kMemory = 15,
  kEquations = 16,
  kGeometry = 17,
  kFile = 18,
  kTolerance = 19,
  kDerivativeLimit = 20,
  kMultiplicity = 21,
};

constexpr int kMaxDegree = GX_MAX_DEGREE;
constexpr int32_t kMaxPoles = GX_MAX_POLES;
constexpr double kZeroVector = 1e-15;
constexpr double kKnotSnap = 1e-12;
constexpr double kDomainSlack = 1e-9;
constexpr double kClosed = 1e-9;
constexpr double kG1Angle = 1e-6;
constexpr double kSweepSlack = 1e-9;

// Marks the start of a fallible public routine: clears the pending error and names the routine
// in any error set until the object goes out of scope.
class Routine {
 public:
  explicit Routine(const char* label);
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

 private:
  const char* m_saved;
};

// Sets the pending error unless one is already pending (the first cause is kept), and answers
// the failure status 1.
short Fail(short type);
bool ErrorPending();
// The label of the routine running on this thread ("" outside any).
const char* CurrentRoutine();

// ---- Stacks -----------------------------------------------------------------------------------

// A zero-filled block from the stack; null with type 9 (exhausted), 14 (null or unready stack).
void* Take(stacks* s, uint64_t bytes);

template <class T>
T* TakeArray(stacks* s, int64_t count) {
  if (count < 0) {
    Fail(kIndex);
    return nullptr;
  }
  const uint64_t n = static_cast<uint64_t>(count);
  if (n > (UINT64_MAX / 2) / sizeof(T)) {
    Fail(kStorage);
    return nullptr;
  }
  return static_cast<T*>(Take(s, n * sizeof(T)));
}

// Rows of equal length over one block: rows pointers, each to `cols` elements.
template <class T>
T** TakeRows(stacks* s, int64_t rows, int64_t cols) {
  if (rows < 0 || cols < 0) {
    Fail(kIndex);
    return nullptr;
  }
  if (cols != 0 && static_cast<uint64_t>(rows) > (UINT64_MAX / 4) / sizeof(T) / cols) {
    Fail(kStorage);
    return nullptr;
  }
  T** r = TakeArray<T*>(s, rows);
  T* block = TakeArray<T>(s, rows * cols);
  if (!r || !block) return nullptr;
  for (int64_t i = 0; i < rows; ++i) r[i] = block + i * cols;
  return r;
}

// A stack of the library's own, released when the object goes out of scope.
class TempStack {
 public:
  TempStack();
  ~TempStack();
  TempStack(const TempStack&) = delete;
  TempStack& operator=(const TempStack&) = delete;
  stacks* get() { return &m_stack; }

 private:
  stacks m_stack;
};

// Storage for a matrix record (rows 0 .. nr, columns 0 .. nc, kind 0 .. 3), zeroed.
bool AllocMatrix(rmatrix* m, int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s);

// ---- Numbers ----------------------------------------------------------------------------------

inline bool Finite(double v) { return std::isfinite(v); }
inline bool FiniteP(const point& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }
inline bool HasZ(const cpoint& c) { return c.z != GX_NO_Z; }
inline bool HasW(const cpoint& c) { return c.w != GX_NO_WEIGHT; }
inline double ZOf(const cpoint& c) { return HasZ(c) ? c.z : 0.0; }
inline double WOf(const cpoint& c) { return HasW(c) ? c.w : 1.0; }
inline double Snap(double t) { return kKnotSnap * std::fmax(1.0, std::fabs(t)); }

// cos and sin of an angle in degrees; exact at multiples of 90.
void CosSinDeg(double degrees, double& c, double& s);

// Small vector helpers.
inline point P3(double x, double y, double z) { return point{x, y, z}; }
inline point Add(const point& a, const point& b) { return P3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline point Sub(const point& a, const point& b) { return P3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline point Mul(double s, const point& a) { return P3(s * a.x, s * a.y, s * a.z); }
inline double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline point Cross(const point& a, const point& b) {
  return P3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline double Norm(const point& a) { return std::sqrt(Dot(a, a)); }
inline point Euclid(const cpoint& c) { return P3(c.x, c.y, ZOf(c)); }

// A homogeneous point (w x, w y, w z, w).
struct Hpt {
  double x, y, z, w;
};
inline Hpt ToH(const cpoint& c, bool rational) {
  const double w = rational ? WOf(c) : 1.0;
  return Hpt{w * c.x, w * c.y, w * ZOf(c), w};
}
// Back to a control point: a polynomial result keeps its coordinates (w is taken as 1); the
// marks are set for a two-dimensional or polynomial result.
inline cpoint FromH(const Hpt& h, bool rational, bool is3d) {
  cpoint c;
  if (rational) {
    c.x = h.x / h.w;
    c.y = h.y / h.w;
    c.z = h.z / h.w;
    c.w = h.w;
  } else {
    c.x = h.x;
    c.y = h.y;
    c.z = h.z;
    c.w = GX_NO_WEIGHT;
  }
  if (!is3d) c.z = GX_NO_Z;
  return c;
}
inline Hpt Lerp(const Hpt& a, const Hpt& b, double alpha) {  // alpha * a + (1 - alpha) * b
  const double beta = 1.0 - alpha;
  return Hpt{alpha * a.x + beta * b.x, alpha * a.y + beta * b.y, alpha * a.z + beta * b.z,
             alpha * a.w + beta * b.w};
}

// ---- Working curves and surfaces -------------------------------------------------------------

// A curve's data without the record: poles P[0 .. n], knots U[0 .. n + p + 1].
struct Curve {
  int32_t n = -1;
  int p = 0;
  double* U = nullptr;
  cpoint* P = nullptr;
  bool rational = false;
  bool is3d = false;
};

// A surface's data: P[i][j], i along u.
struct Surface {
  int32_t n = -1, m = -1;
  int p = 0, q = 0;
  double* U = nullptr;
  double* V = nullptr;
  cpoint** P = nullptr;
  bool rational = false;
  bool is3d = true;
};

bool IsRationalPoles(const cpoint* P, int64_t count);
bool Is3dPoles(const cpoint* P, int64_t count);

// The record's data after the structural checks (null, degree, counts, arrays, a domain that
// is not empty): type 14 / 3 / 1 (2) / 4. `flags` computes rational and is3d (a pass over the
// poles); evaluation reads the marks pole by pole instead.
bool ReadCurve(const curve* c, Curve& out, bool flags = true);
bool ReadSurface(const surface* s, Surface& out, bool flags = true);
// Full checks of the data: finite knots and coordinates (14), non-decreasing knots (4),
// multiplicities (21), clamped ends (4), positive weights (5).
bool CheckCurve(const Curve& c);
bool CheckSurface(const Surface& s);
// The record's data after the structural and the full checks.
inline bool ReadChecked(const curve* c, Curve& data) {
  return ReadCurve(c, data) && CheckCurve(data);
}
inline bool ReadChecked(const surface* s, Surface& data) {
  return ReadSurface(s, data) && CheckSurface(data);
}
// Knot vector checks for given data (used by the constructors).
bool CheckKnots(const double* U, int32_t count, int p, short countType);

// New arrays for a curve or surface of the given sizes on s.
bool MakeCurve(Curve& c, int32_t n, int p, stacks* s);
bool MakeSurface(Surface& c, int32_t n, int32_t m, int p, int q, stacks* s);
// Copies the data into the record, with arrays from s (which becomes the record's stack).
bool StoreCurve(const Curve& c, curve* out, stacks* s);
bool StoreSurface(const Surface& c, surface* out, stacks* s);
// A copy of the data on s.
bool CopyCurve(const Curve& in, Curve& out, stacks* s);

// The stack for a result: the record's own when it already has one and is the input (in
// place), else the given one.
inline stacks* ResultStack(const void* in, const void* out, stacks* ownStack, stacks* given) {
  return (in == out && ownStack) ? ownStack : given;
}

// ---- Knots and evaluation ---------------------------------------------------------------------

// The span k in [p, n] whose polynomial is used at t: side 1 the limit from below, 2 from above;
// outside the domain the end spans.
int32_t FindSpan(int32_t n, int p, const double* U, double t, int side);
// The p + 1 nonzero basis functions at t of span k (extrapolating outside it).
void BasisFuns(int32_t k, double t, int p, const double* U, double* N);
// Basis functions and their derivatives up to order d: ders[a * (p + 1) + j].
void DersBasisFuns(int32_t k, double t, int p, int d, const double* U, double* ders);
// The multiplicity of value t in U[0 .. count - 1].
int Multiplicity(const double* U, int32_t count, double t);

// t checked against the domain [a, b]: snapped to a knot within 1e-12, taken as an end within
// 1e-9; false (type 6, or 14 for NaN) when further out.
bool ClampParameter(double& t, double a, double b, const double* U, int32_t count);

// Evaluation of the working forms (no checks).
void EvalCurve(const Curve& c, double t, int side, point& out);
bool CurveDerivs(const Curve& c, double t, int side, int d, point* out, stacks* tmp);
void EvalSurface(const Surface& s, double u, double v, int us, int vs, point& out);
bool SurfaceDerivs(const Surface& s, double u, double v, int us, int vs, int du, int dv,
                   point** out, stacks* tmp);

// ---- Arcs (NurbsArcs.cpp) ---------------------------------------------------------------------

// The sector count of a sweep in degrees (1 up to 90 + 1e-9, 2 up to 180 + 1e-9, 3 up to
// 270 + 1e-9, else 4); a sweep within 1e-9 above 360 becomes 360. False (type 6) for a sweep not
// above 0 or above 360 + 1e-9.
bool Sectors(double& sweep, int& m);
// The knots 0, 0, 0, i/m twice for i = 1 .. m - 1, 1, 1, 1, mapped onto [a, b].
void SectorKnots(int m, double a, double b, double* U);

// ---- Knot editing (NurbsKnots.cpp) ------------------------------------------------------------

// Inserts t into the knot vector until it occurs at least `mult` times (no more than p + 1).
bool InsertKnot(const Curve& in, double t, int mult, Curve& out, stacks* s);
// The piece over [a, b] of a curve with any valid knot vector (clamped or not); a < b inside
// the knot range U[p] .. U[n + 1]. The result is clamped over [a, b].
bool ExtractSegment(const Curve& in, double a, double b, Curve& out, stacks* s);
// The same for a surface in one direction (1 u, 2 v).
bool ExtractSurface(const Surface& in, int dir, double a, double b, Surface& out, stacks* s);
// Raises the degree to q.
bool ElevateDegree(const Curve& in, int q, Curve& out, stacks* s);
// Reverses the parameter over the same range.
bool ReverseCurve(const Curve& in, Curve& out, stacks* s);
// Maps the knots linearly onto [r0, r1], setting the ends exactly.
void Reknot(double* U, int32_t count, int p, double r0, double r1);
// Makes two curves agree in degree, rationality, dimension and knots (the second is mapped
// onto the first one's range).
bool MakeCompatible(const Curve& a, const Curve& b, Curve& outA, Curve& outB, stacks* s);
// Makes every pole rational (weight 1 where it had none).
void MakeRational(Curve& c);

// Column j of a surface as a curve along u (dir 1), or row i along v (dir 2); the poles are
// copied into a new array on s.
bool SurfaceLine(const Surface& s, int dir, int32_t index, Curve& out, stacks* st);

// ---- Linear systems and fitting (NurbsFit.cpp) -------------------------------------------------

// A banded matrix of order n with w diagonals on each side of the main one, on a stack, solved by
// elimination without pivoting (collocation matrices and normal equations need none).
class Band {
 public:
  bool Init(int64_t n, int w, stacks* s);
  double& At(int64_t i, int64_t j) { return m_a[i * (2 * m_w + 1) + (j - i + m_w)]; }
  // Factors in place; false (type 16) on a pivot that is zero or not finite.
  bool Factor();
  // Solves for one right-hand side in place (after Factor).
  void Solve(double* b) const;

 private:
  double* m_a = nullptr;
  int64_t m_n = 0;
  int m_w = 0;
};

// A clamped knot vector of degree p over the breaks b[0 .. k] (simple inner knots) into U.
void BreakKnots(const double* b, int32_t k, int p, double* U);

// The least-squares polynomial B-spline of degree p on the knots U (n + 1 poles) of the sample
// points Q[0 .. count - 1] at parameters t (sorted, the first at U[p] and the last at U[n + 1]);
// the end poles are the end samples. False with type 16 when the system is singular.
bool FitLeastSquares(int32_t n, int p, const double* U, const double* t, const point* Q,
                     int64_t count, point* P, stacks* s);

}  // namespace gx
