// Approximations: a curve through an evaluator, offsets of plane curves and of surfaces, the
// classification of planar nets, Bezier patches and their bounds, sweeps, and curves fitted to
// points.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// The evaluator's state lives in thread-local variables, as the library's callers keep it.
thread_local int t_calls = 0;
thread_local double t_failAt = -1;

int Ellipse(double t, point* out) {
  ++t_calls;
  if (t_failAt >= 0 && std::fabs(t - t_failAt) < 0.2) return 1;
  *out = Pt(3 * std::cos(t), 2 * std::sin(t), 0);
  return 0;
}

TEST(NurbsApproximate, EvaluatorCurveFollowsItParametrically) {
  Stack s;
  curve* c = S_getcus(s());
  const double tol = 1e-7, t1 = 2 * kPi;
  t_calls = 0;
  ASSERT_EQ(N_apppca(Ellipse, 0, t1, nullptr, 0, 3, 2, nullptr, tol, 1.0, 1e-6, c, s()), 0)
      << E_errtyp();
  EXPECT_TRUE(NoError());
  EXPECT_TRUE(ValidRecord(c));
  double a, b;
  Range(c, a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, t1);
  EXPECT_EQ(U_iscurr(c), 0);
  EXPECT_EQ(c->p, 3);
  double worst = 0;
  for (int i = 0; i <= 10000; ++i) {
    const double t = i == 10000 ? t1 : t1 * i / 10000;
    point want{};
    Ellipse(t, &want);
    worst = std::fmax(worst, Dist(At(c, t), want));
  }
  EXPECT_LE(worst, tol);
  EXPECT_LT(c->n, 1000);
  RecordProperty("ellipse_poles", c->n + 1);
  RecordProperty("ellipse_calls", t_calls);
}

TEST(NurbsApproximate, EvaluatorFailuresAndRefusals) {
  Stack s;
  curve* c = S_getcus(s());
  t_failAt = 1.0;
  EXPECT_NE(N_apppca(Ellipse, 0, 2, nullptr, 0, 3, 2, nullptr, 1e-6, 1.0, 1e-6, c, s()), 0);
  EXPECT_TRUE(ErrorIs(13, "N_APPPCA"));
  t_failAt = -1;
  EXPECT_EQ(c->n, -1);
  // A tolerance no thousand spans can meet: a jump.
  auto step = [](double t, point* out) {
    *out = Pt(t < 0.3 ? 0.0 : 1.0, 0, 0);
    return 0;
  };
  EXPECT_NE(N_apppca(step, 0, 1, nullptr, 0, 3, 2, nullptr, 1e-9, 1.0, 1e-6, c, s()), 0);
  EXPECT_TRUE(ErrorIs(19, "N_APPPCA"));
  EXPECT_NE(N_apppca(Ellipse, 1, 1, nullptr, 0, 3, 2, nullptr, 1e-6, 1.0, 1e-6, c, s()), 0);
  EXPECT_TRUE(ErrorIs(6, "N_APPPCA"));
  EXPECT_NE(N_apppca(Ellipse, 0, NAN, nullptr, 0, 3, 2, nullptr, 1e-6, 1.0, 1e-6, c, s()), 0);
  EXPECT_TRUE(ErrorIs(14, "N_APPPCA"));
}

// A jump cannot be followed however short its span: the fit gives up once halving stops
// halving its worst deviation, long before its most spans. A kink and a steep but smooth rise
// also keep missing for a while, and are still followed to the tolerance.
TEST(NurbsApproximate, EvaluatorCurveGivesUpOnAJumpOnly) {
  struct Case {
    const char* name;
    int (*eval)(double, point*);
    bool follows;
  };
  const Case cases[] = {
      {"jump",
       [](double t, point* out) {
         ++t_calls;
         *out = Pt(t < 0.3 ? 0.0 : 1.0, 0, 0);
         return 0;
       },
       false},
      {"kink",
       [](double t, point* out) {
         ++t_calls;
         *out = Pt(std::fabs(t - 0.3), 0, 0);
         return 0;
       },
       true},
      {"steep rise",
       [](double t, point* out) {
         ++t_calls;
         *out = Pt(std::tanh((t - 0.3) / 1e-3), 0, 0);
         return 0;
       },
       true},
  };
  const double tol = 1e-9;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Stack s;
    curve* c = S_getcus(s());
    t_calls = 0;
    const short rc = N_apppca(k.eval, 0, 1, nullptr, 0, 3, 2, nullptr, tol, 1.0, 1e-6, c, s());
    if (!k.follows) {
      EXPECT_NE(rc, 0);
      EXPECT_TRUE(ErrorIs(19, "N_APPPCA"));
      // Halving on to the most spans takes over 100,000 calls of this evaluator.
      EXPECT_LT(t_calls, 10000);
      continue;
    }
    ASSERT_EQ(rc, 0) << E_errtyp();
    double worst = 0;
    for (int i = 0; i <= 20000; ++i) {
      const double t = i / 20000.0;
      point want{};
      k.eval(t, &want);
      worst = std::fmax(worst, Dist(At(c, t), want));
    }
    EXPECT_LE(worst, tol);
  }
}

