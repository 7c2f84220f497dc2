// zvsat gexa roundtrip: SAT to Gexa to SAT, the output compared with the input through the SAT
// record model. Every corpus body comes back whole and the same but for the losses the library
// is known to have (listed with their reasons, each to be struck off when it is mended), and
// every row of a table of mutations of the road makes the command fail.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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
// the other sense, coedges written the other way, a reader that ignores the faces' reversed
// flags (the fixture holds three reversed faces of a block, whose planes face inwards), and edges
// written ten times the comparison's limit from where they were; among the corpus files one whose
// edges move onto their faces first, each allowed as far as it moved and no more.
TEST(ZvsatGexaRoundtrip, EveryMutationOfTheRoadFails) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  std::vector<std::string> files = {std::string(ZV_TEST_DATA_DIR) +
                                    "/satgexa/block-reversed-faces.sat"};
  if (!kSanitized) {
    for (const std::string& file : CorpusFiles())
      if (file.find("sample_AC1015_0_3DSOLID") != std::string::npos ||
          file.find("cgma__testgeom") != std::string::npos ||
          file.find("CalculiX__knuckle") != std::string::npos)
        files.push_back(file);
  }
  struct Row {
    const char* mutation;
    const char* finding;  // what every failure line of the row says
  } rows[] = {
      {"face-sense", ": sense differs, the normals are opposite at "},
      {"coedge-sense", " coedges run the other way ("},
      {"ignore-face-reversed", ": sense differs, the normals are opposite at "},
      {"shift-edges", "differs: edge #"},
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

// Bodies of wires (beams of a frame) come back as the wire bodies they were: every wire with its
// edges, the vertices where a brace meets the legs shared, at the versions with and without
// lump and shell; and merging two wires of a body fails the round trip, naming them. A wire of
// two straight edges that share one of their three vertices comes back as one wire whichever way
// its edges run there (version 2000, a body per way: the second edge runs on from the first,
// back into the shared vertex, back into it with its coedge against it; both run out of the
// shared vertex; the wire names its second coedge first; both run into the shared vertex and the
// wire names the second first): it came back as two wires of one edge when the second edge did
// not run on from the first, and where the wire named a coedge whose next pointer ends the wire
// (a free end points to itself) the edges before it were lost.
TEST(ZvsatGexaRoundtrip, WireBodiesComeBackWithEveryWireAndEdge) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string folder = std::string(ZV_TEST_DATA_DIR) + "/satgexa/";
  struct Case {
    const char* file;
    const char* counts;  // of each body of the file
    size_t bodies;
  } cases[] = {
      {"wire-three-wires-700.sat",
       "bodies written 1 faces 0/0 edges 6/6 vertices 7/7 wires 3/3 vertex-dev 0 ", 1},
      {"wire-one-edge-700.sat",
       "bodies written 1 faces 0/0 edges 1/1 vertices 2/2 wires 1/1 vertex-dev 0 ", 1},
      {"wire-two-edges-2000.sat",
       "bodies written 1 faces 0/0 edges 2/2 vertices 3/3 wires 1/1 vertex-dev 0 ", 6},
  };
  for (const Case& c : cases) {
    for (const char* version : {"106", "700", "2100"}) {
      SCOPED_TRACE(std::string(c.file) + " at " + version);
      const auto run = Roundtrip(scratch, folder + c.file, std::string(" --version ") + version);
      EXPECT_EQ(run.status, 0) << run.out;
      size_t bodies = 0;
      for (size_t at = run.out.find(c.counts); at != std::string::npos;
           at = run.out.find(c.counts, at + 1))
        ++bodies;
      EXPECT_EQ(bodies, c.bodies) << run.out;
      EXPECT_TRUE(Findings(run.out).empty()) << run.out;
    }
  }
  const auto run = Roundtrip(scratch, folder + cases[0].file, " --mutation merge-wires");
  EXPECT_EQ(run.status, 1) << run.out;
  const std::vector<std::string> found = Findings(run.out);
  ASSERT_FALSE(found.empty()) << run.out;
  EXPECT_NE(found[0].find("differs: wire #"), std::string::npos) << found[0];
  EXPECT_NE(found[0].find(" edges come back in wire #"), std::string::npos) << found[0];
}

// ---- Tori and spheres as SAT writes them --------------------------------------------------

