// Curves on surfaces: lifting onto a cylinder, bounding an infinite plane, UV curves that cannot
// be lifted, a failing copy that changes nothing, copies and records.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStack.h"

namespace {

using namespace zvgexatest;

// The cylinder of radius 2 about the z axis, v from -5 to 5.
std::unique_ptr<ZvGexaCylinder> Cylinder() {
  // ASSERT_* cannot be used in a function that returns a value, so a failed set-up here is only
  // reported and the cylinder is handed back anyway.
  auto c = std::make_unique<ZvGexaCylinder>();
  EXPECT_EQ(c->SetCylinder(StandardFrame(), 2.0, 5.0, 1.0), ZV_OK);
  return c;
}

// The UV line keeps v at 1 while u runs from 0 to 90, and the checks below expect it on the
// cylinder from (2,0,1) to (0,2,1), a quarter turn at height 1.
TEST(ZvGexaCurveOnSurfaceTest, AUVLineLiftsOntoTheCylinder) {
  auto cylinder = Cylinder();
  ZvGexaStraight uv(P(0, 1, 0), P(90, 1, 0));
  ZvGexaCurveOnSurface c;
  ASSERT_EQ(c.SetCurveAndSurface(&uv, cylinder.get()), ZV_OK);
  ASSERT_TRUE(c.CanEvaluate());
  ZvGexaStack stack;
  ZvStdVector<curve*> pieces;
  // Splitting at breaks still yields one piece, because a single straight UV line gives the lifted
  // curve no interior break.
  ASSERT_EQ(c.MakeNurbs(stack(), kZvGexaNurbsSplitAtBreaks, 1e-6, pieces), ZV_OK);
  ASSERT_EQ(pieces.size(), 1u);
  curve* joined = nullptr;
  ASSERT_EQ(c.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, joined), ZV_OK);
  // 51 samples at t = i/50 check that the exact record keeps radius 2 and height 1, and that it
  // agrees with the curve's own Evaluate at the same t, so both are expected on the range 0 to 1.
  for (int i = 0; i <= 50; ++i) {
    const double t = i / 50.0;
    const point q = At(joined, t);
    EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-6) << t;
    EXPECT_NEAR(q.z, 1.0, 1e-6);
    point p;
    ASSERT_EQ(c.Evaluate(t, p), ZV_OK);
    EXPECT_TRUE(Near(p, q, 1e-6));
  }
  point s, e;
  ASSERT_EQ(c.GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(2, 0, 1), 1e-12));
  EXPECT_TRUE(Near(e, P(0, 2, 1), 1e-12));
  // The polynomial mode is refused with ZV_FAIL although the exact mode succeeds on the same
  // curve; pieces is reused from the call above.
  EXPECT_EQ(c.MakeNurbs(stack(), kZvGexaNurbsPolynomial, 1e-6, pieces), ZV_FAIL);
  curve* record = nullptr;
  // The overload that also takes a parameter range, here 0 to 1, is refused even though the plain
  // exact call succeeds.
  EXPECT_EQ(c.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, 1, 1e-6, record), ZV_FAIL);
  ZvGexaCurve* reversed = nullptr;
  // The caller owns the reversed copy, so held deletes it; its start must be the original end
  // (0,2,1).
  ASSERT_EQ(c.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(reversed);
  ASSERT_EQ(reversed->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(0, 2, 1), 1e-12));
  ZvStdString text;
  ASSERT_EQ(c.GetTypeString(text), ZV_OK);
  // rfind with position 0 only tests the prefix, since the lifted surface's own type string
  // follows and is not fixed here.
  EXPECT_EQ(Std(text).rfind("curve on surface: straight lifted onto ", 0), 0u);
}

