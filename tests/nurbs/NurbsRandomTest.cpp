// Random clamped curves of degrees 1 to 6 with inner knots of every multiplicity up to p + 1,
// rational or not: cutting, reversing, raising degrees and merging knots (through ruled
// surfaces) and joining never move the trace.
#include <random>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// Degrees run from 1 to 6 with 0 to 4 inner values inside the middle 90 % of [a, b]. Each value is
// repeated min(mult, p + 1) times, so full multiplicity, a break in the curve, occurs. Half of the
// curves get weights in 0.3 .. 3.
curve* RandomCurve(stacks* s, std::mt19937& rng, double a, double b) {
  std::uniform_int_distribution<int> degree(1, 6), inner(0, 4), mult(1, 7);
  std::uniform_real_distribution<double> coord(-5, 5), weight(0.3, 3), unit(0, 1);
  const int p = degree(rng);
  std::vector<double> knots(p + 1, a);
  std::vector<double> values;
  for (int i = inner(rng); i > 0; --i) values.push_back(a + (b - a) * (0.05 + 0.9 * unit(rng)));
  // Sorting keeps the knot vector nondecreasing before the repeated values are appended.
  std::sort(values.begin(), values.end());
  for (double v : values)
    for (int k = std::min(mult(rng), p + 1); k > 0; --k) knots.push_back(v);
  knots.insert(knots.end(), p + 1, b);
  // A clamped vector of k knots carries k - p - 1 poles.
  const size_t n = knots.size() - p - 1;
  const bool rational = unit(rng) < 0.5;
  std::vector<point> P;
  std::vector<double> W;
  for (size_t i = 0; i < n; ++i) {
    P.push_back(Pt(coord(rng), coord(rng), coord(rng)));
    W.push_back(rational ? weight(rng) : 1.0);
  }
  return BuildCurve(s, p, knots, P, W);
}

// The bound is relative to the point's size: 1e-11 at the origin, 6e-11 at length 5.
double Tolerance(const point& p) { return 1e-11 * (1 + Len(p)); }

TEST(NurbsRandom, CutsReversalsRuledSurfacesAndJoinsKeepTheTrace) {
  // A fixed seed makes every round reproducible.
  std::mt19937 rng(20240516);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    Stack s;
    curve* a = RandomCurve(s(), rng, -1, 2);
    curve* b = RandomCurve(s(), rng, 0, 1);
    ASSERT_TRUE(a && b) << E_errtyp();
    // A cut.
    double t0 = -1 + 3 * unit(rng), t1 = -1 + 3 * unit(rng);
    if (t0 > t1) std::swap(t0, t1);
    // Cuts narrower than 1e-6 are skipped, and the round goes on with the other operations.
    if (t1 - t0 > 1e-6) {
      curve* piece = S_getcus(s());
      ASSERT_EQ(N_toocsg(a, t0, t1, piece, s(), s()), 0) << E_errtyp();
      ASSERT_TRUE(ValidRecord(piece));
      for (int i = 0; i <= 20; ++i) {
        const double t = t0 + (t1 - t0) * i / 20;
        EXPECT_LT(Dist(At(piece, t), OwnEval(a, t)), Tolerance(OwnEval(a, t)));
      }
    }
    // The reversal.
    curve* r = S_getcus(s());
    ASSERT_EQ(N_currev(a, r, s()), 0);
    for (int i = 0; i <= 20; ++i) {
      const double t = -1 + 3.0 * i / 20;
      // Over [-1, 2] a reversal sends t to -1 + 2 - t = 1 - t.
      EXPECT_LT(Dist(At(r, t), OwnEval(a, 1 - t)), Tolerance(OwnEval(a, 1 - t)));
    }
    // A ruled surface raises both to one degree and merges their knots.
    surface* f = S_getsus(s());
    // The ruled surface keeps a's parameter along u, while b's [0, 1] is stretched onto [-1, 2],
    // so u meets b at (u + 1) / 3.
    ASSERT_EQ(N_igs118(a, b, f, s(), s()), 0) << E_errtyp();
    ASSERT_TRUE(ValidRecord(f));
    for (int i = 0; i <= 30; ++i) {
      const double u = -1 + 3.0 * i / 30;
      EXPECT_LT(Dist(AtS(f, u, 0), OwnEval(a, u)), Tolerance(OwnEval(a, u))) << u;
      EXPECT_LT(Dist(AtS(f, u, 1), OwnEval(b, (u + 1) / 3)), Tolerance(OwnEval(b, (u + 1) / 3)))
          << u;
    }
    // A join of a and b moved onto a's end.
    const point end = At(a, 2);
    curve* moved = S_getcus(s());
    // End 1 moves b's start onto a's end, so that the two pieces touch.
    ASSERT_EQ(N_curmep(b, &end, 1, 0, 1, &end, 1, moved, s(), s()), 0);
    curve* pieces[2] = {a, moved};
    curve* joined = S_getcus(s());
    ASSERT_EQ(N_igs102(1, pieces, 6, 0, joined, s(), s()), 0) << E_errtyp();
    ASSERT_TRUE(ValidRecord(joined));
    for (int i = 0; i <= 40; ++i) {
      const double t = 4.0 * i / 40;
      // The joined parameters start at 0: a fills [0, 3], shifted by 1, and the moved b fills [3,
      // 4].
      const point expected = t < 3 ? OwnEval(a, t - 1) : OwnEval(moved, t - 3);
      EXPECT_LT(Dist(At(joined, t), expected), Tolerance(expected)) << t;
    }
  }
}

}  // namespace
