// Small solids on periodic surfaces whose seams and poles lie where a writer may put them
// (tests/data/seams/, written by make-seam-solids.py there), and solids whose edges are intcurves
// that a writer bounds just inside their knots (tests/data/intcurves/, written by
// make-intcurve-solids.py there): each must import through ImportFile as one valid solid with
// its volume in closed form, measured by OCCT and natively.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ZvScratchFolderTest.h"
#include "ZvSolidImportCheck.h"
#include "ZvTestPaths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct SeamSolid {
  const char* file;
  uint32_t faces;  // the file's faces (the import may cut more at seams)
  double volume;
  double slack;    // how far the volume may stray; 0: 1e-6 relative
  const char* folder = "seams";
};

void PrintTo(const SeamSolid& s, std::ostream* os) { *os << s.file; }

// A frustum of radii 10 and 6 and height 8 whose circles lie 5e-4 off its cone: its edges hold
// the solid only to that, so the volume only to the offset times the area.
const double kSlant = std::hypot(4.0, 8.0);
const double kFrustumSlack = 5e-4 * (kPi * 16.0 * kSlant + kPi * (100.0 + 36.0));

// A quarter of the cylinder of radius 5 and height 8 whose arcs end 1e-3 from its sides: the
// volume held to that times the area.
const double kWedgeSlack = 1e-3 * (2 * 5.0 * 8 + kPi * 25 / 2 + kPi * 5 * 8 / 2);
// Spindle tori about the z axis: major radius R below the minor radius r, the tube passing
// through the axis at z = +-c. The solid of a sheet between the planes z0 and z1 (|z| <= c) turns
// rho(z) = R + s (the apple) or s - R (the lemon), s = sqrt(r^2 - z^2): pi times the integral of
// rho^2, (R^2 + r^2) z - z^3 / 3 + 2 R sign (z s + r^2 asin(z / r)) / 2 from z0 to z1.
double Turned(double R, double r, double sign, double z) {
  const double s = std::sqrt(r * r - z * z);
  return kPi * ((R * R + r * r) * z - z * z * z / 3 + R * sign * (z * s + r * r * std::asin(z / r)));
}
double SheetBand(double R, double r, bool apple, double z0, double z1) {
  const double sign = apple ? 1.0 : -1.0;
  return Turned(R, r, sign, z1) - Turned(R, r, sign, z0);
}
// The bands of the fixtures: z from -0.55 c to 0.75 c; holes through a cylinder of 1.5 times the
// band's widest radius.
double Band(double R, double r, bool apple) {
  const double c = std::sqrt(r * r - R * R);
  return SheetBand(R, r, apple, -0.55 * c, 0.75 * c);
}
double Hole(double R, double r, bool apple) {
  const double c = std::sqrt(r * r - R * R);
  const double wide = 1.5 * (apple ? R + r : r - R);
  return kPi * wide * wide * 1.3 * c - Band(R, r, apple);
}
// The B-spline circles that stray up to 5e-4 from the torus between their ends hold the solid
// only to that: the volume to the offset times the area of the band and its discs.
double BandSlack(double R, double r, bool apple) {
  const double c = std::sqrt(r * r - R * R), z0 = -0.55 * c, z1 = 0.75 * c;
  const double v0 = std::asin(z0 / r), v1 = std::asin(z1 / r), Rs = apple ? R : -R;
  const double band = 2 * kPi * r * (Rs * (v1 - v0) + r * (std::sin(v1) - std::sin(v0)));
  const double r0 = Rs + std::sqrt(r * r - z0 * z0), r1 = Rs + std::sqrt(r * r - z1 * z1);
  return 5e-4 * (band + kPi * (r0 * r0 + r1 * r1));
}
// The torus of a file written from a DXF, its tube six times its major radius.
constexpr double kDxfR = 617.3635277726542, kDxfr = 4036.9108949266224;
// Its apple below the plane through the DXF file's vertex (z 4027.44, above the upper point on
// the axis), down to the equator: the whole disc below c, the ring about the dimple above it.
double DimpledApple() {
  const double c = std::sqrt(kDxfr * kDxfr - kDxfR * kDxfR), z1 = 4027.44229641738;
  return SheetBand(kDxfR, kDxfr, true, 0.0, z1) -
         (Turned(kDxfR, kDxfr, -1.0, z1) - Turned(kDxfR, kDxfr, -1.0, c));
}

// The apex cone of radius 5 and height 8 cut by a plane parallel to its axis, d from its apex:
// the part beyond the plane, h / r times the integral over the radii of the discs' segments
// beyond the chord at d; the part that holds the apex is the rest.
double ConeBeyond(double d) {
  const double r = 5, h = 8, q = std::sqrt(r * r - d * d);
  return h / r *
         (r * r * r / 3 * std::acos(d / r) - 2 * d / 3 * r * q +
          d * d * d / 3 * std::log((r + q) / d));
}
double ConeWithApex(double d) { return kPi * 25 * 8 / 3 - ConeBeyond(d); }

