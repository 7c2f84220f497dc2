// Evaluation speed of the NURBS-library stand-in: points and first derivatives of a rational
// cubic curve with 1,000 poles and of a rational bicubic surface with 40 x 40 poles, at
// parameters spread over the whole range (so the span search runs every time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// Builds both shapes once on the shared stacks s; c and f are used by every benchmark until the
// destructor calls N_enurbs.
struct Records {
  stacks s;
  curve* c = nullptr;
  surface* f = nullptr;
  Records() {
    N_inurbs(&s);
    const int n = 1000, p = 3;
    std::vector<double> U, W;
    std::vector<point> P;
    // Clamped knots: p+1 zeros, then 1 to n-p-1, then p+1 copies of n-p. For n=1000 and p=3 that
    // is 4+996+4 = 1004 = n+p+1 knots, and U[p]=0 and U[n]=997 bound the range passed below.
    for (int i = 0; i <= p; ++i) U.push_back(0);
    for (int i = 1; i < n - p; ++i) U.push_back(i);
    for (int i = 0; i <= p; ++i) U.push_back(n - p);
    for (int i = 0; i < n; ++i) {
      P.push_back(point{double(i), std::sin(0.1 * i), std::cos(0.07 * i)});
      // Weights cycle 1, 1.5, 2, so the curve is rational.
      W.push_back(1 + 0.5 * (i % 3));
    }
    c = S_getcus(&s);
    N_igs126(n - 1, p, U.data(), W.data(), P.data(), U[p], U[n], c, &s);
    const int m = 40;
    std::vector<double> V;
    // Same layout for m=40: 44 knots, range 0 to 37 (m-p) in both directions.
    for (int i = 0; i <= p; ++i) V.push_back(0);
    for (int i = 1; i < m - p; ++i) V.push_back(i);
    for (int i = 0; i <= p; ++i) V.push_back(m - p);
    std::vector<std::vector<point>> net(m, std::vector<point>(m));
    std::vector<std::vector<double>> w(m, std::vector<double>(m));
    std::vector<const point*> rows;
    std::vector<const double*> wrows;
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        net[i][j] = point{double(i), double(j), std::sin(0.3 * i) * std::cos(0.2 * j)};
        w[i][j] = 1 + 0.25 * ((i + j) % 4);
      }
      // rows and wrows point into net and w, which are not resized after this loop.
      rows.push_back(net[i].data());
      wrows.push_back(w[i].data());
    }
    f = S_getsus(&s);
    N_igs128(m - 1, m - 1, p, p, V.data(), V.data(), wrows.data(), rows.data(), 0, m - p, 0, m - p,
             f, &s);
  }
  ~Records() { N_enurbs(&s); }
};

// Function-local static: built by the first benchmark that runs, before its timed loop.
Records& Shared() {
  static Records r;
  return r;
}

void CurvePoint(benchmark::State& state) {
  Records& r = Shared();
  double t = 0;
  point p;
  for (auto _ : state) {
    // Stepping 97.31 modulo 997 keeps t inside 0 to 997 and lands in another span each time. After
    // ten steps t is 973.1, and the eleventh wraps to 73.41.
    t = std::fmod(t + 97.31, 997.0);
    // A non-zero code stops the run and reports E_errlab()'s text instead of a timing.
    if (N_curevn(r.c, t, 2, &p) != 0) {
      state.SkipWithError(E_errlab());
      break;
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}

void CurveDerivative(benchmark::State& state) {
  Records& r = Shared();
  double t = 0;
  point d[2];
  for (auto _ : state) {
    t = std::fmod(t + 97.31, 997.0);
    if (N_curder(r.c, t, 2, 1, d) != 0) {
      state.SkipWithError(E_errlab());
      break;
    }
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}

void SurfacePoint(benchmark::State& state) {
  Records& r = Shared();
  double u = 0, v = 0;
  point p;
  for (auto _ : state) {
    // u and v step by different amounts modulo 37, the range in both directions, so the pair
    // wanders over the whole net; the first call is at (3.71, 5.13).
    u = std::fmod(u + 3.71, 37.0);
    v = std::fmod(v + 5.13, 37.0);
    if (N_surevn(r.f, u, v, 2, 2, &p) != 0) {
      state.SkipWithError(E_errlab());
      break;
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}

void SurfaceNormal(benchmark::State& state) {
  Records& r = Shared();
  double u = 0, v = 0;
  point p, n;
  for (auto _ : state) {
    u = std::fmod(u + 3.71, 37.0);
    v = std::fmod(v + 5.13, 37.0);
    if (N_surnor(r.f, u, v, 2, 2, &p, &n) != 0) {
      state.SkipWithError(E_errlab());
      break;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(CurvePoint);
BENCHMARK(CurveDerivative);
BENCHMARK(SurfacePoint);
BENCHMARK(SurfaceNormal);

}  // namespace

BENCHMARK_MAIN();
