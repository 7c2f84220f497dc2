// The whole import and export road as the host walks it: the plug-in module's class table hands
// out the Fenn_Tools descriptors of the SAT importer and exporter, whose objects call the
// translation library. Each case works in a scratch folder of its own, the current folder while
// it runs (the import writes its log there). Under Wine every corpus file must also give what the
// Linux build gave (tests/data/windows/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "FennTools.h"
#include "HostSdk.h"
#include "ImportOutcome.h"
#include "PluginModule.h"
#include "QkBrepCheck.h"
#include "ZvTestPaths.h"
#include "ZvWriteBlocker.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/qkos.h"

namespace {

namespace fs = std::filesystem;

// The class table's indices of the SAT importer's and exporter's descriptors.
constexpr int kSatImportIndex = 0;
constexpr int kSatExportIndex = 5;

constexpr double kPi = 3.14159265358979323846;

std::string ReadFile(const fs::path& path) { return zvoutcome::ReadText(path.string()); }

class SatOperationsTest : public ::testing::Test {
 protected:
  PluginModule module;
  fs::path previous;
  fs::path folder;

  void SetUp() override {
    qkos_ClearTrace();
    ASSERT_TRUE(module.IsLoaded());
    std::error_code error;
    previous = fs::current_path(error);
    ASSERT_FALSE(error) << error.message();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path(error) / ("fennsat" + std::to_string(random()));
      if (!error && fs::create_directory(candidate, error) && !error) folder = candidate;
    }
    ASSERT_FALSE(folder.empty()) << "no scratch folder";
    fs::current_path(folder, error);
    ASSERT_FALSE(error) << error.message();
  }
  void TearDown() override {
    std::error_code error;
    if (!previous.empty()) fs::current_path(previous, error);
    if (!folder.empty()) fs::remove_all(folder, error);
    qkos_ClearTrace();
  }

  // The descriptor at `index` of the module's class table.
  ClassDesc* Descriptor(int index) const {
    auto classDesc = module.Get<ClassDesc* (*)(int)>("LibClassDesc");
    return classDesc ? classDesc(index) : nullptr;
  }
  // New objects of the two classes, made by their descriptors (the caller deletes them).
  SatImportObject* NewImporter() const {
    ClassDesc* desc = Descriptor(kSatImportIndex);
    if (desc == nullptr) return nullptr;
    return static_cast<SatImportObject*>(static_cast<SatFileOperation*>(desc->Create()));
  }
  SatExportObject* NewExporter() const {
    ClassDesc* desc = Descriptor(kSatExportIndex);
    if (desc == nullptr) return nullptr;
    return static_cast<SatExportObject*>(static_cast<SatFileOperation*>(desc->Create()));
  }

  // The names in the scratch folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
  }
  // What the import of `path` gave, as the expectation files hold it.
  static std::string Outcome(const SatImportObject& importer, const std::string& path,
                             int32_t code) {
    return zvoutcome::Describe(
        path, code, importer.FileUnits(), importer.Scale(), importer.Points(), importer.Curves(),
        importer.Surfaces(), importer.Breps(), importer.BrepCount(), importer.Instances(),
        importer.LayerNames(), zvoutcome::ReadText("VintrelTrans_SAT_Log.msg"));
  }
};

std::string CorpusPath(const std::string& name) {
  return std::string(zvtest::CorpusDir()) + "/" + name;
}
bool HaveCorpus() { return fs::is_directory(fs::path(zvtest::CorpusDir())); }

