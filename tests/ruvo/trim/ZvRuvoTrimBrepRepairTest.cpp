// Whole B-reps written for the kernel's topology builder and put through the import's repairs of
// whole B-reps (edge senses, the kernel's seam cut, then poles, UV curves, misplaced seam
// curves, loop order, the face checks, the tolerance, the pointers and the infinite region):
// bodies that need those repairs come out valid with their closed-form volumes.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "QkBrepCheck.h"
#include "ZvRuvoTrimCurvedBodies.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkGrid.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;
using namespace zvtrimbodies;

// What the sequence did.
struct Repaired {
  int32_t code = 0;
  std::string step;  // the failing step
  uint32_t edgesBefore = 0, edgesAfter = 0;
  uint32_t flips = 0;
};

class TrimBrepRepairTest : public RuvoTest {
 protected:
  // The sequence on the B-rep at working tolerance g; stops at the first failing step. Without
  // `seams` the kernel's seam cut is left out.
  Repaired Sequence(QkBrep& brep, double g, bool seams = true) {
    Repaired r;
    qkos_ClearTrace();
    auto step = [&](const char* name, int32_t code) {
      if (r.code == 0 && code != 1000) {
        r.code = code;
        r.step = name;
      }
      return r.code == 0;
    };
    uint32_t fixed = 0;
    QkTA<QkFace*> split;
    if (!step("FixBadEdgeOrientations", brep.FixBadEdgeOrientations(fixed))) return r;
    if (seams &&
        !step("SplitAtSeams", QkTrimmingTools::SplitAtSeams(context, g, &brep, split, 0)))
      return r;
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    r.edgesBefore = edges.GetSize();
    if (!step("SplitAtPoles", Tools::SplitAtPoles(context, g, &brep))) return r;
    edges.SetSize(0);
    brep.GetEdges(edges);
    r.edgesAfter = edges.GetSize();
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      int changed = 0;
      if (!Tools::AreUVCurvesPresent(faces[i]) &&
          !step("CreateUVTrimCurves", Tools::CreateUVTrimCurves(faces[i])))
        return r;
      if (!step("FixMisplacedEdgeOnSeam", Tools::FixMisplacedEdgeOnSeam(faces[i], changed)))
        return r;
      if (!step("FixTrimLoopOrder", Tools::FixTrimLoopOrder(faces[i], changed))) return r;
    }
    r.flips = CountTrace(2338);
    faces.SetSize(0);
    brep.GetFaces(faces);
    if (!step("CheckFaces", Tools::CheckFaces(faces, g, g))) return r;
    if (!step("AdjustBrepTolerance", Tools::AdjustBrepTolerance(&brep))) return r;
    if (!step("ValidatePointers", brep.ValidatePointers())) return r;
    step("FindAndSetInfiniteRegion", brep.FindAndSetInfiniteRegion(nullptr));
    if (r.code == 0) r.code = 1000;
    return r;
  }

  // `valid`: OCCT's check must accept the bridged B-rep too.
  void ExpectVolume(const QkBrep& brep, double volume, bool valid = true) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_NEAR(check.nativeVolume, volume, 1e-6 * volume) << check.problem;
    if (qkcheck::OcctAvailable()) {
      if (valid) {
        EXPECT_TRUE(check.valid) << check.problem;
      }
      EXPECT_NEAR(check.occtVolume, volume, 1e-6 * volume) << check.problem;
    }
  }
};

