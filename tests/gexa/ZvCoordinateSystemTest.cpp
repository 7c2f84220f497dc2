// Frames, matrices and the free record functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaTestSupport.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Near;
using zvgexatest::P;

class ZvCoordinateSystemTest : public GexaTest {};

// The frame rule, checked from outside.
void ExpectFrame(const ZvCoordinateSystem& f) {
  auto dot = [](const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  for (const point* axis : {&f.GetXAxis(), &f.GetYAxis(), &f.GetZAxis()})
    EXPECT_NEAR(dot(*axis, *axis), 1.0, 1e-12);
  EXPECT_NEAR(dot(f.GetXAxis(), f.GetYAxis()), 0.0, 1e-12);
  point cross;
  G_veccro(&f.GetXAxis(), &f.GetYAxis(), &cross);
  EXPECT_TRUE(Near(cross, f.GetZAxis(), 1e-12));
}

TEST_F(ZvCoordinateSystemTest, SettersNormaliseAndCheckTheFrame) {
  ZvCoordinateSystem f;
  // The axes are given with lengths 2, 3 and 4, and each getter returns its axis scaled to length
  // one; the origin is kept exactly as given.
  ASSERT_EQ(f.SetSystem(P(1, 2, 3), P(2, 0, 0), P(0, 3, 0), P(0, 0, 4)), ZV_OK);
  EXPECT_TRUE(Near(f.GetOrigin(), P(1, 2, 3)));
  EXPECT_TRUE(Near(f.GetXAxis(), P(1, 0, 0)));
  EXPECT_TRUE(Near(f.GetYAxis(), P(0, 1, 0)));
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, 1)));

  struct Refused {
    point x, y, z;
    ZvResultCode code;
  };
  // Each refused triple has its own expected code: the two geometric refusals share ZV_FAIL, while
  // a zero axis answers a different code.
  const Refused refused[] = {
      {P(1, 0, 0), P(0, 1, 0), P(0, 0, -1), ZV_FAIL},     // left-handed
      {P(1, 0, 0), P(1, 1, 0), P(0, 0, 1), ZV_FAIL},      // not perpendicular
      {P(1, 0, 0), P(0, 0, 0), P(0, 0, 1), 2161},         // a zero axis: numerical failure
  };
  for (const Refused& r : refused) EXPECT_EQ(f.SetSystem(P(0, 0, 0), r.x, r.y, r.z), r.code);

  // With only X and Y given, Z is derived from them: (0,1,0) × (−1,0,0) = (0,0,1), so the axis
  // lengths 2 and 1 do not affect it.
  ASSERT_EQ(f.SetSystem(P(0, 0, 0), P(0, 2, 0), P(-1, 0, 0)), ZV_OK);
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, 1)));
}

TEST_F(ZvCoordinateSystemTest, SetSystemNormalChoosesTheOtherAxes) {
  ZvCoordinateSystem f;
  // Only a normal is given, and the other two axes are chosen for it: for +Z, X comes out as +Y
  // and Y as −X, and (0,1,0) × (−1,0,0) gives back +Z.
  ASSERT_EQ(f.SetSystemNormal(P(0, 0, 0), P(0, 0, 2)), ZV_OK);
  EXPECT_TRUE(Near(f.GetXAxis(), P(0, 1, 0)));
  EXPECT_TRUE(Near(f.GetYAxis(), P(-1, 0, 0)));
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, 1)));
  // A zero normal has no direction, so it is refused.
  EXPECT_EQ(f.SetSystemNormal(P(0, 0, 0), P(0, 0, 0)), ZV_FAIL);

  // These normals cover both signs of each axis, oblique directions, and one that differs from +Z
  // by only 1e-11 in x; each must give a valid frame.
  const point normals[] = {P(1, 0, 0),  P(-1, 0, 0), P(0, 1, 0),   P(0, -3, 0),
                           P(0, 0, -1), P(1, 1, 1),  P(-2, 5, 0.5), P(1e-11, 0, 1)};
  for (const point& n : normals) {
    ASSERT_EQ(f.SetSystemNormal(P(4, 5, 6), n), ZV_OK);
    ExpectFrame(f);
    point unit = n;
    // The expected Z is n after G_vecnip, so that SetSystemNormal's Z is compared against the
    // normal at unit length.
    G_vecnip(&unit);
    EXPECT_TRUE(Near(f.GetZAxis(), unit));
  }
  // The third argument is an extra direction. With normal +Z and (0,1,0) passed, Y still comes out
  // as (−1,0,0).
  ASSERT_EQ(f.SetSystemNormal(P(0, 0, 0), P(0, 0, 1), P(0, 1, 0)), ZV_OK);
  EXPECT_TRUE(Near(f.GetYAxis(), P(-1, 0, 0)));
}

