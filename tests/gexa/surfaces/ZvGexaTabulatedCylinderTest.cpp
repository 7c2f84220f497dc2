// Tabulated cylinders and extruded line surfaces: evaluation, the NURBS forms and their knot
// boxes, bounding, transforms, copies; the blend box of a plane with a tabulated cylinder; and the
// golden and hostile records of the revolved and extruded kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaBlendTestSupport.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaTabulatedCylinder.h"
#include "ZvGexaTestSupport.h"

namespace {

using zvgexatest::Box;
using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;

// The fixture's only state is the stack that every NURBS form, transform and record read in these
// tests draws from, passed on as m_stack().
class ZvGexaTabulatedCylinderTest : public GexaTest {
 protected:
  ZvGexaStack m_stack;
};

// A full circle of radius r about the z axis in the plane z = 0.
std::unique_ptr<ZvGexaCircle> FullCircle(double r) {
  // The arc runs from 0 to 2π with (1, 0, 0) and (0, 1, 0) as its axes, so the circle's point at
  // angle 0 is (r, 0, 0).
  auto circle = std::make_unique<ZvGexaCircle>();
  // An EXPECT rather than an ASSERT: a failed set is reported, but the circle is still returned to
  // the caller.
  EXPECT_EQ(circle->SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), r, 0, 2 * kPi), ZV_OK);
  return circle;
}

// Reads the u and v limits of a NURBS record through U_surpar and compares them exactly, because
// each form is expected to carry the very knot values it was asked for. The ASSERT returns only
// from this helper, not from the calling test.
void ExpectKnotBox(const surface* record, double u0, double u1, double v0, double v1) {
  double box[4];
  ASSERT_EQ(U_surpar(record, &box[0], &box[1], &box[2], &box[3]), 0);
  EXPECT_EQ(box[0], u0);
  EXPECT_EQ(box[1], u1);
  EXPECT_EQ(box[2], v0);
  EXPECT_EQ(box[3], v1);
}

TEST_F(ZvGexaTabulatedCylinderTest, ACircleAlongItsAxisLiesOnTheCylinderWithTheKnotsAsked) {
  auto circle = FullCircle(2);
  ZvGexaTabulatedCylinder s;
  // The direction (0, 0, 2) and the range 0 to 3 make the surface's height 2v, so it spans z from
  // 0 to 6.
  ASSERT_EQ(s.CreateVector(circle.get(), P(0, 0, 2), 0, 3), ZV_OK);
  ASSERT_TRUE(s.CanCorrectForNurbsParameterization());
  const struct {
    bool whole;
    double u0, u1, v0, v1;
  } rows[] = {{true, 0, 1, 0, 3}, {false, 0.25, 0.75, 1, 2}, {false, 0, 1, -1, 0.5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.u0);
    SCOPED_TRACE(row.v0);
    surface* record = nullptr;
    if (row.whole)
      ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, record), ZV_OK);
    else
      ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, row.u0, row.u1, row.v0, row.v1, record), ZV_OK);
    ExpectKnotBox(record, row.u0, row.u1, row.v0, row.v1);
    double worst = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        // Dividing by 19 gives 20 samples in each direction, with i = 19 landing exactly on u1 and
        // j = 19 on v1.
        const double u = row.u0 + (row.u1 - row.u0) * i / 19, v = row.v0 + (row.v1 - row.v0) * j / 19;
        point p;
        // The side flag is 2 only at the last sample of each direction (i == 19 or j == 19), the
        // same pattern the other end-point evaluations in these tests use.
        ASSERT_EQ(N_surevn(record, u, v, i < 19 ? 1 : 2, j < 19 ? 1 : 2, &p), 0);
        // The distance from the z axis minus the radius 2 measures how far the form strays from
        // the cylinder; worst keeps the largest such error.
        worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - 2));
        // The height follows the direction exactly: v = 1.5 gives z = 3, and in the third row v =
        // -1 gives z = -2.
        EXPECT_NEAR(p.z, 2 * v, 1e-12);
      }
    EXPECT_LT(worst, 1e-9);
    // The corner of the rectangle is the surface's own point there.
    point corner, want;
    // The form's corner at (u0, v0) must equal the surface evaluated at those same numbers.
    ASSERT_EQ(N_surevn(record, row.u0, row.v0, 1, 1, &corner), 0);
    ASSERT_EQ(s.Evaluate(row.u0, row.v0, want), ZV_OK);
    EXPECT_TRUE(Near(corner, want, 1e-12));
  }
  // The whole form at the corrected parameters is the surface's point.
  surface* record = nullptr;
  ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  for (double u : {0.1, 0.3, 0.55, 0.9}) {
    double nu = 0, nv = 0;
    // The correction maps a surface parameter onto the whole form's parameter; nv stays exactly
    // 1.5 because only u is corrected.
    ASSERT_EQ(s.CorrectForNurbsParameterization(u, 1.5, nu, nv), ZV_OK);
    EXPECT_EQ(nv, 1.5);
    point p, q;
    ASSERT_EQ(N_surevn(record, nu, nv, 1, 1, &p), 0);
    ASSERT_EQ(s.Evaluate(u, 1.5, q), ZV_OK);
    EXPECT_TRUE(Near(p, q, 1e-9)) << u;
  }
}

