// The shell convertor's description of a Gexa B-rep, as the kernel would receive it: records
// written once, loops ordered, tolerances raised, edge uses paired, markup, the working
// tolerance and face-use senses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "QkBrepCheck.h"

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvGexaBrep.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoShellConvertor.h"
#include "ZvTestPaths.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::P;

// A plane at height z whose face the loops bound.
ZvGexaSurface* Plane(double z) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  plane->SetPlane(P(0, 0, z), P(0, 0, 1));
  return plane;
}

// Owns the Gexa B-reps that a SAT file's bodies become.
struct SatBreps {
  ZvStdVector<ZvGexaBrep*> breps;
  ~SatBreps() {
    for (ZvGexaBrep* b : breps) delete b;
  }
  ZvResultCode Read(const std::string& file) {
    return ReadPath(std::string(ZV_TEST_DATA_DIR) + "/" + file);
  }
  ZvResultCode ReadPath(const std::string& path) {
    ZvGexaStack stack;
    ZvImportOptions options;
    double tolerance = 0;
    ZvStdVector<ZvGexaPoint*> points;
    ZvStdVector<ZvGexaCurve*> curves;
    ZvStdVector<ZvGexaSurface*> surfaces;
    ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
    return ZvGexaSatRead(path.c_str(), stack(), options, tolerance, points, curves, surfaces,
                         trimmed, breps, nullptr);
  }
};

class ZvRuvoShellConvertorTest : public ConvertTest {
 protected:
  // Two unit squares side by side in z = 0 sharing the edge x = 1: vertices 0..5, the shared
  // edge runs from vertex 1 to vertex 4. The faces' tolerances are given.
  void TwoSquares(double firstTolerance, double secondTolerance, bool sharedSameWay) {
    const point corners[6] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(0, 1, 0), P(1, 1, 0),
                              P(2, 1, 0)};
    for (const point& c : corners) {
      uint32_t v = 0;
      ASSERT_EQ(store().AddVertex(c, v), ZV_OK);
    }
    uint32_t e[7];
    const uint32_t ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
    for (int i = 0; i < 7; ++i) ASSERT_EQ(store().AddStraightEdge(ends[i][0], ends[i][1], 1e-5, e[i]), ZV_OK);
    uint32_t a = 0, b = 0;
    ASSERT_EQ(store().AddLoop(a), ZV_OK);
    for (int i : {0, 1, 2, 3}) ASSERT_EQ(store().AddLoopEdge(a, true, e[i], true), ZV_OK);
    ASSERT_EQ(store().AddLoop(b), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(b, true, e[4], true), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(b, true, e[5], true), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(b, true, e[6], true), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(b, true, e[1], sharedSameWay), ZV_OK);
    uint32_t f = 0;
    ZvStdVector<uint32_t> loops;
    loops.push_back(a);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    ASSERT_EQ(store().AddNewFace(Plane(0), true, true, loops, firstTolerance, f), ZV_OK);
    loops.clear();
    loops.push_back(b);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    ASSERT_EQ(store().AddNewFace(Plane(0), true, true, loops, secondTolerance, f), ZV_OK);
    OpenBrep({0, 1});
  }

  void OpenBrep(std::vector<unsigned> faces) {
    ZvGexaOrientedFaces list;
    for (unsigned face : faces) list.push_back(ZvStdPair<unsigned, bool>(face, true));
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    ZvGexaShell shell(store());
    ASSERT_EQ(shell.SetFaces(list, true, false), ZV_OK);
    brep.reset(new ZvGexaBrep(store()));
    ASSERT_EQ(brep->CreateOpenShell(&shell), ZV_OK);
  }

  // A fresh store for each case (the B-rep over the previous one goes first).
  void Fresh() {
    brep.reset(nullptr);
    own.reset(new ZvGexaSolidComponents);
  }
  std::unique_ptr<ZvGexaSolidComponents> own{new ZvGexaSolidComponents};
  ZvGexaSolidComponents& store() { return *own; }
  ZvStdAutoPtr<ZvGexaBrep> brep;
};

