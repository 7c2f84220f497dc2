// The IGES builders: rational B-spline curves and surfaces (clamping, cutting and every refusal
// of the fault list), straights and polylines, conic arcs, composite joins, ruled surfaces and
// tabulated cylinders.
#include <cmath>
#include <cstring>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// Each case builds a cubic from five poles (K 4 is the last pole index, M 3 the degree, so K + M +
// 2 = 9 knots) and checks the record's stored range, its rational flag and 41 samples against
// OwnEvalData on the caller's raw knots and weights.
TEST(NurbsIges126, ClampsUnclampedKnotsAndCutsInsideTheDomain) {
  Stack s;
  const std::vector<point> P = {Pt(0, 0, 0), Pt(1, 3, 1), Pt(3, 2, -1), Pt(4, 0, 2), Pt(6, 1, 0)};
  const std::vector<double> W = {1, 2, 0.5, 1, 3};
  // v0 and v1 go to N_igs126. a and b are what Range must report: the uniform knots give the cubic
  // domain [U[3], U[5]] = [3, 5], and the case -1e-10..2 must come back as exactly 0..2.
  struct Case {
    std::vector<double> knots;
    double v0, v1;  // the range passed
    double a, b;    // the record's range
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 5, 3, 5},          // uniform: clamped by insertion
      {{0, 0, 0, 0, 1, 2, 2, 2, 2}, 0.5, 1.5, 0.5, 1.5},  // a range strictly inside: cut
      {{0, 0, 0, 0, 1, 2, 2, 2, 2}, -1e-10, 2, 0, 2},     // within 1e-9 of the domain
      {{-1, 0, 0, 0, 1, 2, 2, 2, 3}, 0, 2, 0, 2},         // "sum of multiplicities + 2"
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.knots[1]);
    curve* c = S_getcus(s());
    // On failure the error text is streamed so that the refusing case shows in the output.
    ASSERT_EQ(N_igs126(4, 3, k.knots.data(), W.data(), P.data(), k.v0, k.v1, c, s()), 0)
        << E_errtyp();
    ASSERT_TRUE(ValidRecord(c));
    double a, b;
    Range(c, a, b);
    EXPECT_EQ(a, k.a);
    EXPECT_EQ(b, k.b);
    EXPECT_EQ(U_iscurr(c), 1);
    // The samples t = a + (b - a) i / 40 include both ends. The tolerance grows with the point, so
    // a reference point of length 5 allows 6e-12.
    for (int i = 0; i <= 40; ++i) {
      const double t = a + (b - a) * i / 40;
      const point own = OwnEvalData(3, k.knots, P, W, t);
      EXPECT_LT(Dist(At(c, t), own), 1e-12 * (1 + Len(own))) << t;
    }
  }
  // Equal weights store the no-weight mark; the poles keep their z.
  const std::vector<double> equal(5, 2.5), knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  curve* c = S_getcus(s());
  ASSERT_EQ(N_igs126(4, 3, knots.data(), equal.data(), P.data(), 0, 2, c, s()), 0);
  EXPECT_EQ(U_iscurr(c), 0);
  EXPECT_EQ(c->P[1].w, GX_NO_WEIGHT);
  EXPECT_EQ(U_iscur3(c), 1);
  EXPECT_EQ(std::memcmp(&c->U[0], knots.data(), sizeof(double) * knots.size()), 0);
}

