// The corpus files made a little different, as other writers and other users' files are: each
// variant (ZvSatVariants.h) of every corpus file is imported through ImportFile and must give
// what the original gives, related as the variant says: the same B-reps with the same faces,
// solids as solids, valid where the original's are, with the original's volumes (areas for open
// B-reps) times the variant's factor, and the reference solids of the original, scaled, among
// them. Each case imports one file and one group of its variants; each variant prints a row
// ("variant FILE NAME: ...").
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../entry/EntryTestSupport.h"
#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "QkBrepCheck.h"
#include "ZvSatFile.h"
#include "ZvSatReferenceVolume.h"
#include "ZvSatStream.h"
#include "ZvSatVariants.h"
#include "ZvScratchFolderTest.h"
#include "ZvTestPaths.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkExtent3d.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "ZvTestBuild.h"

namespace {

struct BrepSummary {
  uint32_t faces = 0;
  bool solid = false, valid = false;
  double volume = 0, area = 0;
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};  // the kernel's box
};

struct ImportSummary {
  int32_t rc = 0;
  double scale = 0;
  std::vector<BrepSummary> breps;
};

ImportSummary Import(const std::string& path, int32_t targetUnits) {
  ImportSummary out;
  QkContext context;
  zventrytest::ImportOutputs outputs(context);
  QkTA<QkBrep*>& breps = outputs.breps;
  CImportData request;
  request.targetUnits = targetUnits;
  out.rc = outputs.Import(request, path.c_str());
  out.scale = outputs.scale;
  for (uint32_t i = 0; i < breps.GetSize(); ++i) {
    const qkcheck::BrepCheck c = qkcheck::CheckBrep(*breps[i], qkcheck::Measures::kSummary);
    BrepSummary b{c.faces, c.solid, c.valid, c.occtVolume, c.occtArea};
    QkExtent3d box;
    if (breps[i]->CalculateBoundingBox(box, 1) == 1000) {
      for (int k = 0; k < 3; ++k) b.low[k] = box.GetMin()[k], b.high[k] = box.GetMax()[k];
    }
    out.breps.push_back(b);
  }
  qkos_ClearTrace();
  return out;
}

bool Near(double a, double b, double relative) {
  return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// Whether the variant's box is the original's as the variant moves it (when it says how).
bool BoxMoved(const BrepSummary& original, const BrepSummary& variant,
              const ZvSatVariantExpectation& expected) {
  if (!expected.swapsBoxes) return true;
  double diagonal = 0;
  for (int k = 0; k < 3; ++k)
    diagonal += (original.high[k] - original.low[k]) * (original.high[k] - original.low[k]);
  const double slack = 1e-6 * std::sqrt(diagonal) + 1e-9;
  const int from[3] = {1, 0, 2};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(variant.low[k] - (original.low[from[k]] + expected.boxMove[k])) > slack ||
        std::fabs(variant.high[k] - (original.high[from[k]] + expected.boxMove[k])) > slack)
      return false;
  }
  return true;
}

std::string Describe(const BrepSummary& b) {
  std::ostringstream s;
  s << b.faces << " faces, " << (b.solid ? "solid" : "open") << ", "
    << (b.valid ? "valid" : "invalid") << ", " << (b.solid ? "volume " : "area ")
    << (b.solid ? b.volume : b.area);
  return s.str();
}