// Edge uses of an edge paired by their senses; a third use refuses the edge.
TEST_F(ZvRuvoShellConvertorTest, EdgeUsesArePairedByTheirSenses) {
  struct Case {
    std::vector<uint32_t> senses;  // of the uses of edge 0, in edge-use order
    ZvResultCode code;
    std::vector<std::pair<int32_t, int32_t>> links;
  } cases[] = {
      {{1, 0}, ZV_OK, {{~0, ~1}, {0, 1}}},
      {{0, 1}, ZV_OK, {{~0, ~1}, {0, 1}}},
      {{1, 1}, ZV_OK, {{~0, 1}, {~1, 0}}},
      {{0, 0}, ZV_OK, {{~0, 1}, {~1, 0}}},
      {{1}, ZV_OK, {{~0, 0}}},
      {{1, 0, 1}, ZV_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.senses));
    QkBrepData data(1);
    ASSERT_TRUE(data.HasArrays());
    QkEdgeData edge;
    data.m_edges->Add(edge);
    for (uint32_t sense : c.senses) {
      QkEUData use;
      use.m_kind = 0;
      use.m_edge = 0;
      use.m_sense = sense;
      data.m_edgeuses->Add(use);
    }
    // A vertex use after them is left alone.
    QkEUData vertexUse;
    vertexUse.m_kind = 3;
    vertexUse.m_firstLink = 77;
    data.m_edgeuses->Add(vertexUse);
    ASSERT_EQ(ZvPairEdgeUses(&data), c.code);
    if (c.code != ZV_OK) continue;
    const QkEUData* uses = data.m_edgeuses->GetDataArray();
    for (size_t i = 0; i < c.links.size(); ++i) {
      EXPECT_EQ(uses[i].m_firstLink, c.links[i].first) << i;
      EXPECT_EQ(uses[i].m_secondLink, c.links[i].second) << i;
    }
    EXPECT_EQ(uses[c.senses.size()].m_firstLink, 77);
    EXPECT_EQ(data.m_edges->GetDataArray()[0].m_firstEdgeuse, 0u);
  }
}

// The shared edge of two faces met with opposite senses links (~a, ~b) and (a, b) in the
// description of a real body; the same edge used twice the same way, (~a, b) and (~b, a).
TEST_F(ZvRuvoShellConvertorTest, TheSharedEdgeOfTwoFacesIsPairedInTheDescription) {
  for (bool sameWay : {false, true}) {
    SCOPED_TRACE(sameWay);
    Fresh();
    TwoSquares(0.0, 0.0, sameWay);
    ZvRuvoShellConvertor convertor(worker, store());
    ASSERT_EQ(convertor.DescribeBrep(brep.get()), ZV_OK);
    const QkBrepData* data = convertor.GetData();
    // Open shells use each face from both sides: four face uses; seven edges.
    EXPECT_EQ(data->m_faceuses->GetSize(), 4u);
    EXPECT_EQ(data->m_faces->GetSize(), 2u);
    EXPECT_EQ(data->m_edges->GetSize(), 7u);
    EXPECT_EQ(data->m_vertices->GetSize(), 6u);
    // The shared edge is the second record; its uses are edge use 1 (first face) and 7.
    const QkEUData* uses = data->m_edgeuses->GetDataArray();
    EXPECT_EQ(uses[1].m_edge, 1u);
    EXPECT_EQ(uses[7].m_edge, 1u);
    if (sameWay) {
      EXPECT_EQ(uses[1].m_firstLink, ~1);
      EXPECT_EQ(uses[1].m_secondLink, 7);
      EXPECT_EQ(uses[7].m_firstLink, ~7);
      EXPECT_EQ(uses[7].m_secondLink, 1);
    } else {
      EXPECT_EQ(uses[1].m_firstLink, ~1);
      EXPECT_EQ(uses[1].m_secondLink, ~7);
      EXPECT_EQ(uses[7].m_firstLink, 1);
      EXPECT_EQ(uses[7].m_secondLink, 7);
    }
    EXPECT_EQ(data->m_edges->GetDataArray()[1].m_firstEdgeuse, 1u);
  }
}

