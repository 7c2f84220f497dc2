// Knot editing: insertion, refinement, segment extraction, degree elevation, reversal and
// compatibility, with the public cutting, reversing, iso-curve, G1-splitting and end-moving
// functions built on them.
#include "NurbsInternal.h"

using namespace gx;

namespace {

// Largest index k with U[k] <= t (U[0] <= t), and smallest index with U[k] >= t.
int32_t LastAtOrBelow(const double* U, int32_t count, double t) {
  // Binary search whose midpoint rounds up, so `lo` always advances and the loop ends. It relies
  // on U[0] <= t, and it answers 0 when every knot is above t. Example: U = 0,0,0,1,2,2,2 and t =
  // 1 give 3.
  int32_t lo = 0, hi = count - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (U[mid] <= t)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Midpoint rounds down, so `hi` always shrinks. When no knot reaches t, the answer is count - 1.
// Example: U = 0,0,0,1,2,2,2 gives 3 for t = 1 and 4 for t = 2.
int32_t FirstAtOrAbove(const double* U, int32_t count, double t) {
  int32_t lo = 0, hi = count - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (U[mid] >= t)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Running product: after step i, b equals C(n - k + i, i), so every intermediate value is an
// integer. For k = 0 the answer is 1.
double Binomial(int n, int k) {
  double b = 1.0;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

// Inserts the sorted values X[0 .. r - 1] (inside the domain) into the knot vector.
bool RefineKnots(const Curve& in, const double* X, int32_t r, Curve& out, stacks* s) {
  // With nothing to insert, the output shares the input's arrays rather than copying them.
  if (r == 0) {
    out = in;
    return true;
  }
  const int p = in.p;
  const int32_t n = in.n, m = n + p + 1;
  Curve q;
  if (!MakeCurve(q, n + r, p, s)) return false;
  Hpt* Pw = TakeArray<Hpt>(s, int64_t(n) + 1);
  Hpt* Qw = TakeArray<Hpt>(s, int64_t(n) + r + 1);
  if (!Pw || !Qw) return false;
  for (int32_t i = 0; i <= n; ++i) Pw[i] = ToH(in.P[i], in.rational);
  const double* U = in.U;
  double* Ubar = q.U;
  // Only poles k - p .. k - 1 of the spans holding the new knots change. Poles 0 .. a - p and b -
  // 1 .. n, and knots 0 .. a and b + p .. m, are copied over; the right-hand part is shifted by r.
  const int32_t a = FindSpan(n, p, U, X[0], 2);
  const int32_t b = FindSpan(n, p, U, X[r - 1], 2) + 1;
  for (int32_t j = 0; j <= a - p; ++j) Qw[j] = Pw[j];
  for (int32_t j = b - 1; j <= n; ++j) Qw[j + r] = Pw[j];
  for (int32_t j = 0; j <= a; ++j) Ubar[j] = U[j];
  for (int32_t j = b + p; j <= m; ++j) Ubar[j + r] = U[j];
  // Walks right to left: i runs over the old knots and k over the new ones, each X[j] being placed
  // from the largest down.
  int32_t i = b + p - 1, k = b + p + r - 1;
  for (int32_t j = r - 1; j >= 0; --j) {
    // Old knots at or above X[j] move right by the insertions still to come, and each carries its
    // pole with it.
    while (X[j] <= U[i] && i > a) {
      Qw[k - p - 1] = Pw[i - p - 1];
      Ubar[k] = U[i];
      --k;
      --i;
    }
    // The new pole starts as a copy of its right neighbour. Each l then blends it towards its left
    // neighbour; alpha == 0 means the knots coincide, so the neighbour is copied and no division
    // by zero occurs.
    Qw[k - p - 1] = Qw[k - p];
    for (int l = 1; l <= p; ++l) {
      const int32_t ind = k - p + l;
      double alpha = Ubar[k + l] - X[j];
      if (alpha == 0.0) {
        Qw[ind - 1] = Qw[ind];
      } else {
        alpha = alpha / (Ubar[k + l] - U[i - p + l]);
        Qw[ind - 1] = Lerp(Qw[ind - 1], Qw[ind], alpha);
      }
    }
    Ubar[k] = X[j];
    --k;
  }
  // Poles go back through the homogeneous round trip with the curve-wide marks. The end poles are
  // taken from the input so they keep their exact coordinates and their own marks.
  for (int32_t j = 0; j <= q.n; ++j) q.P[j] = FromH(Qw[j], in.rational, in.is3d);
  q.P[0] = in.P[0];
  q.P[q.n] = in.P[n];
  q.rational = in.rational;
  q.is3d = in.is3d;
  out = q;
  return true;
}

}  // namespace

namespace gx {

// Inserting into a copy avoids changing the input.
bool InsertKnot(const Curve& in, double t, int mult, Curve& out, stacks* s) {
  const int p = in.p;
  const int32_t np = in.n, mp = np + p + 1, count = mp + 1;
  // `mult` is capped at p here. `sm` counts the copies of t already present by walking down from k
  // over equal knots, and r is the number of insertions still needed.
  if (mult > p) mult = p;
  const int32_t k = LastAtOrBelow(in.U, count, t);
  int sm = 0;
  for (int32_t i = k; i >= 0 && in.U[i] == t; --i) ++sm;
  const int r = mult - sm;
  // The target multiplicity is already met, so the input is returned with its arrays shared.
  if (r <= 0) {
    out = in;
    return true;
  }
  // Type 4 when t lies below U[p] or at or past the last knot, outside the spans that can take a
  // knot.
  if (k < p || k >= mp) return Fail(kKnots), false;
  Curve q;
  if (!MakeCurve(q, np + r, p, s)) return false;
  // New knot vector: U[0 .. k], then r copies of t, then the remaining knots shifted by r.
  for (int32_t i = 0; i <= k; ++i) q.U[i] = in.U[i];
  for (int i = 1; i <= r; ++i) q.U[k + i] = t;
  for (int32_t i = k + 1; i <= mp; ++i) q.U[i + r] = in.U[i];
  // Poles untouched by the insertion: 0 .. k - p stay in place, and k - sm .. np move right by r.
  for (int32_t i = 0; i <= k - p; ++i) q.P[i] = in.P[i];
  for (int32_t i = k - sm; i <= np; ++i) q.P[i + r] = in.P[i];
  // R holds the p - sm + 1 affected poles in homogeneous form. Pass j blends neighbours and fixes
  // one new pole at the left end (L) and one at the right end. Example: p = 3, sm = 0, r = 1 gives
  // new poles at k - 2 and k, and the loop below fills k - 1 from R[1].
  Hpt R[kMaxDegree + 1];
  for (int i = 0; i <= p - sm; ++i) R[i] = ToH(in.P[k - p + i], in.rational);
  int32_t L = k - p;
  for (int j = 1; j <= r; ++j) {
    L = k - p + j;
    for (int i = 0; i <= p - j - sm; ++i) {
      const double alpha = (t - in.U[L + i]) / (in.U[i + k + 1] - in.U[L + i]);
      R[i] = Lerp(R[i + 1], R[i], alpha);
    }
    q.P[L] = FromH(R[0], in.rational, in.is3d);
    q.P[k + r - j - sm] = FromH(R[p - j - sm], in.rational, in.is3d);
  }
  for (int32_t i = L + 1; i < k - sm; ++i) q.P[i] = FromH(R[i - L], in.rational, in.is3d);
  q.rational = in.rational;
  q.is3d = in.is3d;
  out = q;
  return true;
}

// Inserting a and b to multiplicity p makes the curve pass through a pole at each cut. The piece
// keeps poles ia - p .. jb - 1 and gets p + 1 copies of a and of b, with the knots strictly
// between them.
bool ExtractSegment(const Curve& in, double a, double b, Curve& out, stacks* s) {
  const int p = in.p;
  Curve c1, c2;
  if (!InsertKnot(in, a, p, c1, s) || !InsertKnot(c1, b, p, c2, s)) return false;
  const int32_t count = c2.n + p + 2;
  const int32_t ia = LastAtOrBelow(c2.U, count, a);
  const int32_t jb = FirstAtOrAbove(c2.U, count, b);
  // Type 4 when a falls left of the first span or no knot lies between the two cuts.
  if (ia < p || jb <= ia) return Fail(kKnots), false;
  const int32_t first = ia - p, last = jb - 1;
  Curve q;
  if (!MakeCurve(q, last - first, p, s)) return false;
  for (int i = 0; i <= p; ++i) {
    q.U[i] = a;
    q.U[q.n + 1 + i] = b;
  }
  for (int32_t i = ia + 1; i < jb; ++i) q.U[p + 1 + (i - ia - 1)] = c2.U[i];
  for (int32_t i = first; i <= last; ++i) q.P[i - first] = c2.P[i];
  q.rational = in.rational;
  q.is3d = in.is3d;
  out = q;
  return true;
}

// Each line across the cut direction (a column for dir 1, a row for dir 2) is cut on its own. The
// first piece fixes the result's size and cut knot vector, and the other direction's knots are
// copied unchanged.
bool ExtractSurface(const Surface& in, int dir, double a, double b, Surface& out, stacks* s) {
  const int32_t lines = dir == 1 ? in.m : in.n;
  Curve first;
  Surface r;
  for (int32_t j = 0; j <= lines; ++j) {
    Curve line, piece;
    if (!SurfaceLine(in, dir, j, line, s) || !ExtractSegment(line, a, b, piece, s)) return false;
    if (j == 0) {
      first = piece;
      if (dir == 1) {
        if (!MakeSurface(r, piece.n, in.m, in.p, in.q, s)) return false;
        std::memcpy(r.U, piece.U, sizeof(double) * (size_t(piece.n) + in.p + 2));
        std::memcpy(r.V, in.V, sizeof(double) * (size_t(in.m) + in.q + 2));
      } else {
        if (!MakeSurface(r, in.n, piece.n, in.p, in.q, s)) return false;
        std::memcpy(r.U, in.U, sizeof(double) * (size_t(in.n) + in.p + 2));
        std::memcpy(r.V, piece.U, sizeof(double) * (size_t(piece.n) + in.q + 2));
      }
    }
    // Every later piece must have the first one's pole count, else type 4, since all pieces share
    // one knot vector in the result.
    if (piece.n != first.n) return Fail(kKnots), false;
    for (int32_t k = 0; k <= piece.n; ++k) {
      if (dir == 1)
        r.P[k][j] = piece.P[k];
      else
        r.P[j][k] = piece.P[k];
    }
  }
  r.rational = in.rational;
  r.is3d = in.is3d;
  out = r;
  return true;
}

// No elevation is needed: the input is returned as is, sharing its arrays.
bool ElevateDegree(const Curve& in, int q, Curve& out, stacks* s) {
  const int p = in.p, t = q - p;
  if (t == 0) {
    out = in;
    return true;
  }
  // Type 3 for a lower target degree or one above kMaxDegree.
  if (t < 0 || q > kMaxDegree) return Fail(kDegree), false;
  const int32_t n = in.n, m = n + p + 1;
  // Bezier decomposition (each segment p + 1 homogeneous poles), with the knot value and the
  // kind of each junction (shared pole, or two poles for a knot of multiplicity p + 1).
  int32_t maxSegments = 0;
  // The number of spans of nonzero length in the domain, which is the number of Bezier segments
  // the decomposition can produce.
  for (int32_t i = p + 1; i <= n + 1; ++i)
    if (in.U[i] != in.U[i - 1]) ++maxSegments;
  Hpt* Q = TakeArray<Hpt>(s, int64_t(maxSegments) * (p + 1));
  double* junction = TakeArray<double>(s, maxSegments);
  bool* shared = TakeArray<bool>(s, maxSegments);
  if (!Q || !junction || !shared) return false;
  auto seg = [&](int32_t k) { return Q + int64_t(k) * (p + 1); };
  const double* U = in.U;
  double alphas[kMaxDegree + 1];
  int32_t a = p, b = p + 1, nb = 0;
  for (int i = 0; i <= p; ++i) seg(0)[i] = ToH(in.P[i], in.rational);
  // Each pass ends one segment at a break. `b` is advanced over equal knots, so `mult` is that
  // break's multiplicity.
  while (b < m) {
    const int32_t i = b;
    while (b < m && U[b + 1] == U[b]) ++b;
    const int mult = b - i + 1;
    if (nb + 1 > maxSegments) return Fail(kKnots), false;
    // Below multiplicity p, the segment's poles are blended in place so the break reaches
    // multiplicity p. `save` stores the carried pole into the next segment's leading slots.
    if (mult < p) {
      const double numer = U[b] - U[a];
      for (int j = p; j > mult; --j) alphas[j - mult - 1] = numer / (U[a + j] - U[a]);
      const int r = p - mult;
      for (int j = 1; j <= r; ++j) {
        const int save = r - j, st = mult + j;
        for (int k = p; k >= st; --k) seg(nb)[k] = Lerp(seg(nb)[k], seg(nb)[k - 1], alphas[k - st]);
        if (b < m && nb + 1 < maxSegments) seg(nb + 1)[save] = seg(nb)[p];
      }
    }
    ++nb;
    if (b < m) {
      junction[nb - 1] = U[b];
      // Up to multiplicity p the two segments meet at one shared pole. At p + 1 they have two
      // distinct poles.
      shared[nb - 1] = mult <= p;
      // The next segment's trailing poles come straight from the input, starting at index p - mult
      // (0 at least).
      for (int k = (p - mult > 0 ? p - mult : 0); k <= p; ++k)
        seg(nb)[k] = ToH(in.P[b - p + k], in.rational);
      a = b;
      ++b;
    }
  }
  // Elevate each segment and join.
  int64_t poles = q + 1;
  // q + 1 poles for the first segment, then q per shared junction and q + 1 per unshared one.
  // Example: two cubic segments sharing a pole, raised to degree 4, give 5 + 4 = 9.
  for (int32_t k = 1; k < nb; ++k) poles += shared[k - 1] ? q : q + 1;
  if (poles > kMaxPoles) return Fail(kCurveDef), false;
  Curve c;
  if (!MakeCurve(c, int32_t(poles - 1), q, s)) return false;
  // Elevated Bezier pole i is the sum over j of C(p, j) C(t, i - j) / C(q, i) times old pole j.
  // Example: p = 1, q = 2 gives coef[1][0] = coef[1][1] = 1/2, the midpoint.
  double coef[kMaxDegree + 1][kMaxDegree + 1];
  for (int i = 0; i <= q; ++i)
    for (int j = 0; j <= p; ++j)
      coef[i][j] =
          (j <= i && i - j <= t) ? Binomial(p, j) * Binomial(t, i - j) / Binomial(q, i) : 0.0;
  int32_t next = 0, knot = 0;
  // Knots: q + 1 copies of U[p], then q copies of each shared junction or q + 1 of an unshared
  // one, then q + 1 copies of U[n + 1]. This totals poles + q + 1.
  for (int i = 0; i <= q; ++i) c.U[knot++] = U[p];
  for (int32_t k = 0; k < nb; ++k) {
    // At a shared junction the segment's first pole repeats the previous segment's last, so it is
    // skipped.
    const int firstPole = (k > 0 && shared[k - 1]) ? 1 : 0;
    if (k > 0)
      for (int i = 0; i < (shared[k - 1] ? q : q + 1); ++i) c.U[knot++] = junction[k - 1];
    for (int i = firstPole; i <= q; ++i) {
      Hpt h{0, 0, 0, 0};
      for (int j = 0; j <= p; ++j) {
        const double f = coef[i][j];
        if (f == 0.0) continue;
        const Hpt& g = seg(k)[j];
        h = Hpt{h.x + f * g.x, h.y + f * g.y, h.z + f * g.z, h.w + f * g.w};
      }
      c.P[next++] = FromH(h, in.rational, in.is3d);
    }
  }
  for (int i = 0; i <= q; ++i) c.U[knot++] = U[n + 1];
  c.P[0] = in.P[0];
  c.P[c.n] = in.P[n];
  c.rational = in.rational;
  c.is3d = in.is3d;
  out = c;
  return true;
}

// Knots mirror about a + b: new U[i] = a + b - U[count - 1 - i]. The first and last p + 1 knots
// are set to a and b exactly, and inner knots are clamped into [a, b] against rounding. Example:
// 0,0,0,1,3,3,3 becomes 0,0,0,2,3,3,3.
bool ReverseCurve(const Curve& in, Curve& out, stacks* s) {
  Curve c;
  if (!MakeCurve(c, in.n, in.p, s)) return false;
  const int32_t count = in.n + in.p + 2;
  const double a = in.U[in.p], b = in.U[in.n + 1], sum = a + b;
  for (int32_t i = 0; i < count; ++i) {
    if (i <= in.p) {
      c.U[i] = a;
    } else if (i >= count - in.p - 1) {
      c.U[i] = b;
    } else {
      const double v = sum - in.U[count - 1 - i];
      c.U[i] = v < a ? a : (v > b ? b : v);
    }
  }
  for (int32_t i = 0; i <= in.n; ++i) c.P[i] = in.P[in.n - i];
  c.rational = in.rational;
  c.is3d = in.is3d;
  out = c;
  return true;
}

// The copies are needed because ElevateDegree may return its input's own arrays, and both
// MakeRational and Reknot change arrays in place.
bool MakeCompatible(const Curve& a, const Curve& b, Curve& outA, Curve& outB, stacks* s) {
  const int q = a.p > b.p ? a.p : b.p;
  Curve A, B;
  if (!ElevateDegree(a, q, A, s) || !ElevateDegree(b, q, B, s)) return false;
  Curve A2, B2;
  if (!CopyCurve(A, A2, s) || !CopyCurve(B, B2, s)) return false;
  if (a.rational || b.rational) {
    MakeRational(A2);
    MakeRational(B2);
  }
  A2.is3d = B2.is3d = a.is3d || b.is3d;
  // The second curve over the first one's range; its inner knots that nearly meet the first
  // one's take their values.
  const int32_t ca = A2.n + q + 2, cb = B2.n + q + 2;
  // Mapping onto the first curve's range can leave tiny differences. A knot within Snap of one of
  // the first curve's takes its value, but only when it stays between its neighbours, so order is
  // kept.
  Reknot(B2.U, cb, q, A2.U[q], A2.U[A2.n + 1]);
  for (int32_t i = q + 1; i <= B2.n; ++i) {
    const int32_t k = LastAtOrBelow(A2.U, ca, B2.U[i]);
    for (int32_t j = k; j <= k + 1 && j < ca; ++j)
      if (std::fabs(A2.U[j] - B2.U[i]) <= Snap(B2.U[i]) && A2.U[j] >= B2.U[i - 1] &&
          A2.U[j] <= B2.U[i + 1])
        B2.U[i] = A2.U[j];
  }
  // Each curve receives the inner knots it lacks.
  double* XA = TakeArray<double>(s, cb);
  double* XB = TakeArray<double>(s, ca);
  if (!XA || !XB) return false;
  // Merge of the two inner knot runs. Equal values are matched one to one, and each unmatched
  // value goes to the curve lacking it, so each curve ends with the larger multiplicity. Example:
  // A has 0.5 twice and B once, so B receives one 0.5.
  int32_t ra = 0, rb = 0, i = q + 1, j = q + 1;
  while (i <= A2.n || j <= B2.n) {
    if (j > B2.n || (i <= A2.n && A2.U[i] < B2.U[j])) {
      XB[rb++] = A2.U[i++];
    } else if (i > A2.n || B2.U[j] < A2.U[i]) {
      XA[ra++] = B2.U[j++];
    } else {
      ++i;
      ++j;
    }
  }
  Curve A3, B3;
  // After refinement both curves must have the same pole count, else type 4. B then takes A's knot
  // values exactly.
  if (!RefineKnots(A2, XA, ra, A3, s) || !RefineKnots(B2, XB, rb, B3, s)) return false;
  if (A3.n != B3.n) return Fail(kKnots), false;
  std::memcpy(B3.U, A3.U, sizeof(double) * (size_t(A3.n) + q + 2));
  outA = A3;
  outB = B3;
  return true;
}

}  // namespace gx

namespace {

// A range for a cut, checked and snapped against the domain.
bool CutRange(double& t0, double& t1, const double* U, int p, int32_t n) {
  // Type 14 for non-finite ends, type 6 for an empty or reversed range. The check repeats after
  // clamping because snapping can merge the two ends.
  if (!Finite(t0) || !Finite(t1)) return Fail(kCorrupt), false;
  if (!(t0 < t1)) return Fail(kParameter), false;
  const int32_t count = n + p + 2;
  if (!ClampParameter(t0, U[p], U[n + 1], U, count) ||
      !ClampParameter(t1, U[p], U[n + 1], U, count))
    return false;
  if (!(t0 < t1)) return Fail(kParameter), false;
  return true;
}

// The patch of a surface over a rectangle, on s.
bool CutSurface(const Surface& in, double u0, double u1, double v0, double v1, Surface& out,
                stacks* s) {
  // A direction is cut only when its range differs from the full domain. Otherwise the patch
  // shares the input's arrays, which lets callers compare P pointers to detect that nothing
  // changed.
  if (!CutRange(u0, u1, in.U, in.p, in.n) || !CutRange(v0, v1, in.V, in.q, in.m)) return false;
  Surface a = in, b;
  if ((u0 != in.U[in.p] || u1 != in.U[in.n + 1]) && !ExtractSurface(in, 1, u0, u1, a, s))
    return false;
  b = a;
  if ((v0 != a.V[a.q] || v1 != a.V[a.m + 1]) && !ExtractSurface(a, 2, v0, v1, b, s)) return false;
  out = b;
  return true;
}

// The tangent direction leaving pole `at` towards increasing (step +1) or decreasing (-1) index
// within `reach` poles; false when every pole there coincides with it.
bool Direction(const cpoint* P, int32_t n, int32_t at, int step, int reach, point& d) {
  // Searches up to `reach` poles away for the first one farther than a relative tolerance from the
  // base. The subtraction order makes d point towards increasing parameter in both directions.
  const point base = Euclid(P[at]);
  for (int i = 1; i <= reach; ++i) {
    const int32_t k = at + step * i;
    if (k < 0 || k > n) break;
    d = step > 0 ? Sub(Euclid(P[k]), base) : Sub(base, Euclid(P[k]));
    if (Norm(d) > kZeroVector * std::fmax(1.0, Norm(base))) return true;
  }
  return false;
}

// `first` is the index of the knot run's first entry. At multiplicity p + 1 the pieces end at
// P[first - 1] and start at P[first], and a gap larger than the relative kClosed is a break.
// Otherwise they meet at P[first - 1].
bool G1Break(const Curve& c, int32_t first, int mult) {
  const int p = c.p;
  const int32_t leftEnd = first - 1;
  const int32_t rightStart = mult > p ? first : first - 1;
  if (mult > p) {
    const point l = Euclid(c.P[leftEnd]), r = Euclid(c.P[rightStart]);
    if (Norm(Sub(l, r)) > kClosed * std::fmax(1.0, std::fmax(Norm(l), Norm(r)))) return true;
  }
  // If either side's poles all coincide within p poles, no direction exists and the junction is
  // not counted as a break.
  point dl, dr;
  if (!Direction(c.P, c.n, leftEnd, -1, p, dl) || !Direction(c.P, c.n, rightStart, 1, p, dr))
    return false;
  // atan2 of the cross product's length and the dot product gives the angle in [0, pi], accurate
  // even for tiny angles.
  const double angle = std::atan2(Norm(Cross(dl, dr)), Dot(dl, dr));
  return angle > kG1Angle;
}

}  // namespace

extern "C" {

// Only the structural checks run. The reversal is built on a temporary stack and then copied into
// `out`; in place it goes onto the record's own stack when it has one.
short N_currev(const curve* in, curve* out, stacks* s) {
  Routine r("N_CURREV");
  Curve data;
  if (!ReadCurve(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  TempStack tmp;
  Curve rev;
  if (!ReverseCurve(data, rev, tmp.get())) return 1;
  return StoreCurve(rev, out, ResultStack(in, out, in->stk, s)) ? 0 : 1;
}

// dir 1 reverses along u, one column at a time. The first line's reversed knots serve every line,
// and the other direction's knots are copied unchanged.
short N_surrev(const surface* in, short dir, surface* out, stacks* s) {
  Routine r("N_SURREV");
  Surface data;
  if (!ReadSurface(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (dir != 1 && dir != 2) return Fail(kIndex);
  TempStack tmp;
  const int32_t lines = dir == 1 ? data.m : data.n;
  Surface res;
  if (!MakeSurface(res, data.n, data.m, data.p, data.q, tmp.get())) return 1;
  for (int32_t j = 0; j <= lines; ++j) {
    Curve line, rev;
    if (!SurfaceLine(data, dir, j, line, tmp.get()) || !ReverseCurve(line, rev, tmp.get()))
      return 1;
    for (int32_t k = 0; k <= rev.n; ++k) {
      if (dir == 1)
        res.P[k][j] = rev.P[k];
      else
        res.P[j][k] = rev.P[k];
    }
    if (j == 0) {
      std::memcpy(dir == 1 ? res.U : res.V, rev.U, sizeof(double) * (size_t(rev.n) + rev.p + 2));
      const int32_t other = dir == 1 ? data.m + data.q + 2 : data.n + data.p + 2;
      std::memcpy(dir == 1 ? res.V : res.U, dir == 1 ? data.V : data.U,
                  sizeof(double) * size_t(other));
    }
  }
  return StoreSurface(res, out, ResultStack(in, out, in->stk, s)) ? 0 : 1;
}

// When the range is the whole domain, `piece` shares the input's arrays. In place nothing then
// needs storing, so 0 is returned at once.
short N_toocsg(const curve* in, double t0, double t1, curve* out, stacks*, stacks* result) {
  Routine r("N_TOOCSG");
  Curve data;
  if (!ReadChecked(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (!CutRange(t0, t1, data.U, data.p, data.n)) return 1;
  TempStack tmp;
  Curve piece = data;
  if ((t0 != data.U[data.p] || t1 != data.U[data.n + 1]) &&
      !ExtractSegment(data, t0, t1, piece, tmp.get()))
    return 1;
  if (in == out && piece.U == data.U) return 0;
  return StoreCurve(piece, out, ResultStack(in, out, in->stk, result)) ? 0 : 1;
}

short N_toossg(const surface* in, double u0, double u1, double v0, double v1, surface* out, stacks*,
               stacks* result) {
  Routine r("N_TOOSSG");
  Surface data;
  if (!ReadChecked(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  TempStack tmp;
  Surface patch;
  if (!CutSurface(data, u0, u1, v0, v1, patch, tmp.get())) return 1;
  if (in == out && patch.P == data.P) return 0;
  return StoreSurface(patch, out, ResultStack(in, out, in->stk, result)) ? 0 : 1;
}

// Cuts the record in place, keeping its own stack when it has one, else using s. An uncut patch
// leaves the record untouched.
short N_igsscp(surface* sf, double u0, double u1, double v0, double v1, stacks* s) {
  Routine r("N_IGSSCP");
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  TempStack tmp;
  Surface patch;
  if (!CutSurface(data, u0, u1, v0, v1, patch, tmp.get())) return 1;
  if (patch.P == data.P) return 0;
  return StoreSurface(patch, sf, sf->stk ? sf->stk : s) ? 0 : 1;
}

// Iso-curve: value is clamped to the other direction's domain. Each new pole is the basis-weighted
// homogeneous sum of the deg + 1 poles across one line.
short N_tooscx(const surface* sf, double value, short dir, curve* out, stacks* s) {
  Routine r("N_TOOSCX");
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (dir != 1 && dir != 2) return Fail(kIndex);
  // dir 1: the curve along u at v = value; its poles come from the v basis at value.
  const bool alongU = dir == 1;
  const double* W = alongU ? data.V : data.U;
  const int deg = alongU ? data.q : data.p;
  const int32_t last = alongU ? data.m : data.n;
  if (!ClampParameter(value, W[deg], W[last + 1], W, last + deg + 2)) return 1;
  const int32_t k = FindSpan(last, deg, W, value, 2);
  double N[kMaxDegree + 1];
  BasisFuns(k, value, deg, W, N);
  int single = -1, nonzero = 0;
  for (int j = 0; j <= deg; ++j)
    if (N[j] != 0.0) {
      ++nonzero;
      single = j;
    }
  TempStack tmp;
  Curve c;
  if (!MakeCurve(c, alongU ? data.n : data.m, alongU ? data.p : data.q, tmp.get())) return 1;
  std::memcpy(c.U, alongU ? data.U : data.V, sizeof(double) * (size_t(c.n) + c.p + 2));
  for (int32_t i = 0; i <= c.n; ++i) {
    auto pole = [&](int j) -> const cpoint& {
      return alongU ? data.P[i][k - deg + j] : data.P[k - deg + j][i];
    };
    // With a single nonzero basis function, such as at a domain end, the pole is copied as is,
    // keeping its exact coordinates and marks.
    if (nonzero == 1) {
      c.P[i] = pole(single);
      continue;
    }
    Hpt h{0, 0, 0, 0};
    for (int j = 0; j <= deg; ++j) {
      const Hpt g = ToH(pole(j), data.rational);
      h = Hpt{h.x + N[j] * g.x, h.y + N[j] * g.y, h.z + N[j] * g.z, h.w + N[j] * g.w};
    }
    c.P[i] = FromH(h, data.rational, data.is3d);
  }
  c.rational = data.rational;
  c.is3d = data.is3d;
  return StoreCurve(c, out, s) ? 0 : 1;
}

// Only interior knot runs of multiplicity at least p are tested, and the run never extends past
// index n.
short N_curg1s(const curve* c, short, double** intervals, int32_t* count, stacks* s) {
  Routine r("N_CURG1S");
  Curve data;
  if (!ReadChecked(c, data)) return 1;
  if (!intervals || !count) return Fail(kCorrupt);
  const int p = data.p;
  TempStack tmp;
  double* breaks = TakeArray<double>(tmp.get(), int64_t(data.n) + 1);
  if (!breaks) return 1;
  int32_t nbreaks = 0;
  for (int32_t i = p + 1; i <= data.n;) {
    int32_t j = i;
    while (j + 1 <= data.n && data.U[j + 1] == data.U[i]) ++j;
    const int mult = j - i + 1;
    if (mult >= p && G1Break(data, i, mult)) breaks[nbreaks++] = data.U[i];
    i = j + 1;
  }
  // Pairs of start and end for each interval, on s. Example: domain [0, 3] with a break at 1 gives
  // 0,1,1,3 and count 1, so count + 1 intervals.
  double* out = TakeArray<double>(s, 2 * (int64_t(nbreaks) + 1));
  if (!out) return 1;
  double start = data.U[p];
  for (int32_t k = 0; k <= nbreaks; ++k) {
    out[2 * k] = start;
    out[2 * k + 1] = k < nbreaks ? breaks[k] : data.U[data.n + 1];
    start = out[2 * k + 1];
  }
  *intervals = out;
  *count = nbreaks;
  return 0;
}

// When `out` is another record it first gets a copy of the input on `result`; then the end pole (1
// start, 2 end) takes p's coordinates. z is written only when the pole has one or p's is nonzero,
// so a two-dimensional pole stays so when the new z is 0, and the weight is left as it was.
short N_curmep(const curve* in, const point* p, short end, double, short, const point*, short,
               curve* out, stacks*, stacks* result) {
  Routine r("N_CURMEP");
  Curve data;
  if (!ReadCurve(in, data)) return 1;
  if (!out || !p || !FiniteP(*p)) return Fail(kCorrupt);
  if (end != 1 && end != 2) return Fail(kIndex);
  if (in != out && !StoreCurve(data, out, result)) return 1;
  cpoint& pole = out->P[end == 1 ? 0 : out->n];
  pole.x = p->x;
  pole.y = p->y;
  if (HasZ(pole) || p->z != 0) pole.z = p->z;
  return 0;
}

}  // extern "C"