// Every refusal of the fault list: its type, nothing taken from the stack.
TEST(NurbsIges126, RefusalsAllocateNothing) {
  Stack s;
  const std::vector<point> P = {Pt(0, 0), Pt(1, 1), Pt(2, 0), Pt(3, 1)};
  // Seven knots equal K + M + 2 with K 3 and M 2, so this is a quadratic with four poles over the
  // domain [0, 2].
  const std::vector<double> W = {1, 1, 1, 1}, T = {0, 0, 0, 1, 2, 2, 2};  // K 3, M 2
  const point nan = Pt(NAN, 0, 0);
  std::vector<point> nanP = P;
  nanP[2] = nan;
  const std::vector<double> zeroW = {1, 0, 1, 1}, nanW = {1, NAN, 1, 1}, negW = {1, -2, 1, 1};
  const std::vector<double> decreasing = {0, 0, 0, 1, 0.5, 2, 2},
                            fourfold = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
  const std::vector<double> flat = {0, 0, 1, 1, 1, 2, 2}, infinite = {0, 0, 0, INFINITY, 2, 2, 2};
  curve* c = S_getcus(s());
  // A byte copy of the fresh record, compared after each refused call.
  const curve before = *c;
  struct Case {
    const char* what;
    int32_t K;
    int32_t M;
    const double* T;
    const double* W;
    const point* P;
    double v0, v1;
    // The error type expected from N_igs126 for this case.
    short type;
  } cases[] = {
      {"degree 0", 3, 0, T.data(), W.data(), P.data(), 0, 2, 3},
      {"degree 26", 30, 26, T.data(), W.data(), P.data(), 0, 2, 3},
      {"degree 65538, 2 when cut to 16 bits", 3, 65538, T.data(), W.data(), P.data(), 0, 2, 3},
      {"K = -1", -1, 2, T.data(), W.data(), P.data(), 0, 2, 1},
      {"fewer poles than the degree needs", 1, 2, T.data(), W.data(), P.data(), 0, 2, 1},
      {"n = 2^31 - 1", 2147483647, 2, T.data(), W.data(), P.data(), 0, 2, 1},
      {"decreasing knots", 3, 2, decreasing.data(), W.data(), P.data(), 0, 2, 4},
      {"multiplicity above p + 1", 6, 2, fourfold.data(), W.data(), P.data(), 0, 2, 21},
      {"empty domain", 3, 2, flat.data(), W.data(), P.data(), 1, 2, 4},
      {"infinite knot", 3, 2, infinite.data(), W.data(), P.data(), 0, 2, 14},
      {"zero weight", 3, 2, T.data(), zeroW.data(), P.data(), 0, 2, 5},
      {"NaN weight", 3, 2, T.data(), nanW.data(), P.data(), 0, 2, 5},
      {"negative weight", 3, 2, T.data(), negW.data(), P.data(), 0, 2, 5},
      {"NaN point", 3, 2, T.data(), W.data(), nanP.data(), 0, 2, 14},
      {"inverted range", 3, 2, T.data(), W.data(), P.data(), 2, 0, 6},
      {"range beyond the domain", 3, 2, T.data(), W.data(), P.data(), -0.5, 2, 6},
      {"NaN range", 3, 2, T.data(), W.data(), P.data(), NAN, 2, 14},
      {"null knots", 3, 2, nullptr, W.data(), P.data(), 0, 2, 14},
      {"null weights", 3, 2, T.data(), nullptr, P.data(), 0, 2, 14},
  };
  // The counters are read per case, so one case that allocates fails on its own row and not on the
  // later ones.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint64_t bytes = S_bytes(s());
    const int64_t allocations = S_allocs();
    EXPECT_NE(N_igs126(k.K, k.M, k.T, k.W, k.P, k.v0, k.v1, c, s()), 0);
    EXPECT_TRUE(ErrorIs(k.type, "N_IGS126"));
    EXPECT_EQ(S_bytes(s()), bytes);
    EXPECT_EQ(S_allocs(), allocations);
    EXPECT_EQ(std::memcmp(&before, c, sizeof before), 0);
  }
  // A null output record is refused with type 14; only the type is checked, not the label.
  EXPECT_NE(N_igs126(3, 2, T.data(), W.data(), P.data(), 0, 2, nullptr, s()), 0);
  EXPECT_TRUE(ErrorIs(14));
  // The sizing utilities refuse the same counts before taking anything.
  const struct {
    int32_t n;
    int32_t p;
    int32_t k;
    short type;
  } sizes[] = {{3, 0, 4, 3},  {30, 26, 57, 3}, {3, 65538, 65542, 3}, {2147483647, 2, 2147483647, 1},
               {-1, 2, 2, 1}, {3, 2, 7, 1}};
  for (const auto& z : sizes) {
    const int64_t allocations = S_allocs();
    EXPECT_NE(U_curchk(c, z.n, z.p, z.k, "CALLER", s()), 0);
    EXPECT_TRUE(ErrorIs(z.type, "CALLER"));
    EXPECT_EQ(S_allocs(), allocations);
  }
  surface* f = S_getsus(s());
  const int64_t allocations = S_allocs();
  // The overflowing count gives type 2 and the degree 26 gives type 3. Both checks must run before
  // anything is taken from the stack.
  EXPECT_NE(U_surchk(f, 3, 2147483647, 2, 2, 6, 2147483647, "CALLER", s()), 0);
  EXPECT_TRUE(ErrorIs(2));
  EXPECT_NE(U_surchk(f, 3, 3, 2, 26, 6, 30, "CALLER", s()), 0);
  EXPECT_TRUE(ErrorIs(3));
  EXPECT_EQ(S_allocs(), allocations);
}

