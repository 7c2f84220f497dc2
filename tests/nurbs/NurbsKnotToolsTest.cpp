// Basis functions and Greville abscissae of knot vectors (with the interpolations that the
// skinning solves through them), the extension of surfaces at a side, and knot clean-up.
#include <cstring>
#include <vector>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// The knots are clamped at 0 and 2.5 and hold a double knot at 0.3, so m = 11, p = 3 and n = 7,
// giving eight functions. At each of 1001 samples every function must be nonnegative and all of
// them must sum to 1 within 1e-14.
TEST(NurbsBasis, PartitionOfUnityAndTheRightEnd) {
  std::vector<double> U = {0, 0, 0, 0, 0.3, 0.3, 1.2, 2, 2.5, 2.5, 2.5, 2.5};
  const knotrec k{int32_t(U.size()) - 1, U.data()};
  const short p = 3;
  const int32_t n = k.m - p - 1;
  for (int i = 0; i <= 1000; ++i) {
    const double u = 2.5 * i / 1000;
    double sum = 0;
    for (int32_t j = 0; j <= n; ++j) {
      double v = -1;
      ASSERT_EQ(N_kntbas(&k, j, p, u, j == 0 ? 1 : 2, &v), 0);
      EXPECT_GE(v, 0.0);
      sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14) << u;
  }
  double v = -1;
  // At the right end only the last function is 1 and the one before it is 0, so the closed end is
  // handled; at u = 0 the first function is 1.
  ASSERT_EQ(N_kntbas(&k, n, p, 2.5, 1, &v), 0);
  EXPECT_EQ(v, 1.0);
  ASSERT_EQ(N_kntbas(&k, n - 1, p, 2.5, 1, &v), 0);
  EXPECT_EQ(v, 0.0);
  ASSERT_EQ(N_kntbas(&k, 0, p, 0.0, 1, &v), 0);
  EXPECT_EQ(v, 1.0);
  // Indices outside 0 .. n read nothing outside the knots.
  for (int32_t bad : {-1, n + 1, n + 50}) {
    v = -1;
    EXPECT_NE(N_kntbas(&k, bad, p, 1.0, 2, &v), 0);
    EXPECT_TRUE(ErrorIs(7, "N_KNTBAS"));
    // A refused index leaves the output at its sentinel -1.
    EXPECT_EQ(v, -1.0);
  }
  const double nan = NAN;
  // A NaN parameter is reported as type 14, and degree 0 as type 3.
  EXPECT_NE(N_kntbas(&k, 0, p, nan, 2, &v), 0);
  EXPECT_TRUE(ErrorIs(14, "N_KNTBAS"));
  EXPECT_NE(N_kntbas(&k, 0, 0, 1.0, 2, &v), 0);
  EXPECT_TRUE(ErrorIs(3, "N_KNTBAS"));
}

// The skinning's interpolation: chord-length parameters, averaged knots, the collocation matrix
// from N_kntbas solved by a plain LU pass, the curve through the points.
void ExpectInterpolates(const std::vector<point>& pts, int p) {
  SCOPED_TRACE(testing::Message() << pts.size() << " points, degree " << p);
  const int n = int(pts.size());
  // Chord-length parameters: for (0, 0), (2, 1) they are {0, 1}. The last one is set to 1 so that
  // accumulated rounding cannot leave it short of the end.
  std::vector<double> u(n, 0.0);
  double total = 0;
  for (int i = 1; i < n; ++i) total += Dist(pts[i], pts[i - 1]);
  for (int i = 1; i < n; ++i) u[i] = u[i - 1] + Dist(pts[i], pts[i - 1]) / total;
  u[n - 1] = 1;
  // p + 1 copies of each end parameter with n - p - 1 inner knots in between give n + p + 1 knots,
  // and so n poles; each inner knot is the mean of p consecutive parameters u[j] .. u[j+p-1].
  std::vector<double> U(p + 1, u[0]);
  for (int j = 1; j <= n - p - 1; ++j) {
    double sum = 0;
    for (int i = j; i < j + p; ++i) sum += u[i];
    U.push_back(sum / p);
  }
  for (int i = 0; i <= p; ++i) U.push_back(u[n - 1]);
  const knotrec k{int32_t(U.size()) - 1, U.data()};
  std::vector<std::vector<double>> A(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) ASSERT_EQ(N_kntbas(&k, i, short(p), u[j], j == 0 ? 1 : 2, &A[j][i]), 0);
  std::vector<point> P = pts;
  // The right-hand side is eliminated alongside the matrix, one coordinate at a time, and every
  // diagonal entry used as a divisor must be nonzero.
  for (int c = 0; c < n; ++c) {  // Gaussian elimination without pivoting
    for (int r = c + 1; r < n; ++r) {
      const double f = A[r][c] / A[c][c];
      for (int j = c; j < n; ++j) A[r][j] -= f * A[c][j];
      P[r] = Pt(P[r].x - f * P[c].x, P[r].y - f * P[c].y, P[r].z - f * P[c].z);
    }
  }
  // Back substitution runs from the last row upward, so each solved pole is ready before the rows
  // above need it.
  for (int r = n - 1; r >= 0; --r) {
    for (int j = r + 1; j < n; ++j)
      P[r] = Pt(P[r].x - A[r][j] * P[j].x, P[r].y - A[r][j] * P[j].y, P[r].z - A[r][j] * P[j].z);
    P[r] = Pt(P[r].x / A[r][r], P[r].y / A[r][r], P[r].z / A[r][r]);
  }
  Stack s;
  curve* c = BuildCurve(s(), p, U, P);
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < n; ++i) EXPECT_LE(Dist(At(c, u[i]), pts[i]), 1e-12) << i;
}

