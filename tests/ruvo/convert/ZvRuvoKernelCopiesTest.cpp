// The kernel copies, offset surfaces and the dyadic probe sequence of the conversion's shared
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvDoubleSequence.h"
#include "ZvRuvoKernelCopies.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::Distance;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

using ZvRuvoKernelCopiesTest = RuvoTest;

// The bilinear patch z = u v over [0, 1]^2, made in the context.
QkBSplineSurface* MakePatch(const QkContext& context) {
  QkBSplineSurface* patch = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(0, 0, 0),
                                                    QkVector3d(0, 1, 0), QkVector3d(1, 0, 0),
                                                    QkVector3d(1, 1, 1), patch),
            1000);
  return patch;
}

QkVector3d PointAt(const QkSurface* s, double u, double v) {
  QkVector3d p(0, 0, 0);
  EXPECT_EQ(s->EvaluatePoint(QkVector2d(u, v), p), 1000) << DescribeTrace();
  return p;
}

TEST_F(ZvRuvoKernelCopiesTest, ASurfaceCopyIsItsOwnObjectWithTheSameGeometry) {
  QkBSplineSurface* patch = MakePatch(context);
  QkSurface* copy = nullptr;
  ASSERT_EQ(ZvRuvoCopySurface(context, patch, copy), ZV_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, patch);
  EXPECT_EQ(copy->GetType(), patch->GetType());
  delete patch;  // the copy lives on without it
  EXPECT_EQ(Distance(PointAt(copy, 0.3, 0.7), QkVector3d(0.3, 0.7, 0.21)), 0.0);
  delete copy;
}

TEST_F(ZvRuvoKernelCopiesTest, ACurveCopyIsABSplineCurveOfItsOwn) {
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0),
                                              QkVector3d(2, 0, 0), line, 0),
            1000);
  QkBSplineCurve* copy = nullptr;
  ASSERT_EQ(ZvRuvoCopyBSplineCurve(context, line, copy), ZV_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, line);
  delete line;
  QkVector3d p;
  ASSERT_EQ(copy->EvaluatePoint(0.5, p), 1000);
  EXPECT_EQ(Distance(p, QkVector3d(1, 0, 0)), 0.0);
  delete copy;
}

TEST_F(ZvRuvoKernelCopiesTest, NothingToCopyIsRefusedUnderTheConversionsSourceName) {
  QkSurface* surfaceCopy = nullptr;
  QkBSplineCurve* curveCopy = nullptr;
  QkOffsetSurface* offset = nullptr;
  EXPECT_EQ(ZvRuvoCopySurface(context, nullptr, surfaceCopy), ZV_INVALID_INPUT);
  EXPECT_EQ(ZvRuvoCopyBSplineCurve(context, nullptr, curveCopy), ZV_INVALID_INPUT);
  EXPECT_EQ(ZvRuvoOffsetSurface(context, nullptr, 0, 1.0, offset), ZV_INVALID_INPUT);
  EXPECT_EQ(surfaceCopy, nullptr);
  EXPECT_EQ(curveCopy, nullptr);
  EXPECT_EQ(offset, nullptr);
  EXPECT_TRUE(TraceHas(ZV_INVALID_INPUT, "ZvRuvoGexaObject")) << DescribeTrace();
}

TEST_F(ZvRuvoKernelCopiesTest, AFailingCopyKeepsTheOutputAndPassesItsCode) {
  QkBSplineSurface* patch = MakePatch(context);
  QkSurface* copy = patch;  // a value the failure must leave
  qkos_FailAllocationAfter(1);
  const ZvResultCode rc = ZvRuvoCopySurface(context, patch, copy);
  qkos_FailAllocationAfter(0);
  EXPECT_NE(rc, ZV_OK);
  EXPECT_EQ(copy, patch);
  EXPECT_TRUE(TraceHas(rc, "ZvRuvoGexaObject")) << DescribeTrace();
  delete patch;
}