// Compares the variant's import with the original's: every fault is one line of the result.
std::vector<std::string> Compare(const ImportSummary& original, const ImportSummary& variant,
                                 const ZvSatVariantExpectation& expected,
                                 const std::vector<double>& reference, unsigned& arrived) {
  std::vector<std::string> faults;
  if (variant.rc != original.rc)
    faults.push_back("code " + std::to_string(variant.rc) + " where the original gives " +
                     std::to_string(original.rc));
  if (!Near(variant.scale, expected.scale, 1e-12))
    faults.push_back("scale " + std::to_string(variant.scale) + ", expected " +
                     std::to_string(expected.scale));
  if (variant.breps.size() != original.breps.size())
    faults.push_back(std::to_string(variant.breps.size()) + " B-reps where the original has " +
                     std::to_string(original.breps.size()));
  const double f = expected.volumeFactor;
  const double areaFactor = std::pow(f, 2.0 / 3.0);
  std::vector<bool> used(variant.breps.size(), false);
  for (size_t o = 0; o < original.breps.size(); ++o) {
    const BrepSummary& a = original.breps[o];
    bool found = false;
    for (size_t v = 0; v < variant.breps.size() && !found; ++v) {
      const BrepSummary& b = variant.breps[v];
      if (used[v] || (b.faces != a.faces && !expected.facesCutOtherwise) || b.solid != a.solid)
        continue;
      if (a.valid && !b.valid) continue;
      if (a.solid && a.valid && !Near(b.volume, a.volume * f, 1e-6)) continue;
      if (!a.solid && a.valid && !Near(b.area, a.area * areaFactor, 1e-6)) continue;
      if (!BoxMoved(a, b, expected)) continue;
      used[v] = found = true;
    }
    if (!found) faults.push_back("B-rep " + std::to_string(o) + " (" + Describe(a) + ") lost");
  }
  for (size_t v = 0; v < variant.breps.size(); ++v) {
    if (!used[v])
      faults.push_back("extra B-rep " + std::to_string(v) + ": " + Describe(variant.breps[v]));
  }
  std::vector<bool> matched(reference.size(), false);
  arrived = 0;
  for (const BrepSummary& b : variant.breps) {
    if (!b.solid || !b.valid) continue;
    for (size_t r = 0; r < reference.size(); ++r) {
      if (!matched[r] && Near(b.volume, reference[r] * f, 1e-6)) {
        matched[r] = true;
        ++arrived;
        break;
      }
    }
  }
  return faults;
}

// Variants that still lose something, with why: each must keep failing (a known fault that no
// longer shows fails the case, so that it leaves this table), and none may crash or end the run.
struct KnownFault {
  const char* file;
  const char* variant;
  const char* why;
};
const std::vector<KnownFault> kKnownFaults = {};  // none now

const KnownFault* FindKnownFault(const std::string& file, const std::string& variant) {
  for (const KnownFault& k : kKnownFaults)
    if (file == k.file && variant == k.variant) return &k;
  return nullptr;
}

struct Group {
  const char* name;
  std::vector<const char*> variants;
};

