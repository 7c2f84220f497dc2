// Blend surfaces on import: constant-radius rolling-ball blends between planes and round
// surfaces skinned by each algorithm, the blend map, the one-surface and B-rep forms, and
// variable blends through the fillet solver.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "qk/QkBrep.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "qk/qkosCallHooks.h"
#include "surfaces/ZvGexaBlendTestSupport.h"
#include "ZvBlendSupport.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvGexaToRuvo.h"
#include "ZvIdentifier.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoGexaEvaluators.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::CountTrace;
using zvconverttest::P;
using zvgexatest::BlendParts;
using zvgexatest::SurfaceSupport;

ZvGexaPlane* Plane(const point& origin, const point& x, const point& y) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(origin, x, y), ZV_OK);
  return plane;
}

// The edge x = 10, z = 10 of the block [0, 10]^3 rounded at `radius`: the top face z = 10 on the
// left, the side x = 10 on the right (both facing out of the block), the ball's centre line
// along y from 0 to 10.
void RoundedEdge(BlendParts& parts, double radius = 1.0) {
  parts.left.reset(SurfaceSupport(Plane(P(0, 0, 10), P(1, 0, 0), P(0, 1, 0))));
  parts.right.reset(SurfaceSupport(Plane(P(10, 0, 0), P(0, 1, 0), P(0, 0, 1))));
  parts.spine.reset(new ZvGexaStraight(P(10 - radius, 0, 10 - radius),
                                       P(10 - radius, 10, 10 - radius)));
  parts.leftOffset = -radius;
  parts.rightOffset = -radius;
  parts.fitTolerance = 1e-4;
}

// A cylinder of radius 2 about the z axis standing on the plane z = 0, its foot rounded at
// radius 1: the ball's centres on the circle of radius 3 at height 1.
void RoundedFoot(BlendParts& parts) {
  parts.left.reset(SurfaceSupport(Plane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0))));
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetStandardSystem(P(0, 0, 0)), ZV_OK);
  EXPECT_EQ(cylinder->SetCylinder(frame, 2, 2, 0, 4, 1), ZV_OK);
  parts.right.reset(SurfaceSupport(cylinder));
  ZvGexaCircle* circle = new ZvGexaCircle;
  EXPECT_EQ(circle->SetCircle(P(0, 0, 1), P(1, 0, 0), P(0, 1, 0), 3, 0, 2 * M_PI), ZV_OK);
  parts.spine.reset(circle);
  parts.leftOffset = 1;
  parts.rightOffset = 1;
  parts.fitTolerance = 1e-4;
}

struct Measures {
  double offBall = 0.0;   // largest |distance from the centre line - radius|
  double offLeft = 0.0;   // largest distance of the v = v0 or v1 edge from the left support
  double offRight = 0.0;  // the same for the right support
};

class ZvRuvoBlendSurfacesTest : public ConvertTest {
 protected:
  // The tolerance of a SAT file's own resolution.
  void SetUp() override {
    ConvertTest::SetUp();
    worker.Set3DTolerance(1e-6);
  }
  void TearDown() override {
    ZvGexaObjectToRuvo::CleanBlendMap();
    qkos_ClearCallCounts();
    ConvertTest::TearDown();
  }

  // Samples the surface on an n x n grid: distances from the centre line (`centre` gives the
  // nearest centre to a point) and the support distances of the two edges that run along the
  // spine (v edges of a surface whose sections run along v, u edges of the others).
  template <class Centre, class Left, class Right>
  Measures Measure(const QkSurface* s, double radius, Centre centre, Left left, Right right) {
    Measures m;
    const QkExtent2d d = s->GetNaturalUVDomain();
    const int n = 12;
    // [u or v edge][low or high][left or right support]
    double edges[2][2][2] = {};
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        const double u = d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / n;
        const double v = d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / n;
        QkVector3d p;
        EXPECT_EQ(s->EvaluatePoint(QkVector2d(u, v), p), 1000);
        m.offBall = std::max(m.offBall, std::fabs((p - centre(p)).Length() - radius));
        const double off[2] = {left(p), right(p)};
        for (int k = 0; k < 2; ++k) {
          if (i == 0) edges[0][0][k] = std::max(edges[0][0][k], off[k]);
          if (i == n) edges[0][1][k] = std::max(edges[0][1][k], off[k]);
          if (j == 0) edges[1][0][k] = std::max(edges[1][0][k], off[k]);
          if (j == n) edges[1][1][k] = std::max(edges[1][1][k], off[k]);
        }
      }
    }
    // Whichever way round the surface runs, one edge lies on each support.
    double best = 1e300;
    for (int dir = 0; dir < 2; ++dir) {
      for (int first = 0; first < 2; ++first) {
        const double l = edges[dir][first][0], r = edges[dir][1 - first][1];
        if (l + r < best) {
          best = l + r;
          m.offLeft = l;
          m.offRight = r;
        }
      }
    }
    return m;
  }

  Measures MeasureRoundedEdge(const QkSurface* s, double radius = 1.0) {
    const double c = 10 - radius;
    return Measure(
        s, radius, [c](const QkVector3d& p) { return QkVector3d(c, p.y, c); },
        [](const QkVector3d& p) { return std::fabs(p.z - 10); },
        [](const QkVector3d& p) { return std::fabs(p.x - 10); });
  }
};

