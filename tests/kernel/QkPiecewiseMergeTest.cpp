// The piecewise merge: OCCT's general fuse of two overlapping blocks rebuilt into the first
// B-rep, each piece of the result a solid, the faces that survive the same objects with their
// colour; and what it refuses.
#include <algorithm>
#include <vector>

#include "KernelTestSupport.h"
#include "OcctCheck.h"
#include "QkBrepCheck.h"
#include "QkMergeFixtures.h"
#include "qk/qkosCallHooks.h"

namespace {

class QkPiecewiseMergeTest : public PooledKernelTest {};

// The block [x, x + 2] x [0, 2] x [0, 2], every face coloured, with exact UV curves.
QkBrep* BlockAt(const QkContext& context, double x) {
  solid::BodySpec spec = solid::UnitCube();
  for (QkVector3d& p : spec.vertices) p = QkVector3d(2 * p.x + x, 2 * p.y, 2 * p.z);
  for (solid::FaceSpec& f : spec.faces) {
    f.point = QkVector3d(2 * f.point.x + x, 2 * f.point.y, 2 * f.point.z);
    f.coloured = true;
  }
  QkBrep* block = solid::Build(context, spec);
  if (!block || solid::SetPlanarUVCurves(*block) != 1000 ||
      block->FindAndSetInfiniteRegion(nullptr) != 1000) {
    delete block;
    return nullptr;
  }
  return block;
}

std::vector<QkFace*> FacesOf(const QkBrep& brep) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  std::vector<QkFace*> out;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) out.push_back(faces[i]);
  return out;
}

TEST_F(QkPiecewiseMergeTest, OverlappingBlocksBecomeThreeSolidsKeepingTheirFaces) {
  QkBrep* a = BlockAt(context, 0);
  QkBrep* b = BlockAt(context, 1);
  ASSERT_TRUE(a && b);
  std::vector<QkFace*> before = FacesOf(*a);
  for (QkFace* f : FacesOf(*b)) before.push_back(f);
  {
    QkMerge merge(context, a, b, a->GetTolerance(), 20 * kPi / 180);
    QkBrep* result = nullptr;
    ASSERT_EQ(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, result), 1000) << DescribeTrace();
    EXPECT_EQ(result, a);
  }
  EXPECT_TRUE(FacesOf(*b).empty());
  EXPECT_EQ(a->ValidatePointers(), 1000) << DescribeTrace();
  // Three solids of 1 x 2 x 2 (six faces each, 12 in all), and the infinite region.
  QkTA<QkRegion*> regions;
  a->GetRegions(regions);
  ASSERT_EQ(regions.GetSize(), 4u);
  for (uint32_t r = 0; r < regions.GetSize(); ++r) {
    if (regions[r]->IsInfinite()) continue;
    QkTA<QkShell*> shells;
    regions[r]->GetShells(shells);
    ASSERT_EQ(shells.GetSize(), 1u);
    EXPECT_EQ(shells[0]->GetSize(), 6u) << "region " << r;
  }
  double volume = 0;
  ASSERT_EQ(qkcheck::NativeVolume(*a, volume), 1000) << DescribeTrace();
  EXPECT_NEAR(volume, 12.0, 1e-9);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*a);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_EQ(check.occtSolids, 3u);
  EXPECT_LT(check.RelativeDifference(), 1e-9);
  // Four faces across x, three pieces on each of the four other planes; every face of both
  // blocks is still there as the same object, and every piece is coloured.
  const std::vector<QkFace*> after = FacesOf(*a);
  EXPECT_EQ(after.size(), 16u);
  for (QkFace* f : before) EXPECT_NE(std::find(after.begin(), after.end(), f), after.end());
  for (QkFace* f : after) EXPECT_NE(f->FindAttribute(QK_COLOR_ATTRIBUTE_ID), nullptr);
  // Every face, kept or new, has the UV curves of its edge uses.
  for (QkFace* f : after) {
    QkTA<QkLoopuse*> loopuses;
    ASSERT_EQ(f->GetUpwardLoopuses(loopuses), 1000);
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      QkTA<QkEdgeuse*> uses;
      ASSERT_EQ(loopuses[l]->GetEdgeuses(uses), 1000);
      for (uint32_t i = 0; i < uses.GetSize(); ++i) {
        EXPECT_NE(uses[i]->GetUVTrimCurve(), nullptr);
        EXPECT_NE(uses[i]->GetMate()->GetUVTrimCurve(), nullptr);
      }
    }
  }
  delete a;
  delete b;
}

// A fuse that fails in OCCT, or whose result cannot be merged into the first B-rep at the end,
// leaves both B-reps as they were.
TEST_F(QkPiecewiseMergeTest, AFailedFuseChangesNothing) {
  struct Case {
    const char* name;
    uint32_t merge;  // the merge call that fails (0: OCCT fails)
  };
  const Case cases[] = {
      {"OCCT fails", 0},
      {"setting the first B-rep aside fails", 1},
      {"the final merge fails", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QkBrep* a = BlockAt(context, 0);
    QkBrep* b = BlockAt(context, 1);
    ASSERT_TRUE(a && b);
    const std::vector<QkFace*> facesOfA = FacesOf(*a), facesOfB = FacesOf(*b);
    if (c.merge == 0)
      qkocct::FailNextCall();
    else
      qkos_FailCallAfter("QkBrep::MergeBrep", c.merge);
    {
      QkMerge merge(context, a, b, a->GetTolerance(), 0.35);
      QkBrep* result = nullptr;
      EXPECT_EQ(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, result), 1001);
      EXPECT_EQ(result, nullptr);
    }
    qkos_ClearCallCounts();
    EXPECT_EQ(FacesOf(*a), facesOfA);
    EXPECT_EQ(FacesOf(*b), facesOfB);
    for (QkBrep* brep : {a, b}) {
      EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
      double volume = 0;
      ASSERT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
      EXPECT_NEAR(volume, 8.0, 1e-9);
    }
    qkos_ClearTrace();
    delete a;
    delete b;
  }
}

}  // namespace
