// zvsat import and export: the set-up's sample arrives as valid solids with their volumes, the
// log lands in the current folder, wrong arguments and failed imports exit non-zero, and a
// block whose body and faces carry colours comes back from zvsat export --check as it was, in
// the same size whatever units it was written in, and so do solids whose edges lie off their
// faces within their tolerances.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

namespace {

using sattest::DriverPath;
using sattest::RunDriver;

constexpr double kPi = 3.14159265358979323846;

// The volumes of the solid B-reps of an import's output, in order.
std::vector<double> SolidVolumes(const std::string& out) {
  std::vector<double> volumes;
  size_t at = 0;
  while ((at = out.find(" solid manifold ", at)) != std::string::npos) {
    const size_t v = out.find(" volume ", at);
    if (v == std::string::npos) break;
    volumes.push_back(std::strtod(out.c_str() + v + 8, nullptr));
    at = v;
  }
  return volumes;
}

class ZvsatImportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    m_folder = ::testing::TempDir() + "zvsat_import_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + m_folder).c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf " + m_folder).c_str());
  }
  // Runs the driver in the scratch folder.
  sattest::DriverRun Run(const std::string& arguments) {
    return RunDriver(arguments, "cd '" + m_folder + "' && ");
  }
  static std::string Data(const std::string& name) {
    return std::string(ZV_TEST_DATA_DIR) + "/entry/" + name;
  }
  std::string m_folder;
};