// ---- Constant-radius blends ------------------------------------------------------------------

TEST_F(ZvRuvoBlendSurfacesTest, ARoundedBlockEdgeIsAQuarterCylinderTouchingBothPlanes) {
  for (int algorithm = 0; algorithm <= 3; ++algorithm) {
    SCOPED_TRACE(algorithm);
    BlendParts parts;
    RoundedEdge(parts);
    std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
    worker.SetSkinningAlgorithm(static_cast<ZvSkinningAlgorithm>(algorithm));
    QkSurface* made = nullptr;
    ASSERT_EQ(worker.ConvertSurface(blend.get(), made), ZV_OK);
    ASSERT_NE(made, nullptr);
    const Measures m = MeasureRoundedEdge(made);
    EXPECT_LT(m.offBall, 1e-6);
    EXPECT_LT(m.offLeft, 1e-6);
    EXPECT_LT(m.offRight, 1e-6);
    // Along the whole edge: the sections run along u, the spine along v.
    QkExtent3d box;
    ASSERT_EQ(made->CalculateBoundingBox(made->GetNaturalUVDomain(), box, nullptr, nullptr), 1000);
    EXPECT_NEAR(box.GetMin().y, 0.0, 1e-6);
    EXPECT_NEAR(box.GetMax().y, 10.0, 1e-6);
    delete made;
    ZvGexaObjectToRuvo::CleanBlendMap();
  }
}

TEST_F(ZvRuvoBlendSurfacesTest, ANegativeOffsetSkinsWithItsSize) {
  BlendParts parts;
  RoundedEdge(parts, 2.0);
  parts.leftOffset = 2.0;  // the sign only shapes the support, never the radius
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  QkSurface* made = nullptr;
  ASSERT_EQ(worker.ConvertSurface(blend.get(), made), ZV_OK);
  EXPECT_LT(MeasureRoundedEdge(made, 2.0).offBall, 1e-6);
  delete made;
}

TEST_F(ZvRuvoBlendSurfacesTest, AFilletAroundACylinderFootClosesOnItself) {
  for (int algorithm : {0, 1}) {
    SCOPED_TRACE(algorithm);
    BlendParts parts;
    RoundedFoot(parts);
    std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
    worker.SetSkinningAlgorithm(static_cast<ZvSkinningAlgorithm>(algorithm));
    QkSurface* made = nullptr;
    ASSERT_EQ(worker.ConvertSurface(blend.get(), made), ZV_OK);
    const Measures m = Measure(
        made, 1.0,
        [](const QkVector3d& p) {
          const double r = std::hypot(p.x, p.y);
          return QkVector3d(3 * p.x / r, 3 * p.y / r, 1);
        },
        [](const QkVector3d& p) { return std::fabs(p.z); },
        [](const QkVector3d& p) { return std::fabs(std::hypot(p.x, p.y) - 2); });
    EXPECT_LT(m.offBall, 1e-4);
    EXPECT_LT(m.offLeft, 1e-4);
    EXPECT_LT(m.offRight, 1e-4);
    delete made;
    ZvGexaObjectToRuvo::CleanBlendMap();
  }
}

