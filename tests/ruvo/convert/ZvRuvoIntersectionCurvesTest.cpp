// Intersection curves on import: exact conics, tracing on implicit and on kernel forms, the cache
// of one worker, surfaces extended to their chart and the current vertices of the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSurface.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaPlane.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSphere.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::P;

// A worker of each test's own, so that its cache is gone before the pool is checked.
class ZvRuvoIntersectionCurvesTest : public ConvertTest {
 protected:
  std::unique_ptr<zvconverttest::TestWorker> own;
  void SetUp() override {
    ConvertTest::SetUp();
    own.reset(new zvconverttest::TestWorker(context, logger, nullptr));
    own->Set3DTolerance(1e-6);
  }
  void TearDown() override {
    own.reset();
    ConvertTest::TearDown();
  }
};

ZvGexaPlane* PlaneZ0() {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), -10, 10, -10, 10), ZV_OK);
  return plane;
}

// The cylinder about the z axis with radii a along x and b along y, z from -5 to 5.
ZvGexaCylinder* Cylinder(double a, double b) {
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetStandardSystem(P(0, 0, 0)), ZV_OK);
  EXPECT_EQ(cylinder->SetCylinder(frame, a, b, -5, 5, 1), ZV_OK);
  return cylinder;
}

ZvGexaSphere* Sphere(double r) {
  ZvGexaSphere* sphere = new ZvGexaSphere;
  EXPECT_EQ(sphere->SetSphere(P(0, 0, 0), r), ZV_OK);
  return sphere;
}

// A quarter of the ellipse (a cos t, b sin t, 0), t from 0 to 90 degrees, as a rough chart whose
// inner points lie a little off the curve.
ZvStdVector<point> QuarterChart(double a, double b) {
  ZvStdVector<point> chart;
  for (int i = 0; i <= 8; ++i) {
    const double t = M_PI / 2 * i / 8;
    const double off = (i == 0 || i == 8) ? 0.0 : 0.01;
    chart.push_back(P((a + off) * std::cos(t), (b + off) * std::sin(t), off));
  }
  EXPECT_EQ(chart.IsOkay(), ZV_OK);
  return chart;
}

std::unique_ptr<ZvGexaIntersectionCurve> Curve(ZvGexaSurface* first, ZvGexaSurface* second,
                                               const ZvStdVector<point>& chart) {
  std::unique_ptr<ZvGexaIntersectionCurve> curve(new ZvGexaIntersectionCurve);
  EXPECT_EQ(curve->AssumeSurfaces(first, second, chart), ZV_OK);
  return curve;
}

// The largest distance of the curve's points from the ellipse (a cos t, b sin t, 0), with the
// gaps of its ends from the ellipse's points at 0 and 90 degrees.
double OffEllipse(const QkBSplineCurve* curve, double a, double b) {
  const QkExtent1d interval = curve->GetNaturalInterval();
  double worst = 0.0;
  for (int i = 0; i <= 50; ++i) {
    QkVector3d p;
    EXPECT_EQ(curve->EvaluatePoint(interval.GetMin() + (interval.GetMax() - interval.GetMin()) *
                                                           i / 50,
                                   p),
              1000);
    // Distance from the ellipse, for circles exactly, for ellipses by the implicit value.
    const double value = std::sqrt((p.x / a) * (p.x / a) + (p.y / b) * (p.y / b)) - 1.0;
    worst = std::max(worst, std::max(std::fabs(value) * std::min(a, b), std::fabs(p.z)));
  }
  QkVector3d s, e;
  EXPECT_EQ(curve->EvaluatePoint(interval.GetMin(), s), 1000);
  EXPECT_EQ(curve->EvaluatePoint(interval.GetMax(), e), 1000);
  const double ends = std::min((s - QkVector3d(a, 0, 0)).Length() + (e - QkVector3d(0, b, 0)).Length(),
                               (e - QkVector3d(a, 0, 0)).Length() + (s - QkVector3d(0, b, 0)).Length());
  return std::max(worst, ends);
}

// ---- The methods -----------------------------------------------------------------------------

