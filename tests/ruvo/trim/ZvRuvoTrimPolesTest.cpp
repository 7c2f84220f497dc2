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
  // A sphere of radius r about the origin (poles on the z axis) as two hemispheres x >= 0 and
  // x <= 0 bounded by one closed edge: the great circle in x = 0 through both poles, starting
  // at (0, r, 0).
  std::unique_ptr<QkBrep> Halves(double r) {
    solid::BodySpec body;
    body.vertices = {solid::V(0, r, 0)};
    body.edges = {{0, 0}};
    body.faces = {{solid::V(0, 0, 0), solid::V(1, 0, 0), {{{0, 1}}}},
                  {solid::V(0, 0, 0), solid::V(-1, 0, 0), {{{0, 0}}}}};
    QkTA<QkAttribute*> attributes;
    QkBrepData* data = solid::MakeData(context, body, attributes);
    QkAxis2Placement placement;
    EXPECT_EQ(placement.SetCanonical(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    QkBSplineCurve* circle = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, r, 0, 360, 0, circle),
              1000);
    delete (*data->m_curves)[0];
    (*data->m_curves)[0] = circle;
    (*data->m_edges)[0].m_interval = circle->GetNaturalInterval();
    for (uint32_t i = 0; i < 2; ++i) {
      delete (*data->m_surfaces)[i];
      (*data->m_surfaces)[i] = zvmathtest::MakeSphere(context, P(0, 0, 0), r);
    }
    std::unique_ptr<QkBrep> brep(new (context) QkBrep());
    EXPECT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
    delete data;
    qkos_ClearTrace();
    return brep;
  }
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
