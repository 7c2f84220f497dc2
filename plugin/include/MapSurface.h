// The map of a parameter rectangle onto the unit square's corners: four corner points (z 0)
// and, per side, a pair of equal side vectors.
#pragma once
#include "FennObjectApi.h"
#include "qk/QkExtent2d.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class FENN_OBJECT_API MapSurface {
 public:
  // The corners of `extent` at the parameter pairs (0, 0), (1, 0), (0, 1) and (1, 1), and the
  // sides between them: bottom c10 - c00, top c11 - c01, left c01 - c00, right c11 - c10.
  FENN_OBJECT_INLINE void Init(QkExtent2d extent) {
    m_c00 = Corner(extent, 0.0, 0.0);
    m_c10 = Corner(extent, 1.0, 0.0);
    m_c01 = Corner(extent, 0.0, 1.0);
    m_c11 = Corner(extent, 1.0, 1.0);
    m_bottom[0] = m_bottom[1] = m_c10 - m_c00;
    m_top[0] = m_top[1] = m_c11 - m_c01;
    m_left[0] = m_left[1] = m_c01 - m_c00;
    m_right[0] = m_right[1] = m_c11 - m_c10;
  }
  // The unit square.
  FENN_OBJECT_INLINE void Init() { Init(QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(1.0, 1.0))); }

  const QkVector3d& GetCorner00() const { return m_c00; }
  const QkVector3d& GetCorner10() const { return m_c10; }
  const QkVector3d& GetCorner01() const { return m_c01; }
  const QkVector3d& GetCorner11() const { return m_c11; }
  // Sides 0 bottom, 1 top, 2 left, 3 right; vector 0 or 1 of the pair.
  const QkVector3d& GetSide(int side, int which) const {
    const QkVector3d* sides[] = {m_bottom, m_top, m_left, m_right};
    return sides[side][which];
  }

 private:
  static QkVector3d Corner(const QkExtent2d& extent, double s, double t) {
    const QkVector2d p = extent.Evaluate(s, t);
    return QkVector3d(p.x, p.y, 0.0);
  }

  QkVector3d m_c00, m_c10, m_c01, m_c11;
  QkVector3d m_bottom[2], m_top[2], m_left[2], m_right[2];
};
