// Curve and patch helpers and the structures built on block managers: Hermite coefficients
// and Bezier points against the cubic, the curve on a surface, oriented boxes, patch records
// and their lists, trees, surface caches, intersectors and their march points, composite
// curves and triangle bags.
#include <cmath>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkBezierPatch.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCrvOnSurf.h"
#include "qk/QkHermiteCurve.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkSurfaceCache.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTree.h"
#include "qk/QkTriangleBag.h"

namespace {

// Each test runs in the pooled fixture: context, InUse() and startInUse track pool memory, and
// ExpectTrace/ExpectNoTrace check the reports raised since the last check.
class QkCurveHelperTest : public PooledKernelTest {};

// The Hermite curve's coefficients, for evaluating the cubic here.
struct HermiteView : QkHermiteCurve {
  using QkHermiteCurve::QkHermiteCurve;
  // Evaluates p0 + t·t0 + t²·a2 + t³·a3, so its derivative at t = 1 is t0 + 2·a2 + 3·a3, which the
  // random test uses for the end tangent; for the straight curve below, a2 = a3 = 0 and At(0.5) =
  // (0.5, 0, 0).
  QkVector3d At(double t) const { return m_p0 + t * m_t0 + (t * t) * m_a2 + (t * t * t) * m_a3; }
  QkVector3d A2() const { return m_a2; }
  QkVector3d A3() const { return m_a3; }
};

// Cubic Bernstein form of four control points; at t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8.
QkVector3d Bezier(const QkVector3d b[4], double t) {
  double s = 1 - t;
  return (s * s * s) * b[0] + (3 * s * s * t) * b[1] + (3 * s * t * t) * b[2] + (t * t * t) * b[3];
}

TEST_F(QkCurveHelperTest, HermiteCoefficientsAndBezierPoints) {
  // Here p1 − p0 equals both tangents, so the curve is the line t·(1,0,0) with no square or cube
  // term, and the inner Bezier points are p0 + t0/3 and p1 − t1/3, giving the thirds checked
  // below.
  HermiteView straight(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 0, 0),
                       QkVector3d(1, 0, 0), 3);
  ExpectVec(straight.A2(), 0, 0, 0);
  ExpectVec(straight.A3(), 0, 0, 0);
  QkVector3d b[4];
  straight.GetBezierPoints(b[0], b[1], b[2], b[3]);
  ExpectVec(b[0], 0, 0, 0);
  ExpectVec(b[1], 1.0 / 3, 0, 0);
  ExpectVec(b[2], 2.0 / 3, 0, 0);
  ExpectVec(b[3], 1, 0, 0);
  EXPECT_EQ(straight.GetNaturalInterval().GetMin(), 0.0);
  EXPECT_EQ(straight.GetNaturalInterval().GetMax(), 1.0);
  EXPECT_EQ(straight.GetDim(), 3u);

  // A curve built with dimension 2 from 2D points keeps every z coefficient at zero, so evaluation
  // stays in the plane.
  HermiteView planar(QkVector2d(1, 2), QkVector2d(3, -1), QkVector2d(-2, 5), QkVector2d(0, 4), 2);
  EXPECT_EQ(planar.A2().z, 0.0);
  EXPECT_EQ(planar.A3().z, 0.0);
  EXPECT_EQ(planar.At(0.7).z, 0.0);

