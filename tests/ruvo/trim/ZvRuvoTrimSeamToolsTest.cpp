// The seam tools' judgements on a sphere (closed in u): local UV segments and the rotation that
// puts a non-seam use last.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Access = ZvRuvoTrimmingToolsAccess;

class TrimSeamToolsTest : public RuvoTest {
 protected:
  void SetUp() override {
    RuvoTest::SetUp();
    ball.reset(zvmathtest::MakeSphere(context, P(0, 0, 0), 3.0));
    domain = ball->GetNaturalUVDomain();
  }
  void TearDown() override {
    ball.reset();
    RuvoTest::TearDown();
  }
  std::unique_ptr<QkSurface> ball;
  QkExtent2d domain;
};

// Seam twins meet in model space but their segment crosses the sphere; a segment whose ends
// lie 1e-7 apart is local only because the chord is raised to 1e-6 for a tolerance of 1e-9.
TEST_F(TrimSeamToolsTest, LocalSegments) {
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  const double v = (lo.y + hi.y) / 2;  // the equator: radius 3 about the axis
  const double du = 1e-7 / 3.0 * (hi.x - lo.x) / (2 * std::numbers::pi);
  const struct {
    QkVector2d p, q;
    double tolerance;
    bool local;
  } cases[] = {
      {QkVector2d(lo.x, v), QkVector2d(hi.x, v), 1e-9, false},
      {QkVector2d(lo.x, v), QkVector2d(hi.x, v), 1.0, true},
      {QkVector2d(lo.x + 0.1, v), QkVector2d(lo.x + 0.1 + du, v), 1e-9, true},
  };
  for (const auto& c : cases) {
    bool local = !c.local;
    EXPECT_EQ(zvtrim::IsUVSegmentLocal(ball.get(), c.p, c.q, c.tolerance, local), 1000);
    EXPECT_EQ(local, c.local) << c.tolerance;
  }
  ExpectNoTrace();
}

// Uses given UV curves on or off the seam: the list is rotated so that the non-seam use just
// before the first seam use (or the first non-seam use after leading seam uses) comes last.
TEST_F(TrimSeamToolsTest, LastUseIsOffTheSeam) {
  std::unique_ptr<QkBrep> brep(solid::Build(context, solid::Square(1.0)));
  ASSERT_TRUE(brep);
  QkTA<QkLoopuse*> loopuses;
  FaceOf(*brep, 0)->GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  loopuses[0]->GetEdgeuses(uses);
  ASSERT_EQ(uses.GetSize(), 4u);
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  const double v0 = lo.y + 0.3 * (hi.y - lo.y), v1 = lo.y + 0.6 * (hi.y - lo.y);
  const double mid = (lo.x + hi.x) / 2;
  const struct {
    std::vector<bool> seam;
    std::vector<uint32_t> order;  // the original indexes after the rotation
    int nothing;
  } cases[] = {
      {{false, true, false, false}, {1, 2, 3, 0}, 0},
      {{true, true, false, false}, {3, 0, 1, 2}, 0},
      {{false, false, false, true}, {3, 0, 1, 2}, 0},
      {{false, false, false, false}, {0, 1, 2, 3}, 1},
      {{true, true, true, true}, {0, 1, 2, 3}, 1},
  };
  for (const auto& c : cases) {
    for (uint32_t i = 0; i < 4; ++i) {
      const double u = c.seam[i] ? hi.x : mid + 0.1 * i;
      ASSERT_EQ(uses[i]->SetUVTrimCurve(Line(context, P(u, v0), P(u + (c.seam[i] ? 0 : 0.2), v1)),
                                        0.0),
                1000);
    }
    QkTA<QkEdgeuse*> list;
    for (uint32_t i = 0; i < 4; ++i) list.Add(uses[i]);
    int nothing = -1;
    EXPECT_EQ(Access::EnsureLastEdgeuseUVCorrect(ball.get(), list, nothing), 1000);
    EXPECT_EQ(nothing, c.nothing);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list[i], uses[c.order[i]]) << i;
  }
  ExpectNoTrace();
}

}  // namespace
}  // namespace zvtrimtest