// The comparison with the expectation files: line ends apart, numbers within 1e-9 relative (or
// 1e-12 apart), every other word and every count exactly.
TEST(ExpectationComparison, WhatAgreesAndWhatDoesNot) {
  const struct {
    const char* expected;
    const char* actual;
    bool agree;
  } cases[] = {
      {"volume 1000\nlog\n", "volume 1000\r\nlog\r\n", true},
      {"volume 1000", "volume 1000.0000001", true},
      {"volume 1000", "volume 1000.00001", false},
      {"distance 2.53577e-16", "distance 2.53575e-16", true},
      {"distance 1e-11", "distance 3e-11", false},
      {"faces 6", "faces 7", false},
      {"Info: Created", "Info: Failed", false},
      {"a\nb\n", "a\n", false},
      {"a\n", "a\nb\n", false},
      {"brep 0 faces 6", "brep 0 faces 6 extra", false},
      {"ends: 1.49309e-13, 1.49309e-13", "ends: 1.49304e-13, 1.49304e-13", true},
      {"ends: 1.5, 2.5", "ends: 1.5; 2.5", false},
      {"area (0.5)", "area (0.6)", false},
      {"v1.2.6-maint", "v1.2.7-maint", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zvoutcome::Compare(c.expected, c.actual).empty(), c.agree)
        << c.expected << " / " << c.actual;
  EXPECT_EQ(zvoutcome::MaskLog("Started logging messages at Sun Dec 13 22:14:16 2026\r\n"
                               "Info:    Reading Z:/x/y/cube.sat\r\n",
                               "Z:/x/y/cube.sat"),
            "Started logging messages at (time)\nInfo:    Reading cube.sat\n");
}

// The descriptors make objects of the two classes; the others' make none.
TEST_F(SatOperationsTest, TheSatDescriptorsMakeTheirObjects) {
  for (int index = 0; index < 7; ++index) {
    ClassDesc* desc = Descriptor(index);
    ASSERT_NE(desc, nullptr) << index;
    void* made = desc->Create();
    const bool sat = index == kSatImportIndex || index == kSatExportIndex;
    EXPECT_EQ(made != nullptr, sat) << index;
    delete static_cast<SatFileOperation*>(made);
  }
}

// Solids arrive valid with their volumes: a cube of side 10 and a cylinder of radius 10 and
// height 20.
TEST_F(SatOperationsTest, SolidsArriveValidWithTheirVolumes) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus beside the checkout";
  struct Case {
    const char* name;
    double volume;
    uint32_t faces;
  };
  const Case cases[] = {{"vijaysm__MOAB2__cube.sat", 1000.0, 6},
                        {"svalinn__DAGMC__cylinder.sat", 2000.0 * kPi, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatImportObject* importer = NewImporter();
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->Run(CorpusPath(c.name).c_str()), 1000);
    ASSERT_EQ(importer->Breps().GetSize(), 1u);
    EXPECT_EQ(importer->BrepCount(), 1u);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*importer->Breps()[0]);
    EXPECT_TRUE(check.solid);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_EQ(check.faces, c.faces);
    EXPECT_NEAR(check.occtVolume, c.volume, 1e-9 * c.volume);
    EXPECT_NEAR(check.nativeVolume, c.volume, 1e-9 * c.volume);
    delete importer;
  }
}

// A millimetre file imported into inches: the scale is the library's product of the factors, bit
// for bit, and the solid arrives scaled by it.
TEST_F(SatOperationsTest, MillimetresArriveInInches) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus beside the checkout";
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  importer->targetUnits = 0;
  ASSERT_EQ(importer->Run(CorpusPath("vijaysm__MOAB2__cube.sat").c_str()), 1000);
  const double scale = (1.0 * 1.0) / (0.0254 / 0.001);
  EXPECT_EQ(importer->Scale(), scale);
  EXPECT_EQ(importer->FileUnits(), 1);
  ASSERT_EQ(importer->Breps().GetSize(), 1u);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*importer->Breps()[0]);
  EXPECT_TRUE(check.valid) << check.problem;
  const double volume = 1000.0 * scale * scale * scale;
  EXPECT_NEAR(check.occtVolume, volume, 1e-9 * volume);
  delete importer;
}

