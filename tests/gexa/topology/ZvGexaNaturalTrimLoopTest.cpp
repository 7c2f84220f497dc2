// The natural outer loop of a trimmed surface, infinite surfaces bound by their loops, and the
// parameter-space box of the loops.
#include <gtest/gtest.h>

#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimmedSurface.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

// Empty fixture so that each test runs under zvgexatest::GexaTest's setup.
class ZvGexaNaturalTrimLoopTest : public zvgexatest::GexaTest {};

// Checks that the curve is composite, then returns its members in order.
std::vector<const ZvGexaCurve*> Members(const ZvGexaCurve* curve) {
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveComposite);
  const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(curve);
  return std::vector<const ZvGexaCurve*>(composite->Begin(), composite->End());
}

// A closed polygon of straights through the points.
ZvGexaCurve* Polygon(std::initializer_list<point> corners) {
  // The corners are copied into a vector so they can be indexed; the modulo closes the last side
  // back to the first corner.
  std::vector<point> c(corners);
  ZvGexaCompositeCurve* loop = new ZvGexaCompositeCurve;
  for (size_t i = 0; i < c.size(); ++i)
    EXPECT_EQ(loop->AddCurve(new ZvGexaStraight(c[i], c[(i + 1) % c.size()])), ZV_OK);
  return loop;
}

// The corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1), all at height z.
ZvGexaCurve* Rectangle(double x0, double y0, double x1, double y1, double z = 0) {
  return Polygon({P(x0, y0, z), P(x1, y0, z), P(x1, y1, z), P(x0, y1, z)});
}

// The natural loop of the plane z = 0 over [0, umax] x [0, 1], with its records on `stack`.
ZvResultCode NaturalLoop(double umin, double umax, ZvGexaStack& stack,
                         ZvStdAutoPtr<ZvGexaTrimLoop>& loop) {
  // The plane takes the default coordinate system with u over [umin, umax] and v over [0, 1]. The
  // face is told not to own it.
  ZvGexaPlane plane;
  EXPECT_EQ(plane.SetPlane(ZvCoordinateSystem(), umin, umax, 0, 1, 1), ZV_OK);
  ZvGexaTrimmedSurface face(&plane, false);
  ZvResultCode rc = face.MakeNaturalOuterTrimLoop(loop, 1e-6, stack());
  // Making the natural loop hands it to the caller and does not add it to the face.
  EXPECT_EQ(face.GetTrimLoops().size(), 0u);
  return rc;
}

TEST_F(ZvGexaNaturalTrimLoopTest, ThePlaneOverTwoByOneRunsRoundItsCorners) {
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  ASSERT_EQ(NaturalLoop(0, 2, stack, loop), ZV_OK);
  ASSERT_NE(loop.get(), nullptr);
  EXPECT_EQ(loop->GetPreference(), 0u);
  EXPECT_TRUE(loop->OwnsCurves());

  // The expected order runs counterclockwise in (u, v) from the origin.
  const point corners[] = {P(0, 0, 0), P(2, 0, 0), P(2, 1, 0), P(0, 1, 0)};
  std::vector<const ZvGexaCurve*> uv = Members(loop->GetParameterSpaceLoop());
  std::vector<const ZvGexaCurve*> xyz = Members(loop->GetModelSpaceLoop());
  ASSERT_EQ(uv.size(), 4u);
  ASSERT_EQ(xyz.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    point s, e;
    ASSERT_EQ(uv[i]->GetMinorType(), kZvGexaCurveStraight);
    ASSERT_EQ(uv[i]->GetEndPoints(s, e), ZV_OK);
    // The parameter-space straights must hit the corners exactly (tolerance 0), while the
    // model-space NURBS only need to be near them.
    EXPECT_TRUE(Near(s, corners[i], 0));
    EXPECT_TRUE(Near(e, corners[(i + 1) % 4], 0));
    ASSERT_EQ(xyz[i]->GetMinorType(), kZvGexaCurveNurbs);
    ASSERT_EQ(xyz[i]->GetEndPoints(s, e), ZV_OK);
    EXPECT_TRUE(Near(s, corners[i]));
    EXPECT_TRUE(Near(e, corners[(i + 1) % 4]));
  }
}

TEST_F(ZvGexaNaturalTrimLoopTest, AnEmptyRectangleHasNoNaturalLoop) {
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  // With umin equal to umax the rectangle has no area: the call gives ZV_ASSERT_FAILURE and leaves
  // the pointer null.
  EXPECT_EQ(NaturalLoop(1, 1, stack, loop), ZV_ASSERT_FAILURE);
  EXPECT_EQ(loop.get(), nullptr);
}

TEST_F(ZvGexaNaturalTrimLoopTest, BindInfiniteSurfaceCoversTheLoopsOnACopy) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_TRUE(plane.IsInfinite());
  // The first curve is the model-space loop and the second the parameter-space loop, here left
  // null.
  ZvGexaTrimLoop square(Rectangle(-1, -1, 3, 2), nullptr, 2, true);
  ZvGexaTrimLoop hole(Rectangle(4, 4, 5, 5), nullptr, 2, true);
  ZvGexaTrimmedSurface face(&plane, false);
  ASSERT_EQ(face.AddTrimLoop(&square, false), ZV_OK);
  ASSERT_EQ(face.AddTrimLoop(&hole, false), ZV_OK);

  // The face gets a bounded surface that it owns, while the plane passed in stays infinite. The
  // bounds cover both loops: x from -1 to 5 and y from -1 to 5.
  ASSERT_EQ(face.BindInfiniteSurface(), ZV_OK);
  EXPECT_TRUE(face.OwnsComponents());
  EXPECT_TRUE(plane.IsInfinite());
  const ZvGexaSurface* bound = face.GetSurface();
  EXPECT_FALSE(bound->IsInfinite());
  minmaxbox box;
  ASSERT_EQ(bound->GetMinMaxBox(box), ZV_OK);
  EXPECT_LE(box.xmin, -1 + 1e-12);
  EXPECT_GE(box.xmax, 5 - 1e-12);
  EXPECT_LE(box.ymin, -1 + 1e-12);
  EXPECT_GE(box.ymax, 5 - 1e-12);
}

