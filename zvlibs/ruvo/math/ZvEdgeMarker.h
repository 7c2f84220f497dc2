// Edge markers: a property over a parameter stretch, asked at fractions of it, and the bisection
// that finds where the property stops holding.
#pragma once
#include "ZvCommon.h"

class ZvEdgeMarker : public ZvNewDelete {
 public:
  ZvEdgeMarker() {}
  ZvEdgeMarker(const ZvEdgeMarker&) {}
  ZvEdgeMarker& operator=(const ZvEdgeMarker&) { return *this; }
  virtual ~ZvEdgeMarker() {}

  // Whether the property holds at the fraction (0 to 1) of the marker's own stretch: 1000 with
  // `valid` set, or the test's failure.
  virtual ZvResultCode IsValid(double fraction, bool& valid) const = 0;

  // The last fraction found valid while halving from 0.5 with steps 0.25, 0.125, ... as long as
  // the step exceeds the tolerance; the caller guarantees the property at 0 and its absence at
  // 1, which are never tested. A tolerance of 0.25 or more tests nothing and gives 0. Only tested
  // fractions become the edge (1e-5 gives 15 tests, at most 1 - 0.25 * 2^-14). A failing test
  // ends the search with its code; `edge` then keeps the last valid fraction.
  static ZvResultCode GetEdge(const ZvEdgeMarker& marker, double tolerance, double& edge);
};
