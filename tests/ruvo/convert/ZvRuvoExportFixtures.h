// Kernel B-reps for the export tests, built from the kernel tests' hand-written tables: cubes
// anywhere, a block with a cube-shaped cavity, two bodies in one B-rep, a non-manifold sheet.
#pragma once
#include <gtest/gtest.h>

#include "QkCurvedFixtures.h"
#include "QkSolidFixtures.h"

namespace zvexporttest {

// Two B-reps merged into the first (the second is deleted).
inline QkBrep* Merged(QkBrep* a, QkBrep* b) {
  EXPECT_EQ(a->MergeBrep(b, 0, 0, 0), 1000);
  delete b;
  return a;
}

inline QkBrep* CubeAt(const QkContext& c, double x, double size = 1) {
  solid::BodySpec b = solid::UnitCube();
  for (QkVector3d& v : b.vertices) v = QkVector3d(x + size * v.x, size * v.y, size * v.z);
  for (solid::FaceSpec& f : b.faces) f.point = QkVector3d(x + size * f.point.x, size * f.point.y,
                                                         size * f.point.z);
  return solid::Build(c, b);
}

// The box [0, 10]^3 with the box [4, 6]^3 as its cavity (volume 992).
inline QkBrep* BlockWithCavity(const QkContext& c) {
  curved::Body b;
  curved::Box(c, b, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  curved::Box(c, b, QkVector3d(4, 4, 4), QkVector3d(6, 6, 6));
  for (size_t f = 6; f < 12; ++f) b.faces[f].inward = true;
  b.shellStarts = {0, 6};
  return curved::Build(c, b);
}

// The block with the cavity and the box [4.5, 5.5]^3 inside the cavity, merged into one B-rep
// (volume 993).
inline QkBrep* BlockWithBodyInCavity(const QkContext& c) {
  curved::Body inner;
  curved::Box(c, inner, QkVector3d(4.5, 4.5, 4.5), QkVector3d(5.5, 5.5, 5.5));
  return Merged(BlockWithCavity(c), curved::Build(c, inner));
}

// Three unit squares meeting at the edge x = 0, y = 0 (a non-manifold sheet).
inline solid::BodySpec ThreeFins() {
  using solid::V;
  solid::BodySpec b;
  b.closed = false;
  b.vertices = {V(0, 0, 0), V(0, 0, 1), V(1, 0, 0), V(1, 0, 1), V(0, 1, 0), V(0, 1, 1),
                V(-1, 0, 0), V(-1, 0, 1)};
  b.edges = {{0, 1}, {0, 2}, {2, 3}, {3, 1}, {0, 4}, {4, 5}, {5, 1}, {0, 6}, {6, 7}, {7, 1}};
  b.faces = {
      {V(0, 0, 0), V(0, -1, 0), {{{1, 1}, {2, 1}, {3, 1}, {0, 0}}}},
      {V(0, 0, 0), V(1, 0, 0), {{{4, 1}, {5, 1}, {6, 1}, {0, 0}}}},
      {V(0, 0, 0), V(0, 1, 0), {{{7, 1}, {8, 1}, {9, 1}, {0, 0}}}},
  };
  return b;
}

// Two unit cubes, [0, 1]^3 and [3, 4] x [0, 1]^2, as one shell of one closed region: a shell
// that is not one connected piece, so the region walk fails and the faces come out exploded.
inline solid::BodySpec TwoCubesInOneShell() {
  solid::BodySpec b = solid::UnitCube();
  const solid::BodySpec c = solid::UnitCube();
  const uint32_t v0 = static_cast<uint32_t>(b.vertices.size());
  const uint32_t e0 = static_cast<uint32_t>(b.edges.size());
  for (const QkVector3d& v : c.vertices) b.vertices.push_back(QkVector3d(v.x + 3, v.y, v.z));
  for (const auto& e : c.edges) b.edges.push_back({e.first + v0, e.second + v0});
  for (solid::FaceSpec f : c.faces) {
    f.point = QkVector3d(f.point.x + 3, f.point.y, f.point.z);
    for (auto& loop : f.loops)
      for (auto& use : loop) use.first += e0;
    b.faces.push_back(f);
  }
  return b;
}

}  // namespace zvexporttest
