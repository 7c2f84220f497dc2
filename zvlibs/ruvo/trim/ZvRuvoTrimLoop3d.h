// One trim loop of a trimmed surface whose boundary curves are given in model space: kernel
// B-spline curves that should lie on the surface but often lie a little off it, leave gaps,
// cross themselves or come as long runs of tiny straight pieces. The loop repairs itself
// (CleanUp), tells whether it runs as an outer or an inner loop by a crude drop into the
// surface's parameter space (FindOrientation), and hands its curves to the face assembler
// (TransferLoop).
//
// Every operation returns a result code (1000 success); a failing level reports its code under
// the source name "ZvRuvoTrim" and returns it. Messages go through the context's logger at
// severity 0 (note) or 1 (warning), numbers in the C convention; a failing logger fails the
// operation. Tolerance changes go to the context and last for the current trimmed surface.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
#if __has_include("ZvRuvoTrimLoop2d.h")
#include "ZvRuvoTrimLoop2d.h"
#define ZV_RUVO_HAVE_LOOP2D 1
#else
// A trim loop's orientation status (the parameter-space loop defines it where it is built).
enum ZvTTLLoopStatus : int32_t { ZvTTLOuterLoop = 0, ZvTTLInnerLoop = 1 };
#endif
#include "ZvStdVector.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkContext;
class QkCurve;
class QkSolutionArray;
class QkSurface;

class ZvRuvoTrimLoop3d : public ZvNewDelete {
 public:
  // A null surface ends the process (unrecoverable assertion).
  ZvRuvoTrimLoop3d(ZvRuvoContext& context, ZvRuvoSurface* surface);
  // Deletes the curves while the loop owns them.
  ~ZvRuvoTrimLoop3d();
  // Two loops would own the same curves: SetupTrimLoop(other) is the copy.
  ZvRuvoTrimLoop3d(const ZvRuvoTrimLoop3d&) = delete;
  ZvRuvoTrimLoop3d& operator=(const ZvRuvoTrimLoop3d&) = delete;

  // Appends the curves in order and takes them over (on 1002 the loop keeps what it had and the
  // caller keeps the curves it passed).
  ZvResultCode SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves);
  // Appends copies of the other loop's curves and takes over its set-up, owns-curves and
  // reversed flags (not its skip-smoothing flag).
  ZvResultCode SetupTrimLoop(const ZvRuvoTrimLoop3d& other);
  // The outer loop of the natural UV domain: bottom, right, top, left, degenerate sides left
  // out, each split at its tangent breaks; never smoothed.
  ZvResultCode SetupNaturalOuterTrimLoop();

  // The repair pipeline: tolerance against loop length, smoothing, distance from the surface,
  // degenerate curves, self-intersections (not on closed surfaces), degenerate curves, gaps.
  ZvResultCode CleanUp(bool inner);

  ZvResultCode CheckLoopLengthVersusTolerance();
  ZvResultCode DetectAndSmoothPiecewiseLinearLoop();
  ZvResultCode CheckDistanceFromSurface(bool inner);
  ZvResultCode RemoveDegenerateCurves();
  ZvResultCode RemoveIntersectionsFromCurves();
  ZvResultCode FillInGaps();
  ZvResultCode SplitAtDiscontinuities();
  ZvResultCode CheckAndImproveIfPlanar();
  ZvResultCode ProjectToPlane(const ZvPlane& plane);

  ZvResultCode FindOrientation(ZvTTLLoopStatus& status);
  ZvResultCode SelectOrientation(ZvTTLLoopStatus wanted);
  ZvResultCode TransferLoop(QkTA<uint32_t>& loopSizes, QkTA<QkCurve*>& curves,
                            QkTA<QkOrTy>& orientations);

  // A curve on the surface from `from` to `to` (a lifted straight UV segment, cut at the seam
  // of a closed surface when the short way crosses it), its length and ends verified.
  ZvResultCode CreateConnectorOnSurface(const QkVector3d& from, const QkVector3d& to,
                                        QkBSplineCurve*& curve);

  // One curve split at its tangent breaks, the pieces (or the curve itself) appended to
  // `output` in the given dimension; the split curve is deleted. On failure the curve stays
  // the caller's.
  static ZvResultCode AppendCurveSplitAtDiscontinuities(const QkContext& context,
                                                        uint32_t dimension, QkBSplineCurve* curve,
                                                        ZvStdVector<QkBSplineCurve*>& output);

  // The loop's curves in order (owned by the loop until TransferLoop).
  const ZvStdVector<QkBSplineCurve*>& GetCurves() const { return m_curves; }
  bool IsSetUp() const { return m_setUp; }
  bool IsReversed() const { return m_reversed; }
  bool OwnsCurves() const { return m_ownsCurves; }

 private:
  friend struct ZvRuvoTrimLoop3dAccess;

  double GetApproximateLength(ZvStdVector<double>* lengths = nullptr) const;
  ZvResultCode FindDistanceFromSurface(double& distance);
  ZvResultCode FindModelCurveDistanceToSurface(const QkBSplineCurve* curve, double& distance);
  ZvResultCode FindPointDistanceToSurface(const QkVector3d& point, double& distance);
  ZvResultCode GetMidpointOnSurface(const QkVector3d& a, const QkVector3d& b,
                                    QkVector3d& midpoint);
  ZvResultCode CrudeDropCurve(const QkBSplineCurve* curve, QkBSplineCurve*& uvCurve) const;
  // The point solve over the natural UV domain at the current 3D tolerance, every global
  // minimum listed.
  ZvResultCode SolvePoint(const QkVector3d& point, QkSolutionArray& solutions) const;
  ZvResultCode FindUV(const QkVector3d& point, QkVector2d& uv) const;
  // Inserts the curve at `index`; on 1002 the loop is unchanged and the curve the caller's.
  ZvResultCode InsertCurve(uint32_t index, QkBSplineCurve* curve);

  ZvResultCode CreateConnectorOnSurfaceGuts(const QkVector3d& from, const QkVector3d& to,
                                            QkVector2d uvFrom, QkVector2d uvTo,
                                            QkBSplineCurve*& curve);
  ZvResultCode CreateConnectorOnSurfaceCareful(const QkVector3d& from, const QkVector3d& to,
                                               QkVector2d uvFrom, QkVector2d uvTo,
                                               QkBSplineCurve*& curve);

  ZvRuvoContext* m_context;
  ZvRuvoSurface* m_surface;
  bool m_setUp;
  bool m_ownsCurves;
  ZvStdVector<QkBSplineCurve*> m_curves;
  bool m_reversed;
  bool m_skipSmoothing;
};

// Functions of the trimming layer that the model-space loop uses.
namespace zvtrim {

// Moves the end of `previous` and the start of `next` onto the point, with the warning
// "    Tweaking curve ends" and the note of the two distances moved.
ZvResultCode TweakCurveEnds(ZvRuvoContext& context, QkBSplineCurve* previous,
                            QkBSplineCurve* next, const QkVector3d& point);
// Of the solutions of a point solve, the UV whose surface point is nearest the point (the first
// of equal ones); 1001 for none. `uvTolerance` is not used.
ZvResultCode FindClosestSolutionUV(const QkSolutionArray& solutions, const QkSurface* surface,
                                   const QkVector3d& point, double uvTolerance, QkVector2d& uv);
// x clamped into [0, 1]; 1005 (x unchanged) unless -1e-6 < x < 1.000001.
ZvResultCode ClampUnitParameter(double& x);
// Both coordinates clamped; the second only when the first succeeded.
ZvResultCode ClampUnitUV(QkVector2d& uv);

}  // namespace zvtrim