  // Random curves: the cubic meets its ends and end tangents and agrees with its Bezier form.
  std::mt19937 random(214);
  // The fixed seed makes the twenty random curves the same on every run.
  std::uniform_real_distribution<double> coordinate(-10, 10);
  auto vec = [&] { return QkVector3d(coordinate(random), coordinate(random), coordinate(random)); };
  for (int k = 0; k < 20; ++k) {
    QkVector3d p0 = vec(), t0 = vec(), p1 = vec(), t1 = vec();
    HermiteView curve(p0, t0, p1, t1, 3);
    EXPECT_LT(curve.At(0).DistanceBetween(p0), 1e-12);
    EXPECT_LT(curve.At(1).DistanceBetween(p1), 1e-12);
    // The end tangent adds three coefficients of up to a few tens in size, so it is held to 1e-11
    // rather than the 1e-12 used for points.
    QkVector3d start = t0, end = t0 + 2.0 * curve.A2() + 3.0 * curve.A3();
    EXPECT_LT(start.DistanceBetween(t0), 1e-12);
    EXPECT_LT(end.DistanceBetween(t1), 1e-11);
    curve.GetBezierPoints(b[0], b[1], b[2], b[3]);
    // 1001 samples including both ends; ASSERT stops at the first mismatch and reports the curve
    // index and parameter.
    for (int i = 0; i <= 1000; ++i) {
      double t = i / 1000.0;
      ASSERT_LT(curve.At(t).DistanceBetween(Bezier(b, t)), 1e-12) << k << " " << t;
    }
  }
  // A copied curve keeps the planar curve's coefficients, so it evaluates to the same point with z
  // still zero.
  HermiteView copy(planar);
  ExpectVec(copy.At(0.3), planar.At(0.3).x, planar.At(0.3).y, 0);
  ExpectNoTrace();
}