TEST_F(ZvCoordinateSystemTest, TolerantSetterCorrectsY) {
  ZvCoordinateSystem f;
  // Y = (1,1,0) is not perpendicular to X, and the four-argument SetSystem refuses such input. The
  // tolerant setter instead returns Y = (0,1,0) and Z = +Z.
  ASSERT_EQ(f.SetSystemTolerantly(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)), ZV_OK);
  EXPECT_TRUE(Near(f.GetYAxis(), P(0, 1, 0)));
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, 1)));
  // A Y parallel to X cannot be turned into a frame, so even the tolerant setter refuses it.
  EXPECT_NE(f.SetSystemTolerantly(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)), ZV_OK);
}

TEST_F(ZvCoordinateSystemTest, StandardAndFlippedFrames) {
  ZvCoordinateSystem f;
  // A default-constructed frame is the standard one, with Z along +Z.
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, 1)));
  // Flipping keeps X and negates Y and Z, so (1,0,0) × (0,−1,0) = (0,0,−1) and the frame stays
  // right-handed.
  EXPECT_EQ(f.FlipSystem(), ZV_OK);
  EXPECT_TRUE(Near(f.GetXAxis(), P(1, 0, 0)));
  EXPECT_TRUE(Near(f.GetYAxis(), P(0, -1, 0)));
  EXPECT_TRUE(Near(f.GetZAxis(), P(0, 0, -1)));
  EXPECT_EQ(f.SetStandardSystem(P(7, 8, 9)), ZV_OK);
  EXPECT_TRUE(Near(f.GetOrigin(), P(7, 8, 9)));
}

TEST_F(ZvCoordinateSystemTest, LocalAndGlobalCoordinates) {
  ZvCoordinateSystem standard;
  double angle = 0, radius = 0, height = 0;
  // The coordinates are cylindrical about the standard Z axis. The point (0,−2,5) lies at angle
  // −90, so the angle is signed and in degrees, with radius 2 and height 5.
  ASSERT_EQ(standard.GlobalToLocalCylindrical(P(0, -2, 5), angle, radius, height), ZV_OK);
  EXPECT_DOUBLE_EQ(angle, -90);
  EXPECT_DOUBLE_EQ(radius, 2);
  EXPECT_DOUBLE_EQ(height, 5);

  ZvCoordinateSystem f;
  // This frame has X along global y, Y along global z and Z along global x, at origin (1,2,3); y ×
  // z = x makes it right-handed.
  ASSERT_EQ(f.SetSystem(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0)), ZV_OK);
  point g;
  // The local point (4,5,6) maps to the origin plus 4·(0,1,0) + 5·(0,0,1) + 6·(1,0,0), which is
  // (1+6, 2+4, 3+5) = (7,6,8).
  f.LocalToGlobal(4, 5, 6, g);
  EXPECT_TRUE(Near(g, P(7, 6, 8)));
  double a = 0, b = 0, c = 0;
  ASSERT_EQ(f.GlobalToLocal(g, a, b, c), ZV_OK);
  EXPECT_TRUE(Near(P(a, b, c), P(4, 5, 6)));
  // The vector variants leave out the origin: 4·Y + 5·Z + 6·X in global terms is (6,4,5).
  f.LocalVectorToGlobal(4, 5, 6, g);
  EXPECT_TRUE(Near(g, P(6, 4, 5)));
  ASSERT_EQ(f.GlobalVectorToLocal(g, a, b, c), ZV_OK);
  EXPECT_TRUE(Near(P(a, b, c), P(4, 5, 6)));
  // The point overload projects (9,9,9) onto the frame's XY plane. That plane is x = 1 here, so y
  // and z are kept.
  f.ProjectToXYPlane(P(9, 9, 9), g);
  EXPECT_TRUE(Near(g, P(1, 9, 9)));
  // The two-double overload returns local X and Y instead of a global point: (9−2, 9−3) = (7,6).
  ASSERT_EQ(f.ProjectToXYPlane(P(9, 9, 9), a, b), ZV_OK);
  EXPECT_TRUE(Near(P(a, b, 0), P(7, 6, 0)));
  // The distance along Z is the local z of the point, 9 − 1 = 8.
  EXPECT_DOUBLE_EQ(f.DistanceAlongZAxis(P(9, 9, 9)), 8);
  // The point (1,2,4) is one unit along local Y from the origin, which puts it at 90 degrees from
  // local X in the XY plane.
  ASSERT_EQ(f.GetXYCircleAngle(P(1, 2, 4), angle), ZV_OK);
  EXPECT_DOUBLE_EQ(angle, 90);
  EXPECT_DOUBLE_EQ(Distance(P(0, 0, 0), P(3, 4, 0)), 5);
}