const SeamSolid kSolids[] = {
    // Radius 5, height 8; both circles' vertices at angle 0, the seam at the angle named.
    {"cylinder-seam-0.sat", 3, kPi * 25 * 8, 0},
    {"cylinder-seam-37.sat", 3, kPi * 25 * 8, 0},
    {"cylinder-seam-180.sat", 3, kPi * 25 * 8, 0},
    {"cylinder-seam-300.sat", 3, kPi * 25 * 8, 0},
    // Base radius 5, apex 8 above it.
    {"cone-apex-seam-0.sat", 2, kPi * 25 * 8 / 3, 0},
    {"cone-apex-seam-37.sat", 2, kPi * 25 * 8 / 3, 0},
    {"cone-apex-seam-180.sat", 2, kPi * 25 * 8 / 3, 0},
    {"cone-apex-seam-300.sat", 2, kPi * 25 * 8 / 3, 0},
    // Half a ball of radius 4: its sphere's pole inside the curved face, or both poles on the
    // equator.
    {"hemisphere-pole-in-face.sat", 2, 2 * kPi * 64 / 3, 0},
    {"hemisphere-poles-on-edge.sat", 2, 2 * kPi * 64 / 3, 0},
    // Half the torus of radii 10 and 3, its seam through the middle of its face.
    {"torus-half-across-seam.sat", 3, kPi * kPi * 10 * 9, 0},
    // A quarter of that cylinder, its curved face cut by the seam through its middle.
    {"cylinder-wedge-seam-45.sat", 5, kPi * 25 * 8 / 4, 0},
    // A third of that cylinder less a slot opening onto its side: its curved face one loop,
    // shaped like a C, that the seam crosses four times inside its arcs.
    {"notched-wedge-seam-0.sat", 9, kPi * 25 * 8 / 3 - kPi * 16 * 4 / 4, 0},
    {"notched-wedge-seam-345.sat", 9, kPi * 25 * 8 / 3 - kPi * 16 * 4 / 4, 0},
    // The block 20 x 20 x 10 less a hole of radius 4 whose seam crosses its circles.
    {"block-hole-seam-120.sat", 7, 20.0 * 20 * 10 - kPi * 16 * 10, 0},
    // The frustum's edges off its cone within their own tolerances, or within the file's.
    {"frustum-tolerant-edges.sat", 3, kPi * 8 * (100.0 + 60 + 36) / 3, kFrustumSlack},
    {"frustum-file-tolerance.sat", 3, kPi * 8 * (100.0 + 60 + 36) / 3, kFrustumSlack},
    // The apex cone's base circle 6.5e-4 off it, which nothing in the file says.
    {"cone-apex-edge-off.sat", 2, kPi * 25 * 8 / 3,
     6.5e-4 * (kPi * 5 * std::hypot(5.0, 8.0) + kPi * 25)},
    // The ball of radius 5 less a bore of radius 1.5: the sphere's poles inside the holes, clear
    // of them with the seam clear too (the holes are the face's only loops), or a pole 0.7
    // degrees beside a hole whose circle the seam crosses there.
    {"napkin-ring-poles-in-holes.sat", 2, 4 * kPi * std::pow(25.0 - 2.25, 1.5) / 3, 0},
    {"napkin-ring-poles-clear.sat", 2, 4 * kPi * std::pow(25.0 - 2.25, 1.5) / 3, 0},
    {"napkin-ring-pole-by-hole.sat", 2, 4 * kPi * std::pow(25.0 - 2.25, 1.5) / 3, 0},
    // The quarter cylinder's arcs turned 2e-4 about its axis, their tolerant vertices joining
    // them to its sides 1e-3 away: the seam through its curved face, or along one side.
    {"wedge-tolerant-joints-seam-45.sat", 5, kPi * 25 * 8 / 4, kWedgeSlack},
    {"wedge-tolerant-joints-seam-0.sat", 5, kPi * 25 * 8 / 4, kWedgeSlack},
    // Spindle tori of radii 3 and 5: bands of either sheet, bounding the solid or a hole through
    // a cylinder, the minor radius of either sign (the face turned over to match).
    {"spindle-apple-band.sat", 3, Band(3, 5, true), 0},
    {"spindle-lemon-band.sat", 3, Band(3, 5, false), 0},
    {"spindle-apple-band-minor-negative.sat", 3, Band(3, 5, true), 0},
    {"spindle-lemon-band-minor-negative.sat", 3, Band(3, 5, false), 0},
    {"spindle-apple-hole.sat", 4, Hole(3, 5, true), 0},
    {"spindle-lemon-hole-minor-negative.sat", 4, Hole(3, 5, false), 0},
    // Their circles B-splines of 32 arcs whose seam crossing falls at a joint, a hair before
    // or after one, running either way round.
    {"spindle-apple-spline-seam-at-joint.sat", 3, Band(3, 5, true), 0},
    {"spindle-apple-spline-seam-before-joint.sat", 3, Band(3, 5, true), 0},
    {"spindle-apple-spline-seam-after-joint.sat", 3, Band(3, 5, true), 0},
    {"spindle-apple-spline-clockwise-seam-before-joint.sat", 3, Band(3, 5, true), 0},
    {"spindle-lemon-spline-clockwise-seam-after-joint.sat", 3, Band(3, 5, false), 0},
    // Their circles straying up to 5e-4 from the torus between their vertices: with tolerances
    // of 6e-4 on their edges and pcurves on the discs, or with nothing said in the file.
    {"spindle-apple-tolerant-edges.sat", 3, Band(3, 5, true), BandSlack(3, 5, true)},
    {"spindle-lemon-edges-off.sat", 3, Band(3, 5, false), BandSlack(3, 5, false)},
    {"spindle-apple-edges-off-clockwise.sat", 3, Band(3, 5, true), BandSlack(3, 5, true)},
    {"spindle-lemon-hole-edges-off.sat", 4, Hole(3, 5, false), BandSlack(3, 5, false)},
    // The radii of the DXF file: a band of each sheet, and the apple whose face holds the point
    // on the axis, its dimple, inside it.
    {"spindle-apple-band-dxf.sat", 3, Band(kDxfR, kDxfr, true), 0},
    {"spindle-lemon-band-dxf.sat", 3, Band(kDxfR, kDxfr, false), 0},
    {"spindle-apple-dimpled-dxf.sat", 3, DimpledApple(), 0},
    // The cone and the lemon of radii 3 and 5 cut by a plane parallel to their axes beside the
    // apex or the points on the axis (a tenth of the named distance from the cone's apex, eight
    // tenths from the lemon's points), either part: the plane's curve on the surface swings round
    // that point within a stretch as short. The lemon's volumes by the script's integral.
    {"cone-apex-slice-1e-3-far-side.sat", 3, ConeBeyond(1e-2), 0},
    {"cone-apex-slice-1e-3-apex-side.sat", 3, ConeWithApex(1e-2), 0},
    {"cone-apex-slice-1e-5-far-side.sat", 3, ConeBeyond(1e-4), 0},
    {"cone-apex-slice-1e-5-apex-side.sat", 3, ConeWithApex(1e-4), 0},
    {"spindle-lemon-slice-1e-3-far-side.sat", 2, 28.470918070044199, 0},
    {"spindle-lemon-slice-1e-3-tip-side.sat", 2, 28.828749407328395, 0},
    {"spindle-lemon-slice-1e-5-far-side.sat", 2, 28.648044557817766, 0},
    {"spindle-lemon-slice-1e-5-tip-side.sat", 2, 28.651622919554828, 0},
    {"spindle-lemon-slice-1e-7-far-side.sat", 2, 28.649815846877463, 0},
    {"spindle-lemon-slice-1e-7-tip-side.sat", 2, 28.649851630495132, 0},
};

