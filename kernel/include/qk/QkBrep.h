// The kernel's B-rep and its topology elements, kept as a radial-edge graph.
//
// Rings (owner -> children, in order): B-rep -> regions -> shells -> face uses -> loop uses
// (the outer loop first); edge -> edge uses; vertex -> vertex uses. The B-rep's three holders
// own its faces, edges and vertices in creation order. Loops belong to their face through its
// loop uses; a loop use chains its edge uses in loop order.
//
// A new B-rep holds its infinite region (the space outside every body). Each face has two face
// uses, mates, in the regions on its two sides: orientation 1 on the side its normal points
// to, 2 on the other. A face's normal is its surface's normal (du x dv) when the face's sense
// is 1 and the opposite when it is 2. A solid has a solid region (with the shells that bound it) and the mate
// shells outside: the outer shell's in the infinite region, each further shell's in a void
// region of its own. An open sheet is one two-sided shell of the infinite region holding both
// uses of each face. Each use of an edge by a face gives one edge use under each face use,
// running opposite ways; the two are mates and share one parameter-space curve slot. An edge
// ring starts at the edge's primary edge use and holds each face's use followed by its mate;
// the use after a mate is the use of the face's neighbour across the edge in the region the
// mate faces (so an edge used by more than two faces, as non-manifold bodies have them, is a
// ring of pairs). A vertex ring lists the uses of the vertex by loops that have no edge there
// (vertex loops, lone vertices). Besides the shells of face uses, the infinite region may hold
// wire shells (each a loop use of a wire edge's two uses) and vertex shells (each a loop use
// of one vertex use).
//
// Loops are stored in face sense: the loop uses of the face use of orientation 1 (the upward
// ones) run counter-clockwise about the face's normal when they are outer (loop use
// orientation 1) and clockwise when inner (2); in the surface's (u, v) plane an outer loop runs
// counter-clockwise when the face's sense is 1 and clockwise when it is 2. A parameter-space
// (UV) trim curve is a two-dimensional QkBSplineCurve that runs with its edge, inside the
// surface's natural domain; an edge use and its mate share one slot (the upward use's), whose
// curve the B-rep owns and deletes once. A seam (an edge a face uses twice) has a copy per use
// pair, chosen so that each loop is continuous in (u, v). Consecutive uses may leave a gap in
// (u, v) only along a side of the domain that collapses to a point (a pole).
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
class QkBrepEditor;   // the stand-in's editor of topology
class QkAxis2Placement;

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
  friend class QkBrepEditor;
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
  // The face uses of a shell of face uses (a wire or vertex shell has none).
  int32_t GetFaceuses(QkTA<QkFaceuse*>& faceuses) const {
    if (m_shellKind != kFaceuses) {
      faceuses.SetSize(0);
      return 1000;
    }
    return GetAllAs(faceuses);
  }
  // 1: a shell of face uses.
  int IsFaceuseShell() const { return m_shellKind == kFaceuses ? 1 : 0; }
  // 1: a shell of wire edges (loop uses of a wire edge's two uses each).
  int IsWireShell() const { return m_shellKind == kWire ? 1 : 0; }
  // 1: a shell of one vertex (a loop use of one vertex use).
  int IsVertexShell() const { return m_shellKind == kVertex ? 1 : 0; }

 private:
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
  friend class QkBrep;
  enum : uint32_t { kFaceuses = 1, kWire = 2, kVertex = 3 };
  uint32_t m_shellKind;
};

