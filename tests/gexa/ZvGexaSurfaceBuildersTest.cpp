// The spline patch and hyperboloid builders.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaStack.h"
#include "ZvGexaSurfaceBuilders.h"

namespace {

// Corner data of a height field over [x0, x1] x [y0, y1].
struct PatchData {
  // x and y hold the two bounds in each direction; each [2][2] array below is indexed first along
  // x, then along y. The saddle data bears this out: z[1][1] = 1 at x = y = 1, zx[i][j] = j
  // because zx = y, and zy[i][j] = i because zy = x.
  double x[2];
  double y[2];
  double z[2][2];
  double zx[2][2];
  double zy[2][2];
  double zxy[2][2];
};

// Passes the fields in the builder's argument order, so each test can give its corner data as one
// aggregate.
ZvResultCode Build(stacks* stack, PatchData& d, surface*& out) {
  return ZvMakeSplinePatch(stack, d.x, d.y, d.z, d.zx, d.zy, d.zxy, out);
}

}  // namespace

// The plane shows that the 4x4 net spaces x and y evenly in thirds. The saddle z = x y shows that
// each net height is i j / 9; for example, P[1][2].z = 2/9.
TEST(ZvMakeSplinePatch, NetOfThePlaneAndOfTheSaddle) {
  ZvGexaStack stack;
  PatchData plane = {{0, 1},           {0, 1},           {{0, 0}, {0, 0}},
                     {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
  surface* flat = nullptr;
  ASSERT_EQ(Build(stack(), plane, flat), ZV_OK);
  // z = x y: zx = y, zy = x, zxy = 1.
  PatchData saddle = {{0, 1},           {0, 1},           {{0, 0}, {0, 1}},
                      {{0, 1}, {0, 1}}, {{0, 0}, {1, 1}}, {{1, 1}, {1, 1}}};
  surface* curved = nullptr;
  ASSERT_EQ(Build(stack(), saddle, curved), ZV_OK);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(flat->P[i][j].x, i / 3.0, 1e-15);
      EXPECT_NEAR(flat->P[i][j].y, j / 3.0, 1e-15);
      EXPECT_EQ(flat->P[i][j].z, 0.0);
      EXPECT_NEAR(curved->P[i][j].z, i * j / 9.0, 1e-15) << i << " " << j;
    }
  }
  // Compared exactly, not within a tolerance: a corner pole must hit the corner height itself.
  EXPECT_EQ(curved->P[3][3].z, 1.0);  // corners exact
}

// Over [2, 5] x [-1, 1], the two inner edge poles sit at thirds of the x span (2 + 3/3 = 3 and 2 +
// 6/3 = 4) and are compared exactly. The edge P[i][0] keeps the lower y bound.
TEST(ZvMakeSplinePatch, EdgePointsOverAShiftedRectangle) {
  ZvGexaStack stack;
  PatchData shifted = {{2, 5},           {-1, 1},          {{0, 0}, {0, 0}},
                       {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
  surface* out = nullptr;
  ASSERT_EQ(Build(stack(), shifted, out), ZV_OK);
  EXPECT_EQ(out->P[1][0].x, 3.0);
  EXPECT_EQ(out->P[2][0].x, 4.0);
  EXPECT_EQ(out->P[1][0].y, -1.0);
}

TEST(ZvMakeUpperSheetOfHyperboloid, SheetsAndRefusedHeights) {
  ZvGexaStack stack;
  surface round{}, stretched{};
  // n starts at -1 so the checks can tell whether a call has written the surface.
  round.n = stretched.n = -1;
  ASSERT_EQ(ZvMakeUpperSheetOfHyperboloid(stack(), 1, 1, 1, 3, 360, 2, &round), ZV_OK);
  // Only the third argument changes, from 1 to 2. The loop below checks that every x stays the
  // same and every y doubles, so that argument scales y alone.
  ASSERT_EQ(ZvMakeUpperSheetOfHyperboloid(stack(), 1, 2, 1, 3, 360, 2, &stretched), ZV_OK);
  ASSERT_EQ(round.n, stretched.n);
  ASSERT_EQ(round.m, stretched.m);
  for (int i = 0; i <= round.n; ++i) {
    for (int j = 0; j <= round.m; ++j) {
      EXPECT_EQ(stretched.P[i][j].x, round.P[i][j].x);
      EXPECT_NEAR(stretched.P[i][j].y, 2 * round.P[i][j].y, 1e-12);
    }
  }
  // Each pair is passed as the fourth and fifth arguments. The pairs cover a height equal to c,
  // heights below the size of c, a negative height, and c of 0. Every one must be refused with
  // out.n left at -1.
  const struct { double c, h; } refused[] = {{1, 1}, {2, 1.5}, {-2, 1.5}, {-2, -3}, {0, 1}};
  for (const auto& r : refused) {
    surface out{};
    out.n = -1;
    EXPECT_EQ(ZvMakeUpperSheetOfHyperboloid(stack(), 1, 1, r.c, r.h, 360, 2, &out),
              ZV_ASSERT_FAILURE)
        << r.c << " " << r.h;
    EXPECT_EQ(out.n, -1);
  }
  surface flat{};
  // A second argument of 0 is refused as well.
  EXPECT_EQ(ZvMakeUpperSheetOfHyperboloid(stack(), 0, 1, 1, 3, 360, 2, &flat), ZV_ASSERT_FAILURE);
}
