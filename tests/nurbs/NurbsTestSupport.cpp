#include "NurbsTestSupport.h"

#include <string>

namespace nurbstest {

curve* BuildCurve(stacks* s, int degree, const std::vector<double>& knots,
                  const std::vector<point>& poles, const std::vector<double>& weights) {
  std::vector<double> w = weights.empty() ? std::vector<double>(poles.size(), 1.0) : weights;
  curve* c = S_getcus(s);
  if (!c) return nullptr;
  const int32_t K = static_cast<int32_t>(poles.size()) - 1;
  if (N_igs126(K, degree, knots.data(), w.data(), poles.data(), knots[degree],
               knots[knots.size() - degree - 1], c, s) != 0)
    return nullptr;
  return c;
}

surface* BuildSurface(stacks* s, int p, int q, const std::vector<double>& U,
                      const std::vector<double>& V, const std::vector<std::vector<point>>& poles,
                      const std::vector<std::vector<double>>& weights) {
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
  if (N_igs128(int32_t(nu) - 1, int32_t(nv) - 1, p, q, U.data(), V.data(), wrow.data(), prow.data(),
               U[p], U[U.size() - p - 1], V[q], V[V.size() - q - 1], f, s) != 0)
    return nullptr;
  return f;
}

curve* WavyCurve(stacks* s) {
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
      P.back().push_back(point{double(i), double(j), std::sin(i + 2.0 * j)});
      W.back().push_back(1 + 0.3 * ((i + j) % 3));
    }
  }
  return BuildSurface(s, 2, 3, {0, 0, 0, 0.4, 1, 1, 1}, {-1, -1, -1, -1, 0.5, 2, 2, 2, 2}, P, W);
}

namespace {

// The homogeneous de Boor point of one direction.
void DeBoor(int p, const double* U, int32_t n, const std::vector<std::vector<double>>& Pw, double t,
            std::vector<double>& out) {
  int32_t k = p;
  while (k < n && U[k + 1] <= t) ++k;
  std::vector<std::vector<double>> d;
  for (int j = 0; j <= p; ++j) d.push_back(Pw[k - p + j]);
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
    const double w = W.empty() ? 1.0 : W[i];
    Pw.push_back({w * P[i].x, w * P[i].y, w * P[i].z, w});
  }
  std::vector<double> h;
  DeBoor(p, U.data(), int32_t(P.size()) - 1, Pw, t, h);
  return point{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

point OwnEvalSurface(const surface* s, double u, double v) {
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

::testing::AssertionResult ValidKnots(const double* U, int32_t count, int p) {
  for (int32_t i = 1; i < count; ++i)
    if (U[i] < U[i - 1]) return ::testing::AssertionFailure() << "knot " << i << " decreases";
  for (int i = 1; i <= p; ++i)
    if (U[i] != U[0] || U[count - 1 - i] != U[count - 1])
      return ::testing::AssertionFailure() << "not clamped";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ValidPoles(const cpoint* P, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    double x, y, z, w;
    A_extcpc(&P[i], &x, &y, &z, &w);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !(w > 0))
      return ::testing::AssertionFailure() << "pole " << i << " invalid";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ValidRecord(const curve* c) {
  if (!c || c->n < c->p || c->p < 1) return ::testing::AssertionFailure() << "sizes";
  auto k = ValidKnots(c->U, c->n + c->p + 2, c->p);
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
