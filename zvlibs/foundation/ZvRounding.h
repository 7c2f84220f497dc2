// What the rounding of coordinates does to the lengths measured from them. A point whose
// coordinates are of some magnitude (the largest of them in absolute value) is known only to a
// few units in their last place, so a length, a width or a gap measured from such points is that
// uncertain however small the geometry: a threshold in absolute units (1e-12, say) that holds near
// the origin turns into noise a few thousand units out. These give such thresholds their floor.
#pragma once
#include <cfloat>
#include <cmath>

// Lengths measured from coordinates of this magnitude that lie within this are no lengths: a
// pole's side, a closed curve's gap or a degenerate curve measured there is the coordinates'
// rounding, not geometry (256 units in the last place of the magnitude: an evaluation of a
// rational spline or of a frame's rotation loses a few tens of them, sums of samples more).
inline double ZvRoundingOf(double magnitude) {
  return 256.0 * DBL_EPSILON * std::fabs(magnitude);
}

// The least tolerance that work on coordinates of this magnitude can hold: drops, intersections
// and fits meet a tolerance only with room above the rounding of what they compute from.
inline double ZvToleranceFloorOf(double magnitude) { return 16.0 * ZvRoundingOf(magnitude); }

// The largest of the coordinates in absolute value.
inline double ZvMagnitudeOf(double x, double y, double z) {
  return std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
}

// `threshold` where the coordinates' rounding lies below it, else that rounding: a length
// compared with it is then taken for no length only where it is one.
inline double ZvAtLeastRounding(double threshold, double magnitude) {
  return std::fmax(threshold, ZvRoundingOf(magnitude));
}
