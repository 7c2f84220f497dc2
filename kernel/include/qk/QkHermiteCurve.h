// QkHermiteCurve: the cubic Hermite curve C(t) = P0 + T0 t + A2 t^2 + A3 t^3 on [0, 1], with
// C(0) = P0, C'(0) = T0, C(1) = P1, C'(1) = T1. Its evaluation and bounding are the kernel's;
// no caller needs them, and the stand-in does not support them.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkHermiteCurve : public QkCurve {
 public:
  // `dimension` is passed to the curve base.
  QkHermiteCurve(const QkVector3d& p0, const QkVector3d& t0, const QkVector3d& p1,
                 const QkVector3d& t1, uint32_t dimension)
      : QkCurve(dimension), m_p0(p0), m_t0(t0), m_p1(p1), m_t1(t1) {
    ComputeCoefficients();
  }
  // The same in the plane z = 0.
  QkHermiteCurve(const QkVector2d& p0, const QkVector2d& t0, const QkVector2d& p1,
                 const QkVector2d& t1, uint32_t dimension)
      : QkCurve(dimension), m_p0(p0), m_t0(t0), m_p1(p1), m_t1(t1) {
    ComputeCoefficients();
  }
  QkHermiteCurve(const QkHermiteCurve&) = default;
  QkHermiteCurve& operator=(const QkHermiteCurve&) = default;
  ~QkHermiteCurve() override {}

  int32_t GetType() const override { return 14034; }
  int IsKindOf(int32_t id) const override {
    return id == 14034 || id == 14001 || id == 12060 || id == 11001;
  }
  void Dump() const override;  // stub: none
  int32_t CalculateBoundingBox(const QkExtent1d& interval, QkExtent3d& box, QkPseudoBox* pseudoBox) const override;  // stub: none
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;  // stub: none
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;  // stub: none
  QkExtent1d GetNaturalInterval() const override { return QkExtent1d(0.0, 1.0); }

  // The control points of the same cubic in Bezier form.
  void GetBezierPoints(QkVector3d& b0, QkVector3d& b1, QkVector3d& b2, QkVector3d& b3) const {
    b0 = m_p0;
    b1 = m_p0 + m_t0 / 3.0;
    b2 = m_p1 - m_t1 / 3.0;
    b3 = m_p1;
  }

 protected:
  void ComputeCoefficients() {
    m_a2 = ((-3.0 * m_p0 - 2.0 * m_t0) + 3.0 * m_p1) - m_t1;
    m_a3 = ((2.0 * m_p0 + m_t0) - 2.0 * m_p1) + m_t1;
  }

  QkVector3d m_p0;
  QkVector3d m_t0;
  QkVector3d m_p1;
  QkVector3d m_t1;
  QkVector3d m_a2;
  QkVector3d m_a3;
};