struct Vec {
  double x, y, z;
};
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, const Vec& a) { return {s * a.x, s * a.y, s * a.z}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One face on a torus or sphere record, over [u0, u1] x [v0, v1] of the record's own parameters
// (degrees): u about the axis from the reference direction, v about the tube's centre circle
// (the latitude on a sphere), where the point is centre + (R + r cos v) e(u) + r sin v axis with
// R and r as signed in the record (|r| and R = 0 on a sphere). A whole face has no loop.
struct Patch {
  Vec centre, axis, reference;
  double major, minor;  // the record's radii; a sphere has no major radius
  bool sphere;
  double u0, u1, v0, v1;
  bool reversed, doubleSided;
  bool whole = false;
};

// The records of a body of one lump and one shell, whose first face is `face` (version 700 on).
void OneShellBody(std::vector<std::string>& records, size_t body, size_t lump, size_t shell,
                  size_t face) {
  auto ref = [](size_t index) { return "$" + std::to_string(index); };
  records[body] = "body $-1 -1 $-1 " + ref(lump) + " $-1 $-1 #";
  records[lump] = "lump $-1 -1 $-1 $-1 " + ref(shell) + " " + ref(body) + " #";
  records[shell] = "shell $-1 -1 $-1 $-1 $-1 " + ref(face) + " $-1 " + ref(lump) + " #";
}

// Writes the patches as bodies of a version 20800 file, one face each, bounded by two parallels
// and two meridians (ellipse-curves) that run as its loop with its own parameters increasing.
std::string PatchFile(const std::vector<Patch>& patches) {
  const double degree = std::acos(-1.0) / 180;
  std::vector<std::string> records(patches.size());  // the bodies come first
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  auto vec = [&](const Vec& v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); };
  auto ref = [](size_t index) { return "$" + std::to_string(index); };
  for (size_t b = 0; b < patches.size(); ++b) {
    const Patch& p = patches[b];
    const Vec y = Cross(p.axis, p.reference);
    const double R = p.sphere ? 0 : p.major, r = p.sphere ? std::fabs(p.minor) : p.minor;
    auto e = [&](double u) { return std::cos(u) * p.reference + std::sin(u) * y; };
    auto at = [&](double u, double v) {
      return p.centre + (R + r * std::cos(v)) * e(u) + (r * std::sin(v)) * p.axis;
    };
    const double u[2] = {p.u0 * degree, p.u1 * degree}, v[2] = {p.v0 * degree, p.v1 * degree};
    // Indices: lump, shell, face, loop, surface, then 4 each of coedges, edges, curves,
    // vertices and points.
    const size_t lump = records.size(), shell = lump + 1, face = lump + 2, loop = lump + 3,
                 surface = lump + 4, coedge = lump + 5, edge = coedge + 4, curve = edge + 4,
                 vertex = curve + 4, point = vertex + 4;
    records.resize(point + 4);
    OneShellBody(records, b, lump, shell, face);
    records[face] = "face $-1 -1 $-1 $-1 " + ref(loop) + " " + ref(shell) + " $-1 " + ref(surface) +
                    (p.reversed ? " reversed " : " forward ") +
                    (p.doubleSided ? "double out #" : "single #");
    records[surface] =
        p.sphere ? "sphere-surface $-1 -1 $-1 " + vec(p.centre) + " " + number(p.minor) + " " +
                       vec(p.reference) + " " + vec(p.axis) + " forward_v I I I I #"
                 : "torus-surface $-1 -1 $-1 " + vec(p.centre) + " " + vec(p.axis) + " " +
                       number(p.major) + " " + number(p.minor) + " " + vec(p.reference) +
                       " forward_v I I I I #";
    if (p.whole) {
      // The loop's place holds the surface instead; nothing follows.
      records[loop] = records[surface];
      records.resize(loop + 1);
      records[face] = "face $-1 -1 $-1 $-1 $-1 " + ref(shell) + " $-1 " + ref(loop) +
                      (p.reversed ? " reversed " : " forward ") +
                      (p.doubleSided ? "double out #" : "single #");
      continue;
    }
    records[loop] = "loop $-1 -1 $-1 $-1 " + ref(coedge) + " " + ref(face) + " #";
    // Corners (u0, v0), (u1, v0), (u1, v1), (u0, v1); the loop runs round them in that order
    // along the parallel at v0, the meridian at u1, the parallel at v1 and the meridian at u0.
    const int cornerU[4] = {0, 1, 1, 0}, cornerV[4] = {0, 0, 1, 1};
    const int firstEdge[4] = {0, 0, 1, 2};  // an edge at each corner
    for (int k = 0; k < 4; ++k) {
      records[vertex + k] =
          "vertex $-1 -1 $-1 " + ref(edge + firstEdge[k]) + " " + ref(point + k) + " #";
      records[point + k] = "point $-1 -1 $-1 " + vec(at(u[cornerU[k]], v[cornerV[k]])) + " #";
    }
    for (int k = 0; k < 4; ++k) {
      const bool parallel = k % 2 == 0;
      // Parallels at v0 and v1 run with u; meridians at u1 and u0 with v: each edge from its
      // lower parameter to its higher, the coedges of the far sides against their edges.
      const int from = k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 3 : 0;
      const int to = k == 0 ? 1 : k == 1 ? 2 : k == 2 ? 2 : 3;
      std::string ellipse;
      double t0, t1;
      if (parallel) {
        const double at_v = v[k == 0 ? 0 : 1];
        ellipse = vec(p.centre + (r * std::sin(at_v)) * p.axis) + " " + vec(p.axis) + " " +
                  vec((R + r * std::cos(at_v)) * p.reference);
        t0 = u[0], t1 = u[1];
      } else {
        const double at_u = u[k == 1 ? 1 : 0];
        const Vec normal = Cross(e(at_u), p.axis);
        ellipse = vec(p.centre + R * e(at_u)) + " " + vec(normal) + " " + vec(r * e(at_u));
        t0 = v[0], t1 = v[1];
      }
      records[curve + k] = "ellipse-curve $-1 -1 $-1 " + ellipse + " 1 I I #";
      records[edge + k] = "edge $-1 -1 $-1 " + ref(vertex + from) + " " + number(t0) + " " +
                          ref(vertex + to) + " " + number(t1) + " " + ref(coedge + k) + " " +
                          ref(curve + k) + " forward @7 unknown #";
      records[coedge + k] = "coedge $-1 -1 $-1 " + ref(coedge + (k + 1) % 4) + " " +
                            ref(coedge + (k + 3) % 4) + " $-1 " + ref(edge + k) +
                            (k < 2 ? " forward " : " reversed ") + ref(loop) + " $-1 #";
    }
  }
  std::string text = "20800 " + std::to_string(records.size()) + " " +
                     std::to_string(patches.size()) +
                     " 0\n@14 Lorandel Tests @12 ACIS 208.00 @24 Mon Dec 14 00:00:00 2026\n"
                     "1 9.9999999999999995e-07 1e-10\n";
  for (const std::string& record : records) text += record + "\n";
  return text + "End-of-ACIS-data\n";
}

// The sheet of a torus whose tube crosses its axis, in the record's v: where R + r cos v >= 0
// (the apple for a positive major radius, the lemon for a negative one); a whole period else.
void SheetOf(double major, double minor, double& low, double& high) {
  const double a = std::acos(-major / minor) * 180 / std::acos(-1.0);
  low = minor > 0 ? -a : a;
  high = minor > 0 ? a : 360 - a;
}

