// Bodies built around records of a current CAD program's Keelform files, imported through
// ImportFile: a cone sector whose curved face is a "sweep_sur" spline surface (with a pole where
// its profile shrinks to the apex) bounded by "par_int_cur" curves, and a lens between two cones
// that meet along "int_int_cur" curves, each with a face coloured as those files write colours.
// Both arrive whole, as valid solids of the volumes their geometry gives, with their colours; and
// every variant of the file (placed, mirrored, renumbered, in other units, senses turned, written
// at other versions) imports as the file does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../entry/EntryTestSupport.h"
#include "CImportData.h"
#include "QkBrepCheck.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvTestPaths.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkTopology.h"
#include "qk/qkos.h"
#include "ZvTestBuild.h"

namespace {

const std::string kFixture = std::string(ZV_TEST_DATA_DIR) + "/satgexa/keelform-records-22700.sat";

constexpr uint32_t kColourAttribute = 100;  // the colour of a kernel object, fractions 0 to 1

struct Arrived {
  uint32_t faces = 0;
  bool solid = false, valid = false;
  double volume = 0, area = 0;
  std::vector<std::vector<double>> colours;  // of the faces that carry one
};

struct Imported {
  int32_t rc = 0;
  double scale = 0;
  std::vector<Arrived> breps;
};

Imported Import(const std::string& path, int32_t targetUnits) {
  Imported out;
  QkContext context;
  zventrytest::ImportOutputs outputs(context);
  CImportData request;
  request.targetUnits = targetUnits;
  out.rc = outputs.Import(request, path.c_str());
  out.scale = outputs.scale;
  for (uint32_t i = 0; i < outputs.brepCount; ++i) {
    const qkcheck::BrepCheck c = qkcheck::CheckBrep(*outputs.breps[i]);
    Arrived a;
    a.faces = c.faces;
    a.solid = c.solid;
    a.valid = c.valid;
    a.volume = c.occtVolume;
    a.area = c.occtArea;
    QkTA<QkFace*> faces;
    outputs.breps[i]->GetFaces(faces);
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      const QkAttribute* colour = faces[f]->FindAttribute(kColourAttribute);
      if (!colour || colour->GetNumDoubleElements() < 3) continue;
      const double* v = colour->GetDoubleElementsAddress();
      a.colours.push_back({v[0], v[1], v[2]});
    }
    out.breps.push_back(a);
  }
  qkos_ClearTrace();
  return out;
}

// The cone sector: a sector of a disc of radius 0.02 and angle 2 x 0.8487899697669839538 (the
// sweep's profile), the apex 0.0115470053837924969 (its path) from the disc.
double SectorVolume() {
  const double radius = 0.02, angle = 0.8487899697669839538 + 0.8487899697669852861;
  return 0.5 * radius * radius * angle * 0.01154700538379249686 / 3.0;
}

// The lens between the two cones (axes 0.225 apart, radius 0.1499038105676662 at the top plane
// x = 0.5464529946162066, growing by tan 60 degrees towards the bottom plane x = 0.508): the
// integral of the area that two discs share.
double LensVolume() {
  const double top = 0.5464529946162065555, bottom = 0.5079999999394131383, apart = 0.225;
  auto area = [&](double x) {
    const double r = 0.149903810567666218 + (0.5464529946162076657 - x) * std::sqrt(3.0);
    return 2 * r * r * std::acos(apart / (2 * r)) - 0.5 * apart * std::sqrt(4 * r * r - apart * apart);
  };
  const int steps = 2000;  // Simpson's rule
  const double h = (top - bottom) / steps;
  double sum = area(bottom) + area(top);
  for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4 : 2) * area(bottom + i * h);
  return sum * h / 3;
}

bool Near(double a, double b, double relative) {
  return std::fabs(a - b) <= relative * std::fmax(std::fabs(a), std::fabs(b));
}

// Each test runs in a scratch folder of its own, where the imports leave their logs.
class ZvKeelformRecordsImport : public zventrytest::EntryTest {};

TEST_F(ZvKeelformRecordsImport, BothBodiesArriveWholeWithTheirColours) {
  const Imported imported = Import(kFixture, 10);
  ASSERT_EQ(imported.rc, 1000);
  ASSERT_EQ(imported.breps.size(), 2u);
  const Arrived& sector = imported.breps[0];
  const Arrived& lens = imported.breps[1];
  // The sector's four faces; the lens's four, the second cone's face cut at its seam.
  EXPECT_EQ(sector.faces, 4u);
  EXPECT_EQ(lens.faces, 5u);
  for (const Arrived* b : {&sector, &lens}) {
    EXPECT_TRUE(b->solid);
    EXPECT_TRUE(b->valid);
    ASSERT_EQ(b->colours.size(), 1u);
    for (double component : b->colours[0]) EXPECT_NEAR(component, 0.627450980392156854, 1e-12);
  }
  EXPECT_TRUE(Near(sector.volume, SectorVolume(), 2e-4)) << sector.volume << " " << SectorVolume();
  EXPECT_TRUE(Near(lens.volume, LensVolume(), 2e-4)) << lens.volume << " " << LensVolume();
}