TEST_F(ZvCoordinateSystemTest, TransformsReportTheirScales) {
  ZvGexaStack stack;
  ZvCoordinateSystem f;
  // A pure translation moves the origin by (1,2,3) and leaves the axes unchanged.
  ASSERT_EQ(f.Transform(zvgexatest::Translation(stack(), 1, 2, 3)), ZV_OK);
  EXPECT_TRUE(Near(f.GetOrigin(), P(1, 2, 3)));
  EXPECT_TRUE(Near(f.GetXAxis(), P(1, 0, 0)));

  rmatrix* scaling = nullptr;
  // For a uniform scaling by 2, the plain Transform refuses the matrix. The overload with a scale
  // output accepts it and reports the factor.
  ASSERT_EQ(MakeScalingTransform(stack(), 2, scaling), ZV_OK);
  EXPECT_EQ(f.Transform(scaling), ZV_FAIL);
  double scale = 0;
  // The frame is reset to the standard global frame before each transform, so every case starts
  // from the same frame.
  ASSERT_EQ(f.SetStandardGlobalSystem(), ZV_OK);
  ASSERT_EQ(f.Transform(scaling, scale), ZV_OK);
  EXPECT_DOUBLE_EQ(scale, 2);

  // A mirror in x: the frame is rebuilt right-handed and reports a negative z scale.
  const double mirror[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  double sx = 0, sy = 0, sz = 0;
  ASSERT_EQ(f.SetStandardGlobalSystem(), ZV_OK);
  ASSERT_EQ(f.Transform(zvgexatest::Matrix(stack(), mirror), sx, sy, sz), ZV_OK);
  EXPECT_DOUBLE_EQ(sz, -1);
  ExpectFrame(f);
  ASSERT_EQ(f.SetStandardGlobalSystem(), ZV_OK);
  // The single-scale overload refuses the mirror, which the three-scale overload accepted above.
  EXPECT_EQ(f.Transform(zvgexatest::Matrix(stack(), mirror), scale), ZV_FAIL);

  // Non-uniform scaling.
  const double stretch[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ASSERT_EQ(f.SetStandardGlobalSystem(), ZV_OK);
  // Here x is stretched by 2 while y and z stay at 1. No single factor describes that, so the
  // one-scale overload fails.
  EXPECT_EQ(f.Transform(zvgexatest::Matrix(stack(), stretch), scale), ZV_FAIL);
}

TEST_F(ZvCoordinateSystemTest, ScalingMatrices) {
  ZvGexaStack stack;
  struct Case {
    double scale;
    ZvResultCode code;
    double weight;
  };
  // A scale s gives a matrix whose weight rows[3][3] is 1/s: 2 gives 0.5 and 0.25 gives 4. Scales
  // within 1e-12 of 1 give a weight of exactly 1.0. A zero scale answers a code of its own, and
  // its matrix is not inspected.
  const Case cases[] = {{2, 1000, 0.5}, {1 + 1e-13, 1000, 1.0}, {1 - 1e-12, 1000, 1.0},
                        {0.25, 1000, 4.0}, {0, 1005, 0}};
  for (const Case& c : cases) {
    rmatrix* m = nullptr;
    EXPECT_EQ(MakeScalingTransform(stack(), c.scale, m), c.code) << c.scale;
    if (c.code == ZV_OK) {
      // The scale is carried only by the homogeneous weight; the diagonal entry stays 1 and the
      // translation column stays 0.
      EXPECT_EQ(m->rows[3][3], c.weight) << c.scale;
      EXPECT_EQ(m->rows[0][0], 1.0);
      EXPECT_EQ(m->rows[0][3], 0.0);
    }
  }
}

TEST_F(ZvCoordinateSystemTest, ComposedMatricesApplyTheSecondAfterTheFirst) {
  ZvGexaStack stack;
  rmatrix* first = zvgexatest::Translation(stack(), 1, 0, 0);
  rmatrix* second = zvgexatest::RotationZ(stack(), 90);
  rmatrix* a = nullptr;
  // The raw transform starts unset, and composing it with the first matrix yields that matrix
  // unchanged.
  ASSERT_EQ(MakeRawTransform(stack(), a), ZV_OK);
  ASSERT_EQ(TransformTransform(*a, first, stack()), ZV_OK);
  EXPECT_TRUE(zvgexatest::SameElements(*a, *first));
  // The second matrix is applied after the first. (1,0,0) is translated to (2,0,0) and then
  // rotated 90° to (0,2,0). The reverse order would give (1,1,0) instead.
  ASSERT_EQ(TransformTransform(*a, second, stack()), ZV_OK);
  point p = P(1, 0, 0);
  ASSERT_EQ(A_trapoi(&p, a, &p), 0);
  EXPECT_TRUE(Near(p, P(0, 2, 0)));

  rmatrix* unset = nullptr;
  ASSERT_EQ(MakeRawTransform(stack(), unset), ZV_OK);
  // Without the stack argument, an unset target answers ZV_ASSERT_FAILURE; with the stack it was
  // filled above.
  EXPECT_EQ(TransformTransform(*unset, second), ZV_ASSERT_FAILURE);

  rmatrix* small = nullptr;
  ASSERT_EQ(MakeRawTransform(stack(), small), ZV_OK);
  // The matrix is resized to 2×2. A matrix that is not 4×4 is refused with ZV_FAIL, whether the
  // target is set or unset.
  ASSERT_EQ(M_getrma(small, 2, 2, 0, 0, stack()), 0);
  EXPECT_EQ(TransformTransform(*a, small), ZV_FAIL);
  EXPECT_EQ(TransformTransform(*unset, small, stack()), ZV_FAIL);
}

TEST_F(ZvCoordinateSystemTest, TransformVectorIgnoresTheTranslation) {
  ZvGexaStack stack;
  point v = P(1, 0, 0);
  // A vector ignores the translation part of the matrix.
  TransformVector(zvgexatest::Translation(stack(), 5, 6, 7), v);
  EXPECT_TRUE(Near(v, P(1, 0, 0)));
  rmatrix* scaling = nullptr;
  ASSERT_EQ(MakeScalingTransform(stack(), 3, scaling), ZV_OK);
  double length = 0;
  v = P(0, 2, 0);
  // The length overload reports the transformed length, 2·3 = 6, and leaves v at unit length.
  TransformVector(scaling, v, length);
  EXPECT_DOUBLE_EQ(length, 6);
  EXPECT_TRUE(Near(v, P(0, 1, 0)));
}

TEST_F(ZvCoordinateSystemTest, MotionsBetweenFrames) {
  ZvGexaStack stack;
  ZvCoordinateSystem f;
  ASSERT_EQ(f.SetSystem(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0)), ZV_OK);
  rmatrix* toGlobal = nullptr;
  rmatrix* toLocal = nullptr;
  // The two matrices for the frame are checked against each other: the global one must match
  // LocalToGlobal, and the local one must undo it.
  ASSERT_EQ(f.LocalToGlobalTransform(stack(), toGlobal), ZV_OK);
  ASSERT_EQ(f.GlobalToLocalTransform(stack(), toLocal), ZV_OK);
  point p = P(4, 5, 6);
  ASSERT_EQ(A_trapoi(&p, toGlobal, &p), 0);
  point expected;
  f.LocalToGlobal(4, 5, 6, expected);
  EXPECT_TRUE(Near(p, expected));
  ASSERT_EQ(A_trapoi(&p, toLocal, &p), 0);
  EXPECT_TRUE(Near(p, P(4, 5, 6)));

  ZvGexaPoint object(4, 5, 6);
  // SystemTransform treats the point object's coordinates as local to f and moves them into global
  // space.
  ASSERT_EQ(object.SystemTransform(f), ZV_OK);
  EXPECT_TRUE(Near(object.GetPoint(), expected));
}

TEST_F(ZvCoordinateSystemTest, RawRecordsComeFromTheStack) {
  ZvGexaStack stack;
  curve* c = nullptr;
  surface* s = nullptr;
  rmatrix* m = nullptr;
  ASSERT_EQ(MakeRawCurve(stack(), c), ZV_OK);
  // Raw curve and surface records come from the stack with n = −1.
  EXPECT_EQ(c->n, -1);
  ASSERT_EQ(MakeRawSurface(stack(), s), ZV_OK);
  EXPECT_EQ(s->n, -1);
  ASSERT_EQ(MakeRawTransform(stack(), m), ZV_OK);
  EXPECT_NE(M_isrman(m), 0);
  // S_failnt(n) fails the n-th stack allocation. A scaling transform still fails when the second
  // one fails, so it makes at least two. The final S_failnt(0) resets the injection.
  S_failnt(1);
  EXPECT_EQ(MakeRawCurve(stack(), c), ZV_OUT_OF_MEMORY);
  S_failnt(1);
  EXPECT_EQ(MakeScalingTransform(stack(), 2, m), ZV_OUT_OF_MEMORY);
  S_failnt(2);
  EXPECT_EQ(MakeScalingTransform(stack(), 2, m), ZV_OUT_OF_MEMORY);
  S_failnt(0);
}

}  // namespace
