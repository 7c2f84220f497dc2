// Internal support of the kernel stand-in's curves and surfaces.
#include "QkGeomSupport.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "QkRounding.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSurface.h"

namespace qkg {

namespace {

// FNV-1a taken a 64-bit word at a time (records are printed on every search that keeps
// something for them), each product folded so that a word's high bits reach the low ones.
void Mix(uint64_t& h, const void* data, size_t bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(data);
  size_t i = 0;
  // Whole 8-byte words go first; memcpy reads them without alignment demands on data and in the
  // host's byte order, so fingerprints compare only between runs on hosts of the same byte order.
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, b + i, 8);
    h ^= word;
    h *= 1099511628211ull;
    h ^= h >> 32;
  }
  // The tail of fewer than 8 bytes goes byte by byte as plain FNV-1a; a 12-byte input is one word,
  // then 4 single bytes.
  for (; i < bytes; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
}

}  // namespace

uint64_t Fingerprint(const curve* c) {
  // 0 means no fingerprint here (a null record, a negative pole index or missing arrays), which is
  // why a real hash that comes out 0 is returned as 1.
  if (!c || c->n < 0 || !c->U || !c->P) return 0;
  uint64_t h = 14695981039346656037ull;
  // The sizes are mixed in before the arrays so that they, not only the array bytes, tell records
  // apart.
  Mix(h, &c->n, sizeof c->n);
  Mix(h, &c->p, sizeof c->p);
  // A record with n + 1 poles of degree p has n + p + 2 knots; for n = 3 and p = 2 that is 7
  // knots, 56 bytes with 8-byte doubles.
  Mix(h, c->U, sizeof(double) * (static_cast<size_t>(c->n) + c->p + 2));
  Mix(h, c->P, sizeof(cpoint) * (static_cast<size_t>(c->n) + 1));
  return h ? h : 1;
}

uint64_t Fingerprint(const surface* s) {
  if (!s || s->n < 0 || s->m < 0 || !s->U || !s->V || !s->P) return 0;
  uint64_t h = 14695981039346656037ull;
  Mix(h, &s->n, sizeof s->n);
  Mix(h, &s->m, sizeof s->m);
  Mix(h, &s->p, sizeof s->p);
  Mix(h, &s->q, sizeof s->q);
  // Each parameter direction has its own knot vector of count + degree + 2 values, U for the n
  // side and V for the m side.
  Mix(h, s->U, sizeof(double) * (static_cast<size_t>(s->n) + s->p + 2));
  Mix(h, s->V, sizeof(double) * (static_cast<size_t>(s->m) + s->q + 2));
  // P is mixed one row at a time, P[i] for i in 0 .. n, each row holding m + 1 poles, because each
  // row is reached through its own pointer.
  for (int32_t i = 0; i <= s->n; ++i) Mix(h, s->P[i], sizeof(cpoint) * (static_cast<size_t>(s->m) + 1));
  return h ? h : 1;
}

uint64_t PlainPrint(const QkCurve& c) {
  // The exact type test also turns away classes derived from QkBSplineCurve, so they get 0 and
  // nothing found of them is kept.
  if (typeid(c) != typeid(QkBSplineCurve)) return 0;
  return Fingerprint(static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer());
}

uint64_t PlainPrint(const QkSurface& s) {
  if (typeid(s) != typeid(QkBSplineSurface)) return 0;
  return Fingerprint(static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer());
}

int32_t NurbsFailure(const char* file, uint32_t line) {
  // The type and label are those of the library's pending error, so this is called right after the
  // NURBS call that failed.
  const short type = E_errtyp();
  char text[96];
  // snprintf cuts a long label short to fit the 96 bytes and still ends the text with a null.
  std::snprintf(text, sizeof text, "NURBS library error type %d in %s", static_cast<int>(type),
                E_errlab());
  const int32_t code = (type == 9 || type == 15) ? 1002 : 1001;
  // The code is both reported and returned, so a caller can return it as its own result.
  qkos_ErrorMessage(code, file, line, text);
  return code;
}

