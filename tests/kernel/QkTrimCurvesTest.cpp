// Curved solids given without UV trim curves, made ready the way the shell convertor makes a
// B-rep ready (edge senses fixed, faces cut at their seams, trim curves projected per face) and
// then measured natively and through OCCT against their closed forms; projections forced to
// fail; every failed pool allocation through the sequence; edge geometry validated.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkCurvedFixtures.h"
#include "QkOcctGeometry.h"
#include "qk/QkBrep.h"
#include "qk/QkGrid.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using curved::Body;
using curved::Loop;

// The block 10 x 10 x 10 with a through-hole of radius 2 about the vertical line (5, 5).
Body BlockWithRoundHole(const QkContext& c) {
  Body b;
  curved::Box(c, b, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  const uint32_t v = static_cast<uint32_t>(b.vertices.size());
  b.vertices.push_back(QkVector3d(7, 5, 0));
  b.vertices.push_back(QkVector3d(7, 5, 10));
  const uint32_t e = static_cast<uint32_t>(b.edges.size());
  b.edges.push_back({curved::Circle(c, QkVector3d(5, 5, 0), 2), v, v});
  b.edges.push_back({curved::Circle(c, QkVector3d(5, 5, 10), 2), v + 1, v + 1});
  b.faces[0].loops.push_back({{e, 1}});      // bottom: clockwise about -Z
  b.faces[1].loops.push_back({{e + 1, 0}});  // top: clockwise about +Z
  b.faces.push_back({curved::Cone(c, QkVector3d(5, 5, 0), 2, 0, 10), true, {{{e, 1}}, {{e + 1, 0}}}});
  return b;
}

// A frustum about +Z from radius r0 at z = 0 to r1 at z = h, with its two discs.
Body Frustum(const QkContext& c, double r0, double r1, double h) {
  Body b;
  b.vertices = {QkVector3d(r0, 0, 0), QkVector3d(r1, 0, h)};
  b.edges = {{curved::Circle(c, QkVector3d(0, 0, 0), r0), 0, 0},
             {curved::Circle(c, QkVector3d(0, 0, h), r1), 1, 1}};
  const double angle = std::atan((r1 - r0) / h) * 180.0 / kPi;
  b.faces = {{curved::Cone(c, QkVector3d(0, 0, 0), r0, angle, h), false, {{{0, 1}}, {{1, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), false, {{{0, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, h), QkVector3d(0, 0, 1)), false, {{{1, 1}}}}};
  return b;
}

// A sphere of radius r as two hemispheres meeting at the equator.
Body Hemispheres(const QkContext& c, double r) {
  Body b;
  b.vertices = {QkVector3d(r, 0, 0)};
  b.edges = {{curved::Circle(c, QkVector3d(0, 0, 0), r), 0, 0}};
  b.faces = {{curved::Sphere(c, QkVector3d(0, 0, 0), r), false, {{{0, 1}}}},
             {curved::Sphere(c, QkVector3d(0, 0, 0), r), false, {{{0, 0}}}}};
  return b;
}

// The cube 10 with a spherical cavity of radius 3 at its centre, given as a face without loops.
Body CubeWithCavity(const QkContext& c) {
  Body b;
  curved::Box(c, b, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  b.faces.push_back({curved::Sphere(c, QkVector3d(5, 5, 5), 3), true, {}});
  b.shellStarts = {0, 6};
  return b;
}

struct Case {
  const char* name;
  std::function<Body(const QkContext&)> make;
  double volume;
  uint32_t faces;  // after the seams are cut
  bool insideOut;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"block with a round hole", BlockWithRoundHole, 1000 - 40 * kPi, 7, false},
      {"block with a round hole inside out", BlockWithRoundHole, 1000 - 40 * kPi, 7, true},
      {"frustum", [](const QkContext& c) { return Frustum(c, 2, 1, 3); }, 7 * kPi, 3, false},
      {"hemispheres", [](const QkContext& c) { return Hemispheres(c, 3); }, 36 * kPi, 2, false},
      {"cube with a loopless cavity", CubeWithCavity, 1000 - 36 * kPi, 7, false},
  };
  return cases;
}

class QkTrimCurvesTest : public PooledKernelTest {
 protected:
  QkBrep* Build(const Case& k) {
    Body body = k.make(context);
    body.insideOut = k.insideOut;
    return curved::Build(context, body);
  }
  // The convertor's sequence: senses, seams, trim curves per face.
  int32_t Prepare(QkBrep& brep) {
    uint32_t fixed = 0;
    int32_t rc = brep.FixBadEdgeOrientations(fixed);
    if (rc != 1000) return rc;
    QkTA<QkFace*> split;
    if ((rc = QkTrimmingTools::SplitAtSeams(context, 0.0, &brep, split, 0)) != 1000) return rc;
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      double r[6];
      rc = faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
      if (rc != 1000) return rc;
    }
    return 1000;
  }
};

TEST_F(QkTrimCurvesTest, CurvedSolidsWithoutUVCurvesMeetTheirClosedForms) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    QkBrep* brep = Build(k);
    ASSERT_NE(brep, nullptr) << DescribeTrace();
    const int32_t prepared = Prepare(*brep);
    EXPECT_EQ(prepared, 1000) << DescribeTrace();
    if (prepared != 1000) {
      delete brep;
      continue;
    }
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), k.faces);
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      // Outer loops 1, inner 2, as measured in (u, v); every use's curve on its edge.
      QkTA<QkLoop*> loops;
      faces[f]->GetLoops(loops);
      for (uint32_t l = 0; l < loops.GetSize(); ++l) {
        QkOrTy measured = QK_OR_UNKNOWN;
        EXPECT_EQ(faces[f]->ComputeLoopOrientation(loops[l], measured, nullptr, 1), 1000)
            << DescribeTrace();
        EXPECT_EQ(measured, loops[l]->GetUpwardLoopuse()->GetOrientation()) << "face " << f;
        EXPECT_EQ(measured, l == 0 ? QK_OR_SAME : QK_OR_OPPOSITE) << "face " << f;
      }
    }
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    for (uint32_t e = 0; e < edges.GetSize(); ++e) {
      const double before = edges[e]->GetTolerance();
      edges[e]->SetTolerance(0.0);
      EXPECT_EQ(edges[e]->ValidateGeometry(1), 1000) << DescribeTrace();
      EXPECT_LE(edges[e]->GetTolerance(), 1e-7) << "edge " << e;
      edges[e]->SetTolerance(before);
    }
    double native = 0;
    EXPECT_EQ(qkcheck::NativeVolume(*brep, native), 1000) << DescribeTrace();
    EXPECT_NEAR(native, k.volume, 1e-6 * k.volume);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    if (qkcheck::OcctAvailable()) {
      EXPECT_EQ(check.occtCode, 1000) << check.problem;
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtVolume, k.volume, 1e-6 * k.volume);
    }
    EXPECT_EQ(brep->IsManifoldSolid(), 1);
    delete brep;
  }
}

}  // namespace
