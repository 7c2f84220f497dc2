// The SAT creator and the write entry points: the header, the geometry, topology and attribute
// records, the golden cube, and the failures that must leave no file behind.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatWrite.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceToBrep.h"
#include "ZvGexaTorus.h"
#include "surfaces/ZvGexaSurfaceFixtures.h"
#include "ZvLowLevelAscii.h"
#include "ZvOptions.h"
#include "ZvSatAttributes.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatStream.h"
#include "ZvSatTopology.h"

namespace {

// Builds a point from three coordinates. The tests also use it for parameter-space (u, v, 0)
// points and for direction vectors, as Minus does.
point P(double x, double y, double z) {
  point p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// ---- Text in memory ---------------------------------------------------------------------------

std::string WriteToText(const ZvSatFile& file) {
  // A failed write is recorded as a non-fatal expectation and the partial or empty text is still
  // returned, so a comparison against a golden text then fails with the written text shown.
  std::string text;
  EXPECT_EQ(sattest::WriteText(file, text), ZV_OK);
  return text;
}

ZvResultCode ReadFromText(const std::string& text, ZvSatFile& file) {
  return sattest::ReadText(text, file);
}

// The date line of a written header holds the time of writing.
std::string MaskDate(const std::string& text) {
  // Matches a run of digits, two capitalised three-letter words, a two-character day (space or
  // digit, then digit), an hh:mm:ss time and a four-digit year, and replaces it with DATE so texts
  // written at different times compare equal. It is static so it is compiled once.
  static const std::regex date("\\d+ [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
  return std::regex_replace(text, date, "DATE");
}

// Counts every record in the file by type name. Comparing the whole map with an expected one also
// fails on any extra record type, and the map's order makes the result independent of the order of
// the records.
std::map<std::string, int> CountTypes(const ZvSatFile& file) {
  std::map<std::string, int> counts;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    ++counts[e->second->GetTypeName()];
  return counts;
}

// Collects, in file order, the records whose tag equals Record::kTag; the static_cast relies on
// that exact tag match.
template <class Record>
std::vector<const Record*> RecordsOf(const ZvSatFile& file) {
  std::vector<const Record*> records;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second->GetType() == Record::kTag) records.push_back(static_cast<const Record*>(e->second));
  return records;
}

// ---- The unit cube with parameter-space lines -------------------------------------------------

point Corner(uint32_t i) { return P(i & 1, (i >> 1) & 1, (i >> 2) & 1); }

// Corners counter-clockwise seen from outside.
const uint32_t kCubeFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Component-wise difference a - b, used as a plane axis from one cube corner to another.
point Minus(const point& a, const point& b) { return P(a.x - b.x, a.y - b.y, a.z - b.z); }

// Each face a plane with its origin at the face's first corner and its axes along the first
// and last sides, over [0, 1] x [0, 1]; each use carries the line between its corners' (u, v).
// Vertex uses of the first face (z = 0): a second loop of one vertex use at its centre, a vertex
// use at the centre between the first two edges of its loop (as the parameter-loop repair
// bridges a hole at an apex), or both, each on a vertex of its own.
enum class ApexUses { kNone, kVertexLoop, kInsideTheLoop, kBoth };
// Adds the eight corners first with FindOrAddVertex into a fresh store, so vertex index i is
// corner i, which is what the corner numbers in kCubeFaces pass as vertex indices. Example for
// face {0, 2, 3, 1}: origin corner 0 = (0,0,0), u axis corner 2 - corner 0 = (0,1,0), v axis
// corner 1 - corner 0 = (1,0,0); uv (1,0) maps to (0,1,0) = corner 2, (1,1) to corner 3 and (0,1)
// to corner 1, so the uv square follows the loop.
ZvResultCode BuildCube(ZvGexaSolidComponents& store, ZvGexaOrientedFaces& faces,
                       ApexUses apex = ApexUses::kNone) {
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t index = 0;
    ZV_CHECK(store.FindOrAddVertex(Corner(i), 1e-9, index));
  }
  // uv[k] is the parameter point of corner corners[k]; use k runs from uv[k] to uv[k + 1],
  // matching the edge from corners[k] to corners[k + 1].
  const point uv[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
  for (const auto& corners : kCubeFaces) {
    uint32_t loop = 0;
    ZV_CHECK(store.AddLoop(loop));
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t edge = 0;
      bool forward = true;
      // The second face to use a pair of corners finds the edge the first one made, with `forward`
      // telling whether this use runs along it or against it, so the 24 uses come to the 12 edges
      // the record count test expects.
      ZV_CHECK(store.FindOrAddStraightEdge(corners[k], corners[(k + 1) % 4], 1e-6, edge, forward));
      // One parameter-space line per edge use, the side of the unit square this use covers.
      ZvGexaStraight* line = new ZvGexaStraight(uv[k], uv[(k + 1) % 4]);
      if (!line) return ZV_OUT_OF_MEMORY;
      ZvStdVector<ZvGexaCurve*> curves;
      curves.push_back(line);
      // The vector reports a failed allocation through IsOkay rather than through push_back, and
      // the line is deleted here because nothing has taken it yet.
      if (curves.IsOkay() != ZV_OK) {
        delete line;
        return ZV_OUT_OF_MEMORY;
      }
      ZV_CHECK(store.AddLoopEdge(loop, true, edge, forward, curves, true));
      // The inside vertex use goes only into the first face's loop (no face added yet), right
      // after its first edge use, so it sits between the first two edges as the parameter-loop
      // repair places an apex.
      const bool inside = apex == ApexUses::kInsideTheLoop || apex == ApexUses::kBoth;
      if (inside && faces.size() == 0 && k == 0) {
        uint32_t vertex = 0;
        // AddVertex rather than FindOrAddVertex, so the centre gets a vertex of its own even when
        // kBoth adds a second one at the same point.
        ZV_CHECK(store.AddVertex(P(0.5, 0.5, 0), vertex));
        ZV_CHECK(store.AddLoopEdge(loop, false, vertex, true));
      }
    }
    ZvGexaPlane* plane = new ZvGexaPlane;
    if (!plane) return ZV_OUT_OF_MEMORY;
    // The plane's range is [0, 1] x [0, 1], so the uv lines above trace exactly its boundary.
    ZvResultCode rc = plane->SetPlane(Corner(corners[0]), Minus(Corner(corners[1]), Corner(corners[0])),
                                      Minus(Corner(corners[3]), Corner(corners[0])), 0, 1, 0, 1);
    if (rc != ZV_OK) {
      delete plane;
      return rc;
    }
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    // A second loop, holding one vertex use at the centre, again only for the first face. With
    // kBoth the face gets this and the inside use, each on its own vertex at (0.5, 0.5, 0).
    if ((apex == ApexUses::kVertexLoop || apex == ApexUses::kBoth) && faces.size() == 0) {
      uint32_t vertex = 0, vertexLoop = 0;
      // Any of these three failures is returned as out of memory, and the plane is deleted because
      // AddNewFace has not received it yet.
      if (store.AddVertex(P(0.5, 0.5, 0), vertex) != ZV_OK || store.AddLoop(vertexLoop) != ZV_OK ||
          store.AddLoopEdge(vertexLoop, false, vertex, true) != ZV_OK) {
        delete plane;
        return ZV_OUT_OF_MEMORY;
      }
      loops.push_back(vertexLoop);
    }
    if (loops.IsOkay() != ZV_OK) {
      delete plane;
      return ZV_OUT_OF_MEMORY;
    }
    uint32_t face = 0;
    ZV_CHECK(store.AddNewFace(plane, true, true, loops, 1e-6, face));
    // Every face is used in its own sense (true) by the shell.
    faces.push_back(ZvStdPair<unsigned, bool>(face, true));
    if (faces.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  }
  return ZV_OK;
}

// The cube as a solid B-rep whose one shell has the given sense.
ZvResultCode MakeCubeBrep(bool sense, ZvStdAutoPtr<ZvGexaBrep>& brep) {
  // A store without a body is treated as a failed allocation.
  ZvGexaSolidComponents store;
  if (!store.HasBody()) return ZV_OUT_OF_MEMORY;
  ZvGexaOrientedFaces faces;
  ZV_CHECK(BuildCube(store, faces));
  // The shell is held in an auto pointer until release hands it to Create, so an early return from
  // SetFaces deletes it here.
  ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(store));
  if (!shell.get()) return ZV_OUT_OF_MEMORY;
  ZV_CHECK(shell->SetFaces(faces));
  brep.reset(new ZvGexaBrep(store));
  if (!brep.get()) return ZV_OUT_OF_MEMORY;
  // `sense` false gives the reversed shell that the face and ring reversal test compares with the
  // forward one.
  ZV_CHECK(brep->Create(shell.release(), sense, false));
  return ZV_OK;
}

// Prelude, the B-reps, Postlude into `file`.
ZvResultCode WriteBreps(ZvSatFile& file, unsigned version, const std::vector<const ZvGexaBrep*>& breps) {
  // Prelude must come before any write and Postlude after the last. The tests show Postlude moves
  // bodies to the front of the file and fills the header counts. The 1e-6 passed here is the
  // resabs written in the header.
  ZvGexaSatCreator creator(file, 1e-6, version);
  ZV_CHECK(creator.Prelude(ZvStdString("cube.sat")));
  for (const ZvGexaBrep* brep : breps) ZV_CHECK(creator.WriteBrep(brep));
  ZV_CHECK(creator.Postlude());
  return ZV_OK;
}

// Reads a golden file from the satgexa test data folder. A missing file yields an empty string, so
// the comparison fails instead of the test crashing.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ZvGexaSatCreatorTest, TheCubeIsWrittenAsTheGoldenTextAtEveryVersion) {
  ZvStdAutoPtr<ZvGexaBrep> cube;
  ASSERT_EQ(MakeCubeBrep(true, cube), ZV_OK);
  // The same cube at each version must match its own golden file, cube-<version>.sat.
  for (unsigned version : {106u, 201u, 202u, 500u, 700u}) {
    SCOPED_TRACE(version);
    ZvSatFile file;
    ASSERT_EQ(WriteBreps(file, version, {cube.get()}), ZV_OK);
    // The date is masked because the header records the time of writing.
    const std::string text = MaskDate(WriteToText(file));
    const std::string name = "cube-" + std::to_string(version) + ".sat";
    EXPECT_EQ(text, Golden(name)) << "written:\n" << text;
  }
}

