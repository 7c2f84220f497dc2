// The dyadic probe sequence through which the blend code visits a parameter interval coarse to
// fine.
#pragma once
#include <cstdint>

// The k-th fraction of 1/2, 1/4, 3/4, 1/8, 3/8, 5/8, 7/8, 1/16, ...: with p the largest of 1, 2,
// 4, ..., 128 not above k, the value (2 (k - p) + 1) / (2 p). k = 0 gives 1. The powers stop at
// 128, so the fractions are those of the interval for k up to 255; from 256 on the values run
// past 1 (the callers ask for at most 128).
double ZvDoubleSequence(uint32_t k);
