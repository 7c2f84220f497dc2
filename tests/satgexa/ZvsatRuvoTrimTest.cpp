// zvsat ruvo trim: every face of the real files made a one-face kernel B-rep by the import's
// model-space road, checked and measured: the cylinder's faces sum to its surface, each torus
// is whole, planar faces agree with Green's theorem, and nearly every face of the corpus comes
// out valid. The "ruvo" row keeps its other subcommands apart from trim's options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvTestPaths.h"
#include "ZvsatProbeTestSupport.h"
#include "ZvTestBuild.h"

namespace {

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

constexpr double kPi = 3.14159265358979323846;

struct TrimmedFace {
  bool made = false;   // result 1000
  bool failed = true;  // the driver counted it as failed
  double area = 0.0;
  double green = -1.0;
};

// The face lines of a run.
std::vector<TrimmedFace> Faces(const std::string& out) {
  std::vector<TrimmedFace> faces;
  std::istringstream lines(out);
  std::string line;
  const std::regex area(", area ([-0-9.e+]+)");
  const std::regex green(", green ([-0-9.e+]+)");
  while (std::getline(lines, line)) {
    if (line.rfind("  face ", 0) != 0) continue;
    TrimmedFace f;
    f.made = line.find(", result 1000,") != std::string::npos;
    f.failed = line.find("FAILED") != std::string::npos ||
               line.find("INVALID") != std::string::npos ||
               line.find("DIFFERS") != std::string::npos;
    std::smatch m;
    if (std::regex_search(line, m, area)) f.area = std::stod(m[1]);
    if (std::regex_search(line, m, green)) f.green = std::stod(m[1]);
    faces.push_back(f);
  }
  return faces;
}

class ZvsatRuvoTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    m_folder = ::testing::TempDir() + "zvsat_ruvo_trim_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + m_folder).c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf " + m_folder).c_str());
  }
  sattest::DriverRun Run(const std::string& arguments) {
    return RunDriver(arguments, "cd " + m_folder + " && ");
  }
  std::string Corpus(const std::string& name) {
    return std::string(ZV_CORPUS_DIR) + "/" + name;
  }
  bool HaveCorpus() { return !CorpusFiles().empty(); }
  std::string m_folder;
};

TEST_F(ZvsatRuvoTrim, TheRowSeparatesItsSubcommandsAndTheirOptions) {
  struct Case {
    std::string arguments;
    int status;
    std::string says;
  } cases[] = {
      {"ruvo cut x.sat", 2,
       "zvsat ruvo: unknown subcommand 'cut' (intersect, repair, convert, export, trim)"},
      {"ruvo trim x.sat --samples 5", 2, "option '--samples' is for another ruvo subcommand"},
      {"ruvo trim x.sat --tol 1e-6", 2, "option '--tol' is for another ruvo subcommand"},
      {"ruvo intersect x.sat --uv", 2, "option '--uv' is for ruvo trim"},
      {"ruvo repair x.sat --log l", 2, "option '--log' is for ruvo trim"},
      {"ruvo trim " + m_folder + "/missing.sat", 1, "reading"},
  };
  for (const Case& c : cases) {
    const sattest::DriverRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.arguments << "\n" << run.out;
  }
  const sattest::DriverRun help = Run("--help");
  EXPECT_NE(help.out.find("intersect|repair|convert|export|trim FILE.sat"),
            std::string::npos)
      << help.out;
}

