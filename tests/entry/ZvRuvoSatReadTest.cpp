// The SAT read chain: which receptacle is asked for a SAT file to fill, what each form logs and
// sets up, and where a failing option block ends the read.
#include <gtest/gtest.h>

#include <string>

#include "EntryTestSupport.h"
#include "ZvHeaderInfo.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoSat.h"
#include "ZvSatFile.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

using zventrytest::EntryTest;

std::string Cube() { return std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat"; }

// A SAT receptacle that keeps nothing and counts what it is asked.
class SatReceptacle : public ZvRuvoSatReceptacleInterface {
 public:
  explicit SatReceptacle(ZvTranslatorCode type) : m_type(type) {}
  ZvTranslatorCode GetReceptacleType() const override { return m_type; }
  // Counts each request and hands back its own file, so the test can see what the read put into
  // it.
  ZvSatFile* ShouldFillThisSatFile() override {
    ++asked;
    return &file;
  }
  bool ShouldMakePoints() const override { return true; }
  bool ShouldMakeCurves() const override { return true; }
  bool ShouldMakeSurfaces() const override { return true; }
  bool ShouldMakeBreps() const override { return true; }
  bool ShouldAllSurfacesBeBreps() const override { return true; }
  bool ShouldAllSolidsBeSolids() const override { return true; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
  // Declines extended curves and any override of the 3D tolerance.
  bool ShouldPassExtendedCurves() const override { return false; }
  bool ShouldOverride3DTolerance(double&) const override { return false; }

  int asked = 0;
  ZvSatFile file;

 private:
  ZvTranslatorCode m_type;
};

// A logger whose every line fails as one without a file does.
class FailingLogger : public ZvNullLogger {
 public:
  using ZvNullLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass, const ZvStdString&) override {
    ++lines;
    return 2004;
  }
  int lines = 0;
};

using ZvRuvoSatReadTest = EntryTest;

TEST_F(ZvRuvoSatReadTest, OnlyASatReceptacleIsAskedForItsFile) {
  for (ZvTranslatorCode type : {ZvTranslatorSat, static_cast<ZvTranslatorCode>(0)}) {
    SCOPED_TRACE(static_cast<int>(type));
    SatReceptacle receptacle(type);
    ZvNullLogger logger;
    ZvImportOptions options;
    EXPECT_EQ(ZvRuvoSatRead(context, Cube().c_str(), logger, options, receptacle, nullptr), 1000);
    const bool sat = type == ZvTranslatorSat;
    // A SAT receptacle is asked once and its file gets version 700 and entities. For type 0 it is
    // never asked, and the file keeps version 0.
    EXPECT_EQ(receptacle.asked, sat ? 1 : 0);
    EXPECT_EQ(receptacle.file.GetNumberEntities() > 0, sat);
    EXPECT_EQ(receptacle.file.GetVersion(), sat ? 700u : 0u);
  }
}

TEST_F(ZvRuvoSatReadTest, TheSatFileFormFillsTheCallersFile) {
  ZvSatFile file;
  ZvHeaderInfo header;
  ZvNullLogger logger;
  ZvImportOptions options;
  QkTA<QkBrep*> breps;
  // This form fills the caller's file and header; the outputs other than breps are not wanted.
  EXPECT_EQ(ZvRuvoSatRead(context, Cube().c_str(), logger, options, file, header, nullptr,
                          nullptr, nullptr, &breps, nullptr),
            1000);
  EXPECT_EQ(file.GetVersion(), 700u);
  EXPECT_GT(file.GetNumberEntities(), 0u);
  EXPECT_TRUE(header.IsGlobalTolerancePresent());
  for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
}

TEST_F(ZvRuvoSatReadTest, AFailingOptionBlockEndsTheReadFirst) {
  SatReceptacle receptacle(ZvTranslatorSat);
  FailingLogger logger;
  ZvImportOptions options;
  // The logger's failure on the option block ends the read before the receptacle is asked for its
  // file.
  EXPECT_EQ(ZvRuvoSatRead(context, Cube().c_str(), logger, options, receptacle, nullptr), 2004);
  EXPECT_EQ(receptacle.asked, 0) << "nothing was read";
  EXPECT_EQ(receptacle.file.GetNumberEntities(), 0u);
  qkos_ClearTrace();
}

// Covers the logger form, the plain form, and a null name; none may return 1000 or leave a B-rep.
TEST_F(ZvRuvoSatReadTest, AMissingFileFailsEveryForm) {
  const std::string missing = folder + "/missing.sat";
  ZvHeaderInfo header;
  ZvNullLogger logger;
  ZvImportOptions options;
  QkTA<QkBrep*> breps;
  EXPECT_NE(ZvRuvoSatRead(context, missing.c_str(), logger, options, header, nullptr, nullptr,
                          nullptr, &breps, nullptr, nullptr),
            1000);
  EXPECT_NE(ZvRuvoSatRead(context, missing.c_str(), header, nullptr, nullptr, nullptr, &breps, 1,
                          0, nullptr),
            1000);
  EXPECT_NE(ZvRuvoSatRead(context, nullptr, logger, options, header, nullptr, nullptr, nullptr,
                          &breps, nullptr, nullptr),
            1000);
  EXPECT_EQ(breps.GetSize(), 0u);
  qkos_ClearTrace();
}

// The plain form writes its own log; only the value 1 switches each of its flags on.
TEST_F(ZvRuvoSatReadTest, ThePlainFormsFlagsAreOnlyOnAtOne) {
  struct Case {
    int32_t surfacesAsBreps, sortBreps;
    bool surfacesLine;
  };
  // surfacesAsBreps 1 logs the surfaces line, 2 does not, and sortBreps 1 alone does not.
  for (const Case& c : {Case{1, 0, true}, Case{2, 0, false}, Case{0, 1, false}}) {
    SCOPED_TRACE(c.surfacesAsBreps);
    ZvHeaderInfo header;
    QkTA<QkBrep*> breps;
    QkTA<QkSurface*> surfaces;
    EXPECT_EQ(ZvRuvoSatRead(context, Cube().c_str(), header, nullptr, nullptr, &surfaces, &breps,
                            c.surfacesAsBreps, c.sortBreps, nullptr),
              1000);
    // The plain form writes this log in the current folder, which SetUp made the scratch folder.
    const std::string log = Read(folder + "/" + kZvRuvoSatLogName);
    EXPECT_NE(log.find("Using UV tolerance 1e-06"), std::string::npos);
    EXPECT_EQ(log.find("Making untrimmed surfaces into BReps") != std::string::npos,
              c.surfacesLine)
        << log;
    // The test frees what the read returned, so TearDown's pool check holds.
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
  }
}

}  // namespace
