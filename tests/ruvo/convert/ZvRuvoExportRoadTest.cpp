// The road back: kernel solids converted to Gexa solids (edges as NURBS, or as straights), written
// by the SAT creator and built again as kernel solids by zvsat ksolid, come back valid with
// their volumes; zvsat ruvo export writes every body the import builds, and fails on a body no
// road builds unless a loss is allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatReferenceVolume.h"
#include "ZvSatStream.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"
#include "qk/QkAttribute.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"
#include "ZvTestBuild.h"

namespace {

using namespace zvexporttest;

// The sanitizer build runs the driver several times slower: there the driver cases take one
// fixture each way (the library's own tests cover the rest of its paths).
const bool kSanitized = zvtest::Sanitized();

struct RoadCase {
  const char* name;
  std::function<QkBrep*(const QkContext&)> make;
  ZvGexaObjectMajorType kind;
  size_t bodies;         // bodies read back
  double volume;         // their summed volumes
};

const std::vector<RoadCase>& RoadCases() {
  static const std::vector<RoadCase> cases = {
      {"unit cube", [](const QkContext& c) { return solid::Build(c, solid::UnitCube()); },
       kZvGexaMajorBrep, 1, 1.0},
      {"block with a hole through it",
       [](const QkContext& c) { return solid::Build(c, solid::BlockWithHole()); },
       kZvGexaMajorBrep, 1, 840.0},
      {"block with a cavity", BlockWithCavity, kZvGexaMajorBrep, 1, 992.0},
      // Every face of a mirrored B-rep runs against its surface.
      {"mirrored block with a hole",
       [](const QkContext& c) {
         QkBrep* b = solid::Build(c, solid::BlockWithHole());
         QkAxis2Placement mirror;
         mirror.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
         EXPECT_EQ(b->Mirror(mirror), 1000);
         return b;
       },
       kZvGexaMajorBrep, 1, 840.0},
      {"two disjoint cubes",
       [](const QkContext& c) { return Merged(CubeAt(c, 0), CubeAt(c, 3, 2)); },
       kZvGexaMajorNMTBrep, 2, 9.0},
      {"block with a body in its cavity", BlockWithBodyInCavity, kZvGexaMajorNMTBrep, 2, 993.0},
  };
  return cases;
}

using ZvRuvoExportRoadTest = ExportTest;

// The native volumes of zvsat ksolid --strict, one per body (run in the file's folder, where the
// reader writes its log).
std::vector<double> KsolidVolumes(const std::string& path, std::string& out) {
  const std::string folder = path.substr(0, path.rfind('/'));
  const sattest::DriverRun run =
      sattest::RunDriver("ksolid --strict '" + path + "'", "cd '" + folder + "' && ");
  out = run.out;
  std::vector<double> volumes;
  if (run.status != 0) return volumes;
  size_t at = 0;
  while ((at = out.find(" native ", at)) != std::string::npos) {
    at += 8;
    volumes.push_back(std::strtod(out.c_str() + at, nullptr));
  }
  return volumes;
}

TEST_F(ZvRuvoExportRoadTest, SolidsComeBackWithTheirVolumes) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  for (const bool analytic : {false, true}) {
    for (const RoadCase& c : RoadCases()) {
      if (kSanitized && analytic) continue;
      SCOPED_TRACE(std::string(c.name) + (analytic ? ", analytic" : ""));
      QkBrep* brep = c.make(context);
      ASSERT_NE(brep, nullptr);
      EXPECT_NEAR(Volume(*brep), c.volume, 1e-9 * c.volume);
      ZvRuvoToGexaObject converter(stack(), 1e-6);
      // Analytic surfaces carry no parameter-space curves, which the SAT creator needs.
      if (analytic) converter.SetOutputAnalyticCurves();
      ZvGexaAbstractSolid* solid = nullptr;
      EXPECT_EQ(converter.ConvertQkBrep(brep, solid), ZV_OK);
      delete brep;
      ASSERT_NE(solid, nullptr);
      EXPECT_EQ(solid->GetMajorType(), c.kind);
      const std::string path = Scratch(std::string(c.name) + (analytic ? "-a" : "") + ".sat");
      EXPECT_EQ(WriteSolid(*solid, path), ZV_OK);
      delete solid;
      std::string out;
      const std::vector<double> volumes = KsolidVolumes(path, out);
      ASSERT_EQ(volumes.size(), c.bodies) << out;
      double volume = 0;
      for (double v : volumes) volume += v;
      EXPECT_NEAR(volume, c.volume, 1e-7 * c.volume) << out;
    }
  }
}

