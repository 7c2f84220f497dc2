// Skinning compatible sections, and sweeps of a profile along a rail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/QkSurface.h"
#include "ZvCurveInterpolation.h"
#include "ZvSkinning.h"
#include "ZvSweep.h"
#include "ZvRuvoTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using zvruvotest::Distance;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

// A polynomial curve of the degree through the control points with the full knot vector.
QkBSplineCurve* MakeCurve(const QkContext& context, uint32_t degree,
                          const std::vector<QkVector3d>& points, const std::vector<double>& knots) {
  // The caller owns the returned curve. It stays null if MakeQkBSpline fails, and that failure is
  // only recorded as an expectation.
  ZvStdVector<QkVector3d> p;
  for (const QkVector3d& x : points) p.push_back(x);
  ZvStdVector<double> k;
  for (double x : knots) k.push_back(x);
  EXPECT_EQ(p.IsOkay(), ZV_OK);
  EXPECT_EQ(k.IsOkay(), ZV_OK);
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(MakeQkBSpline(context, 3, degree, p, k, curve), ZV_OK) << DescribeTrace();
  return curve;
}

// The full circle of the radius about the z axis at the height, as an exact rational arc.
QkBSplineCurve* MakeCircle(const QkContext& context, double radius, double height) {
  // The circle lies in the plane z = height, centred on the z axis.
  QkAxis2Placement placement;
  EXPECT_EQ(placement.SetCanonical(QkVector3d(0, 0, height), QkVector3d(1, 0, 0),
                                   QkVector3d(0, 1, 0)),
            1000);
  uint32_t count = 0;
  QkBSplineCurve* circle = nullptr;
  EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, radius, 0.0, 360.0, 0,
                                           circle),
            1000);
  return circle;
}

// A failed evaluation is reported and leaves (0, 0, 0), so the test goes on with a point that
// fails the distance checks.
QkVector3d PointAt(const QkSurface* s, double u, double v) {
  QkVector3d p(0, 0, 0);
  EXPECT_EQ(s->EvaluatePoint(QkVector2d(u, v), p), 1000) << DescribeTrace();
  return p;
}

// The sections owned for a test, as the plain pointer list skinning takes.
struct Sections {
  // Each owned curve is deleted once, by the destructor. List copies only the pointers, so the
  // list must not outlive the Sections.
  std::vector<QkBSplineCurve*> owned;
  ~Sections() {
    for (QkBSplineCurve* c : owned) delete c;
  }
  ZvStdVector<QkBSplineCurve*> List() const {
    ZvStdVector<QkBSplineCurve*> list;
    for (QkBSplineCurve* c : owned) list.push_back(c);
    EXPECT_EQ(list.IsOkay(), ZV_OK);
    return list;
  }
};

ZvStdVector<double> Values(const std::vector<double>& values) {
  ZvStdVector<double> v;
  for (double x : values) v.push_back(x);
  EXPECT_EQ(v.IsOkay(), ZV_OK);
  return v;
}

using ZvSkinningTest = RuvoTest;

