// A unit cube written as QkBrepData records the way the shell convertor writes a closed
// solid: one closed region, one shell of 6 face uses (stored orientations inverted, so 0), 6
// faces of one loop each, 24 edge uses paired by edge, 12 edges, 8 vertices, a plane per face
// and a line per edge, and a colour on the first two faces.
#pragma once
#include <cstdint>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/QkSArray.h"
#include "qk/QkTArray.h"

namespace cube {

inline const QkVector3d kCorners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
inline const uint32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Per face: four (edge, sense) pairs counter-clockwise seen from outside, the outward normal.
struct FaceLoop {
  uint32_t edge[4];
  uint32_t sense[4];
  QkVector3d normal;
  QkVector3d point;
};
inline const FaceLoop kFaces[6] = {
    {{3, 2, 1, 0}, {0, 0, 0, 0}, {0, 0, -1}, {0, 0, 0}},  // bottom
    {{4, 5, 6, 7}, {1, 1, 1, 1}, {0, 0, 1}, {0, 0, 1}},   // top
    {{0, 9, 4, 8}, {1, 1, 0, 0}, {0, -1, 0}, {0, 0, 0}},  // front
    {{1, 10, 5, 9}, {1, 1, 0, 0}, {1, 0, 0}, {1, 0, 0}},  // right
    {{2, 11, 6, 10}, {1, 1, 0, 0}, {0, 1, 0}, {0, 1, 0}},  // back
    {{3, 8, 7, 11}, {1, 1, 0, 0}, {-1, 0, 0}, {0, 0, 0}},  // left
};

// Appends `attribute` to the table and its index to the record's list (made on first use).
inline void AddAttribute(const QkContext& context, QkTopologyData& record, QkAttribute* attribute,
                         QkTA<QkAttribute*>& attributes) {
  uint32_t index = attributes.Add(attribute);
  if (!record.m_attributeIndexes) record.m_attributeIndexes = new (context) QkTA<uint32_t>(context);
  record.m_attributeIndexes->Add(index);
}

// Writes the links and the edges' first edge uses as the convertor's pairing does.
inline void PairEdgeUses(QkBrepData& data) {
  std::vector<std::vector<uint32_t>> uses(data.m_edges->GetSize());
  for (uint32_t u = 0; u < data.m_edgeuses->GetSize(); ++u) {
    const QkEUData& use = data.m_edgeuses->GetDataArray()[u];
    if (use.m_kind == 0 && use.m_edge < uses.size()) uses[use.m_edge].push_back(u);
  }
  for (uint32_t e = 0; e < uses.size(); ++e) {
    if (uses[e].empty()) continue;
    QkEUData* eu = data.m_edgeuses->GetDataArray();
    const int32_t a = static_cast<int32_t>(uses[e][0]);
    if (uses[e].size() == 1) {
      eu[a].m_firstLink = ~a;
      eu[a].m_secondLink = a;
    } else {
      const int32_t b = static_cast<int32_t>(uses[e][1]);
      if (eu[a].m_sense != eu[b].m_sense) {
        eu[a].m_firstLink = ~a;
        eu[a].m_secondLink = ~b;
        eu[b].m_firstLink = a;
        eu[b].m_secondLink = b;
      } else {
        eu[a].m_firstLink = ~a;
        eu[a].m_secondLink = b;
        eu[b].m_firstLink = ~b;
        eu[b].m_secondLink = a;
      }
    }
    data.m_edges->GetDataArray()[e].m_firstEdgeuse = static_cast<uint32_t>(a);
  }
}

// The cube's data in `context`; the colour attributes go into `attributes`.
inline QkBrepData* MakeCubeData(const QkContext& context, QkTA<QkAttribute*>& attributes) {
  QkBrepData* data = new (context) QkBrepData(1);
  data->m_closed = 1;
  data->m_tolerance = 1e-6;
  data->m_firstRegion = 0;
  for (const QkVector3d& p : kCorners) {
    QkVertexData v;
    v.m_tolerance = 1e-6;
    v.m_point = p;
    data->m_vertices->Add(v);
  }
  for (uint32_t e = 0; e < 12; ++e) {
    QkEdgeData edge;
    edge.m_tolerance = 1e-6;
    edge.m_interval = QkExtent1d(0.0, 1.0);
    edge.m_curve = data->m_curves->Add(
        new (context) QkLine(kCorners[kEdges[e][0]], kCorners[kEdges[e][1]]));
    edge.m_startVertex = kEdges[e][0];
    edge.m_endVertex = kEdges[e][1];
    data->m_edges->Add(edge);
  }
  const uint32_t firstFaceuse = data->m_faceuses->GetSize();
  for (uint32_t f = 0; f < 6; ++f) {
    QkFaceData face;
    face.m_surface = data->m_surfaces->Add(new (context) QkPlane(kFaces[f].point, kFaces[f].normal));
    face.m_firstLoop = data->m_loops->GetSize();
    face.m_loopCount = 1;
    face.m_domain = QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1));
    QkLoopData loop;
    loop.m_vertexLoop = 0;
    loop.m_firstEdgeuse = data->m_edgeuses->GetSize();
    loop.m_edgeuseCount = 4;
    const uint32_t loopIndex = data->m_loops->Add(loop);
    for (uint32_t k = 0; k < 4; ++k) {
      QkEUData use;
      use.m_kind = 0;
      use.m_edge = kFaces[f].edge[k];
      use.m_loop = loopIndex;
      use.m_sense = kFaces[f].sense[k];
      data->m_edgeuses->Add(use);
    }
    if (f < 2) {
      QkVector3d red(1.0, 0.0, 0.0);
      AddAttribute(context, face,
                   new (context) QkVector3dAttribute(QK_COLOR_ATTRIBUTE_ID, red,
                                                     QK_ATTRIBUTE_COPY_AND_SPLIT),
                   attributes);
    }
    const uint32_t faceIndex = data->m_faces->Add(face);
    QkFaceuseData use;
    use.m_face = faceIndex;
    use.m_orientation = 0;  // the outer shell's uses are written inverted
    data->m_faceuses->Add(use);
  }
  QkShellData shell;
  shell.m_firstFaceuse = firstFaceuse;
  shell.m_faceuseCount = 6;
  const uint32_t shellIndex = data->m_shells->Add(shell);
  QkRegionData region;
  region.m_firstShell = shellIndex;
  region.m_shellCount = 1;
  region.m_twoSided = 0;
  data->m_regions->Add(region);
  data->m_regionCount = 1;
  PairEdgeUses(*data);
  return data;
}

// The cube built into a new B-rep of `context` (null when the build fails). `data` receives
// the description, whose geometry went to the B-rep; the caller deletes both.
inline QkBrep* BuildCube(const QkContext& context, QkBrepData*& data) {
  QkTA<QkAttribute*> attributes;
  data = MakeCubeData(context, attributes);
  QkBrep* brep = new (context) QkBrep();
  if (brep->MakeTopologyFromData(data, attributes, 0, 1) != 1000) {
    delete brep;
    return nullptr;
  }
  return brep;
}

}  // namespace cube
