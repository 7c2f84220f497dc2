// Loop joints, tiny closed edges, surface continuity, iso-parameter and seam curves, mirrored
// curves, degenerate curves of UV loop lists, the ends of edge uses and the array tools.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ZvMessageLogger.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoDebugging.h"
#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkAxis2Placement.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;
using Access = ZvRuvoTrimmingToolsAccess;

class TrimChecksTest : public RuvoTest {};

// Loops are taken in the order GetUpwardLoopuses gives and uses in the loop's order; loop and
// index must be in range.
QkEdgeuse* UseOf(const QkFace* face, uint32_t loop, uint32_t index) {
  QkTA<QkLoopuse*> loopuses;
  face->GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  loopuses[loop]->GetEdgeuses(uses);
  return uses[index];
}

// The joints of the unit square: all meet; an end moved by d in (u, v) is a gap reported when
// it exceeds both twice the gap tolerance and three times the tolerance, and otherwise passed
// to the locality test (a straight segment on a plane is local).
TEST_F(TrimChecksTest, CheckLoopReportsGapsBeyondItsTolerances) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::Square(1.0)));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  const QkSurface* surface = face->GetSurface();
  // With exact joints, even 1e-9 tolerances find nothing to report.
  EXPECT_EQ(Tools::CheckLoop(surface, LoopOf(face, 0), 1e-9, 1e-9), 1000);
  ExpectNoTrace();
  // Move the end of the first use's curve by 0.01 in u.
  QkEdgeuse* use = UseOf(face, 0, 0);
  ASSERT_EQ(use->GetOrientation(), QK_OR_SAME);
  QkVector3d a, b;
  ASSERT_EQ(use->GetUVTrimCurve()->GetEnds(a, b), 1000);
  // The use runs with its edge, so moving the curve's end moves the use's end too.
  ASSERT_EQ(use->SetUVTrimCurve(Line(context, a, b + P(0.01, 0)), 0.0), 1000);
  QkVector3d pa, pb;
  // On the floor plane a UV step of 0.01 maps to a 3D step of 0.01, giving g = 0.01.
  ASSERT_EQ(surface->EvaluatePoint(QkVector2d(b.x + 0.01, b.y), pa), 1000);
  ASSERT_EQ(surface->EvaluatePoint(QkVector2d(b.x, b.y), pb), 1000);
  const double g = (pa - pb).Length();
  ASSERT_NEAR(g, 0.01, 1e-12);
  const struct {
    double tolerance, gap;
    int reports;
  } cases[] = {{1e-3, 1e-3, 1}, {1e-3, g / 2, 0}, {g / 3, 1e-3, 0}, {g / 3.5, g / 2.5, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Tools::CheckLoop(surface, LoopOf(face, 0), c.tolerance, c.gap), 1000);
    // CheckLoop itself still returns 1000; reports show only as 1001 trace entries.
    EXPECT_EQ(CountTrace(1001), c.reports) << c.tolerance << " " << c.gap << DescribeTrace();
    qkos_ClearTrace();
  }
  // A use without a UV curve ends the check.
  ASSERT_EQ(use->SetUVTrimCurve(nullptr, 0.0), 1000);
  EXPECT_EQ(Tools::CheckLoop(surface, LoopOf(face, 0), 1e-3, 1e-3), 1005);
  EXPECT_TRUE(TraceHas(1005, "ZvRuvoTrim"));
  qkos_ClearTrace();
}

// A sheet in z = 0 whose face has one loop of the given (edge, sense) uses; edge 2 is a closed
// circle of the given length at vertex 0.
std::unique_ptr<QkBrep> HourglassSheet(const QkContext& context, double circumference,
                                       std::vector<std::pair<uint32_t, uint32_t>> loop) {
  solid::BodySpec body;
  body.closed = false;
  body.vertices = {solid::V(0, 0, 0), solid::V(1, 0, 0)};
  body.edges = {{0, 1}, {1, 0}, {0, 0}};
  body.faces = {{solid::V(0, 0, 0), solid::V(0, 0, 1), {loop}}};
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = solid::MakeData(context, body, attributes);
  // r makes the circle's length the given circumference: 0.0009 gives r ≈ 0.000143.
  const double r = circumference / (2 * std::numbers::pi);
  QkAxis2Placement placement;
  EXPECT_EQ(placement.SetCanonical(P(0, r, 0), P(0, -1, 0), P(1, 0, 0)), 1000);
  QkBSplineCurve* circle = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, r, 0, 360, 0, circle),
            1000);
  // Edge 2 gets the circle in place of the curve MakeData gave it, which is deleted, and its
  // interval is set to the circle's own.
  QkEdgeData& edge = (*data->m_edges)[2];
  delete (*data->m_curves)[edge.m_curve];
  (*data->m_curves)[edge.m_curve] = circle;
  edge.m_interval = circle->GetNaturalInterval();
  std::unique_ptr<QkBrep> brep(new (context) QkBrep());
  EXPECT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
  delete data;
  return brep;
}