// Seven knots at degree 2 give 4 control points per section. Two sections at degree 1 with knots
// {0, 0, 1, 1} give 2 rows, so the net is simply the two polygons.
TEST_F(ZvSkinningTest, TwoSectionsAtDegreeOneStandSideBySide) {
  Sections s;
  const std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
  const std::vector<std::vector<QkVector3d>> polygons = {
      {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}},
      {{0, 0, 2}, {1, 2, 2}, {2, 0, 3}, {3, 1, 2}}};
  for (const auto& p : polygons) s.owned.push_back(MakeCurve(context, 2, p, knots));
  ZvStdAutoPtr<QkBSplineSurface> surface;
  ASSERT_EQ(SkinCompatiableCurves(context, s.List(), Values({0, 1}), 1, Values({0, 0, 1, 1}),
                                  surface),
            ZV_OK)
      << DescribeTrace();
  uint32_t uDegree, vDegree, uCount, vCount;
  QkTA<QkVector3d> net;
  int32_t form, knotType;
  QkTA<uint32_t> uMult, vMult;
  QkTA<double> uKnots, vKnots, weights;
  ASSERT_EQ(surface->GetCanonical(uDegree, vDegree, uCount, vCount, net, form, uMult, vMult,
                                  uKnots, vKnots, knotType, weights),
            1000);
  EXPECT_EQ(uDegree, 2u);
  EXPECT_EQ(vDegree, 1u);
  ASSERT_EQ(uCount, 4u);
  ASSERT_EQ(vCount, 2u);
  // An empty weight list marks a polynomial surface.
  EXPECT_EQ(weights.GetSize(), 0u);
  for (uint32_t k = 0; k < 4; ++k)
    for (uint32_t i = 0; i < 2; ++i)
      EXPECT_LT(Distance(net[i + 2 * k], polygons[i][k]), 1e-15) << k << " " << i;
}

TEST_F(ZvSkinningTest, FourSectionsAtDegreeThreePassThroughEach) {
  Sections s;
  const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
  const double heights[4] = {0, 1, 1.5, 4};
  // The poles depend on h through h squared and h / 2, so the sections do not vary linearly and
  // the cubic in v has real work to do.
  for (double h : heights)
    s.owned.push_back(MakeCurve(context, 3,
                                {{0, 0, h}, {1, h * h, h}, {2, -h, h + 1}, {3, 0, h * 0.5}},
                                knots));
  // The uneven parameters check that the surface meets each section at its own v, not at evenly
  // spaced ones.
  const ZvStdVector<double> v = Values({0, 0.25, 0.375, 1});
  ZvStdVector<double> vKnots;
  ASSERT_EQ(GetKnotsFromParameters(v, 3, vKnots), ZV_OK);
  ZvStdAutoPtr<QkBSplineSurface> surface;
  ASSERT_EQ(SkinCompatiableCurves(context, s.List(), v, 3, vKnots, surface), ZV_OK);
  for (uint32_t i = 0; i < 4; ++i) {
    for (double u : {0.0, 0.3, 0.71, 1.0}) {
      QkVector3d onSection;
      ASSERT_EQ(s.owned[i]->EvaluatePoint(u, onSection), 1000);
      EXPECT_LT(Distance(PointAt(surface.get(), u, v[i]), onSection), 1e-13) << i << " " << u;
    }
  }
}

// The circles have radius 1 + 0.5i at height i, so every section lies on the cone r = 1 + z / 2.
// Between sections the cubic only approximates the cone, which is why the tolerance is 1e-6.
TEST_F(ZvSkinningTest, NineCirclesOfGrowingRadiusMakeACone) {
  Sections s;
  std::vector<double> params;
  for (int i = 0; i < 9; ++i) {
    s.owned.push_back(MakeCircle(context, 1.0 + 0.5 * i, i));
    params.push_back(i / 8.0);
  }
  const ZvStdVector<double> v = Values(params);
  ZvStdVector<double> vKnots;
  ASSERT_EQ(GetKnotsFromParameters(v, 3, vKnots), ZV_OK);
  ZvStdAutoPtr<QkBSplineSurface> surface;
  ASSERT_EQ(SkinCompatiableCurves(context, s.List(), v, 3, vKnots, surface), ZV_OK)
      << DescribeTrace();
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  double worst = 0.0;
  for (int a = 0; a <= 20; ++a) {
    for (int b = 0; b <= 20; ++b) {
      // The fractions a/20 and b/20 are mapped onto the natural domain, which gives a 21 by 21
      // grid covering it edge to edge.
      const QkVector3d p = PointAt(surface.get(), domain.Evaluate(a / 20.0, b / 20.0).x,
                                   domain.Evaluate(a / 20.0, b / 20.0).y);
      // The cone r = 1 + z / 2.
      worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - (1.0 + 0.5 * p.z)));
    }
  }
  EXPECT_LT(worst, 1e-6);
}