TEST_F(QkCurveHelperTest, CurveOnSurfaceFollowsItsUVCurve) {
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkLine bounded(QkVector3d(0, 0, 0), QkVector3d(1, 1, 0));
  // Overriding IsBounded alone lets the curve on a surface show that its own IsBounded follows
  // whichever UV curve it holds: 1 for the bounded line, 0 after the swap.
  struct Unbounded : QkLine {
    using QkLine::QkLine;
    int IsBounded() const override { return 0; }
  } unbounded(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkCrvOnSurf curve(&bounded, &plane, 1e-6);
  EXPECT_EQ(curve.GetDegree(), 3u);
  EXPECT_EQ(curve.IsAnalytic(), 0);
  EXPECT_EQ(curve.IsBounded(), 1);
  curve.SetUVCurve(&unbounded);
  EXPECT_EQ(curve.IsBounded(), 0);
  EXPECT_EQ(curve.GetUVCurve(), &unbounded);
  EXPECT_EQ(curve.GetBaseSurface(), &plane);
  // Assignment below carries the UV curve pointer itself and the new accuracy, whatever the base
  // surface is.
  curve.SetBaseSurface(nullptr);
  curve.SetAccuracy(1e-3);
  QkCrvOnSurf assigned;
  EXPECT_EQ(assigned.IsBounded(), 0);  // no UV curve
  assigned = curve;
  EXPECT_EQ(assigned.GetUVCurve(), &unbounded);
  EXPECT_EQ(assigned.GetAccuracy(), 1e-3);
  // A tangent field assigned from a default one has no UV curve.
  QkTangentField field;
  field = QkTangentField();
  EXPECT_EQ(field.GetUVCurve(), nullptr);
  ExpectNoTrace();
}

TEST_F(QkCurveHelperTest, PseudoBoxAccumulatesWidensAndContains) {
  QkPseudoBox box;
  QkVector3d p(1, 2, 3);
  // An empty box contains nothing, even with a tolerance as large as 1e19.
  for (double tolerance : {0.0, 1.0, 1e19})
    EXPECT_EQ(box.ContainsPoint3d(p, tolerance), 0) << tolerance;
  box.AddPoint3d(p);
  EXPECT_EQ(box.ContainsPoint3d(p, 0), 1);
  // Exactly the tolerance beyond an end is still inside; a little more is not.
  EXPECT_EQ(box.ContainsPoint3d(QkVector3d(1.5, 2, 3), 0.5), 1);
  // y = 2 − 0.5 and z = 3 + 0.5 lie at the tolerance on two axes at once.
  EXPECT_EQ(box.ContainsPoint3d(QkVector3d(1, 1.5, 3.5), 0.5), 1);
  EXPECT_EQ(box.ContainsPoint3d(QkVector3d(1.5000001, 2, 3), 0.5), 0);
  // The box now spans x [−1,1], y [2,4] and z [3,3].
  box.AddPoint3d(QkVector3d(-1, 4, 3));
  EXPECT_EQ(box.GetExtent(0).GetMin(), -1.0);
  EXPECT_EQ(box.GetExtent(1).GetMax(), 4.0);
  // Expanding by zero changes nothing and reports nothing.
  box.ExpandAbsolute(0);
  ExpectNoTrace();
  box.ExpandAbsolute(-1);  // reported once for the box and once per interval, then narrowed
  ExpectTrace({{1005, "QkPseudoBox.h", "QK_ASSERT", 133},
               {1005, "QkExtent1d.h", "QK_ASSERT", 362},
               {1005, "QkExtent1d.h", "QK_ASSERT", 362},
               {1005, "QkExtent1d.h", "QK_ASSERT", 362}});
  // Each end moved inward by 1: x [−1,1] becomes [0,0], y [2,4] becomes [3,3], and z [3,3] becomes
  // [4,2], leaving min above max.
  EXPECT_EQ(box.GetExtent(0).GetMin(), 0.0);
  EXPECT_EQ(box.GetExtent(0).GetMax(), 0.0);
  EXPECT_EQ(box.GetExtent(2).GetMin(), 4.0);
  EXPECT_EQ(box.GetExtent(2).GetMax(), 2.0);
  // The copy keeps the narrowed extents, e.g. y min 3.
  QkPseudoBox copy(box);
  EXPECT_EQ(copy.GetExtent(1).GetMin(), 3.0);
  // A default polar box has state 0 and a domain whose min is 1e20.
  QkPolarBox polar;
  EXPECT_EQ(polar.GetPolarBoxState(), 0);
  EXPECT_EQ(polar.GetDomain().GetMin().x, 1e20);
  ExpectNoTrace();
}

TEST_F(QkCurveHelperTest, PatchRecordsShareTheirListNodes) {
  QkBezierPatch patch;
  // A default patch has a UV box with min 1e20, empty vertex and curve lists, and a pseudo box
  // whose third axis is the unit z.
  EXPECT_EQ(patch.GetUVBox().GetMin().x, 1e20);
  EXPECT_EQ(patch.GetVertexList().GetFirstNode(), nullptr);
  EXPECT_EQ(patch.GetCurveList().GetFirstNode(), nullptr);
  EXPECT_EQ(patch.GetPseudoBox().GetAxis(2).z, 1.0);
  QkVertexList node = {};
  patch.GetVertexList().Append(&node);
  // Copying and assigning a patch share the list: both start at the same node, not at a duplicate.
  QkBezierPatch copy(patch);
  EXPECT_EQ(copy.GetVertexList().GetFirstNode(), &node);
  QkBezierPatch assigned;
  assigned = patch;
  EXPECT_EQ(assigned.GetVertexList().GetFirstNode(), &node);
  // The Bezier pointer addresses the last eight bytes of the patch object.
  EXPECT_EQ(static_cast<char*>(patch.GetBezierPtr()) - reinterpret_cast<char*>(&patch),
            static_cast<std::ptrdiff_t>(sizeof(QkBezierPatch) - sizeof(uint64_t)));
  ExpectNoTrace();
}

// A tree and a surface cache whose stores the test fills, as the kernel's building does.
struct TreeView : QkTree {
  using QkTree::QkTree;
  QkTreeNode* NewNode() {
    // A store with zero elements per block has not been initialized yet; it is set up lazily with
    // four nodes per block, so the nine nodes below span three blocks.
    if (m_nodeStore.GetElementsPerBlock() == 0)
      m_nodeStore.Initialize(sizeof(QkTreeNode), 4, nullptr);
    return static_cast<QkTreeNode*>(m_nodeStore.GetNewElement());
  }
};
struct CacheView : QkSurfaceCache {
  using QkSurfaceCache::QkSurfaceCache;
  // Sets the grid size directly and takes rows × columns store elements, which GetPatchAt then
  // addresses row by row.
  void MakeGrid(uint32_t rows, uint32_t columns) {
    m_gridSize[0] = rows;
    m_gridSize[1] = columns;
    for (uint32_t i = 0; i < rows * columns; ++i) m_patches.GetNewElement();
  }
};

TEST_F(QkCurveHelperTest, TreesListTheirNodes) {
  QkObject owner;
  TreeView tree(&owner);
  QkTA<QkTreeNode*> nodes;
  nodes.Add(nullptr);
  // Listing replaces the array's contents: the null added first is gone and an empty tree yields
  // size 0.
  tree.GetAllTreeNodes(nodes);
  EXPECT_EQ(nodes.GetSize(), 0u);
  std::vector<QkTreeNode*> made;
  for (int i = 0; i < 9; ++i) made.push_back(tree.NewNode());
  tree.GetAllTreeNodes(nodes);
  // Nodes come back in creation order across the three blocks.
  EXPECT_EQ(Elements(nodes), made);
  EXPECT_EQ(made[3]->GetBox().GetMin().x, 0.0);  // zero storage, as the kernel finds it
  EXPECT_EQ(tree.GetOwner(), &owner);
  tree.SetMaxElementsPerNode(4);
  tree.SetMinSizeRatio(10);
  tree.SetNodeReduction(0.5);
  // A node built by its constructor has a box min of 1e20, unlike the zeroed store elements.
  QkTreeNode fresh;
  EXPECT_EQ(fresh.GetBox().GetMin().x, 1e20);
  ExpectNoTrace();
}

TEST_F(QkCurveHelperTest, SurfaceCacheAddressesItsPatchGrid) {
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  // Placement new on the context puts the cache, and later its patches, in the fixture's pool.
  CacheView* cache = new (context) CacheView(plane);
  EXPECT_EQ(&cache->GetSurface(), &plane);
  EXPECT_EQ(cache->GetPatchCount(), 0u);
  EXPECT_EQ(cache->GetUContinuitiesArray().GetSize(), 0u);
  EXPECT_EQ(cache->GetVContinuitiesArray().GetSize(), 0u);
  cache->SetProcessBoundaryCurves(1);
  EXPECT_EQ(cache->GetProcessBoundaryCurves(), 1);
  cache->SetTessellationAlgorithm(QK_TESS_ALGORITHM_NONE);
  cache->MakeGrid(3, 4);
  EXPECT_EQ(cache->GetPatchCount(), 12u);
  EXPECT_GT(InUse(), startInUse);  // the patches are in the cache's pool
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(cache->GetPatchAt(i, j), cache->GetAt(i * 4 + j));
  EXPECT_NE(cache->GetAt(0), cache->GetAt(1));
  ExpectNoTrace();
  // Beyond the patches: reported, then the store's element (made zero) is answered.
  EXPECT_NE(cache->GetAt(12), nullptr);
  ExpectTrace({{1005, "QkSurfaceCache.h", "QK_ASSERT", 437}});
  // Row 3 is one past the last of three rows and raises two reports.
  cache->GetPatchAt(3, 1);
  ExpectTrace({{1005, "QkSurfaceCache.h", "QK_ASSERT", 441},
               {1005, "QkSurfaceCache.h", "QK_ASSERT", 443}});
  delete cache;
}

TEST_F(QkCurveHelperTest, IntersectorsHandOutMarchPointsFromTheirStore) {
  // Each of the 150 points comes out with a null next link and value 0.
  QkAdvSurfaceIntersector* intersector = new QkAdvSurfaceIntersector;
  std::vector<QkTsectPnt*> points;
  QkTList<QkTsectPnt> march;
  for (int i = 0; i < 150; ++i) {
    QkTsectPnt* p = intersector->GetNewTsectPnt();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_next, nullptr);
    EXPECT_EQ(p->m_value, 0);
    p->m_value = i;
    // Appending links the points, so listing the march returns them in the same order.
    march.Append(p);
    points.push_back(p);
  }
  QkTA<QkTsectPnt*> listed;
  march.GetAllNodes(listed);
  EXPECT_EQ(Elements(listed), points);
  QkTsectPnt copy(*points[5]);
  EXPECT_EQ(copy.m_next, points[6]);  // a copy names its source's neighbours
  EXPECT_EQ(copy.m_previous, points[4]);
  // These setters are called only to check that they raise no report.
  intersector->SetUseSurfaceEdges(1, 0);
  intersector->SetExtensionDistance(0.5);
  intersector->SetAllowCurveCrossSeam(1);
  intersector->SetAtDistance(3);
  delete intersector;  // the march points go with the store
  ExpectNoTrace();
}

