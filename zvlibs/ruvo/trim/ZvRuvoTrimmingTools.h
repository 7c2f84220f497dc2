// The trimming tools: static operations on kernel faces, loops, UV trim curves and B-reps that
// measure and adjust tolerances, make and check UV trim curves, orient loops and decide which
// loop contains which. The class has no data, no instances and no virtual functions. Every
// operation that returns a code gives 1000 on success; a failing level reports its code under
// the source name "ZvRuvoTrim" and returns it, kernel codes unchanged.
//
// UV loop lists describe several loops at once in three parallel arrays: curves per loop (the
// outer loop first), the loops' UV curves one loop after the other, and one orientation per
// curve (1 used along its parameter, 2 against it). They hold the curves without owning them.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "qk/QkExtent2d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBrep;
class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;
class QkCurve;
class QkEdgeuse;
class QkFace;
class QkLoop;
class QkLoopuse;
class QkRegion;
class QkSurface;
class QkVertex;
class QkVertexuse;

class ZvRuvoTrimmingTools {
 public:
  ZvRuvoTrimmingTools& operator=(const ZvRuvoTrimmingTools&) { return *this; }

  // --- Tolerances ---------------------------------------------------------------------------
  // The largest distance from the curve's points (samples spread evenly over its natural
  // interval, both ends included from 2 samples on) to the surface; 0 for no samples.
  static ZvResultCode SampledDistanceToSurface(const QkCurve* curve, const QkSurface* surface,
                                               double tolerance, uint32_t samples,
                                               double& maxDistance);
  // The distance from the point to its closest point on the surface. 1001 when the surface's
  // solve finds no point at all (nothing is known about the distance then).
  static ZvResultCode FindPointDistanceToSurface(const QkVector3d& point, const QkSurface* surface,
                                                 double tolerance, double& distance);
  // The model-space polyline length of the UV curve run across the surface through `samples`
  // evenly spread points (clamped into the surface's domain); fewer than 2 samples report an
  // assertion and measure 0.
  static ZvResultCode ApproximateLengthThroughSurface(const QkBSplineCurve* uvCurve,
                                                      const QkSurface* surface, uint32_t samples,
                                                      double& length);

  // Validates every edge's geometry and raises the B-rep tolerance to a 900th of the largest
  // edge tolerance when that exceeds 1000 times it; 1001 beyond 100000 times (nothing changed).
  static ZvResultCode AdjustBrepTolerance(QkBrep* brep);
  // Sets each edge's tolerance to the B-rep's, raised to twice the deviation of the kernel's UV
  // projection of each of its same-sense uses; faces become the owners of surfaces without one.
  // 1005 for a face whose surface has no owner (nothing changed).
  static ZvResultCode EstimateTolerances(const QkBrep* brep);

  // --- UV trim curves -----------------------------------------------------------------------
  // Has the kernel make the UV trim curves of the face's edge uses (those that carry one keep
  // it); 2323 when it cannot project an edge. The B-rep form stops at its first failing face.
  static ZvResultCode CreateUVTrimCurves(QkFace* face);
  static ZvResultCode CreateUVTrimCurves(QkBrep* brep);
  // Clears the UV trim curves (the neighbours' uses of the face's edges too) and makes them anew.
  static ZvResultCode RedropUVTrimCurves(QkFace* face);
  static ZvResultCode RedropUVTrimCurves(QkBrep* brep);
  // Empties the UV slots of every use of every edge of the face (the neighbours' uses of those
  // edges too); the B-rep form does every face.
  static void ClearUVTrimCurves(QkFace* face);
  static void ClearUVTrimCurves(QkBrep* brep);
  // 1 when every edge use of the loop's first use has a UV curve (also when it has none); the
  // face and B-rep forms ask every loop and every face.
  static int AreUVCurvesPresent(const QkLoop* loop);
  static int AreUVCurvesPresent(const QkFace* face);
  static int AreUVCurvesPresent(const QkBrep* brep);
  // degenerate = 1 when the UV curve's image on the surface is no longer than the tolerance.
  static ZvResultCode IsCurveOnSurfaceDegenerate(const QkBSplineCurve* uvCurve,
                                                 const QkSurface* surface, double tolerance,
                                                 int& degenerate);

