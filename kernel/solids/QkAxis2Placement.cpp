// Stand-in for the kernel's placement operations.
#include "qk/QkAxis2Placement.h"

#include "qk/qkos.h"

namespace {

constexpr int32_t kDegenerate = 1007;
constexpr double kShortest = 1e-12;

}  // namespace

int32_t QkAxis2Placement::SetCanonical(const QkVector3d& origin, const QkVector3d& xAxis,
                                       const QkVector3d& yAxis) {
  QkVector3d x = xAxis;
  if (!(x.Length() >= kShortest) || x.Unitize() != 1000) {
    qkos_ErrorMessage(kDegenerate, __FILE__, __LINE__, "degenerate X axis");
    return kDegenerate;
  }
  QkVector3d y = yAxis - x * yAxis.Dot(x);
  if (!(y.Length() >= kShortest) || y.Unitize() != 1000) {
    qkos_ErrorMessage(kDegenerate, __FILE__, __LINE__, "Y axis along the X axis");
    return kDegenerate;
  }
  m_origin = origin;
  m_xAxis = x;
  m_yAxis = y;
  return 1000;
}

QkVector3d QkAxis2Placement::InvertPoint3d(const QkVector3d& global) const {
  // The axes of a canonical placement are orthonormal: the coordinates are dot products.
  const QkVector3d d = global - m_origin;
  return QkVector3d(d.Dot(m_xAxis), d.Dot(m_yAxis), d.Dot(GetZAxis()));
}