TEST_F(ZvGexaNaturalTrimLoopTest, BindInfiniteSurfaceRefusals) {
  ZvGexaPlane finite;
  ASSERT_EQ(finite.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1), ZV_OK);
  ZvGexaTrimmedSurface onFinite(&finite, false);
  // A finite surface is refused with ZV_ASSERT_FAILURE. Even so, the face reports owning its
  // components and does not hold the plane that was passed in.
  EXPECT_EQ(onFinite.BindInfiniteSurface(), ZV_ASSERT_FAILURE);
  EXPECT_TRUE(onFinite.OwnsComponents());
  EXPECT_NE(onFinite.GetSurface(), &finite);

  ZvGexaPlane infinite;
  ASSERT_EQ(infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaTrimmedSurface noLoops(&infinite, false);
  // With no loops there is nothing to bound by, so the call gives ZV_FAIL.
  EXPECT_EQ(noLoops.BindInfiniteSurface(), ZV_FAIL);
  ZvGexaTrimmedSurface parameterOnly(&infinite, false);
  ZvGexaTrimLoop square(Rectangle(0, 0, 1, 1), nullptr, 2, true);
  ZvGexaTrimLoop uvOnly(nullptr, Rectangle(0, 0, 1, 1), 1, true);
  ASSERT_EQ(parameterOnly.AddTrimLoop(&square, false), ZV_OK);
  ASSERT_EQ(parameterOnly.AddTrimLoop(&uvOnly, false), ZV_OK);
  // A loop without a model-space curve makes the call fail, and the surface stays infinite.
  EXPECT_EQ(parameterOnly.BindInfiniteSurface(), ZV_FAIL);
  EXPECT_TRUE(parameterOnly.GetSurface()->IsInfinite());
}

TEST_F(ZvGexaNaturalTrimLoopTest, TheParameterBoxUnitesTheLoops) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 10, 0, 10, 1), ZV_OK);
  ZvGexaTrimmedSurface face(&plane, false);
  minmaxbox box;
  // With no loops yet, the box cannot be formed.
  EXPECT_EQ(GetParameterTrimloopBox(&face, box), ZV_FAIL);
  // The model-space rectangle at z = 5 is ignored. Only the parameter rectangles (1,2)-(3,4) and
  // (6,0.5)-(7,8) count, and their union is x 1..7, y 0.5..8, z 0.
  ZvGexaTrimLoop first(Rectangle(0, 0, 1, 1, 5), Rectangle(1, 2, 3, 4), 1, true);
  ZvGexaTrimLoop second(nullptr, Rectangle(6, 0.5, 7, 8), 1, true);
  ASSERT_EQ(face.AddTrimLoop(&first, false), ZV_OK);
  ASSERT_EQ(face.AddTrimLoop(&second, false), ZV_OK);
  ASSERT_EQ(GetParameterTrimloopBox(&face, box), ZV_OK);
  // Each straight's own box is grown by 0.001 on every side.
  EXPECT_DOUBLE_EQ(box.xmin, 1 - 1e-3);
  EXPECT_DOUBLE_EQ(box.xmax, 7 + 1e-3);
  EXPECT_DOUBLE_EQ(box.ymin, 0.5 - 1e-3);
  EXPECT_DOUBLE_EQ(box.ymax, 8 + 1e-3);
  EXPECT_DOUBLE_EQ(box.zmin, -1e-3);
  EXPECT_DOUBLE_EQ(box.zmax, 1e-3);
  // A loop without its parameter-space curve leaves nothing to measure.
  ZvGexaTrimLoop modelOnly(Rectangle(0, 0, 1, 1), nullptr, 2, true);
  ASSERT_EQ(face.AddTrimLoop(&modelOnly, false), ZV_OK);
  // One loop without a parameter curve makes the whole box fail, even though the other loops have
  // curves.
  EXPECT_EQ(GetParameterTrimloopBox(&face, box), ZV_FAIL);
}

TEST_F(ZvGexaNaturalTrimLoopTest, RunningOutOfMemoryGivesTheCode) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  ZvGexaPlane infinite;
  ASSERT_EQ(infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaTrimLoop square(Rectangle(-1, -1, 3, 2), nullptr, 2, true);
  // Each object is built inside the lambda, so every run starts fresh. ZV_CHECK passes any failure
  // code straight back. The body returns ZV_OK only when the bound surface came out finite, and
  // the second callable does nothing.
  zvgexatest::Sweep(
      [&] {
        ZvGexaTrimmedSurface face(&plane, false);
        ZvGexaStack stack;
        ZvStdAutoPtr<ZvGexaTrimLoop> loop;
        ZV_CHECK(face.MakeNaturalOuterTrimLoop(loop, 1e-6, stack()));
        ZvGexaTrimmedSurface unbounded(&infinite, false);
        ZV_CHECK(unbounded.AddTrimLoop(&square, false));
        ZV_CHECK(unbounded.BindInfiniteSurface());
        return ZvResultCode(unbounded.GetSurface()->IsInfinite() ? ZV_FAIL : ZV_OK);
      },
      [] {});
}

}  // namespace