  // --- Loop orientation and containment ----------------------------------------------------
  // One orientation per loop of the face, in loop order: 1 outer sense, 2 inner sense. Vertex
  // loops and loops of edges the face uses twice (slits) are given 2 without measuring.
  static ZvResultCode ComputeLoopOrientations(const QkFace* face, QkTA<QkOrTy>& orientations);
  // The turning sense about +Z of the loop made of curves[start, end), each used as its flag
  // says (1 where the flag list ends).
  static ZvResultCode ComputeLoopOrientation(const QkTA<QkBSplineCurve*>& curves,
                                             const QkTA<QkOrTy>& flags, uint32_t start,
                                             uint32_t end, QkOrTy& orientation);
  // Flips the face when its first loop runs the inner way and every other loop that runs the
  // outer way; each flip is reported with warning 2338. `count` receives the flips.
  static ZvResultCode FixTrimLoopOrientation(QkFace* face, uint32_t& count);
  static ZvResultCode FixTrimLoopOrientation(QkFace* face, uint32_t index, QkLoop* loop,
                                             int isFirst, QkTA<QkOrTy>& orientations,
                                             int& flipped);
  // The UV box of the loop's UV curves (used by the face), from their tessellations.
  static ZvResultCode GetLoopUVExtent(const QkFace* face, const QkLoop* loop,
                                      QkExtent2d& extent);

  // --- Face repair after trimming --------------------------------------------------------
  // Classifies the face's loops (outer, inner, seam), makes the outer loop the first, flips a
  // face whose loops came out reversed or swapped (warning 2338) and makes each further outer
  // loop a face of its own in the face's B-rep. `changed` 1 when loops moved or faces were
  // made. 1001 for a face without loops or without any outer loop.
  static ZvResultCode FixTrimLoopOrder(QkFace* face, int& changed);
  // Cuts the tiny end spans (below 1e-7) off the B-spline curves of the face's edges and
  // straightens one-span rational linear ones.
  static ZvResultCode CleanGeneratedEdgeCurves(QkFace* face);
  // Repairs the outer loop of a face on a closed surface whose seam curve lies on the wrong
  // side of the seam, or whose straight UV curve across the closed direction runs backwards.
  static ZvResultCode FixBackwardsOuterLoopOnSeam(QkFace* face, int& changed);

  // --- Seams and poles ---------------------------------------------------------------------
  // Closes UV gaps between consecutive uses that are shorter than 2 x the gap size at their
  // midpoints.
  static ZvResultCode FixTrimLoopTinyParameterSpaceGaps(QkLoop* loop, double gapSize,
                                                        int& changed);
  static ZvResultCode FixTrimLoopTinyParameterSpaceGaps(QkFace* face, double gapSize,
                                                        int& changed);
  // Moves a seam curve that lies on the wrong copy of the seam to the other one.
  static ZvResultCode FixMisplacedEdgeOnSeam(QkFace* face, int& changed);
  // Re-spaces the first control points of a long UV curve that was dropped across the seam.
  static ZvResultCode FixBadDropOnSeam(QkFace* face, int& changed);
  // Splits the face's edges where they pass through a pole of its surface (the B-rep form
  // does every face; each face's surface must have an owner). The face is left without UV
  // curves; the B-rep's switches are as they were.
  // Cuts the face at the seams of its closed surface (and at the middle of each closed
  // direction when asked) along iso-parameter curves: those that reach its boundary first, the
  // free ones after; new faces are appended to `newFaces` and every face gets its UV curves
  // anew. A face on a surface closed in no direction is left alone (without UV curves). The
  // B-rep form has the kernel cut each face (1001 before anything is cut when a face's surface
  // has no owner). The B-rep's switches are as they were.
  static ZvResultCode SplitAtSeams(const QkContext& context, double tolerance, QkFace* face,
                                   QkTA<QkFace*>& newFaces, int splitAtMiddle);
  static ZvResultCode SplitAtSeams(const QkContext& context, double tolerance, QkBrep* brep,
                                   QkTA<QkFace*>& newFaces, int splitAtMiddle);
  static ZvResultCode SplitAtPoles(const QkContext& context, double tolerance, QkFace* face);
  static ZvResultCode SplitAtPoles(const QkContext& context, double tolerance, QkBrep* brep);

