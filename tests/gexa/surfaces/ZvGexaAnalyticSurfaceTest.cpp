// The analytic surfaces as objects: unbounded surfaces and their bounding, the setters of each
// kind with their refusals, transforms, copies and what a default-constructed surface holds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::RecordOf;
using zvgexatest::TiltedFrame;

// Fixture with no members of its own, so every test here runs under GexaTest's setup and teardown
// alone.
class ZvGexaAnalyticSurfaceTest : public GexaTest {};

// Holds the four bounds in the order GetParameterRange fills them, so a test can check each bound
// on its own after one call.
struct Range {
  double umin, umax, vmin, vmax;
};

// Starts from zeroed bounds and reports a failed read as a non-fatal expectation. The caller
// therefore still gets a Range and its own checks run as well.
Range RangeOf(const ZvGexaSurface& s) {
  Range r{};
  EXPECT_EQ(s.GetParameterRange(r.umin, r.umax, r.vmin, r.vmax), ZV_OK);
  return r;
}

// The box from 0 to 1 on each axis, used as the bounding box in several tests below.
const minmaxbox kUnitBox{0, 1, 0, 1, 0, 1};

// The plane, cylinder and cone are each built without a range, so each is unbounded. Each one
// refuses the NURBS form, the box and the closure query with the same code, and the lookup gives
// that code's message. IsClosed is primed with inU true and inV false, so the checks after it show
// that the refusal leaves both outputs as they were.
TEST_F(ZvGexaAnalyticSurfaceTest, UnboundedSurfacesCannotBeConverted) {
  const ZvCoordinateSystem f = TiltedFrame();
  auto plane = std::make_shared<ZvGexaPlane>();
  plane->SetPlane(f);
  auto cylinder = std::make_shared<ZvGexaCylinder>();
  cylinder->SetCylinder(f, 2);
  auto cone = std::make_shared<ZvGexaCone>();
  cone->SetCone(f, 1, 0.3);
  // The surfaces are held through base-class pointers, so the same checks run through the shared
  // interface for every kind.
  for (const std::shared_ptr<ZvGexaSurface>& s :
       std::vector<std::shared_ptr<ZvGexaSurface>>{plane, cylinder, cone}) {
    SCOPED_TRACE(s->GetMinorType());
    EXPECT_TRUE(s->IsInfinite());
    ZvGexaStack stack;
    surface* record = nullptr;
    EXPECT_EQ(s->MakeNurbs(stack(), 0.001, record), 2326);
    minmaxbox box;
    EXPECT_EQ(s->GetMinMaxBox(box), 2326);
    bool inU = true, inV = false;
    EXPECT_EQ(s->IsClosed(inU, inV), 2326);
    EXPECT_TRUE(inU);
    EXPECT_FALSE(inV);
    EXPECT_STREQ(ZvLookupErrorMessage(2326), "Cannot create infinite surface");
  }
}