// An edge of Gexa tolerance 1e-5 met first from a face of tolerance 0 and then from one of 0.01
// ends at 0.01 with its two vertices; an edge only the first face uses keeps 1e-5.
TEST_F(ZvRuvoShellConvertorTest, AnEdgeEndsWithTheLargestToleranceAskedOfIt) {
  TwoSquares(0.0, 0.01, false);
  ZvRuvoShellConvertor convertor(worker, store());
  ASSERT_EQ(convertor.DescribeBrep(brep.get()), ZV_OK);
  const QkBrepData* data = convertor.GetData();
  EXPECT_EQ(data->m_faces->GetDataArray()[0].m_tolerance, 0.0);
  EXPECT_EQ(data->m_faces->GetDataArray()[1].m_tolerance, 0.01);
  const QkEdgeData& shared = data->m_edges->GetDataArray()[1];
  EXPECT_EQ(shared.m_tolerance, 0.01);
  EXPECT_EQ(data->m_vertices->GetDataArray()[shared.m_startVertex].m_tolerance, 0.01);
  EXPECT_EQ(data->m_vertices->GetDataArray()[shared.m_endVertex].m_tolerance, 0.01);
  EXPECT_EQ(data->m_edges->GetDataArray()[0].m_tolerance, 1e-5);
  EXPECT_EQ(data->m_edges->GetDataArray()[3].m_tolerance, 1e-5);
  // Vertex 0 (first record) is used only by the first face's edges.
  EXPECT_EQ(data->m_vertices->GetDataArray()[0].m_tolerance, 1e-5);
}

// With the markup set, every edge and vertex record carries 9509 with its Gexa index; without
// it, edges and vertices carry nothing.
TEST_F(ZvRuvoShellConvertorTest, MarkupOnlyWhenAsked) {
  TwoSquares(0.0, 0.0, false);
  for (bool markup : {false, true}) {
    SCOPED_TRACE(markup);
    ZvRuvoShellConvertor convertor(worker, store());
    if (markup) convertor.MarkupEdgesAndVertices();
    ASSERT_EQ(convertor.DescribeBrep(brep.get()), ZV_OK);
    const QkBrepData* data = convertor.GetData();
    const QkTA<QkAttribute*>& table = convertor.GetAttributeTable();
    auto markupOf = [&](const QkTopologyData& record) -> int32_t {
      if (record.m_attributeIndexes == nullptr) return -1;
      EXPECT_EQ(record.m_attributeIndexes->GetSize(), 1u);
      const QkAttribute* a = table.GetDataArray()[record.m_attributeIndexes->GetDataArray()[0]];
      EXPECT_EQ(a->GetAttributeID(), static_cast<uint32_t>(ZV_ATTRIBUTE_SHELL_MARKUP));
      return a->GetLongElementsAddress()[0];
    };
    for (uint32_t i = 0; i < data->m_edges->GetSize(); ++i)
      EXPECT_EQ(markupOf(data->m_edges->GetDataArray()[i]), markup ? static_cast<int32_t>(i) : -1);
    // The vertices are met in the order 0, 1, 4, 3, 2, 5.
    const int32_t gexaVertex[6] = {0, 1, 4, 3, 2, 5};
    for (uint32_t i = 0; i < data->m_vertices->GetSize(); ++i)
      EXPECT_EQ(markupOf(data->m_vertices->GetDataArray()[i]), markup ? gexaVertex[i] : -1);
    EXPECT_EQ(table.GetSize(), markup ? 13u : 0u);
  }
}

