// The blend classification over the real inverted surface.
#include <gtest/gtest.h>

#include <memory>

#include "ZvGexaBlendTestSupport.h"
#include "ZvGexaParameterWrappers.h"

namespace {

class ZvGexaBlendWithWrappersTest : public zvgexatest::GexaTest {};

TEST_F(ZvGexaBlendWithWrappersTest, AnInvertedCylinderCountsAsACylinder) {
  std::unique_ptr<ZvGexaSurface> cylinder(zvgexatest::FiniteCylinder());
  ZvStdAutoPtr<ZvGexaSurface> inverted;
  // The wrapper must report the inverted minor type. This shows the classification below sees the
  // wrapper, not a bare cylinder.
  ASSERT_EQ(ZvGexaInvertedSurface::MakeInvertedSurface(cylinder.get(), inverted), ZV_OK);
  ASSERT_EQ(inverted->GetMinorType(), kZvGexaSurfaceInverted);
  zvgexatest::BlendParts parts;
  parts.left.reset(zvgexatest::SurfaceSupport(zvgexatest::FinitePlane(1)));
  // The plane becomes the left support and the inverted cylinder the right, so the blend meets one
  // plane and one wrapped surface.
  parts.right.reset(zvgexatest::SurfaceSupport(inverted.release()));
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  // Starting from the "other" class means a call that leaves the value untouched cannot pass as
  // analytic.
  ZvGexaBlendClass blendClass = kZvGexaBlendOther;
  ASSERT_EQ(GetBlendClass(blend.get(), blendClass), ZV_OK);
  EXPECT_EQ(blendClass, kZvGexaBlendAnalytic);
}

}  // namespace
