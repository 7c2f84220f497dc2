// The kernel's parameter interval [min, max]. The empty interval is (1e20, -1e20); adding a
// value to it gives the degenerate interval at that value.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"

class QkExtent1d {
 public:
  QkExtent1d() : m_min(1e20), m_max(-1e20) {}
  explicit QkExtent1d(double t) : m_min(t), m_max(t) {}
  // Ends given the wrong way round are reported (1001) and swapped.
  QkExtent1d(double a, double b) {
    if (a > b) {
      QK_REPORT(1001, 146);
      m_min = b;
      m_max = a;
    } else {
      m_min = a;
      m_max = b;
    }
  }
  QkExtent1d(const QkExtent1d&) = default;
  QkExtent1d& operator=(const QkExtent1d&) = default;

  void Init() {
    m_min = 1e20;
    m_max = -1e20;
  }
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  // 1007 (nothing changed) when a > b.
  int32_t SetMinMax(double a, double b) {
    if (a > b) {
      QK_REPORT(1007, 251);
      return 1007;
    }
    m_min = a;
    m_max = b;
    return 1000;
  }
  void AssertValid() const { QK_ASSERT(m_max >= m_min, 123); }

  void AddValue(double t) {
    if (t < m_min) m_min = t;
    if (t > m_max) m_max = t;
  }
  double GetLength() const { return m_max - m_min; }
  void ExpandAbsolute(double d) {
    QK_ASSERT(d >= 0.0, 362);
    m_min -= d;
    m_max += d;
  }

  int ContainsValue(double t) const { return m_min <= t && t <= m_max; }
  double ClampValue(double t) const {
    if (t < m_min) t = m_min;
    if (t > m_max) t = m_max;
    return t;
  }
  // min for s <= 0, max for s >= 1, linear in between.
  double Evaluate(double s) const {
    if (s <= 0.0) return m_min;
    if (s >= 1.0) return m_max;
    return m_min + (m_max - m_min) * s;
  }
  // The normalised parameter s in [0, 1] of t; values within 1e-12 of an end count as that
  // end. 1001 (no report, s untouched) for t outside. An interval shorter than 1e-12 gives 0.
  int32_t Inversion(double t, double& s) const {
    double d = t - m_min;
    if (std::fabs(t - m_min) < 1e-12 || std::fabs(t - m_max) < 1e-12) t = ClampValue(t);
    if (!(t >= m_min && t <= m_max)) return 1001;
    double length = m_max - m_min;
    if (length < 1e-12) {
      s = 0.0;
      return 1000;
    }
    double r = d / length;
    if (r < 0.0) r = 0.0;
    if (r > 1.0) r = 1.0;
    s = r;
    return 1000;
  }
  // t, or the end it lies within `fraction` of the length of (or beyond).
  double SnapToEnd(double t, double fraction) const {
    double e = (m_max - m_min) * fraction;
    if (e > std::fabs(t - m_min) || t < m_min) return m_min;
    if (e > std::fabs(t - m_max) || t > m_max) return m_max;
    return t;
  }
  int GetTLeftEval(double t) const { return !(t > (m_min + m_max) * 0.5); }
  int IsValueOnBoundary(double t, double tolerance) const {
    return tolerance > std::fabs(t - m_min) || tolerance > std::fabs(t - m_max);
  }
  int IsContainedBy(const QkExtent1d& other) const {
    double e = (std::fabs(m_min) + 1.0 + std::fabs(m_max)) * 1e-12;
    return other.m_min <= m_min + e && other.m_max >= m_max - e;
  }
  int AreDisjoint(const QkExtent1d& other) const {
    AssertValid();
    other.AssertValid();
    return m_min > other.m_max || other.m_min > m_max;
  }

  void Union(const QkExtent1d& other, QkExtent1d& out) const {
    AssertValid();
    other.AssertValid();
    double lo = m_min < other.m_min ? m_min : other.m_min;
    double hi = m_max > other.m_max ? m_max : other.m_max;
    out.m_min = lo;
    out.m_max = hi;
  }
  // 1001 (out untouched) for disjoint intervals.
  int32_t Intersect(const QkExtent1d& other, QkExtent1d& out) const {
    AssertValid();
    other.AssertValid();
    if (m_min > other.m_max || other.m_min > m_max) {
      QK_REPORT(1001, 346);
      return 1001;
    }
    double lo = m_min > other.m_min ? m_min : other.m_min;
    double hi = m_max < other.m_max ? m_max : other.m_max;
    out.m_min = lo;
    out.m_max = hi;
    return 1000;
  }
  // The gap between the two intervals (0 when they overlap).
  double MinimumDistance(const QkExtent1d& other) const {
    AssertValid();
    other.AssertValid();
    double gap = 0.0;
    if (m_min - other.m_max > 0.0) gap += m_min - other.m_max;
    if (other.m_min - m_max > 0.0) gap += other.m_min - m_max;
    return gap;
  }
  // The length of the union.
  double MaximumDistance(const QkExtent1d& other) const {
    AssertValid();
    other.AssertValid();
    double lo = m_min < other.m_min ? m_min : other.m_min;
    double hi = m_max > other.m_max ? m_max : other.m_max;
    return hi - lo;
  }

  // t moved by whole periods (the length) into [min, max]. An interval without a positive
  // finite length, a t that is not finite, or one too far away to be wrapped with any
  // precision is reported (1007) and returned unchanged.
  double PeriodicWrap(double t) const {
    double p = m_max - m_min;
    if (!(p > 0.0) || !std::isfinite(p) || !std::isfinite(t)) {
      QK_REPORT(1007, __LINE__);
      return t;
    }
    constexpr double kMaxPeriods = 9007199254740992.0;  // 2^53
    if (t < m_min) {
      double k = std::ceil((m_min - t) / p);
      if (!(k <= kMaxPeriods)) {
        QK_REPORT(1007, __LINE__);
        return t;
      }
      t += k * p;
      for (int i = 0; i < 4 && t < m_min; ++i) t += p;
    }
    if (t > m_max) {
      double k = std::ceil((t - m_max) / p);
      if (!(k <= kMaxPeriods)) {
        QK_REPORT(1007, __LINE__);
        return t;
      }
      t -= k * p;
      for (int i = 0; i < 4 && t > m_max; ++i) t -= p;
    }
    return t;
  }

 private:
  double m_min;
  double m_max;
};

// An interval carried with two further values of the kernel's own.
class QkPeriodicExtent1d {
 public:
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  QkPeriodicExtent1d& operator=(const QkPeriodicExtent1d&) = default;

 protected:
  QkPeriodicExtent1d() {}
  ~QkPeriodicExtent1d() {}

  double m_min;
  double m_max;
  double m_value1;
  double m_value2;
};