TEST_F(ZvSkinningTest, RationalSectionsWithUnitWeightsGiveTheSameNetAndUnitWeights) {
  Sections plain, rational;
  const std::vector<double> knots = {0, 0, 1, 1};
  const std::vector<std::vector<QkVector3d>> polygons = {{{0, 0, 0}, {1, 0, 0}},
                                                         {{0, 1, 1}, {2, 1, 0}}};
  for (const auto& p : polygons) {
    plain.owned.push_back(MakeCurve(context, 1, p, knots));
    QkBSplineCurve* r = MakeCurve(context, 1, p, knots);
    // A weight of 1 set explicitly on a pole that is moved makes the curve rational? Only a
    // weight other than 1 does; set 2 and back to 1 keeps the curve rational.
    QkVector3d pole;
    double w;
    ASSERT_EQ(r->GetControlPoint(0, 0, pole, w), 1000);
    // The weight is raised to 2 and then returned to 1. Whether the curve stays rational
    // afterwards is up to the kernel, and the check below skips the test if it does not.
    ASSERT_EQ(r->SetControlPoint(0, 0, pole, 2.0), 1000);
    ASSERT_EQ(r->SetControlPoint(0, 0, pole, 1.0), 1000);
    rational.owned.push_back(r);
  }
  ZvStdAutoPtr<QkBSplineSurface> a, b;
  ASSERT_EQ(SkinCompatiableCurves(context, plain.List(), Values({0, 1}), 1, Values({0, 0, 1, 1}), a),
            ZV_OK);
  if (!rational.owned[0]->IsRational()) GTEST_SKIP() << "the kernel keeps unit weights polynomial";
  ASSERT_EQ(SkinCompatiableCurves(context, rational.List(), Values({0, 1}), 1,
                                  Values({0, 0, 1, 1}), b),
            ZV_OK);
  for (double u : {0.0, 0.4, 1.0})
    for (double v : {0.0, 0.6, 1.0})
      EXPECT_LT(Distance(PointAt(a.get(), u, v), PointAt(b.get(), u, v)), 1e-14);
}

// A valid surface is built first so the holder is non-null, and each refused call must leave that
// same surface in place.
TEST_F(ZvSkinningTest, ASingleSectionIsRefusedAndTheHolderKeepsItsSurface) {
  Sections s;
  s.owned.push_back(MakeCurve(context, 1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}));
  s.owned.push_back(MakeCurve(context, 1, {{0, 1, 0}, {1, 1, 0}}, {0, 0, 1, 1}));
  ZvStdAutoPtr<QkBSplineSurface> surface;
  ASSERT_EQ(SkinCompatiableCurves(context, s.List(), Values({0, 1}), 1, Values({0, 0, 1, 1}),
                                  surface),
            ZV_OK);
  QkBSplineSurface* held = surface.get();
  ZvStdVector<QkBSplineCurve*> one;
  one.push_back(s.owned[0]);
  ASSERT_EQ(one.IsOkay(), ZV_OK);
  // A single section with the parameter {0} is refused with ZV_ASSERT_FAILURE.
  EXPECT_EQ(SkinCompatiableCurves(context, one, Values({0}), 1, Values({0, 0}), surface),
            ZV_ASSERT_FAILURE);
  EXPECT_EQ(surface.get(), held);
  // Sections that do not have as many control points as the first: the control point that is
  // missing is refused, and the holder stays.
  s.owned.push_back(MakeCurve(context, 1, {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, {0, 0, 0.5, 1, 1}));
  ZvStdVector<QkBSplineCurve*> mixed;
  mixed.push_back(s.owned[2]);
  mixed.push_back(s.owned[0]);
  ASSERT_EQ(mixed.IsOkay(), ZV_OK);
  // The first section has three poles and the second has two, so they are incompatible. The call
  // must fail with some code other than ZV_OK.
  EXPECT_NE(SkinCompatiableCurves(context, mixed, Values({0, 1}), 1, Values({0, 0, 1, 1}), surface),
            ZV_OK);
  EXPECT_EQ(surface.get(), held);
  EXPECT_TRUE(TraceHas(ZV_ASSERT_FAILURE, "ZvRuvoMath"));
}

