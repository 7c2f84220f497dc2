// End curves of a traced intersection: where chart points before the first or after the last
// fully usable one still lie on the common curve, a cubic through them that leaves the traced
// curve with the traced curve's own tangent, joined to it into one kernel spline.
#pragma once
#include "ZvCommon.h"
#include "ZvIntersectionChart.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkVector3d.h"

// One cubic segment from points[0] to points[1] (exactly two points, else 1001) whose derivative
// at the start is the tangent.
ZvResultCode MakeEndCurve(const QkContext& context, const ZvStdVector<QkVector3d>& points,
                          const QkVector3d& tangent, QkBSplineCurve*& curve);
// A cubic spline through the chart points, subdivided on the chart's surfaces to half their
// smallest gap, starting at points[0] with the tangent as its derivative. 1001 when the
// subdivided chart holds fewer than 3 or more than 1,000 points.
ZvResultCode MakeEndCurve(const QkContext& context, const ZvIntersectionChart& chart,
                          const ZvStdVector<ZvSurfaceSurfaceIntersectionPoint>& points,
                          const QkVector3d& tangent, QkBSplineCurve*& curve);
// Extends the curve before its start (atStart) or after its end through the chart points first
// ... last - 1, the one next to the curve within 9.999999999999999e-6 of its end (else 1001).
// On failure the holder keeps the curve as it was.
ZvResultCode MakeAndAddIntersectionEndCurve(const QkContext& context,
                                            ZvStdAutoPtr<QkBSplineCurve>& curve, bool atStart,
                                            const ZvIntersectionChart& chart, unsigned first,
                                            unsigned last);