class QkFace : public QkTopology {
 public:
  QkFace() : m_surface(nullptr), m_sense(QK_OR_SAME), m_tolerance(0.0), m_faceuse(nullptr) {}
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
  // 1 when the face's normal is its surface's normal (du x dv), 2 when it is the opposite.
  QkOrTy GetSense() const { return static_cast<QkOrTy>(m_sense); }
  // Exchanges u and v of the face's surface and of the UV trim curves of its edge uses. The
  // surface's normal turns over, and the face's with it (the face keeps its sense): its two
  // uses exchange their orientations and the other one becomes its upward use, whose loops
  // run counter-clockwise in the new (u, v). The regions keep their uses. 1001 for a face
  // without a surface (nothing changed). Done twice, everything is as it was.
  int32_t SwapUV();
  // Turns the face over: its sense changes (the normal turns over), its loops and UV curves
  // stay, and its two uses exchange their places in the shells (so each region is bounded as
  // before). A loop that ran the wrong way for the face's sense runs the right way after. Done
  // twice, everything is as it was.
  int32_t FlipFaceOrientation();
  // The loop's orientation in the face: 1 outer (counter-clockwise about the face's normal), 2
  // inner, 0 when it wraps a closed direction of the surface (a band's circle). Measured in
  // (u, v) from the UV trim curves of its upward uses, a gap between consecutive uses closed
  // along the collapsed side it lies on; pass 1 samples each curve more finely. `extent`, when
  // given, receives the loop's UV box. 1001 for a loop of another face or with a use without a
  // UV curve.
  int32_t ComputeLoopOrientation(const QkLoop* loop, QkOrTy& orientation, QkExtent2d* extent,
                                 int pass) const;
  // Per loop that holds an edge not used twice by the face, or a seam, in loop order: its count
  // of curves in `counts` and copies of the UV curves of its upward uses in `curves`, each
  // running in loop direction (reversed where the use runs against its edge), made in
  // `context`; the caller owns them. `mode` and `flag` must be 1 (else 1001). On failure the
  // lists are as they came.
  int32_t CreateOrientedTrimBoundary(const QkContext& context, int mode, int flag,
                                     QkTA<uint32_t>& counts,
                                     QkTA<QkBSplineCurve*>& curves) const;
  // Gives every edge use of the face a UV trim curve (`mode` 1; others 1001). Uses that carry
  // one keep it; the others get their edge's projection onto the surface (exact on a plane),
  // shifted by whole periods so that the joins of each loop meet, clamped into the natural
  // domain and measured against the edge at 17 points. `curves` and `orientations` must be
  // null (the kernel's other forms are not built). The results: `maxDeviation` the largest
  // distance measured, `maxGap` the largest UV gap between consecutive uses; the other four
  // are 0. 1001 with nothing installed when an edge has no projection (an edge that crosses
  // a seam, a surface that needs OCCT in a build without it: "not available in this build")
  // or one misses its edge by more than 1e-3 of the face's size. Only the face's own uses
  // (and their mates, which share their slots) change.
  int32_t CreateTrimCurves(int mode, const QkTA<QkCurve*>* curves, const QkTA<int>* orientations,
                           double& maxDeviation, double& maxGap, double& result3,
                           double& result4, double& result5, double& result6);
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  const QkExtent2d& GetDomain() const { return m_domain; }
  // The face use of orientation 1 and its mate.
  void GetFaceuses(QkFaceuse*& first, QkFaceuse*& second) const;
  QkFaceuse* GetUpwardFaceuse() const { return m_faceuse; }
  // The face's loops, the outer first.
  int32_t GetLoops(QkTA<QkLoop*>& loops) const;
  // Takes the loop (one of this face's) out of the face with both its loop uses and their edge
  // uses and UV curves, which stay alive and in their edges' rings for InsertLoop; the face's
  // next loop becomes its first. 1001 for a loop of another face (nothing changed).
  int32_t RemoveLoop(QkLoop* loop);
  // Puts a loop taken out by RemoveLoop (of a face of the same B-rep) into this face: its upward
  // use under the face's upward use, its mate under the other, appended as an inner loop (as
  // the outer loop when the face has none). 1001 for a loop still in a face or of another B-rep.
  int32_t InsertLoop(QkLoop* loop);
  // Where the point lies against the face: 104 within the tolerance of one of its vertices, 103
  // of one of its edges, 101 inside it, 100 outside or farther than the tolerance from its
  // surface. Measured in (u, v) from the UV curves (a plane's edges' images when it has none).
  // `flag` is accepted and not needed. 1001 when the face cannot be measured.
  int32_t Point3DClassify(const QkVector3d& point, double tolerance, int flag,
                          QkPointClassType& classification) const;

