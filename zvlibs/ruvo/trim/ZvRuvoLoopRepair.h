// The loop repairs that parameter-space and model-space trim loops share, beside the smoothing
// of straight pieces (ZvRuvoLoopSmoothing.h): the removal of self-intersections and fold-backs,
// and the splitting of curves where their tangent jumps. A loop is a vector of B-spline curve
// pointers that owns its curves: a curve removed from it is deleted, one added belongs to it.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkContext;

// Finds where the loop crosses or overlaps itself and snips off the smaller part (a part below
// twice the tolerance, or 25 times shorter than the rest, or the shorter side of an overlap). A
// crossing whose two parts are comparable is an hourglass: ignored when allowed, else 2321
// ("Loop self-intersection forms hourglass"); a loop shorter than the tolerance is 2320 ("Loop
// is a single point"). Curves of more than 50 control points are not tested; each snip is
// logged ("Snipping loop from segment %d, parameter %g to segment %d, parameter %g").
ZvResultCode RemoveLoopIntersections(ZvRuvoContext& context, ZvStdVector<QkBSplineCurve*>& curves,
                                     double tolerance, bool hourglassesAllowed);

// Removes the part of the loop running forward from curve s1 at parameter x to curve s2 at
// parameter y; pieces shorter than 1e-6 in parameter go with their curves.
ZvResultCode SnipLoop(ZvRuvoContext& context, ZvStdVector<QkBSplineCurve*>& curves, uint32_t s1,
                      double x, uint32_t s2, double y);

// Inserts the curve before position `index` (the end: appends). 1002 when the loop cannot grow:
// it is then unchanged and the curve stays the caller's.
ZvResultCode ZvRuvoInsertCurve(ZvStdVector<QkBSplineCurve*>& curves, uint32_t index,
                               QkBSplineCurve* curve);
// Deletes curve `index` and takes it out of the loop.
void ZvRuvoRemoveCurve(ZvStdVector<QkBSplineCurve*>& curves, uint32_t index);

// Splits every curve of the loop where its tangent jumps (the pieces in order replace it); on a
// failure the loop is unchanged.
ZvResultCode SplitCurvesAtDiscontinuities(const QkContext& context, uint32_t dimension,
                                          ZvStdVector<QkBSplineCurve*>& curves);
