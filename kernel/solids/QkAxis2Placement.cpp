// Stand-in for the kernel's placement operations.
#include "qk/QkAxis2Placement.h"

#include <cmath>

// This is Gram–Schmidt on the two inputs. For X (2,0,0) and Y (1,1,0), x becomes (1,0,0) and y
// becomes (1,1,0) − (1,0,0)·1 = (0,1,0). Nothing is stored unless both axes pass, so a failed call
// leaves the placement as it was.
int32_t QkAxis2Placement::SetCanonical(const QkVector3d& origin, const QkVector3d& xAxis,
                                       const QkVector3d& yAxis) {
  QkVector3d x = xAxis;
  // The negated comparison also rejects a NaN length.
  if (!(x.Length() >= 1e-12) || x.Unitize() != 1000) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "degenerate X axis");
    return 1007;
  }
  QkVector3d y = yAxis - x * yAxis.Dot(x);
  // A Y direction within 1e-12 (relative) of the X axis has no perpendicular part.
  if (!(y.Length() >= 1e-12 * (yAxis.Length() > 1.0 ? yAxis.Length() : 1.0)) ||
      y.Unitize() != 1000) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "Y axis parallel to the X axis");
    return 1007;
  }
  // Once more against the unit X axis, so that the two are perpendicular to the last bit.
  y = y - x * y.Dot(x);
  y.Unitize();
  m_origin = origin;
  m_xAxis = x;
  m_yAxis = y;
  return 1000;
}

void QkAxis2Placement::TransformPoint(const QkVector3d& local, QkVector3d& global) const {
  QkVector3d v;
  TransformVector(local, v);
  // A point is the rotated local vector moved by the origin; TransformVector alone leaves the
  // origin out.
  global = m_origin + v;
}

void QkAxis2Placement::TransformVector(const QkVector3d& local, QkVector3d& global) const {
  QkVector3d z = GetZAxis();
  global = m_xAxis * local.x + m_yAxis * local.y + z * local.z;
}

QkVector3d QkAxis2Placement::InvertPoint3d(const QkVector3d& global) const {
  const QkVector3d d = global - m_origin;
  const QkVector3d z = GetZAxis();
  // Solve a X + b Y + c Z = d by Cramer's rule; the determinant is X . (Y x Z).
  const double det = m_xAxis.Dot(m_yAxis * z);
  // A near-zero determinant falls back to plain projections onto the axes, which equal the exact
  // solution when the axes are orthonormal.
  if (std::fabs(det) < 1e-300) return QkVector3d(d.Dot(m_xAxis), d.Dot(m_yAxis), d.Dot(z));
  return QkVector3d(d.Dot(m_yAxis * z) / det, m_xAxis.Dot(d * z) / det,
                    m_xAxis.Dot(m_yAxis * d) / det);
}

// The axis becomes Z, and the reference direction with its part along Z removed becomes X; Y is
// then Z × X. For example, axis (0,0,2) and reference (1,0,1) give Z (0,0,1), X (1,0,0) and Y
// (0,1,0).
int32_t QkAxis2Placement::SetSTEPCanonical(const QkVector3d& origin, const QkVector3d& axis,
                                           const QkVector3d& refDirection) {
  const double a = axis.Length();
  if (!(a >= 1e-12) || !std::isfinite(a)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "degenerate axis");
    return 1007;
  }
  const QkVector3d z = axis * (1.0 / a);
  QkVector3d x = refDirection - z * refDirection.Dot(z);
  const double r = refDirection.Length();
  if (!(x.Length() >= 1e-12 * (r > 1.0 ? r : 1.0))) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "reference direction along the axis");
    return 1007;
  }
  x = x * (1.0 / x.Length());
  return SetCanonical(origin, x, z * x);
}

int32_t QkAxis2Placement::GetCanonical(QkVector3d& origin, QkVector3d& xAxis,
                                       QkVector3d& yAxis) const {
  origin = m_origin;
  xAxis = m_xAxis;
  yAxis = m_yAxis;
  return 1000;
}

// rows must point to four rows of at least four doubles each. The columns are X, Y, Z and the
// origin, and the last row is 0 0 0 1, so the matrix maps homogeneous local points to global ones.
int32_t QkAxis2Placement::GetMatrix(double** rows) const {
  if (!rows || !rows[0] || !rows[1] || !rows[2] || !rows[3]) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "no matrix rows");
    return 1007;
  }
  const QkVector3d z = GetZAxis();
  const QkVector3d columns[4] = {m_xAxis, m_yAxis, z, m_origin};
  for (int c = 0; c < 4; ++c) {
    rows[0][c] = columns[c].x;
    rows[1][c] = columns[c].y;
    rows[2][c] = columns[c].z;
    rows[3][c] = c == 3 ? 1.0 : 0.0;
  }
  return 1000;
}

int32_t QkAxis2Placement::Invert(QkAxis2Placement& inverse) const {
  const QkVector3d z = GetZAxis();
  // A Z axis shorter than 0.5 is treated as degenerate axes.
  if (!(z.Length() > 0.5)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "degenerate axes");
    return 1007;
  }
  // The transpose of the rotation, and the origin carried back through it.
  const QkVector3d x(m_xAxis.x, m_yAxis.x, z.x), y(m_xAxis.y, m_yAxis.y, z.y);
  const QkVector3d zt(m_xAxis.z, m_yAxis.z, z.z);
  // The inverse origin is −Rᵀ·origin, where R has X, Y and Z as its columns.
  const QkVector3d o = -(x * m_origin.x + y * m_origin.y + zt * m_origin.z);
  inverse.m_origin = o;
  inverse.m_xAxis = x;
  inverse.m_yAxis = y;
  return 1000;
}

// Measures the counterclockwise turn from `from` to `to` about this vector, after both are
// projected onto the plane perpendicular to it; the result lies in [0, 2π). About (0,0,1), going
// from (1,0,0) to (0,-1,0) gives atan2(−1, 0) = −π/2, which is returned as 3π/2. A zero axis, or a
// projection shorter than 1e-12, gives 0.
double QkVector3d::CCWAngleBetween(const QkVector3d& from, const QkVector3d& to) const {
  const double a = Length();
  if (!(a >= 1e-12)) return 0.0;
  const QkVector3d axis = *this * (1.0 / a);
  const QkVector3d f = from - axis * from.Dot(axis), t = to - axis * to.Dot(axis);
  if (!(f.Length() >= 1e-12) || !(t.Length() >= 1e-12)) return 0.0;
  double angle = std::atan2((f * t).Dot(axis), f.Dot(t));
  if (angle < 0.0) angle += 2.0 * 3.141592653589793;
  // A tiny negative angle plus 2π can round to exactly 2π; mapping it to 0 keeps the range
  // half-open.
  if (angle >= 2.0 * 3.141592653589793) angle = 0.0;
  return angle;
}
