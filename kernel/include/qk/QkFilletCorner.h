// The kernel's fillet corners: where filleted edges meet at a vertex, a corner object closes
// the gap. QkFilletCorner is the abstract base; the kinds are named after the fillets and
// edges that meet (1x1, 2x2, 3x2, 4x2, 4x3, Nx1, Nx1 closed, NxN convex and concave) or after
// a special situation (open, degenerate, mixed convexity). A corner lists its fillet vertices,
// fillet edges and surfaces without owning them.
//
// Decisions of the kernel interface layer:
// - The corner computations (corner geometry, patches, topology, face B-reps and the kinds'
//   own topology adjustments) have no caller; the stand-in does not support them.
// - A corner made with the kernel's constructor keeps its arguments: the context, the vertex,
//   the two edge use arrays (not owned), the executive, and the two doubles as approximation
//   and tangency tolerance. Corners are copied (arrays of their own) but not assigned.
#pragma once
#include <cstdint>
#include <cstring>

#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkFilletTypes.h"
#include "qk/QkObject.h"
#include "qk/QkSurface.h"
#include "qk/QkTArray.h"

namespace qk_detail {

// Writes a kind's name with its terminating zero into the caller's buffer (nothing for none).
inline void CopyName(char* buffer, const char* name) {
  if (buffer) std::memcpy(buffer, name, std::strlen(name) + 1);
}

}  // namespace qk_detail

class QkFilletCorner : public QkObject {
 public:
  QkFilletCorner(const QkContext& context, const QkVertex* vertex, QkTA<QkEdgeuse*>* first,
                 QkTA<QkEdgeuse*>* second, QkFilletExecutive* executive,
                 double approximationTolerance, double tangencyToleranceRadians)
      : m_creationContext(&context), m_word(0), m_vertex(vertex), m_edgeuses{first, second},
        m_bevel(0), m_blending(0), m_degenerate(0), m_chamfer(0), m_value(0), m_setBack(0.0),
        m_executive(executive), m_approximationTolerance(approximationTolerance),
        m_tangencyTolerance(tangencyToleranceRadians), m_status(QK_FIL_STATUS_NONE) {
    TakeOwnContext();
  }
  // Arrays of its own holding the source's elements; the object's own context is not the
  // source's.
  QkFilletCorner(const QkFilletCorner& other)
      : QkObject(other), m_creationContext(other.m_creationContext), m_word(other.m_word),
        m_vertex(other.m_vertex), m_edgeuses{other.m_edgeuses[0], other.m_edgeuses[1]},
        m_bevel(other.m_bevel), m_blending(other.m_blending), m_degenerate(other.m_degenerate),
        m_chamfer(other.m_chamfer), m_value(other.m_value), m_setBack(other.m_setBack),
        m_executive(other.m_executive), m_approximationTolerance(other.m_approximationTolerance),
        m_tangencyTolerance(other.m_tangencyTolerance), m_status(other.m_status) {
    TakeOwnContext();
    m_vertices.Append(other.m_vertices);
    m_edges.Append(other.m_edges);
    m_surfaces.Append(other.m_surfaces);
  }
  QkFilletCorner& operator=(const QkFilletCorner&) = delete;
  ~QkFilletCorner() override {}

  // Slots 6 to 13.
  virtual int32_t AdjustTopology() { return 1000; }
  virtual int32_t CalcCornerGeom();  // stub: none
  virtual int32_t CreateCornerPatch();  // stub: none
  virtual QkFilletCornerType GetCornerType() const = 0;
  // Writes the kind's name, at most 32 bytes with its terminating zero.
  virtual void GetName(char* buffer) const = 0;
  virtual void InterpreteStatus(QkFilStatus status) { (void)status; }
  virtual int32_t MakeCornerTopology() = 0;
  virtual int32_t MakeFaceBrep();  // stub: none

  // The context given at construction.
  const QkContext& GetContext() const { return *m_creationContext; }
  const QkVertex* GetFilletedVertex() const { return m_vertex; }
  QkFilletExecutive* GetFilletExecutive() const { return m_executive; }
  double GetApproximationTol() const { return m_approximationTolerance; }
  double GetTangencyTolRadians() const { return m_tangencyTolerance; }
  double GetSetBackDist() const { return m_setBack; }
  void SetSetBackDist(double distance) { m_setBack = distance; }
  QkFilStatus GetStatus() const { return m_status; }
  void SetStatus(QkFilStatus status) { m_status = status; }
  int IsBevelCorner() const { return m_bevel; }
  void SetBevel(int bevel) { m_bevel = bevel; }
  int IsBlendingCorner() const { return m_blending; }
  int IsDegenerateCorner() const { return m_degenerate; }
  void SetChamfer(int chamfer) { m_chamfer = chamfer; }
  // Appends the corner's fillet edges to `out`.
  void GetFilletEdges(QkTA<QkFilletEdge*>& out) const { out.Append(m_edges); }

 protected:
  // The arrays take the corner's own context (none for a copy on the stack).
  void TakeOwnContext() {
    QkSetContexts(QkObject::GetContext(), m_vertices, m_edges, m_surfaces);
  }

  const QkContext* m_creationContext;
  uint64_t m_word;
  const QkVertex* m_vertex;         // not owned
  QkTA<QkEdgeuse*>* m_edgeuses[2];  // the constructor's arrays; not owned
  QkTA<QkFilletVertex*> m_vertices;
  QkTA<QkFilletEdge*> m_edges;
  QkTA<QkSurface*> m_surfaces;
  int32_t m_bevel;
  int32_t m_blending;
  int32_t m_degenerate;
  int32_t m_chamfer;
  int32_t m_value;
  double m_setBack;
  QkFilletExecutive* m_executive;  // not owned
  double m_approximationTolerance;
  double m_tangencyTolerance;
  QkFilStatus m_status;
};

