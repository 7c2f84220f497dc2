// The reference volume's planar case, for planar, straight-edged bodies of SAT files: the vertex
// loops of their faces read straight from the SAT records, and the volume (the divergence
// theorem over the loop polygons) and face areas (their vector areas) that those loops bound.
// The reference volume measures every plane bounded by straights through LoopVolume; the tests
// of faceted planes and of the repair driver use the same routines. It shares no code with the
// library's conversion or the kernel, so that a volume that both compute agrees for independent
// reasons.
#pragma once
#include <cmath>
#include <vector>

#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"

namespace zvoracle {

struct Point {
  double x = 0, y = 0, z = 0;
};

inline Point Cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One face: its loops, each the vertices in coedge order (the face on the left seen from its
// outward side, as SAT runs them).
struct Face {
  bool planarStraight = true;  // a plane bounded by closed loops of straights
  std::vector<std::vector<Point>> loops;
};

// One body of the file, in record order.
struct Body {
  int record = -1;
  bool planarStraight = true;  // every face a plane, every edge a straight, every loop closed
  bool closed = true;          // every face single-sided
  std::vector<Face> faces;
};

// Half the sum of p_i x p_(i+1): the loop's vector area (its normal times its area).
inline Point VectorArea(const std::vector<Point>& loop) {
  Point s;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Point c = Cross(loop[i], loop[(i + 1) % loop.size()]);
    s.x += c.x / 2;
    s.y += c.y / 2;
    s.z += c.z / 2;
  }
  return s;
}

// The face's area: the length of the sum of its loops' vector areas (holes run the other way).
inline double Area(const Face& face) {
  Point s;
  for (const auto& loop : face.loops) {
    const Point a = VectorArea(loop);
    s.x += a.x;
    s.y += a.y;
    s.z += a.z;
  }
  return std::sqrt(Dot(s, s));
}

// Three times the volume a planar loop adds: (a point of the loop) . (its vector area), the
// integral of r . n over the polygon (r . n is the same at every point of a plane).
inline double LoopVolume(const std::vector<Point>& loop) {
  return loop.empty() ? 0.0 : Dot(loop[0], VectorArea(loop));
}

// The enclosed volume: a third of the sum of the loops' terms, by the divergence theorem of the
// field r / 3.
inline double Volume(const Body& body) {
  double v = 0;
  for (const Face& face : body.faces)
    for (const auto& loop : face.loops) v += LoopVolume(loop) / 3;
  return v;
}

// The bodies of the file with their faces' vertex loops.
inline std::vector<Body> ReadBodies(const ZvSatFile& file) {
  std::vector<Body> bodies;
  const int n = static_cast<int>(file.GetNumberEntities());
  auto vertexPoint = [&](int vertex, Point& p) {
    const ZvSatEntityVertex* v = ZvSatEntityVertex::Get(file, vertex);
    const ZvSatEntityPoint* point = v ? ZvSatEntityPoint::Get(file, v->m_point) : nullptr;
    if (!point) return false;
    p = {point->m_position.x, point->m_position.y, point->m_position.z};
    return true;
  };
  for (int b = 0; b < n; ++b) {
    const ZvSatEntityBody* record = ZvSatEntityBody::Get(file, b);
    if (!record) continue;
    Body body;
    body.record = b;
    int guard = 0;
    for (const ZvSatEntityLump* lump = ZvSatEntityLump::Get(file, record->m_lump); lump;
         lump = ZvSatEntityLump::Get(file, lump->m_next)) {
      for (const ZvSatEntityShell* shell = ZvSatEntityShell::Get(file, lump->m_shell); shell;
           shell = ZvSatEntityShell::Get(file, shell->m_next)) {
        for (const ZvSatEntityFace* face = ZvSatEntityFace::Get(file, shell->m_face); face;
             face = ZvSatEntityFace::Get(file, face->m_next)) {
          if (++guard > 1000000) return bodies;
          Face f;
          if (face->m_doubleSided) body.closed = false;
          if (!ZvSatEntityPlane::Get(file, face->m_surface)) f.planarStraight = false;
          for (const ZvSatEntityLoop* loop = ZvSatEntityLoop::Get(file, face->m_loop); loop;
               loop = ZvSatEntityLoop::Get(file, loop->m_next)) {
            std::vector<Point> points;
            const int first = loop->m_coedge;
            int at = first, steps = 0;
            do {
              const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, at);
              const ZvSatEntityEdge* edge =
                  coedge ? ZvSatEntityEdge::Get(file, coedge->m_edge) : nullptr;
              if (!edge || !ZvSatEntityStraight::Get(file, edge->m_curve)) {
                f.planarStraight = false;
                break;
              }
              Point p;
              if (!vertexPoint(coedge->m_reversed ? edge->m_endVertex : edge->m_startVertex, p)) {
                f.planarStraight = false;
                break;
              }
              points.push_back(p);
              at = coedge->m_next;
            } while (at != first && ++steps < 100000);
            if (at != first) f.planarStraight = false;
            f.loops.push_back(points);
            if (++guard > 1000000) return bodies;
          }
          if (!f.planarStraight) body.planarStraight = false;
          body.faces.push_back(f);
        }
      }
    }
    bodies.push_back(body);
  }
  return bodies;
}

}  // namespace zvoracle
