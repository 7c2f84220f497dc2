// The kernel's 2D point and vector: parameter-space (u, v) points.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/qkos_math.h"

class QkVector2d {
 public:
  double x;
  double y;

  QkVector2d() = default;  // coordinates left unset
  QkVector2d(double px, double py) : x(px), y(py) {}
  explicit QkVector2d(const double* p) : x(p[0]), y(p[1]) {}
  QkVector2d(const QkVector2d&) = default;
  QkVector2d& operator=(const QkVector2d&) = default;
  ~QkVector2d() = default;

  void Set(double px, double py) {
    x = px;
    y = py;
  }

  double LengthSquared() const { return x * x + y * y; }
  double Length() const { return qkos_Sqrt(LengthSquared()); }
  double Dot(const QkVector2d& v) const { return x * v.x + y * v.y; }

  // Angle in radians between this vector and `other`; 1007 when either is shorter than 1e-12
  // (angle untouched).
  int32_t AngleBetween(const QkVector2d& other, double& angle) const;
  // Scales the vector to length 1; 1007 for a vector whose squared length is below 1e-24
  // (the vector is unchanged).
  int32_t Unitize();

  double DistanceBetween(const QkVector2d& v) const {
    double dx = x - v.x, dy = y - v.y;
    return qkos_Sqrt(dx * dx + dy * dy);
  }
  double DistanceBetweenSquared(const QkVector2d& v) const {
    double dx = x - v.x, dy = y - v.y;
    return dx * dx + dy * dy;
  }

  // Component-wise quotient; 1007 when a divisor coordinate is below 1e-12 in magnitude (out
  // untouched).
  int32_t Divide(const QkVector2d& divisor, QkVector2d& out) const {
    if (std::fabs(divisor.x) < 1e-12 || std::fabs(divisor.y) < 1e-12) {
      QK_REPORT(1007, 237);
      return 1007;
    }
    out.x = x / divisor.x;
    out.y = y / divisor.y;
    return 1000;
  }

  double GetMaxDimension() const {
    double ax = std::fabs(x), ay = std::fabs(y);
    return ax > ay ? ax : ay;
  }
  void SwapXY() {
    double t = x;
    x = y;
    y = t;
  }
  QkVector2d Multiply(const QkVector2d& v) const { return QkVector2d(x * v.x, y * v.y); }

  // 0 gives x, 1 gives y; another index is reported (1001) and reads 0.0.
  double operator[](uint32_t i) const {
    if (i == 0) return x;
    if (i == 1) return y;
    QK_REPORT(1001, 300);
    return 0.0;
  }
  // 0 gives x, 1 gives y; another index is reported (1001) and designates a scratch value
  // that is not part of the vector.
  double& operator[](uint32_t i) {
    if (i == 0) return x;
    if (i == 1) return y;
    QK_REPORT(1001, 319);
    static thread_local double scratch;
    scratch = 0.0;
    return scratch;
  }
};

inline QkVector2d operator-(const QkVector2d& a, const QkVector2d& b) {
  return QkVector2d(a.x - b.x, a.y - b.y);
}
inline QkVector2d operator+(const QkVector2d& a, const QkVector2d& b) {
  return QkVector2d(a.x + b.x, a.y + b.y);
}
inline QkVector2d operator*(const QkVector2d& v, double s) { return QkVector2d(v.x * s, v.y * s); }
inline QkVector2d operator*(double s, const QkVector2d& v) { return QkVector2d(s * v.x, s * v.y); }

// Quotient by a scalar; a zero divisor is reported as a failed assertion and divided all the
// same.
inline QkVector2d operator/(const QkVector2d& v, double s) {
  QK_ASSERT(s != 0.0, 135);
  return QkVector2d(v.x / s, v.y / s);
}

inline int32_t QkVector2d::AngleBetween(const QkVector2d& other, double& angle) const {
  double a = Length();
  double b = other.Length();
  if (std::fabs(a) < 1e-12 || std::fabs(b) < 1e-12) {
    QK_REPORT(1007, 153);
    return 1007;
  }
  QkVector2d ua = *this / a;
  QkVector2d ub = other / b;
  double c = ua.Dot(ub);
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  angle = qkos_ACos(c);
  return 1000;
}

inline int32_t QkVector2d::Unitize() {
  double s = x * x + y * y;
  if (s < 1e-24) {
    QK_REPORT(1007, 178);
    return 1007;
  }
  if (std::fabs(s - 1.0) < 1e-24) return 1000;
  double len = qkos_Sqrt(s);
  x /= len;
  y /= len;
  double s2 = x * x + y * y;
  if (!(std::fabs(s2 - 1.0) > 1e-24)) return 1000;
  double len2 = qkos_Sqrt(s2);
  x /= len2;
  y /= len2;
  if (std::fabs(Length() - 1.0) > 1e-12) return 1007;
  return 1000;
}
