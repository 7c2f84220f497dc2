// Speed of the NURBS-library stand-in's searches and approximations: the closest point on a sphere
// and on a wavy curve (OCCT's projections, span samples and Newton steps), the parameter at a
// fraction of the arc length, and a curve approximated through an evaluator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// N_concir fills half before N_cmsrev reads it, so these two calls must stay in this order.
struct Shapes {
  stacks s;
  surface* sphere = nullptr;
  curve* wave = nullptr;
  Shapes() {
    N_inurbs(&s);
    const point O{0, 0, 0}, Z{0, 0, 1}, X{1, 0, 0};
    curve* half = S_getcus(&s);
    sphere = S_getsus(&s);
    N_concir(&O, &Z, &X, 2, 0, 180, 2, half, &s);
    N_cmsrev(half, &O, &Z, 360, 2, sphere, &s);
    const int n = 60, p = 3;
    std::vector<double> U, W(n, 1.0);
    std::vector<point> P;
    // Clamped knots for n=60, p=3: 64 knots, range U[p]=0 to U[n]=57; all weights are 1.
    for (int i = 0; i <= p; ++i) U.push_back(0);
    for (int i = 1; i < n - p; ++i) U.push_back(i);
    for (int i = 0; i <= p; ++i) U.push_back(n - p);
    for (int i = 0; i < n; ++i) P.push_back(point{double(i), std::sin(0.4 * i), 0.3 * std::cos(0.3 * i)});
    wave = S_getcus(&s);
    N_igs126(n - 1, p, U.data(), W.data(), P.data(), U[p], U[n], wave, &s);
  }
  ~Shapes() { N_enurbs(&s); }
};

Shapes& Shared() {
  static Shapes r;
  return r;
}

// Points at distance 3 from the origin, since cos²b(cos²a+sin²a)+sin²b = 1; i=0 gives (3,0,0).
point Around(int i) {
  const double a = 0.7 * i, b = 0.3 * i;
  return point{3 * std::cos(a) * std::cos(b), 3 * std::sin(a) * std::cos(b), 3 * std::sin(b)};
}

void ClosestPointOnSphere(benchmark::State& state) {
  Shapes& r = Shared();
  int i = 0;
  for (auto _ : state) {
    const point p = Around(i++);
    double u, v;
    point q;
    benchmark::DoNotOptimize(N_gprsin(r.sphere, &p, 180, 0.5, 1e-3, 1e-3, &u, &v, &q));
  }
}
BENCHMARK(ClosestPointOnSphere);

void ClosestPointOnCurve(benchmark::State& state) {
  Shapes& r = Shared();
  int i = 0;
  for (auto _ : state) {
    // x runs 0, 0.97, ..., 54.32 as i goes modulo 57, inside the 0 to 59 x range of the poles.
    const point p{0.97 * (i++ % 57), 0.5, 0.1};
    double t;
    point q;
    short found;
    benchmark::DoNotOptimize(N_gprgcp(r.wave, &p, -1, 1e-6, 1e-5, nullptr, &t, &q, &found, &r.s));
  }
}
BENCHMARK(ClosestPointOnCurve);

void ParameterAtArcLength(benchmark::State& state) {
  Shapes& r = Shared();
  double length = -1;
  double t;
  // This untimed call gets the same length variable, starting at -1, that each timed call then
  // passes on.
  N_gprpal(r.wave, 0.0, 0.005, 1e-7, 2, &length, &t, &r.s);
  int i = 0;
  // Fractions 0, 0.01, ..., 0.99 repeat every 100 iterations.
  for (auto _ : state)
    benchmark::DoNotOptimize(N_gprpal(r.wave, (i++ % 100) * 0.01, 0.005, 1e-7, 2, &length, &t, &r.s));
}
BENCHMARK(ParameterAtArcLength);

// An ellipse with semi-axes 3 and 2 in the z=0 plane; it returns 0 for every t.
int Ellipse(double t, point* out) {
  *out = point{3 * std::cos(t), 2 * std::sin(t), 0};
  return 0;
}

void ApproximateThroughEvaluator(benchmark::State& state) {
  // Each iteration makes and tears down its own stacks, so set-up and release are timed too.
  for (auto _ : state) {
    stacks s;
    N_inurbs(&s);
    curve* c = S_getcus(&s);
    benchmark::DoNotOptimize(
        N_apppca(Ellipse, 0, 2 * M_PI, nullptr, 0, 3, 2, nullptr, 1e-7, 1.0, 1e-6, c, &s));
    N_enurbs(&s);
  }
}
BENCHMARK(ApproximateThroughEvaluator);

}  // namespace
