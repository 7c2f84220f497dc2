// Polynomial NURBS approximation of a curve known only through its points: the library's
// approximation is handed one plain evaluator, which finds the point function through a
// per-thread slot. The slot is saved before and restored after each approximation, so a point
// function may itself run another approximation (a curve on an offset of a curve ...) without
// clobbering the outer one, and conversions on different threads never meet.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdVector.h"

class ZvGexaCurve;

// The point at t of whatever `context` stands for; anything but 1000 is a failure.
typedef ZvResultCode (*ZvGexaPointFunction)(const void* context, double t, point& p);

// One cubic polynomial record over exactly [t0, t1], made on `stack`, that follows the point
// function within the tolerance; `breaks` (may be null when the count is 0) are kept as knots.
// The record is written only on success; a failing point function makes the approximation fail.
ZvResultCode ZvApproximatePointFunction(ZvGexaPointFunction function, const void* context,
                                        double t0, double t1, const double* breaks,
                                        int32_t breakCount, double tolerance, stacks* stack,
                                        curve*& record);
// The same with the curve's own Evaluate as the point function.
ZvResultCode ZvApproximateByEvaluation(const ZvGexaCurve* source, double t0, double t1,
                                       double tolerance, stacks* stack, curve*& record);

// The 24 samples of a curve that the approximate boxes use: 23 equal steps over its parameter
// range (the step accumulated), then the end of the range. The vector is replaced.
ZvResultCode ZvSampleCurveForBox(const ZvGexaCurve* source, ZvStdVector<point>& samples);
