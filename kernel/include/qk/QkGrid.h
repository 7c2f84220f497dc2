// The kernel's tessellation grids and their helpers: the 3D grid QkGrid of QkVoxel cells and
// the 2D grid QkGrid2D of QkVoxel2D cells, which sort geometry so that the tessellator and the
// intersectors find what lies near a point; the element records they hold; the hierarchy of
// elements that fills a grid; and the tessellator's callback QkTessCallback, whose defaults
// treat parameter points as model points.
//
// Decisions of the kernel interface layer:
// - A grid owns its block stores and is not copied. Its cells are the kernel's: the stand-in
//   makes none, and GetVoxel answers null while a grid has no cell storage.
// - GetVoxelAddress on an axis the grid cannot divide (a size that is zero, negative or not
//   finite) or for a coordinate that is not a number answers index 0 on that axis and sets
//   outside, except for a point that lies exactly on a zero-size axis. Indices are kept
//   within the cell counts.
// - EdgeChopping stops with its last point once the distance is 0 or not finite.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkObject.h"
#include "qk/QkPoly.h"
#include "qk/QkSArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkGrid;
class QkGrid2D;
class QkSurface;
class QkSurfaceCache;

// An element of a 3D grid: the kernel object it stands for, with a point and a box.
class QkGridElement {
 public:
  QkGridElement() : m_value(0), m_point(0.0, 0.0, 0.0), m_word(nullptr), m_element(nullptr) {}
  QkGridElement(const QkGridElement&) = default;
  QkGridElement& operator=(const QkGridElement&) = default;
  ~QkGridElement() {}

  // Everything but the box back to its start.
  void Init() {
    m_value = 0;
    m_point.Set(0.0, 0.0, 0.0);
    m_word = nullptr;
    m_element = nullptr;
  }
  void* GetElement() const { return m_element; }
  void SetElement(void* element) { m_element = element; }
  const QkExtent3d& GetBox() const { return m_box; }
  void SetBox(const QkExtent3d& box) { m_box = box; }

 protected:
  int32_t m_value;
  QkVector3d m_point;
  void* m_word;
  QkExtent3d m_box;
  void* m_element;
};

// An element of a 2D grid.
class QkGrid2DElement {
 public:
  QkGrid2DElement() : m_value(0), m_value2(0), m_word(nullptr) {}
  QkGrid2DElement(const QkGrid2DElement&) = default;
  QkGrid2DElement& operator=(const QkGrid2DElement&) = default;
  ~QkGrid2DElement() {}

  // Everything but the box back to its start.
  void Init() {
    m_value = 0;
    m_value2 = 0;
    m_word = nullptr;
  }
  const QkExtent2d& GetBox() const { return m_box; }
  void SetBox(const QkExtent2d& box) { m_box = box; }

 protected:
  int32_t m_value;
  QkExtent2d m_box;
  int32_t m_value2;
  void* m_word;
};

// A node of a singly linked list of 2D elements.
class QkGrid2DList {
 public:
  void Init(QkGrid2DList* next, QkGrid2DElement* element) {
    m_next = next;
    m_element = element;
  }
  QkGrid2DList* GetNext() const { return m_next; }
  QkGrid2DElement* GetElement() const { return m_element; }

 protected:
  QkGrid2DList* m_next;
  QkGrid2DElement* m_element;
};

// A cell of a 3D grid.
class QkVoxel {
 public:
  void Init(QkGrid* grid) {
    m_grid = grid;
    m_words[0] = nullptr;
    m_words[1] = nullptr;
  }
  QkGrid* GetGrid() const { return m_grid; }

 protected:
  QkGrid* m_grid;
  void* m_words[2];
};

// A cell of a 2D grid.
class QkVoxel2D {
 public:
  void Init(QkGrid2D* grid) {
    m_grid = grid;
    m_word = nullptr;
  }
  QkGrid2D* GetGrid() const { return m_grid; }

 protected:
  QkGrid2D* m_grid;
  void* m_word;
};