// A unit cube whose first three faces are red and the others blue, written as SAT.
std::string TwoColourBox(const QkContext& context, stacks* s, const std::string& path) {
  QkBrep* brep = solid::Build(context, solid::UnitCube());
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  for (uint32_t f = 0; f < faces.GetSize(); ++f)
    faces[f]->AddAttribute(new (context) QkVector3dAttribute(
        100, f < 3 ? QkVector3d(1, 0, 0) : QkVector3d(0, 0, 1), QK_ATTRIBUTE_COPY_AND_SPLIT));
  ZvRuvoToGexaObject converter(s, 1e-6);
  ZvGexaAbstractSolid* solid = nullptr;
  EXPECT_EQ(converter.ConvertQkBrep(brep, solid), ZV_OK);
  delete brep;
  if (solid) {
    EXPECT_EQ(WriteSolid(*solid, path), ZV_OK);
  }
  delete solid;
  return path;
}

// The lines of the output that start with one of the words.
std::vector<std::string> Calls(const std::string& out) {
  std::vector<std::string> calls;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    for (const char* word : {"Prelude", "SetHeader", "Write", "Postlude", "B-rep "})
      if (line.rfind(word, 0) == 0) calls.push_back(line);
  return calls;
}

TEST_F(ZvRuvoExportRoadTest, ExportOfATwoColourBox) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string box = TwoColourBox(context, stack(), Scratch("box.sat"));
  const std::string here = "cd '" + folder + "' && ";
  sattest::DriverRun run = sattest::RunDriver("ruvo export '" + box + "' --record", here);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Calls(run.out),
            (std::vector<std::string>{
                "Prelude record", "SetHeader",
                "WriteBrep faces 6, volume 1 (native), colours (0 0 1) (0 0 1) (0 0 1) (1 0 0) "
                "(1 0 0) (1 0 0)",
                "Postlude"}))
      << run.out;
  // One face per carrier, sorted by colour: two B-reps of three faces.
  run = sattest::RunDriver("ruvo export '" + box + "' --record --explode --sort colour", here);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> calls = Calls(run.out);
  ASSERT_EQ(calls.size(), 5u) << run.out;
  EXPECT_EQ(calls[2].substr(0, 18), "WriteBrep faces 3,") << run.out;
  EXPECT_EQ(calls[3].substr(0, 18), "WriteBrep faces 3,") << run.out;
  // Written through the SAT creator and read back: faces, volume and colours kept.
  const std::string out = Scratch("out.sat");
  run = sattest::RunDriver("ruvo export '" + box + "' '" + out + "'", here);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Calls(run.out),
            (std::vector<std::string>{
                "B-rep 0: faces 6 -> 6, native size 1 -> 1 (relative 0), colours kept"}))
      << run.out;
}

