// Projection and arc length: closest points on a sphere (any start), beyond a patch's edges and
// corners, on an arc and beyond its ends; parameters at fractions of the arc length, and the
// arc-length parameterisation made of a monotone cubic function composed with the curve.
#include <vector>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

TEST(NurbsProject, RadialFootOnASphereFromAnyStart) {
  Stack s;
  const double r = 2;
  surface* sphere = SphereOf(s(), r);
  ASSERT_NE(sphere, nullptr);
  const point dirs[] = {Pt(1, 0.3, 0.2), Pt(-0.4, 1, -0.7), Pt(0.1, -0.2, 1), Pt(-1, -1, -0.05),
                        Pt(0.3, 0.2, -1)};
  const double starts[][2] = {{0, 0}, {180, 0.5}, {359, 0.99}, {90, 0.1}, {270, 0.75}};
  for (const point& d : dirs)
    for (double scale : {0.5, 1.7, 4.0})
      for (const auto& st : starts) {
        const double len = Len(d);
        const point p = Pt(d.x / len * r * scale, d.y / len * r * scale, d.z / len * r * scale);
        double u = -1, v = -1;
        point q;
        ASSERT_EQ(N_gprsin(sphere, &p, st[0], st[1], 1e-3, 1e-3, &u, &v, &q), 0) << E_errtyp();
        const point foot = Pt(d.x / len * r, d.y / len * r, d.z / len * r);
        EXPECT_LE(Dist(q, foot), 1e-9) << scale << " from " << st[0] << ", " << st[1];
        EXPECT_LE(Dist(AtS(sphere, u, v), q), 1e-12);
      }
}

TEST(NurbsProject, PointsBeyondAPatchGoToItsBoundary) {
  Stack s;
  // A cylindrical patch: a quarter circle of radius 3 in xy swept 0 .. 4 along z.
  surface* f = CylinderPatch(s(), 3, 0, 90, 4);
  ASSERT_NE(f, nullptr);
  const struct {
    point p, foot;
  } cases[] = {
      {Pt(2, 2, 6), Pt(3 / std::sqrt(2.0), 3 / std::sqrt(2.0), 4)},  // beyond the top edge
      {Pt(-1, 5, 2), Pt(0, 3, 2)},                                    // beyond the side at 90 degrees
      {Pt(6, -2, -3), Pt(3, 0, 0)},                                   // beyond a corner
      {Pt(4, 4, 1), Pt(3 / std::sqrt(2.0), 3 / std::sqrt(2.0), 1)},   // inside: the radial foot
  };
  for (const auto& k : cases) {
    double u, v;
    point q;
    ASSERT_EQ(N_gprsin(f, &k.p, 0.5, 0.5, 1e-3, 1e-3, &u, &v, &q), 0) << E_errtyp();
    EXPECT_LE(Dist(q, k.foot), 1e-9) << k.p.x << " " << k.p.y << " " << k.p.z;
  }
}

