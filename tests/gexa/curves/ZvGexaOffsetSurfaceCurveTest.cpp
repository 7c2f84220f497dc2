// Offset-surface curves: evaluation on a sphere, the box of a negative offset, the NURBS forms
// over the whole and a working range, copies, the pair kept whole by a failing copy, records.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"

namespace {

using namespace zvgexatest;

double Radius(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// A meridian arc of the sphere of radius 2 at the origin, away from its poles.
std::unique_ptr<ZvGexaCircle> Meridian() {
  auto arc = std::make_unique<ZvGexaCircle>();
  ZvCoordinateSystem frame;
  // The axes x and z put the circle in the plane y = 0, so the point at angle t is (2 cos t, 0, 2
  // sin t).
  EXPECT_EQ(frame.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)), ZV_OK);
  EXPECT_EQ(arc->SetCircle(frame, 2.0, 0.2, 1.2), ZV_OK);
  return arc;
}

std::unique_ptr<ZvGexaSphere> Sphere(double r = 2.0) {
  auto sphere = std::make_unique<ZvGexaSphere>();
  EXPECT_EQ(sphere->SetSphere(P(0, 0, 0), r), ZV_OK);
  return sphere;
}

// The meridian lies on the sphere of radius 2, so an offset of d puts every point at radius 2 + d.
std::unique_ptr<ZvGexaOffsetSurfaceCurve> OffsetMeridian(double offset) {
  auto made = std::make_unique<ZvGexaOffsetSurfaceCurve>();
  EXPECT_EQ(made->SetCurveAndSurface(Meridian().get(), Sphere().get(), offset), ZV_OK);
  return made;
}

TEST(ZvGexaOffsetSurfaceCurveTest, PointsAndNurbsFormLieOnTheOffsetSphere) {
  for (double offset : {0.5, -0.5, 0.0}) {
    SCOPED_TRACE(offset);
    auto c = OffsetMeridian(offset);
    ASSERT_TRUE(c->CanEvaluate());
    double t0 = 0, t1 = 0;
    ASSERT_EQ(c->GetParameterRange(t0, t1), ZV_OK);
    EXPECT_DOUBLE_EQ(t0, 0.2);
    EXPECT_DOUBLE_EQ(t1, 1.2);
    ZvGexaStack stack;
    curve* record = nullptr;
    // The arc-length form is then sampled at the curve's own parameters 0.2 .. 1.2 and must match
    // Evaluate to 1e-6.
    ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 1e-6, record), ZV_OK);
    minmaxbox box;
    ASSERT_EQ(c->GetMinMaxBox(box), ZV_OK);
    for (int i = 0; i <= 40; ++i) {
      const double t = t0 + (t1 - t0) * i / 40;
      point p;
      ASSERT_EQ(c->Evaluate(t, p), ZV_OK);
      EXPECT_NEAR(Radius(p), 2.0 + offset, 1e-9);
      EXPECT_NEAR(p.y, 0.0, 1e-9);
      const point q = At(record, t);
      EXPECT_NEAR(Radius(q), 2.0 + offset, 1e-6);
      EXPECT_TRUE(Near(p, q, 1e-6));
      // The box must hold every evaluated point, including those of the negative offset at radius
      // 1.5.
      EXPECT_TRUE(p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax &&
                  p.z >= box.zmin && p.z <= box.zmax)
          << p.x << " " << p.z;
    }
    point s, e, ps, pe;
    ASSERT_EQ(c->GetEndPoints(s, e), ZV_OK);
    ASSERT_EQ(c->Evaluate(t0, ps), ZV_OK);
    ASSERT_EQ(c->Evaluate(t1, pe), ZV_OK);
    EXPECT_TRUE(Near(s, ps));
    EXPECT_TRUE(Near(e, pe));
  }
}

TEST(ZvGexaOffsetSurfaceCurveTest, ABaseCurveOffTheSurfaceIsDroppedOntoItFirst) {
  // The meridian of radius 3 lies outside the sphere of radius 2: offset 0 gives the sphere's
  // points, not the base curve's.
  auto big = std::make_unique<ZvGexaCircle>();
  ZvCoordinateSystem frame;
  ASSERT_EQ(frame.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_EQ(big->SetCircle(frame, 3.0, 0.2, 1.2), ZV_OK);
  ZvGexaOffsetSurfaceCurve c;
  ASSERT_EQ(c.SetCurveAndSurface(big.get(), Sphere().get(), 0.0), ZV_OK);
  point p;
  ASSERT_EQ(c.Evaluate(0.7, p), ZV_OK);
  EXPECT_NEAR(Radius(p), 2.0, 1e-9);
  // Offset 0 gives the sphere's point at angle 0.7, radius 2, and not the base curve's point at
  // radius 3.
  EXPECT_TRUE(Near(p, P(2 * std::cos(0.7), 0, 2 * std::sin(0.7)), 1e-9));
}

TEST(ZvGexaOffsetSurfaceCurveTest, TheWorkingRangeFormCoversOnlyTheRange) {
  auto c = OffsetMeridian(0.5);
  ZvGexaStack stack;
  curve* record = nullptr;
  ASSERT_EQ(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0.4, 0.9, 1e-6, record), ZV_OK);
  double a = 0, b = 0;
  ASSERT_EQ(U_curpar(record, &a, &b), 0);
  // The working-range form takes 0.4 .. 0.9 as its parameter range, not the curve's 0.2 .. 1.2.
  EXPECT_DOUBLE_EQ(a, 0.4);
  EXPECT_DOUBLE_EQ(b, 0.9);
  for (double t : {0.4, 0.65, 0.9}) {
    point p;
    ASSERT_EQ(c->Evaluate(t, p), ZV_OK);
    EXPECT_TRUE(Near(At(record, t), p, 1e-6));
  }
  ZvStdVector<curve*> pieces;
  for (ZvGexaCurveNurbsMode mode : {kZvGexaNurbsExact, kZvGexaNurbsSplitAtBreaks,
                                    kZvGexaNurbsPolynomial, kZvGexaNurbsArcLength}) {
    ASSERT_EQ(c->MakeNurbs(stack(), mode, 1e-6, pieces), ZV_OK);
  }
  // The four calls share one vector; it ends holding four pieces.
  EXPECT_EQ(pieces.size(), 4u);
}

