// Loop order and sense repairs of faces, extra outer loops made faces, tiny end spans of edge
// curves, tiny UV gaps, and seam curves on the wrong copy of the seam.
#include <cmath>
#include <memory>
#include <vector>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;
using Access = ZvRuvoTrimmingToolsAccess;

const char* const kFlipText = "Had to flip surface orientation to make a correct face";

class TrimFaceRepairTest : public RuvoTest {
 protected:
  std::unique_ptr<QkBrep> Sheet(const solid::BodySpec& body) {
    return std::unique_ptr<QkBrep>(BuildWithUV(context, body));
  }
  static std::vector<int> UseOrientations(const QkFace* face) {
    QkTA<QkLoopuse*> uses;
    face->GetUpwardLoopuses(uses);
    std::vector<int> v;
    for (uint32_t i = 0; i < uses.GetSize(); ++i) v.push_back(uses[i]->GetOrientation());
    return v;
  }
  static std::vector<int> KernelOrientations(const QkFace* face) {
    QkTA<QkLoop*> loops;
    face->GetLoops(loops);
    std::vector<int> v;
    for (uint32_t i = 0; i < loops.GetSize(); ++i) {
      QkOrTy o = QK_OR_UNKNOWN;
      EXPECT_EQ(face->ComputeLoopOrientation(loops[i], o, nullptr, 0), 1000);
      v.push_back(o);
    }
    return v;
  }
};

// A face's loops as the kernel made them: reversed (one loop, reading inner), both reversed
// with the hole then the larger (swapped), the hole listed first, and all well.
TEST_F(TrimFaceRepairTest, LoopOrderAndSense) {
  const struct {
    const char* name;
    solid::BodySpec body;
    std::vector<uint32_t> loopsToTurn;
    int flips;
    int changed;
    std::vector<double> firstLoopBox;  // min x, max x of the first loop afterwards
  } cases[] = {
      {"reversed", solid::Square(1.0), {0}, 1, 0, {0, 1}},
      {"swapped", SquareWithHole(10, 3, 7), {0, 1}, 1, 0, {0, 10}},
      {"hole first", SquareWithHole(10, 3, 7, true), {}, 0, 1, {0, 10}},
      {"well", SquareWithHole(10, 3, 7), {}, 0, 0, {0, 10}},
  };
  for (const auto& c : cases) {
    auto brep = Sheet(c.body);
    ASSERT_TRUE(brep);
    QkFace* face = FaceOf(*brep, 0);
    for (uint32_t l : c.loopsToTurn) ASSERT_EQ(LoopOf(face, l)->FlipLoopOrientation(), 1000);
    int changed = -1;
    EXPECT_EQ(Tools::FixTrimLoopOrder(face, changed), 1000) << c.name << DescribeTrace();
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(CountTrace(2338), c.flips) << c.name << DescribeTrace();
    if (c.flips) {
      EXPECT_TRUE(TraceHas(2338, "ZvRuvoTrim"));
    }
    for (const QkosTraceEntry& e : qkos_GetTrace()) {
      if (e.code == 2338) {
        EXPECT_EQ(e.text, kFlipText);
      }
    }
    qkos_ClearTrace();
    const std::vector<int> expected =
        c.body.faces[0].loops.size() == 1 ? std::vector<int>{1} : std::vector<int>{1, 2};
    EXPECT_EQ(KernelOrientations(face), expected) << c.name;
    EXPECT_EQ(UseOrientations(face), expected) << c.name;
    EXPECT_EQ(Orientations(face), expected) << c.name;
    QkExtent2d box;
    EXPECT_EQ(Tools::GetLoopUVExtent(face, LoopOf(face, 0), box), 1000);
    EXPECT_NEAR(box.GetSize().x, c.firstLoopBox[1] - c.firstLoopBox[0], 1e-9) << c.name;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << c.name << DescribeTrace();
    ExpectNoTrace();
  }
}

// Two outer loops and no inner one: the second becomes a face of its own in the same B-rep.
TEST_F(TrimFaceRepairTest, ExtraOuterLoopsBecomeFaces) {
  solid::BodySpec body = SquareWithHole(10, 3, 7);
  // The second square [3, 7]^2 turned to run counter-clockwise: an island, not a hole.
  body.faces[0].loops[1] = {{4, 1}, {5, 1}, {6, 1}, {7, 1}};
  auto brep = Sheet(body);
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  int changed = 0;
  EXPECT_EQ(Tools::FixTrimLoopOrder(face, changed), 1000) << DescribeTrace();
  EXPECT_EQ(changed, 1);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 2u);
  EXPECT_EQ(KernelOrientations(faces[0]), (std::vector<int>{1}));
  EXPECT_EQ(KernelOrientations(faces[1]), (std::vector<int>{1}));
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  ExpectNoTrace();
}

