// The kernel's (u, v) box: a surface domain or a box in parameter space. The empty box has
// min 1e20 and max -1e20 in both coordinates; adding a point to it gives the degenerate box at
// that point.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkVector2d.h"
#include "qk/qkos_math.h"

class QkExtent2d {
 public:
  QkExtent2d() : m_min(1e20, 1e20), m_max(-1e20, -1e20) {}
  explicit QkExtent2d(const QkVector2d& p) : m_min(p), m_max(p) {}
  // The box (a, b); corners given otherwise are reported (1007) and the box covering both
  // points is built.
  QkExtent2d(const QkVector2d& a, const QkVector2d& b) : m_min(a), m_max(b) {
    if (!(a.x <= b.x && a.y <= b.y)) {
      QK_REPORT(1007, 222);
      Init();
      AddPoint2d(a);
      AddPoint2d(b);
    }
  }
  // The x and y extent of a 3D box.
  explicit QkExtent2d(const QkExtent3d& box)
      : m_min(box.GetMin().x, box.GetMin().y), m_max(box.GetMax().x, box.GetMax().y) {}
  QkExtent2d(const QkExtent2d&) = default;
  QkExtent2d& operator=(const QkExtent2d&) = default;

  void Init() {
    m_min.Set(1e20, 1e20);
    m_max.Set(-1e20, -1e20);
  }
  QkVector2d GetMin() const { return m_min; }
  QkVector2d GetMax() const { return m_max; }
  // 1007 (nothing changed) when a exceeds b in a coordinate.
  int32_t SetMinMax(const QkVector2d& a, const QkVector2d& b) {
    if (a.x > b.x || a.y > b.y) {
      QK_REPORT(1007, 275);
      return 1007;
    }
    m_min = a;
    m_max = b;
    return 1000;
  }
  int32_t SetMinMaxX(double a, double b) {
    if (a > b) {
      QK_REPORT(1007, 291);
      return 1007;
    }
    m_min.x = a;
    m_max.x = b;
    return 1000;
  }
  int32_t SetMinMaxY(double a, double b) {
    if (a > b) {
      QK_REPORT(1007, 308);
      return 1007;
    }
    m_min.y = a;
    m_max.y = b;
    return 1000;
  }
  // Direction 0 sets the u interval, any other the v interval.
  int32_t SetInterval(uint32_t direction, const QkExtent1d& interval) {
    if (direction == 0) {
      m_min.x = interval.GetMin();
      m_max.x = interval.GetMax();
    } else {
      m_min.y = interval.GetMin();
      m_max.y = interval.GetMax();
    }
    return 1000;
  }
  void AssertValid() const { QK_ASSERT(m_max.x >= m_min.x && m_max.y >= m_min.y, 186); }

  void AddPoint2d(const QkVector2d& p) {
    if (p.x < m_min.x) m_min.x = p.x;
    if (p.x > m_max.x) m_max.x = p.x;
    if (p.y < m_min.y) m_min.y = p.y;
    if (p.y > m_max.y) m_max.y = p.y;
  }
  QkVector2d GetSize() const { return m_max - m_min; }
  void ExpandAbsolute(double d) {
    QK_ASSERT(d >= 0.0, 488);
    m_min.Set(m_min.x - d, m_min.y - d);
    m_max.Set(m_max.x + d, m_max.y + d);
  }

  int GetULeftEval(double u) const { return !(u > (m_min.x + m_max.x) * 0.5); }
  int GetVLeftEval(double v) const { return !(v > (m_min.y + m_max.y) * 0.5); }
  int ContainsPoint2d(const QkVector2d& p, double tolerance) const {
    return m_min.x <= p.x + tolerance && m_min.y <= p.y + tolerance &&
           m_max.x >= p.x - tolerance && m_max.y >= p.y - tolerance;
  }
  QkVector2d ClampPoint2d(const QkVector2d& p) const {
    QkVector2d r = p;
    if (r.x < m_min.x) r.x = m_min.x;
    if (r.x > m_max.x) r.x = m_max.x;
    if (r.y < m_min.y) r.y = m_min.y;
    if (r.y > m_max.y) r.y = m_max.y;
    return r;
  }
  // Disjoint by more than 1e-12.
  int AreDisjoint(const QkExtent2d& other) const {
    return m_min.x > other.m_max.x + 1e-12 || m_min.y > other.m_max.y + 1e-12 ||
           m_max.x < other.m_min.x - 1e-12 || other.m_min.y - 1e-12 > m_max.y;
  }
  // Contained within a tolerance taken from this box's coordinates.
  int IsContainedBy(const QkExtent2d& other) const {
    double e = (std::fabs(m_min.x) + 1.0 + std::fabs(m_min.y) + std::fabs(m_max.x) +
                std::fabs(m_max.y)) *
               1e-12;
    return !(m_min.x < other.m_min.x - e || m_min.y < other.m_min.y - e ||
             m_max.x > other.m_max.x + e || m_max.y > other.m_max.y + e);
  }

