// Shared helpers of the NURBS library tests: a stack holder, record builders, an evaluator of
// their own (Cox-de Boor in homogeneous coordinates) to compare the library against, and checks
// of the record invariants.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "qk/Varnex_Gexa_Fenn.h"

class ZvSatFile;
struct ZvsatBlock;

namespace nurbstest {

// Pi for the tests (M_PI is no standard name; MinGW-w64 hides it in strict C++).
constexpr double kPi = std::numbers::pi;

// A work stack for the length of a test.
class Stack {
 public:
  Stack() { N_inurbs(&m_stack); }
  ~Stack() { N_enurbs(&m_stack); }
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  stacks* operator()() { return &m_stack; }

 private:
  stacks m_stack;
};

inline point Pt(double x, double y, double z = 0) { return point{x, y, z}; }
inline double Dist(const point& a, const point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}
inline point EuclidOf(const cpoint& c) {
  point p;
  A_euclid(&c, &p);
  return p;
}
inline double Len(const point& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// True when the pending error has the type (and, when given, the label).
inline ::testing::AssertionResult ErrorIs(short type, const char* label = nullptr) {
  if (E_errtyp() != type)
    return ::testing::AssertionFailure()
           << "error type " << E_errtyp() << " (" << E_errlab() << "), expected " << type;
  if (label && std::string(E_errlab()) != label)
    return ::testing::AssertionFailure() << "label " << E_errlab() << ", expected " << label;
  return ::testing::AssertionSuccess();
}
inline bool NoError() { return E_errtyp() == -1150; }

// A curve built with N_igs126 over its whole knot range (weights all 1 when empty).
curve* BuildCurve(stacks* s, int degree, const std::vector<double>& knots,
                  const std::vector<point>& poles, const std::vector<double>& weights = {});
// A surface built with N_igs128; poles[i][j], i along u.
surface* BuildSurface(stacks* s, int p, int q, const std::vector<double>& U,
                      const std::vector<double>& V, const std::vector<std::vector<point>>& poles,
                      const std::vector<std::vector<double>>& weights = {});

// Fixtures: a rational 3-D cubic over [0, 3] with a double and a triple inner knot, and a
// rational patch of degrees 2 x 3 over [0, 1] x [-1, 2] with an inner knot each way.
curve* WavyCurve(stacks* s);
surface* WavyPatch(stacks* s);

// A sphere of radius r about the origin facing outwards (a half circle in the xz plane turned a
// full turn about z, u reversed): u the angle over [0, 360], v over [0, 1] from pole to pole.
surface* SphereOf(stacks* s, double r);

// A cylinder patch: the arc of radius r about the z axis from a0 to a1 degrees swept along z
// from 0 to h (u along the arc, v along the rulings).
surface* CylinderPatch(stacks* s, double r, double a0, double a1, double h);

// The largest |residual| over a grid of (count + 1) x (count + 1) points of a surface.
template <class Residual>
double WorstOnGrid(const surface* f, int count, Residual residual) {
  double u0, u1, v0, v1, worst = 0;
  U_surpar(f, &u0, &u1, &v0, &v1);
  for (int i = 0; i <= count; ++i)
    for (int j = 0; j <= count; ++j) {
      const double u = u0 + (u1 - u0) * i / count, v = v0 + (v1 - v0) * j / count;
      point p{};
      N_surevn(f, u, v, u < u1 ? 2 : 1, v < v1 ? 2 : 1, &p);
      worst = std::fmax(worst, std::fabs(residual(p)));
    }
  return worst;
}

// The test's own evaluation: homogeneous de Boor over the record's poles and knots, span
// chosen from above (the last span at the end).
point OwnEval(const curve* c, double t);
point OwnEvalSurface(const surface* s, double u, double v);
// The same over raw data (any valid knot vector, clamped or not; the domain U[p] .. U[n + 1]).
point OwnEvalData(int p, const std::vector<double>& U, const std::vector<point>& P,
                  const std::vector<double>& W, double t);

// The test's own derivatives, by another road than the library's: the homogeneous curve's
// derivative curves (control points p (P[i + 1] - P[i]) / (U[i + p + 1] - U[i + 1]), one degree
// less each time) evaluated by de Boor on the span the side picks (1: the span ending at t, 2:
// the span starting there), then the quotient rule. out[k] is the k-th derivative, k = 0 .. d.
std::vector<point> OwnDerivs(const curve* c, double t, int side, int d);
// The same for a surface: out[a][b] of order a in u and b in v, a = 0 .. du, b = 0 .. dv.
std::vector<std::vector<point>> OwnSurfaceDerivs(const surface* s, double u, double v, int uSide,
                                                 int vSide, int du, int dv);

// The SAT files whose B-spline blocks the tests convert: the subtype fixtures, then every file of
// the corpus (`corpus` tells whether its folder was there).
std::vector<std::string> SatBlockFiles(bool* corpus = nullptr);
bool ReadSat(const std::string& path, ZvSatFile& file);
// Reads the file and collects its B-spline blocks; false when either fails.
bool ReadBlocks(const std::string& path, ZvSatFile& file, std::vector<ZvsatBlock>& blocks);

// Su x Sv of a surface points along `outward` (a vector function of the point) at 9 x 9 inner
// points.
template <class Outward>
void ExpectOutward(const surface* f, Outward outward) {
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  for (int i = 1; i < 10; ++i)
    for (int j = 1; j < 10; ++j) {
      point at, n;
      ASSERT_EQ(N_surnor(f, u0 + (u1 - u0) * i / 10, v0 + (v1 - v0) * j / 10, 2, 2, &at, &n), 0);
      const point o = outward(at);
      EXPECT_GT(n.x * o.x + n.y * o.y + n.z * o.z, 0.0) << i << " " << j;
    }
}

// Knots non-decreasing, clamped ends, n + p + 1 the last index, weights positive.
::testing::AssertionResult ValidRecord(const curve* c);
::testing::AssertionResult ValidRecord(const surface* s);

// Parameter range of a record.
inline void Range(const curve* c, double& a, double& b) { U_curpar(c, &a, &b); }

// The point of a record through the library (side 2 below the end, 1 at it).
inline point At(const curve* c, double t) {
  double a, b;
  U_curpar(c, &a, &b);
  point p{};
  EXPECT_EQ(N_curevn(c, t, t < b ? 2 : 1, &p), 0) << E_errtyp();
  return p;
}
inline point AtS(const surface* s, double u, double v) {
  double u0, u1, v0, v1;
  U_surpar(s, &u0, &u1, &v0, &v1);
  point p{};
  EXPECT_EQ(N_surevn(s, u, v, u < u1 ? 2 : 1, v < v1 ? 2 : 1, &p), 0) << E_errtyp();
  return p;
}

}  // namespace nurbstest
