// The non-manifold merge of two unit cubes sharing a face: related as the conversion relates
// them, merged into one B-rep whose shared face bounds both solids; and what relating refuses.
#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkMergeFixtures.h"

namespace {

class QkMergeTest : public PooledKernelTest {};

TEST_F(QkMergeTest, TwoCubesSharingAFaceBecomeOneBodyOfTwoSolids) {
  QkBrep* a = solid::CubeAt(context, 0);
  QkBrep* b = solid::CubeAt(context, 1);
  ASSERT_TRUE(a && b);
  QkTA<QkFace*> before;
  a->GetFaces(before);
  QkFace* shared = nullptr;  // A's face on x = 1
  for (uint32_t i = 0; i < before.GetSize(); ++i) {
    QkTA<QkVertex*> v;
    before[i]->GetVertices(v);
    bool onX1 = true;
    for (uint32_t k = 0; k < v.GetSize(); ++k) onX1 = onX1 && std::fabs(v[k]->GetPoint().x - 1) < 1e-12;
    if (onX1) shared = before[i];
  }
  ASSERT_NE(shared, nullptr);
  {
    QkMerge merge(context, a, b, a->GetTolerance(), 20 * kPi / 180);
    EXPECT_EQ(solid::RelateShared(merge, *a, *b), 8u);  // 4 vertices, 4 edges
    QkBrep* result = a;
    ASSERT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, result), 1000) << DescribeTrace();
    EXPECT_EQ(result, a);
  }
  QkTA<QkRegion*> regions;
  a->GetRegions(regions);
  EXPECT_EQ(regions.GetSize(), 3u);
  QkTA<QkFace*> faces;
  a->GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), 11u);
  QkTA<QkEdge*> edges;
  a->GetEdges(edges);
  EXPECT_EQ(edges.GetSize(), 20u);
  QkTA<QkVertex*> vertices;
  a->GetVertices(vertices);
  EXPECT_EQ(vertices.GetSize(), 12u);
  // The shared face is A's, used by both solids.
  QkFaceuse* up = nullptr;
  QkFaceuse* down = nullptr;
  shared->GetFaceuses(up, down);
  ASSERT_TRUE(up && down);
  EXPECT_FALSE(up->GetShell()->GetRegion()->IsInfinite());
  EXPECT_FALSE(down->GetShell()->GetRegion()->IsInfinite());
  EXPECT_NE(up->GetShell()->GetRegion(), down->GetShell()->GetRegion());
  QkTA<QkFace*> left;
  b->GetFaces(left);
  EXPECT_EQ(left.GetSize(), 0u);
  EXPECT_EQ(a->ValidatePointers(), 1000) << DescribeTrace();
  double volume = 0;
  ASSERT_EQ(qkcheck::NativeVolume(*a, volume), 1000);
  EXPECT_NEAR(volume, 2.0, 1e-12);
  delete a;
  delete b;
}

TEST_F(QkMergeTest, RelatingAndMergingRefuseWhatTheyCannotMean) {
  QkBrep* a = solid::CubeAt(context, 0);
  QkBrep* b = solid::CubeAt(context, 1);
  ASSERT_TRUE(a && b);
  QkTA<QkEdge*> ea, eb;
  a->GetEdges(ea);
  b->GetEdges(eb);
  QkTA<QkVertex*> va;
  a->GetVertices(va);
  QkMerge merge(context, a, b, 1e-6, 0.35);
  QkTopologyIntersector& relate = merge.GetTopologyIntersector();
  EXPECT_EQ(relate.Relate(ea[0], nullptr), 1001);
  EXPECT_EQ(relate.Relate(va[0], eb[0]), 1001);   // mixed kinds
  EXPECT_EQ(relate.Relate(eb[0], ea[0]), 1001);   // the B-reps the other way round
  EXPECT_EQ(relate.Relate(ea[0], ea[1]), 1001);   // both of the primary
  QkTopologyIntersector loose;
  loose.SetPrimaryBrep(a);
  loose.SetOtherBrep(b);
  EXPECT_EQ(loose.Relate(ea[0], eb[0]), 1001);    // outside a merge
  QkBrep* result = nullptr;
  EXPECT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_UNION, result), 1001);
  EXPECT_EQ(result, nullptr);
  QkTA<QkFace*> faces;
  b->GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), 6u);
  qkos_ClearTrace();
  delete a;
  delete b;
}

}  // namespace
