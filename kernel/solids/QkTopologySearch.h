// Native searches of the topology edits (no OCCT): closest points on curves, meetings of two
// curves, points inverted onto surfaces, UV polylines of loops and their winding. Sampling by
// knot spans, then Newton steps (Gauss-Newton for two unknowns) kept inside their ranges. Not
// part of the kernel's interface.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkCurve;
class QkFace;
class QkSurface;

namespace qksearch {

// The parameter of the curve's point closest to `point` over the interval, and the distance.
// 1001 when the curve does not evaluate.
int32_t ClosestParameter(const QkCurve& curve, const QkExtent1d& interval,
                         const QkVector3d& point, double& t, double& distance);
// The parameters (ascending) where the curve passes within the tolerance of the point: one per
// approach (the closest point of each).
int32_t ParametersNear(const QkCurve& curve, const QkExtent1d& interval, const QkVector3d& point,
                       double tolerance, std::vector<double>& ts);
// Where two curves meet within the tolerance: (ta, tb) pairs, ascending in ta. A run of one
// along the other is met at neither (its ends are the caller's).
int32_t Meetings(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b, const QkExtent1d& ib,
                 double tolerance, std::vector<std::pair<double, double>>& out);
// The (u, v) inside the domain whose point lies closest to `point`; false when none lies within
// the tolerance.
bool Invert(const QkSurface& surface, const QkExtent2d& domain, const QkVector3d& point,
            double tolerance, QkVector2d& uv);

// The UV polygon of each upward loop of the face (from its UV curves, or its edges' images on
// a plane), `perSpan` points per knot span of each curve; gaps along collapsed sides are
// closed. `wraps` receives 1 for a loop that wraps a closed direction (its ends a period apart
// in (u, v)). 1001 when a use lacks a UV curve on another surface or a gap is neither.
struct UVLoop {
  std::vector<QkVector2d> points;
  bool wraps = false;
};
int32_t FaceUVLoops(const QkFace& face, uint32_t perSpan, std::vector<UVLoop>& loops);
// Twice the signed area of a closed polygon (counter-clockwise positive).
double TwiceArea(const std::vector<QkVector2d>& polygon);
// The winding number of the polygons about the point (0 outside).
int Winding(const std::vector<UVLoop>& loops, const QkVector2d& point);

}  // namespace qksearch