// The patch of 3.123: z = x y over a rectangle from corner values and derivatives, as a Bezier
// net with unit weights.
surface* SplinePatch(stacks* s, double x0, double x1, double y0, double y1, const double z[2][2],
                     const double zx[2][2], const double zy[2][2], const double zxy[2][2]) {
  // t is the third used by cubic Bezier ends. The first derivative at an end is 3 (P1 - P0), so an
  // inner pole sits a third of the way along the edge, with its height moved by the derivative in
  // parameter units divided by 3.
  const double dx = x1 - x0, dy = y1 - y0, t = 1.0 / 3;
  point P[4][4];
  P[0][0] = Pt(x0, y0, z[0][0]);
  P[3][0] = Pt(x1, y0, z[1][0]);
  P[0][3] = Pt(x0, y1, z[0][1]);
  P[3][3] = Pt(x1, y1, z[1][1]);
  // a and b are the end derivatives already multiplied by the edge length. A is raised by a / 3
  // and B lowered by b / 3, so both ends slope as given.
  auto third = [&](const point& A, const point& B, double a, double b, point& A1, point& B1) {
    A1 = Pt(A.x + t * (B.x - A.x), A.y + t * (B.y - A.y), A.z + t * a);
    B1 = Pt(B.x - t * (B.x - A.x), B.y - t * (B.y - A.y), B.z - t * b);
  };
  // Rows i run along x and columns j along y. The x-derivatives fix the inner poles of the two
  // y-constant edges, and the y-derivatives fix those of the two x-constant edges.
  third(P[0][0], P[3][0], zx[0][0] * dx, zx[1][0] * dx, P[1][0], P[2][0]);
  third(P[0][3], P[3][3], zx[0][1] * dx, zx[1][1] * dx, P[1][3], P[2][3]);
  third(P[0][0], P[0][3], zy[0][0] * dy, zy[0][1] * dy, P[0][1], P[0][2]);
  third(P[3][0], P[3][3], zy[1][0] * dy, zy[1][1] * dy, P[3][1], P[3][2]);
  // The corner twist of a cubic Bezier is 9 (P11 - P10 - P01 + P00). Each inner corner pole is
  // therefore its parallelogram completion plus zxy dx dy / 9, with the sign flipped at the two
  // corners where one parameter runs backwards.
  const double d = dx * dy / 9;
  P[1][1] = Pt((P[0][1].x + P[1][0].x) - P[0][0].x, (P[0][1].y + P[1][0].y) - P[0][0].y,
               (d * zxy[0][0] + P[0][1].z + P[1][0].z) - P[0][0].z);
  P[2][1] = Pt((P[3][1].x - P[3][0].x) + P[2][0].x, (P[3][1].y - P[3][0].y) + P[2][0].y,
               ((-d * zxy[1][0] + P[3][1].z) - P[3][0].z) + P[2][0].z);
  P[1][2] = Pt((P[1][3].x - P[0][3].x) + P[0][2].x, (P[1][3].y - P[0][3].y) + P[0][2].y,
               ((-d * zxy[0][1] + P[1][3].z) - P[0][3].z) + P[0][2].z);
  P[2][2] = Pt((P[2][3].x + P[3][2].x) - P[3][3].x, (P[2][3].y + P[3][2].y) - P[3][3].y,
               (d * zxy[1][1] + P[2][3].z + P[3][2].z) - P[3][3].z);
  // Clamped cubic Bezier knots on [0, 1] in both directions, with unit weights. U_issurr is
  // expected to report a polynomial surface.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  double W[4][4];
  const point* rows[4];
  const double* wrows[4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) W[i][j] = 1;
    rows[i] = P[i];
    wrows[i] = W[i];
  }
  surface* out = S_getsus(s);
  // Returns null on refusal, so the caller can assert and print E_errtyp.
  if (N_igs128(3, 3, 3, 3, knots, knots, wrows, rows, 0, 1, 0, 1, out, s) != 0) return nullptr;
  return out;
}

