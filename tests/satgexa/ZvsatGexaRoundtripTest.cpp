// zvsat gexa roundtrip on the real SAT files: every body written with supplied parameter-space
// curves and read back with the same counts and geometry, none left out.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaSatWrite.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"
#include "ZvSatDriverSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Under the sanitizers a representative share of the corpus: solids, sheets, the non-manifold
// body, multi-shell lumps, spheres, tori, cones and splines.
bool InSanitizerShare(const std::string& name) {
  static const char* const kShare[] = {
      "DomCR__ACadSharp__sample_AC1015_0_3DSOLID_from-dxf.sat",
      "DomCR__ACadSharp__sample_AC1015_1_REGION_from-dxf.sat",
      "mozman__ezdxf__3dsolids_1_from-dxf.sat",
      "mozman__ezdxf__torus_r2000_from-dxf.sat",
      "pyne__pyne__test_1.sat",
      "svalinn__DAGMC__geom.sat",
      "svalinn__DAGMC__sample01.sat",
      "vibraphone__cgma__holysurf.sat",
      "vibraphone__cgma__model6.sat",
      "vijaysm__MOAB2__cone.sat",
      "vijaysm__MOAB2__cylcube.sat",
  };
  for (const char* share : kShare)
    if (name == share) return true;
  return false;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A scratch folder of the test's own, removed with what is in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = ::testing::TempDir() + "zvsat_roundtrip_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) m_path = name.data();
  }
  ~Scratch() {
    if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// The creator's golden cube with a date in place of its mask, in the scratch folder.
std::string DatedCube(const Scratch& scratch) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/cube-500.sat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t mask = text.find("DATE");
  if (mask != std::string::npos) text.replace(mask, 4, "24 Sun Dec 13 07:27:04 2026");
  const std::string path = scratch.Path() + "/cube.sat";
  std::ofstream(path) << text;
  return path;
}

class ZvsatGexaRoundtripCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatGexaRoundtripCorpus, BodiesComeBackTheSame) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const auto run = RunDriver("gexa roundtrip '" + GetParam() + "' out.sat",
                             "cd '" + scratch.Path() + "' && ");
  EXPECT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  int leftOut = 0, compared = -1;
  while (std::getline(lines, line)) {
    if (line.find(" left out: ") != std::string::npos) ++leftOut;
    EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
    if (line.rfind("bodies ", 0) == 0) compared = std::stoi(line.substr(7));
  }
  EXPECT_EQ(leftOut, 0) << run.out;
  EXPECT_GT(compared + leftOut, 0) << run.out;
}

std::vector<std::string> CorpusOrPlaceholder() {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) files.push_back("");
  return files;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  if (info.param.empty()) return "CorpusAbsent";
  std::string name = BaseName(info.param);
  name = name.substr(0, name.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatGexaRoundtripCorpus,
                         ::testing::ValuesIn(CorpusOrPlaceholder()), TestName);

// Failures end with a message and exit 1; nothing is left beside a target that stays.
TEST(ZvsatGexaRoundtrip, FailuresAreReported) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string in = DatedCube(scratch);
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    const char* text;
  } cases[] = {
      {"missing input", "gexa roundtrip missing.sat out.sat", 1, "missing.sat"},
      {"output in a missing folder", "gexa roundtrip '" + in + "' no/such/out.sat", 1,
       "writing no/such/out.sat failed"},
      {"version not a number", "gexa roundtrip '" + in + "' out.sat --version x", 2,
       "--version takes a whole number"},
      {"one file only", "gexa roundtrip '" + in + "'", 2, "usage: zvsat gexa roundtrip"},
  };
  for (const Case& c : cases) {
    const auto run = RunDriver(c.arguments, "cd '" + scratch.Path() + "' && ");
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.what << "\n" << run.out;
  }
}

// The creator's own cube (with parameter-space lines) goes round at every version the creator
// distinguishes, its curves replaced by supplied ones.
TEST(ZvsatGexaRoundtrip, CubeAtEachVersion) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string in = DatedCube(scratch);
  for (const char* version : {"106", "201", "202", "500", "700"}) {
    const auto run = RunDriver("gexa roundtrip '" + in + "' out.sat --version " + version,
                               "cd '" + scratch.Path() + "' && ");
    EXPECT_EQ(run.status, 0) << version << "\n" << run.out;
    EXPECT_NE(run.out.find("faces 6/6 loops 6/6 edges 12/12 vertices 8/8"), std::string::npos)
        << version << "\n" << run.out;
    EXPECT_NE(run.out.find("uv-curves 24 "), std::string::npos) << version << "\n" << run.out;
  }
}

// Closed surfaces written whole (through the write form's surface-to-B-rep) come back from SAT
// with seams used twice, poles as vertex uses and circles round a whole period: the supplied
// curves keep to their edges on both sides of each seam.
TEST(ZvsatGexaRoundtrip, SeamsPolesAndWholePeriods) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(ZvMakePoint(0, 0, 1), 3), ZV_OK);
  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetTorus(ZvMakePoint(0, 0, 0), ZvMakeVector(0, 0, 1), 5, 1), ZV_OK);
  ZvGexaCylinder cylinder;
  ASSERT_EQ(cylinder.SetCylinder(ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0),
                                 ZvMakeVector(0, 1, 0), ZvMakeVector(0, 0, 1), 2, 3, 1),
            ZV_OK);
  struct Case {
    const char* name;
    ZvGexaSurface* surface;
    const char* counts;
    const char* curves;
  } cases[] = {
      {"sphere", &sphere, "faces 1/1 loops 1/1 edges 1/1 vertices 2/2", "uv-curves 2 "},
      {"torus", &torus, "faces 1/1 loops 1/1 edges 2/2 vertices 1/1", "uv-curves 4 "},
      {"cylinder", &cylinder, "faces 1/1 loops 1/1 edges 3/3 vertices 2/2", "uv-curves 4 "},
  };
  for (const Case& c : cases) {
    const std::string in = scratch.Path() + "/" + c.name + ".sat";
    const ZvStdVector<ZvGexaPoint*> points;
    const ZvStdVector<ZvGexaCurve*> curves;
    const ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
    ZvStdVector<ZvGexaSurface*> surfaces;
    surfaces.push_back(c.surface);
    ASSERT_EQ(surfaces.IsOkay(), ZV_OK);
    ASSERT_EQ(ZvGexaSatWrite(in.c_str(), 1e-6, points, curves, surfaces, trimmed, nullptr), ZV_OK);
    const auto run =
        RunDriver("gexa roundtrip '" + in + "' out.sat", "cd '" + scratch.Path() + "' && ");
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.counts), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.curves), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << c.name << "\n" << run.out;
  }
}

}  // namespace
