// The trimming pipelines end to end: planes with a round hole from UV and from model-space
// loops, creased surfaces split into faces, reversed loops flipped, and the refusals, each face
// checked by the bridge to OCCT with its area.
#include <cmath>
#include <memory>
#include <string>

#include "QkBrepCheck.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkGrid.h"
#include "qk/qkosCallHooks.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

// Loops in the kernel's flat form, as a caller hands them to a pipeline.
template <class C>
struct FlatLoops {
  QkTA<uint32_t> sizes;
  QkTA<C*> curves;
  QkTA<QkOrTy> orientations;
  void Add(C* curve, QkOrTy orientation) {
    curves.Add(curve);
    orientations.Add(orientation);
  }
  // Each loop run the other way: its curves in reverse order, each used the other way.
  void Reverse() {
    uint32_t start = 0;
    for (uint32_t i = 0; i < sizes.GetSize(); ++i) {
      for (uint32_t a = start, b = start + sizes[i]; a + 1 < b; ++a, --b) {
        std::swap(curves[a], curves[b - 1]);
        std::swap(orientations[a], orientations[b - 1]);
      }
      start += sizes[i];
    }
    for (uint32_t i = 0; i < orientations.GetSize(); ++i)
      orientations[i] = orientations[i] == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
  }
};

// The full circle of radius r about (cx, cy) in z = 0, counter-clockwise seen from +Z.
template <class C>
C* Circle(const QkContext& context, uint32_t dimension, double cx, double cy, double r) {
  QkAxis2Placement placement;
  EXPECT_EQ(placement.SetCanonical(P(cx, cy, 0), P(1, 0, 0), P(0, 1, 0)), 1000);
  QkBSplineCurve* circle = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, dimension, count, placement, r, 0, 360, 0,
                                           circle),
            1000);
  return circle;
}

// The square [0, s]^2 counter-clockwise and, when r > 0, a round hole of radius r at its
// centre, clockwise (its circle used against its parameter). Dimension 2: UV curves; 3:
// model-space curves (the floor plane maps UV to x, y).
template <class C>
FlatLoops<C> SquareWithRoundHole(const QkContext& context, uint32_t dimension, double s,
                                 double r) {
  FlatLoops<C> l;
  const QkVector3d c[4] = {P(0, 0), P(s, 0), P(s, s), P(0, s)};
  l.sizes.Add(4);
  for (int i = 0; i < 4; ++i) l.Add(Line(context, c[i], c[(i + 1) % 4], dimension), QK_OR_SAME);
  if (r > 0) {
    l.sizes.Add(1);
    l.Add(Circle<C>(context, dimension, s / 2, s / 2, r), QK_OR_OPPOSITE);
  }
  return l;
}

// Two bilinear patches creased along u = 0.5 (only C0 there) over [0, 1]^2: from (0, y, 0) up
// to (1, y, 0.5) and down to (2, y, 0). Area 2 sqrt(1.25) = sqrt(5).
QkBSplineSurface* Creased(const QkContext& context) {
  QkTA<QkVector3d> net;
  for (double x : {0.0, 1.0, 2.0})
    for (double y : {0.0, 1.0}) net.Add(P(x, y, x == 1.0 ? 0.5 : 0));
  QkTA<uint32_t> um, vm;
  for (uint32_t m : {2u, 1u, 2u}) um.Add(m);
  for (uint32_t m : {2u, 2u}) vm.Add(m);
  QkTA<double> uk, vk;
  for (double k : {0.0, 0.5, 1.0}) uk.Add(k);
  for (double k : {0.0, 1.0}) vk.Add(k);
  QkBSplineSurface* s = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, s),
            1000);
  return s;
}

