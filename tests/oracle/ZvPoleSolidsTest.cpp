// Solids whose spheres' poles a writer puts beside an edge of a face (tests/data/poles/, written
// by make-pole-solids.py there): a ball with a small flat, its sphere's face bounded by one small
// circle, and a rounded box, its corners octants of spheres bounded by three great-circle arcs.
// Each case turns every sphere's frame so that a pole lies on an edge or a given angle off it,
// on either side, at several points along the edges, the north pole or the south one; each
// variant must import through ImportFile as one valid solid with the volume in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvScratchFolderTest.h"
#include "ZvSolidImportCheck.h"
#include "ZvTestBuild.h"
#include "ZvTestPaths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ball of radius 4 less its cap above z = 3.9, and the box 6 x 4 x 3 rounded by 0.5 (the
// inner box 5 x 3 x 2 swept by the ball of radius 0.5).
const double kBallWithFlat = 4 * kPi * 64 / 3 - kPi * 0.01 * (12 - 0.1) / 3;
const double kRoundedBox = 5.0 * 3 * 2 + 2 * 0.5 * (15 + 6 + 10) + kPi * 0.25 * 10 +
                           4 * kPi * 0.125 / 3;

struct PoleCase {
  const char* file;
  double volume;
  double angle;  // degrees off the edge
  double side;   // +1 left of the edge, -1 right
};

void PrintTo(const PoleCase& c, std::ostream* os) {
  *os << c.file << " " << c.angle << " degrees " << (c.side > 0 ? "left" : "right");
}

std::vector<PoleCase> Cases() {
  static const double kAngles[] = {1e-5, 1e-3, 0.01, 0.05, 0.1, 0.2, 0.5, 1.0};
  std::vector<PoleCase> cases;
  for (const auto& [file, volume] : {std::make_pair("ball-with-flat.sat", kBallWithFlat),
                                     std::make_pair("rounded-box.sat", kRoundedBox)}) {
    cases.push_back({file, volume, 0.0, 1.0});
    for (double side : {1.0, -1.0})
      for (double angle : kAngles) cases.push_back({file, volume, angle, side});
  }
  return cases;
}

// Where the n-th placement of a case puts its pole: three points along the edge, the north or
// the south pole, and (for a sphere with several edges) the edge by turns, each with the seam
// turned by its own angle about the pole.
ZvSatPoleBesideEdge Placement(const PoleCase& c, int n) {
  static const double kAlong[] = {0.13, 0.5, 0.87};
  ZvSatPoleBesideEdge b;
  b.angle = c.angle;
  b.side = c.side;
  b.fraction = kAlong[n % 3];
  b.south = (n / 3) % 2 != 0;
  b.edge = n;
  b.seamTurn = 23.0 + 41.0 * n;
  return b;
}

class ZvPoleSolidsTest : public ZvInScratchFolder<PoleCase> {
 protected:
  ZvPoleSolidsTest() : ZvInScratchFolder("zvpoles", "ZV_KEEP_VARIANTS") {}
};

// The ball's one sphere takes each of the six placements in a variant of its own; the box's
// eight corners take the six and two more in one variant.
TEST_P(ZvPoleSolidsTest, ImportsAsOneValidSolidWithItsVolume) {
  const PoleCase& c = GetParam();
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/poles/" + c.file;
  const bool ball = std::string(c.file) == "ball-with-flat.sat";
  // The sanitizer build checks the road's memory on the first placement; the normal build
  // sweeps them all.
  const int variants = ball && !zvtest::Sanitized() ? 6 : 1;
  for (int variant = 0; variant < variants; ++variant) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    ZvSatFile file;
    {
      ZvSatStandardASCIIInput input;
      ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000) << path;
      ASSERT_EQ(file.Read(input, nullptr), 1000);
    }
    ASSERT_EQ(ZvSatPutPolesBesideEdges(
                  file, [&](int n) { return Placement(c, ball ? variant : n); }),
              "");
    const std::string written = "poles-" + std::to_string(variant) + ".sat";
    ASSERT_EQ(ZvSatWriteVariant(file, {ZvSatVariantKind::kPolesBesideEdges, "poles"}, written), "");
    zvtest::ExpectOneValidSolid(written, c.volume);
  }
}

INSTANTIATE_TEST_SUITE_P(Poles, ZvPoleSolidsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PoleCase>& info) {
                           std::ostringstream name;
                           name << info.param.file << "_" << info.param.angle << "_"
                                << (info.param.side > 0 ? "left" : "right");
                           std::string text = name.str();
                           text.erase(text.find(".sat"), 4);
                           for (char& ch : text)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return text;
                         });

}  // namespace
