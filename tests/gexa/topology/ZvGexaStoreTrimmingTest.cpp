// Trim loops and trimmed surfaces made from the store's loops and faces, and the trimmed
// surfaces that shells and bodies hand on face by face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaShellSorter.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"

using zvgexatest::BuildCube;
using zvgexatest::Near;
using zvgexatest::Oriented;
using zvgexatest::P;

namespace {

class ZvGexaStoreTrimmingTest : public zvgexatest::GexaTest {};

// Keeps every message as "severity text" lines.
class RecordingLogger : public ZvNullLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    lines.push_back(std::to_string(severity) + " " + zvgexatest::Std(text));
    return ZV_OK;
  }
  std::vector<std::string> lines;
};

// Deletes the trimmed surfaces of a list at the end of a scope.
struct OwnedSurfaces {
  ~OwnedSurfaces() {
    for (uint32_t i = 0; i < list.size(); ++i) delete list[i];
  }
  ZvStdVector<ZvGexaTrimmedSurface*> list;
};

std::vector<const ZvGexaCurve*> Members(const ZvGexaCurve* curve) {
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveComposite);
  const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(curve);
  return std::vector<const ZvGexaCurve*>(composite->Begin(), composite->End());
}

// Every member ends where the next begins, the last where the first begins.
::testing::AssertionResult ClosesWithin(const ZvGexaCurve* loop, double tolerance) {
  std::vector<const ZvGexaCurve*> members = Members(loop);
  if (members.empty()) return ::testing::AssertionFailure() << "no members";
  for (size_t i = 0; i < members.size(); ++i) {
    point s0, e0, s1, e1;
    members[i]->GetEndPoints(s0, e0);
    members[(i + 1) % members.size()]->GetEndPoints(s1, e1);
    ::testing::AssertionResult near = Near(e0, s1, tolerance);
    if (!near) return near << " at the end of member " << i;
  }
  return ::testing::AssertionSuccess();
}

std::string NameOf(const ZvGexaObject* object) {
  const ZvGexaNameProperty* name = FindNameProperty(object->GetFirstAttribute());
  return name ? zvgexatest::Std(name->GetName()) : "";
}

// The unit square z = 0 as one loop of four straight edges on the plane over [0, 1] x [0, 1],
// each use carrying the straight between its corners' (u, v) = (x, y) unless `bare` names it.
struct SquareStore {
  explicit SquareStore(int bare = -1, double offUv = 0.0) {
    const point corners[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    uint32_t v[4], e[4];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store.AddVertex(corners[i], v[i]), ZV_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store.AddStraightEdge(v[i], v[(i + 1) % 4], 0, e[i]), ZV_OK);
    EXPECT_EQ(store.AddLoop(loop), ZV_OK);
    for (int i = 0; i < 4; ++i) {
      ZvStdVector<ZvGexaCurve*> uv;
      if (i != bare) {
        point start = corners[i];
        if (i == 2) start.x += offUv;
        uv.push_back(new ZvGexaStraight(start, corners[(i + 1) % 4]));
        EXPECT_EQ(uv.IsOkay(), ZV_OK);
      }
      EXPECT_EQ(store.AddLoopEdge(loop, true, e[i], true, uv, true), ZV_OK);
    }
    plane = new ZvGexaPlane;
    plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    EXPECT_EQ(loops.IsOkay(), ZV_OK);
    EXPECT_EQ(store.AddNewFace(plane, true, true, loops, 0, zvgexatest::Named("square"), face),
              ZV_OK);
  }
  ZvGexaSolidComponents store;
  ZvGexaPlane* plane;
  uint32_t loop = 0, face = 0;
};

TEST_F(ZvGexaStoreTrimmingTest, MakeLoopCopiesEdgeAndParameterCurves) {
  SquareStore square;
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  ASSERT_EQ(square.store.MakeLoop(square.plane, square.loop, loop), ZV_OK);
  ASSERT_NE(loop.get(), nullptr);
  EXPECT_EQ(loop->GetPreference(), 2u);
  EXPECT_TRUE(loop->OwnsCurves());
  EXPECT_EQ(Members(loop->GetModelSpaceLoop()).size(), 4u);
  EXPECT_TRUE(ClosesWithin(loop->GetModelSpaceLoop(), 1e-12));
  ASSERT_NE(loop->GetParameterSpaceLoop(), nullptr);
  EXPECT_EQ(Members(loop->GetParameterSpaceLoop()).size(), 4u);
  // Copies: nothing is shared with the store.
  EXPECT_NE(Members(loop->GetModelSpaceLoop())[0], square.store.GetEdge(0).p_curve);

  // Without a surface no parameter-space loop is built.
  ASSERT_EQ(square.store.MakeLoop(nullptr, square.loop, loop), ZV_OK);
  EXPECT_EQ(loop->GetParameterSpaceLoop(), nullptr);
  EXPECT_EQ(Members(loop->GetModelSpaceLoop()).size(), 4u);
}