TEST(ZvGexaSatCreatorTest, TheCubeHasEveryRecordPartneredAndRingedAndReadsBack) {
  ZvStdAutoPtr<ZvGexaBrep> cube;
  ASSERT_EQ(MakeCubeBrep(true, cube), ZV_OK);
  ZvSatFile file;
  ASSERT_EQ(WriteBreps(file, 700, {cube.get()}), ZV_OK);
  // One body of six faces. Each face has one loop of four coedges (24), sharing 12 edges and 8
  // vertices. Each coedge carries a pcurve, and each edge an intcurve lying on its two face
  // surfaces.
  const std::map<std::string, int> expected = {
      {"body", 1},   {"lump", 1},   {"shell", 1},           {"face", 6},
      {"loop", 6},   {"coedge", 24}, {"edge", 12},          {"vertex", 8},
      {"point", 8},  {"pcurve", 24}, {"intcurve-curve", 12}, {"spline-surface", 6}};
  EXPECT_EQ(CountTypes(file), expected);
  EXPECT_EQ(file.GetHeader().m_bodyCount, 1);
  // 109 is the sum of the counts above: 1+1+1+6+6+24+12+8+8+24+12+6.
  EXPECT_EQ(file.GetHeader().m_recordCount, 109);
  EXPECT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityBody);
  // Each cube edge is used by exactly two faces, so each coedge's partner must share its edge and
  // run against it.
  for (const ZvSatEntityCoedge* coedge : RecordsOf<ZvSatEntityCoedge>(file)) {
    ASSERT_GE(coedge->m_partner, 0);
    const ZvSatEntityCoedge* partner = ZvSatEntityCoedge::Get(file, coedge->m_partner);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->m_edge, coedge->m_edge);
    EXPECT_NE(partner->m_reversed, coedge->m_reversed);
  }
  for (const ZvSatEntityLoop* loop : RecordsOf<ZvSatEntityLoop>(file)) {
    // Following next four times from the loop's first coedge must return to it, and each next
    // coedge's previous must point back, so every ring is closed and linked both ways.
    int at = loop->m_coedge;
    for (int k = 0; k < 4; ++k) {
      const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, at);
      ASSERT_NE(coedge, nullptr);
      EXPECT_EQ(ZvSatEntityCoedge::Get(file, coedge->m_next)->m_previous, at);
      at = coedge->m_next;
    }
    EXPECT_EQ(at, loop->m_coedge);
  }
  // The edge curves carry both face surfaces.
  for (const ZvSatEntityIntcurve* curve : RecordsOf<ZvSatEntityIntcurve>(file)) {
    const ZvSatSubtypeIntcur* intcur =
        static_cast<const ZvSatSubtypeIntcur*>(curve->m_definition.subtype);
    EXPECT_NE(intcur->m_surface1, nullptr);
    EXPECT_NE(intcur->m_surface2, nullptr);
  }

  // Round trip: the text read back and written again must equal the first text exactly. No masking
  // is needed because the header date is copied, not rewritten.
  const std::string text = WriteToText(file);
  ZvSatFile back;
  ASSERT_EQ(ReadFromText(text, back), ZV_OK);
  EXPECT_EQ(CountTypes(back), expected);
  EXPECT_EQ(WriteToText(back), text);
}

