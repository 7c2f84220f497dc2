// The model-space trim loop's steps: tolerance against loop length, distance from the surface,
// degenerate curves, gap filling, the natural outer loop, copying and transfer.
#include "ZvRuvoTrimLoop3dSupport.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace zvloop3dtest;

class Loop3dStepsTest : public Loop3dTest {
 protected:
  std::vector<QkVector3d> Rectangle(double w, double h, double z = 0.0) {
    return {QkVector3d(0, 0, z), QkVector3d(w, 0, z), QkVector3d(w, h, z), QkVector3d(0, h, z)};
  }
  // Every curve's end meets the next curve's start within the distance.
  void ExpectClosed(const ZvRuvoTrimLoop3d& loop, double within) {
    const auto& curves = loop.GetCurves();
    for (uint32_t i = 0; i < curves.size(); ++i) {
      QkVector3d a, b, c, d;
      ASSERT_EQ(curves[i]->GetEnds(a, b), 1000);
      ASSERT_EQ(curves[(i + 1) % curves.size()]->GetEnds(c, d), 1000);
      EXPECT_LE((b - c).Length(), within) << "after curve " << i;
    }
  }
};

TEST_F(Loop3dStepsTest, ShortCurvesShrinkTheToleranceWithTheirMessages) {
  struct Case {
    double w, h, tolerance, expected;
    std::vector<std::string> lines;
  } cases[] = {
      {10, 10, 1e-3, 1e-3, {}},
      {10, 10, 0.5, 0.2,
       {"0 Loop average edge length of 10 is short relative to tolerance of 0.5",
        "1 Shrinking 3D tolerance from 0.5 to 0.2 for this trimmed surface"}},
      // Curves 1 and 3 each below 1/300 of the mean: (0.01 + 0.01) / 100.
      {10, 0.01, 1e-3, 0.0002,
       {"0 Paired short edges suggest very narrow surface relative to tolerance of 0.001",
        "1 Shrinking 3D tolerance from 0.001 to 0.0002 for this trimmed surface"}},
      // Both: first mean / 50, then the pair.
      {10, 0.01, 0.5, 0.0002,
       {"0 Loop average edge length of 5.005 is short relative to tolerance of 0.5",
        "1 Shrinking 3D tolerance from 0.5 to 0.1001 for this trimmed surface",
        "0 Paired short edges suggest very narrow surface relative to tolerance of 0.1001",
        "1 Shrinking 3D tolerance from 0.1001 to 0.0002 for this trimmed surface"}},
  };
  for (const Case& c : cases) {
    Use(MakeFloor(context), c.tolerance);
    auto loop = Loop(Polygon(Rectangle(c.w, c.h)));
    EXPECT_EQ(loop->CheckLoopLengthVersusTolerance(), 1000);
    EXPECT_NEAR(ruvo->GetTolerance3d(), c.expected, 1e-12) << c.w << " x " << c.h;
    EXPECT_EQ(logger.lines, c.lines) << c.w << " x " << c.h;
  }
}