// The creased patches' boundary: UV (dimension 2) or the six model-space straights.
template <class C>
FlatLoops<C> CreasedBoundary(const QkContext& context, uint32_t dimension) {
  FlatLoops<C> l;
  if (dimension == 2) {
    const QkVector3d c[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
    l.sizes.Add(4);
    for (int i = 0; i < 4; ++i) l.Add(Line(context, c[i], c[(i + 1) % 4], 2), QK_OR_SAME);
  } else {
    const QkVector3d c[6] = {P(0, 0, 0), P(1, 0, 0.5), P(2, 0, 0),
                             P(2, 1, 0), P(1, 1, 0.5), P(0, 1, 0)};
    l.sizes.Add(6);
    for (int i = 0; i < 6; ++i) l.Add(Line(context, c[i], c[(i + 1) % 6], 3), QK_OR_SAME);
  }
  return l;
}

// Every face of the B-rep valid by OCCT's check, their areas summed within 1e-6 relative.
void ExpectFaces(const QkBrep& brep, uint32_t count, double area) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), count);
  double total = 0;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const qkcheck::BrepCheck check = qkcheck::CheckFace(*faces[i]);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    if (qkcheck::OcctAvailable()) {
      EXPECT_TRUE(check.valid) << "face " << i << ": " << check.problem;
      EXPECT_NEAR(check.occtArea, check.nativeArea, 1e-6 * std::fabs(check.nativeArea));
    }
    total += check.nativeArea;
  }
  EXPECT_NEAR(total, area, 1e-6 * area);
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
}

class TrimPipelinesTest : public RuvoTest {};

const double kHoleArea = 100 - 4 * M_PI;

// The plane with a hole, from UV loops and from model-space loops, through both forms, given
// the right way round or reversed: one valid face of the area, one 2338 per flip.
TEST_F(TrimPipelinesTest, PlaneWithRoundHole) {
  struct Case {
    const char* name;
    bool modelSpace;
    bool newBrep;
    bool reversed;
    int oriented;
    int flips;
  };
  const Case cases[] = {
      {"uv, new B-rep", false, true, false, 1, 0},
      {"uv, region", false, false, false, 1, 0},
      {"uv, not oriented", false, true, false, 0, 0},
      {"uv, reversed, oriented", false, true, true, 1, 1},
      {"uv, reversed, not oriented", false, true, true, 0, 0},
      {"3d, new B-rep", true, true, false, 1, 0},
      {"3d, region", true, false, false, 1, 0},
      {"3d, not oriented", true, true, false, 0, 0},
      {"3d, reversed, oriented", true, true, true, 1, 1},
      {"3d, reversed, not oriented", true, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearTrace();
    QkTA<QkVector3d> points;
    QkBrep* brep = nullptr;
    std::unique_ptr<QkBrep> region;
    if (!c.newBrep) {
      region.reset(new (context) QkBrep());
      region->SetTolerance(1e-6);
    }
    int32_t rc = 0;
    if (c.modelSpace) {
      FlatLoops<QkCurve> l = SquareWithRoundHole<QkCurve>(context, 3, 10, 2);
      if (c.reversed) l.Reverse();
      if (c.newBrep)
        rc = Tools::TrimSurfaceWithModelSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                    l.orientations, points, FloorPlane(context),
                                                    QkExtent2d(), QK_OR_SAME, 1, c.oriented,
                                                    c.oriented, 1e-6, brep);
      else
        rc = Tools::TrimSurfaceWithModelSpaceCurves(
            context, region->GetInfiniteRegion(), 1e-6, l.sizes, l.curves, l.orientations,
            points, FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, c.oriented, c.oriented,
            1e-6);
      EXPECT_EQ(l.curves.GetSize(), 0u) << "the curves went to the B-rep";
    } else {
      FlatLoops<QkBSplineCurve> l = SquareWithRoundHole<QkBSplineCurve>(context, 2, 10, 2);
      if (c.reversed) l.Reverse();
      if (c.newBrep)
        rc = Tools::TrimSurfaceWithParameterSpaceCurves(
            context, 1e-6, l.sizes, l.curves, l.orientations, points, FloorPlane(context),
            QkExtent2d(), QK_OR_SAME, 1, c.oriented, 1e-6, brep);
      else
        rc = Tools::TrimSurfaceWithParameterSpaceCurves(
            context, region->GetInfiniteRegion(), 1e-6, l.sizes, l.curves, l.orientations,
            points, FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, c.oriented, 1e-6);
    }
    std::unique_ptr<QkBrep> owned(c.newBrep ? brep : region.release());
    ASSERT_EQ(rc, 1000) << DescribeTrace();
    ASSERT_TRUE(owned);
    EXPECT_EQ(CountTrace(2338), c.flips) << DescribeTrace();
    ExpectFaces(*owned, 1, kHoleArea);
    QkFace* face = FaceOf(*owned, 0);
    EXPECT_EQ(Orientations(face), (std::vector<int>{1, 2}));
  }
}