TEST(ZvGexaSatCreatorTest, AReversedShellFlipsEveryFaceAndCoedgeAndReversesEveryRing) {
  ZvStdAutoPtr<ZvGexaBrep> forward, reversed;
  ASSERT_EQ(MakeCubeBrep(true, forward), ZV_OK);
  ASSERT_EQ(MakeCubeBrep(false, reversed), ZV_OK);
  ZvSatFile a, b;
  ASSERT_EQ(WriteBreps(a, 700, {forward.get()}), ZV_OK);
  ASSERT_EQ(WriteBreps(b, 700, {reversed.get()}), ZV_OK);
  // A reversed shell marks every face reversed. The forward cube has none reversed.
  for (const ZvSatEntityFace* face : RecordsOf<ZvSatEntityFace>(a)) EXPECT_FALSE(face->m_reversed);
  for (const ZvSatEntityFace* face : RecordsOf<ZvSatEntityFace>(b)) EXPECT_TRUE(face->m_reversed);
  // Each loop's ring, as the sequence of its coedges' start vertices' points.
  auto rings = [](const ZvSatFile& file) {
    std::vector<std::vector<std::pair<std::string, bool>>> all;
    for (const ZvSatEntityLoop* loop : RecordsOf<ZvSatEntityLoop>(file)) {
      std::vector<std::pair<std::string, bool>> ring;
      int at = loop->m_coedge;
      do {
        const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, at);
        const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, coedge->m_edge);
        const int vertex = coedge->m_reversed ? edge->m_endVertex : edge->m_startVertex;
        const ZvSatEntityPoint* p =
            ZvSatEntityPoint::Get(file, ZvSatEntityVertex::Get(file, vertex)->m_point);
        std::ostringstream key;
        key << p->m_position.x << p->m_position.y << p->m_position.z;
        ring.push_back({key.str(), coedge->m_reversed});
        at = coedge->m_next;
      } while (at != loop->m_coedge);
      all.push_back(ring);
    }
    return all;
  };
  const auto ra = rings(a), rb = rings(b);
  ASSERT_EQ(ra.size(), 6u);
  ASSERT_EQ(rb.size(), 6u);
  for (size_t f = 0; f < 6; ++f) {
    ASSERT_EQ(ra[f].size(), 4u);
    ASSERT_EQ(rb[f].size(), 4u);
    // Forward the ring visits corners c0 c1 c2 c3; reversed it starts at c0's successor's end
    // and runs back: the reversed ring read backwards is the forward one, senses flipped.
    std::set<std::string> cornersA, cornersB;
    for (size_t k = 0; k < 4; ++k) {
      // Reading the reversed ring backwards lines up with the forward ring, with each sense
      // flipped.
      EXPECT_NE(ra[f][k].second, rb[f][3 - k].second) << f << " " << k;
      cornersA.insert(ra[f][k].first);
      cornersB.insert(rb[f][k].first);
    }
    EXPECT_EQ(cornersA, cornersB);
    // Forward coedge k runs from c_k to c_{k+1}. Its reversed twin sits at position 3 - k and
    // starts at c_{k+1}, so for k = 0 the reversed ring's last entry starts at c1, the forward
    // ring's second start.
    EXPECT_EQ(ra[f][1].first, rb[f][3].first) << f;
  }
}

// ---- The header ---------------------------------------------------------------------------

TEST(ZvGexaSatCreatorTest, PreludeAndPostludeFillTheHeader) {
  ZvSatFile file;
  ZvExportOptions options;
  // The creator can also take its version from export options instead of a plain number.
  ASSERT_EQ(options.FileVersion.Set(700), ZV_OK);
  ZvGexaSatCreator creator(file, 1e-6, options);
  ASSERT_EQ(creator.Prelude(ZvStdString("x.sat")), ZV_OK);
  EXPECT_EQ(creator.SetAuthor(ZvStdString("someone")), ZV_OK);
  EXPECT_EQ(creator.SetOrganization(ZvStdString("somewhere")), ZV_OK);
  // Inches are written as 25.4, the millimetres per unit.
  EXPECT_EQ(creator.SetUnits(ZvUnitsInches), ZV_OK);
  EXPECT_DOUBLE_EQ(file.GetHeader().m_units, 25.4);
  // Setting no units afterwards replaces that value with -1, as checked below.
  EXPECT_EQ(creator.SetUnits(ZvUnitsNoUnitsSpecified), ZV_OK);
  // A null trimmed surface is accepted and writes nothing, as the record count of 0 confirms.
  EXPECT_EQ(creator.WriteTrimmedSurface(nullptr), ZV_OK);
  ASSERT_EQ(creator.Postlude(), ZV_OK);
  const ZvSatHeader& header = file.GetHeader();
  EXPECT_EQ(header.m_version, 700);
  EXPECT_EQ(header.m_recordCount, 0);
  EXPECT_EQ(header.m_bodyCount, 0);
  EXPECT_EQ(header.m_flags, 0);
  EXPECT_EQ(header.m_units, -1.0);
  EXPECT_EQ(header.m_resabs, 1e-6);
  EXPECT_EQ(header.m_resnor, 1e-10);
  EXPECT_EQ(std::string(header.m_product.c_str()), "Lorandel Translators");
  EXPECT_EQ(std::string(header.m_formatVersion.c_str()), "Lorandel SAT v1.2.6-maint");
  // The date string in the header is 24 characters long.
  EXPECT_EQ(header.m_date.length(), 24u);
  EXPECT_TRUE(creator.InterfaceRequiresSyncedUVCurves());
}

TEST(ZvGexaSatCreatorTest, BodiesMoveToTheFrontAndFreeGeometryIsNoBody) {
  ZvStdAutoPtr<ZvGexaBrep> first, second;
  ASSERT_EQ(MakeCubeBrep(true, first), ZV_OK);
  ASSERT_EQ(MakeCubeBrep(true, second), ZV_OK);
  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  ASSERT_EQ(creator.Prelude(ZvStdString("x.sat")), ZV_OK);
  const point p = P(1, 2, 3);
  // A free point written before the bodies, to show Postlude moving the bodies ahead of it.
  ASSERT_EQ(creator.WritePoint(&p), ZV_OK);
  ASSERT_EQ(creator.WriteBrep(first.get()), ZV_OK);
  ASSERT_EQ(creator.WriteBrep(second.get()), ZV_OK);
  ASSERT_EQ(creator.Postlude(), ZV_OK);
  EXPECT_EQ(file.GetHeader().m_bodyCount, 2);
  // After Postlude both bodies come first and the point follows, and the point is not counted as a
  // body.
  EXPECT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityBody);
  EXPECT_EQ(file.GetEntity(1)->GetType(), kZvSatTagEntityBody);
  EXPECT_EQ(file.GetEntity(2)->GetType(), kZvSatTagEntityPoint);
  // Nothing of the second body refers to an edge or vertex of the first.
  const auto counts = CountTypes(file);
  // Two identical cubes give 24 edges and 16 vertices, so each body gets its own topology records
  // rather than sharing the first body's.
  EXPECT_EQ(counts.at("edge"), 24);
  EXPECT_EQ(counts.at("vertex"), 16);
}