TEST_F(ZvRuvoIntersectionCurvesTest, PlanesThroughRoundSurfacesAreExactOthersAreTraced) {
  struct Case {
    const char* name;
    bool planeFirst;
    double a, b;     // the cylinder's radii (0: a sphere of radius 2)
    bool traced;
  };
  const Case cases[] = {
      {"plane and circular cylinder", true, 2, 2, false},
      {"circular cylinder and plane", false, 2, 2, false},
      {"plane and elliptic cylinder", true, 3, 2, true},
      {"sphere and plane", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double a = c.a == 0 ? 2 : c.a, b = c.b == 0 ? 2 : c.b;
    ZvGexaSurface* round = c.a == 0 ? static_cast<ZvGexaSurface*>(Sphere(2))
                                    : static_cast<ZvGexaSurface*>(Cylinder(c.a, c.b));
    ZvGexaSurface* plane = PlaneZ0();
    std::unique_ptr<ZvGexaIntersectionCurve> curve =
        c.planeFirst ? Curve(plane, round, QuarterChart(a, b)) : Curve(round, plane, QuarterChart(a, b));
    const uint32_t before = ZvIntersectionCurvesTraced();
    ZvStdVector<QkBSplineCurve*> made;
    ASSERT_EQ(own->ConvertIntersectionCurve(3, curve.get(), made), ZV_OK);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ZvIntersectionCurvesTraced() - before, c.traced ? 1u : 0u);
    EXPECT_LT(OffEllipse(made[0], a, b), c.traced ? 1e-5 : 1e-9);
    delete made[0];
  }
}

