// The log of a read: a hand-written file with colours (one malformed), a face on a spline whose
// subtype word nobody knows, a tolerant edge whose coedge curve runs off its vertices while its
// partner's fits, and resabs 0 gives "ZvGexaSat.msg" equal to a golden file, times masked.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ZvGexaBrep.h"
#include "ZvGexaSatRead.h"
#include "ZvOptions.h"
#include "ZvSatGexaTestSupport.h"

namespace satgexatest {
namespace {

class ZvGexaSatGoldenLogTest : public ScratchFolderTest {};

std::string MaskTimes(const std::string& log) {
  static const std::regex times("(Started|Finished) logging messages at [^\n]*");
  return std::regex_replace(log, times, "$1 logging messages at TIME");
}

TEST_F(ZvGexaSatGoldenLogTest, TheLogEqualsTheGoldenFile) {
  const std::string data = std::string(ZV_TEST_DATA_DIR) + "/satgexa/";
  WriteFile("golden-log.sat", ReadFile(data + "golden-log.sat"));
  ZvGexaStack stack;
  CollectedRead read;
  ASSERT_EQ(read.ReadBreps("golden-log.sat", stack()), ZV_OK);
  EXPECT_EQ(read.tolerance, 1e-5);
  // The body falls back to its two working faces, exploded.
  ASSERT_EQ(read.breps.list.size(), 1u);
  EXPECT_EQ(read.breps.list[0]->GetComponents().GetNumberFaces(), 2u);
  EXPECT_EQ(read.points.list.size() + read.curves.list.size() + read.surfaces.list.size() +
                read.trimmed.list.size(),
            0u);
  EXPECT_EQ(MaskTimes(ReadFile(kZvGexaSatLogName)), ReadFile(data + "golden-log.msg"));
}

}  // namespace
}  // namespace satgexatest
