// Loop orientation of faces and UV loop lists, flips with warning 2338, UV extents and which
// loop contains which.
#include <memory>
#include <vector>

#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;
using Access = ZvRuvoTrimmingToolsAccess;

const char* const kFlipText = "Had to flip surface orientation to make a correct face";

class TrimOrientationTest : public RuvoTest {
 protected:
  std::unique_ptr<QkBrep> Sheet(const solid::BodySpec& body) {
    return std::unique_ptr<QkBrep>(BuildWithUV(context, body));
  }
};

TEST_F(TrimOrientationTest, OuterLoopAndHoleOfAFace) {
  auto brep = Sheet(SquareWithHole(10, 3, 7));
  ASSERT_TRUE(brep);
  EXPECT_EQ(Orientations(FaceOf(*brep, 0)), (std::vector<int>{1, 2}));
  uint32_t count = 9;
  EXPECT_EQ(Tools::FixTrimLoopOrientation(FaceOf(*brep, 0), count), 1000);
  EXPECT_EQ(count, 0u);
  ExpectNoTrace();
}

// A face whose first loop reads inner is flipped once; the second loop is then judged in the
// flipped face and left alone. A hole that reads outer has its loop flipped.
TEST_F(TrimOrientationTest, FixFlipsTheFaceOrTheLoopWithOneWarningEach) {
  const struct {
    bool flipFace;
    uint32_t loopToFlip;  // 0: none
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    auto brep = Sheet(SquareWithHole(10, 3, 7));
    ASSERT_TRUE(brep);
    QkFace* face = FaceOf(*brep, 0);
    // Both loops turned round: the face reads inside out; the hole alone: it reads outer.
    if (c.flipFace) {
      ASSERT_EQ(LoopOf(face, 0)->FlipLoopOrientation(), 1000);
      ASSERT_EQ(LoopOf(face, 1)->FlipLoopOrientation(), 1000);
    } else {
      ASSERT_EQ(LoopOf(face, c.loopToFlip)->FlipLoopOrientation(), 1000);
    }
    EXPECT_EQ(Orientations(face), c.flipFace ? (std::vector<int>{2, 1})
                                             : (std::vector<int>{1, 1}));
    const int sense = face->GetSense();
    uint32_t count = 0;
    EXPECT_EQ(Tools::FixTrimLoopOrientation(face, count), 1000) << DescribeTrace();
    EXPECT_EQ(count, 1u);
    ExpectTrace({{2338, "ZvRuvoTrim", kFlipText}});
    EXPECT_EQ(Orientations(face), (std::vector<int>{1, 2}));
    EXPECT_EQ(face->GetSense() != sense, c.flipFace);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  }
}

// A vertex loop is inner without consuming a boundary count: the hole after it still reads
// its own curves.
TEST_F(TrimOrientationTest, VertexLoopConsumesNoCount) {
  solid::BodySpec body = SquareWithHole(10, 3, 7);
  body.vertices.push_back(solid::V(1, 1, 0));
  std::unique_ptr<QkBrep> brep;
  {
    QkTA<QkAttribute*> attributes;
    QkBrepData* data = solid::MakeData(context, body, attributes);
    // A vertex loop at (1, 1) between the outer loop and the hole.
    QkLoopData loop;
    loop.m_vertexLoop = 1;
    loop.m_vertex = 8;
    loop.m_firstEdgeuse = data->m_edgeuses->GetSize();
    loop.m_edgeuseCount = 1;
    QkSArray<QkLoopData>& loops = *data->m_loops;
    QkLoopData hole = loops[1];
    loops[1] = loop;
    const uint32_t holeIndex = loops.Add(hole);
    for (uint32_t i = 0; i < data->m_edgeuses->GetSize(); ++i)
      if ((*data->m_edgeuses)[i].m_loop == 1) (*data->m_edgeuses)[i].m_loop = holeIndex;
    QkEUData use;
    use.m_kind = 1;
    use.m_vertex = 8;
    use.m_loop = 1;
    data->m_edgeuses->Add(use);
    (*data->m_faces)[0].m_loopCount = 3;
    brep.reset(new (context) QkBrep());
    const int32_t rc = brep->MakeTopologyFromData(data, attributes, 0, 1);
    delete data;
    ASSERT_EQ(rc, 1000) << DescribeTrace();
    ASSERT_EQ(solid::SetPlanarUVCurves(*brep), 1000);
  }
  EXPECT_EQ(Orientations(FaceOf(*brep, 0)), (std::vector<int>{1, 2, 2}));
  // The vertex loop's use has no edge and needs no UV curve.
  EXPECT_EQ(ZvRuvoTrimmingTools::AreUVCurvesPresent(LoopOf(FaceOf(*brep, 0), 1)), 1);
  EXPECT_EQ(ZvRuvoTrimmingTools::AreUVCurvesPresent(brep.get()), 1);
  // Nor has it joints to check or close.
  QkFace* face = FaceOf(*brep, 0);
  for (uint32_t l = 0; l < 3; ++l) {
    EXPECT_EQ(ZvRuvoTrimmingTools::CheckLoop(face->GetSurface(), LoopOf(face, l), 1e-7, 1e-7),
              1000);
  }
  int changed = -1;
  EXPECT_EQ(ZvRuvoTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed), 1000);
  EXPECT_EQ(changed, 0);
  // The loop order takes the vertex loop for a seam loop and leaves the face as it is.
  EXPECT_EQ(ZvRuvoTrimmingTools::FixTrimLoopOrder(face, changed), 1000) << DescribeTrace();
  EXPECT_EQ(changed, 0);
  // The hole turned round must read outer, or the vertex loop took its count.
  ASSERT_EQ(LoopOf(FaceOf(*brep, 0), 2)->FlipLoopOrientation(), 1000);
  EXPECT_EQ(Orientations(FaceOf(*brep, 0)), (std::vector<int>{1, 2, 1}));
  ExpectNoTrace();
}

