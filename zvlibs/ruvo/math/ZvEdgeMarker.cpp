// The edge bisection.
#include "ZvEdgeMarker.h"

#include "ZvRuvoMathCheck.h"

ZvResultCode ZvEdgeMarker::IsValid(double, bool&) const {
  ZV_RMC_FAILURE("Pure virtual function ZvEdgeMarker::IsValid called");
}

ZvResultCode ZvEdgeMarker::GetEdge(const ZvEdgeMarker& marker, double tolerance, double& edge) {
  edge = 0.0;
  double fraction = 0.5;
  double step = 0.25;
  // A tolerance that is not a number tests nothing either; one of 0 or below stops once the step
  // has run down to nothing.
  while (step > tolerance && step > 0.0) {
    bool valid = false;
    ZV_RMC_CHECK(marker.IsValid(fraction, valid));
    if (valid) {
      edge = fraction;
      fraction += step;
    } else {
      fraction -= step;
    }
    step *= 0.5;
  }
  return ZV_OK;
}
