// The shell exporter through ConvertQkBrep: kernel B-reps of solids, cavities, several bodies and
// sheets become Gexa B-reps and non-manifold B-reps of the right shape; faces through
// ConvertQkFace keep their loops in their surface's sense.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "QkMergeFixtures.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"

namespace {

using namespace zvexporttest;

using ZvRuvoShellExporterTest = ExportTest;

// Converts the B-rep (deleted) and hands out the solid with the code.
inline ZvGexaAbstractSolid* Convert(QkBrep* brep, stacks* s, ZvResultCode& rc) {
  ZvRuvoToGexaObject converter(s, 1e-6);
  ZvGexaAbstractSolid* solid = nullptr;
  rc = converter.ConvertQkBrep(brep, solid);
  delete brep;
  return solid;
}

TEST_F(ZvRuvoShellExporterTest, OneSolidIsOneBodyWithItsOuterShell) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(
      Convert(solid::Build(context, solid::UnitCube()), stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep& brep = *static_cast<const ZvGexaBrep*>(solid.get());
  EXPECT_FALSE(brep.IsOpenShell());
  ASSERT_EQ(brep.GetClosedShells().size(), 1u);
  EXPECT_FALSE(brep.GetClosedShells()[0].second);
  EXPECT_EQ(brep.GetClosedShells()[0].first->CountFaces(), 6u);
  const ZvGexaSolidComponents& store = brep.GetComponents();
  EXPECT_EQ(store.GetNumberFaces(), 6u);
  EXPECT_EQ(store.GetNumberEdges(), 12u);
  EXPECT_EQ(store.GetNumberVertices(), 8u);
}

// The cavity's shell is built from the cavity's side and written as recorded (flag true), the
// outer shell reversed (flag false).
TEST_F(ZvRuvoShellExporterTest, ACavityIsAVoidShellSeenFromTheCavity) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(BlockWithCavity(context), stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep& brep = *static_cast<const ZvGexaBrep*>(solid.get());
  ASSERT_EQ(brep.GetClosedShells().size(), 2u);
  EXPECT_FALSE(brep.GetClosedShells()[0].second);
  EXPECT_TRUE(brep.GetClosedShells()[1].second);
  EXPECT_EQ(brep.GetClosedShells()[1].first->CountFaces(), 6u);
}

// A body inside the cavity is found through the cavity's region before the solid around it is
// finished: the inner body first, then the block with its outer and void shells. Written as SAT
// and read back, the two bodies come in that order with their faces and volumes.
TEST_F(ZvRuvoShellExporterTest, ABodyInsideACavityComesBeforeTheSolidAroundIt) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(BlockWithBodyInCavity(context), stack(), rc));
  EXPECT_EQ(rc, ZV_OK) << DescribeTrace();
  ASSERT_NE(solid.get(), nullptr);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = *static_cast<const ZvGexaNMTBrep*>(solid.get());
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  EXPECT_EQ(nmt.GetNMTShells().size(), 0u);
  EXPECT_EQ(nmt.GetComponents().GetNumberFaces(), 18u);
  const ZvGexaBrep& inner = *nmt.GetBreps()[0];
  const ZvGexaBrep& outer = *nmt.GetBreps()[1];
  minmaxbox box{};
  ASSERT_EQ(inner.GetMinMaxBox(box), ZV_OK);
  EXPECT_NEAR(box.xmin, 4.5, 0.01);
  EXPECT_NEAR(box.xmax, 5.5, 0.01);
  ASSERT_EQ(inner.GetClosedShells().size(), 1u);
  EXPECT_FALSE(inner.GetClosedShells()[0].second);
  EXPECT_EQ(inner.GetClosedShells()[0].first->CountFaces(), 6u);
  ASSERT_EQ(outer.GetMinMaxBox(box), ZV_OK);
  EXPECT_NEAR(box.xmax, 10.0, 0.01);
  ASSERT_EQ(outer.GetClosedShells().size(), 2u);
  EXPECT_FALSE(outer.GetClosedShells()[0].second);
  EXPECT_TRUE(outer.GetClosedShells()[1].second);
  EXPECT_EQ(outer.GetClosedShells()[0].first->CountFaces(), 6u);
  EXPECT_EQ(outer.GetClosedShells()[1].first->CountFaces(), 6u);
  // The void shell is the cavity's, not the inner body's.
  for (const auto& f : outer.GetClosedShells()[1].first->GetFaces())
    for (const auto& g : inner.GetClosedShells()[0].first->GetFaces()) EXPECT_NE(f.first, g.first);