// For two rectangles the corner values must be exact. The first derivatives must be the given
// slopes times the side lengths, because the parameters run over 0..1 while x runs over x0..x1.
TEST(NurbsIges128, SplinePatchCornersAreBitExact) {
  const double z[2][2] = {{0, 0}, {0, 1}}, zx[2][2] = {{0, 1}, {0, 1}}, zy[2][2] = {{0, 0}, {1, 1}},
               zxy[2][2] = {{1, 1}, {1, 1}};
  const struct { double x0, x1, y0, y1; } boxes[] = {{0, 1, 0, 1}, {2, 5, -1, 1}};
  for (const auto& bx : boxes) {
    Stack s;
    surface* f = SplinePatch(s(), bx.x0, bx.x1, bx.y0, bx.y1, z, zx, zy, zxy);
    ASSERT_NE(f, nullptr) << E_errtyp();
    EXPECT_EQ(U_issurr(f), 0);
    const double dx = bx.x1 - bx.x0, dy = bx.y1 - bx.y0;
    const double x[2] = {bx.x0, bx.x1}, y[2] = {bx.y0, bx.y1};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // su and sv are 1 at a parameter of 0 and 2 at a parameter of 1.
        const short su = i == 0 ? 1 : 2, sv = j == 0 ? 1 : 2;
        point p;
        ASSERT_EQ(N_surevn(f, i, j, su, sv, &p), 0);
        EXPECT_EQ(p.x, x[i]);
        EXPECT_EQ(p.y, y[j]);
        EXPECT_EQ(p.z, z[i][j]);
        point table[3][3];
        point* rows[3] = {table[0], table[1], table[2]};
        // table[k][l] receives the derivative of order k in u and l in v. For the second box
        // table[1][0].x must be dx = 3.
        ASSERT_EQ(N_surder(f, i, j, su, sv, 1, 2, 2, rows), 0);
        EXPECT_NEAR(table[1][0].x, dx, 1e-6);
        EXPECT_NEAR(table[1][0].z, zx[i][j] * dx, 1e-6);
        EXPECT_NEAR(table[0][1].y, dy, 1e-6);
        EXPECT_NEAR(table[0][1].z, zy[i][j] * dy, 1e-6);
        EXPECT_NEAR(table[1][1].z, zxy[i][j] * dx * dy, 1e-6);
      }
    if (bx.x0 == 0) {
      // On the unit square z = x y gives the inner pole heights i j / 9, here 1 * 2 / 9.
      EXPECT_EQ(f->P[1][2].z, 2.0 / 9);  // heights i j / 9
      for (int i = 0; i <= 10; ++i) {
        // Samples lie on the diagonal u + v = 1 of the unit square, where the patch must reproduce
        // x y.
        const point p = AtS(f, 0.1 * i, 1 - 0.1 * i);
        EXPECT_NEAR(p.z, p.x * p.y, 1e-15);
      }
    } else {
      // Inner poles sit at thirds of the x side from 2 to 5: 2 + 3 / 3 = 3 and 5 - 3 / 3 = 4.
      EXPECT_EQ(f->P[1][0].x, 3.0);
      EXPECT_EQ(f->P[2][0].x, 4.0);
    }
  }
}

