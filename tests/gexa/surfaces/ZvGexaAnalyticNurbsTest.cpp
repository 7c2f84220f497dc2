// The NURBS forms of the analytic surfaces, each in a tilted and translated frame: every form is
// made without a failed check, its points lie on the implicit surface, its corners are the
// surface's corners, and the particular poles of each kind (closed elliptic ends, the apex arc,
// the torus circles, the sphere's outward normal) are where they must be.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::AnalyticRow;
using zvgexatest::AnalyticTable;
using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::SizeOf;
using zvgexatest::TiltedFrame;

class ZvGexaAnalyticNurbsTest : public GexaTest {};

// The corners of the record at the ends of its knot box, from the sides the corners lie on.
point NurbsAt(const surface* record, double s, double t) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  point p;
  EXPECT_EQ(N_surevn(record, s, t, s < (u0 + u1) / 2 ? 1 : 2, t < (v0 + v1) / 2 ? 1 : 2, &p), 0);
  return p;
}

TEST_F(ZvGexaAnalyticNurbsTest, EveryFormIsMadeAndLiesOnItsSurface) {
  for (const AnalyticRow& row : AnalyticTable()) {
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    surface* record = nullptr;
    ASSERT_EQ(row.surface->MakeNurbs(stack(), 0.001, record), ZV_OK);
    EXPECT_EQ(zvgexatest::CountInTrace(2329), 0);
    const double size = SizeOf(record);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    double worst = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const double s = u0 + (u1 - u0) * i / 19, t = v0 + (v1 - v0) * j / 19;
        worst = std::fmax(worst, row.distance(NurbsAt(record, s, t)));
      }
    EXPECT_LT(worst, 1e-9 * size);
  }
}