// A plane with an empty rectangle and scale 2, bounded by the unit box, gets u and v from 0 to
// 0.5. That is the box's extent of 1 divided by the scale of 2. After bounding it no longer counts
// as infinite.
TEST_F(ZvGexaAnalyticSurfaceTest, BoundingGivesThePinnedRanges) {
  ZvGexaPlane plane;
  plane.SetPlane(ZvCoordinateSystem(), 0, 0, 0, 0, 2);
  ASSERT_EQ(plane.BoundInfinite(&kUnitBox), ZV_OK);
  Range r = RangeOf(plane);
  EXPECT_EQ(r.umin, 0);
  EXPECT_EQ(r.umax, 0.5);
  EXPECT_EQ(r.vmin, 0);
  EXPECT_EQ(r.vmax, 0.5);
  EXPECT_FALSE(plane.IsInfinite());
  // The points form is the box form for a plane.
  ZvGexaPlane other;
  other.SetPlane(ZvCoordinateSystem(), 0, 0, 0, 0, 2);
  ZvStdVector<point> points;
  points.push_back(P(5, 5, 5));
  ASSERT_EQ(points.IsOkay(), ZV_OK);
  ASSERT_EQ(other.BoundInfinite(&kUnitBox, points), ZV_OK);
  EXPECT_EQ(RecordOf(&other), RecordOf(&plane));
  // A range narrower than 1e-10 is widened by 0.1; reversed bounds stay reversed.
  ASSERT_EQ(plane.BoundInfinite(3, 3, 0, 5), ZV_OK);
  r = RangeOf(plane);
  EXPECT_EQ(r.umin, 2.9);
  EXPECT_EQ(r.umax, 3.1);
  EXPECT_EQ(r.vmin, 0);
  EXPECT_EQ(r.vmax, 5);
  // Here u is reversed (4 above 1) and is kept as given. v spans only 1e-11, so vmin moves out by
  // 0.1 from 2 to 1.9.
  ASSERT_EQ(plane.BoundInfinite(4, 1, 2, 2 + 1e-11), ZV_OK);
  r = RangeOf(plane);
  EXPECT_EQ(r.umin, 4);
  EXPECT_EQ(r.umax, 1);
  EXPECT_EQ(r.vmin, 1.9);

  ZvGexaCylinder cylinder;
  cylinder.SetCylinder(ZvCoordinateSystem(), 0.5);
  // For the cylinder of radius 0.5, v becomes the box's 0..1 with 0.1 added at each end. The check
  // uses a tolerance because -0.1 and 1.1 do not come out exact in binary. u covers a full turn
  // from 0 to 360.
  ASSERT_EQ(cylinder.BoundInfinite(&kUnitBox), ZV_OK);
  r = RangeOf(cylinder);
  EXPECT_NEAR(r.vmin, -0.1, 1e-15);
  EXPECT_NEAR(r.vmax, 1.1, 1e-15);
  EXPECT_EQ(r.umin, 0);
  EXPECT_EQ(r.umax, 360);
  // The requested vmin of 1e-13 comes back as exactly 0, while vmax of 5 is kept.
  ASSERT_EQ(cylinder.BoundInfinite(0, 360, 1e-13, 5), ZV_OK);
  r = RangeOf(cylinder);
  EXPECT_EQ(r.vmin, 0);
  EXPECT_EQ(r.vmax, 5);
  // Bounding with an empty v range (0..0) puts the cylinder back into the infinite state.
  ASSERT_EQ(cylinder.BoundInfinite(0, 360, 0, 0), ZV_OK);
  EXPECT_TRUE(cylinder.IsInfinite());

  ZvGexaCone cone;
  cone.SetCone(ZvCoordinateSystem(), 1, 0.3);
  // Unlike the cylinder, the cone's v range is the box's 0..1 with no 0.1 added at either end.
  ASSERT_EQ(cone.BoundInfinite(&kUnitBox), ZV_OK);
  r = RangeOf(cone);
  EXPECT_EQ(r.vmin, 0);
  EXPECT_EQ(r.vmax, 1);
}

// Every case bounds a fresh cone with radius 1 and half angle pi/4, using a box and optional
// points. When the box holds both sheets, a point at the apex decides nothing and the next point's
// side picks the sheet. With no points, a box near the apex runs to the apex, while the far box at
// z 10..11 keeps its own range.
TEST_F(ZvGexaAnalyticSurfaceTest, TheConeChoosesItsSideOfTheApexFromThePoints) {
  // r1 = 1, alpha = pi / 4, scale 1: the apex at v = -1 (local z = -1).
  struct Case {
    const char* name;
    minmaxbox box;
    std::vector<point> points;
    double vmin, vmax;
  };
  ZvGexaCone probe;
  probe.SetCone(ZvCoordinateSystem(), 1, kPi / 4);
  // The apex v comes from a probe cone, so the expected ranges use the value the class computes.
  const double apex = probe.GetApexV();
  const std::vector<Case> cases = {
      {"both sheets, first point below", {-3, 3, -3, 3, -3, 3}, {P(0, 0, -1), P(1, 1, -2)}, -3,
       apex},
      {"both sheets, first point above", {-3, 3, -3, 3, -3, 3}, {P(0, 0, -1), P(0, 2, 1)}, apex, 3},
      {"both sheets, no point decides", {-3, 3, -3, 3, -3, 3}, {P(0, 0, -1)}, -3, 3},
      {"beside the apex, near", {-0.5, 0.5, -0.5, 0.5, 0, 1}, {}, apex, 1},
      {"beside the apex, far", {-0.1, 0.1, -0.1, 0.1, 10, 11}, {}, 10, 11},
      {"below the apex, near", {-0.5, 0.5, -0.5, 0.5, -3, -2}, {}, -3, apex},
  };
  // A fresh cone is built for each case, so no case starts from the bounds a previous case set.
  for (const Case& c : cases) {
    ZvGexaCone cone;
    cone.SetCone(ZvCoordinateSystem(), 1, kPi / 4);
    ZvStdVector<point> points;
    // The points are copied into the library's vector type, and its state is checked before
    // BoundInfinite reads it.
    for (const point& p : c.points) points.push_back(p);
    ASSERT_EQ(points.IsOkay(), ZV_OK);
    ASSERT_EQ(cone.BoundInfinite(&c.box, points), ZV_OK) << c.name;
    const Range r = RangeOf(cone);
    EXPECT_EQ(r.vmin, c.vmin) << c.name;
    EXPECT_EQ(r.vmax, c.vmax) << c.name;
  }
}

