// Every real SAT file but the largest read through the importer receptacle with its solids: each
// body that the reference volume (tests/oracle) calls a solid arrives as one valid closed B-rep
// with that volume (1e-6 relative) and at least the faces the file gives it (faces cut at the
// seams and poles of closed surfaces come in pieces), a planar straight-edged solid with the
// volume of its vertex polygons within 1e-9 relative; the kernel pool is back at its start once
// the B-reps are deleted. Each file prints its row ("importer FILE: solids S, arrived A, ...").
#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/qkos.h"
#include "QkBrepCheck.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvOptions.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvSatFile.h"
#include "ZvSatReferencePlanar.h"
#include "ZvSatReferenceVolume.h"
#include "ZvSatStream.h"
#include "ZvTestPaths.h"
#include "ZvTestBuild.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

std::vector<std::string> Files() {
  std::vector<std::string> files = zvtest::CorpusSatFiles();
  if (files.empty()) files.push_back("(no corpus)");
  return files;
}

// Keeps the B-reps that arrive (solids, rescued faces and one-face surfaces alike).
class KeepingReceptacle : public RecordingReceptacle {
 public:
  std::vector<QkBrep*> breps;
  ~KeepingReceptacle() override {
    for (QkBrep* b : breps) delete b;
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    calls.push_back("PassBrep");
    breps.push_back(brep);
    return ZV_OK;
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier&, QkBrep* brep) override {
    calls.push_back("PassTrimmedSurface");
    breps.push_back(brep);
    return ZV_OK;
  }
};

class ZvGexaImporterCorpusSolidsTest : public zvruvotest::RuvoTest,
                                       public ::testing::WithParamInterface<std::string> {};

TEST_P(ZvGexaImporterCorpusSolidsTest, SolidsArriveValidWithTheirVolumeAndFaces) {
  if (GetParam() == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  // Its one non-manifold body is exploded and trimmed face by face: the reference finds no solid
  // in it.
  if (GetParam() == "vibraphone__cgma__huge.sat")
    GTEST_SKIP() << "the reference finds no solid in it";
  // Seconds per file in the normal build, minutes under the sanitizers: the reader's road over
  // the corpus (ZvGexaImporterCorpusTest) runs there.
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build converts the corpus solids";
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + GetParam();
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000);
    ASSERT_EQ(file.Read(input, nullptr), 1000);
  }
  struct Reference {
    double volume;
    int faces;
    double polyhedral;  // the vertex polygons' volume of a planar straight-edged body, else 0
    bool matched;
  };
  std::vector<zvoracle::Body> planar = zvoracle::ReadBodies(file);
  std::vector<Reference> reference;
  unsigned unchecked = 0;
  for (const ZvSatReferenceBody& b : ZvSatReferenceVolumes(file)) {
    double polyhedral = 0;
    for (const zvoracle::Body& p : planar)
      if (p.record == b.record && p.planarStraight && p.closed) polyhedral = zvoracle::Volume(p);
    if (b.solid && b.checked) reference.push_back({b.volume, b.faces, polyhedral, false});
    if (b.solid && !b.checked) ++unchecked;
  }

  {
    LineLogger logger;
    KeepingReceptacle receptacle;
    receptacle.components = true;
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    const ZvResultCode rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer,
                                          logger, options, nullptr);
    EXPECT_EQ(rc, ZV_OK);
    unsigned arrived = 0, invalid = 0, split = 0, polyhedral = 0, stray = 0;
    for (size_t i = 0; i < receptacle.breps.size(); ++i) {
      const qkcheck::BrepCheck c = qkcheck::CheckBrep(*receptacle.breps[i], qkcheck::Measures::kSummary);
      if (!c.solid) continue;
      if (!c.valid) {
        ++invalid;
        ADD_FAILURE() << "B-rep " << i << " is a solid that is not valid: " << c.problem;
        continue;
      }
      Reference* found = nullptr;
      for (Reference& r : reference)
        if (!r.matched && std::fabs(c.occtVolume - r.volume) <= 1e-6 * std::fabs(r.volume)) {
          found = &r;
          break;
        }
      if (found == nullptr) {
        ++stray;
        std::printf("B-rep %zu is a valid solid of volume %.10g that matches no reference body\n",
                    i, c.occtVolume);
        continue;
      }
      found->matched = true;
      ++arrived;
      EXPECT_GE(c.faces, static_cast<uint32_t>(found->faces))
          << "B-rep " << i << " of volume " << c.occtVolume << " lost faces";
      if (c.faces > static_cast<uint32_t>(found->faces)) ++split;
      if (found->polyhedral != 0) {
        ++polyhedral;
        EXPECT_NEAR(c.occtVolume, found->polyhedral, 1e-9 * std::fabs(found->polyhedral))
            << "B-rep " << i << ", a planar straight-edged solid";
      }
    }
    // A valid solid that matches no reference body may be one the reference cannot measure:
    // as many as those, no more.
    EXPECT_LE(stray, unchecked) << "valid solids whose volumes match no reference body";
    for (const Reference& r : reference) {
      if (!r.matched) {
        ADD_FAILURE() << "the solid of volume " << r.volume << " and " << r.faces
                      << " faces did not arrive valid";
      }
    }
    std::printf(
        "importer %s: solids %zu, arrived %u, invalid %u, split %u, polyhedral %u, without "
        "reference %u\n",
        GetParam().c_str(), reference.size() + unchecked, arrived, invalid, split, polyhedral,
        unchecked);
  }
  qkos_ClearTrace();
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvGexaImporterCorpusSolidsTest, ::testing::ValuesIn(Files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
