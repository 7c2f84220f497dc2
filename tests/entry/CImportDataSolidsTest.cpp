// Solids through the import entry: the scale a request asks for reaches the B-reps (volumes,
// tolerances), the repairs leave closed B-reps as they were, and a block with a cavity scaled on
// import, exported and imported again keeps its cavity and its scaled volume.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "CDecimalTrackerInterface.h"
#include "CExportData.h"
#include "CImportData.h"
#include "EntryTestSupport.h"
#include "QkBrepCheck.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSurface.h"

namespace {

using zventrytest::EntryTest;

constexpr double kPiForTests = std::numbers::pi;

// One import's outputs; frees what the caller owns.
struct Imported {
  explicit Imported(const QkContext& c) : context(c) {}
  ~Imported() {
    for (uint32_t i = 0; i < count && i < breps.GetSize(); ++i) delete breps[i];
    for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
  }
  int32_t Run(CImportData& request, const std::string& path) {
    double host = 0;
    CDecimalTrackerInterface tracker(0, 1, host);
    return request.ImportFile(context, path.c_str(), tracker, &points, &curves, &surfaces, breps,
                              polyBreps, count, instances, scale, nullptr, 0);
  }
  const QkContext& context;
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> breps;
  QkTA<QkPolyBrep*> polyBreps;
  QkTA<QkAssemblyInstance*> instances;
  uint32_t count = 0;
  double scale = 0;
};

std::string Block() { return std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat"; }
std::string Cavity() { return std::string(ZV_TEST_DATA_DIR) + "/ruvo/box-with-cavity.sat"; }

using CImportDataSolidsTest = EntryTest;
using CImportDataRoundTripTest = zventrytest::LocaleRoundTripTest;

// The millimetre block of 10 x 20 x 30.
TEST_F(CImportDataSolidsTest, TheRequestedScaleReachesTheSolid) {
  struct Case {
    int32_t targetUnits;
    double userScale;
    double scale;
  };
  const Case cases[] = {{10, 1.0, 1.0},          {0, 1.0, 0.001 / 0.0254}, {10, 2.0, 2.0},
                        {10, 1 + 1e-13, 1 + 1e-13}, {10, 1 + 1e-11, 1 + 1e-11}, {4, 1.0, 0.001}};
  double readTolerance = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.targetUnits) + " " + std::to_string(c.userScale));
    Imported out(context);
    CImportData request;
    request.targetUnits = c.targetUnits;
    request.userScale = c.userScale;
    ASSERT_EQ(out.Run(request, Block()), 1000);
    EXPECT_EQ(request.fileUnits, 1);
    EXPECT_DOUBLE_EQ(out.scale, c.scale);
    ASSERT_EQ(out.count, 1u);
    ASSERT_EQ(out.breps.GetSize(), 1u);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*out.breps[0]);
    EXPECT_TRUE(check.valid) << check.problem;
    const double expected = 6000 * c.scale * c.scale * c.scale;
    EXPECT_NEAR(check.occtVolume, expected, 1e-9 * expected);
    const double tolerance = out.breps[0]->GetTolerance();
    if (c.scale == 1.0) readTolerance = tolerance;
    if (c.userScale == 1 + 1e-13) {
      EXPECT_EQ(tolerance, readTolerance) << "nothing transformed";
    }
    if (c.scale != 1.0 && c.userScale != 1 + 1e-13) {
      // Kept between 1e-8 and 1e-3 of the diagonal after scaling.
      const double diagonal = std::sqrt(100.0 + 400 + 900) * c.scale;
      EXPECT_GE(tolerance, 1e-8 * diagonal);
      EXPECT_LE(tolerance, 1e-3 * diagonal);
    }
    qkos_ClearTrace();
  }
}

TEST_F(CImportDataSolidsTest, RepairsLeaveAClosedSolidAsItWas) {
  Imported out(context);
  CImportData request;
  request.sewOpenBreps = 1;
  request.removeDuplicateFaces = 1;
  ASSERT_EQ(out.Run(request, Block()), 1000);
  ASSERT_EQ(out.breps.GetSize(), 1u);
  EXPECT_EQ(out.breps[0]->GetEditingWord(), 0u);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*out.breps[0]);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_EQ(check.faces, 6u);
  EXPECT_NEAR(check.occtVolume, 6000, 1e-9 * 6000);
  qkos_ClearTrace();
}

// Imported at 25.4, written through the export entry and imported again: the cavity stays a
// void region and the volume 25.4^3 times the file's.
TEST_P(CImportDataRoundTripTest, ACavityKeepsItsVoidThroughScaleAndARoundTrip) {
  double base = 0;
  {
    Imported out(context);
    CImportData request;
    ASSERT_EQ(out.Run(request, Cavity()), 1000);
    ASSERT_EQ(out.breps.GetSize(), 1u);
    base = qkcheck::CheckBrep(*out.breps[0]).occtVolume;
    ASSERT_GT(base, 0);
  }
  const double scaled = base * 25.4 * 25.4 * 25.4;
  auto expectCavity = [&](const QkBrep& brep) {
    QkTA<QkRegion*> regions;
    brep.GetRegions(regions);
    uint32_t voids = 0, material = 0;
    for (uint32_t i = 0; i < regions.GetSize(); ++i) {
      if (regions[i]->IsInfinite()) continue;
      (regions[i]->IsVoid() ? voids : material)++;
    }
    EXPECT_EQ(voids, 1u);
    EXPECT_EQ(material, 1u);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtVolume, scaled, 1e-9 * scaled);
  };
  Imported first(context);
  CImportData request;
  request.userScale = 25.4;
  ASSERT_EQ(first.Run(request, Cavity()), 1000);
  ASSERT_EQ(first.breps.GetSize(), 1u);
  expectCavity(*first.breps[0]);
  CExportData exporter;
  exporter.fileType = 3;
  exporter.hostUnits = 3;
  const int32_t written =
      exporter.ExportFile("cavity.sat", nullptr, nullptr, nullptr, nullptr, first.breps);
  ASSERT_TRUE(written == 1000 || written == 2352) << written;
  Imported again(context);
  CImportData plain;
  ASSERT_EQ(again.Run(plain, folder + "/cavity.sat"), 1000);
  ASSERT_EQ(again.breps.GetSize(), 1u);
  expectCavity(*again.breps[0]);
  qkos_ClearTrace();
}

