// Solids whose periodic surfaces' seams a writer puts a hair beside a vertex of their faces
// (tests/data/seams/, written by make-seam-solids.py there): a cylinder's band between two full
// circles, a cylinder cut by an oblique plane, a cone's frustum, an eighth of a ball whose
// sphere's pole lies clear of its edges, and a ring cut from a torus. Each case turns the seam to
// pass one of the face's vertices at an angle about the axis, on either side, or through it; and
// the torus cut a hair beside its outer equator, along the seam its form has round the tube, is
// taken as written. Each must import through ImportFile as one valid solid with its volume in
// closed form, measured by OCCT and natively.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvScratchFolderTest.h"
#include "ZvSolidImportCheck.h"
#include "ZvTestBuild.h"
#include "ZvTestPaths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct SeamVertexCase {
  const char* file;
  double volume;
  // Degrees about the axis beside the vertex (its sign the side); 0 as written (a fixture's seam
  // passes through the vertex)
  double angle;
};

void PrintTo(const SeamVertexCase& c, std::ostream* os) {
  *os << c.file;
  if (c.angle != 0) *os << " seam " << c.angle << " degrees beside a vertex";
}

// The seam-vertex solids of make-seam-solids.py, with their volumes in closed form.
struct Solid {
  const char* file;
  double volume;
};
const Solid kSolids[] = {
    {"cylinder-seam-0.sat", kPi * 25 * 8},
    {"cylinder-oblique-cut.sat", kPi * 25 * 8},
    {"cone-frustum.sat", kPi * 4 * (25 + 15 + 9) / 3},
    {"sphere-octant-pole-clear.sat", kPi * 64 / 6},
    {"torus-ring.sat", 2 * kPi * 10 * (9 * std::acos(0.5) - 1.5 * std::sqrt(6.75))},
};

// The ring of radii 10 and 3 cut by the plane z = d (|d| below the minor radius).
double TorusCut(double d) {
  return 2 * kPi * 10 * (9 * std::acos(d / 3) - d * std::sqrt(9 - d * d));
}

std::vector<SeamVertexCase> Cases() {
  static const double kAngles[] = {1e-8, 1e-6, 1e-4, 1e-2, 0.1, 0.3, 0.5};
  std::vector<SeamVertexCase> cases = {
      {"torus-cut-1e-9-above-its-equator.sat", TorusCut(1e-9), 0.0},
      {"torus-cut-1e-7-above-its-equator.sat", TorusCut(1e-7), 0.0},
      {"torus-cut-1e-5-above-its-equator.sat", TorusCut(1e-5), 0.0},
      {"torus-cut-1e-5-below-its-equator.sat", TorusCut(-1e-5), 0.0},
  };
  for (const Solid& s : kSolids) {
    // The sanitizer build checks the road's memory beside a vertex and through it.
    cases.push_back({s.file, s.volume, 0.0});
    for (double angle : kAngles) {
      if (zvtest::Sanitized() && angle != 1e-4) continue;
      cases.push_back({s.file, s.volume, angle});
      cases.push_back({s.file, s.volume, -angle});
    }
  }
  return cases;
}

class ZvSeamVertexSolidsTest : public ZvInScratchFolder<SeamVertexCase> {
 protected:
  ZvSeamVertexSolidsTest() : ZvInScratchFolder("zvseamvertex", "ZV_KEEP_VARIANTS") {}
};

TEST_P(ZvSeamVertexSolidsTest, ImportsAsOneValidSolidWithItsVolume) {
  const SeamVertexCase& c = GetParam();
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/seams/" + c.file;
  std::string imported = path;  // each file's own seam passes through a vertex
  if (c.angle != 0.0) {
    ZvSatFile file;
    {
      ZvSatStandardASCIIInput input;
      ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000) << path;
      ASSERT_EQ(file.Read(input, nullptr), 1000);
    }
    // Before a vertex beside the first one the face lists, after it beside another.
    const ZvSatVariant variant{ZvSatVariantKind::kSeamsBesideVertices, "seam", 0, c.angle,
                               c.angle < 0 ? 0 : 1};
    ZvSatVariantExpectation expected;
    ASSERT_EQ(ZvSatMakeVariant(file, variant, expected), "");
    imported = "seam.sat";
    ASSERT_EQ(ZvSatWriteVariant(file, variant, imported), "");
  }
  zvtest::ExpectOneValidSolid(imported, c.volume);
}

INSTANTIATE_TEST_SUITE_P(SeamBesideVertex, ZvSeamVertexSolidsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SeamVertexCase>& info) {
                           std::ostringstream name;
                           name << info.param.file << "_"
                                << (info.param.angle < 0   ? "before_"
                                    : info.param.angle > 0 ? "after_"
                                                           : "as_written")
                                << std::fabs(info.param.angle);
                           std::string text = name.str();
                           if (info.param.angle == 0) text = text.substr(0, text.size() - 1);
                           text.erase(text.find(".sat"), 4);
                           for (char& ch : text)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return text;
                         });

}  // namespace
