// Implicit analytic surfaces: a surface as the zero set of F(x, y, z) with its analytic
// gradient, for the plane, sphere, elliptic cylinder, elliptic cone, torus and the degenerate
// (self-intersecting) torus; a transformed surface that places a kind given in its own local
// frame into world space with the exact chain rule; and the conversion of Gexa planes,
// cylinders, cones, spheres and tori (also under inverted and reparameterized wrappers).
// F need not be a distance: only its zero set and its gradient there matter.
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvStdAutoPtr.h"

class ZvGexaSurface;

class ZvAnalyticSurface : public ZvNewDelete {
 public:
  ZvAnalyticSurface() {}
  ZvAnalyticSurface(const ZvAnalyticSurface&) = default;
  ZvAnalyticSurface& operator=(const ZvAnalyticSurface&) = default;
  virtual ~ZvAnalyticSurface() {}

  virtual double F(double x, double y, double z) const = 0;
  virtual double dFdx(double x, double y, double z) const = 0;
  virtual double dFdy(double x, double y, double z) const = 0;
  virtual double dFdz(double x, double y, double z) const = 0;
};

// (p - p0) . n, in world coordinates.
class ZvAnalyticPlane : public ZvAnalyticSurface {
 public:
  ZvAnalyticPlane(double x0, double y0, double z0, double nx, double ny, double nz)
      : m_x0(x0), m_y0(y0), m_z0(z0), m_nx(nx), m_ny(ny), m_nz(nz) {}
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double m_x0, m_y0, m_z0;
  double m_nx, m_ny, m_nz;
};

// |p - c|^2 - R^2, in world coordinates.
class ZvAnalyticSphere : public ZvAnalyticSurface {
 public:
  ZvAnalyticSphere(double cx, double cy, double cz, double radius)
      : m_cx(cx), m_cy(cy), m_cz(cz), m_radius(radius) {}
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double m_cx, m_cy, m_cz;
  double m_radius;
};

// About the local z axis, semi-axes r1 along x and r2 along y: x^2 + k^2 y^2 - r^2 with r = r1
// and k = r1 / r2.
class ZvAnalyticCylinder : public ZvAnalyticSurface {
 public:
  ZvAnalyticCylinder(double r1, double r2) : m_radius(r1), m_ratio(r1 / r2) {}
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double m_radius;
  double m_ratio;
};

// About the local z axis, radius r1 at z = 0 growing as z tan(alpha) + r1: x^2 + k^2 y^2 -
// (z t + r)^2 with r = r1, k = r2 / r1 (1 when |r1| <= 1e-15) and t = tan(alpha).
class ZvAnalyticCone : public ZvAnalyticSurface {
 public:
  ZvAnalyticCone(double r1, double r2, double alpha);
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double m_radius;
  double m_ratio;
  double m_slope;
};

// About the local z axis: x^2 + y^2 + z^2 - 2R sqrt(x^2 + y^2) - r^2 + R^2. The gradient is
// not finite on the axis.
class ZvAnalyticTorus : public ZvAnalyticSurface {
 public:
  ZvAnalyticTorus(double major, double minor) : m_major(major), m_minor(minor) {}
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double m_major;
  double m_minor;
};

// The quartic form about the local z axis, finite everywhere: L^2 - 4R^2 (r^2 - z^2) with
// L = x^2 + y^2 + z^2 - R^2 - r^2.
class ZvAnalyticDegenerateTorus : public ZvAnalyticSurface {
 public:
  ZvAnalyticDegenerateTorus(double major, double minor) : m_major(major), m_minor(minor) {}
  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double lhs(double x, double y, double z) const;

  double m_major;
  double m_minor;
};

// A local kind placed into world space by the homogeneous world-to-local matrix M: F at a
// world point is the inner F at (Tx, Ty, Tz) / Tq, and the gradient follows by the chain rule
// through the division. Owns its inner surface; not copyable.
class ZvTransformedAnalyticSurface : public ZvAnalyticSurface {
 public:
  // Takes the inner surface over (the holder is left empty) and copies the 16 numbers of the
  // four rows.
  ZvTransformedAnalyticSurface(ZvStdAutoPtr<ZvAnalyticSurface>& inner, double** rows);
  ZvTransformedAnalyticSurface(const ZvTransformedAnalyticSurface&) = delete;
  ZvTransformedAnalyticSurface& operator=(const ZvTransformedAnalyticSurface&) = delete;

  double F(double x, double y, double z) const override;
  double dFdx(double x, double y, double z) const override;
  double dFdy(double x, double y, double z) const override;
  double dFdz(double x, double y, double z) const override;

 private:
  double Tx(double x, double y, double z) const;
  double Ty(double x, double y, double z) const;
  double Tz(double x, double y, double z) const;
  double Tq(double x, double y, double z) const;
  // The derivative along world axis `column` (0, 1, 2).
  double Derivative(unsigned column, double x, double y, double z) const;

  ZvStdAutoPtr<ZvAnalyticSurface> m_inner;
  double m_matrix[4][4];
};

// True for planes, cylinders, cones, spheres and tori, and for inverted and reparameterized
// surfaces over one of them.
bool CanConvertToZvAnalyticSurface(const ZvGexaSurface* surface);
// The implicit form of such a surface (any object held before is deleted); 1001 for another
// kind, 1002 without memory.
ZvResultCode Convert(const ZvGexaSurface* surface, ZvStdAutoPtr<ZvAnalyticSurface>& result);
// Wraps a local kind into a transformed surface over the frame's global-to-local matrix. The
// local surface is taken over when the transformed surface is made; on failure it stays in
// `local`, whose holder deletes it.
ZvResultCode PlaceAnalyticSurfaceInFrame(ZvStdAutoPtr<ZvAnalyticSurface>& local,
                                         const ZvCoordinateSystem& frame,
                                         ZvStdAutoPtr<ZvAnalyticSurface>& result);
