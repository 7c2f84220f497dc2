// The SAT write chain: nothing given writes the header alone, loose surfaces become one-face
// bodies whose attributes stay on the caller's surfaces, and kernel B-reps written through the
// export entry come back through the import entry as they were.
#include <gtest/gtest.h>

#include <string>

#include "CDecimalTrackerInterface.h"
#include "CExportData.h"
#include "CImportData.h"
#include "EntryTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
#include "ZvHeaderInfo.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoSat.h"
#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkSurface.h"

namespace {

using zventrytest::EntryTest;

using ZvRuvoSatWriteTest = EntryTest;
using ZvRuvoSatRoundTripTest = zventrytest::LocaleRoundTripTest;

TEST_F(ZvRuvoSatWriteTest, NothingGivenWritesTheHeaderAlone) {
  ZvNullLogger logger;
  const ZvExportOptions options;
  ZvHeaderInfo header;
  ASSERT_EQ(ZvRuvoSatWrite("empty.sat", logger, options, header, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr),
            1000);
  const std::string text = Read(folder + "/empty.sat");
  EXPECT_EQ(text.rfind("500 0 0 0", 0), 0u) << text;
  EXPECT_NE(text.find("End-of-ACIS-data"), std::string::npos) << text;
}

TEST_F(ZvRuvoSatWriteTest, ANullNameIsRefused) {
  ZvNullLogger logger;
  const ZvExportOptions options;
  ZvHeaderInfo header;
  EXPECT_EQ(ZvRuvoSatWrite(nullptr, logger, options, header, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            1001);
  qkos_ClearTrace();
}

// Keeps the warnings sent, a line each.
class WarningLogger : public ZvNullLogger {
 public:
  using ZvNullLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    if (severity == ZvSeverityWarning) warnings += std::string(text.c_str()) + "\n";
    return ZV_OK;
  }
  std::string warnings;
};

// A wedge whose loops' curves end apart at its tolerant vertices: at the default version they go
// out tolerant and the log says nothing; at a version without tolerant records they go out plain
// and the log names each, where and how far its edges end from it.
TEST_F(ZvRuvoSatWriteTest, TolerancesTheVersionCannotHoldAreNamedInTheLog) {
  const std::string in =
      std::string(ZV_TEST_DATA_DIR) + "/seams/wedge-tolerant-joints-seam-0.sat";
  zventrytest::ImportOutputs outputs(context);
  CImportData importer;
  ASSERT_EQ(outputs.Import(importer, in.c_str()), 1000);
  ASSERT_EQ(outputs.breps.GetSize(), 1u);
  for (const int32_t version : {500, 400}) {
    SCOPED_TRACE(version);
    WarningLogger logger;
    ZvExportOptions options;
    ASSERT_EQ(options.FileVersion.Set(version), ZV_OK);
    ZvHeaderInfo header;
    ASSERT_EQ(ZvRuvoSatWrite("out.sat", logger, options, header, nullptr, nullptr, nullptr,
                             nullptr, &outputs.breps, nullptr, nullptr),
              1000);
    const std::string text = Read(folder + "/out.sat");
    if (version == 500) {
      EXPECT_NE(text.find(" tvertex-vertex "), std::string::npos) << text;
      EXPECT_EQ(logger.warnings, "");
    } else {
      EXPECT_EQ(text.find("tvertex"), std::string::npos) << text;
      EXPECT_NE(logger.warnings.find("Vertex at ("), std::string::npos) << logger.warnings;
      EXPECT_NE(logger.warnings.find("but goes out plain: version 400 has no tolerant records"),
                std::string::npos)
          << logger.warnings;
    }
  }
  qkos_ClearTrace();
}

// A loose surface is written as a one-face body with the surface's attributes: read back, it is
// one open face of the surface's area carrying its colour. The body made for it shares the
// surface's attributes; deleting it at the end of the call leaves them on the caller's surface.
TEST_P(ZvRuvoSatRoundTripTest, ALooseSurfaceKeepsItsColour) {
  QkBSplineSurface* patch = nullptr;
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(0, 0, 0),
                                                    QkVector3d(0, 1, 0), QkVector3d(1, 0, 0),
                                                    QkVector3d(1, 1, 0), patch),
            1000);
  QkSurface* surface = patch;
  QkAttribute* colour =
      new (context) QkVector3dAttribute(100, QkVector3d(0.25, 0.5, 0.75), QK_ATTRIBUTE_COPY_AND_SPLIT);
  ASSERT_EQ(surface->AddAttribute(colour), 1000);
  QkTA<QkSurface*> surfaces;
  surfaces.Add(surface);
  ZvNullLogger logger;
  const ZvExportOptions options;
  ZvHeaderInfo header;
  EXPECT_EQ(ZvRuvoSatWrite("surface.sat", logger, options, header, nullptr, nullptr,
                           &surfaces, nullptr, nullptr, nullptr, nullptr),
            1000);
  EXPECT_EQ(surface->FindAttribute(100), colour);
  const double* v = colour->GetDoubleElementsAddress();
  EXPECT_EQ(v[1], 0.5);
  delete surface;

  zventrytest::ImportOutputs back(context);
  CImportData importer;
  ASSERT_EQ(back.Import(importer, "surface.sat"), 1000);
  ASSERT_EQ(back.breps.GetSize(), 1u);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*back.breps[0]);
  EXPECT_FALSE(check.solid);
  EXPECT_EQ(check.faces, 1u);
  EXPECT_NEAR(check.occtArea, 1.0, 1e-9);
  QkTA<QkFace*> faces;
  ASSERT_EQ(back.breps[0]->GetFaces(faces), 1000);
  ASSERT_EQ(faces.GetSize(), 1u);
  const QkAttribute* found = faces[0]->FindAttribute(100);
  if (found == nullptr) found = back.breps[0]->FindAttribute(100);
  ASSERT_NE(found, nullptr) << "the colour did not come back";
  ASSERT_GE(found->GetNumDoubleElements(), 3u);
  const double* read = found->GetDoubleElementsAddress();
  EXPECT_NEAR(read[0], 0.25, 1e-9);
  EXPECT_NEAR(read[1], 0.5, 1e-9);
  EXPECT_NEAR(read[2], 0.75, 1e-9);
  qkos_ClearTrace();
}

