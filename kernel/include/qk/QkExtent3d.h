// The kernel's model-space box. The empty box has min 1e20 and max -1e20 in every
// coordinate; adding a point to it gives the degenerate box at that point.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkVector3d.h"
#include "qk/qkos_math.h"

class QkExtent3d {
 public:
  QkExtent3d() : m_min(1e20, 1e20, 1e20), m_max(-1e20, -1e20, -1e20) {}
  explicit QkExtent3d(const QkVector3d& p) : m_min(p), m_max(p) {}
  // The box (a, b). A coordinate of a above b's by less than 1e-12 is moved onto b's without
  // a report; a larger inversion is reported (1007) and the box covering both points built.
  QkExtent3d(const QkVector3d& a, const QkVector3d& b) : m_min(a), m_max(b) {
    bool inverted = false;
    for (uint32_t i = 0; i < 3; ++i) {
      double& lo = m_min[i];
      double hi = m_max[i];
      if (lo > hi) {
        if (lo - hi < 1e-12)
          lo = hi;
        else
          inverted = true;
      }
    }
    if (inverted) {
      QK_REPORT(1007, 160);
      Init();
      AddPoint3d(a);
      AddPoint3d(b);
    }
  }
  QkExtent3d(const QkExtent3d&) = default;
  QkExtent3d& operator=(const QkExtent3d&) = default;

  void Init() {
    m_min.Set(1e20, 1e20, 1e20);
    m_max.Set(-1e20, -1e20, -1e20);
  }
  QkVector3d GetMin() const { return m_min; }
  QkVector3d GetMax() const { return m_max; }
  // 1007 (nothing changed) when a exceeds b in some coordinate.
  int32_t SetMinMax(const QkVector3d& a, const QkVector3d& b) {
    if (a.x > b.x || a.y > b.y || a.z > b.z) {
      QK_REPORT(1007, 196);
      return 1007;
    }
    m_min = a;
    m_max = b;
    return 1000;
  }
  void AssertValid() const {
    QK_ASSERT(m_max.x >= m_min.x && m_max.y >= m_min.y && m_max.z >= m_min.z, 118);
  }

  void AddPoint3d(const QkVector3d& p) {
    if (p.x < m_min.x) m_min.x = p.x;
    if (p.x > m_max.x) m_max.x = p.x;
    if (p.y < m_min.y) m_min.y = p.y;
    if (p.y > m_max.y) m_max.y = p.y;
    if (p.z < m_min.z) m_min.z = p.z;
    if (p.z > m_max.z) m_max.z = p.z;
  }
  QkVector3d GetSize() const { return m_max - m_min; }
  void ExpandAbsolute(double d) {
    m_min = m_min - QkVector3d(d, d, d);
    m_max = m_max + QkVector3d(d, d, d);
  }
  // Grows by the diagonal's length times f on every side.
  void ExpandRelative(double f) {
    double d = GetSize().Length() * f;
    ExpandAbsolute(d);
  }

  int ContainsPoint3d(const QkVector3d& p, double tolerance) const {
    return m_min.x <= p.x + tolerance && m_min.y <= p.y + tolerance &&
           m_min.z <= p.z + tolerance && m_max.x >= p.x - tolerance &&
           m_max.y >= p.y - tolerance && m_max.z >= p.z - tolerance;
  }
  int AreDisjoint(const QkExtent3d& other) const {
    return m_min.x > other.m_max.x || other.m_min.x > m_max.x || m_min.y > other.m_max.y ||
           other.m_min.y > m_max.y || m_min.z > other.m_max.z || other.m_min.z > m_max.z;
  }
  int IsContainedBy(const QkExtent3d& other) const {
    return other.m_min.x <= m_min.x && other.m_min.y <= m_min.y && other.m_min.z <= m_min.z &&
           m_max.x <= other.m_max.x && m_max.y <= other.m_max.y && m_max.z <= other.m_max.z;
  }

  void Union(const QkExtent3d& other, QkExtent3d& out) const {
    QkExtent3d u;
    u.m_min.Set(std::fmin(m_min.x, other.m_min.x), std::fmin(m_min.y, other.m_min.y),
                std::fmin(m_min.z, other.m_min.z));
    u.m_max.Set(std::fmax(m_max.x, other.m_max.x), std::fmax(m_max.y, other.m_max.y),
                std::fmax(m_max.z, other.m_max.z));
    out = u;
  }
  // 1007 (out untouched) for disjoint boxes.
  int32_t Intersect(const QkExtent3d& other, QkExtent3d& out) const {
    if (AreDisjoint(other)) {
      QK_REPORT(1007, 381);
      return 1007;
    }
    QkExtent3d r;
    r.m_min.Set(std::fmax(m_min.x, other.m_min.x), std::fmax(m_min.y, other.m_min.y),
                std::fmax(m_min.z, other.m_min.z));
    r.m_max.Set(std::fmin(m_max.x, other.m_max.x), std::fmin(m_max.y, other.m_max.y),
                std::fmin(m_max.z, other.m_max.z));
    out = r;
    return 1000;
  }
  double MinimumDistanceSquared(const QkExtent3d& other) const {
    double s = 0.0;
    for (uint32_t i = 0; i < 3; ++i) {
      double gap = 0.0;
      if (m_min[i] - other.m_max[i] > 0.0) gap += m_min[i] - other.m_max[i];
      if (other.m_min[i] - m_max[i] > 0.0) gap += other.m_min[i] - m_max[i];
      s += gap * gap;
    }
    return s;
  }
  double MinimumDistance(const QkExtent3d& other) const {
    AssertValid();
    other.AssertValid();
    return qkos_Sqrt(MinimumDistanceSquared(other));
  }
  double MaximumDistanceSquared(const QkExtent3d& other) const {
    QkExtent3d u;
    Union(other, u);
    return u.GetSize().LengthSquared();
  }
  double MaximumDistance(const QkExtent3d& other) const {
    return qkos_Sqrt(MaximumDistanceSquared(other));
  }