TEST_F(TrimChecksTest, MiniHourglassIsATinyClosedEdgeBesideOthers) {
  const struct {
    double length;
    bool alone;
    int32_t rc;
  } cases[] = {{0.0009, false, 1001}, {0.0011, false, 1000}, {0.0009, true, 1000}};
  for (const auto& c : cases) {
    auto brep = HourglassSheet(context, c.length,
                               c.alone ? std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}}
                                       : std::vector<std::pair<uint32_t, uint32_t>>{
                                             {2, 1}, {0, 1}, {1, 1}});
    ASSERT_TRUE(brep);
    EXPECT_EQ(Tools::CheckLoopForMiniHourglass(LoopOf(FaceOf(*brep, 0), 0)), c.rc) << c.length;
    // A failing check leaves exactly one 1001 trace entry.
    EXPECT_EQ(CountTrace(1001), c.rc == 1001 ? 1 : 0);
    qkos_ClearTrace();
  }
}

// Two bilinear patches creased along u = 1 (C0 across it); the second one with a gap.
QkBSplineSurface* Creased(const QkContext& context, double gap) {
  // Columns of control points run x = 0, 1, 1, 2 with the middle two at z = 0.5, so the slope
  // flips at u = 1. With a gap, the first loop moves both middle columns to 1 + gap.
  QkTA<QkVector3d> net;
  for (double x : {0.0, 1.0, 1.0, 2.0})
    for (double y : {0.0, 1.0}) net.Add(P(x == 1.0 && gap > 0 ? x + gap : x, y, x == 1.0 ? 0.5 : 0));
  // Resets the third column, the second patch's start, to x = 1. For gap 0.1 the patches then end
  // and start at x = 1.1 and x = 1.
  net[4] = P(1, 0, 0.5);
  net[5] = P(1, 1, 0.5);
  QkTA<uint32_t> um, vm;
  // Multiplicity 2 at every knot with degree 1 makes two separate bilinear spans, u in [0, 1] and
  // [1, 2], over four columns.
  for (uint32_t m : {2u, 2u, 2u}) um.Add(m);
  for (uint32_t m : {2u, 2u}) vm.Add(m);
  QkTA<double> uk, vk;
  for (double k : {0.0, 1.0, 2.0}) uk.Add(k);
  for (double k : {0.0, 1.0}) vk.Add(k);
  QkBSplineSurface* s = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, s),
            1000);
  return s;
}

TEST_F(TrimChecksTest, SurfaceContinuity) {
  QkBSplineSurface* flat = nullptr;
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, P(0, 0), P(0, 1), P(1, 0), P(1, 1),
                                                    flat),
            1000);
  std::unique_ptr<QkBSplineSurface> a(flat), creased(Creased(context, 0.0)),
      broken(Creased(context, 0.1));
  int smooth = -1;
  EXPECT_EQ(Tools::SurfaceContinuityCheck(a.get(), smooth), 1000);
  // 1 means smoother than C0; the creased surface gives 0.
  EXPECT_EQ(smooth, 1);
  EXPECT_EQ(Tools::SurfaceContinuityCheck(creased.get(), smooth), 1000);
  EXPECT_EQ(smooth, 0);
  ExpectNoTrace();
  smooth = -1;
  // A surface with a gap fails with 1001 and leaves smooth at the caller's -1.
  EXPECT_EQ(Tools::SurfaceContinuityCheck(broken.get(), smooth), 1001);
  EXPECT_EQ(smooth, -1);
  ExpectTrace({{1001, "ZvRuvoTrim", ""}});
}

