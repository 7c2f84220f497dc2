// Records: their checks, the working forms, and the U_ utilities (initialising, sizing,
// breaking up, copying, re-knotting, dimension and direction changes, predicates).
#include "NurbsInternal.h"

using namespace gx;

namespace gx {

// Returns true as soon as any pole in P[0 .. count-1] has a weight, and false for a count of 0;
// Is3dPoles below does the same test for a z coordinate.
bool IsRationalPoles(const cpoint* P, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    if (HasW(P[i])) return true;
  return false;
}

bool Is3dPoles(const cpoint* P, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    if (HasZ(P[i])) return true;
  return false;
}

// Checks the record's header and makes a working form that points at the record's own arrays. The
// checks are: pointers are set, 1 <= p <= kMaxDegree, p <= n < kMaxPoles, and the domain U[p] <
// U[n+1] is not empty. Each failure reports its own code through Fail. For example, n = 3 and p =
// 2 give knots U[0 .. 6] and the domain U[2] .. U[4].
bool ReadCurve(const curve* c, Curve& out, bool flags) {
  if (!c || c->n < 0 || !c->U || !c->P) return Fail(kCorrupt), false;
  if (c->p < 1 || c->p > kMaxDegree) return Fail(kDegree), false;
  if (c->n < c->p || c->n >= kMaxPoles) return Fail(kCurveDef), false;
  if (!(c->U[c->p] < c->U[c->n + 1])) return Fail(kKnots), false;
  out.n = c->n;
  out.p = c->p;
  out.U = c->U;
  out.P = c->P;
  // With flags false, rational and is3d stay false even when the poles carry weights or z.
  out.rational = flags && IsRationalPoles(c->P, int64_t(c->n) + 1);
  out.is3d = flags && Is3dPoles(c->P, int64_t(c->n) + 1);
  return true;
}

// Makes the same checks as ReadCurve in both directions, and also requires every row pointer P[i]
// to be set, even when flags is false.
bool ReadSurface(const surface* s, Surface& out, bool flags) {
  if (!s || s->n < 0 || s->m < 0 || !s->U || !s->V || !s->P) return Fail(kCorrupt), false;
  if (s->p < 1 || s->p > kMaxDegree || s->q < 1 || s->q > kMaxDegree) return Fail(kDegree), false;
  if (s->n < s->p || s->m < s->q || s->n >= kMaxPoles || s->m >= kMaxPoles)
    return Fail(kSurfaceDef), false;
  if (!(s->U[s->p] < s->U[s->n + 1]) || !(s->V[s->q] < s->V[s->m + 1])) return Fail(kKnots), false;
  out.n = s->n;
  out.m = s->m;
  out.p = s->p;
  out.q = s->q;
  out.U = s->U;
  out.V = s->V;
  out.P = s->P;
  out.rational = false;
  out.is3d = false;
  for (int32_t i = 0; i <= s->n; ++i) {
    if (!s->P[i]) return Fail(kCorrupt), false;
    if (!flags) continue;
    out.rational = out.rational || IsRationalPoles(s->P[i], int64_t(s->m) + 1);
    out.is3d = out.is3d || Is3dPoles(s->P[i], int64_t(s->m) + 1);
  }
  return true;
}

// Requires at least 2(p+1) finite, non-decreasing knots, with no run of equal knots longer than
// p+1 and a non-empty domain U[p] < U[count-p-1]. For p = 2, the knots 0 0 0 1 1 1 pass, while 0 0
// 0 0 1 1 fails with kMultiplicity at the fourth 0. countType is the code reported when there are
// too few knots.
bool CheckKnots(const double* U, int32_t count, int p, short countType) {
  if (!U) return Fail(kCorrupt), false;
  if (count < 2 * (p + 1)) return Fail(countType), false;
  int run = 1;
  for (int32_t i = 0; i < count; ++i) {
    if (!Finite(U[i])) return Fail(kCorrupt), false;
    if (i == 0) continue;
    if (U[i] < U[i - 1]) return Fail(kKnots), false;
    run = U[i] == U[i - 1] ? run + 1 : 1;
    if (run > p + 1) return Fail(kMultiplicity), false;
  }
  if (!(U[p] < U[count - p - 1])) return Fail(kKnots), false;
  return true;
}

namespace {

// Requires the first and last p+1 knots to be equal. It reads U[count-1-p], so callers run
// CheckKnots first and rely on && to stop at its failure.
bool CheckClamped(const double* U, int32_t count, int p) {
  for (int i = 1; i <= p; ++i)
    if (U[i] != U[0] || U[count - 1 - i] != U[count - 1]) return Fail(kKnots), false;
  return true;
}

// Requires finite x and y, and a finite z only where z is present. A weight that is present must
// be positive and finite, and a bad weight reports kWeight rather than kCorrupt.
bool CheckPoles(const cpoint* P, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const cpoint& c = P[i];
    if (!Finite(c.x) || !Finite(c.y) || (HasZ(c) && !Finite(c.z))) return Fail(kCorrupt), false;
    if (HasW(c) && !(c.w > 0 && Finite(c.w))) return Fail(kWeight), false;
  }
  return true;
}

// The bounding box diagonal of poles and the tolerance of closure.
double ClosureTolerance(const cpoint* const* rows, int64_t nrows, int64_t ncols) {
  // The first flag seeds the box from the first pole; the zero starting values remain only when
  // there are no poles, which gives a diagonal of 0.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool first = true;
  for (int64_t i = 0; i < nrows; ++i)
    for (int64_t j = 0; j < ncols; ++j) {
      const point e = Euclid(rows[i][j]);
      const double v[3] = {e.x, e.y, e.z};
      for (int k = 0; k < 3; ++k) {
        if (first || v[k] < lo[k]) lo[k] = v[k];
        if (first || v[k] > hi[k]) hi[k] = v[k];
      }
      first = false;
    }
  const double diag = Norm(P3(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]));
  // The fmax keeps the tolerance at kClosed or more for small nets: a diagonal of 0.2 gives
  // kClosed, and a diagonal of 50 gives 50 * kClosed.
  return kClosed * std::fmax(1.0, diag);
}

