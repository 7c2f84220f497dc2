// Evaluation of curves and surfaces: agreement with an evaluator of the test's own, the side
// rule at knots, extrapolation, exact poles at clamped ends and corners, derivatives, normals
// and boxes.
#include <random>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

TEST(NurbsEvaluate, CurveAgreesWithOwnEvaluation) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr) << E_errtyp();
  ASSERT_TRUE(ValidRecord(c));
  for (int i = 0; i <= 300; ++i) {
    const double t = 3.0 * i / 300;
    const point mine = OwnEval(c, t), lib = At(c, t);
    EXPECT_LT(Dist(mine, lib), 1e-13 * (1 + Len(mine))) << t;
  }
}

TEST(NurbsEvaluate, EndsAndFullMultiplicityKnotsGiveTheStoredPole) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr);
  point p;
  for (short side : {1, 2}) {
    N_curevn(c, 0.0, side, &p);
    EXPECT_EQ(p.y, c->P[0].y);
    EXPECT_EQ(p.z, c->P[0].z);
    N_curevn(c, 3.0, side, &p);
    EXPECT_EQ(p.x, c->P[9].x);
    N_curevn(c, 1.75, side, &p);  // a knot of multiplicity p: the curve passes through pole 6
    EXPECT_EQ(p.x, c->P[6].x);
    EXPECT_EQ(p.y, c->P[6].y);
  }
}

TEST(NurbsEvaluate, SideRuleAtACorner) {
  Stack s;
  curve* l = BuildCurve(s(), 1, {0, 0, 1, 2, 2}, {Pt(0, 0), Pt(1, 0), Pt(1, 1)});
  ASSERT_NE(l, nullptr);
  point d[2];
  ASSERT_EQ(N_curder(l, 1.0, 1, 1, d), 0);  // from below: along x
  EXPECT_EQ(d[1].x, 1.0);
  EXPECT_EQ(d[1].y, 0.0);
  ASSERT_EQ(N_curder(l, 1.0, 2, 1, d), 0);  // from above: along y
  EXPECT_EQ(d[1].x, 0.0);
  EXPECT_EQ(d[1].y, 1.0);
  EXPECT_EQ(d[0].x, 1.0);
  // Outside the domain the end spans go on without error.
  point p;
  ASSERT_EQ(N_curevn(l, -0.5, 2, &p), 0);
  EXPECT_EQ(p.x, -0.5);
  ASSERT_EQ(N_curevn(l, 2.5, 1, &p), 0);
  EXPECT_EQ(p.y, 1.5);
}

TEST(NurbsEvaluate, ExtrapolationFollowsTheEndPolynomial) {
  Stack s;
  // A cubic Bezier: its polynomial holds everywhere.
  curve* b =
      BuildCurve(s(), 3, {0, 0, 0, 0, 1, 1, 1, 1}, {Pt(0, 0), Pt(1, 3), Pt(2, -3), Pt(3, 1)});
  ASSERT_NE(b, nullptr);
  for (double t : {-0.7, 1.4, 2.0}) {
    const double u = 1 - t;
    const double y = 3 * u * u * t * 3 + 3 * u * t * t * -3 + t * t * t;
    point p;
    ASSERT_EQ(N_curevn(b, t, 2, &p), 0);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.x, 3 * t, 1e-12);
  }
}

// Every derivative vector of every order against the test's own derivatives, inside spans and
// from both sides of the inner knots (a double knot at 1 and a triple one at 1.75, where the
// derivatives jump); the first two orders also against differences of points.
TEST(NurbsEvaluate, CurveDerivativesOfEveryOrderAreTheCurvesOwn) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr);
  point d[6];
  for (double t : {0.0, 0.1, 0.5, 0.7, 1.0, 1.3, 1.75, 2.2, 2.9, 3.0}) {
    for (short side : {1, 2}) {
      SCOPED_TRACE(t);
      SCOPED_TRACE(side);
      ASSERT_EQ(N_curder(c, t, side, 5, d), 0);
      const std::vector<point> own = OwnDerivs(c, t, side, 5);
      for (int k = 0; k <= 5; ++k)
        EXPECT_LT(Dist(d[k], own[k]), 1e-10 * (1 + Len(own[k]))) << "order " << k;
    }
  }
  for (double t : {0.1, 0.7, 1.3, 2.2, 2.9}) {
    ASSERT_EQ(N_curder(c, t, 2, 2, d), 0);
    const double h = 1e-5;
    const point a = At(c, t - h), b = At(c, t + h), m = At(c, t);
    const point first{(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)};
    const point second{(b.x - 2 * m.x + a.x) / (h * h), (b.y - 2 * m.y + a.y) / (h * h),
                       (b.z - 2 * m.z + a.z) / (h * h)};
    EXPECT_LT(Dist(d[1], first), 1e-5 * (1 + Len(d[1]))) << t;
    EXPECT_LT(Dist(d[2], second), 1e-3 * (1 + Len(d[2]))) << t;
  }
  EXPECT_NE(N_curder(c, 0.5, 2, 26, d), 0);
  EXPECT_TRUE(ErrorIs(20, "N_CURDER"));
}

