// zvsat kgeom: the kernel's geometry of every body that arrives. Its vertices solve onto their
// edge curves and face surfaces, its edges drop onto their faces and lift back; a vertex off its
// edge, an edge off its face, a body that does not arrive fail the command. Over the corpus every
// file passes; the cylinder's circles drop to straight lines in parameter space, and the
// intersection curves of the cones are all checked.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTestUtil.h"
#include "ZvSatTopology.h"
#include "ZvsatProbeTestSupport.h"

namespace {

using zvsatprobe::kSanitized;
using zvsatprobe::BaseName;
using zvsatprobe::Fixture;
using zvsatprobe::Replaced;
using zvsatprobe::Lines;
using zvsatprobe::After;

using sattest::CorpusFiles;
using sattest::DriverPath;
using sattest::RunDriver;

class ZvsatKgeom : public zvsatprobe::CommandTest {
 protected:
  const char* Command() const override { return "kgeom"; }
};

// A closed cylinder (radius 1, height 2): two circles, each on the side and on a plane.
TEST_F(ZvsatKgeom, EachVertexSolvesAndEachEdgeDropsAndLiftsBack) {
  const std::string cylinder = Fixture("kgeom-cylinder-700.sat");
  ASSERT_FALSE(cylinder.empty());
  const auto run = Run(cylinder);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> bodies = Lines(run.out, "record 0 B-rep: ");
  ASSERT_EQ(bodies.size(), 1u) << run.out;
  const std::string& line = bodies[0];
  EXPECT_NE(line.find("faces 3 edges 2 vertices 2 "), std::string::npos) << line;
  EXPECT_NE(line.find("vertex solves 4 on curves"), std::string::npos) << line;
  EXPECT_NE(line.find(", 8 on surfaces"), std::string::npos) << line;
  // Both circles drop onto the side as one straight parameter line each, onto the planes as one
  // closed curve each; the circle that runs against the seam's direction too.
  EXPECT_NE(line.find("drops 4 into 4 pieces, 2 straight"), std::string::npos) << line;
  EXPECT_NE(line.find("; passed"), std::string::npos) << line;
  EXPECT_TRUE(Lines(run.out, "miss: ").empty()) << run.out;
  EXPECT_NE(run.out.find("kgeom: 1 bodies checked, 0 failed, 0 lost"), std::string::npos) << run.out;
  // --body takes the body's record alone; a record that holds none is a failure, a word that is
  // no index wrong arguments.
  EXPECT_EQ(Run(cylinder, " --body 0").status, 0);
  const auto none = Run(cylinder, " --body 7");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("has no body record 7"), std::string::npos) << none.out;
  EXPECT_EQ(Run(cylinder, " --body top").status, 2);
}

// The solids on spindle tori: on either sheet, about the points on the axis and in the apple's
// dimple, across seams at and beside the joints of B-spline circles, and where those circles
// stray from the torus between their vertices (each lifted point at its point's foot).
TEST_F(ZvsatKgeom, EverySolidOnASpindleTorusPasses) {
  OnSpindleSolids([](const sattest::DriverRun& run) {
    EXPECT_EQ(Lines(run.out, "record 0 B-rep: ").size(), 1u) << run.out;
    EXPECT_TRUE(Lines(run.out, "miss: ").empty()) << run.out;
    EXPECT_NE(run.out.find("kgeom: 1 bodies checked, 0 failed, 0 lost"), std::string::npos) << run.out;
  });
}

