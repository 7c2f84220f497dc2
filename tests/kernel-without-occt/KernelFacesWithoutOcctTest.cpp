// Faces built without OCCT: the face builders on a plane, the loop moves and the point
// classification run natively.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QkBrepCheck.h"
#include "QkMergeFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSew.h"
#include "qk/qkos.h"

namespace {

TEST(KernelFacesWithoutOcct, SquareWithAHoleIsBuiltAndClassifiedNatively) {
  QkContext context;
  // The same square with a round hole is built twice: with dim 2 its edges go in as curves in the
  // plane's parameter space, with dim 3 as curves in model space, and every check below must hold
  // for both.
  for (uint32_t dim : {2u, 3u}) {
    SCOPED_TRACE(dim);
    // One count per loop, in the order the curves are added: the first four curves form the outer
    // loop and the fifth, the circle, forms the second loop on its own.
    QkTA<uint32_t> sizes;
    sizes.Add(4);
    sizes.Add(1);
    QkTA<QkBSplineCurve*> uv;
    QkTA<QkCurve*> curves;
    QkTA<QkOrTy> orientations;
    const QkVector3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The curve goes into whichever list this dim uses, but its orientation is always appended, so
    // orientations stays index for index with the one list that is filled.
    auto add = [&](QkBSplineCurve* k, QkOrTy o) {
      if (dim == 2)
        uv.Add(k);
      else
        curves.Add(k);
      orientations.Add(o);
    };
    for (int i = 0; i < 4; ++i) {
      QkBSplineCurve* line = nullptr;
      // The (i + 1) % 4 wraps the last edge from (0, 10, 0) back to the first corner, which closes
      // the outer loop counter-clockwise.
      ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, dim, c[i], c[(i + 1) % 4], line, 0), 1000);
      add(line, QK_OR_SAME);
    }
    QkAxis2Placement centre;
    ASSERT_EQ(centre.SetCanonical(QkVector3d(5, 5, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
    uint32_t count = 0;
    QkBSplineCurve* circle = nullptr;
    ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, dim, count, centre, 2.0, 0, 360, 0, circle), 1000);
    // The hole runs against the outer boundary, so it is added with the opposite orientation.
    add(circle, QK_OR_OPPOSITE);
    QkPlane* plane = new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                                           QkVector2d(1, 1), QkExtent2d(QkVector2d(-100, -100), QkVector2d(100, 100)));
    QkBrep brep;
    brep.SetTolerance(1e-7);
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    QkFace* face = nullptr;
    QkTA<QkVector3d> none;
    // Only the list for the current dim is passed; the other one is null.
    ASSERT_EQ(brep.MakeFaceWithCurves(brep.GetInfiniteRegion(), sizes, dim == 3 ? &curves : nullptr,
                                      dim == 2 ? &uv : nullptr, orientations, none, plane, QkExtent2d(),
                                      QK_OR_SAME, region, shell, face),
              1000);
    EXPECT_EQ(brep.ValidatePointers(), 1000);
    double area = 0;
    ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000);
    // The expected area is the 10 by 10 square minus a circle of radius 2: 100 - 4π, about 87.434.
    EXPECT_NEAR(area, 100 - 4 * std::acos(-1.0), 1e-9);
    QkPointClassType k = QK_POINT_UNCLASSIFIED;
    EXPECT_EQ(face->Point3DClassify(QkVector3d(1, 1, 0), 1e-6, 0, k), 1000);
    EXPECT_EQ(k, QK_POINT_INSIDE);
    // (5, 5, 0) is the centre of the hole. The call still answers 1000, and it overwrites the
    // INSIDE left in k by the previous call.
    EXPECT_EQ(face->Point3DClassify(QkVector3d(5, 5, 0), 1e-6, 0, k), 1000);
    EXPECT_EQ(k, QK_POINT_UNCLASSIFIED);
    QkTA<QkLoop*> loops;
    face->GetLoops(loops);
    // Taking the second loop out and putting it back must leave every pointer consistent, which
    // the next check confirms.
    ASSERT_EQ(face->RemoveLoop(loops[1]), 1000);
    ASSERT_EQ(face->InsertLoop(loops[1]), 1000);
    EXPECT_EQ(brep.ValidatePointers(), 1000);
  }
  qkos_ClearTrace();
}

}  // namespace

