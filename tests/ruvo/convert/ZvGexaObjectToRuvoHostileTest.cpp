// Curves on surfaces, the check of lifted curves, and Gexa geometry that no conversion can use:
// every one ends with a code, and nothing is left in the kernel pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPlane.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoCurvesOnSurfaces.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::P;

using ZvGexaObjectToRuvoHostileTest = ConvertTest;

// Returns its argument as the base type so that ConvertCurve picks its general-curve overload for
// curves on surfaces and composites alike.
const ZvGexaCurve* Curve(const ZvGexaCurve* c) { return c; }

TEST_F(ZvGexaObjectToRuvoHostileTest, ACurveOnAPlaneIsApproximatedAsOneCurve) {
  ZvGexaPlane plane;
  // A plane at z = 5 whose u runs along x and v along y, so the UV straight (1,1) to (4,5) lies in
  // model space from (1, 1, 5) to (4, 5, 5).
  ASSERT_EQ(plane.SetPlane(P(0, 0, 5), P(1, 0, 0), P(0, 1, 0), 0, 10, 0, 10), ZV_OK);
  ZvGexaStraight uv(1, 1, 0, 4, 5, 0);
  ZvGexaCurveOnSurface onPlane;
  ASSERT_EQ(onPlane.SetCurveAndSurface(&uv, &plane), ZV_OK);
  ASSERT_TRUE(worker.CanConvertCurveOnSurface(&onPlane));
  ZvStdVector<QkBSplineCurve*> curves;
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&onPlane), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 1u);
  QkVector3d start, end;
  ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMin(), start), ZV_OK);
  ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMax(), end), ZV_OK);
  EXPECT_LT((start - QkVector3d(1, 1, 5)).Length(), 1e-3);
  EXPECT_LT((end - QkVector3d(4, 5, 5)).Length(), 1e-3);
  // These come from the list form, so deleting them as B-splines matches what it made.
  for (QkBSplineCurve* c : curves) delete c;
}

// A ruled surface gives no derivatives but keeps its parameters in its NURBS form: its curves
// are lifted from their UV pieces, and a piece that runs along a pole is left out.
TEST_F(ZvGexaObjectToRuvoHostileTest, CurvesOnARuledSurfaceAreLiftedAndPolePiecesSkipped) {
  ZvGexaStraight bottom(0, 0, 0, 10, 0, 0);
  ZvGexaStraight apex(5, 10, 0, 5 + 2e-6, 10, 0);  // within the tolerance of a point
  ZvGexaRuledSurface triangle;
  // The apex straight is 2e-6 long, so the ruled surface is a triangle whose v = 1 edge is a pole.
  ASSERT_EQ(triangle.Create(&bottom, &apex, 0, 0), ZV_OK);
  // These asserts set up the case the comment above describes: without derivatives the curve must
  // be lifted through the NURBS form.
  ASSERT_FALSE(triangle.CanEvaluateDeriv());
  ASSERT_TRUE(triangle.NurbsParameterizationCorrect());

  ZvGexaStraight inside(0.1, 0.1, 0, 0.9, 0.8, 0);
  ZvGexaCurveOnSurface lifted;
  ASSERT_EQ(lifted.SetCurveAndSurface(&inside, &triangle), ZV_OK);
  ZvStdVector<QkBSplineCurve*> curves;
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&lifted), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 1u);
  // Where the surface's own B-spline puts the UV end point.
  QkSurface* kernelSurface = nullptr;
  // The surface is converted with its parameters kept and evaluated at the UV end (0.9, 0.8); the
  // lifted curve's end must land there within 1e-3.
  ASSERT_EQ(worker.ConvertSurface(&triangle, true, kernelSurface), ZV_OK);
  QkVector3d want;
  ASSERT_EQ(kernelSurface->EvaluatePoint(QkVector2d(0.9, 0.8), want), ZV_OK);
  delete kernelSurface;
  QkVector3d end;
  ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMax(), end), ZV_OK);
  EXPECT_LT((end - want).Length(), 1e-3);
  for (QkBSplineCurve* c : curves) delete c;
  // Cleared after deleting so the same vector takes the next conversion.
  curves.clear();

  // Along the apex (v = 1), then down to the bottom: the first piece collapses to the apex.
  ZvGexaCompositeCurve path;
  // The first member runs along v = 1, the pole, and the second goes down to (0.5, 0): only one
  // curve comes back, starting at the apex (5, 10, 0).
  ASSERT_EQ(path.AddCurve(new ZvGexaStraight(0, 1, 0, 1, 1, 0)), ZV_OK);
  ASSERT_EQ(path.AddCurve(new ZvGexaStraight(1, 1, 0, 0.5, 0, 0)), ZV_OK);
  ZvGexaCurveOnSurface overThePole;
  ASSERT_EQ(overThePole.SetCurveAndSurface(&path, &triangle), ZV_OK);
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&overThePole), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 1u);
  QkVector3d start;
  ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMin(), start), ZV_OK);
  EXPECT_LT((start - QkVector3d(5, 10, 0)).Length(), 1e-3);
  for (QkBSplineCurve* c : curves) delete c;
}

