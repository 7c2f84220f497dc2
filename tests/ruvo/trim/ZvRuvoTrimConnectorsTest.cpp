// Connector curves: a lifted straight UV segment on open surfaces, cut at the seam of a closed
// one, seam points taken on the near side, and rejected connectors freed.
#include "ZvRuvoTrimLoop3dSupport.h"

namespace {

using namespace zvloop3dtest;

class ConnectorTest : public Loop3dTest {};

// The angle between the directions of two points from the z axis.
double Angle(const QkVector3d& a, const QkVector3d& b) {
  return std::acos((a.x * b.x + a.y * b.y) / std::hypot(a.x, a.y) / std::hypot(b.x, b.y));
}

TEST_F(ConnectorTest, OnAPlaneTheConnectorIsTheLiftedSegmentWithItsLogLines) {
  Use(MakeFloor(context));
  auto loop = Loop({});
  QkBSplineCurve* c = nullptr;
  ASSERT_EQ(loop->CreateConnectorOnSurface(QkVector3d(1, 2, 0), QkVector3d(4, 6, 0), c), 1000);
  std::unique_ptr<QkBSplineCurve> owned(c);
  QkVector3d a, b;
  ASSERT_EQ(c->GetEnds(a, b), 1000);
  zvmathtest::ExpectNear(a, QkVector3d(1, 2, 0), 1e-9);
  zvmathtest::ExpectNear(b, QkVector3d(4, 6, 0), 1e-9);
  EXPECT_NEAR(c->ApproximateLength(c->GetNaturalInterval(), 13), 5.0, 1e-9);
  EXPECT_EQ(logger.lines, (std::vector<std::string>{
                              "0     Gap from (1, 2, 0) to (4, 6, 0)",
                              "1     Inserted curve from (1, 2, 0) to (4, 6, 0)"}));
}

// Unit u 0.1 to 0.9 on a cylinder: the short way crosses the seam; two pieces joined into one
// curve that stays on the cylinder and runs through the seam.
TEST_F(ConnectorTest, OnACylinderTheShortWayCrossesTheSeamAsOneJoinedCurve) {
  Use(MakeCylinder(context, 2.0, 5.0));
  const QkVector3d from = At(S(), 0.1, 0.5), to = At(S(), 0.9, 0.5);
  auto loop = Loop({});
  QkBSplineCurve* c = nullptr;
  ASSERT_EQ(loop->CreateConnectorOnSurface(from, to, c), 1000);
  std::unique_ptr<QkBSplineCurve> owned(c);
  QkVector3d a, b;
  ASSERT_EQ(c->GetEnds(a, b), 1000);
  zvmathtest::ExpectNear(a, from, 1e-3);
  zvmathtest::ExpectNear(b, to, 1e-3);
  // The short arc, not the long one (the natural parameter is not the angle).
  EXPECT_NEAR(Length(c), 2.0 * Angle(from, to), 1e-3);
  EXPECT_LT(Angle(from, to), kPi3 / 2);
  EXPECT_LE(OffSurface(c, S()), 1e-3);
  // Its middle is on the seam.
  QkExtent1d iv = c->GetNaturalInterval();
  QkVector3d m;
  ASSERT_EQ(c->EvaluatePoint((iv.GetMin() + iv.GetMax()) / 2, m), 1000);
  zvmathtest::ExpectNear(m, At(S(), 0.0, 0.5), 1e-3);
}

TEST_F(ConnectorTest, APointOnTheSeamIsTakenOnTheSideNearerTheOtherEnd) {
  Use(MakeCylinder(context, 2.0, 5.0));
  auto loop = Loop({});
  const QkExtent2d d = S()->GetNaturalUVDomain();
  // From u = umin (the seam) to unit u 0.9: the connector runs from umax, a tenth of the circle.
  QkBSplineCurve* c = nullptr;
  ASSERT_EQ(ZvRuvoTrimLoop3dAccess::Guts(*loop, At(S(), 0, 0.5), At(S(), 0.9, 0.5),
                                         d.EvaluateExtended(0, 0.5), d.EvaluateExtended(0.9, 0.5),
                                         c),
            1000);
  std::unique_ptr<QkBSplineCurve> owned(c);
  EXPECT_NEAR(Length(c), 2.0 * Angle(At(S(), 0, 0.5), At(S(), 0.9, 0.5)), 1e-3);
}

TEST_F(ConnectorTest, AZeroLengthSegmentIsAnAssertion) {
  Use(MakeFloor(context));
  auto loop = Loop({});
  QkBSplineCurve* c = nullptr;
  EXPECT_EQ(ZvRuvoTrimLoop3dAccess::Guts(*loop, QkVector3d(1, 1, 0), QkVector3d(1, 1, 0),
                                         QkVector2d(0.5, 0.5), QkVector2d(0.5, 0.5), c),
            1005);
  EXPECT_EQ(c, nullptr);
}

// An end that the surface cannot reach fails the end check; the connector made is freed (the
// pool check of the fixture).
TEST_F(ConnectorTest, ARejectedConnectorFailsWithItsLineAndIsFreed) {
  Use(MakeFloor(context));
  auto loop = Loop({});
  QkBSplineCurve* c = nullptr;
  EXPECT_EQ(loop->CreateConnectorOnSurface(QkVector3d(1, 2, 0.5), QkVector3d(4, 6, 0), c), 1001);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(logger.Has("0     Error fixing gap")) << logger.All();
  EXPECT_FALSE(logger.Has("1     Inserted curve from (1, 2, 0) to (4, 6, 0)"));
}

TEST(ConnectorClampTest, UnitParametersClampNearTheirRangeAndAssertOutside) {
  struct Case {
    double in, out;
    ZvResultCode rc;
  } cases[] = {{-5e-7, 0.0, 1000}, {0.5, 0.5, 1000}, {1.0000005, 1.0, 1000},
               {-2e-6, -2e-6, 1005}, {1.00001, 1.00001, 1005}};
  for (const Case& c : cases) {
    double x = c.in;
    EXPECT_EQ(zvtrim::ClampUnitParameter(x), c.rc) << c.in;
    EXPECT_EQ(x, c.out) << c.in;
  }
  QkVector2d uv(2.0, 1.0000005);
  EXPECT_EQ(zvtrim::ClampUnitUV(uv), 1005);
  EXPECT_EQ(uv.y, 1.0000005);  // the second is left alone after the first failed
}

}  // namespace
