// The kernel's B-rep and its topology elements, kept as a radial-edge graph.
//
// Rings (owner -> children, in order): B-rep -> regions -> shells -> face uses -> loop uses
// (the outer loop first); edge -> edge uses; vertex -> vertex uses. The B-rep's three holders
// own its faces, edges and vertices in creation order. Loops belong to their face through its
// loop uses; a loop use chains its edge uses in loop order.
//
// A new B-rep holds its infinite region (the space outside every body). Each face has two face
// uses, mates, in the regions on its two sides: orientation 1 on the side its normal points
// to, 2 on the other. A solid has a solid region (with the shells that bound it) and the mate
// shells outside: the outer shell's in the infinite region, each further shell's in a void
// region of its own. An open sheet is one two-sided shell of the infinite region holding both
// uses of each face. Each use of an edge by a face gives one edge use under each face use,
// running opposite ways; the two are mates and share one parameter-space curve slot. An edge
// ring starts at the edge's primary edge use; a vertex ring lists the uses of the vertex by
// loops that have no edge there (vertex loops, lone vertices).
//
// The B-rep owns all of it, with the faces' surfaces and the edges' curves: deleting it deletes
// everything. Deleting a single element only takes it out of its ring; navigation through it
// is then the caller's to avoid.
#pragma once
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkOwningTopology.h"
#include "qk/QkSAGObject.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkBrep;
class QkBrepData;
class QkBSplineCurve;
class QkCurve;
class QkEdge;
class QkEdgeuse;
class QkFace;
class QkFaceuse;
class QkLoop;
class QkLoopuse;
class QkMatrix;
class QkRegion;
class QkShell;
class QkSurface;
class QkVertex;
class QkVertexuse;
class QkAttribute;
class QkBrepBuilder;  // the stand-in's builder of topology

class QkRegion : public QkOwningTopology {
 public:
  enum Kind : uint32_t { kSolid = 0, kVoid = 1, kInfinite = 2 };
  QkRegion() : m_regionWord(0), m_kind(kSolid) {}
  QkRegion(const QkRegion&) = default;
  QkRegion& operator=(const QkRegion&) = default;
  ~QkRegion() override {}

  int32_t GetType() const override { return 16012; }
  int IsKindOf(int32_t id) const override {
    return id == 16012 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkBrep* GetBrep() const override;
  // The faces used by the region's shells, each once, in shell and face-use order.
  virtual int32_t GetFaces(QkTA<QkFace*>& faces) const;

  int32_t GetShells(QkTA<QkShell*>& shells) const { return GetAllAs(shells); }
  int IsVoid() const { return m_kind == kVoid ? 1 : 0; }
  void SetIsVoid(int isVoid) {
    if (m_kind != kInfinite) m_kind = isVoid ? kVoid : kSolid;
  }
  int IsInfinite() const { return m_kind == kInfinite ? 1 : 0; }

 private:
  friend class QkBrepBuilder;
  friend class QkBrep;
  uint64_t m_regionWord;
  uint32_t m_kind;
};

class QkShell : public QkOwningTopology {
 public:
  QkShell() : m_shellKind(1) {}
  QkShell(const QkShell&) = default;
  QkShell& operator=(const QkShell&) = default;
  ~QkShell() override {}

  int32_t GetType() const override { return 16013; }
  int IsKindOf(int32_t id) const override {
    return id == 16013 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkBrep* GetBrep() const override;
  // The faces of the shell's face uses, each once, in face-use order.
  virtual int32_t GetFaces(QkTA<QkFace*>& faces) const;

  QkRegion* GetRegion() const;
  int32_t GetFaceuses(QkTA<QkFaceuse*>& faceuses) const { return GetAllAs(faceuses); }
  // 1: a shell of face uses (the only kind the stand-in makes).
  int IsFaceuseShell() const { return m_shellKind == 1 ? 1 : 0; }

 private:
  uint32_t m_shellKind;
};

class QkFace : public QkTopology {
 public:
  QkFace() : m_surface(nullptr), m_faceValue(0), m_tolerance(0.0), m_faceuse(nullptr) {}
  QkFace(const QkFace&) = default;
  QkFace& operator=(const QkFace&) = default;
  ~QkFace() override {}

