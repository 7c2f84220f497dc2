// The checks and the fallback of the lifting of curves on surfaces.
#pragma once
#include "ZvCommon.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkContext;
class QkSurface;
class ZvGexaCurve;
class ZvGexaCurveOnSurface;

// True in `degenerate` when the UV piece's start, middle and end land within the tolerance of
// one surface point (the piece runs along a pole).
ZvResultCode IsCurveDegenerateOnSurface(const QkSurface* surface, double tolerance,
                                        const QkBSplineCurve* uvPiece, bool& degenerate);

// Whether the curves from `first` on follow the Gexa curve: its ends near the first and last
// curve and its middle near one of them, within a tenth of its three-point length. No curve
// from `first` on is not good either (error 0).
ZvResultCode CheckLiftedCurves(const ZvGexaCurveOnSurface* curve,
                               const ZvStdVector<QkBSplineCurve*>& curves, unsigned int first,
                               double tolerance, bool& good, double& error);

// A cubic spline through 101 points of the curve at their parameters, appended.
ZvResultCode ApproximateCurveBySampling(const QkContext& context, unsigned int dimension,
                                        const ZvGexaCurve* curve,
                                        ZvStdVector<QkBSplineCurve*>& curves);