TEST_F(ZvRuvoBlendSurfacesTest, ABlendWithoutSpineIs2328AndABadAlgorithm1001) {
  ZvGexaBlendSurface empty;
  QkSurface* made = nullptr;
  EXPECT_EQ(worker.ConvertSurface(&empty, made), 2328);
  EXPECT_EQ(made, nullptr);

  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  worker.SetSkinningAlgorithm(static_cast<ZvSkinningAlgorithm>(4));
  EXPECT_EQ(worker.ConvertSurface(blend.get(), made), ZV_FAIL);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(ZvBlendMapCount(), 0u);
}

// A failing kernel skinning: algorithm 2 fails, 0 falls back on our own; and the other way
// round for a failing own skinning. The failure is one injected allocation, swept over every
// allocation of the conversion.
TEST_F(ZvRuvoBlendSurfacesTest, EachAlgorithmFallsBackOnlyWhereItShould) {
  struct Case {
    int strict;    // the algorithm with one form only
    int fallBack;  // the algorithm that starts with the same form
  };
  for (const Case& c : {Case{2, 0}, Case{3, 1}}) {
    SCOPED_TRACE(c.strict);
    int strictFailures = 0;
    for (uint32_t k = 1; k < 5000; ++k) {
      BlendParts parts;
      RoundedEdge(parts);
      std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
      worker.SetSkinningAlgorithm(static_cast<ZvSkinningAlgorithm>(c.strict));
      QkSurface* made = nullptr;
      qkos_FailAllocationAfter(k);
      const ZvResultCode strict = worker.ConvertSurface(blend.get(), made);
      const bool hit = qkos_AllocationFailurePending() == 0;
      qkos_FailAllocationAfter(0);
      delete made;
      made = nullptr;
      ZvGexaObjectToRuvo::CleanBlendMap();
      if (!hit) break;  // past the last allocation
      if (strict == ZV_OK) continue;
      // The same failure under the algorithm that may fall back.
      worker.SetSkinningAlgorithm(static_cast<ZvSkinningAlgorithm>(c.fallBack));
      qkos_FailAllocationAfter(k);
      const ZvResultCode fallBack = worker.ConvertSurface(blend.get(), made);
      qkos_FailAllocationAfter(0);
      if (fallBack == ZV_OK) {
        ++strictFailures;
        EXPECT_LT(MeasureRoundedEdge(made).offBall, 1e-6);
      }
      delete made;
      ZvGexaObjectToRuvo::CleanBlendMap();
    }
    EXPECT_GT(strictFailures, 0);
  }
}

// ---- The blend map ---------------------------------------------------------------------------

TEST_F(ZvRuvoBlendSurfacesTest, BlendsSharingAKeyShareOneConversion) {
  int key = 0;
  BlendParts first, second;
  RoundedEdge(first, 1.0);
  RoundedEdge(second, 2.0);
  std::unique_ptr<ZvGexaBlendSurface> a = first.Make(), b = second.Make();
  a->SetOrigSurface(&key);
  b->SetOrigSurface(&key);
  QkSurface* fromA = nullptr;
  QkSurface* fromB = nullptr;
  ASSERT_EQ(worker.ConvertSurface(a.get(), fromA), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 1u);
  ASSERT_EQ(worker.ConvertSurface(b.get(), fromB), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 1u);
  // The second is a copy of the first (radius 1), not a conversion of its own (radius 2).
  EXPECT_NE(fromA, fromB);
  EXPECT_LT(MeasureRoundedEdge(fromB, 1.0).offBall, 1e-6);
  delete fromA;
  // An independent copy: it outlives the first and the map's entry.
  ZvGexaObjectToRuvo::CleanBlendMap();
  EXPECT_EQ(ZvBlendMapCount(), 0u);
  EXPECT_LT(MeasureRoundedEdge(fromB, 1.0).offBall, 1e-6);
  delete fromB;

  // Without a key nothing is remembered.
  QkSurface* unkeyed = nullptr;
  b->SetOrigSurface(nullptr);
  ASSERT_EQ(worker.ConvertSurface(b.get(), unkeyed), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 0u);
  delete unkeyed;
}

TEST_F(ZvRuvoBlendSurfacesTest, TheMapIsEmptiedWhenTheWorkerGoes) {
  int key = 0;
  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  blend->SetOrigSurface(&key);
  {
    zvconverttest::LineLogger logger2;
    zvconverttest::TestWorker other(context, logger2, nullptr);
    other.Set3DTolerance(1e-3);
    QkSurface* made = nullptr;
    ASSERT_EQ(other.ConvertSurface(blend.get(), made), ZV_OK);
    delete made;
    EXPECT_EQ(ZvBlendMapCount(), 1u);
  }
  EXPECT_EQ(ZvBlendMapCount(), 0u);
}

