// The kernel's B-reps built without OCCT: the native measures, edits and the infinite region
// work as everywhere; the check entry says the OCCT oracle is not available in this build. Planar
// faces make their trim curves natively; a face on a cylinder cannot have its edges projected.
#include <gtest/gtest.h>

#include "QkBrepCheck.h"
#include "QkCurvedFixtures.h"
#include "QkSolidFixtures.h"
#include "qk/QkGrid.h"
#include "qk/QkAxis2Placement.h"
#include "qk/qkos.h"

namespace {

TEST(KernelBrepWithoutOcct, NativeMeasuresWorkAndTheOracleIsAbsent) {
  QkContext context;
  EXPECT_FALSE(qkcheck::OcctAvailable());
  for (bool insideOut : {false, true}) {
    solid::BodySpec body = solid::BlockWithHole();
    body.insideOut = insideOut;
    QkBrep* brep = solid::Build(context, body);
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(solid::SetPlanarUVCurves(*brep), 1000);
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000);
    QkVector3d two(2, 2, 2);
    ASSERT_EQ(brep->Transform(QkAxis2Placement(), &two), 1000);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_EQ(check.nativeCode, 1000);
    EXPECT_TRUE(check.solid);
    EXPECT_NEAR(check.nativeVolume, 840.0 * 8, 1e-9);
    EXPECT_EQ(check.occtCode, 1001);
    EXPECT_EQ(check.problem, "not available in this build");
    EXPECT_FALSE(check.valid);
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    const qkcheck::BrepCheck face = qkcheck::CheckFace(*faces[0]);
    EXPECT_NEAR(face.nativeArea, 4 * 84.0, 1e-9);
    EXPECT_EQ(face.occtCode, 1001);
    delete brep;
  }
  qkos_ClearTrace();
}

// Trim curves without OCCT: a plane's are exact and native, a cylinder's face answers 1001 "not
// available in this build" with nothing installed, and so does cutting it at its seam.
TEST(KernelBrepWithoutOcct, PlanarTrimCurvesAreNativeAndACylinderIsRefused) {
  QkContext context;
  curved::Body body;
  curved::Box(context, body, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  body.vertices.push_back(QkVector3d(7, 5, 0));
  body.vertices.push_back(QkVector3d(7, 5, 10));
  body.edges.push_back({curved::Circle(context, QkVector3d(5, 5, 0), 2), 8, 8});
  body.edges.push_back({curved::Circle(context, QkVector3d(5, 5, 10), 2), 9, 9});
  body.faces[0].loops.push_back({{12, 1}});
  body.faces[1].loops.push_back({{13, 0}});
  body.faces.push_back(
      {curved::Cone(context, QkVector3d(5, 5, 0), 2, 0, 10), true, {{{12, 1}}, {{13, 0}}}});
  QkBrep* brep = curved::Build(context, body);
  ASSERT_NE(brep, nullptr);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 7u);
  double r[6];
  for (uint32_t f = 0; f < 6; ++f) {
    EXPECT_EQ(faces[f]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]),
              1000);
    EXPECT_LE(r[0], 1e-12);  // exact
  }
  double area = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*faces[0], area), 1000);
  EXPECT_NEAR(area, 100 - 4 * 3.14159265358979323846, 1e-9);
  qkos_ClearTrace();
  EXPECT_EQ(faces[6]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]),
            1001);
  bool said = false;
  for (const QkosTraceEntry& e : qkos_GetTrace()) said = said || e.text == "not available in this build";
  EXPECT_TRUE(said);
  QkTA<QkLoopuse*> loopuses;
  faces[6]->GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  loopuses[0]->GetEdgeuses(uses);
  EXPECT_EQ(uses[0]->GetUVTrimCurve(), nullptr);
  qkos_ClearTrace();
  QkTA<QkFace*> split;
  EXPECT_EQ(QkTrimmingTools::SplitAtSeams(context, 0.0, brep, split, 0), 1001);
  brep->GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), 7u);
  EXPECT_EQ(brep->ValidatePointers(), 1000);
  qkos_ClearTrace();
  delete brep;
}

}  // namespace