// For each hook, every k from 1 upward fails the k-th allocation until skinning succeeds. Every
// failed run must return a code, leave the holder null and restore the block count. Kind 0 uses
// the Zv hook and kind 1 the kernel hook.
TEST_F(ZvSkinningTest, FailingAnyAllocationEndsWithACodeAndNoLeak) {
  Sections s;
  std::vector<double> params;
  for (int i = 0; i < 5; ++i) {
    s.owned.push_back(MakeCircle(context, 1.0 + i, i));
    params.push_back(i / 4.0);
  }
  const ZvStdVector<double> v = Values(params);
  ZvStdVector<double> vKnots;
  ASSERT_EQ(GetKnotsFromParameters(v, 3, vKnots), ZV_OK);
  const ZvStdVector<QkBSplineCurve*> list = s.List();
  for (int kind = 0; kind < 2; ++kind) {
    for (uint32_t k = 1;; ++k) {
      ZvStdAutoPtr<QkBSplineSurface> surface;
      // The count is taken after the holder is built, so only the blocks made by the skinning call
      // itself are compared.
      const uint32_t before = Blocks();
      if (kind == 0)
        ZvFailAllocationAfter(k);
      else
        qkos_FailAllocationAfter(k);
      const ZvResultCode rc = SkinCompatiableCurves(context, list, v, 3, vKnots, surface);
      // Both hooks are set back to 0 right after the call, before any expectation runs.
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      if (rc == ZV_OK) {
        EXPECT_NE(surface.get(), nullptr);
        // Success must need more than three allocations, otherwise the loop would not have covered
        // the failure paths.
        EXPECT_GT(k, 3u) << "kind " << kind;
        break;
      }
      EXPECT_EQ(surface.get(), nullptr);
      EXPECT_EQ(Blocks(), before) << "kind " << kind << " allocation " << k;
      // This bounds the loop in case the run never succeeds.
      ASSERT_LT(k, 500u);
    }
  }
}

// ---- Sweeps --------------------------------------------------------------------------------------

using ZvSweepTest = RuvoTest;

// A placement turned about an oblique axis and moved.
QkAxis2Placement TurnedPlacement() {
  QkAxis2Placement p;
  // The axes (1, 1, 0) and (-1, 1, 1) are orthogonal and oblique to the world axes.
  EXPECT_EQ(p.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(1, 1, 0), QkVector3d(-1, 1, 1)), 1000);
  return p;
}