// Poles match when their Euclidean positions are within tol and their weights differ by at most
// kClosed times the larger weight.
bool SamePole(const cpoint& a, const cpoint& b, double tol) {
  if (Norm(Sub(Euclid(a), Euclid(b))) > tol) return false;
  const double wa = WOf(a), wb = WOf(b);
  return std::fabs(wa - wb) <= kClosed * std::fmax(wa, wb);
}

}  // namespace

bool CheckCurve(const Curve& c) {
  // The knot count is n+1 poles plus p+1; n = 3 and p = 2 give 7.
  const int32_t count = c.n + c.p + 2;
  return CheckKnots(c.U, count, c.p, kCurveDef) && CheckClamped(c.U, count, c.p) &&
         CheckPoles(c.P, int64_t(c.n) + 1);
}

bool CheckSurface(const Surface& s) {
  if (!CheckKnots(s.U, s.n + s.p + 2, s.p, kSurfaceDef) ||
      !CheckKnots(s.V, s.m + s.q + 2, s.q, kSurfaceDef) || !CheckClamped(s.U, s.n + s.p + 2, s.p) ||
      !CheckClamped(s.V, s.m + s.q + 2, s.q))
    return false;
  // Poles are checked only after all four knot checks have passed, one row at a time.
  for (int32_t i = 0; i <= s.n; ++i)
    if (!CheckPoles(s.P[i], int64_t(s.m) + 1)) return false;
  return true;
}

// Takes uninitialised arrays from s and sets the fields only when both allocations succeed.
// rational and is3d are not touched.
bool MakeCurve(Curve& c, int32_t n, int p, stacks* s) {
  if (p < 1 || p > kMaxDegree) return Fail(kDegree), false;
  if (n < p || n >= kMaxPoles) return Fail(kCurveDef), false;
  double* U = TakeArray<double>(s, int64_t(n) + p + 2);
  cpoint* P = TakeArray<cpoint>(s, int64_t(n) + 1);
  if (!U || !P) return false;
  c.n = n;
  c.p = p;
  c.U = U;
  c.P = P;
  return true;
}

bool MakeSurface(Surface& c, int32_t n, int32_t m, int p, int q, stacks* s) {
  if (p < 1 || p > kMaxDegree || q < 1 || q > kMaxDegree) return Fail(kDegree), false;
  if (n < p || m < q || n >= kMaxPoles || m >= kMaxPoles) return Fail(kSurfaceDef), false;
  double* U = TakeArray<double>(s, int64_t(n) + p + 2);
  double* V = TakeArray<double>(s, int64_t(m) + q + 2);
  cpoint** P = TakeRows<cpoint>(s, int64_t(n) + 1, int64_t(m) + 1);
  if (!U || !V || !P) return false;
  c.n = n;
  c.m = m;
  c.p = p;
  c.q = q;
  c.U = U;
  c.V = V;
  c.P = P;
  return true;
}