// A model-space face whose first check fails (the kernel made to fail the check's first call)
// is repaired again at ten times the tolerance and checked again: it is repaired twice, made
// once, and a reversed loop is flipped once only.
TEST_F(TrimPipelinesTest, FaceThatPassesOnlyTheSecondCheckIsRepairedTwice) {
  struct Case {
    const char* name;
    bool failFirstCheck;
    bool reversed;
    uint32_t repairs;
    int flips;
  };
  const Case cases[] = {
      {"passes the first check", false, false, 1, 0},
      {"passes the second check", true, false, 2, 0},
      {"reversed, passes the second check", true, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearTrace();
    qkos_ClearCallCounts();
    if (c.failFirstCheck) qkos_FailCallAfter("QkFace::CreateOrientedTrimBoundary", 1);
    FlatLoops<QkCurve> l = SquareWithRoundHole<QkCurve>(context, 3, 10, 2);
    if (c.reversed) l.Reverse();
    QkTA<QkVector3d> points;
    QkBrep* brep = nullptr;
    const int32_t rc = Tools::TrimSurfaceWithModelSpaceCurves(
        context, 1e-6, l.sizes, l.curves, l.orientations, points, FloorPlane(context),
        QkExtent2d(), QK_OR_SAME, 1, 1, 1, 1e-6, brep);
    std::unique_ptr<QkBrep> owned(brep);
    const uint32_t repairs = qkos_CallCount("QkBrep::FixBadEdgeOrientations");
    const uint32_t checks = qkos_CallCount("QkFace::CreateOrientedTrimBoundary");
    qkos_ClearCallCounts();
    ASSERT_EQ(rc, 1000) << DescribeTrace();
    EXPECT_EQ(repairs, c.repairs);
    EXPECT_EQ(checks, c.repairs);
    EXPECT_EQ(CountTrace(2338), c.flips) << DescribeTrace();
    ExpectFaces(*owned, 1, kHoleArea);
    EXPECT_EQ(Orientations(FaceOf(*owned, 0)), (std::vector<int>{1, 2}));
  }
}

// A surface that is only C0 across a crease gives one face per smooth piece, in both spaces;
// model space needs oriented loops for it (1001 before any face otherwise).
TEST_F(TrimPipelinesTest, CreasedSurfaceGivesTwoFaces) {
  const double area = std::sqrt(5.0);
  QkTA<QkVector3d> points;
  {
    SCOPED_TRACE("uv");
    for (int oriented : {1, 0}) {
      FlatLoops<QkBSplineCurve> l = CreasedBoundary<QkBSplineCurve>(context, 2);
      QkBrep* brep = nullptr;
      ASSERT_EQ(Tools::TrimSurfaceWithParameterSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                            l.orientations, points,
                                                            Creased(context), QkExtent2d(),
                                                            QK_OR_SAME, 1, oriented, 1e-6, brep),
                1000)
          << DescribeTrace();
      std::unique_ptr<QkBrep> owned(brep);
      ExpectFaces(*owned, 2, area);
    }
  }
  {
    SCOPED_TRACE("3d");
    FlatLoops<QkCurve> l = CreasedBoundary<QkCurve>(context, 3);
    QkBrep* brep = nullptr;
    ASSERT_EQ(Tools::TrimSurfaceWithModelSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                      l.orientations, points, Creased(context),
                                                      QkExtent2d(), QK_OR_SAME, 1, 1, 1, 1e-6,
                                                      brep),
              1000)
        << DescribeTrace();
    std::unique_ptr<QkBrep> owned(brep);
    ExpectFaces(*owned, 2, area);
  }
  {
    SCOPED_TRACE("3d, not oriented");
    qkos_ClearTrace();
    std::unique_ptr<QkBrep> region(new (context) QkBrep());
    FlatLoops<QkCurve> l = CreasedBoundary<QkCurve>(context, 3);
    EXPECT_EQ(Tools::TrimSurfaceWithModelSpaceCurves(context, region->GetInfiniteRegion(), 1e-6,
                                                      l.sizes, l.curves, l.orientations, points,
                                                      Creased(context), QkExtent2d(), QK_OR_SAME,
                                                      1, 0, 0, 1e-6),
              1001);
    EXPECT_EQ(l.curves.GetSize(), 0u);
    QkTA<QkFace*> faces;
    region->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 0u);
    EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim"));
  }
}

