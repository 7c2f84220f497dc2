// Kernel poly-B-reps as Gexa meshes (vertices merged within the tolerance, short normals left
// unset, a face with a hole refused), Gexa curves cleaned through the kernel (tolerance 0
// working at 0.001, an edge cleaning stopped by a failing edge keeping the earlier new curves)
// and a kernel B-rep rebuilt from its Gexa form.
#include <gtest/gtest.h>

#include <vector>

#include "qk/QkPoly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaMesh.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaStraight.h"
#include "ZvRuvoClean.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"
#include "ZvRuvoTrimmingTools.h"

namespace {

using namespace zvexporttest;

class ZvRuvoExportMeshTest : public ExportTest {
 protected:
  QkPolyBrep* brep = nullptr;
  void SetUp() override {
    ExportTest::SetUp();
    brep = new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
  }
  void TearDown() override {
    delete brep;
    ExportTest::TearDown();
  }
  // One face of loops of points (each corner its own poly vertex), every corner with the normal
  // and the texture coordinate (its index, 0).
  void Face(const std::vector<std::vector<QkVector3d>>& loops, const QkVector3d& normal) {
    QkPolyFace* face = new (brep) QkPolyFace(1e-6, brep, nullptr, nullptr);
    ASSERT_NE(face, nullptr);
    for (const std::vector<QkVector3d>& points : loops) {
      QkPolyLoop* loop = new (brep) QkPolyLoop(face);
      QkVector3d sum(0, 0, 0);
      for (size_t i = 0; i < points.size(); ++i) {
        QkPolyEdge* edge = nullptr;
        QkPolyVertex* vertex = nullptr;
        ASSERT_EQ(loop->AddEdge(1e-6, points[i], points[(i + 1) % points.size()], nullptr,
                                nullptr, brep, edge, sum, vertex),
                  1000);
        QkPolyVertAuxData* aux = new (context) QkPolyVertAuxData();
        aux->SetNormal(normal);
        aux->SetUV(static_cast<double>(i), 0.0);
        edge->AddAuxData(aux);
      }
      ASSERT_EQ(loop->FinishEdgeLoop(brep, sum), 1000);
    }
  }
};

// Two triangles sharing an edge, one corner 1e-7 off the other's: the near corners become one
// mesh vertex; normals of length 0.001 are left unset, texture coordinates set all the same.
TEST_F(ZvRuvoExportMeshTest, NearVerticesMergeAndShortNormalsStayUnset) {
  for (double length : {1.0, 0.001}) {
    SCOPED_TRACE(length);
    delete brep;
    brep = new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    const QkVector3d n(0, 0, length);
    Face({{QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)}}, n);
    Face({{QkVector3d(1, 0, 0), QkVector3d(1, 1, 0), QkVector3d(1e-7, 1, 0)}}, n);
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    ZvStdAutoPtr<ZvGexaMesh> mesh;
    ASSERT_EQ(converter.ConvertQkPolyBrep(brep, mesh), ZV_OK);
    ASSERT_NE(mesh.get(), nullptr);
    EXPECT_EQ(mesh->GetComponents().GetNumberVertices(), 4u);
    EXPECT_EQ(mesh->GetNumberFacets(), 2u);
    EXPECT_EQ(mesh->HasVertexNormals(), length > 0.5);
    EXPECT_TRUE(mesh->HasTextureCoordinates());
  }
}

TEST_F(ZvRuvoExportMeshTest, AFaceWithAHoleIsRefused) {
  Face({{QkVector3d(0, 0, 0), QkVector3d(4, 0, 0), QkVector3d(4, 4, 0), QkVector3d(0, 4, 0)},
        {QkVector3d(1, 1, 0), QkVector3d(1, 2, 0), QkVector3d(2, 2, 0), QkVector3d(2, 1, 0)}},
       QkVector3d(0, 0, 1));
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  ZvStdAutoPtr<ZvGexaMesh> mesh;
  EXPECT_EQ(converter.ConvertQkPolyBrep(brep, mesh), ZV_FAIL);
}

using ZvRuvoCleanTest = ExportTest;

