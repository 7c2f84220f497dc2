// The free functions of the blend conversion: the side of a support's offset surface found by
// probing the spine, double cones bounded to the nappe that carries a blend, the skinning of a
// constant-radius blend from its skeleton's sections, and the search for the stretch of a
// variable blend's spine where the ball touches both supports.
#pragma once
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkContext;
class QkCurve;
class QkSurface;
class ZvBlendSupportBase;
class ZvFilletLaw;
class ZvGexaBlendCrossSection;
class ZvGexaSurface;

// The blend map: copies of the first conversion of each blend, keyed by the blend's surface key,
// so that the faces of one solid that share a blend get equal surfaces. Process-wide, made on
// first use; every value is a surface the map owns.
uint32_t ZvBlendMapCount();

// One probe of the offset side: the spine point at `fraction` of its natural interval (clamped
// to the ends) is dropped onto the offset surface at `offset`; within half the offset it is
// taken. Otherwise the surface at -offset is tried, and taking it negates `offset` and reports
// 2342. When neither passes, `out` stays null, unless `pickCloser` is nonzero: then the side
// whose drop found the nearer point is taken (a side whose drop found nothing never is). The
// caller owns `out` (an offset surface over `surface`, which it does not own).
ZvResultCode ZvGetProperOffsetSurface(const QkContext& context, QkSurface* surface,
                                      const QkBSplineCurve* spine, double& offset,
                                      double tolerance, double fraction, QkSurface*& out,
                                      int pickCloser);
// The probes at the first eleven fractions of the dyadic sequence, then at 1/2 with the closer
// side; 1001 when no side is found.
ZvResultCode ZvGetProperOffsetSurface(const QkContext& context, QkSurface* surface,
                                      const QkBSplineCurve* spine, double& offset,
                                      double tolerance, QkSurface*& out);

// Bounds a circular double cone (its apex inside its v range) to the nappe on which the ball at
// `offset` from the spine's middle touches it; every other surface is left as it is.
ZvResultCode ZvRestrictConeToBlendNappe(ZvGexaSurface* surface, const QkCurve* spine,
                                        double offset);

// Skins a constant-radius blend by the algorithm value: 0 kernel then own skinning, 1 own then
// kernel, 2 kernel only, 3 own only; any other value 1001. `surface` is null on failure.
ZvResultCode ZvSkinBlendSurface(const QkContext& context, const QkBSplineCurve* spine,
                                double radius, const ZvBlendSupportBase& left,
                                const ZvBlendSupportBase& right, double tolerance,
                                int algorithm, const ZvGexaBlendCrossSection* crossSection,
                                double& deviation, QkBSplineSurface*& surface);
// One skinning attempt from the skeleton's sections: own (our interpolation of the sections)
// or the kernel's. `deviation` is the largest section deviation met; `surface` is null on
// failure.
ZvResultCode ZvMakeSkinnedBlendSurface(const QkContext& context, const QkBSplineCurve* spine,
                                       double radius, const ZvBlendSupportBase& left,
                                       const ZvBlendSupportBase& right, double tolerance,
                                       bool own, const ZvGexaBlendCrossSection* crossSection,
                                       double& deviation, QkBSplineSurface*& surface);

// How many intersection curves were traced (on implicit or kernel forms) in this process.
uint32_t ZvIntersectionCurvesTraced();
// Extends the surface at each side of its natural domain where chart points drop onto that side
// from farther than 1e-6, by twice the largest such distance. Null with 1000 when no side needs
// it; 1001 for a surface that is neither a B-spline surface nor an offset over one.
ZvResultCode ExtendSurfaceToChart(const QkContext& context, const QkSurface* surface,
                                  double tolerance, const ZvStdVector<QkVector3d>& chart,
                                  QkSurface*& extended);
// A copy of the B-spline surface extended by twice each need at its side (u low, u high, v low,
// v high); a surface `extended` held before is deleted.
ZvResultCode ExtendBSplineSurface(const QkContext& context, const QkBSplineSurface* surface,
                                  double uLow, double uHigh, double vLow, double vHigh,
                                  QkBSplineSurface*& extended);

// A curve on a surface whose innermost base is a blend, and a charted curve over one.
bool IsCurveOnBlendSurface(const ZvGexaCurve* curve);
bool IsChartedCurveOnBlendSurface(const ZvGexaCurve* curve);
// A straight, or a curve whose exact NURBS has two control points.
bool IsStraightCurve(const ZvGexaCurve* curve);
// The distance of the point from the curve by the kernel's drop; 1e50 when it finds no foot.
// Always 1000.
ZvResultCode DistanceToCurve(const QkCurve* curve, const QkVector3d& point, double tolerance,
                             double& distance);
// Whether the curve runs against the points: their parameters on it (points that cannot be
// placed skipped) step down more often than up.
ZvResultCode ShouldReverseRail(const QkBSplineCurve* curve, const ZvStdVector<point>& points,
                               bool& reverse);

// Whether the ball of the law's radius at spine parameter t reaches both support surfaces (their
// closest points within 1.1 times the radius).
bool ZvBlendSpineProbe(double t, const QkCurve* spine, const ZvFilletLaw& law,
                       const QkSurface* left, const QkSurface* right);
// The stretch of the spine where the probes are valid, bracketed from outside by one scan step
// (100 steps, then 1000 more inside it when `refine` is nonzero); the whole spine when both of
// its ends are valid. 1001 when no probe is valid; `range` is left alone when the two ends
// cross.
ZvResultCode ZvFindBlendSpineRange(const QkCurve* spine, const ZvFilletLaw& law,
                                   const QkSurface* left, const QkSurface* right, int refine,
                                   QkExtent1d& range);
