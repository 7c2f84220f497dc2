// The surface base: its defaults as a class that only converts to NURBS sees them, the walk
// through parameter wrappers, and the shared NURBS utilities.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cmath>
#include <memory>

#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::TiltedFrame;

// A surface that only converts itself: a bilinear patch over [0, 4] x [0, 2] in z = 1, whose
// parameters are twice the NURBS parameters when `correctable`.
class PatchOnly : public ZvGexaSurface {
 public:
  // Claims the ruled type but supplies only its range, type words, copy and NURBS form, so
  // everything else comes from the ZvGexaSurface defaults.
  explicit PatchOnly(bool correctable = false) : m_correctable(correctable) {}
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;
  ZvResultCode Transform(const rmatrix*) override { return ZV_OK; }
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceRuled; }
  ZvResultCode GetTypeString(ZvStdString& text) const override {
    return ZvGexaSetTypeString(text, "patch");
  }
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override {
    return ZvGexaHandOverCopy<ZvGexaSurface>(new PatchOnly(m_correctable), *this, copy);
  }
  // The range is [0, 8] x [0, 4], twice the NURBS form's [0, 4] x [0, 2].
  ZvResultCode GetParameterRange(double& u0, double& u1, double& v0, double& v1) const override {
    u0 = 0;
    u1 = 8;
    v0 = 0;
    v1 = 4;
    return ZV_OK;
  }
  // Never correct, so a rectangle conversion must either correct the corners or refuse.
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override { return m_correctable; }
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override {
    // Without correction it falls to the base class, which the death test shows ends the process.
    if (!m_correctable) return ZvGexaSurface::CorrectForNurbsParameterization(u, v, nu, nv);
    nu = u / 2;
    nv = v / 2;
    return ZV_OK;
  }
  ZvResultCode MakeNurbs(stacks* stack, double, surface*& record) const override {
    // Counts conversions through the mutable field, so tests can tell whether a refusal came
    // before any converting.
    ++conversions;
    // Degree 1 in both directions: four corners from (0, 0) to (4, 2) at z = 1, with clamped
    // knots.
    std::vector<std::vector<cpoint>> net = {
        {{0, 0, 1, GX_NO_WEIGHT}, {0, 2, 1, GX_NO_WEIGHT}},
        {{4, 0, 1, GX_NO_WEIGHT}, {4, 2, 1, GX_NO_WEIGHT}}};
    record = zvgexatest::MakeSurfaceRecord(stack, 1, 1, net, {0, 0, 4, 4}, {0, 0, 2, 2});
    return ZV_OK;
  }
  mutable int conversions = 0;

 private:
  bool m_correctable;
};

// A parameter wrapper of any kind around an owned base (or none).
class FakeWrapper : public ZvGexaSurface {
 public:
  // Takes ownership of base, which may be null; the unique_ptr deletes it together with the
  // wrapper.
  FakeWrapper(ZvGexaSurfaceMinorType type, ZvGexaSurface* base) : m_type(type), m_base(base) {}
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;
  ZvResultCode Transform(const rmatrix*) override { return ZV_OK; }
  ZvGexaSurfaceMinorType GetMinorType() const override { return m_type; }
  ZvResultCode GetTypeString(ZvStdString& text) const override {
    return ZvGexaSetTypeString(text, "wrapper");
  }
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override {
    ZvGexaSurface* base = nullptr;
    // The base is copied before the wrapper itself is built.
    if (m_base) ZV_CHECK(m_base->MakeCopy(base));
    copy = new FakeWrapper(m_type, base);
    return ZV_OK;
  }
  // Range and conversion both fail, so the walk can rely only on GetWrappedSurface.
  ZvResultCode GetParameterRange(double&, double&, double&, double&) const override {
    return ZV_FAIL;
  }
  bool NurbsParameterizationCorrect() const override { return false; }
  ZvResultCode MakeNurbs(stacks*, double, surface*&) const override { return ZV_FAIL; }
  const ZvGexaSurface* GetWrappedSurface() const override { return m_base.get(); }

 private:
  ZvGexaSurfaceMinorType m_type;
  std::unique_ptr<ZvGexaSurface> m_base;
};

// The caller owns the plane; the code returned by SetPlane is ignored.
ZvGexaPlane* UnitPlane() {
  ZvGexaPlane* plane = new ZvGexaPlane;
  plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
  return plane;
}

class ZvGexaSurfaceBaseTest : public GexaTest {};

