// The SAT processor's frame: counting, the run over the top-level records, the guard and the
// dispatch.
#include <gtest/gtest.h>

#include "ZvSatGexaTestSupport.h"

using namespace satgexatest;

namespace {

// Records that make no object: a straight curve and an ellipse.
const char kTwoCurves[] =
    "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
    "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I #\n"
    "End-of-ACIS-data\n";

}  // namespace

TEST(ZvGexaSatProcessor, RecordsWithoutObjectAreCreatedAndPassNothing) {
  ProcessorFixture f(Header700(2) + kTwoCurves);
  ASSERT_EQ(f.readResult, ZV_OK);
  RecordingImporter importer;
  EXPECT_EQ(f.ProcessOne(0, importer), ZV_OK);
  EXPECT_TRUE(importer.calls.empty());
  ASSERT_GE(f.logger.lines.size(), 2u);
  EXPECT_EQ(f.logger.lines[0], "Working on 0");
  EXPECT_EQ(f.logger.lines[1], "  Created");
  EXPECT_EQ(f.ProcessOne(7, importer), ZV_FAIL);  // no such record
}