TEST_F(ZvGexaAnalyticNurbsTest, CornersOfPlanesCylindersAndConesAreTheSurfaceCorners) {
  for (const AnalyticRow& row : AnalyticTable()) {
    const ZvGexaSurfaceMinorType kind = row.surface->GetMinorType();
    if (kind != kZvGexaSurfacePlane && kind != kZvGexaSurfaceCylinder &&
        kind != kZvGexaSurfaceCone)
      continue;
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    surface* record = nullptr;
    ASSERT_EQ(row.surface->MakeNurbs(stack(), 0.001, record), ZV_OK);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(row.surface->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    if (kind == kZvGexaSurfaceCone) {
      // The form keeps the longer side of the apex.
      const double apex = static_cast<const ZvGexaCone&>(*row.surface).GetApexV();
      if (vmin < apex && apex < vmax) (vmax - apex > apex - vmin ? vmin : vmax) = apex;
    }
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    const double tol = 1e-12 * SizeOf(record);
    const double own[2][2] = {{umin, umax}, {vmin, vmax}};
    const double nurbs[2][2] = {{u0, u1}, {v0, v1}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        point corner;
        ASSERT_EQ(row.surface->Evaluate(own[0][i], own[1][j], corner), ZV_OK);
        EXPECT_TRUE(Near(NurbsAt(record, nurbs[0][i], nurbs[1][j]), corner, tol)) << i << j;
      }
  }
}

TEST_F(ZvGexaAnalyticNurbsTest, TheConeFormKeepsTheLongerSideOfTheApex) {
  struct Case {
    double vmin, vmax, keptMin, keptMax;
  };
  // r1 = 1, alpha = pi / 4, scale 1: the apex lies at v = -1.
  const Case cases[] = {{-3, 0.5, -3, -1}, {-1.5, 2, -1, 2}, {0, 2, 0, 2}};
  for (const Case& c : cases) {
    ZvGexaCone cone;
    cone.SetCone(TiltedFrame(), 1, kPi / 4, c.vmin, c.vmax, 1);
    ZvGexaStack stack;
    surface* record = nullptr;
    ASSERT_EQ(cone.MakeNurbs(stack(), 0.001, record), ZV_OK);
    point bottom, top, expectedBottom, expectedTop;
    ASSERT_EQ(cone.Evaluate(90, c.keptMin, expectedBottom), ZV_OK);
    ASSERT_EQ(cone.Evaluate(90, c.keptMax, expectedTop), ZV_OK);
    // A quarter turn along the arcs is a quarter of their knot range.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    bottom = NurbsAt(record, u0 + (u1 - u0) / 4, v0);
    top = NurbsAt(record, u0 + (u1 - u0) / 4, v1);
    EXPECT_TRUE(Near(bottom, expectedBottom, 1e-12)) << c.vmin << " " << c.vmax;
    EXPECT_TRUE(Near(top, expectedTop, 1e-12)) << c.vmin << " " << c.vmax;
  }
}

TEST_F(ZvGexaAnalyticNurbsTest, EllipticEndArcsCloseExactly) {
  ZvGexaCylinder cylinder;
  cylinder.SetCylinder(TiltedFrame(), 2, 1, 0, 3, 1);
  ZvGexaStack stack;
  surface* record = nullptr;
  ASSERT_EQ(cylinder.MakeNurbs(stack(), 0.001, record), ZV_OK);
  for (int32_t j = 0; j <= record->m; ++j) {
    const cpoint& first = record->P[0][j];
    const cpoint& last = record->P[record->n][j];
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    EXPECT_EQ(first.z, last.z);
    EXPECT_EQ(first.w, last.w);
  }
  bool inU = false, inV = true;
  ASSERT_EQ(cylinder.IsClosed(inU, inV), ZV_OK);
  EXPECT_TRUE(inU);
  EXPECT_FALSE(inV);
}

TEST_F(ZvGexaAnalyticNurbsTest, TheArcAtTheApexCollapsesOntoTheApex) {
  ZvGexaCone cone;
  cone.SetCone(TiltedFrame(), 2, kPi / 4, 0, 1.5, 1);
  cone.SetCone(TiltedFrame(), 2, kPi / 4, cone.GetApexV(), 1.5, 1);
  point apex;
  ASSERT_EQ(cone.GetApexPoint(apex), ZV_OK);
  ZvGexaStack stack;
  surface* record = nullptr;
  ASSERT_EQ(cone.MakeNurbs(stack(), 0.001, record), ZV_OK);
  for (int32_t i = 0; i <= record->n; ++i) {
    point pole;
    A_euclid(&record->P[i][0], &pole);
    EXPECT_TRUE(Near(pole, apex, 1e-12)) << i;
    EXPECT_EQ(record->P[i][0].x, record->P[0][0].x);
    EXPECT_EQ(record->P[i][0].y, record->P[0][0].y);
    EXPECT_EQ(record->P[i][0].z, record->P[0][0].z);
  }
}

TEST_F(ZvGexaAnalyticNurbsTest, TheSphereFormFacesOutwards) {
  ZvGexaSphere sphere;
  sphere.SetSphere(TiltedFrame(P(1, 2, 3)), 2);
  ZvGexaStack stack;
  surface* record = nullptr;
  ASSERT_EQ(sphere.MakeNurbs(stack(), 0.001, record), ZV_OK);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  for (int i = 0; i < 7; ++i)
    for (int j = 1; j < 6; ++j) {
      point at, normal;
      ASSERT_EQ(N_surnor(record, u0 + (u1 - u0) * i / 7, v0 + (v1 - v0) * j / 6, 1, 1, &at,
                         &normal),
                0);
      const double outwards =
          normal.x * (at.x - 1) + normal.y * (at.y - 2) + normal.z * (at.z - 3);
      EXPECT_NEAR(outwards, 2, 1e-9) << i << " " << j;
    }
}

TEST_F(ZvGexaAnalyticNurbsTest, TorusCirclesRunOverTheirSheets) {
  struct Case {
    double R, r;
    bool degenerate, outer;
    double tube;    // the tube seam set (radians): only an ordinary torus's form follows it
    double a0, a1;  // degrees of the generating circle, from the x axis towards the z axis
  };
  const Case cases[] = {{3, 1, false, false, 0, 0, 360},
                        {3, 1, false, false, -1.5, -1.5 * 180 / kPi, 360 - 1.5 * 180 / kPi},
                        {2, 2, false, false, 1, 180, 540},
                        {1, 2, true, true, 1, 240, 480},
                        {1, 2, true, false, 0, 120, 240}};
  const ZvCoordinateSystem f = TiltedFrame();
  for (const Case& c : cases) {
    ZvGexaTorus torus;
    if (c.degenerate)
      ASSERT_EQ(torus.SetDegenerateTorus(f, c.R, c.r, c.outer), ZV_OK);
    else
      ASSERT_EQ(torus.SetTorus(f, c.R, c.r), ZV_OK);
    torus.SetTubeSeam(c.tube);
    EXPECT_EQ(torus.ClosesAlongTube(), !c.degenerate && c.R != c.r);
    ZvGexaStack stack;
    surface* record = nullptr;
    ASSERT_EQ(torus.MakeNurbs(stack(), 0.001, record), ZV_OK);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    for (const auto& end : {std::make_pair(v0, c.a0), std::make_pair(v1, c.a1)}) {
      const double a = end.second * kPi / 180;
      point expected;
      f.LocalToGlobal(c.R + c.r * std::cos(a), 0, c.r * std::sin(a), expected);
      EXPECT_TRUE(Near(NurbsAt(record, u0, end.first), expected, 1e-12))
          << c.R << " " << c.r << " " << end.second;
    }
  }
}

// The seam round the tube that the import may turn travels with the torus: a copy keeps it, its
// setters leave it, and a mirror, which turns the tube's angle v the other way, turns it too.
TEST_F(ZvGexaAnalyticNurbsTest, TheTubeSeamTravelsWithCopiesAndMirrors) {
  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetTorus(TiltedFrame(), 3, 1), ZV_OK);
  torus.SetTubeSeam(0.7);
  ASSERT_EQ(torus.SetTorus(TiltedFrame(), 3, 1, false), ZV_OK);
  EXPECT_EQ(torus.GetTubeSeam(), 0.7);
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(torus.MakeCopy(copy), ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> held(copy);
  EXPECT_EQ(static_cast<ZvGexaTorus*>(copy)->GetTubeSeam(), 0.7);
  ZvGexaStack stack;
  const double flat[4][4] = {{-2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
  const double doubling[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
  ASSERT_EQ(torus.Transform(zvgexatest::Matrix(stack(), doubling)), ZV_OK);
  EXPECT_EQ(torus.GetTubeSeam(), 0.7);
  ASSERT_EQ(torus.Transform(zvgexatest::Matrix(stack(), flat)), ZV_OK);
  EXPECT_EQ(torus.GetTubeSeam(), -0.7);
}

}  // namespace