// A face whose loops are not ordered, (V1, V2, A), is written A, V2, V1; ordered, as stored.
TEST_F(ZvRuvoShellConvertorTest, TheFirstOrdinaryLoopComesFirstUnlessTheLoopsAreOrdered) {
  for (bool ordered : {false, true}) {
    SCOPED_TRACE(ordered);
    Fresh();
    const point corners[4] = {P(0, 0, 0), P(4, 0, 0), P(4, 4, 0), P(0, 4, 0)};
    uint32_t v[6];
    for (int i = 0; i < 4; ++i) ASSERT_EQ(store().AddVertex(corners[i], v[i]), ZV_OK);
    ASSERT_EQ(store().AddVertex(P(1, 1, 0), v[4]), ZV_OK);
    ASSERT_EQ(store().AddVertex(P(3, 3, 0), v[5]), ZV_OK);
    uint32_t v1 = 0, v2 = 0, a = 0;
    ASSERT_EQ(store().AddLoop(v1), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(v1, false, v[4], true), ZV_OK);
    ASSERT_EQ(store().AddLoop(v2), ZV_OK);
    ASSERT_EQ(store().AddLoopEdge(v2, false, v[5], true), ZV_OK);
    ASSERT_EQ(store().AddLoop(a), ZV_OK);
    for (int i = 0; i < 4; ++i) {
      uint32_t e = 0;
      ASSERT_EQ(store().AddStraightEdge(v[i], v[(i + 1) % 4], 1e-5, e), ZV_OK);
      ASSERT_EQ(store().AddLoopEdge(a, true, e, true), ZV_OK);
    }
    ZvStdVector<uint32_t> loops;
    for (uint32_t l : {v1, v2, a}) loops.push_back(l);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    uint32_t f = 0;
    ASSERT_EQ(store().AddNewFace(Plane(0), true, ordered, loops, 0.0, f), ZV_OK);
    OpenBrep({f});
    ZvRuvoShellConvertor convertor(worker, store());
    ASSERT_EQ(convertor.DescribeBrep(brep.get()), ZV_OK);
    const QkBrepData* data = convertor.GetData();
    ASSERT_EQ(data->m_loops->GetSize(), 3u);
    auto pointOf = [&](uint32_t loop) {
      const QkLoopData& l = data->m_loops->GetDataArray()[loop];
      return data->m_vertices->GetDataArray()[l.m_vertex].m_point;
    };
    const QkLoopData* written = data->m_loops->GetDataArray();
    if (ordered) {
      EXPECT_EQ(written[0].m_vertexLoop, 1u);
      EXPECT_EQ(pointOf(0).x, 1.0);
      EXPECT_EQ(pointOf(1).x, 3.0);
      EXPECT_EQ(written[2].m_vertexLoop, 0u);
      EXPECT_EQ(written[2].m_edgeuseCount, 4u);
    } else {
      EXPECT_EQ(written[0].m_vertexLoop, 0u);
      EXPECT_EQ(written[0].m_edgeuseCount, 4u);
      EXPECT_EQ(written[1].m_vertexLoop, 1u);
      EXPECT_EQ(pointOf(1).x, 3.0);
      EXPECT_EQ(pointOf(2).x, 1.0);
    }
    // A vertex loop's use is of kind 1 and names its loop.
    const QkLoopData& vertexLoop = written[ordered ? 0 : 1];
    const QkEUData& use = data->m_edgeuses->GetDataArray()[vertexLoop.m_firstEdgeuse];
    EXPECT_EQ(use.m_kind, 1u);
    EXPECT_EQ(use.m_loop, ordered ? 0u : 1u);
    EXPECT_EQ(vertexLoop.m_edgeuseCount, 1u);
  }
}

// The working tolerance: the 3D tolerance kept between a millionth and a thousandth of the box
// diagonal (a block whose diagonal is 1000 works at 1 under T = 5 and 0.001 under T = 1e-9).
TEST_F(ZvRuvoShellConvertorTest, TheWorkingToleranceFollowsTheBoxDiagonal) {
  SatBreps sat;
  ASSERT_EQ(sat.Read("sat/block.sat"), ZV_OK);
  ASSERT_EQ(sat.breps.size(), 1u);
  // The block is 10 x 20 x 30; scaled so that its diagonal is 1000.
  const double scale = 1000.0 / std::sqrt(1400.0);
  ZvGexaStack stack;
  rmatrix* matrix = S_getrma(3, 3, 0, 4, stack());
  ASSERT_NE(matrix, nullptr);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) matrix->rows[i][k] = i == k ? (i < 3 ? scale : 1.0) : 0.0;
  ASSERT_EQ(sat.breps[0]->Transform(matrix), ZV_OK);
  // The Gexa box (its faces' surfaces) is a little larger than the vertices' box.
  minmaxbox box;
  ASSERT_EQ(sat.breps[0]->GetMinMaxBox(box), ZV_OK);
  double d = 0;
  G_boxdia(&box, &d);
  EXPECT_NEAR(d, 1000.0, 0.1);
  const struct {
    double tolerance3D, working;
  } cases[] = {{5.0, d / 1000.0}, {1e-9, d * 1e-6}, {0.01, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tolerance3D);
    worker.Set3DTolerance(c.tolerance3D);
    ZvRuvoShellConvertor convertor(worker, sat.breps[0]->GetComponents());
    ASSERT_EQ(convertor.DescribeBrep(sat.breps[0]), ZV_OK);
    EXPECT_DOUBLE_EQ(convertor.GetWorkingTolerance(), c.working);
    EXPECT_DOUBLE_EQ(convertor.GetData()->m_tolerance, c.working);
  }
}

