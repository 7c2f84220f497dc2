// Small solids on curved surfaces placed where drawings of large parts put them: moved far out
// along an oblique direction through their bodies' transforms, or scaled up about the origin (or
// down, as small parts drawn in metres), as long as they stay inside the file's modelling space (the cube about the origin of half-side
// resabs / resnor). A ball, a box with a spherical cavity, a cylinder's band between two full
// circles, a cone's frustum, a torus's ring, an eighth of a ball and half a torus cut a hair
// above its outer equator must each import through ImportFile as one valid solid with its volume
// in closed form, wherever they lie and at any size; and a face or B-rep lost on the way says why
// in the log. (Scaled up a hundred times, the half torus's cut lay farther from its seam round
// the tube than the tolerance, where the cut at that seam took it for lying on it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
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

struct Solid {
  const char* file;  // in the tests' data folder
  double volume;
  double reach;  // the largest coordinate of the solid as written, in absolute value
  // OCCT's volume integration does not finish once the solid is turned (a flat annulus between
  // two circles of a torus, about some axes): measured natively alone then.
  bool occtMeasuresTurned = true;
};

const Solid kSolids[] = {
    {"ruvo/sphere.sat", 36 * kPi, 3},
    {"ruvo/box-with-cavity.sat", 1000 - 36 * kPi, 10},
    {"seams/cylinder-seam-0.sat", kPi * 25 * 8, 8},
    {"seams/cone-frustum.sat", kPi * 4 * (25 + 15 + 9) / 3, 5},
    {"seams/torus-ring.sat", 2 * kPi * 10 * (9 * std::acos(0.5) - 1.5 * std::sqrt(6.75)), 13,
     false},
    {"seams/sphere-octant-pole-clear.sat", kPi * 64 / 6, 4},
    // Half a torus cut a hair above its outer equator, where the seam round its tube lies.
    {"seams/torus-cut-1e-9-above-its-equator.sat", kPi * kPi * 90, 13, false},
};

struct Placement {
  const char* name;
  double distance;  // moved this far along kDirection
  double scale;     // scaled about the origin by this
  double turn;      // and first turned by this many degrees about the oblique axis (1, 2, 3)
};

// An oblique direction of length 1, far from the coordinate axes and the cube's diagonals.
constexpr double kDirection[3] = {0.8, -0.36, 0.48};

// Each as written and turned by a few degrees: the turn gives the frames' axes and the radii
// that a transform scales the rounding of their products.
const Placement kPlacements[] = {
    {"at_the_origin", 0, 1, 0},       {"turned", 0, 1, 5},
    {"moved_1e2", 1e2, 1, 0},         {"moved_1e2_turned", 1e2, 1, 5},
    {"moved_1e3", 1e3, 1, 0},         {"moved_1e3_turned", 1e3, 1, 5},
    {"moved_3e3", 3e3, 1, 0},         {"moved_3e3_turned", 3e3, 1, 5},
    {"moved_9_9e3", 9.9e3, 1, 0},     {"moved_9_9e3_turned", 9.9e3, 1, 5},
    {"scaled_by_1e2", 0, 1e2, 0},     {"scaled_by_1e2_turned", 0, 1e2, 5},
    {"scaled_by_1e3", 0, 1e3, 0},     {"scaled_by_1e3_turned", 0, 1e3, 5},
    // Small parts drawn in metres: features a few thousand resabs long, at the origin and far out.
    {"scaled_by_1e-3", 0, 1e-3, 0},   {"scaled_by_1e-3_moved_3e3_turned", 3e3, 1e-3, 5},
};

struct Case {
  Solid solid;
  Placement placement;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.solid.file << " " << c.placement.name; }

// The modelling space of the fixtures (resabs 1e-6, resnor 1e-10).
constexpr double kModellingSpace = 1e4;

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Solid& s : kSolids)
    for (const Placement& p : kPlacements) {
      // The sanitizer build checks the road's memory at the farthest placement.
      if (zvtest::Sanitized() && std::string(p.name) != "moved_9_9e3_turned") continue;
      // Turned, a coordinate reaches no farther than the solid's box's corners.
      const double reach =
          s.reach * (p.turn != 0 ? std::sqrt(3.0) : 1.0) * p.scale + p.distance * kDirection[0];
      if (reach < kModellingSpace) cases.push_back({s, p});
    }
  return cases;
}

class ZvFarSolidsTest : public ZvInScratchFolder<Case> {
 protected:
  ZvFarSolidsTest() : ZvInScratchFolder("zvfar", "ZV_KEEP_VARIANTS") {}
};

// The log's failures that do not say why: "no reason given", or an assertion with no more than
// its own words.
std::vector<std::string> SilentFailures(const std::string& log) {
  std::vector<std::string> silent;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("no reason given") != std::string::npos ||
        line.find("Assert Failure - Continuing") != std::string::npos)
      silent.push_back(line);
  }
  return silent;
}

TEST_P(ZvFarSolidsTest, ImportsAsOneValidSolidWithItsVolume) {
  const Case& c = GetParam();
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + c.solid.file;
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000) << path;
    ASSERT_EQ(file.Read(input, nullptr), 1000);
  }
  double move[3];
  for (int k = 0; k < 3; ++k) move[k] = c.placement.distance * kDirection[k];
  ASSERT_EQ(ZvSatPlaceBodies(file, c.placement.turn, c.placement.scale, move), "");
  const ZvSatVariant written{ZvSatVariantKind::kPlaced, "placed"};
  ASSERT_EQ(ZvSatWriteVariant(file, written, "placed.sat"), "");
  const double s = c.placement.scale;
  // OCCT's volume integration takes seconds over a solid a thousandth of its size far out (its
  // precision is absolute): the native measure alone there.
  const bool small = s < 1 && c.placement.distance > 0;
  const bool occt = (c.placement.turn == 0 || c.solid.occtMeasuresTurned) && !small;
  zvtest::ExpectOneValidSolid("placed.sat", c.solid.volume * s * s * s, 0, 0,
                              occt ? qkcheck::Measures::kSummary : qkcheck::Measures::kValidity);
  for (const std::string& line : SilentFailures("VintrelTrans_SAT_Log.msg"))
    ADD_FAILURE() << "a failure that does not say why: " << line;
}