namespace qk_detail {

// Index of the cell holding a point on one axis of a grid of `count` cells starting at `min`
// with size `size`; `outside` is set when the point lies off the axis (see the file comment).
inline int32_t GridIndex(double p, double min, double size, int32_t count, int& outside) {
  double d = p - min;
  if (!(size > 0.0) || !std::isfinite(size) || std::isnan(d)) {
    if (!(size == 0.0 && d == 0.0)) outside = 1;
    return 0;
  }
  double f = d / size;
  if (f < 0.0 || f > 1.0) outside = 1;
  if (f < 0.0) f = 0.0;
  if (f > 1.0) f = 1.0;
  if (f > 0.999999999999) f -= 1e-12;
  double index = std::floor(count * f);
  if (!(index > 0.0)) return 0;
  if (index >= count) return count > 0 ? count - 1 : 0;
  return static_cast<int32_t>(index);
}

}  // namespace qk_detail

class QkGrid : public QkObject {
 public:
  // A grid of nx x ny x nz cells over `box` (a count below 1 gives cells of size 0 on its
  // axis). The cells themselves are the kernel's.
  QkGrid(const QkExtent3d& box, int32_t nx, int32_t ny, int32_t nz)
      : m_box(box), m_counts{nx, ny, nz}, m_word(0), m_value(0), m_cells(nullptr), m_words{},
        m_values{} {
    QkVector3d size = box.GetSize();
    m_cellSize.Set(nx > 0 ? size.x / nx : 0.0, ny > 0 ? size.y / ny : 0.0,
                   nz > 0 ? size.z / nz : 0.0);
  }
  QkGrid(const QkGrid&) = delete;
  QkGrid& operator=(const QkGrid&) = delete;
  ~QkGrid() override {}

  QkExtent3d GetBoundingBox() const { return m_box; }
  // The cell (idx[0], idx[1], idx[2]) (not tested against the counts); null while the grid
  // has no cell storage.
  QkVoxel* GetVoxel(const int32_t idx[3]) const {
    if (!m_cells || !m_cells[idx[0]] || !m_cells[idx[0]][idx[1]]) return nullptr;
    return &m_cells[idx[0]][idx[1]][idx[2]];
  }
  // The indices of the cell holding p; a point off the box is given the nearest border cell
  // and outside 1.
  int32_t GetVoxelAddress(const QkVector3d& p, int32_t idx[3], int& outside) const {
    QkVector3d min = m_box.GetMin(), size = m_box.GetSize();
    outside = 0;
    for (uint32_t i = 0; i < 3; ++i)
      idx[i] = qk_detail::GridIndex(p[i], min[i], size[i], m_counts[i], outside);
    return 1000;
  }
  QkExtent3d GetVoxelBBox(const int32_t idx[3]) const {
    QkVector3d min = m_box.GetMin();
    QkVector3d corner(idx[0] * m_cellSize.x + min.x, idx[1] * m_cellSize.y + min.y,
                      idx[2] * m_cellSize.z + min.z);
    return QkExtent3d(corner, corner + m_cellSize);
  }

 protected:
  QkExtent3d m_box;
  int32_t m_counts[3];
  QkVector3d m_cellSize;
  uint64_t m_word;
  int32_t m_value;
  QkVoxel*** m_cells;
  QkMemBlockMgr m_store;
  uint64_t m_words[35];
  int32_t m_values[9];
};

class QkGrid2D : public QkObject {
 public:
  // A grid of nu x nv cells over `box` (a count below 1 gives cells of size 0 on its axis).
  QkGrid2D(const QkExtent2d& box, int32_t nu, int32_t nv)
      : m_box(box), m_counts{nu, nv}, m_word(0), m_value(0), m_cells(nullptr) {
    QkVector2d size = box.GetSize();
    m_cellSize.Set(nu > 0 ? size.x / nu : 0.0, nv > 0 ? size.y / nv : 0.0);
  }
  QkGrid2D(const QkGrid2D&) = delete;
  QkGrid2D& operator=(const QkGrid2D&) = delete;
  ~QkGrid2D() override {}

  QkExtent2d GetBoundingBox() const { return m_box; }
  QkVoxel2D* GetVoxel(const int32_t idx[2]) const {
    if (!m_cells || !m_cells[idx[0]]) return nullptr;
    return &m_cells[idx[0]][idx[1]];
  }
  int32_t GetVoxelAddress(const QkVector2d& p, int32_t idx[2], int& outside) const {
    QkVector2d min = m_box.GetMin(), size = m_box.GetSize();
    outside = 0;
    idx[0] = qk_detail::GridIndex(p.x, min.x, size.x, m_counts[0], outside);
    idx[1] = qk_detail::GridIndex(p.y, min.y, size.y, m_counts[1], outside);
    return 1000;
  }
  QkExtent2d GetVoxelBBox(const int32_t idx[2]) const {
    QkVector2d min = m_box.GetMin();
    QkVector2d corner(idx[0] * m_cellSize.x + min.x, idx[1] * m_cellSize.y + min.y);
    return QkExtent2d(corner, QkVector2d(corner.x + m_cellSize.x, corner.y + m_cellSize.y));
  }