TEST_F(ZvsatImportExportTest, TheSampleArrivesAsValidSolids) {
  const sattest::DriverRun run = Run("import " + Data("svalinn__DAGMC__geom.sat"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("result: 1000 success"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("file units: 1"), std::string::npos) << run.out;
  const std::vector<double> volumes = SolidVolumes(run.out);
  const double expected[] = {24.48 * 24.48 * 24.48 - 24.0 * 24 * 24,
                             24.0 * 24 * 24 - 4000 * kPi / 3, 4000 * kPi / 3};
  ASSERT_GE(volumes.size(), 2u) << run.out;
  for (size_t i = 0; i < volumes.size() && i < 3; ++i)
    EXPECT_NEAR(volumes[i], expected[i], 1e-6 * expected[i]) << i;
  EXPECT_EQ(run.out.find(" valid 0 "), std::string::npos) << run.out;
  struct stat st;
  EXPECT_EQ(stat((m_folder + "/VintrelTrans_SAT_Log.msg").c_str(), &st), 0);
}

// A failed import also says why, as the library traced it.
TEST_F(ZvsatImportExportTest, RefusalsExitNonZero) {
  struct Case {
    std::string arguments;
    int status;
    std::string says;  // what the output holds, or ""
  };
  const std::vector<Case> cases = {
      {"import " + Data("svalinn__DAGMC__geom.sat") + " --units 11", 2, ""},
      {"import " + Data("svalinn__DAGMC__geom.sat") + " --scale 0", 2, ""},
      {"import " + Data("README.md"), 1,
       "reason: Unable to import \"" + Data("README.md") +
           "\": its name holds neither \".sat\" nor \".SAT\"\n"},
      {"import " + m_folder + "/missing.sat", 1,
       "reason: Unable to import \"" + m_folder +
           "/missing.sat\": the file cannot be opened: No such file or directory\n"},
      {"export " + Data("coloured-block.sat") + " out.sat --host-units 7", 2, ""},
      {"export " + m_folder + "/missing.sat out.sat", 1, ""},
  };
  for (const Case& c : cases) {
    const sattest::DriverRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    if (!c.says.empty()) {
      EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
  }
}

TEST_F(ZvsatImportExportTest, AColouredBlockComesBackAsItWas) {
  const sattest::DriverRun run = Run("export " + Data("coloured-block.sat") + " out.sat --check");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("check: 0 faces, 1 solids, 0 mismatches"), std::string::npos) << run.out;
  const sattest::DriverRun back = Run("import out.sat");
  ASSERT_EQ(back.status, 0) << back.out;
  EXPECT_NE(back.out.find("volume 6000 (OCCT) coloured faces 6"), std::string::npos) << back.out;
}

// The coloured block (6000 mm^3) written in other units: the export keeps its size whatever the
// units it is written in, and --check finds the units OUT declares to be those of its geometry.
// Each file is imported in millimetres before and after.
TEST_F(ZvsatImportExportTest, TheExportKeepsTheSizeInEveryUnit) {
  const std::string block = sattest::ReadWholeFile(Data("coloured-block.sat"));
  const std::string header = "\n1 1e-06 1e-10 \n";
  ASSERT_NE(block.find(header), std::string::npos);
  struct Case {
    const char* name;
    const char* millimetresPerUnit;  // the header's units
    const char* options;
    const char* written;
    const char* mismatch;  // the check's finding, or null when it passes
  } cases[] = {
      {"millimetres", "1", "", "millimeters", nullptr},
      {"inches", "25.4", "", "inches", nullptr},
      {"centimetres", "10", "", "centimeters", nullptr},
      {"microns, which the host has no code for", "0.001", "", "millimeters", nullptr},
      {"millimetres written in inches", "1", " --host-units 0", "inches", nullptr},
      {"inches written in millimetres times 10", "25.4", " --host-units 3 --scale 10",
       "millimeters times 10", nullptr},
      // The writer knows plain units only: three millimetres go out as no units at all, which
      // the check finds.
      {"millimetres times 3", "1", " --scale 3", "millimeters times 3",
       "mismatch: the file declares no units, its geometry is in millimeters times 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = block;
    text.replace(text.find(header), header.size(),
                 std::string("\n") + c.millimetresPerUnit + " 1e-06 1e-10 \n");
    {
      std::ofstream out(m_folder + "/in.sat", std::ios::binary | std::ios::trunc);
      out << text;
    }
    const double volume = 6000 * std::pow(std::strtod(c.millimetresPerUnit, nullptr), 3);
    const sattest::DriverRun in = Run("import in.sat --units 1");
    ASSERT_EQ(in.status, 0) << in.out;
    ASSERT_EQ(SolidVolumes(in.out).size(), 1u) << in.out;
    EXPECT_NEAR(SolidVolumes(in.out)[0], volume, 1e-9 * volume) << in.out;
    const sattest::DriverRun run = Run(std::string("export in.sat out.sat --check") + c.options);
    EXPECT_NE(run.out.find(std::string("units: written in ") + c.written + "\n"),
              std::string::npos)
        << run.out;
    if (c.mismatch) {
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find(c.mismatch), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("check: 0 faces, 1 solids, 0 mismatches"), std::string::npos)
        << run.out;
    const sattest::DriverRun back = Run("import out.sat --units 1");
    ASSERT_EQ(back.status, 0) << back.out;
    ASSERT_EQ(SolidVolumes(back.out).size(), 1u) << back.out;
    EXPECT_NEAR(SolidVolumes(back.out)[0], volume, 1e-7 * volume) << back.out;
  }
}

// Solids whose edges lie off their faces within their tolerances (tests/data/seams/ and
// intcurves/, written by the scripts there). Where the curves in (u, v) of a face's loop end
// apart at a tolerant vertex, beyond any parameter noise, the vertex goes out tolerant (the
// reader joins the loop there as the import did) and the export finds no hole; the others come
// back as they went too.
TEST_F(ZvsatImportExportTest, SolidsWithTolerantEdgesComeBackWhole) {
  struct Case {
    const char* file;
    const char* code;       // the export's answer
    bool tolerantVertices;  // the written file holds tolerant vertices
  } cases[] = {
      {"seams/wedge-tolerant-joints-seam-0.sat", "export: 1000\n", true},
      {"seams/wedge-tolerant-joints-seam-45.sat", "export: 1000\n", true},
      // The torus's seam passes its vertex at the bound a hair beside it: the import turns it
      // off the vertex, and the loop's curves then end together.
      {"intcurves/ring-cap-vertex-at-bound.sat", "export: 1000\n", false},
      {"seams/frustum-tolerant-edges.sat", "export: 1000\n", false},
      {"seams/spindle-apple-tolerant-edges.sat", "export: 1000\n", false},
      {"seams/spindle-lemon-edges-off.sat", "export: 1000\n", false},
      // The apex is bridged by a vertex use in (u, v).
      {"seams/cone-apex-edge-off.sat", "export: 2352 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string in = std::string(ZV_TEST_DATA_DIR) + "/" + c.file;
    const sattest::DriverRun run = Run("export '" + in + "' out.sat --check");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.code), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("check: 0 faces, 1 solids, 0 mismatches"), std::string::npos)
        << run.out;
    const std::string written = sattest::ReadWholeFile(m_folder + "/out.sat");
    EXPECT_EQ(written.find(" tvertex-vertex ") != std::string::npos, c.tolerantVertices);
  }
}

}  // namespace
