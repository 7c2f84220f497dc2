// The ruled surface: evaluation between its curves, the simple cone and its exact form, the
// planar test, the conversions and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZvGexaCircle.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;

// Fixture that builds circles about the z axis; the default arc is a full turn from 0 to 2 pi.
class ZvGexaRuledSurfaceTest : public GexaTest {
 protected:
  // A circle about the z axis at height z.
  static std::unique_ptr<ZvGexaCircle> Circle(double z, double r, double start = 0,
                                              double end = 2 * kPi) {
    ZvCoordinateSystem frame;
    // EXPECT is used because the helper returns a value; a failed setup marks the test but still
    // hands back the circle.
    EXPECT_EQ(frame.SetSystem(P(0, 0, z), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
    auto c = std::make_unique<ZvGexaCircle>();
    EXPECT_EQ(c->SetCircle(frame, r, start, end), ZV_OK);
    return c;
  }
  ZvGexaStack m_stack;
};

// Distance of p from the cone through the circles of radius 1 at z = 0 and radius 2 at z = 1.
double FromCone(const point& p) {
  // The cone's radius grows by 1 per unit of height, so its rulings lie at 45 degrees and the
  // radial gap divided by sqrt(2) is the perpendicular distance; for example, (2, 0, 0) gives 1 /
  // sqrt(2).
  return std::fabs(std::hypot(p.x, p.y) - (1 + p.z)) / std::sqrt(2.0);
}

// Samples a 20 by 20 grid over [0, 1] in both parameters and assumes the record spans the unit
// square, which the caller checks first.
double WorstOn(const surface* record, double (*distance)(const point&)) {
  double worst = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const double u = i / 19.0, v = j / 19.0;
      point q;
      // Flag 2 only where u or v equals 1, flag 1 elsewhere.
      EXPECT_EQ(N_surevn(record, u, v, i < 19 ? 1 : 2, j < 19 ? 1 : 2, &q), 0);
      worst = std::max(worst, distance(q));
    }
  return worst;
}

TEST_F(ZvGexaRuledSurfaceTest, TwoCoaxialCirclesAreASimpleConeWithAnExactForm) {
  // Both circles run over the same arc from 0.25 to 5, at radius 1 on z = 0 and radius 2 on z = 1.
  auto lower = Circle(0, 1, 0.25, 5);
  auto upper = Circle(1, 2, 0.25, 5);
  ZvGexaRuledSurface ruled;
  ASSERT_EQ(ruled.Create(lower.get(), upper.get(), 1, 0), ZV_OK);
  EXPECT_TRUE(ruled.IsSimpleCone());
  EXPECT_TRUE(ruled.CanCorrectForNurbsParameterization());
  // The exact mode goes through MakeNurbsMode, while the polynomial case uses plain MakeNurbs.
  for (ZvGexaCurveNurbsMode mode : {kZvGexaNurbsExact, kZvGexaNurbsPolynomial}) {
    surface* record = nullptr;
    const double tol = 1e-4;
    if (mode == kZvGexaNurbsExact)
      ASSERT_EQ(ruled.MakeNurbsMode(m_stack(), tol, mode, record), ZV_OK);
    else
      ASSERT_EQ(ruled.MakeNurbs(m_stack(), tol, record), ZV_OK);
    double u0, u1, v0, v1;
    ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
    EXPECT_EQ(u0, 0);
    EXPECT_EQ(u1, 1);
    EXPECT_EQ(v0, 0);
    EXPECT_EQ(v1, 1);
    // The exact form must fit the cone to 1e-9, the polynomial one only to the requested
    // tolerance.
    EXPECT_LT(WorstOn(record, FromCone), mode == kZvGexaNurbsExact ? 1e-9 : tol) << mode;
  }
  // Evaluation: v = 0 on the first curve, v = 1 on the second, at the same relative parameter.
  point p, q;
  ASSERT_EQ(ruled.Evaluate(0.5, 0, p), ZV_OK);
  // u = 0.5 maps linearly onto the curve's range: 0.25 + 0.5 * 4.75 = 2.625 on each circle.
  ASSERT_EQ(lower->Evaluate(0.25 + 0.5 * 4.75, q), ZV_OK);
  EXPECT_TRUE(Near(p, q));
  ASSERT_EQ(ruled.Evaluate(0.5, 1, p), ZV_OK);
  ASSERT_EQ(upper->Evaluate(0.25 + 0.5 * 4.75, q), ZV_OK);
  EXPECT_TRUE(Near(p, q));
  // The polynomial form keeps the parameters, so correcting changes nothing.
  EXPECT_TRUE(ruled.NurbsParameterizationCorrect());
  double nu = 0, nv = 0;
  ASSERT_EQ(ruled.CorrectForNurbsParameterization(0.3, 0.6, nu, nv), ZV_OK);
  EXPECT_EQ(nu, 0.3);
  EXPECT_EQ(nv, 0.6);
  // A second centre off the axis by more than 1e-9 is no simple cone.
  ZvCoordinateSystem shifted;
  ASSERT_EQ(shifted.SetSystem(P(1e-8, 0, 1), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaCircle off;
  ASSERT_EQ(off.SetCircle(shifted, 2, 0.25, 5), ZV_OK);
  // Create on an existing ruled surface replaces its curves.
  ASSERT_EQ(ruled.Create(lower.get(), &off, 1, 0), ZV_OK);
  EXPECT_FALSE(ruled.IsSimpleCone());
}

TEST_F(ZvGexaRuledSurfaceTest, EveryNonzeroRulingFormEvaluatesAndFormZeroDoesNot) {
  // a runs from (0, 0, 0) to (1, 0, 0), and b from (0, 1, 0) to (2, 1, 0).
  ZvGexaStraight a(0, 0, 0, 1, 0, 0), b(0, 1, 0, 2, 1, 0);
  ZvGexaRuledSurface ruled;
  const struct {
    uint32_t form;
    bool evaluates;
  } cases[] = {{0, false}, {1, true}, {2, true}, {7, true}};
  for (const auto& c : cases) {
    ASSERT_EQ(ruled.Create(&a, &b, c.form, 0), ZV_OK);
    EXPECT_EQ(ruled.CanEvaluate(), c.evaluates) << c.form;
    point p;
    // Form 0 refuses evaluation with ZV_ASSERT_FAILURE, not ZV_FAIL.
    EXPECT_EQ(ruled.Evaluate(0.5, 0.5, p), c.evaluates ? ZV_OK : ZV_ASSERT_FAILURE) << c.form;
    if (c.evaluates) {
      // At (0.5, 0.5), a gives (0.5, 0, 0) and b gives (1, 1, 0), and halfway between them is
      // (0.75, 0.5, 0).
      EXPECT_TRUE(Near(p, P(0.75, 0.5, 0)));
    }
    surface* record = nullptr;
    // Conversion succeeds for every form, 0 included.
    ASSERT_EQ(ruled.MakeNurbs(m_stack(), 1e-6, record), ZV_OK) << c.form;
  }
  // Reversing the second curve on creation.
  ASSERT_EQ(ruled.Create(&a, &b, 1, 1), ZV_OK);
  point p;
  ASSERT_EQ(ruled.Evaluate(0, 1, p), ZV_OK);
  // With the second curve reversed, v = 1 at u = 0 lands on b's end (2, 1, 0) instead of its
  // start.
  EXPECT_TRUE(Near(p, P(2, 1, 0)));
}

TEST_F(ZvGexaRuledSurfaceTest, CoplanarLinesGiveABoundedPlaneAndATwistedPairNone) {
  // a and b both lie in z = 0; twisted starts at z = 1 and ends at z = 0, so it leaves that plane.
  ZvGexaStraight a(0, 0, 0, 2, 0, 0), b(0, 1, 0, 3, 1, 0), twisted(0, 1, 1, 3, 1, 0);
  ZvGexaRuledSurface ruled;
  ASSERT_EQ(ruled.Create(&a, &b, 1, 0), ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> plane;
  ASSERT_EQ(ruled.IsPlane(1e-6, plane), ZV_OK);
  ASSERT_NE(plane.get(), nullptr);
  ASSERT_EQ(plane->GetMinorType(), kZvGexaSurfacePlane);
  EXPECT_FALSE(plane->IsInfinite());
  minmaxbox box;
  ASSERT_EQ(plane->GetMinMaxBox(box), ZV_OK);
  EXPECT_LE(box.xmin, 0);
  // The bounded plane covers both lines, x from 0 to 3 and y from 0 to 1.
  EXPECT_GE(box.xmax, 3);
  EXPECT_LE(box.ymin, 0);
  EXPECT_GE(box.ymax, 1);
  ASSERT_EQ(ruled.Create(&a, &twisted, 1, 0), ZV_OK);
  ASSERT_EQ(ruled.IsPlane(1e-6, plane), ZV_OK);
  // A non-planar pair still returns ZV_OK; the answer is a null plane, which replaces the earlier
  // one.
  EXPECT_EQ(plane.get(), nullptr);
}

TEST_F(ZvGexaRuledSurfaceTest, TheRecordReadsBackAndHostileOnesEndWithACode) {
  ZvGexaStraight a(0, 0, 0, 2, 0, 0);
  auto circle = Circle(1, 2, 0, kPi);
  ZvGexaRuledSurface ruled;
  // A line and a half circle, joined with ruling form 2.
  ASSERT_EQ(ruled.Create(&a, circle.get(), 2, 0), ZV_OK);
  const std::string record = zvgexatest::RecordOf(&ruled);
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str(record), m_stack(), holder), ZV_OK);
  EXPECT_EQ(zvgexatest::RecordOf(holder.get()), record);
  // The ruling form survives the round trip.
  EXPECT_EQ(static_cast<const ZvGexaRuledSurface*>(holder.get())->GetRulingForm(), 2u);
  const std::string line = zvgexatest::RecordOf(&a);
  // In turn: a null first curve, a null second curve, two curves with no form number, and a point
  // where the second curve belongs.
  const std::string hostile[] = {
      "ZvGexaRuledSurface\nZvGexaObjectNull\n" + line + "1\n",
      "ZvGexaRuledSurface\n" + line + "ZvGexaObjectNull\n1\n",
      "ZvGexaRuledSurface\n" + line + line,
      "ZvGexaRuledSurface\n" + line + "ZvGexaPoint\n1 2 3\n1\n",
  };
  for (const std::string& text : hostile) {
    ZvStdAutoPtr<ZvGexaObject> h;
    EXPECT_NE(UnSerializeFromString(zvgexatest::Str(text), m_stack(), h), ZV_OK) << text;
  }
}

}  // namespace