// With coefficients (0, 0, 2, 4), the expected origin (0, 0, 2) and normal (0, 0, 1) fit the plane
// 2z = 4. With (0, 0, -2, 4), both flip, giving z = -2 and normal (0, 0, -1).
TEST_F(ZvGexaAnalyticSurfaceTest, PlaneSetters) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(0, 0, 2, 4), ZV_OK);
  EXPECT_TRUE(Near(plane.GetSystem().GetOrigin(), P(0, 0, 2), 0));
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(0, 0, 1), 0));
  EXPECT_TRUE(plane.IsInfinite());
  ASSERT_EQ(plane.SetPlane(0, 0, -2, 4), ZV_OK);
  EXPECT_TRUE(Near(plane.GetSystem().GetOrigin(), P(0, 0, -2), 0));
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(0, 0, -1), 0));
  ASSERT_EQ(plane.SetPlane(3, 0, 0, 0), ZV_OK);  // through the world origin: the normal as given
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(1, 0, 0), 0));
  // The record is captured before the refused calls, so the check at the end proves that none of
  // them changed the plane.
  const std::string before = RecordOf(&plane);
  // A normal of length 1e-11 is refused.
  EXPECT_EQ(plane.SetPlane(0, 1e-11, 0, 4), ZV_FAIL);
  EXPECT_EQ(plane.SetPlane(P(1, 1, 1), P(0, 0, 0)), ZV_FAIL);
  // The three points lie on one line, so they give no plane; the call returns its own code rather
  // than ZV_FAIL.
  EXPECT_EQ(plane.SetPlaneFromPoints(P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)), 2161);
  EXPECT_EQ(RecordOf(&plane), before);

  // The x axis follows p1 - p0, and z is x cross y, giving the standard frame here.
  ASSERT_EQ(plane.SetPlaneFromPoints(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), ZV_OK);
  EXPECT_TRUE(Near(plane.GetSystem().GetXAxis(), P(1, 0, 0), 0));
  EXPECT_TRUE(Near(plane.GetSystem().GetYAxis(), P(0, 1, 0), 0));
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(0, 0, 1), 0));
  // p1 - p0 = (2, 0, 0) and p2 - p0 = (4, 0, 3). Their cross product is (0, -6, 0), which
  // normalises to the expected (0, -1, 0).
  ASSERT_EQ(plane.SetPlaneFromPoints(P(1, 1, 1), P(3, 1, 1), P(5, 1, 4)), ZV_OK);
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(0, -1, 0), 0));
  // The axes (0, 2, 0) and (-2, 0, 0) have length 2, yet the scale stays 1. Their cross product,
  // (0, 0, 4), normalises to the z axis (0, 0, 1).
  ASSERT_EQ(plane.SetPlane(P(1, 2, 3), P(0, 2, 0), P(-2, 0, 0), 1, 2, 3, 4), ZV_OK);
  EXPECT_EQ(plane.GetScale(), 1);
  EXPECT_TRUE(Near(plane.GetSystem().GetZAxis(), P(0, 0, 1), 0));
  ASSERT_EQ(plane.SetPlane(P(1, 2, 3), P(0, 0, 5)), ZV_OK);
  EXPECT_TRUE(plane.IsInfinite());
  EXPECT_TRUE(Near(plane.GetSystem().GetXAxis(), P(0, 1, 0), 0));
  point foot;
  // The foot keeps x and y and takes the plane's z of 3. The offset from the origin is (6, 6, 0).
  // With x = (0, 1, 0), y = z cross x = (-1, 0, 0), so u = 6 and v = -6.
  ASSERT_EQ(plane.ProjectToPlane(P(7, 8, 9), foot), ZV_OK);
  EXPECT_TRUE(Near(foot, P(7, 8, 3), 1e-14));
  double u = 0, v = 0;
  ASSERT_EQ(plane.ProjectToPlane(P(7, 8, 9), u, v), ZV_OK);
  EXPECT_NEAR(u, 6, 1e-14);  // along x = (0, 1, 0)
  EXPECT_NEAR(v, -6, 1e-14);
}