const std::vector<Group>& Groups() {
  // At most two variants beside the original: no case grows past three imports.
  static const std::vector<Group> groups = {
      {"placed_and_mirrored", {"placed", "mirrored"}},
      {"swapped_and_renumbered", {"swapped", "renumbered"}},
      {"units", {"inches", "odd_units"}},
      {"senses", {"faces_reversed", "edges_reversed"}},
      {"older_versions", {"v400", "v700"}},
      {"newer_versions", {"v1600", "v3000"}},
      {"keelform", {"keelform_v1500"}},
      {"seams_turned", {"seams_37", "seams_mixed"}},
      {"seams_at_vertex_and_edge", {"seams_at_vertex", "seams_mid_edge"}},
      {"seams_beside_knots", {"seams_before_knot", "seams_after_knot"}},
      {"poles_turned", {"poles_oblique", "poles_in_face"}},
      {"intcurves", {"intcurves_bounded", "intcurves_reversed"}},
      {"turned_slightly_1e_4", {"turned_1e-4", "turned_0.001"}},
      {"turned_slightly_0_01", {"turned_0.01", "turned_0.03"}},
      {"turned_slightly_0_1", {"turned_0.1", "turned_0.5"}},
      {"seams_beside_vertices_1e_8", {"seams_1e-8_before_vertex", "seams_1e-8_after_vertex"}},
      {"seams_beside_vertices_1e_6", {"seams_1e-6_before_vertex", "seams_1e-6_after_vertex"}},
      {"seams_beside_vertices_1e_4", {"seams_1e-4_before_vertex", "seams_1e-4_after_vertex"}},
      {"seams_beside_vertices_0_01", {"seams_0.01_before_vertex", "seams_0.01_after_vertex"}},
      {"seams_beside_vertices_0_1", {"seams_0.1_before_vertex", "seams_0.1_after_vertex"}},
      {"seams_beside_vertices_0_5", {"seams_0.5_before_vertex", "seams_0.5_after_vertex"}},
      {"moved_1e3", {"moved_1e3", "moved_1e3_turned"}},
      {"moved_3e3", {"moved_3e3", "moved_3e3_turned"}},
      {"moved_9e3", {"moved_9e3", "moved_9e3_turned"}},
      {"scaled_to_2e3", {"scaled_to_2e3", "scaled_to_2e3_turned"}},
      {"scaled_to_9e3", {"scaled_to_9e3", "scaled_to_9e3_turned"}},
      {"scaled_down", {"scaled_to_1", "scaled_to_0.1_turned"}},
  };
  // The spheres' whole frames turned to each rotation of the spread, and turned to put a pole
  // beside an edge, two to a group.
  static const std::vector<Group> withFrames = [] {
    std::vector<Group> all = groups;
    const std::pair<ZvSatVariantKind, const char*> spreads[] = {
        {ZvSatVariantKind::kFramesTurned, "frames_turned_"},
        {ZvSatVariantKind::kPolesBesideEdges, "poles_beside_edges_"}};
    static std::vector<std::string> names(std::size(spreads) * (kZvSatFrameTurns / 2));
    size_t n = 0;
    for (const auto& [kind, prefix] : spreads) {
      const size_t first = all.size();
      for (int k = 0; k < kZvSatFrameTurns / 2; ++k, ++n) {
        names[n] = prefix + std::to_string(k);
        all.push_back({names[n].c_str(), {}});
      }
      for (const ZvSatVariant& v : ZvSatAllVariants())
        if (v.kind == kind) all[first + v.frame / 2].variants.push_back(v.name);
    }
    return all;
  }();
  return withFrames;
}

struct Case {
  std::string file;
  size_t group;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " " << Groups()[c.group].name; }

std::vector<std::string> CorpusFiles() {
  return zvtest::CorpusSatFiles();
}

// Every group of every file, in an order that keeps a file's groups in one shard when the
// program runs as shards (GoogleTest gives case k to shard k modulo the shards): the files go
// in blocks of as many files as there are shards, and a block's cases take the files in turn, so
// that each file's cases lie a whole number of turns apart. A shard then imports and measures
// each of its originals once, where spread over every shard each original would be made in
// each. Files beyond the last whole block follow file by file.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::vector<std::string> files = CorpusFiles();
  const char* shardsText = std::getenv("GTEST_TOTAL_SHARDS");
  const long shards = shardsText ? std::max(1L, std::strtol(shardsText, nullptr, 10)) : 1L;
  const size_t n = static_cast<size_t>(shards), blocked = files.size() / n * n;
  for (size_t block = 0; block < blocked; block += n)
    for (size_t g = 0; g < Groups().size(); ++g)
      for (size_t f = block; f < block + n; ++f) cases.push_back({files[f], g});
  for (size_t f = blocked; f < files.size(); ++f)
    for (size_t g = 0; g < Groups().size(); ++g) cases.push_back({files[f], g});
  if (cases.empty()) cases.push_back({"(no corpus)", 0});
  return cases;
}

class ZvCorpusVariantTest : public ZvInScratchFolder<Case> {
 protected:
  ZvCorpusVariantTest() : ZvInScratchFolder("zvvariant", "ZV_KEEP_VARIANTS") {}
};

bool ReadSat(const std::string& path, ZvSatFile& file) {
  ZvSatStandardASCIIInput input;
  if (input.Open(ZvStdString(path.c_str())) != 1000) return false;
  return file.Read(input, nullptr) == 1000;
}

// What every group of a file compares its variants with: the original's import and its
// reference solids, made once per process for each file (the groups of a file that run in the
// same process share them) and kept until the process ends.
struct Original {
  ImportSummary import;
  std::vector<double> reference;
};

