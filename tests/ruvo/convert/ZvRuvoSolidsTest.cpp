// Solids on import: SAT fixtures read through the importer receptacle arrive as kernel B-reps
// that the stand-in's check entry finds valid, with the volume of the solid they describe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "qk/QkBrep.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvOptions.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestPaths.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

// Records each B-rep it is given with the check entry's findings, then deletes it.
class CheckingReceptacle : public RecordingReceptacle {
 public:
  bool exploded = false, rescue = true;
  std::vector<qkcheck::BrepCheck> breps;
  std::vector<int32_t> pointers;

  bool ShouldAllSolidsBeExploded() const override { return exploded; }
  bool ShouldMakeFacesOfFailedBrep() const override { return rescue; }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    calls.push_back("PassBrep");
    pointers.push_back(brep->ValidatePointers());
    breps.push_back(qkcheck::CheckBrep(*brep));
    delete brep;
    return ZV_OK;
  }
};

class ZvRuvoSolidsTest : public zvruvotest::RuvoTest {
 protected:
  LineLogger logger;
  CheckingReceptacle receptacle;

  ZvResultCode Read(const std::string& path) {
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    ZvResultCode rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger,
                                    options, nullptr);
    return rc;
  }
};

struct FixtureCase {
  const char* file;
  double volume;
  uint32_t faces;  // at least
};

// Each fixture is one body; its B-rep must be valid with the volume of the solid it describes
// and keep at least its written faces (seams and poles may split some).
TEST_F(ZvRuvoSolidsTest, FixturesArriveAsOneValidSolidWithTheirVolume) {
  const double pi = 3.14159265358979323846;
  const FixtureCase cases[] = {
      {"sat/block.sat", 6000.0, 6},
      {"ruvo/block-with-hole.sat", 1000.0 - 40.0 * pi, 7},
      {"ruvo/frustum.sat", 7.0 * pi, 3},
      {"ruvo/hemisphere.sat", 18.0 * pi, 2},
      {"ruvo/box-with-cavity.sat", 1000.0 - 36.0 * pi, 7},
      // One face without loops: the trimmed-surface conversion's road.
      {"ruvo/sphere.sat", 36.0 * pi, 1},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    receptacle.breps.clear();
    receptacle.pointers.clear();
    receptacle.calls.clear();
    qkos_ClearTrace();
    ASSERT_EQ(Read(std::string(ZV_TEST_DATA_DIR) + "/" + c.file), ZV_OK);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    const qkcheck::BrepCheck& check = receptacle.breps[0];
    EXPECT_EQ(receptacle.pointers[0], ZV_OK);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_TRUE(check.solid);
    EXPECT_GE(check.faces, c.faces);
    EXPECT_NEAR(check.occtVolume, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(check.nativeVolume, c.volume, 1e-6 * c.volume);
    EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassBrep"});
  }
  EXPECT_EQ(Blocks(), startBlocks);
}

}  // namespace
