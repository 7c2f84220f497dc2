// The kernel's B-reps built without OCCT: the native measures, edits and the infinite region
// work as everywhere; the check entry says the OCCT oracle is not available in this build.
#include <gtest/gtest.h>

#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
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

}  // namespace
