// Lifting of curves drawn in the XY plane onto a B-spline surface above it: each point moves
// along +Z until it meets the surface, on the sheet nearest to the XY plane or, on request, the
// farthest. The lifted curve is a chain of model-space B-spline pieces on the surface that covers
// the XY curve's whole parameter range. Every operation gives 1000 on success; a failing level
// reports its code under "ZvRuvoTrim" and returns it.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdVector.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;

// One lifted piece while the chain is built: the curve (owned by the record until it joins the
// result) and the XY-curve parameters that its ends lie over, XYStart <= XYEnd.
struct Curve3dAndXYParameters {
  QkBSplineCurve* Curve = nullptr;
  double XYStart = 0.0;
  double XYEnd = 0.0;
};

class ZvXYLoopSupport {
 public:
  // The point of the surface on the vertical line through the XY point (its z ignored): the
  // hit nearest to it along the line, or the farthest. 1001 when the line misses the surface.
  static ZvResultCode LiftXYPointToSurface(const QkBSplineSurface* surface, const QkVector3d& xy,
                                           double tolerance, bool takeFarthest,
                                           QkVector3d& lifted);
  // The surface parameters of that point.
  static ZvResultCode LiftXYPointToSurface(const QkBSplineSurface* surface, const QkVector3d& xy,
                                           double tolerance, bool takeFarthest, QkVector2d& uv);
  // Whether the surface's normal at the lifted point points up (positive z).
  static ZvResultCode GetSurfaceOrientation(const QkBSplineSurface* surface, const QkVector3d& xy,
                                            double tolerance, bool takeFarthest, bool& upward);
  // Appends to `lifted` the chain of pieces on the surface over the XY curve (the caller owns
  // them; those appended stay when a later step fails) and, when asked, the XY parameter where
  // each piece starts followed by the curve's end. Pieces are joined within 10 x tolerance;
  // 1001 when the ends do not lift, nothing projects, or the chain has a gap.
  static ZvResultCode LiftXYCurveToSurface(const QkContext& context,
                                           const QkBSplineSurface* surface,
                                           const QkBSplineCurve* xyCurve, double tolerance,
                                           bool takeFarthest, ZvStdVector<QkBSplineCurve*>& lifted,
                                           ZvStdVector<double>* parameters);

  // -1, 0 or +1 as a's XYStart is below, equal to or above b's.
  static int ComparePieces(const Curve3dAndXYParameters& a, const Curve3dAndXYParameters& b);

 private:
  friend struct ZvXYLoopSupportAccess;  // the tests' door to the private members

  static ZvResultCode XYParameterTo3dParameter(const QkBSplineSurface* surface, bool takeFarthest,
                                               const QkBSplineCurve* xyCurve,
                                               const QkBSplineCurve* liftedCurve,
                                               double xyParameter, double tolerance,
                                               double& parameter);
  static ZvResultCode TrimCurve3dAndXYParameters(const QkBSplineSurface* surface,
                                                 bool takeFarthest, const QkBSplineCurve* xyCurve,
                                                 Curve3dAndXYParameters& piece, double start,
                                                 double end, double tolerance);
  static ZvResultCode VerifyXYEndpointsLiftToSurface(const QkBSplineSurface* surface,
                                                     const QkBSplineCurve* xyCurve,
                                                     double tolerance, bool takeFarthest);
  static ZvResultCode VerifyLiftedCurvesAgree(const QkBSplineCurve* xyCurve, double T,
                                              const ZvStdVector<QkBSplineCurve*>& curves,
                                              uint32_t first, uint32_t end);
  static ZvResultCode TweakCurveEndsTogether(const QkBSplineSurface* surface, double tolerance,
                                             bool takeFarthest, QkBSplineCurve* first,
                                             QkBSplineCurve* second);
  // Steps 6 to 9 of the lift: the sorted pieces chained over the XY curve's range into
  // `lifted`. Every piece is consumed: those that join the chain move to `lifted`, the others
  // are deleted; `pieces` is emptied.
  static ZvResultCode ChainPieces(const QkBSplineSurface* surface, bool takeFarthest,
                                  const QkBSplineCurve* xyCurve, double tolerance,
                                  ZvStdVector<Curve3dAndXYParameters>& pieces,
                                  ZvStdVector<QkBSplineCurve*>& lifted,
                                  ZvStdVector<double>* parameters);
};
