// Ortho and swept taper surfaces: along a base surface's normal over a curve on it. Evaluation,
// bounding against a box, the ruled NURBS form of the ortho surface and its refusal while
// unbounded, transforms, copies without attributes, and the taper's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZvGexaOrthoSurface.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSweptTaperSurface.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Near;
using zvgexatest::P;

constexpr double kTol = 1e-4;

class ZvGexaCurveNormalSurfaceTest : public GexaTest {
 protected:
  // The plane z = 0 over [-10, 10] x [-10, 10], normal +z, a straight along x on it and its UV
  // twin.
  ZvGexaCurveNormalSurfaceTest() : m_line(P(0, 0, 0), P(4, 0, 0)), m_uv(P(0, 0, 0), P(4, 0, 0)) {
    EXPECT_EQ(m_plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), -10, 10, -10, 10), ZV_OK);
  }
  std::unique_ptr<ZvGexaOrthoSurface> Ortho(double scale, double v0, double v1) const {
    auto o = std::make_unique<ZvGexaOrthoSurface>();
    EXPECT_EQ(o->Set(&m_plane, &m_line, &m_uv, scale, v0, v1), ZV_OK);
    return o;
  }
  std::unique_ptr<ZvGexaSweptTaperSurface> Taper(double scale, double v0, double v1) const {
    auto t = std::make_unique<ZvGexaSweptTaperSurface>();
    EXPECT_EQ(t->Set(&m_plane, &m_line, &m_uv, P(0.1, 0.2, 0.3), 0.5, 0.866, scale, v0, v1),
              ZV_OK);
    return t;
  }
  static minmaxbox Box(double zmin, double zmax) {
    minmaxbox box;
    box.xmin = -1;
    box.xmax = 6;
    box.ymin = -2;
    box.ymax = 2;
    box.zmin = zmin;
    box.zmax = zmax;
    return box;
  }

  ZvGexaPlane m_plane;
  ZvGexaStraight m_line;
  ZvGexaStraight m_uv;
  ZvGexaStack m_stack;
};

// The record's point at the relative parameters (a, b) of its knot box.
point At(const surface* record, double a, double b) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  point p;
  EXPECT_EQ(N_surevn(record, u0 + a * (u1 - u0), v0 + b * (v1 - v0), a < 1 ? 1 : 2, b < 1 ? 1 : 2,
                     &p),
            0);
  return p;
}

// Closed in neither direction, and the type words.
void ExpectOpenWithWords(const ZvGexaSurface& s, const char* words) {
  bool inU = true, inV = true;
  ASSERT_EQ(s.IsClosed(inU, inV), ZV_OK);
  EXPECT_FALSE(inU);
  EXPECT_FALSE(inV);
  ZvStdString text;
  ASSERT_EQ(s.GetTypeString(text), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(text), words);
}

