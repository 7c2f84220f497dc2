// Box, knot and weight helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::P;

// Builds a box from its six bounds in x, y, z order, min before max, which is the argument order
// of every expected box below.
minmaxbox Box(double x0, double x1, double y0, double y1, double z0, double z1) {
  minmaxbox b;
  b.xmin = x0;
  b.xmax = x1;
  b.ymin = y0;
  b.ymax = y1;
  b.zmin = z0;
  b.zmax = z1;
  return b;
}

// Compares all six bounds. The default tolerance of 0 asks for exact equality, which the integer
// and half-step cases can meet.
void ExpectBox(const minmaxbox& b, const minmaxbox& e, double tol = 0) {
  EXPECT_NEAR(b.xmin, e.xmin, tol);
  EXPECT_NEAR(b.xmax, e.xmax, tol);
  EXPECT_NEAR(b.ymin, e.ymin, tol);
  EXPECT_NEAR(b.ymax, e.ymax, tol);
  EXPECT_NEAR(b.zmin, e.zmin, tol);
  EXPECT_NEAR(b.zmax, e.zmax, tol);
}

class ZvGexaBoxKnotWeightTest : public GexaTest {};

TEST_F(ZvGexaBoxKnotWeightTest, BoxArithmetic) {
  minmaxbox b;
  SetBoxToPoint(P(1, 2, 3), b);
  ExpectBox(b, Box(1, 1, 2, 2, 3, 3));
  AddPointToBox(P(-1, 5, 3), b);
  ExpectBox(b, Box(-1, 1, 2, 5, 3, 3));
  // Accumulating takes the smaller min and the larger max on each axis, so y min drops to -2 and z
  // min to 1, while x max comes from the added box's 4.
  AccumlateBoxes(b, Box(0, 4, -2, 0, 1, 2));
  ExpectBox(b, Box(-1, 4, -2, 5, 1, 3));
  // Absolute expansion moves every bound outward by the same 0.5.
  ExpandBoxAbsolute(b, 0.5);
  ExpectBox(b, Box(-1.5, 4.5, -2.5, 5.5, 0.5, 3.5));

  minmaxbox cube = Box(0, 1, 0, 1, 0, 1);
  // The expected box shows that relative expansion by 10 moves each bound outward by 10 percent of
  // the cube's diagonal, that is 0.1 times sqrt(3).
  ExpandBoxRelative(cube, 10);
  const double d = 0.1 * std::sqrt(3.0);
  ExpectBox(cube, Box(-d, 1 + d, -d, 1 + d, -d, 1 + d), 1e-15);
}

TEST_F(ZvGexaBoxKnotWeightTest, TransformBoxBoundsTheMovedCorners) {
  ZvGexaStack stack;
  minmaxbox square = Box(0, 1, 0, 1, 0, 0);
  // Rotating the unit square by 45 degrees sends (1,1) to (0, sqrt 2) and (0,1) to (-sqrt 0.5,
  // sqrt 0.5). Both spans therefore become sqrt 2, and x min becomes -sqrt 0.5.
  TransformBox(square, zvgexatest::RotationZ(stack(), 45));
  EXPECT_NEAR(square.xmax - square.xmin, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(square.ymax - square.ymin, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(square.xmin, -std::sqrt(0.5), 1e-15);

  minmaxbox moved = Box(0, 1, 0, 2, 0, 3);
  TransformBox(moved, zvgexatest::Translation(stack(), 1, 1, 1));
  ExpectBox(moved, Box(1, 2, 1, 3, 1, 4));

  // A matrix that sends every corner to infinity moves none of them: the box stays.
  const double flat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
  minmaxbox kept = Box(0, 1, 0, 1, 0, 1);
  TransformBox(kept, zvgexatest::Matrix(stack(), flat));
  ExpectBox(kept, Box(0, 1, 0, 1, 0, 1));
}

TEST_F(ZvGexaBoxKnotWeightTest, ParametersSnapToNearKnotsAndClampToTheEnds) {
  const double knots[] = {0, 0, 0, 1, 2, 2, 2};
  struct Case {
    double t;
    double expected;
  };
  // The tolerance grows with |t|: near 2 it is 2e-9.
  const Case cases[] = {{1 + 5e-10, 1},     {1 + 2e-9, 1 + 2e-9}, {-0.1, 0},
                        {2.5, 2},           {1.5, 1.5},           {2 - 1e-9, 2},
                        {2 - 3e-9, 2 - 3e-9}, {1.9999999999, 2},   {-1e-300, 0}};
  for (const Case& c : cases) {
    double t = c.t;
    // Each case is checked exactly. Inside the tolerance a value takes the knot, so 1+5e-10
    // becomes 1 while 1+2e-9 stays. Outside the knot range it takes the end knot, so -0.1 and
    // -1e-300 become 0 and 2.5 becomes 2.
    ZvAdjustIfNearKnot(7, knots, t);
    EXPECT_EQ(t, c.expected) << c.t;
  }
  double t = 5;
  // With a knot count of 0 no knot is examined, so t keeps its value of 5.
  ZvAdjustIfNearKnot(0, knots, t);
  EXPECT_EQ(t, 5);

  // Equally near knots: the first one wins.
  const double pair[] = {1 - 4e-10, 1 + 4e-10};
  t = 1;
  ZvAdjustIfNearKnot(2, pair, t);
  EXPECT_EQ(t, pair[0]);

  ZvGexaStack stack;
  std::vector<curve*> curves = zvgexatest::FixtureCurves(stack());
  t = 2.6;
  // The second fixture curve's knots run from 0 to 2.5, so 2.6 clamps to the end.
  ZvAdjustIfNearKnot(curves[1], t);
  EXPECT_EQ(t, 2.5);
  t = 0.7;
  // A null curve leaves the parameter as it was.
  ZvAdjustIfNearKnot(static_cast<const curve*>(nullptr), t);
  EXPECT_EQ(t, 0.7);
}

TEST_F(ZvGexaBoxKnotWeightTest, IntervalsAreClampedToTheKnotDomain) {
  const double knots[] = {-1, 0, 0, 1, 2, 2, 3};
  double t0 = -0.5, t1 = 2.7;
  // With degree 2 and 7 knots, the domain runs from knots[2] = 0 to knots[4] = 2. So -0.5 and 2.7
  // clamp to it, even though the knots themselves reach -1 and 3.
  AdjustParametersToKnotVector(2, 7, knots, t0, t1);
  EXPECT_EQ(t0, 0);
  EXPECT_EQ(t1, 2);
  t0 = 0.5;
  t1 = 1 + 1e-12;
  // The value 1e-12 above the interior knot 1 lies within tolerance, so t1 snaps to it.
  AdjustParametersToKnotVector(2, 7, knots, t0, t1);
  EXPECT_EQ(t0, 0.5);
  EXPECT_EQ(t1, 1);

  ZvGexaStack stack;
  surface* s = nullptr;
  ASSERT_EQ(MakeRawSurface(stack(), s), ZV_OK);
  ASSERT_EQ(U_surchk(s, 1, 2, 1, 2, 3, 5, "test", stack()), 0);
  const double u[] = {0, 0, 4, 4};
  const double v[] = {0, 0, 0, 1, 1, 1};
  // The knots are written straight into the arrays that the surface check sized: u runs from 0 to
  // 4 and v from 0 to 1.
  for (int i = 0; i < 4; ++i) s->U[i] = u[i];
  for (int i = 0; i < 6; ++i) s->V[i] = v[i];
  double u0 = -1, u1 = 4 - 1e-10, v0 = 1e-10, v1 = 0.5;
  // u0 clamps to 0, u1 and v0 snap to the ends they sit 1e-10 away from, and v1 = 0.5 is far from
  // every knot.
  ZvAdjustParametersIfNearKnot(s, u0, u1, v0, v1);
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 4);
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 0.5);
}