const Original* KeptOriginal(const std::string& path) {
  static std::map<std::string, Original> kept;
  auto it = kept.find(path);
  if (it != kept.end()) return &it->second;
  Original made;
  {
    ZvSatFile file;
    if (!ReadSat(path, file)) return nullptr;
    for (const ZvSatReferenceBody& b : ZvSatReferenceVolumes(file))
      if (b.solid && b.checked) made.reference.push_back(b.volume);
  }
  made.import = Import(path, 10);
  return &kept.emplace(path, std::move(made)).first->second;
}

// The union of the B-reps' boxes: false when none arrived.
bool ModelBox(const ImportSummary& import, ZvSatModelBox& box) {
  if (import.breps.empty()) return false;
  for (int k = 0; k < 3; ++k) box.low[k] = import.breps[0].low[k], box.high[k] = import.breps[0].high[k];
  for (const BrepSummary& b : import.breps)
    for (int k = 0; k < 3; ++k)
      box.low[k] = std::min(box.low[k], b.low[k]), box.high[k] = std::max(box.high[k], b.high[k]);
  return true;
}

TEST_P(ZvCorpusVariantTest, ImportsAsTheOriginal) {
  const Case& c = GetParam();
  if (c.file == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  // Some forty variants of its 1,794 faces, seconds each, would take minutes.
  if (c.file == "vibraphone__cgma__huge.sat") GTEST_SKIP() << "its import takes too long";
  // Its import and check take some 10 s: the variants would import it again some thirty times.
  // Its variants were imported by hand instead (docs/limits.md says how they fare).
  if (c.file == "calculix__Cubit-CalculiX__Door_Lock_Assembly.sat")
    GTEST_SKIP() << "its import takes too long";
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build sweeps the variants";
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + c.file;
  // The variants first: a group none of whose variants applies to the file imports nothing.
  struct Made {
    const char* name;
    std::string written;
    ZvSatVariantExpectation expected;
  };
  std::vector<Made> made;
  for (const char* name : Groups()[c.group].variants) {
    const ZvSatVariant* variant = nullptr;
    for (const ZvSatVariant& v : ZvSatAllVariants())
      if (std::string(v.name) == name) variant = &v;
    ASSERT_NE(variant, nullptr) << name;
    ZvSatFile file;
    ASSERT_TRUE(ReadSat(path, file));
    ZvSatVariantExpectation expected;
    ZvSatModelBox box;
    const bool needsBox = ZvSatVariantNeedsBox(*variant);
    if (needsBox) {
      const Original* kept = KeptOriginal(path);
      ASSERT_NE(kept, nullptr) << path << " cannot be read";
      if (!ModelBox(kept->import, box)) {
        std::printf("variant %s %s: not made: no B-rep arrives\n", c.file.c_str(), name);
        continue;
      }
    }
    std::string why = ZvSatMakeVariant(file, *variant, expected, needsBox ? &box : nullptr);
    if (!why.empty()) {
      std::printf("variant %s %s: not made: %s\n", c.file.c_str(), name, why.c_str());
      continue;
    }
    // In the scratch folder, the current one.
    const std::string written = std::string(name) + ".sat";
    why = ZvSatWriteVariant(file, *variant, written);
    if (!why.empty()) {
      ADD_FAILURE() << name << ": " << why;
      continue;
    }
    made.push_back({name, written, expected});
  }
  if (made.empty()) return;

  const Original* kept = KeptOriginal(path);
  ASSERT_NE(kept, nullptr) << path << " cannot be read";
  const std::vector<double>& reference = kept->reference;
  const ImportSummary& original = kept->import;
  unsigned arrivedOriginal = 0;
  Compare(original, original, ZvSatVariantExpectation(), reference, arrivedOriginal);
  for (const Made& m : made) {
    const char* name = m.name;
    const ImportSummary imported = Import(m.written, m.expected.targetUnits);
    unsigned arrived = 0;
    const std::vector<std::string> faults =
        Compare(original, imported, m.expected, reference, arrived);
    const bool lost = !faults.empty() || arrived < arrivedOriginal;
    const KnownFault* known = FindKnownFault(c.file, name);
    std::printf("variant %s %s: B-reps %zu, reference solids %zu, arrived %u (original %u)%s\n",
                c.file.c_str(), name, imported.breps.size(), reference.size(), arrived,
                arrivedOriginal, !lost ? "" : known ? ", KNOWN FAULT" : ", FAULTS");
    if (known) {
      EXPECT_TRUE(lost) << name << ": the known fault no longer shows (" << known->why
                        << "): take it out of the table";
      continue;
    }
    for (const std::string& fault : faults) ADD_FAILURE() << name << ": " << fault;
    EXPECT_GE(arrived, arrivedOriginal) << name << ": reference solids lost";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvCorpusVariantTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.file + "_" +
                                              Groups()[info.param.group].name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Real files placed as users' drawings place them, each with its own numbers: moved a few
// thousand units out through the bodies' transforms, scaled up about the origin, turned by a few
// degrees. A ball, a sphere and the cones' trims were lost so: each arrives as at the origin.
struct Placement {
  const char* file;
  double move[3];
  double scale;  // by this, or (when reach is given) so that the largest coordinate is reach
  double reach;
  double turn;   // degrees about (1, 2, 3), first
};

class ZvCorpusPlacementTest : public ZvInScratchFolder<Placement> {
 protected:
  ZvCorpusPlacementTest() : ZvInScratchFolder("zvplaced", "ZV_KEEP_VARIANTS") {}
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.file << " moved (" << p.move[0] << ", " << p.move[1] << ", " << p.move[2]
      << ") scaled " << (p.reach > 0 ? "to reach " : "by ") << (p.reach > 0 ? p.reach : p.scale)
      << " turned " << p.turn;
}

TEST_P(ZvCorpusPlacementTest, ImportsAsTheOriginal) {
  const Placement& c = GetParam();
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build sweeps the variants";
  const std::string path = std::string(zvtest::CorpusDir()) + "/" + c.file;
  ZvSatFile file;
  if (!ReadSat(path, file)) GTEST_SKIP() << "no corpus beside the checkout";
  const Original* kept = KeptOriginal(path);
  ASSERT_NE(kept, nullptr);
  double scale = c.scale;
  if (c.reach > 0) {
    ZvSatModelBox box;
    ASSERT_TRUE(ModelBox(kept->import, box));
    double largest = 0;
    for (int k = 0; k < 3; ++k)
      largest = std::max({largest, std::fabs(box.low[k]), std::fabs(box.high[k])});
    scale = c.reach / largest;
  }
  ASSERT_EQ(ZvSatPlaceBodies(file, c.turn, scale, c.move), "");
  const ZvSatVariant written{ZvSatVariantKind::kPlaced, "placed"};
  ASSERT_EQ(ZvSatWriteVariant(file, written, "placed.sat"), "");
  ZvSatVariantExpectation expected;
  expected.volumeFactor = scale * scale * scale;
  unsigned arrived = 0, arrivedOriginal = 0;
  Compare(kept->import, kept->import, ZvSatVariantExpectation(), kept->reference,
          arrivedOriginal);
  for (const std::string& fault :
       Compare(kept->import, Import("placed.sat", 10), expected, kept->reference, arrived))
    ADD_FAILURE() << fault;
  EXPECT_GE(arrived, arrivedOriginal) << "reference solids lost";
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, ZvCorpusPlacementTest,
    ::testing::Values(
        Placement{"svalinn__DAGMC__geom.sat", {1468.8, -1175.04, 1566.72}, 1, 0, 0},
        Placement{"svalinn__DAGMC__geom.sat", {0, 0, 0}, 1, 9500, 0},
        Placement{"svalinn__DAGMC__geom.sat", {0, 0, 0}, 1, 3000, 5},
        Placement{"svalinn__DAGMC__sample01.sat", {3300, -2640, 3520}, 1, 0, 0},
        Placement{"svalinn__DAGMC__sample01.sat", {0, 0, 0}, 1, 9500, 0},
        Placement{"svalinn__DAGMC__cones.sat", {0, 0, 0}, 200, 0, 5}),
    [](const ::testing::TestParamInfo<Placement>& info) {
      std::string name = std::string(info.param.file) + "_" + std::to_string(info.index);
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