// Refusals before any face: the surface and every curve are deleted (the fixture's pool check
// finds any left), the curve array emptied, no B-rep handed out.
TEST_F(TrimPipelinesTest, RefusalsDeleteWhatWasGiven) {
  struct Case {
    const char* name;
    double tolerance;
    bool nullRegion;
    bool degenerateLoop;
    int32_t code;
  };
  const Case cases[] = {
      {"tolerance 0", 0.0, false, false, 1007},
      {"negative tolerance", -1e-6, false, false, 1007},
      {"not a number", std::nan(""), false, false, 1007},
      {"null region", 1e-6, true, false, 1006},
      {"a loop of degenerate curves", 1e-6, false, true, 1001},
  };
  QkTA<QkVector3d> points;
  for (const Case& c : cases) {
    for (bool modelSpace : {false, true}) {
      for (bool newBrep : {false, true}) {
        if (c.nullRegion && newBrep) continue;
        if (c.degenerateLoop && modelSpace) continue;
        SCOPED_TRACE(std::string(c.name) + (modelSpace ? ", 3d" : ", uv") +
                     (newBrep ? ", new B-rep" : ", region"));
        qkos_ClearTrace();
        std::unique_ptr<QkBrep> region(new (context) QkBrep());
        QkRegion* r = c.nullRegion ? nullptr : region->GetInfiniteRegion();
        QkBrep* out = reinterpret_cast<QkBrep*>(&points);  // must be cleared
        int32_t rc = 0;
        uint32_t left = 0;
        if (modelSpace) {
          FlatLoops<QkCurve> l = SquareWithRoundHole<QkCurve>(context, 3, 10, 2);
          rc = newBrep ? Tools::TrimSurfaceWithModelSpaceCurves(
                             context, c.tolerance, l.sizes, l.curves, l.orientations, points,
                             FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, 1, 0, 1e-6, out)
                       : Tools::TrimSurfaceWithModelSpaceCurves(
                             context, r, c.tolerance, l.sizes, l.curves, l.orientations, points,
                             FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, 1, 0, 1e-6);
          left = l.curves.GetSize();
        } else {
          FlatLoops<QkBSplineCurve> l = SquareWithRoundHole<QkBSplineCurve>(context, 2, 10, 2);
          if (c.degenerateLoop) {
            l.sizes.Add(2);
            l.Add(Line(context, P(5, 5), P(5, 5 + 1e-8)), QK_OR_SAME);
            l.Add(Line(context, P(5, 5 + 1e-8), P(5, 5)), QK_OR_SAME);
          }
          rc = newBrep ? Tools::TrimSurfaceWithParameterSpaceCurves(
                             context, c.tolerance, l.sizes, l.curves, l.orientations, points,
                             FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, 1, 1e-6, out)
                       : Tools::TrimSurfaceWithParameterSpaceCurves(
                             context, r, c.tolerance, l.sizes, l.curves, l.orientations, points,
                             FloorPlane(context), QkExtent2d(), QK_OR_SAME, 1, 1, 1e-6);
          left = l.curves.GetSize();
        }
        EXPECT_EQ(rc, c.code) << DescribeTrace();
        EXPECT_TRUE(TraceHas(c.code, "ZvRuvoTrim")) << DescribeTrace();
        EXPECT_EQ(left, 0u);
        if (newBrep) {
          EXPECT_EQ(out, nullptr);
        }
        QkTA<QkFace*> faces;
        region->GetFaces(faces);
        EXPECT_EQ(faces.GetSize(), 0u);
      }
    }
  }
}