// UV loop lists: a first loop running clockwise is reversed (order and flags), a later loop
// running counter-clockwise too; a flag list shorter than the curves reads 1.
TEST_F(TrimOrientationTest, OrientUVLoopsReversesLoopsOfTheWrongSense) {
  const QkVector3d a = P(0, 0), b = P(4, 0), c = P(4, 4), d = P(0, 4);
  const QkVector3d e = P(1, 1), f = P(2, 1), g = P(2, 2);
  // Outer loop clockwise: a -> d -> c -> b, the last curve stored backwards (flag 2).
  // Hole counter-clockwise: e -> f -> g.
  QkBSplineCurve* k[] = {Line(context, a, d), Line(context, d, c), Line(context, a, b),
                         Line(context, e, f), Line(context, f, g), Line(context, g, e)};
  QkTA<QkBSplineCurve*> curves;
  for (QkBSplineCurve* x : k) curves.Add(x);
  QkTA<QkOrTy> flags;
  for (QkOrTy x : {QK_OR_SAME, QK_OR_SAME, QK_OR_OPPOSITE, QK_OR_SAME, QK_OR_SAME, QK_OR_SAME})
    flags.Add(x);
  QkTA<uint32_t> counts;
  counts.Add(3);
  counts.Add(3);
  QkOrTy o = QK_OR_UNKNOWN;
  EXPECT_EQ(Tools::ComputeLoopOrientation(curves, flags, 0, 3, o), 1000);
  EXPECT_EQ(o, QK_OR_OPPOSITE);
  QkTA<QkOrTy> shortFlags;  // every hole curve read with flag 1
  EXPECT_EQ(Tools::ComputeLoopOrientation(curves, shortFlags, 3, 6, o), 1000);
  EXPECT_EQ(o, QK_OR_SAME);
  EXPECT_EQ(Access::OrientUVLoops(counts, curves, flags), 1000) << DescribeTrace();
  const QkBSplineCurve* expected[] = {k[2], k[1], k[0], k[5], k[4], k[3]};
  const QkOrTy expectedFlags[] = {QK_OR_SAME, QK_OR_OPPOSITE, QK_OR_OPPOSITE,
                                  QK_OR_OPPOSITE, QK_OR_OPPOSITE, QK_OR_OPPOSITE};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(curves[i], expected[i]) << i;
    EXPECT_EQ(flags[i], expectedFlags[i]) << i;
  }
  EXPECT_EQ(Tools::ComputeLoopOrientation(curves, flags, 0, 3, o), 1000);
  EXPECT_EQ(o, QK_OR_SAME);
  EXPECT_EQ(Tools::ComputeLoopOrientation(curves, flags, 3, 6, o), 1000);
  EXPECT_EQ(o, QK_OR_OPPOSITE);
  for (QkBSplineCurve* x : k) delete x;
  ExpectNoTrace();
}