// A closed shell whose orientation flag is false has every face use's orientation negated.
TEST_F(ZvRuvoShellConvertorTest, AClosedShellTurnedOverNegatesEveryFaceUse) {
  SatBreps sat;
  ASSERT_EQ(sat.Read("sat/block.sat"), ZV_OK);
  ASSERT_EQ(sat.breps.size(), 1u);
  const ZvGexaBrep* block = sat.breps[0];
  ASSERT_EQ(block->GetClosedShells().size(), 1u);
  ZvGexaShell* copy = nullptr;
  ASSERT_EQ(block->GetClosedShells()[0].first->MakeCopy(copy), ZV_OK);
  ZvGexaBrep turned(block->GetComponents());
  // The B-rep takes the copy.
  ASSERT_EQ(turned.Create(copy, !block->GetClosedShells()[0].second, false), ZV_OK);
  ZvRuvoShellConvertor asGiven(worker, block->GetComponents());
  ZvRuvoShellConvertor asTurned(worker, block->GetComponents());
  ASSERT_EQ(asGiven.DescribeBrep(block), ZV_OK);
  ASSERT_EQ(asTurned.DescribeBrep(&turned), ZV_OK);
  const QkSArray<QkFaceuseData>& given = *asGiven.GetData()->m_faceuses;
  const QkSArray<QkFaceuseData>& other = *asTurned.GetData()->m_faceuses;
  ASSERT_EQ(given.GetSize(), 6u);
  ASSERT_EQ(other.GetSize(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(given.GetDataArray()[i].m_face, other.GetDataArray()[i].m_face);
    EXPECT_EQ(given.GetDataArray()[i].m_orientation, 1u - other.GetDataArray()[i].m_orientation);
  }
  // Either way the kernel finds the outside: the same valid block.
  for (const ZvGexaBrep* b : {block, static_cast<const ZvGexaBrep*>(&turned)}) {
    QkBrep* made = nullptr;
    ASSERT_EQ(worker.ConvertBrep(b, made), ZV_OK);
    EXPECT_EQ(made->ValidatePointers(), ZV_OK);
    delete made;
  }
}

// A Gexa B-rep of several closed shells that names no outer shell has the shell around the
// others written first; shells none of which holds the others are refused.
TEST_F(ZvRuvoShellConvertorTest, TheOuterShellIsFoundWhenNotNamed) {
  SatBreps sat;
  ASSERT_EQ(sat.Read("ruvo/box-with-cavity.sat"), ZV_OK);
  ASSERT_EQ(sat.breps.size(), 1u);
  const ZvGexaBrep* body = sat.breps[0];
  ASSERT_EQ(body->GetClosedShells().size(), 2u);
  EXPECT_FALSE(body->IsOuterShellFirst());
  // The same shells with the cavity first.
  ZvGexaShellsAndSenses reversed;
  for (int i = 1; i >= 0; --i) {
    ZvGexaShell* copy = nullptr;
    ASSERT_EQ(body->GetClosedShells()[i].first->MakeCopy(copy), ZV_OK);
    reversed.push_back(ZvStdPair<ZvGexaShell*, bool>(copy, body->GetClosedShells()[i].second));
  }
  ASSERT_EQ(reversed.IsOkay(), ZV_OK);
  ZvGexaBrep cavityFirst(body->GetComponents());
  const ZvResultCode created = cavityFirst.Create(reversed, false);
  for (const auto& entry : reversed) delete entry.first;  // the B-rep keeps copies
  ASSERT_EQ(created, ZV_OK);
  for (const ZvGexaBrep* b : {body, static_cast<const ZvGexaBrep*>(&cavityFirst)}) {
    ZvRuvoShellConvertor convertor(worker, b->GetComponents());
    ASSERT_EQ(convertor.DescribeBrep(b), ZV_OK);
    // The box's six faces come first.
    const QkShellData* shells = convertor.GetData()->m_shells->GetDataArray();
    EXPECT_EQ(shells[0].m_faceuseCount, 6u);
    EXPECT_EQ(shells[1].m_faceuseCount, 1u);
  }
}

// The box with a spherical cavity whose sphere's frame points anywhere: the poles of a sphere
// turned off the axes reach out past the box around it (to r times the root of 3 from the
// centre), so that its pole box would hold the box's. The box's shell must still be found
// around the cavity's, and the B-rep come out a valid solid with the box's volume less the
// ball's, whether the cavity's face is reversed on a sphere or forward on one of negative
// radius.
TEST_F(ZvRuvoShellConvertorTest, TheOuterShellIsFoundAroundASphereTurnedAnyWay) {
  std::string text;
  {
    std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/ruvo/box-with-cavity.sat");
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const std::string sphereLine = "sphere-surface $-1 -1 $-1 5 5 5 3 1 0 0 0 0 1 forward_v I I I I #";
  const std::string faceLine = "face $-1 -1 $-1 $-1 $-1 $3 $-1 $23 reversed single #";
  ASSERT_NE(text.find(sphereLine), std::string::npos);
  ASSERT_NE(text.find(faceLine), std::string::npos);
  const double radius = 4.5, pi = 3.14159265358979323846;
  struct Frame {
    double pole[3], reference[3];
  };
  const double s = std::sqrt(0.5), t = std::sqrt(1.0 / 3.0);
  const Frame frames[] = {
      {{0, 0, 1}, {1, 0, 0}},                  // on the axes: its poles' box is its own
      {{t, t, t}, {s, -s, 0}},                 // the pole toward a corner of the box
      {{0, s, s}, {1, 0, 0}},                  // turned about x by 45 degrees
      {{0.267261241912424, 0.534522483824849, 0.801783725737273},
       {0.963624111659432, -0.148249863332220, -0.222374794998330}},  // an oblique frame
      {{-t, t, -t}, {s, s, 0}},                // a pole pointing down
  };
  const std::string scratch =
      ::testing::TempDir() + "zvshell-frames-" + std::to_string(getpid()) + ".sat";
  for (const Frame& f : frames)
    for (const bool negative : {false, true}) {
      std::ostringstream sphere;
      sphere.precision(17);
      sphere << "sphere-surface $-1 -1 $-1 5 5 5 " << (negative ? -radius : radius) << " "
             << f.reference[0] << " " << f.reference[1] << " " << f.reference[2] << " "
             << f.pole[0] << " " << f.pole[1] << " " << f.pole[2] << " forward_v I I I I #";
      std::string variant = text;
      variant.replace(variant.find(sphereLine), sphereLine.size(), sphere.str());
      if (negative) {
        const std::string forward = "face $-1 -1 $-1 $-1 $-1 $3 $-1 $23 forward single #";
        variant.replace(variant.find(faceLine), faceLine.size(), forward);
      }
      {
        std::ofstream out(scratch);
        out << variant;
      }
      SCOPED_TRACE(sphere.str());
      SatBreps sat;
      ASSERT_EQ(sat.ReadPath(scratch), ZV_OK);
      ASSERT_EQ(sat.breps.size(), 1u);
      const ZvGexaBrep* body = sat.breps[0];
      {
        ZvRuvoShellConvertor convertor(worker, body->GetComponents());
        ASSERT_EQ(convertor.DescribeBrep(body), ZV_OK);
        const QkShellData* shells = convertor.GetData()->m_shells->GetDataArray();
        EXPECT_EQ(shells[0].m_faceuseCount, 6u);
        EXPECT_EQ(shells[1].m_faceuseCount, 1u);
      }
      ZvRuvoShellConvertor convertor(worker, body->GetComponents());
      QkBrep* made = nullptr;
      ASSERT_EQ(convertor.ConvertBrep(body, made), ZV_OK);
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*made);
      EXPECT_TRUE(check.solid && check.valid) << check.problem;
      const double volume = 1000.0 - 4.0 / 3.0 * pi * radius * radius * radius;
      EXPECT_NEAR(check.occtVolume, volume, 1e-6 * volume);
      EXPECT_NEAR(check.nativeVolume, volume, 1e-6 * volume);
      delete made;
    }
  std::remove(scratch.c_str());
}

}  // namespace

