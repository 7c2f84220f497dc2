// The curve classes end the process only where their conversions meet a mode outside 0 to 3,
// and where a curve without a parameter correction is asked for one.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

const ZvGexaCurveNurbsMode kNoMode = static_cast<ZvGexaCurveNurbsMode>(4);

class ZvGexaCurveDeathTest : public GexaTest {};

TEST_F(ZvGexaCurveDeathTest, AModeOutsideZeroToThreeEndsTheProcessNamingTheClass) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaCurve>> curves = FixtureCurveObjects(stack());
  struct Case {
    const ZvGexaCurve* curve;
    const char* message;
  };
  // The fixture's curves: NURBS, NURBS, straight, circles, ellipses, hyperbola, parabola, conics.
  const Case cases[] = {
      {curves[3].get(), "Unknown case in ZvGexaCircle::MakeSingleNurbs"},
      {curves[6].get(), "Unknown case in ZvGexaEllipse::MakeSingleNurbs"},
      {curves[8].get(), "Unknown case in ZvGexaHyperbola::MakeSingleNurbs"},
      {curves[9].get(), "Unknown case in ZvGexaParabola::MakeSingleNurbs"},
      {curves[10].get(), "Unknown case in ZvGexaConic::MakeSingleNurbs"},
  };
  for (const Case& c : cases) {
    curve* record = nullptr;
    EXPECT_EXIT(c.curve->MakeSingleNurbs(stack(), kNoMode, 1e-6, record),
                ::testing::ExitedWithCode(1), ZV_DEATH_RE(c.message));
  }
  ZvStdVector<curve*> records;
  EXPECT_EXIT(curves[0]->MakeNurbs(stack(), kNoMode, 1e-6, records), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Unknown case in ZvGexaCURVE::MakeNurbs"));
}

TEST_F(ZvGexaCurveDeathTest, ACurveWithoutCorrectionEndsTheProcessWhenAskedForOne) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(StandardFrame(), 2, 1, 0, 1), ZV_OK);
  ASSERT_FALSE(ellipse.CanCorrectForNurbsParameterization());
  double corrected = 0;
  EXPECT_EXIT(ellipse.CorrectForNurbsParameterization(0.5, corrected),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Cannot correct NURBS parameterization"));
}

}  // namespace
