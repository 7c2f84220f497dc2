// Stores built through the handle for the topology tests: the unit cube and small pieces of it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSolidComponents.h"

namespace zvgexatest {

// Vertex i of the unit cube sits at (i & 1, (i >> 1) & 1, (i >> 2) & 1).
inline point CubeCorner(uint32_t i) { return P(i & 1, (i >> 1) & 1, (i >> 2) & 1); }

// The six faces of the unit cube: their corners counter-clockwise seen from outside, and their
// outward normals.
struct CubeFace {
  std::array<uint32_t, 4> corners;
  point normal;
};
inline const std::array<CubeFace, 6>& CubeFaces() {
  static const std::array<CubeFace, 6> faces = {{
      {{0, 2, 3, 1}, {0, 0, -1}},
      {{4, 5, 7, 6}, {0, 0, 1}},
      {{0, 1, 5, 4}, {0, -1, 0}},
      {{2, 6, 7, 3}, {0, 1, 0}},
      {{0, 4, 6, 2}, {-1, 0, 0}},
      {{1, 3, 7, 5}, {1, 0, 0}},
  }};
  return faces;
}

// Builds the first `faceCount` faces of the unit cube into the store: 8 FindOrAddVertex, the
// straight edges through FindOrAddStraightEdge, one loop per face and an unbounded plane per
// face bound by AddNewFace. The first failure's code.
inline ZvResultCode BuildCube(ZvGexaSolidComponents& store, uint32_t faceCount = 6) {
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t index = 0;
    ZV_CHECK(store.FindOrAddVertex(CubeCorner(i), 1e-9, index));
    if (index != i) return ZV_FAIL;
  }
  for (uint32_t f = 0; f < faceCount; ++f) {
    const CubeFace& face = CubeFaces()[f];
    uint32_t loop = 0;
    ZV_CHECK(store.AddLoop(loop));
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t edge = 0;
      bool forward = true;
      ZV_CHECK(store.FindOrAddStraightEdge(face.corners[k], face.corners[(k + 1) % 4], 1e-6,
                                           edge, forward));
      ZV_CHECK(store.AddLoopEdge(loop, true, edge, forward));
    }
    ZvGexaPlane* plane = new ZvGexaPlane;
    if (!plane) return ZV_OUT_OF_MEMORY;
    ZvResultCode rc = plane->SetPlane(CubeCorner(face.corners[0]), face.normal);
    if (rc != ZV_OK) {
      delete plane;
      return rc;
    }
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    if (loops.IsOkay() != ZV_OK) {
      delete plane;
      return ZV_OUT_OF_MEMORY;
    }
    uint32_t index = 0;
    ZV_CHECK(store.AddNewFace(plane, true, true, loops, 1e-6, index));
  }
  return ZV_OK;
}

// Appends a face over one loop through the given vertices (straight edges shared through
// FindOrAddStraightEdge) on a bounded plane that the face's geometry does not matter to.
inline ZvResultCode AddPolygonFace(ZvGexaSolidComponents& store,
                                   std::initializer_list<uint32_t> corners,
                                   uint32_t& face) {
  std::vector<uint32_t> c(corners);
  uint32_t loop = 0;
  ZV_CHECK(store.AddLoop(loop));
  for (size_t k = 0; k < c.size(); ++k) {
    uint32_t edge = 0;
    bool forward = true;
    ZV_CHECK(store.FindOrAddStraightEdge(c[k], c[(k + 1) % c.size()], 0, edge, forward));
    ZV_CHECK(store.AddLoopEdge(loop, true, edge, forward));
  }
  ZvGexaPlane* plane = new ZvGexaPlane;
  if (!plane) return ZV_OUT_OF_MEMORY;
  plane->SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  if (loops.IsOkay() != ZV_OK) {
    delete plane;
    return ZV_OUT_OF_MEMORY;
  }
  return store.AddNewFace(plane, true, true, loops, 0, face);
}

// An oriented face list.
inline ZvStdVector<ZvStdPair<unsigned, bool>> Oriented(
    std::initializer_list<std::pair<unsigned, bool>> entries) {
  ZvStdVector<ZvStdPair<unsigned, bool>> list;
  for (const auto& e : entries) list.push_back(ZvStdPair<unsigned, bool>(e.first, e.second));
  EXPECT_EQ(list.IsOkay(), ZV_OK);
  return list;
}

// The start point of a use: its edge's start (forward) or end vertex, or its vertex.
inline point UseStart(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use) {
  if (!use.p_is_edge) return store.GetVertex(use.p_index);
  const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
  return store.GetVertex(use.p_forward ? edge.p_start_vertex : edge.p_end_vertex);
}

}  // namespace zvgexatest