// A jump of ten tolerances is too small for halving to be seen to stall: the fit halves the span
// that holds it down to the shortest it halves (1e-10 of the parameter) and leaves the jump
// there, its knots told apart by the curve's users. Halving on, it left knots within rounding of
// each other, a record OCCT refuses once it merges them.
TEST(NurbsApproximate, AJumpTooSmallToStallIsLeftInASpanNoShorterThanTheShortest) {
  Stack s;
  curve* c = S_getcus(s());
  auto step = [](double t, point* out) {
    *out = Pt(t < 0.3 ? 0.0 : 1e-8, 0, 0);
    return 0;
  };
  const double tol = 1e-9;
  ASSERT_EQ(N_apppca(step, 0, 1, nullptr, 0, 3, 2, nullptr, tol, 1.0, 1e-6, c, s()), 0)
      << E_errtyp();
  EXPECT_TRUE(ValidRecord(c));
  double shortest = 1;
  for (int i = 0; i < c->n + c->p + 1; ++i)
    if (c->U[i + 1] > c->U[i]) shortest = std::fmin(shortest, c->U[i + 1] - c->U[i]);
  EXPECT_GE(shortest, 1e-10);
  // Followed within the tolerance but for the short span that holds the jump.
  for (int i = 0; i <= 20000; ++i) {
    const double t = i / 20000.0;
    if (std::fabs(t - 0.3) < 1e-6) continue;
    point want{};
    step(t, &want);
    EXPECT_LE(Dist(At(c, t), want), tol) << t;
  }
}

TEST(NurbsApproximate, PlaneOffsetOfACircle) {
  for (double d : {1.0, -1.0}) {
    SCOPED_TRACE(d);
    Stack s;
    const point O = Pt(1, -2, 0.5), X = Pt(1, 0, 0), Y = Pt(0, 1, 0), V = Pt(0, 0, 1);
    curve* circle = S_getcus(s());
    ASSERT_EQ(N_concir(&O, &X, &Y, 5, 0, 360, 2, circle, s()), 0);
    curve* off = S_getcus(s());
    const double tol = 1e-6;
    ASSERT_EQ(N_appocs(circle, &V, d, 2, 1, 1, tol, off, s()), 0) << E_errtyp();
    EXPECT_TRUE(ValidRecord(off));
    double a, b, ca, cb;
    Range(off, a, b);
    Range(circle, ca, cb);
    EXPECT_EQ(a, ca);
    EXPECT_EQ(b, cb);
    for (int i = 0; i <= 1000; ++i) {
      const point p = At(off, a + (b - a) * i / 1000);
      EXPECT_NEAR(Dist(p, O), 5 - d, tol);
      EXPECT_NEAR(p.z, 0.5, tol);
    }
  }
}

TEST(NurbsApproximate, PlaneOffsetRefusesACorner) {
  Stack s;
  const point corner[3] = {Pt(0, 0), Pt(2, 0), Pt(2, 3)}, V = Pt(0, 0, 1);
  curve* polyline = S_getcus(s());
  ASSERT_EQ(N_igs106(2, corner, 1, polyline, s()), 0);
  curve* off = S_getcus(s());
  EXPECT_NE(N_appocs(polyline, &V, 0.5, 1, 1, 1, 1e-6, off, s()), 0);
  EXPECT_TRUE(ErrorIs(17, "N_APPOCS"));
  EXPECT_EQ(off->n, -1);
}

