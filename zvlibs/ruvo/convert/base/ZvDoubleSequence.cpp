// The dyadic probe sequence.
#include "ZvDoubleSequence.h"

double ZvDoubleSequence(uint32_t k) {
  if (k == 0) return 1.0;
  uint32_t p = 1;
  while (p < 128 && p * 2 <= k) p *= 2;
  // k = 5: p = 4, so (2 * 1 + 1) / 8 = 3/8.
  return (2.0 * static_cast<double>(k - p) + 1.0) / (2.0 * static_cast<double>(p));
}