// The part of the solid torus of radii 10 and 5 beyond the plane 3 from its middle plane (the
// tube's disc beyond a chord 3 from its centre, turned about the axis), and the half of it; one
// with its closure vertex at its curves' bound, a tolerant vertex 2.3e-5 off their ends.
const double kTubeSegment = 25 * std::acos(0.6) - 3 * 4;
const SeamSolid kIntcurveSolids[] = {
    {"ring-cap-bounded-subtype.sat", 2, 2 * kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"ring-cap-bounded-record-reversed.sat", 2, 2 * kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"ring-cap-vertex-at-bound.sat", 2, 2 * kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"ring-cap-tolerant.sat", 2, 2 * kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"ring-cap-tolerant-reversed.sat", 2, 2 * kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"half-cap-bounded-subtype.sat", 4, kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"half-cap-bounded-reversed.sat", 4, kPi * 10 * kTubeSegment, 0, "intcurves"},
    {"half-cap-tolerant.sat", 4, kPi * 10 * kTubeSegment, 0, "intcurves"},
};

class ZvSeamSolidsTest : public ZvInScratchFolder<SeamSolid> {
 protected:
  ZvSeamSolidsTest() : ZvInScratchFolder("zvseams") {}
};

TEST_P(ZvSeamSolidsTest, ImportsAsOneValidSolidWithItsVolume) {
  const SeamSolid& s = GetParam();
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + s.folder + "/" + s.file;
  zvtest::ExpectOneValidSolid(path, s.volume, s.slack, s.faces);
}

std::string SolidName(const ::testing::TestParamInfo<SeamSolid>& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.size() - 4);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Seams, ZvSeamSolidsTest, ::testing::ValuesIn(kSolids), SolidName);
INSTANTIATE_TEST_SUITE_P(Intcurves, ZvSeamSolidsTest, ::testing::ValuesIn(kIntcurveSolids),
                         SolidName);

}  // namespace