// A bounded plane with u from 0 to 2 and v from 0 to 3 becomes a bilinear patch with knots {0, 0,
// 2, 2} and {0, 0, 3, 3}. The corners are listed u-major, so pole P[k / 2][k % 2] is matched
// exactly against the point evaluated at corner k.
TEST_F(ZvGexaAnalyticSurfaceTest, ThePlanePatchAndItsRefusals) {
  ZvGexaPlane plane;
  plane.SetPlane(TiltedFrame(), 0, 2, 0, 3, 1);
  ZvGexaStack stack;
  surface* record = nullptr;
  ASSERT_EQ(plane.MakeNurbs(stack(), 1e-9, record), ZV_OK);
  EXPECT_EQ(std::vector<double>(record->U, record->U + 4), (std::vector<double>{0, 0, 2, 2}));
  EXPECT_EQ(std::vector<double>(record->V, record->V + 4), (std::vector<double>{0, 0, 3, 3}));
  const double corners[4][2] = {{0, 0}, {0, 3}, {2, 0}, {2, 3}};
  for (int k = 0; k < 4; ++k) {
    point p, pole;
    ASSERT_EQ(plane.Evaluate(corners[k][0], corners[k][1], p), ZV_OK);
    A_euclid(&record->P[k / 2][k % 2], &pole);
    EXPECT_TRUE(Near(pole, p, 0)) << k;
  }
  EXPECT_EQ(U_issurr(record), 0);
  // Not the plane's own parameters: no form over a parameter box.
  EXPECT_EQ(plane.MakeNurbs(stack(), 1e-9, 0, 1, 0, 1, record), ZV_FAIL);
  // An empty rectangle that is not infinite.
  ZvGexaPlane flat;
  // An empty v range (1..1) ends in an assertion code rather than a patch.
  flat.SetPlane(TiltedFrame(), 0, 2, 1, 1, 1);
  EXPECT_EQ(flat.MakeNurbs(stack(), 1e-9, record), ZV_ASSERT_FAILURE);
  // A reversed u range (2..0) also ends in an assertion code.
  flat.SetPlane(TiltedFrame(), 2, 0, 0, 1, 1);
  EXPECT_EQ(flat.MakeNurbs(stack(), 1e-9, record), ZV_ASSERT_FAILURE);
}