namespace {

template <class Store>
Store* NewBlock(const QkMemPool* pool) {
  Store* store = static_cast<Store*>(qkos_Calloc(1, sizeof(Store), pool));
  // The stack is set up only when the block exists; a null block goes back to the caller as it is.
  if (store) N_inurbs(&store->stk);
  return store;
}

}  // namespace

int32_t NewCurveStore(const curve* record, const QkMemPool* pool, QkNurbCurveStore*& store) {
  // store is cleared first, so on every failure path the caller sees null.
  store = nullptr;
  QkNurbCurveStore* made = NewBlock<QkNurbCurveStore>(pool);
  if (!made) return QKG_FAIL(1002, "no memory for a curve record");
  // The target record is set up before the copy, which takes its arrays from the store's own
  // stack, so FreeStore's release of that stack returns them as well.
  U_inicur(&made->rec);
  if (U_curcop(record, &made->rec, &made->stk) != 0) {
    // The error is reported while still pending; then the half-built store is freed together with
    // whatever the copy put on its stack.
    const int32_t rc = QKG_NURBS_FAIL();
    FreeStore(made);
    return rc;
  }
  store = made;
  // 1000 is the success code throughout this file.
  return 1000;
}

int32_t NewSurfaceStore(const surface* record, const QkMemPool* pool, QkNurbSurfaceStore*& store) {
  store = nullptr;
  QkNurbSurfaceStore* made = NewBlock<QkNurbSurfaceStore>(pool);
  if (!made) return QKG_FAIL(1002, "no memory for a surface record");
  // Same order as for a curve: initialize the record, copy into it on the store's stack, and free
  // the whole store if the copy fails.
  U_inisur(&made->rec);
  if (U_surcop(record, &made->rec, &made->stk) != 0) {
    const int32_t rc = QKG_NURBS_FAIL();
    FreeStore(made);
    return rc;
  }
  store = made;
  return 1000;
}

void FreeStore(QkNurbCurveStore* store) {
  if (!store) return;
  // The stack is released before the block, since stk lives inside that block.
  N_enurbs(&store->stk);
  qkos_Free(store, nullptr);
}

void FreeStore(QkNurbSurfaceStore* store) {
  if (!store) return;
  N_enurbs(&store->stk);
  qkos_Free(store, nullptr);
}

int32_t CheckInterval(const QkExtent1d& interval, const char* file, uint32_t line) {
  const double a = interval.GetMin(), b = interval.GetMax();
  // A NaN bound fails the finiteness test, and equal bounds count as empty, so [2, 2] is refused.
  if (Finite(a) && Finite(b) && a < b) return 1000;
  return Fail(1001, file, line, "interval not finite or empty");
}

int32_t CheckDomain(const QkExtent2d& domain, const char* file, uint32_t line) {
  const QkVector2d a = domain.GetMin(), b = domain.GetMax();
  // Both directions must be nonempty; a domain [0, 1] x [3, 3] is refused.
  if (Finite(a) && Finite(b) && a.x < b.x && a.y < b.y) return 1000;
  return Fail(1001, file, line, "UV domain not finite or empty");
}