// The block with a round through-hole whose top face lists the hole first, and whose hole face
// runs the wrong way: its loops alone turned (the face then bounds the solid from the wrong
// side), or the face written reversed against its surface (loops counter-clockwise about the
// surface's inward normal, the use on that side: it bounds the solid as it should). Each such
// face is flipped once with warning 2338 and the block keeps its volume.
TEST_F(TrimBrepRepairTest, BlockWithHoleListedFirstAndReversedHoleFace) {
  enum Hole { kAsWritten, kLoopsTurned, kFaceReversed };
  struct Case {
    const char* name;
    bool holeFirst;
    Hole hole;
    uint32_t flips;
  };
  const Case cases[] = {
      {"as written", false, kAsWritten, 0},
      {"hole listed first", true, kAsWritten, 0},
      {"hole face's loops turned", false, kLoopsTurned, 1},
      {"hole face reversed", false, kFaceReversed, 1},
      {"hole listed first, hole face reversed", true, kFaceReversed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body = BlockWithRoundHole(context);
    if (c.holeFirst) std::swap(body.faces[1].loops[0], body.faces[1].loops[1]);
    Body::Face& hole = body.faces[6];
    if (c.hole != kAsWritten)
      for (curved::Loop& loop : hole.loops)
        for (auto& use : loop) use.second = 1 - use.second;
    if (c.hole == kFaceReversed) hole.inward = !hole.inward;
    std::unique_ptr<QkBrep> brep(curved::Build(context, body));
    ASSERT_TRUE(brep) << DescribeTrace();
    brep->SetEditingWord(2);
    const Repaired r = Sequence(*brep, 1e-6);
    ASSERT_EQ(r.code, 1000) << r.step << DescribeTrace();
    EXPECT_EQ(r.flips, c.flips) << DescribeTrace();
    EXPECT_EQ(brep->GetEditingWord(), 2u);
    ExpectVolume(*brep, 1000 - 40 * M_PI);
  }
}

// The sphere cut by the plane x = 0: its great-circle edge through both poles is split at each.
// The kernel stand-in's seam cut cannot project an edge through a pole before it is split there
// (its fit fails), so the sequence runs without it: the halves do not wrap their seam.
TEST_F(TrimBrepRepairTest, SphereHalvesAreSplitAtThePoles) {
  // The two halves x >= 0 and x <= 0 bounded by one closed edge, the circle in x = 0 from
  // (0, 3, 0) over a pole.
  Body body;
  body.vertices = {QkVector3d(0, 3, 0)};
  QkAxis2Placement frame;
  ASSERT_EQ(frame.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)),
            1000);
  body.edges = {{new (context) QkEllipse(frame, 3, 3, QkExtent1d(0.0, 360.0)), 0, 0}};
  // The sphere's seam runs in x = 0 too (its u from +y towards +x), so each half lies in its
  // domain without wrapping and its edge reaches the poles along the collapsed sides.
  QkAxis2Placement axes;
  ASSERT_EQ(axes.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0), QkVector3d(1, 0, 0)),
            1000);
  auto sphere = [&] {
    return new (context) QkSphere(axes, 3, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  };
  body.faces = {{sphere(), false, {{{0, 1}}}}, {sphere(), false, {{{0, 0}}}}};
  std::unique_ptr<QkBrep> brep(curved::Build(context, body));
  ASSERT_TRUE(brep) << DescribeTrace();
  const Repaired r = Sequence(*brep, 1e-6, false);
  ASSERT_EQ(r.code, 1000) << r.step << DescribeTrace();
  EXPECT_EQ(r.edgesAfter, r.edgesBefore + 2);
  // OCCT's check refuses the bridged halves once they are split at the poles (docs/limits.md
  // names it); both volumes are right.
  ExpectVolume(*brep, 36 * M_PI, false);
}

// A closed cylinder whose side face, after the sequence, has a seam curve moved by hand to the
// other copy of the seam: the face check fails, FixMisplacedEdgeOnSeam moves it back and the
// body passes again.
TEST_F(TrimBrepRepairTest, MisplacedSeamCurveOfACylinder) {
  std::unique_ptr<QkBrep> brep(curved::Build(context, Frustum(context, 2, 2, 5)));
  ASSERT_TRUE(brep) << DescribeTrace();
  const Repaired r = Sequence(*brep, 1e-6);
  ASSERT_EQ(r.code, 1000) << r.step << DescribeTrace();
  ExpectVolume(*brep, 20 * M_PI);

  // The side face's seam: the edge it uses twice.
  QkFace* side = FaceOf(*brep, 0);
  ASSERT_NE(side, nullptr);
  const QkExtent2d domain = side->GetSurface()->GetNaturalUVDomain();
  const double period = domain.GetMax().x - domain.GetMin().x;
  QkTA<QkEdge*> edges;
  side->GetEdges(edges);
  QkBSplineCurve* seam = nullptr;
  for (uint32_t i = 0; i < edges.GetSize() && !seam; ++i) {
    if (edges[i]->GetNumberFaceOccurances(side) != 2) continue;
    QkEdgeuse* use = edges[i]->GetEdgeuseOfFace(side);
    seam = use ? use->GetUVTrimCurve() : nullptr;
  }
  ASSERT_NE(seam, nullptr);
  QkVector3d a, b;
  ASSERT_EQ(seam->GetEnds(a, b), 1000);
  const double shift = a.x - domain.GetMin().x < period / 2 ? period : -period;
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> multiplicities;
  QkTA<double> knots, weights;
  ASSERT_EQ(seam->GetCanonical(degree, count, points, form, multiplicities, knots, knotType,
                               weights),
            1000);
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkVector3d p = points[i];
    p.x += shift;
    ASSERT_EQ(seam->SetControlPoint(i, 0, p, 0.0), 1000);
  }
  qkos_ClearTrace();
  EXPECT_NE(Tools::CheckFace(side, 1e-6, 1e-6), 1000);
  qkos_ClearTrace();
  int changed = 0;
  EXPECT_EQ(Tools::FixMisplacedEdgeOnSeam(side, changed), 1000) << DescribeTrace();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Tools::CheckFace(side, 1e-6, 1e-6), 1000) << DescribeTrace();
  ExpectVolume(*brep, 20 * M_PI);
}

}  // namespace
}  // namespace zvtrimtest
