// The kernel's fillet topology and geometry records: the fillet B-rep with its fillet
// vertices, fillet edges and their uses; the fillet geometry record, which ties a computed
// fillet surface to its solver and its edges; and the error record of a fillet operation.
//
// Decisions of the kernel interface layer:
// - A fillet B-rep owns what it holds as any B-rep does (AddEdge and AddVertex hand the edge or
//   vertex over; RemoveEdge hands it back). Like a B-rep it is not copied.
// - The arrays of a geometry record list fillet topology without owning it; the record owns
//   none of its curves or surfaces. Assigning a record to itself keeps its arrays (after the
//   arrays' reports).
// - An error record owns its two objects: a copy of one leaves them null, and it is not
//   assigned.
// - Mate and rail indices other than 0 and 1 are read as 1.
// - The kernel's computing members (corner geometry, names) have no caller; the stand-in does
//   not support them.
#pragma once
#include <cstdint>

#include "qk/QkBrep.h"
#include "qk/QkCurveClass.h"
#include "qk/QkFilletTypes.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineSurface;

class QkFilletVertexuse : public QkVertexuse {
 public:
  QkFilletVertexuse() : m_uv(0.0, 0.0) {}
  // The use part, the UV point and the march point.
  QkFilletVertexuse(const QkFilletVertexuse&) = default;
  QkFilletVertexuse& operator=(const QkFilletVertexuse&) = default;
  ~QkFilletVertexuse() override {}

  QkTsectPnt& GetTsectPnt() { return m_tsectPnt; }
  void SetTsectPnt(const QkTsectPnt& point) { m_tsectPnt = point; }
  QkVector2d GetUVPoint() const { return m_uv; }
  void SetUVPoint(QkVector2d& uv) { m_uv = uv; }
  // The property is an edge use (16005), whatever the object given.
  void SetProperty(QkTopology* property) {
    m_propertyID = 16005;
    m_property = property;
  }
  uint32_t GetPropertyID() const { return m_propertyID; }
  QkTopology* GetProperty() const { return m_property; }

 protected:
  QkVector2d m_uv;
  QkTsectPnt m_tsectPnt;
};

class QkFilletVertex : public QkVertex {
 public:
  QkFilletVertex()
      : m_vertexType(QK_FILLET_VERTEX_NONE), m_mates{nullptr, nullptr},
        m_status(QK_FIL_STATUS_NONE), m_corner(nullptr) {}
  QkFilletVertex(const QkFilletVertex&) = default;
  QkFilletVertex& operator=(const QkFilletVertex&) = default;
  ~QkFilletVertex() override {}

  // Slots 9 to 11.
  virtual int32_t CalcCornerVertGeom();  // stub: none
  virtual QkFilletVertexType GetFilletVertexType() const { return m_vertexType; }
  virtual void GetName(char* buffer) const;  // stub: none

  void SetFilletVertexType(QkFilletVertexType type) { m_vertexType = type; }
  QkPointClassType GetPointClass() const { return m_pointClass.GetPointClass(); }
  void SetPointClass(QkPointClassType type, QkObject* object) {
    m_pointClass.SetPointClass(type);
    m_pointClass.SetObject(object);
  }
  void CopyPointClass(QkPointClass& source) { m_pointClass = source; }
  double GetOriginalTParam() const { return m_pointClass.GetTParam(); }
  void SetOriginalTParam(double t) { m_pointClass.SetTParam(t); }
  QkVector2d GetOriginalUV() const { return m_pointClass.GetUVParam(); }
  void SetOriginalUV(const QkVector2d& uv) { m_pointClass.SetUVParam(uv); }
  QkFilletVertex* GetMate(uint32_t i) const { return m_mates[i == 0 ? 0 : 1]; }
  void SetMate(uint32_t i, QkFilletVertex* mate) { m_mates[i == 0 ? 0 : 1] = mate; }
  QkFilStatus GetStatus() const { return m_status; }
  void SetStatus(QkFilStatus status) { m_status = status; }
  int IsProcessed() const { return m_status == QK_FIL_STATUS_PROCESSED ? 1 : 0; }
  QkFilletCorner* GetFilletCorner() const { return m_corner; }
  void SetFilletCorner(QkFilletCorner* corner) { m_corner = corner; }

 protected:
  QkFilletVertexType m_vertexType;
  QkPointClass m_pointClass;  // its t and UV parameters are the vertex's original ones
  QkFilletVertex* m_mates[2];
  QkFilStatus m_status;
  QkFilletCorner* m_corner;  // not owned
};

class QkFilletEdgeuse : public QkEdgeuse {
 public:
  QkFilletEdgeuse() : m_geom(nullptr) {}
  QkFilletEdgeuse(const QkFilletEdgeuse&) = default;
  QkFilletEdgeuse& operator=(const QkFilletEdgeuse&) = default;
  ~QkFilletEdgeuse() override {}