TEST_F(ZvGexaSurfaceBaseTest, DefaultsRefuseWhatTheClassCannotDo) {
  // PatchOnly overrides no evaluation, so each call below falls to the base defaults.
  PatchOnly s;
  point p, n, su, sv, suv;
  double u = 0, v = 0, d = 0;
  EXPECT_EQ(s.GetMajorType(), kZvGexaMajorSurface);
  EXPECT_EQ(s.IsOkay(), ZV_OK);
  EXPECT_FALSE(s.CanEvaluate());
  EXPECT_FALSE(s.CanEvaluateDeriv());
  EXPECT_FALSE(s.CanEvaluateUnitNormal());
  EXPECT_FALSE(s.CanDropPoint());
  EXPECT_FALSE(s.IsInfinite());
  EXPECT_EQ(s.CanFindDistanceToSurface(), 0u);
  EXPECT_EQ(s.Evaluate(0, 0, p), ZV_FAIL);
  EXPECT_EQ(s.EvaluateDeriv(0, 0, su, sv, suv), ZV_FAIL);
  EXPECT_EQ(s.EvaluateUnitNormal(0, 0, p, n), ZV_FAIL);
  EXPECT_EQ(s.DropPoint(p, u, v), ZV_FAIL);
  EXPECT_EQ(s.FindDistanceToSurface(p, d), ZV_FAIL);
  bool flags[4] = {true, true, true, true};
  // A refused search leaves the flags untouched, so all four are still true.
  EXPECT_EQ(s.FindSingularities(1e-6, flags[0], flags[1], flags[2], flags[3]), ZV_FAIL);
  EXPECT_TRUE(flags[0] && flags[1] && flags[2] && flags[3]);
  minmaxbox box{0, 1, 0, 1, 0, 1};
  ZvStdVector<point> points;
  EXPECT_EQ(s.BoundInfinite(0, 1, 0, 1), ZV_FAIL);
  EXPECT_EQ(s.BoundInfinite(&box), ZV_FAIL);
  EXPECT_EQ(s.BoundInfinite(&box, points), ZV_FAIL);
  bool inU = true, inV = true;
  s.CanOnlyEvaluateInParameterRange(inU, inV);
  // The default clears both flags.
  EXPECT_FALSE(inU || inV);
  // Drawing returns no result; these calls only have to complete without ending the process.
  s.Draw();
  s.Draw(3, 4);
  s.DrawUVDomain();
  // Neither used nor corrected: the rectangle form refuses before converting anything.
  ZvGexaStack stack;
  surface* record = nullptr;
  EXPECT_EQ(s.MakeNurbs(stack(), 0.001, 1, 2, 1, 2, record), ZV_FAIL);
  EXPECT_EQ(s.conversions, 0);
  EXPECT_EQ(record, nullptr);
}