TEST_F(ZvGexaBoxKnotWeightTest, WeightsAreRescaledIntoRange) {
  struct Case {
    std::vector<double> weights;
    ZvResultCode code;
    std::vector<double> after;
  };
  // The cases mark the accepted range as 0.001 to 100. {0.0005, 1, 40} is doubled so its smallest
  // weight reaches 0.001, and {0.5, 200} is halved to bring 200 down to 100. {0.0005, 60} is left
  // alone because its ratio of 120000 cannot fit. Zero, negative and NaN weights are refused
  // unchanged, and an empty list passes.
  const std::vector<Case> cases = {
      {{0.0005, 1, 40}, 1000, {0.001, 2, 80}},
      {{0.0005, 60}, 1001, {0.0005, 60}},
      {{0.5, 200}, 1000, {0.25, 100}},
      {{1, 100}, 1000, {1, 100}},
      {{0.001, 0.5}, 1000, {0.001, 0.5}},
      {{0, 1}, 1001, {0, 1}},
      {{2, -1, 500}, 1001, {2, -1, 500}},
      {{NAN, 1}, 1001, {NAN, 1}},
      {{}, 1000, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> w = c.weights;
    EXPECT_EQ(NormalizeWeightsIfOutOfRange(w.data(), static_cast<unsigned>(w.size())), c.code);
    ASSERT_EQ(w.size(), c.after.size());
    for (size_t i = 0; i < w.size(); ++i) {
      if (std::isnan(c.after[i]))
        EXPECT_TRUE(std::isnan(w[i]));
      else
        EXPECT_DOUBLE_EQ(w[i], c.after[i]);
    }
  }
}

TEST_F(ZvGexaBoxKnotWeightTest, WeightGridsAreRescaledAndChecked) {
  double row0[] = {0.0005, 1};
  double row1[] = {40, 2};
  double* rows[] = {row0, row1};
  // Both rows share one factor: 0.0005 doubles to 0.001, so the 40 in the other row becomes 80.
  ASSERT_EQ(NormalizeWeightsIfOutOfRange(rows, 2, 2), ZV_OK);
  EXPECT_DOUBLE_EQ(row0[0], 0.001);
  EXPECT_DOUBLE_EQ(row1[0], 80);

  double bad[] = {1, 0};
  double* badRows[] = {bad};
  // A zero weight fails and leaves the grid as it was.
  EXPECT_EQ(NormalizeWeightsIfOutOfRange(badRows, 1, 2), ZV_FAIL);
  EXPECT_EQ(bad[0], 1);

  // Rounding can leave the smallest weight a hair below 0.001: the check reports it.
  double tiny[] = {0.000503344186338602, 1};
  double* tinyRows[] = {tiny};
  EXPECT_EQ(NormalizeWeightsIfOutOfRange(tinyRows, 1, 2), ZV_ASSERT_FAILURE);
  EXPECT_LT(tiny[0], 0.001);
  EXPECT_NEAR(tiny[0], 0.001, 1e-18);
}

}  // namespace
