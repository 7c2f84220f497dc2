// Hand-written B-reps with exact geometry for the edit, measure and bridge tests: planar bodies
// given as tables (vertices, straight edges, faces of loops of (edge, sense) counter-clockwise
// about the face's outward normal), written as QkBrepData the way the shell convertor writes
// them, and exact UV trim curves for planar faces (a plane's are the edge curves' control
// points mapped into the plane).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

namespace solid {

struct FaceSpec {
  QkVector3d point;
  QkVector3d normal;                                          // outward
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> loops;  // (edge, sense 1 or 0)
  bool coloured = false;
};

struct BodySpec {
  std::vector<QkVector3d> vertices;
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::vector<FaceSpec> faces;
  bool closed = true;        // one closed region (outer shell's uses written inverted)
  bool insideOut = false;    // the closed shell's uses written the other way
};

inline QkBrepData* MakeData(const QkContext& context, const BodySpec& body,
                            QkTA<QkAttribute*>& attributes) {
  QkBrepData* data = new (context) QkBrepData(1);
  data->m_closed = body.closed ? 1 : 0;
  data->m_tolerance = 1e-7;
  for (const QkVector3d& p : body.vertices) {
    QkVertexData v;
    v.m_tolerance = 1e-7;
    v.m_point = p;
    data->m_vertices->Add(v);
  }
  for (const auto& e : body.edges) {
    QkEdgeData edge;
    edge.m_tolerance = 1e-7;
    edge.m_interval = QkExtent1d(0.0, 1.0);
    edge.m_curve = data->m_curves->Add(
        new (context) QkLine(body.vertices[e.first], body.vertices[e.second]));
    edge.m_startVertex = e.first;
    edge.m_endVertex = e.second;
    data->m_edges->Add(edge);
  }
  const uint32_t firstFaceuse = data->m_faceuses->GetSize();
  for (const FaceSpec& f : body.faces) {
    QkFaceData face;
    face.m_surface = data->m_surfaces->Add(new (context) QkPlane(f.point, f.normal));
    face.m_firstLoop = data->m_loops->GetSize();
    face.m_loopCount = static_cast<uint32_t>(f.loops.size());
    for (const auto& l : f.loops) {
      QkLoopData loop;
      loop.m_firstEdgeuse = data->m_edgeuses->GetSize();
      loop.m_edgeuseCount = static_cast<uint32_t>(l.size());
      const uint32_t loopIndex = data->m_loops->Add(loop);
      for (const auto& u : l) {
        QkEUData use;
        use.m_edge = u.first;
        use.m_loop = loopIndex;
        use.m_sense = u.second;
        data->m_edgeuses->Add(use);
      }
    }
    if (f.coloured) {
      uint32_t index = attributes.Add(new (context) QkVector3dAttribute(
          QK_COLOR_ATTRIBUTE_ID, QkVector3d(1, 0, 0), QK_ATTRIBUTE_COPY_AND_SPLIT));
      face.m_attributeIndexes = new (context) QkTA<uint32_t>(context);
      face.m_attributeIndexes->Add(index);
    }
    const uint32_t faceIndex = data->m_faces->Add(face);
    QkFaceuseData use;
    use.m_face = faceIndex;
    if (body.closed) {
      use.m_orientation = body.insideOut ? 1 : 0;
      data->m_faceuses->Add(use);
    } else {
      use.m_orientation = 1;
      data->m_faceuses->Add(use);
      use.m_orientation = 0;
      data->m_faceuses->Add(use);
    }
  }
  QkShellData shell;
  shell.m_firstFaceuse = firstFaceuse;
  shell.m_faceuseCount = data->m_faceuses->GetSize() - firstFaceuse;
  const uint32_t shellIndex = data->m_shells->Add(shell);
  QkRegionData region;
  region.m_firstShell = shellIndex;
  region.m_shellCount = 1;
  region.m_twoSided = body.closed ? 0 : 1;
  data->m_regions->Add(region);
  data->m_regionCount = 1;
  return data;
}

// The body built in a new B-rep of the context, or null (the trace tells why).
inline QkBrep* Build(const QkContext& context, const BodySpec& body) {
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = MakeData(context, body, attributes);
  QkBrep* brep = new (context) QkBrep();
  const int32_t rc = brep->MakeTopologyFromData(data, attributes, 0, 1);
  delete data;
  if (rc != 1000) {
    delete brep;
    return nullptr;
  }
  return brep;
}

// An exact UV trim curve on every upward edge use of every planar face that has none: the edge
// curve's control points mapped into the plane's (u, v), the weights and knots kept.
inline int32_t SetPlanarUVCurves(QkBrep& brep) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    if (!faces[f]->GetSurface()->IsKindOf(15011)) continue;
    const QkPlane* plane = static_cast<const QkPlane*>(faces[f]->GetSurface());
    QkTA<QkLoopuse*> loopuses;
    faces[f]->GetUpwardLoopuses(loopuses);
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      QkTA<QkEdgeuse*> uses;
      loopuses[l]->GetEdgeuses(uses);
      for (uint32_t k = 0; k < uses.GetSize(); ++k) {
        QkEdgeuse* use = uses[k];
        if (!use->GetEdge() || use->GetUVTrimCurve()) continue;
        const QkCurve* c = use->GetEdge()->GetCurve();
        if (!c->IsKindOf(14033)) return 1001;
        const QkBSplineCurve* b = static_cast<const QkBSplineCurve*>(c);
        uint32_t degree, count;
        QkTA<QkVector3d> points;
        int32_t form, knotType;
        QkTA<uint32_t> mults;
        QkTA<double> knots, weights;
        int32_t rc = b->GetCanonical(degree, count, points, form, mults, knots, knotType, weights);
        if (rc != 1000) return rc;
        QkTA<QkVector3d> uvPoints;
        for (uint32_t i = 0; i < points.GetSize(); ++i) {
          QkVector2d uv;
          if ((rc = plane->ProjectPointToUVDomain(points[i], uv)) != 1000) return rc;
          uvPoints.Add(QkVector3d(uv.x, uv.y, 0.0));
        }
        QkBSplineCurve* uv = nullptr;
        const QkExtent1d interval = b->GetNaturalInterval();
        rc = QkBSplineCurve::CreateCanonical(*brep.GetContext(), 2, degree, uvPoints, form, mults,
                                             knots, knotType, weights.GetSize() ? &weights : nullptr,
                                             &interval, uv);
        if (rc != 1000) return rc;
        if ((rc = use->SetUVTrimCurve(uv, 0.0)) != 1000) {
          delete uv;
          return rc;
        }
      }
    }
  }
  return 1000;
}

