// B-reps edited and measured: hand-written bodies with exact geometry (a cube, a block with a
// square hole, sheets), their native volumes and areas, copies, transforms and mirrors, turned
// faces and loops, merged and deleted faces, wire edges and shell vertices, senses set right,
// non-manifold edges, the infinite region found from the volumes, and what ValidatePointers
// finds in a B-rep broken by hand.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkSolidFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkMemPool.h"
#include "QkBrepCheck.h"

namespace {

class QkBrepEditTest : public PooledKernelTest {
 protected:
  // A fixture built with exact UV curves on its planar faces.
  QkBrep* Make(const solid::BodySpec& body, bool uvCurves = true) {
    QkBrep* brep = solid::Build(context, body);
    EXPECT_NE(brep, nullptr) << DescribeTrace();
    if (brep && uvCurves) {
      EXPECT_EQ(solid::SetPlanarUVCurves(*brep), 1000) << DescribeTrace();
    }
    return brep;
  }
  static uint32_t Count(const QkBrep& b, int what) {
    QkTA<QkFace*> f;
    QkTA<QkEdge*> e;
    QkTA<QkVertex*> v;
    QkTA<QkRegion*> r;
    switch (what) {
      case 0: b.GetFaces(f); return f.GetSize();
      case 1: b.GetEdges(e); return e.GetSize();
      case 2: b.GetVertices(v); return v.GetSize();
      default: b.GetRegions(r); return r.GetSize();
    }
  }
  static double Volume(const QkBrep& b) {
    double v = -1;
    EXPECT_EQ(qkcheck::NativeVolume(b, v), 1000) << DescribeTrace();
    return v;
  }
  static double Area(const QkBrep& b) {
    double a = -1;
    EXPECT_EQ(qkcheck::NativeArea(b, a), 1000) << DescribeTrace();
    return a;
  }
};

void ExpectNear(double got, double expected, double relative) {
  EXPECT_NEAR(got, expected, relative * std::fabs(expected)) << got;
}

// ---- the fixtures ---------------------------------------------------------------------------

TEST_F(QkBrepEditTest, FixturesBuildValidAndMeasureTheirClosedForms) {
  const struct {
    const char* name;
    solid::BodySpec body;
    int manifold;
    double volume;  // < 0: open, not measured
    double area;
    uint32_t faces, edges, vertices, regions;
  } cases[] = {
      {"unit cube", solid::UnitCube(), 1, 1.0, 6.0, 6, 12, 8, 2},
      {"block with a square hole", solid::BlockWithHole(), 1, 840.0, 728.0, 10, 24, 16, 2},
      {"open sheet of two squares", solid::TwoSquares(), 0, -1, 2.0, 2, 7, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool uv : {false, true}) {
      SCOPED_TRACE(uv ? "with UV curves" : "from the edges' curves");
      QkBrep* brep = Make(c.body, uv);
      ASSERT_NE(brep, nullptr);
      EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
      EXPECT_EQ(brep->IsManifoldSolid(), c.manifold);
      EXPECT_EQ(Count(*brep, 0), c.faces);
      EXPECT_EQ(Count(*brep, 1), c.edges);
      EXPECT_EQ(Count(*brep, 2), c.vertices);
      EXPECT_EQ(Count(*brep, 3), c.regions);
      if (c.volume > 0) ExpectNear(Volume(*brep), c.volume, 1e-12);
      ExpectNear(Area(*brep), c.area, 1e-12);
      EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
      // OCCT as oracle: valid, the same volume or area, the same counts.
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      EXPECT_EQ(check.nativeCode, 1000);
      ASSERT_EQ(check.occtCode, 1000) << check.problem;
      EXPECT_TRUE(check.valid);
      EXPECT_EQ(check.solid, c.volume > 0);
      if (c.volume > 0) ExpectNear(check.occtVolume, c.volume, 1e-9);
      ExpectNear(check.occtArea, c.area, 1e-9);
      EXPECT_LE(check.RelativeDifference(), 1e-9);
      EXPECT_EQ(check.occtSolids, c.volume > 0 ? 1u : 0u);
      EXPECT_EQ(check.occtFaces, c.faces);
      EXPECT_EQ(check.occtEdges, c.edges);
      EXPECT_EQ(check.occtVertices, c.vertices);
      delete brep;
    }
  }
  ExpectNoTrace();
}

}  // namespace
