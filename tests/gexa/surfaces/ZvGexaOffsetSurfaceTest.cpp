// The offset surface: evaluation, box, type words, transform, inversion, its NURBS
// approximation and the memory estimate that guards it, and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "ZvGexaOffsetSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Near;
using zvgexatest::P;

// Fixture for the offset tests: TypeOf reads a surface's type words, and m_stack supplies, through
// its call operator, the stacks that NURBS conversions build their records in.
class ZvGexaOffsetSurfaceTest : public GexaTest {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function; on
  // failure the test is marked failed and whatever text was set is still returned.
  static std::string TypeOf(const ZvGexaSurface& s) {
    ZvStdString text;
    EXPECT_EQ(s.GetTypeString(text), ZV_OK);
    return zvgexatest::Std(text);
  }
  ZvGexaStack m_stack;
};

TEST_F(ZvGexaOffsetSurfaceTest, ASphereOffsetBothWaysLiesAtTheShiftedRadius) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(1, -1, 2), 2), ZV_OK);
  const double tol = 1e-3;
  const struct {
    double d;
    const char* words;
  } cases[] = {{0.5, "offset sphere"}, {-0.5, "negative offset sphere"}};
  for (const auto& c : cases) {
    ZvGexaOffsetSurface offset;
    ASSERT_EQ(offset.Create(&sphere, c.d), ZV_OK);
    EXPECT_EQ(TypeOf(offset), c.words);
    ASSERT_TRUE(offset.CanEvaluate());
    point p;
    ASSERT_EQ(offset.Evaluate(0.3, 0.2, p), ZV_OK);
    // Evaluation is held to 1e-12, far tighter than the conversion tolerance, so the offset point
    // is computed exactly and not taken from an approximation.
    EXPECT_NEAR(Distance(p, P(1, -1, 2)), 2 + c.d, 1e-12);
    surface* record = nullptr;
    ASSERT_EQ(offset.MakeNurbs(m_stack(), tol, record), ZV_OK) << c.d;
    // The base form's knot box.
    surface* base = nullptr;
    ASSERT_EQ(sphere.MakeNurbs(m_stack(), tol, base), ZV_OK);
    double a[4], b[4];
    ASSERT_EQ(U_surpar(record, &a[0], &a[1], &a[2], &a[3]), 0);
    ASSERT_EQ(U_surpar(base, &b[0], &b[1], &b[2], &b[3]), 0);
    // Equal knot boxes show that the offset's NURBS form keeps the sphere form's parameter
    // rectangle.
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(a[k], b[k]);
    double worst = 0;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        // A 21 by 21 grid that includes both ends of each range; at i = 20 the u value is exactly
        // a[1].
        const double u = a[0] + (a[1] - a[0]) * i / 20, v = a[2] + (a[3] - a[2]) * j / 20;
        point q;
        // The flag handed to N_surevn is 2 only on the last row or column of the grid and 1
        // elsewhere.
        ASSERT_EQ(N_surevn(record, u, v, i < 20 ? 1 : 2, j < 20 ? 1 : 2, &q), 0);
        // Radial error: distance from the centre minus the expected radius, 2.5 for d = 0.5 and
        // 1.5 for d = -0.5.
        worst = std::max(worst, std::fabs(Distance(q, P(1, -1, 2)) - (2 + c.d)));
      }
    // The whole sampled approximation must stay within the tolerance that was asked for.
    EXPECT_LT(worst, tol) << c.d;
    // Over a rectangle there is no form: the parameterisation is not the base form's.
    EXPECT_EQ(offset.MakeNurbs(m_stack(), tol, 0, 1, 0, 1, record), ZV_FAIL);
  }
}

// A plane spanning [0, 10] in x and y at z = 0, offset with the explicit normal (0, 0, 1) and
// distance -2.
TEST_F(ZvGexaOffsetSurfaceTest, BoxTransformAndCopyKeepTheirFields) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 10, 0, 10), ZV_OK);
  ZvGexaOffsetSurface offset;
  ASSERT_EQ(offset.Create(&plane, 0, 0, 1, -2), ZV_OK);
  minmaxbox box, base;
  ASSERT_EQ(offset.GetMinMaxBox(box), ZV_OK);
  ASSERT_EQ(plane.GetMinMaxBox(base), ZV_OK);
  // The box grows by the absolute distance 2 on both sides in x and z, although the normal points
  // only along z.
  EXPECT_DOUBLE_EQ(box.xmin, base.xmin - 2);
  EXPECT_DOUBLE_EQ(box.xmax, base.xmax + 2);
  EXPECT_DOUBLE_EQ(box.zmin, base.zmin - 2);
  EXPECT_DOUBLE_EQ(box.zmax, base.zmax + 2);
  EXPECT_EQ(TypeOf(offset), "negative offset plane");
  ZvGexaStack stack;
  // A matrix with 2 on the diagonal scales lengths by 2: the distance doubles from -2 to -4, while
  // the normal's z component stays 1.
  rmatrix* twice = zvgexatest::Matrix(stack(), {{2, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}});
  ASSERT_EQ(offset.Transform(twice), ZV_OK);
  EXPECT_EQ(offset.GetOffsetDistance(), -4);
  double nx, ny, nz;
  offset.GetNormal(nx, ny, nz);
  EXPECT_EQ(nz, 1);
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(offset.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  // The copy's record equals the original's, so every field of the offset, the explicit normal
  // included, survives copying; owned deletes the copy.
  EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(&offset));
}

