// The kernel's bounding boxes of curves and surface patches: the oriented box QkPseudoBox
// (an interval of projections on each of three axes) and the box in polar coordinates
// QkPolarBox, which the kernel computes from geometry (out of line).
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkVector3d.h"

class QkPseudoBox {
 public:
  // Flag 1; the axes x, y and z; every interval empty.
  QkPseudoBox()
      : m_flag(1), m_axes{QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)} {}
  QkPseudoBox(const QkPseudoBox&) = default;
  QkPseudoBox& operator=(const QkPseudoBox&) = default;
  ~QkPseudoBox() {}

  const QkVector3d& GetAxis(uint32_t i) const { return m_axes[i < 3 ? i : 2]; }
  const QkExtent1d& GetExtent(uint32_t i) const { return m_extents[i < 3 ? i : 2]; }

  // Widens each interval to the point's projection on its axis.
  void AddPoint3d(const QkVector3d& point) {
    for (uint32_t i = 0; i < 3; ++i) m_extents[i].AddValue(m_axes[i].Dot(point));
  }
  // Widens every interval by the distance at both ends (a negative distance, reported, narrows
  // them).
  void ExpandAbsolute(double distance) {
    QK_ASSERT(distance >= 0.0, 133);
    for (QkExtent1d& extent : m_extents) extent.ExpandAbsolute(distance);
  }
  // 1 when the point's projection on every axis lies within the tolerance of its interval.
  int ContainsPoint3d(const QkVector3d& point, double tolerance) const {
    for (uint32_t i = 0; i < 3; ++i) {
      double d = m_axes[i].Dot(point);
      if (m_extents[i].GetMin() > d + tolerance || d - tolerance > m_extents[i].GetMax()) return 0;
    }
    return 1;
  }

 protected:
  int32_t m_flag;
  QkVector3d m_axes[3];
  QkExtent1d m_extents[3];
};

// The state of a polar box; the values are the kernel's (0 after construction).
enum QkPolarBoxState : int32_t {
  QK_POLAR_BOX_STATE_NONE = 0,
};

class QkPolarBox {
 public:
  // The kernel leaves the three vectors unset; here they are 0. The domain is empty.
  QkPolarBox() : m_vectors{}, m_state(QK_POLAR_BOX_STATE_NONE) {}
  QkPolarBox(const QkPolarBox&) = default;
  QkPolarBox& operator=(const QkPolarBox&) = default;
  ~QkPolarBox() {}

  QkExtent2d GetDomain() const { return m_domain; }
  QkPolarBoxState GetPolarBoxState() const { return m_state; }

 protected:
  QkVector3d m_vectors[3];
  QkExtent2d m_domain;
  QkPolarBoxState m_state;
};