// Geometry that does not fit together is a miss, named with the item and the distance.
TEST_F(ZvsatKgeom, AVertexOffItsEdgeOrAnEdgeOffItsFaceFails) {
  const std::string cylinder = Fixture("kgeom-cylinder-700.sat");
  ASSERT_FALSE(cylinder.empty());
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> misses;  // the start of each miss line, in order
  } cases[] = {
      {"the top vertex a thousandth off its circle",
       Replaced(cylinder, "point $-1 -1 $-1 1 0 2 #", "point $-1 -1 $-1 1.001 0 2 #"),
       // Moved outwards in the top plane: off the circle and the side, still on the plane.
       {"miss: edge 1 (ellipse) start vertex lies 0.001 from its curve",
        "miss: edge 1 (ellipse) start vertex on face 0: it lies 0.001 from the surface",
        "miss: edge 1 (ellipse) end vertex lies 0.001 from its curve",
        "miss: edge 1 (ellipse) end vertex on face 0: it lies 0.001 from the surface"}},
      {"the top plane a thousandth above the top circle",
       Replaced(cylinder, "plane-surface $-1 -1 $-1 0 0 2 ", "plane-surface $-1 -1 $-1 0 0 2.001 "),
       {"miss: edge 1 (ellipse) start vertex on face 2: it lies 0.001 from the surface",
        "miss: edge 1 (ellipse) end vertex on face 2: it lies 0.001 from the surface",
        "miss: edge 1 (ellipse) on face 2: dropped and lifted back it lies 0.001 from the edge"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = Run(c.text);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("; FAILED"), std::string::npos) << run.out;
    const std::vector<std::string> misses = Lines(run.out, "miss: ");
    ASSERT_EQ(misses.size(), c.misses.size()) << run.out;
    for (size_t i = 0; i < misses.size(); ++i)
      EXPECT_EQ(misses[i].rfind(c.misses[i], 0), 0u) << misses[i];
  }
}

// A file's tolerances hold what lies off within them, and only that: the quarter cylinder whose
// tolerant arc (1e-3) ends at a vertex moved off the cylinder, within and beyond that tolerance
// (the vertex's tolerance is its edges' largest, which its plain straight edge shares).
TEST_F(ZvsatKgeom, WhatLiesOffWithinTheFilesTolerancesPassesAndBeyondThemFails) {
  const std::string quarter = Fixture("tolerant-cylinder-700.sat");
  ASSERT_FALSE(quarter.empty());
  const struct {
    const char* x;
    std::vector<std::string> misses;
  } cases[] = {
      {"1.0008", {}},
      {"1.002",
       {"miss: edge 0 (curve on surface: NURBS curve lifted onto swapped reparameterized cylinder) "
        "start vertex lies 0.002 from its curve, beyond the file's tolerance 0.001",
        "miss: edge 0 (curve on surface: NURBS curve lifted onto swapped reparameterized cylinder) "
        "start vertex on face 0: it lies 0.002 from the surface, beyond the file's tolerance 0.001",
        "miss: edge 3 (straight) end vertex on face 0: it lies 0.002 from the surface, beyond the "
        "file's tolerance 0.001",
        "miss: edge 3 (straight) on face 0: dropped and lifted back it lies 0.002 from the edge, "
        "beyond the file's tolerance 0.001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const auto run = Run(Replaced(quarter, "point $-1 -1 $-1 1 0 0 #",
                                  std::string("point $-1 -1 $-1 ") + c.x + " 0 0 #"));
    EXPECT_EQ(run.status, c.misses.empty() ? 0 : 1) << run.out;
    const std::vector<std::string> misses = Lines(run.out, "miss: ");
    ASSERT_EQ(misses.size(), c.misses.size()) << run.out;
    for (size_t i = 0; i < misses.size(); ++i) EXPECT_EQ(misses[i], c.misses[i]);
  }
}

