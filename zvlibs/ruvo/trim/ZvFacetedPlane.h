// A one-face kernel B-rep from a planar polygon with holes.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkBrep;
class QkContext;

// The face lies on a plane through the first corner, bounded to the corners' UV box, and is
// trimmed by straight segments between the corners: `points` holds every loop's corners one
// loop after the other (not repeated at the end), `loopSizes` each loop's count, the outer
// loop first. The loops may run either way round. On success `brep` is a new B-rep the caller
// owns; otherwise it is null. 1001 for fewer than three points, sizes that are 0 or do not sum
// to the point count (checked before any point is read), or corners on one line.
ZvResultCode CreateFacetedPlane(const QkContext& context, double tolerance,
                                const QkTA<QkVector3d>& points, const QkTA<uint32_t>& loopSizes,
                                QkBrep*& brep);
