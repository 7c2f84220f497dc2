// UV trim curves made by the kernel per face and B-rep, their re-making, the edge tolerances
// they imply, the B-rep tolerance the kernel accepts, and the final checks of trimmed faces.
#include <memory>

#include "ZvFailureReason.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimKernelCurvesTest : public RuvoTest {};

std::vector<QkEdge*> EdgesOf(const QkBrep& brep) {
  QkTA<QkEdge*> edges;
  brep.GetEdges(edges);
  std::vector<QkEdge*> v;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) v.push_back(edges[i]);
  return v;
}

// Whether the trace holds an entry of the code from the trim layer that says why.
bool TraceSays(int32_t code, const std::string& text) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && e.file == "ZvRuvoTrim" && e.text == text) return true;
  return false;
}

// The cube without UV curves gets them face by face; the B-rep form does all faces.
TEST_F(TrimKernelCurvesTest, CreateMakesEveryFacesCurves) {
  std::unique_ptr<QkBrep> brep(solid::Build(context, solid::UnitCube()));
  ASSERT_TRUE(brep);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
  EXPECT_EQ(Tools::CreateUVTrimCurves(FaceOf(*brep, 0)), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::AreUVCurvesPresent(FaceOf(*brep, 0)), 1);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
  EXPECT_EQ(Tools::CreateUVTrimCurves(brep.get()), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 1);
  ExpectNoTrace();
}

// Re-dropping one face clears the neighbours' uses of its edges and makes only its own anew.
TEST_F(TrimKernelCurvesTest, RedropLeavesNeighboursWithoutCurves) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::UnitCube()));
  ASSERT_TRUE(brep);
  ASSERT_EQ(Tools::AreUVCurvesPresent(brep.get()), 1);
  EXPECT_EQ(Tools::RedropUVTrimCurves(FaceOf(*brep, 0)), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::AreUVCurvesPresent(FaceOf(*brep, 0)), 1);
  for (uint32_t f = 2; f < 6; ++f) EXPECT_EQ(Tools::AreUVCurvesPresent(FaceOf(*brep, f)), 0) << f;
  EXPECT_EQ(Tools::AreUVCurvesPresent(FaceOf(*brep, 1)), 1);
  EXPECT_EQ(Tools::RedropUVTrimCurves(brep.get()), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 1);
  ExpectNoTrace();
}

// A face whose plane lies a whole unit off its edges cannot take their projection: the kernel's
// 1001 becomes 2323, under the tools' own source name, its reason carrying the kernel's after
// the step's own words, and the B-rep form stops there.
TEST_F(TrimKernelCurvesTest, UnprojectableEdgesGive2323) {
  solid::BodySpec body = solid::Square(1);
  body.faces[0].point = solid::V(0, 0, 1);
  std::unique_ptr<QkBrep> brep(solid::Build(context, body));
  ASSERT_TRUE(brep) << DescribeTrace();
  qkos_ClearTrace();
  const ZvFailureReason why;
  EXPECT_EQ(Tools::CreateUVTrimCurves(FaceOf(*brep, 0)), 2323);
  EXPECT_TRUE(TraceHas(2323, "ZvRuvoTrim")) << DescribeTrace();
  const ZvStdString reason = why.Text(2323);
  ASSERT_EQ(reason.IsOkay(), ZV_OK);
  EXPECT_STREQ(reason.c_str(),
               "Could not project model space curves onto surface: a projected edge misses its "
               "edge");
  qkos_ClearTrace();
  EXPECT_EQ(Tools::CreateUVTrimCurves(brep.get()), 2323);
  EXPECT_EQ(Tools::RedropUVTrimCurves(brep.get()), 2323);
  EXPECT_EQ(Tools::AreUVCurvesPresent(brep.get()), 0);
  qkos_ClearTrace();
}

// The largest edge tolerance against the B-rep tolerance: up to 1000 times nothing changes,
// beyond it the B-rep takes a 900th of it, up to 100000 times inclusive; beyond that 1001.
TEST_F(TrimKernelCurvesTest, AdjustBrepToleranceThresholds) {
  const double t = 1e-4;
  const struct {
    double factor;
    int32_t code;
    bool raised;
  } cases[] = {{1.0, 1000, false},          {1000.0, 1000, false},
               {1000.0 * (1 + 1e-9), 1000, true}, {100000.0, 1000, true},
               {100000.0 * (1 + 1e-9), 1001, false}};
  for (const auto& c : cases) {
    std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::UnitCube()));
    ASSERT_TRUE(brep);
    brep->SetTolerance(t);
    const std::vector<QkEdge*> edges = EdgesOf(*brep);
    for (QkEdge* e : edges) e->SetTolerance(t / 2);
    const double m = c.factor * t;
    edges[5]->SetTolerance(m);
    EXPECT_EQ(Tools::AdjustBrepTolerance(brep.get()), c.code) << c.factor << DescribeTrace();
    EXPECT_DOUBLE_EQ(brep->GetTolerance(), c.raised ? m / 900.0 : t) << c.factor;
    EXPECT_DOUBLE_EQ(edges[5]->GetTolerance(), m) << c.factor;
    if (c.code == 1001) {
      EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim")) << DescribeTrace();
    }
    qkos_ClearTrace();
  }
  std::unique_ptr<QkBrep> empty(new (context) QkBrep());
  empty->SetTolerance(t);
  EXPECT_EQ(Tools::AdjustBrepTolerance(empty.get()), 1000);
  EXPECT_EQ(empty->GetTolerance(), t);
}