  const std::string path = Scratch("body-in-cavity.sat");
  ASSERT_EQ(WriteSolid(*solid.get(), path), ZV_OK) << DescribeTrace();
  KeepingReceptacle back;
  ASSERT_EQ(ImportBreps(context, path, back), ZV_OK) << path;
  ASSERT_EQ(back.breps.size(), 2u);
  const struct {
    uint32_t faces;
    double volume;
  } expected[2] = {{6, 1.0}, {12, 992.0}};
  for (size_t i = 0; i < 2; ++i) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*back.breps[i]);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_TRUE(check.solid);
    EXPECT_EQ(check.faces, expected[i].faces);
    EXPECT_NEAR(check.nativeVolume, expected[i].volume, 1e-7 * expected[i].volume);
  }
}

TEST_F(ZvRuvoShellExporterTest, TwoDisjointSolidsAreTwoBodiesInShellOrder) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(
      Convert(Merged(CubeAt(context, 0), CubeAt(context, 3, 2)), stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = *static_cast<const ZvGexaNMTBrep*>(solid.get());
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  EXPECT_EQ(nmt.GetNMTShells().size(), 0u);
  // The first body is the unit cube (its faces come first in the store).
  minmaxbox box{};
  ASSERT_EQ(nmt.GetBreps()[0]->GetMinMaxBox(box), ZV_OK);
  EXPECT_NEAR(box.xmax, 1.0, 0.01);
}

// Two cubes sharing a face (the kernel's non-manifold merge): two bodies whose outer shells use
// one Gexa face between them.
TEST_F(ZvRuvoShellExporterTest, TwoSolidsSharingAFaceShareItsGexaFace) {
  QkBrep* a = solid::CubeAt(context, 0);
  QkBrep* b = solid::CubeAt(context, 1);
  ASSERT_TRUE(a && b);
  {
    QkMerge merge(context, a, b, a->GetTolerance(), 0.35);
    ASSERT_EQ(solid::RelateShared(merge, *a, *b), 8u);
    QkBrep* result = a;
    ASSERT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, result), 1000);
  }
  delete b;
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(a, stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = *static_cast<const ZvGexaNMTBrep*>(solid.get());
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  EXPECT_EQ(nmt.GetComponents().GetNumberFaces(), 11u);
  std::set<unsigned> first, both;
  for (const auto& f : nmt.GetBreps()[0]->GetClosedShells()[0].first->GetFaces())
    first.insert(f.first);
  for (const auto& f : nmt.GetBreps()[1]->GetClosedShells()[0].first->GetFaces())
    if (first.count(f.first)) both.insert(f.first);
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(both.size(), 1u);
}

// A square fin hanging from an edge of a cube: the cube's body and a one-face body for the fin.
TEST_F(ZvRuvoShellExporterTest, ADanglingFaceIsABodyOfItsOwn) {
  using solid::V;
  QkBrep* cube = solid::CubeAt(context, 0);
  solid::BodySpec fin;
  fin.closed = false;
  fin.vertices = {V(1, 0, 0), V(2, 0, 0), V(2, 0, 1), V(1, 0, 1)};
  fin.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  fin.faces = {{V(1, 0, 0), V(0, -1, 0), {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}}};
  QkBrep* sheet = solid::Build(context, fin);
  ASSERT_TRUE(cube && sheet);
  ASSERT_EQ(solid::SetPlanarUVCurves(*sheet), 1000);
  {
    QkMerge merge(context, cube, sheet, cube->GetTolerance(), 0.35);
    ASSERT_EQ(solid::RelateShared(merge, *cube, *sheet), 3u);
    QkBrep* result = cube;
    ASSERT_EQ(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, result), 1000);
  }
  delete sheet;
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(cube, stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = *static_cast<const ZvGexaNMTBrep*>(solid.get());
  ASSERT_EQ(nmt.GetBreps().size(), 2u);
  EXPECT_EQ(nmt.GetBreps()[0]->CountFaces(), 6u);
  EXPECT_EQ(nmt.GetBreps()[1]->CountFaces(), 1u);
}

