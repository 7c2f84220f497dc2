// Surface tools of the library's own: the classification of planar nets, bounds of second
// derivatives, and the extension of a surface at one side by a length in model space.
#include <algorithm>

#include "NurbsInternal.h"

using namespace gx;

namespace {

// The Bezier poles over [x0, x1] (local parameters of the span's polynomial, which has the Bezier
// poles B[0 .. p] over [0, 1]): pole i is the blossom at x0 (p - i times) and x1 (i times).
void BlossomPiece(const Hpt* B, int p, double x0, double x1, Hpt* out) {
  Hpt work[kMaxDegree + 1];
  for (int i = 0; i <= p; ++i) {
    for (int j = 0; j <= p; ++j) work[j] = B[j];
    for (int r = 1; r <= p; ++r) {
      const double x = r <= p - i ? x0 : x1;
      for (int j = 0; j + r <= p; ++j) work[j] = Lerp(work[j + 1], work[j], x);
    }
    out[i] = work[0];
  }
}

// The parameter span [a, b] at one end of a clamped knot vector (end 1 the first, 2 the last).
void EndSpan(const double* U, int32_t n, int p, int end, double& a, double& b) {
  if (end == 2) {
    b = U[n + 1];
    int32_t i = n;
    while (i > p && U[i] == b) --i;
    a = U[i];
  } else {
    a = U[p];
    int32_t i = p + 1;
    while (i <= n && U[i] == a) ++i;
    b = U[i];
  }
}

// The poles E[0 .. p] of the line's end polynomial continued by delta beyond that end: over
// [b, b + delta] at end 2 (E[0] the end pole), [a - delta, a] at end 1 (E[p] the end pole).
bool ContinueLine(const Curve& line, int end, double delta, Hpt* E, stacks* s) {
  double a, b;
  EndSpan(line.U, line.n, line.p, end, a, b);
  Curve span;
  if (!ExtractSegment(line, a, b, span, s)) return false;
  Hpt B[kMaxDegree + 1];
  for (int i = 0; i <= line.p; ++i) B[i] = ToH(span.P[i], line.rational);
  const double h = b - a;
  if (end == 2)
    BlossomPiece(B, line.p, 1.0, (b + delta - a) / h, E);
  else
    BlossomPiece(B, line.p, -delta / h, 0.0, E);
  return true;
}

// The length of the polynomial Bezier (homogeneous poles) by 64 chords.
double PieceLength(const Hpt* E, int p, bool rational, bool is3d) {
  double len = 0;
  point last{};
  for (int k = 0; k <= 64; ++k) {
    Hpt work[kMaxDegree + 1];
    for (int j = 0; j <= p; ++j) work[j] = E[j];
    const double x = k / 64.0;
    for (int r = 1; r <= p; ++r)
      for (int j = 0; j + r <= p; ++j) work[j] = Lerp(work[j + 1], work[j], x);
    const cpoint c = FromH(work[0], rational, is3d);
    const point at = Euclid(c);
    if (k > 0) len += Norm(Sub(at, last));
    last = at;
  }
  return len;
}

// The poles of a surface line: column j along u (dir 1) or row i along v (dir 2).
cpoint& NetPole(const Surface& s, int dir, int32_t line, int32_t i) {
  return dir == 1 ? s.P[i][line] : s.P[line][i];
}

}  // namespace

extern "C" {

// Type 3 with the unit normal (oriented as Su x Sv at the middle) in `vector` when every pole
// lies within tol of one plane (tol not above 0: 1e-9 of the net's size), else type 0 with a zero
// vector. The other outputs that are given get the plane's origin and axes, the closure flags,
// sense 1 and zeros.
short N_surtyp(const surface* sf, double tol, point* origin, point* axis1, point* axis2,
               double* radius1, point* vector, double* radius2, double* angle, double* uPeriod,
               double* vPeriod, point* extra1, point* extra2, short* uClosed, short* vClosed,
               short* type, short* sense, stacks*) {
  Routine r("N_SURTYP");
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!Finite(tol)) return Fail(kCorrupt);
  const point P0 = Euclid(data.P[0][0]);
  point far = P0, n{0, 0, 0};
  double size = 0;
  for (int32_t i = 0; i <= data.n; ++i)
    for (int32_t j = 0; j <= data.m; ++j) {
      const point e = Euclid(data.P[i][j]);
      const double d = Norm(Sub(e, P0));
      if (d > size) {
        size = d;
        far = e;
      }
    }
  const point dir = Sub(far, P0);
  double best = 0;
  for (int32_t i = 0; i <= data.n; ++i)
    for (int32_t j = 0; j <= data.m; ++j) {
      const point c = Cross(dir, Sub(Euclid(data.P[i][j]), P0));
      const double len = Norm(c);
      if (len > best) {
        best = len;
        n = c;
      }
    }
  const double within = tol > 0 ? tol : kClosed * std::fmax(1.0, size);
  bool planar = best > kZeroVector * std::fmax(1.0, size * size);
  if (planar) {
    n = Mul(1.0 / Norm(n), n);
    for (int32_t i = 0; i <= data.n && planar; ++i)
      for (int32_t j = 0; j <= data.m && planar; ++j)
        planar = std::fabs(Dot(Sub(Euclid(data.P[i][j]), P0), n)) <= within;
  }
  point x{0, 0, 0}, y{0, 0, 0};
  if (planar) {
    point at, normal;
    const double um = 0.5 * (data.U[data.p] + data.U[data.n + 1]);
    const double vm = 0.5 * (data.V[data.q] + data.V[data.m + 1]);
    if (N_surnor(sf, um, vm, 2, 2, &at, &normal) == 0 && Dot(normal, n) < 0) n = Mul(-1.0, n);
    E_clrerr();
    x = Mul(1.0 / size, dir);
    y = Cross(n, x);
  } else {
    n = point{0, 0, 0};
  }
  const point zero{0, 0, 0};
  if (origin) *origin = planar ? P0 : zero;
  if (axis1) *axis1 = x;
  if (axis2) *axis2 = y;
  if (vector) *vector = n;
  for (double* v : {radius1, radius2, angle, uPeriod, vPeriod})
    if (v) *v = 0;
  if (extra1) *extra1 = zero;
  if (extra2) *extra2 = zero;
  if (uClosed) *uClosed = U_issurc(sf, 1);
  if (vClosed) *vClosed = U_issurc(sf, 2);
  if (type) *type = planar ? 3 : 0;
  if (sense) *sense = 1;
  return 0;
}

