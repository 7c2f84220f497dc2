// The solid components store: the translator's neutral boundary representation.
//
// One pool of vertices, edges, loops and faces per solid, in which every record refers to the
// others by unsigned 32-bit index. Shells, B-reps and meshes hold a handle on a store and list
// the indices of their own records, so that several views share one store body. A store only
// grows: records are appended and never removed or renumbered, so an index once handed out
// stays valid for the life of the body.
//
// Whatever a store holds in an edge curve, a use's parameter-space curves, a face surface or a
// face attribute chain belongs to the store and is deleted with the body. The body, its loops,
// uses, faces and vertex tree come from the runtime heap (ZvAllocate); the Gexa objects from the
// translator's pool.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSurface.h"
#include "ZvRBTree.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdSet.h"
#include "ZvStdVector.h"

// Records of the store that live singly on the runtime heap; new answers null when memory runs
// out (or when fault injection says so).
class ZvGexaHeapRecord {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};

// One edge, kept by value in the edge array. The record never deletes its curve: the body does.
class ZvGexaSolidEdge {
 public:
  ZvGexaSolidEdge() : p_curve(nullptr), p_tolerance(0.0) {}

  uint32_t p_start_vertex;
  ZvGexaCurve* p_curve;
  uint32_t p_end_vertex;
  double p_tolerance;
};

// The unordered pair of an edge's vertices, the key of the straight-edge map: the smaller index
// first, so (7, 3) and (3, 7) are one key; ordered by the smaller index, then the larger.
class ZvEdgeVertices {
 public:
  ZvEdgeVertices() {}
  ZvEdgeVertices(uint32_t a, uint32_t b) : p_low(a < b ? a : b), p_high(a < b ? b : a) {}
  bool operator==(const ZvEdgeVertices& other) const {
    return p_low == other.p_low && p_high == other.p_high;
  }
  bool operator<(const ZvEdgeVertices& other) const {
    return p_low < other.p_low || (p_low == other.p_low && p_high < other.p_high);
  }

  uint32_t p_low;
  uint32_t p_high;
};

// One step around a loop: along an edge (p_is_edge, p_index an edge index, p_forward the sense)
// or the single vertex of a vertex loop (p_index a vertex index). Owns its parameter-space
// curves. Not copyable: two uses would delete the same curves.
class ZvGexaSolidEdgeUse : public ZvGexaHeapRecord {
 public:
  ZvGexaSolidEdgeUse() : p_is_edge(false), p_index(0), p_forward(true) {}
  ~ZvGexaSolidEdgeUse();
  ZvGexaSolidEdgeUse(const ZvGexaSolidEdgeUse&) = delete;
  ZvGexaSolidEdgeUse& operator=(const ZvGexaSolidEdgeUse&) = delete;

  bool p_is_edge;
  uint32_t p_index;
  bool p_forward;
  ZvStdVector<ZvGexaCurve*> p_uv_curves;
};

class ZvGexaSolidComponents;

// The uses of one loop in running order; owns them. Not copyable.
class ZvGexaSolidLoop : public ZvGexaHeapRecord {
 public:
  ZvGexaSolidLoop() {}
  ~ZvGexaSolidLoop();
  ZvGexaSolidLoop(const ZvGexaSolidLoop&) = delete;
  ZvGexaSolidLoop& operator=(const ZvGexaSolidLoop&) = delete;

  // Exactly one use, and that a vertex use.
  bool IsVertexLoop() const;

  // ---- Parameter-space curves (each use's first curve begins it, its last one ends it) -----