TEST_F(TrimChecksTest, IsoCurves) {
  std::unique_ptr<QkBSplineCurve> iso(Line(context, P(2, -1), P(2.001, 5)));
  // The curve form accepts a control point exactly at the tolerance.
  EXPECT_EQ(Access::IsIsoCurve(iso.get(), QK_U_PARAM, 2.0, 0.001), 1);
  EXPECT_EQ(Access::IsIsoCurve(iso.get(), QK_U_PARAM, 2.0, 0.0009), 0);
  EXPECT_EQ(Access::IsIsoCurve(iso.get(), QK_V_PARAM, 2.0, 0.001), 0);
  // An unreadable curve is no iso-curve.
  QkBSplineCurve empty(2);
  EXPECT_EQ(Access::IsIsoCurve(&empty, QK_U_PARAM, 0.0, 1e9), 0);
  EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim")) << DescribeTrace();
  qkos_ClearTrace();

  // The floor plane's domain is 20 wide: ends a thousandth (0.02) apart are not tried.
  std::unique_ptr<QkPlane> plane(FloorPlane(context));
  std::unique_ptr<QkBSplineCurve> near(Line(context, P(0, -1), P(0.019, 5)));
  std::unique_ptr<QkBSplineCurve> apart(Line(context, P(0, -1), P(0.02, 5)));
  std::unique_ptr<QkBSplineCurve> edge(Line(context, P(-10, -1), P(-10, 5)));
  // d is preset to V, so the U answer shows that it was written.
  QkSurfParamType d = QK_V_PARAM;
  double value = 0;
  EXPECT_EQ(Access::IsIsoCurve(plane.get(), near.get(), d, value), 1);
  EXPECT_EQ(d, QK_U_PARAM);
  // 0.0095 lies halfway between the ends' u values of 0 and 0.019.
  EXPECT_NEAR(value, 0.0095, 1e-15);
  EXPECT_EQ(Access::IsIsoCurve(plane.get(), apart.get(), d, value), 0);
  // Not closed: no seam, even at the domain's edge.
  EXPECT_EQ(Access::IsIsoCurve(plane.get(), edge.get(), d, value), 1);
  EXPECT_EQ(Access::IsIsoCurveOnSeam(plane.get(), edge.get(), d, value), 0);
  // The sphere is closed in u: its iso-curve at the domain's start is on the seam.
  std::unique_ptr<QkSurface> ball(zvmathtest::MakeSphere(context, P(0, 0, 0), 2.0));
  const QkExtent2d w = ball->GetNaturalUVDomain();
  // v0 and v1 keep the curves at 20% and 80% of the v range, away from the poles.
  const double v0 = w.GetMin().y + 0.2 * w.GetSize().y, v1 = w.GetMin().y + 0.8 * w.GetSize().y;
  std::unique_ptr<QkBSplineCurve> seam(Line(context, P(w.GetMin().x, v0), P(w.GetMin().x, v1)));
  std::unique_ptr<QkBSplineCurve> inside(
      Line(context, P(w.GetMin().x + 0.5 * w.GetSize().x, v0),
           P(w.GetMin().x + 0.5 * w.GetSize().x, v1)));
  EXPECT_EQ(Access::IsIsoCurveOnSeam(ball.get(), seam.get(), d, value), 1);
  EXPECT_EQ(d, QK_U_PARAM);
  EXPECT_EQ(Access::IsIsoCurveOnSeam(ball.get(), inside.get(), d, value), 0);
  ExpectNoTrace();
}

TEST_F(TrimChecksTest, MirrorCurveKeepsItsParameters) {
  std::unique_ptr<QkBSplineCurve> c(Line(context, P(0, 0), P(1, 2)));
  // Mirroring u over [0, 4] maps x to 0 + 4 - x: the start (0, 0) goes to (4, 0) and the end (1,
  // 2) to (3, 2). Start and end are not exchanged.
  ASSERT_EQ(Access::MirrorCurve(c.get(), QK_U_PARAM, 0.0, 4.0), 1000);
  QkVector3d a, b;
  ASSERT_EQ(c->GetEnds(a, b), 1000);
  EXPECT_EQ(a.x, 4.0);
  EXPECT_EQ(a.y, 0.0);
  EXPECT_EQ(b.x, 3.0);
  EXPECT_EQ(b.y, 2.0);
  // Over [1, 2], y maps to 3 - y: 0 becomes 3 and 2 becomes 1.
  ASSERT_EQ(Access::MirrorCurve(c.get(), QK_V_PARAM, 1.0, 2.0), 1000);
  ASSERT_EQ(c->GetEnds(a, b), 1000);
  EXPECT_EQ(a.y, 3.0);
  EXPECT_EQ(b.y, 1.0);
  EXPECT_EQ(c->GetDim(), 2u);
  ExpectNoTrace();
}