namespace {

// Gexa B-reps of the block, whole and as a non-manifold B-rep of its shell's faces: every face
// a piece marked with its Gexa edges and vertices, the pieces merged by those marks.
class ZvRuvoNMTBrepTest : public ConvertTest {};

int32_t CountMarkup(const QkBrep& brep, const QkContext& context) {
  QkTA<QkEdge*> edges(context);
  QkTA<QkVertex*> vertices(context);
  brep.GetEdges(edges);
  brep.GetVertices(vertices);
  int32_t n = 0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i)
    if (edges.GetDataArray()[i]->FindAttribute(ZV_ATTRIBUTE_SHELL_MARKUP)) ++n;
  for (uint32_t i = 0; i < vertices.GetSize(); ++i)
    if (vertices.GetDataArray()[i]->FindAttribute(ZV_ATTRIBUTE_SHELL_MARKUP)) ++n;
  return n;
}

TEST_F(ZvRuvoNMTBrepTest, FacesOfNonManifoldShellsAreMergedByTheirMarks) {
  SatBreps sat;
  ASSERT_EQ(sat.Read("sat/block.sat"), ZV_OK);
  ASSERT_EQ(sat.breps.size(), 1u);
  const ZvGexaBrep* block = sat.breps[0];
  ZvGexaShell* copy = nullptr;
  ASSERT_EQ(block->GetClosedShells()[0].first->MakeCopy(copy), ZV_OK);
  // Marked non-manifold, the shell stays a shell of the non-manifold B-rep (a manifold one would
  // become a member B-rep).
  ZvGexaOrientedFaces faces = copy->GetFaces();
  ASSERT_EQ(faces.IsOkay(), ZV_OK);
  ASSERT_EQ(copy->SetFaces(faces, false, false), ZV_OK);
  ZvGexaShellsAndSenses shells;
  shells.push_back(ZvStdPair<ZvGexaShell*, bool>(copy, true));
  ASSERT_EQ(shells.IsOkay(), ZV_OK);
  ZvGexaNMTBrep nmt(block->GetComponents());
  const ZvResultCode created = nmt.Create(ZvStdVector<ZvGexaBrep*>(), shells);
  delete copy;  // the non-manifold B-rep keeps a copy
  ASSERT_EQ(created, ZV_OK);
  ASSERT_EQ(nmt.GetNMTShells().size(), 1u);
  ASSERT_EQ(nmt.GetBreps().size(), 0u);
  QkBrep* merged = nullptr;
  ASSERT_EQ(worker.ConvertNMTBrep(&nmt, merged), ZV_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->ValidatePointers(), ZV_OK);
  QkTA<QkFace*> kernelFaces(context);
  QkTA<QkEdge*> edges(context);
  QkTA<QkVertex*> vertices(context);
  merged->GetFaces(kernelFaces);
  merged->GetEdges(edges);
  merged->GetVertices(vertices);
  // The six faces share their twelve edges and eight vertices again.
  EXPECT_EQ(kernelFaces.GetSize(), 6u);
  EXPECT_EQ(edges.GetSize(), 12u);
  EXPECT_EQ(vertices.GetSize(), 8u);
  EXPECT_EQ(CountMarkup(*merged, context), 0);
  delete merged;
  // The fixture's tear-down finds the pool back at its start: pieces, copies and the markup
  // are gone.
}