// Every torus and sphere as a SAT writer may write it goes round whole: each axis direction
// with a reference direction, either face sense, single- and double-sided faces, ordinary tori,
// tori whose tube crosses their axis (apples and lemons) and spheres, each radius of either
// sign, a face in the middle of the surface and one that ends a few degrees before a pole (where
// a B-spline form's side shrinks to a point). The faces of each row are compared with what SAT
// reads back both ways; a pole's seeds once held the comparison at the pole, 15 and 20 units
// from faces written exactly (the last two rows, as a random search found them).
TEST(ZvsatGexaRoundtrip, ToriAndSpheresOfEveryKindComeBackWhole) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const Vec centre = {1230.69, 1788.61, 0};
  const struct {
    Vec axis, reference;
  } frames[] = {
      {{0, 1, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}},
      {{0.6, 0, 0.8}, {0, 1, 0}},
      {{0, 0.6, 0.8}, {0, 0.8, -0.6}},
  };
  const struct {
    double major, minor;
    bool sphere;
  } surfaces[] = {
      {869.82, 348.81, false},  {-869.82, 348.81, false}, {869.82, -348.81, false},
      {-869.82, -348.81, false}, {200, 348.81, false},    {200, -348.81, false},
      {-200, 348.81, false},    {-200, -348.81, false},   {0, 307.15, true},
      {0, -307.15, true},
  };
  // Whole faces in every combination; faces bounded by four edges (which the round trip gives
  // parameter-space curves, the costly part) for each surface, in the middle and near a pole,
  // with the frames, senses and sides taking turns.
  std::vector<Patch> patches;
  int turn = 0;
  for (size_t f = 0; f < std::size(frames); ++f)
    for (const auto& s : surfaces)
      for (int bounded = 0; bounded < 3; ++bounded) {
        double low = -90, high = 90;
        if (!s.sphere) {
          if (std::fabs(s.major) > std::fabs(s.minor)) {
            if (bounded == 2) continue;  // a ring has no pole
            low = 100, high = 170;
          } else {
            SheetOf(s.major, s.minor, low, high);
          }
        }
        const double v0 = bounded == 2 ? low + 3 : low + 0.3 * (high - low);
        const double v1 = low + 0.65 * (high - low);
        // Each bounded row once per frame, with a sense and sides of its own. The sanitizers
        // take the first frame's whole faces and the rows found failing below.
        if (kSanitized && (f != 0 || bounded != 0)) continue;
        const int chosen = bounded == 0 ? -1 : turn++ % 4;
        for (int pattern = 0; pattern < 4; ++pattern) {
          if (chosen >= 0 && pattern != chosen) continue;
          const auto& frame = frames[f];
          Patch patch = {centre, frame.axis, frame.reference, s.major, s.minor, s.sphere,
                         10, 100, v0, v1, pattern % 2 == 1, pattern / 2 == 1};
          patch.whole = bounded == 0;
          patches.push_back(patch);
        }
      }
  patches.push_back({{238.58205226429345, -601.8938165249974, 1138.424629527066},
                     {0, 0, 1},
                     {0, -1, 0},
                     190.98244110996802,
                     298.73815795850146,
                     false,
                     128.77249001029583,
                     231.23978636584832,
                     -125.82433192770007,
                     13.730130597593458,
                     true,
                     true});
  patches.push_back({{-1341.9476364507168, 1953.3846603537008, -1241.9151292473507},
                     {-1, 0, 0},
                     {0, 1, 0},
                     60.37781242584227,
                     371.0072676457785,
                     false,
                     26.823352133112678,
                     159.62317558813442,
                     -97.00020101268932,
                     18.30083716088204,
                     false,
                     true});
  const std::string in = scratch.Path() + "/tori-spheres.sat";
  std::ofstream(in) << PatchFile(patches);
  // The reader's arrivals are the records' own.
  const auto sample = RunDriver("gexa sample '" + in + "'", "cd '" + scratch.Path() + "' && ");
  EXPECT_EQ(sample.status, 0) << sample.out;
  EXPECT_EQ(sample.out.find("FAILED"), std::string::npos) << sample.out;
  const auto run = Roundtrip(scratch, in);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Findings(run.out).empty()) << run.out;
  // Every body comes back with its face, edges and vertices.
  size_t back = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("IN body #", 0) == 0 &&
        (line.find(" bodies written 1 faces 1/1 edges 4/4 vertices 4/4 ") != std::string::npos ||
         line.find(" bodies written 1 faces 1/1 edges 0/0 vertices 0/0 ") != std::string::npos))
      ++back;
  EXPECT_EQ(back, patches.size()) << run.out;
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
       "--mutation takes face-sense, coedge-sense, ignore-face-reversed, merge-wires, "
       "keep-edges or shift-edges"},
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

// ---- Edges that lie off their faces ----------------------------------------------------------

// A solid of revolution about z: a side surface between two parallels, capped by a plane at the
// bottom and by a plane or, on the capsule, by a sphere tangent to the side at the top.
enum class Side { kCylinder, kCone, kSphere, kTorus, kCapsule };

// The side's record, the parallels' (radius, height) and the side's outward normal there in the
// meridian plane (radial, axial), and the top cap's record.
struct Revolution {
  std::string side, top;
  double radius[2], height[2], normal[2][2];
};

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A figure as the round trip prints it.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

Revolution RevolutionOf(Side kind, double x) {
  const std::string at = Num(x) + " 0 ";
  Revolution r;
  auto parallel = [&](int k, double radius, double height, double nr, double nz) {
    const double n = std::hypot(nr, nz);
    r.radius[k] = radius, r.height[k] = height, r.normal[k][0] = nr / n, r.normal[k][1] = nz / n;
  };
  switch (kind) {
    case Side::kCylinder:
    case Side::kCapsule:
      r.side = "cone-surface $-1 -1 $-1 " + at + "0 0 0 1 10 0 0 1 I I 0 1 10 forward I I I I";
      parallel(0, 10, -15, 1, 0), parallel(1, 10, 15, 1, 0);
      break;
    case Side::kCone: {  // radius 10 at the bottom, 6 at the top
      const double slope = -4.0 / 30, n = std::hypot(1, slope);
      r.side = "cone-surface $-1 -1 $-1 " + at + "-15 0 0 1 10 0 0 1 I I " + Num(slope / n) + " " +
               Num(1 / n) + " 10 forward I I I I";
      parallel(0, 10, -15, 1, -slope), parallel(1, 6, 15, 1, -slope);
      break;
    }
    case Side::kSphere:  // radius 12, between heights -7 and 9
      r.side = "sphere-surface $-1 -1 $-1 " + at + "0 12 1 0 0 0 0 1 forward_v I I I I";
      for (int k = 0; k < 2; ++k) {
        const double z = k == 0 ? -7 : 9, rho = std::sqrt(144 - z * z);
        parallel(k, rho, z, rho, z);
      }
      break;
    case Side::kTorus:  // the outer band of a torus of radii 20 and 8
      r.side = "torus-surface $-1 -1 $-1 " + at + "0 0 0 1 20 8 1 0 0 forward_v I I I I";
      for (int k = 0; k < 2; ++k) {
        const double v = k == 0 ? -0.9 : 0.7;
        parallel(k, 20 + 8 * std::cos(v), 8 * std::sin(v), std::cos(v), std::sin(v));
      }
      break;
  }
  r.top = kind == Side::kCapsule
              ? "sphere-surface $-1 -1 $-1 " + at + Num(r.height[1]) + " 10 1 0 0 0 0 1 forward_v I I I I"
              : "plane-surface $-1 -1 $-1 " + at + Num(r.height[1]) + " 0 0 1 1 0 0 forward_v I I I I";
  return r;
}