TEST_F(QkCurveHelperTest, CompositeCurvesAndRegions) {
  // An empty composite curve is open and has no segments.
  QkCompositeCurve curve;
  EXPECT_EQ(curve.IsClosed(), 0);
  EXPECT_EQ(curve.GetNumSegments(), 0u);
  QkCompositeCurve other(curve);
  QkCompositeCurveRegion* region = new (context) QkCompositeCurveRegion();
  // The five entries alternate other, curve, other, curve, other.
  for (int i = 0; i < 5; ++i) region->GetCurves().Add(i % 2 ? &curve : &other);
  region->GetValues().Add(9);
  EXPECT_EQ(region->GetCurves().GetContext(), &context);
  {
    // The copy gets its own data array with the same five pointers and no context.
    QkCompositeCurveRegion copy(*region);
    EXPECT_EQ(Elements(copy.GetCurves()), Elements(region->GetCurves()));
    EXPECT_NE(copy.GetCurves().GetDataArray(), region->GetCurves().GetDataArray());
    EXPECT_EQ(copy.GetCurves().GetContext(), nullptr);
    QkCompositeCurveRegion two;
    two.GetCurves().Add(&curve);
    two.GetCurves().Add(&other);
    copy = two;  // five become two
    EXPECT_EQ(Elements(copy.GetCurves()), (std::vector<QkCompositeCurve*>{&curve, &other}));
    // The copy's value 9 is replaced by two's empty values.
    EXPECT_EQ(copy.GetValues().GetSize(), 0u);
  }
  EXPECT_EQ(region->GetCurves().GetSize(), 5u);  // the curves and the source stay
  delete region;
  ExpectNoTrace();
}