  int32_t GetType() const override { return 16002; }
  int IsKindOf(int32_t id) const override {
    return id == 16002 || id == 16001 || id == 12060 || id == 11001;
  }
  QkBrep* GetBrep() const override;
  // The loop uses of the face use of orientation 1, outer first.
  virtual int32_t GetUpwardLoopuses(QkTA<QkLoopuse*>& loopuses) const;
  // The vertices of the face's loops, each once, in loop order.
  virtual int32_t GetVertices(QkTA<QkVertex*>& vertices) const;
  // The edges of the face's loops, each once, in loop order.
  virtual int32_t GetEdges(QkTA<QkEdge*>& edges) const;
  virtual int32_t SetSurface(QkSurface* surface);  // stub: later
  virtual void Draw() const;  // stub: none

  QkSurface* GetSurface() const { return m_surface; }
  // Exchanges u and v of the face's surface, whose normal turns over with them (the face keeps
  // its orientation flag); 1001 for a face without a surface.
  int32_t SwapUV();
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  const QkExtent2d& GetDomain() const { return m_domain; }
  // The face use of orientation 1 and its mate.
  void GetFaceuses(QkFaceuse*& first, QkFaceuse*& second) const;
  QkFaceuse* GetUpwardFaceuse() const { return m_faceuse; }
  // The face's loops, the outer first.
  int32_t GetLoops(QkTA<QkLoop*>& loops) const;

 private:
  friend class QkBrepBuilder;
  friend class QkBrep;
  QkSurface* m_surface;  // owned by the B-rep
  uint32_t m_faceValue;
  double m_tolerance;
  QkFaceuse* m_faceuse;  // the use of orientation 1
  QkExtent2d m_domain;
};

// A composite face.
class QkCFace : public QkFace {
 public:
  QkCFace() : m_cfaceWord(0) {}
  QkCFace(const QkCFace&) = default;
  QkCFace& operator=(const QkCFace&) = default;
  ~QkCFace() override {}

  int32_t GetType() const override { return 16023; }
  int IsKindOf(int32_t id) const override {
    return id == 16023 || id == 16002 || id == 16001 || id == 12060 || id == 11001;
  }

 private:
  uint64_t m_cfaceWord;
};

class QkFaceuse : public QkOwningTopology {
 public:
  QkFaceuse() : m_face(nullptr), m_mate(nullptr), m_orientation(QK_OR_SAME) {}
  QkFaceuse(const QkFaceuse&) = default;
  QkFaceuse& operator=(const QkFaceuse&) = default;
  ~QkFaceuse() override {}

  int32_t GetType() const override { return 16022; }
  int IsKindOf(int32_t id) const override {
    return id == 16022 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkShell* GetShell() const override;

  QkFace* GetFace() const { return m_face; }
  // 1 on the side the face's normal points to, 2 on the other.
  QkOrTy GetOrientation() const { return static_cast<QkOrTy>(m_orientation); }
  // The use of the face's other side.
  QkFaceuse* GetOtherFaceuse() const { return m_mate; }
  int32_t GetLoopuses(QkTA<QkLoopuse*>& loopuses) const { return GetAllAs(loopuses); }

 private:
  friend class QkBrepBuilder;
  QkFace* m_face;
  QkFaceuse* m_mate;
  uint32_t m_orientation;
};

class QkLoop : public QkTopology {
 public:
  QkLoop() : m_loopuse(nullptr) {}
  QkLoop(const QkLoop&) = default;
  QkLoop& operator=(const QkLoop&) = default;
  ~QkLoop() override {}

  int32_t GetType() const override { return 16003; }
  int IsKindOf(int32_t id) const override {
    return id == 16003 || id == 16001 || id == 12060 || id == 11001;
  }

  // The loop's two uses, the one on the face use of orientation 1 first.
  int32_t GetLoopuses(QkTA<QkLoopuse*>& loopuses) const;
  // The edges of the loop, each once, in loop order.
  int32_t GetEdges(QkTA<QkEdge*>& edges) const;
  QkFace* GetFace() const;
  QkLoopuse* GetUpwardLoopuse() const { return m_loopuse; }

 private:
  friend class QkBrepBuilder;
  QkLoopuse* m_loopuse;  // the use under the face use of orientation 1
};

class QkLoopuse : public QkTopology {
 public:
  QkLoopuse(const QkLoopuse&) = default;
  QkLoopuse& operator=(const QkLoopuse&) = default;
  ~QkLoopuse() override {}