// A version 700 file of one solid of revolution per kind, side by side along x, each bounded by
// two circles written as approximations of their faces' intersection (rational quadratic
// intcurves claiming to be exact) that lie `off` outside both faces: each circle moved in the
// meridian plane so that it lies that far from the cap's plane and from the side (on the
// capsule's tangent top circle, radially).
std::string EdgesOffFacesFile(const std::vector<Side>& kinds, double off) {
  std::vector<std::string> records(kinds.size());
  auto ref = [](size_t index) { return "$" + std::to_string(index); };
  // A surface record's data (after its word and its three leading fields), for an intcurve.
  auto data = [](const std::string& record) { return record.substr(record.find("$-1 -1 $-1 ") + 11); };
  for (size_t b = 0; b < kinds.size(); ++b) {
    const double x = 60.0 * b;
    const Revolution r = RevolutionOf(kinds[b], x);
    const size_t lump = records.size(), shell = lump + 1, face = lump + 2, loop = face + 3,
                 surface = loop + 4, coedge = surface + 3, edge = coedge + 4, vertex = edge + 2,
                 point = vertex + 2, curve = point + 2;
    records.resize(curve + 2);
    OneShellBody(records, b, lump, shell, face);
    // Faces: the side (a loop at each parallel), the bottom and the top.
    const size_t faceLoop[3] = {loop, loop + 2, loop + 3};
    for (int f = 0; f < 3; ++f)
      records[face + f] = "face $-1 -1 $-1 " + (f < 2 ? ref(face + f + 1) : "$-1") + " " +
                          ref(faceLoop[f]) + " " + ref(shell) + " $-1 " + ref(surface + f) +
                          " forward single #";
    records[loop] = "loop $-1 -1 $-1 " + ref(loop + 1) + " " + ref(coedge) + " " + ref(face) + " #";
    records[loop + 1] = "loop $-1 -1 $-1 $-1 " + ref(coedge + 1) + " " + ref(face) + " #";
    records[loop + 2] = "loop $-1 -1 $-1 $-1 " + ref(coedge + 2) + " " + ref(face + 1) + " #";
    records[loop + 3] = "loop $-1 -1 $-1 $-1 " + ref(coedge + 3) + " " + ref(face + 2) + " #";
    const std::string bottom = "plane-surface $-1 -1 $-1 " + Num(x) + " 0 " + Num(r.height[0]) +
                               " 0 0 -1 1 0 0 forward_v I I I I";
    records[surface] = r.side + " #";
    records[surface + 1] = bottom + " #";
    records[surface + 2] = r.top + " #";
    for (int k = 0; k < 2; ++k) {
      // The circle's move (along the radius, along the axis): off from the cap's plane, then
      // off from the side along its normal; on a tangent cap along the radius alone.
      const bool tangent = k == 1 && kinds[b] == Side::kCapsule;
      const double dz = tangent ? 0 : (k == 0 ? -off : off);
      const double dr = tangent ? off : (off - dz * r.normal[k][1]) / r.normal[k][0];
      const double z = r.height[k] + dz, rho = r.radius[k] + dr;
      // Four quarter arcs, each a rational quadratic.
      const double w = std::sqrt(0.5);
      const int corner[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                                {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
      std::string poles;
      for (int i = 0; i < 9; ++i)
        poles += " " + Num(x + rho * corner[i][0]) + " " + Num(rho * corner[i][1]) + " " + Num(z) +
                 " " + Num(i % 2 ? w : 1.0);
      std::string knots;
      for (int i = 0; i <= 4; ++i) knots += " " + Num(i * std::acos(-1.0) / 2) + " 2";
      const std::string cap = tangent ? "sphere " + data(r.top) : "plane " + data(k ? r.top : bottom);
      const std::string side = kinds[b] == Side::kSphere  ? "sphere "
                               : kinds[b] == Side::kTorus ? "torus "
                                                          : "cone ";
      records[curve + k] = "intcurve-curve $-1 -1 $-1 forward { surfintcur full nurbs 2 closed 5" +
                           knots + poles + " 0 " + side + data(r.side) + " " + cap +
                           " nullbs nullbs I I 0 0 0 } I I #";
      // Each circle runs counterclockwise about z: on the side's bottom loop and on the top cap
      // with its face, against it on the side's top loop and on the bottom cap.
      records[coedge + k] = "coedge $-1 -1 $-1 " + ref(coedge + k) + " " + ref(coedge + k) + " " +
                            ref(coedge + 2 + k) + " " + ref(edge + k) +
                            (k == 0 ? " forward " : " reversed ") + ref(loop + k) + " $-1 #";
      records[coedge + 2 + k] = "coedge $-1 -1 $-1 " + ref(coedge + 2 + k) + " " +
                                ref(coedge + 2 + k) + " " + ref(coedge + k) + " " + ref(edge + k) +
                                (k == 0 ? " reversed " : " forward ") + ref(loop + 2 + k) + " $-1 #";
      records[edge + k] = "edge $-1 -1 $-1 " + ref(vertex + k) + " 0 " + ref(vertex + k) + " " +
                          Num(2 * std::acos(-1.0)) + " " + ref(coedge + k) + " " + ref(curve + k) +
                          " forward @7 unknown #";
      records[vertex + k] = "vertex $-1 -1 $-1 " + ref(edge + k) + " " + ref(point + k) + " #";
      records[point + k] = "point $-1 -1 $-1 " + Num(x + rho) + " 0 " + Num(z) + " #";
    }
  }
  std::string text = "700 0 " + std::to_string(kinds.size()) +
                     " 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Mon Dec 14 00:00:00 2026\n"
                     "1 9.9999999999999995e-07 1e-10\n";
  for (const std::string& record : records) text += record + "\n";
  return text + "End-of-ACIS-data\n";
}

// The "uv-dev" of every body of IN the round trip prints.
std::vector<double> UvDeviations(const std::string& out) {
  std::vector<double> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.rfind("uv-dev ");
    if (line.rfind("IN body #", 0) == 0 && at != std::string::npos)
      found.push_back(std::atof(line.c_str() + at + 7));
  }
  return found;
}

// Circles that a file stores as approximations 2e-5 outside both their faces (whose intcurves
// claim to be exact) move onto their faces, onto the faces' intersection, before their
// parameter-space curves are made: on a plane and a cylinder, a cone, a sphere and a torus, and
// where a sphere meets a cylinder tangentially. Every body comes back with its two circles moved
// and its curves within the file's 1e-6 of them; the comparison allows each circle as far as it
// moved (the intersection lies farther from such a circle than either face) and nothing more: a
// circle's move once failed the comparison with the body's own deviation as its allowance, and
// that allowance let every other item of the body stray as far. Leaving the circles where they
// lie, or writing every edge ten times the comparison's limit away, fails.
TEST(ZvsatGexaRoundtrip, EdgesOffTheirFacesMoveOntoThemAndComeBackThere) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::vector<Side> kinds = {Side::kCylinder, Side::kCone, Side::kSphere, Side::kTorus,
                                   Side::kCapsule};
  const std::string in = scratch.Path() + "/off-faces.sat";
  std::ofstream(in) << EdgesOffFacesFile(kinds, 2e-5);
  for (const char* version : {"500", "700"}) {
    SCOPED_TRACE(version);
    const auto run = Roundtrip(scratch, in, std::string(" --version ") + version);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Findings(run.out).empty()) << run.out;
    size_t moved = 0;
    for (size_t at = run.out.find("  moved: 2 edges onto their faces, which they lay up to 2");
         at != std::string::npos;
         at = run.out.find("  moved: 2 edges onto their faces, which they lay up to 2", at + 1))
      ++moved;
    EXPECT_EQ(moved, kinds.size()) << run.out;
    const std::vector<double> uv = UvDeviations(run.out);
    ASSERT_EQ(uv.size(), kinds.size()) << run.out;
    for (double d : uv) EXPECT_LE(d, 1e-6) << run.out;
  }
  const struct {
    const char* mutation;
    const char* finding;  // what a failure line of each body says
  } rows[] = {
      {"keep-edges", " parameter-space curves lie farther from their edges than the file's "
                     "resolution and their edges' tolerances"},
      {"shift-edges", " apart"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mutation);
    const auto run = Roundtrip(scratch, in, std::string(" --mutation ") + row.mutation);
    EXPECT_EQ(run.status, 1) << run.out;
    std::istringstream lines(run.out);
    size_t failed = 0;
    bool said = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("IN body #", 0) == 0) {
        failed += said;
        said = false;
      }
      said = said || (line.rfind("  differs: ", 0) == 0 && line.find(row.finding) != std::string::npos);
    }
    EXPECT_EQ(failed + said, kinds.size()) << run.out;
  }
}

