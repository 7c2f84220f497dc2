// Hand-written curved B-reps with exact geometry, written as QkBrepData without UV trim curves
// the way the shell convertor writes them: a table of vertices, edges on given curves, faces on
// given surfaces with loops of (edge, sense) counter-clockwise about the surface's normal, and
// for each face whether that normal points into the material (the face's use is then the one
// on its normal's side). Shells follow one another in one closed region: the first the outer,
// each further one a cavity.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkEllipse.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"

namespace curved {

using Loop = std::vector<std::pair<uint32_t, uint32_t>>;

struct Body {
  struct Edge {
    QkCurve* curve;
    uint32_t start, end;
  };
  struct Face {
    QkSurface* surface;
    bool inward;  // the surface's normal points into the material
    std::vector<Loop> loops;
  };
  std::vector<QkVector3d> vertices;
  std::vector<Edge> edges;
  std::vector<Face> faces;
  std::vector<uint32_t> shellStarts = {0};  // the first face of each shell
  bool insideOut = false;                   // every face use written the other way
  bool open = false;                        // one open sheet (both uses of each face)
};

inline QkAxis2Placement Frame(const QkVector3d& origin) {
  QkAxis2Placement p;
  p.SetCanonical(origin, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return p;
}

// A full circle about +Z starting on +X.
inline QkCurve* Circle(const QkContext& context, const QkVector3d& centre, double r) {
  return new (context) QkEllipse(Frame(centre), r, r, QkExtent1d(0.0, 360.0));
}

// A cubic half circle of few spans, as an approximated edge comes: six poles on the half circle
// of radius r about `centre` in the plane of the unit directions x and y, from +x round to -x,
// over [0, 1] with inner knots 1/3 and 2/3. The curve runs inside its poles' polygon (up to a
// quarter of r inside it). Null where the kernel refuses it.
inline QkBSplineCurve* SparseHalfCircle(const QkContext& context, const QkVector3d& centre,
                                        const QkVector3d& x, const QkVector3d& y, double r) {
  const double pi = std::acos(-1.0);
  QkTA<QkVector3d> poles;
  for (int k = 0; k <= 5; ++k)
    poles.Add(centre + x * (r * std::cos(pi * k / 5)) + y * (r * std::sin(pi * k / 5)));
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  for (const double k : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) knots.Add(k);
  for (const uint32_t m : {4u, 1u, 1u, 4u}) mults.Add(m);
  QkBSplineCurve* made = nullptr;
  if (QkBSplineCurve::CreateCanonical(context, 3, 3, poles, 0, mults, knots, 0, nullptr, nullptr,
                                      made) != 1000)
    return nullptr;
  return made;
}

// The points where an edge's curve starts and ends over the edge's interval; false where it
// cannot be evaluated.
inline bool CurveEnds(const QkEdge& edge, QkVector3d& start, QkVector3d& end) {
  const QkExtent1d interval = edge.GetInterval();
  return edge.GetCurve()->EvaluatePoint(interval.GetMin(), start) == 1000 &&
         edge.GetCurve()->EvaluatePoint(interval.GetMax(), end) == 1000;
}

// Every edge's curve ends on its vertices, within `within` (those a cut along seams made too).
inline void ExpectEdgesEndOnTheirVertices(const QkTA<QkEdge*>& edges, double within) {
  for (uint32_t e = 0; e < edges.GetSize(); ++e) {
    QkVector3d start, end;
    ASSERT_TRUE(CurveEnds(*edges[e], start, end)) << e;
    EXPECT_LE(start.DistanceBetween(edges[e]->GetStartVertex()->GetPoint()), within) << e;
    EXPECT_LE(end.DistanceBetween(edges[e]->GetEndVertex()->GetPoint()), within) << e;
  }
}

inline QkBrep* Build(const QkContext& context, const Body& body) {
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = new (context) QkBrepData(1);
  data->m_closed = 1;
  data->m_tolerance = 1e-7;
  for (const QkVector3d& p : body.vertices) {
    QkVertexData v;
    v.m_tolerance = 1e-7;
    v.m_point = p;
    data->m_vertices->Add(v);
  }
  for (const Body::Edge& e : body.edges) {
    QkEdgeData r;
    r.m_tolerance = 1e-7;
    r.m_interval = e.curve->GetNaturalInterval();
    r.m_curve = data->m_curves->Add(e.curve);
    r.m_startVertex = e.start;
    r.m_endVertex = e.end;
    data->m_edges->Add(r);
  }
  for (size_t fi = 0; fi < body.faces.size(); ++fi) {
    const Body::Face& face = body.faces[fi];
    QkFaceData f;
    f.m_surface = data->m_surfaces->Add(face.surface);
    f.m_firstLoop = data->m_loops->GetSize();
    f.m_loopCount = static_cast<uint32_t>(face.loops.size());
    for (const Loop& l : face.loops) {
      QkLoopData loop;
      loop.m_firstEdgeuse = data->m_edgeuses->GetSize();
      loop.m_edgeuseCount = static_cast<uint32_t>(l.size());
      const uint32_t li = data->m_loops->Add(loop);
      for (const auto& u : l) {
        QkEUData use;
        use.m_edge = u.first;
        use.m_loop = li;
        use.m_sense = u.second;
        data->m_edgeuses->Add(use);
      }
    }
    const uint32_t index = data->m_faces->Add(f);
    QkFaceuseData use;
    use.m_face = index;
    use.m_orientation = (face.inward != body.insideOut) ? 1 : 0;
    data->m_faceuses->Add(use);
    if (body.open) {
      use.m_orientation = 1 - use.m_orientation;
      data->m_faceuses->Add(use);
    }
  }
  for (size_t s = 0; s < body.shellStarts.size(); ++s) {
    const uint32_t first = body.shellStarts[s];
    const uint32_t end = s + 1 < body.shellStarts.size() ? body.shellStarts[s + 1]
                                                          : static_cast<uint32_t>(body.faces.size());
    const uint32_t uses = body.open ? 2 : 1;
    QkShellData shell;
    shell.m_firstFaceuse = uses * first;
    shell.m_faceuseCount = uses * (end - first);
    data->m_shells->Add(shell);
  }
  data->m_closed = body.open ? 0 : 1;
  QkRegionData region;
  region.m_twoSided = body.open ? 1 : 0;
  region.m_shellCount = static_cast<uint32_t>(body.shellStarts.size());
  data->m_regions->Add(region);
  data->m_regionCount = 1;
  QkBrep* brep = new (context) QkBrep();
  const int32_t rc = brep->MakeTopologyFromData(data, attributes, 0, 1);
  delete data;
  if (rc != 1000) {
    delete brep;
    return nullptr;
  }
  return brep;
}

inline QkSurface* Plane(const QkContext& context, const QkVector3d& p, const QkVector3d& n) {
  return new (context) QkPlane(p, n);
}

// A cone (or cylinder, angle 0) about +Z through `base`, radius r at the base, height h.
inline QkSurface* Cone(const QkContext& context, const QkVector3d& base, double r, double angleDeg,
                       double h) {
  return new (context) QkCone(Frame(base), r, angleDeg,
                              QkExtent2d(QkVector2d(0, 0), QkVector2d(360, h)), 0);
}

inline QkSurface* Sphere(const QkContext& context, const QkVector3d& centre, double r) {
  return new (context) QkSphere(Frame(centre), r, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
}

// A torus about +Z through `centre` over its whole domain.
inline QkSurface* Torus(const QkContext& context, const QkVector3d& centre, double major,
                        double minor) {
  return new (context) QkTorus(centre, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                               QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), major, minor, 0);
}

// A whole torus: one face without loops, closed on itself.
inline Body WholeTorus(const QkContext& context, double major, double minor) {
  Body b;
  b.faces = {{Torus(context, QkVector3d(0, 0, 0), major, minor), false, {}}};
  return b;
}

// The six faces of the box [a, b] (outward normals, loops counter-clockwise about them) over
// its 8 vertices and 12 edges appended to the body; `holes` gives each face's inner loops.
inline void Box(const QkContext& context, Body& b, const QkVector3d& lo, const QkVector3d& hi,
                const std::vector<std::vector<Loop>>& holes = {}) {
  const uint32_t v0 = static_cast<uint32_t>(b.vertices.size());
  const uint32_t e0 = static_cast<uint32_t>(b.edges.size());
  for (int k = 0; k < 8; ++k) {
    const int x = (k == 1 || k == 2 || k == 5 || k == 6), y = (k == 2 || k == 3 || k == 6 || k == 7),
              z = k >= 4;
    b.vertices.push_back(QkVector3d(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z));
  }
  const uint32_t ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : ends)
    b.edges.push_back({new (context) QkLine(b.vertices[v0 + e[0]], b.vertices[v0 + e[1]]),
                       v0 + e[0], v0 + e[1]});
  const struct {
    uint32_t edge[4], sense[4];
    QkVector3d normal;
    bool atLo;
  } faces[6] = {
      {{3, 2, 1, 0}, {0, 0, 0, 0}, {0, 0, -1}, true},  {{4, 5, 6, 7}, {1, 1, 1, 1}, {0, 0, 1}, false},
      {{0, 9, 4, 8}, {1, 1, 0, 0}, {0, -1, 0}, true},  {{1, 10, 5, 9}, {1, 1, 0, 0}, {1, 0, 0}, false},
      {{2, 11, 6, 10}, {1, 1, 0, 0}, {0, 1, 0}, false}, {{3, 8, 7, 11}, {1, 1, 0, 0}, {-1, 0, 0}, true},
  };
  for (int f = 0; f < 6; ++f) {
    Loop outer;
    for (int k = 0; k < 4; ++k) outer.push_back({e0 + faces[f].edge[k], faces[f].sense[k]});
    std::vector<Loop> loops = {outer};
    if (f < static_cast<int>(holes.size()))
      for (const Loop& h : holes[f]) loops.push_back(h);
    b.faces.push_back({Plane(context, faces[f].atLo ? lo : hi, faces[f].normal), false, loops});
  }
}

}  // namespace curved