TEST_F(ZvGexaOffsetSurfaceTest, InvertingNegatesTheDistanceOverAnInvertedBase) {
  ZvGexaCylinder cylinder;
  ASSERT_EQ(cylinder.SetCylinder(P(0, 0, 0), P(0, 0, 1), 1), ZV_OK);
  ZvGexaOffsetSurface offset;
  // The normal (1, 2, 3) is given unnormalised, with distance 2.
  ASSERT_EQ(offset.Create(&cylinder, 1, 2, 3, 2), ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> s;
  ASSERT_EQ(ZvGexaInvertedSurface::MakeInvertedSurface(&offset, s), ZV_OK);
  ASSERT_EQ(s->GetMinorType(), kZvGexaSurfaceOffset);
  const auto* inverse = static_cast<const ZvGexaOffsetSurface*>(s.get());
  // Inversion negates the distance and each normal component, as -1 and -3 show, without
  // normalising, and puts an inverted surface under the offset instead of wrapping the offset.
  EXPECT_EQ(inverse->GetOffsetDistance(), -2);
  double nx, ny, nz;
  inverse->GetNormal(nx, ny, nz);
  EXPECT_EQ(nx, -1);
  EXPECT_EQ(nz, -3);
  EXPECT_EQ(inverse->GetBaseSurface()->GetMinorType(), kZvGexaSurfaceInverted);
  // The walk stops at the offset.
  ZvStdAutoPtr<ZvGexaSurface> outer;
  ASSERT_EQ(ZvGexaInvertedSurface::MakeInvertedSurface(s.get(), outer), ZV_OK);
  // Even with the inverted cylinder beneath it, the outer inverted surface reports the offset as
  // its base type.
  EXPECT_EQ(GetBaseType(outer), kZvGexaSurfaceOffset);
}

TEST_F(ZvGexaOffsetSurfaceTest, TheMemoryLimitIsExactAndSumsDoNotWrap) {
  // The limit itself passes and one byte more fails, so the check is inclusive.
  EXPECT_EQ(ZvCheckOffsetMemory(kZvOffsetMemoryLimit), ZV_OK);
  EXPECT_EQ(ZvCheckOffsetMemory(kZvOffsetMemoryLimit + 1), kZvExcessiveOffsetMemory);
  EXPECT_EQ(ZvCheckOffsetMemory(UINT64_MAX), kZvExcessiveOffsetMemory);
  // The terms themselves.
  EXPECT_EQ(ZvOffsetTableBytes(0, 0), 4u + 4u + 4u);
  EXPECT_EQ(ZvOffsetTableBytes(2, 1), 12u * 2 + 12 + 8);
  EXPECT_EQ(ZvOffsetNetBytes(0, 0), 48u + 16u);
  // Worked: (48 * 3 + 48) * 5 + 8 * 7 + 16 = 960 + 56 + 16 = 1032.
  EXPECT_EQ(ZvOffsetNetBytes(3, 4), (48u * 3 + 48) * 5 + 8 * 7 + 16);
  // Sizes whose 32-bit sums would wrap to small numbers stay above the limit.
  const uint64_t wrapsTo32 = 89478485;  // 48 * (W + 1) just above 2^32
  EXPECT_GT(ZvOffsetNetBytes(wrapsTo32, 0), uint64_t(1) << 32);
  EXPECT_EQ(ZvCheckOffsetMemory(ZvOffsetNetBytes(wrapsTo32, 0)), kZvExcessiveOffsetMemory);
  // Sums and products past 2^64 - 1 clamp to UINT64_MAX instead of wrapping.
  EXPECT_EQ(ZvOffsetNetBytes(UINT64_MAX / 2, UINT64_MAX / 2), UINT64_MAX);
  EXPECT_EQ(ZvOffsetTableBytes(UINT64_MAX, 7), UINT64_MAX);
  EXPECT_EQ(ZvSaturatingAdd(UINT64_MAX, 1), UINT64_MAX);
  // 2^40 * 2^30 = 2^70, beyond 64 bits, so the product clamps.
  EXPECT_EQ(ZvSaturatingMul(uint64_t(1) << 40, uint64_t(1) << 30), UINT64_MAX);
}

TEST_F(ZvGexaOffsetSurfaceTest, ThePlanarBaseNeedsNoEstimateAndACurvedOneGetsOne) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  surface* flat = nullptr;
  ASSERT_EQ(plane.MakeNurbs(m_stack(), 1e-3, flat), ZV_OK);
  // Starting from 1 shows that the plane's estimate of 0 is written out and not merely left in
  // place.
  uint64_t estimate = 1;
  ASSERT_EQ(EstimateOffsetApproximationMemory(flat, 1, 2, 2, 1e-3, 1e-3, estimate), ZV_OK);
  EXPECT_EQ(estimate, 0u);
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 2), ZV_OK);
  surface* round = nullptr;
  ASSERT_EQ(sphere.MakeNurbs(m_stack(), 1e-3, round), ZV_OK);
  ASSERT_EQ(EstimateOffsetApproximationMemory(round, 1, 2, 2, 1e-3, 1e-3, estimate), ZV_OK);
  EXPECT_GT(estimate, 0u);
  // The sphere's estimate is positive yet within the limit that ZvCheckOffsetMemory enforces.
  EXPECT_LE(estimate, kZvOffsetMemoryLimit);
  // A tolerance that cannot be divided by leaves the estimate at 0.
  ASSERT_EQ(EstimateOffsetApproximationMemory(round, 1, 2, 2, 0, 0, estimate), ZV_OK);
  EXPECT_EQ(estimate, 0u);
}

