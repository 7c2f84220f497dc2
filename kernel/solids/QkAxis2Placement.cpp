// Stand-in for the kernel's placement operations.
#include "qk/QkAxis2Placement.h"

#include <cmath>

int32_t QkAxis2Placement::SetCanonical(const QkVector3d& origin, const QkVector3d& xAxis,
                                       const QkVector3d& yAxis) {
  QkVector3d x = xAxis;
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
  if (std::fabs(det) < 1e-300) return QkVector3d(d.Dot(m_xAxis), d.Dot(m_yAxis), d.Dot(z));
  return QkVector3d(d.Dot(m_yAxis * z) / det, m_xAxis.Dot(d * z) / det,
                    m_xAxis.Dot(m_yAxis * d) / det);
}
