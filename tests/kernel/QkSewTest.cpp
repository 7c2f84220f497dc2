// Sewing on a bridged copy mapped back to the kernel's graph: a block with a round hole given as
// seven one-face B-reps with their vertices moved, merged and sewn with the import's call
// sequence (edge-length sewing, then passes of growing tolerance, then re-orientation), faces
// keeping their identity and colour; a face turned over first; a sequence stopped after its
// first empty pass; a thin rod whose diameter is below the edge-length call's tolerance; a forced
// OCCT failure; hostile tolerances and the face cap.
#include <cmath>
#include <functional>
#include <vector>

#include "KernelTestSupport.h"
#include "OcctCheck.h"
#include "QkBrepCheck.h"
#include "QkSewBridge.h"
#include "QkSewSequence.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSew.h"
#include "qk/QkSurfOfRevolution.h"

namespace {

using kerneltest::SewLikeTheImport;

class QkSewTest : public PooledKernelTest {
 protected:
  void SetUp() override {
    PooledKernelTest::SetUp();
    if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "sewing needs OCCT";
    qksewbridge::ClearRecordedCalls();
  }

  QkBSplineCurve* Segment(QkVector3d a, QkVector3d b) {
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, a, b, c, 0), 1000);
    return c;
  }
  QkBSplineCurve* Circle(QkVector3d centre, double r) {
    QkAxis2Placement p;
    EXPECT_EQ(p.SetCanonical(centre, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
    uint32_t count = 0;
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 2, count, p, r, 0.0, 360.0, 0, c), 1000);
    return c;
  }
  // A one-face B-rep from UV loops on the surface, its vertices snapped to points moved by up
  // to 1e-5 from where the curves end, the face coloured.
  QkBrep* OneFace(QkSurface* surface, const std::vector<std::vector<QkVector3d>>& squares,
                  bool hole, int index, QkFace*& face) {
    QkTA<uint32_t> sizes;
    QkTA<QkBSplineCurve*> uv;
    QkTA<QkOrTy> orientations;
    for (const auto& corners : squares) {
      sizes.Add(static_cast<uint32_t>(corners.size()));
      for (size_t i = 0; i < corners.size(); ++i) {
        uv.Add(Segment(corners[i], corners[(i + 1) % corners.size()]));
        orientations.Add(QK_OR_SAME);
      }
    }
    if (hole) {
      sizes.Add(1);
      uv.Add(Circle(QkVector3d(5, 5, 0), 2.0));
      orientations.Add(QK_OR_OPPOSITE);
    }
    return OneFaceOfCurves(surface, sizes, uv, orientations, index, face);
  }
  // The same from loops of UV curves (`sizes` curves each, in order).
  QkBrep* OneFaceOfCurves(QkSurface* surface, QkTA<uint32_t>& sizes, QkTA<QkBSplineCurve*>& uv,
                          QkTA<QkOrTy>& orientations, int index, QkFace*& face) {
    QkBrep* brep = new (context) QkBrep();
    brep->SetTolerance(2e-5);
    // The points: each curve end's image moved by a small offset of its own.
    QkTA<QkVector3d> points;
    for (uint32_t i = 0; i < uv.GetSize(); ++i) {
      QkVector3d end;
      uv[i]->EvaluatePoint(uv[i]->GetNaturalInterval().GetMin(), end);
      QkVector3d p;
      surface->EvaluatePoint(QkVector2d(end.x, end.y), p);
      const double k = 1.0 + index * 7 + i;
      points.Add(p + QkVector3d(std::sin(k), std::cos(2 * k), std::sin(3 * k)) * (1e-5 / std::sqrt(3.0)));
    }
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    EXPECT_EQ(brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, nullptr, &uv, orientations,
                                       points, surface, QkExtent2d(), QK_OR_SAME, region, shell, face),
              1000)
        << DescribeTrace();
    if (face)
      face->AddAttribute(new (context) QkVector3dAttribute(
          QK_COLOR_ATTRIBUTE_ID, QkVector3d(index, 0.5, 1), QK_ATTRIBUTE_COPY_AND_SPLIT));
    return brep;
  }
  QkPlane* Plane(QkVector3d o, QkVector3d x, QkVector3d y) {
    return new (context) QkPlane(o, x, y, QkVector2d(1, 1),
                                 QkExtent2d(QkVector2d(-1, -1), QkVector2d(11, 11)));
  }
  // The block 10 x 10 x 10 with a hole of diameter 4 along z through (5, 5): seven one-face
  // B-reps merged into one, the faces in `faces`.
  QkBrep* BlockFaces(std::vector<QkFace*>& faces) {
    const std::vector<QkVector3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct Frame {
      QkVector3d o, x, y;
      bool hole;
    };
    const Frame frames[6] = {
        {{0, 10, 0}, {1, 0, 0}, {0, -1, 0}, true},    // bottom, normal -z
        {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, true},     // top, +z
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false},     // front, -y
        {{10, 10, 0}, {-1, 0, 0}, {0, 0, 1}, false},  // back, +y
        {{10, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},    // right, +x
        {{0, 10, 0}, {0, -1, 0}, {0, 0, 1}, false},   // left, -x
    };
    QkBrep* all = new (context) QkBrep();
    all->SetTolerance(2e-5);
    faces.clear();
    for (int i = 0; i < 6; ++i) {
      QkFace* face = nullptr;
      QkBrep* one = OneFace(Plane(frames[i].o, frames[i].x, frames[i].y), {square}, frames[i].hole, i, face);
      faces.push_back(face);
      EXPECT_EQ(all->MergeBrep(one, 0, 0, 0), 1000);
      delete one;
    }
    QkCylinder* cylinder =
        new (context) QkCylinder(QkVector3d(5, 5, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0, 0, 0);
    QkExtent2d height(QkVector2d(0, 0), QkVector2d(360, 10));
    EXPECT_EQ(cylinder->AdjustSTEPUVDomain(height), 1000);
    const QkExtent2d d = cylinder->GetNaturalUVDomain();
    const std::vector<QkVector3d> natural = {{d.GetMin().x, d.GetMin().y, 0},
                                             {d.GetMax().x, d.GetMin().y, 0},
                                             {d.GetMax().x, d.GetMax().y, 0},
                                             {d.GetMin().x, d.GetMax().y, 0}};
    QkFace* face = nullptr;
    QkBrep* one = OneFace(cylinder, {natural}, false, 6, face);
    faces.push_back(face);
    EXPECT_EQ(all->MergeBrep(one, 0, 0, 0), 1000);
    delete one;
    return all;
  }


  void ExpectClosedBlock(const QkBrep& brep, const std::vector<QkFace*>& faces) {
    QkTA<QkRegion*> regions;
    brep.GetRegions(regions);
    EXPECT_EQ(regions.GetSize(), 2u);
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), 15u);  // 12 of the box, 2 circles, 1 seam
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      QkTA<QkEdgeuse*> uses;
      edges[i]->GetEdgeuses(uses);
      EXPECT_EQ(uses.GetSize(), 4u) << "edge " << i;
    }
    EXPECT_EQ(brep.IsManifoldSolid(), 1);
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
    QkTA<QkFace*> now;
    brep.GetFaces(now);
    ASSERT_EQ(now.GetSize(), faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
      EXPECT_EQ(now[static_cast<uint32_t>(i)], faces[i]);
      const QkAttribute* colour = faces[i]->FindAttribute(QK_COLOR_ATTRIBUTE_ID);
      ASSERT_NE(colour, nullptr);
      EXPECT_EQ(static_cast<const QkVector3dAttribute*>(colour)->GetValue().x, static_cast<double>(i));
    }
    const double expected = 1000 - 40 * kPi;
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.nativeVolume, expected, 1e-6 * expected);
    EXPECT_NEAR(check.occtVolume, expected, 1e-6 * expected);
  }
};