// Gaps between consecutive uses: exactly 0 is left, below twice the gap size closed at the
// midpoint, beyond it left.
TEST_F(TrimFaceRepairTest, TinyUVGaps) {
  const struct {
    double gap;
    int changed;
  } cases[] = {{0.0, 0}, {1.9e-6, 1}, {2.1e-6, 0}};
  for (const auto& c : cases) {
    auto brep = Sheet(solid::Square(1.0));
    ASSERT_TRUE(brep);
    QkFace* face = FaceOf(*brep, 0);
    QkTA<QkLoopuse*> loopuses;
    face->GetUpwardLoopuses(loopuses);
    QkTA<QkEdgeuse*> uses;
    loopuses[0]->GetEdgeuses(uses);
    QkVector3d a, b;
    ASSERT_EQ(uses[0]->GetUVTrimCurve()->GetEnds(a, b), 1000);
    if (c.gap > 0) {
      ASSERT_EQ(uses[0]->SetUVTrimCurve(Line(context, a, b + P(0, c.gap)), 0.0), 1000);
    }
    int changed = -1;
    EXPECT_EQ(Tools::FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed), 1000);
    EXPECT_EQ(changed, c.changed) << c.gap;
    QkVector2d s0, e0, s1, e1;
    ASSERT_EQ(Tools::GetEdgeUVExtremes(uses[0], s0, e0), 1000);
    ASSERT_EQ(Tools::GetEdgeUVExtremes(uses[1], s1, e1), 1000);
    if (c.changed) {
      EXPECT_EQ((e0 - s1).Length(), 0.0);
      EXPECT_NEAR(e0.y, b.y + c.gap / 2, 1e-15);
    } else {
      EXPECT_NEAR((e0 - s1).Length(), c.gap, 1e-15);
    }
    ExpectNoTrace();
  }
}

// The edge curve of degree 1 whose first span is 5e-8 long loses it; its parameters stay.
TEST_F(TrimFaceRepairTest, TinyEndSpansOfEdgeCurvesGo) {
  solid::BodySpec body = solid::Square(1.0);
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = solid::MakeData(context, body, attributes);
  QkTA<QkVector3d> points;
  points.Add(P(0, 0, 0));
  points.Add(P(5e-8, 0, 0));
  points.Add(P(1, 0, 0));
  QkTA<uint32_t> mults;
  mults.Add(2);
  mults.Add(1);
  mults.Add(2);
  QkTA<double> knots;
  knots.Add(0);
  knots.Add(5e-8);
  knots.Add(1);
  QkBSplineCurve* spline = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 3, 1, points, 0, mults, knots, 0, nullptr,
                                            nullptr, spline),
            1000);
  const uint32_t slot = (*data->m_edges)[0].m_curve;
  delete (*data->m_curves)[slot];
  (*data->m_curves)[slot] = spline;
  std::unique_ptr<QkBrep> brep(new (context) QkBrep());
  ASSERT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
  delete data;
  QkFace* face = FaceOf(*brep, 0);
  EXPECT_EQ(Tools::CleanGeneratedEdgeCurves(face), 1000) << DescribeTrace();
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  QkTA<double> after;
  ASSERT_EQ(edges[0]->GetCurve()->GetKnots(after, nullptr), 1000);
  EXPECT_EQ(after.GetSize(), 2u);
  EXPECT_EQ(edges[0]->GetCurve()->GetNaturalInterval().GetMin(), 0.0);
  EXPECT_EQ(edges[0]->GetCurve()->GetNaturalInterval().GetMax(), 1.0);
  QkVector3d end;
  ASSERT_EQ(edges[0]->GetCurve()->EvaluatePoint(1.0, end), 1000);
  EXPECT_LE(zvruvotest::Distance(end, P(1, 0, 0)), 1e-12);
  ExpectNoTrace();
}

// A one-span rational straight (weights 1 and 2) becomes the plain straight between its ends,
// over the same parameters.
TEST_F(TrimFaceRepairTest, RationalStraightEdgeCurvesAreStraightened) {
  solid::BodySpec body = solid::Square(1.0);
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = solid::MakeData(context, body, attributes);
  QkTA<QkVector3d> points;
  points.Add(P(0, 0, 0));
  points.Add(P(1, 0, 0));
  QkTA<uint32_t> mults;
  mults.Add(2);
  mults.Add(2);
  QkTA<double> knots, weights;
  knots.Add(0);
  knots.Add(1);
  weights.Add(1);
  weights.Add(2);
  QkBSplineCurve* spline = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 3, 1, points, 0, mults, knots, 0, &weights,
                                            nullptr, spline),
            1000);
  ASSERT_TRUE(spline->IsRational());
  const uint32_t slot = (*data->m_edges)[0].m_curve;
  delete (*data->m_curves)[slot];
  (*data->m_curves)[slot] = spline;
  std::unique_ptr<QkBrep> brep(new (context) QkBrep());
  ASSERT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
  delete data;
  EXPECT_EQ(Tools::CleanGeneratedEdgeCurves(FaceOf(*brep, 0)), 1000) << DescribeTrace();
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  const QkCurve* c = edges[0]->GetCurve();
  EXPECT_FALSE(c->IsRational());
  EXPECT_EQ(c->GetDegree(), 1u);
  QkVector3d mid;
  ASSERT_EQ(c->EvaluatePoint(0.5, mid), 1000);
  EXPECT_LE(zvruvotest::Distance(mid, P(0.5, 0, 0)), 1e-15);
  ExpectNoTrace();
}