// Neither ordered nor oriented: the kernel's assertion is reported and the trim still runs.
TEST_F(TrimPipelinesTest, NeitherOrderedNorOrientedIsAnAssertion) {
  QkTA<QkVector3d> points;
  for (bool modelSpace : {false, true}) {
    SCOPED_TRACE(modelSpace ? "3d" : "uv");
    qkos_ClearTrace();
    QkBrep* brep = nullptr;
    int32_t rc = 0;
    if (modelSpace) {
      FlatLoops<QkCurve> l = SquareWithRoundHole<QkCurve>(context, 3, 10, 2);
      rc = Tools::TrimSurfaceWithModelSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                  l.orientations, points, FloorPlane(context),
                                                  QkExtent2d(), QK_OR_SAME, 0, 0, 0, 1e-6, brep);
    } else {
      FlatLoops<QkBSplineCurve> l = SquareWithRoundHole<QkBSplineCurve>(context, 2, 10, 2);
      rc = Tools::TrimSurfaceWithParameterSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                      l.orientations, points,
                                                      FloorPlane(context), QkExtent2d(),
                                                      QK_OR_SAME, 0, 0, 1e-6, brep);
    }
    std::unique_ptr<QkBrep> owned(brep);
    EXPECT_EQ(rc, 1000) << DescribeTrace();
    bool asserted = false;
    for (const QkosTraceEntry& e : qkos_GetTrace())
      asserted |= e.code == 1005 && e.file == "ZvRuvoTrim" && e.text == "QK_ASSERT";
    EXPECT_TRUE(asserted) << DescribeTrace();
    if (owned) ExpectFaces(*owned, 1, kHoleArea);
  }
}


// A UV curve whose image is no longer than the tolerance is left out of its loop and deleted
// (the fixture's pool check finds it otherwise); the face is made without it.
TEST_F(TrimPipelinesTest, DegenerateUVCurvesAreLeftOutAndDeleted) {
  QkTA<QkVector3d> points;
  for (int oriented : {1, 0}) {
    SCOPED_TRACE(oriented);
    FlatLoops<QkBSplineCurve> l;
    const QkVector3d c[5] = {P(0, 0), P(10, 0), P(10, 1e-8), P(10, 10), P(0, 10)};
    l.sizes.Add(5);
    for (int i = 0; i < 5; ++i) l.Add(Line(context, c[i], c[(i + 1) % 5]), QK_OR_SAME);
    QkBrep* brep = nullptr;
    ASSERT_EQ(Tools::TrimSurfaceWithParameterSpaceCurves(context, 1e-6, l.sizes, l.curves,
                                                          l.orientations, points,
                                                          FloorPlane(context), QkExtent2d(),
                                                          QK_OR_SAME, 1, oriented, 1e-6, brep),
              1000)
        << DescribeTrace();
    std::unique_ptr<QkBrep> owned(brep);
    ExpectFaces(*owned, 1, 100);
    QkTA<QkEdge*> edges;
    owned->GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), 4u);
  }
}

}  // namespace
}  // namespace zvtrimtest