// Bounds a, b, c of |Suu|, |Suv| and |Svv| over the patch: for a polynomial patch the largest
// second differences of its net (scaled by its knots), which hold everywhere; for a rational one
// the largest values at 17 x 17 points of each span, enlarged by a quarter. d is not used.
short N_surbod(const surface* patch, double d, double* a, double* b, double* c) {
  Routine r("N_SURBOD");
  Surface s;
  if (!ReadChecked(patch, s)) return 1;
  if (!a || !b || !c || !Finite(d)) return Fail(kCorrupt);
  double buu = 0, buv = 0, bvv = 0;
  const int p = s.p, q = s.q;
  auto P = [&](int32_t i, int32_t j) { return Euclid(s.P[i][j]); };
  if (!s.rational) {
    // First differences with their knot factors, then second ones.
    auto du = [&](int32_t i, int32_t j) {
      return Mul(p / (s.U[i + p + 1] - s.U[i + 1]), Sub(P(i + 1, j), P(i, j)));
    };
    auto dv = [&](int32_t i, int32_t j) {
      return Mul(q / (s.V[j + q + 1] - s.V[j + 1]), Sub(P(i, j + 1), P(i, j)));
    };
    for (int32_t i = 0; i <= s.n; ++i)
      for (int32_t j = 0; j <= s.m; ++j) {
        if (p >= 2 && i + 2 <= s.n && s.U[i + p + 1] > s.U[i + 2])
          buu = std::fmax(buu, (p - 1) / (s.U[i + p + 1] - s.U[i + 2]) *
                                   Norm(Sub(du(i + 1, j), du(i, j))));
        if (q >= 2 && j + 2 <= s.m && s.V[j + q + 1] > s.V[j + 2])
          bvv = std::fmax(bvv, (q - 1) / (s.V[j + q + 1] - s.V[j + 2]) *
                                   Norm(Sub(dv(i, j + 1), dv(i, j))));
        if (i + 1 <= s.n && j + 1 <= s.m)
          buv = std::fmax(buv, p / (s.U[i + p + 1] - s.U[i + 1]) *
                                   Norm(Sub(dv(i + 1, j), dv(i, j))));
      }
  } else {
    TempStack tmp;
    point r0[3], r1[3], r2[3];
    point* D[3] = {r0, r1, r2};
    for (int32_t k = s.p; k <= s.n; ++k)
      for (int32_t l = s.q; l <= s.m; ++l) {
        if (!(s.U[k] < s.U[k + 1]) || !(s.V[l] < s.V[l + 1])) continue;
        for (int i = 0; i <= 16; ++i)
          for (int j = 0; j <= 16; ++j) {
            const double u = s.U[k] + (s.U[k + 1] - s.U[k]) * i / 16;
            const double v = s.V[l] + (s.V[l + 1] - s.V[l]) * j / 16;
            if (!SurfaceDerivs(s, u, v, 2, 2, 2, 2, D, tmp.get())) return 1;
            buu = std::fmax(buu, 1.25 * Norm(D[2][0]));
            buv = std::fmax(buv, 1.25 * Norm(D[1][1]));
            bvv = std::fmax(bvv, 1.25 * Norm(D[0][2]));
          }
      }
  }
  *a = buu;
  *b = buv;
  *c = bvv;
  return 0;
}

