/*
 * Builds curve and surface records through the library's constructors for the tests, and evaluates
 * records by a second road to compare with the library. Points come from de Boor's algorithm on
 * homogeneous control points (w x, w y, w z, w), divided by w at the end. Derivatives come from
 * repeated homogeneous derivative curves, then the quotient rule. Surfaces run the curve routines
 * along v in each row of poles first, then along u over the rows' results. The validity checks
 * read a record's sizes, knots and poles, and report the first fault as a gtest assertion result.
 */
#include "NurbsTestSupport.h"

#include <string>

namespace nurbstest {

curve* BuildCurve(stacks* s, int degree, const std::vector<double>& knots,
                  const std::vector<point>& poles, const std::vector<double>& weights) {
  // An empty weight list makes the curve polynomial: one weight of 1 per pole.
  std::vector<double> w = weights.empty() ? std::vector<double>(poles.size(), 1.0) : weights;
  curve* c = S_getcus(s);
  if (!c) return nullptr;
  // K is the last pole index n. The range runs from knots[degree] to knots[size - degree - 1]; for
  // WavyCurve (degree 3, 14 knots) that is knots[3] = 0 to knots[10] = 3, the whole clamped
  // domain.
  const int32_t K = static_cast<int32_t>(poles.size()) - 1;
  // On failure the caller gets nullptr, and the curve already taken stays on the stack until the
  // stack is released.
  if (N_igs126(K, degree, knots.data(), w.data(), poles.data(), knots[degree],
               knots[knots.size() - degree - 1], c, s) != 0)
    return nullptr;
  return c;
}

surface* BuildSurface(stacks* s, int p, int q, const std::vector<double>& U,
                      const std::vector<double>& V, const std::vector<std::vector<point>>& poles,
                      const std::vector<std::vector<double>>& weights) {
  // nv is read from the first row, so poles must have at least one row; every row is passed as nv
  // long.
  const size_t nu = poles.size(), nv = poles[0].size();
  std::vector<std::vector<double>> w = weights;
  if (w.empty()) w.assign(nu, std::vector<double>(nv, 1.0));
  std::vector<const point*> prow;
  std::vector<const double*> wrow;
  for (size_t i = 0; i < nu; ++i) {
    prow.push_back(poles[i].data());
    wrow.push_back(w[i].data());
  }
  surface* f = S_getsus(s);
  if (!f) return nullptr;
  // The last indices nu - 1 and nv - 1 are passed, and each direction's domain is taken from its
  // knots, as in BuildCurve.
  if (N_igs128(int32_t(nu) - 1, int32_t(nv) - 1, p, q, U.data(), V.data(), wrow.data(), prow.data(),
               U[p], U[U.size() - p - 1], V[q], V[V.size() - q - 1], f, s) != 0)
    return nullptr;
  return f;
}

curve* WavyCurve(stacks* s) {
  // 10 poles and 14 knots (10 + 3 + 1); the inner knots are 0.5, a double 1 and a triple 1.75.
  return BuildCurve(
      s, 3, {0, 0, 0, 0, 0.5, 1, 1, 1.75, 1.75, 1.75, 3, 3, 3, 3},
      {point{0, 0, 0}, point{1, 2, 0.5}, point{2, -1, 1}, point{3, 3, 0}, point{4, 0, -1},
       point{5, 1, 2}, point{6, -2, 1}, point{7, 0, 0}, point{8, 1, 1}, point{9, 0, 3}},
      {1, 0.5, 2, 1, 3, 0.25, 1, 1.5, 0.75, 2});
}

surface* SphereOf(stacks* s, double r) {
  const point O = Pt(0, 0, 0), Z = Pt(0, 0, 1), X = Pt(1, 0, 0);
  curve* half = S_getcus(s);
  surface* f = S_getsus(s);
  // The chain stops at the first step that fails; N_surrev gets f as both input and output.
  if (!half || !f || N_concir(&O, &Z, &X, r, 0, 180, 2, half, s) != 0 ||
      N_cmsrev(half, &O, &Z, 360, 2, f, s) != 0 || N_surrev(f, 1, f, s) != 0)
    return nullptr;
  return f;
}

surface* CylinderPatch(stacks* s, double r, double a0, double a1, double h) {
  const point O = Pt(0, 0, 0), X = Pt(1, 0, 0), Y = Pt(0, 1, 0);
  curve* arc = S_getcus(s);
  surface* f = S_getsus(s);
  if (!arc || !f || N_concir(&O, &X, &Y, r, a0, a1, 2, arc, s) != 0) return nullptr;
  // a0 is in degrees. far lies h above the arc's first point; for a0 = 0 it is (r, 0, h).
  const double a = a0 * kPi / 180;
  const point far = Pt(r * std::cos(a), r * std::sin(a), h);
  return N_igs122(arc, &far, f, s) == 0 ? f : nullptr;
}

surface* WavyPatch(stacks* s) {
  std::vector<std::vector<point>> P;
  std::vector<std::vector<double>> W;
  for (int i = 0; i < 4; ++i) {
    P.emplace_back();
    W.emplace_back();
    for (int j = 0; j < 5; ++j) {
      // The poles form a 4 x 5 grid whose heights follow a sine, and the weights cycle through 1,
      // 1.3 and 1.6.
      P.back().push_back(point{double(i), double(j), std::sin(i + 2.0 * j)});
      W.back().push_back(1 + 0.3 * ((i + j) % 3));
    }
  }
  // Degree 2 along u needs 4 + 2 + 1 = 7 knots, and degree 3 along v needs 5 + 3 + 1 = 9.
  return BuildSurface(s, 2, 3, {0, 0, 0, 0.4, 1, 1, 1}, {-1, -1, -1, -1, 0.5, 2, 2, 2, 2}, P, W);
}

namespace {

// The homogeneous de Boor point of one direction.
void DeBoor(int p, const double* U, int32_t n, const std::vector<std::vector<double>>& Pw, double t,
            std::vector<double>& out) {
  // The search stops at the first k with U[k + 1] > t, and never passes n. So t at the domain's
  // end falls in the last span; for WavyCurve at t = 3, k = 9.
  int32_t k = p;
  while (k < n && U[k + 1] <= t) ++k;
  std::vector<std::vector<double>> d;
  // Only the p + 1 points k - p .. k affect the span.
  for (int j = 0; j <= p; ++j) d.push_back(Pw[k - p + j]);
  // j runs downwards, so d[j - 1] still holds the previous level when d[j] is blended.
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const int32_t i = k - p + j;
      const double a = (t - U[i]) / (U[i + p - r + 1] - U[i]);
      for (size_t c = 0; c < d[j].size(); ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
    }
  out = d[p];
}

std::vector<double> Homogeneous(const cpoint& c) {
  double x, y, z, w;
  // A_extcpc gives the Euclidean coordinates and the weight; multiplying by w gives the
  // homogeneous form.
  A_extcpc(&c, &x, &y, &z, &w);
  return {w * x, w * y, w * z, w};
}

}  // namespace

point OwnEval(const curve* c, double t) {
  std::vector<std::vector<double>> Pw;
  for (int32_t i = 0; i <= c->n; ++i) Pw.push_back(Homogeneous(c->P[i]));
  std::vector<double> h;
  DeBoor(c->p, c->U, c->n, Pw, t, h);
  return point{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

point OwnEvalData(int p, const std::vector<double>& U, const std::vector<point>& P,
                  const std::vector<double>& W, double t) {
  std::vector<std::vector<double>> Pw;
  for (size_t i = 0; i < P.size(); ++i) {
    // An empty W gives every pole weight 1.
    const double w = W.empty() ? 1.0 : W[i];
    Pw.push_back({w * P[i].x, w * P[i].y, w * P[i].z, w});
  }
  std::vector<double> h;
  DeBoor(p, U.data(), int32_t(P.size()) - 1, Pw, t, h);
  return point{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

point OwnEvalSurface(const surface* s, double u, double v) {
  // Each row i gives one homogeneous point at v, and these become the control points of a curve in
  // u.
  std::vector<std::vector<double>> column;
  for (int32_t i = 0; i <= s->n; ++i) {
    std::vector<std::vector<double>> row;
    for (int32_t j = 0; j <= s->m; ++j) row.push_back(Homogeneous(s->P[i][j]));
    std::vector<double> h;
    DeBoor(s->q, s->V, s->m, row, v, h);
    column.push_back(h);
  }
  std::vector<double> h;
  DeBoor(s->p, s->U, s->n, column, u, h);
  return point{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

namespace {

typedef std::vector<double> Hom;  // a homogeneous point (w x, w y, w z, w)

// The homogeneous derivatives of order 0 .. d at t of the curve with control points Pw over the
// knots U (degree p), on the span that `side` picks.
std::vector<Hom> HomogeneousDerivs(int p, std::vector<double> U, std::vector<Hom> Pw, double t,
                                   int side, int d) {
  std::vector<Hom> out;
  for (int k = 0; k <= d; ++k) {
    // Differentiating a degree-0 curve leaves p at -1. Every higher derivative is then zero.
    if (p < 0) {
      out.push_back(Hom(4, 0.0));
      continue;
    }
    const int32_t n = int32_t(Pw.size()) - 1;
    // The span: U[s] <= t < U[s + 1] from above, U[s] < t <= U[s + 1] from below, kept within
    // p .. n.
    int32_t s = p;
    // With side 2, a t on a knot takes the span that starts there; otherwise it takes the span
    // that ends there. For WavyCurve at t = 1 the two sides pick different spans.
    if (side == 2)
      while (s < n && U[s + 1] <= t) ++s;
    else
      while (s < n && U[s + 1] < t) ++s;
    std::vector<Hom> a(Pw.begin() + (s - p), Pw.begin() + (s + 1));
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j) {
        const int32_t i = s - p + j;
        const double alpha = (t - U[i]) / (U[i + p - r + 1] - U[i]);
        for (int c = 0; c < 4; ++c) a[j][c] = (1 - alpha) * a[j - 1][c] + alpha * a[j][c];
      }
    out.push_back(a[p]);
    // The derivative curve: one degree and one pole less, the end knots dropped.
    std::vector<Hom> Q;
    for (int32_t i = 0; i < n; ++i) {
      // Repeated knots give a zero span; that control point of the derivative stays zero rather
      // than dividing by zero.
      const double span = U[i + p + 1] - U[i + 1];
      Hom q(4, 0.0);
      if (span > 0)
        for (int c = 0; c < 4; ++c) q[c] = p * (Pw[i + 1][c] - Pw[i][c]) / span;
      Q.push_back(q);
    }
    // With a single pole there is no difference. One zero pole keeps the next round's indexing
    // valid.
    if (Q.empty()) Q.push_back(Hom(4, 0.0));
    Pw = Q;
    // Dropping the first and last knot keeps the count at (n - 1) + (p - 1) + 2.
    U = std::vector<double>(U.begin() + 1, U.end() - 1);
    --p;
  }
  return out;
}

double Binomial(int n, int k) {
  double b = 1;
  // Built step by step; Binomial(4, 2): 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

point Scale(double f, const point& a) { return point{f * a.x, f * a.y, f * a.z}; }
point Minus(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

std::vector<point> OwnDerivs(const curve* c, double t, int side, int d) {
  std::vector<Hom> Pw;
  for (int32_t i = 0; i <= c->n; ++i) Pw.push_back(Homogeneous(c->P[i]));
  const std::vector<Hom> A = HomogeneousDerivs(
      c->p, std::vector<double>(c->U, c->U + c->n + c->p + 2), Pw, t, side, d);
  std::vector<point> C;
  for (int k = 0; k <= d; ++k) {
    point v{A[k][0], A[k][1], A[k][2]};
    // Quotient rule: C_k = (A_k - sum of binom(k, i) w_i C_(k-i)) / w_0, where A[i][3] is the i-th
    // derivative of the weight.
    for (int i = 1; i <= k; ++i) v = Minus(v, Scale(Binomial(k, i) * A[i][3], C[k - i]));
    C.push_back(Scale(1 / A[0][3], v));
  }
  return C;
}

std::vector<std::vector<point>> OwnSurfaceDerivs(const surface* s, double u, double v, int uSide,
                                                 int vSide, int du, int dv) {
  // Along v in every row, then along u through the rows' derivatives.
  std::vector<std::vector<Hom>> rows;  // rows[i][b]
  const std::vector<double> V(s->V, s->V + s->m + s->q + 2), U(s->U, s->U + s->n + s->p + 2);
  for (int32_t i = 0; i <= s->n; ++i) {
    std::vector<Hom> Pw;
    for (int32_t j = 0; j <= s->m; ++j) Pw.push_back(Homogeneous(s->P[i][j]));
    // rows[i][b] is the order-b derivative in v of row i.
    rows.push_back(HomogeneousDerivs(s->q, V, Pw, v, vSide, dv));
  }
  std::vector<std::vector<Hom>> A(du + 1, std::vector<Hom>(dv + 1));
  for (int b = 0; b <= dv; ++b) {
    std::vector<Hom> column;
    for (int32_t i = 0; i <= s->n; ++i) column.push_back(rows[i][b]);
    // Each column of order-b derivatives is differentiated along u, which fills A[a][b].
    const std::vector<Hom> along = HomogeneousDerivs(s->p, U, column, u, uSide, du);
    for (int a = 0; a <= du; ++a) A[a][b] = along[a];
  }
  std::vector<std::vector<point>> S(du + 1, std::vector<point>(dv + 1));
  for (int k = 0; k <= du; ++k)
    for (int l = 0; l <= dv; ++l) {
      point x{A[k][l][0], A[k][l][1], A[k][l][2]};
      // The two-direction quotient rule. S is filled in increasing k and l, so every S[k - i][l -
      // j] used here is already known.
      for (int j = 1; j <= l; ++j) x = Minus(x, Scale(Binomial(l, j) * A[0][j][3], S[k][l - j]));
      for (int i = 1; i <= k; ++i) {
        x = Minus(x, Scale(Binomial(k, i) * A[i][0][3], S[k - i][l]));
        for (int j = 1; j <= l; ++j)
          x = Minus(x, Scale(Binomial(k, i) * Binomial(l, j) * A[i][j][3], S[k - i][l - j]));
      }
      S[k][l] = Scale(1 / A[0][0][3], x);
    }
  return S;
}

namespace {

::testing::AssertionResult ValidKnots(const double* U, int32_t count, int p) {
  for (int32_t i = 1; i < count; ++i)
    if (U[i] < U[i - 1]) return ::testing::AssertionFailure() << "knot " << i << " decreases";
  // Clamped means the first p + 1 and the last p + 1 knots are equal.
  for (int i = 1; i <= p; ++i)
    if (U[i] != U[0] || U[count - 1 - i] != U[count - 1])
      return ::testing::AssertionFailure() << "not clamped";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ValidPoles(const cpoint* P, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    double x, y, z, w;
    A_extcpc(&P[i], &x, &y, &z, &w);
    // !(w > 0) also rejects a NaN weight.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !(w > 0))
      return ::testing::AssertionFailure() << "pole " << i << " invalid";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ValidRecord(const curve* c) {
  // n < p would leave fewer than p + 1 poles, and degree 0 is refused.
  if (!c || c->n < c->p || c->p < 1) return ::testing::AssertionFailure() << "sizes";
  auto k = ValidKnots(c->U, c->n + c->p + 2, c->p);
  // The poles are checked only after the knots pass; otherwise the knot failure is returned.
  return k ? ValidPoles(c->P, c->n + 1) : k;
}

::testing::AssertionResult ValidRecord(const surface* s) {
  if (!s || s->n < s->p || s->m < s->q || s->p < 1 || s->q < 1)
    return ::testing::AssertionFailure() << "sizes";
  auto k = ValidKnots(s->U, s->n + s->p + 2, s->p);
  if (!k) return k;
  k = ValidKnots(s->V, s->m + s->q + 2, s->q);
  if (!k) return k;
  for (int32_t i = 0; i <= s->n; ++i) {
    auto p = ValidPoles(s->P[i], s->m + 1);
    if (!p) return p;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace nurbstest
