// Curved solids written for the kernel's topology builder, for the tests of the seam cuts and
// of the repairs of whole B-reps.
#pragma once
#include <cmath>

#include "QkCurvedFixtures.h"

namespace zvtrimbodies {

using curved::Body;

// The block 10 x 10 x 10 with a through-hole of radius 2 about the vertical line (5, 5).
inline Body BlockWithRoundHole(const QkContext& c) {
  Body b;
  curved::Box(c, b, QkVector3d(0, 0, 0), QkVector3d(10, 10, 10));
  const uint32_t v = static_cast<uint32_t>(b.vertices.size());
  b.vertices.push_back(QkVector3d(7, 5, 0));
  b.vertices.push_back(QkVector3d(7, 5, 10));
  const uint32_t e = static_cast<uint32_t>(b.edges.size());
  b.edges.push_back({curved::Circle(c, QkVector3d(5, 5, 0), 2), v, v});
  b.edges.push_back({curved::Circle(c, QkVector3d(5, 5, 10), 2), v + 1, v + 1});
  b.faces[0].loops.push_back({{e, 1}});
  b.faces[1].loops.push_back({{e + 1, 0}});
  b.faces.push_back(
      {curved::Cone(c, QkVector3d(5, 5, 0), 2, 0, 10), true, {{{e, 1}}, {{e + 1, 0}}}});
  return b;
}

// A frustum about +Z from radius r0 at z = 0 to r1 at z = h, with its two discs.
inline Body Frustum(const QkContext& c, double r0, double r1, double h) {
  Body b;
  b.vertices = {QkVector3d(r0, 0, 0), QkVector3d(r1, 0, h)};
  b.edges = {{curved::Circle(c, QkVector3d(0, 0, 0), r0), 0, 0},
             {curved::Circle(c, QkVector3d(0, 0, h), r1), 1, 1}};
  const double angle = std::atan((r1 - r0) / h) * 180.0 / M_PI;
  b.faces = {{curved::Cone(c, QkVector3d(0, 0, 0), r0, angle, h), false, {{{0, 1}}, {{1, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), false, {{{0, 0}}}},
             {curved::Plane(c, QkVector3d(0, 0, h), QkVector3d(0, 0, 1)), false, {{{1, 1}}}}};
  return b;
}

// A sphere of radius r as two hemispheres meeting at the equator.
inline Body Hemispheres(const QkContext& c, double r) {
  Body b;
  b.vertices = {QkVector3d(r, 0, 0)};
  b.edges = {{curved::Circle(c, QkVector3d(0, 0, 0), r), 0, 0}};
  b.faces = {{curved::Sphere(c, QkVector3d(0, 0, 0), r), false, {{{0, 1}}}},
             {curved::Sphere(c, QkVector3d(0, 0, 0), r), false, {{{0, 0}}}}};
  return b;
}

}  // namespace zvtrimbodies
