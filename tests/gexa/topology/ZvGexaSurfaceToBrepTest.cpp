// One surface as a one-face B-rep: counts per kind of surface, the shape of the loop, the
// parameter-space lines and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSurfaceToBrep.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTorus.h"

namespace {

using zvgexatest::P;

typedef std::function<ZvGexaSurface*(stacks*)> SurfaceMaker;

ZvGexaSurface* BoundedPlane(stacks*) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), 0, 2, 0, 1), ZV_OK);
  return plane;
}
ZvGexaSurface* Sphere(stacks*) {
  ZvGexaSphere* sphere = new ZvGexaSphere;
  EXPECT_EQ(sphere->SetSphere(P(0, 0, 1), 3), ZV_OK);
  return sphere;
}
ZvGexaSurface* Torus(stacks*) {
  ZvGexaTorus* torus = new ZvGexaTorus;
  EXPECT_EQ(torus->SetTorus(P(0, 0, 0), P(0, 0, 1), 5, 1), ZV_OK);
  return torus;
}
ZvGexaSurface* Cylinder(stacks*) {
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  EXPECT_EQ(cylinder->SetCylinder(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 2, 3, 1),
            ZV_OK);
  return cylinder;
}
ZvGexaSurface* Patch(stacks* stack) {
  return new ZvGexaSURFACE(zvgexatest::BicubicRecord(stack), stack);
}

struct Row {
  const char* name;
  SurfaceMaker make;
  uint32_t vertices, edges, uses;
  bool solid;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"plane", BoundedPlane, 4, 4, 4, false},  {"sphere", Sphere, 2, 1, 4, true},
      {"torus", Torus, 1, 2, 4, true},          {"cylinder", Cylinder, 2, 3, 4, false},
      {"B-spline patch", Patch, 4, 4, 4, false},
  };
  return rows;
}

const ZvGexaShell* OnlyShell(const ZvGexaBrep& brep) {
  ZvStdVector<const ZvGexaShell*> shells;
  EXPECT_EQ(brep.GetShells(shells), ZV_OK);
  EXPECT_EQ(shells.size(), 1u);
  return shells.size() == 1 ? shells[0] : nullptr;
}

TEST(ZvGexaSurfaceToBrepTest, EachKindGivesThePinnedCountsAndASoundLoop) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    std::unique_ptr<ZvGexaSurface> surface(row.make(stack()));
    ZvStdAutoPtr<ZvGexaBrep> brep;
    ASSERT_EQ(SurfaceToBrep(stack(), surface.get(), brep), ZV_OK);
    ASSERT_NE(brep.get(), nullptr);
    EXPECT_EQ(brep->IsOpenShell(), !row.solid);
    const ZvGexaShell* shell = OnlyShell(*brep.get());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->IsClosed(), row.solid);
    EXPECT_TRUE(shell->IsManifold());

    const ZvGexaSolidComponents& store = brep->GetComponents();
    EXPECT_EQ(store.GetNumberVertices(), row.vertices);
    EXPECT_EQ(store.GetNumberEdges(), row.edges);
    ASSERT_EQ(store.GetNumberLoops(), 1u);
    ASSERT_EQ(store.GetNumberFaces(), 1u);
    const ZvGexaSolidLoop* loop = store.GetLoop(0);
    ASSERT_EQ(loop->p_edge_uses.size(), row.uses);

    // The face holds a copy, not the caller's surface.
    EXPECT_NE(store.GetFace(0)->p_surface, surface.get());

    // Each edge curve ends at its vertices.
    for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
      const ZvGexaSolidEdge& edge = store.GetEdge(e);
      point start, end;
      ASSERT_EQ(edge.p_curve->GetEndPoints(start, end), ZV_OK);
      EXPECT_TRUE(zvgexatest::Near(start, store.GetVertex(edge.p_start_vertex), 1e-6)) << e;
      EXPECT_TRUE(zvgexatest::Near(end, store.GetVertex(edge.p_end_vertex), 1e-6)) << e;
    }

    // The parameter-space lines run counter-clockwise around the surface's own rectangle, each
    // use carrying one, each starting where the previous one ended.
    double a0, a1, b0, b1;
    ASSERT_EQ(surface->GetParameterRange(a0, a1, b0, b1), ZV_OK);
    const point corners[4] = {P(a0, b1, 0), P(a0, b0, 0), P(a1, b0, 0), P(a1, b1, 0)};
    for (uint32_t k = 0; k < 4; ++k) {
      const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[k];
      ASSERT_EQ(use->p_uv_curves.size(), 1u);
      point s, t;
      ASSERT_EQ(use->p_uv_curves[0]->GetEndPoints(s, t), ZV_OK);
      EXPECT_TRUE(zvgexatest::Near(s, corners[k])) << k;
      EXPECT_TRUE(zvgexatest::Near(t, corners[(k + 1) % 4])) << k;
    }

    // A seam is used once each way; a use of the same vertex or edge twice never runs the same
    // way twice.
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t j = i + 1; j < 4; ++j) {
        const ZvGexaSolidEdgeUse* a = loop->p_edge_uses[i];
        const ZvGexaSolidEdgeUse* b = loop->p_edge_uses[j];
        if (a->p_is_edge && b->p_is_edge && a->p_index == b->p_index) {
          EXPECT_NE(a->p_forward, b->p_forward) << i << " " << j;
        }
      }
  }
}