TEST_F(ZvGexaObjectToRuvoHostileTest, NothingLiftedIsNoGoodLiftAndTheSampledSplineReplacesIt) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 10, 0, 10), ZV_OK);
  ZvGexaStraight uv(1, 1, 0, 4, 5, 0);
  ZvGexaCurveOnSurface onPlane;
  ASSERT_EQ(onPlane.SetCurveAndSurface(&uv, &plane), ZV_OK);
  ZvStdVector<QkBSplineCurve*> none;
  bool good = true;
  double error = -1;
  // The check still returns ZV_OK on an empty list; its verdict is carried in good, here false.
  ASSERT_EQ(CheckLiftedCurves(&onPlane, none, 0, 1e-3, good, error), ZV_OK);
  EXPECT_FALSE(good);
  // Sampling appends one spline to the same vector, which the check then accepts.
  ASSERT_EQ(ApproximateCurveBySampling(context, 3, &onPlane, none), ZV_OK);
  ASSERT_EQ(none.size(), 1u);
  // The spline follows the curve and passes the check.
  ASSERT_EQ(CheckLiftedCurves(&onPlane, none, 0, 1e-3, good, error), ZV_OK);
  EXPECT_TRUE(good);
  QkVector3d middle;
  QkExtent1d i = none[0]->GetNaturalInterval();
  ASSERT_EQ(none[0]->EvaluatePoint((i.GetMin() + i.GetMax()) / 2, middle), ZV_OK);
  // The UV middle of (1,1) and (4,5) is (2.5, 3), which on this plane at z = 0 is the model point
  // (2.5, 3, 0).
  EXPECT_LT((middle - QkVector3d(2.5, 3, 0)).Length(), 1e-6);
  delete none[0];

  // A curve beside the Gexa curve, 5 away: not good, and the error says how far.
  QkBSplineCurve* beside = nullptr;
  // The same straight lifted 5 along z, so the check's reported error is that 5.
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(1, 1, 5), QkVector3d(4, 5, 5),
                                              beside, 0),
            1000);
  ZvStdVector<QkBSplineCurve*> stray;
  stray.push_back(beside);
  ASSERT_EQ(stray.IsOkay(), ZV_OK);
  ASSERT_EQ(CheckLiftedCurves(&onPlane, stray, 0, 1e-3, good, error), ZV_OK);
  EXPECT_FALSE(good);
  EXPECT_NEAR(error, 5.0, 1e-6);
  delete beside;
}

TEST_F(ZvGexaObjectToRuvoHostileTest, UnusableCurvesEndWithACode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ZvGexaStraight notANumber(nan, 0, 0, 1, 0, 0);
  ZvGexaStraight zeroLength(1, 1, 1, 1, 1, 1);
  // Coordinates of 1e300 make differences and lengths overflow double range.
  ZvGexaStraight huge(-1e300, 0, 0, 1e300, 1e300, 0);
  ZvGexaCompositeCurve empty;
  ZvGexaCompositeCurve withEmpty;
  ASSERT_EQ(withEmpty.AddCurve(new ZvGexaCompositeCurve), ZV_OK);
  ZvGexaStraight base(0, 0, 0, 10, 0, 0);
  ZvGexa3DTrimmedCurve farTrim;
  ASSERT_EQ(farTrim.SetBaseCurve(&base, P(nan, 0, 0), P(1e300, 0, 0)), ZV_OK);
  struct Case {
    const char* name;
    const ZvGexaCurve* curve;
  } cases[] = {{"NaN point", &notANumber}, {"zero length", &zeroLength},
               {"1e300 coordinates", &huge}, {"empty composite", &empty},
               {"composite of an empty composite", &withEmpty}, {"NaN trim point", &farTrim}};
  for (const Case& c : cases) {
    ZvStdVector<QkBSplineCurve*> list;
    // All three forms are tried on each curve; only their consistency is checked, not which code
    // they give.
    ZvResultCode rc = worker.ConvertCurve(3, c.curve, list);
    QkBSplineCurve* one = nullptr;
    ZvResultCode rcOne = worker.ConvertCurve(3, c.curve, one);
    ZvStdVector<QkBSplineCurve*> rich;
    ZvResultCode rcRich = worker.ConvertCurveRichly(3, c.curve, rich);
    // Whatever each answers, it answers a code and owns up to what it made.
    EXPECT_GE(rc, ZV_OK) << c.name;
    // The one-curve form must hand back a curve exactly when it reports ZV_OK.
    EXPECT_EQ(rcOne == ZV_OK, one != nullptr) << c.name;
    EXPECT_GE(rcRich, ZV_OK) << c.name;
    for (QkBSplineCurve* k : list) delete k;
    // Rich results are deleted through QkCurve* because they may hold kernel curves that are not
    // B-splines.
    for (QkBSplineCurve* k : rich) delete reinterpret_cast<QkCurve*>(k);
    delete one;
  }
}