// ---- Edges that cannot move onto their faces ------------------------------------------------

// A body of straight edges between its vertices, each face a surface record's text and one loop
// of (edge, runs with the edge) pairs, written as a file of version 700 whose every face is
// forward.
struct StraightEdgedBody {
  std::vector<Vec> vertices;
  std::vector<std::pair<int, int>> edges;
  std::vector<std::pair<std::string, std::vector<std::pair<int, bool>>>> faces;
};

std::string StraightEdgedBodyFile(const StraightEdgedBody& b) {
  auto ref = [](size_t index) { return "$" + std::to_string(index); };
  auto vec = [](const Vec& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); };
  size_t uses = 0;
  for (const auto& face : b.faces) uses += face.second.size();
  const size_t nf = b.faces.size(), ne = b.edges.size(), nv = b.vertices.size();
  const size_t face0 = 3, surface0 = face0 + nf, loop0 = surface0 + nf, coedge0 = loop0 + nf,
               edge0 = coedge0 + uses, curve0 = edge0 + ne, vertex0 = curve0 + ne,
               point0 = vertex0 + nv;
  std::vector<std::string> records(point0 + nv);
  OneShellBody(records, 0, 1, 2, face0);
  // The coedges of each edge, in face order: the first is the edge's own.
  std::vector<std::vector<size_t>> coedgesOf(ne);
  std::vector<size_t> firstOf(nf);
  for (size_t f = 0, c = coedge0; f < nf; c += b.faces[f].second.size(), ++f) {
    firstOf[f] = c;
    for (size_t k = 0; k < b.faces[f].second.size(); ++k)
      coedgesOf[b.faces[f].second[k].first].push_back(c + k);
  }
  for (size_t f = 0; f < nf; ++f) {
    const auto& loop = b.faces[f].second;
    records[face0 + f] = "face $-1 -1 $-1 " + (f + 1 < nf ? ref(face0 + f + 1) : "$-1") + " " +
                         ref(loop0 + f) + " $2 $-1 " + ref(surface0 + f) + " forward single #";
    records[surface0 + f] = b.faces[f].first;
    records[loop0 + f] = "loop $-1 -1 $-1 $-1 " + ref(firstOf[f]) + " " + ref(face0 + f) + " #";
    const size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
      const size_t me = firstOf[f] + k;
      const std::vector<size_t>& two = coedgesOf[loop[k].first];
      const size_t partner = two[0] == me ? two[1] : two[0];
      records[me] = "coedge $-1 -1 $-1 " + ref(firstOf[f] + (k + 1) % n) + " " +
                    ref(firstOf[f] + (k + n - 1) % n) + " " + ref(partner) + " " +
                    ref(edge0 + loop[k].first) + (loop[k].second ? " forward " : " reversed ") +
                    ref(loop0 + f) + " $-1 #";
    }
  }
  for (size_t e = 0; e < ne; ++e) {
    const Vec a = b.vertices[b.edges[e].first], d = b.vertices[b.edges[e].second] + -1 * a;
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    records[edge0 + e] = "edge $-1 -1 $-1 " + ref(vertex0 + b.edges[e].first) + " 0 " +
                         ref(vertex0 + b.edges[e].second) + " " + Num(length) + " " +
                         ref(coedgesOf[e][0]) + " " + ref(curve0 + e) + " forward @7 unknown #";
    records[curve0 + e] =
        "straight-curve $-1 -1 $-1 " + vec(a) + " " + vec((1 / length) * d) + " I I #";
  }
  for (size_t v = 0; v < nv; ++v) {
    size_t e = 0;
    while (b.edges[e].first != static_cast<int>(v) && b.edges[e].second != static_cast<int>(v)) ++e;
    records[vertex0 + v] = "vertex $-1 -1 $-1 " + ref(edge0 + e) + " " + ref(point0 + v) + " #";
    records[point0 + v] = "point $-1 -1 $-1 " + vec(b.vertices[v]) + " #";
  }
  std::string text =
      "700 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Mon Dec 14 00:00:00 2026\n"
      "1 9.9999999999999995e-07 1e-10\n";
  for (const std::string& record : records) text += record + "\n";
  return text + "End-of-ACIS-data\n";
}