  int32_t GetType() const override { return 16004; }
  int IsKindOf(int32_t id) const override {
    return id == 16004 || id == 16001 || id == 12060 || id == 11001;
  }
  QkShell* GetShell() const override;

  // The edge uses in loop order.
  int32_t GetEdgeuses(QkTA<QkEdgeuse*>& edgeuses) const;
  QkEdgeuse* GetFirstEdgeuse() const { return m_first; }
  QkFaceuse* GetFaceuse() const;
  QkLoop* GetLoop() const { return m_loop; }
  QkLoopuse* GetMate() const { return m_mate; }
  // 1 for the outer loop of its face, 2 for an inner one.
  QkOrTy GetOrientation() const { return static_cast<QkOrTy>(m_orientation); }
  void SetOrientation(QkOrTy orientation) { m_orientation = static_cast<uint32_t>(orientation); }
  // 1 when the loop is a single vertex.
  int IsVertexLoopuse() const;

 protected:
  QkLoopuse() : m_loop(nullptr), m_mate(nullptr), m_orientation(0), m_loopuseValue(0),
                m_first(nullptr) {}

 private:
  friend class QkBrepBuilder;
  QkLoop* m_loop;
  QkLoopuse* m_mate;
  uint32_t m_orientation;
  uint32_t m_loopuseValue;
  QkEdgeuse* m_first;
};

class QkEdge : public QkOwningTopology {
 public:
  QkEdge(const QkEdge&) = default;
  QkEdge& operator=(const QkEdge&) = default;
  ~QkEdge() override {}

  int32_t GetType() const override { return 16016; }
  int IsKindOf(int32_t id) const override {
    return id == 16016 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkBrep* GetBrep() const override;
  virtual void Draw() const;  // stub: none

  QkCurve* GetCurve() const { return m_curve; }
  const QkExtent1d& GetInterval() const { return m_interval; }
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  QkVertex* GetStartVertex() const { return m_start; }
  QkVertex* GetEndVertex() const { return m_end; }
  // The vertex at the other end from `vertex`: the end vertex for the start vertex, the start
  // vertex otherwise.
  QkVertex* GetOtherVertex(const QkVertex* vertex) const { return vertex == m_start ? m_end : m_start; }
  // 0: the start vertex, otherwise the end vertex.
  QkVertex* GetVertex(uint32_t which) const { return which == 0 ? m_start : m_end; }
  int32_t GetEdgeuses(QkTA<QkEdgeuse*>& edgeuses) const { return GetAllAs(edgeuses); }
  // The first edge use of the edge's ring (a use under a face use of orientation 1).
  QkEdgeuse* GetPrimaryEdgeuse() const;
  // How many times the face uses the edge: the edge uses under the face's upward face use
  // (2 for a seam).
  uint32_t GetNumberFaceOccurances(const QkFace* face) const;
  // The first edge use of the edge under the face's upward face use, or null.
  QkEdgeuse* GetEdgeuseOfFace(const QkFace* face) const;

 protected:
  QkEdge() : m_curve(nullptr), m_tolerance(0.0), m_start(nullptr), m_end(nullptr) {}

 private:
  friend class QkBrepBuilder;
  friend class QkBrep;
  QkCurve* m_curve;  // owned by the B-rep
  QkExtent1d m_interval;
  double m_tolerance;
  QkVertex* m_start;
  QkVertex* m_end;
};

// A composite edge.
class QkCEdge : public QkEdge {
 public:
  QkCEdge() : m_cedgeWords{} {}
  QkCEdge(const QkCEdge&) = default;
  QkCEdge& operator=(const QkCEdge&) = default;
  ~QkCEdge() override {}

  int32_t GetType() const override { return 16017; }
  int IsKindOf(int32_t id) const override {
    return id == 16017 || id == 16016 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }

 private:
  uint64_t m_cedgeWords[2];
};

class QkEdgeuse : public QkTopology {
 public:
  QkEdgeuse()
      : m_orientation(QK_OR_SAME), m_loopuse(nullptr), m_mate(nullptr), m_nextInLoop(nullptr),
        m_vertexuse(nullptr), m_edgeuseValue(0), m_uvCurve(nullptr), m_lastInLoop(nullptr) {}
  QkEdgeuse(const QkEdgeuse&) = default;
  QkEdgeuse& operator=(const QkEdgeuse&) = default;
  ~QkEdgeuse() override {}