INSTANTIATE_TEST_SUITE_P(Placed, ZvFarSolidsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.solid.file;
                           name = name.substr(name.find('/') + 1);
                           name = name.substr(0, name.find(".sat")) + "_" +
                                  info.param.placement.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Solids without a volume in closed form, each arriving wherever it lies and at any size with
// the volume it has at the origin. Whose corners are vertex blends, which the import fills with
// the kernel's corner patches: a corner of three sides (the rounded box's, the block's) is the
// same patch at every size and place, within the rounding; the hexagonal pyramid's apex, a
// corner of six sides, is a plate whose fit to its sides moves with their rounding, within 1e-5
// of the solid's volume. Filled at the size the file gave them, the box's and the block's
// corners came out other patches at a hundred times that size (the box 1.6e-5 of its volume
// smaller), and far out the pyramid's three-sided corners could not be measured natively. The
// lemon of a spindle torus whose edges stray off it (within their tolerance), where an edge
// crosses the torus's seam a hair before its end far out: that end's drop was a piece of its own
// as short as the parameter's rounding, which OCCT refused. A ring's cap of tolerant edges on
// intersection curves, scaled down until its edges' approximations at the file's resabs are as
// coarse as its plane's box is tight: the fit of an edge on the cap's plane needed poles beyond
// that box, and brought inside they pulled the edge 4e-3 of the cap's size off itself (the face
// was lost). Its volume then holds only to what approximations at resabs leave of it.
struct BlendedCase {
  const char* file;
  const char* name;
  double move[3];  // after the turn and the scale
  double scale;
  double turn;     // degrees about (1, 2, 3)
  double within;   // relative
};

void PrintTo(const BlendedCase& c, std::ostream* os) { *os << c.file << " " << c.name; }

const BlendedCase kBlended[] = {
    {"ruvo/rounded-box.sat", "scaled_by_1e2", {0, 0, 0}, 1e2, 0, 1e-8},
    {"ruvo/rounded-box.sat", "scaled_by_1e3_turned", {0, 0, 0}, 1e3, 5, 1e-8},
    {"ruvo/corner-blend-block.sat", "scaled_by_1e2_turned", {0, 0, 0}, 1e2, 5, 1e-8},
    {"ruvo/hexagonal-pyramid-rounded.sat", "moved_9_9e3", {7920, -3564, 4752}, 1, 0, 1e-5},
    {"seams/spindle-lemon-edges-off.sat", "moved_5e3", {3000, -2400, 3199.6}, 1, 0, 1e-6},
    {"intcurves/ring-cap-tolerant.sat", "scaled_by_1_3e-4", {0, 0, 0}, 1.3e-4, 0, 1e-5},
    {"intcurves/ring-cap-tolerant.sat", "scaled_by_1e-5_turned", {0, 0, 0}, 1e-5, 5, 1e-4},
};

class ZvFarBlendedSolidsTest : public ZvInScratchFolder<BlendedCase> {
 protected:
  ZvFarBlendedSolidsTest() : ZvInScratchFolder("zvfarblend", "ZV_KEEP_VARIANTS") {}
};

// The volume of the one solid the file imports as, natively measured.
double ImportedVolume(const std::string& path) {
  QkContext context;
  zventrytest::ImportOutputs outputs(context);
  CImportData request;
  EXPECT_EQ(outputs.Import(request, path.c_str()), 1000) << path;
  if (outputs.breps.GetSize() != 1u) {
    ADD_FAILURE() << path << " arrives as " << outputs.breps.GetSize() << " B-reps";
    return 0;
  }
  const qkcheck::BrepCheck c = qkcheck::CheckBrep(*outputs.breps[0], qkcheck::Measures::kValidity);
  qkos_ClearTrace();
  EXPECT_EQ(c.nativeCode, 1000) << c.problem;
  return c.nativeVolume;
}

TEST_P(ZvFarBlendedSolidsTest, ImportsWithItsVolumeAtTheOrigin) {
  const BlendedCase& c = GetParam();
  // Each import takes seconds of the kernel's corner filling and trimming.
  if (zvtest::Sanitized()) GTEST_SKIP() << "slow under the sanitizers";
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + c.file;
  const double volume = ImportedVolume(path);
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000) << path;
    ASSERT_EQ(file.Read(input, nullptr), 1000);
  }
  ASSERT_EQ(ZvSatPlaceBodies(file, c.turn, c.scale, c.move), "");
  const ZvSatVariant written{ZvSatVariantKind::kPlaced, "placed"};
  ASSERT_EQ(ZvSatWriteVariant(file, written, "placed.sat"), "");
  const double cube = c.scale * c.scale * c.scale;
  zvtest::ExpectOneValidSolid("placed.sat", volume * cube, c.within * volume * cube, 0,
                              qkcheck::Measures::kValidity);
}

INSTANTIATE_TEST_SUITE_P(Placed, ZvFarBlendedSolidsTest, ::testing::ValuesIn(kBlended),
                         [](const ::testing::TestParamInfo<BlendedCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(name.find('/') + 1);
                           name = name.substr(0, name.find(".sat")) + "_" + info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
