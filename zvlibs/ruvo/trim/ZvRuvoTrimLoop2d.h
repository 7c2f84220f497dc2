// One trim loop of a trimmed surface in the surface's parameter space: a closed chain of
// two-dimensional B-spline curves (control points (u, v, 0)) that the loop owns until it hands
// them to the face assembler. The import sets it up from the trimmed surface's UV trim curves
// (or along the surface's own boundary), cleans it up, orients it and transfers its curves.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
#include "ZvStdVector.h"
#include "qk/QkExtent2d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkSurface;

// A trim loop's orientation status.
enum ZvTTLLoopStatus : int32_t {
  ZvTTLOuterLoop = 0,
  ZvTTLInnerLoop = 1,
};

class ZvRuvoTrimLoop2d : public ZvNewDelete {
 public:
  ZvRuvoTrimLoop2d(ZvRuvoContext& context, ZvRuvoSurface* surface);
  ~ZvRuvoTrimLoop2d();
  // Two loops would own the same curves.
  ZvRuvoTrimLoop2d(const ZvRuvoTrimLoop2d&) = delete;
  ZvRuvoTrimLoop2d& operator=(const ZvRuvoTrimLoop2d&) = delete;

  // Appends the curves in order; the loop owns them from then on. 1002 when the loop cannot
  // take them all (it then takes none: they stay the caller's).
  ZvResultCode SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves);
  // The outer loop along the natural domain: v = vmin, u = umax, v = vmax, u = umin, each side
  // that is not degenerate as a straight UV line; 1001 with fewer than two sides.
  ZvResultCode SetupNaturalOuterTrimLoop();

  // The repair pipeline: curves brought into the domain, straight pieces smoothed, degenerate
  // curves removed, self-intersections snipped, degenerate curves removed again, gaps filled,
  // dimensions checked. The first failure ends it.
  ZvResultCode CleanUp();
  ZvResultCode CheckForCurvesOutsideUVSpace();
  ZvResultCode DetectAndSmoothPiecewiseLinearLoop();
  // Curves degenerate in UV or on the surface are deleted; 2309 when none is left.
  ZvResultCode RemoveDegenerateCurves();
  ZvResultCode RemoveIntersectionsFromCurves();
  // Closes the gaps between consecutive curves; 2307 when one cannot be closed.
  ZvResultCode FillInGaps();
  ZvResultCode SplitAtDiscontinuities();

  // Whether the loop is a rectangle of at most four iso-parameter lines (joined within 1000 UV
  // tolerances unless the surface has singularities).
  bool TestForIsoRectangle() const;
  // Widens the box by every curve's start and end point; always 1000.
  ZvResultCode IsoRectangleBounds(QkExtent2d& box) const;
  // Widens the box by the u and v range of every curve's bounding box.
  ZvResultCode Bounds(QkExtent2d& box) const;
  // 2318 unless the loop's box overlaps the natural domain.
  ZvResultCode VerifyLoopOnSurface();
  // 1001 unless every sample lies inside the domain, at least the UV tolerance from its sides.
  ZvResultCode VerifyLoopInsideUVInterior() const;
  // Maps every curve from one UV box onto another.
  ZvResultCode ReparameterizeUVSpace(const QkExtent2d& from, const QkExtent2d& to);
  // Raises the 3D tolerance to 1e-5 of the largest distance between a curve's end images.
  ZvResultCode CheckForSmallTolerance();

  ZvResultCode FindOrientation(ZvTTLLoopStatus& status);
  ZvResultCode SelectOrientation(ZvTTLLoopStatus status);
  // Appends the curve count, the curves and their orientations (2 when reversed, in reverse
  // order) to the receiver's arrays, which own the curves from then on.
  ZvResultCode TransferLoop(QkTA<unsigned long>& counts, QkTA<QkBSplineCurve*>& curves,
                            QkTA<QkOrTy>& orientations);
  bool CheckDimension() const;
  static bool CheckDimension(const QkBSplineCurve* curve);

  // The UV gap threshold of a surface: a thousandth of its shorter domain side, or the UV
  // length that the 3D tolerance spans along its slowest side when that is larger.
  static ZvResultCode EstimateUVGapTolerance(const QkSurface* surface, double tolerance3d,
                                             double& distance);
  // Moves previous's end and next's start onto the point (degree-1 curves raised to degree 3
  // first).
  static ZvResultCode JoinCurveEnds(QkBSplineCurve* previous, QkBSplineCurve* next,
                                    const QkVector3d& point);

  uint32_t GetCurveCount() const { return m_curves.size(); }
  QkBSplineCurve* GetCurve(uint32_t i) const { return m_curves[i]; }
  ZvStdVector<QkBSplineCurve*>& GetCurves() { return m_curves; }
  bool IsSetUp() const { return m_setUp; }
  bool IsReversed() const { return m_reversed; }
  ZvRuvoSurface* GetRuvoSurface() const { return m_surface; }

 private:
  ZvResultCode ComputeLoopOrientation(QkOrTy& orientation);
  ZvResultCode TweakCurveEndsTogether(QkBSplineCurve* previous, const QkVector3d& end,
                                      double endParameter, QkBSplineCurve* next,
                                      const QkVector3d& start, double startParameter);
  ZvResultCode TestTweakCurveEndsTogether(QkBSplineCurve* previous, const QkVector3d& end,
                                          double endParameter, QkBSplineCurve* next,
                                          const QkVector3d& start, double startParameter,
                                          bool& within);
  ZvResultCode CurvesWithinTolerance(const QkBSplineCurve* a, const QkBSplineCurve* b,
                                     uint32_t n, bool& within) const;
  ZvResultCode FillGap(uint32_t& i, double gapTolerance);
  // Replaces curve k by another (the old one deleted).
  void ReplaceCurve(uint32_t k, QkBSplineCurve* curve);
  void DeleteCurves();

  ZvRuvoContext* m_context;
  ZvRuvoSurface* m_surface;
  bool m_setUp;
  bool m_ownsCurves;
  ZvStdVector<QkBSplineCurve*> m_curves;
  bool m_reversed;
};

// Widens the empty box by every loop's Bounds and has the surface check the width it uses.
ZvResultCode CheckSurfaceWidthUsed(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                   ZvStdVector<ZvRuvoTrimLoop2d*>& loops);