  // --- Trimming pipelines ------------------------------------------------------------------
  // One or more faces on the surface from trim loops in the kernel's flat form (curves per
  // loop, the curves loop after loop, one orientation per curve). The pipelines take the
  // surface and the curves: a failure before the kernel's face builder deletes them all (and
  // empties the curve array); from the face builder on the B-rep owns them. `ordered` or
  // `oriented` should be set (an assertion is reported otherwise and work goes on); `oriented`
  // trusts the curve orientations, else the loops are oriented here. The faces are checked at
  // the tolerance and gap tolerance. 1006 for a region without a B-rep, 1007 for a tolerance
  // that is not positive.
  //
  // Parameter space: UV curves; curves degenerate on the surface are left out (and deleted);
  // faces over a surface that is only C0 are split at its creases and their UV curves made
  // anew. The region form adds the faces to the region's B-rep; the new B-rep form makes one
  // B-rep of the tolerance and hands it out (null on failure).
  static ZvResultCode TrimSurfaceWithParameterSpaceCurves(
      const QkContext& context, QkRegion* region, double tolerance,
      const QkTA<uint32_t>& loopSizes, const QkTA<QkBSplineCurve*>& uvCurves,
      const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points, QkSurface* surface,
      const QkExtent2d& domain, QkOrTy faceOrientation, int ordered, int oriented,
      double gapTolerance);
  static ZvResultCode TrimSurfaceWithParameterSpaceCurves(
      const QkContext& context, double tolerance, const QkTA<uint32_t>& loopSizes,
      const QkTA<QkBSplineCurve*>& uvCurves, const QkTA<QkOrTy>& orientations,
      const QkTA<QkVector3d>& points, QkSurface* surface, const QkExtent2d& domain,
      QkOrTy faceOrientation, int ordered, int oriented, double gapTolerance, QkBrep*& brep);
  // Model space: 3D curves; the kernel makes the UV trim curves and the faces are repaired at a
  // working tolerance of 1, 10 and 100 times the tolerance until they pass the check (the
  // check's own tolerance stays the caller's); the B-rep tolerance is then adjusted. A surface
  // that is only C0 needs `oriented` (1001 otherwise, before any face). `splitAtSeams` (with
  // `oriented` only) has the kernel cut each face at its seams in every attempt.
  static ZvResultCode TrimSurfaceWithModelSpaceCurves(
      const QkContext& context, QkRegion* region, double tolerance,
      const QkTA<uint32_t>& loopSizes, const QkTA<QkCurve*>& curves,
      const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points, QkSurface* surface,
      const QkExtent2d& domain, QkOrTy faceOrientation, int ordered, int oriented,
      int splitAtSeams, double gapTolerance);
  static ZvResultCode TrimSurfaceWithModelSpaceCurves(
      const QkContext& context, double tolerance, const QkTA<uint32_t>& loopSizes,
      const QkTA<QkCurve*>& curves, const QkTA<QkOrTy>& orientations,
      const QkTA<QkVector3d>& points, QkSurface* surface, const QkExtent2d& domain,
      QkOrTy faceOrientation, int ordered, int oriented, int splitAtSeams, double gapTolerance,
      QkBrep*& brep);

  // --- Checks and small tools --------------------------------------------------------------
  // The final test of a trimmed face: UV curves present (made when missing), every loop sound
  // (`CheckLoop`), the first loop outer and the others inner, stale senses measured again by the
  // kernel. 1001 for a face without loops or with loops in the wrong sense.
  static ZvResultCode CheckFace(const QkFace* face, double tolerance, double gapTolerance);
  // `CheckFace` on each face in order; the first failure is returned.
  static ZvResultCode CheckFaces(const QkTA<QkFace*>& faces, double tolerance,
                                 double gapTolerance);
  // Reports (1001) each joint of the loop whose ends do not meet in model space; 1000 unless
  // an evaluation fails or a UV curve is missing (1005).
  static ZvResultCode CheckLoop(const QkSurface* surface, const QkLoop* loop, double tolerance,
                                double gapTolerance);
  // 1001 when the loop, of two edges or more, holds a closed edge shorter than 0.001.
  static ZvResultCode CheckLoopForMiniHourglass(const QkLoop* loop);
  // 1001 for a surface with a gap in either direction; else smooth = 0 when it is only C0.
  static ZvResultCode SurfaceContinuityCheck(const QkSurface* surface, int& smooth);
  // The UV ends of the edge use's curve in the use's direction (with their parameters).
  static ZvResultCode GetEdgeUVExtremes(const QkEdgeuse* edgeuse, QkVector2d& startPoint,
                                        double& startParameter, QkVector2d& endPoint,
                                        double& endParameter);
  static ZvResultCode GetEdgeUVExtremes(const QkEdgeuse* edgeuse, QkVector2d& startPoint,
                                        QkVector2d& endPoint);
  // The model-space ends of the edge use (its edge's vertices in the use's direction).
  static ZvResultCode GetEdge3DExtremes(const QkEdgeuse* edgeuse, QkVector3d& start,
                                        QkVector3d& end);
  // Rotates left by n (the element at n becomes the first); n not below the size is an
  // assertion report and changes nothing.
  static void RotateArray(QkTA<QkEdgeuse*>& array, uint32_t n);
  static double Min(double a, double b) { return a < b ? a : b; }
  template <class T>
  static void Swap(T& x, T& y) {
    T t = x;
    x = y;
    y = t;
  }