QkVector3d Affine::Point(const QkVector3d& p) const {
  // The linear part m[r][0..2] is applied, then the translation column m[r][3] is added.
  return QkVector3d(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                    m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                    m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

QkVector3d Affine::Vector(const QkVector3d& v) const {
  // The translation column is left out, because directions and derivatives are not moved by a
  // translation.
  return QkVector3d(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                    m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                    m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

int32_t ReadAffine(const QkMatrix& matrix, Affine& affine, const char* file, uint32_t line) {
  const uint32_t rows = matrix.GetNumRows(), cols = matrix.GetNumColumns();
  // A 3 x 4 matrix stands for the same map with an implied last row 0 0 0 1.
  if (!((rows == 3 || rows == 4) && cols == 4))
    return Fail(1007, file, line, "transform is not a 3 x 4 or 4 x 4 matrix");
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < 4; ++c)
      if (!Finite(matrix.GetAt(r, c))) return Fail(1007, file, line, "transform not finite");
  // The last row of a 4 x 4 must be exactly 0 0 0 1; even a uniform 0 0 0 2 is refused as
  // projective.
  if (rows == 4 && (matrix.GetAt(3, 0) != 0.0 || matrix.GetAt(3, 1) != 0.0 ||
                    matrix.GetAt(3, 2) != 0.0 || matrix.GetAt(3, 3) != 1.0))
    return Fail(1007, file, line, "transform is projective");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) affine.m[r][c] = matrix.GetAt(r, c);
  QkVector3d axes[3];
  // Column c of the linear part is the image of unit axis c, and its length is the scale along
  // that axis.
  for (int c = 0; c < 3; ++c) {
    axes[c] = QkVector3d(affine.m[0][c], affine.m[1][c], affine.m[2][c]);
    affine.scale[c] = axes[c].Length();
  }
  // The determinant of the linear part, as the triple product of the three axis images; a negative
  // value means the map mirrors.
  affine.det = axes[0].Dot(axes[1] * axes[2]);
  affine.maxScale = std::fmax(affine.scale[0], std::fmax(affine.scale[1], affine.scale[2]));
  if (!(std::fabs(affine.det) > 1e-300) || !(affine.maxScale > 0.0))
    return Fail(1007, file, line, "transform is singular");
  // Lengths are compared relative to the largest scale s, and dot products, which grow with s
  // squared, against s squared; for s = 2 each length must lie within 2e-12 of 2 and each dot
  // product within 4e-12 of 0.
  const double s = affine.maxScale, tol = 1e-12 * s * s;
  affine.similarity = std::fabs(affine.scale[0] - s) <= 1e-12 * s &&
                      std::fabs(affine.scale[1] - s) <= 1e-12 * s &&
                      std::fabs(affine.scale[2] - s) <= 1e-12 * s &&
                      std::fabs(axes[0].Dot(axes[1])) <= tol &&
                      std::fabs(axes[0].Dot(axes[2])) <= tol &&
                      std::fabs(axes[1].Dot(axes[2])) <= tol;
  return 1000;
}

int32_t ToRmatrix(const Affine& affine, rmatrix& out, stacks* stk) {
  M_inirma(&out);
  // The matrix's storage comes from stk, so out stays valid only while that stack does.
  if (M_getrma(&out, 3, 3, 0, 4, stk) != 0) return QKG_NURBS_FAIL();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.rows[r][c] = affine.m[r][c];
  // The last row is set to 0 0 0 1 so that the library's matrix is the same affine map.
  out.rows[3][0] = out.rows[3][1] = out.rows[3][2] = 0.0;
  out.rows[3][3] = 1.0;
  return 1000;
}

int32_t JoinContinuity(const QkVector3d* left, const QkVector3d* right, double size,
                       double span) {
  // Tolerances grow with the size but never use a scale below 1; for size 1000 the end points may
  // differ by up to 1e-6 before the join counts as a gap.
  const double scale = std::fmax(1.0, size);
  if (left[0].DistanceBetween(right[0]) > 1e-9 * scale) return QK_CONTINUITY_GAP;
  const double l1 = left[1].Length(), r1 = right[1].Length();
  // A first derivative counts as moving only above still: the rounding of the point's coordinates
  // spread over the span, or 1e-15 of the scale when no span is given.
  const double still =
      std::fmax(1e-15 * scale, span > 0 ? qkr::ToleranceFloorOf(qkr::MagnitudeOf(left[0])) / span
                                        : 0.0);
  // A derivative that does not move, or whose length is NaN, ends the test here with
  // QK_CONTINUITY_G1 and no angle test.
  if (!(l1 > still) || !(r1 > still)) return QK_CONTINUITY_G1;
  const QkVector3d tl = left[1] * (1.0 / l1), tr = right[1] * (1.0 / r1);
  const QkVector3d cross = tl * tr;
  // atan2 of the cross product's length and the dot product stays accurate near 0 and pi, where
  // acos of the dot alone loses precision.
  const double angle = std::atan2(cross.Length(), tl.Dot(tr));
  // Any turn above 1e-6 rad, a reversal of direction included, makes the join only C0.
  if (angle > 1e-6) return QK_CONTINUITY_C0;
  // Curvature vectors (d2 - (d2 . T) T) / |d1|^2.
  const QkVector3d kl = (left[2] - tl * left[2].Dot(tl)) * (1.0 / (l1 * l1));
  const QkVector3d kr = (right[2] - tr * right[2].Dot(tr)) * (1.0 / (r1 * r1));
  const double jump = kl.DistanceBetween(kr);
  // The relative test gets an absolute 1e-9 / scale added so that two nearly straight pieces still
  // pass; curvatures 0.5 and 0.5000001 in one direction jump 1e-7, under 1e-6 x 1.0000001, so the
  // join is C2.
  if (jump > 1e-6 * (kl.Length() + kr.Length()) + 1e-9 / scale) return QK_CONTINUITY_G1;
  return QK_CONTINUITY_C2;
}

int32_t NewCurve(const QkContext& context, uint32_t dimension, const curve* record,
                 QkBSplineCurve*& out) {
  // Null and invalid records are refused before anything is allocated, so these failures leave
  // nothing behind.
  if (!record) return QKG_FAIL(1001, "no NURBS record");
  if (U_curval(record) != 0) return QKG_NURBS_FAIL();
  // Any dimension other than 2 is built as 3; a null result from the allocation in the context is
  // tested for right below.
  QkBSplineCurve* made = new (context) QkBSplineCurve(dimension == 2 ? 2 : 3, record);
  if (!made) return QKG_FAIL(1002, "no memory for a curve");
  // A null record pointer on the new object means its copy of the record found no memory, so the
  // object is deleted before failing.
  if (!made->GetGwNurbPointer()) {
    delete made;
    return QKG_FAIL(1002, "no memory for a curve record");
  }
  out = made;
  return 1000;
}

int32_t NewSurface(const QkContext& context, const surface* record, QkBSplineSurface*& out) {
  if (!record) return QKG_FAIL(1001, "no NURBS record");
  if (U_surval(record) != 0) return QKG_NURBS_FAIL();
  // Surfaces follow the same steps as curves: check the record, allocate in the context, and
  // delete the object if its record copy is missing.
  QkBSplineSurface* made = new (context) QkBSplineSurface(record);
  if (!made) return QKG_FAIL(1002, "no memory for a surface");
  if (!made->GetGwNurbPointer()) {
    delete made;
    return QKG_FAIL(1002, "no memory for a surface record");
  }
  out = made;
  return 1000;
}

int64_t KnotSpan(const double* U, int64_t n, int p, double t, bool fromBelow) {
  // t at or above U[n + 1] takes the last span n, so the domain's end falls on the last polynomial
  // piece.
  if (t >= U[n + 1]) return n;
  if (t <= U[p]) return p;
  // The answer lies in [lo, hi], and U[lo] passes the test because t > U[p] here.
  int64_t lo = p, hi = n;
  while (lo < hi) {
    // Rounding mid up lets lo = mid make progress when hi = lo + 1, so the loop ends.
    const int64_t mid = lo + (hi - lo + 1) / 2;
    // With U = 0 0 0 1 2 2 2 (p = 2, n = 3) and t = 1, fromBelow gives span 2, the piece that ends
    // at 1, and otherwise span 3, the piece that starts at 1.
    if (fromBelow ? U[mid] < t : U[mid] <= t)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

void BasisFunctions(const double* U, int64_t k, int p, double t, double* N) {
  // left[j] and right[j] hold the distances from t to the j-th knot below and above; index 0 is
  // never used.
  double left[GX_MAX_DEGREE + 1], right[GX_MAX_DEGREE + 1];
  N[0] = 1.0;
  // The degree is raised one step at a time: N[0 .. j] of degree j is built in place from degree j
  // - 1 by the triangular Cox-de Boor recurrence.
  for (int j = 1; j <= p; ++j) {
    left[j] = t - U[k + 1 - j];
    right[j] = U[k + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double span = right[r + 1] + left[j - r];
      // A zero span comes from a repeated knot; that term is taken as 0 instead of dividing by
      // zero.
      const double temp = span != 0.0 ? N[r] / span : 0.0;
      // Each lower-degree function is split between two neighbours: its right share goes into
      // N[r], and its left share is carried in saved to the next r; for p = 1, U[k] = 1, U[k + 1]
      // = 2 and t = 1.5, N is 0.5, 0.5.
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

}  // namespace qkg
