// Seam repairs and joint checks on a hemisphere's face (its surface closed in u), its one loop
// given hand-made UV curves.
#include <cmath>
#include <memory>
#include <vector>

#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimSphereFaceTest : public RuvoTest {
 protected:
  void SetUp() override {
    RuvoTest::SetUp();
    brep = HalfSpheres(context, 3.0);
    ASSERT_TRUE(brep);
    face = FaceOf(*brep, 0);
    QkTA<QkLoopuse*> loopuses;
    face->GetUpwardLoopuses(loopuses);
    QkTA<QkEdgeuse*> uses;
    loopuses[0]->GetEdgeuses(uses);
    ASSERT_EQ(uses.GetSize(), 1u);
    use = uses[0];
    ASSERT_EQ(use->GetOrientation(), QK_OR_SAME);
    domain = face->GetSurface()->GetNaturalUVDomain();
  }
  void TearDown() override {
    brep.reset();
    RuvoTest::TearDown();
  }
  // A polyline UV curve of degree 1 through the points.
  QkBSplineCurve* Polyline(const std::vector<QkVector2d>& points) {
    QkTA<QkVector3d> cps;
    QkTA<uint32_t> mults;
    QkTA<double> knots;
    for (uint32_t i = 0; i < points.size(); ++i) {
      cps.Add(P(points[i].x, points[i].y));
      knots.Add(i);
      mults.Add(i == 0 || i + 1 == points.size() ? 2 : 1);
    }
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, 2, 1, cps, 0, mults, knots, 0, nullptr,
                                              nullptr, c),
              1000);
    return c;
  }
  QkVector2d At(double fu, double fv) const { return domain.Evaluate(fu, fv); }

  std::unique_ptr<QkBrep> brep;
  QkFace* face = nullptr;
  QkEdgeuse* use = nullptr;
  QkExtent2d domain;
};

// A latitude circle from the low to the high copy of the seam closes in model space, but its
// UV joint crosses the whole sphere: reported (1001) as not local; the check still passes.
TEST_F(TrimSphereFaceTest, JointAcrossTheSeamIsReported) {
  ASSERT_EQ(use->SetUVTrimCurve(Polyline({At(0, 0.5), At(0.5, 0.5), At(1, 0.5)}), 0.0), 1000);
  EXPECT_EQ(Tools::CheckLoop(face->GetSurface(), LoopOf(face, 0), 1e-7, 1e-7), 1000);
  ExpectTrace(
      {{1001, "ZvRuvoTrim", "the UV curves of a loop jump across the surface at a joint"}});
}

// A curve of 30 control points whose first four jumped across the domain while the rest come
// back towards the joint: the four are re-spaced from the joint towards the fifth. With 29
// control points it is left alone.
TEST_F(TrimSphereFaceTest, BadDropAcrossTheSeamIsRespaced) {
  for (uint32_t count : {30u, 29u}) {
    const QkVector2d p = At(0.1, 0.5);
    std::vector<QkVector2d> points = {At(0.95, 0.5), At(0.9, 0.5), At(0.85, 0.5), At(0.8, 0.5)};
    for (uint32_t k = 4; k + 1 < count; ++k) points.push_back(At(0.1 + 0.01 * (k - 3), 0.5));
    points.push_back(p);
    ASSERT_EQ(use->SetUVTrimCurve(Polyline(points), 0.0), 1000);
    int changed = -1;
    EXPECT_EQ(Tools::FixBadDropOnSeam(face, changed), 1000) << DescribeTrace();
    EXPECT_EQ(changed, count == 30 ? 1 : 0);
    QkVector3d cp;
    double weight = 0;
    const double s = (points[4].x - p.x) / 4;
    for (uint32_t m = 0; m < 4; ++m) {
      ASSERT_EQ(use->GetUVTrimCurve()->GetControlPoint(m, 0, cp, weight), 1000);
      EXPECT_NEAR(cp.x, count == 30 ? p.x + m * s : points[m].x, 1e-12) << count << " " << m;
      EXPECT_NEAR(cp.y, p.y, 1e-12);
    }
    ExpectNoTrace();
  }
}

}  // namespace
}  // namespace zvtrimtest