 private:
  friend struct ZvRuvoTrimmingToolsAccess;  // the tests' door to the private members

  // One attempt of the model-space pipeline at working tolerance g: edge senses, seams (faces
  // split off are appended to `faces`), poles, then each listed face's UV curves and repairs.
  static ZvResultCode CleanUpModelTrim(const QkContext& context, QkBrep* brep, double g,
                                       int ordered, int oriented, int splitAtSeams,
                                       QkTA<QkFace*>& faces);

  static ZvResultCode SplitAtSeamsInternal(const QkContext& context, double tolerance,
                                           QkFace* face, QkTA<QkFace*>& newFaces,
                                           int splitAtMiddle);
  static ZvResultCode OrientUVLoops(const QkTA<uint32_t>& counts, QkTA<QkBSplineCurve*>& curves,
                                    QkTA<QkOrTy>& flags);
  static ZvResultCode GetLoopuseUVExtent(const QkLoopuse* loopuse, QkExtent2d& extent);
  static ZvResultCode LoopuseContainment(const QkLoopuse* first, const QkLoopuse* second,
                                         uint32_t& containment);
  static ZvResultCode CheckOuterLoopContainsOthers(QkFace* face, int& changed);

  static ZvResultCode EnsureLastEdgeuseUVCorrect(const QkSurface* surface,
                                                 QkTA<QkEdgeuse*>& edgeuses, int& nothingToDo);
  static ZvResultCode CheckForBackwardsEdge(QkBSplineCurve* curve, uint32_t direction,
                                            const QkVector2d& seamPoint,
                                            const QkVector2d& otherEnd,
                                            const QkVector2d& neighbour,
                                            const QkVector2d& steps, QkVector2d lo,
                                            QkVector2d hi, int& changed);
  static ZvResultCode CheckForMisplacedEdge(const QkSurface* surface, QkBSplineCurve* curve,
                                            bool forward, uint32_t direction,
                                            const QkVector2d& a, const QkVector2d& b,
                                            const QkVector2d& n, const QkVector2d& step,
                                            QkVector2d lo, QkVector2d hi, int& changed);
  static ZvResultCode ReplaceCurveWithStraight(QkBSplineCurve* curve, const QkVector2d& start,
                                               const QkVector2d& end);
  static ZvResultCode ReplaceCurveWithStraight(QkBSplineCurve* curve, const QkVector3d& start,
                                               const QkVector3d& end);

  static ZvResultCode MirrorCurve(QkBSplineCurve* curve, QkSurfParamType direction, double a,
                                  double b);
  static int IsIsoCurve(const QkBSplineCurve* curve, QkSurfParamType direction, double value,
                        double tolerance);
  static int IsIsoCurve(const QkSurface* surface, const QkBSplineCurve* curve,
                        QkSurfParamType& direction, double& value);
  static int IsIsoCurveOnSeam(const QkSurface* surface, const QkBSplineCurve* curve,
                              QkSurfParamType& direction, double& value);
  static ZvResultCode CopyNonDegenerate(const QkTA<uint32_t>& counts,
                                        const QkTA<QkBSplineCurve*>& curves,
                                        const QkTA<QkOrTy>& flags, const QkSurface* surface,
                                        double tolerance, QkTA<uint32_t>& newCounts,
                                        QkTA<QkBSplineCurve*>& newCurves,
                                        QkTA<QkOrTy>& newFlags);

  template <class T>
  static void ReverseArray(QkTA<T>& array, uint32_t start, uint32_t end) {
    while (start + 1 < end) {
      --end;
      Swap(array[start], array[end]);
      ++start;
    }
  }
};

// Cuts the B-spline surface down to the parameter box `domain` (its ends snapped onto nearby
// knots and clamped into the knot range; the domain receives the snapped box). 1007 when the
// snapped box is inverted (nothing made, the domain unchanged). The caller owns `trimmed`.
ZvResultCode ZvTrimWithDomain(const QkContext& context, const QkBSplineSurface* surface,
                              QkExtent2d& domain, QkBSplineSurface*& trimmed);

// Shrinks every tolerance of the B-rep (B-rep, faces, edges, vertices) to a twentieth of its
// narrowest face's width when 20 times the B-rep tolerance exceeds that width. 1007 for a face
// of no width (nothing changed).
ZvResultCode AdjustToleranceForLoopWidth(QkBrep* brep);
