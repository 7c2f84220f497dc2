// The kernel's 3D point and vector: model-space points, directions and derivatives.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkVector2d.h"
#include "qk/qkos_math.h"

class QkVector3d {
 public:
  double x;
  double y;
  double z;

  QkVector3d() = default;  // coordinates left unset
  QkVector3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
  explicit QkVector3d(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}
  QkVector3d(const QkVector2d& v) : x(v.x), y(v.y), z(0.0) {}
  QkVector3d(const QkVector3d&) = default;
  QkVector3d& operator=(const QkVector3d&) = default;
  ~QkVector3d() = default;

  void Set(double px, double py, double pz) {
    x = px;
    y = py;
    z = pz;
  }

  int IsZeroVec() const { return x * x + y * y + z * z < 1e-24; }
  double LengthSquared() const { return x * x + y * y + z * z; }
  double Length() const { return qkos_Sqrt(LengthSquared()); }
  double Dot(const QkVector3d& v) const { return x * v.x + y * v.y + z * v.z; }

  // The type has no ordering: always false.
  int operator<(const QkVector3d&) const { return 0; }

  // Angle in radians; cosines within 1e-14 of +-1 give exactly 0 or pi. 1007 when either
  // vector is shorter than 1e-12 (angle untouched).
  int32_t AngleBetween(const QkVector3d& other, double& angle) const;
  // Scales the vector to length 1; 1007 for a vector whose squared length is below 1e-24
  // (the vector is unchanged).
  // The angle in radians, in [0, 2 pi), by which `from` turns counter-clockwise about this
  // axis (right-handed) onto `to`, both taken in the plane normal to the axis; 0 when the axis
  // or either projection is shorter than 1e-12.
  double CCWAngleBetween(const QkVector3d& from, const QkVector3d& to) const;
  int32_t Unitize();

  double GetMaxDimension() const {
    double m = std::fabs(x);
    if (std::fabs(y) > m) m = std::fabs(y);
    if (std::fabs(z) > m) m = std::fabs(z);
    return m;
  }

  // Tolerances in degrees. False when either vector has a squared length of 1e-24 or less.
  int IsParallelTo(const QkVector3d& other, double tolerance) const;
  int IsPerpendicularTo(const QkVector3d& other, double tolerance) const;

  // This point projected onto the plane through `planePoint` with the given normal.
  QkVector3d ProjectPointToPlane(const QkVector3d& planePoint, const QkVector3d& normal) const;
  // This point projected onto the plane through the origin with the given normal.
  QkVector3d ProjectToPlane(const QkVector3d& normal) const;

  double DistanceBetween(const QkVector3d& v) const { return qkos_Sqrt(DistanceBetweenSquared(v)); }
  double DistanceBetweenSquared(const QkVector3d& v) const {
    double dx = x - v.x, dy = y - v.y, dz = z - v.z;
    return dx * dx + dy * dy + dz * dz;
  }

  // Component-wise quotient; 1007 when a divisor coordinate is below 1e-12 in magnitude (out
  // untouched).
  int32_t Divide(const QkVector3d& divisor, QkVector3d& out) const {
    if (std::fabs(divisor.x) < 1e-12 || std::fabs(divisor.y) < 1e-12 ||
        std::fabs(divisor.z) < 1e-12) {
      QK_REPORT(1007, 388);
      return 1007;
    }
    out.x = x / divisor.x;
    out.y = y / divisor.y;
    out.z = z / divisor.z;
    return 1000;
  }

  QkVector3d Multiply(const QkVector3d& v) const { return QkVector3d(x * v.x, y * v.y, z * v.z); }

  // Derivative of this vector divided by its length, given the derivative of this vector.
  QkVector3d UnitizedDerivative(const QkVector3d& derivative) const;
  // Derivative of this x v, given the derivatives of both factors.
  QkVector3d DerivativeOfCrossProduct(const QkVector3d& v, const QkVector3d& dThis,
                                      const QkVector3d& dv) const;
  // Solves a*s + b*t = c for the two equations held as (a, b, c) in this vector and `second`;
  // st = (s, t). 1001 (no report) when the system is singular.
  int32_t SolveTwoLinearEquations(const QkVector3d& second, QkVector2d& st) const;

  void Swap(QkVector3d& v) {
    QkVector3d t = *this;
    *this = v;
    v = t;
  }

  // 0, 1, 2 give x, y, z; another index is reported (1001) and reads 0.0.
  double operator[](uint32_t i) const {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    QK_REPORT(1001, 522);
    return 0.0;
  }
  // 0, 1, 2 give x, y, z; another index is reported (1001) and designates a scratch value
  // that is not part of the vector.
  double& operator[](uint32_t i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    QK_REPORT(1001, 541);
    static thread_local double scratch;
    scratch = 0.0;
    return scratch;
  }

  // Equal within 1e-12 scaled by this vector's largest coordinate magnitude (plus 1).
  int NearlyEquals(const QkVector3d& other) const {
    double d = std::fabs(x - other.x) + std::fabs(y - other.y) + std::fabs(z - other.z);
    return d < 1e-12 * (1.0 + GetMaxDimension());
  }
};