std::string PlaneRecord(const Vec& at, const Vec& normal, const Vec& reference) {
  auto vec = [](const Vec& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); };
  return "plane-surface $-1 -1 $-1 " + vec(at) + " " + vec(normal) + " " + vec(reference) +
         " forward_v I I I I #";
}

// An exact B-spline on the rectangle [x0, x1] x [y0, y1] at height z, cubic along x over
// [0, x1 - x0] and linear along y over [0, y1 - y0], facing +z: its two middle poles at y0
// moved by `pull`.
std::string PulledSplineRecord(double x0, double x1, double y0, double y1, double z,
                               const Vec& pull) {
  std::string poles;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      Vec p = {x0 + (x1 - x0) * i / 3, j == 0 ? y0 : y1, z};
      if (j == 0 && (i == 1 || i == 2)) p = p + pull;
      poles += " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z);
    }
  return "spline-surface $-1 -1 $-1 forward { exactsur full nubs 3 1 open open none none 2 2 "
         "0 3 " + Num(x1 - x0) + " 3 0 1 " + Num(y1 - y0) + " 1" + poles +
         " 0 0 0 0 0 0 0 I I I I } I I I I #";
}

// A block 2 by 3 by 1 of plane faces but its top at z = 1, an exact B-spline whose two middle
// poles at y = 0 are pulled into the block by `pull` (the top's side at y = 0 bows in, up to
// 0.75 pull): the edge from (0, 0, 1) to (2, 0, 1) lies that far from it, where the top and the
// side y = 0 meet at right angles just past the top's box. With `tangent` the top is split at
// y = 1.5 into a plane and that B-spline beyond it, whose middle poles at y = 1.5 sag by `pull`
// instead: the two faces meet tangentially there, and the edge between them lies up to 0.75
// pull above the B-spline.
std::string PulledBlockFile(double pull, bool tangent) {
  StraightEdgedBody b;
  b.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0},
                {0, 0, 1}, {2, 0, 1}, {2, 3, 1}, {0, 3, 1}};
  const std::string bottom = PlaneRecord({0, 0, 0}, {0, 0, -1}, {1, 0, 0});
  const std::string front = PlaneRecord({0, 0, 0}, {0, -1, 0}, {1, 0, 0});
  const std::string right = PlaneRecord({2, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const std::string back = PlaneRecord({0, 3, 0}, {0, 1, 0}, {1, 0, 0});
  const std::string left = PlaneRecord({0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  if (!tangent) {
    b.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    b.faces = {{bottom, {{3, false}, {2, false}, {1, false}, {0, false}}},
               {PulledSplineRecord(0, 2, 0, 3, 1, {0, pull, 0}),
                {{4, true}, {5, true}, {6, true}, {7, true}}},
               {front, {{0, true}, {9, true}, {4, false}, {8, false}}},
               {right, {{1, true}, {10, true}, {5, false}, {9, false}}},
               {back, {{2, true}, {11, true}, {6, false}, {10, false}}},
               {left, {{3, true}, {8, true}, {7, false}, {11, false}}}};
    return StraightEdgedBodyFile(b);
  }
  b.vertices.push_back({0, 1.5, 1});
  b.vertices.push_back({2, 1.5, 1});
  b.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 9}, {9, 6}, {6, 7},
             {7, 8}, {8, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {8, 9}};
  b.faces = {{bottom, {{3, false}, {2, false}, {1, false}, {0, false}}},
             {PlaneRecord({0, 0, 1}, {0, 0, 1}, {1, 0, 0}),
              {{4, true}, {5, true}, {14, false}, {9, true}}},
             {PulledSplineRecord(0, 2, 1.5, 3, 1, {0, 0, -pull}),
              {{14, true}, {6, true}, {7, true}, {8, true}}},
             {front, {{0, true}, {11, true}, {4, false}, {10, false}}},
             {right, {{1, true}, {12, true}, {6, false}, {5, false}, {11, false}}},
             {back, {{2, true}, {13, true}, {7, false}, {12, false}}},
             {left, {{3, true}, {10, true}, {9, false}, {8, false}, {13, false}}}};
  return StraightEdgedBodyFile(b);
}

// The tolerances of the tolerant edge records of a SAT text, in order, and how many tolerant
// coedge records it holds.
std::vector<double> TolerantEdges(const std::string& text, size_t& coedges) {
  std::vector<double> found;
  coedges = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("tcoedge-coedge ") != std::string::npos) ++coedges;
    if (line.find("tedge-edge ") == std::string::npos) continue;
    std::istringstream words(line.substr(0, line.rfind('#')));
    std::string word, last;
    while (words >> word) last = word;
    found.push_back(std::atof(last.c_str()));
  }
  return found;
}