// The offset builder's three roads: a plain surface gets a new offset over it, an owned offset
// surface is changed in place, a borrowed one is rebuilt over a copy of its base.
TEST_F(ZvRuvoKernelCopiesTest, OffsetSurfacesAreBuiltOverTheirBaseAtTheSummedDistance) {
  QkBSplineSurface* patch = MakePatch(context);
  const QkVector3d onPatch = PointAt(patch, 0.5, 0.5);

  QkOffsetSurface* first = nullptr;
  ASSERT_EQ(ZvRuvoOffsetSurface(context, patch, 1, 0.25, first), ZV_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetBaseSurface(), patch);
  EXPECT_EQ(first->GetOffsetDistance(), 0.25);

  // Owned: the same object, the distance summed.
  QkOffsetSurface* same = nullptr;
  ASSERT_EQ(ZvRuvoOffsetSurface(context, first, 1, 0.5, same), ZV_OK);
  EXPECT_EQ(same, first);
  EXPECT_EQ(first->GetOffsetDistance(), 0.75);

  // Borrowed: a new offset surface over a copy of the base; the given one is untouched.
  QkOffsetSurface* rebuilt = nullptr;
  ASSERT_EQ(ZvRuvoOffsetSurface(context, first, 0, 0.0, rebuilt), ZV_OK);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, first);
  EXPECT_NE(rebuilt->GetBaseSurface(), patch);
  EXPECT_EQ(rebuilt->GetOffsetDistance(), 0.75);
  EXPECT_EQ(first->GetOffsetDistance(), 0.75);
  EXPECT_LT(Distance(PointAt(rebuilt, 0.5, 0.5), PointAt(first, 0.5, 0.5)), 1e-15);
  // The normal of z = u v at (0.5, 0.5) is (-0.5, -0.5, 1) / sqrt(1.5).
  const QkVector3d expected =
      onPatch + QkVector3d(-0.5, -0.5, 1.0) * (0.75 / std::sqrt(1.5));
  EXPECT_LT(Distance(PointAt(rebuilt, 0.5, 0.5), expected), 1e-12);

  delete first;  // owns the patch
  delete rebuilt;
}

TEST_F(ZvRuvoKernelCopiesTest, AnOffsetThatCannotBeHadLeavesNothingBehind) {
  QkBSplineSurface* patch = MakePatch(context);
  QkOffsetSurface* owner = new (context) QkOffsetSurface(1.0, patch, 1);
  // The first allocation of each road fails, then each later one in turn, until none does.
  for (uint32_t k = 1;; ++k) {
    QkOffsetSurface* made = nullptr;
    const uint32_t before = Blocks();
    qkos_FailAllocationAfter(k);
    const ZvResultCode rc = ZvRuvoOffsetSurface(context, owner, 0, 2.0, made);
    qkos_FailAllocationAfter(0);
    if (rc == ZV_OK) {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetOffsetDistance(), 3.0);
      delete made;
      break;
    }
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(Blocks(), before) << "allocation " << k;
    ASSERT_LT(k, 100u);
  }
  QkOffsetSurface* plain = nullptr;
  qkos_FailAllocationAfter(1);
  EXPECT_EQ(ZvRuvoOffsetSurface(context, patch, 0, 1.0, plain), ZV_OUT_OF_MEMORY);
  qkos_FailAllocationAfter(0);
  EXPECT_EQ(plain, nullptr);
  delete owner;
}

TEST(ZvDoubleSequenceTest, VisitsTheDyadicFractionsCoarseToFine) {
  const struct {
    uint32_t k;
    double value;
  } cases[] = {{0, 1.0},        {1, 0.5},          {2, 0.25},         {3, 0.75},
               {4, 0.125},      {7, 0.875},        {8, 1.0 / 16},     {15, 15.0 / 16},
               {128, 1.0 / 256}, {255, 255.0 / 256}, {256, 257.0 / 256}};
  for (const auto& c : cases) EXPECT_EQ(ZvDoubleSequence(c.k), c.value) << "k = " << c.k;
  // Every fraction of each level once.
  std::vector<double> level;
  for (uint32_t k = 16; k < 32; ++k) level.push_back(ZvDoubleSequence(k) * 32.0);
  for (uint32_t i = 0; i < level.size(); ++i) EXPECT_EQ(level[i], 2.0 * i + 1.0);
}

}  // namespace
