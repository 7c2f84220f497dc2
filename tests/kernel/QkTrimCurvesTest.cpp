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
#include "qk/QkEllipse.h"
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

// The cylinder of radius r and height h whose bottom circle starts on the seam and whose top
// circle starts opposite it: the top loop crosses the seam inside its edge, the bottom one
// passes it at its vertex.
Body CylinderWithTurnedTop(const QkContext& c, double r, double h) {
  Body b = Frustum(c, r, r, h);
  QkAxis2Placement turned;
  turned.SetCanonical(QkVector3d(0, 0, h), QkVector3d(-1, 0, 0), QkVector3d(0, -1, 0));
  delete b.edges[1].curve;
  b.edges[1].curve = new (c) QkEllipse(turned, r, r, QkExtent1d(0.0, 360.0));
  b.vertices[1] = QkVector3d(-r, 0, h);
  return b;
}

// The cylinder of radius r and height h with a seam line of its own at 270 degrees, its circles
// each cut there and at the surface's seam: the side's loop goes round at the bottom and back
// at the top, so it winds no period, and passes the surface's seam at two vertices.
Body CylinderWithItsOwnSeamLine(const QkContext& c, double r, double h) {
  Body b;
  b.vertices = {QkVector3d(r, 0, 0), QkVector3d(0, -r, 0), QkVector3d(r, 0, h), QkVector3d(0, -r, h)};
  auto arc = [&](double z, double from, double to) {
    return new (c) QkEllipse(curved::Frame(QkVector3d(0, 0, z)), r, r, QkExtent1d(from, to));
  };
  b.edges = {{arc(0, 270, 360), 1, 0},
             {arc(0, 0, 270), 0, 1},
             {arc(h, 270, 360), 3, 2},
             {arc(h, 0, 270), 2, 3},
             {new (c) QkLine(b.vertices[1], b.vertices[3]), 1, 3}};
  b.faces = {{curved::Cone(c, QkVector3d(0, 0, 0), r, 0, h), false,
              {{{0, 1}, {1, 1}, {4, 1}, {3, 0}, {2, 0}, {4, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), false, {{{1, 0}, {0, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, h), QkVector3d(0, 0, 1)), false, {{{2, 1}, {3, 1}}}}};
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

// A torus (major radius 5, minor 1) as two half-tori meeting at two meridian circles.
Body HalfTori(const QkContext& c) {
  Body b;
  const double R = 5, r = 1;
  b.vertices = {QkVector3d(R + r, 0, 0), QkVector3d(-R - r, 0, 0)};
  // Meridians in the planes y = 0 at x = +R and x = -R, each a circle about the tube's axis.
  auto meridian = [&](double x, const QkVector3d& radial) {
    QkAxis2Placement p;
    p.SetCanonical(QkVector3d(x, 0, 0), radial, QkVector3d(0, 0, 1));
    return new (c) QkEllipse(p, r, r, QkExtent1d(0.0, 360.0));
  };
  b.edges = {{meridian(R, QkVector3d(1, 0, 0)), 0, 0}, {meridian(-R, QkVector3d(-1, 0, 0)), 1, 1}};
  auto torus = [&](double from, double to) {
    return new (c) QkTorus(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                           QkExtent2d(QkVector2d(from, 0), QkVector2d(to, 360)), R, r, 0);
  };
  b.faces = {{torus(0, 360), false, {{{0, 1}}, {{1, 0}}}}, {torus(0, 360), false, {{{1, 1}}, {{0, 0}}}}};
  return b;
}

// A cylinder (radius 2, height 10) whose side is two faces meeting at vertical lines at 90 and
// 270 degrees, its circles cut into quarter arcs: the face from 270 to 90 degrees crosses the
// seam at 0 degrees through a vertex on each circle, with no edge crossing it.
Body CylinderCrossingItsSeamAtVertices(const QkContext& c) {
  Body b;
  const double r = 2, h = 10;
  for (double z : {0.0, h})
    for (int k = 0; k < 4; ++k) {
      const double a = k * kPi / 2;
      b.vertices.push_back(QkVector3d(std::round(r * std::cos(a)), std::round(r * std::sin(a)), z));
    }
  for (uint32_t ring = 0; ring < 2; ++ring)
    for (uint32_t k = 0; k < 4; ++k)
      b.edges.push_back({new (c) QkEllipse(curved::Frame(QkVector3d(0, 0, ring * h)), r, r,
                                           QkExtent1d(90.0 * k, 90.0 * (k + 1))),
                         4 * ring + k, 4 * ring + (k + 1) % 4});
  b.edges.push_back({new (c) QkLine(b.vertices[1], b.vertices[5]), 1, 5});  // 8: at 90 degrees
  b.edges.push_back({new (c) QkLine(b.vertices[3], b.vertices[7]), 3, 7});  // 9: at 270 degrees
  b.faces = {
      {curved::Plane(c, QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), false,
       {{{3, 0}, {2, 0}, {1, 0}, {0, 0}}}},
      {curved::Plane(c, QkVector3d(0, 0, h), QkVector3d(0, 0, 1)), false,
       {{{4, 1}, {5, 1}, {6, 1}, {7, 1}}}},
      {curved::Cone(c, QkVector3d(0, 0, 0), r, 0, h), false,
       {{{3, 1}, {0, 1}, {8, 1}, {4, 0}, {7, 0}, {9, 0}}}},
      {curved::Cone(c, QkVector3d(0, 0, 0), r, 0, h), false,
       {{{1, 1}, {2, 1}, {9, 1}, {6, 0}, {5, 0}, {8, 0}}}},
  };
  return b;
}

// The ring of a torus of radii 10 and 3 (times `scale`) about +Z, cut by the plane `below` under
// its outer equator, where the seam round the torus's tube lies: the ring's outer circle runs
// that far beside the seam, its vertex on the seam along the tube, within a millionth of a period
// of the corner where the two seams meet.
Body TorusRingCutBelowItsEquator(const QkContext& c, double scale, double below) {
  Body b;
  const double R = 10 * scale, r = 3 * scale, z = -below, half = std::sqrt(r * r - z * z);
  b.vertices = {QkVector3d(R + half, 0, z), QkVector3d(R - half, 0, z)};
  b.edges = {{curved::Circle(c, QkVector3d(0, 0, z), R + half), 0, 0},
             {curved::Circle(c, QkVector3d(0, 0, z), R - half), 1, 1}};
  b.faces = {{curved::Torus(c, QkVector3d(0, 0, 0), R, r), false, {{{0, 1}}, {{1, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, z), QkVector3d(0, 0, -1)), false,
              {{{0, 0}}, {{1, 1}}}}};
  return b;
}

// Its volume: the tube's disc above the plane turned about the axis at the disc's centre.
double TorusRingVolume(double scale, double below) {
  const double R = 10 * scale, r = 3 * scale, z = -below;
  return 2 * kPi * R * (r * r * std::acos(z / r) - z * std::sqrt(r * r - z * z));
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
      {"cylinder with its top circle turned from the seam",
       [](const QkContext& c) { return CylinderWithTurnedTop(c, 2, 3); }, 12 * kPi, 3, false},
      {"cylinder with a seam line of its own",
       [](const QkContext& c) { return CylinderWithItsOwnSeamLine(c, 2, 3); }, 12 * kPi, 4, false},
      {"hemispheres", [](const QkContext& c) { return Hemispheres(c, 3); }, 36 * kPi, 2, false},
      {"cube with a loopless cavity", CubeWithCavity, 1000 - 36 * kPi, 7, false},
      {"half-tori", HalfTori, 10 * kPi * kPi, 2, false},
      {"cylinder crossing its seam at vertices", CylinderCrossingItsSeamAtVertices, 40 * kPi, 5,
       false},
      // The outer circle 10 (and 50) tolerances beside the seam round the tube, its vertex 5e-8
      // (3e-9) of a period from the corner: the cut leaves a sliver face that wide between them,
      // the circle's vertex a break of the seam along the tube beside the corner, not the corner
      // (taken for it, the seam edges from it would begin 1e-6 and 5e-6 from their vertex). The
      // sliver's circle has a copy a period below the domain within the copies' slack, which
      // joins the sliver's seam curves as well as the circle where its drop put it: the loop
      // takes the latter (the former, held onto the seam 1e-6 off its edge, is not valid for
      // OCCT).
      {"torus ring cut 1e-6 below its outer equator",
       [](const QkContext& c) { return TorusRingCutBelowItsEquator(c, 1, 1e-6); },
       TorusRingVolume(1, 1e-6), 3, false},
      {"torus ring 100 times larger cut 5e-6 below its outer equator",
       [](const QkContext& c) { return TorusRingCutBelowItsEquator(c, 100, 5e-6); },
       TorusRingVolume(100, 5e-6), 3, false},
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
  std::vector<Case> cases = Cases();
  for (const Case& k : Cases()) {
    // Every body given inside out too.
    if (k.insideOut) continue;
    Case turned = k;
    turned.insideOut = true;
    cases.push_back(turned);
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + (k.insideOut ? " (inside out)" : ""));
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
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    curved::ExpectEdgesEndOnTheirVertices(edges, 1e-7);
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

// A slender cylinder far up its axis (radius 0.2095 from z = 182.88 to 365.76, as a real
// file's rod) whose circles start `degrees` beside the seam, in a B-rep of the tolerance its
// size gives (4.4e-4) whose edges and vertices carry none of their own: the seam cuts each circle
// a few tolerances from its vertex, into a piece whose tight drop the coordinates' rounding
// defeats, and which must then drop at the B-rep's tolerance.
TEST_F(QkTrimCurvesTest, APieceAFewTolerancesLongBesideTheSeamDropsAtTheBrepTolerance) {
  const double r = 0.2095, z0 = 182.88, h = 182.88;
  for (const double degrees : {0.3, 0.4, -0.4}) {
    SCOPED_TRACE(degrees);
    curved::Body body = Frustum(context, r, r, h);
    QkAxis2Placement turned;
    const double a = degrees * kPi / 180.0;
    for (uint32_t k = 0; k < 2; ++k) {
      const QkVector3d centre(0, 0, z0 + k * h);
      turned.SetCanonical(centre, QkVector3d(std::cos(a), std::sin(a), 0),
                          QkVector3d(-std::sin(a), std::cos(a), 0));
      delete body.edges[k].curve;
      body.edges[k].curve = new (context) QkEllipse(turned, r, r, QkExtent1d(0.0, 360.0));
      body.vertices[k] = QkVector3d(r * std::cos(a), r * std::sin(a), z0 + k * h);
    }
    for (auto& face : body.faces) delete face.surface;
    body.faces[0].surface = curved::Cone(context, QkVector3d(0, 0, z0), r, 0, h);
    body.faces[1].surface = curved::Plane(context, QkVector3d(0, 0, z0), QkVector3d(0, 0, -1));
    body.faces[2].surface = curved::Plane(context, QkVector3d(0, 0, z0 + h), QkVector3d(0, 0, 1));
    QkBrep* brep = curved::Build(context, body);
    ASSERT_NE(brep, nullptr) << DescribeTrace();
    brep->SetTolerance(4.4e-4);
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    for (uint32_t e = 0; e < edges.GetSize(); ++e) {
      edges[e]->SetTolerance(0.0);
      edges[e]->GetStartVertex()->SetTolerance(0.0);
    }
    EXPECT_EQ(Prepare(*brep), 1000) << DescribeTrace();
    double native = 0;
    EXPECT_EQ(qkcheck::NativeVolume(*brep, native), 1000) << DescribeTrace();
    EXPECT_NEAR(native, kPi * r * r * h, 1e-6 * kPi * r * r * h);
    delete brep;
  }
}

// What a face's readying leaves to measure: counts, pointers, UV curves present.
std::string Snapshot(const QkBrep& brep) {
  QkTA<QkFace*> faces;
  QkTA<QkEdge*> edges;
  QkTA<QkVertex*> vertices;
  brep.GetFaces(faces);
  brep.GetEdges(edges);
  brep.GetVertices(vertices);
  std::string text = std::to_string(faces.GetSize()) + " " + std::to_string(edges.GetSize()) +
                     " " + std::to_string(vertices.GetSize()) + " uv";
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    QkTA<QkLoopuse*> loopuses;
    faces[f]->GetUpwardLoopuses(loopuses);
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      QkTA<QkEdgeuse*> uses;
      loopuses[l]->GetEdgeuses(uses);
      text += " " + std::to_string(uses.GetSize()) + ":";
      for (uint32_t u = 0; u < uses.GetSize(); ++u) text += uses[u]->GetUVTrimCurve() ? "1" : "0";
    }
  }
  return text + " pointers " + std::to_string(brep.ValidatePointers());
}

// The seamed band of the block's hole gives one oriented loop whose curves join end to start.
TEST_F(QkTrimCurvesTest, TheSeamedBandHasOneOrientedLoopThatJoins) {
  QkBrep* brep = Build(Cases()[0]);
  ASSERT_NE(brep, nullptr);
  ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  QkFace* band = faces[6];
  ASSERT_TRUE(band->GetSurface()->IsKindOf(15012));
  QkTA<uint32_t> counts;
  QkTA<QkBSplineCurve*> curves;
  ASSERT_EQ(band->CreateOrientedTrimBoundary(context, 1, 1, counts, curves), 1000) << DescribeTrace();
  ASSERT_EQ(counts.GetSize(), 1u);
  ASSERT_EQ(counts[0], 4u);
  ASSERT_EQ(curves.GetSize(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    QkVector3d end, start;
    const QkExtent1d a = curves[i]->GetNaturalInterval(), b = curves[(i + 1) % 4]->GetNaturalInterval();
    ASSERT_EQ(curves[i]->EvaluatePoint(a.GetMax(), end), 1000);
    ASSERT_EQ(curves[(i + 1) % 4]->EvaluatePoint(b.GetMin(), start), 1000);
    EXPECT_LE(end.DistanceBetween(start), 1e-9) << i;
  }
  // The seam edge is used twice by the band, a period apart.
  QkTA<QkEdge*> edges;
  band->GetEdges(edges);
  uint32_t seams = 0;
  for (uint32_t e = 0; e < edges.GetSize(); ++e) seams += edges[e]->IsSeam(band->GetSurface(), 0);
  EXPECT_EQ(seams, 1u);
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  delete brep;
}

// ValidateGeometry raises an edge whose vertex lies 1e-4 off its curve to at least that distance
// (the vertex with it) and leaves a good edge as it was; with flag 0 it only measures. (Edges
// with their trim curves are measured by the closed-form cases above.)
TEST_F(QkTrimCurvesTest, ValidateGeometryRaisesAnEdgeToWhatItsGeometryStrays) {
  {
    Body body = BlockWithRoundHole(context);
    body.vertices[8] = QkVector3d(7, 5, 1e-4);  // the bottom circle's vertex, lifted
    QkBrep* brep = curved::Build(context, body);
    ASSERT_NE(brep, nullptr);
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    QkEdge* good = edges[1];    // a straight edge of the box
    QkEdge* circle = edges[12];  // the bottom circle
    ASSERT_EQ(circle->GetStartVertex()->GetPoint().z, 1e-4);
    const double goodBefore = good->GetTolerance(), before = circle->GetTolerance();
    EXPECT_EQ(circle->ValidateGeometry(0), 1000) << DescribeTrace();
    EXPECT_EQ(circle->GetTolerance(), before);
    EXPECT_EQ(good->ValidateGeometry(1), 1000) << DescribeTrace();
    EXPECT_EQ(good->GetTolerance(), goodBefore);
    EXPECT_EQ(circle->ValidateGeometry(1), 1000) << DescribeTrace();
    EXPECT_GE(circle->GetTolerance(), 1e-4);
    EXPECT_LT(circle->GetTolerance(), 2e-4);
    EXPECT_GE(circle->GetStartVertex()->GetTolerance(), 1e-4);
    delete brep;
  }
}

// A curve about +Z at height z whose radius swings between 2 + 4e-4 and 2 + 6e-4, 16 times round
// (largest half way between the 17 points an edge is checked at), over [0, 1].
class Wavy : public QkUserDefinedCurve {
 public:
  explicit Wavy(double z) : QkUserDefinedCurve(3, 1e-10, 0.0, QkExtent1d(0.0, 1.0)), m_z(z) {}
  int32_t EvaluatePoint(double t, QkVector3d& p) const override {
    const double a = 2 * kPi * t, r = 2 + 5e-4 + 1e-4 * std::sin(16 * a);
    p = QkVector3d(r * std::cos(a), r * std::sin(a), m_z);
    return 1000;
  }

 private:
  double m_z;
};

// A cylinder (radius 2, height 3) whose circles are fitted B-splines 4e-4 to 6e-4 outside it,
// as an edge approximated off its face comes in a file: each use's UV curve on the side strays
// from its edge most between the points an edge is checked at. ValidateGeometry raises each edge
// to what it strays anywhere along it (measured at 2,001 points), so that OCCT's check, which
// measures between those points too, finds the readied solid valid.
TEST_F(QkTrimCurvesTest, ValidateGeometryHoldsAnEdgeOffItsFaceBetweenItsMeasures) {
  Body body = Frustum(context, 2, 2, 3);
  for (Body::Edge& e : body.edges) {
    QkVector3d start;
    ASSERT_EQ(e.curve->EvaluatePoint(e.curve->GetNaturalInterval().GetMin(), start), 1000);
    const Wavy wavy(start.z);
    QkTA<double> breaks;
    for (int k = 0; k <= 16; ++k) breaks.Add(k / 16.0);
    double achieved = 0;
    QkBSplineCurve* fit = nullptr;
    ASSERT_EQ(wavy.ApproximateCurve(context, 0, breaks, 1e-9, achieved, fit, 0), 1000);
    delete e.curve;
    e.curve = fit;
  }
  body.vertices = {QkVector3d(2 + 5e-4, 0, 0), QkVector3d(2 + 5e-4, 0, 3)};
  QkBrep* brep = curved::Build(context, body);
  ASSERT_NE(brep, nullptr);
  ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  uint32_t off = 0;
  for (uint32_t e = 0; e < edges.GetSize(); ++e) {
    ASSERT_EQ(edges[e]->ValidateGeometry(1), 1000) << DescribeTrace();
    const QkCurve& c = *edges[e]->GetCurve();
    const QkExtent1d iv = edges[e]->GetInterval();
    QkTA<QkEdgeuse*> uses;
    ASSERT_EQ(edges[e]->GetEdgeuses(uses), 1000);
    double strays = 0;
    for (uint32_t u = 0; u < uses.GetSize(); ++u) {
      const QkBSplineCurve* uv = uses[u]->GetUVTrimCurve();
      const QkLoopuse* lu = uses[u]->GetLoopuse();
      const QkFace* face = lu && lu->GetLoop() ? lu->GetLoop()->GetFace() : nullptr;
      if (!uv || !face) continue;
      const QkExtent1d r = uv->GetNaturalInterval();
      for (int i = 0; i <= 2000; ++i) {
        QkVector3d p, q, on;
        ASSERT_EQ(c.EvaluatePoint(iv.Evaluate(i / 2000.0), p), 1000);
        ASSERT_EQ(uv->EvaluatePoint(r.Evaluate(i / 2000.0), q), 1000);
        ASSERT_EQ(face->GetSurface()->EvaluatePoint(QkVector2d(q.x, q.y), on), 1000);
        strays = std::fmax(strays, on.DistanceBetween(p));
      }
    }
    // The circles' pieces (the seam's cut lies on the side).
    if (strays < 1e-6) continue;
    ++off;
    EXPECT_GT(strays, 5.9e-4) << "edge " << e;
    EXPECT_GE(edges[e]->GetTolerance(), strays) << "edge " << e;
    EXPECT_LE(edges[e]->GetTolerance(), 1.05 * strays) << "edge " << e;
  }
  EXPECT_GE(off, 2u);
  if (qkcheck::OcctAvailable()) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_TRUE(check.valid) << check.problem;
    // The edges hold the solid only to how far they lie off it.
    EXPECT_NEAR(check.occtVolume, 12 * kPi, 6e-4 * (12 * kPi + 8 * kPi));
  }
  delete brep;
}

// Without a projection (OCCT switched off as in a build without it), readying a face on a
// cylinder answers 1001 and leaves the B-rep as it was; planar faces still get their curves.
TEST_F(QkTrimCurvesTest, AProjectionThatFailsLeavesTheBrepAsItWas) {
  QkBrep* brep = Build(Cases()[0]);
  ASSERT_NE(brep, nullptr);
  uint32_t fixed = 0;
  ASSERT_EQ(brep->FixBadEdgeOrientations(fixed), 1000);
  const std::string before = Snapshot(*brep);
  qkgeo::SetAvailableForTests(false);
  QkTA<QkFace*> split;
  EXPECT_EQ(QkTrimmingTools::SplitAtSeams(context, 0.0, brep, split, 0), 1001);
  EXPECT_NE(DescribeTrace().find("not available in this build"), std::string::npos) << DescribeTrace();
  qkos_ClearTrace();
  EXPECT_EQ(Snapshot(*brep), before);
  qkgeo::SetAvailableForTests(true);
  ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 0.0, brep, split, 0), 1000) << DescribeTrace();
  const std::string seamed = Snapshot(*brep);
  qkgeo::SetAvailableForTests(false);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  double r[6];
  EXPECT_EQ(faces[6]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1001);
  EXPECT_NE(DescribeTrace().find("not available in this build"), std::string::npos) << DescribeTrace();
  qkos_ClearTrace();
  EXPECT_EQ(Snapshot(*brep), seamed);
  EXPECT_EQ(faces[0]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1000)
      << DescribeTrace();
  qkgeo::SetAvailableForTests(true);
  // Other forms are refused.
  QkTA<QkCurve*> none;
  EXPECT_EQ(faces[1]->CreateTrimCurves(2, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1001);
  EXPECT_EQ(faces[1]->CreateTrimCurves(1, &none, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1001);
  qkos_ClearTrace();
  delete brep;
}

// Split at the middle too, each face closed in a direction is cut at its seam and at the middle
// of that direction, by either form: the cylinder's band (one loop crossing the seam inside an
// edge, one passing it at a vertex) into two faces, the whole torus into four. The halves are
// equal, and the solids keep their closed-form volumes.
TEST_F(QkTrimCurvesTest, SplitAtTheMiddleHalvesEachClosedDirection) {
  struct MiddleCase {
    const char* name;
    std::function<Body(const QkContext&)> make;
    double volume;
    uint32_t faces;        // after the cut
    uint32_t closedFaces;  // of them on the closed surface, all of one area
  };
  const MiddleCase cases[] = {
      {"cylinder", [](const QkContext& c) { return CylinderWithTurnedTop(c, 2, 3); }, 12 * kPi, 4, 2},
      {"whole torus", [](const QkContext& c) { return curved::WholeTorus(c, 5, 1); },
       10 * kPi * kPi, 4, 4},
  };
  for (const MiddleCase& k : cases)
    for (bool faceForm : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (faceForm ? " face by face" : " whole B-rep"));
      QkBrep* brep = curved::Build(context, k.make(context));
      ASSERT_NE(brep, nullptr) << DescribeTrace();
      uint32_t fixed = 0;
      ASSERT_EQ(brep->FixBadEdgeOrientations(fixed), 1000);
      QkTA<QkFace*> faces, split;
      brep->GetFaces(faces);
      if (faceForm) {
        for (uint32_t i = 0; i < faces.GetSize(); ++i)
          ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 0.0, faces[i], split, 1), 1000)
              << DescribeTrace();
      } else {
        ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 0.0, brep, split, 1), 1000)
            << DescribeTrace();
      }
      brep->GetFaces(faces);
      EXPECT_EQ(faces.GetSize(), k.faces);
      std::vector<double> areas;
      for (uint32_t i = 0; i < faces.GetSize(); ++i) {
        double r[6];
        ASSERT_EQ(faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]),
                  1000)
            << DescribeTrace();
        if (faces[i]->GetSurface()->IsKindOf(15011)) continue;
        double area = 0;
        EXPECT_EQ(qkcheck::NativeFaceArea(*faces[i], area), 1000) << DescribeTrace();
        areas.push_back(area);
      }
      ASSERT_EQ(areas.size(), k.closedFaces);
      for (double a : areas) EXPECT_NEAR(a, areas[0], 1e-9 * areas[0]);
      EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
      EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
      double native = 0;
      EXPECT_EQ(qkcheck::NativeVolume(*brep, native), 1000) << DescribeTrace();
      EXPECT_NEAR(native, k.volume, 1e-6 * k.volume);
      if (qkcheck::OcctAvailable()) {
        const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
        EXPECT_TRUE(check.valid) << check.problem;
        EXPECT_NEAR(check.occtVolume, k.volume, 1e-6 * k.volume);
      }
      qkos_ClearTrace();
      delete brep;
    }
}

