// Meshes on import: facets to polygon faces (degenerate and short ones skipped, faces without
// area deleted, vertices shared, corner data on the edges), the driver's handling of a mesh
// that fails, and the faces of a Gexa B-rep as polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/QkPoly.h"
#include "topology/ZvGexaTopologyFixtures.h"
#include "ZvGexaBrep.h"
#include "ZvGexaMesh.h"
#include "ZvGexaToRuvo.h"
#include "ZvIdentifier.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

// The mesh's store: (0,0,0), (1,0,0), (1,1,0), (0,1,0), (2,0,0) on the line of the first two,
// and (1 + 1e-5, 0, 0) within the tolerance 1e-3 of the second.
void AddVertices(ZvGexaSolidComponents& store) {
  const point points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {1 + 1e-5, 0, 0}};
  for (const point& p : points) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(p, index), ZV_OK);
  }
}

void AddFacet(ZvGexaMesh& mesh, std::initializer_list<unsigned> corners) {
  ZvStdVector<unsigned> list;
  for (unsigned c : corners) list.push_back(c);
  ASSERT_EQ(mesh.AddFacet(list), ZV_OK);
}

std::vector<QkPolyFace*> Faces(const QkPolyBrep& brep) {
  QkTA<QkPolyFace*> faces;
  EXPECT_EQ(brep.GetPolyFaces(faces), 1000);
  std::vector<QkPolyFace*> list;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) list.push_back(faces[i]);
  return list;
}

std::vector<QkPolyEdge*> Edges(const QkPolyFace* face) {
  QkTA<QkPolyEdge*> edges;
  EXPECT_EQ(face->GetPolyEdges(edges), 1000);
  std::vector<QkPolyEdge*> list;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) list.push_back(edges[i]);
  return list;
}

using ZvGexaToRuvoMeshTest = ConvertTest;

TEST_F(ZvGexaToRuvoMeshTest, FacetsBecomeNumberedFacesOverSharedVertices) {
  ZvGexaSolidComponents store;
  AddVertices(store);
  ZvGexaMesh mesh(store);
  AddFacet(mesh, {0, 1, 2});  // face 1
  AddFacet(mesh, {0, 0, 2});  // one vertex twice: skipped
  AddFacet(mesh, {1, 5, 2});  // two corners closer than the tolerance: skipped
  AddFacet(mesh, {0, 2, 3});  // face 2
  AddFacet(mesh, {0, 1, 4});  // collinear: face 3, deleted at the end
  AddFacet(mesh, {0, 1});     // two corners: skipped
  ZvStdAutoPtr<QkPolyBrep> made;
  ASSERT_EQ(worker.ConvertMesh(&mesh, made), ZV_OK);
  ASSERT_NE(made.get(), nullptr);
  EXPECT_EQ(made->GetTolerance(), 1e-3);
  std::vector<QkPolyFace*> faces = Faces(*made.get());
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0]->GetLongValue(), 1u);
  EXPECT_EQ(faces[1]->GetLongValue(), 2u);
  EXPECT_EQ(faces[0]->GetPolyShell(), faces[1]->GetPolyShell());
  std::vector<QkPolyEdge*> first = Edges(faces[0]), second = Edges(faces[1]);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  // Each edge carries the mesh index of its corner plus one; no corner data without normals
  // and texture coordinates.
  EXPECT_EQ(first[0]->GetLongValue(), 1u);
  EXPECT_EQ(first[1]->GetLongValue(), 2u);
  EXPECT_EQ(second[2]->GetLongValue(), 4u);
  EXPECT_EQ(first[0]->GetAuxData(), nullptr);
  // Corners at one mesh vertex share the poly vertex: vertex 0 starts both faces, vertex 2 ends
  // the first face's second edge and starts the second face's second edge.
  EXPECT_EQ(first[0]->GetStartVertex(), second[0]->GetStartVertex());
  EXPECT_EQ(first[2]->GetStartVertex(), second[1]->GetStartVertex());
  // The two faces meet along the edge from 0 to 2.
  EXPECT_TRUE(first[2]->IsManifold());
  const QkVector3d normal = faces[0]->GetNormal(1, 1);
  EXPECT_NEAR(normal.z, 1.0, 1e-12);
}