TEST_F(ZvGexaTabulatedCylinderTest, EvaluationMovesTheDirectrixPointAlongTheDirection) {
  // A straight directrix whose point at u = 0.25 is (1, 1, 0) and whose u derivative is (0, 4, 0),
  // as the checks below show.
  ZvGexaStraight line(1, 0, 0, 1, 4, 0);
  ZvGexaTabulatedCylinder s;
  // The direction is the given point minus the directrix start: (1, 0, 5) - (1, 0, 0) = (0, 0, 5),
  // and v runs from 0 to 1, so v = 1 reaches that point.
  ASSERT_EQ(s.CreatePoint(&line, P(1, 0, 5)), ZV_OK);
  EXPECT_TRUE(Near(s.GetDirection(), P(0, 0, 5)));
  double u0, u1, v0, v1;
  ASSERT_EQ(s.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 1);
  point p, su, sv, suv;
  ASSERT_EQ(s.Evaluate(0.25, 1, p), ZV_OK);
  // The directrix point (1, 1, 0) plus 1 × (0, 0, 5) gives (1, 1, 5).
  EXPECT_TRUE(Near(p, P(1, 1, 5)));
  ASSERT_EQ(s.EvaluateDeriv(0.25, 1, su, sv, suv), ZV_OK);
  EXPECT_TRUE(Near(su, P(0, 4, 0)));
  EXPECT_TRUE(Near(sv, P(0, 0, 5)));
  // The mixed derivative is zero because the direction does not vary along u.
  EXPECT_TRUE(Near(suv, P(0, 0, 0)));
  // A start this close to 0 is built without moving the directrix.
  ASSERT_EQ(s.CreateVector(&line, P(0, 0, 1), 5e-7, 2), ZV_OK);
  surface* record = nullptr;
  ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  ASSERT_EQ(N_surevn(record, 0, 5e-7, 1, 1, &p), 0);
  EXPECT_TRUE(Near(p, P(1, 0, 0)));
  // A null directrix is refused, and the direction (0, 0, 1) from the last successful CreateVector
  // stays in place.
  EXPECT_EQ(s.CreateVector(nullptr, P(0, 0, 1), 0, 1), ZV_FAIL);
  EXPECT_TRUE(Near(s.GetDirection(), P(0, 0, 1)));
}

