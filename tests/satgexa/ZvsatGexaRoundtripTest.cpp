// zvsat gexa roundtrip: SAT to Gexa to SAT, the output compared with the input through the SAT
// record model. Every corpus body comes back whole and the same but for the losses the library
// is known to have (listed with their reasons, each to be struck off when it is mended), and
// every row of a table of mutations of the road makes the command fail.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
#include "ZvsatProbeTestSupport.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

using zvsatprobe::BaseName;
using zvsatprobe::kSanitized;

// What the library still loses or gets wrong on the way through, by corpus file: the start of
// each line the round trip must print for it ("lost: ..." or "differs: ..."). A file listed
// here fails the command; once the library is mended its entry goes.
const std::map<std::string, std::vector<std::string>>& KnownLosses() {
  static const std::map<std::string, std::vector<std::string>> kKnown = {
  };
  return kKnown;
}

// Under the sanitizers a representative share of the corpus: solids, sheets, the non-manifold
// body, multi-shell lumps, spheres, tori, cones and splines.
bool InSanitizerShare(const std::string& name) {
  return zvsatprobe::InShare(name, {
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
  });
}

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

sattest::DriverRun Roundtrip(const Scratch& scratch, const std::string& in,
                             const std::string& more = "") {
  return RunDriver("gexa roundtrip '" + in + "' out.sat" + more, "cd '" + scratch.Path() + "' && ");
}

// The lines that report a loss or a difference, without their indent.
std::vector<std::string> Findings(const std::string& out) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  lost: ", 0) == 0 || line.rfind("  differs: ", 0) == 0)
      found.push_back(line.substr(2));
  return found;
}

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
  const auto run = Roundtrip(scratch, GetParam());
  const auto known = KnownLosses().find(name);
  const std::vector<std::string> expected =
      known == KnownLosses().end() ? std::vector<std::string>() : known->second;
  EXPECT_EQ(run.status, expected.empty() ? 0 : 1) << run.out;
  EXPECT_EQ(run.out.find("unchecked"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bodies "), std::string::npos) << run.out;
  // Each finding is a known one, and each known one is found.
  const std::vector<std::string> found = Findings(run.out);
  for (const std::string& line : found) {
    bool listed = false;
    for (const std::string& start : expected) listed = listed || line.rfind(start, 0) == 0;
    EXPECT_TRUE(listed) << line;
  }
  for (const std::string& start : expected) {
    bool seen = false;
    for (const std::string& line : found) seen = seen || line.rfind(start, 0) == 0;
    EXPECT_TRUE(seen) << "the known finding \"" << start
                      << "\" no longer comes: strike it from the table\n" << run.out;
  }
  // Losses alone are accepted when asked; differences never are.
  bool lossesOnly = !expected.empty();
  for (const std::string& start : expected) lossesOnly = lossesOnly && start.rfind("lost: ", 0) == 0;
  if (lossesOnly) {
    EXPECT_EQ(Roundtrip(scratch, GetParam(), " --allow-loss").status, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatGexaRoundtripCorpus,
                         ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()), zvsatprobe::CorpusCaseName);

// Each mutation of the road makes the round trip fail, naming what differs: faces written with
// the other sense, coedges written the other way, and a reader that ignores the faces' reversed
// flags (the fixture holds three reversed faces of a block, whose planes face inwards).
TEST(ZvsatGexaRoundtrip, EveryMutationOfTheRoadFails) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  std::vector<std::string> files = {std::string(ZV_TEST_DATA_DIR) +
                                    "/satgexa/block-reversed-faces.sat"};
  if (!kSanitized) {
    for (const std::string& file : CorpusFiles())
      if (file.find("sample_AC1015_0_3DSOLID") != std::string::npos ||
          file.find("cgma__testgeom") != std::string::npos)
        files.push_back(file);
  }
  struct Row {
    const char* mutation;
    const char* finding;  // what every failure line of the row says
  } rows[] = {
      {"face-sense", ": sense differs, the normals are opposite at "},
      {"coedge-sense", " coedges run the other way ("},
      {"ignore-face-reversed", ": sense differs, the normals are opposite at "},
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto clean = Roundtrip(scratch, file);
    ASSERT_EQ(clean.status, 0) << clean.out;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.mutation);
      const auto run = Roundtrip(scratch, file, std::string(" --mutation ") + row.mutation);
      EXPECT_EQ(run.status, 1) << run.out;
      const std::vector<std::string> found = Findings(run.out);
      EXPECT_FALSE(found.empty()) << run.out;
      for (const std::string& line : found) EXPECT_NE(line.find(row.finding), std::string::npos) << line;
    }
  }
  // The fixture names exactly its three reversed faces when the reader ignores their flags.
  const auto run = Roundtrip(scratch, files[0], " --mutation ignore-face-reversed");
  const std::vector<std::string> found = Findings(run.out);
  ASSERT_EQ(found.size(), 3u) << run.out;
  EXPECT_EQ(found[0].rfind("differs: face #4 ", 0), 0u) << found[0];
  EXPECT_EQ(found[1].rfind("differs: face #6 ", 0), 0u) << found[1];
  EXPECT_EQ(found[2].rfind("differs: face #8 ", 0), 0u) << found[2];
}