  QkFilletGeom* GetFilletGeom() const { return m_geom; }
  void SetFilletGeom(QkFilletGeom* geom) { m_geom = geom; }
  // The use's vertex use and UV trim curve (neither owned through these).
  void SetFilletVertexuse(QkFilletVertexuse* use) { m_vertexuse = use; }
  void SetUVCurve(QkBSplineCurve* curve) { m_uvCurve = curve; }

 protected:
  QkFilletGeom* m_geom;  // not owned
};

class QkFilletEdge : public QkEdge {
 public:
  QkFilletEdge()
      : m_edgeType(QK_FILLET_EDGE_NONE), m_word(0), m_originalEdge(nullptr),
        m_originalFace(nullptr), m_curveClass(nullptr), m_corner(nullptr),
        m_status(QK_FIL_STATUS_NONE), m_word2(0) {}
  QkFilletEdge(const QkFilletEdge&) = default;
  QkFilletEdge& operator=(const QkFilletEdge&) = default;
  ~QkFilletEdge() override {}

  // Slots 9 and 10.
  virtual int32_t CalcCornerEdgeGeom(double tolerance);  // stub: none
  virtual void GetName(char* buffer) const;  // stub: none

  QkFilletEdgeType GetFilletEdgeType() const { return m_edgeType; }
  void SetFilletEdgeType(QkFilletEdgeType type) { m_edgeType = type; }
  QkEdge* GetOriginalEdge() const { return m_originalEdge; }
  void SetOriginalEdge(QkEdge* edge) { m_originalEdge = edge; }
  QkFace* GetOriginalFace() const { return m_originalFace; }
  void SetOriginalFace(QkFace* face) { m_originalFace = face; }
  QkCurveClass* GetCurveClass() const { return m_curveClass; }
  void SetCurveClass(QkCurveClass* curveClass) { m_curveClass = curveClass; }
  QkFilletCorner* GetFilletCorner() const { return m_corner; }
  void SetFilletCorner(QkFilletCorner* corner) { m_corner = corner; }
  QkFilStatus GetStatus() const { return m_status; }
  void SetStatus(QkFilStatus status) { m_status = status; }
  // The UV trim curve of the mate of the edge's primary edge use; null when either is missing.
  QkBSplineCurve* GetOriginalUVCurve() const {
    QkEdgeuse* primary = GetPrimaryEdgeuse();
    QkEdgeuse* mate = primary ? primary->GetMate() : nullptr;
    return mate ? mate->GetUVTrimCurvePointer() : nullptr;
  }

 protected:
  QkFilletEdgeType m_edgeType;
  uint64_t m_word;
  QkEdge* m_originalEdge;    // not owned
  QkFace* m_originalFace;    // not owned
  QkCurveClass* m_curveClass;  // not owned
  QkFilletCorner* m_corner;  // not owned
  QkFilStatus m_status;
  uint64_t m_word2;
};

class QkFilletBrep : public QkBrep {
 public:
  QkFilletBrep() {}
  QkFilletBrep(const QkFilletBrep&) = delete;
  QkFilletBrep& operator=(const QkFilletBrep&) = delete;
  ~QkFilletBrep() override {}

  // The edge becomes the B-rep's last edge (the first stays first); the B-rep owns it.
  void AddEdge(QkFilletEdge* edge) {
    if (MakeBasics() != 1000) {
      QK_REPORT(1002, __LINE__);
      return;
    }
    m_edgeHolder->PostInsert(edge);
  }
  // The vertex becomes the B-rep's last vertex; the B-rep owns it.
  void AddVertex(QkFilletVertex* vertex) {
    if (MakeBasics() != 1000) {
      QK_REPORT(1002, __LINE__);
      return;
    }
    m_vertexHolder->PostInsert(vertex);
  }
  // Takes the edge out of the B-rep (the caller owns it again).
  void RemoveEdge(QkFilletEdge* edge) {
    if (m_edgeHolder) m_edgeHolder->Remove(edge);
  }
};

class QkFilletGeom {
 public:
  QkFilletGeom()
      : m_geomType(QK_FILLET_GEOM_NONE), m_solver(nullptr), m_rails{nullptr, nullptr},
        m_centerLine(nullptr), m_surface(nullptr), m_words{0, 0}, m_values{0, 0}, m_splitFlag(0),
        m_status(QK_FIL_STATUS_NONE) {}
  // Arrays of its own (without a context) holding the source's elements.
  QkFilletGeom(const QkFilletGeom& other)
      : m_geomType(other.m_geomType), m_solver(other.m_solver),
        m_rails{other.m_rails[0], other.m_rails[1]}, m_centerLine(other.m_centerLine),
        m_surface(other.m_surface), m_words{other.m_words[0], other.m_words[1]},
        m_values{other.m_values[0], other.m_values[1]}, m_splitFlag(other.m_splitFlag),
        m_status(other.m_status) {
    ForEachArray(other, [](auto& mine, const auto& theirs) { mine.Append(theirs); });
  }
  // Assigned to itself, each array reports the self-assignment (as its Append does) and keeps
  // its elements.
  QkFilletGeom& operator=(const QkFilletGeom& other) {
    if (&other == this) {
      ForEachArray(other, [](auto& mine, const auto& theirs) { mine.Append(theirs); });
      return *this;
    }
    m_geomType = other.m_geomType;
    m_solver = other.m_solver;
    m_rails[0] = other.m_rails[0];
    m_rails[1] = other.m_rails[1];
    ForEachArray(other, [](auto& mine, const auto& theirs) {
      mine.ReSet();
      mine.Append(theirs);
    });
    m_centerLine = other.m_centerLine;
    m_surface = other.m_surface;
    m_words[0] = other.m_words[0];
    m_words[1] = other.m_words[1];
    m_values[0] = other.m_values[0];
    m_values[1] = other.m_values[1];
    m_splitFlag = other.m_splitFlag;
    m_status = other.m_status;
    return *this;
  }
  virtual ~QkFilletGeom() {}

