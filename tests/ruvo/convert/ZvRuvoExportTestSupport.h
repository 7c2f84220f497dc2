// Helpers of the export converter's tests: a converter over its own work stack in the pooled
// kernel context, the road back (a Gexa solid written through the SAT creator into a file, and
// that file imported again into kernel B-reps), and measures of Gexa loops in their surface's
// parameters.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "QkBrepCheck.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvOptions.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvSatFile.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

namespace zvexporttest {

// A receptacle that keeps the B-reps an import hands over (deleted with it).
class KeepingReceptacle : public zvconverttest::RecordingReceptacle {
 public:
  std::vector<QkBrep*> breps;
  ~KeepingReceptacle() override {
    for (QkBrep* b : breps) delete b;
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    breps.push_back(brep);
    return ZV_OK;
  }
};

// Writes the solid (a B-rep, or the members of a non-manifold B-rep) as a SAT file at `path`,
// with the creator's analytic records when asked.
inline ZvResultCode WriteSolid(const ZvGexaAbstractSolid& solid, const std::string& path,
                               bool analytic = false) {
  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  if (analytic) {
    creator.SetStraightWriting(true);
    creator.SetCircleWriting(true);
    creator.SetAnalyticSurfaceWriting(true);
  }
  ZvResultCode rc = creator.Prelude(ZvStdString(path.c_str()));
  if (rc == ZV_OK) {
    if (solid.GetMajorType() == kZvGexaMajorBrep)
      rc = creator.WriteBrep(static_cast<const ZvGexaBrep*>(&solid));
    else
      rc = creator.WriteNMTBrep(static_cast<const ZvGexaNMTBrep*>(&solid));
  }
  if (rc == ZV_OK) rc = creator.Postlude();
  if (rc != ZV_OK) return rc;
  std::string text;
  rc = sattest::WriteText(file, text);
  std::ofstream(path, std::ios::binary) << text;
  return rc;
}

// Imports the SAT file's bodies into kernel B-reps of the context.
inline ZvResultCode ImportBreps(const QkContext& context, const std::string& path,
                                KeepingReceptacle& receptacle,
                                std::vector<std::string>* lines = nullptr) {
  zvconverttest::LineLogger logger;
  struct Keep {
    zvconverttest::LineLogger& logger;
    std::vector<std::string>* lines;
    ~Keep() {
      if (lines) *lines = logger.lines;
    }
  } keep{logger, lines};
  ZvGexaStack stack;
  ZvImportOptions options;
  ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
  return ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger, options,
                       nullptr);
}

// The native volume of the B-rep's solids.
inline double Volume(const QkBrep& brep) {
  double volume = NAN;
  EXPECT_EQ(qkcheck::NativeVolume(brep, volume), 1000);
  return volume;
}

// Twice the signed area that the curve's points enclose in their x-y plane, from `samples`
// points per member (a composite's members in order).
inline double SignedArea(const ZvGexaCurve& curve, int samples = 16) {
  std::vector<point> points;
  auto add = [&](const ZvGexaCurve& c) {
    double t0 = 0, t1 = 0;
    EXPECT_EQ(c.GetParameterRange(t0, t1), ZV_OK);
    for (int k = 0; k < samples; ++k) {
      point p{};
      EXPECT_EQ(c.Evaluate(t0 + (t1 - t0) * k / samples, p), ZV_OK);
      points.push_back(p);
    }
  };
  if (curve.GetMinorType() == kZvGexaCurveComposite) {
    const ZvGexaCompositeCurve& composite = static_cast<const ZvGexaCompositeCurve&>(curve);
    for (ZvGexaCurve* const* m = composite.Begin(); m != composite.End(); ++m) add(**m);
  } else {
    add(curve);
  }
  double area = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const point& a = points[i];
    const point& b = points[(i + 1) % points.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// A test with the pooled kernel context and a converter over a work stack of its own.
class ExportTest : public zvruvotest::RuvoTest {
 protected:
  ZvGexaStack stack;
  std::string folder;

  void SetUp() override {
    zvruvotest::RuvoTest::SetUp();
    qkos_ClearTrace();
  }
  std::string Scratch(const std::string& name) {
    if (folder.empty())
      folder = zvtest::MakeScratchFolder(std::filesystem::temp_directory_path().string() +
                                         "/zvexport");
    return folder + "/" + name;
  }
  void TearDown() override {
    if (!folder.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
    zvruvotest::RuvoTest::TearDown();
  }
};

}  // namespace zvexporttest
