// Every real SAT file read through the importer receptacle: each read ends with a code, every
// top-level object is either converted or passed to the receptacle as failed, and nothing is left
// in the kernel pool.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvOptions.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestPaths.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

std::vector<std::string> CorpusFiles() { return zvtest::CorpusSatFiles(); }

using ZvGexaImporterCorpusTest = zvruvotest::RuvoTest;

// These cases follow the reader's road: the solids, whose conversion over the corpus takes far
// longer than one case may (the exploded non-manifold bodies above all), are left to the
// receptacle's refusal here and followed file by file through zvsat ruvo convert.
TEST_F(ZvGexaImporterCorpusTest, EveryCorpusFileIsReadToTheEnd) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    LineLogger logger;
    RecordingReceptacle receptacle;
    receptacle.breps = false;
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    const std::string path = std::string(zvtest::CorpusDir()) + "/" + name;
    ZvResultCode rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer,
                                    logger, options, nullptr);
    EXPECT_EQ(rc, ZV_OK);
    ASSERT_EQ(importer.ReportCounts(), ZV_OK);
    // Every curve the file offered arrived, converted or failed.
    const ZvGexaToRuvo& driver = importer.GetConverter();
    size_t passed = 0, failedCurves = 0;
    for (const std::string& call : receptacle.calls) {
      if (call.rfind("PassCurve", 0) == 0) ++passed;
      if (call.rfind("PassException 4 ", 0) == 0) ++failedCurves;
    }
    EXPECT_EQ(static_cast<size_t>(driver.GetCurvesFound()), passed + failedCurves);
    EXPECT_EQ(Blocks(), startBlocks);
  }
}

// Each file cut at ten points (a tenth, two tenths ... of its length, the last cut just before
// its end): every read ends with a code and gives back what it took.
TEST_F(ZvGexaImporterCorpusTest, CutCorpusFilesEndWithACode) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  const std::string folder = zvtest::MakeScratchFolder("zvcut");
  ASSERT_FALSE(folder.empty());
  const std::string cut = folder + "/cut.sat";
  for (const std::string& name : files) {
    std::ifstream in(std::string(zvtest::CorpusDir()) + "/" + name, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    for (int i = 1; i <= 10; ++i) {
      const size_t length = i < 10 ? text.size() * i / 10 : text.size() - 1;
      SCOPED_TRACE(name + " cut at " + std::to_string(length));
      {
        std::ofstream out(cut, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(length));
      }
      LineLogger logger;
      // The reader's road alone: a cut file's solids are those of the whole file.
      RecordingReceptacle receptacle;
      receptacle.breps = false;
      ZvGexaStack stack;
      ZvImportOptions options;
      ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
      ZvResultCode rc = ZvGexaSatRead(ZvStdString(cut.c_str()), nullptr, stack(), importer,
                                      logger, options, nullptr);
      EXPECT_GE(rc, ZV_OK);
      EXPECT_EQ(Blocks(), startBlocks);
    }
  }
  std::remove(cut.c_str());
  std::remove(folder.c_str());
}

}  // namespace