TEST_F(ZvSweepTest, AStraightRailTranslatesTheProfile) {
  for (const QkAxis2Placement& placement : {QkAxis2Placement(), TurnedPlacement()}) {
    // The rail runs along the placement's z axis (the working x axis), four control points.
    const QkVector3d o = placement.GetOrigin(), z = placement.GetZAxis();
    QkBSplineCurve* rail =
        MakeCurve(context, 3, {o, o + z * 1.0, o + z * 2.0, o + z * 5.0}, {0, 0, 0, 0, 1, 1, 1, 1});
    QkBSplineCurve* profile = MakeCurve(context, 2, {{0, 0, 0}, {1, 2, 0}, {3, 0, 1}}, {0, 0, 0, 1, 1, 1});
    // original and originalRail are identical to the inputs and serve as the reference values in
    // the checks below.
    QkBSplineCurve* original = MakeCurve(context, 2, {{0, 0, 0}, {1, 2, 0}, {3, 0, 1}}, {0, 0, 0, 1, 1, 1});
    QkBSplineCurve* originalRail =
        MakeCurve(context, 3, {o, o + z * 1.0, o + z * 2.0, o + z * 5.0}, {0, 0, 0, 0, 1, 1, 1, 1});
    ZvShieldedPointerVector<QkBSplineCurve> sections;
    ZvStdVector<double> parameters;
    ASSERT_EQ(MakeSweepCurves(context, profile, rail, placement, 4, sections, parameters), ZV_OK)
        << DescribeTrace();
    ASSERT_EQ(sections.Size(), 4u);
    ASSERT_EQ(parameters.IsOkay(), ZV_OK);
    for (uint32_t i = 0; i < 4; ++i) {
      // Four sections are placed at evenly spaced rail parameters i/3.
      EXPECT_DOUBLE_EQ(parameters[i], i / 3.0);
      QkVector3d railPoint, railStart;
      ASSERT_EQ(originalRail->EvaluatePoint(parameters[i], railPoint), 1000);
      ASSERT_EQ(originalRail->EvaluatePoint(0.0, railStart), 1000);
      for (double u : {0.0, 0.5, 1.0}) {
        QkVector3d p, q;
        ASSERT_EQ(sections.Get(i)->EvaluatePoint(u, p), 1000);
        ASSERT_EQ(original->EvaluatePoint(u, q), 1000);
        // A straight rail gives a pure translation: each section is the profile moved by the rail
        // point minus the rail start.
        EXPECT_LT(Distance(p, q + (railPoint - railStart)), 1e-12) << i << " " << u;
      }
    }
    // The swept surface passes through the sections at their rail parameters.
    QkCurve* railCopy = nullptr;
    QkCurve* profileCopy = nullptr;
    // The surface sweep is given fresh copies. All six curves are deleted at the end of each
    // placement's loop.
    ASSERT_EQ(originalRail->Copy(context, railCopy), 1000);
    ASSERT_EQ(original->Copy(context, profileCopy), 1000);
    QkBSplineCurve* rail2 = static_cast<QkBSplineCurve*>(railCopy);
    QkBSplineCurve* profile2 = static_cast<QkBSplineCurve*>(profileCopy);
    ZvStdAutoPtr<QkBSplineSurface> surface;
    ASSERT_EQ(MakeSweepSurface(context, profile2, rail2, placement, surface), ZV_OK)
        << DescribeTrace();
    for (uint32_t i = 0; i < 4; ++i) {
      QkVector3d p;
      ASSERT_EQ(sections.Get(i)->EvaluatePoint(0.5, p), 1000);
      // At u = 0.5 and v = parameters[i], the surface must meet the midpoint of section i.
      EXPECT_LT(Distance(PointAt(surface.get(), 0.5, parameters[i]), p), 1e-12);
    }
    for (QkBSplineCurve* c : {rail, profile, original, originalRail, rail2, profile2}) delete c;
  }
}

