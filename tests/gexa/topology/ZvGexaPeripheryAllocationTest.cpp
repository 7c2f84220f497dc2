// Allocation failures in the facet tools and meshes: each failing run ends with 1002 and leaks
// nothing (the sanitizer build checks the leaks).
#include <gtest/gtest.h>

#include <memory>

#include "ZvFacetTools.h"
#include "ZvGexaAllocationSweep.h"
#include "ZvGexaMesh.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaTopologyFixtures.h"

using namespace zvgexatest;

namespace {

class ZvGexaPeripheryAllocationTest : public GexaTest {};

// The corners of the unit tetrahedron and its triangles facing outward; Build gives the first
// failure's code.
struct Tetrahedron {
  // Build stops at the first step that does not give ZV_OK and returns that step's code, so a run
  // that fails inside a sweep reports the first failure.
  ZvResultCode Build() {
    // If the store's body could not be allocated, Build reports out of memory before any vertex is
    // added.
    if (!store.HasBody()) return ZV_OUT_OF_MEMORY;
    for (const point& p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)}) {
      uint32_t index = 0;
      ZV_CHECK(store.AddVertex(p, index));
    }
    // The vertex indices are 0 to 3 in the order the corners were added above. For example, {0, 2,
    // 1} runs (0,0,0), (0,1,0), (1,0,0); the cross product (0,1,0) x (1,0,0) is (0,0,-1), so the
    // bottom face points down and away from the body.
    const unsigned corners[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& c : corners) {
      // owned frees the facets however the run ends; list only borrows the raw pointers.
      owned.push_back(std::make_unique<ZvFacet>(c));
      list.push_back(owned.back().get());
    }
    // A failed push into list shows up only through IsOkay, so the pushes are checked once, here,
    // at the end.
    return list.IsOkay();
  }
  ZvGexaSolidComponents store;
  std::vector<std::unique_ptr<ZvFacet>> owned;
  ZvStdVector<ZvFacet*> list;
};

}  // namespace

TEST_F(ZvGexaPeripheryAllocationTest, MakeShell) {
  std::unique_ptr<ZvGexaShell> result;
  Sweep(
      [&]() -> ZvResultCode {
        Tetrahedron body;
        ZV_CHECK(body.Build());
        ZvGexaShell* shell = nullptr;
        // The shell goes into result right away, whatever code comes back, so a partly made shell
        // from a failing run is freed too. The reset also frees the previous run's shell.
        ZvResultCode rc = ZvFacetTools::MakeShell(body.store, body.list, 0, 4, shell);
        result.reset(shell);
        return rc;
      },
      [&]() {
        // This check runs after a run that succeeds: the four outward facets must close into one
        // four-face shell.
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->IsClosed());
        EXPECT_EQ(result->CountFaces(), 4u);
      });
}

TEST_F(ZvGexaPeripheryAllocationTest, MeshCopiesAndTransforms) {
  Tetrahedron body;
  // The mesh is built outside the sweeps, so only the calls inside them meet the injected
  // failures.
  ASSERT_EQ(body.Build(), ZV_OK);
  ZvGexaMesh mesh(body.store);
  for (const auto& facet : body.owned) {
    ZvStdVector<unsigned> corners;
    for (unsigned k = 0; k < 3; ++k) corners.push_back(facet->GetVertex(k));
    ASSERT_EQ(mesh.AddFacet(corners), ZV_OK);
  }
  // Vertex 3 is the corner (0,0,1), and its normal is set along +z.
  ASSERT_EQ(mesh.SetVertexNormal(3, P(0, 0, 1)), ZV_OK);
  ASSERT_EQ(mesh.SetTextureCoordinate(1, 0.5, 0.5), ZV_OK);

  std::unique_ptr<ZvGexaMesh> copy;
  Sweep(
      [&]() -> ZvResultCode {
        ZvGexaMesh* made = nullptr;
        ZvResultCode rc = mesh.MakeCopy(made);
        copy.reset(made);
        return rc;
      },
      [&]() { EXPECT_EQ(copy->GetNumberFacets(), 4u); });

  ZvGexaStack stack;
  // The rotation is 90 degrees about z. The normal (0,0,1) lies on that axis, so the transform
  // must leave it unchanged, which is what the check asserts.
  rmatrix* matrix = RotationZ(stack(), 90);
  Sweep([&]() { return copy->Transform(matrix); },
        [&]() { EXPECT_TRUE(Near(copy->GetVertexNormal(3), P(0, 0, 1))); });

  Sweep(
      [&]() -> ZvResultCode {
        ZvStdVector<point> points;
        points.push_back(P(5, 5, 5));
        points.push_back(P(6, 5, 5));
        // Under the sweep the pushes themselves may fail. The IsOkay check turns that into out of
        // memory before the mesh is touched.
        if (points.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
        // A facet of only two points, with tolerance 1e-6. The check expects the newest facet to
        // hold exactly those two.
        return mesh.AddFacet(points, 1e-6);
      },
      [&]() { EXPECT_EQ(mesh.GetFacet(mesh.GetNumberFacets() - 1)->m_vertices.size(), 2u); });
  // Vertex 40 lies beyond every vertex the mesh has been given. Afterwards the check expects the
  // normal to be readable at that index.
  Sweep([&]() { return mesh.SetVertexNormal(40, P(1, 0, 0)); },
        [&]() { EXPECT_TRUE(Near(mesh.GetVertexNormal(40), P(1, 0, 0))); });
}