TEST_F(ZvRuvoNMTBrepTest, ANonManifoldBrepWithoutPiecesFails) {
  ZvGexaSolidComponents store;
  ZvGexaNMTBrep empty(store);
  QkBrep* merged = reinterpret_cast<QkBrep*>(1);
  EXPECT_EQ(worker.ConvertNMTBrep(&empty, merged), ZV_FAIL);
  EXPECT_EQ(merged, nullptr);
}

}  // namespace

#include "ZvTestHooks.h"

namespace {

// The block with the through-hole converted with the k-th allocation of the translator's pool,
// then of the kernel's pool, failing, for every k until it converts: each run ends with a code,
// puts the worker's current vertices back and, its B-rep deleted, leaves the kernel pool as it
// found it.
using ZvRuvoShellConvertorAllocationTest = ConvertTest;

TEST_F(ZvRuvoShellConvertorAllocationTest, EveryFailedAllocationEndsWithACode) {
  SatBreps sat;
  ASSERT_EQ(sat.Read("ruvo/block-with-hole.sat"), ZV_OK);
  ASSERT_EQ(sat.breps.size(), 1u);
  ZvStdVector<QkVector3d>& current = worker.GetCurrentVerticesReference();
  current.push_back(QkVector3d(7, 7, 7));
  ASSERT_EQ(current.IsOkay(), ZV_OK);
  const uint32_t start = Blocks();
  for (int kind = 0; kind < 2; ++kind) {
    uint32_t k = 1;
    for (;; ++k) {
      if (kind == 0) ZvFailAllocationAfter(k);
      if (kind == 1) qkos_FailAllocationAfter(k);
      QkBrep* made = nullptr;
      const ZvResultCode rc = worker.ConvertBrep(sat.breps[0], made);
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      ASSERT_EQ(current.size(), 1u) << kind << " " << k;
      EXPECT_EQ(current[0].x, 7.0);
      if (rc == ZV_OK) {
        ASSERT_NE(made, nullptr);
        delete made;
      } else {
        EXPECT_EQ(made, nullptr);
      }
      EXPECT_EQ(Blocks(), start) << "kind " << kind << " allocation " << k;
      if (rc == ZV_OK) break;
      ASSERT_LT(k, 20000u) << kind;
    }
    std::printf("kind %d: converted after %u failed allocations\n", kind, k - 1);
  }
}

}  // namespace

