// A nesting tree of closed loops in a plane parallel to the XY plane (each loop a run of
// B-spline curves): outer loops, the holes inside them, the islands inside those, and so on.
// Which loop holds which is decided by the kernel: a loop is made a planar face and the first
// point of the other loop is classified against it. The root holds no loop of its own.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdVector.h"
#include "qk/QkTArray.h"

class QkBrep;
class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;
class QkCurve;
class QkFace;

class ZvLoopTree : public ZvNewDelete {
 public:
  // A loop node holding curves[start, end) of the array, in order; it owns them from then on.
  ZvLoopTree(const QkContext& context, double tolerance, QkTA<QkBSplineCurve*>& curves,
             uint32_t start, uint32_t end);
  // An empty root.
  ZvLoopTree(const QkContext& context, double tolerance);
  // Deletes the curves still held, every child and the face's B-rep.
  ~ZvLoopTree();
  ZvLoopTree(const ZvLoopTree&) = delete;
  ZvLoopTree& operator=(const ZvLoopTree&) = delete;

  // Appends a child, owned from then on (1002 when the list cannot grow; the child is then
  // still the caller's).
  ZvResultCode AddChild(ZvLoopTree* child);
  // Rebuilds the nesting below this node: every direct child of a node lies inside it and
  // inside none of its siblings.
  ZvResultCode SortChildren();
  // Nests the loops into each other (each under the first in list order that holds it, never
  // under itself or one of its own descendants) and lists those that no other loop holds.
  static ZvResultCode FindOuterLoops(const ZvStdVector<ZvLoopTree*>& loops,
                                     ZvStdVector<ZvLoopTree*>& outer);
  // Moves the loops two levels below this node (islands in its holes, with their own holes)
  // to `out`; the caller owns them.
  ZvResultCode ExtractContainedOuterLoops(ZvStdVector<ZvLoopTree*>& out);
  // Hands the curves of this node (as `kind`) and of its descendants (as 2) to the caller as
  // counted loops; the tree keeps none of them.
  ZvResultCode ReleaseLoops(QkTA<QkBSplineCurve*>& curves, QkTA<uint32_t>& counts,
                            QkTA<uint32_t>& kinds, uint32_t kind);
  // Lifts this loop (as the outer loop) and its direct children (as holes) onto the surface
  // along +Z, on the nearest sheet or the farthest: each loop is first turned, where needed, to
  // run the outer or the inner way about the surface's normal there. The lifted curves of each
  // loop are appended to `curves` (the caller's, also those of a loop that fails part-way) and
  // their number to `counts`.
  ZvResultCode XYProjectLoopsToSurface(const QkBSplineSurface* surface, bool takeFarthest,
                                       QkTA<QkCurve*>& curves, QkTA<uint32_t>& counts);
  // Writes the serial numbers of the tree, two spaces per level, to the standard output.
  void PrintTree(uint32_t depth) const;

  bool IsRoot() const { return m_isRoot; }
  uint32_t GetSerialNumber() const { return m_serialNumber; }
  const QkTA<QkBSplineCurve*>& GetCurves() const { return m_curves; }
  const ZvStdVector<ZvLoopTree*>& GetChildren() const { return m_children; }

 private:
  void ReleaseAllChildren(ZvStdVector<ZvLoopTree*>& out);
  ZvResultCode XYProjectToSurface(const QkBSplineSurface* surface, bool takeFarthest,
                                  bool isOuter, QkTA<QkCurve*>& curves, QkTA<uint32_t>& counts);
  ZvResultCode GetFace(QkFace*& face);
  ZvResultCode SimpleContainmentCheck(ZvLoopTree* other, bool& contained);
  bool IsDescendant(const ZvLoopTree* node) const;

  bool m_isRoot;
  const QkContext* m_context;
  double m_tolerance;
  QkTA<QkBSplineCurve*> m_curves;
  ZvStdVector<ZvLoopTree*> m_children;
  QkBrep* m_faceBrep;
  QkFace* m_face;
  uint32_t m_serialNumber;
};
