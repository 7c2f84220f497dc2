// The corpus goal: every file imports through ImportFile with 1000, and each body the reference
// calls a solid arrives as one B-rep that OCCT's check accepts, with a volume within 1e-6
// relative of the reference (a solid that does not fails the case, unless its file is listed as
// a known loss below), and with OCCT's and the native volumes within 1e-6 of each other. Each
// file prints its row ("goal FILE: solids S, arrived A, ..."): the rows make the per-file table
// of the goal. A solid that arrives valid with a volume that
// matches no reference body fails the case, unless the file has as many solids the reference
// cannot measure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../entry/EntryTestSupport.h"
#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "QkBrepCheck.h"
#include "ZvSatFile.h"
#include "ZvSatReferenceVolume.h"
#include "ZvSatStream.h"
#include "ZvScratchFolderTest.h"
#include "ZvTestPaths.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "ZvTestBuild.h"

namespace {

// Files whose reference solids do not all arrive yet, with why: each must keep losing one (a
// file that no longer does fails its case, so that it leaves this table); every other file's
// reference solids must all arrive.
struct KnownLoss {
  const char* file;
  const char* why;
};
const std::vector<KnownLoss> kKnownLosses = {};  // none now

const KnownLoss* FindKnownLoss(const std::string& file) {
  for (const KnownLoss& k : kKnownLosses)
    if (file == k.file) return &k;
  return nullptr;
}

std::vector<std::string> Files() {
  std::vector<std::string> files = zvtest::CorpusSatFiles();
  if (files.empty()) files.push_back("(no corpus)");
  return files;
}

class ZvCorpusGoalTest : public ZvInScratchFolder<std::string> {
 protected:
  ZvCorpusGoalTest() : ZvInScratchFolder("zvgoal") {}
};

TEST_P(ZvCorpusGoalTest, SolidsArriveWithTheirVolumes) {
  if (GetParam() == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  // The largest file (1,794 faces of one non-manifold body, each trimmed on its own): the
  // reference finds no solid in it.
  if (GetParam() == "vibraphone__cgma__huge.sat")
    GTEST_SKIP() << "the reference finds no solid in it";
  // Under the sanitizer the entry points' corpus cases import the smaller files already; the
  // goal, minutes per file there, is the normal build's.
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build measures the goal";
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + GetParam();
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(path.c_str())), 1000);
    ASSERT_EQ(file.Read(input, nullptr), 1000);
  }
  std::vector<double> reference;
  unsigned unchecked = 0;
  for (const ZvSatReferenceBody& b : ZvSatReferenceVolumes(file)) {
    if (b.solid && b.checked) reference.push_back(b.volume);
    if (b.solid && !b.checked) ++unchecked;
  }

  QkContext context;
  zventrytest::ImportOutputs outputs(context);
  const QkTA<QkBrep*>& breps = outputs.breps;
  CImportData request;
  const int32_t rc = outputs.Import(request, path.c_str());
  EXPECT_EQ(rc, 1000);
  std::vector<bool> matched(reference.size(), false);
  unsigned arrived = 0, invalid = 0, stray = 0;
  for (uint32_t i = 0; i < breps.GetSize(); ++i) {
    const qkcheck::BrepCheck c = qkcheck::CheckBrep(*breps[i], qkcheck::Measures::kSummary);
    if (!c.solid) continue;
    if (!c.valid) {
      ++invalid;
      continue;
    }
    // Two measures of the same B-rep, OCCT's and the native one, agree: the only check of a
    // solid the reference cannot measure.
    EXPECT_LE(c.RelativeDifference(), 1e-6)
        << "B-rep " << i << ": OCCT's volume " << c.occtVolume << ", the native one "
        << c.nativeVolume;
    bool found = false;
    for (size_t r = 0; r < reference.size() && !found; ++r) {
      if (!matched[r] && std::fabs(c.occtVolume - reference[r]) <= 1e-6 * std::fabs(reference[r])) {
        matched[r] = found = true;
        ++arrived;
      }
    }
    if (!found) {
      ++stray;
      std::printf("B-rep %u is a valid solid of volume %.10g (native %.10g) that matches no "
                  "reference body\n",
                  i, c.occtVolume, c.nativeVolume);
    }
  }
  // A valid solid that matches no reference body may be one the reference cannot measure (a
  // surface or curve of a kind it does not read): as many as those, no more.
  EXPECT_LE(stray, unchecked) << "valid solids whose volumes match no reference body";
  qkos_ClearTrace();
  std::printf("goal %s: solids %zu, arrived %u, invalid %u, unmatched %u, without reference %u\n",
              GetParam().c_str(), reference.size() + unchecked, arrived, invalid, stray,
              unchecked);
  if (const KnownLoss* known = FindKnownLoss(GetParam()))
    EXPECT_LT(arrived, reference.size()) << "a known loss no longer shows: " << known->why;
  else
    EXPECT_EQ(arrived, reference.size()) << "reference solids lost";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvCorpusGoalTest, ::testing::ValuesIn(Files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
