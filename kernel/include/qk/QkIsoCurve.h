// A curve of constant u or v on a surface (the surface is not owned).
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkKernelTypes.h"

class QkSurface;

class QkIsoCurve : public QkCurve {
 public:
  QkIsoCurve(const QkSurface& surface, QkSurfParamType direction, double value, int flag)
      : QkCurve(3), m_surface(&surface), m_direction(direction), m_value(value), m_flag(flag) {}
  QkIsoCurve(const QkIsoCurve&) = default;
  ~QkIsoCurve() override {}

  int32_t GetType() const override { return 15200; }
  int IsKindOf(int32_t id) const override {
    return id == 15200 || id == 14001 || id == 12060 || id == 11001;
  }

  // The surface's point (and first derivative along the curve) at (value, t) or (t, value).
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;
  // The surface's natural domain in the running parameter.
  QkExtent1d GetNaturalInterval() const override;
  // A copy on the same surface.
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;

  const QkSurface* GetSurface() const { return m_surface; }
  QkSurfParamType GetDirection() const { return m_direction; }
  double GetValue() const { return m_value; }

 private:
  const QkSurface* m_surface;
  QkSurfParamType m_direction;
  double m_value;
  int m_flag;
};