TEST_F(ZvGexaStoreTrimmingTest, OneDoubtfulUseDropsTheWholeParameterLoop) {
  struct Case {
    const char* what;
    int bare;
    double offUv;
    bool parameterLoop;
  } cases[] = {
      {"all uses carry curves on the surface", -1, 0.0, true},
      {"the last use carries none", 3, 0.0, false},
      {"the first use carries none", 0, 0.0, false},
      // A twentieth of the chord 1 is 0.05.
      {"a start 0.04 off the use's start", -1, 0.04, true},
      {"a start 0.06 off the use's start", -1, 0.06, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SquareStore square(c.bare, c.offUv);
    ZvStdAutoPtr<ZvGexaTrimLoop> loop;
    ASSERT_EQ(square.store.MakeLoop(square.plane, square.loop, loop), ZV_OK);
    EXPECT_EQ(loop->GetParameterSpaceLoop() != nullptr, c.parameterLoop);
    EXPECT_EQ(Members(loop->GetModelSpaceLoop()).size(), 4u);
  }
}

TEST_F(ZvGexaStoreTrimmingTest, TinyEdgesSkipTheStartTest) {
  // A closed edge (chord 0) whose parameter curve starts far from its vertex keeps its curve.
  ZvGexaSolidComponents store;
  uint32_t v = 0, e = 0, loop = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v), ZV_OK);
  ASSERT_EQ(store.AddEdge(v, new ZvGexaStraight(P(0, 0, 0), P(0, 0, 0)), true, v, 0, e), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ZvStdVector<ZvGexaCurve*> uv;
  uv.push_back(new ZvGexaStraight(P(0.5, 0.5, 0), P(0.5, 0.5, 0)));
  EXPECT_EQ(uv.IsOkay(), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e, true, uv, true), ZV_OK);
  ZvGexaPlane plane;
  plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
  ZvStdAutoPtr<ZvGexaTrimLoop> made;
  ASSERT_EQ(store.MakeLoop(&plane, loop, made), ZV_OK);
  EXPECT_NE(made->GetParameterSpaceLoop(), nullptr);
}

TEST_F(ZvGexaStoreTrimmingTest, VertexLoopsAndEmptyLoops) {
  ZvGexaSolidComponents store;
  uint32_t v = 0, vertexLoop = 0, emptyLoop = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), v), ZV_OK);
  ASSERT_EQ(store.AddLoop(vertexLoop), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(vertexLoop, false, v, true), ZV_OK);
  ASSERT_EQ(store.AddLoop(emptyLoop), ZV_OK);

  ZvStdAutoPtr<ZvGexaTrimLoop> loop(new ZvGexaTrimLoop(nullptr, nullptr, 0, true));
  ASSERT_EQ(store.MakeLoop(nullptr, vertexLoop, loop), ZV_OK);
  EXPECT_EQ(loop.get(), nullptr);
  EXPECT_EQ(store.MakeLoop(nullptr, emptyLoop, loop), ZV_FAIL);

  // A face of vertex loops only: no trim loops, flagged ordered, natural and oriented; a face
  // without loops: ordered and natural.
  ZvGexaPlane plane;
  plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
  ZvStdVector<uint32_t> loops;
  loops.push_back(vertexLoop);
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  loops.push_back(vertexLoop);
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  uint32_t vertexFace = 0, bareFace = 0;
  ASSERT_EQ(store.AddNewFace(&plane, false, false, loops, 0, vertexFace), ZV_OK);
  ASSERT_EQ(store.AddNewFace(&plane, false, true, ZvStdVector<uint32_t>(), 0, bareFace), ZV_OK);
  ZvStdAutoPtr<ZvGexaTrimmedSurface> face;
  ASSERT_EQ(store.MakeFace(vertexFace, face), ZV_OK);
  EXPECT_EQ(face->GetTrimLoops().size(), 0u);
  EXPECT_TRUE(face->AreTrimLoopsCorrectlyOrdered());
  EXPECT_TRUE(face->IsOuterTrimLoopNatural());
  EXPECT_TRUE(face->AreTrimLoopsCorrectlyOriented());
  ASSERT_EQ(store.MakeFace(bareFace, face), ZV_OK);
  EXPECT_EQ(face->GetTrimLoops().size(), 0u);
  EXPECT_TRUE(face->AreTrimLoopsCorrectlyOrdered());
  EXPECT_TRUE(face->IsOuterTrimLoopNatural());
  EXPECT_FALSE(face->AreTrimLoopsCorrectlyOriented());
  EXPECT_TRUE(face->OwnsComponents());
  EXPECT_NE(face->GetSurface(), store.GetFace(bareFace)->p_surface);
}

