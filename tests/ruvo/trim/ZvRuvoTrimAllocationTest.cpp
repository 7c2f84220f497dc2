// Every kernel-pool and library allocation of the face repairs failed in turn: each run ends
// with a code, leaks nothing and leaves the B-rep sound with its switches as they were.
#include <memory>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTrimCurvedBodies.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimAllocationTest : public RuvoTest {};

// Runs `step` on fresh B-reps with the k-th kernel-pool allocation failing, k = 1, 2, ...,
// until the failure is no longer reached.
template <class Make, class Step>
void Sweep(const char* name, Make make, Step step) {
  for (uint32_t k = 1;; ++k) {
    std::unique_ptr<QkBrep> brep(make());
    ASSERT_TRUE(brep) << name;
    qkos_ClearTrace();
    brep->SetEditingWord(2);
    QkFace* face = FaceOf(*brep, 0);
    qkos_FailAllocationAfter(k);
    const int32_t rc = step(brep.get(), face);
    const bool reached = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1002 || rc == 1001) << name << " " << k << ": " << rc
                                                        << DescribeTrace();
    EXPECT_EQ(brep->GetEditingWord(), 2u) << name << " " << k;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << name << " " << k << DescribeTrace();
    qkos_ClearTrace();
    if (!reached) {
      EXPECT_EQ(rc, 1000) << name;
      EXPECT_GT(k, 1u) << name << ": no allocation met a failure";
      break;
    }
    ASSERT_LT(k, 2000u) << name;
  }
}

TEST_F(TrimAllocationTest, LoopOrderAndPoleSplits) {
  {
    Sweep(
        "extra outer loop",
        [&] {
          solid::BodySpec body = SquareWithHole(10, 3, 7);
          body.faces[0].loops[1] = {{4, 1}, {5, 1}, {6, 1}, {7, 1}};
          return BuildWithUV(context, body);
        },
        [&](QkBrep*, QkFace* face) {
          int changed = 0;
          return Tools::FixTrimLoopOrder(face, changed);
        });
    Sweep(
        "hole first", [&] { return BuildWithUV(context, SquareWithHole(10, 3, 7, true)); },
        [&](QkBrep*, QkFace* face) {
          int changed = 0;
          return Tools::FixTrimLoopOrder(face, changed);
        });
    Sweep(
        "poles", [&] { return HalfSpheres(context, 3.0).release(); },
        [&](QkBrep* brep, QkFace*) { return Tools::SplitAtPoles(context, 1e-7, brep); });
  }
}


// Every allocation of the pipelines failed in turn, in both forms of both: each run ends with
// a code, the pipeline deletes what it was given or the B-rep owns it, and nothing leaks.
TEST_F(TrimAllocationTest, Pipelines) {
  auto square = [&](uint32_t dimension, QkTA<uint32_t>& sizes, auto& curves,
                    QkTA<QkOrTy>& orientations) {
    const QkVector3d c[4] = {P(0, 0), P(4, 0), P(4, 4), P(0, 4)};
    sizes.Add(4);
    for (int i = 0; i < 4; ++i) {
      curves.Add(Line(context, c[i], c[(i + 1) % 4], dimension));
      orientations.Add(QK_OR_SAME);
    }
  };
  for (int form = 0; form < 4; ++form) {
    const bool modelSpace = form >= 2, newBrep = form % 2 == 1;
    SCOPED_TRACE(form);
    for (uint32_t k = 1;; ++k) {
      std::unique_ptr<QkBrep> region(new (context) QkBrep());
      region->SetEditingWord(2);
      QkTA<uint32_t> sizes;
      QkTA<QkOrTy> orientations;
      QkTA<QkVector3d> points;
      QkTA<QkCurve*> curves3d;
      QkTA<QkBSplineCurve*> uv;
      if (modelSpace)
        square(3, sizes, curves3d, orientations);
      else
        square(2, sizes, uv, orientations);
      QkSurface* plane = FloorPlane(context);
      QkBrep* made = nullptr;
      qkos_ClearTrace();
      qkos_FailAllocationAfter(k);
      int32_t rc = 0;
      if (modelSpace)
        rc = newBrep ? Tools::TrimSurfaceWithModelSpaceCurves(context, 1e-6, sizes, curves3d,
                                                              orientations, points, plane,
                                                              QkExtent2d(), QK_OR_SAME, 1, 0, 0,
                                                              1e-6, made)
                     : Tools::TrimSurfaceWithModelSpaceCurves(
                           context, region->GetInfiniteRegion(), 1e-6, sizes, curves3d,
                           orientations, points, plane, QkExtent2d(), QK_OR_SAME, 1, 0, 0, 1e-6);
      else
        rc = newBrep ? Tools::TrimSurfaceWithParameterSpaceCurves(
                           context, 1e-6, sizes, uv, orientations, points, plane, QkExtent2d(),
                           QK_OR_SAME, 1, 0, 1e-6, made)
                     : Tools::TrimSurfaceWithParameterSpaceCurves(
                           context, region->GetInfiniteRegion(), 1e-6, sizes, uv, orientations,
                           points, plane, QkExtent2d(), QK_OR_SAME, 1, 0, 1e-6);
      const bool reached = qkos_AllocationFailurePending() == 0;
      qkos_FailAllocationAfter(0);
      std::unique_ptr<QkBrep> owned(made);
      EXPECT_NE(rc, 0) << k;
      EXPECT_EQ(curves3d.GetSize() + uv.GetSize(), 0u) << k << ": the curves were taken";
      EXPECT_EQ(owned != nullptr, newBrep && rc == 1000) << k;
      EXPECT_EQ(region->GetEditingWord(), 2u) << k;
      EXPECT_EQ(region->ValidatePointers(), 1000) << k << DescribeTrace();
      if (owned) {
        EXPECT_EQ(owned->ValidatePointers(), 1000) << k << DescribeTrace();
      }
      qkos_ClearTrace();
      if (!reached) {
        EXPECT_EQ(rc, 1000) << DescribeTrace();
        EXPECT_GT(k, 1u) << "no allocation met a failure";
        break;
      }
      ASSERT_LT(k, 5000u);
    }
  }
}

// Our own seam cut with every allocation failed in turn: a code, the switches as they were,
// nothing leaked.
TEST_F(TrimAllocationTest, SeamCut) {
  Sweep(
      "band", [&] { return curved::Build(context, zvtrimbodies::Frustum(context, 2, 1, 3)); },
      [&](QkBrep*, QkFace* face) {
        QkTA<QkFace*> made;
        return Tools::SplitAtSeams(context, 1e-6, face, made, 0);
      });
}

}  // namespace
}  // namespace zvtrimtest