// A face 1 wide whose two opposite sides are `side` long, its corner `far` units from the origin
// along an oblique direction: a sphere's lune far out, whose pole sides have lengths of the
// coordinates' rounding, is no narrow strip and keeps the tolerance; a strip truly narrow still
// shrinks it, though never below what its coordinates can hold.
TEST_F(Loop3dStepsTest, SidesOfRoundingLengthAreNoNarrowStrip) {
  const double rounding = 4 * DBL_EPSILON;  // of each unit of the distance: a few units last place
  struct Case {
    double far, side;
    double expected;  // the tolerance after the rule
  } cases[] = {
      {1, rounding * 1, 1e-6},
      {1e3, rounding * 1e3, 1e-6},
      {1e4, rounding * 1e4, 1e-6},
      // (1e-8 + 1e-8) / 100.
      {0, 1e-8, 2e-10},
      {1, 1e-8, 2e-10},
      // At 1e4 the coordinates hold no less than 4096 units in the last place of 1e4 + 1.
      {1e4, 1e-8, 4096 * DBL_EPSILON * (1e4 / std::sqrt(3.0) + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " beside " << c.far << " from the origin");
    // A context of its own, as each trimmed surface has.
    ruvo.reset(new ZvRuvoContext(context, logger, 1e-6, 1e-6));
    Use(MakeFloor(context), 1e-6);
    const double at = c.far / std::sqrt(3.0);
    const QkVector3d o(at, -at, at);
    auto loop = Loop(Polygon({o, o + QkVector3d(1, 0, 0), o + QkVector3d(1, c.side, 0),
                              o + QkVector3d(0, c.side, 0)}));
    EXPECT_EQ(loop->CheckLoopLengthVersusTolerance(), 1000);
    EXPECT_NEAR(ruvo->GetTolerance3d(), c.expected, 1e-3 * c.expected);
    // The tolerance kept says nothing; a shrunk one says why.
    EXPECT_EQ(logger.lines.empty(), c.expected == 1e-6);
  }
}

TEST_F(Loop3dStepsTest, AnInnerLoopFarOffTheSurfaceFailsWithItsWarning) {
  Use(MakeFloor(context));
  auto loop = Loop(Polygon(Rectangle(2, 2, 5.0)));
  EXPECT_EQ(loop->CheckDistanceFromSurface(true), 1001);
  EXPECT_TRUE(logger.Has(
      "1 Inner loop max distance is 5, which is drastically bigger than the 3D tolerance of 0.001"))
      << logger.All();
}

TEST_F(Loop3dStepsTest, AnOuterLoopOffAPlaneIsProjectedOntoIt) {
  Use(MakeFloor(context));
  auto loop = Loop(Polygon(Rectangle(2, 2, 5.0)));
  EXPECT_EQ(loop->CheckDistanceFromSurface(false), 1000);
  EXPECT_TRUE(logger.Has("1 Projecting trimming loop to planar surface")) << logger.All();
  EXPECT_EQ(ruvo->GetTolerance3d(), 1e-3);
  for (const QkBSplineCurve* c : loop->GetCurves()) EXPECT_LE(OffSurface(c, S()), 1e-9);
}

TEST_F(Loop3dStepsTest, ALoopWithinTheToleranceIsLeftAsItIs) {
  Use(MakeFloor(context));
  auto loop = Loop(Polygon(Rectangle(2, 2, 5e-4)));
  EXPECT_EQ(loop->CheckDistanceFromSurface(true), 1000);
  EXPECT_FALSE(logger.Has("1 Projecting trimming loop to planar surface"));
  EXPECT_EQ(logger.lines.front(), "0 Distance of curves to surface:");
  EXPECT_EQ(ruvo->GetTolerance3d(), 1e-3);
}

// A patch 0.01 outside a cylinder of radius 2: the tolerance becomes 1.2 times the distance;
// a loop whose distance is above a tenth of its length fails.
TEST_F(Loop3dStepsTest, AnOuterLoopOffACurvedSurfaceBumpsTheToleranceOrFails) {
  Use(MakeCylinder(context, 2.0, 5.0));
  const double r = 2.01, a = 5.0 * kPi3 / 180;
  auto loop = Loop(Polygon({QkVector3d(r, 0, 1), QkVector3d(r * std::cos(a), r * std::sin(a), 1),
                            QkVector3d(r * std::cos(a), r * std::sin(a), 4),
                            QkVector3d(r, 0, 4)}));
  EXPECT_EQ(loop->CheckDistanceFromSurface(false), 1000);
  EXPECT_NEAR(ruvo->GetTolerance3d(), 1.2 * 0.01, 1e-4);
  ASSERT_FALSE(logger.lines.empty());
  EXPECT_EQ(logger.lines.back().rfind("1 Bumping 3D tolerance from 0.001 to 0.012", 0), 0u)
      << logger.All();

  Use(MakeCylinder(context, 2.0, 5.0));
  const double far = 2.5, b = 1.0 * kPi3 / 180;
  auto tiny = Loop(Polygon({QkVector3d(far, 0, 1), QkVector3d(far * std::cos(b), far * std::sin(b), 1),
                            QkVector3d(far * std::cos(b), far * std::sin(b), 1.5),
                            QkVector3d(far, 0, 1.5)}));
  EXPECT_EQ(tiny->CheckDistanceFromSurface(false), 1001);
  ASSERT_FALSE(logger.lines.empty());
  EXPECT_EQ(logger.lines.back().rfind("1 Loop max distance is 0.5", 0), 0u) << logger.All();
}

TEST_F(Loop3dStepsTest, DegenerateCurvesAreDeletedUnlessTheyCarryTheLoop) {
  struct Case {
    std::vector<QkVector3d> points;
    double tolerance;
    ZvResultCode rc;
    uint32_t left;
  } cases[] = {
      // A tiny step in a square: deleted with its warning.
      {{P3(0, 0), P3(10, 0), P3(10, 1e-4), P3(10, 10), P3(0, 10)}, 1e-3, 1000, 4},
      // Every curve tiny: nothing left.
      {{P3(0, 0), P3(1e-4, 0), P3(1e-4, 1e-4)}, 1e-3, 2309, 0},
      // Three short curves carry more than half the loop's length.
      {{P3(0, 0), P3(1.9, 0), P3(1.9, 1.9), P3(1.9, 3.8)}, 1.0, 1001, 1},
  };
  for (const Case& c : cases) {
    Use(MakeFloor(context), c.tolerance);
    auto loop = Loop(Polygon(c.points));
    EXPECT_EQ(loop->RemoveDegenerateCurves(), c.rc);
    if (c.rc == 1000) {
      EXPECT_EQ(loop->GetCurves().size(), c.left);
      EXPECT_EQ(logger.lines, (std::vector<std::string>{
                                  "1 3D Curve was degenerate (approx length 0.0001) -- deleting"}));
    }
  }
}

// Gaps by size: exact meets untouched, small ones closed at the midpoint, middle ones at the
// midpoint on the surface, wide ones bridged by a connector; the gap from the last curve to the
// first is closed like the others.
TEST_F(Loop3dStepsTest, GapsAreClosedByTheirSize) {
  struct Case {
    double gap;
    uint32_t curves;
    int tweaks;
    bool connector;
  } cases[] = {{0.0, 4, 0, false},
               {1e-4, 4, 1, false},
               {0.005, 4, 1, false},
               {0.5, 5, 1, true}};
  for (const Case& c : cases) {
    Use(MakeFloor(context));
    // The last curve stops short of the first one's start by the gap.
    std::vector<QkBSplineCurve*> curves = Polygon(Rectangle(10, 10));
    delete curves[3];
    curves[3] = Segment(context, QkVector3d(0, 10, 0), QkVector3d(0, c.gap, 0));
    auto loop = Loop(curves);
    EXPECT_EQ(loop->FillInGaps(), 1000) << c.gap;
    EXPECT_EQ(loop->GetCurves().size(), c.curves) << c.gap;
    EXPECT_EQ(logger.Count("1     Tweaking curve ends"), c.tweaks) << c.gap << logger.All();
    EXPECT_EQ(logger.Has("1     Inserting connecting curve"), c.connector) << c.gap;
    ExpectClosed(*loop, 1e-9);
    for (const QkBSplineCurve* k : loop->GetCurves()) EXPECT_LE(OffSurface(k, S()), 1e-9);
  }
}

TEST_F(Loop3dStepsTest, TheNaturalOuterLoopRunsRoundTheDomainAndLeavesOutPoles) {
  Use(MakeFloor(context));
  auto loop = std::make_unique<ZvRuvoTrimLoop3d>(*ruvo, surface.get());
  ASSERT_EQ(loop->SetupNaturalOuterTrimLoop(), 1000);
  EXPECT_EQ(loop->GetCurves().size(), 4u);
  ExpectClosed(*loop, 1e-9);
  QkVector3d a, b;
  ASSERT_EQ(loop->GetCurves()[0]->GetEnds(a, b), 1000);
  zvmathtest::ExpectNear(a, QkVector3d(-10, -10, 0), 1e-9);  // bottom first
  zvmathtest::ExpectNear(b, QkVector3d(10, -10, 0), 1e-9);

  // A cone up to its apex: three sides.
  QkAxis2Placement frame = zvmathtest::Placement(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                                 QkVector3d(0, 1, 0));
  Use(new (context) QkCone(frame, 2.0, -std::atan(2.0 / 3.0) * 180 / kPi3,
                           QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 3)), 0));
  auto cone = std::make_unique<ZvRuvoTrimLoop3d>(*ruvo, surface.get());
  ASSERT_EQ(cone->SetupNaturalOuterTrimLoop(), 1000);
  EXPECT_EQ(cone->GetCurves().size(), 3u);
  ExpectClosed(*cone, 1e-9);
}

