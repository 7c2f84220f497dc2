// The bridge between the records and OCCT: random records go to OCCT and come back bit-exact and
// evaluate alike; records OCCT would refuse are refused first with the library's types; an OCCT
// failure becomes type 13 without an exception escaping. (The cross-check of every B-spline block
// of the SAT fixtures and the corpus is with the tests of those blocks.)
#include <random>
#include <string>

#include "NurbsTestSupport.h"
#include "OcctCheck.h"

using namespace nurbstest;

namespace {

// A clamped knot vector of degree p with n + 1 poles over a random range; some inner knots
// repeated (at most p times).
std::vector<double> RandomKnots(std::mt19937& rng, int p, int n) {
  std::uniform_real_distribution<double> step(0.05, 2.0), start(-5, 5);
  std::vector<double> U(p + 1, start(rng));
  int inner = n - p;
  while (inner > 0) {
    const int mult = std::min<int>(inner, 1 + int(rng() % 3 == 0) * int(rng() % p));
    const double v = U.back() + step(rng);
    for (int i = 0; i < mult; ++i) U.push_back(v);
    inner -= mult;
  }
  const double last = U.back() + step(rng);
  for (int i = 0; i <= p; ++i) U.push_back(last);
  return U;
}

TEST(NurbsBridge, RandomRecordsRoundTripAndEvaluateAlike) {
  ASSERT_TRUE(qkocct::Available());
  std::mt19937 rng(18);
  std::uniform_real_distribution<double> coord(-50, 50), weight(0.3, 3.0);
  for (int trial = 0; trial < 48; ++trial) {
    SCOPED_TRACE(trial);
    const bool rational = trial % 2 == 1, is3d = (trial / 2) % 2 == 1;
    const int p = 1 + trial % 7;
    const int n = p + int(rng() % 9);
    Stack s;
    std::vector<point> P;
    std::vector<double> W;
    for (int i = 0; i <= n; ++i) {
      P.push_back(Pt(coord(rng), coord(rng), is3d ? coord(rng) : 0.0));
      W.push_back(rational ? weight(rng) : 1.0);
    }
    curve* c = BuildCurve(s(), p, RandomKnots(rng, p, n), P, W);
    ASSERT_NE(c, nullptr) << E_errtyp();
    if (!is3d) {
      ASSERT_EQ(U_cur3t2(c), 0);
    }
    ASSERT_EQ(U_iscurr(c), rational ? 1 : 0);
    const qkocct::CrossCheck k = qkocct::CrossCheckCurve(c, 1000);
    EXPECT_EQ(k.type, 0);
    EXPECT_TRUE(k.roundTrip);
    EXPECT_EQ(k.samples, 1000);
    EXPECT_LE(k.deviation, k.tolerance);
  }
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE(trial);
    const bool rational = trial % 2 == 1;
    const int p = 1 + trial % 4, q = 1 + (trial / 4) % 4;
    const int n = p + int(rng() % 5), m = q + int(rng() % 5);
    Stack s;
    std::vector<std::vector<point>> P(n + 1);
    std::vector<std::vector<double>> W(n + 1);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= m; ++j) {
        P[i].push_back(Pt(coord(rng), coord(rng), coord(rng)));
        W[i].push_back(rational ? weight(rng) : 1.0);
      }
    surface* f = BuildSurface(s(), p, q, RandomKnots(rng, p, n), RandomKnots(rng, q, m), P, W);
    ASSERT_NE(f, nullptr) << E_errtyp();
    const qkocct::CrossCheck k = qkocct::CrossCheckSurface(f, 1000);
    EXPECT_EQ(k.type, 0);
    EXPECT_TRUE(k.roundTrip);
    EXPECT_LE(k.deviation, k.tolerance);
  }
}

TEST(NurbsBridge, RecordsOcctWouldRefuseAreRefusedFirst) {
  Stack s;
  const struct {
    const char* what;
    int p, n;
    double badWeight, badX;
    bool innerFull;
    short type;
  } cases[] = {
      {"degree 30", 30, 31, 1, 0, false, 3},
      {"fewer than p + 1 poles", 3, 2, 1, 0, false, 1},
      {"a weight of 0", 2, 4, 0.0, 0, false, 5},
      {"a negative weight", 2, 4, -1.0, 0, false, 5},
      {"a NaN coordinate", 2, 4, 1, NAN, false, 14},
      {"an inner knot of multiplicity p + 1", 2, 5, 1, 0, true, 21},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const int n = k.n, p = k.p;
    std::vector<double> U;
    for (int i = 0; i <= p; ++i) U.push_back(0);
    for (int i = 1; i <= n - p; ++i) U.push_back(k.innerFull ? 0.5 : double(i) / (n - p + 1));
    for (int i = 0; i <= p; ++i) U.push_back(1);
    std::vector<cpoint> P(std::max(n, 0) + 1);
    for (int i = 0; i <= n; ++i) P[i] = cpoint{double(i), 1.0, 0.0, 1.0};
    P[1].w = k.badWeight;
    P[2].x = k.badX;
    curve c{n, int16_t(p), U.data(), P.data(), s()};
    const qkocct::CrossCheck r = qkocct::CrossCheckCurve(&c, 10);
    EXPECT_EQ(r.type, k.type);
    EXPECT_FALSE(r.Passed());
  }
}

TEST(NurbsBridge, AnOcctFailureIsType13AndNothingEscapes) {
  Stack s;
  curve* c = WavyCurve(s());
  surface* f = WavyPatch(s());
  ASSERT_TRUE(c && f);
  const point p = Pt(2, 1, 0);
  double t = 0, u = 0, v = 0, length = -1;
  short found = 0;
  qkocct::FailNextCall();
  EXPECT_NE(N_gprgcp(c, &p, -1, 1e-6, 1e-5, nullptr, &t, nullptr, &found, s()), 0);
  EXPECT_TRUE(ErrorIs(13, "N_GPRGCP"));
  qkocct::FailNextCall();
  EXPECT_NE(N_gprsin(f, &p, 0.5, 0.5, 1e-3, 1e-3, &u, &v, nullptr), 0);
  EXPECT_TRUE(ErrorIs(13, "N_GPRSIN"));
  qkocct::FailNextCall();
  EXPECT_NE(N_gprpal(c, 0.5, 0.005, 1e-6, 2, &length, &t, s()), 0);
  EXPECT_TRUE(ErrorIs(13, "N_GPRPAL"));
  EXPECT_EQ(length, -1.0);
  // The hook fires once: the next call succeeds.
  EXPECT_EQ(N_gprgcp(c, &p, -1, 1e-6, 1e-5, nullptr, &t, nullptr, &found, s()), 0);
  EXPECT_EQ(found, 1);
  // A NaN point and a record of degree 30 get their types before OCCT sees them.
  const point nan = Pt(NAN, 0, 0);
  EXPECT_NE(N_gprsin(f, &nan, 0.5, 0.5, 1e-3, 1e-3, &u, &v, nullptr), 0);
  EXPECT_TRUE(ErrorIs(14, "N_GPRSIN"));
  std::vector<double> U(62, 0.0);
  for (int i = 31; i < 62; ++i) U[i] = 1;
  std::vector<cpoint> P(31, cpoint{0, 0, 0, GX_NO_WEIGHT});
  curve high{30, 30, U.data(), P.data(), s()};
  EXPECT_NE(N_toocra(&high, 1e-3, s()), 0);
  EXPECT_TRUE(ErrorIs(3, "N_TOOCRA"));
}

}  // namespace