 protected:
  QkExtent2d m_box;
  int32_t m_counts[2];
  QkVector2d m_cellSize;
  uint64_t m_word;
  int32_t m_value;
  QkVoxel2D** m_cells;
  QkMemBlockMgr m_stores[2];
};

// An element of the hierarchy that fills a grid.
class QkHierarchyElement : public QkObject {
 public:
  explicit QkHierarchyElement(double value) : m_first(1), m_second(0), m_value(value) {}
  QkHierarchyElement(const QkHierarchyElement&) = default;
  QkHierarchyElement& operator=(const QkHierarchyElement&) = default;
  ~QkHierarchyElement() override {}

  // Slot 6: a plain element has nothing to expand (1001).
  virtual int32_t ExpandHierarchy(QkGrid* grid) {
    (void)grid;
    QK_REPORT(1001, 144);
    return 1001;
  }

  QkGridElement& GetGridElement() { return m_element; }
  double GetValue() const { return m_value; }

 protected:
  QkGridElement m_element;
  int32_t m_first;
  int32_t m_second;
  double m_value;
};

// The hierarchy element of a surface and its cache (neither owned).
class QkSurfaceHierarchyElement : public QkHierarchyElement {
 public:
  QkSurfaceHierarchyElement(QkSurface* surface, QkSurfaceCache* cache, double value)
      : QkHierarchyElement(value), m_surface(surface), m_cache(cache) {}
  QkSurfaceHierarchyElement(const QkSurfaceHierarchyElement&) = default;
  QkSurfaceHierarchyElement& operator=(const QkSurfaceHierarchyElement&) = default;
  ~QkSurfaceHierarchyElement() override {}

  int32_t ExpandHierarchy(QkGrid* grid) override;  // stub: none

  QkSurface* GetSurface() const { return m_surface; }
  QkSurfaceCache* GetSurfaceCache() const { return m_cache; }

 protected:
  QkSurface* m_surface;
  QkSurfaceCache* m_cache;
};

// A point of the tessellator's grid.
class QkTessGridPoint {
 public:
  // The kernel leaves the point unset; here it is 0.
  QkTessGridPoint() : m_values{}, m_point(0.0, 0.0, 0.0), m_word(nullptr) {}
  QkTessGridPoint(const QkTessGridPoint&) = default;
  QkTessGridPoint& operator=(const QkTessGridPoint&) = default;

  int32_t GetValue(uint32_t i) const { return m_values[i < 3 ? i : 2]; }
  const QkVector3d& GetPoint() const { return m_point; }
  void SetPoint(const QkVector3d& point) { m_point = point; }

 protected:
  friend class QkTessCallback;
  int32_t m_values[3];
  QkVector3d m_point;
  void* m_word;
};

// The tessellator's callback. Its defaults treat parameter points as model points; a derived
// callback changes them, and EdgeChopping follows the derived answers.
class QkTessCallback {
 public:
  QkTessCallback() {}
  QkTessCallback(const QkTessCallback&) {}
  QkTessCallback& operator=(const QkTessCallback&) { return *this; }
  ~QkTessCallback() {}