// Every face valid, with the closed form of the faces' area where there is one (area 0: none):
// the cylinder, the tori, the cones up to their apex and faces of cones across their seams.
TEST_F(ZvsatRuvoTrim, TheCylinderTheToriAndTheConesComeOutWhole) {
  if (!HaveCorpus()) GTEST_SKIP() << "the corpus is absent";
  struct Case {
    const char* file;
    double area;
    size_t faces;
  } cases[] = {
      {"svalinn__DAGMC__cylinder.sat", 600 * kPi, 3},
      {"mozman__ezdxf__torus_r2000_from-dxf.sat", 1280 * kPi * kPi, 1},
      {"mozman__ezdxf__torus_r2004_from-dxf.sat", 1280 * kPi * kPi, 1},
      {"mozman__ezdxf__torus_r2007_from-dxf.sat", 1280 * kPi * kPi, 1},
      {"mozman__ezdxf__torus_r2010_from-dxf.sat", 1280 * kPi * kPi, 1},
      // A cone of radius 5 and height 5 with its base.
      {"vijaysm__MOAB2__cone.sat", 5 * kPi * std::sqrt(50.0) + 25 * kPi, 2},
      {"svalinn__DAGMC__cones.sat", 0, 32},
  };
  for (const Case& c : cases) {
    // Half a minute in the normal build: the normal build trims it.
    if (zvtest::Sanitized() && std::string(c.file) == "svalinn__DAGMC__cones.sat") continue;
    const sattest::DriverRun run = Run("ruvo trim " + Corpus(c.file) + " --log trim.log");
    EXPECT_EQ(run.status, 0) << c.file << "\n" << run.out;
    const std::vector<TrimmedFace> faces = Faces(run.out);
    ASSERT_EQ(faces.size(), c.faces) << c.file << "\n" << run.out;
    double sum = 0.0;
    for (const TrimmedFace& f : faces) {
      EXPECT_TRUE(f.made && !f.failed) << c.file << "\n" << run.out;
      sum += f.area;
    }
    if (c.area > 0) {
      EXPECT_NEAR(sum, c.area, 1e-6 * c.area) << c.file;
    }
  }
}

// Every face of the solids on spindle tori comes out valid: bands of either sheet about the
// points on the axis, holes, the apple's face around its dimple, and faces whose B-spline circles
// cross the seam at and beside their joints or stray from the torus between their vertices.
TEST_F(ZvsatRuvoTrim, EveryFaceOnASpindleTorusComesOutWhole) {
  for (const std::string& name : zvsatprobe::SpindleSolids()) {
    SCOPED_TRACE(name);
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/seams/" + name;
    const sattest::DriverRun run = Run("ruvo trim " + path + " --log trim.log");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<TrimmedFace> faces = Faces(run.out);
    EXPECT_GE(faces.size(), 3u) << run.out;
    for (const TrimmedFace& f : faces) EXPECT_TRUE(f.made && !f.failed) << run.out;
  }
}

// Planar faces bounded by arcs of circles: their NURBS forms are rational pieces whose
// derivative jumps at the inner knots, so Green's theorem over them is summed piece by piece.
// The discs of pyne's test file (r 5.08, two half arcs each) and its ground planes with the
// discs' and a slab's traces as holes.
TEST_F(ZvsatRuvoTrim, PlanarFacesBoundedByArcsAgreeWithGreensTheorem) {
  if (!HaveCorpus()) GTEST_SKIP() << "the corpus is absent";
  const sattest::DriverRun run = Run("ruvo trim " + Corpus("pyne__pyne__test_1.sat"));
  EXPECT_EQ(run.status, 0) << run.out;
  size_t planar = 0, discs = 0;
  for (const TrimmedFace& f : Faces(run.out)) {
    if (f.green < 0) continue;
    ++planar;
    EXPECT_TRUE(f.made && !f.failed) << run.out;
    EXPECT_NEAR(f.green, f.area, 1e-6 * f.area) << run.out;
    if (std::fabs(f.area - kPi * 5.08 * 5.08) < 1e-6 * f.area) ++discs;
  }
  EXPECT_EQ(planar, 31u) << run.out;
  EXPECT_EQ(discs, 4u) << run.out;
}

// With --uv the faces are made again in parameter space; where both roads make a face, the
// areas agree (a difference counts as a failure of the run).
TEST_F(ZvsatRuvoTrim, BothRoadsAgreeOnTheFacesBothMake) {
  if (!HaveCorpus()) GTEST_SKIP() << "the corpus is absent";
  for (const char* file : {"mozman__ezdxf__torus_r2000_from-dxf.sat", "mozman__ezdxf__cube777.sat",
                           "svalinn__DAGMC__cylinder.sat"}) {
    const sattest::DriverRun run = Run(std::string("ruvo trim --uv ") + Corpus(file));
    EXPECT_EQ(run.status, 0) << file << "\n" << run.out;
    EXPECT_NE(run.out.find(", uv area "), std::string::npos) << file << "\n" << run.out;
    EXPECT_EQ(run.out.find("DIFFERS"), std::string::npos) << file << "\n" << run.out;
    EXPECT_NE(run.out.find("not made by the parameter-space road"), std::string::npos) << run.out;
  }
}

