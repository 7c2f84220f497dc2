// The kernel's polygon B-rep: QkPolyBrep owns regions, a region shells, a shell faces, a face
// loops (the outer first), a loop the edges that run around it. Every edge starts at a
// QkPolyVertex (the B-rep's vertex holder owns the vertices); the edge that leaves a face
// corner may carry the corner's normal and texture coordinate in a shared QkPolyVertAuxData.
// Edges that share a position, running opposite ways, form a radial ring (an edge alone in
// its ring is a lamina edge).
//
// Building (QkPolyLoop::AddEdge): a missing start vertex is made at the start point (or taken
// from the end vertex the previous edge of the loop named); an edge whose end vertex is known
// joins the radial ring of an edge of another loop running from that vertex back to its
// start; every edge adds its Newell term to the loop's normal sum, and FinishEdgeLoop hands
// the sum to the face. QkPolyFace::GetNormal(1, 1) is the unit normal, or exactly (0, 0, 0)
// for a face without area.
#pragma once
#include <cstdint>
#include <new>

#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkOwningTopology.h"
#include "qk/QkSAGObject.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkCPolyFace;
class QkFace;
class QkPolyBrep;
class QkPolyEdge;
class QkPolyFace;
class QkPolyLoop;
class QkPolyRegion;
class QkPolyShell;

// Storage of a polygon element in the pool of the B-rep's context.
void* qkos_AllocatePolyElement(size_t size, const QkPolyBrep* brep) noexcept;

// The class allocation of vertices, loops and faces by their polygon B-rep, with the release
// that matches it (used when the constructor run on the storage fails).
#define QK_POLY_ALLOCATION                                                             \
  static void* operator new(size_t size, const QkPolyBrep* brep) noexcept {           \
    return qkos_AllocatePolyElement(size, brep);                                      \
  }                                                                                   \
  static void operator delete(void* block, const QkPolyBrep*) noexcept {              \
    qkos_Free(block, nullptr); /* the block's header names its pool */                \
  }                                                                                   \
  using QkTopology::operator delete;                                                  \
  using QkObject::operator new;

// The corner data of the edges that refer to it: a normal, a texture coordinate and a count of
// its users.
class QkPolyVertAuxData : public QkObject {
 public:
  QkPolyVertAuxData()
      : m_users(0), m_longValue(0), m_normal(0.0, 0.0, 0.0), m_u(0.0), m_v(0.0),
        m_values{-1.0, -1.0, -1.0} {}
  QkPolyVertAuxData(const QkPolyVertAuxData&) = default;
  QkPolyVertAuxData& operator=(const QkPolyVertAuxData&) = default;
  ~QkPolyVertAuxData() override {}

  void AddUser() { m_users += 1; }
  // The last user's going deletes the data.
  void RemoveUser() {
    m_users -= 1;
    if (m_users == 0) delete this;
  }
  void DeleteIfNoUsers() {
    if (m_users == 0) delete this;
  }
  int32_t GetUsers() const { return m_users; }
  uint32_t GetLongValue() const { return m_longValue; }
  void SetLongValue(uint32_t value) { m_longValue = value; }
  const QkVector3d& GetNormal() const { return m_normal; }
  void SetNormal(const QkVector3d& normal) { m_normal = normal; }
  double GetU() const { return m_u; }
  double GetV() const { return m_v; }
  void SetUV(double u, double v) {
    m_u = u;
    m_v = v;
  }
  double GetValue(uint32_t i) const { return m_values[i < 3 ? i : 2]; }
  void SetValue(uint32_t i, double value) { m_values[i < 3 ? i : 2] = value; }

 private:
  int32_t m_users;
  uint32_t m_longValue;
  QkVector3d m_normal;
  double m_u;
  double m_v;
  double m_values[3];
};

class QkPolyVertex : public QkTopology {
 public:
  QkPolyVertex(const QkVector3d& point, double tolerance)
      : m_tolerance(tolerance), m_point(point), m_firstEdge(nullptr), m_vertexValue(0) {}
  QkPolyVertex(const QkPolyVertex&) = default;
  QkPolyVertex& operator=(const QkPolyVertex&) = default;
  ~QkPolyVertex() override {}

  int32_t GetType() const override { return 18008; }
  int IsKindOf(int32_t id) const override {
    return id == 18008 || id == 16001 || id == 12060 || id == 11001;
  }

  QkPolyEdge* GetFirstPolyEdge() const { return m_firstEdge; }
  double GetTolerance() const { return m_tolerance; }
  QkVector3d GetPoint() const { return m_point; }
  void SetPoint(const QkVector3d& point) { m_point = point; }
  // The long value is the mark word.
  uint32_t GetLongValue() const { return m_mark; }
  void SetLongValue(int32_t value) { m_mark = static_cast<uint32_t>(value); }

