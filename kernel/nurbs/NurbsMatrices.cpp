// Matrices: the M_ functions, the transforms the library builds (G_traort, G_tragnr, G_tratrl,
// N_igs124) and their application to points and records (A_trapoi, N_curtra, N_surtra,
// N_sursca).
#include "NurbsInternal.h"

using namespace gx;

namespace gx {

bool AllocMatrix(rmatrix* m, int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s) {
  if (!m) return Fail(kCorrupt), false;
  if (nr < 0 || nc < 0 || nr > 999 || nc > 999) return Fail(kIndex), false;
  if (kind < 0 || kind > 3) return Fail(kCorrupt), false;
  // The + 1 turns last indices into counts: nr = nc = 3 gives the 4 x 4 storage used for
  // transforms.
  double** rows = TakeRows<double>(s, int64_t(nr) + 1, int64_t(nc) + 1);
  if (!rows) return false;
  m->nr = nr;
  m->nc = nc;
  m->rows = rows;
  m->kind = kind;
  m->size3 = size3;
  return true;
}

}  // namespace gx

namespace {

typedef double Mat4[4][4];

void Identity(Mat4& a) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = i == j ? 1.0 : 0.0;
}

// The matrix as 4 x 4 values; an unset matrix is the identity. False (type 14) for another size.
bool Read4(const rmatrix* m, Mat4& a, bool& unset) {
  // A null matrix or one without rows counts as unset, and the identity stands in for it. Callers
  // test `unset` to skip the work entirely.
  unset = M_isrman(m) != 0;
  if (unset) {
    Identity(a);
    return true;
  }
  // Only storage with last indices 3 and 3 is accepted as a transform.
  if (m->nr != 3 || m->nc != 3) return Fail(kCorrupt), false;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m->rows[i][j];
      // A single NaN or infinite entry rejects the whole matrix, so no caller sees a partly filled
      // copy.
      if (!Finite(a[i][j])) return Fail(kCorrupt), false;
    }
  return true;
}

// Gives m 4 x 4 storage from s when it is unset and writes the values.
bool Write4(rmatrix* m, const Mat4& a, stacks* s) {
  if (!m) return Fail(kCorrupt), false;
  // An unset matrix gets 4 x 4 storage of kind 0 with size3 4 from s. An allocated matrix of any
  // other size is refused, not resized.
  if (M_isrman(m)) {
    if (!AllocMatrix(m, 3, 3, 0, 4, s)) return false;
  } else if (m->nr != 3 || m->nc != 3) {
    return Fail(kCorrupt), false;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m->rows[i][j] = a[i][j];
  return true;
}

// The homogeneous divisor of a point and the moved point.
double Apply(const Mat4& a, const point& p, point& out) {
  // d is the bottom row applied to (x, y, z, 1). For an affine bottom row (0, 0, 0, 1) it is 1.
  // The division is not guarded here, so both callers test d after the call.
  const double d = a[3][0] * p.x + a[3][1] * p.y + a[3][2] * p.z + a[3][3];
  out = P3((a[0][0] * p.x + a[0][1] * p.y + a[0][2] * p.z + a[0][3]) / d,
           (a[1][0] * p.x + a[1][1] * p.y + a[1][2] * p.z + a[1][3]) / d,
           (a[2][0] * p.x + a[2][1] * p.y + a[2][2] * p.z + a[2][3]) / d);
  return d;
}

// Unit: fails with kCorrupt when the length is not finite, and with kNumeric when it is below
// kZeroVector. u is written only on success.
bool Unit(const point* v, point& u) {
  const double len = Norm(*v);
  if (!Finite(len)) return Fail(kCorrupt), false;
  if (len < kZeroVector) return Fail(kNumeric), false;
  u = P3(v->x / len, v->y / len, v->z / len);
  return true;
}

// Moves `count` poles by the matrix into `out` (same layout). Affine rows keep the weights;
// projective rows scale each weight by its divisor over a[3][3], so the record keeps its
// geometry. `is3d` tells whether the poles carry z; the result keeps the two-dimensional mark
// when every moved z is 0.
bool MovePoles(const Mat4& a, const cpoint* in, cpoint* out, int64_t count, bool is3d) {
  // Affine means the bottom row has no x, y or z part. Then every divisor equals a[3][3].
  const bool affine = a[3][0] == 0 && a[3][1] == 0 && a[3][2] == 0;
  // A zero a[3][3] would make every affine divisor 0, and it is the reference for scaling
  // projective weights.
  if (a[3][3] == 0) return Fail(kNumeric), false;
  bool anyZ = false;
  bool sameDivisor = true;
  double first = 0;
  for (int64_t i = 0; i < count; ++i) {
    point moved;
    const double d = Apply(a, Euclid(in[i]), moved);
    // Zero, infinite or NaN divisors and non-finite results fail with kNumeric, and out is left
    // partly written.
    if (!(d != 0) || !Finite(d) || !FiniteP(moved)) return Fail(kNumeric), false;
    if (i == 0) first = d;
    sameDivisor = sameDivisor && d == first;
    // Copying in[i].w keeps each pole's own weight, including its no-weight mark, for affine
    // matrices.
    out[i] = cpoint{moved.x, moved.y, moved.z, in[i].w};
    // The weight is scaled by the divisor relative to a[3][3]. Example: a[3][3] = 2 and d = 4
    // double the weight WOf reads.
    if (!affine) out[i].w = WOf(in[i]) * (d / a[3][3]);
    // Only poles that carry a weight are checked for a positive result.
    if (out[i].w <= 0 && HasW(out[i])) return Fail(kWeight), false;
    anyZ = anyZ || moved.z != 0;
  }
  // If every divisor was the same, all weights would be scaled by one common factor. Such a factor
  // does not change the rational shape, so the original weights and marks are put back.
  if (!affine && sameDivisor)
    for (int64_t i = 0; i < count; ++i) out[i].w = in[i].w;
  // Two-dimensional input stays two-dimensional only if the transform left every z at exactly 0.
  if (!is3d && !anyZ)
    for (int64_t i = 0; i < count; ++i) out[i].z = GX_NO_Z;
  return true;
}

}  // namespace