// The members every corner kind defines alike: the kernel's constructor (passed to the base),
// the copy, the destructor, the kind's type and name.
#define QK_FILLET_CORNER_KIND(Class, Base, type, name)                                      \
  Class(const QkContext& context, const QkVertex* vertex, QkTA<QkEdgeuse*>* first,         \
        QkTA<QkEdgeuse*>* second, QkFilletExecutive* executive, double approximation,      \
        double tangency)                                                                    \
      : Base(context, vertex, first, second, executive, approximation, tangency) {}        \
  Class(const Class&) = default;                                                            \
  Class& operator=(const Class&) = delete;                                                  \
  ~Class() override {}                                                                      \
  QkFilletCornerType GetCornerType() const override { return type; }                        \
  void GetName(char* buffer) const override { qk_detail::CopyName(buffer, name); }

class QkFillet1x1Corner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet1x1Corner, QkFilletCorner, QK_FILLET_1X1_CORNER,
                        "QkFillet1x1Corner")
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFillet2x2Corner : public QkFillet1x1Corner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet2x2Corner, QkFillet1x1Corner, QK_FILLET_2X2_CORNER,
                        "QkFillet2x2Corner")
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFillet3x2Corner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet3x2Corner, QkFilletCorner, QK_FILLET_3X2_CORNER,
                        "QkFillet3x2Corner")
  int32_t AdjustTopology() override;  // stub: none
  int32_t CreateCornerPatch() override;  // stub: none
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFillet3x2MixedConvexityCorner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet3x2MixedConvexityCorner, QkFilletCorner,
                        QK_FILLET_3X2_MIXED_CONVEXITY_CORNER, "QkFillet3x2MixedConvexityCorner")
  int32_t CreateCornerPatch() override;  // stub: none
  int32_t MakeCornerTopology() override;  // stub: none
};

// Its name is "QkFilletNx2Corner".
class QkFillet4x2Corner : public QkFillet3x2Corner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet4x2Corner, QkFillet3x2Corner, QK_FILLET_4X2_CORNER,
                        "QkFilletNx2Corner")
  int32_t AdjustTopology() override;  // stub: none
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFillet4x3Corner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFillet4x3Corner, QkFilletCorner, QK_FILLET_4X3_CORNER,
                        "QkFillet4x3Corner")
  int32_t AdjustTopology() override { return 1000; }
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFilletNx1ClosedCorner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletNx1ClosedCorner, QkFilletCorner, QK_FILLET_NX1_CLOSED_CORNER,
                        "QkFilletNx1ClosedCorner")
  int32_t MakeCornerTopology() override;  // stub: none

 protected:
  uint64_t m_closedWord = 0;
};

class QkFilletNx1Corner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletNx1Corner, QkFilletCorner, QK_FILLET_NX1_CORNER,
                        "QkFilletNx1Corner")
  int32_t CreateCornerPatch() override;  // stub: none
  int32_t MakeCornerTopology() override;  // stub: none
};

// Answers 1 although it derives from the Nx1 corner.
class QkFilletOpenCorner : public QkFilletNx1Corner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletOpenCorner, QkFilletNx1Corner, QK_FILLET_OPEN_CORNER,
                        "QkFilletOpenCorner")
  int32_t MakeCornerTopology() override;  // stub: none
};

class QkFilletDegenerateCorner : public QkFilletCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletDegenerateCorner, QkFilletCorner, QK_FILLET_DEGENERATE_CORNER,
                        "QkFilletDegenerateCorner")
  int32_t MakeCornerTopology() override;  // stub: none
};

// The abstract NxN corner.
class QkFilletNxNCorner : public QkFilletCorner {
 public:
  QkFilletNxNCorner(const QkContext& context, const QkVertex* vertex, QkTA<QkEdgeuse*>* first,
                    QkTA<QkEdgeuse*>* second, QkFilletExecutive* executive,
                    double approximation, double tangency)
      : QkFilletCorner(context, vertex, first, second, executive, approximation, tangency) {}
  QkFilletNxNCorner(const QkFilletNxNCorner&) = default;
  QkFilletNxNCorner& operator=(const QkFilletNxNCorner&) = delete;
  ~QkFilletNxNCorner() override {}
  int32_t AdjustTopology() override { return 1000; }
  void GetName(char* buffer) const override { qk_detail::CopyName(buffer, "QkFilletNxNCorner"); }
};

class QkFilletConvexNxNCorner : public QkFilletNxNCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletConvexNxNCorner, QkFilletNxNCorner, QK_FILLET_CONVEX_NXN_CORNER,
                        "QkFilletConvexNxNCorner")
  int32_t AdjustTopology() override;  // stub: none
  int32_t MakeCornerTopology() override;  // stub: none
  int IsChamferCorner() const { return m_chamfer; }
};

class QkFilletConcaveNxNCorner : public QkFilletConvexNxNCorner {
 public:
  QK_FILLET_CORNER_KIND(QkFilletConcaveNxNCorner, QkFilletConvexNxNCorner,
                        QK_FILLET_CONCAVE_NXN_CORNER, "QkFilletConcaveNxNCorner")
  int32_t MakeCornerTopology() override;  // stub: none
};