 private:
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
  friend class QkBrep;
  QkSurface* m_surface;  // owned by the B-rep
  uint32_t m_sense;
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
  friend class QkBrepEditor;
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
  // Reverses the loop: its two uses exchange their chains of edge uses (each with its UV
  // curve), so the upward use runs the other way. Done twice, everything is as it was.
  int32_t FlipLoopOrientation();

 private:
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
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
  // The shell of its face use, or the wire or vertex shell that holds it.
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
  friend class QkBrepEditor;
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
  // 1 when the edge runs along a seam of the surface: a face on it uses the edge twice, the
  // surface is closed, and the two uses' UV curves (when they have them) lie a period apart
  // in a closed direction. 0 otherwise (a slit of a plane, an edge of other faces). `flag` is
  // accepted and not needed.
  int IsSeam(const QkSurface* surface, int flag) const;
  // Measures how far the edge's geometry strays: its vertices from the curve's ends and from
  // the surfaces of its faces, its curve from those surfaces and from its uses' UV curves
  // (17 points each). With `flag` 1 the edge's tolerance (and its vertices') is raised to the
  // largest deviation found, never lowered; with 0 nothing changes. 1001 when a measure cannot
  // be taken (a curve or surface that cannot be evaluated).
  int32_t ValidateGeometry(int flag);

 protected:
  QkEdge() : m_curve(nullptr), m_tolerance(0.0), m_start(nullptr), m_end(nullptr) {}

 private:
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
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
  // Puts the curve (two-dimensional, running with the edge) into the slot the use shares with
  // its mate; the B-rep owns it from then on. The curve it replaces is deleted (null empties
  // the slot). 1007 for a curve that is not two-dimensional or that another slot holds (the
  // slot keeps its curve). `tolerance` is accepted and not needed.
  int32_t SetUVTrimCurve(QkBSplineCurve* curve, double tolerance = 0.0);
  // The projection of the use's edge onto `surface`, or its face's surface when null, as a new
  // two-dimensional curve running with the edge over its interval inside the natural domain
  // (the caller owns it; nothing is installed), and the largest distance of its image from the
  // edge at 17 points. 1001 when the edge has no single projection (it crosses a seam, or a
  // point has no foot), for a use without edge or surface, and on a surface other than a plane
  // in a build without OCCT ("not available in this build").
  int32_t CreateUVTrimCurve(double& deviation, QkBSplineCurve*& curve,
                            const QkSurface* surface) const;

 private:
  friend class QkFilletEdgeuse;  // sets the use fields of fillet topology
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
  friend class QkBrep;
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
  friend class QkBrepEditor;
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
  friend class QkBrepEditor;
  uint32_t m_propertyID;
  QkTopology* m_property;
};

// A callback of the kernel's long walks over a B-rep: called as the work goes on with the count
// of elements done, their total and the B-rep; writing non-zero into `stop` ends the walk. The
// default writes 0. Not a kernel object.
class QkTimerCallback {
 public:
  QkTimerCallback() {}
  QkTimerCallback(const QkTimerCallback&) = default;
  QkTimerCallback& operator=(const QkTimerCallback&) = default;
  virtual ~QkTimerCallback() {}
  virtual int32_t Progress(uint32_t done, uint32_t total, QkBrep* brep, int& stop) {
    (void)done;
    (void)total;
    (void)brep;
    stop = 0;
    return 1000;
  }
};

class QkBrep : public QkSAGObject {
 public:
  // An empty B-rep holding its infinite region (made in the B-rep's context; when there is no
  // memory for it, 1002 is reported and the first call that needs it makes it).
  QkBrep();
  // Deletes every region, shell, use, face, loop, edge and vertex, with the faces' surfaces,
  // the edges' curves and the UV trim curves.
  ~QkBrep() override;
  // A deep copy in the copy's own context: every element anew with copies of the geometry
  // (surfaces, curves, UV curves), the tolerances, the switches, and copies of the attributes
  // by their behaviour (QkAttribute::Copy), on the B-rep and on each element. When memory runs
  // out, 1002 is reported and the copy holds only its infinite region.
  QkBrep(const QkBrep& other);
  // The same deep copy: the target's own topology is released first. On failure (1002
  // reported) the target holds only its infinite region. Assigning a B-rep to itself changes
  // nothing.
  QkBrep& operator=(const QkBrep& other);

