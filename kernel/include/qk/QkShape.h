// A shape: lists of faces, edges and vertices with the kernel's search trees over vertices,
// curves and surfaces (the trees are the kernel's; copies share them).
#pragma once
#include <cstdint>

#include "qk/QkKernelTypes.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"

class QkEdge;
class QkFace;
class QkVertex;

class QkShape : public QkObject {
 public:
  // No trees, empty lists.
  QkShape() : m_shapeValue(0), m_vertexTree(nullptr), m_curveTree(nullptr), m_surfaceTree(nullptr) {
    TakeOwnContext();
  }
  QkShape(const QkShape& other)
      : QkObject(other), m_shapeValue(other.m_shapeValue), m_vertexTree(other.m_vertexTree),
        m_curveTree(other.m_curveTree), m_surfaceTree(other.m_surfaceTree) {
    TakeOwnContext();
    m_faces.Append(other.m_faces);
    m_edges.Append(other.m_edges);
    m_vertices.Append(other.m_vertices);
  }
  QkShape& operator=(const QkShape& other) {
    QkObject::operator=(other);
    m_shapeValue = other.m_shapeValue;
    m_vertexTree = other.m_vertexTree;
    m_curveTree = other.m_curveTree;
    m_surfaceTree = other.m_surfaceTree;
    m_faces.ReSet();
    m_faces.Append(other.m_faces);
    m_edges.ReSet();
    m_edges.Append(other.m_edges);
    m_vertices.ReSet();
    m_vertices.Append(other.m_vertices);
    return *this;
  }
  ~QkShape() override {}

  int32_t GetType() const override { return 16500; }
  int IsKindOf(int32_t id) const override { return id == 16500 || id == 11001; }
  // Slot 6.
  virtual void Draw() const;  // stub: none

  QkTree* GetVertexTree() const { return m_vertexTree; }
  QkTree* GetCurveTree() const { return m_curveTree; }
  QkTree* GetSurfaceTree() const { return m_surfaceTree; }
  // The caller's array is emptied, then given the shape's elements.
  void GetFaces(QkTA<QkFace*>& faces) const {
    faces.ReSet();
    faces.Append(m_faces);
  }
  void GetEdges(QkTA<QkEdge*>& edges) const {
    edges.ReSet();
    edges.Append(m_edges);
  }
  void GetVertices(QkTA<QkVertex*>& vertices) const {
    vertices.ReSet();
    vertices.Append(m_vertices);
  }
  QkTA<QkFace*>& Faces() { return m_faces; }
  QkTA<QkEdge*>& Edges() { return m_edges; }
  QkTA<QkVertex*>& Vertices() { return m_vertices; }

 private:
  // The lists take the shape's own context (none for a local).
  void TakeOwnContext() {
    m_faces.SetContext(GetContext());
    m_edges.SetContext(GetContext());
    m_vertices.SetContext(GetContext());
  }
  uint32_t m_shapeValue;
  QkTree* m_vertexTree;
  QkTree* m_curveTree;
  QkTree* m_surfaceTree;
  QkTA<QkFace*> m_faces;
  QkTA<QkEdge*> m_edges;
  QkTA<QkVertex*> m_vertices;
};