// Builds the copy in a local and assigns out only at the end, so out is unchanged on failure and
// may be the same object as in.
bool CopyCurve(const Curve& in, Curve& out, stacks* s) {
  Curve c;
  if (!MakeCurve(c, in.n, in.p, s)) return false;
  std::memcpy(c.U, in.U, sizeof(double) * (size_t(in.n) + in.p + 2));
  std::memcpy(c.P, in.P, sizeof(cpoint) * (size_t(in.n) + 1));
  c.rational = in.rational;
  c.is3d = in.is3d;
  out = c;
  return true;
}

// Points the record at fresh copies on s and records s as its stack. The arrays the record held
// before are not released here, and the rational and is3d flags are not stored.
bool StoreCurve(const Curve& c, curve* out, stacks* s) {
  if (!out) return Fail(kCorrupt), false;
  Curve copy;
  if (!CopyCurve(c, copy, s)) return false;
  out->n = copy.n;
  out->p = static_cast<int16_t>(copy.p);
  out->U = copy.U;
  out->P = copy.P;
  out->stk = s;
  return true;
}

bool StoreSurface(const Surface& c, surface* out, stacks* s) {
  if (!out) return Fail(kCorrupt), false;
  Surface copy;
  if (!MakeSurface(copy, c.n, c.m, c.p, c.q, s)) return false;
  std::memcpy(copy.U, c.U, sizeof(double) * (size_t(c.n) + c.p + 2));
  std::memcpy(copy.V, c.V, sizeof(double) * (size_t(c.m) + c.q + 2));
  // Rows are copied one by one because P is an array of separate row arrays.
  for (int32_t i = 0; i <= c.n; ++i)
    std::memcpy(copy.P[i], c.P[i], sizeof(cpoint) * (size_t(c.m) + 1));
  out->n = copy.n;
  out->m = copy.m;
  out->p = static_cast<int16_t>(copy.p);
  out->q = static_cast<int16_t>(copy.q);
  out->U = copy.U;
  out->V = copy.V;
  out->P = copy.P;
  out->stk = s;
  return true;
}

// Maps the domain [U[p], U[count-p-1]] linearly onto [r0, r1], sets the end knots exactly, and
// clamps inner knots against rounding. The caller must ensure U[p] < U[count-p-1]. For example, p
// = 2, U = 0 0 0 1 2 2 2 and the range 10 .. 20 give scale 5 and the result 10 10 10 15 20 20 20.
void Reknot(double* U, int32_t count, int p, double r0, double r1) {
  const double a = U[p], b = U[count - p - 1];
  const double scale = (r1 - r0) / (b - a);
  for (int32_t i = 0; i < count; ++i) {
    if (i <= p) {
      U[i] = r0;
    } else if (i >= count - p - 1) {
      U[i] = r1;
    } else {
      const double t = r0 + (U[i] - a) * scale;
      U[i] = t < r0 ? r0 : (t > r1 ? r1 : t);
    }
  }
}

// Poles without a weight get 1, and existing weights are kept.
void MakeRational(Curve& c) {
  for (int32_t i = 0; i <= c.n; ++i)
    if (!HasW(c.P[i])) c.P[i].w = 1.0;
  c.rational = true;
}

// For dir 1 the line is column index, read down the first index with the U knots; for any other
// dir it is row index with the V knots. Only the poles are copied to st, and the knot array is
// shared with the surface.
bool SurfaceLine(const Surface& s, int dir, int32_t index, Curve& out, stacks* st) {
  const bool alongU = dir == 1;
  const int32_t n = alongU ? s.n : s.m;
  cpoint* P = TakeArray<cpoint>(st, int64_t(n) + 1);
  if (!P) return false;
  for (int32_t k = 0; k <= n; ++k) P[k] = alongU ? s.P[k][index] : s.P[index][k];
  out.n = n;
  out.p = alongU ? s.p : s.q;
  out.U = alongU ? s.U : s.V;
  out.P = P;
  out.rational = s.rational;
  out.is3d = s.is3d;
  return true;
}

}  // namespace gx