// Kernel B-reps written through the export entry and read back through the import entry:
// each manifold solid comes back as one solid with its faces and volume, every other B-rep as
// one open one-face B-rep per face with its area.
TEST_P(ZvRuvoSatRoundTripTest, BrepsComeBackThroughExportAndImport) {
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  QkBrep* holed = solid::Build(context, solid::BlockWithHole());
  QkBrep* sheet = solid::Build(context, solid::TwoSquares());
  ASSERT_TRUE(cube && holed && sheet);
  // Moved off the whole numbers, so that the file holds fractions.
  QkAxis2Placement moved;
  ASSERT_EQ(moved.SetCanonical(QkVector3d(0.375, -1.25, 2.5), QkVector3d(1, 0, 0),
                               QkVector3d(0, 1, 0)),
            1000);
  for (QkBrep* b : {cube, holed, sheet}) {
    ASSERT_EQ(b->Transform(moved, nullptr), 1000);
    ASSERT_EQ(solid::SetPlanarUVCurves(*b), 1000);
  }
  QkTA<QkBrep*> breps;
  breps.Add(sheet);
  breps.Add(cube);
  breps.Add(holed);
  CExportData exporter;
  exporter.fileType = 3;
  exporter.hostUnits = 3;
  const int32_t written =
      exporter.ExportFile("round.sat", nullptr, nullptr, nullptr, nullptr, breps);
  EXPECT_EQ(written, 1000);
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> back;
  QkTA<QkPolyBrep*> polyBreps;
  QkTA<QkAssemblyInstance*> instances;
  uint32_t count = 0;
  double scale = 0, host = 0;
  CDecimalTrackerInterface tracker(0, 1, host);
  CImportData importer;
  ASSERT_EQ(importer.ImportFile(context, "round.sat", tracker, &points, &curves, &surfaces, back,
                                polyBreps, count, instances, scale, nullptr, 0),
            1000);
  // The sheet's two faces first, then the two solids.
  ASSERT_EQ(back.GetSize(), 4u);
  for (uint32_t i = 0; i < 2; ++i) {
    const qkcheck::BrepCheck c = qkcheck::CheckBrep(*back[i]);
    EXPECT_FALSE(c.solid);
    EXPECT_EQ(c.faces, 1u);
    EXPECT_NEAR(c.occtArea, 1.0, 1e-9);
  }
  const double volumes[] = {1.0, 840.0};
  const uint32_t faceCounts[] = {6, 10};
  for (uint32_t i = 0; i < 2; ++i) {
    const qkcheck::BrepCheck c = qkcheck::CheckBrep(*back[2 + i]);
    EXPECT_TRUE(c.solid);
    EXPECT_TRUE(c.valid) << c.problem;
    EXPECT_EQ(c.faces, faceCounts[i]);
    EXPECT_NEAR(c.occtVolume, volumes[i], 1e-9 * volumes[i]);
  }
  for (uint32_t i = 0; i < back.GetSize(); ++i) delete back[i];
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
  delete cube;
  delete holed;
  delete sheet;
  qkos_ClearTrace();
}

INSTANTIATE_TEST_SUITE_P(Locales, ZvRuvoSatRoundTripTest, ::testing::Values(false, true),
                         zventrytest::LocaleName);

}  // namespace