  QK_POLY_ALLOCATION

 private:
  friend class QkPolyLoop;
  friend class QkPolyBrep;
  double m_tolerance;
  QkVector3d m_point;
  QkPolyEdge* m_firstEdge;  // the edges leaving the vertex, through their next-at-vertex
  int32_t m_vertexValue;
};

class QkPolyEdge : public QkTopology {
 public:
  QkPolyEdge()
      : m_radial(this), m_edgeWord(0), m_tolerance(0.0), m_nextAtV(nullptr), m_edgeWord2(0),
        m_start(nullptr), m_aux(nullptr), m_edgeValues{0, 0, 0} {}
  QkPolyEdge(const QkPolyEdge&) = default;
  QkPolyEdge& operator=(const QkPolyEdge&) = default;
  ~QkPolyEdge() override {}

  int32_t GetType() const override { return 18007; }
  int IsKindOf(int32_t id) const override {
    return id == 18007 || id == 16001 || id == 12060 || id == 11001;
  }

  // Takes the data (one more user); data held before is neither released nor counted down.
  void AddAuxData(QkPolyVertAuxData* data) {
    m_aux = data;
    data->AddUser();
  }
  QkPolyVertAuxData* GetAuxData() const { return m_aux; }
  QkPolyEdge* GetNextEdgeAtV() const { return m_nextAtV; }
  double GetTolerance() const { return m_tolerance; }
  QkPolyVertex* GetStartVertex() const { return m_start; }
  uint32_t GetLongValue() const { return m_mark; }
  void SetLongValue(int32_t value) { m_mark = static_cast<uint32_t>(value); }

  // The next edge of the radial ring, or null for a lamina edge.
  QkPolyEdge* GetRadial() const { return m_radial == this ? nullptr : m_radial; }
  int IsLamina() const { return m_radial == this ? 1 : 0; }
  // Exactly two edges meet: the radial edge is another edge whose radial edge is this one.
  int IsManifold() const { return m_radial && m_radial != this && m_radial->m_radial == this ? 1 : 0; }
  QkPolyEdge* GetCCWPolyEdge() const {
    QkTopology* next = GetNext();
    return next && next->IsKindOf(18007) ? static_cast<QkPolyEdge*>(next) : nullptr;
  }
  QkPolyEdge* GetCWPolyEdge() const {
    QkTopology* last = GetLast();
    return last && last->IsKindOf(18007) ? static_cast<QkPolyEdge*>(last) : nullptr;
  }
  QkVector3d GetStartPoint() const { return m_start->GetPoint(); }
  // The start vertex of the next edge of the loop; without one, 1001 reported and null.
  QkPolyVertex* GetEndVertex() const {
    QkPolyEdge* next = GetCCWPolyEdge();
    if (!next) {
      QK_REPORT(1001, 1526);
      return nullptr;
    }
    return next->GetStartVertex();
  }
  // The start point of the next edge of the loop, else of the radial edge; with neither,
  // 1001 reported and the edge's own start point.
  QkVector3d GetEndPoint() const {
    if (QkPolyEdge* next = GetCCWPolyEdge()) return next->GetStartPoint();
    if (QkPolyEdge* radial = GetRadial()) return radial->GetStartPoint();
    QK_REPORT(1001, 1515);
    return GetStartPoint();
  }
  QkPolyVertex* GetOtherVertex(const QkPolyVertex* v) const {
    return v != m_start ? m_start : GetEndVertex();
  }
  int32_t GetEnds(QkVector3d& start, QkVector3d& end) const {
    start = GetStartPoint();
    end = GetEndPoint();
    return 1000;
  }
  double Length() const { return GetStartPoint().DistanceBetween(GetEndPoint()); }
  QkPolyLoop* GetPolyLoop() const;
  QkPolyFace* GetPolyFace() const;
  QkPolyBrep* GetPolyBrep() const;

 private:
  friend class QkPolyLoop;
  friend class QkPolyBrep;
  QkPolyEdge* m_radial;
  uint64_t m_edgeWord;
  double m_tolerance;
  QkPolyEdge* m_nextAtV;
  uint64_t m_edgeWord2;
  QkPolyVertex* m_start;
  QkPolyVertAuxData* m_aux;
  int32_t m_edgeValues[3];
};

