// A plane as a point on it and its normal.
#pragma once
#include <cmath>

#include "qk/QkVector3d.h"

class ZvPlane {
 public:
  ZvPlane(const QkVector3d& point, const QkVector3d& normal) : m_point(point), m_normal(normal) {}
  ZvPlane(const ZvPlane&) = default;
  ZvPlane& operator=(const ZvPlane&) = default;

  QkVector3d GetPoint() const { return m_point; }
  QkVector3d GetPoint() { return m_point; }
  QkVector3d GetNormal() const { return m_normal; }
  QkVector3d GetNormal() { return m_normal; }
  // |(point - p) . normal|: the distance from the plane for a unit normal.
  double DistanceTo(const QkVector3d& p) const { return std::fabs((m_point - p).Dot(m_normal)); }

 private:
  QkVector3d m_point;
  QkVector3d m_normal;
};
