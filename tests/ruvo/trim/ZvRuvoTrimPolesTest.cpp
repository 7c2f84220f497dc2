// Edges split where they pass through a pole of their face's surface.
#include <cmath>
#include <memory>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkAxis2Placement.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimPolesTest : public RuvoTest {
 protected:
  std::unique_ptr<QkBrep> Halves(double r) { return HalfSpheres(context, r); }
  static uint32_t Edges(const QkBrep& brep) {
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    return edges.GetSize();
  }
};

// The great circle is split at both poles, once (the second face finds the poles at vertices);
// the switches are as they were and the faces are left without UV curves.
TEST_F(TrimPolesTest, GreatCircleSplitAtBothPoles) {
  for (bool wholeBrep : {false, true}) {
    auto brep = Halves(3.0);
    ASSERT_TRUE(brep);
    brep->SetEditingWord(2);
    if (wholeBrep) {
      EXPECT_EQ(Tools::SplitAtPoles(context, 1e-7, brep.get()), 1000) << DescribeTrace();
    } else {
      EXPECT_EQ(Tools::SplitAtPoles(context, 1e-7, FaceOf(*brep, 0)), 1000) << DescribeTrace();
      EXPECT_EQ(Tools::SplitAtPoles(context, 1e-7, FaceOf(*brep, 1)), 1000) << DescribeTrace();
    }
    EXPECT_EQ(Edges(*brep), 3u);
    EXPECT_EQ(brep->GetEditingWord(), 2u);
    QkTA<QkVertex*> vertices;
    brep->GetVertices(vertices);
    ASSERT_EQ(vertices.GetSize(), 3u);
    int poles = 0;
    for (uint32_t i = 0; i < 3; ++i)
      poles += std::fabs(std::fabs(vertices[i]->GetPoint().z) - 3.0) < 1e-9 ? 1 : 0;
    EXPECT_EQ(poles, 2);
    EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    ExpectNoTrace();
  }
}

// Parts shorter than 2 x the tolerance (the half circles are 3 pi long) are not split off.
TEST_F(TrimPolesTest, ShortPartsAreNotSplitOff) {
  auto brep = Halves(3.0);
  ASSERT_TRUE(brep);
  EXPECT_EQ(Tools::SplitAtPoles(context, 10.0, FaceOf(*brep, 0)), 1000);
  EXPECT_EQ(Edges(*brep), 1u);
  ExpectNoTrace();
}

}  // namespace
}  // namespace zvtrimtest
