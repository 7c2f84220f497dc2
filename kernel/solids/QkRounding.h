// The rounding of coordinates, as the stand-in's measures weigh it. A point whose coordinates are
// of some magnitude (the largest of them in absolute value) is known only to a few units in their
// last place, so a length, a gap or a derivative's reach measured from such points is that
// uncertain however small the geometry: a threshold in absolute units that holds at the origin
// turns into noise a few thousand units out.
#pragma once
#include <cfloat>
#include <cmath>

#include "qk/QkVector3d.h"

namespace qkr {

// Lengths measured from coordinates of this magnitude that lie within this are no lengths (256
// units in the last place: evaluations of rational splines and turned frames lose tens of them,
// sums of samples more).
inline double RoundingOf(double magnitude) { return 256.0 * DBL_EPSILON * std::fabs(magnitude); }

// The least tolerance that work on coordinates of this magnitude can meet.
inline double ToleranceFloorOf(double magnitude) { return 16.0 * RoundingOf(magnitude); }

inline double MagnitudeOf(const QkVector3d& p) {
  return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

}  // namespace qkr