// ---- Geometry records ------------------------------------------------------------------------

TEST(ZvGexaSatCreatorTest, KnotsAreRunLengthCodedWithOneCopyFewerAtEachEnd) {
  struct Case {
    std::vector<double> knots;
    std::vector<std::pair<double, uint32_t>> coded;
  };
  // Each distinct knot is coded with its run length, and the end runs count one copy fewer. For
  // example, four 0s, one 1 and four 2s become (0,3), (1,1), (2,3).
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 3}, {1, 1}, {2, 3}}},
      {{0, 0, 0, 0, 1, 1, 1, 1}, {{0, 3}, {1, 3}}},
      {{0, 0, 1, 1}, {{0, 1}, {1, 1}}},
      // No tolerance: values differing in the last bit stay apart.
      {{0, 0, 1, std::nextafter(1.0, 2.0), 2, 2}, {{0, 1}, {1, 1}, {std::nextafter(1.0, 2.0), 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    ZvStdVector<ZvSatKnot> out;
    // The first argument is the knot count minus one, e.g. 8 for the nine knots of the first case.
    ASSERT_EQ(MakeKnotsWithMultiplicities(static_cast<int32_t>(c.knots.size()) - 1, c.knots.data(), out),
              ZV_OK);
    ASSERT_EQ(out.size(), c.coded.size());
    for (uint32_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].first, c.coded[i].first);
      EXPECT_EQ(out[i].second, c.coded[i].second);
    }
  }
}

TEST(ZvGexaSatCreatorTest, SingularityWordsNameTheCollapsedSides) {
  // Each pair of flags (low side collapsed, high side collapsed) maps to one word, all four
  // combinations covered.
  const struct {
    bool low, high;
    const char* word;
  } cases[] = {{true, true, "both"}, {true, false, "low"}, {false, true, "high"}, {false, false, "none"}};
  for (const auto& c : cases) {
    ZvStdString word;
    ASSERT_EQ(MakeSingularityWord(c.low, c.high, word), ZV_OK);
    EXPECT_EQ(std::string(word.c_str()), c.word);
  }
  // A sphere's NURBS form collapses on both sides of its latitude direction.
  ZvGexaStack stack;
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 2), ZV_OK);
  surface* nurbs = nullptr;
  ASSERT_EQ(sphere.MakeNurbs(stack(), 1e-6, nurbs), ZV_OK);
  bool lowU, highU, lowV, highV;
  ASSERT_EQ(FindNurbsSurfaceSingularities(nurbs, 1e-6, lowU, highU, lowV, highV), ZV_OK);
  // Exactly one of the two parameter directions collapses at both ends; the != requires one
  // direction to be fully singular and the other not.
  EXPECT_TRUE((lowU && highU) != (lowV && highV));
}

TEST(ZvGexaSatCreatorTest, ACurveBecomesAWireBodyWithOrWithoutLumpAndShell) {
  ZvGexaStraight line(P(0, 0, 0), P(3, 4, 0));
  // Version 500 wraps the wire in a lump and a shell, while version 106 hangs it from the body
  // directly. Both give one edge between two vertices.
  const struct {
    unsigned version;
    std::map<std::string, int> counts;
  } cases[] = {
      {500, {{"body", 1}, {"lump", 1}, {"shell", 1}, {"wire", 1}, {"coedge", 1}, {"edge", 1},
             {"vertex", 2}, {"point", 2}, {"intcurve-curve", 1}}},
      {106, {{"body", 1}, {"wire", 1}, {"coedge", 1}, {"edge", 1}, {"vertex", 2}, {"point", 2},
             {"intcurve-curve", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ZvSatFile file;
    ZvGexaSatCreator creator(file, 1e-6, c.version);
    ASSERT_EQ(creator.Prelude(ZvStdString("w.sat")), ZV_OK);
    ASSERT_EQ(creator.WriteCurve(static_cast<const ZvGexaCurve*>(&line)), ZV_OK);
    ASSERT_EQ(creator.Postlude(), ZV_OK);
    EXPECT_EQ(CountTypes(file), c.counts);
    EXPECT_EQ(file.GetHeader().m_bodyCount, 1);
    const auto wires = RecordsOf<ZvSatEntityWire>(file);
    ASSERT_EQ(wires.size(), 1u);
    const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, wires[0]->m_coedge);
    ASSERT_NE(coedge, nullptr);
    // A wire's single coedge has no next coedge and no parameter-space curve.
    EXPECT_EQ(coedge->m_next, -1);
    EXPECT_EQ(coedge->m_pcurve, -1);
    // The wire's side word is only checked above version 106.
    if (c.version > 106) {
      EXPECT_EQ(std::string(wires[0]->m_side.c_str()), "out");
    }
  }
}

// ---- Attribute records -------------------------------------------------------------------

TEST(ZvGexaSatCreatorTest, AttributesBecomeTheirRecordsChainedToTheirOwner) {
  ZvGexaPoint gexaPoint(P(1, 1, 1));
  // The colour components 50, 25, 100 are written divided by 100, as 0.5, 0.25 and 1.0.
  gexaPoint.AddAttribute(new ZvGexaColor(50, 25, 100));
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  // A name property has no SAT form, which is why six records result, not seven.
  ASSERT_EQ(name->SetName(ZvStdString("ignored")), ZV_OK);
  gexaPoint.AddAttribute(name);
  ZvGexaCommentProperty* comment = new ZvGexaCommentProperty;
  // The braces, tilde, dollar, hash and at sign are written with escapes: { as ~2, } as ~1, ~ as
  // ~0, $ as ~3, # as ~4 and @ as ~5, giving the text checked below.
  ASSERT_EQ(comment->SetComment(ZvStdString("a{b}~$#@z")), ZV_OK);
  gexaPoint.AddAttribute(comment);
  ZvGexaLevel* level = new ZvGexaLevel;
  ASSERT_EQ(level->AddLevel(3), ZV_OK);
  ASSERT_EQ(level->AddLevel(7), ZV_OK);
  gexaPoint.AddAttribute(level);
  gexaPoint.AddAttribute(new ZvGexaBlankedProperty);
  ZvGexaFaceNumberProperty* number = new ZvGexaFaceNumberProperty;
  number->SetFaceNumber(12);
  gexaPoint.AddAttribute(number);

  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  ASSERT_EQ(creator.Prelude(ZvStdString("a.sat")), ZV_OK);
  ASSERT_EQ(creator.WritePoint(&gexaPoint), ZV_OK);
  ASSERT_EQ(creator.Postlude(), ZV_OK);
  // The point, then one record per attribute with a SAT form, in chain order.
  ASSERT_EQ(file.GetNumberEntities(), 6u);
  const ZvSatEntityBase* owner = file.GetEntity(0);
  // The owner points at its first attribute, the colour at index 1.
  EXPECT_EQ(owner->GetAttributePointer(), 1);
  const ZvSatEntityColor* color = ZvSatEntityColor::Get(file, 1);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->red, 0.5);
  EXPECT_EQ(color->green, 0.25);
  EXPECT_EQ(color->blue, 1.0);
  const ZvSatEntityZVComment* text = ZvSatEntityZVComment::Get(file, 2);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->comment.c_str()), "a~2b~1~0~3~4~5z");
  const ZvSatEntityGSSLLayer* layer = ZvSatEntityGSSLLayer::Get(file, 3);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->levelCount, 2);
  EXPECT_EQ(layer->levelFlag, 1);
  ASSERT_EQ(layer->levels.size(), 2u);
  EXPECT_EQ(layer->levels[0], 3);
  EXPECT_EQ(layer->levels[1], 7);
  const ZvSatEntityDisplayAttrib* display = ZvSatEntityDisplayAttrib::Get(file, 4);
  ASSERT_NE(display, nullptr);
  // The blanked property becomes a display record with flag 0.
  EXPECT_EQ(display->displayFlag, 0);
  const ZvSatEntityZVFaceNumber* face = ZvSatEntityZVFaceNumber::Get(file, 5);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->faceNumber, 12);
  // The attributes form a doubly linked chain in the order they were added: every one is owned by
  // record 0, the ends carry -1, and none has an attribute of its own.
  for (int i = 1; i <= 5; ++i) {
    const ZvSatEntityAttribBase* a = static_cast<const ZvSatEntityAttribBase*>(file.GetEntity(i));
    EXPECT_EQ(a->owner, 0) << i;
    EXPECT_EQ(a->previous, i == 1 ? -1 : i - 1) << i;
    EXPECT_EQ(a->next, i == 5 ? -1 : i + 1) << i;
    EXPECT_EQ(a->GetAttributePointer(), -1) << i;
  }
}