TEST_F(Loop3dStepsTest, AnEmptyLoopIsRefusedAtOnce) {
  Use(MakeFloor(context));
  auto loop = Loop({});
  EXPECT_EQ(loop->CleanUp(false), 2309);
  EXPECT_TRUE(logger.lines.empty());
}

TEST_F(Loop3dStepsTest, AReversedLoopIsHandedOverLastCurveFirstEachReversed) {
  Use(MakeFloor(context));
  std::vector<QkBSplineCurve*> curves = Polygon(Rectangle(1, 1));
  auto loop = Loop(curves);
  ZvRuvoTrimLoop3dAccess::SetReversed(*loop, true);
  // The copy takes the reversed flag along with copies of the curves.
  auto copy = std::make_unique<ZvRuvoTrimLoop3d>(*ruvo, surface.get());
  ASSERT_EQ(copy->SetupTrimLoop(*loop), 1000);
  EXPECT_TRUE(copy->IsReversed());
  EXPECT_NE(copy->GetCurves()[0], curves[0]);

  QkTA<uint32_t> sizes;
  QkTA<QkCurve*> taken;
  QkTA<QkOrTy> senses;
  ASSERT_EQ(loop->TransferLoop(sizes, taken, senses), 1000);
  EXPECT_FALSE(loop->OwnsCurves());
  ASSERT_EQ(sizes.GetSize(), 1u);
  EXPECT_EQ(sizes[0], 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(taken[i], curves[3 - i]);
    EXPECT_EQ(senses[i], QkOrTy(2));
  }
  EXPECT_TRUE(logger.Has("1 Using loop in opposite direction"));
  EXPECT_EQ(loop->TransferLoop(sizes, taken, senses), 1005);  // the curves are gone
  for (uint32_t i = 0; i < taken.GetSize(); ++i) delete taken[i];
}

}  // namespace