  // Closes the gaps between consecutive uses, the last use's end against the first's start:
  // a gap below 1e-6 by moving the end of the earlier use's curve, a larger one along a
  // singular side of the face's surface by a new vertex use between the two uses. A hole off
  // every singular side stops the walk with `unfixed` true (1000); edits made so far stay.
  // A gap at a tolerant vertex whose ends lie on the surface within twice its tolerance of each
  // other is no hole: the edges meet there within that tolerance (a tolerant joint). It is left
  // as it is and, given `tolerantJoints`, its vertex is added to them.
  // 1001 for a use without curves, a vertex use before a hole, or a curve to be moved that is
  // neither a NURBS curve nor a straight.
  ZvResultCode FixUVHoles(ZvGexaSolidComponents& store, const ZvGexaSurface* surface,
                          bool& unfixed, ZvStdSet<uint32_t>* tolerantJoints = nullptr);
  // Gives each edge use's curve the parameter range of its edge's curve (a reparameterised
  // wrapper replaces it when either end differs by more than 1e-6). 1001 for an edge use with
  // no or several curves.
  ZvResultCode FixUVParameterization(ZvGexaSolidComponents& store);
  // Deletes every use's curves.
  void RemoveParameterCurves();

  ZvStdVector<ZvGexaSolidEdgeUse*> p_edge_uses;
};

// One face: its surface and attribute chain (both owned), its loops by index and whether the
// first of them is the outer one. Not copyable.
class ZvGexaSolidFace : public ZvGexaHeapRecord {
 public:
  ZvGexaSolidFace() : p_surface(nullptr), p_first_loop_is_outer(false), p_attribute(nullptr),
                      p_tolerance(0.0) {}
  ~ZvGexaSolidFace();
  ZvGexaSolidFace(const ZvGexaSolidFace&) = delete;
  ZvGexaSolidFace& operator=(const ZvGexaSolidFace&) = delete;

  ZvGexaSurface* p_surface;
  bool p_first_loop_is_outer;
  ZvStdVector<uint32_t> p_loop_indices;
  ZvGexaAttribute* p_attribute;
  double p_tolerance;
};

class ZvGexaSolidComponents;
class ZvGexaSphere;
class ZvGexaTorus;
class ZvGexaTrimLoop;
class ZvGexaTrimmedSurface;

// The store body, shared by the handles on it. Only the handle creates bodies.
class ZvGexaSolidComponentsInternal : public ZvGexaHeapRecord {
 public:
  ~ZvGexaSolidComponentsInternal();
  ZvGexaSolidComponentsInternal(const ZvGexaSolidComponentsInternal&) = delete;
  ZvGexaSolidComponentsInternal& operator=(const ZvGexaSolidComponentsInternal&) = delete;

  // ---- Vertices and edges ------------------------------------------------------------------

  // Appends the position; `index` is the vertex count before the append.
  ZvResultCode AddVertex(const point& p, uint32_t& index);
  // An indexed vertex strictly closer than `tolerance`, or the position appended and indexed.
  // Only vertices added this way are ever found.
  ZvResultCode FindOrAddVertex(const point& p, double tolerance, uint32_t& index);
  // Appends {start, curve or its copy, end, tolerance}. With take true the store owns the curve
  // from now on, also when the append fails (it is then deleted).
  ZvResultCode AddEdge(uint32_t start, ZvGexaCurve* curve, bool take, uint32_t end,
                       double tolerance, uint32_t& index);
  // An edge along a new straight from the start vertex's position to the end vertex's.
  ZvResultCode AddStraightEdge(uint32_t start, uint32_t end, double tolerance, uint32_t& index);
  // The straight edge an earlier call made between the two vertices (forward when it runs from
  // start to end), or a new one.
  ZvResultCode FindOrAddStraightEdge(uint32_t start, uint32_t end, double tolerance,
                                     uint32_t& index, bool& forward);
  ZvResultCode CloneVertex(uint32_t vertex, uint32_t& index);
  // A new edge with the same vertices and tolerance and a copy of the curve.
  ZvResultCode CloneEdge(uint32_t edge, uint32_t& index);

  // ---- Loops and faces ---------------------------------------------------------------------

