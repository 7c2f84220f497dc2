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

  const QkSurface* GetSurface() const { return m_surface; }
  QkSurfParamType GetDirection() const { return m_direction; }
  double GetValue() const { return m_value; }

 private:
  const QkSurface* m_surface;
  QkSurfParamType m_direction;
  double m_value;
  int m_flag;
};