namespace {

using namespace zvloop3dtest;

// The crude drop: a counter-clockwise square on the floor runs as an outer loop, a clockwise one
// as an inner loop; a loop marked reversed reports the other; SelectOrientation flips the mark
// only when the found status differs from the wanted one.
TEST_F(Loop3dTest, TheCrudeDropTellsOuterFromInner) {
  Use(MakeFloor(context));
  struct Case {
    std::vector<QkVector3d> corners;
    ZvTTLLoopStatus found;
  } cases[] = {{{P3(0, 0), P3(4, 0), P3(4, 4), P3(0, 4)}, ZvTTLOuterLoop},
               {{P3(0, 0), P3(0, 4), P3(4, 4), P3(4, 0)}, ZvTTLInnerLoop}};
  for (const Case& c : cases) {
    auto loop = Loop(Polygon(c.corners));
    ZvTTLLoopStatus status = ZvTTLLoopStatus(7);
    ASSERT_EQ(loop->FindOrientation(status), 1000) << zvruvotest::DescribeTrace();
    EXPECT_EQ(status, c.found);
    ASSERT_EQ(loop->SelectOrientation(ZvTTLOuterLoop), 1000);
    EXPECT_EQ(loop->IsReversed(), c.found != ZvTTLOuterLoop);
    ASSERT_EQ(loop->FindOrientation(status), 1000);
    EXPECT_EQ(status, ZvTTLOuterLoop);
  }
}

}  // namespace