  ZvResultCode AddLoop(uint32_t& index);
  // Appends one use at the end of the loop; only the loop index is checked (1001). With
  // takeCurves true the curves are the store's from the call on, also when it fails.
  ZvResultCode AddLoopEdge(uint32_t loop, bool isEdge, uint32_t index, bool forward,
                           const ZvStdVector<ZvGexaCurve*>& curves, bool takeCurves);
  ZvResultCode AddInnerLoopToFace(uint32_t face, uint32_t loop);
  // Appends a face, then bounds an infinite surface by the loops and picks the sheet of a
  // degenerate torus. The attribute chain is always taken, and with take true the surface: both
  // are the store's from the call on, also when it fails.
  ZvResultCode AddFace(ZvGexaSurface* surface, bool take, bool firstLoopIsOuter,
                       const ZvStdVector<uint32_t>& loops, ZvGexaAttribute* attribute,
                       double tolerance, uint32_t& index);
  // Appends a second face over the same loops as `face`, on an inverted copy of its surface and
  // with a copy of its attribute chain.
  ZvResultCode AddInvertedSurfaceFace(uint32_t face, uint32_t& index);

  // ---- Trim loops and trimmed surfaces -------------------------------------------------------

  // A trim loop owning copies of the loop's edge curves (and of its parameter-space curves when
  // a surface is given and every use carries ones that start on it); null for a loop of vertex
  // uses only, 1001 for an empty loop.
  ZvResultCode MakeLoop(const ZvGexaSurface* surface, uint32_t loop,
                        ZvStdAutoPtr<ZvGexaTrimLoop>& trimLoop) const;
  // A trimmed surface owning copies of the face's surface, loops and attributes.
  ZvResultCode MakeFace(uint32_t face, ZvStdAutoPtr<ZvGexaTrimmedSurface>& trimmed) const;

  // ---- Whole-store operations --------------------------------------------------------------

  // Moves every vertex, edge curve and face surface (parameter-space curves stay).
  ZvResultCode Transform(const rmatrix* matrix);
  // Turns the face over: its surface inverted, every loop it lists run backwards (a loop that
  // another face shares turns for that face too). Unchanged when the inversion fails.
  ZvResultCode FlipFace(uint32_t face);
  // Gives every face its own edges and vertices: the first face to use one keeps it, later
  // faces get clones.
  ZvResultCode ExplodeFaces();

  // ---- Repairs -----------------------------------------------------------------------------

  // Gives an infinite face surface finite bounds that cover the face's loops.
  ZvResultCode BindInfiniteFace(uint32_t face);
  // Selects the sheet of a self-intersecting torus on which most of the face's vertices lie.
  ZvResultCode FixDegenerateTorus(uint32_t face);
  // Turn the face's base sphere or torus so that the seam lies opposite the face's widest loop
  // (the loop covering the widest arc of longitudes), dropping the parameter-space curves of
  // the face's loops; nothing changes when the range of a loop cannot be found (1000).
  ZvResultCode RealignSphere(const ZvGexaSolidFace* face, ZvGexaSphere* sphere);
  ZvResultCode RealignTorus(const ZvGexaSolidFace* face, ZvGexaTorus* torus);

  ZvStdVector<point> p_vertices;
  // The tolerances of the vertices that have one (a tolerant vertex: the edges meeting there end
  // within it of its point), by index; every other vertex is exact.
  ZvStdMap<uint32_t, double> p_vertex_tolerances;
  ZvStdVector<ZvGexaSolidEdge> p_edges;
  ZvStdVector<ZvGexaSolidLoop*> p_loops;
  ZvStdVector<ZvGexaSolidFace*> p_faces;
  uint32_t p_reference_count;
  ZvStdMap<ZvEdgeVertices, uint32_t> p_straight_edge_map;
  // Entries pair a vertex's distance from vertex 0 with its index.
  typedef ZvRBTree<ZvStdPair<double, uint32_t>> VertexTree;
  VertexTree* p_vertex_tree;

 private:
  friend class ZvGexaSolidComponents;
  ZvGexaSolidComponentsInternal() : p_reference_count(0), p_vertex_tree(nullptr) {}