INSTANTIATE_TEST_SUITE_P(Locales, CImportDataRoundTripTest, ::testing::Values(false, true),
                         zventrytest::LocaleName);

// Offset faces move with their B-reps. A solid whose side is an offset cylinder and a whole
// offset torus, imported at the file's millimetres and at inches (targetUnits 0): the same
// B-reps, valid, their volume and area scaled. A body of two parts (a unit cube and a square
// sheet on an offset plane at z = 3) placed by a mirror in x, moved 10 along x and doubled: its
// instance walked into both B-reps at their places (the sheet was lost there while the import
// answered success), or kept as an instance and scaled to inches.
TEST_F(CImportDataSolidsTest, OffsetFacesScaleAndArePlacedWithTheirBreps) {
  const std::string offsets = std::string(ZV_TEST_DATA_DIR) + "/satgexa/offset-faces-700.sat";
  const double inch = 1 / 25.4;
  double volume = 0;
  for (int32_t units : {10, 0}) {
    SCOPED_TRACE(units);
    Imported out(context);
    CImportData request;
    request.targetUnits = units;
    ASSERT_EQ(out.Run(request, offsets), 1000);
    const double s = units == 0 ? inch : 1.0;
    EXPECT_DOUBLE_EQ(out.scale, s);
    ASSERT_EQ(out.breps.GetSize(), 2u);
    const qkcheck::BrepCheck tee = qkcheck::CheckBrep(*out.breps[0]);
    const qkcheck::BrepCheck torus = qkcheck::CheckBrep(*out.breps[1]);
    EXPECT_TRUE(tee.valid) << tee.problem;
    EXPECT_TRUE(tee.solid);
    EXPECT_EQ(tee.faces, 5u);
    // The whole torus of radii 500 and 130 encloses its solid.
    EXPECT_TRUE(torus.valid) << torus.problem;
    EXPECT_TRUE(torus.solid);
    EXPECT_EQ(torus.faces, 1u);
    const double ring = 2 * kPiForTests * kPiForTests * 500 * 130 * 130 * s * s * s;
    EXPECT_NEAR(torus.occtVolume, ring, 1e-9 * ring);
    if (units == 10) {
      volume = tee.occtVolume;
      // The big cylinder of radius 100 and height 300 and the small one's part outside it.
      EXPECT_GT(volume, kPiForTests * 100 * 100 * 300);
    } else {
      EXPECT_NEAR(tee.occtVolume, volume * s * s * s, 1e-8 * volume * s * s * s);
    }
    qkos_ClearTrace();
  }

  const std::string parts =
      std::string(ZV_TEST_DATA_DIR) + "/satgexa/two-parts-offset-mirrored.sat";
  {
    Imported out(context);
    CImportData request;
    ASSERT_EQ(out.Run(request, parts), 1000);
    ASSERT_EQ(out.breps.GetSize(), 2u);
    EXPECT_EQ(out.instances.GetSize(), 0u);
    for (uint32_t i = 0; i < 2; ++i) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*out.breps[i]);
      EXPECT_TRUE(check.valid) << i << ": " << check.problem;
      // The walk places by the instance, mirrors, then scales about the origin: x from 18 to
      // 20 (the box of a curved form reaches a little beyond its face).
      QkExtent3d box;
      ASSERT_EQ(out.breps[i]->CalculateBoundingBox(box, 1), 1000);
      EXPECT_NEAR(box.GetMin().x, 18, 0.01) << i;
      EXPECT_NEAR(box.GetMax().x, 20, 0.01) << i;
      EXPECT_NEAR(box.GetMax().y, 2, 0.01) << i;
      if (check.solid) {
        EXPECT_NEAR(check.occtVolume, 8, 1e-9);
        EXPECT_NEAR(box.GetMax().z, 2, 0.01);
      } else {
        EXPECT_NEAR(check.occtArea, 4, 1e-9);
        EXPECT_NEAR(box.GetMin().z, 6, 0.01);
        EXPECT_NEAR(box.GetMax().z, 6, 0.01);
      }
    }
    qkos_ClearTrace();
  }
  {
    Imported out(context);
    CImportData request;
    request.skipInstances = 0;
    request.targetUnits = 0;
    ASSERT_EQ(out.Run(request, parts), 1000);
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.instances.GetSize(), 1u);
    ASSERT_EQ(out.breps.GetSize(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*out.breps[i]);
      EXPECT_TRUE(check.valid) << i << ": " << check.problem;
      if (check.solid) {
        EXPECT_NEAR(check.occtVolume, inch * inch * inch, 1e-9);
      } else {
        EXPECT_NEAR(check.occtArea, inch * inch, 1e-9);
      }
    }
    qkos_ClearTrace();
  }
}

}  // namespace
