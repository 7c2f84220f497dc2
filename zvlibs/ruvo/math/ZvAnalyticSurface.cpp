/*
 * Defines implicit surfaces: each kind gives a value F that is zero on the surface, and the
 * partial derivatives of F. Plane and sphere are built directly in world coordinates. Cylinder,
 * cone and both tori are built about a local z axis and are then wrapped in a transformed surface.
 * That wrapper maps each world point through the frame's homogeneous world-to-local matrix and
 * applies the chain rule to the gradient. Convert dispatches on the Gexa surface's minor type,
 * passing through inverted and reparameterized wrappers to the surface they wrap. The helpers
 * PlaceNew and Keep hold each new object in a smart holder, so a failure part way through deletes
 * it.
 */
#include "ZvAnalyticSurface.h"

#include <cmath>

#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTorus.h"
#include "ZvRuvoMathCheck.h"

// ---- The kinds -------------------------------------------------------------------------------

double ZvAnalyticPlane::F(double x, double y, double z) const {
  // F is the signed distance scaled by |n|, so the gradient is the constant n.
  return (x - m_x0) * m_nx + (y - m_y0) * m_ny + (z - m_z0) * m_nz;
}
double ZvAnalyticPlane::dFdx(double, double, double) const { return m_nx; }
double ZvAnalyticPlane::dFdy(double, double, double) const { return m_ny; }
double ZvAnalyticPlane::dFdz(double, double, double) const { return m_nz; }

double ZvAnalyticSphere::F(double x, double y, double z) const {
  const double dx = x - m_cx, dy = y - m_cy, dz = z - m_cz;
  // The gradient 2(p - c) vanishes only at the centre, which is never on a sphere of nonzero
  // radius.
  return dx * dx + dy * dy + dz * dz - m_radius * m_radius;
}
double ZvAnalyticSphere::dFdx(double x, double, double) const { return 2.0 * (x - m_cx); }
double ZvAnalyticSphere::dFdy(double, double y, double) const { return 2.0 * (y - m_cy); }
double ZvAnalyticSphere::dFdz(double, double, double z) const { return 2.0 * (z - m_cz); }

double ZvAnalyticCylinder::F(double x, double y, double) const {
  // With k = r1 / r2 the zero set is x^2 / r1^2 + y^2 / r2^2 = 1. For example, r1 = 2 and r2 = 1
  // give k = 2, and the point (0, 1, z) gives 4 - 4 = 0. F ignores z, so dFdz is 0.
  return x * x + m_ratio * m_ratio * y * y - m_radius * m_radius;
}
double ZvAnalyticCylinder::dFdx(double x, double, double) const { return 2.0 * x; }
double ZvAnalyticCylinder::dFdy(double, double y, double) const {
  return 2.0 * m_ratio * m_ratio * y;
}
double ZvAnalyticCylinder::dFdz(double, double, double) const { return 0.0; }

ZvAnalyticCone::ZvAnalyticCone(double r1, double r2, double alpha)
    : m_radius(r1), m_ratio(std::fabs(r1) <= 1e-15 ? 1.0 : r2 / r1), m_slope(std::tan(alpha)) {}
double ZvAnalyticCone::F(double x, double y, double z) const {
  const double r = z * m_slope + m_radius;
  return x * x + m_ratio * m_ratio * y * y - r * r;
}
double ZvAnalyticCone::dFdx(double x, double, double) const { return 2.0 * x; }
double ZvAnalyticCone::dFdy(double, double y, double) const { return 2.0 * m_ratio * m_ratio * y; }
double ZvAnalyticCone::dFdz(double, double, double z) const {
  // This is the chain rule of -(z t + r)^2 with respect to z.
  return -2.0 * m_slope * (z * m_slope + m_radius);
}

double ZvAnalyticTorus::F(double x, double y, double z) const {
  // F equals (rho - R)^2 + z^2 - r^2 with rho = sqrt(x^2 + y^2). With R = 3 and r = 1, the point
  // (4, 0, 0) gives 16 - 24 - 1 + 9 = 0.
  return x * x + y * y + z * z - 2.0 * m_major * std::sqrt(x * x + y * y) - m_minor * m_minor +
         m_major * m_major;
}
double ZvAnalyticTorus::dFdx(double x, double y, double) const {
  // This is 2x (1 - R / rho). The division by rho is what makes the gradient infinite on the axis.
  return 2.0 * x - 2.0 * x * m_major / std::sqrt(x * x + y * y);
}
double ZvAnalyticTorus::dFdy(double x, double y, double) const {
  return 2.0 * y - 2.0 * y * m_major / std::sqrt(x * x + y * y);
}
double ZvAnalyticTorus::dFdz(double, double, double z) const { return 2.0 * z; }