namespace {

// Sewing runs on OCCT: without it every call answers 1001 "not available in this build" and
// the B-rep stays as it was.
TEST(KernelFacesWithoutOcct, SewingIsNotAvailable) {
  QkContext context;
  QkBrep brep;
  QkSewCallBack callBack;
  QkSew sew(callBack, 1e-3, 0, 0);
  uint32_t a = 7, b = 8;
  double low = 0, high = 0;
  qkos_ClearTrace();
  // The B-rep is empty and the optional inputs are null. Only the answer, the unchanged a and b
  // and the trace message are checked.
  EXPECT_EQ(sew.DoSewing(&brep, nullptr, nullptr, a, b, low, high), 1001);
  EXPECT_EQ(sew.EdgeLengthSewing(&brep, 20, a, b), 1001);
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(b, 8u);
  bool said = false;
  for (const QkosTraceEntry& e : qkos_GetTrace()) said = said || e.text == std::string("not available in this build");
  EXPECT_TRUE(said);
  qkos_ClearTrace();
}

}  // namespace

namespace {

// The non-manifold merge of two cubes sharing a face is native.
TEST(KernelFacesWithoutOcct, NonManifoldMergeIsNative) {
  QkContext context;
  QkBrep* a = solid::CubeAt(context, 0);
  QkBrep* b = solid::CubeAt(context, 1);
  ASSERT_TRUE(a && b);
  {
    QkMerge merge(context, a, b, 1e-6, 0.35);
    EXPECT_EQ(solid::RelateShared(merge, *a, *b), 8u);
    QkBrep* result = a;
    // result starts as a, so the merged body is read back from a below.
    ASSERT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, result), 1000);
  }
  QkTA<QkRegion*> regions;
  a->GetRegions(regions);
  // Three regions: the two cube cells and the region outside them.
  EXPECT_EQ(regions.GetSize(), 3u);
  QkTA<QkFace*> faces;
  a->GetFaces(faces);
  // Eleven faces: six per cube, with the face they share counted once.
  EXPECT_EQ(faces.GetSize(), 11u);
  EXPECT_EQ(a->ValidatePointers(), 1000);
  double volume = 0;
  ASSERT_EQ(qkcheck::NativeVolume(*a, volume), 1000);
  EXPECT_NEAR(volume, 2.0, 1e-12);
  delete a;
  delete b;
  qkos_ClearTrace();
}

// The piecewise merge is OCCT's general fuse: without it 1001 "not available in this build",
// both B-reps as they were.
TEST(KernelFacesWithoutOcct, PiecewiseMergeIsNotAvailable) {
  QkContext context;
  QkBrep* a = solid::CubeAt(context, 0);
  QkBrep* b = solid::CubeAt(context, 0.5);
  ASSERT_TRUE(a && b);
  qkos_ClearTrace();
  {
    QkMerge merge(context, a, b, 1e-6, 0.35);
    QkBrep* result = nullptr;
    EXPECT_EQ(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, result), 1001);
    EXPECT_EQ(result, nullptr);
  }
  // Only the last trace entry is checked; calls made inside the merge may leave earlier entries.
  const std::vector<QkosTraceEntry> trace = qkos_GetTrace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().text, std::string("not available in this build"));
  // Neither input may have been changed by the refused merge: each still has a cube's six faces
  // and valid pointers.
  for (QkBrep* brep : {a, b}) {
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 6u);
    EXPECT_EQ(brep->ValidatePointers(), 1000);
  }
  delete a;
  delete b;
  qkos_ClearTrace();
}

}  // namespace