TEST(NurbsApproximate, OffsetOfASphereAndPlaneTypes) {
  for (double d : {0.5, -0.5}) {
    SCOPED_TRACE(d);
    Stack s;
    surface* sphere = SphereOf(s(), 2);
    ASSERT_NE(sphere, nullptr);
    surface* off = S_getsus(s());
    const double tol = 1e-4;
    ASSERT_EQ(N_apposs(sphere, d, 2, 2, 4, tol, tol, off, s()), 0) << E_errtyp();
    EXPECT_TRUE(ValidRecord(off));
    const point O = Pt(0, 0, 0);
    EXPECT_LE(WorstOnGrid(off, 50, [&](const point& p) { return Dist(p, O) - (2 + d); }), tol);
  }
  Stack s;
  surface* sphere = SphereOf(s(), 2);
  point v;
  short type = -1;
  ASSERT_EQ(N_surtyp(sphere, 1e-6, nullptr, nullptr, nullptr, nullptr, &v, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr, s()),
            0);
  EXPECT_EQ(type, 0);
  // A tilted plane patch of degrees 2 x 3: type 3, the unit normal along Su x Sv.
  std::vector<std::vector<point>> P;
  const point e1 = Pt(1, 0, 1), e2 = Pt(0, 1, 1);
  for (int i = 0; i < 4; ++i) {
    P.emplace_back();
    for (int j = 0; j < 5; ++j) {
      const double x = i + 0.2 * j * j, y = j - 0.1 * i;
      P.back().push_back(Pt(x * e1.x + y * e2.x, x * e1.y + y * e2.y, x * e1.z + y * e2.z));
    }
  }
  surface* plane = BuildSurface(s(), 2, 3, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, P);
  ASSERT_NE(plane, nullptr);
  ASSERT_EQ(N_surtyp(plane, 1e-9, nullptr, nullptr, nullptr, nullptr, &v, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr, s()),
            0);
  EXPECT_EQ(type, 3);
  const double k = 1 / std::sqrt(3.0);
  EXPECT_NEAR(v.x, -k, 1e-12);
  EXPECT_NEAR(v.y, -k, 1e-12);
  EXPECT_NEAR(v.z, k, 1e-12);
}

// The largest |offset(u, v) - (base(u, v) + d n(u, v))| over the inside of a grid of the base's
// box (where the base's normal is its own): the offset's definition.
double ParametricOffsetError(const surface* base, const surface* off, double d, int count) {
  double u0, u1, v0, v1, worst = 0;
  U_surpar(base, &u0, &u1, &v0, &v1);
  for (int i = 1; i < count; ++i)
    for (int j = 1; j < count; ++j) {
      const double u = u0 + (u1 - u0) * i / count, v = v0 + (v1 - v0) * j / count;
      point at{}, n{}, got{};
      if (N_surnor(base, u, v, 2, 2, &at, &n) != 0 || N_surevn(off, u, v, 2, 2, &got) != 0)
        return 1e300;
      worst = std::fmax(worst, Dist(got, Pt(at.x + d * n.x, at.y + d * n.y, at.z + d * n.z)));
    }
  return worst;
}

// A surface of revolution about z of the profile curve.
surface* Revolved(stacks* s, curve* profile) {
  const point O = Pt(0, 0, 0), Z = Pt(0, 0, 1);
  surface* f = S_getsus(s);
  return f && profile && N_cmsrev(profile, &O, &Z, 360, 2, f, s) == 0 ? f : nullptr;
}
surface* TorusOf(stacks* s, double major, double minor) {
  const point centre = Pt(major, 0, 0), X = Pt(1, 0, 0), Z = Pt(0, 0, 1);
  curve* tube = S_getcus(s);
  return tube && N_concir(&centre, &X, &Z, minor, 0, 360, 2, tube, s) == 0 ? Revolved(s, tube)
                                                                           : nullptr;
}
surface* ConeOf(stacks* s, double k) {  // the line from (2k, 0, 0) to (3k, 0, 4k) about z
  const point ends[2] = {Pt(2 * k, 0, 0), Pt(3 * k, 0, 4 * k)};
  curve* line = S_getcus(s);
  return line && N_igs106(1, ends, 1, line, s) == 0 ? Revolved(s, line) : nullptr;
}