// A shell known to face the outside: its region becomes the infinite one, unless it bounds it.
TEST_F(QkTrimCurvesTest, AShellFacingTheOutsideSetsTheInfiniteRegion) {
  for (bool insideOut : {false, true}) {
    SCOPED_TRACE(insideOut);
    Case k = Cases()[2];  // the frustum
    k.insideOut = insideOut;
    QkBrep* brep = Build(k);
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
    QkTA<QkRegion*> regions;
    brep->GetRegions(regions);
    ASSERT_EQ(regions.GetSize(), 2u);
    QkRegion* other = regions[0] == brep->GetInfiniteRegion() ? regions[1] : regions[0];
    QkTA<QkShell*> inner, outer;
    other->GetShells(inner);
    brep->GetInfiniteRegion()->GetShells(outer);
    // Given the right way round the solid region's shell bounds it (refused); inside out it is
    // the one that faces the outside.
    QkShell* facing = insideOut ? inner[0] : outer[0];
    QkShell* bounding = insideOut ? outer[0] : inner[0];
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(bounding), 1001);
    qkos_ClearTrace();
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(facing), 1000) << DescribeTrace();
    EXPECT_EQ(facing->GetRegion(), brep->GetInfiniteRegion());
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    double volume = 0;
    ASSERT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
    EXPECT_NEAR(volume, 7 * kPi, 1e-9 * 7 * kPi);
    delete brep;
  }
}