class QkPolyLoop : public QkOwningTopology {
 public:
  // A loop of `face` (after its other loops); a null face gives a loop of no face.
  explicit QkPolyLoop(QkPolyFace* face);
  QkPolyLoop() : QkPolyLoop(nullptr) {}
  QkPolyLoop(const QkPolyLoop&) = default;
  QkPolyLoop& operator=(const QkPolyLoop&) = default;
  ~QkPolyLoop() override {}

  int32_t GetType() const override { return 18006; }
  int IsKindOf(int32_t id) const override {
    return id == 18006 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }

  QkOrTy GetOrientation() const { return m_orientation; }
  void SetOrientation(QkOrTy orientation) { m_orientation = orientation; }
  QkPolyFace* GetPolyFace() const;
  QkPolyEdge* GetFirstPolyEdge() const {
    QkTopology* first = GetList();
    return first && first->IsKindOf(18007) ? static_cast<QkPolyEdge*>(first) : nullptr;
  }
  int IsVertexLoop() const {
    QkPolyEdge* first = GetFirstPolyEdge();
    return !first || first->GetEndVertex() == first->GetStartVertex() ? 1 : 0;
  }
  QkPolyBrep* GetPolyBrep() const;
  void GetPolyEdges(QkTA<QkPolyEdge*>& edges) const { GetAllAs(edges); }

  // Appends the edge from `start` to `end` (see the file comment). `newEdge` receives the
  // edge, `vertex` its start vertex; the edge's Newell term is added to `normalSum`. 1001
  // without a B-rep, 1002 without memory (nothing added).
  int32_t AddEdge(double tolerance, const QkVector3d& start, const QkVector3d& end,
                  QkPolyVertex* startVertex, QkPolyVertex* endVertex, QkPolyBrep* brep,
                  QkPolyEdge*& newEdge, QkVector3d& normalSum, QkPolyVertex*& vertex);
  // Closes the loop: edges whose end is now known join their radial rings, and the normal sum
  // goes to the face. 1001 when the last edge named an end vertex other than the first edge's
  // start.
  int32_t FinishEdgeLoop(QkPolyBrep* brep, const QkVector3d& normalSum);

  QK_POLY_ALLOCATION

 private:
  // Puts the edge into the radial ring of an edge of another loop that runs from `end` back to
  // the edge's start; false when there is none.
  static bool JoinRadial(QkPolyEdge* edge, QkPolyVertex* end);

  QkOrTy m_orientation;
  int32_t m_loopValue;
  QkPolyVertex* m_pendingEnd;  // the end vertex the last added edge named
};

class QkPolyFace : public QkOwningTopology {
 public:
  // A face of the B-rep in `shell`; without a shell, in a new shell of `region` (without a
  // region, of the B-rep's first region, made when missing). When those cannot be made, 1002
  // is reported and the face is in no shell.
  QkPolyFace(double tolerance, QkPolyBrep* brep, QkPolyRegion* region, QkPolyShell* shell);
  QkPolyFace(const QkPolyFace&) = default;
  QkPolyFace& operator=(const QkPolyFace&) = default;
  ~QkPolyFace() override {}