TEST(ZvGexaOffsetSurfaceCurveTest, CopiesKeepSurfaceAndOffsetAndTheReversedOneRunsBack) {
  auto c = OffsetMeridian(-0.5);
  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(c->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(copy);
  EXPECT_EQ(RecordOf(copy), RecordOf(c.get()));
  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(c->MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> heldReversed(reversed);
  auto* r = static_cast<ZvGexaOffsetSurfaceCurve*>(reversed);
  // The reversed copy keeps the offset and a surface that writes the same record.
  EXPECT_EQ(r->GetOffset(), -0.5);
  EXPECT_EQ(RecordOf(r->GetSurface()), RecordOf(c->GetSurface()));
  point s, e, rs, re;
  ASSERT_EQ(c->GetEndPoints(s, e), ZV_OK);
  ASSERT_EQ(r->GetEndPoints(rs, re), ZV_OK);
  // The ends swap within 1e-9.
  EXPECT_TRUE(Near(s, re, 1e-9));
  EXPECT_TRUE(Near(e, rs, 1e-9));
  ZvStdString text;
  ASSERT_EQ(c->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text).rfind("curve on offset surface: ", 0), 0u);
  EXPECT_NE(Std(text).find(" then offset"), std::string::npos);
}

TEST(ZvGexaOffsetSurfaceCurveTest, AnEmptyOrFailingPairLeavesTheObjectAsItWas) {
  ZvGexaOffsetSurfaceCurve empty;
  ZvStdString text;
  ZvGexaCurve* copy = nullptr;
  double t0 = 0, t1 = 0;
  point p;
  EXPECT_FALSE(empty.CanEvaluate());
  EXPECT_EQ(empty.GetTypeString(text), ZV_FAIL);
  EXPECT_EQ(empty.MakeCopy(copy), ZV_FAIL);
  EXPECT_EQ(empty.GetParameterRange(t0, t1), ZV_FAIL);
  EXPECT_EQ(empty.Evaluate(0, p), ZV_FAIL);
  EXPECT_EQ(empty.GetEndPoints(p, p), ZV_FAIL);
  EXPECT_EQ(copy, nullptr);

  auto c = OffsetMeridian(0.5);
  const std::string before = RecordOf(c.get());
  auto other = Sphere(3.0);
  auto meridian = Meridian();
  // For each injector, n rises from 1 until the call goes through. Each failing attempt is checked
  // to leave the record as it was before. StopInjecting runs before the check, so RecordOf itself
  // is never failed.
  for (const Injector& injector : Injectors()) {
    for (uint32_t n = 1; n < 50; ++n) {
      injector.failAfter(n);
      ZvResultCode rc = c->SetCurveAndSurface(meridian.get(), other.get(), 1.5);
      StopInjecting();
      if (rc == ZV_OK) break;
      EXPECT_EQ(RecordOf(c.get()), before) << injector.name << " " << n;
    }
  }
  // The offset reads 1.5 after the loop, so some attempt went through.
  EXPECT_EQ(c->GetOffset(), 1.5);
}

TEST(ZvGexaOffsetSurfaceCurveTest, RecordsReadBackByteForByteAndNullPartsAreRefused) {
  auto c = OffsetMeridian(-0.5);
  const std::string text = RecordOf(c.get());
  // The record is the header, then the base curve's own record, then the offset on the last line.
  EXPECT_EQ(text.rfind("ZvGexaOffsetSurfaceCurve\nZvGexaCircle\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 6), "\n-0.5\n");
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  ASSERT_EQ(ReadRecords(text, stack(), &read), ZV_OK);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(RecordOf(read[0].get()), text);
  for (const char* broken :
       {"ZvGexaOffsetSurfaceCurve\nZvGexaObjectNull\nZvGexaSphere\n",
        "ZvGexaOffsetSurfaceCurve\nZvGexaStraight\n0 0 0\n1 0 0\nZvGexaObjectNull\n1\n"}) {
    read.clear();
    EXPECT_EQ(ReadRecords(broken, stack(), &read), ZV_FAIL) << broken;
  }
}

}  // namespace