  QkFilletGeomType GetFilletGeomType() const { return m_geomType; }
  void SetFilletGeomType(QkFilletGeomType type) { m_geomType = type; }
  QkFilletSolver* GetFilletSolver() const { return m_solver; }
  QkBSplineCurve* GetCenterLineCurve() const { return m_centerLine; }
  void SetCenterLineCurve(QkBSplineCurve* curve) { m_centerLine = curve; }
  QkBSplineSurface* GetFilletSurface() const { return m_surface; }
  void SetFilletSurface(QkBSplineSurface* surface) { m_surface = surface; }
  int GetSplitFlag() const { return m_splitFlag; }
  void SetSplitFlag(int flag) { m_splitFlag = flag; }
  QkFilStatus GetStatus() const { return m_status; }
  void SetStatus(QkFilStatus status) { m_status = status; }
  QkFilletEdge* GetRail(uint32_t i) const { return m_rails[i == 0 ? 0 : 1]; }
  void SetRail(uint32_t i, QkFilletEdge* edge) { m_rails[i == 0 ? 0 : 1] = edge; }
  // Append the record's fillet edges or vertices to `out`.
  void GetFilletEdges(QkTA<QkFilletEdge*>& out) const { out.Append(m_filletEdges); }
  void GetFilletVerts(QkTA<QkFilletVertex*>& out) const { out.Append(m_filletVertices); }
  void AddReferencedFilletEdgeuse(QkFilletEdgeuse* use) { m_referencedUses.AddUnique(use); }
  void AddSideFilletEdgeuse(QkFilletEdgeuse* use) { m_sideUses.AddUnique(use); }
  // Removes the first occurrence (nothing when absent).
  void RemoveReferencedFilletEdgeuse(QkFilletEdgeuse* use) {
    for (uint32_t i = 0; i < m_referencedUses.GetSize(); ++i) {
      if (m_referencedUses.GetAt(i) == use) {
        m_referencedUses.RemoveAt(i, 1);
        return;
      }
    }
  }

 protected:
  // Calls f on each array of this record with the matching array of `other`, in field order.
  template <class F>
  void ForEachArray(const QkFilletGeom& other, F f) {
    f(m_edges[0], other.m_edges[0]);
    f(m_edges[1], other.m_edges[1]);
    f(m_filletEdges, other.m_filletEdges);
    f(m_filletVertices, other.m_filletVertices);
    f(m_referencedUses, other.m_referencedUses);
    f(m_sideUses, other.m_sideUses);
  }

  QkFilletGeomType m_geomType;
  QkFilletSolver* m_solver;
  QkFilletEdge* m_rails[2];
  QkTA<QkFilletEdge*> m_edges[2];  // the kernel's
  QkBSplineCurve* m_centerLine;
  QkBSplineSurface* m_surface;
  uint64_t m_words[2];
  int32_t m_values[2];
  int32_t m_splitFlag;
  QkFilStatus m_status;
  QkTA<QkFilletEdge*> m_filletEdges;
  QkTA<QkFilletVertex*> m_filletVertices;
  QkTA<QkFilletEdgeuse*> m_referencedUses;
  QkTA<QkFilletEdgeuse*> m_sideUses;
};

class QkFilletErrorInfo {
 public:
  QkFilletErrorInfo() : m_values{0, 0}, m_objects{nullptr, nullptr} {}
  // The two values and the arrays; the owned objects stay with the source (null here).
  QkFilletErrorInfo(const QkFilletErrorInfo& other)
      : m_values{other.m_values[0], other.m_values[1]}, m_objects{nullptr, nullptr} {
    for (int i = 0; i < 4; ++i) m_arrays[i].Append(other.m_arrays[i]);
  }
  QkFilletErrorInfo& operator=(const QkFilletErrorInfo&) = delete;
  // Deletes the two owned objects, then the arrays go.
  ~QkFilletErrorInfo() {
    delete m_objects[0];
    delete m_objects[1];
  }

 protected:
  int32_t m_values[2];
  QkObject* m_objects[2];  // owned
  QkTA<uint32_t> m_arrays[4];
};