// Exact plane projections deviate by nothing: every edge ends at the B-rep tolerance, a larger
// edge tolerance lowered too; a face whose surface lost its owner stops everything (1005).
TEST_F(TrimKernelCurvesTest, EstimateTolerancesSetsEdgesToWhatProjectionNeeds) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::UnitCube()));
  ASSERT_TRUE(brep);
  brep->SetTolerance(1e-5);
  const std::vector<QkEdge*> edges = EdgesOf(*brep);
  edges[0]->SetTolerance(0.5);
  edges[1]->SetTolerance(1e-9);
  EXPECT_EQ(Tools::EstimateTolerances(brep.get()), 1000) << DescribeTrace();
  for (QkEdge* e : edges) EXPECT_DOUBLE_EQ(e->GetTolerance(), 1e-5);
  ExpectNoTrace();

  QkSurface* surface = FaceOf(*brep, 2)->GetSurface();
  QkObject* owner = surface->GetOwner();
  ASSERT_NE(owner, nullptr);
  surface->SetOwner(nullptr);
  edges[0]->SetTolerance(0.5);
  EXPECT_EQ(Tools::EstimateTolerances(brep.get()), 1005);
  EXPECT_TRUE(TraceHas(1005, "ZvRuvoTrim")) << DescribeTrace();
  EXPECT_EQ(edges[0]->GetTolerance(), 0.5);
  EXPECT_EQ(surface->GetOwner(), nullptr);
  surface->SetOwner(owner);
  qkos_ClearTrace();
}

// A sound face passes (its missing UV curves made first); a face whose hole loop comes first,
// one without loops, and a list holding a bad face fail with 1001.
TEST_F(TrimKernelCurvesTest, CheckFaceAndFaces) {
  std::unique_ptr<QkBrep> good(solid::Build(context, SquareWithHole(10, 3, 7)));
  ASSERT_TRUE(good);
  EXPECT_EQ(Tools::CheckFace(FaceOf(*good, 0), 1e-6, 1e-6), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::AreUVCurvesPresent(good.get()), 1);
  std::unique_ptr<QkBrep> cube(solid::Build(context, solid::UnitCube()));
  ASSERT_TRUE(cube);
  QkTA<QkFace*> faces;
  cube->GetFaces(faces);
  EXPECT_EQ(Tools::CheckFaces(faces, 1e-6, 1e-6), 1000) << DescribeTrace();
  EXPECT_EQ(Tools::CheckFaces(QkTA<QkFace*>(), 1e-6, 1e-6), 1000);
  ExpectNoTrace();

  std::unique_ptr<QkBrep> holeFirst(BuildWithUV(context, SquareWithHole(10, 3, 7, true)));
  ASSERT_TRUE(holeFirst);
  EXPECT_EQ(Tools::CheckFace(FaceOf(*holeFirst, 0), 1e-6, 1e-6), 1001);
  EXPECT_TRUE(TraceSays(1001, "a face's outer loop does not run counter-clockwise in (u, v)"))
      << DescribeTrace();
  qkos_ClearTrace();
  faces.Add(FaceOf(*holeFirst, 0));
  faces.Add(FaceOf(*good, 0));
  EXPECT_EQ(Tools::CheckFaces(faces, 1e-6, 1e-6), 1001);
  qkos_ClearTrace();

  QkFace* bare = FaceOf(*good, 0);
  QkTA<QkLoop*> loops;
  bare->GetLoops(loops);
  for (uint32_t i = 0; i < loops.GetSize(); ++i) ASSERT_EQ(bare->RemoveLoop(loops[i]), 1000);
  EXPECT_EQ(Tools::CheckFace(bare, 1e-6, 1e-6), 1001);
  EXPECT_TRUE(TraceSays(1001, "a face without loops")) << DescribeTrace();
  qkos_ClearTrace();
  for (uint32_t i = 0; i < loops.GetSize(); ++i) ASSERT_EQ(bare->InsertLoop(loops[i]), 1000);
}

// A joint that gapes beyond the tolerance is reported (1001) by the loop check; the face check
// goes on, since the loop's sense still holds.
TEST_F(TrimKernelCurvesTest, CheckFaceFailsOnGapingLoop) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, solid::Square(1)));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  QkTA<QkLoopuse*> loopuses;
  face->GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  loopuses[0]->GetEdgeuses(uses);
  QkBSplineCurve* shifted = Line(context, P(0.2, 0.2), P(1.2, 0.2));
  ASSERT_EQ(uses[0]->SetUVTrimCurve(shifted, 0.0), 1000);
  EXPECT_EQ(Tools::CheckFace(face, 1e-6, 1e-6), 1000);
  EXPECT_TRUE(TraceSays(1001, "the UV curves of a loop leave a gap in space at a joint"))
      << DescribeTrace();
  qkos_ClearTrace();
}

}  // namespace
}  // namespace zvtrimtest