TEST(ZvGexaSatCreatorTest, BodyAttributesStayLinkedThroughTheRenumbering) {
  ZvStdAutoPtr<ZvGexaBrep> cube;
  ASSERT_EQ(MakeCubeBrep(true, cube), ZV_OK);
  cube->AddAttribute(new ZvGexaColor(100, 0, 0));
  ZvGexaCommentProperty* comment = new ZvGexaCommentProperty;
  ASSERT_EQ(comment->SetComment(ZvStdString("cube")), ZV_OK);
  cube->AddAttribute(comment);
  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  ASSERT_EQ(creator.Prelude(ZvStdString("a.sat")), ZV_OK);
  const point p = P(0, 0, 0);
  // The point takes index 0 while writing, so the body must be renumbered to 0 by Postlude, and
  // its attributes' owner fields with it.
  ASSERT_EQ(creator.WritePoint(&p), ZV_OK);  // pushes the body off index 0 until Postlude
  ASSERT_EQ(creator.WriteBrep(cube.get()), ZV_OK);
  ASSERT_EQ(creator.Postlude(), ZV_OK);
  const ZvSatEntityBody* body = ZvSatEntityBody::Get(file, 0);
  ASSERT_NE(body, nullptr);
  // After renumbering, the body's attribute pointer still reaches the colour, whose owner is the
  // body's new index 0.
  const ZvSatEntityColor* color = ZvSatEntityColor::Get(file, body->GetAttributePointer());
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->owner, 0);
  EXPECT_EQ(color->previous, -1);
  const ZvSatEntityZVComment* text = ZvSatEntityZVComment::Get(file, color->next);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->owner, 0);
  // The comment follows the colour in the chain and ends it.
  EXPECT_EQ(text->previous, body->GetAttributePointer());
  EXPECT_EQ(text->next, -1);
}

// ---- One-face bodies of surfaces ----------------------------------------------------------------

// The distance of a point from the analytic surface: by the surface's own distance, else by its
// projection.
double DistanceFromSurface(const ZvGexaSurface& analytic, const point& p) {
  // Uses the surface's own distance when it offers one. Otherwise it projects the point to (u, v),
  // evaluates the foot point there and measures the straight distance to it.
  double distance = 0;
  if (analytic.CanFindDistanceToSurface()) {
    EXPECT_EQ(analytic.FindDistanceToSurface(p, distance), ZV_OK);
    return distance;
  }
  double u = 0, v = 0;
  point foot;
  EXPECT_EQ(analytic.DropPoint(p, u, v), ZV_OK);
  EXPECT_EQ(analytic.Evaluate(u, v, foot), ZV_OK);
  return Distance(p, foot);
}

// The largest distance of 100 points of `back`, on a 10 x 10 grid of its parameter range.
double LargestDistanceOfSamples(const ZvGexaSurface& back,
                                const std::function<double(const point&)>& distance) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(back.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  double worst = 0;
  // Dividing by 9, not 10, puts both ends of each range on the grid: i = 0 gives u0 and i = 9
  // gives u1.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      point p;
      EXPECT_EQ(back.Evaluate(u0 + (u1 - u0) * i / 9, v0 + (v1 - v0) * j / 9, p), ZV_OK);
      worst = std::max(worst, distance(p));
    }
  return worst;
}