TEST(NurbsEvaluate, RefusalsOfCorruptInput) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr);
  point p;
  EXPECT_NE(N_curevn(nullptr, 0.5, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(14, "N_CUREVN"));
  EXPECT_NE(N_curevn(c, NAN, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(14));
  EXPECT_NE(N_curevn(c, 0.5, 2, nullptr), 0);
  EXPECT_TRUE(ErrorIs(14));
  curve bad = *c;
  bad.p = 0;
  EXPECT_NE(N_curevn(&bad, 0.5, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(3));
  bad = *c;
  bad.n = 2;  // fewer poles than the degree needs
  EXPECT_NE(N_curevn(&bad, 0.5, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(1));
  curve empty;
  U_inicur(&empty);
  EXPECT_NE(N_curevn(&empty, 0.5, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(14));
  // Knots that collapse the domain.
  std::vector<double> flat(c->U, c->U + c->n + c->p + 2);
  for (double& k : flat) k = 1.0;
  bad = *c;
  bad.U = flat.data();
  EXPECT_NE(N_curevn(&bad, 1.0, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(4));
  // Weights of zero make the sum vanish: a numerical failure, never a crash.
  std::vector<cpoint> zeroW(c->P, c->P + c->n + 1);
  for (cpoint& q : zeroW) q.w = 0.0;
  bad = *c;
  bad.P = zeroW.data();
  EXPECT_NE(N_curevn(&bad, 0.5, 2, &p), 0);
  EXPECT_TRUE(ErrorIs(11));
}

// A side flag other than 1 (from below) or 2 (from above) is refused by every evaluation,
// never read as one of them.
TEST(NurbsEvaluate, SideFlagsOtherThanOneAndTwoAreRefused) {
  Stack s;
  curve* c = WavyCurve(s());
  surface* f = WavyPatch(s());
  ASSERT_TRUE(c && f);
  point p{}, d[2], at{}, n{};
  point table[2][2];
  point* rows[2] = {table[0], table[1]};
  for (short bad : {0, 3, 7, -1}) {
    SCOPED_TRACE(bad);
    const struct {
      const char* label;
      short status;
    } calls[] = {
        {"N_CUREVN", N_curevn(c, 1.0, bad, &p)},
        {"N_CURDER", N_curder(c, 1.0, bad, 1, d)},
        {"N_SUREVN", N_surevn(f, 0.5, 0.5, bad, 1, &p)},
        {"N_SUREVN", N_surevn(f, 0.5, 0.5, 2, bad, &p)},
        {"N_SURDER", N_surder(f, 0.5, 0.5, bad, 2, 1, 1, 1, rows)},
        {"N_SURNOR", N_surnor(f, 0.5, 0.5, 1, bad, &at, &n)},
    };
    for (const auto& call : calls) EXPECT_EQ(call.status, 1) << call.label;
    EXPECT_NE(N_surnor(f, 0.5, 0.5, 1, bad, &at, &n), 0);
    EXPECT_TRUE(ErrorIs(7, "N_SURNOR"));
  }
  // Both valid flags still evaluate, from their sides.
  for (short side : {1, 2}) {
    EXPECT_EQ(N_curevn(c, 1.0, side, &p), 0);
    EXPECT_EQ(N_surnor(f, 0.5, 0.5, side, side, &at, &n), 0);
  }
}

TEST(NurbsEvaluate, SurfaceAgreesCornersExactDerivativesAndNormal) {
  Stack s;
  surface* f = WavyPatch(s());
  ASSERT_NE(f, nullptr) << E_errtyp();
  ASSERT_TRUE(ValidRecord(f));
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double u = i / 20.0, v = -1 + 3.0 * j / 20;
      const point mine = OwnEvalSurface(f, u, v), lib = AtS(f, u, v);
      EXPECT_LT(Dist(mine, lib), 1e-13 * (1 + Len(mine))) << u << " " << v;
    }
  const struct {
    double u, v;
    int i, j;
  } corners[] = {{0, -1, 0, 0}, {0, 2, 0, 4}, {1, -1, 3, 0}, {1, 2, 3, 4}};
  for (const auto& c : corners)
    for (short su : {1, 2})
      for (short sv : {1, 2}) {
        point p;
        ASSERT_EQ(N_surevn(f, c.u, c.v, su, sv, &p), 0);
        EXPECT_EQ(p.x, f->P[c.i][c.j].x);
        EXPECT_EQ(p.y, f->P[c.i][c.j].y);
        EXPECT_EQ(p.z, f->P[c.i][c.j].z);
      }
  // Every derivative vector up to the third order each way against the test's own, inside the
  // spans and on both sides of the inner knots (u = 0.4, v = 0.5).
  point table[4][4];
  point* rows[4] = {table[0], table[1], table[2], table[3]};
  for (double su : {0.0, 0.3, 0.4, 1.0})
    for (double sv : {-1.0, 0.5, 0.7, 2.0})
      for (short uSide : {1, 2})
        for (short vSide : {1, 2}) {
          ASSERT_EQ(N_surder(f, su, sv, uSide, vSide, 1, 3, 3, rows), 0);
          const auto own = OwnSurfaceDerivs(f, su, sv, uSide, vSide, 3, 3);
          for (int a = 0; a <= 3; ++a)
            for (int b = 0; b <= 3; ++b)
              EXPECT_LT(Dist(table[a][b], own[a][b]), 1e-10 * (1 + Len(own[a][b])))
                  << su << " " << sv << " sides " << uSide << vSide << " order " << a << b;
        }
  const double u = 0.3, v = 0.7, h = 1e-5;
  ASSERT_EQ(N_surder(f, u, v, 2, 2, 1, 2, 2, rows), 0);
  const point pu = AtS(f, u + h, v), mu = AtS(f, u - h, v), pv = AtS(f, u, v + h),
              mv = AtS(f, u, v - h);
  auto difference = [](const point& a, const point& b, double over) {
    return point{(a.x - b.x) / over, (a.y - b.y) / over, (a.z - b.z) / over};
  };
  EXPECT_LT(Dist(table[1][0], difference(pu, mu, 2 * h)), 1e-5);
  EXPECT_LT(Dist(table[0][1], difference(pv, mv, 2 * h)), 1e-5);
  point at, n;
  ASSERT_EQ(N_surnor(f, u, v, 2, 2, &at, &n), 0);
  EXPECT_NEAR(Len(n), 1.0, 1e-15);
  point cross{table[1][0].y * table[0][1].z - table[1][0].z * table[0][1].y,
              table[1][0].z * table[0][1].x - table[1][0].x * table[0][1].z,
              table[1][0].x * table[0][1].y - table[1][0].y * table[0][1].x};
  EXPECT_NEAR(n.x * Len(cross), cross.x, 1e-12);
  EXPECT_NE(N_surder(f, u, v, 2, 2, 1, 26, 0, rows), 0);
  EXPECT_TRUE(ErrorIs(20));
}

TEST(NurbsEvaluate, ZeroNormalAtACollapsedEdge) {
  Stack s;
  // A bilinear patch whose edge u = 0 collapses into one point.
  surface* f = BuildSurface(s(), 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                            {{Pt(0, 0, 0), Pt(0, 0, 0)}, {Pt(1, 0, 0), Pt(1, 1, 0)}});
  ASSERT_NE(f, nullptr);
  point at, n;
  EXPECT_NE(N_surnor(f, 0, 0.5, 2, 2, &at, &n), 0);
  EXPECT_TRUE(ErrorIs(8, "N_SURNOR"));
  ASSERT_EQ(N_surnor(f, 0.5, 0.5, 2, 2, &at, &n), 0);
  EXPECT_EQ(n.z, 1.0);
}

TEST(NurbsEvaluate, BoxesHoldTheGeometry) {
  Stack s;
  curve* c = WavyCurve(s());
  surface* f = WavyPatch(s());
  ASSERT_TRUE(c && f);
  minmaxbox cb, fb;
  ASSERT_EQ(N_curbox(c, &cb), 0);
  ASSERT_EQ(N_surbox(f, &fb), 0);
  EXPECT_EQ(cb.xmin, 0.0);
  EXPECT_EQ(cb.xmax, 9.0);
  for (int i = 0; i <= 100; ++i) {
    const point p = At(c, 0.03 * i), q = AtS(f, 0.01 * i, -1 + 0.03 * i);
    EXPECT_TRUE(p.y >= cb.ymin && p.y <= cb.ymax && p.z >= cb.zmin && p.z <= cb.zmax);
    EXPECT_TRUE(q.z >= fb.zmin && q.z <= fb.zmax && q.x >= fb.xmin && q.x <= fb.xmax);
  }
}

}  // namespace
