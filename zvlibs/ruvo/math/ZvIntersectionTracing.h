// The intersection curve of two kernel surfaces from rough samples of it: careful tracing by the
// kernel's point-based intersection from at most 19 seed pairs of an intersection chart,
// extended at both ends by end curves, or, when that fails, interpolation of a refined and
// evenly subdivided chart. A short sample run may be answered by a straight segment.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvIntersectionChart.h"
#include "ZvStdVector.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/QkVector3d.h"

// Careful tracing, then quick interpolation when it fails; only the second failure is reported
// as the result. `curve` belongs to the caller on success and is not to be relied on otherwise.
ZvResultCode IntersectSurfacesToGetCurve(const QkContext& context, const QkSurface* a,
                                         const QkSurface* b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve);
// One method: careful tracing (true) or quick interpolation (false).
ZvResultCode IntersectSurfacesToGetCurve(bool careful, const QkContext& context,
                                         const QkSurface* a, const QkSurface* b,
                                         double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve);
// Careful tracing over the chart's usable range, seeded with at most 19 of its points.
ZvResultCode TracePointBasedIntersection(const QkContext& context, ZvIntersectionChartSurface& a,
                                         ZvIntersectionChartSurface& b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         ZvIntersectionChart& chart, QkBSplineCurve*& curve);
// The cubic through the chart refined at usability changes and subdivided evenly.
ZvResultCode InterpolateIntersection(const QkContext& context, ZvIntersectionChartSurface& a,
                                     ZvIntersectionChartSurface& b, double tolerance,
                                     const ZvStdVector<QkVector3d>& samples,
                                     ZvIntersectionChart& chart, QkBSplineCurve*& curve);
// 2 x (control points in u + in v) of a B-spline surface (through offsets to their base), at
// least 15; 15 for any other surface.
unsigned GetSurfaceWeight(const QkSurface* surface);
// The sum of the distances between consecutive points.
double GetPolylineLength(const ZvStdVector<QkVector3d>& points);
// The largest distance of the points from the curve (its own drops); 1e50 once a point does
// not drop.
double GetMaximumDeviation(const ZvStdVector<QkVector3d>& points, const QkBSplineCurve* curve,
                           double tolerance);