extern "C" {

// M_inirma: marks m as unset (indices -1, no rows) without releasing any storage it held. A null m
// returns 1 with no error set.
short M_inirma(rmatrix* m) {
  if (!m) return 1;
  m->nr = -1;
  m->nc = -1;
  m->rows = nullptr;
  m->kind = 0;
  m->size3 = 0;
  return 0;
}

short M_isrman(const rmatrix* m) { return (!m || !m->rows) ? 1 : 0; }

// M_getrma: the status form of AllocMatrix, 0 on success and 1 on failure, with errors attributed
// to M_GETRMA.
short M_getrma(rmatrix* m, int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s) {
  Routine r("M_GETRMA");
  return AllocMatrix(m, nr, nc, kind, size3, s) ? 0 : 1;
}

// M_rmarmp: gives null for an unset matrix, so callers cannot index into missing rows.
double** M_rmarmp(const rmatrix* m) { return M_isrman(m) ? nullptr : m->rows; }

// M_chkfop: answers 0 only when both operands and their quotient are finite and the denominator is
// nonzero. The third argument is ignored.
short M_chkfop(double numerator, double denominator, short) {
  if (Finite(numerator) && Finite(denominator) && denominator != 0 &&
      Finite(numerator / denominator))
    return 0;
  // An error that is already pending is kept. Otherwise kNumeric is set under the current
  // routine's name, or under M_CHKFOP when that name is empty.
  if (!ErrorPending()) E_seterr(kNumeric, *CurrentRoutine() ? CurrentRoutine() : "M_CHKFOP");
  return 1;
}

// M_rmamul: out = a * b, where an unset operand acts as the identity. Every result is built in
// temporary storage first, so out may be a or b.
short M_rmamul(const rmatrix* a, const rmatrix* b, rmatrix* out, stacks* s) {
  Routine r("M_RMAMUL");
  if (!a || !b || !out) return Fail(kCorrupt);
  const bool ua = M_isrman(a), ub = M_isrman(b);
  // Identity times identity leaves out unset, but any storage out held is not released.
  if (ua && ub) return M_inirma(out);
  if (ua || ub) {
    // The identity times the other: a copy of it.
    const rmatrix* src = ua ? b : a;
    if (src->nr < 0 || src->nc < 0 || src->nr > 999 || src->nc > 999) return Fail(kCorrupt);
    if (src == out) return 0;
    // Copying through a temporary keeps the values intact even when out shares src's rows.
    TempStack tmp;
    double** copy = TakeRows<double>(tmp.get(), int64_t(src->nr) + 1, int64_t(src->nc) + 1);
    if (!copy) return 1;
    for (int32_t i = 0; i <= src->nr; ++i)
      for (int32_t j = 0; j <= src->nc; ++j) copy[i][j] = src->rows[i][j];
    // out keeps its own storage when its size matches. Otherwise new rows come from s, and the
    // kind and size3 are taken from src.
    if (M_isrman(out) || out->nr != src->nr || out->nc != src->nc) {
      rmatrix fresh;
      if (!AllocMatrix(&fresh, src->nr, src->nc, src->kind, src->size3, s)) return 1;
      *out = fresh;
    }
    for (int32_t i = 0; i <= src->nr; ++i)
      for (int32_t j = 0; j <= src->nc; ++j) out->rows[i][j] = copy[i][j];
    return 0;
  }
  // The inner dimensions must agree as last indices: a's last column index must equal b's last row
  // index.
  if (a->nc != b->nr || a->nr < 0 || a->nc < 0 || b->nc < 0 || a->nr > 999 || a->nc > 999 ||
      b->nc > 999)
    return Fail(kCorrupt);
  TempStack tmp;
  double** prod = TakeRows<double>(tmp.get(), int64_t(a->nr) + 1, int64_t(b->nc) + 1);
  if (!prod) return 1;
  for (int32_t i = 0; i <= a->nr; ++i)
    for (int32_t j = 0; j <= b->nc; ++j) {
      double sum = 0;
      // k runs through a->nc inclusive, because the indices are last indices, not counts.
      for (int32_t k = 0; k <= a->nc; ++k) sum += a->rows[i][k] * b->rows[k][j];
      prod[i][j] = sum;
    }
  // A resized out takes its kind and size3 from a.
  if (M_isrman(out) || out->nr != a->nr || out->nc != b->nc) {
    rmatrix fresh;
    if (!AllocMatrix(&fresh, a->nr, b->nc, a->kind, a->size3, s)) return 1;
    *out = fresh;
  }
  for (int32_t i = 0; i <= a->nr; ++i)
    for (int32_t j = 0; j <= b->nc; ++j) out->rows[i][j] = prod[i][j];
  return 0;
}

// A_trapoi: reports failure only as status 1 and sets no error. An unset matrix copies p
// unchanged. Entries are not checked for finiteness here.
short A_trapoi(const point* p, const rmatrix* m, point* out) {
  if (!p || !out) return 1;
  if (M_isrman(m)) {
    *out = *p;
    return 0;
  }
  if (m->nr != 3 || m->nc != 3) return 1;
  Mat4 a;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = m->rows[i][j];
  point moved;
  const double d = Apply(a, *p, moved);
  // On a zero or non-finite divisor, out keeps its old value.
  if (!(d != 0) || !Finite(d)) return 1;
  *out = moved;
  return 0;
}

// G_traort: builds the rigid map that takes frame 1 to frame 2. Each axis is normalised but used
// as given. Any axis that cannot be normalised fails with that axis's error, and m is then
// unchanged.
short G_traort(const point* o1, const point* x1, const point* y1, const point* z1, const point* o2,
               const point* x2, const point* y2, const point* z2, rmatrix* m, stacks* s) {
  Routine r("G_TRAORT");
  if (!o1 || !x1 || !y1 || !z1 || !o2 || !x2 || !y2 || !z2 || !m) return Fail(kCorrupt);
  if (!FiniteP(*o1) || !FiniteP(*o2)) return Fail(kCorrupt);
  point a[3], b[3];
  if (!Unit(x1, a[0]) || !Unit(y1, a[1]) || !Unit(z1, a[2]) || !Unit(x2, b[0]) || !Unit(y2, b[1]) ||
      !Unit(z2, b[2]))
    return 1;
  // R = B * A^T: a vector with local coordinates c in frame 1 (c_k = a_k . v) goes to
  // sum c_k b_k.
  Mat4 t;
  Identity(t);
  const double* bc[3] = {&b[0].x, &b[1].x, &b[2].x};
  const double* ac[3] = {&a[0].x, &a[1].x, &a[2].x};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      // Entry (i, j) of B * A^T is the sum over k of b_k[i] * a_k[j], where a_k and b_k are the
      // unit axes.
      for (int k = 0; k < 3; ++k) sum += bc[k][i] * ac[k][j];
      t[i][j] = sum;
    }
  const double o[3] = {o1->x, o1->y, o1->z};
  const double q[3] = {o2->x, o2->y, o2->z};
  // The translation is chosen so that R * o1 + T = o2, which maps origin o1 exactly onto o2.
  for (int i = 0; i < 3; ++i) t[i][3] = q[i] - (t[i][0] * o[0] + t[i][1] * o[1] + t[i][2] * o[2]);
  return Write4(m, t, s) ? 0 : 1;
}