// A face the reader refuses (an unknown spline subtype) is named with the reader's reason and
// fails the command, unless losses are allowed; the body's being exploded is named too.
TEST(ZvsatGexaRoundtrip, LossesAreNamedAndFailUnlessAllowed) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string in = std::string(ZV_TEST_DATA_DIR) + "/satgexa/golden-log.sat";
  auto run = Roundtrip(scratch, in);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(Findings(run.out),
            (std::vector<std::string>{
                "lost: face #40 of body #0 did not come back: it was not read: result 1001: Do not "
                "know how to create entity of type zz_fixture_sur (unknown)",
                "lost: body #0 arrived exploded: result 1001"}))
      << run.out;
  EXPECT_NE(run.out.find("did not come back (--allow-loss accepts that)"), std::string::npos)
      << run.out;
  run = Roundtrip(scratch, in, " --allow-loss");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("(allowed by --allow-loss)"), std::string::npos) << run.out;
}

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
      {"unknown mutation", "gexa roundtrip '" + in + "' out.sat --mutation nothing", 2,
       "--mutation takes face-sense, coedge-sense or ignore-face-reversed"},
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
    const auto run = Roundtrip(scratch, in, std::string(" --version ") + version);
    EXPECT_EQ(run.status, 0) << version << "\n" << run.out;
    EXPECT_NE(run.out.find("bodies written 1 faces 6/6 edges 12/12 vertices 8/8 "),
              std::string::npos)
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
      {"sphere", &sphere, "faces 1/1 edges 1/1 vertices 2/2", "uv-curves 2 "},
      {"torus", &torus, "faces 1/1 edges 2/2 vertices 1/1", "uv-curves 4 "},
      {"cylinder", &cylinder, "faces 1/1 edges 3/3 vertices 2/2", "uv-curves 4 "},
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
    const auto run = Roundtrip(scratch, in);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.counts), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.curves), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_TRUE(Findings(run.out).empty()) << c.name << "\n" << run.out;
  }
}

// A file as a Cubit of version 700 writes offsets whose approximation it does not store: a
// solid whose side is the offset of a cylinder (the T of two cylinders, radii 100 and 40) and a
// whole offset torus (radii 500 and 100, offset 30). Their forms were refused with 2169 (the
// torus's at once) while supplying the parameter-space curves; they are exact now.
TEST(ZvsatGexaRoundtrip, OffsetFacesOfLargeBasesGoRound) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const auto run =
      Roundtrip(scratch, std::string(ZV_TEST_DATA_DIR) + "/satgexa/offset-faces-700.sat");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("2169"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("IN body #0: bodies written 1 faces 5/5 edges 4/4 vertices 4/4 "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("IN body #45: bodies written 1 faces 1/1 edges 0/0 vertices 0/0 "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(Findings(run.out).empty()) << run.out;
}

// The largest "uv-dev" the round trip prints for a body of IN.
double UvDeviation(const std::string& out) {
  const size_t at = out.find("uv-dev ", out.find("IN body #"));
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 7);
}

// The intersection of two cylinders stored as its approximation 2.5e-4 off both faces, in a file
// of version 500 of planes and cylinders: the parameter-space curves of its two uses lay that far
// from it. The edge moves onto both faces' forms first, and the curves meet it within 1e-6.
TEST(ZvsatGexaRoundtrip, AnEdgeOffItsFacesMovesOntoThem) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  for (const char* version : {"500", "700"}) {
    SCOPED_TRACE(version);
    const auto run =
        Roundtrip(scratch, std::string(ZV_TEST_DATA_DIR) + "/satgexa/intcurve-off-faces-500.sat",
                  std::string(" --version ") + version);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("faces 5/5 edges 4/4 vertices 4/4 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("uv-curves 8 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  moved: 1 edges onto their faces, which they lay up to 0.00025"),
              std::string::npos)
        << run.out;
    const double uv = UvDeviation(run.out);
    EXPECT_GE(uv, 0) << run.out;
    EXPECT_LE(uv, 1e-6) << run.out;
    EXPECT_TRUE(Findings(run.out).empty()) << run.out;
  }
}

}  // namespace