namespace {

// Hostile Gexa B-reps built in code end with a code, never a crash or a leak.
class ZvRuvoShellConvertorHostileTest : public ConvertTest {
 protected:
  // Quadrilateral faces on planes through their first three corners, around shared vertices;
  // each face lists (corner indexes); edges are shared by their vertex pairs.
  ZvResultCode Build(ZvGexaSolidComponents& store, const std::vector<point>& corners,
                     const std::vector<std::vector<uint32_t>>& faces, bool emptyLoop,
                     ZvStdAutoPtr<ZvGexaBrep>& brep) {
    for (const point& c : corners) {
      uint32_t v = 0;
      if (store.AddVertex(c, v) != ZV_OK) return ZV_FAIL;
    }
    ZvGexaOrientedFaces list;
    for (const std::vector<uint32_t>& face : faces) {
      uint32_t loop = 0;
      if (store.AddLoop(loop) != ZV_OK) return ZV_FAIL;
      for (size_t i = 0; i < face.size() && !emptyLoop; ++i) {
        uint32_t e = 0;
        bool forward = true;
        if (store.FindOrAddStraightEdge(face[i], face[(i + 1) % face.size()], 1e-6, e, forward) !=
            ZV_OK)
          return ZV_FAIL;
        if (store.AddLoopEdge(loop, true, e, forward) != ZV_OK) return ZV_FAIL;
      }
      ZvStdVector<uint32_t> loops;
      loops.push_back(loop);
      if (loops.IsOkay() != ZV_OK) return ZV_FAIL;
      ZvGexaPlane* plane = new ZvGexaPlane;
      if (emptyLoop)
        plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1);
      else
        plane->SetPlaneFromPoints(corners[face[0]], corners[face[1]], corners[face[2]]);
      uint32_t index = 0;
      const ZvResultCode rc = store.AddNewFace(plane, true, true, loops, 0.0, index);
      if (rc != ZV_OK) return rc;
      list.push_back(ZvStdPair<unsigned, bool>(index, true));
    }
    if (list.IsOkay() != ZV_OK) return ZV_FAIL;
    ZvGexaShell shell(store);
    if (shell.SetFaces(list, true, false) != ZV_OK) return ZV_FAIL;
    brep.reset(new ZvGexaBrep(store));
    return brep->CreateOpenShell(&shell);
  }
};

TEST_F(ZvRuvoShellConvertorHostileTest, MalformedBrepsEndWithACode) {
  const double nan = std::nan("");
  const std::vector<point> square = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
  const std::vector<point> fan = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0),
                                  P(2, 0, 0), P(2, 1, 0), P(1, 0, 1), P(1, 1, 1)};
  const struct {
    const char* name;
    std::vector<point> corners;
    std::vector<std::vector<uint32_t>> faces;
    bool emptyLoop;
    ZvResultCode code;  // 0: any failure
  } cases[] = {
      {"a loop without elements", square, {{0, 1, 2, 3}}, true, ZV_FAIL},
      {"an edge used three times", fan, {{0, 1, 2, 3}, {1, 4, 5, 2}, {1, 2, 7, 6}}, false, ZV_FAIL},
      {"a point not a number", {P(0, 0, 0), P(1, 0, 0), P(1, nan, 0), P(0, 1, 0)}, {{0, 1, 2, 3}}, false, 0},
      {"coordinates of 1e300",
       {P(0, 0, 0), P(1e300, 0, 0), P(1e300, 1e300, 0), P(0, 1e300, 0)}, {{0, 1, 2, 3}}, false,
       ZV_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    ZvStdAutoPtr<ZvGexaBrep> brep;
    if (Build(store, c.corners, c.faces, c.emptyLoop, brep) != ZV_OK || brep.get() == nullptr) {
      // The Gexa store refused the input itself (only the geometric cases may be refused there).
      EXPECT_EQ(c.code, 0);
      continue;
    }
    QkBrep* made = nullptr;
    const ZvResultCode rc = worker.ConvertBrep(brep.get(), made);
    if (c.code != 0) {
      EXPECT_EQ(rc, c.code);
    }
    if (rc == ZV_OK) {
      // What the kernel accepted is sound.
      EXPECT_EQ(made->ValidatePointers(), ZV_OK);
      delete made;
    } else {
      EXPECT_EQ(made, nullptr);
    }
  }
}

}  // namespace
