// Builds the text of version-700 SAT files of polyhedral bodies for the body conversion tests:
// each face a plane bounded by one or more polygons of shared vertices, each edge a straight
// curve shared by the coedges of the faces that use it. Records are numbered in the order they
// are added; a test can rewrite any record's text before reading the file, to break it.
#pragma once
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZvSatGexaTestSupport.h"

namespace satgexatest {

struct Vec3 {
  double x, y, z;
};

class SatSolidText {
 public:
  // A new record holding `text` (filled in later when empty); its index.
  int Add(const std::string& text = std::string()) {
    records.push_back(text);
    return static_cast<int>(records.size()) - 1;
  }
  static std::string Ref(int index) { return "$" + std::to_string(index); }

  // The file: the version-700 header with the body count, the records, the end marker.
  std::string Text(int bodyCount = 1) const {
    std::string text = Header700(bodyCount);
    for (const std::string& r : records) text += r + "\n";
    return text + "End-of-ACIS-data\n";
  }

  // ---- Topology -------------------------------------------------------------------------------

  // A body record (index `body`) with its lumps: each lump a list of shells, each shell a list
  // of faces, each face a list of loops of vertex numbers (the first loop its outer one).
  // Vertices are shared through `points`; an edge between two vertices is shared by every face
  // that runs along it.
  typedef std::vector<int> Polygon;
  typedef std::vector<Polygon> FaceLoops;
  typedef std::vector<FaceLoops> ShellFaces;
  typedef std::vector<ShellFaces> LumpShells;

  int Body(const std::vector<Vec3>& points, const std::vector<LumpShells>& lumps) {
    m_points = points;
    const int body = Add();
    int firstLump = -1;
    int previousLump = -1;
    for (const LumpShells& shells : lumps) {
      const int lump = Add();
      m_next[lump] = -1;
      if (firstLump < 0) firstLump = lump;
      if (previousLump >= 0) SetNext(previousLump, lump);
      previousLump = lump;
      int firstShell = -1;
      int previousShell = -1;
      for (const ShellFaces& faces : shells) {
        const int shell = Add();
        m_next[shell] = -1;
        if (firstShell < 0) firstShell = shell;
        if (previousShell >= 0) SetNext(previousShell, shell);
        previousShell = shell;
        int firstFace = -1;
        int previousFace = -1;
        for (const FaceLoops& loops : faces) {
          const int face = MakeFace(loops, shell);
          m_next[face] = -1;
          if (firstFace < 0) firstFace = face;
          if (previousFace >= 0) SetNext(previousFace, face);
          previousFace = face;
        }
        m_shellFace[shell] = firstFace;
        m_shellLump[shell] = lump;
      }
      m_lumpShell[lump] = firstShell;
    }
    records[body] = "body $-1 -1 $-1 " + Ref(firstLump) + " $-1 $-1 #";
    for (auto& entry : m_lumpShell)
      records[entry.first] = "lump $-1 -1 $-1 " + Ref(m_next[entry.first]) + " " +
                             Ref(entry.second) + " " + Ref(body) + " #";
    for (auto& entry : m_shellFace)
      records[entry.first] = "shell $-1 -1 $-1 " + Ref(m_next[entry.first]) + " $-1 " +
                             Ref(entry.second) + " $-1 " + Ref(m_shellLump[entry.first]) + " #";
    for (auto& entry : m_faceText)
      records[entry.first] = "face $-1 -1 $-1 " + Ref(m_next[entry.first]) + " " + entry.second;
    FinishCoedges();
    return body;
  }