double ZvAnalyticDegenerateTorus::lhs(double x, double y, double z) const {
  return x * x + y * y + z * z - m_major * m_major - m_minor * m_minor;
}
double ZvAnalyticDegenerateTorus::F(double x, double y, double z) const {
  const double l = lhs(x, y, z);
  // Multiplying out the torus forms for +rho and -rho gives this quartic, so it is zero on the
  // torus with no square root. With R = 3 and r = 1 at (4, 0, 0): L = 6 and F = 36 - 36 = 0.
  return l * l - 4.0 * m_major * m_major * (m_minor * m_minor - z * z);
}
double ZvAnalyticDegenerateTorus::dFdx(double x, double y, double z) const {
  return 4.0 * x * lhs(x, y, z);
}
double ZvAnalyticDegenerateTorus::dFdy(double x, double y, double z) const {
  return 4.0 * y * lhs(x, y, z);
}
double ZvAnalyticDegenerateTorus::dFdz(double x, double y, double z) const {
  // The extra 8R^2 z term comes from differentiating -4R^2 (r^2 - z^2).
  return 4.0 * z * lhs(x, y, z) + 8.0 * m_major * m_major * z;
}

// ---- The transformed surface -----------------------------------------------------------------

ZvTransformedAnalyticSurface::ZvTransformedAnalyticSurface(ZvStdAutoPtr<ZvAnalyticSurface>& inner,
                                                           double** rows)
    : m_inner(inner.release()) {
  // The 16 numbers are copied, so the caller's rows need not outlive this surface.
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m_matrix[r][c] = rows[r][c];
}

double ZvTransformedAnalyticSurface::Tx(double x, double y, double z) const {
  return m_matrix[0][0] * x + m_matrix[0][1] * y + m_matrix[0][2] * z + m_matrix[0][3];
}
double ZvTransformedAnalyticSurface::Ty(double x, double y, double z) const {
  return m_matrix[1][0] * x + m_matrix[1][1] * y + m_matrix[1][2] * z + m_matrix[1][3];
}
double ZvTransformedAnalyticSurface::Tz(double x, double y, double z) const {
  return m_matrix[2][0] * x + m_matrix[2][1] * y + m_matrix[2][2] * z + m_matrix[2][3];
}
double ZvTransformedAnalyticSurface::Tq(double x, double y, double z) const {
  return m_matrix[3][0] * x + m_matrix[3][1] * y + m_matrix[3][2] * z + m_matrix[3][3];
}

double ZvTransformedAnalyticSurface::F(double x, double y, double z) const {
  const double q = Tq(x, y, z);
  // The inner F is evaluated at the local point. When the bottom row is (0, 0, 0, 1), q is 1 and
  // this is a plain affine map.
  return m_inner->F(Tx(x, y, z) / q, Ty(x, y, z) / q, Tz(x, y, z) / q);
}

double ZvTransformedAnalyticSurface::Derivative(unsigned column, double x, double y,
                                                double z) const {
  const double q = Tq(x, y, z);
  const double t[3] = {Tx(x, y, z), Ty(x, y, z), Tz(x, y, z)};
  const double X = t[0] / q, Y = t[1] / q, Z = t[2] / q;
  const double inner[3] = {m_inner->dFdx(X, Y, Z), m_inner->dFdy(X, Y, Z),
                           m_inner->dFdz(X, Y, Z)};
  double sum = 0.0;
  for (unsigned c = 0; c < 3; ++c)
    sum += inner[c] * (q * m_matrix[c][column] - t[c] * m_matrix[3][column]) / (q * q);
  return sum;
}
double ZvTransformedAnalyticSurface::dFdx(double x, double y, double z) const {
  return Derivative(0, x, y, z);
}
double ZvTransformedAnalyticSurface::dFdy(double x, double y, double z) const {
  return Derivative(1, x, y, z);
}
double ZvTransformedAnalyticSurface::dFdz(double x, double y, double z) const {
  return Derivative(2, x, y, z);
}

// ---- Conversion from Gexa surfaces -------------------------------------------------------------

bool CanConvertToZvAnalyticSurface(const ZvGexaSurface* surface) {
  // Wrappers are unwrapped until a supported kind or another kind is reached; a null wrapped
  // surface ends in false.
  while (surface) {
    switch (surface->GetMinorType()) {
      case kZvGexaSurfacePlane:
      case kZvGexaSurfaceCylinder:
      case kZvGexaSurfaceCone:
      case kZvGexaSurfaceSphere:
      case kZvGexaSurfaceTorus:
        return true;
      case kZvGexaSurfaceInverted:
      case kZvGexaSurfaceReparameterized:
        surface = surface->GetWrappedSurface();
        break;
      default:
        return false;
    }
  }
  return false;
}