// Extends the surface in place at one side (dir 1 u, 2 v; end 1 the low side, 2 the high one) by
// `length` in model space: every line across that side continues its end polynomial (so the old
// part keeps its poles and knots exactly; the old end knot stays with multiplicity of the degree),
// over a parameter step chosen so that the lines' extensions average `length`. New arrays come
// from the record's own stack (else s). A length of 0 changes nothing; a negative one is type 6;
// an extension whose weights do not stay positive is type 17. `mode` is ignored.
short N_surxsd(surface* sf, double length, short dir, short end, short, stacks* s) {
  Routine r("N_SURXSD");
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!Finite(length) || (dir != 1 && dir != 2) || (end != 1 && end != 2)) return Fail(kCorrupt);
  if (length < 0) return Fail(kParameter);
  if (length == 0) return 0;
  const int p = dir == 1 ? data.p : data.q;
  const int32_t n = dir == 1 ? data.n : data.m;       // along the extended direction
  const int32_t lines = dir == 1 ? data.m : data.n;   // across it
  const double* K = dir == 1 ? data.U : data.V;
  TempStack tmp;
  Curve* line = TakeArray<Curve>(tmp.get(), int64_t(lines) + 1);
  Hpt* E = TakeArray<Hpt>(tmp.get(), (int64_t(lines) + 1) * (p + 1));
  if (!line || !E) return 1;
  for (int32_t j = 0; j <= lines; ++j) {
    if (!SurfaceLine(data, dir, j, line[j], tmp.get())) return 1;
    line[j].rational = data.rational;
    line[j].is3d = data.is3d;
  }
  // The parameter step: the lines' mean extension length (lines that do not move excluded)
  // brought to `length` by repeated scaling.
  double a, b;
  EndSpan(K, n, p, end, a, b);
  double delta = 0.1 * (b - a);
  for (int it = 0; it < 60; ++it) {
    double sum = 0;
    int moving = 0;
    for (int32_t j = 0; j <= lines; ++j) {
      Hpt* e = E + int64_t(j) * (p + 1);
      if (!ContinueLine(line[j], end, delta, e, tmp.get())) return 1;
      const double len = PieceLength(e, p, data.rational, data.is3d);
      if (len > kZeroVector) {
        sum += len;
        ++moving;
      }
    }
    if (moving == 0) return Fail(kGeometry);
    const double mean = sum / moving;
    const double next = delta * length / mean;
    if (!Finite(next) || !(next > 0)) return Fail(kGeometry);
    const bool settled = std::fabs(next - delta) <= 1e-14 * delta;
    delta = next;
    if (settled) break;
  }
  for (int32_t j = 0; j <= lines; ++j) {
    Hpt* e = E + int64_t(j) * (p + 1);
    if (!ContinueLine(line[j], end, delta, e, tmp.get())) return 1;
    if (data.rational)
      for (int i = 0; i <= p; ++i)
        if (!(e[i].w > 0)) return Fail(kGeometry);
  }
  // The new net: p more poles along the direction.
  Surface out;
  const int32_t nn = n + p;
  if (!MakeSurface(out, dir == 1 ? nn : data.n, dir == 1 ? data.m : nn, data.p, data.q,
                   ResultStack(sf, sf, sf->stk, s)))
    return 1;
  double* KN = dir == 1 ? out.U : out.V;
  const double* other = dir == 1 ? data.V : data.U;
  double* otherN = dir == 1 ? out.V : out.U;
  const int32_t otherCount = (dir == 1 ? data.m + data.q : data.n + data.p) + 2;
  std::memcpy(otherN, other, sizeof(double) * size_t(otherCount));
  const int32_t shift = end == 1 ? p : 0;
  if (end == 2) {
    std::memcpy(KN, K, sizeof(double) * (size_t(n) + 1));
    for (int i = 0; i < p; ++i) KN[n + 1 + i] = b;
    for (int i = 0; i <= p; ++i) KN[n + 1 + p + i] = b + delta;
  } else {
    for (int i = 0; i <= p; ++i) KN[i] = a - delta;
    for (int i = 0; i < p; ++i) KN[p + 1 + i] = a;
    std::memcpy(KN + 2 * p + 1, K + p + 1, sizeof(double) * (size_t(n) + 1));
  }
  out.rational = data.rational;
  out.is3d = data.is3d;
  for (int32_t j = 0; j <= lines; ++j) {
    for (int32_t i = 0; i <= n; ++i) NetPole(out, dir, j, i + shift) = NetPole(data, dir, j, i);
    const Hpt* e = E + int64_t(j) * (p + 1);
    for (int i = 0; i < p; ++i) {
      const int32_t at = end == 2 ? n + 1 + i : i;
      NetPole(out, dir, j, at) = FromH(end == 2 ? e[i + 1] : e[i], data.rational, data.is3d);
    }
  }
  sf->n = out.n;
  sf->m = out.m;
  sf->U = out.U;
  sf->V = out.V;
  sf->P = out.P;
  if (!sf->stk) sf->stk = s;
  return 0;
}

}  // extern "C"