  int32_t GetType() const override { return 16005; }
  int IsKindOf(int32_t id) const override {
    return id == 16005 || id == 16001 || id == 12060 || id == 11001;
  }
  QkShell* GetShell() const override;

  // The edge, or null for a use of a vertex alone (then GetVertexuse holds the vertex).
  QkEdge* GetEdge() const;
  // The use of the same edge (or vertex) by the face's other side, running the other way.
  QkEdgeuse* GetMate() const { return m_mate; }
  // 1 when the use runs with its edge, 2 when against it.
  QkOrTy GetOrientation() const { return static_cast<QkOrTy>(m_orientation); }
  QkLoopuse* GetLoopuse() const { return m_loopuse; }
  QkEdgeuse* GetNextInLoop() const { return m_nextInLoop; }
  QkEdgeuse* GetLastInLoop() const { return m_lastInLoop; }
  QkVertexuse* GetVertexuse() const { return m_vertexuse; }
  // The vertex the use starts at.
  QkVertex* GetStartVertex() const;
  // The parameter-space curve, shared with the mate (null until one is made).
  QkBSplineCurve* GetUVTrimCurve() const { return *SharedCurveSlot(); }
  QkBSplineCurve* GetUVTrimCurvePointer() const { return *SharedCurveSlot(); }
  int32_t SetUVTrimCurve(QkBSplineCurve* curve);  // stub: later

 private:
  friend class QkFilletEdgeuse;  // sets the use fields of fillet topology
  friend class QkBrepBuilder;
  // The mates' one slot: the one of the use under the face use of orientation 1.
  QkBSplineCurve* const* SharedCurveSlot() const;

  uint32_t m_orientation;
  QkLoopuse* m_loopuse;
  QkEdgeuse* m_mate;
  QkEdgeuse* m_nextInLoop;
  QkVertexuse* m_vertexuse;
  uint32_t m_edgeuseValue;
  QkBSplineCurve* m_uvCurve;
  QkEdgeuse* m_lastInLoop;
};

class QkVertex : public QkOwningTopology {
 public:
  QkVertex() : m_point(0.0, 0.0, 0.0), m_tolerance(0.0) {}
  QkVertex(const QkVertex&) = default;
  QkVertex& operator=(const QkVertex&) = default;
  ~QkVertex() override {}

  int32_t GetType() const override { return 16021; }
  int IsKindOf(int32_t id) const override {
    return id == 16021 || id == 16010 || id == 16001 || id == 12060 || id == 11001;
  }
  QkBrep* GetBrep() const override;
  virtual void Draw() const;  // stub: none

  QkVector3d GetPoint() const { return m_point; }
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  int32_t GetVertexuses(QkTA<QkVertexuse*>& vertexuses) const { return GetAllAs(vertexuses); }

 private:
  friend class QkBrepBuilder;
  QkVector3d m_point;
  double m_tolerance;
};

class QkVertexuse : public QkTopology {
 public:
  QkVertexuse() : m_propertyID(0), m_property(nullptr) {}
  QkVertexuse(const QkVertexuse&) = default;
  QkVertexuse& operator=(const QkVertexuse&) = default;
  ~QkVertexuse() override {}

  int32_t GetType() const override { return 16006; }
  int IsKindOf(int32_t id) const override {
    return id == 16006 || id == 16001 || id == 12060 || id == 11001;
  }
  QkShell* GetShell() const override;

  QkVertex* GetVertex() const;
  // The edge use standing for this vertex in its loop.
  QkEdgeuse* GetEdgeuse() const;
  QkFaceuse* GetFaceuse() const;

 private:
  friend class QkFilletVertexuse;  // sets the use fields of fillet topology
  friend class QkBrepBuilder;
  uint32_t m_propertyID;
  QkTopology* m_property;
};

class QkBrep : public QkSAGObject {
 public:
  // An empty B-rep holding its infinite region (made in the B-rep's context; when there is no
  // memory for it, 1002 is reported and the first call that needs it makes it).
  QkBrep();
  // Deletes every region, shell, use, face, loop, edge and vertex, with the faces' surfaces
  // and the edges' curves.
  ~QkBrep() override;
  // A B-rep is not copied member by member: two B-reps would own the same topology.
  QkBrep(const QkBrep&) = delete;
  QkBrep& operator=(const QkBrep&) = delete;