TEST_F(ZvGexaTabulatedCylinderTest, AnUnboundedCylinderWidensByTheDirectrixDiagonal) {
  auto circle = FullCircle(2);
  ZvGexaTabulatedCylinder s;
  ASSERT_EQ(s.CreateInfinite(circle.get(), P(0, 0, 2)), ZV_OK);
  EXPECT_TRUE(s.IsInfinite());
  surface* record = nullptr;
  EXPECT_EQ(s.MakeNurbs(m_stack(), 0.001, record), kZvInfiniteSurface);
  minmaxbox own;
  ASSERT_EQ(circle->GetMinMaxBox(own), ZV_OK);
  double g = 0;
  // g is the diagonal of the directrix's own box; half of it is the widening margin.
  G_boxdia(&own, &g);
  // The box lies wholly above the directrix, at heights 5 to 10 in units of |D|: the range
  // widens past both, and the stored 0 stays in it.
  const minmaxbox box = Box(-1, 1, -1, 1, 10, 20);
  ASSERT_EQ(s.BoundInfinite(&box), ZV_OK);
  double u0, u1, v0, v1;
  ASSERT_EQ(s.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  // With g / 2 below 5, the lower end 5 - g / 2 stays above the stored 0, so v0 is kept at 0.
  ASSERT_LT(g / 2, 5);
  EXPECT_EQ(v0, 0);
  // The top of the box, 20, divided by |D| = 2 gives 10, and the margin g / 2 is added on top.
  EXPECT_NEAR(v1, 10 + g / 2, 1e-12);
  EXPECT_FALSE(s.IsInfinite());
  // Once bounded, the surface converts to a NURBS form instead of returning kZvInfiniteSurface.
  ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  // A zero direction cannot be bounded.
  ZvGexaTabulatedCylinder flat;
  ASSERT_EQ(flat.CreateInfinite(circle.get(), P(0, 0, 0)), ZV_OK);
  // Heights cannot be measured along a zero direction, so bounding fails and the surface stays
  // infinite.
  EXPECT_NE(flat.BoundInfinite(&box), ZV_OK);
  EXPECT_TRUE(flat.IsInfinite());
}

TEST_F(ZvGexaTabulatedCylinderTest, ATransformMovesTheDirectrixAndStretchesTheDirection) {
  auto circle = FullCircle(1);
  ZvGexaTabulatedCylinder s;
  ASSERT_EQ(s.CreateVector(circle.get(), P(0, 0, 1), 0, 2), ZV_OK);
  rmatrix* scale = nullptr;
  // A uniform scaling by 3, applied to both the directrix circle and the direction.
  ASSERT_EQ(MakeScalingTransform(m_stack(), 3, scale), ZV_OK);
  ASSERT_EQ(s.Transform(scale), ZV_OK);
  EXPECT_TRUE(Near(s.GetDirection(), P(0, 0, 3), 1e-14));
  point p;
  ASSERT_EQ(s.Evaluate(0, 2, p), ZV_OK);
  // The circle's point at u = 0 scales to (3, 0, 0), and 2 × (0, 0, 3) lifts it to z = 6.
  EXPECT_TRUE(Near(p, P(3, 0, 6), 1e-12));
}

TEST_F(ZvGexaTabulatedCylinderTest, TheExtrudedLinePatchHasTheSurfacesCorners) {
  ZvGexaExtrudedLineSurface s;
  // The arguments are origin, line direction, extrusion direction, the u range -1 to 2, the v
  // range 0.5 to 3, and scale 1.5.
  ASSERT_EQ(s.Create(P(1, 2, 3), P(1, 0, 0), P(0, 0.6, 0.8), -1, 2, 0.5, 3, 1.5), ZV_OK);
  const struct {
    bool whole;
    double u0, u1, v0, v1;
  } rows[] = {{true, -1, 2, 0.5, 3}, {false, 0, 1, -2, 4}};
  for (const auto& row : rows) {
    surface* record = nullptr;
    if (row.whole)
      ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, record), ZV_OK);
    else
      ASSERT_EQ(s.MakeNurbs(m_stack(), 0.001, row.u0, row.u1, row.v0, row.v1, record), ZV_OK);
    ExpectKnotBox(record, row.u0, row.u1, row.v0, row.v1);
    // The samples are both ends and a third of the way from zero, so for the first row u = 1/3
    // lies inside the range rather than at its middle.
    for (double u : {row.u0, (row.u0 + row.u1) / 3, row.u1})
      for (double v : {row.v0, row.v1}) {
        point p, q;
        ASSERT_EQ(N_surevn(record, u, v, u < row.u1 ? 1 : 2, v < row.v1 ? 1 : 2, &p), 0);
        ASSERT_EQ(s.Evaluate(u, v, q), ZV_OK);
        EXPECT_TRUE(Near(p, q, 1e-12)) << u << " " << v;
      }
  }
  point p;
  ASSERT_EQ(s.Evaluate(2, 3, p), ZV_OK);
  // The point is origin + scale × (u L + v E): 1.5 × 2 × (1, 0, 0) = (3, 0, 0) and 1.5 × 3 × (0,
  // 0.6, 0.8) = (0, 2.7, 3.6).
  EXPECT_TRUE(Near(p, P(1 + 3, 2 + 2.7, 3 + 3.6), 1e-12));
  surface* record = nullptr;
  // A reversed u interval (1 down to 0) and an empty v interval (2 to 2) are both refused.
  EXPECT_EQ(s.MakeNurbs(m_stack(), 0.001, 1, 0, 0, 1, record), ZV_FAIL);
  EXPECT_EQ(s.MakeNurbs(m_stack(), 0.001, 0, 1, 2, 2, record), ZV_FAIL);
  ZvGexaExtrudedLineSurface open;
  // Equal v bounds (3 and 3) give a strip with no v extent, which counts as infinite and has no
  // form.
  ASSERT_EQ(open.Create(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 3, 3, 1), ZV_OK);
  EXPECT_TRUE(open.IsInfinite());
  EXPECT_EQ(open.MakeNurbs(m_stack(), 0.001, record), kZvInfiniteSurface);
}