TEST(NurbsProject, ClosestPointOnAnArc) {
  Stack s;
  curve* arc = S_getcus(s());
  const point O = Pt(1, 1, 0), X = Pt(1, 0, 0), Y = Pt(0, 1, 0);
  ASSERT_EQ(N_concir(&O, &X, &Y, 5, 0, 90, 2, arc, s()), 0);
  double t0, t1;
  Range(arc, t0, t1);
  gcprec rec;
  U_inigcp(&rec);
  const double k = 5 / std::sqrt(2.0);
  const point near = Pt(1 + 4, 1 + 4, 0.5);
  double t = -1;
  point q;
  short found = -1;
  ASSERT_EQ(N_gprgcp(arc, &near, -1.0, 1e-6, 1e-5, &rec, &t, &q, &found, s()), 0);
  EXPECT_EQ(found, 1);
  EXPECT_LE(Dist(q, Pt(1 + k, 1 + k, 0)), 1e-10);
  EXPECT_LE(Dist(At(arc, t), q), 1e-12);
  // Within the limit, and beyond it: found 0, t and the point left alone.
  ASSERT_EQ(N_gprgcp(arc, &near, 1.0, 1e-6, 1e-5, &rec, &t, &q, &found, s()), 0);
  EXPECT_EQ(found, 1);
  double tBefore = t;
  ASSERT_EQ(N_gprgcp(arc, &near, 0.5, 1e-6, 1e-5, &rec, &t, &q, &found, s()), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(t, tBefore);
  // Beyond the end at 90 degrees: the end point.
  const point beyond = Pt(1 - 3, 1 + 4, 0);
  ASSERT_EQ(N_gprgcp(arc, &beyond, -1.0, 1e-6, 1e-5, &rec, &t, &q, &found, s()), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(t, t1);
  EXPECT_LE(Dist(q, Pt(1, 6, 0)), 1e-15);
}

// Arc length of a record between two parameters by Gauss-Legendre on many pieces.
double Length(const curve* c, double a, double b) {
  static const double x[5] = {-0.906179845938664, -0.538469310105683, 0, 0.538469310105683,
                              0.906179845938664};
  static const double w[5] = {0.236926885056189, 0.478628670499366, 0.568888888888889,
                              0.478628670499366, 0.236926885056189};
  double sum = 0;
  const int pieces = 400;
  for (int k = 0; k < pieces; ++k) {
    const double lo = a + (b - a) * k / pieces, hi = a + (b - a) * (k + 1) / pieces;
    for (int i = 0; i < 5; ++i) {
      point d[2];
      N_curder(c, 0.5 * (lo + hi) + 0.5 * (hi - lo) * x[i], 2, 1, d);
      sum += 0.5 * (hi - lo) * w[i] * Len(d[1]);
    }
  }
  return sum;
}

TEST(NurbsArcLength, FractionsThenTheArcLengthParameterisation) {
  Stack s;
  // A cubic whose first poles crowd together: its speed varies several times over.
  curve* c = BuildCurve(s(), 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                        {Pt(0, 0, 0), Pt(0.5, 0.2, 0), Pt(1, 0.5, 0.1), Pt(4, 3, 1), Pt(8, 0, 2)});
  ASSERT_NE(c, nullptr);
  const double tol = 1e-7;
  double length = -1.0;
  std::vector<double> t(101);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(N_gprpal(c, i * 0.01, 0.005, tol, 2, &length, &t[i], s()), 0) << E_errtyp();
    if (i > 0) {
      EXPECT_GT(t[i], t[i - 1]);
    }
  }
  double t0, t1;
  Range(c, t0, t1);
  t[100] = t1;
  const double total = Length(c, t0, t1);
  EXPECT_NEAR(length, total, tol);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(Length(c, t0, t[i]), i * 0.01 * total, tol) << i;
  // The function through the 101 parameters, composed with the curve.
  cfunction f;
  U_inicfn(&f);
  ASSERT_EQ(N_fitgfi(t.data(), 100, 3, 2, &f, s()), 0) << E_errtyp();
  EXPECT_EQ(f.p, 3);
  EXPECT_EQ(f.U[0], 0.0);
  EXPECT_EQ(f.U[f.n + f.p + 1], 1.0);
  curve* out = S_getcus(s());
  ASSERT_EQ(N_gprcrp(c, &f, out, s(), s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(out));
  EXPECT_EQ(out->p, 9);
  std::vector<point> fc;
  for (int32_t i = 0; i <= f.n; ++i) fc.push_back(Pt(f.c[i], 0, 0));
  const std::vector<double> U(f.U, f.U + f.n + f.p + 2), W(fc.size(), 1.0);
  double worst = 0;
  for (int i = 0; i <= 1000; ++i) {
    const double sv = i / 1000.0;
    const double tf = OwnEvalData(3, U, fc, W, sv).x;
    EXPECT_LE(Dist(At(out, sv), At(c, tf)), 1e-9) << sv;
    point d[2];
    ASSERT_EQ(N_curder(out, sv, sv < 1 ? 2 : 1, 1, d), 0);
    // Over [0, 1] the arc-length parameterisation has the speed `total` everywhere.
    worst = std::fmax(worst, std::fabs(Len(d[1]) / total - 1));
  }
  EXPECT_LE(worst, 1e-3);
  RecordProperty("speed_deviation", std::to_string(worst));
}

TEST(NurbsArcLength, RefusalsOfFunctionsAndCompositions) {
  Stack s;
  double v[5] = {0, 1, 1, 2, 3};
  cfunction f;
  U_inicfn(&f);
  EXPECT_NE(N_fitgfi(v, 4, 3, 2, &f, s()), 0);  // not monotone
  EXPECT_TRUE(ErrorIs(16, "N_FITGFI"));
  v[1] = NAN;
  EXPECT_NE(N_fitgfi(v, 4, 3, 2, &f, s()), 0);
  EXPECT_TRUE(ErrorIs(14, "N_FITGFI"));
  const double ok[5] = {0, 0.2, 0.5, 0.7, 1};  // end slopes estimated below 0: averaged knots
  ASSERT_EQ(N_fitgfi(ok, 4, 3, 2, &f, s()), 0);
  // Degree 9 composed with a cubic is 27: beyond the largest degree.
  std::vector<double> U(10, 0.0);
  U.resize(20, 1.0);
  std::vector<point> P;
  for (int i = 0; i < 10; ++i) P.push_back(Pt(i, i * i, 0));
  curve* c9 = BuildCurve(s(), 9, U, P);
  ASSERT_NE(c9, nullptr);
  curve* out = S_getcus(s());
  EXPECT_NE(N_gprcrp(c9, &f, out, s(), s()), 0);
  EXPECT_TRUE(ErrorIs(3, "N_GPRCRP"));
  // A function reaching outside the curve's range.
  curve* c = BuildCurve(s(), 2, {0, 0, 0, 0.5, 0.5, 0.5}, {Pt(0, 0), Pt(1, 1), Pt(2, 0)});
  ASSERT_NE(c, nullptr);
  EXPECT_NE(N_gprcrp(c, &f, out, s(), s()), 0);
  EXPECT_TRUE(ErrorIs(6, "N_GPRCRP"));
  EXPECT_EQ(out->n, -1);
}

TEST(NurbsArcLength, CompositionOfARationalCurveIsExact) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr);
  // f(s) = 3 s^2 over [0, 1]: crosses the curve's inner knots 0.5, 1 and 1.75.
  const double values[3] = {0, 0, 3};
  double knots[6] = {0, 0, 0, 1, 1, 1};
  double coef[3] = {0, 0, 3};
  (void)values;
  const cfunction f{2, 2, knots, coef, nullptr};
  curve* out = S_getcus(s());
  ASSERT_EQ(N_gprcrp(c, &f, out, s(), s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(out));
  EXPECT_EQ(out->p, 6);
  EXPECT_EQ(U_iscurr(out), 1);
  for (int i = 0; i <= 500; ++i) {
    const double sv = i / 500.0;
    EXPECT_LE(Dist(At(out, sv), OwnEval(c, 3 * sv * sv)), 1e-12) << sv;
  }
}

}  // namespace