// Every pool allocation failed in turn through the readying of the block with its round hole:
// each run ends with a code, nothing leaks, and what is left validates.
TEST_F(QkTrimCurvesTest, EveryAllocationFailureThroughTheReadyingEndsWithACode) {
  uint32_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(k);
    QkBrep* brep = Build(Cases()[0]);
    ASSERT_NE(brep, nullptr);
    qkos_FailAllocationAfter(k);
    const int32_t rc = Prepare(*brep);
    const bool failed = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1001 || rc == 1002) << rc;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << "after " << rc << ": " << DescribeTrace();
    delete brep;
    qkos_ClearTrace();
    if (!failed) {
      EXPECT_EQ(rc, 1000);
      break;
    }
  }
  EXPECT_GT(k, 20u);
}

// A patch of a cylinder (radius 2, height 1) from -60 to 60 degrees, across the seam at 0, as an
// open sheet: cut at the seam it becomes two faces whose areas add up to 2 r h (2 pi / 3).
TEST_F(QkTrimCurvesTest, APatchAcrossTheSeamBecomesTwoFaces) {
  const double r = 2, c = std::cos(kPi / 3), s = std::sin(kPi / 3);
  Body b;
  b.open = true;
  b.vertices = {QkVector3d(r * c, -r * s, 0), QkVector3d(r * c, r * s, 0),
                QkVector3d(r * c, r * s, 1), QkVector3d(r * c, -r * s, 1)};
  auto arc = [&](double z) {
    return new (context) QkEllipse(curved::Frame(QkVector3d(0, 0, z)), r, r, QkExtent1d(-60, 60));
  };
  b.edges = {{arc(0), 0, 1},
             {new (context) QkLine(b.vertices[1], b.vertices[2]), 1, 2},
             {arc(1), 3, 2},
             {new (context) QkLine(b.vertices[3], b.vertices[0]), 3, 0}};
  b.faces = {{curved::Cone(context, QkVector3d(0, 0, 0), r, 0, 1), false,
              {{{0, 1}, {1, 1}, {2, 0}, {3, 1}}}}};
  QkBrep* brep = curved::Build(context, b);
  ASSERT_NE(brep, nullptr) << DescribeTrace();
  ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 2u);
  const double expected = 2 * r * 1 * kPi / 3;
  double total = 0;
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    double area = 0;
    ASSERT_EQ(qkcheck::NativeFaceArea(*faces[f], area), 1000) << DescribeTrace();
    EXPECT_NEAR(area, expected / 2, 1e-9 * expected);
    total += area;
    QkTA<QkLoop*> loops;
    faces[f]->GetLoops(loops);
    ASSERT_EQ(loops.GetSize(), 1u);
    QkOrTy measured = QK_OR_UNKNOWN;
    EXPECT_EQ(faces[f]->ComputeLoopOrientation(loops[0], measured, nullptr, 1), 1000);
    EXPECT_EQ(measured, QK_OR_SAME);
  }
  EXPECT_NEAR(total, expected, 1e-9 * expected);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  if (qkcheck::OcctAvailable()) {
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
  }
  delete brep;
}

