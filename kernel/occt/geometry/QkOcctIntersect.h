// The solids stand-in's intersection searches on Open CASCADE, without OCCT types: the walking
// intersection of two surfaces from a start pair, and the hits of a line on a surface.
#pragma once
#include <cstdint>
#include <vector>

#include "qk/QkExtent2d.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkSurface;

namespace qkgeo {

// A point of an intersection branch: the parameters on both surfaces (the point itself is
// evaluated again on the surfaces by the caller).
struct BranchPoint {
  QkVector2d uvA, uvB;
};

// OCCT's walking intersection of the surfaces over their boxes started from the parameter pair:
// every branch it walks, as its points in walking order (appended). 1000, 1001 when OCCT
// finds none or fails, 1002 without memory.
int32_t WalkIntersection(const QkSurface& a, const QkExtent2d& boxA, const QkSurface& b,
                         const QkExtent2d& boxB, const QkVector2d& startA,
                         const QkVector2d& startB, double tolerance, double diagonal,
                         std::vector<std::vector<BranchPoint>>& branches);

// A hit of a line on a surface: its parameters and the line parameter.
struct LineHit {
  QkVector2d uv;
  double t;
};

// OCCT's intersections of the unbounded line point + t * direction with the surface over the
// box (appended, unordered). 1000, or the guard's code.
int32_t LineHits(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point,
                 const QkVector3d& direction, double tolerance, double diagonal,
                 std::vector<LineHit>& hits);

}  // namespace qkgeo