// Every face of the corpus (its largest file aside: some 1800 faces, over ten minutes of one
// core, left to the driver's own runs) becomes a valid face by both roads: counted face by face,
// so that one face lost, failed, or measured apart from Green's theorem or from the other road
// fails the case. The figures are the corpus's: 716 faces, 2 of them known to fail (below), 476
// of the rest planar with Green's area, 693 made again in parameter space. The one the
// parameter-space road refuses is holysurf's plane: one of its loops joins two circles by a
// bridge edge used twice, so the loop passes twice through each end of the bridge, and in
// parameter space such a pinch is an hourglass (2321). Its exact trim curves are small enough for
// the loop repair to look at; the fitted ones it replaced had over 50 poles, which the repair
// passes over.
// Faces of the corpus that do not yet become valid faces by both roads, by the start of their
// lines (their number in their body and their surface), with why: each must keep failing (a face
// that passes, or one more that fails, fails the case, so that the table follows).
struct KnownFaces {
  const char* file;
  std::set<std::string> faces;
  const char* why;
};
const KnownFaces kKnownFaces[] = {
    {"calculix__Cubit-CalculiX__Door_Lock_Assembly.sat",
     {"face 22 inverted plane", "face 61 plane"},
     "two planes whose edges lie up to 4.6e-3 off them (within their tedge tolerances): their "
     "loops take extra curves in the repair and OCCT finds them not valid"},
};

TEST_F(ZvsatRuvoTrim, EveryFaceOfTheCorpusBecomesAValidFaceByBothRoads) {
  if (!HaveCorpus()) GTEST_SKIP() << "the corpus is absent";
  // The whole corpus through the driver takes many minutes under the sanitizer; the normal build
  // runs it, and the fixtures above run in both.
  if (zvtest::Sanitized()) GTEST_SKIP() << "the normal build trims the whole corpus";
  size_t faces = 0, good = 0, planar = 0, both = 0, pinched = 0, knownFailing = 0;
  std::string failures;
  for (const std::string& path : CorpusFiles()) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) > 1000000) continue;
    const sattest::DriverRun run = Run("ruvo trim --uv " + path);
    const std::string name = path.substr(path.rfind('/') + 1);
    const KnownFaces* known = nullptr;
    for (const KnownFaces& k : kKnownFaces)
      if (name == k.file) known = &k;
    std::set<std::string> stillFailing;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("  face ", 0) != 0) continue;
      ++faces;
      const bool failed = line.find("FAILED") != std::string::npos ||
                          line.find("INVALID") != std::string::npos ||
                          line.find("DIFFERS") != std::string::npos ||
                          line.find(" not made") != std::string::npos;
      const bool hourglass = name == "vibraphone__cgma__holysurf.sat" &&
                             line.find(" plane: loops 4,") != std::string::npos &&
                             line.find(", valid, ") != std::string::npos &&
                             line.find("uv result 2321 not made") != std::string::npos;
      if (hourglass) {
        ++pinched;
      } else if (failed) {
        const std::string face = line.substr(2, line.find(':') - 2);
        if (known && known->faces.count(face)) {
          stillFailing.insert(face);
          ++knownFailing;
        } else {
          failures += name + ":" + line + "\n";
        }
        continue;
      }
      ++good;
      if (line.find(", green ") != std::string::npos) ++planar;
      if (line.find(", uv area ") != std::string::npos) ++both;
    }
    if (known) {
      for (const std::string& face : known->faces)
        if (!stillFailing.count(face))
          failures += name + ": " + face + " no longer fails (" + known->why +
                      "): take it out of the table\n";
      if (!stillFailing.empty() && run.status == 1) continue;
    }
    if (run.status != 0) failures += name + ": exit " + std::to_string(run.status) + "\n";
  }
  std::printf("ruvo trim over the corpus: faces %zu, good %zu, planar %zu, both roads %zu, "
              "pinched %zu, known to fail %zu\n", faces, good, planar, both, pinched, knownFailing);
  EXPECT_EQ(faces, 716u) << failures;
  EXPECT_EQ(good, 714u) << failures;
  EXPECT_EQ(planar, 476u) << failures;
  EXPECT_EQ(both, 694u) << failures;
  EXPECT_EQ(pinched, 1u) << failures;
  EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