  // A deep copy with reference count 0, an empty straight-edge map and no vertex tree.
  ZvResultCode MakeCopy(ZvGexaSolidComponentsInternal*& copy) const;
  void DestroyVertexTree();
  void AddReference() { ++p_reference_count; }
  void RemoveReference();
  bool NoRemainingReferences() const { return p_reference_count == 0; }

  // Working steps of ExplodeFaces.
  ZvResultCode SeparateEdgeForFace(uint32_t face, ZvStdMap<uint32_t, uint32_t>& owners,
                                   ZvStdMap<uint32_t, uint32_t>& remap, uint32_t& edge);
  ZvResultCode SeparateVertexForFace(uint32_t face, ZvStdMap<uint32_t, uint32_t>& owners,
                                     ZvStdMap<uint32_t, uint32_t>& remap, uint32_t& vertex);
};

// The handle on a shared store body.
class ZvGexaSolidComponents {
 public:
  // A new empty body (no body when it cannot be allocated).
  ZvGexaSolidComponents();
  ZvGexaSolidComponents(const ZvGexaSolidComponents& other);
  ~ZvGexaSolidComponents();
  ZvGexaSolidComponents& operator=(const ZvGexaSolidComponents&) = delete;

  // Shares the body of `other` (nothing happens for the handle itself).
  void Reset(const ZvGexaSolidComponents& other);
  // Replaces the body by a private deep copy (also for its only holder); 1001 without a body.
  ZvResultCode MakeOwnCopy();
  bool operator==(const ZvGexaSolidComponents& other) const {
    return p_internal == other.p_internal;
  }
  bool operator!=(const ZvGexaSolidComponents& other) const {
    return p_internal != other.p_internal;
  }
  bool HasBody() const { return p_internal != nullptr; }
  // The number of handles on the body (0 without a body).
  uint32_t GetReferenceCount() const { return p_internal ? p_internal->p_reference_count : 0; }

  // ---- Reading (an index at or above its count ends the process) ---------------------------

  uint32_t GetNumberVertices() const { return p_internal->p_vertices.size(); }
  point GetVertex(uint32_t i) const { return p_internal->p_vertices[i]; }
  // Vertex i's tolerance, 0 for an exact vertex.
  double GetVertexTolerance(uint32_t i) const {
    const ZvStdPair<uint32_t, double>* found = p_internal->p_vertex_tolerances.find(i);
    return found != p_internal->p_vertex_tolerances.end() ? found->second : 0.0;
  }
  // Gives vertex i a tolerance (a positive finite one; any other makes it exact); 1002 when the
  // record cannot be grown, 1001 for an index at or above the count.
  ZvResultCode SetVertexTolerance(uint32_t i, double tolerance);
  uint32_t GetNumberEdges() const { return p_internal->p_edges.size(); }
  const ZvGexaSolidEdge& GetEdge(uint32_t i) const { return p_internal->p_edges[i]; }
  ZvGexaSolidEdge& GetEdge(uint32_t i) { return p_internal->p_edges[i]; }
  uint32_t GetNumberLoops() const { return p_internal->p_loops.size(); }
  const ZvGexaSolidLoop* GetLoop(uint32_t i) const { return p_internal->p_loops[i]; }
  uint32_t GetNumberFaces() const { return p_internal->p_faces.size(); }
  const ZvGexaSolidFace* GetFace(uint32_t i) const { return p_internal->p_faces[i]; }
  // The body itself, for the operations of the topology classes.
  ZvGexaSolidComponentsInternal* GetInternal() const { return p_internal; }

  // ---- Forwarding members ------------------------------------------------------------------