  int32_t GetType() const override { return 16011; }
  int IsKindOf(int32_t id) const override {
    return id == 16011 || id == 16050 || id == 12060 || id == 11001;
  }
  int32_t BuildGraphicsStructure(const QkDisplayParameters& parameters, uint32_t& count) override;  // stub: none
  // Widens `box` (which the caller starts empty) by the B-rep's vertices, edges and faces:
  // flag 1 by their geometry (each edge's curve over its interval, each face's surface over the
  // box of its UV curves within the natural domain, or that domain when it has none; a plane's
  // face lies within its edges' box); flag 0 by the vertices only.
  virtual int32_t CalculateBoundingBox(QkExtent3d& box, int flag) const;
  // Maps the B-rep by p' = O + X (sx x) + Y (sy y) + Z (sz z): the placement's origin O and
  // axes, the scale (sx, sy, sz) when given (else 1). Vertices, curves and surfaces are mapped
  // (UV curves keep their parameters), tolerances grow with the largest |s|. A map that turns
  // space over (a negative sx sy sz, or a left-handed placement) also turns each face's
  // sense and loops as Mirror does, so the normals keep their sides. 1007 for a degenerate
  // placement or a zero or non-finite scale; on any failure the B-rep is as it was.
  virtual int32_t Transform(const QkAxis2Placement& placement, const QkVector3d* scale);
  // Mirrors the B-rep in the plane through the placement's origin spanned by its X and Y axes.
  // Each face's sense turns and its loops are reversed, so that the normals stay on their
  // sides (outward stays outward) and the upward loops keep running counter-clockwise about
  // them. 1007 for a degenerate placement; on failure the B-rep is as it was.
  virtual int32_t Mirror(const QkAxis2Placement& placement);
  // A new deep copy (as the copy constructor) in `context`; 1002 without memory.
  virtual int32_t MakeCopy(const QkContext& context, QkBrep*& copy) const;
  // Moves everything of `source` into this B-rep (merge operation 0, the two further arguments
  // 0; others are 1001): the shells of its infinite region into this one's infinite region,
  // its other regions (solids and voids) beside this one's, its faces, edges and vertices
  // after this one's. The source is left holding only its infinite region; its attributes stay
  // with it. The tolerance becomes the larger one. 1001 for a null source, this B-rep itself
  // or a source of another context (nothing moves).
  virtual int32_t MergeBrep(QkBrep* source, int operation, int option1, int option2);
  // 1 when the B-rep bounds solids only: two regions or more, no wire or vertex shell, every
  // face's two uses in different regions, every edge used exactly twice by faces (two faces
  // once each, or a seam of one face).
  virtual int IsManifoldSolid() const;
  // Deletes the face with its uses, loops and the uses of its edges. The regions on its two
  // sides, when they differ, are merged into the infinite region, their shells with them; the
  // two shells that held the face's uses become one (an emptied shell or region goes). Edges
  // and vertices left without uses are deleted, unless the first switch is set (their curves
  // go to the deleted-curves array when one is set). 1001 for a face of another B-rep.
  virtual int32_t DeleteFace(QkFace* face);
  // The face builder: one face on the surface from loops of curves, into the region's B-rep (this
  // one) as an open face, both its uses in one two-sided shell of the region, its sense 1 (2
  // turns it over after). `loopSizes` gives each loop's count of curves, in order, the first
  // loop outer (loop use orientation 1), the others inner; `orientations` one per curve (1 the
  // curve runs with its loop, 2 against it). Model-space form (`curves`, `uvCurves` null): an
  // edge per curve, no UV curves (made later). Parameter-space form (`curves` null): each UV
  // curve lifted onto the surface (a plane's exactly) as its edge's curve and installed as the
  // use's UV curve. Curve ends within the B-rep's tolerance (1e-6 when it has none) become one
  // vertex, snapped to a point of `points` within that tolerance; two curves of the face with
  // the same image (a seam's two sides) become one edge used twice. The face's domain is
  // `domain` (the surface's natural domain when empty). The B-rep takes the surface and every
  // curve from the call on, whatever the result: on failure the curves go to the
  // deleted-curves array (deleted when none is set), the surface is deleted and the B-rep is
  // otherwise unchanged. Checked first, before anything is built (1001): a surface, one loop
  // or more each of one curve or more, the sizes summing to the curves, one orientation (1 or
  // 2) per curve, no null curve, the region one of this B-rep's. 1002 without memory.
  int32_t MakeFaceWithCurves(QkRegion* region, const QkTA<uint32_t>& loopSizes,
                             const QkTA<QkCurve*>* curves, const QkTA<QkBSplineCurve*>* uvCurves,
                             const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points,
                             QkSurface* surface, const QkExtent2d& domain,
                             QkOrTy faceOrientation, QkRegion*& regionOut, QkShell*& shellOut,
                             QkFace*& face);
  // A face on the surface over `domain` (within the natural domain) with its natural boundary,
  // built as MakeFaceWithCurves builds it from UV loops, into the infinite region: the domain's
  // four sides as iso lines, a side whose image collapses to a point (a pole) left out, the two
  // sides of a direction the surface closes in one seam edge used twice, corners shared. The
  // B-rep takes the surface whatever the result (deleted on failure). 1001 for a null surface,
  // a domain that is empty or reaches beyond the natural one (nothing built).
  virtual int32_t CreateFaceFromSurface(QkSurface* surface, const QkExtent2d& domain, QkFace*& face);
  // MakeFaceWithCurves, then the face split along the iso lines where its surface is no better
  // than C0 (SubdivideFaceAtDiscontinuities with continuity 2); `faces` receives the face and
  // the pieces, in order.
  int32_t MakeFacesWithCurves(QkRegion* region, const QkTA<uint32_t>& loopSizes,
                              const QkTA<QkCurve*>* curves, const QkTA<QkBSplineCurve*>* uvCurves,
                              const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points,
                              QkSurface* surface, const QkExtent2d& domain,
                              QkOrTy faceOrientation, QkTA<QkFace*>& faces);
  // Splits the face (SplitFace, mode 0, the face kept as the first piece) along the iso lines
  // at the inner knots of its surface across which the continuity is `continuity` or less (2:
  // a tangent break); `faces` receives the face and its pieces in order. `options` and `other`
  // are accepted and not needed. A face of a surface without such knots stays one face. 1001
  // for a face of another B-rep or without a surface.
  int32_t SubdivideFaceAtDiscontinuities(QkFace* face, QkTA<QkFace*>& faces, int32_t continuity,
                                         const void* options, void* other);
  // Makes the faces' normals agree: breadth-first over the edges that two faces share once each,
  // a face whose upward uses run the same way as its neighbour's is turned over (its sense and
  // its loops); then each closed shell of a solid region is made to face outward by its native
  // volume (its faces turned over, its shell and the mate shell exchanging their regions).
  // `flipped` receives the number of faces turned over. The timer, when given, is called once
  // per face reached and ends the walk when it writes non-zero into its last argument. `flag`
  // is accepted and not needed. 1001 for a mode other than 1.
  virtual int32_t OrientTrimmedSurfaces(int mode, int& flipped, int flag, QkTimerCallback* timer);
  virtual int32_t WriteToFile(const char* path, int mode) const;  // stub: none
  virtual void Draw() const;  // stub: none

