// zvsat ksew on corpus files written with their seams turned (ZvSatVariants.h): every body sewn
// from its faces is the one zvsat ksolid builds, as on the original file (the driver exits 0).
// The cases are those sewing finds hard: the rods of s5.sat are thinner (radius 0.21) than the
// edge-length call's tolerance (their box's diagonal over a thousand, 0.364), and with their
// sides' seams 300 degrees from their circles' vertices, sewing must not merge vertices across
// them; with a sphere's pole inside a face of testgeom.sat, the dropped curves of one edge are
// ones OCCT's same-parameter step may refuse ("Courbes non jointives"), which must not fail the
// whole sewing call.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvScratchFolderTest.h"
#include "ZvTestPaths.h"

namespace {

struct SewCase {
  const char* file;
  ZvSatVariant variant;
  const char* options;  // for zvsat ksew
};

void PrintTo(const SewCase& c, std::ostream* os) {
  *os << c.file << " " << c.variant.name << c.options;
}

const SewCase kCases[] = {
    {"vibraphone__cgma__s5.sat", {ZvSatVariantKind::kSeamsTurned, "seams_300", 0, 300}, ""},
    {"vibraphone__cgma__s5.sat", {ZvSatVariantKind::kSeamsTurned, "seams_300", 0, 300}, " --uv"},
    {"vibraphone__cgma__testgeom.sat", {ZvSatVariantKind::kPolesTurned, "poles_in_face"}, " --uv"},
};

class ZvSeamVariantsSew : public ZvInScratchFolder<SewCase> {
 protected:
  ZvSeamVariantsSew() : ZvInScratchFolder("zvseamsew", "ZV_KEEP_VARIANTS") {}
};

TEST_P(ZvSeamVariantsSew, BodiesSewnFromTheirFacesAreThoseOfKsolid) {
  const SewCase& c = GetParam();
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + c.file;
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    if (input.Open(ZvStdString(path.c_str())) != 1000) GTEST_SKIP() << "no " << path;
    ASSERT_EQ(file.Read(input, nullptr), 1000);
  }
  ZvSatVariantExpectation expected;
  ASSERT_EQ(ZvSatMakeVariant(file, c.variant, expected), "");
  ASSERT_EQ(ZvSatWriteVariant(file, c.variant, "variant.sat"), "");
  const sattest::DriverRun run = sattest::RunDriver("ksew variant.sat" + std::string(c.options));
  std::printf("%s", run.out.c_str());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(" 0 differing from ksolid"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvSeamVariantsSew, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SewCase>& info) {
                           std::string name = std::string(info.param.file) + "_" +
                                              info.param.variant.name + info.param.options;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
