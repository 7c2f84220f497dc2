// Clearing and testing the UV trim curves of faces, and cutting B-spline surfaces to a box.
#include <memory>

#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimUVCurvesTest : public RuvoTest {};

TEST_F(TrimUVCurvesTest, PresenceOfEmptyThingsIsYes) {
  std::unique_ptr<QkBrep> empty(zvruvotest::MakeVertexBrep(context, {P(0, 0, 0)}));
  EXPECT_EQ(Tools::AreUVCurvesPresent(empty.get()), 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(static_cast<const QkFace*>(nullptr)), 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(static_cast<const QkLoop*>(nullptr)), 1);
  ExpectNoTrace();
}

// Presence per loop, face and B-rep; clearing one face empties the shared slots of its
// neighbour too.
TEST_F(TrimUVCurvesTest, ClearingAFaceClearsItsNeighboursUsesOfItsEdges) {
  std::unique_ptr<QkBrep> brep(solid::Build(context, solid::TwoSquares()));
  ASSERT_TRUE(brep);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
  ASSERT_EQ(solid::SetPlanarUVCurves(*brep), 1000);
  QkFace* left = FaceOf(*brep, 0);
  QkFace* right = FaceOf(*brep, 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(left), 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(LoopOf(right, 0)), 1);
  Tools::ClearUVTrimCurves(left);
  EXPECT_EQ(Tools::AreUVCurvesPresent(left), 0);
  EXPECT_EQ(Tools::AreUVCurvesPresent(right), 0);  // the shared edge's slot
  // Only the shared edge's use lost its curve on the right.
  QkTA<QkLoopuse*> loopuses;
  right->GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  loopuses[0]->GetEdgeuses(uses);
  int missing = 0;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) missing += uses[i]->GetUVTrimCurve() ? 0 : 1;
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
  Tools::ClearUVTrimCurves(brep.get());
  missing = 0;
  loopuses[0]->GetEdgeuses(uses);
  for (uint32_t i = 0; i < uses.GetSize(); ++i) missing += uses[i]->GetUVTrimCurve() ? 0 : 1;
  EXPECT_EQ(missing, 4);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  ExpectNoTrace();
}

// Two bilinear patches joined along u = 1: knots 0, 1, 2 in u.
QkBSplineSurface* TwoPatches(const QkContext& context) {
  QkTA<QkVector3d> net;
  for (double x : {0.0, 1.0, 2.0})
    for (double y : {0.0, 1.0}) net.Add(P(x, y, x == 1.0 ? 0.5 : 0.0));
  QkTA<uint32_t> um, vm;
  um.Add(2);
  um.Add(1);
  um.Add(2);
  vm.Add(2);
  vm.Add(2);
  QkTA<double> uk, vk;
  uk.Add(0);
  uk.Add(1);
  uk.Add(2);
  vk.Add(0);
  vk.Add(1);
  QkBSplineSurface* s = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, s),
            1000)
      << DescribeTrace();
  return s;
}

// Ends within 1e-9 of a knot land on it; ends beyond the knot range are clamped to it; the
// surface made runs over the returned box and matches the original there.
TEST_F(TrimUVCurvesTest, TrimWithDomainSnapsAndClamps) {
  std::unique_ptr<QkBSplineSurface> s(TwoPatches(context));
  ASSERT_TRUE(s);
  const struct {
    QkExtent2d in;
    QkExtent2d out;
  } cases[] = {
      {QkExtent2d(QkVector2d(1e-10, 0.25), QkVector2d(1 - 1e-10, 0.75)),
       QkExtent2d(QkVector2d(0, 0.25), QkVector2d(1, 0.75))},
      {QkExtent2d(QkVector2d(-3, -1), QkVector2d(1.5, 5)),
       QkExtent2d(QkVector2d(0, 0), QkVector2d(1.5, 1))},
      {QkExtent2d(QkVector2d(0.5, 0), QkVector2d(2 + 5e-10, 1)),
       QkExtent2d(QkVector2d(0.5, 0), QkVector2d(2, 1))},
  };
  for (const auto& c : cases) {
    QkExtent2d domain = c.in;
    QkBSplineSurface* cut = nullptr;
    ASSERT_EQ(ZvTrimWithDomain(context, s.get(), domain, cut), 1000) << DescribeTrace();
    std::unique_ptr<QkBSplineSurface> owned(cut);
    EXPECT_EQ(domain.GetMin().x, c.out.GetMin().x);
    EXPECT_EQ(domain.GetMin().y, c.out.GetMin().y);
    EXPECT_EQ(domain.GetMax().x, c.out.GetMax().x);
    EXPECT_EQ(domain.GetMax().y, c.out.GetMax().y);
    const QkExtent2d made = cut->GetNaturalUVDomain();
    EXPECT_NEAR(made.GetMin().x, c.out.GetMin().x, 1e-12);
    EXPECT_NEAR(made.GetMax().x, c.out.GetMax().x, 1e-12);
    const QkVector2d mid((c.out.GetMin().x + c.out.GetMax().x) / 2,
                         (c.out.GetMin().y + c.out.GetMax().y) / 2);
    QkVector3d a, b;
    ASSERT_EQ(s->EvaluatePoint(mid, a), 1000);
    ASSERT_EQ(cut->EvaluatePoint(mid, b), 1000);
    EXPECT_LE((a - b).Length(), 1e-12);
  }
  ExpectNoTrace();
}

// A box that comes out inverted (the empty box clamps to max 0 below min 2) is refused before
// anything is cut: nothing made, the domain as it was.
TEST_F(TrimUVCurvesTest, TrimWithDomainRefusesAnInvertedBox) {
  std::unique_ptr<QkBSplineSurface> s(TwoPatches(context));
  ASSERT_TRUE(s);
  QkExtent2d domain;
  QkBSplineSurface* cut = nullptr;
  EXPECT_EQ(ZvTrimWithDomain(context, s.get(), domain, cut), 1007);
  EXPECT_EQ(cut, nullptr);
  EXPECT_EQ(domain.GetMin().x, 1e20);
  EXPECT_EQ(domain.GetMax().x, -1e20);
  ExpectTrace({{1007, "ZvRuvoTrim", ""}});
}

}  // namespace
}  // namespace zvtrimtest