// Curves whose image is no longer than the tolerance are left out of the lists (not deleted:
// the caller owns them); a loop left empty is 1001.
TEST_F(TrimChecksTest, CopyNonDegenerate) {
  std::unique_ptr<QkPlane> plane(FloorPlane(context));
  std::unique_ptr<QkBSplineCurve> longOne(Line(context, P(0, 0), P(1, 0)));
  std::unique_ptr<QkBSplineCurve> tiny(Line(context, P(1, 0), P(1, 1e-6)));
  QkTA<uint32_t> counts, newCounts;
  QkTA<QkBSplineCurve*> curves, newCurves;
  QkTA<QkOrTy> flags, newFlags;
  // Empty input lists give empty outputs and success.
  EXPECT_EQ(Access::CopyNonDegenerate(counts, curves, flags, plane.get(), 1e-3, newCounts,
                                      newCurves, newFlags),
            1000);
  EXPECT_EQ(newCounts.GetSize() + newCurves.GetSize() + newFlags.GetSize(), 0u);
  counts.Add(2);
  curves.Add(longOne.get());
  curves.Add(tiny.get());
  flags.Add(QK_OR_OPPOSITE);
  flags.Add(QK_OR_SAME);
  // tiny's image is 1e-6, under 1e-3. The loop's count drops to 1, and the kept curve keeps its
  // own flag, OPPOSITE.
  EXPECT_EQ(Access::CopyNonDegenerate(counts, curves, flags, plane.get(), 1e-3, newCounts,
                                      newCurves, newFlags),
            1000);
  ASSERT_EQ(newCounts.GetSize(), 1u);
  EXPECT_EQ(newCounts[0], 1u);
  ASSERT_EQ(newCurves.GetSize(), 1u);
  EXPECT_EQ(newCurves[0], longOne.get());
  EXPECT_EQ(newFlags[0], QK_OR_OPPOSITE);
  ExpectNoTrace();
  counts.Add(1);
  curves.Add(tiny.get());
  flags.Add(QK_OR_SAME);
  // Cleared so the third call's results are not mixed with the second's.
  newCounts.SetSize(0);
  newCurves.SetSize(0);
  newFlags.SetSize(0);
  // The added loop holds only the tiny curve, so it would be empty: 1001. newCounts keeps only the
  // first loop's entry.
  EXPECT_EQ(Access::CopyNonDegenerate(counts, curves, flags, plane.get(), 1e-3, newCounts,
                                      newCurves, newFlags),
            1001);
  EXPECT_EQ(newCounts.GetSize(), 1u);
  ExpectTrace({{1001, "ZvRuvoTrim", ""}});
}

// The ends of an edge use follow the use: exchanged where it runs against its edge.
TEST_F(TrimChecksTest, EdgeUseExtremes) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, SquareWithHole(10, 3, 7)));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  // Loop 0 is the outer square and loop 1 the hole, whose first use runs against its edge.
  for (uint32_t loop : {0u, 1u}) {
    QkEdgeuse* use = UseOf(face, loop, 0);
    QkVector3d s3, e3;
    ASSERT_EQ(Tools::GetEdge3DExtremes(use, s3, e3), 1000);
    QkVector3d a = use->GetEdge()->GetStartVertex()->GetPoint();
    QkVector3d b = use->GetEdge()->GetEndVertex()->GetPoint();
    if (use->GetOrientation() == QK_OR_OPPOSITE) std::swap(a, b);
    // The 3D ends are the vertex points themselves, exchanged for an opposite use, and match
    // exactly.
    EXPECT_EQ(zvruvotest::Distance(s3, a), 0.0);
    EXPECT_EQ(zvruvotest::Distance(e3, b), 0.0);
    QkVector2d s2, e2;
    double ts = 0, te = 0;
    ASSERT_EQ(Tools::GetEdgeUVExtremes(use, s2, ts, e2, te), 1000);
    QkVector3d p;
    ASSERT_EQ(face->GetSurface()->EvaluatePoint(s2, p), 1000);
    EXPECT_LE(zvruvotest::Distance(p, a), 1e-12);
    ASSERT_EQ(face->GetSurface()->EvaluatePoint(e2, p), 1000);
    EXPECT_LE(zvruvotest::Distance(p, b), 1e-12);
    // An opposite use's start parameter is the larger one.
    EXPECT_EQ(use->GetOrientation() == QK_OR_OPPOSITE, ts > te) << loop;
  }
  EXPECT_EQ(UseOf(face, 1, 0)->GetOrientation(), QK_OR_OPPOSITE);
  ExpectNoTrace();
  ZvRuvoTrimmingTools::ClearUVTrimCurves(face);
  QkVector2d s2, e2;
  // Without UV curves, the overload without parameters fails with 1005.
  EXPECT_EQ(Tools::GetEdgeUVExtremes(UseOf(face, 0, 0), s2, e2), 1005);
  qkos_ClearTrace();
}