  int32_t GetType() const override { return 18005; }
  int IsKindOf(int32_t id) const override {
    return id == 18005 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  // Slots 8 to 13.
  virtual int32_t CalculateBoundingBox(QkExtent3d& box) const;
  virtual int32_t CoincidenceCheck(const QkPolyFace& other, double tolerance, int& coincident, double& distance) const;  // stub: later
  virtual QkCPolyFace* GetCPolyFace() { return m_composite; }
  // The faces grouped with this one: those of its composite face, or the face alone.
  virtual int32_t GetFacesOfComposite(QkTA<QkPolyFace*>& faces) const;
  // The edges of all loops, in loop order.
  virtual int32_t GetPolyEdges(QkTA<QkPolyEdge*>& edges) const;
  // The start point of the i-th edge of GetPolyEdges; an index out of range is reported (1001)
  // and gives (0, 0, 0).
  virtual QkVector3d GetPoint(int32_t i) const;

  double GetTolerance() const { return m_tolerance; }
  double GetMaxDeviation() const { return m_maxDeviation; }
  QkFace* GetOriginalFace() const { return m_original; }
  void SetOriginalFace(QkFace* face) { m_original = face; }
  uint32_t GetLongValue() const { return m_mark; }
  void SetLongValue(int32_t value) { m_mark = static_cast<uint32_t>(value); }
  QkPolyShell* GetPolyShell() const;
  QkPolyLoop* GetOuterLoop() const { return static_cast<QkPolyLoop*>(GetList()); }
  QkPolyBrep* GetPolyBrep() const;
  void GetPolyLoops(QkTA<QkPolyLoop*>& loops) const { GetAllAs(loops); }
  // A new loop of this face. 1002 (loop null) when the face has no shell or there is no
  // memory.
  int32_t StartEdgeLoop(QkPolyLoop*& loop) {
    loop = nullptr;
    QkPolyBrep* brep = GetPolyBrep();
    if (!brep) {
      QK_REPORT(1002, 1580);
      return 1002;
    }
    void* block = QkPolyLoop::operator new(sizeof(QkPolyLoop), brep);
    if (!block) {
      QK_REPORT(1002, 1584);
      return 1002;
    }
    loop = ::new (block) QkPolyLoop(this);
    return 1000;
  }
  // The unit normal of the face's loops (the Newell sum of their edges), or exactly
  // (0, 0, 0) when the sum is below 1e-12 of the squared perimeter.
  QkVector3d GetNormal(int unitize, int recompute) const;

  QK_POLY_ALLOCATION

 protected:
  friend class QkPolyLoop;
  friend class QkPolyBrep;
  friend class QkCPolyFace;
  QkCPolyFace* m_composite;
  QkFace* m_original;
  double m_tolerance;
  uint64_t m_faceWords[3];
  double m_maxDeviation;
  uint64_t m_faceWords2[4];
  int32_t m_faceValues[3];
  QkVector3d m_normalSum;
  double m_perimeter;
};

// A composite face grouping several faces (not owned by its array).
class QkCPolyFace : public QkPolyFace {
 public:
  // A composite face of the B-rep (in its composite-face holder).
  QkCPolyFace(double tolerance, QkPolyBrep* brep);
  QkCPolyFace(const QkCPolyFace& other) : QkPolyFace(other) {
    m_faces.SetContext(GetContext());
    m_faces.Append(other.m_faces);
  }
  QkCPolyFace& operator=(const QkCPolyFace& other) {
    QkPolyFace::operator=(other);
    m_faces.ReSet();
    m_faces.Append(other.m_faces);
    return *this;
  }
  ~QkCPolyFace() override {}

  int32_t GetType() const override { return 18004; }
  int IsKindOf(int32_t id) const override {
    return id == 18004 || id == 18005 || id == 16010 || id == 16001 || id == 12060 ||
           id == 11001;
  }
  int32_t CalculateBoundingBox(QkExtent3d& box) const override;  // stub: later
  QkCPolyFace* GetCPolyFace() override { return this; }
  int32_t GetFacesOfComposite(QkTA<QkPolyFace*>& faces) const override;
  int32_t GetPolyEdges(QkTA<QkPolyEdge*>& edges) const override;  // stub: later
  QkVector3d GetPoint(int32_t i) const override;  // stub: later

  // Groups the face with the others (1002 when the array cannot grow).
  int32_t AddFace(QkPolyFace* face);

 private:
  QkTA<QkPolyFace*> m_faces;
};

class QkPolyShell : public QkOwningTopology {
 public:
  // A shell of `region`, after its other shells (of no region for null).
  explicit QkPolyShell(QkPolyRegion* region);
  QkPolyShell() : QkPolyShell(nullptr) {}
  QkPolyShell(const QkPolyShell&) = default;
  QkPolyShell& operator=(const QkPolyShell&) = default;
  ~QkPolyShell() override {}

  int32_t GetType() const override { return 18003; }
  int IsKindOf(int32_t id) const override {
    return id == 18003 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkPolyRegion* GetPolyRegion() const;
  QkPolyBrep* GetPolyBrep() const;
  void GetPolyFaces(QkTA<QkPolyFace*>& faces) const { GetAllAs(faces); }
};

class QkPolyRegion : public QkOwningTopology {
 public:
  // A region of `brep`, after its other regions.
  explicit QkPolyRegion(QkPolyBrep* brep);
  QkPolyRegion(const QkPolyRegion&) = default;
  QkPolyRegion& operator=(const QkPolyRegion&) = default;
  ~QkPolyRegion() override {}

  int32_t GetType() const override { return 18002; }
  int IsKindOf(int32_t id) const override {
    return id == 18002 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkPolyBrep* GetPolyBrep() const;
  void GetPolyShells(QkTA<QkPolyShell*>& shells) const { GetAllAs(shells); }
};

class QkPolyBrep : public QkSAGObject {
 public:
  // An empty polygon B-rep; the seven values size the kernel's tables.
  QkPolyBrep(double tolerance, uint32_t size1, uint32_t size2, uint32_t size3, uint32_t size4,
             uint32_t size5, uint32_t size6, uint32_t size7);
  // Deletes the regions, shells, faces, loops, edges (letting go of their corner data),
  // composite faces and vertices.
  ~QkPolyBrep() override;
  QkPolyBrep(const QkPolyBrep&) = delete;
  QkPolyBrep& operator=(const QkPolyBrep&) = delete;