// The worker's tolerance rules: 0 works (at 0.001), 1e-9 works (at 1e-6).
TEST_F(ZvRuvoCleanTest, CurvesComeBackAsNurbsAtAnyTolerance) {
  ZvGexaStraight straight(point{0, 0, 0}, point{3, 4, 0});
  for (double tolerance : {0.0, 1e-9, 1e-3}) {
    SCOPED_TRACE(tolerance);
    ZvStdAutoPtr<ZvGexaCurve> cleaned;
    ASSERT_EQ(ZvGexaCurveCleanViaRuvo(&straight, tolerance, stack(), cleaned), ZV_OK);
    ASSERT_NE(cleaned.get(), nullptr);
    EXPECT_EQ(cleaned->GetMinorType(), kZvGexaCurveNurbs);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(cleaned->GetParameterRange(t0, t1), ZV_OK);
    point end{};
    ASSERT_EQ(cleaned->Evaluate(t1, end), ZV_OK);
    EXPECT_NEAR(end.x, 3, 1e-12);
    EXPECT_NEAR(end.y, 4, 1e-12);
  }
}

// Edges in index order: the first cleaned, the second (a NURBS curve without a record) fails and
// stops the cleaning, the third keeps its straight.
TEST_F(ZvRuvoCleanTest, AFailingEdgeStopsTheCleaningAndKeepsTheEarlierCurves) {
  ZvGexaSolidComponents store;
  uint32_t a = 0, b = 0, e = 0;
  ASSERT_EQ(store.AddVertex(point{0, 0, 0}, a), ZV_OK);
  ASSERT_EQ(store.AddVertex(point{1, 0, 0}, b), ZV_OK);
  ASSERT_EQ(store.AddEdge(a, new ZvGexaStraight(point{0, 0, 0}, point{1, 0, 0}), true, b, 1e-6, e),
            ZV_OK);
  ASSERT_EQ(store.AddEdge(a, new ZvGexaCURVE(nullptr, stack()), true, b, 1e-6, e), ZV_OK);
  ASSERT_EQ(store.AddEdge(a, new ZvGexaStraight(point{0, 0, 0}, point{1, 0, 0}), true, b, 1e-6, e),
            ZV_OK);
  ZvGexaBrep solid(store);
  EXPECT_NE(ZvGexaBrepEdgesCleanViaRuvo(&solid, 1e-6, stack()), ZV_OK);
  EXPECT_EQ(store.GetEdge(0).p_curve->GetMinorType(), kZvGexaCurveNurbs);
  EXPECT_EQ(store.GetEdge(1).p_curve->GetMinorType(), kZvGexaCurveNurbs);
  EXPECT_EQ(static_cast<const ZvGexaCURVE*>(store.GetEdge(1).p_curve)->GetCurve(), nullptr);
  EXPECT_EQ(store.GetEdge(2).p_curve->GetMinorType(), kZvGexaCurveStraight);

  // A solid without edges is left as it is.
  ZvGexaSolidComponents empty;
  ZvGexaBrep none(empty);
  EXPECT_EQ(ZvGexaBrepEdgesCleanViaRuvo(&none, 1e-6, stack()), ZV_OK);
}

// The block with the hole through it rebuilt from its own Gexa form keeps its volume; the input
// B-rep is left as it was (no parameter-space curves made on it).
TEST_F(ZvRuvoCleanTest, ABrepRebuiltFromItsGexaFormKeepsItsVolume) {
  QkBrep* block = solid::Build(context, solid::BlockWithHole());
  ASSERT_NE(block, nullptr);
  ASSERT_FALSE(ZvRuvoTrimmingTools::AreUVCurvesPresent(block));
  QkBrep* clean = nullptr;
  ASSERT_EQ(ZvRuvoBrepClean(context, block, 1e-6, clean), ZV_OK);
  ASSERT_NE(clean, nullptr);
  EXPECT_NEAR(Volume(*clean), 840.0, 840.0 * 1e-7);
  EXPECT_TRUE(qkcheck::CheckBrep(*clean).valid);
  EXPECT_FALSE(ZvRuvoTrimmingTools::AreUVCurvesPresent(block));
  EXPECT_NEAR(Volume(*block), 840.0, 840.0 * 1e-12);
  delete clean;
  delete block;
}

}  // namespace