  void Union(const QkExtent2d& other, QkExtent2d& out) const {
    QkExtent2d u;
    u.m_min.Set(std::fmin(m_min.x, other.m_min.x), std::fmin(m_min.y, other.m_min.y));
    u.m_max.Set(std::fmax(m_max.x, other.m_max.x), std::fmax(m_max.y, other.m_max.y));
    out = u;
  }
  // 1007 (out untouched) for boxes disjoint in the sense of AreDisjoint. Boxes that only
  // touch within the tolerance give an overlap whose min may exceed its max by that much.
  int32_t Intersect(const QkExtent2d& other, QkExtent2d& out) const {
    if (AreDisjoint(other)) {
      QK_REPORT(1007, 469);
      return 1007;
    }
    QkExtent2d r;
    r.m_min.Set(std::fmax(m_min.x, other.m_min.x), std::fmax(m_min.y, other.m_min.y));
    r.m_max.Set(std::fmin(m_max.x, other.m_max.x), std::fmin(m_max.y, other.m_max.y));
    out = r;
    return 1000;
  }
  double MinimumDistanceSquared(const QkExtent2d& other) const {
    double gx = 0.0, gy = 0.0;
    if (m_min.x - other.m_max.x > 0.0) gx += m_min.x - other.m_max.x;
    if (other.m_min.x - m_max.x > 0.0) gx += other.m_min.x - m_max.x;
    if (m_min.y - other.m_max.y > 0.0) gy += m_min.y - other.m_max.y;
    if (other.m_min.y - m_max.y > 0.0) gy += other.m_min.y - m_max.y;
    return gx * gx + gy * gy;
  }
  double MinimumDistance(const QkExtent2d& other) const {
    return qkos_Sqrt(MinimumDistanceSquared(other));
  }
  double MaximumDistanceSquared(const QkExtent2d& other) const {
    QkExtent2d u;
    Union(other, u);
    return u.GetSize().LengthSquared();
  }
  double MaximumDistance(const QkExtent2d& other) const {
    return qkos_Sqrt(MaximumDistanceSquared(other));
  }

  // min + size * (u, v) clamped into the box; parameters outside [0, 1] are reported.
  QkVector2d Evaluate(double u, double v) const {
    QK_ASSERT(u >= 0.0 && u <= 1.0, 359);
    QK_ASSERT(v >= 0.0 && v <= 1.0, 360);
    return ClampPoint2d(EvaluateExtended(u, v));
  }
  QkVector2d EvaluateExtended(double u, double v) const {
    QkVector2d s = GetSize();
    return QkVector2d(m_min.x + s.x * u, m_min.y + s.y * v);
  }
  // Within `tolerance` of one of the four edge lines.
  int IsPoint2dOnBoundary(const QkVector2d& p, double tolerance) const {
    return tolerance > std::fabs(p.x - m_min.x) || tolerance > std::fabs(p.x - m_max.x) ||
           tolerance > std::fabs(p.y - m_min.y) || tolerance > std::fabs(p.y - m_max.y);
  }
  // The normalised (u, v) in [0, 1] x [0, 1] of p; points within 1e-12 of an edge line are
  // clamped into the box first. 1001 (no report, uv untouched) for a point outside. A side
  // shorter than 1e-12 gives 0 in its coordinate.
  int32_t Inversion(const QkVector2d& p, QkVector2d& uv) const {
    QkVector2d q = p;
    if (std::fabs(q.x - m_min.x) < 1e-12 || std::fabs(q.y - m_min.y) < 1e-12 ||
        std::fabs(q.x - m_max.x) < 1e-12 || std::fabs(q.y - m_max.y) < 1e-12)
      q = ClampPoint2d(q);
    if (!(m_min.x <= q.x + 1e-12 && m_min.y <= q.y + 1e-12 && q.x - 1e-12 <= m_max.x &&
          q.y - 1e-12 <= m_max.y))
      return 1001;
    uv.Set(Normalised(q.x, m_min.x, m_max.x), Normalised(q.y, m_min.y, m_max.y));
    return 1000;
  }
  // p mapped from this box to the same relative place in `domain` (u and v exchanged when
  // swap is non-zero); 1001 for a point outside this box.
  int32_t Point2dMapToDomain(const QkVector2d& p, const QkExtent2d& domain, int swap,
                             QkVector2d& out) const {
    QkVector2d uv;
    if (Inversion(p, uv) != 1000) return 1001;
    out = swap ? domain.Evaluate(uv.y, uv.x) : domain.Evaluate(uv.x, uv.y);
    return 1000;
  }

 private:
  static double Normalised(double t, double lo, double hi) {
    double length = hi - lo;
    if (length < 1e-12) return 0.0;
    double r = (t - lo) / length;
    if (r < 0.0) r = 0.0;
    if (r > 1.0) r = 1.0;
    return r;
  }

  QkVector2d m_min;
  QkVector2d m_max;
};
