// Stand-in for the kernel's constructors of exact surfaces (they store their fields; the
// geometry records are not built yet) and a few of their members.
#include <cmath>

#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"

QkPlane::QkPlane(const QkVector3d& point, const QkVector3d& normal) : m_uvScale(1.0, 1.0) {
  QkVector3d n = normal;
  if (!(n.Length() >= 1e-12)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "zero plane normal");
    m_position.SetCanonical(point, QkVector3d(1.0, 0.0, 0.0), QkVector3d(0.0, 1.0, 0.0));
    return;
  }
  n.Unitize();
  // An X axis perpendicular to the normal, from the coordinate axis least along it.
  QkVector3d seed = std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z)
                        ? QkVector3d(1.0, 0.0, 0.0)
                        : (std::fabs(n.y) <= std::fabs(n.z) ? QkVector3d(0.0, 1.0, 0.0)
                                                            : QkVector3d(0.0, 0.0, 1.0));
  QkVector3d x = seed - n * seed.Dot(n);
  x.Unitize();
  m_position.SetCanonical(point, x, n * x);
}

QkPlane::QkPlane(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
                 const QkVector2d& uvScale, const QkExtent2d& uvDomain)
    : m_domain(uvDomain), m_uvScale(uvScale) {
  m_position.SetCanonical(origin, xAxis, yAxis);
}

double QkCone::GetHeight() const { return m_stepDomain.GetMax().y - m_stepDomain.GetMin().y; }

namespace {

QkAxis2Placement Frame(const QkVector3d& origin, const QkVector3d& xAxis,
                       const QkVector3d& yAxis) {
  QkAxis2Placement frame;
  frame.SetCanonical(origin, xAxis, yAxis);
  return frame;
}

}  // namespace

QkCylinder::QkCylinder(const QkVector3d& origin, const QkVector3d& xAxis,
                       const QkVector3d& yAxis, double radius, int insideOut, int flag)
    : QkCone(Frame(origin, xAxis, yAxis), radius, 0.0,
             QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(360.0, 1.0)), insideOut) {
  m_revolutionValue = flag;
}

QkTorus::QkTorus(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
                 const QkExtent2d& uvDomain, double majorRadius, double minorRadius, int flag)
    : QkSurfOfRevolution(Frame(origin, xAxis, yAxis), nullptr, uvDomain),
      m_majorRadius(majorRadius), m_minorRadius(minorRadius) {
  m_revolutionValue = flag;
}

QkOffsetSurface::~QkOffsetSurface() {
  if (m_ownsBase) delete m_base;
  delete m_extendedBase;
}

QkExtent2d QkPeriodicSurface::GetNaturalUVDomain() const { return m_domain; }