// G_tragnr: rotation by `degrees` about the axis through p with direction d, using the axis-angle
// formula. Looking against u, a positive angle turns counterclockwise; about +z, the top-left
// block is (c, -s; s, c).
short G_tragnr(const point* p, const point* d, double degrees, rmatrix* m, stacks* s) {
  Routine r("G_TRAGNR");
  if (!p || !d || !m || !FiniteP(*p) || !Finite(degrees)) return Fail(kCorrupt);
  point u;
  if (!Unit(d, u)) return 1;
  double c, sn;
  CosSinDeg(degrees, c, sn);
  const double k = 1.0 - c;
  Mat4 t;
  Identity(t);
  t[0][0] = c + k * u.x * u.x;
  t[0][1] = k * u.x * u.y - sn * u.z;
  t[0][2] = k * u.x * u.z + sn * u.y;
  t[1][0] = k * u.y * u.x + sn * u.z;
  t[1][1] = c + k * u.y * u.y;
  t[1][2] = k * u.y * u.z - sn * u.x;
  t[2][0] = k * u.z * u.x - sn * u.y;
  t[2][1] = k * u.z * u.y + sn * u.x;
  t[2][2] = c + k * u.z * u.z;
  const double o[3] = {p->x, p->y, p->z};
  // T = p - R * p leaves every point of the axis fixed.
  for (int i = 0; i < 3; ++i) t[i][3] = o[i] - (t[i][0] * o[0] + t[i][1] * o[1] + t[i][2] * o[2]);
  return Write4(m, t, s) ? 0 : 1;
}

