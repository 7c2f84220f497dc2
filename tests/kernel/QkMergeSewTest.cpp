// Merging and sewing: the sew object's tolerance and option words over a local callback, the
// merge's setters, intersector and copies, the merge callback's defaults on the cube, and the
// pending operations, which report and leave their outputs alone.
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepTestSupport.h"
#include "qk/QkMerge.h"
#include "qk/QkSew.h"

namespace {

constexpr const char* kLater = "not built yet in the kernel stand-in";

// Every test gets a fresh cube and its B-rep data, built in the fixture's context after the base
// SetUp. An ASSERT failure in SetUp skips the test body, and TearDown still runs, so deleting a
// null brep must be allowed. Both objects are freed before the base TearDown runs.
class QkMergeSewTest : public PooledKernelTest {
 protected:
  QkBrepData* data = nullptr;
  QkBrep* brep = nullptr;
  void SetUp() override {
    PooledKernelTest::SetUp();
    brep = cube::BuildCube(context, data);
    ASSERT_NE(brep, nullptr);
  }
  void TearDown() override {
    delete brep;
    delete data;
    PooledKernelTest::TearDown();
  }
};

// Puts the seven public option words in order, so that a whole set can be checked with one vector
// comparison.
std::vector<int32_t> Words(const QkSew& sew) {
  return {sew.m_word1, sew.m_word2, sew.m_word3, sew.m_word4,
          sew.m_word5, sew.m_word6, sew.m_word7};
}

TEST_F(QkMergeSewTest, SewHoldsItsToleranceAndOptionWords) {
  QkSewCallBack callBack;
  // The two trailing arguments land in words 1 and 2. Word 6 starts at 1 and the other words at 0,
  // as the (0, 0) construction below shows again.
  QkSew sew(callBack, 0.25, 1, 1);
  EXPECT_EQ(sew.GetSewCallBack(), &callBack);
  EXPECT_EQ(sew.GetSewingTolerance(), 0.25);
  EXPECT_EQ(Words(sew), (std::vector<int32_t>{1, 1, 0, 0, 0, 1, 0}));
  sew.m_word4 = 1;  // the callers set the words they need
  sew.SetSewingTolerance(0.5);
  // The copy carries the tolerance, word 4 as changed above, and the same callback pointer, not a
  // callback of its own.
  QkSew copy(sew);
  EXPECT_EQ(copy.GetSewingTolerance(), 0.5);
  EXPECT_EQ(copy.GetSewCallBack(), &callBack);
  EXPECT_EQ(Words(copy), (std::vector<int32_t>{1, 1, 0, 1, 0, 1, 0}));
  QkSew* onHeap = new QkSew(callBack, 1e-3, 0, 0);  // the ordinary heap, not a kernel pool
  EXPECT_EQ(Words(*onHeap), (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0}));
  delete onHeap;
  QkSewCallBack* heapCallBack = new QkSewCallBack;
  delete heapCallBack;
  ExpectNoTrace();
}

// The merge fields no accessor reads.
struct MergeView : QkMerge {
  using QkMerge::QkMerge;
  // These accessors read protected fields through a derived view, so that the setters below can be
  // checked where no public getter exists.
  int PostProcess() const { return m_postProcess; }
  int CookieCutter() const { return m_cookieCutter; }
  QkMergeCallBack* CallBack() const { return m_callBack; }
  QkTA<QkBrep*>& Breps(int i) { return m_breps[i]; }
};