// A loose blend surface handed to the receptacle leaves nothing in the map behind it.
TEST_F(ZvRuvoBlendSurfacesTest, TheDriverEmptiesTheMapAfterEachLooseSurface) {
  int key = 0;
  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  blend->SetOrigSurface(&key);
  zvconverttest::RecordingReceptacle receptacle;
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  driver.Set3DTolerance(1e-6);
  ZvNoIdentifier id;
  ASSERT_EQ(driver.CreateSurface(id, blend.get()), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 0u);
  ASSERT_EQ(receptacle.calls.size(), 1u);
  EXPECT_EQ(receptacle.calls[0].rfind("PassSurface", 0), 0u);
}

// Two imports, each in a context of its own, the first context gone before the second starts:
// nothing of the first is left in the map to be freed or copied later (the sanitizer build
// watches the pools).
TEST_F(ZvRuvoBlendSurfacesTest, ASecondImportInAFreshContextFindsNothingOfTheFirst) {
  int key = 0;
  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  blend->SetOrigSurface(&key);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::unique_ptr<QkContext> own(new QkContext);
    {
      zvconverttest::LineLogger ownLogger;
      zvconverttest::TestWorker ownWorker(*own, ownLogger, nullptr);
      ownWorker.Set3DTolerance(1e-6);
      QkSurface* made = nullptr;
      ASSERT_EQ(ownWorker.ConvertSurface(blend.get(), made), ZV_OK);
      EXPECT_EQ(ZvBlendMapCount(), 1u);  // the key's entry, as within one solid
      EXPECT_LT(MeasureRoundedEdge(made).offBall, 1e-6);
      delete made;
    }
    EXPECT_EQ(ZvBlendMapCount(), 0u);
  }
}

// ---- B-rep form ------------------------------------------------------------------------------

TEST_F(ZvRuvoBlendSurfacesTest, TheBrepFormHasOneFacePerSurface) {
  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  QkBrep* brep = nullptr;
  ASSERT_EQ(worker.ConvertSurface(blend.get(), brep), ZV_OK);
  ASSERT_NE(brep, nullptr);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 1u);
  EXPECT_LT(MeasureRoundedEdge(faces[0]->GetSurface()).offBall, 1e-6);
  delete brep;

  ZvGexaBlendSurface empty;
  brep = reinterpret_cast<QkBrep*>(&empty);
  EXPECT_EQ(worker.ConvertSurface(&empty, brep), 2328);
  EXPECT_EQ(brep, nullptr);
}

// ---- Variable blends -------------------------------------------------------------------------

TEST_F(ZvRuvoBlendSurfacesTest, ALinearLawPutsEverySectionAtItsRadius) {
  BlendParts parts;
  RoundedEdge(parts);
  // Both planes' normals face away from the ball: the ball lies on the negative sides.
  parts.spine.reset(new ZvGexaStraight(P(8, 0, 8), P(8, 10, 8)));
  parts.leftRadius.reset(new ZvGexaBlendRadiusTwoRadii(false, 0, 1, 1, 2));
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  QkSurface* made = nullptr;
  ASSERT_EQ(worker.ConvertSurface(blend.get(), made), ZV_OK);
  ASSERT_NE(made, nullptr);
  // Along each section (u fixed) the contacts lie on the planes, at the radius from the ball
  // centre that the law gives where the section crosses the spine.
  const QkExtent2d d = made->GetNaturalUVDomain();
  for (int i = 0; i <= 10; ++i) {
    const double u = d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / 10;
    QkVector3d c0, c1;
    ASSERT_EQ(made->EvaluatePoint(QkVector2d(u, d.GetMin().y), c0), 1000);
    ASSERT_EQ(made->EvaluatePoint(QkVector2d(u, d.GetMax().y), c1), 1000);
    const QkVector3d top = std::fabs(c0.z - 10) < std::fabs(c1.z - 10) ? c0 : c1;
    const QkVector3d side = std::fabs(c0.z - 10) < std::fabs(c1.z - 10) ? c1 : c0;
    EXPECT_NEAR(top.z, 10, 1e-5);
    EXPECT_NEAR(side.x, 10, 1e-5);
    // The ball touching z = 10 and x = 10 with radius r has its centre at (10 - r, y, 10 - r):
    // the top contact's x is 10 - r, the side contact's z is 10 - r.
    const double r = 10 - top.x;
    EXPECT_NEAR(10 - side.z, r, 1e-5);
    // The law at the section's spine parameter y / 10: from 1 to 2.
    EXPECT_NEAR(r, 1 + top.y / 10, 1e-5);
  }
  delete made;
}