TEST(ZvGexaSatCreatorTest, SurfacesWrittenAloneReadBackWithTheirCountsAndGeometry) {
  const struct {
    const char* name;
    std::function<ZvGexaSurface*(stacks*)> make;
    uint32_t vertices, edges;
    // The implicit distance, for a surface that measures none itself.
    std::function<double(const point&)> implicit = nullptr;
    // Poles the loop runs through: each an edge without curve in a loop of its own in SAT.
    uint32_t poles = 0;
  } cases[] = {
      {"plane",
       [](stacks*) {
         ZvGexaPlane* s = new ZvGexaPlane;
         EXPECT_EQ(s->SetPlane(P(0, 0, 0), P(2, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       4, 4},
      {"sphere",
       [](stacks*) {
         ZvGexaSphere* s = new ZvGexaSphere;
         EXPECT_EQ(s->SetSphere(P(0, 0, 0), 3), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       2, 1, nullptr, 2},
      {"torus",
       [](stacks*) {
         ZvGexaTorus* s = new ZvGexaTorus;
         EXPECT_EQ(s->SetTorus(P(0, 0, 0), P(0, 0, 1), 5, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       1, 2,
       [](const point& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1); }},
      {"cylinder",
       [](stacks*) {
         ZvGexaCylinder* s = new ZvGexaCylinder;
         EXPECT_EQ(s->SetCylinder(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 2, 3, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       2, 3},
      {"B-spline patch",
       [](stacks* stack) {
         return static_cast<ZvGexaSurface*>(
             new ZvGexaSURFACE(zvgexatest::BicubicRecord(stack), stack));
       },
       4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaStack stack;
    // The stack passed to the factory is only used by the B-spline case.
    std::unique_ptr<ZvGexaSurface> surface(c.make(stack()));
    ZvStdAutoPtr<ZvGexaBrep> brep;
    ASSERT_EQ(SurfaceToBrep(stack(), surface.get(), brep), ZV_OK);
    // The creator needs exactly one parameter-space curve per edge use: SurfaceToBrep gives them.
    ZvSatFile file;
    ASSERT_EQ(WriteBreps(file, 700, {brep.get()}), ZV_OK);
    const std::string text = WriteToText(file);
    ZvSatFile back;
    ASSERT_EQ(ReadFromText(text, back), ZV_OK);
    const auto counts = CountTypes(back);
    EXPECT_EQ(counts.at("vertex"), static_cast<int>(c.vertices));
    // Example for the sphere: 1 edge + 2 poles gives 3 edge records and 1 + 2 = 3 loops.
    EXPECT_EQ(counts.at("edge"), static_cast<int>(c.edges + c.poles));
    EXPECT_EQ(counts.at("loop"), static_cast<int>(1 + c.poles));
    EXPECT_EQ(counts.at("face"), 1);
    // Through the SAT reader: one body of one face with the same vertices and edges, whose
    // surface lies on the analytic one.
    satgexatest::ProcessorFixture reader(text);
    ASSERT_EQ(reader.readResult, ZV_OK);
    ZvStdAutoPtr<ZvGexaObject> object;
    ASSERT_EQ(reader.processor->Process(0, object), ZV_OK);
    ASSERT_NE(object.get(), nullptr);
    ASSERT_EQ(object->GetMajorType(), kZvGexaMajorBrep);
    const ZvGexaSolidComponents& store = static_cast<ZvGexaBrep*>(object.get())->GetComponents();
    EXPECT_EQ(store.GetNumberVertices(), c.vertices);
    EXPECT_EQ(store.GetNumberEdges(), c.edges);
    ASSERT_EQ(store.GetNumberFaces(), 1u);
    ASSERT_NE(store.GetFace(0)->p_surface, nullptr);
    const ZvGexaSurface& analytic = *surface;
    // The implicit distance is used when a case supplies one, otherwise the analytic surface's own
    // distance or projection.
    const auto distance = c.implicit ? c.implicit : [&analytic](const point& p) {
      return DistanceFromSurface(analytic, p);
    };
    // Every sample of the surface read back must lie within 1e-9 of the analytic surface.
    EXPECT_LT(LargestDistanceOfSamples(*store.GetFace(0)->p_surface, distance), 1e-9);
  }
}

// ---- Edge curves that need an approximation -------------------------------------------------

// A quarter cylinder (radius 1 about z, height 1) whose lower edge is a tolerant edge of tolerance
// 1e-3, its curve the parameter-space line of its tolerant coedge on the cylinder: a curve on the
// surface, which the creator approximates. The file's resabs bounds that approximation, not the
// edge's tolerance, so the curve read back keeps to the cylinder's circle; the exact edges
// (straights and the upper arc) come back exactly.
TEST(ZvGexaSatCreatorTest, AnEdgeCurveIsApproximatedWithinTheFilesResabs) {
  // The source body comes from a golden file through the SAT reader.
  satgexatest::ProcessorFixture source(Golden("tolerant-cylinder-700.sat"));
  ASSERT_EQ(source.readResult, ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(source.processor->Process(0, object), ZV_OK);
  ASSERT_NE(object.get(), nullptr);
  ASSERT_EQ(object->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaBrep* brep = static_cast<const ZvGexaBrep*>(object.get());
  ZvGexaSolidComponents store(brep->GetComponents());
  ASSERT_EQ(store.GetNumberEdges(), 4u);
  // Edge 0 keeps the 1e-3 tolerance given in the golden file.
  EXPECT_DOUBLE_EQ(store.GetEdge(0).p_tolerance, 1e-3);
  // The reader brings no parameter-space curves and the reader of the written file takes none:
  // any curve serves each use.
  ZvGexaSolidComponentsInternal* body = store.GetInternal();
  for (uint32_t l = 0; l < store.GetNumberLoops(); ++l)
    for (ZvGexaSolidEdgeUse* use : body->p_loops[l]->p_edge_uses) {
      // Each use gets the same placeholder segment from (0,0) to (1,0); its shape is not checked,
      // only that each use carries one curve for the creator.
      use->p_uv_curves.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
      ASSERT_EQ(use->p_uv_curves.IsOkay(), ZV_OK);
    }
  ZvSatFile file;
  ASSERT_EQ(WriteBreps(file, 700, {brep}), ZV_OK);

  satgexatest::ProcessorFixture reader(WriteToText(file));
  ASSERT_EQ(reader.readResult, ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> back;
  ASSERT_EQ(reader.processor->Process(0, back), ZV_OK);
  ASSERT_NE(back.get(), nullptr);
  ASSERT_EQ(back->GetMajorType(), kZvGexaMajorBrep);
  const ZvGexaSolidComponents& again = static_cast<const ZvGexaBrep*>(back.get())->GetComponents();
  ASSERT_EQ(again.GetNumberEdges(), 4u);
  // Each edge by its middle: on the lower circle, the upper circle, or a line of the side.
  for (uint32_t e = 0; e < again.GetNumberEdges(); ++e) {
    const ZvGexaCurve* edge = again.GetEdge(e).p_curve;
    double t0 = 0, t1 = 0;
    ASSERT_EQ(edge->GetParameterRange(t0, t1), ZV_OK);
    point middle;
    ASSERT_EQ(edge->Evaluate((t0 + t1) / 2, middle), ZV_OK);
    // An edge is an arc when its middle lies on the radius-1 circle and near z = 0 or z = 1. For
    // example, an arc middle at z = 0 gives |0 - 0.5| = 0.5 > 0.4, while a side line's middle at z
    // = 0.5 gives 0. Side lines also lie at radius 1.
    const bool arc = std::hypot(middle.x, middle.y) > 0.9 && std::fabs(middle.z - 0.5) > 0.4;
    const double height = middle.z < 0.5 ? 0 : 1;
    const bool lower = arc && height == 0;
    SCOPED_TRACE(lower ? "the tolerant edge" : arc ? "the upper arc" : "a line");
    double worst = 0;
    for (int k = 0; k <= 32; ++k) {
      point p;
      ASSERT_EQ(edge->Evaluate(t0 + (t1 - t0) * k / 32, p), ZV_OK);
      // The radial error is checked for every edge, since the side lines also lie on the cylinder.
      worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - 1));
      if (arc) worst = std::max(worst, std::fabs(p.z - height));
    }
    // The tolerant edge comes back within the file's resabs of 1e-6, not within its own 1e-3
    // tolerance. The exact edges come back within 1e-12.
    EXPECT_LT(worst, lower ? 1e-6 : 1e-12);
  }
}

// ---- Failures ----------------------------------------------------------------------------------

TEST(ZvGexaSatCreatorTest, UnwritableBrepsEndWithACode) {
  // An edge used by three faces.
  {
    ZvStdAutoPtr<ZvGexaBrep> cube;
    ASSERT_EQ(MakeCubeBrep(true, cube), ZV_OK);
    ZvGexaSolidComponents store(cube->GetComponents());
    // A third face over the loop of face 0 shares its four edges again.
    ZvGexaOrientedFaces faces = cube->GetClosedShells()[0].first->GetFaces();
    uint32_t loop = 0;
    ASSERT_EQ(store.AddLoop(loop), ZV_OK);
    const ZvGexaSolidLoop* first = store.GetLoop(0);
    for (uint32_t k = 0; k < 4; ++k) {
      ZvStdVector<ZvGexaCurve*> curves;
      curves.push_back(first->p_edge_uses[k]->p_uv_curves[0]);
      ASSERT_EQ(curves.IsOkay(), ZV_OK);
      // Each use reuses the edge index and uv curve of face 0's loop, so each of those four edges
      // gains a third use.
      ASSERT_EQ(store.AddLoopEdge(loop, true, first->p_edge_uses[k]->p_index, true, curves, false), ZV_OK);
    }
    ZvGexaPlane plane;
    ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), 0, 1, 0, 1), ZV_OK);
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    uint32_t face = 0;
    ASSERT_EQ(store.AddNewFace(&plane, false, true, loops, 1e-6, face), ZV_OK);
    faces.push_back(ZvStdPair<unsigned, bool>(face, true));
    ASSERT_EQ(faces.IsOkay(), ZV_OK);
    // The flags are taken as given: the shell claims to be manifold, as a careless caller's may.
    ZvGexaShell* shell = new ZvGexaShell(store);
    // The manifold flag is passed as true even though the topology is not manifold, so only the
    // creator itself can catch it.
    ASSERT_EQ(shell->SetFaces(faces, true, false), ZV_OK);
    ZvGexaBrep open(store);
    ASSERT_EQ(open.AddOpenShell(shell, false), ZV_OK);
    ZvSatFile file;
    // Writing stops with an assertion code rather than producing a file.
    EXPECT_EQ(WriteBreps(file, 700, {&open}), ZV_ASSERT_FAILURE);
  }
}

// A face without loops is the whole of its surface (a closed sphere or torus): written with no
// loop, and read back as one face without loops on the same surface. A loop of vertex uses alone
// (a pole) leaves no record, so such a face is written the same way.
TEST(ZvGexaSatCreatorTest, AFaceWithoutEdgeLoopsIsWrittenWithNoLoop) {
  const struct {
    const char* name;
    std::function<ZvGexaSurface*()> make;
    std::function<double(const point&)> distance;
  } surfaces[] = {
      {"sphere",
       [] {
         ZvGexaSphere* s = new ZvGexaSphere;
         EXPECT_EQ(s->SetSphere(P(1, 2, 3), 3), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       [](const point& p) { return std::fabs(Distance(p, P(1, 2, 3)) - 3); }},
      {"torus",
       [] {
         ZvGexaTorus* s = new ZvGexaTorus;
         EXPECT_EQ(s->SetTorus(P(0, 0, 0), P(0, 0, 1), 5, 1), ZV_OK);
         return static_cast<ZvGexaSurface*>(s);
       },
       [](const point& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1); }},
  };
  for (const auto& c : surfaces)
    for (bool vertexLoop : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (vertexLoop ? " with a vertex loop" : ""));
      ZvGexaSolidComponents store;
      ZvStdVector<uint32_t> loops;
      // The second pass adds a loop holding one vertex use only, which must leave no record
      // either.
      if (vertexLoop) {
        uint32_t vertex = 0, loop = 0;
        ASSERT_EQ(store.AddVertex(P(0, 0, 0), vertex), ZV_OK);
        ASSERT_EQ(store.AddLoop(loop), ZV_OK);
        ASSERT_EQ(store.AddLoopEdge(loop, false, vertex, true), ZV_OK);
        loops.push_back(loop);
        ASSERT_EQ(loops.IsOkay(), ZV_OK);
      }
      uint32_t face = 0;
      // The surface comes fresh from make() for each pass.
      ASSERT_EQ(store.AddNewFace(c.make(), true, true, loops, 1e-6, face), ZV_OK);
      ZvGexaOrientedFaces faces;
      faces.push_back(ZvStdPair<unsigned, bool>(face, true));
      ASSERT_EQ(faces.IsOkay(), ZV_OK);
      ZvGexaShell* shell = new ZvGexaShell(store);
      ASSERT_EQ(shell->SetFaces(faces), ZV_OK);
      ZvGexaBrep brep(store);
      ASSERT_EQ(brep.Create(shell, true, false), ZV_OK);
      ZvSatFile file;
      ASSERT_EQ(WriteBreps(file, 700, {&brep}), ZV_OK);
      const auto written = RecordsOf<ZvSatEntityFace>(file);
      ASSERT_EQ(written.size(), 1u);
      // The face record points at no loop, and no loop record exists at all.
      EXPECT_EQ(written[0]->m_loop, -1);
      EXPECT_EQ(CountTypes(file).count("loop"), 0u);

      satgexatest::ProcessorFixture reader(WriteToText(file));
      ASSERT_EQ(reader.readResult, ZV_OK);
      ZvStdAutoPtr<ZvGexaObject> object;
      ASSERT_EQ(reader.processor->Process(0, object), ZV_OK);
      ASSERT_NE(object.get(), nullptr);
      ASSERT_EQ(object->GetMajorType(), kZvGexaMajorBrep);
      const ZvGexaSolidComponents& back = static_cast<ZvGexaBrep*>(object.get())->GetComponents();
      ASSERT_EQ(back.GetNumberFaces(), 1u);
      // Read back, the face has no loops and its surface still lies on the analytic one.
      EXPECT_EQ(back.GetFace(0)->p_loop_indices.size(), 0u);
      EXPECT_LT(LargestDistanceOfSamples(*back.GetFace(0)->p_surface, c.distance), 1e-9);
    }
}

// Beside a loop of edges, a loop of one vertex (a cone's apex) is written as SAT writes an apex:
// a loop of one coedge, its own next and previous, along an edge without a curve from the vertex
// to itself; read back it is the face's vertex loop at the same point. A vertex use inside a loop
// of edges becomes such a loop too (the loop of edges keeps its edges only), once per point.
TEST(ZvGexaSatCreatorTest, VertexUsesAreWrittenAsDegenerateEdgesOfTheirOwnLoops) {
  const struct {
    const char* name;
    ApexUses apex;
  } cases[] = {{"a loop of one vertex", ApexUses::kVertexLoop},
               {"a vertex use inside a loop of edges", ApexUses::kInsideTheLoop},
               {"both at one point", ApexUses::kBoth}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    ASSERT_TRUE(store.HasBody());
    ZvGexaOrientedFaces faces;
    ASSERT_EQ(BuildCube(store, faces, c.apex), ZV_OK);
    ZvGexaShell* shell = new ZvGexaShell(store);
    ASSERT_EQ(shell->SetFaces(faces), ZV_OK);
    ZvGexaBrep brep(store);
    ASSERT_EQ(brep.Create(shell, true, false), ZV_OK);
    ZvSatFile file;
    ASSERT_EQ(WriteBreps(file, 700, {&brep}), ZV_OK);
    // 6 edge loops plus one degenerate loop make 7, and 24 coedges plus its one coedge make 25.
    // With kBoth the two vertex uses share a point and yield only one such loop.
    EXPECT_EQ(CountTypes(file)["loop"], 7);
    EXPECT_EQ(CountTypes(file)["coedge"], 25);
    std::vector<const ZvSatEntityEdge*> degenerate;
    for (const ZvSatEntityEdge* e : RecordsOf<ZvSatEntityEdge>(file))
      if (e->m_curve == -1) degenerate.push_back(e);
    // Exactly one edge has no curve, and it runs from a vertex to itself.
    ASSERT_EQ(degenerate.size(), 1u);
    EXPECT_EQ(degenerate[0]->m_startVertex, degenerate[0]->m_endVertex);
    const ZvSatEntityCoedge* coedge =
        static_cast<const ZvSatEntityCoedge*>(file.GetEntity(degenerate[0]->m_coedge));
    ASSERT_NE(coedge, nullptr);
    // The degenerate coedge is its own next and previous, has no partner and carries no
    // parameter-space curve.
    EXPECT_EQ(coedge->m_next, degenerate[0]->m_coedge);
    EXPECT_EQ(coedge->m_previous, degenerate[0]->m_coedge);
    EXPECT_EQ(coedge->m_partner, -1);
    EXPECT_EQ(coedge->m_pcurve, -1);

    satgexatest::ProcessorFixture reader(WriteToText(file));
    ASSERT_EQ(reader.readResult, ZV_OK);
    ZvStdAutoPtr<ZvGexaObject> object;
    ASSERT_EQ(reader.processor->Process(0, object), ZV_OK);
    ASSERT_NE(object.get(), nullptr);
    ASSERT_EQ(object->GetMajorType(), kZvGexaMajorBrep);
    const ZvGexaSolidComponents& back = static_cast<ZvGexaBrep*>(object.get())->GetComponents();
    ASSERT_EQ(back.GetNumberFaces(), 6u);
    unsigned vertexLoops = 0;
    for (uint32_t f = 0; f < back.GetNumberFaces(); ++f)
      for (uint32_t l : back.GetFace(f)->p_loop_indices) {
        const ZvGexaSolidLoop* loop = back.GetLoop(l);
        // Loops of edges keep their four edge uses, so the inside vertex use was moved out of its
        // loop.
        if (!loop->IsVertexLoop()) {
          EXPECT_EQ(loop->p_edge_uses.size(), 4u);
          continue;
        }
        ++vertexLoops;
        // The one vertex loop read back lies at the centre of the first face.
        EXPECT_LT(Distance(back.GetVertex(loop->p_edge_uses[0]->p_index), P(0.5, 0.5, 0)), 1e-12);
      }
    EXPECT_EQ(vertexLoops, 1u);
  }
}

// Each test runs in a scratch folder, the current directory, which starts empty since the folder
// count check below relies on it.
class ZvGexaSatWriteTest : public satgexatest::ScratchFolderTest {
 protected:
  static std::string Read(const std::string& path) { return ReadFile(path); }
};

TEST_F(ZvGexaSatWriteTest, SurfacesBecomeBodiesAndAFailureKeepsTheTarget) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  ZvGexaPlane unbounded;
  // A plane given only a point and a normal has no parameter range, so it cannot become a B-rep.
  ASSERT_EQ(unbounded.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  const ZvStdVector<ZvGexaPoint*> points;
  const ZvStdVector<ZvGexaCurve*> curves;
  const ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvStdVector<ZvGexaSurface*> surfaces;
  surfaces.push_back(&plane);
  ASSERT_EQ(surfaces.IsOkay(), ZV_OK);
  // One bounded plane becomes one body of one face, and the write also leaves a non-empty log file
  // beside it.
  ASSERT_EQ(ZvGexaSatWrite("one.sat", 1e-6, points, curves, surfaces, trimmed, nullptr), ZV_OK);
  ZvSatFile back;
  ASSERT_EQ(ReadFromText(Read("one.sat"), back), ZV_OK);
  EXPECT_EQ(back.GetHeader().m_bodyCount, 1);
  EXPECT_EQ(CountTypes(back).at("face"), 1);
  EXPECT_NE(Read("ZvGexaSat.msg"), "");

  // The second surface cannot become a B-rep: the earlier file stays as it was, and nothing
  // is left beside it.
  const std::string before = Read("one.sat");
  surfaces.push_back(&unbounded);
  ASSERT_EQ(surfaces.IsOkay(), ZV_OK);
  // The failing write must leave the earlier file byte for byte as it was.
  EXPECT_NE(ZvGexaSatWrite("one.sat", 1e-6, points, curves, surfaces, trimmed, nullptr), ZV_OK);
  EXPECT_EQ(Read("one.sat"), before);
  // The log and the file: no scratch file is left beside it.
  const auto entries = std::filesystem::directory_iterator(".");
  // Two entries: the earlier file and the log.
  EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 2);
}

TEST_F(ZvGexaSatWriteTest, ThePlainFormWritesFreeGeometryAndAnswersOneOnFailure) {
  ZvGexaStack stack;
  ZvGexaStraight line(P(0, 0, 0), P(1, 1, 0));
  curve* nurbs = nullptr;
  // The line's exact NURBS form is passed to the plain entry point.
  ASSERT_EQ(line.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, nurbs), ZV_OK);
  point p = P(1, 2, 3);
  // The plain form returns 0 on success and 1 on failure, not a result code.
  EXPECT_EQ(ZvGexaSatWrite("free.sat", 1e-6, 1, &p, 1, &nurbs, 0, nullptr), 0);
  ZvSatFile back;
  ASSERT_EQ(ReadFromText(Read("free.sat"), back), ZV_OK);
  // Free points and curves are written without bodies.
  EXPECT_EQ(back.GetHeader().m_bodyCount, 0);
  const std::map<std::string, int> expected = {{"point", 1}, {"intcurve-curve", 1}};
  EXPECT_EQ(CountTypes(back), expected);
  // A path into a folder that does not exist makes the write fail with 1.
  EXPECT_EQ(ZvGexaSatWrite("no-such-folder/free.sat", 1e-6, 1, &p, 1, &nurbs, 0, nullptr), 1);
}

TEST(ZvGexaSatCreatorTest, EveryFailedAllocationWhileWritingTheCubeEndsWithOutOfMemory) {
  ZvStdAutoPtr<ZvGexaBrep> cube;
  // The cube is built once outside the sweep, so only the writer's own allocations are swept.
  ASSERT_EQ(MakeCubeBrep(true, cube), ZV_OK);
  // As the test's name states, a run in which any one allocation of the write fails must end with
  // ZV_OUT_OF_MEMORY. Each run writes into a fresh file, and the second lambda is an empty
  // cleanup.
  zvgexatest::Sweep(
      [&]() {
        ZvSatFile file;
        return WriteBreps(file, 700, {cube.get()});
      },
      []() {});
}

}  // namespace