// A variant's solid against the original's: volumes within 1e-6, or within what the kernel's
// working tolerance (1e-7 of max(1, size); these bodies are a tenth across) over the solid's area
// allows, which a face cut at another seam may move by: the lens's 1e-7 over 0.06 is 5e-6 of its
// volume.
bool SameVolume(const Arrived& variant, const Arrived& original, double factor) {
  const double expected = original.volume * factor;
  const double scale = std::cbrt(std::fabs(factor));  // of lengths
  const double allowed = std::fmax(1e-6 * std::fabs(expected), 1e-7 * original.area * scale * scale);
  return std::fabs(variant.volume - expected) <= allowed;
}

std::set<std::vector<double>> DistinctColours(const Arrived& b) {
  return std::set<std::vector<double>>(b.colours.begin(), b.colours.end());
}

// Variants that still lose something, with why: each must keep failing (a known fault that no
// longer shows fails the test, so that it leaves this table).
struct KnownFault {
  const char* variant;
  const char* why;
};
const std::vector<KnownFault> kKnownFaults = {};  // none now

const KnownFault* FindKnownFault(const std::string& variant) {
  for (const KnownFault& k : kKnownFaults)
    if (variant == k.variant) return &k;
  return nullptr;
}

TEST_F(ZvKeelformRecordsImport, EveryVariantImportsAsTheFileDoes) {
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build sweeps the variants";
  const Imported original = Import(kFixture, 10);
  ASSERT_EQ(original.rc, 1000);
  for (const ZvSatVariant& variant : ZvSatAllVariants()) {
    SCOPED_TRACE(variant.name);
    ZvSatFile file;
    {
      ZvSatStandardASCIIInput input;
      ASSERT_EQ(input.Open(ZvStdString(kFixture.c_str())), 1000);
      ASSERT_EQ(file.Read(input, nullptr), 1000);
    }
    ZvSatVariantExpectation expected;
    std::string why = ZvSatMakeVariant(file, variant, expected);
    if (!why.empty()) {
      // A variant that does not apply to these bodies (a sphere's poles turned: there is none).
      std::printf("variant %s not made: %s\n", variant.name, why.c_str());
      continue;
    }
    const std::string written = std::string(variant.name) + ".sat";
    why = ZvSatWriteVariant(file, variant, written);
    ASSERT_EQ(why, "");
    const Imported imported = Import(written, expected.targetUnits);
    std::vector<std::string> faults;
    if (imported.rc != 1000) faults.push_back("code " + std::to_string(imported.rc));
    if (!Near(imported.scale, expected.scale, 1e-12))
      faults.push_back("scale " + std::to_string(imported.scale));
    if (imported.breps.size() != original.breps.size())
      faults.push_back(std::to_string(imported.breps.size()) + " B-reps");
    // Each B-rep of the file has its twin, in any order (a variant may write the bodies in
    // another order).
    std::vector<bool> used(imported.breps.size(), false);
    for (size_t k = 0; k < original.breps.size(); ++k) {
      const Arrived& a = original.breps[k];
      bool found = false;
      for (size_t m = 0; m < imported.breps.size() && !found; ++m) {
        const Arrived& b = imported.breps[m];
        // With the seams elsewhere a face may be cut into other pieces, each keeping the
        // face's colour: the colours are compared as the set of them.
        const bool sameFaces = expected.facesCutOtherwise
                                   ? DistinctColours(b) == DistinctColours(a)
                                   : b.faces == a.faces && b.colours == a.colours;
        if (used[m] || !sameFaces || !b.solid || !b.valid ||
            !SameVolume(b, a, expected.volumeFactor))
          continue;
        used[m] = found = true;
      }
      if (!found)
        faults.push_back("B-rep " + std::to_string(k) + " (" + std::to_string(a.faces) +
                         " faces, volume " + std::to_string(a.volume) + ") lost");
    }
    if (const KnownFault* known = FindKnownFault(variant.name)) {
      EXPECT_FALSE(faults.empty()) << "the known fault no longer shows (" << known->why
                                   << "): take it out of the table";
      for (const std::string& fault : faults) std::printf("known fault: %s\n", fault.c_str());
      continue;
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
  }
}

}  // namespace