// The stretch of a spine where a ball of radius 1 reaches both faces of the block's edge: the
// spine runs from y = -5 to 15 past faces that end at y = 0 and 10, so the ball reaches them
// while |y| or |y - 10| stays below sqrt(1.1^2 - 1) = 0.458 beyond their ends. The range
// brackets that stretch from outside by one scan step: 0.2 coarse, 0.0112 refined.
TEST_F(ZvRuvoBlendSurfacesTest, TheSpineRangeBracketsWhereTheBallTouchesBothSupports) {
  QkBSplineCurve* spine = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(9, -5, 9),
                                              QkVector3d(9, 15, 9), spine, 0),
            1000);
  std::unique_ptr<QkBSplineCurve> spineHeld(spine);
  QkBSplineSurface *top = nullptr, *side = nullptr;
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(0, 0, 10),
                                                    QkVector3d(0, 10, 10), QkVector3d(10, 0, 10),
                                                    QkVector3d(10, 10, 10), top),
            1000);
  std::unique_ptr<QkSurface> topHeld(top);
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(10, 0, 0),
                                                    QkVector3d(10, 10, 0), QkVector3d(10, 0, 10),
                                                    QkVector3d(10, 10, 10), side),
            1000);
  std::unique_ptr<QkSurface> sideHeld(side);
  ZvGexaBlendRadiusConstant radius(false, 0, 1, 1);
  ZvFilletLaw law(&radius);
  const double reach = std::sqrt(1.1 * 1.1 - 1);
  auto y = [](double t) { return -5 + 20 * t; };
  struct Case {
    int refine;
    double step;  // in y
  };
  for (const Case& c : {Case{0, 0.2}, Case{1, 0.0112}}) {
    SCOPED_TRACE(c.refine);
    QkExtent1d range(1e20, -1e20);
    ASSERT_EQ(ZvFindBlendSpineRange(spine, law, top, side, c.refine, range), ZV_OK);
    EXPECT_LT(y(range.GetMin()), -reach);
    EXPECT_GE(y(range.GetMin()), -reach - c.step - 1e-9);
    EXPECT_GT(y(range.GetMax()), 10 + reach);
    EXPECT_LE(y(range.GetMax()), 10 + reach + c.step + 1e-9);
  }
  // A spine the ball never reaches both supports from.
  QkBSplineCurve* far = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(5, -5, 5),
                                              QkVector3d(5, 15, 5), far, 0),
            1000);
  std::unique_ptr<QkBSplineCurve> farHeld(far);
  QkExtent1d untouched(1e20, -1e20);
  EXPECT_EQ(ZvFindBlendSpineRange(far, law, top, side, 1, untouched), ZV_FAIL);
}

