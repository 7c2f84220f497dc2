// Plain value types of SAT record fields.
#pragma once
#include <cmath>

// An interval whose ends may be unbounded; the value of an unbounded end is not used.
struct ZvSatInterval {
  bool lowBounded = false;
  double low = 0.0;
  bool highBounded = false;
  double high = 0.0;
};

// A point.
struct ZvSatPosition {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A vector.
struct ZvSatVector {
  double x = 0.0, y = 0.0, z = 0.0;
  double GetLength() const { return std::sqrt(x * x + y * y + z * z); }
};

// A direction, taken as read (never normalised).
struct ZvSatUnitVector {
  double x = 0.0, y = 0.0, z = 0.0;
};