  ZvResultCode AddVertex(const point& p, uint32_t& index) {
    return p_internal->AddVertex(p, index);
  }
  ZvResultCode FindOrAddVertex(const point& p, double tolerance, uint32_t& index) {
    return p_internal->FindOrAddVertex(p, tolerance, index);
  }
  ZvResultCode AddEdge(uint32_t start, ZvGexaCurve* curve, bool take, uint32_t end,
                       double tolerance, uint32_t& index) {
    return p_internal->AddEdge(start, curve, take, end, tolerance, index);
  }
  ZvResultCode AddStraightEdge(uint32_t start, uint32_t end, double tolerance, uint32_t& index) {
    return p_internal->AddStraightEdge(start, end, tolerance, index);
  }
  ZvResultCode FindOrAddStraightEdge(uint32_t start, uint32_t end, double tolerance,
                                     uint32_t& index, bool& forward) {
    return p_internal->FindOrAddStraightEdge(start, end, tolerance, index, forward);
  }
  ZvResultCode AddLoop(uint32_t& index) { return p_internal->AddLoop(index); }
  ZvResultCode AddLoopEdge(uint32_t loop, bool isEdge, uint32_t index, bool forward,
                           const ZvStdVector<ZvGexaCurve*>& curves, bool takeCurves) {
    return p_internal->AddLoopEdge(loop, isEdge, index, forward, curves, takeCurves);
  }
  // A use without parameter-space curves.
  ZvResultCode AddLoopEdge(uint32_t loop, bool isEdge, uint32_t index, bool forward);
  ZvResultCode AddInnerLoopToFace(uint32_t face, uint32_t loop) {
    return p_internal->AddInnerLoopToFace(face, loop);
  }
  ZvResultCode AddNewFace(ZvGexaSurface* surface, bool take, bool firstLoopIsOuter,
                          const ZvStdVector<uint32_t>& loops, double tolerance,
                          uint32_t& index) {
    return p_internal->AddFace(surface, take, firstLoopIsOuter, loops, nullptr, tolerance,
                               index);
  }
  ZvResultCode AddNewFace(ZvGexaSurface* surface, bool take, bool firstLoopIsOuter,
                          const ZvStdVector<uint32_t>& loops, double tolerance,
                          ZvGexaAttribute* attribute, uint32_t& index) {
    return p_internal->AddFace(surface, take, firstLoopIsOuter, loops, attribute, tolerance,
                               index);
  }
  ZvResultCode Transform(const rmatrix* matrix) { return p_internal->Transform(matrix); }
  ZvResultCode FlipFace(uint32_t face) { return p_internal->FlipFace(face); }
  ZvResultCode MakeLoop(const ZvGexaSurface* surface, uint32_t loop,
                        ZvStdAutoPtr<ZvGexaTrimLoop>& trimLoop) const {
    return p_internal->MakeLoop(surface, loop, trimLoop);
  }
  ZvResultCode MakeFace(uint32_t face, ZvStdAutoPtr<ZvGexaTrimmedSurface>& trimmed) const {
    return p_internal->MakeFace(face, trimmed);
  }
  ZvResultCode AddInvertedSurfaceFace(uint32_t face, uint32_t& index) {
    return p_internal->AddInvertedSurfaceFace(face, index);
  }
  ZvResultCode ExplodeFaces() { return p_internal->ExplodeFaces(); }
  ZvResultCode BindInfiniteFace(uint32_t face) { return p_internal->BindInfiniteFace(face); }

  // ---- Parameter-space curves of the faces' loops, in the shared body -----------------------

  // ZvGexaSolidLoop::FixUVHoles over every face's loops; `unfixed` is true when a hole stayed
  // open anywhere. Any loop failure gives 1001.
  ZvResultCode FixUVHoles(bool& unfixed, ZvStdSet<uint32_t>* tolerantJoints = nullptr);
  // ZvGexaSolidLoop::FixUVParameterization over every face's loops; the first failure's code.
  ZvResultCode FixUVParameterization();

 private:
  // Drops this handle's reference, destroying the body with its last one.
  void UnhookCurrent();

  ZvGexaSolidComponentsInternal* p_internal;
};