  // Slot 0.
  virtual QkVector3d Get3DPoint(const QkVector3d& p) { return p; }
  // Slot 1: the distance between the model points of a and b (b's asked first).
  virtual double Get3DLength(const QkVector3d& a, const QkVector3d& b) {
    QkVector3d pb = Get3DPoint(b);
    QkVector3d pa = Get3DPoint(a);
    return pa.DistanceBetween(pb);
  }
  // Slot 2: the face's unit normal as it stands (not recomputed); (0, 0, 0) without a face.
  virtual QkVector3d GetNormal(QkPolyFace* face) {
    return face ? face->GetNormal(1, 0) : QkVector3d(0.0, 0.0, 0.0);
  }
  // Slots 3 to 8.
  virtual int GetAge(QkPolyEdge* edge) const {
    (void)edge;
    return 0;
  }
  virtual QkVector3d PointAt3DDistInUV(const QkVector3d& p, const QkVector3d& direction,
                                       double t) {
    return p + t * direction;
  }
  virtual int GetInitialAge(QkPolyEdge* edge) const {
    (void)edge;
    return 0;
  }
  virtual int IsEdgeShortEnough(const QkVector3d& a, const QkVector3d& b, double length) {
    (void)a;
    (void)b;
    (void)length;
    return 1;
  }
  virtual int32_t Tweak(const QkVector3d& a, const QkVector3d& b, const QkVector3d& c,
                        const QkVector3d& d, QkTessGridPoint& point) {
    (void)a;
    (void)c;
    (void)d;
    point.m_point = b;
    point.m_values[0] = 0;
    return 1000;
  }
  virtual int32_t TweakQuad(const QkVector3d& a, const QkTessGridPoint& g1, const QkVector3d& b,
                            const QkTessGridPoint& g2, double s, double t, QkVector3d& out1,
                            QkVector3d& out2) {
    (void)a;
    (void)b;
    (void)s;
    (void)t;
    out1 = g1.m_point;
    out2 = g2.m_point;
    return 1000;
  }
  // Slot 9: the point at distance t = d2 along the direction, halved until the edge to it is
  // short enough (length d3) or t is below d1 / 100; stops with the last point once t is 0 or
  // not finite. `t` keeps the last distance used.
  virtual QkVector3d EdgeChopping(double d1, double d2, double d3, const QkVector3d& p,
                                  const QkVector3d& direction, double& t) {
    t = d2;
    QkVector3d q = PointAt3DDistInUV(p, direction, t);
    if (IsEdgeShortEnough(p, q, d3)) return q;
    for (;;) {
      if (t < d1 / 100.0 || t == 0.0 || !std::isfinite(t)) return q;
      t = t * 0.5;
      q = PointAt3DDistInUV(p, direction, t);
      if (IsEdgeShortEnough(p, q, d3)) return q;
    }
  }
  // Slot 10: p itself, with both numbers 0.
  virtual QkVector3d FindPointNear(const QkVector3d& p, uint32_t& a, uint32_t& b) {
    a = 0;
    b = 0;
    return p;
  }
  // Slot 11.
  virtual void Draw() {}
};

class QkBrep;
class QkContext;
class QkFace;
template <class T>
class QkTA;

// The kernel's trimming tools (their functions are the kernel's).
class QkTrimmingTools {
 public:
  QkTrimmingTools& operator=(const QkTrimmingTools&) { return *this; }

  // Cuts the face at the seams of its closed surface so that each loop lies inside the natural
  // domain without wrapping: an edge that crosses a seam is split there and the face cut along
  // the seam between the crossings (a patch across the seam becomes two faces, the new ones
  // appended to `newFaces`); two loops that wrap a closed direction (a band) are joined into one
  // loop through a seam edge used twice; a loop that wraps alone about a pole (a cap) gets a
  // seam edge from its vertex to the pole, used twice (the loop crosses the collapsed side in a
  // gap); a face without loops gets its natural boundary (MakeNaturalBoundary). A face on a
  // surface closed in no direction is left alone. The face's UV trim curves are removed
  // wherever it is cut (CreateTrimCurves makes them anew). A tolerance <= 0 takes the B-rep's.
  // `splitAtMiddle` must be 0 (else 1001). 1001 when an edge cannot be projected; a failure
  // part-way leaves the cuts made so far.
  static int32_t SplitAtSeams(const QkContext& context, double tolerance, QkFace* face,
                              QkTA<QkFace*>& newFaces, int splitAtMiddle);
  // The same on every face of the B-rep, in order; the first failure is returned.
  static int32_t SplitAtSeams(const QkContext& context, double tolerance, QkBrep* brep,
                              QkTA<QkFace*>& newFaces, int splitAtMiddle);
  // Bounds a face without loops on a closed surface by its natural domain, as the face builders
  // need it: on a surface closed in one direction whose other sides collapse to poles (a
  // sphere), one loop of a seam edge from pole to pole used twice, with a vertex at each pole;
  // on a surface closed in both directions (a torus), one loop of the two seam edges (closed,
  // through one vertex at the domain's corner) each used twice. Without UV trim curves (made by
  // CreateTrimCurves). 1001 for a face that has loops or another surface; 1002 without memory.
  static int32_t MakeNaturalBoundary(QkFace* face, double tolerance);
};