// A half disc whose arc is a cubic of few spans (poles on a half circle of radius r, as an
// approximated edge comes), on a plane patch bounded to the box of the arc's points, as a face's
// plane is bounded round its loops: the arc's poles lie up to a quarter of r beyond the patch.
// At sizes from a thousandth to a thousand and from the origin to 5,000 out, the face takes UV
// curves that hold its edges to 1e-9 of r (or the rounding far out): the arc's curve keeps the poles beyond the patch that
// hold it along its edge (brought inside, when it was dropped or when its loop was made
// continuous, they pulled the arc 1.3e-4 of r off itself, and the edge's tolerance with it).
TEST_F(QkTrimCurvesTest, AnArcOnAPlanePatchBoundedToItsPointsKeepsItsUVCurveOnIt) {
  for (const double r : {1e-3, 1.0, 1e3})
    for (const double out : {0.0, 5000.0}) {
      SCOPED_TRACE("radius " + std::to_string(r) + ", " + std::to_string(out) + " out");
      const QkVector3d centre = QkVector3d(0.6, -0.48, 0.64) * out;
      QkBSplineCurve* arc = curved::SparseHalfCircle(context, centre, QkVector3d(1, 0, 0),
                                                     QkVector3d(0, 1, 0), r);
      ASSERT_NE(arc, nullptr) << DescribeTrace();
      QkVector3d ends[2];
      ASSERT_EQ(arc->EvaluatePoint(0.0, ends[0]), 1000);
      ASSERT_EQ(arc->EvaluatePoint(1.0, ends[1]), 1000);
      QkExtent3d box;
      for (int i = 0; i <= 4000; ++i) {
        QkVector3d p;
        ASSERT_EQ(arc->EvaluatePoint(i / 4000.0, p), 1000);
        box.AddPoint3d(p);
      }
      const QkVector3d lo = box.GetMin(), hi = box.GetMax();
      QkBSplineSurface* patch = nullptr;
      ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(
                    context, QkVector3d(lo.x, lo.y, centre.z), QkVector3d(lo.x, hi.y, centre.z),
                    QkVector3d(hi.x, lo.y, centre.z), QkVector3d(hi.x, hi.y, centre.z), patch),
                1000);
      Body b;
      b.open = true;
      b.vertices = {ends[0], ends[1]};
      b.edges = {{arc, 0, 1}, {new (context) QkLine(ends[1], ends[0]), 1, 0}};
      b.faces = {{patch, false, {{{0, 1}, {1, 1}}}}};
      QkBrep* brep = curved::Build(context, b);
      ASSERT_NE(brep, nullptr) << DescribeTrace();
      EXPECT_EQ(Prepare(*brep), 1000) << DescribeTrace();
      QkTA<QkEdge*> edges;
      brep->GetEdges(edges);
      ASSERT_EQ(edges.GetSize(), 2u);
      for (uint32_t e = 0; e < edges.GetSize(); ++e) {
        edges[e]->SetTolerance(0.0);
        EXPECT_EQ(edges[e]->ValidateGeometry(1), 1000) << DescribeTrace();
        // (or a few units in the last place of coordinates 5,000 out)
        EXPECT_LE(edges[e]->GetTolerance(), std::fmax(1e-9 * r, 1e-14 * out)) << "edge " << e;
      }
      delete brep;
    }
}

