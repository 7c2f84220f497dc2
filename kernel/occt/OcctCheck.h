// Checks of the bridge between the NURBS records and OCCT, without OCCT types, for the driver
// (zvsat nurbs --cross-check) and the tests; and the bridge's failure hook for tests.
#pragma once

#include "qk/Varnex_Gexa_Fenn.h"

namespace qkocct {

// The result of a cross-check of one record.
struct CrossCheck {
  short type = 0;            // 0: converted both ways; else the error type of the refusal
  bool roundTrip = false;    // poles, weights and knots came back bit-exact
  double deviation = 0;      // largest distance between the library's and OCCT's points
  double tolerance = 0;      // 1e-12 * the diagonal of the poles' box (at least 1e-300)
  int samples = 0;           // parameters (pairs for a surface) compared
  bool Passed() const { return type == 0 && roundTrip && deviation <= tolerance; }
};

// True when the library was built with OCCT (KERNEL_WITH_OCCT).
bool Available();

// Converts the record to OCCT and back (2-D curves through Geom2d) and compares poles, weights and
// knots bit for bit, then evaluates both forms at `samples` parameters spread over the domain
// (ends included; a surface at `samples` points of a low-discrepancy sequence and its corners).
CrossCheck CrossCheckCurve(const curve* c, int samples);
CrossCheck CrossCheckSurface(const surface* s, int samples);

// Test hook: the next guarded OCCT call of the calling thread fails as OCCT would, by throwing.
void FailNextCall();

}  // namespace qkocct