TEST_F(ZvGexaSurfaceBaseTest, DefaultsAnswerFromTheNurbsForm) {
  PatchOnly s;
  minmaxbox box;
  // The box comes from the NURBS form widened by 0.001 on every side: x from 0 to 4 becomes -0.001
  // to 4.001, and z = 1 becomes 0.999 to 1.001.
  ASSERT_EQ(s.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, -0.001);
  EXPECT_EQ(box.xmax, 4.001);
  EXPECT_EQ(box.ymax, 2.001);
  EXPECT_EQ(box.zmin, 0.999);
  EXPECT_EQ(box.zmax, 1.001);
  bool inU = true, inV = true;
  ASSERT_EQ(s.IsClosed(inU, inV), ZV_OK);
  EXPECT_FALSE(inU || inV);
  // A correctable surface is cut at the corrected corners.
  PatchOnly correctable(true);
  ZvGexaStack stack;
  surface* record = nullptr;
  // The corners u 1..6 and v 2..4 become 0.5..3 and 1..2 after halving.
  ASSERT_EQ(correctable.MakeNurbs(stack(), 0.001, 1, 6, 2, 4, record), ZV_OK);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  EXPECT_EQ(u0, 0.5);
  EXPECT_EQ(u1, 3);
  EXPECT_EQ(v0, 1);
  EXPECT_EQ(v1, 2);
  // The object form of MakeCopy hands the surface form's copy on.
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(static_cast<const ZvGexaObject&>(s).MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaObject> owned(copy);
  // The copy is a PatchOnly, so it reports the ruled type.
  EXPECT_EQ(static_cast<ZvGexaSurface*>(copy)->GetMinorType(), kZvGexaSurfaceRuled);
}

TEST_F(ZvGexaSurfaceBaseTest, AThinPlanePatchHasABoxOfTwiceTheWidening) {
  ZvGexaPlane plane;
  // A plane over x in [-1, 2] and y in [0, 3] in z = 0.
  plane.SetPlane(ZvCoordinateSystem(), -1, 2, 0, 3, 1);
  minmaxbox box;
  ASSERT_EQ(plane.GetMinMaxBox(box), ZV_OK);
  // The flat direction gets the 0.001 widening on both sides, a width of 0.002.
  EXPECT_EQ(box.zmin, -0.001);
  EXPECT_EQ(box.zmax, 0.001);
  EXPECT_EQ(box.xmin, -1.001);
  EXPECT_EQ(box.ymax, 3.001);
}

using ZvGexaSurfaceBaseDeathTest = ZvGexaSurfaceBaseTest;

TEST_F(ZvGexaSurfaceBaseDeathTest, CorrectingWithoutAskingEndsTheProcess) {
  PatchOnly s;
  double nu = 0, nv = 0;
  // The regex requires the assertion text together with the source file name and a line number.
  EXPECT_DEATH(s.CorrectForNurbsParameterization(1, 1, nu, nv),
               ZV_DEATH_RE("Assertation failure in .*ZvGexaSurface.cpp, line [0-9]+:\n    Cannot correct "
               "NURBS parameterization"));
}

TEST_F(ZvGexaSurfaceBaseTest, TheWalkSeesThroughParameterWrappers) {
  // inverted(swapped(reparameterized(plane)))
  FakeWrapper chain(kZvGexaSurfaceInverted,
                    new FakeWrapper(kZvGexaSurfaceSwapped,
                                    new FakeWrapper(kZvGexaSurfaceReparameterized, UnitPlane())));
  EXPECT_EQ(GetBaseType(&chain), kZvGexaSurfacePlane);
  EXPECT_TRUE(ContainsInvertedSurface(&chain));
  const ZvGexaSurface* base = GetBaseSurface(&chain);
  // The base lies three wrappers down.
  EXPECT_EQ(base, chain.GetWrappedSurface()->GetWrappedSurface()->GetWrappedSurface());
  // The non-const overload walks the same chain.
  ZvGexaSurface* mutableBase = GetBaseSurface(static_cast<ZvGexaSurface*>(&chain));
  EXPECT_EQ(mutableBase, base);

  // CopyWithoutInvertedSurfaces rebuilds each layer through its class: the wrapper tests.

  // An offset ends the walk; so does a wrapper without a base. Walking from a surface that is
  // no wrapper gives the surface itself.
  FakeWrapper offset(kZvGexaSurfaceOffset, new FakeWrapper(kZvGexaSurfaceInverted, UnitPlane()));
  EXPECT_EQ(GetBaseType(&offset), kZvGexaSurfaceOffset);
  EXPECT_FALSE(ContainsInvertedSurface(&offset));
  // A wrapper with no base ends the walk at itself.
  FakeWrapper bare(kZvGexaSurfacePeriodic, nullptr);
  EXPECT_EQ(GetBaseSurface(&bare), &bare);
  std::unique_ptr<ZvGexaPlane> plane(UnitPlane());
  EXPECT_EQ(GetBaseSurface(plane.get()), plane.get());
  EXPECT_EQ(plane->GetWrappedSurface(), nullptr);
}

TEST_F(ZvGexaSurfaceBaseTest, PerpendicularAxesCompleteARightHandedFrame) {
  point x, y;
  // For d = (0, 0, 2): x = (0, 1, 0) and y = (-1, 0, 0), whose cross product (0, 0, 1) is d's
  // direction.
  ASSERT_EQ(MakePerpendicularAxes(P(0, 0, 2), x, y), ZV_OK);
  EXPECT_TRUE(Near(x, P(0, 1, 0), 0));
  EXPECT_TRUE(Near(y, P(-1, 0, 0), 0));
  EXPECT_EQ(MakePerpendicularAxes(P(0, 0, 0), x, y), ZV_FAIL);
  // A vector of length 1e-11 is refused just like the zero vector.
  EXPECT_EQ(MakePerpendicularAxes(P(1e-11, 0, 0), x, y), ZV_FAIL);
  for (const point& d : {P(1, 0, 0), P(0, -3, 0), P(0.3, -0.2, 5), P(-1, -1, -1)}) {
    ASSERT_EQ(MakePerpendicularAxes(d, x, y), ZV_OK);
    point z;
    G_veccro(&x, &y, &z);
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // x cross y must equal d normalised to within 1e-15, so the frame is right-handed about d.
    EXPECT_TRUE(Near(z, P(d.x / length, d.y / length, d.z / length), 1e-15));
  }
}

TEST_F(ZvGexaSurfaceBaseTest, LocalHeightsOfABoxAndRecordsInLocalCoordinates) {
  const ZvCoordinateSystem f = TiltedFrame();
  minmaxbox box{0, 1, -1, 2, 3, 4};
  double zMin = 0, zMax = 0;
  ASSERT_EQ(GetLocalZRangeOfBox(&box, f, zMin, zMax), ZV_OK);
  // z axis (0.64, -0.48, 0.6) from the origin (1, -2, 0.5): the corners (0, 2, 3) and (1, -1, 4).
  EXPECT_NEAR(zMin, 0.64 * -1 - 0.48 * 4 + 0.6 * 2.5, 1e-14);
  EXPECT_NEAR(zMax, 0.64 * 0 - 0.48 * 1 + 0.6 * 3.5, 1e-14);

  ZvGexaStack stack;
  ZvGexaPlane plane;
  // A plane in the tilted frame over [0, 2] x [0, 1].
  plane.SetPlane(f, 0, 2, 0, 1, 1);
  surface* record = nullptr;
  ASSERT_EQ(plane.MakeNurbs(stack(), 1e-9, record), ZV_OK);
  // Afterwards the record is expressed in f's own coordinates.
  ASSERT_EQ(TransformSurfaceToLocalFrame(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), f.GetZAxis(),
                                         record),
            ZV_OK);
  point p;
  ASSERT_EQ(N_surevn(record, 2, 1, 2, 2, &p), 0);
  // The corner at parameters (2, 1) lands at (2, 1, 0): in the frame's coordinates the plane is z
  // = 0.
  EXPECT_TRUE(Near(p, P(2, 1, 0), 1e-14));
}

}  // namespace