// A line imprinted inside a face (a loop of one edge used out and back, enclosing nothing, as
// where another body touches the face) stays in the face as an edge inside it: the block is
// valid for OCCT with all its edges and its volume.
TEST_F(QkTrimCurvesTest, AnEdgeImprintedInsideAFaceLeavesTheSolidValid) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "OCCT's check is not in this build";
  curved::Body body;
  curved::Box(context, body, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  const uint32_t v = static_cast<uint32_t>(body.vertices.size());
  body.vertices.push_back(QkVector3d(3, 5, 10));
  body.vertices.push_back(QkVector3d(7, 5, 10));
  const uint32_t e = static_cast<uint32_t>(body.edges.size());
  body.edges.push_back({new (context) QkLine(body.vertices[v], body.vertices[v + 1]), v, v + 1});
  body.faces[1].loops.push_back({{e, 1}, {e, 0}});
  QkBrep* brep = curved::Build(context, body);
  ASSERT_NE(brep, nullptr) << DescribeTrace();
  EXPECT_EQ(Prepare(*brep), 1000) << DescribeTrace();
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  EXPECT_EQ(check.occtCode, 1000) << check.problem;
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_EQ(check.occtEdges, 13u);
  EXPECT_NEAR(check.occtVolume, 1000.0, 1e-9 * 1000.0);
  delete brep;
}

}  // namespace