TEST_F(ZvGexaAnalyticSurfaceTest, TransformsScaleRadiiAndSheets) {
  ZvGexaStack stack;
  // A uniform doubling, a stretch by 2, 3 and 4 along x, y and z, and a mirror in z.
  const double doubling[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
  const double stretching[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
  const double mirroring[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
  rmatrix* twice = zvgexatest::Matrix(stack(), doubling);
  rmatrix* stretch = zvgexatest::Matrix(stack(), stretching);
  rmatrix* mirror = zvgexatest::Matrix(stack(), mirroring);

  // The same point moves with the surface.
  ZvGexaPlane plane;
  // A plane with scale 1.5 is doubled. Its scale becomes 3, and the point at the same (u, v) moves
  // to twice its old coordinates.
  plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1.5);
  point before, after;
  ASSERT_EQ(plane.Evaluate(0.5, 0.25, before), ZV_OK);
  ASSERT_EQ(plane.Transform(twice), ZV_OK);
  EXPECT_EQ(plane.GetScale(), 3);
  ASSERT_EQ(plane.Evaluate(0.5, 0.25, after), ZV_OK);
  EXPECT_TRUE(Near(after, P(2 * before.x, 2 * before.y, 2 * before.z), 1e-15));

  ZvGexaCylinder cylinder;
  // The stretch takes radius 1 to 1 * 2 along x, the minor radius 0.5 to 0.5 * 3 along y, and the
  // v scale 1 to 1 * 4 along z.
  cylinder.SetCylinder(ZvCoordinateSystem(), 1, 0.5, 0, 1, 1);
  ASSERT_EQ(cylinder.Transform(stretch), ZV_OK);
  EXPECT_EQ(cylinder.GetRadius(), 2);
  EXPECT_EQ(cylinder.GetMinorRadius(), 1.5);
  EXPECT_EQ(cylinder.GetVScale(), 4);

  ZvGexaCone cone;
  cone.SetCone(TiltedFrame(), 1, 0.4, -1, 2, 1);
  ZvGexaCone mirrored;
  mirrored.SetCone(TiltedFrame(), 1, 0.4, -1, 2, 1);
  // The mirrored cone keeps a right-handed frame by negating its semi-angle to -0.4. Each sampled
  // (u, v) then evaluates to the original point with z negated.
  ASSERT_EQ(mirrored.Transform(mirror), ZV_OK);
  EXPECT_EQ(mirrored.GetSemiAngle(), -0.4);
  for (const double u : {0.0, 100.0, 250.0})
    for (const double v : {-1.0, 0.5, 2.0}) {
      ASSERT_EQ(cone.Evaluate(u, v, before), ZV_OK);
      ASSERT_EQ(mirrored.Evaluate(u, v, after), ZV_OK);
      EXPECT_TRUE(Near(after, P(before.x, before.y, -before.z), 1e-14)) << u << " " << v;
    }

  ZvGexaSphere sphere;
  sphere.SetSphere(P(1, 2, 3), 2);
  // Doubling scales the radius from 2 to 4 and the centre from (1, 2, 3) to (2, 4, 6). The
  // non-uniform stretch is refused.
  ASSERT_EQ(sphere.Transform(twice), ZV_OK);
  EXPECT_EQ(sphere.GetRadius(), 4);
  EXPECT_TRUE(Near(sphere.GetSystem().GetOrigin(), P(2, 4, 6), 0));
  EXPECT_EQ(sphere.Transform(stretch), ZV_FAIL);

  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetDegenerateTorus(TiltedFrame(), 1, 2, true), ZV_OK);
  // Both torus radii double, from 1 and 2 to 2 and 4, while the stretch is refused just as it is
  // for the sphere.
  ASSERT_EQ(torus.Transform(twice), ZV_OK);
  EXPECT_EQ(torus.GetMajorRadius(), 2);
  EXPECT_EQ(torus.GetMinorRadius(), 4);
  EXPECT_EQ(torus.Transform(stretch), ZV_FAIL);
}

TEST_F(ZvGexaAnalyticSurfaceTest, CylinderConeAndSphereSetters) {
  const point o = P(1, 2, 3), x = P(0, 2, 0), y = P(0, 0, 3), z = P(4, 0, 0);
  ZvGexaCylinder cylinder;
  // A cylinder set from only a frame and a radius has vmin equal to negative zero. signbit tells
  // it apart from +0, which EXPECT_EQ alone could not.
  ASSERT_EQ(cylinder.SetCylinder(ZvCoordinateSystem(), 2), ZV_OK);
  Range r = RangeOf(cylinder);
  EXPECT_TRUE(std::signbit(r.vmin));
  EXPECT_EQ(r.vmax, 0);
  EXPECT_TRUE(cylinder.IsInfinite());
  EXPECT_TRUE(cylinder.IsCircular());
  // The axes have lengths 2, 3 and 4 and are normalised, so z becomes (1, 0, 0). The argument 2
  // comes back as the symmetric range -2..2, and 0.5 comes back as the v scale.
  ASSERT_EQ(cylinder.SetCylinder(o, x, y, z, 1.5, 2, 0.5), ZV_OK);
  r = RangeOf(cylinder);
  EXPECT_EQ(r.vmin, -2);
  EXPECT_EQ(r.vmax, 2);
  EXPECT_EQ(cylinder.GetVScale(), 0.5);
  EXPECT_TRUE(Near(cylinder.GetSystem().GetZAxis(), P(1, 0, 0), 0));
  ASSERT_EQ(cylinder.SetCylinder(o, x, y, z, 1.5), ZV_OK);
  EXPECT_TRUE(cylinder.IsInfinite());
  // The axis (0, 0, -3) is normalised to (0, 0, -1).
  ASSERT_EQ(cylinder.SetCylinder(o, P(0, 0, -3), 1), ZV_OK);
  EXPECT_TRUE(Near(cylinder.GetSystem().GetZAxis(), P(0, 0, -1), 0));
  ASSERT_EQ(cylinder.SetCylinder(ZvCoordinateSystem(), 2, 1, 3, 1), ZV_OK);
  EXPECT_FALSE(cylinder.IsCircular());
  const std::string before = RecordOf(&cylinder);
  EXPECT_EQ(cylinder.SetCylinder(o, P(0, 0, 0), 1), ZV_FAIL);
  // x cross y, (0, 2, 0) cross (0, 0, 3), points along +x, so the given z of (-4, 0, 0) reverses
  // the frame.
  EXPECT_EQ(cylinder.SetCylinder(o, x, y, P(-4, 0, 0), 1), ZV_FAIL);  // left-handed
  EXPECT_EQ(RecordOf(&cylinder), before);

  ZvGexaCone cone;
  // Radii 1 and 2 a height of 1 apart give tan(angle) = (2 - 1) / 1 = 1, so the half angle is
  // pi/4.
  ASSERT_EQ(cone.SetCone(o, P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 1, 2, 1), ZV_OK);
  EXPECT_NEAR(cone.GetSemiAngle(), kPi / 4, 1e-15);
  r = RangeOf(cone);
  EXPECT_EQ(r.vmin, 0);
  EXPECT_EQ(r.vmax, 1);
  EXPECT_EQ(cone.GetVScale(), 1);
  // The radius of 1 shrinks at slope 1, so it reaches zero at v = -1. That is where the apex point
  // (0, 0, -1) lies.
  ASSERT_EQ(cone.SetCone(ZvCoordinateSystem(), 1, kPi / 4, 0, 1, 1), ZV_OK);
  EXPECT_NEAR(cone.GetApexV(), -1, 1e-15);
  point apex;
  ASSERT_EQ(cone.GetApexPoint(apex), ZV_OK);
  EXPECT_TRUE(Near(apex, P(0, 0, -1), 1e-15));
  ASSERT_EQ(cone.SetCone(o, P(0, 5, 0), 2, 0.1), ZV_OK);
  EXPECT_TRUE(cone.IsInfinite());
  EXPECT_EQ(cone.GetRadius(), 2);
  EXPECT_EQ(cone.SetCone(o, P(0, 0, 0), 2, 0.1), ZV_FAIL);
  ASSERT_EQ(cone.SetCone(o, x, y, z, 2, 0.1, -1, 1, 3), ZV_OK);
  EXPECT_EQ(cone.GetVScale(), 3);
  ASSERT_EQ(cone.SetCone(o, x, y, z, 2, 0.1), ZV_OK);
  EXPECT_TRUE(cone.IsInfinite());

  ZvGexaSphere sphere;
  // With radius 2 about (1, 2, 3), (0, 0) lies at (3, 2, 3) and (0, pi/2) at the pole (1, 2, 5).
  // The sphere's range is in radians (2 pi, -pi/2), while the cylinder's u runs to 360.
  ASSERT_EQ(sphere.SetSphere(P(1, 2, 3), 2), ZV_OK);
  point p;
  ASSERT_EQ(sphere.Evaluate(0, 0, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(3, 2, 3), 0));
  ASSERT_EQ(sphere.Evaluate(0, kPi / 2, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(1, 2, 5), 1e-15));
  r = RangeOf(sphere);
  EXPECT_EQ(r.umax, 6.283185307179586);
  EXPECT_EQ(r.vmin, -1.5707963267948966);
  // A zero z axis is refused, and the radius stays at the 2 set before.
  EXPECT_EQ(sphere.SetSphere(o, x, y, P(0, 0, 0), 5), 2161);
  EXPECT_EQ(sphere.GetRadius(), 2);
  ZvGexaStack stack;
  surface* record = nullptr;
  // The sphere refuses the NURBS form over a parameter box and refuses bounding. It is never
  // reported as infinite.
  EXPECT_EQ(sphere.MakeNurbs(stack(), 0.001, 0, 1, 0, 1, record), ZV_FAIL);
  EXPECT_EQ(sphere.BoundInfinite(&kUnitBox), ZV_FAIL);
  EXPECT_FALSE(sphere.IsInfinite());
}

// Each case starts from a torus with radii 7 and 5, runs one setter, and checks the returned code
// and the radii held afterwards. A zero in the table stands for keeping 7 or 5, so a radius of
// exactly zero cannot be expected here.
TEST_F(ZvGexaAnalyticSurfaceTest, TorusSetters) {
  const point o = P(0, 0, 0), x = P(1, 0, 0), y = P(0, 1, 0), z = P(0, 0, 1);
  struct Case {
    const char* name;
    std::function<ZvResultCode(ZvGexaTorus&)> set;
    ZvResultCode code;
    double major, minor;  // what the torus holds afterwards (0: the earlier values)
  };
  const std::vector<Case> cases = {
      {"ordinary from axes", [&](ZvGexaTorus& t) { return t.SetTorus(o, x, y, z, 3, 1); }, 1000, 3,
       1},
      {"degenerate from axes", [&](ZvGexaTorus& t) { return t.SetTorus(o, x, y, z, 2, 3); }, 1001,
       2, 3},
      {"degenerate about an axis", [&](ZvGexaTorus& t) { return t.SetTorus(o, z, 2, 3); }, 1001, 2,
       3},
      {"horn about an axis", [&](ZvGexaTorus& t) { return t.SetTorus(o, z, 2, 2); }, 1000, 2, 2},
      {"degenerate by name", [&](ZvGexaTorus& t) { return t.SetDegenerateTorus(o, x, y, z, 2, 3, true); },
       1000, 2, 3},
      {"horn by the degenerate name",
       [&](ZvGexaTorus& t) { return t.SetDegenerateTorus(o, z, 2, 2, true); }, 1001, 2, 2},
      {"ordinary by the degenerate name",
       [&](ZvGexaTorus& t) { return t.SetDegenerateTorus(ZvCoordinateSystem(), 3, 1, false); },
       1001, 3, 1},
      {"zero minor radius", [&](ZvGexaTorus& t) { return t.SetTorus(o, x, y, z, 3, 0); }, 1001, 0,
       0},
      {"negative major radius",
       [&](ZvGexaTorus& t) { return t.SetTorus(ZvCoordinateSystem(), -3, 1); }, 1001, 0, 0},
      {"zero axis", [&](ZvGexaTorus& t) { return t.SetTorus(o, P(0, 0, 0), 3, 1); }, 1001, 0, 0},
      {"left-handed axes",
       [&](ZvGexaTorus& t) { return t.SetDegenerateTorus(o, x, y, P(0, 0, -1), 1, 2, true); },
       1001, 0, 0},
  };
  for (const Case& c : cases) {
    ZvGexaTorus torus;
    ASSERT_EQ(torus.SetTorus(ZvCoordinateSystem(), 7, 5), ZV_OK);
    EXPECT_EQ(c.set(torus), c.code) << c.name;
    EXPECT_EQ(torus.GetMajorRadius(), c.major ? c.major : 7) << c.name;
    EXPECT_EQ(torus.GetMinorRadius(), c.minor ? c.minor : 5) << c.name;
  }
  ZvGexaTorus torus;
  // Set by the degenerate setter with true, the torus names itself as degenerate and reports the
  // outer selection.
  ASSERT_EQ(torus.SetDegenerateTorus(o, x, y, z, 2, 3, true), ZV_OK);
  ZvStdString text;
  ASSERT_EQ(torus.GetTypeString(text), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(text), "degenerate torus");
  EXPECT_TRUE(torus.GetSelectOuter());
  EXPECT_TRUE(torus.IsDegenerate());
  ZvGexaStack stack;
  surface* record = nullptr;
  EXPECT_EQ(torus.MakeNurbs(stack(), 0.001, 0, 1, 0, 1, record), ZV_FAIL);
  // A torus without geometry cannot be copied.
  ZvGexaSurface* copy = nullptr;
  EXPECT_EQ(ZvGexaTorus().MakeCopy(copy), ZV_FAIL);
  // A failed copy leaves the output pointer null.
  EXPECT_EQ(copy, nullptr);
}

TEST_F(ZvGexaAnalyticSurfaceTest, DefaultSurfacesHoldZerosAndCopiesCarryTheAttributes) {
  std::vector<std::unique_ptr<ZvGexaSurface>> defaults;
  defaults.emplace_back(new ZvGexaPlane);
  defaults.emplace_back(new ZvGexaCylinder);
  defaults.emplace_back(new ZvGexaCone);
  defaults.emplace_back(new ZvGexaSphere);
  defaults.emplace_back(new ZvGexaTorus);
  // Every default surface writes a frame at the world origin with unit axes, followed by a line of
  // its own zeros. Plane, cylinder and cone end that line with a 1.
  const char* const frame = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  const std::string expected[] = {
      std::string("ZvGexaPlane\n") + frame + "0 0 0 0 1\n",
      std::string("ZvGexaCylinder\n") + frame + "0 0 0 0 1\n",
      std::string("ZvGexaCone\n") + frame + "0 0 0 0 0 1\n",
      std::string("ZvGexaSphere\n") + frame + "0\n",
      std::string("ZvGexaTorus\n") + frame + "0 0 0\n"};
  for (size_t i = 0; i < defaults.size(); ++i) EXPECT_EQ(RecordOf(defaults[i].get()), expected[i]);

  // Each table row gets a named attribute before copying. The copy must match its source in
  // record, attribute types and minor type. owned deletes the copy at the end of each row.
  for (const zvgexatest::AnalyticRow& row : zvgexatest::AnalyticTable()) {
    row.surface->AddAttribute(zvgexatest::Named(row.name));
    ZvGexaSurface* copy = nullptr;
    ASSERT_EQ(row.surface->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaSurface> owned(copy);
    EXPECT_EQ(RecordOf(copy), RecordOf(row.surface.get()));
    EXPECT_EQ(zvgexatest::Types(copy->GetFirstAttribute()),
              zvgexatest::Types(row.surface->GetFirstAttribute()));
    EXPECT_EQ(copy->GetMinorType(), row.surface->GetMinorType());
  }
}

}  // namespace

TEST_F(ZvGexaAnalyticSurfaceTest, SpheresAndToriTakeAMirrorWithTheirLatitudeTurned) {
  // A right-handed frame cannot carry the mirrored parameters: the point at (u, v) moves to the
  // point at (u, -v), the radii stay positive and only scale.
  ZvGexaStack stack;
  // A mirror in z with a factor of 2 is non-uniform. The second matrix mirrors x and doubles every
  // axis alike.
  const double mirroring[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, 0}, {0, 0, 0, 1}};
  const double flat[4][4] = {{-2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
  rmatrix* mirror = zvgexatest::Matrix(stack(), mirroring);  // not uniform: refused
  rmatrix* uniform = zvgexatest::Matrix(stack(), flat);      // mirrors x, doubles
  // Gives what the uniform matrix does to a point, to compare with the moved surfaces.
  auto mirrored = [](const point& p) { return P(-2 * p.x, 2 * p.y, 2 * p.z); };

  ZvGexaSphere sphere, moved;
  sphere.SetSphere(TiltedFrame(), 1.5);
  moved.SetSphere(TiltedFrame(), 1.5);
  // The sphere's radius goes from 1.5 to 3, and the torus radii from 3 and 1 to 6 and 2. All stay
  // positive.
  ASSERT_EQ(moved.Transform(uniform), ZV_OK);
  EXPECT_EQ(moved.GetRadius(), 3);
  ZvGexaTorus torus, movedTorus;
  ASSERT_EQ(torus.SetTorus(TiltedFrame(), 3, 1, false), ZV_OK);
  ASSERT_EQ(movedTorus.SetTorus(TiltedFrame(), 3, 1, false), ZV_OK);
  ASSERT_EQ(movedTorus.Transform(uniform), ZV_OK);
  EXPECT_EQ(movedTorus.GetMajorRadius(), 6);
  EXPECT_EQ(movedTorus.GetMinorRadius(), 2);
  point before, after;
  for (const double u : {0.3, 2.0, 4.5})
    for (const double v : {-1.2, 0.1, 0.9}) {
      ASSERT_EQ(sphere.Evaluate(u, v, before), ZV_OK);
      ASSERT_EQ(moved.Evaluate(u, -v, after), ZV_OK);
      EXPECT_TRUE(Near(after, mirrored(before), 1e-13)) << "sphere " << u << " " << v;
      ASSERT_EQ(torus.Evaluate(u, v, before), ZV_OK);
      ASSERT_EQ(movedTorus.Evaluate(u, -v, after), ZV_OK);
      EXPECT_TRUE(Near(after, mirrored(before), 1e-13)) << "torus " << u << " " << v;
    }
  // Both refuse the non-uniform mirror, which the uniform one did not cause.
  EXPECT_EQ(sphere.Transform(mirror), ZV_FAIL);
  EXPECT_EQ(torus.Transform(mirror), ZV_FAIL);
}