TEST(ZvGexaSurfaceToBrepTest, TheSphereHasAMeridianUsedTwiceAndAVertexUseAtEachPole) {
  ZvGexaStack stack;
  std::unique_ptr<ZvGexaSurface> sphere(Sphere(stack()));
  ZvStdAutoPtr<ZvGexaBrep> brep;
  ASSERT_EQ(SurfaceToBrep(stack(), sphere.get(), brep), ZV_OK);
  const ZvGexaSolidComponents& store = brep->GetComponents();
  const ZvGexaSolidLoop* loop = store.GetLoop(0);
  uint32_t vertexUses = 0, edgeUses = 0;
  for (uint32_t k = 0; k < loop->p_edge_uses.size(); ++k)
    (loop->p_edge_uses[k]->p_is_edge ? edgeUses : vertexUses) += 1;
  EXPECT_EQ(vertexUses, 2u);
  EXPECT_EQ(edgeUses, 2u);
  // The poles lie on the axis, 3 above and below the centre.
  std::vector<double> heights;
  for (uint32_t v = 0; v < store.GetNumberVertices(); ++v) {
    const point p = store.GetVertex(v);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    heights.push_back(p.z);
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(std::abs(heights[0] - heights[1]), 6, 1e-9);
}

// A patch whose u = u0 side is 1.5e-6 long: its corners lie within 1e-6 of the side's middle,
// so the side counts as singular, but they are farther apart than 1e-6 and stay two vertices.
surface* NearlyCollapsedRecord(stacks* stack) {
  std::vector<std::vector<cpoint>> net = {
      {{0, 0, 0, GX_NO_WEIGHT}, {0, 1.5e-6, 0, GX_NO_WEIGHT}},
      {{1, 0, 0, GX_NO_WEIGHT}, {1, 1, 0, GX_NO_WEIGHT}},
  };
  return zvgexatest::MakeSurfaceRecord(stack, 1, 1, net, {0, 0, 1, 1}, {0, 0, 1, 1});
}

TEST(ZvGexaSurfaceToBrepTest, RefusalsEndWithACode) {
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaBrep> brep;
  EXPECT_EQ(SurfaceToBrep(stack(), nullptr, brep), ZV_FAIL);
  std::unique_ptr<ZvGexaSurface> plane(BoundedPlane(stack()));
  EXPECT_EQ(SurfaceToBrep(nullptr, plane.get(), brep), ZV_FAIL);
  EXPECT_EQ(brep.get(), nullptr);

  ZvGexaSURFACE collapsed(NearlyCollapsedRecord(stack()), stack());
  EXPECT_EQ(SurfaceToBrep(stack(), &collapsed, brep), ZV_FAIL);
  EXPECT_EQ(brep.get(), nullptr);

  // An unbounded plane has no NURBS form to walk around.
  ZvGexaPlane infinite;
  ASSERT_EQ(infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  EXPECT_NE(SurfaceToBrep(stack(), &infinite, brep), ZV_OK);
}

TEST(ZvGexaSurfaceToBrepTest, EveryFailedAllocationEndsWithOutOfMemory) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    ZvGexaStack source;
    std::unique_ptr<ZvGexaSurface> surface(row.make(source()));
    zvgexatest::Sweep(
        [&]() {
          ZvGexaStack stack;
          ZvStdAutoPtr<ZvGexaBrep> brep;
          return SurfaceToBrep(stack(), surface.get(), brep);
        },
        []() {});
  }
}

}  // namespace