TEST_F(ZvRuvoIntersectionCurvesTest, TheCacheTracesEachCurveOnceAndHandsOutCopies) {
  std::unique_ptr<ZvGexaIntersectionCurve> curve =
      Curve(PlaneZ0(), Cylinder(3, 2), QuarterChart(3, 2));
  ZvStdVector<QkBSplineCurve*> first, second;
  const uint32_t before = ZvIntersectionCurvesTraced();
  ASSERT_EQ(own->ConvertIntersectionCurve(3, curve.get(), first), ZV_OK);
  EXPECT_EQ(ZvIntersectionCurvesTraced(), before + 1);
  // The same curve with an attribute: the same entry.
  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(curve->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> named(copy);
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  ASSERT_EQ(name->SetName(ZvStdString("rail")), ZV_OK);
  named->AddAttribute(name);
  ASSERT_EQ(own->ConvertIntersectionCurve(3, named.get(), second), ZV_OK);
  EXPECT_EQ(ZvIntersectionCurvesTraced(), before + 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first[0], second[0]);
  QkVector3d a, b;
  const double middle = 0.5 * (first[0]->GetNaturalInterval().GetMin() +
                               first[0]->GetNaturalInterval().GetMax());
  ASSERT_EQ(first[0]->EvaluatePoint(middle, a), 1000);
  delete first[0];
  ASSERT_EQ(second[0]->EvaluatePoint(middle, b), 1000);
  EXPECT_LT((a - b).Length(), 1e-12);
  delete second[0];
}

// A surface without implicit form: traced on the kernel forms of both.
TEST_F(ZvRuvoIntersectionCurvesTest, AnotherSurfaceIsTracedOnKernelForms) {
  // The ruled surface z = y / 5 for |x|, |y| <= 5 meets z = 0 along the x axis.
  ZvGexaStraight low(P(-5, -5, -1), P(5, -5, -1)), high(P(-5, 5, 1), P(5, 5, 1));
  ZvGexaRuledSurface* ruled = new ZvGexaRuledSurface;
  ASSERT_EQ(ruled->Create(&low, &high, 0, 0), ZV_OK);
  ZvStdVector<point> chart;
  for (int i = 0; i <= 8; ++i) chart.push_back(P(-4 + i, i % 2 ? 0.01 : 0.0, 0.0));
  ASSERT_EQ(chart.IsOkay(), ZV_OK);
  std::unique_ptr<ZvGexaIntersectionCurve> curve = Curve(PlaneZ0(), ruled, chart);
  const uint32_t before = ZvIntersectionCurvesTraced();
  ZvStdVector<QkBSplineCurve*> made;
  ASSERT_EQ(own->ConvertIntersectionCurve(3, curve.get(), made), ZV_OK);
  EXPECT_EQ(ZvIntersectionCurvesTraced(), before + 1);
  ASSERT_EQ(made.size(), 1u);
  const QkExtent1d interval = made[0]->GetNaturalInterval();
  for (int i = 0; i <= 20; ++i) {
    QkVector3d p;
    ASSERT_EQ(made[0]->EvaluatePoint(interval.GetMin() + (interval.GetMax() - interval.GetMin()) *
                                                             i / 20,
                                     p),
              1000);
    EXPECT_LT(std::fabs(p.y) + std::fabs(p.z), 1e-5);
    EXPECT_LT(std::fabs(p.x), 4 + 1e-5);
  }
  delete made[0];
}

// ---- Chart extension -------------------------------------------------------------------------

TEST_F(ZvRuvoIntersectionCurvesTest, ChartPointsPastAnEdgeExtendThatSideByTwiceTheirDistance) {
  // The unit square of the plane z = 0 as a kernel B-spline with u along x and v along y.
  QkBSplineSurface* square = nullptr;
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(0, 0, 0),
                                                    QkVector3d(0, 1, 0), QkVector3d(1, 0, 0),
                                                    QkVector3d(1, 1, 0), square),
            1000);
  std::unique_ptr<QkSurface> held(square);
  QkVector3d du;
  {
    QkVector3d p, dv;
    ASSERT_EQ(square->Evaluate1stDerivatives(QkVector2d(0.5, 0.5), 0, 0, p, du, dv), 1000);
  }
  const bool uAlongX = std::fabs(du.x) > std::fabs(du.y);
  // Points 0.3 past the edge on the high side of u (and one inside the square, off it).
  ZvStdVector<QkVector3d> chart;
  for (double t : {0.2, 0.5, 0.8}) {
    chart.push_back(uAlongX ? QkVector3d(1.3, t, 0) : QkVector3d(t, 1.3, 0));
    chart.push_back(uAlongX ? QkVector3d(1.1, t, 0) : QkVector3d(t, 1.1, 0));
  }
  chart.push_back(QkVector3d(0.5, 0.5, 2.0));
  ASSERT_EQ(chart.IsOkay(), ZV_OK);
  QkSurface* extended = nullptr;
  ASSERT_EQ(ExtendSurfaceToChart(context, square, 1e-6, chart, extended), ZV_OK);
  ASSERT_NE(extended, nullptr);
  std::unique_ptr<QkSurface> extendedHeld(extended);
  QkExtent3d box;
  ASSERT_EQ(extended->CalculateBoundingBox(extended->GetNaturalUVDomain(), box, nullptr, nullptr),
            1000);
  const double high = uAlongX ? box.GetMax().x : box.GetMax().y;
  const double other = uAlongX ? box.GetMax().y : box.GetMax().x;
  EXPECT_NEAR(high, 1.6, 1e-6);
  EXPECT_NEAR(uAlongX ? box.GetMin().x : box.GetMin().y, 0.0, 1e-9);
  EXPECT_NEAR(other, 1.0, 1e-9);
  EXPECT_NEAR(uAlongX ? box.GetMin().y : box.GetMin().x, 0.0, 1e-9);

  // Points off the surface whose drops land inside its domain need nothing.
  ZvStdVector<QkVector3d> inside;
  inside.push_back(QkVector3d(0.5, 0.5, 2.0));
  ASSERT_EQ(inside.IsOkay(), ZV_OK);
  QkSurface* none = nullptr;
  ASSERT_EQ(ExtendSurfaceToChart(context, square, 1e-6, inside, none), ZV_OK);
  EXPECT_EQ(none, nullptr);
}

// ---- Current vertices ------------------------------------------------------------------------

TEST_F(ZvRuvoIntersectionCurvesTest, TheSetUpKeepsTheCallersCurrentVertices) {
  std::unique_ptr<ZvGexaIntersectionCurve> curve =
      Curve(PlaneZ0(), Cylinder(3, 2), QuarterChart(3, 2));
  ZvStdVector<QkVector3d>& vertices = own->GetCurrentVerticesReference();
  vertices.push_back(QkVector3d(7, 8, 9));
  ASSERT_EQ(vertices.IsOkay(), ZV_OK);
  ZvStdAutoPtr<QkSurface> first, second;
  ZvStdVector<QkVector3d> chart;
  ASSERT_EQ(own->IntersectionCurveSetup(3, curve.get(), true, first, second, chart), ZV_OK);
  EXPECT_EQ(chart.size(), 9u);
  EXPECT_NE(first.get(), nullptr);
  EXPECT_NE(second.get(), nullptr);
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_EQ(vertices[0].x, 7);
}

}  // namespace