TEST_F(ZvGexaStoreTrimmingTest, MakeFaceCarriesLoopsFlagsAndACopyOfTheAttributes) {
  SquareStore square;
  ZvStdAutoPtr<ZvGexaTrimmedSurface> face;
  ASSERT_EQ(square.store.MakeFace(square.face, face), ZV_OK);
  ASSERT_EQ(face->GetTrimLoops().size(), 1u);
  EXPECT_NE(face->GetTrimLoops()[0]->GetParameterSpaceLoop(), nullptr);
  EXPECT_TRUE(face->AreTrimLoopsCorrectlyOriented());
  EXPECT_FALSE(face->IsOuterTrimLoopNatural());
  EXPECT_EQ(NameOf(face.get()), "square");
  EXPECT_NE(face->GetFirstAttribute(), square.store.GetFace(square.face)->p_attribute);
}

// The unit cube as one closed shell sorted into a solid.
void CubeSolid(ZvGexaSolidComponents& cube, ZvStdAutoPtr<ZvGexaAbstractSolid>& solid) {
  ZvStdVector<ZvGexaShell*> shells;
  EXPECT_EQ(SortFacesIntoShells(cube, Oriented({{0, true}, {1, true}, {2, true}, {3, true},
                                                {4, true}, {5, true}}),
                                shells),
            ZV_OK);
  EXPECT_EQ(shells.size(), 1u);
  EXPECT_TRUE(shells[0]->IsManifold() && shells[0]->IsClosed());
  EXPECT_EQ(SortShellsIntoSolid(cube, shells, solid), ZV_OK);
}

// The cube's solid with its bottom face named "bottom" and the body named "body".
void NamedCubeSolid(ZvGexaSolidComponents& cube, ZvStdAutoPtr<ZvGexaAbstractSolid>& solid) {
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  cube.GetInternal()->p_faces[0]->p_attribute = zvgexatest::Named("bottom");
  CubeSolid(cube, solid);
  ASSERT_NE(solid.get(), nullptr);
  solid->AddAttribute(zvgexatest::Named("body"));
}

TEST_F(ZvGexaStoreTrimmingTest, TheCubeGivesSixClosedLoopsInsideTheirBoundPlanes) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid;
  CubeSolid(cube, solid);
  ASSERT_NE(solid.get(), nullptr);
  ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
  EXPECT_TRUE(static_cast<ZvGexaBrep*>(solid.get())->IsOuterShellFirst());

  OwnedSurfaces surfaces;
  ASSERT_EQ(solid->MakeTrimmedSurfaces(surfaces.list), ZV_OK);
  ASSERT_EQ(surfaces.list.size(), 6u);
  for (uint32_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    const ZvGexaTrimmedSurface* face = surfaces.list[f];
    ASSERT_EQ(face->GetTrimLoops().size(), 1u);
    const ZvGexaCurve* loop = face->GetTrimLoops()[0]->GetModelSpaceLoop();
    EXPECT_TRUE(ClosesWithin(loop, 1e-12));
    ASSERT_EQ(face->GetSurface()->GetMinorType(), kZvGexaSurfacePlane);
    const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(face->GetSurface());
    EXPECT_FALSE(plane->IsInfinite());
    minmaxbox bound, loopBox;
    ASSERT_EQ(plane->GetMinMaxBox(bound), ZV_OK);
    ASSERT_EQ(loop->GetMinMaxBox(loopBox), ZV_OK);
    EXPECT_LE(bound.xmin, loopBox.xmin + 1e-12);
    EXPECT_GE(bound.xmax, loopBox.xmax - 1e-12);
    EXPECT_LE(bound.ymin, loopBox.ymin + 1e-12);
    EXPECT_GE(bound.ymax, loopBox.ymax - 1e-12);
    EXPECT_LE(bound.zmin, loopBox.zmin + 1e-12);
    EXPECT_GE(bound.zmax, loopBox.zmax - 1e-12);
    for (const ZvGexaCurve* member : Members(loop)) {
      point s, e;
      ASSERT_EQ(member->GetEndPoints(s, e), ZV_OK);
      EXPECT_LT(plane->DistanceToPlane(s), 1e-12);
    }
    EXPECT_FALSE(face->NeedsInverting());
  }
}