// Bases whose unit normal lies in their own spline space: tori (the large one's offset at 1e-6
// was refused at once, a cone's after a minute), a cone, a cylinder patch and a sphere, offset
// either way. Each offset is exact in the base's knots, degrees and weights, at any tolerance
// down to 1e-12 of its size (1e-11 here); below that the request is refused at once.
TEST(NurbsApproximate, OffsetsOfBasesWithANormalOfTheirOwnSpaceAreExact) {
  struct Case {
    const char* name;
    std::function<surface*(stacks*)> make;
    double d, size;
    std::function<double(const point&)> residual;  // of the offset surface (a distance)
  };
  const Case cases[] = {
      {"torus (5, 1) + 0.5", [](stacks* s) { return TorusOf(s, 5, 1); }, 0.5, 12,
       [](const point& p) { return std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1.5; }},
      {"torus (500, 100) + 30", [](stacks* s) { return TorusOf(s, 500, 100); }, 30, 1200,
       [](const point& p) { return std::hypot(std::hypot(p.x, p.y) - 500, p.z) - 130; }},
      {"torus (5, 1) - 0.5", [](stacks* s) { return TorusOf(s, 5, 1); }, -0.5, 12,
       [](const point& p) { return std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 0.5; }},
      {"cone x 100 + 30", [](stacks* s) { return ConeOf(s, 100); }, 30, 600,
       [](const point& p) {  // the profile line rho = 200 + z / 4, moved 30 along its normal
         return std::fabs(std::hypot(p.x, p.y) - 200 - p.z / 4) / std::sqrt(1 + 1 / 16.0) - 30;
       }},
      {"cylinder patch - 0.25", [](stacks* s) { return CylinderPatch(s, 2, 10, 130, 3); }, -0.25,
       5, [](const point& p) { return std::fabs(std::hypot(p.x, p.y) - 2) - 0.25; }},
      {"sphere + 0.5", [](stacks* s) { return SphereOf(s, 2); }, 0.5, 5,
       [](const point& p) { return Dist(p, Pt(0, 0, 0)) - 2.5; }},
  };
  for (const Case& c : cases) {
    for (double tol : {1e-6, 1e-11 * c.size}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tol / c.size) + " of its size");
      Stack s;
      surface* base = c.make(s());
      ASSERT_NE(base, nullptr);
      surface* off = S_getsus(s());
      const int64_t before = S_allocs();
      ASSERT_EQ(N_apposs(base, c.d, 2, 2, 4, tol, tol, off, s()), 0) << E_errtyp();
      EXPECT_LT(S_allocs() - before, 200);
      EXPECT_TRUE(ValidRecord(off));
      EXPECT_EQ(off->p, base->p);
      EXPECT_EQ(off->q, base->q);
      EXPECT_EQ(off->n, base->n);
      EXPECT_EQ(off->m, base->m);
      EXPECT_LE(WorstOnGrid(off, 60, c.residual), 1e-12 * c.size);
      EXPECT_LE(ParametricOffsetError(base, off, c.d, 30), 1e-12 * c.size);
    }
  }
  Stack s;
  surface* torus = TorusOf(s(), 5, 1);
  surface* off = S_getsus(s());
  const int64_t before = S_allocs();
  EXPECT_NE(N_apposs(torus, 0.5, 2, 2, 4, 1e-13, 1e-13, off, s()), 0);
  EXPECT_TRUE(ErrorIs(19, "N_APPOSS"));
  EXPECT_LT(S_allocs() - before, 20);
  EXPECT_EQ(off->n, -1);
}

// Bases of no such kind: a rational patch with inner knots and a bicubic wave of 9 x 9 spans at
// sizes 1 and 100 (at 100 its offset at 1e-6 was refused at once), approximated within the
// tolerance.
TEST(NurbsApproximate, OffsetsOfOtherBasesAreApproximatedWithinTheTolerance) {
  auto wave = [](stacks* s, double k) {
    std::vector<double> U = {0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) U.push_back(i / 9.0);
    U.insert(U.end(), {1, 1, 1, 1});
    std::vector<std::vector<point>> P(12, std::vector<point>(12));
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j)
        P[i][j] = Pt(k * i, k * j, k * 2 * std::sin(i * 0.5) * std::cos(j * 0.4));
    return BuildSurface(s, 3, 3, U, U, P);
  };
  struct Case {
    const char* name;
    std::function<surface*(stacks*)> make;
    double d;
  };
  const Case cases[] = {
      {"rational patch", [](stacks* s) { return WavyPatch(s); }, 0.1},
      {"wave", [&](stacks* s) { return wave(s, 1); }, 0.5},
      {"wave x 100", [&](stacks* s) { return wave(s, 100); }, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s;
    surface* base = c.make(s());
    ASSERT_NE(base, nullptr);
    surface* off = S_getsus(s());
    const double tol = 1e-6;
    ASSERT_EQ(N_apposs(base, c.d, 3, 3, 4, tol, tol, off, s()), 0) << E_errtyp();
    EXPECT_TRUE(ValidRecord(off));
    double a[4], b[4];
    U_surpar(off, &a[0], &a[1], &a[2], &a[3]);
    U_surpar(base, &b[0], &b[1], &b[2], &b[3]);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1e-12);
    EXPECT_LE(ParametricOffsetError(base, off, c.d, 97), tol);
  }
}