TEST_F(TrimChecksTest, ArrayTools) {
  // Fake pointers that are only compared, never dereferenced.
  auto ptr = [](uintptr_t i) { return reinterpret_cast<QkEdgeuse*>(i * 16); };
  const struct {
    uint32_t n;
    std::vector<uintptr_t> expected;
    bool assert;
  } rotations[] = {{0, {1, 2, 3, 4, 5}, false},
                   {2, {3, 4, 5, 1, 2}, false},
                   {4, {5, 1, 2, 3, 4}, false},
                   {5, {1, 2, 3, 4, 5}, true}};
  for (const auto& r : rotations) {
    QkTA<QkEdgeuse*> a;
    for (uintptr_t i = 1; i <= 5; ++i) a.Add(ptr(i));
    Tools::RotateArray(a, r.n);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], ptr(r.expected[i])) << r.n;
    if (r.assert)
      ExpectTrace({{1005, "ZvRuvoTrim", "QK_ASSERT"}});
    else
      ExpectNoTrace();
  }
  const struct {
    uint32_t start, end;
    std::vector<int> expected;
  } reversals[] = {{2, 5, {0, 1, 4, 3, 2, 5}}, {0, 6, {5, 4, 3, 2, 1, 0}}, {3, 3, {0, 1, 2, 3, 4, 5}},
                   {4, 2, {0, 1, 2, 3, 4, 5}}};
  for (const auto& r : reversals) {
    QkTA<QkOrTy> a;
    // The enum values serve only as distinct markers.
    for (int i = 0; i < 6; ++i) a.Add(static_cast<QkOrTy>(i));
    Access::ReverseArray(a, r.start, r.end);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(a[i], r.expected[i]) << r.start << " " << r.end;
  }
  double x = 1, y = 2;
  Tools::Swap(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(Tools::Min(3, 3), 3);
  EXPECT_EQ(Tools::Min(2, 3), 2);
}

// A logger that keeps its lines.
class KeepingLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  // Records each line as "severity text" and returns fail, so a test can make sending fail.
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    lines.push_back(std::to_string(static_cast<int>(severity)) + " " + text.c_str());
    return fail;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return 1000; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return 1000; }
  void SendEndEntity() override {}
  std::vector<std::string> lines;
  ZvResultCode fail = 1000;
};

TEST_F(TrimChecksTest, FaceSurfaceTypeGoesToTheDebuggingLoggerOnly) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::Square(1.0)));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  // Without a debugging logger the call does nothing and succeeds.
  EXPECT_EQ(zvtrim::ReportFaceSurfaceType(face), 1000);  // no logger: nothing
  KeepingLogger logger;
  {
    // The logger is the debugging logger only within this block.
    ZvSetDebuggingMessageLogger scope(&logger);
    EXPECT_EQ(zvtrim::ReportFaceSurfaceType(face), 1000);
    auto* kind = new (context) ZvRuvoStringAttribute(9517, QK_ATTRIBUTE_COPY_AND_SPLIT);
    ASSERT_EQ(kind->SetValue("plane"), 1000);
    ASSERT_EQ(face->GetSurface()->AddAttribute(kind), 1000);
    auto* name = new (context) ZvRuvoStringAttribute(9501, QK_ATTRIBUTE_COPY_AND_SPLIT);
    ASSERT_EQ(name->SetValue("top"), 1000);
    ASSERT_EQ(face->AddAttribute(name), 1000);
    // The surface's 9517 attribute gives the type line, and the face's 9501 attribute adds the
    // name line.
    EXPECT_EQ(zvtrim::ReportFaceSurfaceType(face), 1000);
    logger.fail = 1001;
    // The first send fails, so only the type line is logged, the name is not sent and 1001 is
    // returned.
    EXPECT_EQ(zvtrim::ReportFaceSurfaceType(face), 1001);
  }
  EXPECT_EQ(logger.lines, (std::vector<std::string>{
                              "0 Surface's Gexa type is not available",
                              "0 Surface's Gexa type is plane", "0 Face's name is top",
                              "0 Surface's Gexa type is plane"}));
  ExpectTrace({{1001, "ZvRuvoTrim", ""}});
  // A null vertex yields nullptr.
  EXPECT_EQ(zvtrim::FindVertexuseOfFace(nullptr, face), nullptr);
}

}  // namespace
}  // namespace zvtrimtest
