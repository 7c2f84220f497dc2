// Guarded mathematical functions of the geometry kernel: an argument out of the function's
// domain is reported and clamped, never passed on.
#pragma once
#include <cmath>

#include "qk/QkDefs.h"

// Square root; a negative argument is reported and taken as 0.
inline double qkos_Sqrt(double x) {
  if (x < 0.0) {
    qkos_ErrorMessage(1001, __FILE__, 38, "ERR");
    x = 0.0;
  }
  return std::sqrt(x);
}

// Arc cosine; arguments beyond [-1, 1] are reported and clamped.
inline double qkos_ACos(double x) {
  if (x > 1.0) {
    qkos_ErrorMessage(1001, __FILE__, 77, "ERR");
    return std::acos(1.0);
  }
  if (x == 1.0) return 0.0;
  if (x < -1.0) {
    qkos_ErrorMessage(1001, __FILE__, 79, "ERR");
    return std::acos(-1.0);
  }
  if (x == -1.0) return 3.141592653589793;
  return std::acos(x);
}

// Arc sine; arguments beyond [-1, 1] are reported and clamped.
inline double qkos_ASin(double x) {
  if (x > 1.0) {
    qkos_ErrorMessage(1001, __FILE__, 88, "ERR");
    x = 1.0;
  } else if (x < -1.0) {
    qkos_ErrorMessage(1001, __FILE__, 89, "ERR");
    x = -1.0;
  }
  return std::asin(x);
}

inline double qkos_Abs(double x) { return x < 0.0 ? -x : x; }