TEST(NurbsApproximate, BezierPatchesAndTheirBounds) {
  Stack s;
  surface* f = WavyPatch(s());
  surface** patches = nullptr;
  int32_t g = -1, h = -1;
  ASSERT_EQ(N_toosdc(f, &patches, &g, &h, s()), 0) << E_errtyp();
  ASSERT_EQ(g, 1);  // u knots 0, 0.4, 1
  ASSERT_EQ(h, 1);  // v knots -1, 0.5, 2
  const double us[3] = {0, 0.4, 1}, vs[3] = {-1, 0.5, 2};
  for (int i = 0; i <= g; ++i)
    for (int k = 0; k <= h; ++k) {
      const surface* patch = patches[i * (h + 1) + k];
      ASSERT_TRUE(ValidRecord(patch));
      EXPECT_EQ(patch->n, patch->p);
      EXPECT_EQ(patch->m, patch->q);
      double u0, u1, v0, v1;
      U_surpar(patch, &u0, &u1, &v0, &v1);
      EXPECT_EQ(u0, us[i]);
      EXPECT_EQ(v1, vs[k + 1]);
      for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b) {
          const double u = u0 + (u1 - u0) * a / 4, v = v0 + (v1 - v0) * b / 4;
          EXPECT_LE(Dist(AtS(patch, u, v), AtS(f, u, v)), 1e-12);
        }
    }
  // Bounds of a polynomial Bezier patch hold at every point; z = u^2 v has Suu = 2v, Suv = 2u.
  std::vector<std::vector<point>> P;
  for (int i = 0; i < 3; ++i) {
    P.emplace_back();
    for (int j = 0; j < 2; ++j) P.back().push_back(Pt(i / 2.0, j, i == 2 ? j : 0.0));
  }
  surface* q = BuildSurface(s(), 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, P);
  ASSERT_NE(q, nullptr);
  double a, b, c;
  ASSERT_EQ(N_surbod(q, 0.5, &a, &b, &c), 0);
  EXPECT_DOUBLE_EQ(a, 2.0);
  EXPECT_DOUBLE_EQ(b, 2.0);
  EXPECT_EQ(c, 0.0);
  ASSERT_EQ(N_surbod(patches[0], 0.5, &a, &b, &c), 0);
  EXPECT_GT(a + b + c, 0.0);
}

// The distance of p from the circle of radius R about centre in the plane z = 0 (torus spine).
double FromSpine(const point& p, const point& centre, double R) {
  const double rho = std::hypot(p.x - centre.x, p.y - centre.y);
  return std::hypot(rho - R, p.z - centre.z);
}

TEST(NurbsSweep, CircleAlongAStraightAndAlongAQuarterCircle) {
  const double tol = 1e-6;
  const point O = Pt(0, 0, 0), Y = Pt(0, 1, 0), Z = Pt(0, 0, 1), V = Pt(0, 0, 1);
  {
    Stack s;
    curve* profile = S_getcus(s());
    curve* path = S_getcus(s());
    ASSERT_EQ(N_concir(&O, &Y, &Z, 1, 0, 360, 2, profile, s()), 0);
    ASSERT_EQ(N_igs110(0, 0, 0, 10, 0, 0, path, s()), 0);
    surface* f = S_getsus(s());
    ASSERT_EQ(N_ascsws(path, profile, &V, nullptr, nullptr, 0, 0.0, 3, 1, 100 * tol, f, s()), 0)
        << E_errtyp();
    EXPECT_TRUE(ValidRecord(f));
    EXPECT_LE(WorstOnGrid(f, 40, [](const point& p) { return std::hypot(p.y, p.z) - 1; }),
              100 * tol);
    EXPECT_LE(WorstOnGrid(f, 40, [](const point& p) { return std::fmax(0.0, std::fmax(-p.x, p.x - 10)); }),
              1e-12);
  }
  {
    Stack s;
    curve* profile = S_getcus(s());
    curve* path = S_getcus(s());
    const point centre = Pt(0, 5, 0), down = Pt(0, -1, 0), X = Pt(1, 0, 0);
    ASSERT_EQ(N_concir(&O, &Y, &Z, 1, 0, 360, 2, profile, s()), 0);
    ASSERT_EQ(N_concir(&centre, &down, &X, 5, 0, 90, 2, path, s()), 0);
    surface* f = S_getsus(s());
    ASSERT_EQ(N_ascsws(path, profile, &V, nullptr, nullptr, 0, 0.0, 3, 1, 100 * tol, f, s()), 0)
        << E_errtyp();
    EXPECT_TRUE(ValidRecord(f));
    EXPECT_LE(WorstOnGrid(f, 40, [&](const point& p) { return FromSpine(p, centre, 5) - 1; }),
              100 * tol);
    // With u reversed the tube faces outwards, as a pipe must.
    ASSERT_EQ(N_surrev(f, 1, f, s()), 0);
    ExpectOutward(f, [&](const point& at) {
      const double rho = std::hypot(at.x - centre.x, at.y - centre.y);
      return Pt(at.x - (centre.x + 5 * (at.x - centre.x) / rho),
                at.y - (centre.y + 5 * (at.y - centre.y) / rho), at.z);
    });
  }
}