// What the round trip wrote.
std::string WrittenText(const Scratch& scratch) {
  std::ifstream written(scratch.Path() + "/out.sat");
  return std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
}

// The solid of one B-rep that `zvsat import` prints: valid, and its volume (NAN when the
// output holds anything else).
double ImportedVolume(const Scratch& scratch, const std::string& file, std::string& out) {
  const auto run = RunDriver("import '" + file + "'", "cd '" + scratch.Path() + "' && ");
  out = run.out;
  const size_t brep = run.out.find("brep 0: ");
  if (run.status != 0 || brep == std::string::npos ||
      run.out.find("brep 1: ") != std::string::npos ||
      run.out.find(" solid manifold 1 valid 1 volume ", brep) == std::string::npos ||
      run.out.find("solids: 1 valid: 1") == std::string::npos)
    return NAN;
  return std::atof(run.out.c_str() + run.out.find(" volume ", brep) + 8);
}

// That the file read and what the round trip wrote of it (out.sat in the scratch folder) import
// to one valid solid each, of the same volume within `slack` of it.
void ExpectOutputImportsAsInput(const Scratch& scratch, const std::string& in, double slack) {
  std::string before, after;
  const double volume = ImportedVolume(scratch, in, before);
  EXPECT_FALSE(std::isnan(volume)) << before;
  EXPECT_NEAR(ImportedVolume(scratch, scratch.Path() + "/out.sat", after), volume, slack * volume)
      << after;
}

// Edges that lie farther than the file's resabs from a face and cannot move onto it: a side of
// the block's B-spline top bowed into it (the side face and the top's extension meet at right
// angles just past the top's box, where no move reaches), by 4e-6, 4e-5 and 4e-4, and a
// B-spline beside a plane that it meets tangentially, sagging by 4e-5 at their edge (the
// crossing of the two runs off, and midway lies too far from both). Each such edge went back
// as a plain edge whose curves in (u, v) lay as far from it as it lay from the face, and the
// round trip failed. Each now goes back as a tolerant edge whose tolerance covers the gap, its
// coedges tolerant coedges, and the written file imports to the same valid solid with the same
// volume. So do solids whose edges end apart at tolerant vertices (a wedge whose tolerant edges
// end 2e-4 apart at its joints, a ring cap whose circle meets its vertex at the bound of its
// curve): written with plain vertices, their curves in (u, v) did not join there and they came
// back open; the vertices now go out tolerant. At a version without tolerant records the edge
// stays plain and the round trip names it and how far off it lies.
TEST(ZvsatGexaRoundtrip, EdgesThatCannotMoveOntoTheirFacesGoBackTolerant) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string data = std::string(ZV_TEST_DATA_DIR) + "/";
  const struct {
    const char* name;
    const char* file;  // a fixture, or null for the block of `pull`
    double pull;
    bool tangent;
    double slack;  // of the volume read back, relative
  } cases[] = {
      {"bowed-4e-6", nullptr, 4e-6, false, 1e-9},
      {"bowed-4e-5", nullptr, 4e-5, false, 1e-9},
      {"bowed-4e-4", nullptr, 4e-4, false, 1e-9},
      {"tangent-4e-5", nullptr, 4e-5, true, 1e-9},
      {"wedge", "seams/wedge-tolerant-joints-seam-0.sat", 0, false, 1e-9},
      // Its circle comes back as its coedge's curve, within the 5e-5 of its vertex.
      {"ring-cap", "intcurves/ring-cap-vertex-at-bound.sat", 0, false, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = c.file ? data + c.file : scratch.Path() + "/" + c.name + ".sat";
    if (!c.file) std::ofstream(in) << PulledBlockFile(c.pull, c.tangent);
    const auto run = Roundtrip(scratch, in);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Findings(run.out).empty()) << run.out;
    ExpectOutputImportsAsInput(scratch, in, c.slack);
    if (c.file) continue;
    const double gap = 0.75 * c.pull;
    EXPECT_NE(run.out.find("  tolerant: 1 edges lie up to " + Number(gap)), std::string::npos)
        << run.out;
    const std::string text = WrittenText(scratch);
    size_t coedges = 0;
    const std::vector<double> tolerances = TolerantEdges(text, coedges);
    EXPECT_EQ(coedges, 2u) << text;
    EXPECT_EQ(tolerances.size(), 1u) << text;
    if (tolerances.size() != 1) continue;
    EXPECT_GE(tolerances[0], gap);
    EXPECT_LE(tolerances[0], gap + 2e-7);
  }
  // Version 400: no tolerant records; the edge is named with its gap.
  const auto run = Roundtrip(scratch, scratch.Path() + "/bowed-4e-5.sat", " --version 400");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  untolerated: Edge from (0, 0, 1) to (2, 0, 1) lies up to 3"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(WrittenText(scratch).find("tedge-edge"), std::string::npos);
}