TEST_F(TrimOrientationTest, LoopExtents) {
  auto brep = Sheet(SquareWithHole(10, 3, 7));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  QkExtent2d box;
  EXPECT_EQ(Tools::GetLoopUVExtent(face, LoopOf(face, 1), box), 1000);
  QkTA<QkLoopuse*> uses;
  face->GetUpwardLoopuses(uses);
  QkExtent2d useBox;
  EXPECT_EQ(Access::GetLoopuseUVExtent(uses[1], useBox), 1000);
  for (const QkExtent2d& x : {box, useBox}) {
    // The plane's (u, v) of the hole's corners.
    QkVector2d lo, hi;
    const QkPlane* plane = static_cast<const QkPlane*>(face->GetSurface());
    ASSERT_EQ(plane->ProjectPointToUVDomain(P(3, 3), lo), 1000);
    ASSERT_EQ(plane->ProjectPointToUVDomain(P(7, 7), hi), 1000);
    EXPECT_NEAR(x.GetMin().x, std::fmin(lo.x, hi.x), 1e-9);
    EXPECT_NEAR(x.GetMax().y, std::fmax(lo.y, hi.y), 1e-9);
  }
  ExpectNoTrace();
  // Without UV curves the extent is refused.
  ZvRuvoTrimmingTools::ClearUVTrimCurves(face);
  EXPECT_EQ(Tools::GetLoopUVExtent(face, LoopOf(face, 1), box), 1005);
  EXPECT_EQ(Access::GetLoopuseUVExtent(uses[1], useBox), 1000);
  EXPECT_GT(useBox.GetMin().x, useBox.GetMax().x);  // empty
  EXPECT_TRUE(TraceHas(1005, "ZvRuvoTrim")) << DescribeTrace();
  qkos_ClearTrace();
}

// Containment of the loops' boxes: 1 second in first, 2 first in second, 0 for boxes that only
// overlap; a hole listed first is moved behind the loop that holds it.
TEST_F(TrimOrientationTest, ContainmentAndTheOuterLoopFirst) {
  {
    auto brep = Sheet(SquareWithHole(10, 3, 7, true));
    ASSERT_TRUE(brep);
    QkFace* face = FaceOf(*brep, 0);
    QkTA<QkLoopuse*> uses;
    face->GetUpwardLoopuses(uses);
    uint32_t containment = 9;
    EXPECT_EQ(Access::LoopuseContainment(uses[0], uses[1], containment), 1000);
    EXPECT_EQ(containment, 2u);
    EXPECT_EQ(Access::LoopuseContainment(uses[1], uses[0], containment), 1000);
    EXPECT_EQ(containment, 1u);
    EXPECT_EQ(Access::LoopuseContainment(uses[1], uses[1], containment), 1000);
    EXPECT_EQ(containment, 1u);
    QkLoop* big = uses[1]->GetLoop();
    int changed = 0;
    EXPECT_EQ(Access::CheckOuterLoopContainsOthers(face, changed), 1000);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(LoopOf(face, 0), big);
    face->GetUpwardLoopuses(uses);
    EXPECT_EQ(uses[0]->GetOrientation(), QK_OR_SAME);
    EXPECT_EQ(uses[1]->GetOrientation(), QK_OR_OPPOSITE);
    EXPECT_EQ(uses[0]->GetMate()->GetOrientation(), QK_OR_SAME);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    EXPECT_EQ(Access::CheckOuterLoopContainsOthers(face, changed), 1000);
    EXPECT_EQ(changed, 0);
  }
  {
    // Two squares [0, 6]^2 and [3, 9]^2 as the loops of one face: neither holds the other.
    auto brep = Sheet(SquareWithHole(6, 3, 9));
    ASSERT_TRUE(brep);
    QkFace* face = FaceOf(*brep, 0);
    QkTA<QkLoopuse*> uses;
    face->GetUpwardLoopuses(uses);
    uint32_t containment = 9;
    EXPECT_EQ(Access::LoopuseContainment(uses[0], uses[1], containment), 1000);
    EXPECT_EQ(containment, 0u);
    QkLoop* first = uses[0]->GetLoop();
    int changed = 1;
    EXPECT_EQ(Access::CheckOuterLoopContainsOthers(face, changed), 1000);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(LoopOf(face, 0), first);
  }
  ExpectNoTrace();
}

// A loop whose use is not in a face use is not moved.
TEST_F(TrimOrientationTest, MakeLoopFirstNeedsFaceUses) {
  auto brep = Sheet(SquareWithHole(10, 3, 7));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  QkLoop* hole = LoopOf(face, 1);
  QkTA<QkLoopuse*> uses;
  hole->GetLoopuses(uses);
  QkFaceuse* owner = uses[0]->GetFaceuse();
  ASSERT_EQ(owner->Remove(uses[0]), 1000);
  EXPECT_EQ(zvtrim::MakeLoopFirst(hole), 1006);
  ExpectTrace({{1006, "ZvRuvoTrim", ""}});
  ASSERT_EQ(owner->PostInsert(uses[0]), 1000);
  EXPECT_EQ(zvtrim::MakeLoopFirst(hole), 1000);
  EXPECT_EQ(LoopOf(face, 0), hole);
  ExpectNoTrace();
}

}  // namespace
}  // namespace zvtrimtest