// Free points and a wire body's curve in a millimetre file, imported into inches: each point's
// coordinates are the file's times the library's scale, bit for bit, in the file's order, and
// the curve's ends are scaled alike.
TEST_F(SatOperationsTest, PointsAndWireCurvesArriveInInches) {
  Write("free.sat",
        "700 0 3 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
        "1 9.9999999999999995e-07 1e-10\n"
        "point $-1 -1 $-1 0.1 1e-05 123456.789 #\n"
        "point $-1 -1 $-1 -7 0 0.5 #\n"
        "body $-1 -1 $-1 $-1 $3 $-1 #\n"
        "wire $-1 -1 $-1 $-1 $4 $2 $-1 out #\n"
        "coedge $-1 -1 $-1 $-1 $-1 $-1 $5 forward $3 $-1 #\n"
        "edge $-1 -1 $-1 $6 0 $8 8 $4 $10 forward @7 unknown #\n"
        "vertex $-1 -1 $-1 $5 $7 #\n"
        "point $-1 -1 $-1 1.5 -2.25 3.125 #\n"
        "vertex $-1 -1 $-1 $5 $9 #\n"
        "point $-1 -1 $-1 1.5 -2.25 11.125 #\n"
        "straight-curve $-1 -1 $-1 1.5 -2.25 3.125 0 0 1 I I #\n"
        "End-of-ACIS-data\n");
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  importer->targetUnits = 0;
  ASSERT_EQ(importer->Run("free.sat"), 1000);
  const double scale = (1.0 * 1.0) / (0.0254 / 0.001);
  EXPECT_EQ(importer->Scale(), scale);
  const double points[2][3] = {{0.1, 1e-05, 123456.789}, {-7, 0, 0.5}};
  ASSERT_EQ(importer->Points().GetSize(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const QkVector3d& p = importer->Points()[i];
    EXPECT_EQ(p.x, points[i][0] * scale) << "point " << i;
    EXPECT_EQ(p.y, points[i][1] * scale) << "point " << i;
    EXPECT_EQ(p.z, points[i][2] * scale) << "point " << i;
  }
  ASSERT_EQ(importer->Curves().GetSize(), 1u);
  const double ends[2][3] = {{1.5, -2.25, 3.125}, {1.5, -2.25, 11.125}};
  for (int e = 0; e < 2; ++e) {
    QkVector3d q;
    ASSERT_EQ(importer->Curves()[0]->EvaluatePointNormalized(e, q), 1000);
    const double got[3] = {q.x, q.y, q.z};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[k], ends[e][k] * scale, 1e-12 * 11.125 * scale) << "end " << e << ", " << k;
  }
  delete importer;
}

// The host's abort (-1.0 in its progress value) fails the import with 1001 and leaves nothing.
TEST_F(SatOperationsTest, AnAbortGives1001) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus beside the checkout";
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  importer->progress = -1.0;
  EXPECT_EQ(importer->Run(CorpusPath("vijaysm__MOAB2__cube.sat").c_str()), 1001);
  EXPECT_EQ(importer->Breps().GetSize(), 0u);
  EXPECT_EQ(importer->progress, -1.0);
  delete importer;
}

// Only SAT (file type 3) is written: another type answers 1001 and makes no file.
TEST_F(SatOperationsTest, AnotherFileTypeGives1001AndNoFile) {
  SatExportObject* exporter = NewExporter();
  ASSERT_NE(exporter, nullptr);
  exporter->fileType = 4;
  EXPECT_EQ(exporter->Run("out.sat"), 1001);
  EXPECT_TRUE(Names().empty());
  delete exporter;
}

// An export without B-reps in millimetres: the header names them and the writer, and the library
// reads the file back as millimetres.
TEST_F(SatOperationsTest, AnExportWithoutBrepsInMillimetresReadsBack) {
  SatExportObject* exporter = NewExporter();
  ASSERT_NE(exporter, nullptr);
  exporter->hostUnits = 3;
  ASSERT_EQ(exporter->Run("empty.sat"), 1000);
  delete exporter;
  const std::string text = ReadFile(folder / "empty.sat");
  EXPECT_NE(text.find("Corvantic, Inc."), std::string::npos) << text;
  EXPECT_NE(text.find("\n1 "), std::string::npos) << "one millimetre per unit:\n" << text;
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->Run("empty.sat"), 1000);
  EXPECT_EQ(importer->FileUnits(), 1) << "millimetres";
  EXPECT_EQ(importer->Breps().GetSize(), 0u);
  delete importer;
}