namespace {

// Measured before its seam is cut, the side face crossing the seam at two vertices has UV curves
// that step from one side of the domain to the other: the native measures close its parts along
// the seam lines and find its half of the side, and the whole volume.
TEST_F(QkTrimCurvesTest, AFaceCrossingTheSeamAtVerticesMeasuresBeforeItIsCut) {
  const double r = 2, h = 10;
  QkBrep* brep = curved::Build(context, CylinderCrossingItsSeamAtVertices(context));
  ASSERT_NE(brep, nullptr) << DescribeTrace();
  uint32_t fixed = 0;
  ASSERT_EQ(brep->FixBadEdgeOrientations(fixed), 1000);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 4u);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double t[6];
    ASSERT_EQ(faces[i]->CreateTrimCurves(1, nullptr, nullptr, t[0], t[1], t[2], t[3], t[4], t[5]),
              1000)
        << DescribeTrace();
  }
  // With u and v of the side faces exchanged the steps run across v: the same measures.
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "u and v exchanged" : "as built");
    if (swapped) {
      for (uint32_t i = 2; i < 4; ++i) ASSERT_EQ(faces[i]->SwapUV(), 1000) << DescribeTrace();
    }
    for (uint32_t i = 2; i < 4; ++i) {
      double area = 0;
      EXPECT_EQ(qkcheck::NativeFaceArea(*faces[i], area), 1000) << DescribeTrace();
      EXPECT_NEAR(area, kPi * r * h, 1e-9 * kPi * r * h) << "face " << i;
    }
    double volume = 0;
    EXPECT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
    EXPECT_NEAR(volume, kPi * r * r * h, 1e-9 * kPi * r * r * h);
  }
  qkos_ClearTrace();
  delete brep;
}

}  // namespace