TEST_F(ZvGexaToRuvoMeshTest, CornerDataCarriesNormalsAndTextureCoordinates) {
  struct Case {
    const char* name;
    bool normals, textures;
    QkVector3d normal;
    double u, v;
  } cases[] = {
      {"texture coordinates only", false, true, QkVector3d(0, 0, 0), 0.25, 0.75},
      {"normals only", true, false, QkVector3d(0, 0, 1), 0, 0},
      {"both", true, true, QkVector3d(0, 0, 1), 0.25, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    AddVertices(store);
    ZvGexaMesh mesh(store);
    AddFacet(mesh, {0, 1, 2});
    for (unsigned i = 0; i < 3; ++i) {
      if (c.normals) {
        ASSERT_EQ(mesh.SetVertexNormal(i, point{0, 0, 1}), ZV_OK);
      }
      if (c.textures) {
        ASSERT_EQ(mesh.SetTextureCoordinate(i, 0.25, 0.75), ZV_OK);
      }
    }
    ZvStdAutoPtr<QkPolyBrep> made;
    ASSERT_EQ(worker.ConvertMesh(&mesh, made), ZV_OK);
    std::vector<QkPolyFace*> faces = Faces(*made.get());
    ASSERT_EQ(faces.size(), 1u);
    for (QkPolyEdge* edge : Edges(faces[0])) {
      const QkPolyVertAuxData* aux = edge->GetAuxData();
      ASSERT_NE(aux, nullptr);
      EXPECT_EQ(aux->GetNormal().x, c.normal.x);
      EXPECT_EQ(aux->GetNormal().z, c.normal.z);
      EXPECT_EQ(aux->GetU(), c.u);
      EXPECT_EQ(aux->GetV(), c.v);
      EXPECT_EQ(aux->GetValue(0), -1.0);
      EXPECT_EQ(aux->GetUsers(), 1);
    }
  }
}

TEST_F(ZvGexaToRuvoMeshTest, ACornerOutsideTheVerticesFailsTheMesh) {
  ZvGexaSolidComponents store;
  AddVertices(store);
  ZvGexaMesh mesh(store);
  AddFacet(mesh, {0, 1, 2});
  AddFacet(mesh, {0, 2, 6});
  ZvStdAutoPtr<QkPolyBrep> made;
  EXPECT_EQ(worker.ConvertMesh(&mesh, made), ZV_FAIL);
  // The polygon B-rep made so far stays with the caller.
  EXPECT_NE(made.get(), nullptr);
}

// A receptacle that records the polygon B-reps it is handed, with their face counts.
class PolyReceptacle : public RecordingReceptacle {
 public:
  ZvResultCode PassPolyBrep(const ZvAbstractIdentifier&, QkPolyBrep* brep) override {
    calls.push_back("PassPolyBrep " + std::to_string(Faces(*brep).size()));
    delete brep;
    return ZV_OK;
  }
};

TEST_F(ZvGexaToRuvoMeshTest, AMeshThatFailsIsReportedAndTheImportGoesOn) {
  PolyReceptacle receptacle;
  ZvNoIdentifier id;
  ZvGexaSolidComponents store;
  AddVertices(store);
  ZvGexaMesh bad(store), good(store);
  AddFacet(bad, {0, 1, 99});
  AddFacet(good, {0, 1, 2});
  AddFacet(good, {0, 2, 3});
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-3);
    EXPECT_EQ(driver.CreateMesh(id, &bad), ZV_OK);
    EXPECT_EQ(driver.CreateMesh(id, &good), ZV_OK);
    EXPECT_EQ(driver.GetMeshesFound(), 2);
    EXPECT_EQ(driver.GetMeshesCreated(), 1);
  }
  EXPECT_EQ(receptacle.calls,
            (std::vector<std::string>{"PassException 8 1001", "PassPolyBrep 2"}));
}

TEST_F(ZvGexaToRuvoMeshTest, TheFacesOfABrepBecomePolygons) {
  ZvGexaSolidComponents cube;
  ASSERT_EQ(zvgexatest::BuildCube(cube), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(cube);
  ASSERT_EQ(shell->SetFaces(zvgexatest::Oriented(
                {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}})),
            ZV_OK);
  ZvGexaBrep brep(cube);
  ASSERT_EQ(brep.Create(shell, true, false), ZV_OK);
  QkPolyBrep* made = nullptr;
  ASSERT_EQ(worker.ConvertPolyBrep(&brep, made), ZV_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTolerance(), 0.001);
  std::vector<QkPolyFace*> faces = Faces(*made);
  ASSERT_EQ(faces.size(), 6u);
  QkTA<QkPolyVertex*> vertices;
  made->GetPolyVertices(vertices);
  EXPECT_EQ(vertices.GetSize(), 8u);
  // Every edge of the closed cube is shared by two faces running opposite ways.
  for (QkPolyFace* face : faces) {
    ASSERT_EQ(Edges(face).size(), 4u);
    for (QkPolyEdge* edge : Edges(face)) EXPECT_TRUE(edge->IsManifold());
    EXPECT_NEAR(face->GetNormal(1, 1).Length(), 1.0, 1e-12);
  }
  delete made;
}

}  // namespace