  int32_t GetType() const override { return 18001; }
  int IsKindOf(int32_t id) const override {
    return id == 18001 || id == 16050 || id == 12060 || id == 11001;
  }

  double GetTolerance() const { return m_tolerance; }
  int GetUseBlockManager() const { return m_useBlockManager; }
  void SetUseBlockManager() { m_useBlockManager = 1; }
  void SetDeletedFaces(QkTA<QkPolyFace*>* faces) { m_deletedFaces = faces; }
  void GetPolyRegions(QkTA<QkPolyRegion*>& regions) const { GetAllAs(regions); }
  void GetPolyVertices(QkTA<QkPolyVertex*>& vertices) const;
  void GetCPolyFaces(QkTA<QkCPolyFace*>& faces) const;
  // A new face without loops; 1006 when there is no memory for it.
  int32_t MakeEmptyPolyFace(double tolerance, QkPolyRegion* region, QkPolyShell* shell,
                            QkPolyFace*& face) {
    void* block = QkPolyFace::operator new(sizeof(QkPolyFace), this);
    if (!block) {
      face = nullptr;
      QK_REPORT(1006, 1631);
      return 1006;
    }
    face = ::new (block) QkPolyFace(tolerance, this, region, shell);
    return 1000;
  }

  // Adds the vertex to the B-rep (its vertex holder). 1002 without the holder.
  int32_t AddVertex(QkPolyVertex* vertex);
  // All faces, region by region and shell by shell.
  int32_t GetPolyFaces(QkTA<QkPolyFace*>& faces) const;
  // Takes the face out of its shell and deletes it with its loops and edges (edges leave their
  // radial rings and vertices, and let go of their corner data).
  int32_t DeletePolyFace(QkPolyFace* face);

  QK_CONTEXT_ALLOCATION

 private:
  friend class QkPolyFace;
  friend class QkCPolyFace;
  // Makes the holders when missing; false without memory.
  bool MakeHolders();
  // Deletes a face's loops and edges.
  static void DeleteFaceContents(QkPolyFace* face, bool unlinkEdges);

  double m_tolerance;
  QkOwningTopology* m_vertexHolder;
  QkOwningTopology* m_cfaceHolder;
  int m_useBlockManager;
  QkTA<QkPolyFace*>* m_deletedFaces;
  uint32_t m_sizes[7];
};

// Owners of the polygon elements.
inline QkPolyShell* QkPolyFace::GetPolyShell() const { return static_cast<QkPolyShell*>(GetOwner()); }
inline QkPolyRegion* QkPolyShell::GetPolyRegion() const {
  return static_cast<QkPolyRegion*>(GetOwner());
}
inline QkPolyBrep* QkPolyRegion::GetPolyBrep() const { return static_cast<QkPolyBrep*>(GetOwner()); }
inline QkPolyBrep* QkPolyShell::GetPolyBrep() const { return GetPolyRegion()->GetPolyBrep(); }
inline QkPolyFace* QkPolyLoop::GetPolyFace() const { return static_cast<QkPolyFace*>(GetOwner()); }
inline QkPolyBrep* QkPolyFace::GetPolyBrep() const {
  QkPolyShell* shell = GetPolyShell();
  return shell ? shell->GetPolyBrep() : nullptr;
}
inline QkPolyBrep* QkPolyLoop::GetPolyBrep() const {
  QkPolyFace* face = GetPolyFace();
  QkPolyShell* shell = face ? face->GetPolyShell() : nullptr;
  return shell ? shell->GetPolyRegion()->GetPolyBrep() : nullptr;
}
inline QkPolyLoop* QkPolyEdge::GetPolyLoop() const {
  QkOwningTopology* owner = GetOwner();
  return owner && owner->IsKindOf(18006) ? static_cast<QkPolyLoop*>(owner) : nullptr;
}
inline QkPolyFace* QkPolyEdge::GetPolyFace() const {
  QkPolyLoop* loop = GetPolyLoop();
  return loop ? loop->GetPolyFace() : nullptr;
}
inline QkPolyBrep* QkPolyEdge::GetPolyBrep() const {
  QkPolyLoop* loop = GetPolyLoop();
  QkPolyFace* face = loop ? loop->GetPolyFace() : nullptr;
  QkPolyShell* shell = face ? face->GetPolyShell() : nullptr;
  return shell ? shell->GetPolyRegion()->GetPolyBrep() : nullptr;
}