TEST_F(ZvGexaObjectToRuvoHostileTest, UnusableSurfacesEndWithACode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ZvGexaPlane infinite;
  ZvGexaPlane hugePlane;
  // The set-up codes are not checked because these calls may refuse such input; the conversion
  // must behave either way.
  hugePlane.SetPlane(P(1e300, 0, 0), P(1, 0, 0), P(0, 1, 0), -1e300, 1e300, 0, 1);
  ZvGexaSphere flat;  // radius 0
  ZvGexaSphere nanSphere;
  nanSphere.SetSphere(P(nan, 0, 0), 2.0);
  const ZvGexaSurface* surfaces[] = {&infinite, &hugePlane, &flat, &nanSphere};
  for (const ZvGexaSurface* s : surfaces) {
    for (bool keep : {true, false}) {
      QkSurface* made = nullptr;
      ZvResultCode rc = worker.ConvertSurface(s, keep, made);
      // A surface comes back exactly when the code is ZV_OK.
      EXPECT_EQ(rc == ZV_OK, made != nullptr) << s->GetMinorType();
      delete made;
    }
  }
}

// Trimmed surfaces that cannot make a face, and meshes with broken points: each conversion ends
// with a code and owns up to what it made.
TEST_F(ZvGexaObjectToRuvoHostileTest, UnusableTrimmedSurfacesAndMeshesEndWithACode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row: the plane (bounded or not), the loops' model-space curves, the natural flag.
  struct Case {
    const char* name;
    bool bounded;
    std::vector<ZvGexaCurve*> loops;
    bool natural;
  } cases[] = {
      {"a lone infinite plane", false, {}, true},
      {"no loops and no natural outer loop", true, {}, false},
      {"a loop without elements", true, {new ZvGexaCompositeCurve}, false},
      {"a NaN loop", true, {new ZvGexaStraight(nan, 0, 0, 1, 0, 0)}, false},
      {"a loop at 1e300", true, {new ZvGexaStraight(-1e300, 0, 0, 1e300, 1e300, 0)}, false},
      {"a zero-length loop", true, {new ZvGexaStraight(1, 1, 0, 1, 1, 0)}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaPlane* plane = new ZvGexaPlane;
    if (c.bounded) {
      // An unbounded plane is left as default-constructed.
      ASSERT_EQ(plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 10, 0, 10), ZV_OK);
    }
    ZvGexaTrimmedSurface trimmed(plane, true);
    for (ZvGexaCurve* curve : c.loops) {
      ZvGexaTrimLoop* loop = nullptr;
      // Each loop has only its model-space curve; the UV curve is nullptr.
      ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(curve, nullptr, 0, true, loop), ZV_OK);
      ASSERT_EQ(trimmed.AddTrimLoop(loop, true), ZV_OK);
    }
    if (c.natural) {
      ASSERT_EQ(trimmed.NaturalOuterTrimLoop(), ZV_OK);
    }
    QkBrep* brep = nullptr;
    const ZvResultCode rc = worker.ConvertTrimmedSurface(&trimmed, brep);
    EXPECT_EQ(rc == ZV_OK, brep != nullptr) << rc;
    // With neither loops nor a natural outer loop the code must be ZV_ASSERT_FAILURE specifically;
    // the other cases need only match code and result.
    if (!c.natural && c.loops.empty()) {
      EXPECT_EQ(rc, ZV_ASSERT_FAILURE);
    }
    delete brep;
  }

  ZvGexaSolidComponents store;
  // Vertex 0 is NaN and vertex 2 lies at 1e300, so the first two facets each touch a broken point.
  for (const point& p : {P(nan, 0, 0), P(1, 0, 0), P(1e300, 1e300, 0), P(0, 1, 0)}) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(p, index), ZV_OK);
  }
  ZvGexaMesh mesh(store);
  for (std::initializer_list<unsigned> corners :
       {std::initializer_list<unsigned>{0, 1, 3}, std::initializer_list<unsigned>{1, 2, 3},
        std::initializer_list<unsigned>{4000000000u, 1, 2}}) {
    ZvStdVector<unsigned> list;
    for (unsigned k : corners) list.push_back(k);
    ASSERT_EQ(mesh.AddFacet(list), ZV_OK);
  }
  ZvStdAutoPtr<QkPolyBrep> made;
  // The auto pointer frees anything the conversion leaves in it.
  EXPECT_EQ(worker.ConvertMesh(&mesh, made), ZV_FAIL);
}

}  // namespace