  // min + size * (u, v, w); parameters outside [0, 1] are reported, the point not clamped.
  QkVector3d Evaluate(double u, double v, double w) const {
    QK_ASSERT(u >= 0.0 && u <= 1.0, 254);
    QK_ASSERT(v >= 0.0 && v <= 1.0, 255);
    QK_ASSERT(w >= 0.0 && w <= 1.0, 256);
    QkVector3d s = GetSize();
    return QkVector3d(m_min.x + s.x * u, m_min.y + s.y * v, m_min.z + s.z * w);
  }
  // The normalised position of p (a coordinate of a flat side is left as the difference);
  // 1001 (no report, uvw written) when p lies outside.
  int32_t Invert(const QkVector3d& p, QkVector3d& uvw) const {
    QkVector3d r = p - m_min;
    QkVector3d s = GetSize();
    for (uint32_t i = 0; i < 3; ++i)
      if (std::fabs(s[i]) > 1e-12) r[i] = r[i] / s[i];
    uvw = r;
    for (uint32_t i = 0; i < 3; ++i)
      if (r[i] < 0.0 || r[i] > 1.0) return 1001;
    return 1000;
  }

  void ComputeSphereBound(QkVector3d& center, double& radius) const {
    center = Evaluate(0.5, 0.5, 0.5);
    radius = center.DistanceBetween(Evaluate(1.0, 1.0, 1.0));
  }
  // A cone of directions holding every direction from a point of this box to a point of
  // `other`: its axis (not normalised unless the half angle is pi) and half angle.
  int32_t ComputeConeBoundTo(const QkExtent3d& other, QkVector3d& axis, double& halfAngle) const;
  // Where the line point + t * direction enters (t0) and leaves (t1) the box; count 0, 1
  // (touching) or 2. 1007 (nothing written) for a direction whose squared length is below 1e-6.
  int32_t IntersectLine(const QkVector3d& point, const QkVector3d& direction, uint32_t& count,
                        double& t0, double& t1) const;
  // Halves the box across its largest side (ties go to the later direction only between y
  // and z); direction 0, 1 or 2.
  int32_t SubdivideLargestDirection(QkExtent3d& first, QkExtent3d& second,
                                    uint32_t& direction) const {
    first = *this;
    second = *this;
    QkVector3d s = GetSize();
    if (s.x >= s.y && s.x >= s.z)
      direction = 0;
    else if (s.y > s.z)
      direction = 1;
    else
      direction = 2;
    double mid = (m_min[direction] + m_max[direction]) * 0.5;
    first.m_max[direction] = mid;
    second.m_min[direction] = mid;
    return 1000;
  }

 private:
  QkVector3d m_min;
  QkVector3d m_max;
};

inline int32_t QkExtent3d::ComputeConeBoundTo(const QkExtent3d& other, QkVector3d& axis,
                                              double& halfAngle) const {
  QkVector3d h = GetSize() * 0.5;
  QkExtent3d grown = other;
  grown.m_min = grown.m_min - h;
  grown.m_max = grown.m_max + h;
  QkVector3d cE = grown.Evaluate(0.5, 0.5, 0.5);
  double rE = cE.DistanceBetween(grown.m_max);
  QkVector3d c = Evaluate(0.5, 0.5, 0.5);
  QkVector3d d = cE - c;
  double s = d.LengthSquared();
  double dist = qkos_Sqrt(s);
  double tol = (cE.GetMaxDimension() + 1.0) * 1e-12;
  if (dist < rE + tol) {
    halfAngle = 3.141592653589793;
    if (s > tol) {
      QkVector3d unit = d;
      if (unit.Unitize() != 1000) {
        QK_REPORT(1001, 487);
        return 1001;
      }
      axis = unit;
      return 1000;
    }
    axis.Set(0.0, 0.0, 1.0);
    return 1000;
  }
  halfAngle = qkos_ASin(rE / dist);
  axis = d;
  return 1000;
}

inline int32_t QkExtent3d::IntersectLine(const QkVector3d& point, const QkVector3d& direction,
                                         uint32_t& count, double& t0, double& t1) const {
  if (direction.LengthSquared() < 1e-6) return 1007;
  double tEnter = -1e20, tExit = 1e20;
  for (uint32_t i = 0; i < 3; ++i) {
    double di = direction[i], pi = point[i];
    double enter, leave;
    if (di > 1e-12) {
      enter = (m_min[i] - pi) / di;
      leave = (m_max[i] - pi) / di;
    } else if (di < -1e-12) {
      enter = (m_max[i] - pi) / di;
      leave = (m_min[i] - pi) / di;
    } else {
      enter = -1e20;
      leave = 1e20;
    }
    if (i == 0 || enter > tEnter) tEnter = enter;
    if (i == 0 || leave < tExit) tExit = leave;
  }
  QkVector3d m = point + direction * ((tEnter + tExit) * 0.5);
  double e = (m.GetMaxDimension() + 1.0) * 1e-12;
  if (ContainsPoint3d(m, e)) {
    if (std::fabs(tEnter - tExit) < 1e-12) {
      count = 1;
      t0 = tEnter;
      t1 = tExit;
      return 1000;
    }
    if (tExit > tEnter) {
      count = 2;
      t0 = tEnter;
      t1 = tExit;
      return 1000;
    }
  }
  count = 0;
  return 1000;
}
