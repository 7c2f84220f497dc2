// The stand-in's editor of B-rep topology: the small steps that the edits of QkBrep, QkFace,
// QkLoop and QkEdgeuse are made of (rings, roles of uses, chains, UV slots), shared by the
// sources that edit, measure and split B-reps. Not part of the kernel's interface.
#pragma once
#include <cstdint>
#include <vector>

#include "QkBrepBuilder.h"
#include "qk/QkBrep.h"

class QkBSplineCurve;
class QkPlane;

class QkBrepEditor {
 public:
  // The use of the face on the side of its normal (orientation 1), and the other.
  static QkFaceuse* Up(const QkFace* face) { return face->m_faceuse; }
  static QkFaceuse* Down(const QkFace* face) {
    return face->m_faceuse ? face->m_faceuse->m_mate : nullptr;
  }
  // The face an edge use belongs to (null for a wire or vertex shell's use).
  static QkFace* FaceOf(const QkEdgeuse* use);
  // The region an edge use faces (its face use's shell's region), or null.
  static QkRegion* RegionOf(const QkEdgeuse* use);
  // True when the edge use lies under its face's upward face use (or is a wire's use of
  // orientation 1).
  static bool IsUpward(const QkEdgeuse* use);

  // Puts the edge's ring in pairs: each use followed by its mate, the next pair starting with
  // the use that faces the region the previous mate faces; the ring starts at an upward use.
  static void OrderRing(QkEdge* edge);
  static void OrderRings(const std::vector<QkEdge*>& edges);
  // The edges and the vertices of the face's loops (each once), without the kernel's arrays
  // (nothing to allocate from the pool, so nothing to fail).
  static std::vector<QkEdge*> EdgesOf(const QkFace* face);
  static std::vector<QkVertex*> VerticesOf(const QkFace* face);

  // The face's two uses exchange orientations (and so which is upward); the loops' upward uses
  // and the UV slots follow. The rings are put in order again.
  static void SwapFaceuseRoles(QkFace* face);
  // The loop's two uses exchange their chains (the edge uses and their vertex uses move with
  // them); the UV curves stay in the upward slots; the rings are put in order again.
  static void SwapLoopChains(QkLoop* loop);
  // Exchanges the places of two children in their owners' lists (the same list or two).
  static void ExchangePlaces(QkTopology* a, QkTopology* b);

  // The children of an owner (a holder, shell, face use, vertex...) in list order, as T.
  template <class T>
  static std::vector<T*> Children(const QkOwningTopology* owner) {
    std::vector<T*> out;
    if (!owner) return out;
    QkTopology* c = owner->GetList();
    for (uint32_t i = 0; i < owner->GetSize() && c; ++i, c = c->GetNext())
      out.push_back(static_cast<T*>(c));
    return out;
  }
  // Merges vertex `gone` into `keep`: the given edges' ends and gone's vertex uses move to keep,
  // which takes the larger tolerance; gone leaves the B-rep's vertex holder and is deleted.
  static void MergeVertexInto(QkBrep& brep, QkVertex* gone, QkVertex* keep,
                              const std::vector<QkEdge*>& edges);

  // The chain of a loop use, in loop order.
  static std::vector<QkEdgeuse*> Chain(const QkLoopuse* loopuse);
  // Relinks a loop use's chain in the given order.
  static void Relink(QkLoopuse* loopuse, const std::vector<QkEdgeuse*>& chain);

  // The start and end vertices of an edge use in loop direction.
  static QkVertex* StartOf(const QkEdgeuse* use);
  static QkVertex* EndOf(const QkEdgeuse* use);

  // How far the edge may lie from its faces: the largest tolerance of the edge and its
  // vertices, and the floor.
  static double AllowedOff(const QkEdge& edge, double floor);
  // The pieces of a curve dropped onto a closed surface (each in the natural domain, over
  // consecutive stretches of the curve's interval) made one where the curve only strays across a
  // seam by no more than `tolerance`: a vertex beside the seam within its tolerance (a sliver
  // past the seam at the curve's end), or a curve along the seam whose feet fall on either side
  // of it. The pieces are unwrapped about the longest one (whole periods), and where they then
  // leave the domain their feet must lie within the tolerance of the seam (held on it, a foot
  // moves by no more than that); joined and held in the domain they make the one piece, which
  // replaces them. Whether they were joined.
  static bool JoinPiecesBesideSeams(const QkContext& context, const QkSurface& surface,
                                    double tolerance, QkTA<QkBSplineCurve*>& pieces);

  // Whether q, where a use of a face's loop ends in (u, v), and p, where the next use starts,
  // are both the vertex between them as tolerant edges reach it: apart on the surface by at most
  // twice its tolerance (each edge curve may end that far from it), or twice `floor` when that
  // is larger, and by less than half a period in each direction `closed` of the natural
  // `domain` (a seam's step, not a joint). Points beyond a closed direction's ends (a domain
  // turned by part of a period) are taken back into it to be evaluated.
  static bool TolerantJoint(const QkSurface& surface, const QkVertex* vertex, const QkVector2d& q,
                            const QkVector2d& p, const bool closed[2], const QkExtent2d& domain,
                            double floor = 0.0);