TEST(NurbsBasis, InterpolationsOfTheSkinning) {
  // Two points at degree 1 give a line, four points at degree 3 give no inner knot, and five
  // points at degree 3 give one, at (u1 + u2 + u3) / 3.
  ExpectInterpolates({Pt(0, 0), Pt(2, 1)}, 1);
  ExpectInterpolates({Pt(0, 0), Pt(1, 2, 1), Pt(3, 2), Pt(4, 0, -1)}, 3);
  ExpectInterpolates({Pt(0, 0), Pt(1, 2, 1), Pt(3, 2), Pt(4, 0, -1), Pt(6, -1, 0)}, 3);
}

// Each abscissa is the mean of p knots U[i+1] .. U[i+p]; for example g1 = (0 + 0 + 1) / 3 = 1/3
// and g3 = (1 + 2 + 2) / 3 = 5/3.
TEST(NurbsBasis, GrevilleAbscissae) {
  std::vector<double> U = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  const knotrec k{8, U.data()};
  double g[5];
  ASSERT_EQ(N_kntand(&k, 3, g), 0);
  const double want[5] = {0, 1.0 / 3, 1, 5.0 / 3, 2};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(g[i], want[i]) << i;
  // Setting U[5] to 0.5 after U[4] = 1 breaks the order, and the call reports type 4.
  U[5] = 0.5;  // decreasing
  EXPECT_NE(N_kntand(&k, 3, g), 0);
  EXPECT_TRUE(ErrorIs(4, "N_KNTAND"));
}

// A plane patch of degrees 2 x 3 over [0, 1] x [-1, 2] in the plane z = x + 2y.
surface* TiltedPlane(stacks* s) {
  // Every pole satisfies z = x + 2y, so the whole patch lies in that plane. The x offset of 0.1
  // j^2 spaces the columns unevenly, so the parameterisation is not uniform.
  std::vector<std::vector<point>> P;
  for (int i = 0; i < 4; ++i) {
    P.emplace_back();
    for (int j = 0; j < 5; ++j) {
      const double x = i + 0.1 * j * j, y = j - 0.2 * i;
      P.back().push_back(Pt(x, y, x + 2 * y));
    }
  }
  // Seven knots at degree 2 give 4 rows and nine knots at degree 3 give 5 columns, matching the 4
  // x 5 grid.
  return BuildSurface(s, 2, 3, {0, 0, 0, 0.4, 1, 1, 1}, {-1, -1, -1, -1, 0.5, 2, 2, 2, 2}, P);
}