// On a sphere (closed in u): a seam curve on the high copy whose neighbour ends on the low copy
// moves to exactly lo, keeping its own direction; a curve away from the seam stays.
TEST_F(TrimFaceRepairTest, MisplacedSeamCurveMovesToTheOtherCopy) {
  std::unique_ptr<QkSurface> ball(zvmathtest::MakeSphere(context, P(0, 0, 0), 3.0));
  const QkExtent2d w = ball->GetNaturalUVDomain();
  const QkVector2d lo = w.GetMin(), hi = w.GetMax();
  const QkVector2d step(w.GetSize().x / 1000, w.GetSize().y / 1000);
  const double v0 = lo.y + 0.25 * w.GetSize().y, v1 = lo.y + 0.75 * w.GetSize().y;
  for (bool forward : {true, false}) {
    const QkVector2d a(hi.x, v0), b(hi.x, v1), n(lo.x, v0);
    std::unique_ptr<QkBSplineCurve> curve(forward ? Line(context, P(a.x, a.y), P(b.x, b.y))
                                                  : Line(context, P(b.x, b.y), P(a.x, a.y)));
    int changed = 0;
    EXPECT_EQ(Access::CheckForMisplacedEdge(ball.get(), curve.get(), forward, 0, a, b, n, step, lo,
                                            hi, changed),
              1000);
    EXPECT_EQ(changed, 1);
    QkVector3d s, e;
    ASSERT_EQ(curve->GetEnds(s, e), 1000);
    EXPECT_EQ(s.x, lo.x);
    EXPECT_EQ(e.x, lo.x);
    EXPECT_EQ(s.y, forward ? v0 : v1);
  }
  // A neighbour on the same copy: the joint is local, nothing moves.
  const QkVector2d a(hi.x, v0), b(hi.x, v1);
  std::unique_ptr<QkBSplineCurve> curve(Line(context, P(a.x, a.y), P(b.x, b.y)));
  int changed = 0;
  EXPECT_EQ(Access::CheckForMisplacedEdge(ball.get(), curve.get(), true, 0, a, b, a, step, lo, hi,
                                          changed),
            1000);
  EXPECT_EQ(changed, 0);
  ExpectNoTrace();
}

// A seam curve at lo whose neighbour ends at the twin point on hi is mirrored onto hi.
TEST_F(TrimFaceRepairTest, BackwardsSeamCurveIsMirrored) {
  const QkVector2d lo(0, 0), hi(10, 5), steps(0.01, 0.005);
  std::unique_ptr<QkBSplineCurve> curve(Line(context, P(0, 1), P(0, 4)));
  int changed = 0;
  EXPECT_EQ(Access::CheckForBackwardsEdge(curve.get(), 0, QkVector2d(0, 1), QkVector2d(0, 4),
                                          QkVector2d(10, 1), steps, lo, hi, changed),
            1000);
  EXPECT_EQ(changed, 1);
  QkVector3d s, e;
  ASSERT_EQ(curve->GetEnds(s, e), 1000);
  EXPECT_EQ(s.x, 10.0);
  EXPECT_EQ(e.x, 10.0);
  changed = 0;
  EXPECT_EQ(Access::CheckForBackwardsEdge(curve.get(), 0, QkVector2d(10, 1), QkVector2d(10, 4),
                                          QkVector2d(3, 1), steps, lo, hi, changed),
            1000);
  EXPECT_EQ(changed, 0);
  ExpectNoTrace();
}

// Faces on surfaces closed in neither direction are left alone by the seam repairs.
TEST_F(TrimFaceRepairTest, SeamRepairsLeaveOpenSurfacesAlone) {
  auto brep = Sheet(SquareWithHole(10, 3, 7));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  int changed = -1;
  EXPECT_EQ(Tools::FixMisplacedEdgeOnSeam(face, changed), 1000);
  EXPECT_EQ(changed, 0);
  changed = -1;
  EXPECT_EQ(Tools::FixBadDropOnSeam(face, changed), 1000);
  EXPECT_EQ(changed, 0);
  changed = -1;
  EXPECT_EQ(Tools::FixBackwardsOuterLoopOnSeam(face, changed), 1000);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Tools::AreUVCurvesPresent(face), 1);
  // The unbounded plane's closure is refused by the kernel alone (its domain is infinite).
  for (const QkosTraceEntry& e : qkos_GetTrace()) EXPECT_NE(e.file, "ZvRuvoTrim");
  qkos_ClearTrace();
}

}  // namespace
}  // namespace zvtrimtest