// Half a ball of radius `radius` about the origin, its sphere's poles on the equator (its one
// edge, a circle starting at (radius, 0, 0)), turned `turn` degrees along it from 90 and 270,
// and `beside` degrees off it (one pole on the face's side of the edge, the other off it).
std::string HemisphereWithPolesOnItsEdge(double radius, double turn, double beside = 0) {
  const double a = turn * std::acos(-1.0) / 180, b = beside * std::acos(-1.0) / 180;
  const std::string r = Num(radius);
  const std::string pole = Num(-std::sin(a) * std::cos(b)) + " " + Num(std::cos(a) * std::cos(b)) +
                           " " + Num(std::sin(b));
  const std::string seam = Num(std::sin(a) * std::sin(b)) + " " +
                           Num(-std::cos(a) * std::sin(b)) + " " + Num(std::cos(b));
  return "700 0 1 0\n"
         "14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
         "1 9.9999999999999995e-07 1e-10\n"
         "body $-1 -1 $-1 $1 $-1 $-1 #\n"
         "lump $-1 -1 $-1 $-1 $2 $0 #\n"
         "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
         "face $-1 -1 $-1 $4 $5 $2 $-1 $7 forward single #\n"
         "face $-1 -1 $-1 $-1 $6 $2 $-1 $8 forward single #\n"
         "loop $-1 -1 $-1 $-1 $9 $3 #\n"
         "loop $-1 -1 $-1 $-1 $10 $4 #\n"
         "sphere-surface $-1 -1 $-1 0 0 0 " + r + " " + seam + " " + pole +
         " forward_v I I I I #\n"
         "plane-surface $-1 -1 $-1 0 0 0 0 0 -1 1 0 0 forward_v I I I I #\n"
         "coedge $-1 -1 $-1 $9 $9 $10 $11 forward $5 $-1 #\n"
         "coedge $-1 -1 $-1 $10 $10 $9 $11 reversed $6 $-1 #\n"
         "edge $-1 -1 $-1 $12 0 $12 6.2831853071795862 $9 $14 forward @7 unknown #\n"
         "vertex $-1 -1 $-1 $11 $13 #\n"
         "point $-1 -1 $-1 " + r + " 0 0 #\n"
         "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 " + r + " 0 0 1 I I #\n"
         "End-of-ACIS-data\n";
}

// Solids whose edges pass through a point where their face's surface collapses, or run over the
// joints of circles' arcs on forms large against the accuracy: a sphere's poles on the
// hemisphere's edge, where the edge's feet on the sphere's form jump along the pole's row (and
// feet started from the wrong side of the pole seemed to lie off the face); the spindle tori of
// the seam solids, whose circles are B-splines of 32 arcs or a DXF file's thousands across, and
// a cylinder's circles at a resabs of 1e-9, where the feet's second derivative jumps at every
// joint of the arcs, the edge's and the form's, which one fit could not follow within a thousand
// spans. Each round trip failed with 2169 while supplying the parameter-space curves. With the
// curves fitted but the moves' feet and fits as they were, the hemisphere whose poles are turned
// 123.4 degrees along its edge came back with that edge tolerant by 0.0057, and the bands whose
// circles stray 5e-4 off their torus with those tolerant instead of moved. Each now goes round,
// its edges moved only where they lie off their faces, and the written file imports to one valid
// solid with the volume of the file read.
TEST(ZvsatGexaRoundtrip, EdgesThroughPolesOrOverArcJointsGoRound) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  Scratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const struct {
    const char* name;  // a fixture of tests/data/seams, or a hemisphere of `radius` and `turn`
    double radius = 0, turn = 0;
    unsigned moved = 0;  // edges that lie off their faces
    double slack = 1e-9;  // of the volume read back, relative
    const char* resabs = nullptr;  // in place of the fixture's 1e-6
    double beside = 0;  // degrees of the hemisphere's poles off its edge
  } cases[] = {
      {"hemisphere-poles-on-edge"},
      {"spindle-apple-band-dxf"},
      {"spindle-apple-spline-seam-at-joint"},
      {"spindle-lemon-band-dxf"},
      {"spindle-apple-dimpled-dxf"},
      {"spindle-apple-spline-seam-before-joint"},
      {"spindle-apple-spline-seam-after-joint"},
      {"spindle-apple-spline-clockwise-seam-before-joint"},
      // Their circles 5e-4 off the torus: the volume to that times the area.
      {"spindle-apple-tolerant-edges", 0, 0, 2, 3e-4},
      {"spindle-apple-edges-off-clockwise", 0, 0, 2, 3e-4},
      {"hemisphere-pole-turned", 4, 123.4},
      // The feet beside the pole on a form thousands across lie as far as the shortest step of
      // the edge's parameter takes them, within 1e-6.
      {"hemisphere-large", 4000, 0},
      // The poles just beside the edge: the written sphere's form, trimmed by the import, has the
      // edge's feet swing round its pole within a stretch as short as that; the trim follows the
      // edge to resabs, the volume (4/3 of the edge's length per unit of its offset) to 1e-7.
      {"hemisphere-poles-1e-5-degrees-off", 4, 0, 0, 1e-7, nullptr, 1e-5},
      {"hemisphere-poles-1e-3-degrees-off", 4, 123.4, 0, 1e-7, nullptr, 1e-3},
      // A hyperbola written as one arc of weight 5e4 passing 1e-4 beside a cone's apex: most of
      // its points lie within 1e-5 of its parameter's ends, where samples at equal steps left
      // the feet's references too rough (2169 before).
      {"cone-apex-slice-1e-5-far-side"},
      {"cone-apex-slice-1e-5-apex-side"},
      // A resabs of 1e-9 asks the same of the circles of a cylinder of radius 5.
      {"cylinder-seam-37", 0, 0, 0, 1e-9, "1e-9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sanitizers take a pole, a B-spline's joints and a form thousands across.
    if (kSanitized && &c - cases > 2) continue;
    std::string in = std::string(ZV_TEST_DATA_DIR) + "/seams/" + c.name + ".sat";
    if (c.radius > 0 || c.resabs) {
      std::string text;
      if (c.radius > 0) {
        text = HemisphereWithPolesOnItsEdge(c.radius, c.turn, c.beside);
      } else {
        std::ifstream fixture(in);
        text.assign(std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>());
        const std::string header = "\n1 9.9999999999999995e-07 1e-10\n";
        const size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, header.size(), "\n1 " + std::string(c.resabs) + " 1e-10\n");
      }
      in = scratch.Path() + "/" + c.name + ".sat";
      std::ofstream(in) << text;
    }
    const auto run = Roundtrip(scratch, in);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Findings(run.out).empty()) << run.out;
    EXPECT_EQ(run.out.find("  tolerant: "), std::string::npos) << run.out;
    if (c.moved == 0)
      EXPECT_EQ(run.out.find("  moved: "), std::string::npos) << run.out;
    else
      EXPECT_NE(run.out.find("  moved: " + std::to_string(c.moved) + " edges onto their faces"),
                std::string::npos)
          << run.out;
    ExpectOutputImportsAsInput(scratch, in, c.slack);
  }
}

}  // namespace