  // Builds the topology described by `data` into this B-rep, which must hold nothing but its
  // infinite region. The records are checked before anything is built; a fault is 1001 with a
  // trace text naming the record ("edge use 17: edge 40 out of range"). Refused besides
  // indexes, runs, counts and senses out of range: a loop whose edge uses cannot be joined end
  // to start whatever their senses, a header marked closed with an open region, and a shell of
  // a closed region whose edges are not each used exactly twice within it. Senses that break
  // the joins of a loop that can be joined are built as given (FixBadEdgeOrientations turns
  // them). Face-use orientation 1 becomes 1 and 0 becomes 2; edge-use sense likewise; a face's
  // first loop is its outer loop use (orientation 1), the others inner (2); the described
  // loops go on the face use of orientation 1 and their mates on the other; faces have sense
  // 1. A closed region record makes a solid region (the kernel adds the mate shells: the
  // first shell's in the infinite region, each further shell's in a void region of its own);
  // an open one puts its shells, two-sided, into the infinite region. An edge may be used by
  // any number of faces: its uses form a ring of pairs in record order. Edge-use kinds 1 and 3
  // make vertex uses. Attributes attach by their indexes into `attributes`. On success the
  // curves and surfaces pass to the B-rep (the data's geometry arrays are then empty) and the
  // entries of the attributes that objects carry are emptied (deleting the B-rep deletes them); on
  // failure nothing is built, the B-rep keeps only its infinite region, the geometry stays in
  // the data, and the attributes that no object carries are deleted (the array is then
  // empty). 1002 when memory runs out. The last two arguments are the kernel's build options;
  // the stand-in builds with (0, 1) only.
  int32_t MakeTopologyFromData(QkBrepData* data, QkTA<QkAttribute*>& attributes, int option1,
                               int option2);
  // Checks the whole B-rep: every ring (links, owners, counts) and every mate; orientations and
  // senses in range; each loop joined end to start through its uses' senses; each shell of a
  // solid or void region closed (its edges used exactly twice within it); a seam's two uses by
  // a face running opposite ways; UV curves two-dimensional, held only in the upward use's
  // slot and by no other slot. 1001 with a trace text naming the first fault.
  int32_t ValidatePointers() const;
  // With no shell: finds which region is the space outside the bodies by the signs of the
  // regions' native volumes (each shell's volume seen from its region: positive for a bounded
  // region, negative for the outside). When the B-rep was given inside out (every closed shell
  // seen from the wrong side), each closed shell exchanges its uses with its mate shell; when
  // one other region alone has a negative volume, it becomes the infinite region. Open shells
  // take no part. 1001 when the volumes cannot be measured (a face whose edge uses lack UV
  // curves where its surface is not a plane) or contradict every such reading (nothing
  // changed). A shell given (a shell of faces known to face the outside): the region holding
  // it becomes the infinite region, the former one a solid region (wire and vertex shells move
  // to the outside); 1001 for a shell of another B-rep, a wire or vertex shell, or a closed
  // shell whose volume seen from its region is positive (it bounds that region), nothing
  // changed.
  int32_t FindAndSetInfiniteRegion(QkShell* shell);
  // Turns each edge-use pair whose sense breaks its loop's joins (the fewest turns that join
  // every loop end to start); `fixed` receives the number of pairs turned. Loops that cannot
  // be joined are left alone.
  int32_t FixBadEdgeOrientations(uint32_t& fixed);
  // A vertex at the point in a vertex shell of its own in the infinite region; 1007 for a
  // point that is not finite, 1002 without memory (nothing made).
  int32_t MakeShellVertex(const QkVector3d& point, QkVertex*& vertex);
  // A wire edge on the curve over the interval (inside the curve's natural interval), in a wire
  // shell of its own in the infinite region, with a vertex at each end (one for a closed
  // curve). The B-rep takes the curve on success; on failure it stays the caller's. 1007 for
  // an interval that is empty, not finite or outside the curve.
  int32_t CreateWireEdgeFromCurve(QkCurve* curve, const QkExtent1d& interval, QkEdge*& edge);
  // The vertices of the vertex shells and the edges of the wire shells, in region and shell
  // order.
  int32_t GetShellVertices(QkTA<QkVertex*>& vertices) const;
  int32_t GetWireEdges(QkTA<QkEdge*>& edges) const;
  // Makes the loop (one of the face's, not its first) a face of its own: a new face on a copy
  // of the surface, with the face's sense, tolerance and copies of its attributes, whose uses
  // lie in the shells of the face's uses; the loop moves to it as its outer loop (orientation
  // 1) with its edge uses and UV curves. 1001 for a loop of another face or the face's first
  // loop (nothing changed).
  int32_t MakeFaceFromLoopOnFace(QkFace* face, QkLoop* loop, QkFace*& newFace);
  // Splits the edge at the parameter t (strictly inside its interval): the edge keeps the part
  // before t, a new edge (its primary use in `newUse`) takes the part after, both meeting at a
  // new vertex at the curve's point. Every use of the edge (each face's, the mates, a wire's)
  // gets a use of the new edge beside it in its loop, paired as the old one is; the UV curves
  // are cut where they pass the new vertex. The new edge takes copies of the edge's attributes
  // by behaviour. 1007 for t outside the interval's inside; on failure nothing changed.
  int32_t SplitEdge(QkEdge* edge, double t, QkVertex*& vertex, QkEdge*& newEdge,
                    QkEdgeuse*& newUse);
  // Splits the face along the curves (three-dimensional, on the face's surface, within the
  // tolerance), each classified against the face's vertices and edges (QkCurveClass). Mode 0:
  // each stretch of a curve inside the face that reaches the boundary becomes a new edge (an
  // edge it meets is split there): from a loop back to the same loop it cuts the loop in two and
  // the second part, with the other loops inside it, becomes a new face; between two loops it
  // joins them into one loop through the new edge used twice (a seam); from a loop to a free
  // end inside the face it is a slit used twice. Where the face can be measured in (u, v) (UV
  // curves, or a plane) only stretches inside it count; elsewhere those with both ends on the
  // boundary. Mode 1: each closed curve that meets no loop becomes a seam edge used twice by a
  // loop of its own. The original face keeps the part that holds its first loop's first use,
  // with its identity and attributes; new faces (on copies of the surface, with copies of the
  // face's attributes by behaviour, in the shells of the face's uses) are appended to
  // `newFaces`, new edges to `newEdges`. New edges get UV curves on a plane (exact) and none on
  // other surfaces. `options` is accepted and not needed (null). 1001 when a curve cannot be
  // classified; a failure part-way leaves the splits made so far.
  int32_t SplitFace(QkFace* face, double tolerance, const QkTA<QkCurve*>& curves,
                    const void* options, QkTA<QkFace*>& newFaces, QkTA<QkEdge*>& newEdges,
                    int mode);