// The B-reps that arrived export and import again, each with its faces.
TEST_F(SatOperationsTest, ArrivedBrepsExportAndImportAgain) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus beside the checkout";
  for (const char* name : {"vijaysm__MOAB2__cube.sat", "svalinn__DAGMC__cylinder.sat",
                           "vibraphone__cgma__hollow.sat"}) {
    SCOPED_TRACE(name);
    SatImportObject* first = NewImporter();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Run(CorpusPath(name).c_str()), 1000);
    ASSERT_GT(first->Breps().GetSize(), 0u);
    SatExportObject* exporter = NewExporter();
    ASSERT_NE(exporter, nullptr);
    exporter->breps.Append(first->Breps());
    EXPECT_EQ(exporter->Run("again.sat"), 1000);
    delete exporter;
    SatImportObject* second = NewImporter();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Run("again.sat"), 1000);
    ASSERT_EQ(second->Breps().GetSize(), first->Breps().GetSize());
    for (uint32_t i = 0; i < first->Breps().GetSize(); ++i) {
      const qkcheck::BrepCheck a = qkcheck::CheckBrep(*first->Breps()[i]);
      const qkcheck::BrepCheck b = qkcheck::CheckBrep(*second->Breps()[i]);
      EXPECT_EQ(b.faces, a.faces) << "B-rep " << i;
      EXPECT_EQ(b.solid, a.solid) << "B-rep " << i;
      if (a.solid) {
        EXPECT_NEAR(b.occtVolume, a.occtVolume, 1e-9 * std::fabs(a.occtVolume)) << "B-rep " << i;
      }
    }
    delete second;
    delete first;
  }
}

// A failing export onto an existing file leaves it byte for byte, with nothing beside it; a
// successful one replaces it.
TEST_F(SatOperationsTest, AFailingExportKeepsTheFileASuccessfulOneReplacesIt) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus beside the checkout";
  const std::string old = "the old file\n";
  Write("out.sat", old);
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  ASSERT_EQ(importer->Run(CorpusPath("vijaysm__MOAB2__cube.sat").c_str()), 1000);
  SatExportObject* exporter = NewExporter();
  ASSERT_NE(exporter, nullptr);
  exporter->breps.Append(importer->Breps());
  {
    zvtest::WriteBlocker blocker(folder / "out.sat");
    ASSERT_TRUE(blocker.Active());
    EXPECT_NE(exporter->Run("out.sat"), 1000);
  }
  EXPECT_EQ(ReadFile(folder / "out.sat"), old);
  EXPECT_EQ(Names(), (std::vector<std::string>{"VintrelTrans_SAT_Log.msg", "out.sat"}));
  qkos_ClearTrace();

  EXPECT_EQ(exporter->Run("out.sat"), 1000);
  const std::string text = ReadFile(folder / "out.sat");
  EXPECT_NE(text, old);
  EXPECT_NE(text.find("Corvantic, Inc."), std::string::npos);
  EXPECT_NE(text.find("End-of-ACIS-data"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"VintrelTrans_SAT_Log.msg", "out.sat"}));
  delete exporter;
  delete importer;
}

#if defined(_WIN32)
// Every corpus file gives under Wine what it gave on Linux (tests/data/windows/, which the Linux
// corpus test checks and scripts/update-windows-expectations.sh writes): texts and counts
// exactly, numbers within 1e-9 relative.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(zvtest::CorpusDir(), error)) {
    const std::string name = entry.path().filename().string();
    // Its import takes longer than a test case may (named in docs/limits.md).
    if (name == "vibraphone__cgma__huge.sat") continue;
    if (entry.path().extension() == ".sat") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.push_back("(no corpus)");
  return files;
}

class SatOperationsCorpusTest : public SatOperationsTest,
                                public ::testing::WithParamInterface<std::string> {};

TEST_P(SatOperationsCorpusTest, GivesWhatTheLinuxBuildGave) {
  if (GetParam() == "(no corpus)") GTEST_SKIP() << "no corpus beside the checkout";
  const std::string expected =
      zvoutcome::ReadText(zvoutcome::ExpectationPath(zvtest::TestDataDir(), GetParam()));
  ASSERT_FALSE(expected.empty()) << "no expectation file for " << GetParam();
  SatImportObject* importer = NewImporter();
  ASSERT_NE(importer, nullptr);
  const std::string path = CorpusPath(GetParam());
  const int32_t code = importer->Run(path.c_str());
  EXPECT_EQ(zvoutcome::Compare(expected, Outcome(*importer, path, code)), "");
  delete importer;
}

std::string Name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, SatOperationsCorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         Name);
#endif

}  // namespace
