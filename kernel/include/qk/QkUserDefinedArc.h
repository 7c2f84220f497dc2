// A circular arc on the user-defined curve base: parameter t in [0, 1] runs the angle from
// the start to the end of its interval, in the placement's X-Y plane.
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"

class QkUserDefinedArc : public QkUserDefinedCurve {
 public:
  // Angles in degrees; given the wrong way round they are reported (1001) and swapped, as
  // QkExtent1d's two-value constructor does. The two doubles are not read.
  QkUserDefinedArc(uint32_t dimension, double unused1, double unused2,
                   const QkAxis2Placement& position, double radius, double startDeg,
                   double endDeg)
      : QkUserDefinedCurve(dimension, 1e-10, 0.0, QkExtent1d(0.0, 1.0)), m_position(position),
        m_radius(radius),
        m_angles(startDeg * 3.141592653589793 / 180.0, endDeg * 3.141592653589793 / 180.0) {
    (void)unused1;
    (void)unused2;
  }
  ~QkUserDefinedArc() override {}

  int32_t EvaluatePoint(double t, QkVector3d& point) const override {
    const double theta = Angle(t);
    m_position.TransformPoint(QkVector3d(m_radius * std::cos(theta), m_radius * std::sin(theta), 0.0),
                              point);
    return 1000;
  }
  // The point and, when asked, the first derivative (no further ones are written).
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override {
    (void)side;
    EvaluatePoint(t, values[0]);
    if (derivatives != 0) {
      const double theta = Angle(t);
      const double sweep = m_angles.GetMax() - m_angles.GetMin();
      m_position.TransformVector(QkVector3d(-(std::sin(theta) * m_radius * sweep),
                                            std::cos(theta) * m_radius * sweep, 0.0),
                                 values[1]);
    }
    return 1000;
  }

  const QkAxis2Placement& GetPosition() const { return m_position; }
  double GetRadius() const { return m_radius; }
  const QkExtent1d& GetAngles() const { return m_angles; }

 private:
  double Angle(double t) const {
    const double a0 = m_angles.GetMin(), a1 = m_angles.GetMax();
    if (t <= 0.0) return a0;
    if (t >= 1.0) return a1;
    return a0 + (a1 - a0) * t;
  }

  QkAxis2Placement m_position;
  double m_radius;
  QkExtent1d m_angles;
};
