// Sorting and measuring lists of parameter values.
#include "ZvParameterList.h"

#include <cstdlib>

#include "ZvGexaAngles.h"

namespace {

int CompareValues(const void* a, const void* b) {
  double x = *static_cast<const double*>(a);
  double y = *static_cast<const double*>(b);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

}  // namespace

void ZvParameterList::SortValues() {
  // Lists of zero or one value are left as they are, since qsort needs a first element to exist.
  if (size() > 1) qsort(&(*this)[0], size(), sizeof(double), CompareValues);
}

ZvResultCode ZvParameterList::FindPeriodicRange(double a, double b, double& low, double& high) {
  SortValues();
  uint32_t n = size();
  if (n == 0) {
    low = high = kZvRadiansPerDegree;
    return ZV_OK;
  }
  const ZvParameterList& values = *this;
  low = values[0];
  high = values[n - 1];
  // The wrap-round gap is the first candidate. In [0, 6.28] with values 1, 2 and 5 it is 2.28; the
  // gap of 3 between 2 and 5 is larger, so low = 5 and high = 5 + 2 pi.
  double best = (b - values[n - 1]) + (values[0] - a);
  for (uint32_t i = 1; i < n; ++i) {
    double gap = values[i] - values[i - 1];
    if (gap > best) {
      best = gap;
      low = values[i];
      high = values[i] + kZvTwoPi;
    }
  }
  return ZV_OK;
}

ZvResultCode ZvParameterList::FindRange(double a, double b, double& low, double& high) {
  SortValues();
  uint32_t n = size();
  if (n == 0) {
    low = high = 0;
    return ZV_OK;
  }
  const ZvParameterList& values = *this;
  // With values 2 and 3 in [0, 10], the 7 after the last beats the 2 before the first, which gives
  // [3, 10]; a tie picks [a, first].
  if (b - values[n - 1] > values[0] - a) {
    low = values[n - 1];
    high = b;
  } else {
    low = a;
    high = values[0];
  }
  return ZV_OK;
}