inline QkVector3d operator+(const QkVector3d& a, const QkVector3d& b) {
  return QkVector3d(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline QkVector3d operator-(const QkVector3d& a, const QkVector3d& b) {
  return QkVector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}
// Each component with its sign flipped (0 becomes -0).
inline QkVector3d operator-(const QkVector3d& v) { return QkVector3d(-v.x, -v.y, -v.z); }
inline QkVector3d operator*(const QkVector3d& v, double s) {
  return QkVector3d(v.x * s, v.y * s, v.z * s);
}
inline QkVector3d operator*(double s, const QkVector3d& v) {
  return QkVector3d(v.x * s, v.y * s, v.z * s);
}
// Cross product.
inline QkVector3d operator*(const QkVector3d& a, const QkVector3d& b) {
  return QkVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Quotient by a scalar, unchecked.
inline QkVector3d operator/(const QkVector3d& v, double s) {
  return QkVector3d(v.x / s, v.y / s, v.z / s);
}

inline int32_t QkVector3d::AngleBetween(const QkVector3d& other, double& angle) const {
  double a = Length();
  double b = other.Length();
  if (std::fabs(a) < 1e-12 || std::fabs(b) < 1e-12) {
    QK_REPORT(1007, 206);
    return 1007;
  }
  double c = Dot(other) / (b * a);
  if (c > 0.99999999999999)
    c = 1.0;
  else if (c < -0.99999999999999)
    c = -1.0;
  angle = qkos_ACos(c);
  return 1000;
}

inline int32_t QkVector3d::Unitize() {
  double s = x * x + y * y + z * z;
  if (s < 1e-24) {
    QK_REPORT(1007, 228);
    return 1007;
  }
  if (std::fabs(s - 1.0) < 1e-24) return 1000;
  double len = qkos_Sqrt(s);
  x /= len;
  y /= len;
  z /= len;
  double s2 = x * x + y * y + z * z;
  if (!(std::fabs(s2 - 1.0) > 1e-24)) return 1000;
  double len2 = qkos_Sqrt(s2);
  x /= len2;
  y /= len2;
  z /= len2;
  if (std::fabs(Length() - 1.0) > 1e-12) return 1007;
  return 1000;
}

inline int QkVector3d::IsParallelTo(const QkVector3d& other, double tolerance) const {
  if (!(LengthSquared() > 1e-24) || !(other.LengthSquared() > 1e-24)) return 0;
  double angle = 0.0;
  int32_t rc = AngleBetween(other, angle);
  if (rc != 1000) QK_REPORT(rc, 277);
  if (angle > 1.5707963267948966) angle = 3.141592653589793 - angle;
  return tolerance * 3.141592653589793 / 180.0 > angle;
}

inline int QkVector3d::IsPerpendicularTo(const QkVector3d& other, double tolerance) const {
  if (!(LengthSquared() > 1e-24) || !(other.LengthSquared() > 1e-24)) return 0;
  double angle = 0.0;
  int32_t rc = AngleBetween(other, angle);
  if (rc != 1000) QK_REPORT(rc, 299);
  return tolerance * 3.141592653589793 / 180.0 > std::fabs(angle - 1.5707963267948966);
}

inline QkVector3d QkVector3d::ProjectPointToPlane(const QkVector3d& planePoint,
                                                  const QkVector3d& normal) const {
  double n = normal.Length();
  QK_ASSERT(std::fabs(n - 1.0) < (n + 1.0) * 1e-12, 317);
  QkVector3d d = *this - planePoint;
  QkVector3d w = (normal * d) * normal;
  if (w.LengthSquared() < 1e-24) return planePoint;
  int32_t rc = w.Unitize();
  if (rc != 1000) QK_REPORT(rc, 324);
  return planePoint + w * d.Dot(w);
}

inline QkVector3d QkVector3d::ProjectToPlane(const QkVector3d& normal) const {
  return ProjectPointToPlane(QkVector3d(0.0, 0.0, 0.0), normal);
}

inline QkVector3d QkVector3d::UnitizedDerivative(const QkVector3d& derivative) const {
  double s = LengthSquared();
  double e = qkos_Sqrt(s);
  QK_ASSERT(s > 1e-24, 427);
  return (derivative * e - *this * (derivative.Dot(*this) / e)) / s;
}

inline QkVector3d QkVector3d::DerivativeOfCrossProduct(const QkVector3d& v,
                                                       const QkVector3d& dThis,
                                                       const QkVector3d& dv) const {
  return dThis * v + *this * dv;
}

inline int32_t QkVector3d::SolveTwoLinearEquations(const QkVector3d& second,
                                                   QkVector2d& st) const {
  double det = x * second.y - second.x * y;
  if (!(std::fabs(det) >= 1e-24)) return 1001;
  double t = (x * second.z - second.x * z) / det;
  st.y = t;
  double m = std::fabs(t) > 1e-12 ? std::fabs(t) : 1e-12;
  double s;
  if (std::fabs(x) > m * 1e-12) {
    s = (z - t * y) / x;
  } else if (std::fabs(second.x) > 1e-12) {
    s = (second.z - t * second.y) / second.x;
  } else {
    return 1001;
  }
  st.x = s;
  return 1000;
}
