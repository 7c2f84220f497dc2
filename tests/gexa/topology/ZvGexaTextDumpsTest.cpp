// The text dump of a store's faces: the unit cube against its golden text, and a face with
// names, a vertex use and parameter-space curves.
#include <gtest/gtest.h>

#include <string>

#include "ZvGexaAttributeList.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTextDumps.h"
#include "ZvGexaTopologyFixtures.h"

using zvgexatest::BuildCube;
using zvgexatest::Named;
using zvgexatest::P;

namespace {

// Captures standard output only while DumpFaces runs, so the returned string is exactly what the
// dump printed; a failing DumpFaces is still reported, and whatever it printed is returned.
std::string Dumped(const ZvGexaSolidComponents& store) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(DumpFaces(store), ZV_OK);
  return testing::internal::GetCapturedStdout();
}

// The six-face cube's whole dump must equal the golden fixture text, so any change to the dump's
// wording or number format shows up as a fixture mismatch.
TEST(ZvGexaTextDumpsTest, TheCubesFaces) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  EXPECT_EQ(Dumped(cube), zvgexatest::ReadFixture("cube-faces.dump"));
}

// One face with two loops: an edge loop whose single edge is used reversed and carries two
// parameter-space straights, and a loop holding only a vertex use of vertex 2.
TEST(ZvGexaTextDumpsTest, NamesVertexUsesAndParameterCurves) {
  ZvGexaSolidComponents store;
  uint32_t v0 = 0, v1 = 0, edge = 0, loop = 0, point = 0, face = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v0), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(2, 0, 0), v1), ZV_OK);
  ASSERT_EQ(store.AddVertex(P(1, 1, 0), point), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(v0, v1, 0, edge), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ZvStdVector<ZvGexaCurve*> curves;
  curves.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  curves.push_back(new ZvGexaStraight(P(1, 0, 0), P(1, 0.5, 0)));
  ASSERT_EQ(curves.IsOkay(), ZV_OK);
  // The first flag makes this an edge use and the second sets its direction; false is what prints
  // "orientation reversed" below, while the edge itself still prints from its own start to its
  // end.
  ASSERT_EQ(store.AddLoopEdge(loop, true, edge, false, curves, true), ZV_OK);
  uint32_t vertexLoop = 0;
  ASSERT_EQ(store.AddLoop(vertexLoop), ZV_OK);
  // A non-edge use, so the index names vertex 2 and the dump prints "Vertex 2" with its position
  // instead of an edge block.
  ASSERT_EQ(store.AddLoopEdge(vertexLoop, false, point, true), ZV_OK);
  ZvGexaPlane* plane = new ZvGexaPlane;
  ASSERT_EQ(plane->SetPlane(ZvCoordinateSystem(), 0, 2, 0, 2, 1), ZV_OK);
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  loops.push_back(vertexLoop);
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  // Attribute order is top, colour, second; the dump header shows "(top) (second)" and nothing for
  // the colour.
  ZvGexaAttribute* names = Named("top");
  names->AddAttribute(new ZvGexaColor(1, 2, 3));
  names->AddAttribute(Named("second"));
  // The 0.25 tolerance comes back as "face tolerance = 0.25"; both loops are printed in list
  // order.
  ASSERT_EQ(store.AddNewFace(plane, true, false, loops, 0.25, names, face), ZV_OK);
  // Each UV curve prints its two parameter points and then the same curve's three-dimensional
  // ends, for example (1, 0)==> (1, 0.5) over (1, 0, 0) ==> (1, 0.5, 0).
  EXPECT_EQ(Dumped(store),
            "Face #0 (top) (second)\n"
            "    face tolerance = 0.25\n"
            "    plane\n"
            "    Loop\n"
            "        Edgeuse orientation reversed\n"
            "        Edge 0 (straight)\n"
            "              (0, 0, 0)==> (2, 0, 0)\n"
            "            Vertex 0 (0, 0, 0)\n"
            "            Vertex 1 (2, 0, 0)\n"
            "            UV 0 is straight\n"
            "               (0, 0)==> (1, 0)\n"
            "                 (0, 0, 0) ==> (1, 0, 0)\n"
            "            UV 1 is straight\n"
            "               (1, 0)==> (1, 0.5)\n"
            "                 (1, 0, 0) ==> (1, 0.5, 0)\n"
            "    Loop\n"
            "        Edgeuse orientation forward\n"
            "        Vertex 2 (1, 1, 0)\n");
}

}  // namespace