// Bodies the repair road leaves to the face builders (a whole sphere, a torus) are built as the
// import builds them: every body of the file is exported and comes back. The output names the
// reader's log, which lands in the current folder.
TEST_F(ZvRuvoExportRoadTest, EveryBodyTheImportBuildsIsExported) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string out = Scratch("all-bodies.sat");  // makes the scratch folder
  const std::string here = "cd '" + folder + "' && ";
  struct Case {
    std::string path;
    size_t bodies;
  };
  std::vector<Case> cases = {
      {std::string(ZV_TEST_DATA_DIR) + "/entry/svalinn__DAGMC__geom.sat", 3}};
  const std::string corpus = zvtest::CorpusDir();
  if (!kSanitized) {
    for (const Case& c : std::vector<Case>{{"mozman__ezdxf__torus_r2000_from-dxf.sat", 1},
                                           {"svalinn__DAGMC__sample01.sat", 2},
                                           {"pyne__pyne__test_1.sat", 5}})
      if (std::ifstream(corpus + "/" + c.path).good()) cases.push_back({corpus + "/" + c.path, c.bodies});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::remove((folder + "/ZvGexaSat.msg").c_str());
    const sattest::DriverRun run = sattest::RunDriver("ruvo export '" + c.path + "' '" + out + "'", here);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("log: ZvGexaSat.msg (in the current folder)"), std::string::npos) << run.out;
    EXPECT_TRUE(std::ifstream(folder + "/ZvGexaSat.msg").good());
    EXPECT_NE(run.out.find("ruvo export: " + std::to_string(c.bodies) + " bodies built"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("B-rep " + std::to_string(c.bodies - 1) + ": faces "), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("not built"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
  }
}

// The sample with its ball's sphere shrunk to a radius of 0: neither road builds the ball, so the
// export fails and writes nothing, unless --allow-loss exports the other two solids.
TEST_F(ZvRuvoExportRoadTest, ABodyNoRoadBuildsFailsTheExportUnlessLossIsAllowed) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  std::string text =
      sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/entry/svalinn__DAGMC__geom.sat");
  const std::string ball = "sphere-surface $-1 -1 -1 $-1 0 0 0 10 1 0 0 0 0 1";
  const size_t at = text.find(ball);  // the first is the ball's, the second the cavity's
  ASSERT_NE(at, std::string::npos);
  text.replace(at, ball.size(), "sphere-surface $-1 -1 -1 $-1 0 0 0 0 1 0 0 0 0 1");
  const std::string in = Scratch("no-ball.sat");
  {
    std::ofstream file(in, std::ios::binary);
    file << text;
  }
  const std::string out = Scratch("no-ball-out.sat");
  const std::string here = "cd '" + folder + "' && ";
  sattest::DriverRun run = sattest::RunDriver("ruvo export '" + in + "' '" + out + "'", here);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("record 2: not built (left to the face builders), nor as the import "
                         "builds it"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1 bodies of " + in + " could not be built whole; nothing exported"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(std::ifstream(out).good());
  run = sattest::RunDriver("ruvo export '" + in + "' '" + out + "' --allow-loss", here);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("ruvo export: 2 bodies built"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("B-rep 1: faces 7 -> 7"), std::string::npos) << run.out;
}

// zvsat ruvo convert --back: the B-reps the import makes of the fixtures come back through the
// export converter and the SAT creator with their faces, validity, volumes, colours and names,
// with analytic curves and surfaces too.
TEST_F(ZvRuvoExportRoadTest, TheImportsBrepsComeBackThroughTheExport) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  // The hemisphere's pole and the frustum's seam come back as they went.
  for (const char* fixture : {"block-with-hole", "box-with-cavity", "frustum", "hemisphere"}) {
    for (const char* analytic : {"", " --analytic"}) {
      const std::string name = fixture;
      const bool plain = *analytic == 0;
      if (kSanitized && !(name == "box-with-cavity" ? plain : name == "block-with-hole" && !plain))
        continue;
      SCOPED_TRACE(std::string(fixture) + analytic);
      const std::string in = std::string(ZV_TEST_DATA_DIR) + "/ruvo/" + fixture + ".sat";
      const std::string out = Scratch(std::string(fixture) + ".sat");
      const sattest::DriverRun run = sattest::RunDriver(
          "ruvo convert '" + in + "' --back '" + out + "'" + analytic, "cd '" + folder + "' && ");
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_NE(run.out.find("back: B-rep 0: faces "), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("back: 1 B-reps"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    }
  }
}

// The numbers after `word` in the lines of `out` that start with `prefix`, in order; with `then`,
// the number after `then` that follows `word` (the value after an arrow).
std::vector<double> VolumesOf(const std::string& out, const std::string& prefix,
                              const std::string& word, const std::string& then = "") {
  std::vector<double> volumes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    size_t at = line.find(word);
    if (at == std::string::npos) continue;
    at += word.size();
    if (!then.empty()) {
      at = line.find(then, at);
      if (at == std::string::npos) continue;
      at += then.size();
    }
    volumes.push_back(std::strtod(line.c_str() + at, nullptr));
  }
  return volumes;
}

// One SAT body of two lumps: a box with a spherical cavity, and a cube inside the cavity. The
// reference volume of the file agrees with the closed form; the import, the export driver's
// check and the road back through the export converter keep both solids with their volumes.
TEST_F(ZvRuvoExportRoadTest, ABodyInsideACavityComesBackByBothRoads) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const double hollow = 1000.0 - 36.0 * 3.14159265358979323846, inner = 8.0;
  const std::string in = std::string(ZV_TEST_DATA_DIR) + "/ruvo/box-with-body-in-cavity.sat";
  {
    ZvSatFile file;
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(in.c_str())), ZV_OK);
    ASSERT_EQ(file.Read(input, nullptr), ZV_OK);
    const std::vector<ZvSatReferenceBody> bodies = ZvSatReferenceVolumes(file);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0].solid && bodies[0].checked) << bodies[0].why;
    EXPECT_EQ(bodies[0].faces, 13);
    EXPECT_NEAR(bodies[0].volume, hollow + inner, 1e-9 * (hollow + inner));
  }
  const std::string exported = Scratch("exported.sat");  // makes the scratch folder
  const std::string here = "cd '" + folder + "' && ";
  sattest::DriverRun run = sattest::RunDriver("import '" + in + "'", here);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<double> imported = VolumesOf(run.out, "brep ", " volume ");
  ASSERT_EQ(imported.size(), 2u) << run.out;
  EXPECT_NEAR(imported[0], hollow, 1e-7 * hollow) << run.out;
  EXPECT_NEAR(imported[1], inner, 1e-7 * inner) << run.out;
  EXPECT_EQ(run.out.find(" valid 0 "), std::string::npos) << run.out;

  // The sphere's loops run into its poles: the export bridges them and warns (2352).
  run = sattest::RunDriver("export '" + in + "' '" + exported + "' --check", here);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("check: 0 faces, 2 solids, 0 mismatches"), std::string::npos) << run.out;
  run = sattest::RunDriver("import '" + exported + "'", here);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(VolumesOf(run.out, "brep ", " volume ").size(), 2u) << run.out;

  for (const char* analytic : {"", " --analytic"}) {
    if (kSanitized && *analytic) continue;
    SCOPED_TRACE(std::string("ruvo convert --back") + analytic);
    const std::string back = Scratch(std::string("back") + (*analytic ? "-a" : "") + ".sat");
    run = sattest::RunDriver("ruvo convert '" + in + "' --back '" + back + "'" + analytic, here);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("back: 2 B-reps"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    const std::vector<double> before = VolumesOf(run.out, "back: B-rep ", " volume ");
    const std::vector<double> after = VolumesOf(run.out, "back: B-rep ", " volume ", " -> ");
    ASSERT_EQ(before.size(), 2u) << run.out;
    ASSERT_EQ(after.size(), 2u) << run.out;
    const double expected[2] = {hollow, inner};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(before[i], expected[i], 1e-7 * expected[i]) << run.out;
      EXPECT_NEAR(after[i], expected[i], 1e-7 * expected[i]) << run.out;
    }
  }
}