TEST_F(QkSewTest, SevenFacesOfABlockWithAHoleSewIntoOneOutwardSolid) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "a face turned over first" : "as built");
    std::vector<QkFace*> faces;
    QkBrep* brep = BlockFaces(faces);
    if (turned) {
      // The top face turned over whole: its sense and its loops.
      ASSERT_EQ(faces[1]->FlipFaceOrientation(), 1000);
      QkTA<QkLoop*> loops;
      faces[1]->GetLoops(loops);
      for (uint32_t i = 0; i < loops.GetSize(); ++i) ASSERT_EQ(loops[i]->FlipLoopOrientation(), 1000);
    }
    ASSERT_EQ(SewLikeTheImport(*brep), 1000) << DescribeTrace();
    ExpectClosedBlock(*brep, faces);
    EXPECT_GE(qksewbridge::RecordedCalls().size(), 2u);
    delete brep;
    qkos_ClearTrace();
  }
}

// The sequence stopped at its first empty pass never re-orients: every sewing call has left what
// it sewed derived and outward already.
TEST_F(QkSewTest, TheSequenceWithoutReorientationGivesTheSameSolid) {
  std::vector<QkFace*> faces;
  QkBrep* brep = BlockFaces(faces);
  ASSERT_EQ(SewLikeTheImport(*brep, false), 1000) << DescribeTrace();
  ExpectClosedBlock(*brep, faces);
  // The calls as recorded: the edge-length call sewed every pair, the first pass nothing.
  const std::vector<qksewbridge::SewCall>& calls = qksewbridge::RecordedCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].second, 14u);
  EXPECT_EQ(calls[0].words[2], 1);
  EXPECT_EQ(calls[1].second, 0u);
  EXPECT_EQ(calls[1].words[3], 1);
  delete brep;
}