// Each direction and each end is extended by 0.6, on a fresh patch every time.
TEST(NurbsExtend, APlaneStaysPlanarAndReachesTheLength) {
  for (short dir : {1, 2})
    for (short end : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "dir " << dir << " end " << end);
      Stack s;
      surface* f = TiltedPlane(s());
      surface* old = S_getsus(s());
      // The copy is kept so that the untouched part can be compared after N_surxsd changes f in
      // place.
      ASSERT_TRUE(f && U_surcop(f, old, s()) == 0);
      ASSERT_EQ(N_surxsd(f, 0.6, dir, end, 6, s()), 0) << E_errtyp();
      EXPECT_TRUE(ValidRecord(f));
      double u0, u1, v0, v1, a0, a1, b0, b1;
      U_surpar(f, &u0, &u1, &v0, &v1);
      U_surpar(old, &a0, &a1, &b0, &b1);
      // The old part is kept.
      for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
          const double u = a0 + (a1 - a0) * i / 10, v = b0 + (b1 - b0) * j / 10;
          EXPECT_LE(Dist(AtS(f, u, v), AtS(old, u, v)), 1e-12);
        }
      // Planar, and the new side lies 0.6 beyond the old one along the iso-lines (on average).
      EXPECT_LE(WorstOnGrid(f, 30, [](const point& p) { return p.z - p.x - 2 * p.y; }), 1e-12);
      short type = 0;
      // N_surtyp is given a tolerance of 1e-9 and must return type 3 for the extended patch.
      ASSERT_EQ(N_surtyp(f, 1e-9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr, s()),
                0);
      EXPECT_EQ(type, 3);
      double sum = 0;
      for (int j = 0; j <= 10; ++j) {
        const double w = dir == 1 ? b0 + (b1 - b0) * j / 10 : a0 + (a1 - a0) * j / 10;
        const double oldEnd = dir == 1 ? (end == 1 ? a0 : a1) : (end == 1 ? b0 : b1);
        const double newEnd = dir == 1 ? (end == 1 ? u0 : u1) : (end == 1 ? v0 : v1);
        double len = 0;
        point last = dir == 1 ? AtS(f, oldEnd, w) : AtS(f, w, oldEnd);
        // Each length is a 200-segment polyline from the old side's parameter to the new side's,
        // taken along one of 11 iso-lines.
        for (int k = 1; k <= 200; ++k) {
          const double t = oldEnd + (newEnd - oldEnd) * k / 200;
          const point p = dir == 1 ? AtS(f, t, w) : AtS(f, w, t);
          len += Dist(p, last);
          last = p;
        }
        sum += len;
      }
      EXPECT_NEAR(sum / 11, 0.6, 1e-6);
    }
}

// The cylinder patch is extended by 1.5 at its high v end and by 0.5 at its low end. It must stay
// on radius 3, with its sides reaching z = 5.5 and z = -0.5.
TEST(NurbsExtend, ACylinderAlongItsRulingsStaysOnIt) {
  Stack s;
  surface* f = CylinderPatch(s(), 3, 20, 140, 4);  // v along the rulings (z)
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(N_surxsd(f, 1.5, 2, 2, 6, s()), 0) << E_errtyp();
  ASSERT_EQ(N_surxsd(f, 0.5, 2, 1, 6, s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(f));
  EXPECT_LE(WorstOnGrid(f, 30, [](const point& p) { return std::hypot(p.x, p.y) - 3; }), 1e-12);
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  EXPECT_NEAR(AtS(f, u0, v1).z, 5.5, 1e-12);
  EXPECT_NEAR(AtS(f, u1, v0).z, -0.5, 1e-12);
  // A negative length is refused with type 6.
  EXPECT_NE(N_surxsd(f, -1, 2, 1, 6, s()), 0);
  EXPECT_TRUE(ErrorIs(6, "N_SURXSD"));
}

TEST(NurbsCleanUp, RemovableKnotsGoAndTheTraceStays) {
  Stack s;
  // A cubic Bezier cut at 0.4 and joined again: the knot 0.4 of multiplicity 3 is removable.
  curve* whole = BuildCurve(s(), 3, {0, 0, 0, 0, 1, 1, 1, 1},
                            {Pt(0, 0), Pt(1, 3, 1), Pt(3, -1, 2), Pt(4, 2, 0)});
  ASSERT_NE(whole, nullptr);
  curve* a = S_getcus(s());
  curve* b = S_getcus(s());
  // The pieces meet at 0.4, and joining them gives a curve with an interior knot there, whose
  // poles the clean-up can then reduce.
  ASSERT_EQ(N_toocsg(whole, 0, 0.4, a, s(), s()), 0);
  ASSERT_EQ(N_toocsg(whole, 0.4, 1, b, s(), s()), 0);
  curve* parts[2] = {a, b};
  curve* joined = S_getcus(s());
  ASSERT_EQ(N_igs102(1, parts, 6, 1e-9, joined, s(), s()), 0);
  const int32_t before = joined->n;
  curve* copy = S_getcus(s());
  // The copy keeps the joined trace for comparison, because N_toocra changes joined in place.
  ASSERT_EQ(U_curcop(joined, copy, s()), 0);
  const double tol = 1e-6;
  ASSERT_EQ(N_toocra(joined, tol, s()), 0) << E_errtyp();
  EXPECT_TRUE(ValidRecord(joined));
  // A smaller n shows that knots, and with them poles, were removed, while the trace stays within
  // tol at 401 samples.
  EXPECT_LT(joined->n, before);
  double t0, t1;
  Range(copy, t0, t1);
  for (int i = 0; i <= 400; ++i) {
    const double t = t0 + (t1 - t0) * i / 400;
    EXPECT_LE(Dist(At(joined, t), At(copy, t)), tol);
  }
  // N_toordp keeps the record as it is.
  surface* f = WavyPatch(s());
  const surface kept = *f;
  EXPECT_EQ(N_toordp(f, 1e-4, 3, s()), 0);
  EXPECT_EQ(std::memcmp(&kept, f, sizeof kept), 0);
}

}  // namespace
