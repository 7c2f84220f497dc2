// The kernel's flat description of a B-rep (QkBrep::MakeTopologyFromData builds from it): one
// array of plain records per kind of element, and the curves and surfaces they use. Records
// refer to each other by index (0-based positions in the arrays); a parent names its children
// as a run (first index, count) of consecutive records.
#pragma once
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkObject.h"
#include "qk/QkSArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkCurve;
class QkSurface;

// The head of every record: the element's attribute indexes (into the attribute array given
// to MakeTopologyFromData; null when it has none) and three values, 0.
struct QkTopologyData {
  QkTopologyData() : m_attributeIndexes(nullptr), m_values{0, 0, 0} {}
  QkTA<uint32_t>* m_attributeIndexes;
  uint32_t m_values[3];
};
using QkAttributeData = QkTopologyData;

struct QkRegionData : QkTopologyData {
  QkRegionData() : m_firstShell(0), m_shellCount(0), m_twoSided(0), m_regionValue(0), m_word(0) {}
  uint32_t m_firstShell;
  uint32_t m_shellCount;
  // 1 for a region of open shells, whose faces are used from both sides; 0 for a solid.
  uint32_t m_twoSided;
  uint32_t m_regionValue;
  uint64_t m_word;
};

struct QkShellData : QkTopologyData {
  QkShellData() : m_values{0, 1, 0, 0}, m_firstFaceuse(0), m_faceuseCount(0), m_words{0, 0} {}
  uint32_t m_values[4];  // 0, 1, 0, 0
  uint32_t m_firstFaceuse;
  uint32_t m_faceuseCount;
  uint64_t m_words[2];
};

struct QkFaceuseData : QkTopologyData {
  QkFaceuseData() : m_face(0), m_orientation(1), m_word(0) {}
  uint32_t m_face;
  uint32_t m_orientation;  // 1: the face as it is (its normal's side); 0: reversed
  uint64_t m_word;
};

struct QkFaceData : QkTopologyData {
  QkFaceData() : m_tolerance(0.0), m_surface(0), m_firstLoop(0), m_loopCount(0), m_faceValue(0),
                 m_word(0) {}
  double m_tolerance;
  uint32_t m_surface;
  uint32_t m_firstLoop;
  uint32_t m_loopCount;  // the first loop is the outer one
  QkExtent2d m_domain;   // empty by default
  uint32_t m_faceValue;
  uint64_t m_word;
};

struct QkLoopData : QkTopologyData {
  QkLoopData() : m_vertexLoop(0), m_vertex(0), m_firstEdgeuse(0), m_edgeuseCount(0),
                 m_words{0, 0, 0} {}
  uint32_t m_vertexLoop;  // 1 for a loop that is a single vertex
  uint32_t m_vertex;      // the vertex of a vertex loop
  uint32_t m_firstEdgeuse;
  uint32_t m_edgeuseCount;  // 1 for a vertex loop
  uint64_t m_words[3];
};

// An edge use: kind 0 a use of an edge; 1 the only use of a vertex loop, or a vertex alone in
// its loop; 3 a vertex use inside a loop of several uses.
struct QkEUData : QkTopologyData {
  QkEUData() : m_kind(0), m_edge(0), m_vertex(0), m_euValue(0), m_loop(0), m_sense(1),
               m_constant(999999), m_firstLink(0), m_secondLink(0), m_lastValue(0),
               m_words{0, 0, 0, 0} {}
  uint32_t m_kind;
  uint32_t m_edge;    // kind 0
  uint32_t m_vertex;  // kinds 1 and 3
  uint32_t m_euValue;
  uint32_t m_loop;    // the loop record that owns the use
  uint32_t m_sense;   // 1: with the edge, 0: against it
  uint32_t m_constant;
  // The pairing of an edge's uses by the producer (one's complements mark the first use);
  // accepted as written, not needed to build.
  int32_t m_firstLink;
  int32_t m_secondLink;
  uint32_t m_lastValue;
  QkTopologyData m_group;
  uint64_t m_words[4];
};

struct QkEdgeData : QkTopologyData {
  QkEdgeData() : m_tolerance(0.0), m_curve(0), m_startVertex(0), m_endVertex(0),
                 m_firstEdgeuse(0), m_word(0) {}
  double m_tolerance;
  QkExtent1d m_interval;  // empty by default
  uint32_t m_curve;
  uint32_t m_startVertex;
  uint32_t m_endVertex;
  uint32_t m_firstEdgeuse;  // written by the producer's pairing, not needed to build
  uint64_t m_word;
};

struct QkVertexData : QkTopologyData {
  QkVertexData() : m_tolerance(0.0), m_point(0.0, 0.0, 0.0), m_word(0) {}
  double m_tolerance;
  QkVector3d m_point;
  uint64_t m_word;
};

// The description. With QkBrepData(1) it holds the ten arrays (made in its own context);
// QkBrepData(0) holds none. It owns the arrays, the records' attribute-index lists and the
// curves and surfaces still in its arrays, and deletes them with itself. It is not copied:
// copies would own the same arrays.
class QkBrepData : public QkObject {
 public:
  explicit QkBrepData(int makeArrays = 0);
  ~QkBrepData() override;
  QkBrepData(const QkBrepData&) = delete;
  QkBrepData& operator=(const QkBrepData&) = delete;

  // The header.
  uint32_t m_closed;  // 1 for a B-rep of closed shells, 0 for open shells
  uint32_t m_headerValue;
  double m_tolerance;
  uint32_t m_firstRegion;
  uint32_t m_regionCount;
  uint64_t m_headerWords[3];
  uint32_t m_headerValue2;

  // The arrays (null when not made).
  QkSArray<QkRegionData>* m_regions;
  QkSArray<QkShellData>* m_shells;
  void* m_unused3;
  QkSArray<QkFaceuseData>* m_faceuses;
  QkSArray<QkFaceData>* m_faces;
  QkSArray<QkLoopData>* m_loops;
  void* m_unused7;
  QkSArray<QkEUData>* m_edgeuses;
  QkSArray<QkEdgeData>* m_edges;
  QkSArray<QkVertexData>* m_vertices;
  void* m_unused11;
  QkTA<QkCurve*>* m_curves;
  QkTA<QkSurface*>* m_surfaces;
  void* m_unused14;

  // True when all ten arrays are there.
  bool HasArrays() const;
};

// Nine words of the kernel's B-rep construction.
class QkBrepConstructor {
 public:
  QkBrepConstructor() : m_words{} {}
  QkBrepConstructor& operator=(const QkBrepConstructor& other) {
    for (int i = 0; i < 9; ++i) m_words[i] = other.m_words[i];
    return *this;
  }
  uint64_t m_words[9];
};

// A vertex given as a 3D point (kind 0), a parameter value (kind 1) or a 2D point (kind 2).
class QkVertexNode {
 public:
  explicit QkVertexNode(double v) : m_kind(1), m_value(v), m_point(0.0, 0.0, 0.0) {}
  explicit QkVertexNode(const QkVector3d& p) : m_kind(0), m_value(0.0), m_point(p) {}
  explicit QkVertexNode(const QkVector2d& uv) : m_kind(2), m_value(0.0), m_point(uv.x, uv.y, 0.0) {}
  QkVertexNode(const QkVertexNode&) = default;
  QkVertexNode& operator=(const QkVertexNode&) = default;
  ~QkVertexNode() {}

  int32_t m_kind;
  double m_value;
  QkVector3d m_point;
};
