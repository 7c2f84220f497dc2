// A placement: an origin with an X and a Y axis (the Z axis is X x Y). Local coordinates
// (a, b, c) stand for origin + a X + b Y + c Z.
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
  // X x Y, made unit (a zero product stays zero).
  QkVector3d GetZAxis() const {
    QkVector3d z = m_xAxis * m_yAxis;
    z.Unitize();
    return z;
  }

  // Sets the origin, the X axis along `xAxis` and the Y axis along the part of `yAxis` that is
  // perpendicular to it, both of length 1. 1007 (nothing changed) when `xAxis` is shorter than
  // 1e-12 or `yAxis` has no such part.
  int32_t SetCanonical(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis);
  // Sets the origin, the Z axis along `axis` and the X axis along the part of `refDirection`
  // perpendicular to it (Y = Z x X), all of length 1. 1007 (nothing changed) when `axis` is
  // shorter than 1e-12 or `refDirection` has no part perpendicular to it.
  int32_t SetSTEPCanonical(const QkVector3d& origin, const QkVector3d& axis,
                           const QkVector3d& refDirection);
  // The origin, X axis and Y axis, in that order.
  int32_t GetCanonical(QkVector3d& origin, QkVector3d& xAxis, QkVector3d& yAxis) const;
  // The 4 x 4 matrix of TransformPoint into rows[0..3][0..3]: columns X, Y, Z and the origin,
  // last row (0, 0, 0, 1). 1007 for null rows.
  int32_t GetMatrix(double** rows) const;
  // The placement that carries TransformPoint's results back (global to local coordinates) for
  // a placement with unit perpendicular axes; 1007 for degenerate axes.
  int32_t Invert(QkAxis2Placement& inverse) const;
  // The global point of local coordinates; the global direction of a local vector.
  void TransformPoint(const QkVector3d& local, QkVector3d& global) const;
  void TransformVector(const QkVector3d& local, QkVector3d& global) const;
  // The local coordinates of a global point (the inverse of TransformPoint; for a canonical
  // placement the dot products of point - origin with the three axes).
  QkVector3d InvertPoint3d(const QkVector3d& global) const;

 private:
  QkVector3d m_origin;
  QkVector3d m_xAxis;
  QkVector3d m_yAxis;
};
