// Evaluation of the surfaces: derivatives against central differences, projection back to the
// parameters (with the seam and pole answers of each kind), singular sides, realigned frames and
// the small queries of each kind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::AnalyticRow;
using zvgexatest::AnalyticTable;
using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::TiltedFrame;

// Adds nothing to GexaTest; each test declares its own ZvGexaStack before building surfaces, so
// NURBS records made on it stay alive for the whole test.
class ZvGexaSurfaceEvaluationTest : public GexaTest {};

// Euclidean length, used to scale tolerances by the size of a derivative and to measure distances
// from a centre.
double Length(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Returns a·p + b·q. Passing b = 0 scales a single vector, e.g. Combine(-1, x, 0, x) gives -x and
// Combine(1 / L, c, 0, c) normalises c.
point Combine(double a, const point& p, double b, const point& q) {
  return P(a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z);
}

// Every surface of the fixture file with a parameter step that suits its units.
struct Subject {
  // Matched by exact string against the case names in DroppedPointsGetTheirParametersBack, so
  // these names must stay unique.
  std::string name;
  // Shared with the AnalyticTable rows, so the surfaces outlive the temporary table vector.
  std::shared_ptr<ZvGexaSurface> surface;
};

// Lists every analytic row in table order, then the bicubic and the rational NURBS surface. Both
// NURBS records are made on stack and the wrappers are given that stack, so the caller keeps it
// alive while the subjects are used.
std::vector<Subject> Subjects(stacks* stack) {
  std::vector<Subject> subjects;
  for (const AnalyticRow& row : AnalyticTable()) subjects.push_back({row.name, row.surface});
  subjects.push_back({"bicubic NURBS surface", std::make_shared<ZvGexaSURFACE>(
                                                   zvgexatest::BicubicRecord(stack), stack)});
  subjects.push_back({"rational NURBS surface", std::make_shared<ZvGexaSURFACE>(
                                                    zvgexatest::RationalRecord(stack), stack)});
  return subjects;
}

// For each subject, checks the analytic first and mixed derivatives at a 3 × 3 grid of interior
// points against central differences with a step of 1e-4 of each parameter range.
TEST_F(ZvGexaSurfaceEvaluationTest, DerivativesAgreeWithCentralDifferences) {
  ZvGexaStack stack;
  for (const Subject& subject : Subjects(stack())) {
    SCOPED_TRACE(subject.name);
    const ZvGexaSurface& s = *subject.surface;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(s.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    // For the bicubic patch, u in [0, 2] and v in [-1, 1] give hu = hv = 2e-4. Tying the step to
    // the range keeps it fair for ranges in degrees, radians or lengths alike.
    const double hu = (umax - umin) * 1e-4, hv = (vmax - vmin) * 1e-4;
    // The smallest fraction is 0.15 and the largest is 0.9, so u ± hu and v ± hv stay well inside
    // the parameter box.
    for (const double fu : {0.2, 0.55, 0.9})
      for (const double fv : {0.15, 0.6, 0.85}) {
        const double u = umin + (umax - umin) * fu, v = vmin + (vmax - vmin) * fv;
        point su, sv, suv;
        ASSERT_EQ(s.EvaluateDeriv(u, v, su, sv, suv), ZV_OK);
        point pu1, pu0, pv1, pv0, p11, p10, p01, p00;
        ASSERT_EQ(s.Evaluate(u + hu, v, pu1), ZV_OK);
        ASSERT_EQ(s.Evaluate(u - hu, v, pu0), ZV_OK);
        ASSERT_EQ(s.Evaluate(u, v + hv, pv1), ZV_OK);
        ASSERT_EQ(s.Evaluate(u, v - hv, pv0), ZV_OK);
        ASSERT_EQ(s.Evaluate(u + hu, v + hv, p11), ZV_OK);
        ASSERT_EQ(s.Evaluate(u + hu, v - hv, p10), ZV_OK);
        ASSERT_EQ(s.Evaluate(u - hu, v + hv, p01), ZV_OK);
        ASSERT_EQ(s.Evaluate(u - hu, v - hv, p00), ZV_OK);
        // (f(u + h) − f(u − h)) / 2h, written as the weights 0.5 / hu and −0.5 / hu; its error
        // shrinks with h².
        const point du = Combine(0.5 / hu, pu1, -0.5 / hu, pu0);
        const point dv = Combine(0.5 / hv, pv1, -0.5 / hv, pv0);
        // Mixed difference ((p11 − p10) − (p01 − p00)) / (4·hu·hv).
        const point duv = Combine(0.25 / (hu * hv), Combine(1, p11, -1, p10), -0.25 / (hu * hv),
                                  Combine(1, p01, -1, p00));
        // Relative to the size of the first derivatives (the mixed one may be 0).
        const double scale = Length(su) + Length(sv);
        // Relative tolerance 1e-6 of each derivative's own length. The mixed check uses the sum of
        // both first derivatives instead, because suv is zero on surfaces such as the plane.
        EXPECT_TRUE(Near(su, du, 1e-6 * Length(su))) << u << " " << v;
        EXPECT_TRUE(Near(sv, dv, 1e-6 * Length(sv))) << u << " " << v;
        EXPECT_TRUE(Near(suv, duv, 1e-6 * scale)) << u << " " << v;
      }
  }
}

// At u = 30% and v = 70% of the range, the normal call must return exactly the Evaluate point. Its
// normal must be su × sv divided by its length within 1e-15, so the orientation follows the
// parameter directions.
TEST_F(ZvGexaSurfaceEvaluationTest, UnitNormalsAreTheNormalisedCrossProduct) {
  ZvGexaStack stack;
  for (const Subject& subject : Subjects(stack())) {
    SCOPED_TRACE(subject.name);
    const ZvGexaSurface& s = *subject.surface;
    // Every subject, the analytic rows and both NURBS surfaces, must offer unit normals.
    ASSERT_TRUE(s.CanEvaluateUnitNormal());
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(s.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    const double u = umin + (umax - umin) * 0.3, v = vmin + (vmax - vmin) * 0.7;
    point p, n, q, su, sv, suv, cross;
    ASSERT_EQ(s.EvaluateUnitNormal(u, v, p, n), ZV_OK);
    ASSERT_EQ(s.Evaluate(u, v, q), ZV_OK);
    ASSERT_EQ(s.EvaluateDeriv(u, v, su, sv, suv), ZV_OK);
    G_veccro(&su, &sv, &cross);
    // Tolerance 0: the point from EvaluateUnitNormal must be bit-identical to Evaluate.
    EXPECT_TRUE(Near(p, q, 0));
    EXPECT_TRUE(Near(n, Combine(1 / Length(cross), cross, 0, cross), 1e-15));
  }
}

TEST_F(ZvGexaSurfaceEvaluationTest, DroppedPointsGetTheirParametersBack) {
  // Parameters inside each surface (u, v), and where the parameters are not the ones that come
  // back, the ones that do.
  struct Case {
    const char* name;
    // (u, v) are evaluated. (backU, backV) are what DropPoint must return for that point,
    // differing only where the kind picks another branch of the seam.
    double u, v, backU, backV;
  };
  // Cylinder u is in degrees and comes back shifted by 360 into the range around zero: 270 − 360 =
  // −90 and 200 − 360 = −160, while 135 stays. The sphere's u is in radians and stays at 3π/2
  // rather than −π/2.
  const Case cases[] = {
      {"plane patch, scale 2", 0.3, 1.7, 0.3, 1.7},
      {"circular cylinder", 135, 1.25, 135, 1.25},
      {"circular cylinder", 270, -0.5, -90, -0.5},  // the negative y side answers -90
      {"elliptic cylinder", 200, 2.5, -160, 2.5},
      {"cone frustum", 40, 1.5, 40, 1.5},
      {"cone over v -3 to 0.5", 100, -2, 100, -2},  // below the apex, from the other side
      {"sphere", 1, 0.4, 1, 0.4},
      {"sphere", 3 * kPi / 2, -0.3, 3 * kPi / 2, -0.3},  // not -pi / 2
      {"bicubic NURBS surface", 1.3, 0.2, 1.3, 0.2},
      {"rational NURBS surface", 0.7, 0.05, 0.7, 0.05},
  };
  ZvGexaStack stack;
  const std::vector<Subject> subjects = Subjects(stack());
  for (const Case& c : cases) {
    // Names repeat (two cylinder cases, two sphere cases), so u is added to tell the traces apart.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.u));
    const ZvGexaSurface* s = nullptr;
    // Linear search by name. A case naming no subject leaves s null, and the ASSERT_NE below stops
    // the test.
    for (const Subject& subject : subjects)
      if (subject.name == c.name) s = subject.surface.get();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->CanDropPoint());
    point p;
    ASSERT_EQ(s->Evaluate(c.u, c.v, p), ZV_OK);
    double u = 0, v = 0;
    ASSERT_EQ(s->DropPoint(p, u, v), ZV_OK);
    // 1e-9 on both parameters, so a drop to another branch of the seam (e.g. 270 instead of −90)
    // fails.
    EXPECT_NEAR(u, c.backU, 1e-9);
    EXPECT_NEAR(v, c.backV, 1e-9);
  }
}

// Points on the sphere's local z axis, both outside (±5) and inside (±0.5) the radius 2, drop to
// the pole on their own side: v = π/2 above the centre and −π/2 below it. u has no meaning there,
// but it must still be in [0, 2π).
TEST_F(ZvGexaSurfaceEvaluationTest, APointOnTheSpheresAxisDropsToAPole) {
  ZvGexaSphere sphere;
  sphere.SetSphere(TiltedFrame(P(1, 2, 3)), 2);
  const ZvCoordinateSystem& f = sphere.GetSystem();
  for (const double height : {5.0, 0.5, -0.5, -5.0}) {
    point p;
    // Local (0, 0, height) is on the polar axis of the tilted frame.
    f.LocalToGlobal(0, 0, height, p);
    double u = 0, v = 0;
    ASSERT_EQ(sphere.DropPoint(p, u, v), ZV_OK);
    EXPECT_NEAR(v, height > 0 ? kPi / 2 : -kPi / 2, 1e-12) << height;
    EXPECT_GE(u, 0);
    EXPECT_LT(u, 2 * kPi);
  }
  // The centre has no direction: the normalisation fails with the library's code.
  double u = 0, v = 0;
  // (1, 2, 3) is the frame origin given to TiltedFrame, i.e. the centre. The test expects the raw
  // code 2161 rather than ZV_FAIL.
  EXPECT_EQ(sphere.DropPoint(P(1, 2, 3), u, v), 2161);
}

// Distances are unsigned. The sphere with radius −2 behaves as radius 2: 2 from its centre, and 5
// − 2 = 3 from (1, 2, 8).
TEST_F(ZvGexaSurfaceEvaluationTest, DistancesToSurfaces) {
  ZvGexaSphere sphere;
  sphere.SetSphere(P(1, 2, 3), -2);
  double d = 0;
  ASSERT_EQ(sphere.FindDistanceToSurface(P(1, 2, 3), d), ZV_OK);
  EXPECT_EQ(d, 2);
  ASSERT_EQ(sphere.FindDistanceToSurface(P(1, 2, 8), d), ZV_OK);
  EXPECT_EQ(d, 3);

  // Circular cylinder of radius 1.5 about the z axis of TiltedFrame().
  ZvGexaCylinder cylinder;
  cylinder.SetCylinder(TiltedFrame(), 1.5);
  point on;
  ASSERT_EQ(cylinder.Evaluate(30, 4, on), ZV_OK);
  // The plane below also uses TiltedFrame(), so these axes serve for it too.
  const point& z = cylinder.GetSystem().GetZAxis();
  const point& x = cylinder.GetSystem().GetXAxis();
  ASSERT_EQ(cylinder.FindDistanceToSurface(Combine(1, on, 10, z), d), ZV_OK);
  EXPECT_NEAR(d, 0, 1e-12);  // along the axis the foot moves with the point
  point off;
  // Local (4, 0, 7) is 4 from the axis, so 4 − 1.5 = 2.5 from the surface at any height.
  cylinder.GetSystem().LocalToGlobal(4, 0, 7, off);
  ASSERT_EQ(cylinder.FindDistanceToSurface(off, d), ZV_OK);
  EXPECT_NEAR(d, 2.5, 1e-12);

  ZvGexaPlane plane;
  plane.SetPlane(TiltedFrame(), 0, 1, 0, 1, 3);
  // The frame origin moved 4 against the normal is 4 away: the distance has no sign.
  ASSERT_EQ(plane.FindDistanceToSurface(Combine(1, P(1, -2, 0.5), -4, z), d), ZV_OK);
  EXPECT_NEAR(d, 4, 1e-12);
  // Moving along the plane's x axis stays in the plane.
  EXPECT_NEAR(plane.DistanceToPlane(Combine(1, P(1, -2, 0.5), 7, x)), 0, 1e-12);
  // The capability answers are compared as plain values: 2 for plane and cylinder, 1 for the
  // sphere, 0 for a default cone, whose query then fails.
  EXPECT_EQ(plane.CanFindDistanceToSurface(), 2u);
  EXPECT_EQ(cylinder.CanFindDistanceToSurface(), 2u);
  EXPECT_EQ(sphere.CanFindDistanceToSurface(), 1u);
  EXPECT_EQ(ZvGexaCone().CanFindDistanceToSurface(), 0u);
  EXPECT_EQ(ZvGexaCone().FindDistanceToSurface(P(0, 0, 0), d), ZV_FAIL);
}

// Only sides where the surface collapses to a point must be flagged: the sphere's two v ends, and
// the v start of the cone.
TEST_F(ZvGexaSurfaceEvaluationTest, SingularSidesAreThePolesOnly) {
  struct Case {
    std::shared_ptr<ZvGexaSurface> surface;
    bool atU0, atU1, atV0, atV1;
  };
  auto sphere = std::make_shared<ZvGexaSphere>();
  sphere->SetSphere(TiltedFrame(P(1, 2, 3)), 2);
  auto cylinder = std::make_shared<ZvGexaCylinder>();
  cylinder->SetCylinder(TiltedFrame(), 1.5, 1.5, -1, 2, 1);
  auto apexCone = std::make_shared<ZvGexaCone>();
  // The expected flags make this cone's v start of −1 its apex side. The horn torus, whose tube
  // meets its axis, still reports no singular side.
  apexCone->SetCone(TiltedFrame(), 1, kPi / 4, -1, 1, 1);
  auto horn = std::make_shared<ZvGexaTorus>();
  horn->SetTorus(TiltedFrame(), 2, 2);
  const Case cases[] = {{sphere, false, false, true, true},
                        {cylinder, false, false, false, false},
                        {apexCone, false, false, true, false},
                        {horn, false, false, false, false}};
  for (const Case& c : cases) {
    // Starting every flag at true means a side the call leaves unwritten shows up as a mismatch.
    bool flags[4] = {true, true, true, true};
    ASSERT_EQ(c.surface->FindSingularities(1e-6, flags[0], flags[1], flags[2], flags[3]), ZV_OK);
    EXPECT_EQ(flags[0], c.atU0) << c.surface->GetMinorType();
    EXPECT_EQ(flags[1], c.atU1) << c.surface->GetMinorType();
    EXPECT_EQ(flags[2], c.atV0) << c.surface->GetMinorType();
    EXPECT_EQ(flags[3], c.atV1) << c.surface->GetMinorType();
  }
  // A cone that cannot evaluate cannot look.
  ZvGexaCone elliptic;
  // The seven-argument SetCone gives a cone that reports CanEvaluate false. FindSingularities,
  // Evaluate and DropPoint all fail on it.
  elliptic.SetCone(TiltedFrame(), 1, 2, 0.3, 0, 1, 1);
  bool a = false, b = false, c = false, d = false;
  EXPECT_FALSE(elliptic.CanEvaluate());
  EXPECT_EQ(elliptic.FindSingularities(1e-6, a, b, c, d), ZV_FAIL);
  point p;
  EXPECT_EQ(elliptic.Evaluate(0, 0, p), ZV_FAIL);
  double u = 0, v = 0;
  EXPECT_EQ(elliptic.DropPoint(P(1, 1, 1), u, v), ZV_FAIL);
}

TEST_F(ZvGexaSurfaceEvaluationTest, RealignedSpheresAndToriKeepTheirPoints) {
  const ZvCoordinateSystem f = TiltedFrame();
  // Realign(0, pi, ...): the old point at u = pi / 2 becomes u = 0; x is the old y, y the old
  // negative x, z stays.
  ZvGexaSphere sphere, oldSphere;
  sphere.SetSphere(f, 2);
  oldSphere.SetSphere(f, 2);
  // The u box 0..π has its middle at π/2, which becomes u = 0. The v box 0..0 keeps v = 0 as the
  // equator, so the polar axis stays put.
  ASSERT_EQ(sphere.Realign(0, kPi, 0, 0), ZV_OK);
  ZvGexaTorus torus, oldTorus;
  ASSERT_EQ(torus.SetDegenerateTorus(f, 1, 2, true), ZV_OK);
  ASSERT_EQ(oldTorus.SetDegenerateTorus(f, 1, 2, true), ZV_OK);
  ASSERT_EQ(torus.Realign(0, kPi), ZV_OK);
  // Both frames keep the origin and z axis, while x turns a quarter: new x = old y and new y =
  // −old x.
  for (const ZvCoordinateSystem* g : {&sphere.GetSystem(), &torus.GetSystem()}) {
    EXPECT_TRUE(Near(g->GetOrigin(), f.GetOrigin(), 0));
    EXPECT_TRUE(Near(g->GetXAxis(), f.GetYAxis(), 1e-15));
    EXPECT_TRUE(Near(g->GetYAxis(), Combine(-1, f.GetXAxis(), 0, f.GetXAxis()), 1e-15));
    EXPECT_TRUE(Near(g->GetZAxis(), f.GetZAxis(), 1e-15));
  }
  // Each new point at u equals the old point at u + π/2, for the sphere and the degenerate torus
  // alike.
  for (const double u : {0.0, 1.0, 4.0})
    for (const double v : {-1.0, 0.0, 0.5}) {
      point now, before;
      ASSERT_EQ(sphere.Evaluate(u, v, now), ZV_OK);
      ASSERT_EQ(oldSphere.Evaluate(u + kPi / 2, v, before), ZV_OK);
      EXPECT_TRUE(Near(now, before, 1e-14));
      ASSERT_EQ(torus.Evaluate(u, v, now), ZV_OK);
      ASSERT_EQ(oldTorus.Evaluate(u + kPi / 2, v, before), ZV_OK);
      EXPECT_TRUE(Near(now, before, 1e-14));
    }
  // Off the equator the sphere's new polar axis leans, but the points stay on the sphere and
  // the middle of the box becomes (0, 0).
  ZvGexaSphere leaning;
  leaning.SetSphere(f, 2);
  point middle;
  ASSERT_EQ(leaning.Evaluate(1, 0.5, middle), ZV_OK);
  // The box 0.5..1.5 × 0.25..0.75 has its middle at (1, 0.5), the point evaluated just above.
  ASSERT_EQ(leaning.Realign(0.5, 1.5, 0.25, 0.75), ZV_OK);
  point now;
  ASSERT_EQ(leaning.Evaluate(0, 0, now), ZV_OK);
  EXPECT_TRUE(Near(now, middle, 1e-14));
  // A point far from the box, at (2, −1), must still be 2 from the centre.
  ASSERT_EQ(leaning.Evaluate(2, -1, now), ZV_OK);
  EXPECT_NEAR(Length(Combine(1, now, -1, f.GetOrigin())), 2, 1e-14);
}

TEST_F(ZvGexaSurfaceEvaluationTest, TorusSheetsAndProjection) {
  ZvGexaTorus torus;
  // Degenerate torus R = 1, r = 2 (tube radius above centre radius), on the outer sheet.
  ASSERT_EQ(torus.SetDegenerateTorus(ZvCoordinateSystem(), 1, 2, true), ZV_OK);
  // The outer sheet at u = 0 reaches x = 3; the inner lens lies on the other side of the axis.
  const point outerPoint = P(3, 0, 0);
  point innerPoint;
  // At v = π the point is at x = R + r·cos π = 1 − 2 = −1, on the other side of the axis from (3,
  // 0, 0).
  ASSERT_EQ(torus.Evaluate(0, kPi, innerPoint), ZV_OK);
  EXPECT_TRUE(Near(innerPoint, P(-1, 0, 0), 1e-15));
  double u = 0, v = 0;
  ASSERT_EQ(torus.ProjectToTorus(outerPoint, u, v), ZV_OK);
  EXPECT_NEAR(u, 0, 1e-15);
  EXPECT_NEAR(v, 0, 1e-15);
  // With the flag false, u is measured from the opposite side of the axis.
  ZvGexaTorus inner;
  ASSERT_EQ(inner.SetDegenerateTorus(ZvCoordinateSystem(), 1, 2, false), ZV_OK);
  // The same point projects to u = 0, v = π on the inner-sheet torus.
  ASSERT_EQ(inner.ProjectToTorus(innerPoint, u, v), ZV_OK);
  EXPECT_NEAR(u, 0, 1e-15);
  EXPECT_NEAR(v, kPi, 1e-15);

  struct Vote {
    std::vector<point> points;
    bool outer;
  };
  // The expected results count (−1, 0, 0) and (0, −0.5, 0) for the inner sheet and (3, 0, 0) and
  // (0, 3, 0) for the outer. The majority wins, an empty list or a tie gives outer.
  const Vote votes[] = {{{}, true},
                        {{P(-1, 0, 0)}, false},
                        {{P(3, 0, 0)}, true},
                        {{P(-1, 0, 0), P(0, 3, 0)}, true},  // a tie selects the outer sheet
                        {{P(-1, 0, 0), P(0, -0.5, 0), P(0, 3, 0)}, false}};
  for (const Vote& vote : votes) {
    ZvStdVector<point> points;
    for (const point& p : vote.points) points.push_back(p);
    // The vector must report no error after the pushes before it is used.
    ASSERT_EQ(points.IsOkay(), ZV_OK);
    ZvGexaTorus t;
    // Each torus starts with the opposite flag, so the call itself must set the expected one.
    ASSERT_EQ(t.SetDegenerateTorus(ZvCoordinateSystem(), 1, 2, !vote.outer), ZV_OK);
    ASSERT_EQ(t.SetSelectOuterFlag(points), ZV_OK);
    EXPECT_EQ(t.GetSelectOuter(), vote.outer) << vote.points.size();
  }
  // The sheets' parameter ranges: a = acos(-R / r) = 2 pi / 3.
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(torus.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  // Exactly 2π, compared bit for bit.
  EXPECT_EQ(umax, 6.283185307179586);
  // Outer sheet: v from −a to a with a = acos(−1/2) = 2π/3. The inner sheet below spans a to 2π −
  // a = 4π/3.
  EXPECT_NEAR(vmin, -2 * kPi / 3, 1e-15);
  EXPECT_NEAR(vmax, 2 * kPi / 3, 1e-15);
  ASSERT_EQ(inner.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  EXPECT_NEAR(vmin, 2 * kPi / 3, 1e-15);
  EXPECT_NEAR(vmax, 4 * kPi / 3, 1e-15);
  // The torus offers no DropPoint, only ProjectToTorus.
  EXPECT_FALSE(torus.CanDropPoint());
  EXPECT_EQ(torus.DropPoint(outerPoint, u, v), ZV_FAIL);
}

}  // namespace