TEST_F(ZvGexaStoreTrimmingTest, ShellsMakeOneSurfacePerFaceAndLogTheFacesTheyCannotMake) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(BuildCube(cube), ZV_OK);
  // Face 2 gains an empty loop and cannot be made; face 3 is named, face 4 too but emptily.
  uint32_t empty = 0;
  ASSERT_EQ(cube.AddLoop(empty), ZV_OK);
  ASSERT_EQ(cube.AddInnerLoopToFace(2, empty), ZV_OK);
  ASSERT_EQ(cube.AddInnerLoopToFace(3, empty), ZV_OK);
  cube.GetInternal()->p_faces[3]->p_attribute = zvgexatest::Named("side");
  cube.GetInternal()->p_faces[4]->p_attribute = zvgexatest::Named("");

  ZvGexaShell shell(cube);
  ASSERT_EQ(shell.SetFaces(Oriented({{0, false}, {1, true}, {0, true}, {2, true}, {3, true},
                                     {5, true}}),
                           false, false),
            ZV_OK);
  shell.AddAttribute(zvgexatest::Named("shell"));
  RecordingLogger logger;
  OwnedSurfaces surfaces;
  ASSERT_EQ(shell.MakeTrimmedSurfacesLog(surfaces.list, &logger), ZV_OK);
  // Faces 0 (once, inverted as first listed), 1 and 5.
  ASSERT_EQ(surfaces.list.size(), 3u);
  EXPECT_TRUE(surfaces.list[0]->NeedsInverting());
  EXPECT_FALSE(surfaces.list[1]->NeedsInverting());
  EXPECT_EQ(NameOf(surfaces.list[0]), "shell");
  ASSERT_GE(logger.lines.size(), 2u);
  EXPECT_EQ(logger.lines[0].rfind("5 Unable to create B-rep face", 0), 0u);
  EXPECT_EQ(logger.lines[0].find("("), std::string::npos);
  bool named = false;
  for (const std::string& line : logger.lines) named |= line.rfind("5 Unable to create B-rep face (side)", 0) == 0;
  EXPECT_TRUE(named);

  // Without a logger the same surfaces come silently.
  OwnedSurfaces silent;
  ASSERT_EQ(shell.MakeTrimmedSurfaces(silent.list), ZV_OK);
  EXPECT_EQ(silent.list.size(), 3u);
}

TEST_F(ZvGexaStoreTrimmingTest, BodiesJoinTheirNamesBeforeTheShellsAndFaces) {
  ZvGexaSolidComponents cube;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid;
  NamedCubeSolid(cube, solid);
  ZvGexaBrep* brep = static_cast<ZvGexaBrep*>(solid.get());
  const_cast<ZvGexaShell*>(brep->GetClosedShells()[0].first)
      ->AddAttribute(zvgexatest::Named("shell"));
  OwnedSurfaces surfaces;
  ASSERT_EQ(brep->MakeTrimmedSurfaces(surfaces.list), ZV_OK);
  ASSERT_EQ(surfaces.list.size(), 6u);
  EXPECT_EQ(NameOf(surfaces.list[0]), "body: shell: bottom");
  EXPECT_EQ(NameOf(surfaces.list[1]), "body: shell");

  // A non-manifold body leaves its own name out; its members' names stay.
  ZvGexaNMTBrep nmt(cube);
  ASSERT_EQ(nmt.AddBrep(brep, true), ZV_OK);
  nmt.AddAttribute(zvgexatest::Named("assembly"));
  OwnedSurfaces nmtSurfaces;
  ASSERT_EQ(nmt.MakeTrimmedSurfaces(nmtSurfaces.list), ZV_OK);
  ASSERT_EQ(nmtSurfaces.list.size(), 6u);
  EXPECT_EQ(NameOf(nmtSurfaces.list[0]), "body: shell: bottom");
}

TEST_F(ZvGexaStoreTrimmingTest, RunningOutOfMemoryGivesTheCode) {
  ZvGexaSolidComponents cube;
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid;
  NamedCubeSolid(cube, solid);
  SquareStore square;
  zvgexatest::Sweep(
      [&]() -> ZvResultCode {
        ZvStdAutoPtr<ZvGexaTrimmedSurface> face;
        ZV_CHECK(square.store.MakeFace(square.face, face));
        // The body logs the faces it cannot make and goes on: the sweep checks that nothing
        // leaks and that the list only grows with whole surfaces. Three rounds into one list
        // grow it past its first block, which must keep the surfaces already in it.
        OwnedSurfaces surfaces;
        for (int round = 0; round < 3; ++round) {
          const uint32_t before = surfaces.list.size();
          const ZvResultCode rc = solid->MakeTrimmedSurfaces(surfaces.list);
          EXPECT_GE(surfaces.list.size(), before) << "round " << round;
          ZV_CHECK(rc);
          // A face skipped because its making ran out of memory is that round's failure, so
          // that the sweep goes on to the later allocations.
          if (surfaces.list.size() != before + 6) return ZV_OUT_OF_MEMORY;
        }
        return ZV_OK;
      },
      [] {});
}

}  // namespace