TEST_F(ZvGexaTabulatedCylinderTest, TheExtrudedLineIsBoundedByTheBoxProjectedOntoItsPlane) {
  ZvGexaExtrudedLineSurface s;
  // An oblique strip in the plane z = 1 with scale 2.
  ASSERT_EQ(s.Create(P(1, 1, 1), P(1, 0, 0), P(0.6, 0.8, 0), 0, 0, 0, 0, 2), ZV_OK);
  // The box's z range of -3 to 3 straddles the strip's plane z = 1.
  const minmaxbox box = Box(1, 5, 1, 9, -3, 3);
  ASSERT_EQ(s.BoundInfinite(&box), ZV_OK);
  EXPECT_FALSE(s.IsInfinite());
  double u0, u1, v0, v1;
  ASSERT_EQ(s.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  // v from y: 0 .. 8 / (2 * 0.8); u from x - 2 v * 0.6 over 2.
  EXPECT_NEAR(v0, 0, 1e-12);
  EXPECT_NEAR(v1, 5, 1e-12);
  // The lowest u comes from x = 1 at v = 5: (0 - 6) / 2 = -3; the highest from x = 5 at v = 0: 4 /
  // 2 = 2.
  EXPECT_NEAR(u0, (0 - 2 * 5 * 0.6) / 2, 1e-12);
  EXPECT_NEAR(u1, 2, 1e-12);
  // Every corner of the box projects into the rectangle.
  for (double x : {1.0, 5.0})
    for (double y : {1.0, 9.0}) {
      // For example, the corner (5, 9) gives v = 8 / 1.6 = 5 and u = (4 - 6) / 2 = -1, which lies
      // inside [-3, 2].
      const double v = (y - 1) / 1.6, u = (x - 1 - 1.2 * v) / 2;
      EXPECT_TRUE(u >= u0 - 1e-12 && u <= u1 + 1e-12 && v >= v0 - 1e-12 && v <= v1 + 1e-12);
    }
  ZvGexaExtrudedLineSurface parallel;
  // The line and extrusion directions are equal, so the strip spans no plane and the box cannot be
  // projected onto it.
  ASSERT_EQ(parallel.Create(P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), 0, 0, 0, 0, 1), ZV_OK);
  EXPECT_NE(parallel.BoundInfinite(&box), ZV_OK);
  EXPECT_TRUE(parallel.IsInfinite());
}