// The net has four rows and three columns, quadratic both ways. U is unclamped and uniform (7 = 3
// + 2 + 2 knots); V is a clamped Bezier. The range passed, 2.5..4 by 0.25..1, lies inside the
// domain and must be kept as given.
TEST(NurbsIges128, ClampCutAndRefuse) {
  Stack s;
  std::vector<std::vector<point>> P(4, std::vector<point>(3));
  std::vector<std::vector<double>> W(4, std::vector<double>(3, 1.0));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = Pt(i, j, (i - 1.5) * (j - 1));
  // One weight other than 1 makes the surface rational.
  W[2][1] = 2;
  const std::vector<double> U = {0, 1, 2, 3, 4, 5, 6}, V = {0, 0, 0, 1, 1, 1};  // u unclamped
  std::vector<const point*> rows;
  std::vector<const double*> wrows;
  for (int i = 0; i < 4; ++i) {
    rows.push_back(P[i].data());
    wrows.push_back(W[i].data());
  }
  surface* f = S_getsus(s());
  ASSERT_EQ(
      N_igs128(3, 2, 2, 2, U.data(), V.data(), wrows.data(), rows.data(), 2.5, 4, 0.25, 1, f, s()),
      0)
      << E_errtyp();
  ASSERT_TRUE(ValidRecord(f));
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u0, 2.5);
  EXPECT_EQ(v0, 0.25);
  EXPECT_EQ(U_issurr(f), 1);
  // The surface along the column of the unclamped direction agrees with the own evaluator.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double u = 2.5 + 1.5 * i / 8, v = 0.25 + 0.75 * j / 4;
      std::vector<point> column;
      std::vector<double> wcol;
      for (int k = 0; k < 4; ++k) {
        std::vector<point> row = P[k];
        const point q = OwnEvalData(2, V, row, W[k], v);
        double wsum = 0, b0 = (1 - v) * (1 - v), b1 = 2 * v * (1 - v), b2 = v * v;
        wsum = b0 * W[k][0] + b1 * W[k][1] + b2 * W[k][2];
        column.push_back(q);
        wcol.push_back(wsum);
      }
      const point own = OwnEvalData(2, U, column, wcol, u);
      EXPECT_LT(Dist(AtS(f, u, v), own), 1e-12) << u << " " << v;
    }
  // Each refusal below must leave the allocation count untouched.
  const int64_t allocations = S_allocs();
  // -1 is the last column index (type 2), a zero v-degree gives type 3, a zero weight gives type 5
  // and null weight rows give type 14.
  EXPECT_NE(
      N_igs128(3, -1, 2, 2, U.data(), V.data(), wrows.data(), rows.data(), 2, 4, 0, 1, f, s()), 0);
  EXPECT_TRUE(ErrorIs(2, "N_IGS128"));
  EXPECT_NE(N_igs128(3, 2, 2, 0, U.data(), V.data(), wrows.data(), rows.data(), 2, 4, 0, 1, f, s()),
            0);
  EXPECT_TRUE(ErrorIs(3));
  W[1][1] = 0;
  EXPECT_NE(N_igs128(3, 2, 2, 2, U.data(), V.data(), wrows.data(), rows.data(), 2, 4, 0, 1, f, s()),
            0);
  EXPECT_TRUE(ErrorIs(5));
  EXPECT_NE(N_igs128(3, 2, 2, 2, U.data(), V.data(), nullptr, rows.data(), 2, 4, 0, 1, f, s()), 0);
  EXPECT_TRUE(ErrorIs(14));
  EXPECT_EQ(S_allocs(), allocations);
}