namespace {

// count is taken in pairs: every value must be finite, and each pair must satisfy range[i] <
// range[i+1]. For example, 3 .. 3 fails with kParameter.
bool ValidRange(const double* range, int count) {
  if (!range) return Fail(kCorrupt), false;
  for (int i = 0; i < count; ++i)
    if (!Finite(range[i])) return Fail(kCorrupt), false;
  for (int i = 0; i < count; i += 2)
    if (!(range[i] < range[i + 1])) return Fail(kParameter), false;
  return true;
}

// Blank poles have no z and no weight, so a fresh record reads as a planar, non-rational curve.
void FillEmptyPoles(cpoint* P, int64_t count) {
  for (int64_t i = 0; i < count; ++i) P[i] = cpoint{0, 0, GX_NO_Z, GX_NO_WEIGHT};
}

// Data of a record without the degree and domain checks: for the accessors, which only need
// a filled record.
bool Filled(const curve* c) { return c && c->n >= 0 && c->U && c->P; }
// n = -1 or m = -1, which the U_ini routines set, makes a record count as not filled.
bool Filled(const surface* s) { return s && s->n >= 0 && s->m >= 0 && s->U && s->V && s->P; }

}  // namespace

extern "C" {

// Returns 1 only for a null pointer. n = -1 marks the record as empty for Filled.
short U_inicur(curve* c) {
  if (!c) return 1;
  *c = curve{-1, 0, nullptr, nullptr, nullptr};
  return 0;
}

short U_inisur(surface* s) {
  if (!s) return 1;
  *s = surface{-1, -1, 0, 0, nullptr, nullptr, nullptr, nullptr};
  return 0;
}

short U_inicfn(cfunction* f) {
  if (!f) return 1;
  *f = cfunction{-1, 0, nullptr, nullptr, nullptr};
  return 0;
}

short U_inigcp(gcprec* g) {
  if (!g) return 1;
  g->start = NAN;
  g->samples = 0;
  g->reserved = 0;
  return 0;
}

// k must be the last knot index n+p+1; for example, n = 3 and p = 2 require k = 6. Only the poles
// are filled here, and the record's previous arrays are simply replaced.
short U_curchk(curve* c, int32_t n, int32_t p, int32_t k, const char* label, stacks* s) {
  Routine r(label ? label : "U_CURCHK");
  if (!c) return Fail(kCorrupt);
  if (p < 1 || p > kMaxDegree) return Fail(kDegree);
  if (n < p || n >= kMaxPoles || int64_t(k) != int64_t(n) + p + 1) return Fail(kCurveDef);
  Curve data;
  if (!MakeCurve(data, n, p, s)) return 1;
  FillEmptyPoles(data.P, int64_t(n) + 1);
  c->n = n;
  c->p = static_cast<int16_t>(p);
  c->U = data.U;
  c->P = data.P;
  c->stk = s;
  return 0;
}

short U_surchk(surface* sf, int32_t n, int32_t m, int32_t p, int32_t q, int32_t r, int32_t t,
               const char* label, stacks* s) {
  Routine rt(label ? label : "U_SURCHK");
  if (!sf) return Fail(kCorrupt);
  if (p < 1 || p > kMaxDegree || q < 1 || q > kMaxDegree) return Fail(kDegree);
  // r and t follow the same rule as k in U_curchk, one per direction.
  if (n < p || m < q || n >= kMaxPoles || m >= kMaxPoles || int64_t(r) != int64_t(n) + p + 1 ||
      int64_t(t) != int64_t(m) + q + 1)
    return Fail(kSurfaceDef);
  Surface data;
  if (!MakeSurface(data, n, m, p, q, s)) return 1;
  for (int32_t i = 0; i <= n; ++i) FillEmptyPoles(data.P[i], int64_t(m) + 1);
  sf->n = n;
  sf->m = m;
  sf->p = static_cast<int16_t>(p);
  sf->q = static_cast<int16_t>(q);
  sf->U = data.U;
  sf->V = data.V;
  sf->P = data.P;
  sf->stk = s;
  return 0;
}

// Every output is optional. The pointers handed out are the record's own arrays, so writing
// through them changes the record, and k is the last knot index n+p+1.
short U_curbre(const curve* c, int32_t* n, cpoint** P, int16_t* p, int32_t* k, double** U) {
  if (!Filled(c)) return 1;
  if (n) *n = c->n;
  if (P) *P = c->P;
  if (p) *p = c->p;
  if (k) *k = c->n + c->p + 1;
  if (U) *U = c->U;
  return 0;
}

short U_curpwu(const curve* c, cpoint** P, double** U) {
  return U_curbre(c, nullptr, P, nullptr, nullptr, U);
}

short U_curpol(const curve* c, int32_t* n, cpoint** P) {
  return U_curbre(c, n, P, nullptr, nullptr, nullptr);
}

short U_curknt(const curve* c, int32_t* k, double** U) {
  return U_curbre(c, nullptr, nullptr, nullptr, k, U);
}

short U_curknp(const curve* c, knotrec* knots) {
  if (!knots) return 1;
  // The knotrec gets the last knot index rather than the knot count.
  return U_curbre(c, nullptr, nullptr, nullptr, &knots->m, &knots->U);
}

short U_curdeg(const curve* c, int16_t* p) {
  return U_curbre(c, nullptr, nullptr, p, nullptr, nullptr);
}

short U_curpar(const curve* c, double* t0, double* t1) {
  // Reads the domain U[p] .. U[n+1] without the degree or knot-order checks of ReadCurve.
  if (!Filled(c) || c->p < 0 || !t0 || !t1) return 1;
  *t0 = c->U[c->p];
  *t1 = c->U[c->n + 1];
  return 0;
}

short U_surbre(const surface* sf, int32_t* n, int32_t* m, cpoint*** P, int16_t* p, int16_t* q,
               int32_t* r, int32_t* t, double** U, double** V) {
  if (!Filled(sf)) return 1;
  if (n) *n = sf->n;
  if (m) *m = sf->m;
  if (P) *P = sf->P;
  if (p) *p = sf->p;
  if (q) *q = sf->q;
  if (r) *r = sf->n + sf->p + 1;
  if (t) *t = sf->m + sf->q + 1;
  if (U) *U = sf->U;
  if (V) *V = sf->V;
  return 0;
}

short U_surpwu(const surface* sf, cpoint*** P, double** U, double** V) {
  return U_surbre(sf, nullptr, nullptr, P, nullptr, nullptr, nullptr, nullptr, U, V);
}

short U_surknt(const surface* sf, int32_t* r, int32_t* t, double** U, double** V) {
  return U_surbre(sf, nullptr, nullptr, nullptr, nullptr, nullptr, r, t, U, V);
}

short U_surdeg(const surface* sf, int16_t* p, int16_t* q) {
  return U_surbre(sf, nullptr, nullptr, nullptr, p, q, nullptr, nullptr, nullptr, nullptr);
}

short U_surpar(const surface* sf, double* u0, double* u1, double* v0, double* v1) {
  if (!Filled(sf) || sf->p < 0 || sf->q < 0 || !u0 || !u1 || !v0 || !v1) return 1;
  *u0 = sf->U[sf->p];
  *u1 = sf->U[sf->n + 1];
  *v0 = sf->V[sf->q];
  *v1 = sf->V[sf->m + 1];
  return 0;
}

short U_iscurr(const curve* c) {
  // Scans the poles on each call instead of using any stored flag.
  return Filled(c) && IsRationalPoles(c->P, int64_t(c->n) + 1) ? 1 : 0;
}

short U_iscur3(const curve* c) { return Filled(c) && Is3dPoles(c->P, int64_t(c->n) + 1) ? 1 : 0; }

short U_iscurc(const curve* c) {
  if (!Filled(c)) return 0;
  const cpoint* rows[1] = {c->P};
  const double tol = ClosureTolerance(rows, 1, int64_t(c->n) + 1);
  // Only the positions of the first and last poles are compared; weights are not compared here,
  // unlike U_issurc.
  return Norm(Sub(Euclid(c->P[0]), Euclid(c->P[c->n]))) <= tol ? 1 : 0;
}

short U_issurr(const surface* sf) {
  if (!Filled(sf)) return 0;
  for (int32_t i = 0; i <= sf->n; ++i)
    if (sf->P[i] && IsRationalPoles(sf->P[i], int64_t(sf->m) + 1)) return 1;
  return 0;
}

short U_issurc(const surface* sf, short dir) {
  if (!Filled(sf) || (dir != 1 && dir != 2)) return 0;
  for (int32_t i = 0; i <= sf->n; ++i)
    if (!sf->P[i]) return 0;
  const double tol = ClosureTolerance(sf->P, int64_t(sf->n) + 1, int64_t(sf->m) + 1);
  // dir 1 compares the first and last rows pole by pole (the u ends), and dir 2 compares the first
  // and last column of each row. A bad dir or a missing row gives 0, not an error.
  if (dir == 1) {
    for (int32_t j = 0; j <= sf->m; ++j)
      if (!SamePole(sf->P[0][j], sf->P[sf->n][j], tol)) return 0;
  } else {
    for (int32_t i = 0; i <= sf->n; ++i)
      if (!SamePole(sf->P[i][0], sf->P[i][sf->m], tol)) return 0;
  }
  return 1;
}

short U_curcop(const curve* in, curve* out, stacks* s) {
  Routine r("U_CURCOP");
  Curve data;
  // ReadCurve runs without flags, so data carries no rational or is3d scan. A copy onto the same
  // record succeeds without doing anything.
  if (!ReadCurve(in, data)) return 1;
  if (in == out) return 0;
  return StoreCurve(data, out, s) ? 0 : 1;
}

short U_surcop(const surface* in, surface* out, stacks* s) {
  Routine r("U_SURCOP");
  Surface data;
  if (!ReadSurface(in, data)) return 1;
  if (in == out) return 0;
  return StoreSurface(data, out, s) ? 0 : 1;
}

short U_curkts(curve* c, const double range[2]) {
  Routine r("U_CURKTS");
  Curve data;
  if (!ReadCurve(c, data) || !ValidRange(range, 2)) return 1;
  // data serves only for the checks; the record's knots are rewritten in place.
  Reknot(c->U, c->n + c->p + 2, c->p, range[0], range[1]);
  return 0;
}

short U_surkts(surface* sf, const double range[4], short dir) {
  Routine r("U_SURKTS");
  Surface data;
  if (!ReadSurface(sf, data) || !ValidRange(range, 4)) return 1;
  // The range is checked before dir, so all four values must be valid even when only one direction
  // is re-knotted. Bit 1 selects u (range[0..1]) and bit 2 selects v (range[2..3]), so 3 does
  // both.
  if (dir < 1 || dir > 3) return Fail(kIndex);
  if (dir & 1) Reknot(sf->U, sf->n + sf->p + 2, sf->p, range[0], range[1]);
  if (dir & 2) Reknot(sf->V, sf->m + sf->q + 2, sf->q, range[2], range[3]);
  return 0;
}

short U_cur3t2(curve* c) {
  Routine r("U_CUR3T2");
  Curve data;
  if (!ReadCurve(c, data)) return 1;
  // Every z is dropped, and the weights are left as they are.
  for (int32_t i = 0; i <= c->n; ++i) c->P[i].z = GX_NO_Z;
  return 0;
}

short U_cur2t3(curve* c) {
  Routine r("U_CUR2T3");
  Curve data;
  if (!ReadCurve(c, data)) return 1;
  // Existing z values are kept; only the missing ones become 0.
  for (int32_t i = 0; i <= c->n; ++i)
    if (!HasZ(c->P[i])) c->P[i].z = 0.0;
  return 0;
}

short U_swapuv(surface* sf, stacks* s) {
  Routine r("U_SWAPUV");
  Surface in;
  if (!ReadSurface(sf, in)) return 1;
  // The transposed net on a stack of the library's own; the record's arrays are replaced only
  // when it is complete.
  TempStack tmp;
  Surface out;
  // n and m swap, and p and q swap. For example, a net with n = 2 and m = 4 becomes one with n = 4
  // and m = 2, where out.P[j][i] = in.P[i][j].
  if (!MakeSurface(out, in.m, in.n, in.q, in.p, tmp.get())) return 1;
  out.U = in.V;
  out.V = in.U;
  for (int32_t i = 0; i <= in.n; ++i)
    for (int32_t j = 0; j <= in.m; ++j) out.P[j][i] = in.P[i][j];
  // The knot arrays are still the old ones, so StoreSurface copies everything onto the record's
  // own stack (or s) before tmp is released on return.
  return StoreSurface(out, sf, sf->stk ? sf->stk : s) ? 0 : 1;
}

}  // extern "C"