TEST_F(ZvGexaTabulatedCylinderTest, AScaledExtrudedLineKeepsUnitDirectionsAndItsCopyAllValues) {
  ZvGexaExtrudedLineSurface s;
  ASSERT_EQ(s.Create(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), 0, 1, 0, 2, 1.5), ZV_OK);
  rmatrix* scale = nullptr;
  ASSERT_EQ(MakeScalingTransform(m_stack(), 2, scale), ZV_OK);
  ASSERT_EQ(s.Transform(scale), ZV_OK);
  // The scaling goes into the scale factor, 1.5 × 2 = 3, while both directions stay unit length;
  // only the origin moves, to twice its value.
  EXPECT_NEAR(s.GetScale(), 3, 1e-14);
  EXPECT_TRUE(Near(s.GetLineDirection(), P(0, 1, 0), 1e-15));
  EXPECT_TRUE(Near(s.GetExtrusionDirection(), P(0, 0, 1), 1e-15));
  EXPECT_TRUE(Near(s.GetOrigin(), P(2, 4, 6), 1e-14));
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(s.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  // The copy must write the same record as the original, so every stored value survives copying.
  EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(&s));
}

// ---- The blend box of a plane and a tabulated cylinder ---------------------------------------

TEST_F(ZvGexaTabulatedCylinderTest, ABlendOfAPlaneAndAnExtrusionIsBoundedByTheDirectrixBox) {
  auto circle = FullCircle(2);
  minmaxbox directrixBox;
  ASSERT_EQ(circle->GetMinMaxBox(directrixBox), ZV_OK);
  const struct {
    const char* name;
    point direction;
    bool bounded;
  } rows[] = {{"along z", P(0, 0, 1), true}, {"parallel to the plane", P(1, 0, 0), false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The directrix lifted to z = 3 so that the flattening shows.
    auto lifted = FullCircle(2);
    rmatrix* up = nullptr;
    // A raw transform is filled by G_tratrl with the translation from the origin to (0, 0, 3).
    ASSERT_EQ(MakeRawTransform(m_stack(), up), ZV_OK);
    const point from = P(0, 0, 0), to = P(0, 0, 3);
    ASSERT_EQ(G_tratrl(&from, &to, up, m_stack()), 0);
    ASSERT_EQ(lifted->Transform(up), ZV_OK);
    auto* extrusion = new ZvGexaTabulatedCylinder;
    ASSERT_EQ(extrusion->CreateInfinite(lifted.get(), row.direction), ZV_OK);
    zvgexatest::BlendParts parts;
    parts.left.reset(zvgexatest::SurfaceSupport(zvgexatest::PlaneZ(0)));
    parts.right.reset(zvgexatest::SurfaceSupport(extrusion));
    parts.leftOffset = 0.5;
    parts.rightOffset = 0.25;
    std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
    // The blend is infinite exactly when the row is marked unbounded.
    EXPECT_EQ(blend->IsInfinite(), !row.bounded);
    minmaxbox box;
    const ZvResultCode rc = blend->GetLeftSupport()->GetMinMaxBox(box);
    if (!row.bounded) {
      // With the extrusion parallel to the plane, the plane support has no box, and the row ends
      // here.
      EXPECT_NE(rc, ZV_OK);
      continue;
    }
    ASSERT_EQ(rc, ZV_OK);
    // The plane is bounded by the directrix box on z = 0, grown by both offsets.
    const double grow = 0.75;
    EXPECT_NEAR(box.xmin, directrixBox.xmin - grow, 0.01);
    EXPECT_NEAR(box.xmax, directrixBox.xmax + grow, 0.01);
    EXPECT_NEAR(box.ymin, directrixBox.ymin - grow, 0.01);
    EXPECT_NEAR(box.ymax, directrixBox.ymax + grow, 0.01);
    // The box lies flat on z = 0 even though the directrix sits at z = 3, which shows the
    // flattening onto the plane.
    EXPECT_NEAR(box.zmin, 0, 0.01);
    EXPECT_NEAR(box.zmax, 0, 0.01);
  }
}

// ---- Records -----------------------------------------------------------------------------------

// One of each revolved and extruded kind: the objects of revolved-extruded.gexa.
std::vector<std::unique_ptr<ZvGexaObject>> RevolvedExtrudedObjects() {
  // The order of the objects fixes the order of their records in the golden text.
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ZvGexaStraight line(1, 0, 0, 2, 0, 3);
  auto* turned = new ZvGexaSurfaceOfRevolution;
  EXPECT_EQ(turned->Create(P(0, 0, 0), P(0, 0, 1), &line, 0.5, 4), ZV_OK);
  objects.emplace_back(turned);
  auto* revolved = new ZvGexaRevolvedLineSurface;
  EXPECT_EQ(revolved->Create(P(0, 0, -1), P(0, 0, 1), P(1, 0, 0), P(0.5, 0, 1), 0, 2 * kPi, -1, 2),
            ZV_OK);
  objects.emplace_back(revolved);
  auto circle = FullCircle(2);
  auto* extruded = new ZvGexaTabulatedCylinder;
  EXPECT_EQ(extruded->CreateVector(circle.get(), P(0, 0, 2), 0, 3), ZV_OK);
  objects.emplace_back(extruded);
  auto* strip = new ZvGexaExtrudedLineSurface;
  EXPECT_EQ(strip->Create(P(1, 2, 3), P(1, 0, 0), P(0, 0.6, 0.8), -1, 2, 0.5, 3, 1.5), ZV_OK);
  objects.emplace_back(strip);
  return objects;
}

TEST_F(ZvGexaTabulatedCylinderTest, RecordsAreGoldenAndReadBackUnchanged) {
  const std::string golden = zvgexatest::ReadFixture("revolved-extruded.gexa");
  // Four checks: writing must reproduce the fixture, reading it back must write the same text,
  // each copy must write its original's record, and each copy must convert to a form.
  EXPECT_EQ(zvgexatest::RecordsOf(RevolvedExtrudedObjects()), golden);
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  ASSERT_EQ(zvgexatest::ReadRecords(golden, m_stack(), &read), ZV_OK);
  EXPECT_EQ(zvgexatest::RecordsOf(read), golden);
  for (const auto& object : read) {
    ZvGexaObject* copy = nullptr;
    ASSERT_EQ(object->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaObject> owned(copy);
    EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(object.get()));
    // Every kind converts as read.
    surface* record = nullptr;
    // The cast relies on every record in this fixture being a surface.
    EXPECT_EQ(static_cast<const ZvGexaSurface*>(copy)->MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  }
}

TEST_F(ZvGexaTabulatedCylinderTest, HostileRecordsEndWithACode) {
  // A valid straight-line record is reused as the directrix so that each case breaks one thing
  // only.
  const std::string line =
      zvgexatest::RecordOf(std::make_unique<ZvGexaStraight>(1, 0, 0, 2, 0, 3).get());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no directrix", "ZvGexaTabulatedCylinder\nZvGexaObjectNull\n0 0 1\n0 1\n"},
      {"a plane as directrix",
       "ZvGexaTabulatedCylinder\n" + zvgexatest::RecordOf(std::unique_ptr<ZvGexaPlane>(zvgexatest::PlaneZ(0)).get()) + "0 0 1\n0 1\n"},
      {"direction cut", "ZvGexaTabulatedCylinder\n" + line + "0 0\n"},
      {"range cut", "ZvGexaTabulatedCylinder\n" + line + "0 0 1\n0\n"},
      {"directrix cut", "ZvGexaTabulatedCylinder\nZvGexaStraight\n1 0 0\n"},
      {"strip numbers cut", "ZvGexaExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n0 1 0 1\n"},
      {"strip point cut", "ZvGexaExtrudedLineSurface\n0 0 0\n1 0\n"},
      {"strip scale infinite",
       "ZvGexaExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n0 1 0 1 1e999\n"},
  };
  for (const auto& c : cases) {
    ZvStdAutoPtr<ZvGexaObject> holder;
    // Each damaged or wrong-typed record must end in a failing code rather than yield an object.
    EXPECT_NE(UnSerializeFromString(zvgexatest::Str(c.text), m_stack(), holder), ZV_OK) << c.name;
  }
}

}  // namespace