// The solver's first attempts failing in turn (its calculation then leaves one record without a
// surface): the blend is made by the next attempt over the refined range, and after three
// failed attempts by the stepping one; when that fails too, the conversion fails. Each time the
// surface is the quarter cone of the law and nothing else is called.
TEST_F(ZvRuvoBlendSurfacesTest, AVariableBlendWhoseFirstAttemptsFailIsMadeByALaterOne) {
  const char* adaptive = "QkCurveBasedFS::CalcSurfaceFilletGeomWSpine";
  const char* stepping = "QkCurveBasedFS::CalcSurfaceFilletGeomWSpineSteping";
  struct Case {
    uint32_t failing;         // adaptive calculations failing from the first on
    bool steppingFails;       // the stepping one fails too
    ZvResultCode rc;
    uint32_t adaptiveCalls, steppingCalls;
  };
  const Case cases[] = {{0, false, ZV_OK, 1, 0},
                        {1, false, ZV_OK, 2, 0},
                        {2, false, ZV_OK, 3, 0},
                        {3, false, ZV_OK, 3, 1},
                        {3, true, ZV_FAIL, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failing) + (c.steppingFails ? " and the stepping one" : ""));
    BlendParts parts;
    RoundedEdge(parts);
    parts.spine.reset(new ZvGexaStraight(P(8, 0, 8), P(8, 10, 8)));
    parts.leftRadius.reset(new ZvGexaBlendRadiusTwoRadii(false, 0, 1, 1, 2));
    std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
    qkos_ClearCallCounts();
    if (c.failing > 0) qkos_FailCallsAfter(adaptive, 1, c.failing);
    if (c.steppingFails) qkos_FailCallAfter(stepping, 1);
    QkSurface* made = nullptr;
    EXPECT_EQ(worker.ConvertSurface(blend.get(), made), c.rc);
    EXPECT_EQ(qkos_CallCount(adaptive), c.adaptiveCalls);
    EXPECT_EQ(qkos_CallCount(stepping), c.steppingCalls);
    if (c.rc != ZV_OK) {
      EXPECT_EQ(made, nullptr);
    } else {
      ASSERT_NE(made, nullptr);
      // The ball of radius r touching z = 10 and x = 10 has its centre at (10 - r, y, 10 - r),
      // r from 1 to 2 along y.
      const QkExtent2d d = made->GetNaturalUVDomain();
      double off = 0.0;
      for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 4; ++j) {
          QkVector3d p;
          ASSERT_EQ(made->EvaluatePoint(d.Evaluate(i / 10.0, j / 4.0), p), 1000);
          const double r = 1 + p.y / 10;
          off = std::fmax(off, std::fabs(std::hypot(p.x - (10 - r), p.z - (10 - r)) - r));
        }
      EXPECT_LT(off, 1e-4);
      delete made;
    }
    qkos_ClearCallCounts();
    qkos_ClearTrace();
  }
}

TEST_F(ZvRuvoBlendSurfacesTest, ABlendWithOnlyACrossSectionTakesAConstantLaw) {
  BlendParts parts;
  RoundedEdge(parts);
  parts.crossSection.reset(new ZvGexaBlendCrossSection);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  ASSERT_TRUE(blend->IsVariable());
  QkSurface* made = nullptr;
  ASSERT_EQ(worker.ConvertSurface(blend.get(), made), ZV_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_LT(MeasureRoundedEdge(made).offBall, 1e-4);
  delete made;
}

}  // namespace

// ---- Allocation failures ---------------------------------------------------------------------

#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvTestHooks.h"

namespace {

// Every allocation of a blend conversion failed in turn, in the translator's pool, the kernel's
// and the NURBS work stacks, until the conversion makes no more of that kind: each run ends with
// a code or a surface (a failed section is left out), leaves the map empty and gives back the
// pool's blocks; the sanitizer build finds any leak.
TEST_F(ZvRuvoBlendSurfacesTest, EveryFailedAllocationEndsWithACode) {
  int key = 0;
  BlendParts parts;
  RoundedEdge(parts);
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  blend->SetOrigSurface(&key);
  const uint32_t start = Blocks();
  for (int kind = 0; kind < 3; ++kind) {
    uint32_t failures = 0, k = 1;
    for (;; ++k) {
      const uint64_t ours = ZvAllocationCount();
      const int64_t stacked = S_allocs();
      if (kind == 0) ZvFailAllocationAfter(k);
      if (kind == 1) qkos_FailAllocationAfter(k);
      if (kind == 2) S_failnt(k);
      QkSurface* made = nullptr;
      const ZvResultCode rc = worker.ConvertSurface(blend.get(), made);
      const bool hit = kind == 0   ? ZvAllocationCount() - ours < k
                       : kind == 1 ? qkos_AllocationFailurePending() == 0
                                   : S_allocs() - stacked >= static_cast<int64_t>(k);
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      S_failnt(0);
      EXPECT_EQ(rc == ZV_OK, made != nullptr) << "kind " << kind << " allocation " << k;
      delete made;
      ZvGexaObjectToRuvo::CleanBlendMap();
      EXPECT_EQ(Blocks(), start) << "kind " << kind << " allocation " << k;
      if (!hit) break;
      if (rc != ZV_OK) ++failures;
      ASSERT_LT(k, 20000u) << "kind " << kind;
    }
    // The kernel's and the stacks' failures reach the caller (the translator's pool is not met).
    if (kind != 0) {
      EXPECT_GT(failures, 0u) << "kind " << kind;
    }
  }
}

}  // namespace