// A tolerance finer than doubles resolve at the sweep's size is refused at once (type 19),
// instead of halving up to the span limit; the same tolerance on a sweep of ordinary size works.
TEST(NurbsSweep, ATolerancePastWhatDoublesResolveIsRefusedAtOnce) {
  const point O = Pt(0, 0, 0), Y = Pt(0, 1, 0), Z = Pt(0, 0, 1), V = Pt(0, 0, 1);
  for (const double length : {10.0, 6.6e65}) {
    Stack s;
    curve* profile = S_getcus(s());
    curve* path = S_getcus(s());
    ASSERT_EQ(N_concir(&O, &Y, &Z, 0.75, 0, 360, 2, profile, s()), 0);
    ASSERT_EQ(N_igs110(0, 0, 0, length, 0, 0, path, s()), 0);
    surface* f = S_getsus(s());
    const short rc = N_ascsws(path, profile, &V, nullptr, nullptr, 0, 0.0, 3, 1, 0.1, f, s());
    if (length < 100) {
      EXPECT_EQ(rc, 0) << E_errtyp();
    } else {
      EXPECT_NE(rc, 0);
      EXPECT_EQ(E_errtyp(), 19);
    }
  }
}

TEST(NurbsFit, ClosedRunsInterpolateAndOpenRunsApproximate) {
  Stack s;
  std::vector<point> circle;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * kPi * i / 200;
    circle.push_back(Pt(10 * std::cos(a), 10 * std::sin(a), 0));
  }
  circle.push_back(circle[0]);  // the loop's closing point repeats the first
  curve* c = S_getcus(s());
  ASSERT_EQ(N_fitcae(circle.data(), 200, 1, 2, 2, 1e-3, 1, c, s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(c));
  EXPECT_EQ(std::memcmp(&c->P[0], &c->P[c->n], sizeof(cpoint)), 0);
  double a, b;
  Range(c, a, b);
  for (int i = 0; i <= 2000; ++i) EXPECT_NEAR(Dist(At(c, a + (b - a) * i / 2000), Pt(0, 0)), 10, 1e-3);
  const point start = At(c, a), end = At(c, b);
  EXPECT_EQ(std::memcmp(&start, &end, sizeof(point)), 0);
  std::vector<point> wave;
  for (int i = 0; i <= 60; ++i) wave.push_back(Pt(i * 0.1, std::sin(i * 0.1), 0));
  curve* w = S_getcus(s());
  const double tol = 1e-4;
  ASSERT_EQ(N_fitcae(wave.data(), 60, 0, 2, 2, tol, 1, w, s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(w));
  for (const point& p : wave) {
    double t;
    point foot;
    short found = 0;
    ASSERT_EQ(N_gprgcp(w, &p, -1, 1e-9, 1e-5, nullptr, &t, &foot, &found, s()), 0);
    EXPECT_LE(Dist(foot, p), tol);
  }
  EXPECT_NE(N_fitcae(wave.data(), 1, 1, 2, 2, tol, 1, w, s()), 0);  // two points cannot close
  EXPECT_TRUE(ErrorIs(17, "N_FITCAE"));
}

}  // namespace
