// Small numeric helpers over kernel values: evenly spaced curve parameters, a betweenness test
// for points and the refinement of a parameter sampling.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

// The parameter at the fraction i / n of the curve's natural interval [a, b]: b when i equals
// n (never dividing then), otherwise clamped to [a, b].
inline double GetUniformSampleParameter(const QkCurve& curve, uint32_t i, uint32_t n) {
  const QkExtent1d interval = curve.GetNaturalInterval();
  const double a = interval.GetMin(), b = interval.GetMax();
  if (i == n) return b;
  const double f = static_cast<double>(i) / static_cast<double>(n);
  if (f <= 0.0) return a;
  if (f >= 1.0) return b;
  return a + (b - a) * f;
}

// True when p is strictly nearer to a than b is, and strictly nearer to b than a is.
inline bool PointIsBetween(const QkVector3d& a, const QkVector3d& b, const QkVector3d& p) {
  const double ab = a.DistanceBetween(b);
  return a.DistanceBetween(p) < ab && b.DistanceBetween(p) < ab;
}

// The same for a record that begins with its point (`point`), such as a surface-surface
// intersection point.
template <class Record>
inline bool PointIsBetween(const QkVector3d& a, const QkVector3d& b, const Record& record) {
  return PointIsBetween(a, b, record.point);
}

// Inserts the midpoint of each neighbouring pair between them: m values become 2m - 1.
inline int32_t InsertMidpoints(QkTA<double>& values) {
  for (uint32_t k = 1; k < values.GetSize(); k += 2)
    values.InsertAt(k, (values[k - 1] + values[k]) * 0.5, 1);
  return 1000;
}
