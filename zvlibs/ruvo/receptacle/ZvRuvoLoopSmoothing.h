// The smoothing of loops and chains made only of straight pieces (tessellated boundaries): the
// pieces are replaced by a few smooth approximating splines. It lies with the receptacles, the
// lowest layer of the kernel side, because the curve passing calls it on a curve's pieces
// (dimension 3); the trim loops call it in their clean-up (dimension 2 with the UV tolerance,
// dimension 3 with the 3D tolerance).
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvMessageLogger.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkContext;

// The curves qualify when every one is straight (of degree 1, or its control polygon within
// `tolerance` of its chord). Their points are collected in order (a degree-1 curve gives its
// control polygon, another curve its two ends; a point within `tolerance` of the one before is
// left out); ten points or more are split into runs at segments longer than 8 % of the whole
// and at bends outside [171, 189] degrees, and each run becomes one fitted spline (a run of
// two points a straight line). The chain is fitted as a closed curve only when it is closed
// (its last point within `tolerance` of its first). The new curves carry copies of the first
// old curve's attributes; they replace the old ones (deleted) and "Loop replaced with smooth
// approximation" is logged at severity 1. A fit that fails leaves the curves as they were
// (1000); kernel, library and memory failures of the collection, and a failing logger, are
// returned. The vector owns its curves throughout.
ZvResultCode DetectAndSmoothPiecewiseLinearLoop(const QkContext& context, uint32_t dimension,
                                                ZvAbstractMessageLogger& logger,
                                                ZvStdVector<QkBSplineCurve*>& curves,
                                                double tolerance);