ZvResultCode PlaceAnalyticSurfaceInFrame(ZvStdAutoPtr<ZvAnalyticSurface>& local,
                                         const ZvCoordinateSystem& frame,
                                         ZvStdAutoPtr<ZvAnalyticSurface>& result) {
  ZvGexaStack stack;
  rmatrix* matrix = nullptr;
  // The world-to-local direction is used because the inner F takes local coordinates, so each
  // world point has to be mapped into the frame.
  ZV_RMC_CHECK(frame.GlobalToLocalTransform(stack(), matrix));
  double** rows = M_rmarmp(matrix);
  if (!rows) ZV_RMC_FAIL_WITH(ZV_FAIL);
  // `local` is released into the new surface only here, so any earlier failure leaves it with its
  // holder.
  ZvTransformedAnalyticSurface* placed = new ZvTransformedAnalyticSurface(local, rows);
  if (!placed) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(placed);
  return ZV_OK;
}

namespace {

// A new local kind placed in the frame into `result`.
ZvResultCode PlaceNew(ZvAnalyticSurface* made, const ZvCoordinateSystem& frame,
                      ZvStdAutoPtr<ZvAnalyticSurface>& result) {
  // The new object goes into a holder at once, so a failure while placing it deletes it.
  if (!made) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdAutoPtr<ZvAnalyticSurface> local(made);
  ZV_RMC_CHECK(PlaceAnalyticSurfaceInFrame(local, frame, result));
  return ZV_OK;
}

// A new world kind into `result`.
ZvResultCode Keep(ZvAnalyticSurface* made, ZvStdAutoPtr<ZvAnalyticSurface>& result) {
  if (!made) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(made);
  return ZV_OK;
}

}  // namespace

ZvResultCode Convert(const ZvGexaSurface* surface, ZvStdAutoPtr<ZvAnalyticSurface>& result) {
  if (!surface) ZV_RMC_FAIL_WITH(ZV_FAIL);
  switch (surface->GetMinorType()) {
    case kZvGexaSurfacePlane: {
      // The plane is given straight from the frame's origin and z axis, with no transformed
      // wrapper.
      const ZvCoordinateSystem& frame = static_cast<const ZvGexaPlane*>(surface)->GetSystem();
      const point& o = frame.GetOrigin();
      const point& n = frame.GetZAxis();
      ZV_RMC_CHECK(Keep(new ZvAnalyticPlane(o.x, o.y, o.z, n.x, n.y, n.z), result));
      return ZV_OK;
    }
    case kZvGexaSurfaceCylinder: {
      const ZvGexaCylinder* cylinder = static_cast<const ZvGexaCylinder*>(surface);
      ZV_RMC_CHECK(PlaceNew(
          new ZvAnalyticCylinder(cylinder->GetRadius(), cylinder->GetMinorRadius()),
          cylinder->GetSystem(), result));
      return ZV_OK;
    }
    case kZvGexaSurfaceCone: {
      const ZvGexaCone* cone = static_cast<const ZvGexaCone*>(surface);
      ZV_RMC_CHECK(PlaceNew(new ZvAnalyticCone(cone->GetRadius(), cone->GetMinorRadius(),
                                                 cone->GetSemiAngle()),
                              cone->GetSystem(), result));
      return ZV_OK;
    }
    case kZvGexaSurfaceSphere: {
      const ZvGexaSphere* sphere = static_cast<const ZvGexaSphere*>(surface);
      // Only the centre is taken from the frame, because a sphere does not change under the
      // frame's rotation.
      const point& c = sphere->GetSystem().GetOrigin();
      ZV_RMC_CHECK(Keep(new ZvAnalyticSphere(c.x, c.y, c.z, sphere->GetRadius()), result));
      return ZV_OK;
    }
    case kZvGexaSurfaceTorus: {
      const ZvGexaTorus* torus = static_cast<const ZvGexaTorus*>(surface);
      const double major = torus->GetMajorRadius();
      const double minor = torus->GetMinorRadius();
      ZvAnalyticSurface* made = nullptr;
      // When the minor radius exceeds the major and the outer part is not selected, the quartic
      // form is used. Its gradient stays finite on the axis, which such a torus crosses.
      if (minor > major && !torus->GetSelectOuter())
        made = new ZvAnalyticDegenerateTorus(major, minor);
      else
        made = new ZvAnalyticTorus(major, minor);
      ZV_RMC_CHECK(PlaceNew(made, torus->GetSystem(), result));
      return ZV_OK;
    }
    case kZvGexaSurfaceInverted:
    case kZvGexaSurfaceReparameterized:
      // Conversion recurses into the wrapped surface; a null one is refused at the top with 1001.
      ZV_RMC_CHECK(Convert(surface->GetWrappedSurface(), result));
      return ZV_OK;
    default:
      // Any other kind, including the spline and other surfaces, has no implicit form here.
      ZV_RMC_FAIL_WITH(ZV_FAIL);
  }
}