  // A wire body: one wire whose coedges run along the polyline of `points`.
  int WireBody(const std::vector<Vec3>& points) {
    m_points = points;
    const int body = Add();
    const int wire = Add();
    records[body] = "body $-1 -1 $-1 $-1 " + Ref(wire) + " $-1 #";
    std::vector<int> coedges;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const int coedge = Add();
      coedges.push_back(coedge);
      m_coedges.push_back({coedge, static_cast<int>(i), static_cast<int>(i + 1), wire});
    }
    for (size_t i = 0; i < coedges.size(); ++i) {
      m_coedgeNext[coedges[i]] = i + 1 < coedges.size() ? coedges[i + 1] : -1;
      m_coedgePrevious[coedges[i]] = i > 0 ? coedges[i - 1] : -1;
    }
    records[wire] = "wire $-1 -1 $-1 $-1 " + Ref(coedges.front()) + " " + Ref(body) + " $-1 out #";
    FinishCoedges();
    return body;
  }

  // Record indices of what the body holds, in order of creation.
  std::vector<int> faces, loops, edges, vertices;
  std::vector<std::string> records;
  // Face record -> its plane record.
  std::map<int, int> surfaceOf;

 private:
  struct CoedgeInfo {
    int index;
    int from;
    int to;
    int owner;
  };

  void SetNext(int record, int next) { m_next[record] = next; }
  void SetLoopNext(int loop, const std::string& next) {
    records[loop].replace(records[loop].find("$NEXT"), 5, next);
  }