TEST_F(QkSewTest, AForcedOcctFailureLeavesTheFacesAsTheyWere) {
  std::vector<QkFace*> faces;
  QkBrep* brep = BlockFaces(faces);
  QkSewCallBack callBack;
  QkSew sew(callBack, 1e-3, 0, 0);
  uint32_t a = 7, b = 8;
  double low = 0, high = 0;
  qkocct::FailNextCall();
  EXPECT_EQ(sew.DoSewing(brep, nullptr, nullptr, a, b, low, high), 1001);
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(b, 8u);
  QkTA<QkFace*> now;
  brep->GetFaces(now);
  EXPECT_EQ(now.GetSize(), 7u);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  EXPECT_EQ(edges.GetSize(), 29u);  // 4 sides of 4, 2 holed squares of 5, the cylinder's 3
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  EXPECT_EQ(regions.GetSize(), 1u);
  EXPECT_EQ(brep->ValidatePointers(), 1000);
  qkos_ClearTrace();
  delete brep;
}

TEST_F(QkSewTest, HostileTolerancesAndTooManyFacesAreRefused) {
  std::vector<QkFace*> faces;
  QkBrep* brep = BlockFaces(faces);
  QkSewCallBack callBack;
  uint32_t a = 0, b = 0;
  double low = 0, high = 0;
  for (double t : {std::nan(""), 0.0, -1.0, HUGE_VAL}) {
    QkSew sew(callBack, t, 0, 0);
    EXPECT_EQ(sew.DoSewing(brep, nullptr, nullptr, a, b, low, high), 1001) << t;
    EXPECT_EQ(sew.EdgeLengthSewing(brep, 20, a, b), 1001) << t;
  }
  QkSew sew(callBack, 1e-3, 0, 0);
  EXPECT_EQ(sew.DoSewing(nullptr, nullptr, nullptr, a, b, low, high), 1001);
  EXPECT_EQ(sew.EdgeLengthSewing(brep, 0, a, b), 1001);
  const uint32_t cap = qksewbridge::FaceCap();
  qksewbridge::SetFaceCap(6);
  EXPECT_EQ(sew.DoSewing(brep, nullptr, nullptr, a, b, low, high), 1001);
  qksewbridge::SetFaceCap(cap);
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  EXPECT_EQ(regions.GetSize(), 1u);
  double tolerance = 3;
  int keep = 4;
  EXPECT_EQ(callBack.SelectTopologyToKeep(nullptr, nullptr, 0.1, tolerance, keep), 1001);
  EXPECT_EQ(keep, 4);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  EXPECT_EQ(callBack.SelectTopologyToKeep(edges[3], edges[1], 0.5, tolerance, keep), 1000);
  EXPECT_EQ(keep, 2);  // the one made first
  EXPECT_EQ(tolerance, 3);
  qkos_ClearTrace();
  delete brep;
}

// A rod of radius 0.21 and length 364, as a real file has it, given as its three faces: the caps'
// circles start at angle 0, the side's seam lies at 300 degrees, so that each circle of the side
// ends 60 degrees (0.21) from its cap's vertex. Edge-length sewing is asked for at the box's
// diagonal over a thousand (0.364), wider than the rod: sewn at that, vertices across the rod
// merged and the rod came out invalid. It closes into the cylinder's volume.
TEST_F(QkSewTest, AThinRodSewsShutWithItsSideSeamOffItsCirclesVertices) {
  const double r = 0.21, length = 364.0, expected = kPi * r * r * length;
  for (double seam : {37.0, 300.0}) {
    SCOPED_TRACE(::testing::Message() << "seam at " << seam << " degrees");
    QkBrep* all = new (context) QkBrep();
    all->SetTolerance(2e-5);
    std::vector<QkFace*> faces;
    for (int end = 0; end < 2; ++end) {
      QkTA<uint32_t> sizes;
      QkTA<QkBSplineCurve*> uv;
      QkTA<QkOrTy> orientations;
      sizes.Add(1);
      uv.Add(Circle(QkVector3d(0, 0, 0), r));
      orientations.Add(QK_OR_SAME);
      QkPlane* plane = end == 0 ? Plane(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, -1, 0))
                                : Plane(QkVector3d(0, 0, length), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
      QkFace* face = nullptr;
      QkBrep* one = OneFaceOfCurves(plane, sizes, uv, orientations, end, face);
      faces.push_back(face);
      ASSERT_EQ(all->MergeBrep(one, 0, 0, 0), 1000);
      delete one;
    }
    const double a = seam * kPi / 180.0;
    QkCylinder* cylinder =
        new (context) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(std::cos(a), std::sin(a), 0),
                                 QkVector3d(-std::sin(a), std::cos(a), 0), r, 0, 0);
    QkExtent2d height(QkVector2d(0, 0), QkVector2d(360, length));
    ASSERT_EQ(cylinder->AdjustSTEPUVDomain(height), 1000);
    const QkExtent2d d = cylinder->GetNaturalUVDomain();
    const std::vector<QkVector3d> natural = {{d.GetMin().x, d.GetMin().y, 0},
                                             {d.GetMax().x, d.GetMin().y, 0},
                                             {d.GetMax().x, d.GetMax().y, 0},
                                             {d.GetMin().x, d.GetMax().y, 0}};
    QkFace* side = nullptr;
    QkBrep* one = OneFace(cylinder, {natural}, false, 2, side);
    faces.push_back(side);
    ASSERT_EQ(all->MergeBrep(one, 0, 0, 0), 1000);
    delete one;
    ASSERT_EQ(SewLikeTheImport(*all), 1000) << DescribeTrace();
    QkTA<QkRegion*> regions;
    all->GetRegions(regions);
    EXPECT_EQ(regions.GetSize(), 2u);
    EXPECT_EQ(all->IsManifoldSolid(), 1);
    QkTA<QkFace*> now;
    all->GetFaces(now);
    EXPECT_EQ(now.GetSize(), 3u);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*all, qkcheck::Measures::kSummary);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtVolume, expected, 1e-6 * expected);
    EXPECT_NEAR(check.nativeVolume, expected, 1e-6 * expected);
    delete all;
    qkos_ClearTrace();
  }
}

