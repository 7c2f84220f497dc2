// Internal support of the kernel stand-in's curves and surfaces: the private NURBS records the
// B-spline classes own, the failure trace of NURBS calls, checks of inputs, and the affine maps
// that Transform takes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkMatrix.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/qkos.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;
class QkMemPool;

// A kernel object's private NURBS record with the stack that holds its arrays; the block
// itself comes from the object's memory pool.
struct QkNurbCurveStore {
  stacks stk;
  curve rec;
};
struct QkNurbSurfaceStore {
  stacks stk;
  surface rec;
};

class QkCurve;
class QkSurface;

namespace qkg {

// Reports `code` with the text and returns it.
inline int32_t Fail(int32_t code, const char* file, uint32_t line, const char* text) {
  qkos_ErrorMessage(code, file, line, text);
  return code;
}
#define QKG_FAIL(code, text) qkg::Fail((code), __FILE__, __LINE__, (text))

// A fingerprint (FNV-1a) of a record's sizes, knots and poles with their weights and marks.
uint64_t Fingerprint(const curve* c);
uint64_t Fingerprint(const surface* s);
// The fingerprint of a plain B-spline's record (whose points follow from it alone), by which
// what was found of it can be kept; 0 for any other class, whose finds are not kept.
uint64_t PlainPrint(const QkCurve& c);
uint64_t PlainPrint(const QkSurface& s);

// Kept entries of one kind, the most recently used first. FindKept moves the entry that matches
// to the front and gives it, or null; MakeRoom moves the least recently used one to the front
// and gives it, to be filled.
template <typename Entry, size_t N, typename Match>
const Entry* FindKept(Entry (&kept)[N], Match matches) {
  for (size_t at = 0; at < N; ++at) {
    if (matches(kept[at])) {
      std::rotate(kept, kept + at, kept + at + 1);
      return &kept[0];
    }
  }
  return nullptr;
}
template <typename Entry, size_t N>
Entry& MakeRoom(Entry (&kept)[N]) {
  std::rotate(kept, kept + N - 1, kept + N);
  return kept[0];
}

// The code of the NURBS library's pending error, reported with the routine and its type as
// text: 1002 for exhausted storage or memory (types 9 and 15), else 1001.
int32_t NurbsFailure(const char* file, uint32_t line);
#define QKG_NURBS_FAIL() qkg::NurbsFailure(__FILE__, __LINE__)

// Stores: a new store, its block from the pool, holding a copy of the record (1002 without
// memory, the NURBS failure for an unreadable record); freeing one returns its stack's chunks
// and its block.
int32_t NewCurveStore(const curve* record, const QkMemPool* pool, QkNurbCurveStore*& store);
int32_t NewSurfaceStore(const surface* record, const QkMemPool* pool, QkNurbSurfaceStore*& store);
void FreeStore(QkNurbCurveStore* store);
void FreeStore(QkNurbSurfaceStore* store);

// A new kernel B-spline curve (dimension 2 or 3) or surface in the context holding a copy of the
// record: the record's check failure, or 1002 without memory (nothing left behind).
int32_t NewCurve(const QkContext& context, uint32_t dimension, const curve* record,
                 QkBSplineCurve*& out);
int32_t NewSurface(const QkContext& context, const surface* record, QkBSplineSurface*& out);

// A copy of a curve or surface of the kernel's own classes, of the same class, in the context
// and with a record of its own: 1002 without memory (nothing left behind).
template <class T, class Base>
int32_t CopyOf(const T& self, const QkContext& context, Base*& copy) {
  T* made = new (context) T(self);
  if (!made) return QKG_FAIL(1002, "no memory for a copy");
  if (self.GetGwNurbPointer() && !made->GetGwNurbPointer()) {
    delete made;
    return QKG_FAIL(1002, "no memory for the copy's record");
  }
  copy = made;
  return 1000;
}

// A work stack released when it goes out of scope.
class WorkStack {
 public:
  WorkStack() { N_inurbs(&m_stack); }
  ~WorkStack() { N_enurbs(&m_stack); }
  WorkStack(const WorkStack&) = delete;
  WorkStack& operator=(const WorkStack&) = delete;
  stacks* get() { return &m_stack; }

 private:
  stacks m_stack;
};

inline point ToPoint(const QkVector3d& v) { return point{v.x, v.y, v.z}; }
inline QkVector3d ToVec(const point& p) { return QkVector3d(p.x, p.y, p.z); }
inline bool Finite(double v) { return std::isfinite(v); }
inline bool Finite(const QkVector3d& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const QkVector2d& v) { return Finite(v.x) && Finite(v.y); }

// 1000 for a finite interval with min < max; else 1001 reported with `what` ("interval").
int32_t CheckInterval(const QkExtent1d& interval, const char* file, uint32_t line);
int32_t CheckDomain(const QkExtent2d& domain, const char* file, uint32_t line);
#define QKG_CHECK_INTERVAL(i) qkg::CheckInterval((i), __FILE__, __LINE__)
#define QKG_CHECK_DOMAIN(d) qkg::CheckDomain((d), __FILE__, __LINE__)

// An affine map p' = L p + T read from a 3 x 4 or 4 x 4 matrix (last row 0 0 0 1), with the
// lengths of the images of the unit axes.
struct Affine {
  double m[3][4];
  double scale[3];
  double det;
  // Largest |scale|; whether the map is a similarity (perpendicular axes of one length).
  double maxScale;
  bool similarity;
  QkVector3d Point(const QkVector3d& p) const;
  QkVector3d Vector(const QkVector3d& v) const;
};
// 1007 (reported) for another size, a value that is not finite, a projective last row or a
// singular map.
int32_t ReadAffine(const QkMatrix& matrix, Affine& affine, const char* file, uint32_t line);
#define QKG_READ_AFFINE(m, a) qkg::ReadAffine((m), (a), __FILE__, __LINE__)
// The same map as a NURBS-library 4 x 4 matrix on the stack.
int32_t ToRmatrix(const Affine& affine, rmatrix& out, stacks* stk);

// The continuity class (QkContinuityType) of a join from the point and first two derivatives
// below it (left[0..2]) and above it (right[0..2]), for a curve or surface of the size given:
// a gap beyond 1e-9 of the size, a tangent turning by more than 1e-6 rad, a curvature vector
// that jumps (relative 1e-6), or curvature-continuous. A first derivative that moves the point
// over `span` (the parameter's range, when given) by no more than its coordinates' rounding is
// none: a pole's row of a surface far from the origin has such a derivative of pure rounding,
// whose direction tells nothing.
int32_t JoinContinuity(const QkVector3d* left, const QkVector3d* right, double size,
                       double span = 0);

// The knot span of t among the n + 1 poles of degree p over the knots U: the largest k in
// [p, n] with U[k] < t when `fromBelow` (the polynomial that reaches a knot from below), else
// with U[k] <= t; outside the knots the end spans.
int64_t KnotSpan(const double* U, int64_t n, int p, double t, bool fromBelow);

// The p + 1 basis functions of degree p that do not vanish in the knot span k (U[k] <= t <
// U[k + 1]) at t: N[0 .. p] for the poles k - p .. k (a term over an empty knot interval counts
// nothing). p at most GX_MAX_DEGREE.
void BasisFunctions(const double* U, int64_t k, int p, double t, double* N);

}  // namespace qkg