TEST_F(ZvGexaCurveNormalSurfaceTest, TheOrthoSurfaceRisesAlongTheBaseNormalByVTimesTheScale) {
  for (double scale : {1.0, 0.5}) {
    const auto ortho = Ortho(scale, 0, 1);
    ASSERT_TRUE(ortho->CanEvaluate());
    double t0 = 0, t1 = 0;
    ASSERT_EQ(m_line.GetParameterRange(t0, t1), ZV_OK);
    for (double a : {0.0, 0.3, 1.0}) {
      const double u = t0 + a * (t1 - t0);
      point on, p;
      ASSERT_EQ(m_line.Evaluate(u, on), ZV_OK);
      ASSERT_EQ(ortho->Evaluate(u, 2, p), ZV_OK);
      EXPECT_TRUE(Near(p, P(on.x, on.y, 2 * scale), 1e-12)) << scale << " " << a;
    }
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(ortho->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    EXPECT_EQ(umin, t0);
    EXPECT_EQ(umax, t1);
    EXPECT_EQ(vmin, 0);
    EXPECT_EQ(vmax, 1);
  }
  const auto ortho = Ortho(1, 0, 1);
  EXPECT_FALSE(ortho->CanEvaluateDeriv());
  EXPECT_FALSE(ortho->CanDropPoint());
  EXPECT_FALSE(ortho->NurbsParameterizationCorrect());
  ExpectOpenWithWords(*ortho, "ortho surface");
  // Without a base that drops points there is nothing to evaluate.
  ZvGexaOrthoSurface empty;
  EXPECT_FALSE(empty.CanEvaluate());
  point p;
  EXPECT_EQ(empty.Evaluate(0, 0, p), ZV_FAIL);
}

TEST_F(ZvGexaCurveNormalSurfaceTest, TheOrthoFormIsTheRuledPatchUpToTheLiftedCopy) {
  const auto ortho = Ortho(1, 0, 1);
  surface* record = nullptr;
  ASSERT_EQ(ortho->MakeNurbs(m_stack(), kTol, record), ZV_OK);
  const struct {
    double a, b;
    point p;
  } at[] = {{0, 0, P(0, 0, 0)},     {1, 0, P(4, 0, 0)},     {0, 1, P(0, 0, 1)},
            {1, 1, P(4, 0, 1)},     {0.5, 0.5, P(2, 0, 0.5)}, {0.25, 0.75, P(1, 0, 0.75)}};
  for (const auto& c : at) EXPECT_TRUE(Near(At(record, c.a, c.b), c.p, kTol)) << c.a << " " << c.b;
  // The rectangle form over the first half of u and v from -1 to 2.
  double t0 = 0, t1 = 0;
  ASSERT_EQ(m_line.GetParameterRange(t0, t1), ZV_OK);
  ASSERT_EQ(ortho->MakeNurbs(m_stack(), kTol, t0, (t0 + t1) / 2, -1, 2, record), ZV_OK);
  EXPECT_TRUE(Near(At(record, 0, 0), P(0, 0, -1), kTol));
  EXPECT_TRUE(Near(At(record, 1, 1), P(2, 0, 2), kTol));
  EXPECT_TRUE(Near(At(record, 0.5, 0.5), P(1, 0, 0.5), kTol));
}

TEST_F(ZvGexaCurveNormalSurfaceTest, AnUnboundedOrthoSurfaceRefusesConversionUntilBounded) {
  ZvGexaOrthoSurface fresh;
  EXPECT_TRUE(fresh.IsInfinite());
  auto ortho = Ortho(1, 0, 0);
  EXPECT_TRUE(ortho->IsInfinite());
  surface* record = nullptr;
  EXPECT_EQ(ortho->MakeNurbs(m_stack(), kTol, record), kZvInfiniteSurface);
  ASSERT_EQ(ortho->BoundInfinite(0, 0, -1, 2), ZV_OK);
  EXPECT_FALSE(ortho->IsInfinite());
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(ortho->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  EXPECT_EQ(vmin, -1);
  EXPECT_EQ(vmax, 2);
  EXPECT_EQ(ortho->MakeNurbs(m_stack(), kTol, record), ZV_OK);
}

TEST_F(ZvGexaCurveNormalSurfaceTest, BoundingByABoxDividesItsHeightByTheScale) {
  // A straight curve on a plane has no margin.
  const struct {
    double scale, v0, v1;
  } cases[] = {{1, -3, 5}, {2, -1.5, 2.5}, {-1, 3, -5}};
  const minmaxbox box = Box(-3, 5);
  for (const auto& c : cases) {
    auto ortho = Ortho(c.scale, 0, 0);
    auto taper = Taper(c.scale, 0, 0);
    for (ZvGexaCurveNormalSurface* s : {static_cast<ZvGexaCurveNormalSurface*>(ortho.get()),
                                        static_cast<ZvGexaCurveNormalSurface*>(taper.get())}) {
      ASSERT_EQ(s->BoundInfinite(&box), ZV_OK);
      double umin = 0, umax = 0, vmin = 0, vmax = 0;
      ASSERT_EQ(s->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
      EXPECT_NEAR(vmin, c.v0, 1e-12) << c.scale;
      EXPECT_NEAR(vmax, c.v1, 1e-12) << c.scale;
    }
  }
  // A curve that leaves the tangent plane under its middle widens the range by twice its largest
  // height there; the sixteen samples stop short of the curve's end (height 15/17, not 1).
  const ZvGexaStraight rising(P(0, 0, 0), P(4, 0, 1));
  ZvGexaOrthoSurface widened;
  ASSERT_EQ(widened.Set(&m_plane, &rising, &m_uv, 1, 0, 0), ZV_OK);
  ASSERT_EQ(widened.BoundInfinite(&box), ZV_OK);
  {
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(widened.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    EXPECT_NEAR(vmin, -3 - 30.0 / 17, 1e-12);
    EXPECT_NEAR(vmax, 5 + 30.0 / 17, 1e-12);
  }
  // A zero scale would give no finite range: refused, the range kept.
  auto flat = Ortho(0, 0, 1);
  EXPECT_EQ(flat->BoundInfinite(&box), ZV_FAIL);
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(flat->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  EXPECT_EQ(vmax, 1);
}

TEST_F(ZvGexaCurveNormalSurfaceTest, TransformsScaleTheScaleAndKeepTheRange) {
  auto ortho = Ortho(1.5, -1, 2);
  auto taper = Taper(1.5, -1, 2);
  const double triple[4][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}};
  for (ZvGexaCurveNormalSurface* s : {static_cast<ZvGexaCurveNormalSurface*>(ortho.get()),
                                      static_cast<ZvGexaCurveNormalSurface*>(taper.get())}) {
    ASSERT_EQ(s->Transform(zvgexatest::Matrix(m_stack(), triple)), ZV_OK);
    EXPECT_NEAR(s->GetScale(), 4.5, 1e-14);
    ASSERT_EQ(s->Transform(zvgexatest::RotationZ(m_stack(), 40)), ZV_OK);
    EXPECT_NEAR(s->GetScale(), 4.5, 1e-14);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(s->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    EXPECT_EQ(vmin, -1);
    EXPECT_EQ(vmax, 2);
    // The model-space curve moved, the UV curve did not.
    point a, b;
    ASSERT_EQ(s->GetInterpolatedCurve()->GetEndPoints(a, b), ZV_OK);
    EXPECT_NEAR(std::hypot(b.x, b.y), 12, 1e-12);
    ASSERT_EQ(s->GetUVCurve()->GetEndPoints(a, b), ZV_OK);
    EXPECT_TRUE(Near(b, P(4, 0, 0)));
  }
  // The ortho surface still rises along the moved base's normal by v times the new scale.
  point on, p;
  double t0 = 0, t1 = 0;
  ASSERT_EQ(ortho->GetInterpolatedCurve()->GetParameterRange(t0, t1), ZV_OK);
  ASSERT_EQ(ortho->GetInterpolatedCurve()->Evaluate(t1, on), ZV_OK);
  ASSERT_EQ(ortho->Evaluate(t1, 2, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(on.x, on.y, 9), 1e-9));
}

TEST_F(ZvGexaCurveNormalSurfaceTest, CopiesKeepEveryValueButNoAttributes) {
  auto ortho = Ortho(1.5, -1, 2);
  auto taper = Taper(1.5, -1, 2);
  for (ZvGexaSurface* s : {static_cast<ZvGexaSurface*>(ortho.get()),
                           static_cast<ZvGexaSurface*>(taper.get())}) {
    s->AddAttribute(zvgexatest::Named("kept by the original only"));
    ZvGexaSurface* copy = nullptr;
    ASSERT_EQ(s->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaSurface> owned(copy);
    EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(s));
    EXPECT_EQ(copy->GetFirstAttribute(), nullptr);
    EXPECT_NE(s->GetFirstAttribute(), nullptr);
  }
  const auto* copied = taper.get();
  EXPECT_TRUE(Near(copied->GetDraftAngle(), P(0.1, 0.2, 0.3)));
  EXPECT_EQ(copied->GetSineAngle(), 0.5);
  EXPECT_EQ(copied->GetCosineAngle(), 0.866);
  // A member that is missing is refused; what was copied before stays, the numbers do not change.
  ZvGexaOrthoSurface partial;
  EXPECT_EQ(partial.Set(&m_plane, &m_line, nullptr, 7, 1, 2), ZV_FAIL);
  EXPECT_NE(partial.GetBaseSurface(), nullptr);
  EXPECT_NE(partial.GetInterpolatedCurve(), nullptr);
  EXPECT_EQ(partial.GetScale(), 1);
  EXPECT_TRUE(partial.IsInfinite());
}

TEST_F(ZvGexaCurveNormalSurfaceTest, TheTaperHasNoFormNoBoxAndNoEvaluation) {
  const auto taper = Taper(2, -1, 2);
  EXPECT_FALSE(taper->CanEvaluate());
  EXPECT_FALSE(taper->IsInfinite());
  EXPECT_FALSE(taper->NurbsParameterizationCorrect());
  point p;
  EXPECT_EQ(taper->Evaluate(0, 0, p), ZV_FAIL);
  surface* record = nullptr;
  EXPECT_EQ(taper->MakeNurbs(m_stack(), kTol, record), ZV_FAIL);
  EXPECT_EQ(taper->MakeNurbs(m_stack(), kTol, 0, 1, 0, 1, record), ZV_FAIL);
  minmaxbox box;
  EXPECT_EQ(taper->GetMinMaxBox(box), ZV_FAIL);
  ExpectOpenWithWords(*taper, "swept_taper surface");
  EXPECT_TRUE(Taper(2, 3, 3)->IsInfinite());
}

}  // namespace