TEST(ZvGexaCurveOnSurfaceTest, AnInfinitePlaneIsBoundedToTheUVBox) {
  ZvGexaStack stack;
  curve* line = nullptr;
  // The straight is a temporary; only its record, made with tolerance 0, outlives the statement
  // and is then wrapped by the ZvGexaCURVE below.
  ASSERT_EQ(ZvGexaStraight(P(1, 2, 0), P(4, 2, 0)).MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, line),
            ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> plane(new ZvGexaPlane);
  ASSERT_EQ(static_cast<ZvGexaPlane*>(plane.get())->SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_TRUE(plane->IsInfinite());
  ZvStdAutoPtr<ZvGexaCurve> uv(new ZvGexaCURVE(line, stack()));
  ZvStdAutoPtr<ZvGexaCurve> result;
  // CreateByAssuming takes both holders on success, which the two null checks after it confirm.
  ASSERT_EQ(ZvGexaCurveOnSurface::CreateByAssuming(plane, uv, result), ZV_OK);
  EXPECT_EQ(plane.get(), nullptr);
  EXPECT_EQ(uv.get(), nullptr);
  const auto* c = static_cast<const ZvGexaCurveOnSurface*>(result.get());
  // The line keeps v at 2 from u = 1 to 4, so the plane is cut to u 1..4; its empty v span 2..2 is
  // widened to 2..2.001 so the bounded plane keeps some width.
  EXPECT_FALSE(c->GetSurface()->IsInfinite());
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(c->GetSurface()->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  EXPECT_DOUBLE_EQ(umin, 1);
  EXPECT_DOUBLE_EQ(umax, 4);
  EXPECT_DOUBLE_EQ(vmin, 2);
  EXPECT_DOUBLE_EQ(vmax, 2.001);
}

TEST(ZvGexaCurveOnSurfaceTest, ACurveOnAnInvertedCylinderStoresNoInvertedLayer) {
  auto cylinder = Cylinder();
  // inverted(cylinder) keeps the cylinder; inverted(swapped(cylinder)) keeps swapped(cylinder).
  ZvGexaSwappedSurface swapped;
  ASSERT_EQ(swapped.SetBaseSurface(cylinder.get()), ZV_OK);
  const struct {
    const ZvGexaSurface* under;
    ZvGexaSurfaceMinorType kept;
  } cases[] = {{cylinder.get(), kZvGexaSurfaceCylinder}, {&swapped, kZvGexaSurfaceSwapped}};
  for (const auto& c : cases) {
    ZvStdAutoPtr<ZvGexaSurface> inverted(new ZvGexaInvertedSurface);
    ASSERT_EQ(static_cast<ZvGexaInvertedSurface*>(inverted.get())->SetBaseSurface(c.under), ZV_OK);
    // This check ensures the input really holds an inverted layer, so the checks that follow prove
    // that it was stripped rather than never present.
    ASSERT_TRUE(ContainsInvertedSurface(inverted.get()));
    ZvStdAutoPtr<ZvGexaCurve> uv(new ZvGexaStraight(P(0, 1, 0), P(90, 1, 0)));
    ZvStdAutoPtr<ZvGexaCurve> result;
    ASSERT_EQ(ZvGexaCurveOnSurface::CreateByAssuming(inverted, uv, result), ZV_OK);
    EXPECT_EQ(inverted.get(), nullptr);
    EXPECT_EQ(uv.get(), nullptr);
    const ZvGexaSurface* kept = static_cast<const ZvGexaCurveOnSurface*>(result.get())->GetSurface();
    EXPECT_EQ(kept->GetMinorType(), c.kept);
    EXPECT_FALSE(ContainsInvertedSurface(kept));
    EXPECT_EQ(GetBaseType(kept), kZvGexaSurfaceCylinder);
    // The class name must not appear anywhere in the record, nested records included.
    EXPECT_EQ(RecordOf(result.get()).find("ZvGexaInvertedSurface"), std::string::npos);
    // Written and read back, it still holds none.
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> read;
    ASSERT_EQ(UnSerializeFromString(Str(RecordOf(result.get())), stack(), read), ZV_OK);
    EXPECT_EQ(RecordOf(read.get()), RecordOf(result.get()));
  }
  // Handed over directly, an inverted surface is refused and nothing is taken.
  ZvGexaInvertedSurface inverted;
  ASSERT_EQ(inverted.SetBaseSurface(cylinder.get()), ZV_OK);
  ZvGexaStraight uv(P(0, 1, 0), P(90, 1, 0));
  ZvGexaCurveOnSurface c;
  EXPECT_EQ(c.AssumeCurveAndSurface(&uv, &inverted), ZV_ASSERT_FAILURE);
  EXPECT_EQ(c.GetSurface(), nullptr);
}

TEST(ZvGexaCurveOnSurfaceTest, RefusalsAndAFailingCopyThatChangesNothing) {
  auto cylinder = Cylinder();
  ZvGexaCompositeCurve composite;
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(P(0, 1, 0), P(90, 1, 0))), ZV_OK);
  ZvGexaCurveOnSurface onComposite;
  ASSERT_EQ(onComposite.SetCurveAndSurface(&composite, cylinder.get()), ZV_OK);
  ZvGexaStack stack;
  ZvStdVector<curve*> pieces;
  EXPECT_EQ(onComposite.MakeNurbs(stack(), kZvGexaNurbsExact, 1e-6, pieces), ZV_FAIL);
  EXPECT_EQ(pieces.size(), 0u);

  // A curve on surface with no curve and no surface answers ZV_FAIL to every query rather than
  // evaluating.
  ZvGexaCurveOnSurface empty;
  ZvStdString text;
  point p;
  EXPECT_EQ(empty.GetTypeString(text), ZV_FAIL);
  EXPECT_EQ(empty.Evaluate(0, p), ZV_FAIL);
  EXPECT_EQ(empty.GetEndPoints(p, p), ZV_FAIL);

  ZvGexaStraight uv(P(0, 1, 0), P(90, 1, 0));
  ZvGexaStraight other(P(0, 2, 0), P(45, 2, 0));
  ZvGexaCurveOnSurface c;
  ASSERT_EQ(c.SetCurveAndSurface(&uv, cylinder.get()), ZV_OK);
  const std::string before = RecordOf(&c);
  auto plane = std::make_unique<ZvGexaPlane>();
  ASSERT_EQ(plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  // For each injector, the set-up is made to fail after n allocations, n = 1, 2, ..., until it
  // succeeds; every failed attempt must leave the record exactly as it was before.
  for (const Injector& injector : Injectors()) {
    for (uint32_t n = 1; n < 50; ++n) {
      injector.failAfter(n);
      ZvResultCode rc = c.SetCurveAndSurface(&other, plane.get());
      // Injection is stopped right after the call, so the checks and the restoring set-up below
      // run without forced failures.
      StopInjecting();
      if (rc == ZV_OK) break;
      EXPECT_EQ(RecordOf(&c), before) << injector.name << " " << n;
      // This restores the original pair so the next n starts from the same state even if the check
      // above failed.
      ASSERT_EQ(c.SetCurveAndSurface(&uv, cylinder.get()), ZV_OK);
    }
    // After a break, c holds other and the plane, so the original pair is set back before the next
    // injector runs.
    ASSERT_EQ(c.SetCurveAndSurface(&uv, cylinder.get()), ZV_OK);
  }
}

TEST(ZvGexaCurveOnSurfaceTest, RecordsReadBackByteForByte) {
  auto cylinder = Cylinder();
  ZvGexaStraight uv(P(0, 1, 0), P(90, 1, 0));
  ZvGexaCurveOnSurface c;
  ASSERT_EQ(c.SetCurveAndSurface(&uv, cylinder.get()), ZV_OK);
  const std::string text = RecordOf(&c);
  // A curve on surface is written as its tag followed at once by the nested UV curve's record.
  EXPECT_EQ(text.rfind("ZvGexaCurveOnSurface\nZvGexaStraight\n", 0), 0u);
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  ASSERT_EQ(ReadRecords(text, stack(), &read), ZV_OK);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(RecordOf(read[0].get()), text);
  read.clear();
  // A record whose curve and surface are both null does not read back.
  EXPECT_EQ(ReadRecords("ZvGexaCurveOnSurface\nZvGexaObjectNull\nZvGexaObjectNull\n", stack(),
                        &read),
            ZV_FAIL);
}

}  // namespace