// The offset torus (5, 1, d 0.5): at 1e-9 and 1e-10 (once refused with the library's tolerance
// code, after 54 s and 708 MB before that) its form is the offset torus itself, and the deviation
// measured on it lies within the tolerance; a tolerance below what its points can tell apart is
// refused at once.
TEST_F(ZvGexaOffsetSurfaceTest, AnOffsetTorusIsExactAndOnlyAnUnreachableToleranceFails) {
  ZvGexaTorus torus;
  // Torus with radii 5 and 1 about the default frame; offset by 0.5, its tube radius is 1.5.
  ASSERT_EQ(torus.SetTorus(ZvCoordinateSystem(), 5, 1), ZV_OK);
  ZvGexaOffsetSurface offset;
  ASSERT_EQ(offset.Create(&torus, 0.5), ZV_OK);
  for (double tol : {1e-4, 1e-9, 1e-10}) {
    SCOPED_TRACE(tol);
    surface* record = nullptr;
    double deviation = -1;
    // MakeMeasuredNurbs also reports the deviation it measured, which must lie in [0, tol].
    ASSERT_EQ(offset.MakeMeasuredNurbs(m_stack(), tol, record, deviation), ZV_OK);
    EXPECT_GE(deviation, 0);
    EXPECT_LE(deviation, tol);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    double worst = 0;
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 40; ++j) {
        point p;
        const double u = u0 + (u1 - u0) * i / 40, v = v0 + (v1 - v0) * j / 40;
        ASSERT_EQ(N_surevn(record, u, v, i < 40 ? 1 : 2, j < 40 ? 1 : 2, &p), 0);
        // Distance from the core circle of radius 5 in the xy plane, minus the tube radius 1.5;
        // for example, (6.5, 0, 0) gives |hypot(1.5, 0) - 1.5| = 0.
        worst = std::fmax(worst, std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1.5));
      }
    // The bound is 1e-13 whatever the tolerance, so each accepted form is the exact offset torus
    // up to rounding.
    EXPECT_LE(worst, 1e-13);
  }
  surface* record = nullptr;
  // Counting allocations around the refused call bounds the work done before the refusal.
  const int64_t before = S_allocs();
  EXPECT_EQ(offset.MakeNurbs(m_stack(), 1e-13, record), 2169);
  EXPECT_LT(S_allocs() - before, 200);
}

// base is the plane's record; after it the offset stores a normal flag, the three components when
// the normal is explicit, and then the distance.
TEST_F(ZvGexaOffsetSurfaceTest, RecordsReadBackAndHostileOnesEndWithACode) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  const std::string base = zvgexatest::RecordOf(&plane);
  // Any nonzero integer reads as an explicit normal and writes back as 1.
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str("ZvGexaOffsetSurface\n" + base + "2 0 0 1 -0.5\n"),
                                  m_stack(), holder),
            ZV_OK);
  // The flag 2 is written back as 1, and the rest is unchanged.
  EXPECT_EQ(zvgexatest::RecordOf(holder.get()), "ZvGexaOffsetSurface\n" + base + "1 0 0 1 -0.5\n");
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str("ZvGexaOffsetSurface\n" + base + "0 0.25\n"),
                                  m_stack(), holder),
            ZV_OK);
  // A flag of 0 is followed by the distance alone, and the surface then has no explicit normal.
  EXPECT_FALSE(static_cast<const ZvGexaOffsetSurface*>(holder.get())->IsNormalExplicit());
  // In turn: a null base, an explicit normal with no distance, a zero flag with no distance, and a
  // distance that is not a number.
  const std::string hostile[] = {
      "ZvGexaOffsetSurface\nZvGexaObjectNull\n0 1\n",
      "ZvGexaOffsetSurface\n" + base + "1 0 0 1\n",
      "ZvGexaOffsetSurface\n" + base + "0\n",
      "ZvGexaOffsetSurface\n" + base + "0 nan\n",
  };
  for (const std::string& text : hostile) {
    ZvStdAutoPtr<ZvGexaObject> h;
    // Each one must end with a code other than ZV_OK and not with a crash.
    EXPECT_NE(UnSerializeFromString(zvgexatest::Str(text), m_stack(), h), ZV_OK) << text;
  }
}

}  // namespace