  int32_t GetType() const override { return 16011; }
  int IsKindOf(int32_t id) const override {
    return id == 16011 || id == 16050 || id == 12060 || id == 11001;
  }
  int32_t BuildGraphicsStructure(const QkDisplayParameters& parameters, uint32_t& count) override;  // stub: none
  virtual int32_t CalculateBoundingBox(QkExtent3d& box) const;  // stub: later
  virtual int32_t Transform(const QkMatrix& matrix);  // stub: later
  virtual int32_t Mirror(const QkVector3d& point, const QkVector3d& normal);  // stub: later
  virtual int32_t MakeCopy(const QkContext& context, QkBrep*& copy) const;  // stub: later
  virtual int32_t MergeBrep(QkBrep* other);  // stub: later
  virtual int IsManifoldSolid() const;  // stub: later
  virtual int32_t DeleteFace(QkFace* face);  // stub: later
  virtual int32_t CreateFaceFromSurface(QkSurface* surface, QkFace*& face);  // stub: later
  virtual int32_t OrientTrimmedSurfaces(double tolerance);  // stub: later
  virtual int32_t WriteToFile(const char* path, int mode) const;  // stub: none
  virtual void Draw() const;  // stub: none

  // Builds the topology described by `data` into this B-rep, which must hold nothing but its
  // infinite region. The records are checked before anything is built; a fault is 1001 with a
  // trace text naming the record ("edge use 17: edge 40 out of range"). Face-use orientation
  // 1 becomes 1 and 0 becomes 2; edge-use sense likewise; a face's first loop is its outer
  // loop use (orientation 1), the others inner (2); the described loops go on the face use of
  // orientation 1 and their mates on the other. A closed region record makes a solid region
  // (the kernel adds the mate shells: the first shell's in the infinite region, each further
  // shell's in a void region of its own); an open one puts its shells, two-sided, into the
  // infinite region. Edge-use kinds 1 and 3 make vertex uses. Attributes attach by their
  // indexes into `attributes`. On success the curves and surfaces pass to the B-rep (the
  // data's geometry arrays are then empty); on failure nothing is built, the B-rep keeps only
  // its infinite region, the geometry stays in the data, and the attributes that no object
  // carries are deleted (the array is then empty). 1002 when memory runs out. The last two
  // arguments are the kernel's build options; the stand-in builds with (0, 1) only.
  int32_t MakeTopologyFromData(QkBrepData* data, QkTA<QkAttribute*>& attributes, int option1,
                               int option2);
  // Checks every ring (links, owners, counts) and every mate; 1001 with a trace text naming the
  // first fault.
  int32_t ValidatePointers() const;
  // With no shell: makes sure the infinite region is set (the stand-in always keeps it).
  int32_t FindAndSetInfiniteRegion(QkShell* shell);
  int32_t FixBadEdgeOrientations(uint32_t& fixed);  // stub: later

  QkRegion* GetInfiniteRegion() const { return m_infiniteRegion; }
  int32_t GetRegions(QkTA<QkRegion*>& regions) const { return GetAllAs(regions); }
  // Faces, edges and vertices in creation order.
  int32_t GetFaces(QkTA<QkFace*>& faces) const;
  int32_t GetEdges(QkTA<QkEdge*>& edges) const;
  int32_t GetVertices(QkTA<QkVertex*>& vertices) const;
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  // The array that receives the curves of deleted edges; the caller's.
  void SetDeletedCurvesArray(QkTA<QkCurve*>* curves) { m_deletedCurves = curves; }

  QK_CONTEXT_ALLOCATION

 private:
  friend class QkFilletBrep;  // links fillet edges and vertices into the holders
  friend class QkBrepBuilder;
  // Makes the holders and the infinite region when missing; 1002 without memory.
  int32_t MakeBasics();
  // Deletes all topology but the infinite region (and that too when `all`).
  void DeleteTopology(bool all);

  uint32_t m_closed;
  uint32_t m_brepValue;
  double m_tolerance;
  QkOwningTopology* m_faceHolder;
  QkOwningTopology* m_edgeHolder;
  QkRegion* m_infiniteRegion;
  uint64_t m_brepWord5;
  QkOwningTopology* m_vertexHolder;
  uint64_t m_brepWords[2];
  QkTA<QkCurve*>* m_deletedCurves;
};
