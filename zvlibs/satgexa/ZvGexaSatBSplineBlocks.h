// The checked expansion of a SAT knot list into the full knot array of the NURBS library, shared
// by the curve and surface conversions of the SAT processor.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvSatBSpline.h"

// Checks a knot list read from a file before anything is built from it: a degree from 1 to 25,
// finite values that rise, multiplicities from 1 to degree + 1 (1001 otherwise; an empty list is
// 1005). On success `K` (on `stack`) holds every value repeated by its multiplicity with one more
// copy of the first value in front and of the last at the end, `size` entries in all, and
// `poles` = size - degree - 1 is at least 1.
ZvResultCode ExpandSatKnots(const ZvStdVector<ZvSatKnot>& knots, uint32_t degree, stacks* stack,
                            double*& K, uint32_t& size, uint32_t& poles);
// 1001 unless every value of the list is finite.
ZvResultCode CheckSatValuesFinite(const ZvStdVector<double>& values);