TEST_F(QkMergeSewTest, MergeSettersIntersectorAndCopies) {
  QkBrep other;
  // The intersector is given the primary B-rep, the other B-rep, the 3D approximation tolerance
  // and the angle tolerance, in that order.
  MergeView* merge = new (context) MergeView(context, brep, &other, 1e-4, 0.35);
  EXPECT_EQ(merge->GetTopologyIntersector().GetPrimaryBrep(), brep);
  EXPECT_EQ(merge->GetTopologyIntersector().GetOtherBrep(), &other);
  EXPECT_EQ(merge->GetTopologyIntersector().Get3DApproximationTolerance(), 1e-4);
  EXPECT_EQ(merge->GetTopologyIntersector().GetAngleTolerance(), 0.35);
  EXPECT_EQ(merge->IsIntersectionLoopClosed(), 0);
  merge->SetBooleanPostProcess(1);
  merge->SetImprinting(0);
  EXPECT_EQ(merge->PostProcess(), 1);
  // SetImprinting(0) left the post-process flag at 1, but SetImprinting(5) clears it.
  merge->SetImprinting(5);
  EXPECT_EQ(merge->PostProcess(), 0);
  merge->SetKeepOperand(2);
  merge->SetCookieCutter(1);
  QkMergeCallBack callBack;
  merge->SetMergeCallBack(&callBack);
  merge->SetIgnoreSurafceTangency(1);
  EXPECT_EQ(merge->GetTopologyIntersector().GetIgnoreSurfaceTangency(), 1);
  merge->Breps(1).Add(brep);
  // A brep list made inside a context-built merge carries that context; the copy below keeps the
  // elements but has no context on either the object or the list.
  EXPECT_EQ(merge->Breps(1).GetContext(), &context);
  {
    // The copy lives in an inner block, so it is destroyed before the original merge is deleted.
    MergeView copy(*merge);
    EXPECT_EQ(copy.QkObject::GetContext(), nullptr);
    EXPECT_EQ(copy.GetKeepOperand(), 2);
    EXPECT_EQ(copy.CookieCutter(), 1);
    EXPECT_EQ(copy.CallBack(), &callBack);
    EXPECT_EQ(copy.GetTopologyIntersector().GetOtherBrep(), &other);
    EXPECT_EQ(copy.GetTopologyIntersector().GetIgnoreSurfaceTangency(), 1);
    EXPECT_EQ(Elements(copy.Breps(1)), (std::vector<QkBrep*>{brep}));
    EXPECT_EQ(copy.Breps(1).GetContext(), nullptr);
  }
  // The reference is the merge's own intersector, so setting the primary B-rep through it changes
  // what the merge reports.
  QkTopologyIntersector& intersector = merge->GetTopologyIntersector();
  intersector.SetPrimaryBrep(&other);
  EXPECT_EQ(merge->GetTopologyIntersector().GetPrimaryBrep(), &other);
  delete merge;
  ExpectNoTrace();
}

// Without a second B-rep there is nothing to merge or relate.
TEST_F(QkMergeSewTest, MergingWithoutASecondBrepLeavesTheResultAlone) {
  QkMerge merge(context, brep, nullptr, 1e-4, 0.35);
  QkBrep* result = brep;
  EXPECT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, result), 1001);
  EXPECT_EQ(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, result), 1001);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  EXPECT_EQ(merge.GetTopologyIntersector().Relate(edges[0], edges[1]), 1001);
  EXPECT_EQ(result, brep);
  // The three reports come in call order: the boolean, the piecewise merge, then the relate. The
  // result pointer is still the cube.
  ExpectTrace({{1001, "QkMerge.cpp", "the merge has not two B-reps"},
               {1001, "QkMergePiecewise.cpp", "the merge has not two B-reps"},
               {1001, "QkMerge.cpp", "related elements must be the primary B-rep's and the other's"}});
}

TEST_F(QkMergeSewTest, MergeCallBackDefaultsReadTheVoidRegions) {
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  ASSERT_EQ(regions.GetSize(), 2u);
  // The cube has exactly two regions, so the one that is not infinite is the solid.
  QkRegion* solid = regions[0]->IsInfinite() ? regions[1] : regions[0];
  solid->SetIsVoid(1);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  QkEdgeuse* use = edges[0]->GetPrimaryEdgeuse();
  QkEdgeuse* mate = use->GetMate();
  ASSERT_NE(mate, nullptr);
  QkMergeCallBack* callBack = new QkMergeCallBack;
  // One of the two uses lies in the solid region, now void; the other in the infinite one.
  int first = callBack->IsInVoidRegion(use, mate);
  int second = callBack->IsInVoidRegion(mate, use);
  EXPECT_EQ(first + second, 1);
  EXPECT_EQ(first, use->GetShell()->GetRegion() == solid ? 1 : 0);
  // IsInOtherVoidRegion(x, y) gives the same answer as IsInVoidRegion(y, x), so it reads the
  // second argument's side.
  EXPECT_EQ(callBack->IsInOtherVoidRegion(use, mate), second);
  EXPECT_EQ(callBack->IsInOtherVoidRegion(mate, use), first);
  solid->SetIsVoid(0);
  EXPECT_EQ(callBack->IsInVoidRegion(use, mate) + callBack->IsInVoidRegion(mate, use), 0);
  QkEdgeuse loose;  // in no loop: no region
  EXPECT_EQ(callBack->IsInVoidRegion(&loose, nullptr), 0);
  EXPECT_EQ(callBack->IsInOtherVoidRegion(nullptr, nullptr), 0);

  QkTA<QkFace*> a, b, c;
  // A single null entry is put in; after both default selections the three arrays still hold one
  // entry in total, so neither default changes them.
  a.Add(nullptr);
  EXPECT_EQ(callBack->BrepSelectFaces(QK_BOOLEAN_UNION, brep, 0, a, b, c), 1000);
  EXPECT_EQ(callBack->OtherSelectFaces(QK_BOOLEAN_UNION, brep, 1, a, b, c), 1000);
  EXPECT_EQ(a.GetSize() + b.GetSize() + c.GetSize(), 1u);
  delete callBack;
  ExpectNoTrace();
}

}  // namespace