TEST_F(ZvRuvoShellExporterTest, AnOpenSheetIsOneOpenBody) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(
      Convert(solid::Build(context, solid::TwoSquares()), stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep& brep = *static_cast<const ZvGexaBrep*>(solid.get());
  EXPECT_TRUE(brep.IsOpenShell());
  ASSERT_EQ(brep.GetOpenShells().size(), 1u);
  EXPECT_EQ(brep.GetOpenShells()[0]->CountFaces(), 2u);
  EXPECT_EQ(brep.GetComponents().GetNumberEdges(), 7u);
}

TEST_F(ZvRuvoShellExporterTest, ANonManifoldSheetIsOneBodyPerFace) {
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(
      Convert(solid::Build(context, ThreeFins()), stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorNMTBrep);
  const ZvGexaNMTBrep& nmt = *static_cast<const ZvGexaNMTBrep*>(solid.get());
  ASSERT_EQ(nmt.GetBreps().size(), 3u);
  for (const ZvGexaBrep* body : nmt.GetBreps()) {
    EXPECT_TRUE(body->IsOpenShell());
    EXPECT_EQ(body->CountFaces(), 1u);
  }
}

// A shell that is not one connected piece fails the walk: the faces come out as an exploded body
// with the warning 2352.
TEST_F(ZvRuvoShellExporterTest, AFailedWalkGivesTheExplodedBodyWithAWarning) {
  QkBrep* brep = solid::Build(context, TwoCubesInOneShell());
  ASSERT_NE(brep, nullptr);
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(brep, stack(), rc));
  EXPECT_EQ(rc, kZvExportedWithProblems);
  ASSERT_NE(solid.get(), nullptr);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep& body = *static_cast<const ZvGexaBrep*>(solid.get());
  EXPECT_TRUE(body.IsOpenShell());
  EXPECT_EQ(body.GetOpenShells().size(), 12u);
  // No edge is shared between two faces (what the failed walk stored stays unreferenced).
  const ZvGexaSolidComponents& store = body.GetComponents();
  std::set<uint32_t> edges;
  size_t uses = 0;
  for (const ZvGexaShell* shell : body.GetOpenShells())
    for (const auto& face : shell->GetFaces())
      for (uint32_t loop : store.GetFace(face.first)->p_loop_indices)
        for (const ZvGexaSolidEdgeUse* use : store.GetLoop(loop)->p_edge_uses) {
          edges.insert(use->p_index);
          ++uses;
        }
  EXPECT_EQ(uses, 48u);
  EXPECT_EQ(edges.size(), 48u);
}

// Without shells of face uses the walk finds nothing: an exploded body without faces, 1000.
TEST_F(ZvRuvoShellExporterTest, NoFaceuseShellGivesAnEmptyExplodedBody) {
  QkBrep* brep = new (context) QkBrep();
  QkVertex* vertex = nullptr;
  ASSERT_EQ(brep->MakeShellVertex(QkVector3d(1, 2, 3), vertex), 1000);
  ZvResultCode rc = 0;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(Convert(brep, stack(), rc));
  EXPECT_EQ(rc, ZV_OK);
  ASSERT_NE(solid.get(), nullptr);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  EXPECT_EQ(static_cast<const ZvGexaBrep*>(solid.get())->CountFaces(), 0u);
}

// The bottom face of the block with the hole, for both face senses: the outer loop runs
// counter-clockwise and the hole clockwise in the surface's parameters.
TEST_F(ZvRuvoShellExporterTest, FaceLoopsRunInTheirSurfacesSense) {
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "face against its surface" : "face with its surface");
    QkBrep* brep = solid::Build(context, solid::BlockWithHole());
    ASSERT_NE(brep, nullptr);
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    if (flipped) {
      // A mirror turns every face against its surface, keeping the loops right for it.
      QkAxis2Placement mirror;
      mirror.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
      ASSERT_EQ(brep->Mirror(mirror), 1000);
    }
    QkFace* face = faces[0];
    EXPECT_EQ(face->GetSense(), flipped ? QK_OR_OPPOSITE : QK_OR_SAME);
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    ZvGexaObject* object = nullptr;
    EXPECT_EQ(converter.ConvertQkFace(face, object), ZV_OK);
    delete brep;
    ASSERT_NE(object, nullptr);
    ZvStdAutoPtr<ZvGexaTrimmedSurface> trimmed(static_cast<ZvGexaTrimmedSurface*>(object));
    ASSERT_EQ(trimmed->GetTrimLoops().size(), 2u);
    const ZvGexaTrimLoop* outer = trimmed->GetTrimLoops()[0];
    const ZvGexaTrimLoop* hole = trimmed->GetTrimLoops()[1];
    ASSERT_NE(outer->GetParameterSpaceLoop(), nullptr);
    ASSERT_NE(hole->GetParameterSpaceLoop(), nullptr);
    EXPECT_GT(SignedArea(*outer->GetParameterSpaceLoop()), 0);
    EXPECT_LT(SignedArea(*hole->GetParameterSpaceLoop()), 0);
  }
}

}  // namespace
