// The reference volume against closed forms: real files whose solids are known.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ZvSatFile.h"
#include "ZvSatReferenceVolume.h"
#include "ZvSatStream.h"
#include "ZvTestPaths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ReadSat(const std::string& path, ZvSatFile& file) {
  ZvSatStandardASCIIInput input;
  if (input.Open(ZvStdString(path.c_str())) != 1000) return false;
  return file.Read(input, nullptr) == 1000;
}

struct Case {
  const char* file;
  std::vector<double> volumes;  // of the solid bodies, in record order
  double relative = 1e-10;      // how near the reference comes to them
};

class ZvSatReferenceVolumeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ZvSatReferenceVolumeTest, MatchesTheClosedForm) {
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + GetParam().file;
  ZvSatFile file;
  if (!ReadSat(path, file)) GTEST_SKIP() << "no corpus beside the checkout";
  const std::vector<ZvSatReferenceBody> bodies = ZvSatReferenceVolumes(file);
  std::vector<double> volumes;
  for (const ZvSatReferenceBody& b : bodies) {
    EXPECT_TRUE(b.solid) << "body #" << b.record << ": " << b.why;
    EXPECT_TRUE(b.checked) << "body #" << b.record << ": " << b.why;
    if (b.checked) volumes.push_back(b.volume);
  }
  ASSERT_EQ(volumes.size(), GetParam().volumes.size());
  for (size_t i = 0; i < volumes.size(); ++i) {
    const double expected = GetParam().volumes[i];
    EXPECT_NEAR(volumes[i], expected, GetParam().relative * std::fabs(expected)) << "body " << i;
  }
}

const double kTorus = 6400 * kPi * kPi;

INSTANTIATE_TEST_SUITE_P(
    Corpus, ZvSatReferenceVolumeTest,
    ::testing::Values(
        Case{"vijaysm__MOAB2__cube.sat", {1000}},
        Case{"svalinn__DAGMC__cylinder.sat", {2000 * kPi}},
        Case{"vijaysm__MOAB2__cone.sat", {125 * kPi / 3}},
        Case{"svalinn__DAGMC__geom.sat",
             {24.48 * 24.48 * 24.48 - 24.0 * 24 * 24, 24.0 * 24 * 24 - 4000 * kPi / 3,
              4000 * kPi / 3}},
        Case{"mozman__ezdxf__torus_r2000_from-dxf.sat", {kTorus}},
        Case{"mozman__ezdxf__torus_r2004_from-dxf.sat", {kTorus}},
        Case{"mozman__ezdxf__torus_r2007_from-dxf.sat", {kTorus}},
        Case{"mozman__ezdxf__torus_r2010_from-dxf.sat", {kTorus}},
        // Planes, cones and two tori, one of them a spindle torus, from an independent
        // computation: the file's plane cuts of the spindle torus stray from it by up to 6.7e-4
        // between their ends, and the records' own volume follows them within 3e-7.
        Case{"calculix__Cubit-CalculiX__knuckle.sat", {11973.470042613}, 1e-6}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace

namespace {

// Every body of every corpus file: a solid with a reference has a finite positive volume; the
// others say why. The counts are printed for the corpus goal.
TEST(ZvSatReferenceVolumeCorpusTest, EverySolidWithAReferenceHasAPositiveVolume) {
  const std::vector<std::string> files = zvtest::CorpusSatFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  unsigned bodies = 0, solids = 0, checked = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ZvSatFile file;
    if (!ReadSat(std::string(zvtest::CorpusDir()) + "/" + name, file)) continue;
    for (const ZvSatReferenceBody& b : ZvSatReferenceVolumes(file)) {
      ++bodies;
      if (b.solid) ++solids;
      if (b.checked) {
        ++checked;
        EXPECT_TRUE(std::isfinite(b.volume) && b.volume > 0)
            << "body #" << b.record << ": " << b.volume;
      }
      if (b.solid && !b.checked) std::printf("%s body #%d: %s\n", name.c_str(), b.record, b.why.c_str());
    }
  }
  std::printf("bodies %u, solids %u, with a reference %u\n", bodies, solids, checked);
}

}  // namespace