// G_tratrl: a pure translation by to - from, with the identity for its 3 x 3 part.
short G_tratrl(const point* from, const point* to, rmatrix* m, stacks* s) {
  Routine r("G_TRATRL");
  if (!from || !to || !m || !FiniteP(*from) || !FiniteP(*to)) return Fail(kCorrupt);
  Mat4 t;
  Identity(t);
  t[0][3] = to->x - from->x;
  t[1][3] = to->y - from->y;
  t[2][3] = to->z - from->z;
  return Write4(m, t, s) ? 0 : 1;
}

// N_igs124: puts M in the upper 3 x 3 block and T in the last column, under a (0, 0, 0, 1) bottom
// row. Any non-finite input fails before m is touched.
short N_igs124(const double M[3][3], const double T[3], rmatrix* m, stacks* s) {
  Routine r("N_IGS124");
  if (!M || !T || !m) return Fail(kCorrupt);
  Mat4 t;
  Identity(t);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t[i][j] = M[i][j];
    t[i][3] = T[i];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (!Finite(t[i][j])) return Fail(kCorrupt);
  return Write4(m, t, s) ? 0 : 1;
}

// N_curtra: transforms the curve's poles in place. An unset matrix leaves the curve unchanged, but
// only after both the curve and the matrix have been checked.
short N_curtra(curve* c, const rmatrix* m) {
  Routine r("N_CURTRA");
  Curve data;
  if (!ReadCurve(c, data)) return 1;
  Mat4 a;
  bool unset;
  if (!Read4(m, a, unset)) return 1;
  if (unset) return 0;
  TempStack tmp;
  // The poles are moved into temporary storage, so a failure part way through leaves c->P as it
  // was.
  cpoint* moved = TakeArray<cpoint>(tmp.get(), int64_t(data.n) + 1);
  if (!moved || !MovePoles(a, data.P, moved, int64_t(data.n) + 1, data.is3d)) return 1;
  std::memcpy(c->P, moved, sizeof(cpoint) * (size_t(data.n) + 1));
  return 0;
}

short N_surtra(surface* sf, const rmatrix* m) {
  Routine r("N_SURTRA");
  Surface data;
  if (!ReadSurface(sf, data)) return 1;
  Mat4 a;
  bool unset;
  if (!Read4(m, a, unset)) return 1;
  if (unset) return 0;
  // Example: n = 2 and m = 3 give a 3 x 4 grid of 12 poles.
  const int64_t rows = int64_t(data.n) + 1, cols = int64_t(data.m) + 1;
  TempStack tmp;
  cpoint* moved = TakeArray<cpoint>(tmp.get(), rows * cols);
  cpoint* flat = TakeArray<cpoint>(tmp.get(), rows * cols);
  if (!moved || !flat) return 1;
  // The pole rows are copied into one contiguous run because MovePoles takes a single array. The
  // two-dimensional test therefore covers the whole grid at once.
  for (int64_t i = 0; i < rows; ++i)
    std::memcpy(flat + i * cols, data.P[i], sizeof(cpoint) * size_t(cols));
  if (!MovePoles(a, flat, moved, rows * cols, data.is3d)) return 1;
  for (int64_t i = 0; i < rows; ++i)
    std::memcpy(sf->P[i], moved + i * cols, sizeof(cpoint) * size_t(cols));
  return 0;
}

// N_sursca: scales the pole coordinates in place, axis by axis. Weights are untouched, and z is
// scaled only on poles that carry it. Zero or negative factors are not refused.
short N_sursca(surface* sf, const point* factors) {
  Routine r("N_SURSCA");
  Surface data;
  if (!ReadSurface(sf, data)) return 1;
  if (!factors || !FiniteP(*factors)) return Fail(kCorrupt);
  for (int32_t i = 0; i <= data.n; ++i)
    for (int32_t j = 0; j <= data.m; ++j) {
      cpoint& c = sf->P[i][j];
      c.x *= factors->x;
      c.y *= factors->y;
      if (HasZ(c)) c.z *= factors->z;
    }
  return 0;
}

}  // extern "C"