  // The orientations (1 or 2) for the uses of a loop, given the vertices each use may run
  // between, that join it end to start with the fewest changes from `current`; false when no
  // assignment joins it. `ends[i]` holds the start and end vertex of use i when run with its
  // element (a vertex use has the same vertex twice). `changes` receives the number changed.
  static bool JoinLoop(const std::vector<std::pair<uint64_t, uint64_t>>& ends,
                       const std::vector<int>& current, std::vector<int>& joined,
                       uint32_t& changes);

  // The exact UV image of a B-spline edge curve on a plane over the interval (its control
  // points mapped into the plane's (u, v), weights and knots kept), a new two-dimensional curve
  // in the context. 1001 for a curve that is not a B-spline.
  static int32_t PlanarUVCurve(const QkContext& context, const QkPlane& plane,
                               const QkCurve& curve, const QkExtent1d& interval,
                               QkBSplineCurve*& uv);

  // Copies of the attributes of `from` onto `to` by their behaviour (QkAttribute::Copy).
  static int32_t CopyAttributes(const QkAObject* from, QkAObject* to);
  // Copies of the attributes of `original` onto `piece` as a split gives them (behaviour 0).
  static int32_t SplitAttributes(QkAObject* original, QkAObject* piece);
  // A new face like `face` (its surface copied, its sense, tolerance, domain and attributes as
  // a split gives them), without loops, its uses in the shells of the face's uses.
  static int32_t NewFaceLike(QkBrep& brep, QkFace* face, QkFace*& piece);

  // The UV curve pointer of an edge use's own slot.
  static QkBSplineCurve*& Slot(QkEdgeuse* use) { return use->m_uvCurve; }
  // Moves every UV curve of the face's uses into the slot of the upward use of its pair.
  static void SettleSlots(QkFace* face);

  // A new element of the context (null without memory).
  template <class T>
  static T* Make(const QkContext* context) {
    return new (context) T();
  }
  // Field access for the editing sources.
  static QkLoop*& LoopOf(QkLoopuse* lu) { return lu->m_loop; }
  static QkLoopuse*& MateOf(QkLoopuse* lu) { return lu->m_mate; }
  static QkEdgeuse*& FirstOf(QkLoopuse* lu) { return lu->m_first; }
  static QkLoopuse*& UpwardOf(QkLoop* loop) { return loop->m_loopuse; }
  static QkEdgeuse*& MateOf(QkEdgeuse* e) { return e->m_mate; }
  static QkLoopuse*& LoopuseOf(QkEdgeuse* e) { return e->m_loopuse; }
  static uint32_t& OrientationOf(QkEdgeuse* e) { return e->m_orientation; }
  static QkVertexuse*& VertexuseOf(QkEdgeuse* e) { return e->m_vertexuse; }
  static QkEdgeuse*& NextOf(QkEdgeuse* e) { return e->m_nextInLoop; }
  static QkEdgeuse*& LastOf(QkEdgeuse* e) { return e->m_lastInLoop; }
  static QkTopology*& PropertyOf(QkVertexuse* vu) { return vu->m_property; }
  static QkFaceuse*& MateOf(QkFaceuse* fu) { return fu->m_mate; }
  static QkFace*& FaceOf(QkFaceuse* fu) { return fu->m_face; }
  static uint32_t& OrientationOf(QkFaceuse* fu) { return fu->m_orientation; }
  static QkFaceuse*& UpwardOf(QkFace* face) { return face->m_faceuse; }
  static uint32_t& SenseOf(QkFace* face) { return face->m_sense; }
  static QkSurface*& SurfaceOf(QkFace* face) { return face->m_surface; }
  static QkExtent2d& DomainOf(QkFace* face) { return face->m_domain; }
  static QkCurve*& CurveOf(QkEdge* edge) { return edge->m_curve; }
  static QkExtent1d& IntervalOf(QkEdge* edge) { return edge->m_interval; }
  static QkVertex*& StartVertexOf(QkEdge* edge) { return edge->m_start; }
  static QkVertex*& EndVertexOf(QkEdge* edge) { return edge->m_end; }
  static QkVector3d& PointOf(QkVertex* vertex) { return vertex->m_point; }
  static uint32_t& KindOf(QkRegion* region) { return region->m_kind; }
  static uint32_t& KindOf(QkShell* shell) { return shell->m_shellKind; }
  static QkRegion*& InfiniteOf(QkBrep& brep) { return brep.m_infiniteRegion; }
  static QkOwningTopology* FaceHolder(const QkBrep& brep) { return brep.m_faceHolder; }
  static QkOwningTopology* EdgeHolder(const QkBrep& brep) { return brep.m_edgeHolder; }
  static QkOwningTopology* VertexHolder(const QkBrep& brep) { return brep.m_vertexHolder; }
  static uint32_t& ClosedOf(QkBrep& brep) { return brep.m_closed; }
  static QkTA<QkCurve*>* DeletedCurves(const QkBrep& brep) { return brep.m_deletedCurves; }
  static int32_t MakeBasics(QkBrep& brep) { return brep.MakeBasics(); }
};