inline QkVector3d V(double x, double y, double z) { return QkVector3d(x, y, z); }

// The unit cube (volume 1).
inline BodySpec UnitCube() {
  BodySpec b;
  b.vertices = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0),
                V(0, 0, 1), V(1, 0, 1), V(1, 1, 1), V(0, 1, 1)};
  b.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
             {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  b.faces = {
      {V(0, 0, 0), V(0, 0, -1), {{{3, 0}, {2, 0}, {1, 0}, {0, 0}}}},
      {V(0, 0, 1), V(0, 0, 1), {{{4, 1}, {5, 1}, {6, 1}, {7, 1}}}},
      {V(0, 0, 0), V(0, -1, 0), {{{0, 1}, {9, 1}, {4, 0}, {8, 0}}}},
      {V(1, 0, 0), V(1, 0, 0), {{{1, 1}, {10, 1}, {5, 0}, {9, 0}}}},
      {V(0, 1, 0), V(0, 1, 0), {{{2, 1}, {11, 1}, {6, 0}, {10, 0}}}},
      {V(0, 0, 0), V(-1, 0, 0), {{{3, 1}, {8, 1}, {7, 0}, {11, 0}}}},
  };
  return b;
}

// A block 10 x 10 x 10 with a 4 x 4 square hole through it from bottom to top (volume 840).
inline BodySpec BlockWithHole() {
  BodySpec b;
  b.vertices = {V(0, 0, 0),  V(10, 0, 0), V(10, 10, 0), V(0, 10, 0),  V(0, 0, 10), V(10, 0, 10),
                V(10, 10, 10), V(0, 10, 10), V(3, 3, 0),  V(7, 3, 0),  V(7, 7, 0),  V(3, 7, 0),
                V(3, 3, 10), V(7, 3, 10), V(7, 7, 10), V(3, 7, 10)};
  b.edges = {{0, 1},   {1, 2},   {2, 3},   {3, 0},   {4, 5},   {5, 6},   {6, 7},   {7, 4},
             {0, 4},   {1, 5},   {2, 6},   {3, 7},   {8, 9},   {9, 10},  {10, 11}, {11, 8},
             {12, 13}, {13, 14}, {14, 15}, {15, 12}, {8, 12},  {9, 13},  {10, 14}, {11, 15}};
  b.faces = {
      {V(0, 0, 0), V(0, 0, -1),
       {{{3, 0}, {2, 0}, {1, 0}, {0, 0}}, {{12, 1}, {13, 1}, {14, 1}, {15, 1}}}, true},
      {V(0, 0, 10), V(0, 0, 1),
       {{{4, 1}, {5, 1}, {6, 1}, {7, 1}}, {{19, 0}, {18, 0}, {17, 0}, {16, 0}}}},
      {V(0, 0, 0), V(0, -1, 0), {{{0, 1}, {9, 1}, {4, 0}, {8, 0}}}},
      {V(10, 0, 0), V(1, 0, 0), {{{1, 1}, {10, 1}, {5, 0}, {9, 0}}}},
      {V(0, 10, 0), V(0, 1, 0), {{{2, 1}, {11, 1}, {6, 0}, {10, 0}}}},
      {V(0, 0, 0), V(-1, 0, 0), {{{3, 1}, {8, 1}, {7, 0}, {11, 0}}}},
      {V(3, 3, 0), V(0, 1, 0), {{{20, 1}, {16, 1}, {21, 0}, {12, 0}}}},
      {V(7, 3, 0), V(-1, 0, 0), {{{21, 1}, {17, 1}, {22, 0}, {13, 0}}}},
      {V(7, 7, 0), V(0, -1, 0), {{{22, 1}, {18, 1}, {23, 0}, {14, 0}}}},
      {V(3, 7, 0), V(1, 0, 0), {{{23, 1}, {19, 1}, {20, 0}, {15, 0}}}},
  };
  return b;
}

// Two unit squares side by side in z = 0 sharing an edge: an open sheet.
inline BodySpec TwoSquares() {
  BodySpec b;
  b.closed = false;
  b.vertices = {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(2, 1, 0), V(1, 1, 0), V(0, 1, 0)};
  b.edges = {{0, 1}, {1, 4}, {4, 5}, {5, 0}, {1, 2}, {2, 3}, {3, 4}};
  b.faces = {
      {V(0, 0, 0), V(0, 0, 1), {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}},
      {V(0, 0, 0), V(0, 0, 1), {{{4, 1}, {5, 1}, {6, 1}, {1, 0}}}},
  };
  return b;
}

// One square of side s in z = 0, coloured, as an open sheet.
inline BodySpec Square(double s) {
  BodySpec b;
  b.closed = false;
  b.vertices = {V(0, 0, 0), V(s, 0, 0), V(s, s, 0), V(0, s, 0)};
  b.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  b.faces = {{V(0, 0, 0), V(0, 0, 1), {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}, true}};
  return b;
}

}  // namespace solid