namespace {

// A cone (base radius 2 at z = 0, apex at z = 3) with its base disc: readying slits its side
// from the base circle to the apex along the seam. Readied again (as a B-rep written out and read
// back is), the loop that runs up and down that slit does not wrap the cone: nothing more is cut.
TEST_F(QkTrimCurvesTest, AConeSlitToItsApexIsNotSlitAgain) {
  const double r = 2, h = 3;
  Body b;
  b.vertices = {QkVector3d(r, 0, 0)};
  b.edges = {{curved::Circle(context, QkVector3d(0, 0, 0), r), 0, 0}};
  const double angle = -std::atan(r / h) * 180.0 / kPi;
  b.faces = {{curved::Cone(context, QkVector3d(0, 0, 0), r, angle, h), false, {{{0, 1}}}},
             {curved::Plane(context, QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), false,
              {{{0, 0}}}}};
  QkBrep* brep = curved::Build(context, b);
  ASSERT_NE(brep, nullptr) << DescribeTrace();
  ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
  auto counts = [&]() {
    QkTA<QkFace*> faces;
    QkTA<QkEdge*> edges;
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    return std::make_pair(faces.GetSize(), edges.GetSize());
  };
  const auto first = counts();
  EXPECT_EQ(first.first, 2u);
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    ASSERT_EQ(Prepare(*brep), 1000) << DescribeTrace();
    EXPECT_EQ(counts(), first);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
    double volume = 0;
    EXPECT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
    EXPECT_NEAR(volume, kPi * r * r * h / 3, 1e-6 * volume);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    if (qkcheck::OcctAvailable()) {
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtVolume, kPi * r * r * h / 3, 1e-6 * volume);
    }
  }
  qkos_ClearTrace();
  delete brep;
}

}  // namespace