// A body that does not arrive is named and fails the command unless losses are allowed.
TEST_F(ZvsatKgeom, ABodyThatDoesNotArriveFailsUnlessAllowed) {
  // Two bodies, a wire and an empty one that cannot be converted.
  const std::string text =
      "700 0 1 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
      "1 9.9999999999999995e-07 1e-10\n"
      "body $-1 -1 $-1 $-1 $2 $-1 #\n"
      "body $-1 -1 $-1 $-1 $-1 $-1 #\n"
      "wire $-1 -1 $-1 $-1 $7 $0 $-1 out #\n"
      "lump $-1 -1 $-1 $-1 $4 $1 #\n"
      "shell $-1 -1 $-1 $-1 $-1 $5 $-1 $3 #\n"
      "face $-1 -1 $-1 $-1 $-1 $4 $-1 $6 forward single #\n"
      "sphere-surface $-1 -1 $-1 1 2 3 2 1 0 0 0 0 1 forward_v I I I I #\n"
      "coedge $-1 -1 $-1 $-1 $-1 $-1 $8 forward $2 $-1 #\n"
      "edge $-1 -1 $-1 $9 0 $10 2.8284271247461903 $7 $13 forward @7 unknown #\n"
      "vertex $-1 -1 $-1 $8 $11 #\n"
      "vertex $-1 -1 $-1 $8 $12 #\n"
      "point $-1 -1 $-1 2 0 0 #\n"
      "point $-1 -1 $-1 0 2 0 #\n"
      "straight-curve $-1 -1 $-1 2 0 0 -0.70710678118654757 0.70710678118654757 0 I I #\n"
      "End-of-ACIS-data\n";
  const auto run = Run(text);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("lost: body #1 did not arrive"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--allow-loss accepts that"), std::string::npos) << run.out;
  EXPECT_EQ(Run(text, " --allow-loss").status, 0);
}

// ---- The corpus --------------------------------------------------------------------------------

// Under the sanitizers a share of the corpus: solids and sheets, cones, cylinders, spheres, tori,
// splines and intersection curves; the normal build runs all of it.
bool InSanitizerShare(const std::string& name) {
  return zvsatprobe::InShare(name, {
      "DomCR__ACadSharp__sample_AC1015_1_REGION_from-dxf.sat",
      "mozman__ezdxf__3dsolids_1_from-dxf.sat",
      "mozman__ezdxf__torus_r2000_from-dxf.sat",
      "svalinn__DAGMC__cones.sat",
      "svalinn__DAGMC__cylinder.sat",
      "vibraphone__cgma__holysurf.sat",
      "vijaysm__MOAB2__cone.sat",
  });
}

class ZvsatKgeomCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ZvsatKgeomCorpus, EveryBodyPasses) {
  if (GetParam().empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const std::string name = BaseName(GetParam());
  if (kSanitized && !InSanitizerShare(name))
    GTEST_SKIP() << "the sanitizer build runs a share of the corpus; the normal build all of it";
  const auto run = RunDriver("kgeom '" + GetParam() + "'", "cd '" + ::testing::TempDir() + "' && ");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Lines(run.out, "miss: ").empty()) << run.out;
  EXPECT_TRUE(Lines(run.out, "lost: ").empty()) << run.out;
  EXPECT_FALSE(Lines(run.out, "record ").empty()) << run.out;

  // The cylinder's two circles each drop onto its side as one straight line.
  if (name == "svalinn__DAGMC__cylinder.sat") {
    const std::vector<std::string> bodies = Lines(run.out, "record 0 B-rep: ");
    ASSERT_EQ(bodies.size(), 1u) << run.out;
    EXPECT_NE(bodies[0].find("edge kinds ellipse 2;"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("drops 4 into 4 pieces, 2 straight"), std::string::npos) << bodies[0];
  }
  // Every edge of the cones, those on intersection curves among them, is checked: as many
  // edges as the file has, each with both vertex solves and a drop onto each of its faces.
  if (name == "svalinn__DAGMC__cones.sat") {
    ZvSatFile file;
    ASSERT_EQ(sattest::ReadText(sattest::ReadWholeFile(GetParam()), file), ZV_OK);
    long edges = 0, onIntersections = 0;
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
      const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, static_cast<int>(e->first));
      if (!edge) continue;
      ++edges;
      if (ZvSatEntityIntcurve::Get(file, edge->m_curve)) ++onIntersections;
    }
    EXPECT_GT(onIntersections, 0);
    long checked = 0, solves = 0, drops = 0;
    for (const std::string& line : Lines(run.out, "record ")) {
      checked += After(line, " edges ");
      solves += After(line, "vertex solves ");
      drops += After(line, "; drops ");
    }
    EXPECT_EQ(checked, edges) << run.out;
    EXPECT_EQ(solves, 2 * edges) << run.out;
    EXPECT_GE(drops, edges) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZvsatKgeomCorpus, ::testing::ValuesIn(zvsatprobe::CorpusOrPlaceholder()),
                         zvsatprobe::CorpusCaseName);

}  // namespace