  static Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  static Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vec3 Unit(const Vec3& a) {
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
  }
  static std::string Num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
  }
  static std::string Triple(const Vec3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

  int MakeFace(const FaceLoops& polygons, int shell) {
    const int face = Add();
    faces.push_back(face);
    // The plane of the outer polygon, its normal by the right-hand rule.
    const Polygon& outer = polygons.front();
    const Vec3 a = m_points[outer[0]];
    const Vec3 normal =
        Unit(Cross(Sub(m_points[outer[1]], a), Sub(m_points[outer[outer.size() - 1]], a)));
    const Vec3 u = Unit(Sub(m_points[outer[1]], a));
    const int plane = Add("plane-surface $-1 -1 $-1 " + Triple(a) + " " + Triple(normal) + " " +
                          Triple(u) + " forward_v I I I I #");
    surfaceOf[face] = plane;
    int firstLoop = -1;
    int previousLoop = -1;
    for (const Polygon& polygon : polygons) {
      const int loop = Add();
      loops.push_back(loop);
      if (firstLoop < 0) firstLoop = loop;
      if (previousLoop >= 0) SetLoopNext(previousLoop, Ref(loop));
      previousLoop = loop;
      std::vector<int> coedges;
      for (size_t i = 0; i < polygon.size(); ++i) {
        const int coedge = Add();
        coedges.push_back(coedge);
        const int from = polygon[i];
        const int to = polygon.size() == 1 ? polygon[i] : polygon[(i + 1) % polygon.size()];
        m_coedges.push_back({coedge, from, to, loop});
      }
      for (size_t i = 0; i < coedges.size(); ++i) {
        m_coedgeNext[coedges[i]] = coedges[(i + 1) % coedges.size()];
        m_coedgePrevious[coedges[i]] = coedges[(i + coedges.size() - 1) % coedges.size()];
      }
      records[loop] = "loop $-1 -1 $-1 $NEXT " + Ref(coedges.front()) + " " + Ref(face) + " #";
    }
    SetLoopNext(previousLoop, "$-1");
    m_faceText[face] =
        Ref(firstLoop) + " " + Ref(shell) + " $-1 " + Ref(plane) + " forward single #";
    return face;
  }

  int Vertex(int number) {
    auto found = m_vertexRecord.find(number);
    if (found != m_vertexRecord.end()) return found->second;
    const int vertex = Add();
    const int point = Add("point $-1 -1 $-1 " + Triple(m_points[number]) + " #");
    m_vertexRecord[number] = vertex;
    m_vertexPoint[vertex] = point;
    vertices.push_back(vertex);
    return vertex;
  }

  // Edges: one per unordered vertex pair, the straight from the lower-numbered first use.
  void FinishCoedges() {
    std::map<std::pair<int, int>, std::vector<size_t>> uses;
    for (size_t k = 0; k < m_coedges.size(); ++k) {
      const CoedgeInfo& c = m_coedges[k];
      uses[{std::min(c.from, c.to), std::max(c.from, c.to)}].push_back(k);
    }
    std::map<int, int> edgeOfCoedge;
    std::map<int, bool> forwardOfCoedge;
    std::map<int, int> partnerOfCoedge;
    for (auto& entry : uses) {
      const CoedgeInfo& first = m_coedges[entry.second.front()];
      const int edge = Add();
      edges.push_back(edge);
      const int v0 = Vertex(first.from);
      const int v1 = Vertex(first.to);
      m_vertexEdge[v0] = m_vertexEdge.count(v0) ? m_vertexEdge[v0] : edge;
      m_vertexEdge[v1] = m_vertexEdge.count(v1) ? m_vertexEdge[v1] : edge;
      std::string curve = "$-1";
      if (first.from != first.to) {
        const Vec3 p0 = m_points[first.from];
        const Vec3 d = Unit(Sub(m_points[first.to], p0));
        curve = Ref(Add("straight-curve $-1 -1 $-1 " + Triple(p0) + " " + Triple(d) + " I I #"));
      }
      const Vec3 span = Sub(m_points[first.to], m_points[first.from]);
      const double length = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
      records[edge] = "edge $-1 -1 $-1 " + Ref(v0) + " 0 " + Ref(v1) + " " + Num(length) + " " +
                      Ref(first.index) + " " + curve + " forward @7 unknown #";
      const std::vector<size_t>& list = entry.second;
      for (size_t j = 0; j < list.size(); ++j) {
        const CoedgeInfo& c = m_coedges[list[j]];
        edgeOfCoedge[c.index] = edge;
        forwardOfCoedge[c.index] = c.from == first.from;
        partnerOfCoedge[c.index] =
            list.size() > 1 ? m_coedges[list[(j + 1) % list.size()]].index : -1;
      }
    }
    for (const CoedgeInfo& c : m_coedges)
      records[c.index] = "coedge $-1 -1 $-1 " + Ref(m_coedgeNext[c.index]) + " " +
                         Ref(m_coedgePrevious[c.index]) + " " + Ref(partnerOfCoedge[c.index]) +
                         " " + Ref(edgeOfCoedge[c.index]) + " " +
                         (forwardOfCoedge[c.index] ? "forward " : "reversed ") + Ref(c.owner) +
                         " $-1 #";
    for (auto& entry : m_vertexPoint)
      records[entry.first] = "vertex $-1 -1 $-1 " + Ref(m_vertexEdge[entry.first]) + " " +
                             Ref(entry.second) + " #";
  }

  std::vector<Vec3> m_points;
  std::map<int, int> m_next;
  std::map<int, int> m_lumpShell;
  std::map<int, int> m_shellFace;
  std::map<int, int> m_shellLump;
  std::map<int, std::string> m_faceText;
  std::vector<CoedgeInfo> m_coedges;
  std::map<int, int> m_coedgeNext;
  std::map<int, int> m_coedgePrevious;
  std::map<int, int> m_vertexRecord;
  std::map<int, int> m_vertexPoint;
  std::map<int, int> m_vertexEdge;
};

// The corners of the unit cube scaled by `size` and moved by `offset`, and its six faces with
// outward normals (outer loops counter-clockwise seen from outside).
inline std::vector<Vec3> CubePoints(double size = 1.0, Vec3 offset = {0, 0, 0}) {
  std::vector<Vec3> p;
  for (int k = 0; k < 8; ++k)
    p.push_back({offset.x + size * (k & 1), offset.y + size * ((k >> 1) & 1),
                 offset.z + size * ((k >> 2) & 1)});
  return p;
}
// Face lists over corners numbered from `base`; `inward` turns every face around (a void).
inline SatSolidText::ShellFaces CubeFaces(int base = 0, bool inward = false) {
  std::vector<std::vector<int>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  SatSolidText::ShellFaces faces;
  for (auto q : quads) {
    if (inward) q = {q[0], q[3], q[2], q[1]};
    for (int& v : q) v += base;
    faces.push_back({q});
  }
  return faces;
}

}  // namespace satgexatest
