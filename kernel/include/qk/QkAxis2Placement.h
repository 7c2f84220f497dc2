// A placement of the kernel: an origin with an X and a Y axis; the Z axis is X × Y. Local
// coordinates (a, b, c) stand for origin + a·X + b·Y + c·Z.
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"

class QkAxis2Placement {
 public:
  QkAxis2Placement() : m_origin(0.0, 0.0, 0.0), m_xAxis(1.0, 0.0, 0.0), m_yAxis(0.0, 1.0, 0.0) {}
  QkAxis2Placement(const QkAxis2Placement&) = default;
  QkAxis2Placement& operator=(const QkAxis2Placement&) = default;

  QkVector3d GetOrigin() const { return m_origin; }
  QkVector3d GetXAxis() const { return m_xAxis; }
  QkVector3d GetYAxis() const { return m_yAxis; }
  // X × Y made unit (the outcome of making it unit is not looked at).
  QkVector3d GetZAxis() const {
    QkVector3d z = m_xAxis * m_yAxis;
    z.Unitize();
    return z;
  }

  // The kernel's: the origin, the X axis along `xAxis` and the Y axis along the part of `yAxis`
  // perpendicular to it, both unit. 1007, nothing changed, when either is degenerate.
  int32_t SetCanonical(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis);
  // The kernel's: the local coordinates of a global point.
  QkVector3d InvertPoint3d(const QkVector3d& global) const;

 private:
  QkVector3d m_origin;
  QkVector3d m_xAxis;
  QkVector3d m_yAxis;
};