// A triangle bag the test fills, as the kernel's functions do.
struct BagView : QkTriangleBag {
  using QkTriangleBag::QkTriangleBag;
  // Takes a triangle from the store, returns null if the store gives none, otherwise stores the
  // points, lists the triangle and widens the box by all three corners.
  QkTriangle* Add(const QkVector3d& a, const QkVector3d& b, const QkVector3d& c) {
    QkTriangle* t = static_cast<QkTriangle*>(m_store.GetNewElement());
    if (!t) return nullptr;
    t->m_points[0] = a;
    t->m_points[1] = b;
    t->m_points[2] = c;
    m_triangles.Add(t);
    for (const QkVector3d& p : t->m_points) m_box.AddPoint3d(p);
    return t;
  }
  uint32_t PerBlock() const { return m_store.GetElementsPerBlock(); }
};

TEST_F(QkCurveHelperTest, TriangleBagsKeepTriangleBlocks) {
  // Three triangles per block, so the seven below need three blocks.
  BagView* bag = new (context) BagView(3);
  EXPECT_EQ(bag->PerBlock(), 3u);
  for (int i = 0; i < 7; ++i)
    ASSERT_NE(bag->Add(QkVector3d(i, 0, 0), QkVector3d(0, i, 0), QkVector3d(0, 0, 1)), nullptr);
  EXPECT_EQ(bag->GetNumberTriangles(), 7u);
  // The corners (i,0,0), (0,i,0) and (0,0,1) for i up to 6 give a max of (6,6,1).
  ExpectVec(bag->GetBBox().GetMax(), 6, 6, 1);
  EXPECT_GT(InUse(), startInUse);  // triangles and list in the bag's pool
  delete bag;
  // A bag built without a block size uses 1000 triangles per block.
  EXPECT_EQ(BagView().PerBlock(), 1000u);
  ExpectNoTrace();
}

}  // namespace