// Every pool allocation failed in turn through one sewing call: a code, nothing leaks, and the
// B-rep validates.
TEST_F(QkSewTest, EveryAllocationFailureInSewingEndsWithACode) {
  for (uint32_t k = 1;; k += 7) {
    SCOPED_TRACE(k);
    std::vector<QkFace*> faces;
    QkBrep* brep = BlockFaces(faces);
    QkSewCallBack callBack;
    QkSew sew(callBack, 0.02, 0, 0);
    uint32_t a = 0, b = 0;
    double low = 0, high = 0;
    qkos_FailAllocationAfter(k);
    const int32_t rc = sew.DoSewing(brep, nullptr, nullptr, a, b, low, high);
    const bool failed = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1001 || rc == 1002) << rc;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    delete brep;
    qkos_ClearTrace();
    if (!failed) break;
    ASSERT_LT(k, 20000u);
  }
}

// A cube with one face doubled: the later copy alone is listed; the copy moved off by ten times
// the tolerance, or a half-size face on the same plane, is no duplicate.
TEST_F(QkSewTest, DuplicateFacesAreTheLaterCopiesLyingOnEarlierFaces) {
  struct Case {
    const char* what;
    double shift;
    double size;
    bool duplicate;
  };
  const double tol = 1e-6;
  const Case cases[] = {
      {"an exact copy", 0.0, 10.0, true},
      {"a copy 10 tol off", 10 * tol, 10.0, false},
      {"a half-size face", 0.0, 5.0, false},
  };
  const std::vector<QkVector3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  struct Frame {
    QkVector3d o, x, y;
  };
  const Frame frames[6] = {
      {{0, 10, 0}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},   {{10, 10, 0}, {-1, 0, 0}, {0, 0, 1}},
      {{10, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 10, 0}, {0, -1, 0}, {0, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QkBrep* cube = new (context) QkBrep();
    cube->SetTolerance(tol);
    QkFace* face = nullptr;
    for (int i = 0; i < 6; ++i) {
      QkBrep* one = OneFace(Plane(frames[i].o, frames[i].x, frames[i].y), {square}, false, i, face);
      ASSERT_EQ(cube->MergeBrep(one, 0, 0, 0), 1000);
      delete one;
    }
    const std::vector<QkVector3d> copy = {{0, 0, 0}, {k.size, 0, 0}, {k.size, k.size, 0}, {0, k.size, 0}};
    QkBrep* one = OneFace(Plane(QkVector3d(0, 0, 10 + k.shift), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)),
                          {copy}, false, 6, face);
    ASSERT_EQ(cube->MergeBrep(one, 0, 0, 0), 1000);
    delete one;
    QkSewCallBack callBack;
    QkSew sew(callBack, tol, 1, 1);
    QkTA<QkFace*> found;
    found.Add(nullptr);
    ASSERT_EQ(sew.FindDuplicateFaces(cube, 100.0, 5, found), 1000) << DescribeTrace();
    if (k.duplicate) {
      ASSERT_EQ(found.GetSize(), 1u);
      EXPECT_EQ(found[0], face);
    } else {
      EXPECT_EQ(found.GetSize(), 0u);
    }
    delete cube;
    qkos_ClearTrace();
  }
}

}  // namespace
