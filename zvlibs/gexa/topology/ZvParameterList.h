// A list of parameter values, filled by its user (for example by projecting sample points onto
// a surface), then sorted and measured.
#pragma once
#include "ZvCommon.h"
#include "ZvStdVector.h"

class ZvParameterList : public ZvStdVector<double> {
 public:
  // Ascending order.
  void SortValues();
  // For angles of the period [a, b] (2 pi long for the callers): the span of the values when the
  // gap that wraps round the period is the largest, else one full period (2 pi) starting at the
  // value after the largest gap. An empty list gives low = high = pi / 180. Sorts the list.
  ZvResultCode FindPeriodicRange(double a, double b, double& low, double& high);
  // For values within [a, b]: the margin between the values and the end of [a, b] that has more
  // room ([last, b], or [a, first] on a tie). An empty list gives low = high = 0. Sorts the list.
  ZvResultCode FindRange(double a, double b, double& low, double& high);
};