// Cones with their apex kept as a loop of one vertex (and a loop that runs into the apex, which
// the export bridges with a vertex use) are written and read back whole by both roads: the export
// driver and the road back through the export converter.
TEST_F(ZvRuvoExportRoadTest, ConesWithTheirApexComeBackByBothRoads) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string corpus = zvtest::CorpusDir();
  for (const char* file : {"vijaysm__MOAB2__cone.sat", "mozman__ezdxf__3dsolids_0_from-dxf.sat"}) {
    SCOPED_TRACE(file);
    const std::string in = corpus + "/" + file;
    if (!std::ifstream(in).good()) GTEST_SKIP() << "no SAT corpus at " << corpus;
    const std::string out = Scratch(std::string("back-") + file);
    sattest::DriverRun run =
        sattest::RunDriver("ruvo convert '" + in + "' --back '" + out + "'", "cd '" + folder + "' && ");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("back: B-rep 0: faces 2 -> 2, solid valid -> valid,"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    if (kSanitized) continue;
    const std::string exported = Scratch(std::string("export-") + file);
    run = sattest::RunDriver("ruvo export '" + in + "' '" + exported + "'", "cd '" + folder + "' && ");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("B-rep 0: faces 2 -> 2"), std::string::npos) << run.out;
  }
}
}  // namespace