TEST_F(ZvSweepTest, ACircularRailInTheWorkingPlaneKeepsItsNormal) {
  // The working XY plane is the plane of the placement's z and x axes; for the identity
  // placement, the plane y = 0 through the origin.
  QkAxis2Placement circlePlacement;
  // The circle's axes (0, 0, 1) and (1, 0, 0) place the 270 degree arc of radius 2 in the plane y
  // = 0.
  ASSERT_EQ(circlePlacement.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1),
                                         QkVector3d(1, 0, 0)),
            1000);
  uint32_t count = 0;
  QkBSplineCurve* rail = nullptr;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, circlePlacement, 2.0, 0.0, 270.0, 0,
                                           rail),
            1000);
  // In working coordinates the rail lies in the XY plane: its normals stay (0, 0, 1).
  QkAxis2Placement working;
  ASSERT_EQ(working.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)),
            1000);
  ZvStdVector<double> parameters;
  for (int i = 0; i <= 8; ++i) parameters.push_back(i / 8.0);
  ASSERT_EQ(parameters.IsOkay(), ZV_OK);
  QkMatrix m(4, 4);
  double* rows[4] = {m[0], m[1], m[2], m[3]};
  ASSERT_EQ(working.GetMatrix(rows), 1000);
  // The rail is transformed by the matrix of the working placement, whose axes are (0, 1, 0) and
  // (0, 0, 1). The normals below are then taken against (0, 0, 1) at nine even parameters.
  ASSERT_EQ(rail->Transform(m), 1000);
  ZvStdVector<QkVector3d> normals;
  ASSERT_EQ(ComputeProjectionNormalVectors(rail, QkVector3d(0, 0, 1), parameters, normals), ZV_OK);
  ASSERT_EQ(normals.IsOkay(), ZV_OK);
  ASSERT_EQ(normals.size(), 9u);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_LT(Distance(normals[i], QkVector3d(0, 0, 1)), 1e-14) << i;
  delete rail;
}

TEST_F(ZvSweepTest, ARailOfTwoControlPointsGivesTwoSections) {
  QkBSplineCurve* rail = MakeCurve(context, 1, {{0, 0, 0}, {0, 0, 3}}, {0, 0, 1, 1});
  QkBSplineCurve* profile = MakeCurve(context, 1, {{0, 0, 0}, {1, 1, 0}}, {0, 0, 1, 1});
  ZvStdAutoPtr<QkBSplineSurface> surface;
  ASSERT_EQ(MakeSweepSurface(context, profile, rail, QkAxis2Placement(), surface), ZV_OK)
      << DescribeTrace();
  // Under the identity placement the rail is along z, so the end (1, 1, 0) of the profile is moved
  // by 3 at v = 1.
  EXPECT_LT(Distance(PointAt(surface.get(), 1, 0), QkVector3d(1, 1, 0)), 1e-14);
  EXPECT_LT(Distance(PointAt(surface.get(), 1, 1), QkVector3d(1, 1, 3)), 1e-14);
  // The two sections follow from the rail's two control points.
  EXPECT_EQ(surface->GetNumberControlPoints(QK_V_PARAM), 2u);
  delete rail;
  delete profile;
}

TEST_F(ZvSweepTest, AStartAlongTheTangentCannotBeProjected) {
  QkBSplineCurve* rail = MakeCurve(context, 1, {{0, 0, 0}, {0, 0, 3}}, {0, 0, 1, 1});
  ZvStdVector<QkVector3d> normals;
  const ZvStdVector<double> parameters = Values({0, 0.5, 1});
  // The start (0, 0, 2) is parallel to the rail's tangent (0, 0, 1), so no normal can be projected
  // and the input is refused.
  EXPECT_EQ(ComputeProjectionNormalVectors(rail, QkVector3d(0, 0, 2), parameters, normals),
            ZV_INVALID_INPUT);
  EXPECT_TRUE(TraceHas(ZV_INVALID_INPUT, "ZvRuvoMath")) << DescribeTrace();
  // In a sweep the start (0, 0, 1) meets a rail along the working x axis only when it runs
  // along it: a rail along the placement's x axis is the working y axis, so a rail along the
  // working z axis (the placement's y axis) is refused.
  QkBSplineCurve* upRail = MakeCurve(context, 1, {{0, 0, 0}, {0, 3, 0}}, {0, 0, 1, 1});
  QkBSplineCurve* profile = MakeCurve(context, 1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1});
  ZvStdAutoPtr<QkBSplineSurface> surface;
  EXPECT_EQ(MakeSweepSurface(context, profile, upRail, QkAxis2Placement(), surface),
            ZV_INVALID_INPUT);
  // The refused sweep must leave the holder null.
  EXPECT_EQ(surface.get(), nullptr);
  for (QkBSplineCurve* c : {rail, upRail, profile}) delete c;
}

}  // namespace