// The straight from (1, 2, 3) to (4, 6, 3) runs over [0, 1], so its middle has y = (2 + 6) / 2 =
// 4.
TEST(NurbsIges, StraightsAndPolylinesRunOverZeroToOne) {
  Stack s;
  curve* c = S_getcus(s());
  ASSERT_EQ(N_igs110(1, 2, 3, 4, 6, 3, c, s()), 0);
  double a, b;
  Range(c, a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(At(c, 0.5).y, 4.0);
  const point pts[4] = {Pt(0, 0), Pt(1, 0), Pt(1, 2), Pt(0, 2)};
  // 3 is the last vertex index. The knots split [0, 1] evenly by segment count rather than length,
  // so U[2] = 1/3 and t = 2/3 reaches the third vertex (1, 2).
  ASSERT_EQ(N_igs106(3, pts, 6, c, s()), 0);
  Range(c, a, b);
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(c->U[2], 1.0 / 3);
  EXPECT_EQ(At(c, 2.0 / 3).y, 2.0);
  EXPECT_NE(N_igs106(0, pts, 6, c, s()), 0);
  EXPECT_TRUE(ErrorIs(1, "N_IGS106"));
  EXPECT_NE(N_igs110(0, 0, NAN, 1, 1, 1, c, s()), 0);
  EXPECT_TRUE(ErrorIs(14, "N_IGS110"));
}

// The distance of p from the conic F = 0 to first order (|F| / |grad F|), relative to the size
// of the point.
double ConicResidual(const double k[6], const point& p) {
  // Example: on the unit circle at (2, 0), F = 3 and grad F = (4, 0), giving 0.75, which is
  // divided by max(1, 2) to give 0.375.
  const double F =
      k[0] * p.x * p.x + k[1] * p.x * p.y + k[2] * p.y * p.y + k[3] * p.x + k[4] * p.y + k[5];
  const double gx = 2 * k[0] * p.x + k[1] * p.y + k[3], gy = k[1] * p.x + 2 * k[2] * p.y + k[4];
  return std::fabs(F) / std::hypot(gx, gy) / std::fmax(1.0, std::hypot(p.x, p.y));
}

// Each arc lies at height 0.5. The expected pole counts show 3 poles for any arc within a quarter,
// 7 for three quarters and 9 for a whole circle.
TEST(NurbsIges104, CircleHyperbolaParabolaOnTheirConics) {
  const double c45 = std::cos(kPi / 4), s45 = std::sin(kPi / 4);
  struct Case {
    const char* what;
    double k[6];
    double x1, y1, x2, y2;
    int poles;
  } cases[] = {
      {"unit circle, a quarter", {1, 0, 1, 0, 0, -1}, 1, 0, 0, 1, 3},
      {"unit circle, whole", {1, 0, 1, 0, 0, -1}, 1, 0, 1, 0, 9},
      {"circle of radius 2 about (3, -1), three quarters", {1, 0, 1, -6, 2, 6}, 5, -1, 3, -3, 7},
      {"ellipse turned by 45 degrees", {2.5, -3, 2.5, 0, 0, -4}, 2 * c45, 2 * s45, -c45, s45, 3},
      {"the same ellipse, the long way", {2.5, -3, 2.5, 0, 0, -4}, -c45, s45, 2 * c45, 2 * s45, 7},
      {"hyperbola x^2 - y^2 = 1",
       {1, 0, -1, 0, 0, -1},
       std::cosh(-1.0),
       std::sinh(-1.0),
       std::cosh(1.5),
       std::sinh(1.5),
       3},
      {"hyperbola opening along y",
       {-1, 0, 4, 0, 0, -4},
       std::sinh(0.5) * 2,
       std::cosh(0.5),
       std::sinh(-2.0) * 2,
       std::cosh(-2.0),
       3},
      {"parabola y = x^2", {1, 0, 0, 0, -1, 0}, 2, 4, -1, 1, 3},
      {"parabola x = y^2 / 4 - 1", {0, 0, 1, -4, 0, -4}, 0, 2, 3, -4, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Stack s;
    curve* c = S_getcus(s());
    ASSERT_EQ(N_igs104(k.k[0], k.k[1], k.k[2], k.k[3], k.k[4], k.k[5], 0.5, k.x1, k.y1, k.x2, k.y2,
                       2, c, s()),
              0)
        << E_errtyp();
    ASSERT_TRUE(ValidRecord(c));
    EXPECT_EQ(c->n + 1, k.poles);
    double a, b;
    Range(c, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.0);
    // The ends must be the given points bit for bit.
    const point p0 = At(c, 0), p1 = At(c, 1);
    EXPECT_EQ(p0.x, k.x1);
    EXPECT_EQ(p1.y, k.y2);
    for (int i = 0; i <= 1000; ++i) {
      const point p = At(c, i / 1000.0);
      EXPECT_LE(ConicResidual(k.k, p), 1e-12) << i;
      EXPECT_NEAR(p.z, 0.5, 1e-15);
    }
  }
  // A circle runs counter-clockwise: the quarter from (1, 0) to (0, 1) passes (c45, s45).
  Stack s;
  curve* c = S_getcus(s());
  // The quarter from (1, 0) to (0, 1) runs counter-clockwise, so its middle is at 45 degrees.
  ASSERT_EQ(N_igs104(1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 1, 2, c, s()), 0);
  EXPECT_NEAR(At(c, 0.5).x, c45, 1e-15);
  // Swapping the ends makes the arc run 270 degrees counter-clockwise. Its middle is at 225
  // degrees, x = -c45, and it needs seven poles (n 6).
  ASSERT_EQ(N_igs104(1, 0, 1, 0, 0, -1, 0, 0, 1, 1, 0, 2, c, s()), 0);  // the long way round
  EXPECT_EQ(c->n, 6);
  EXPECT_NEAR(At(c, 0.5).x, -c45, 1e-15);
  // All-zero coefficients, a start point off the circle and ends on two branches of x^2 - y^2 = 1
  // each give type 17.
  EXPECT_NE(N_igs104(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(17, "N_IGS104"));
  EXPECT_NE(N_igs104(1, 0, 1, 0, 0, -1, 0, 2, 0, 0, 1, 2, c, s()), 0);  // off the conic
  EXPECT_TRUE(ErrorIs(17));
  EXPECT_NE(N_igs104(1, 0, -1, 0, 0, -1, 0, 1, 0, -1, 0, 2, c, s()), 0);  // two branches
  EXPECT_TRUE(ErrorIs(17));
}

// The quarter circle is reparametrised to [pi/2, pi], the straight runs over [0, 1], and the half
// circle ends the chain. The joined curve starts at 0 and lays each piece after the last by its
// own parameter length, so the total is pi/2 + 1 + 1.
TEST(NurbsIges102, PiecesArePlacedOneAfterTheOther) {
  Stack s;
  const point O = Pt(0, 0), X = Pt(1, 0), Y = Pt(0, 1), O2 = Pt(0, -2);
  curve* quarter = S_getcus(s());
  ASSERT_EQ(N_concir(&O, &X, &Y, 1, 90, 180, 2, quarter, s()), 0);
  const double qr[2] = {kPi / 2, kPi};
  U_curkts(quarter, qr);
  curve* straight = S_getcus(s());
  ASSERT_EQ(N_igs110(-1, 0, 0, -1, -2, 0, straight, s()), 0);
  curve* half = S_getcus(s());
  ASSERT_EQ(N_concir(&O2, &X, &Y, 1, 180, 360, 2, half, s()), 0);
  // Three slots are written, so the count passed here and to N_igs102 is the last index, 2.
  curve** pieces = S_getcua(2, s());
  pieces[0] = quarter;
  pieces[1] = straight;
  pieces[2] = half;
  curve* joined = S_getcus(s());
  ASSERT_EQ(N_igs102(2, pieces, 6, 1e-9, joined, s(), s()), 0) << E_errtyp();
  ASSERT_TRUE(ValidRecord(joined));
  double a, b;
  Range(joined, a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_DOUBLE_EQ(b, kPi / 2 + 2);
  EXPECT_EQ(joined->p, 2);
  // S holds the joined parameter at which each piece begins.
  const double S[3] = {0, kPi / 2, kPi / 2 + 1};
  for (int k = 0; k < 3; ++k) {
    double a0, b0;
    Range(pieces[k], a0, b0);
    for (int i = 0; i <= 100; ++i) {
      const double t = a0 + (b0 - a0) * i / 100;
      EXPECT_LT(Dist(At(pieces[k], t), At(joined, S[k] + t - a0)), 1e-12) << k << " " << t;
    }
    // A knot repeated p = 2 times at a junction keeps each piece's shape exactly while allowing a
    // corner.
    if (k > 0) {  // the junction knots are repeated exactly p times
      int mult = 0;
      for (int32_t i = 0; i <= joined->n + joined->p + 1; ++i) mult += joined->U[i] == S[k];
      EXPECT_EQ(mult, 2);
    }
  }
  // Gaps: within the tolerance both ends meet at the midpoint; beyond it, type 17.
  curve* apart = S_getcus(s());
  ASSERT_EQ(N_igs110(-1, 1e-6, 0, -1, -2, 0, apart, s()), 0);
  pieces[1] = apart;
  ASSERT_EQ(N_igs102(1, pieces, 6, 1e-5, joined, s(), s()), 0);
  EXPECT_NEAR(At(joined, kPi / 2).y, 5e-7, 1e-15);
  EXPECT_NE(N_igs102(1, pieces, 6, 1e-7, joined, s(), s()), 0);
  EXPECT_TRUE(ErrorIs(17, "N_IGS102"));
  // With a last index of 0 the first piece alone is returned unchanged in size.
  ASSERT_EQ(N_igs102(0, pieces, 6, 0, joined, s(), s()), 0);  // one piece: a copy
  EXPECT_EQ(joined->n, quarter->n);
  pieces[1] = nullptr;
  EXPECT_NE(N_igs102(1, pieces, 6, 0, joined, s(), s()), 0);
  EXPECT_TRUE(ErrorIs(14));
}

// The ruled surface must raise the cubic to degree 5 and merge knots without changing either
// curve. v = 0 traces the cubic over [0, 3]; v = 1 traces the quintic, whose [0, 1] is mapped
// linearly onto [0, 3].
TEST(NurbsIges118, DegreesAndKnotsAgreeWithoutMovingEitherCurve) {
  Stack s;
  curve* wavy = WavyCurve(s());  // rational cubic, inner knots of multiplicity 1, 2 and 3
  curve* quintic =
      BuildCurve(s(), 5, {0, 0, 0, 0, 0, 0, 0.3, 1, 1, 1, 1, 1, 1},
                 {Pt(0, 5), Pt(1, 6), Pt(2, 4), Pt(3, 7), Pt(4, 5), Pt(5, 6), Pt(6, 5)});
  ASSERT_TRUE(wavy && quintic);
  surface* f = S_getsus(s());
  ASSERT_EQ(N_igs118(wavy, quintic, f, s(), s()), 0) << E_errtyp();
  ASSERT_TRUE(ValidRecord(f));
  EXPECT_EQ(f->p, 5);
  for (int i = 0; i <= 300; ++i) {
    const double u = 3.0 * i / 300;
    EXPECT_LT(Dist(AtS(f, u, 0), At(wavy, u)), 1e-12 * (1 + Len(At(wavy, u)))) << u;
    EXPECT_LT(Dist(AtS(f, u, 1), At(quintic, u / 3)), 1e-12 * 10) << u;
  }
  // Joined, the cubic is raised to degree 5 as well and keeps its trace.
  curve* pieces[2] = {quintic, wavy};
  // The copy of the cubic is passed to N_curmep with the quintic's end point before joining. The
  // check below finds it placed after the quintic's range, at 1 + t.
  const point end = At(quintic, 1);
  curve* moved = S_getcus(s());
  ASSERT_EQ(U_curcop(wavy, moved, s()), 0);
  ASSERT_EQ(N_curmep(moved, &end, 1, 0, 1, &end, 1, moved, s(), s()), 0);
  pieces[1] = moved;
  curve* joined = S_getcus(s());
  ASSERT_EQ(N_igs102(1, pieces, 6, 0, joined, s(), s()), 0) << E_errtyp();
  for (int i = 1; i < 300; ++i) {
    const double t = 3.0 * i / 300;
    EXPECT_LT(Dist(At(joined, 1 + t), At(moved, t)), 1e-12 * (1 + Len(At(moved, t)))) << t;
  }
}

// The line from (0, 0, 0) to (4, 0, 0) is given the range [2, 6]. The arc of radius 2 about (2, 0,
// 3) runs from (0, 0, 3) over the top to (4, 0, 3). Both ruled-surface builders are checked.
TEST(NurbsIges118, RuledAndTabulatedSurfaces) {
  Stack s;
  curve* line = S_getcus(s());
  ASSERT_EQ(N_igs110(0, 0, 0, 4, 0, 0, line, s()), 0);
  const double lr[2] = {2, 6};
  U_curkts(line, lr);
  curve* arc = S_getcus(s());
  const point O = Pt(2, 0, 3), X = Pt(-1, 0, 0), Z = Pt(0, 0, 1);
  ASSERT_EQ(N_concir(&O, &X, &Z, 2, 0, 180, 2, arc, s()), 0);  // from (0, 0, 3) over the top
  for (int form = 0; form < 2; ++form) {
    surface* f = S_getsus(s());
    if (form == 0) {
      ASSERT_EQ(N_igs118(line, arc, f, s(), s()), 0) << E_errtyp();
    } else {
      ASSERT_EQ(N_cmsrls(line, arc, 2, f, s(), s()), 0) << E_errtyp();
    }
    ASSERT_TRUE(ValidRecord(f));
    double u0, u1, v0, v1;
    U_surpar(f, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 2.0);  // u over the first curve's range
    EXPECT_EQ(u1, 6.0);
    EXPECT_EQ(v0, 0.0);
    EXPECT_EQ(v1, 1.0);
    for (int i = 0; i <= 20; ++i) {
      // rel maps u in [2, 6] onto the arc's [0, 1], so u = 4 meets the arc's middle.
      const double u = 2 + 0.2 * i, rel = (u - 2) / 4;
      const point p0 = AtS(f, u, 0), p1 = AtS(f, u, 1), pm = AtS(f, u, 0.3);
      EXPECT_LT(Dist(p0, At(line, u)), 1e-12);
      EXPECT_LT(Dist(p1, At(arc, rel)), 1e-12);
      // The ruling at u is a straight from one curve to the other.
      const point d = Pt(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z),
                  e = Pt(pm.x - p0.x, pm.y - p0.y, pm.z - p0.z);
      // A zero cross product shows the point at v = 0.3 lies on the chord from v = 0 to v = 1.
      EXPECT_LT(Len(Pt(d.y * e.z - d.z * e.y, d.z * e.x - d.x * e.z, d.x * e.y - d.y * e.x)),
                1e-12);
    }
  }
  surface* tab = S_getsus(s());
  const point far = Pt(1, 5, 4);
  // The tabulated cylinder sweeps the arc along far minus the arc's start, (1, 5, 4) - (0, 0, 3) =
  // (1, 5, 1). At v = 0.25 each point is shifted by a quarter of that.
  ASSERT_EQ(N_igs122(arc, &far, tab, s()), 0);
  for (int i = 0; i <= 10; ++i) {
    const point a = At(arc, 0.1 * i), p = AtS(tab, 0.1 * i, 0.25);
    EXPECT_LT(Dist(p, Pt(a.x + 0.25 * 1, a.y + 0.25 * 5, a.z + 0.25 * 1)), 1e-12);
  }
}

}  // namespace