  // The editing word: bit 0 the first switch (edits keep edges and vertices left without
  // uses), bit 1 the second (a face split keeps the original face as the first piece, with
  // its identity and attributes). Callers save the word, set the switches around an edit and
  // restore it.
  uint32_t GetEditingWord() const { return m_brepValue; }
  void SetEditingWord(uint32_t word) { m_brepValue = word & 3u; }
  int GetFirstSwitch() const { return (m_brepValue & 1u) ? 1 : 0; }
  void SetFirstSwitch(int on) { m_brepValue = on ? (m_brepValue | 1u) : (m_brepValue & ~1u); }
  int GetSecondSwitch() const { return (m_brepValue & 2u) ? 1 : 0; }
  void SetSecondSwitch(int on) { m_brepValue = on ? (m_brepValue | 2u) : (m_brepValue & ~2u); }

  QkRegion* GetInfiniteRegion() const { return m_infiniteRegion; }
  int32_t GetRegions(QkTA<QkRegion*>& regions) const { return GetAllAs(regions); }
  // Faces, edges and vertices in creation order.
  int32_t GetFaces(QkTA<QkFace*>& faces) const;
  int32_t GetEdges(QkTA<QkEdge*>& edges) const;
  int32_t GetVertices(QkTA<QkVertex*>& vertices) const;
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  // The array that receives the curves of edges deleted by edits; the caller's (null: the
  // curves are deleted with their edges).
  void SetDeletedCurvesArray(QkTA<QkCurve*>* curves) { m_deletedCurves = curves; }

  QK_CONTEXT_ALLOCATION

 private:
  friend class QkFilletBrep;  // links fillet edges and vertices into the holders
  friend class QkBrepBuilder;
  friend class QkBrepEditor;
  // Makes the holders and the infinite region when missing; 1002 without memory.
  int32_t MakeBasics();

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
