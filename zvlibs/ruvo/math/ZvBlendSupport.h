// The supports of a rolling-ball blend: for a ball centre on the spine and the spine's direction
// there, where the ball touches the support. One class per kind of support, each answering in
// closed form or with one kernel query; a support that finds no contact is not a failure (1000
// with `found` false).
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaStack.h"

class QkBSplineCurve;
class QkContext;
class QkCurve;
class QkSurface;

class ZvBlendSupportBase : public ZvNewDelete {
 public:
  ZvBlendSupportBase() {}
  ZvBlendSupportBase(const ZvBlendSupportBase&) {}
  ZvBlendSupportBase& operator=(const ZvBlendSupportBase&) { return *this; }
  virtual ~ZvBlendSupportBase() {}

  // The contact of the ball about `centre` moving along `direction`: `found` is cleared first
  // and set with `contact` when there is one. `uv` is never written.
  virtual ZvResultCode GetSupportIntersection(const QkVector3d& centre,
                                              const QkVector3d& direction, double tolerance,
                                              bool& found, QkVector3d& contact,
                                              QkVector2d& uv) const = 0;
  // How many cross sections the support asks for along the blend.
  virtual uint32_t EstimateSamplesNeeded() const = 0;
  // Appends the support's curves and surfaces (not copies) for a debugging dump.
  virtual ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                              QkTA<QkSurface*>& surfaces) const = 0;
  // A kernel surface of the support made in `context` (the caller owns it), reaching `size`
  // beyond the frame origin where the kind is unbounded; null for the kinds without one and
  // when it cannot be made.
  virtual QkSurface* CreateSupportSurface(const QkContext& context, double size);
};

// A spline curve: the crossing of the curve with the spine's normal plane through the centre
// whose distance from the centre is nearest the radius. Owns the curve.
class ZvBlendSupportCurve : public ZvBlendSupportBase {
 public:
  ZvBlendSupportCurve(const QkBSplineCurve* curve, double radius)
      : m_curve(curve), m_radius(radius) {}
  ZvBlendSupportCurve(const ZvBlendSupportCurve&) = delete;
  ZvBlendSupportCurve& operator=(const ZvBlendSupportCurve&) = delete;
  ~ZvBlendSupportCurve() override;

  // Crossings within the tolerance, then within 10 times it; without any, an end of the curve
  // that lies within 50 times the tolerance of the plane (the start first).
  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  // Twice the curve's control points, at least 15.
  uint32_t EstimateSamplesNeeded() const override;
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                      QkTA<QkSurface*>& surfaces) const override;

 private:
  const QkBSplineCurve* m_curve;
  double m_radius;
};

// Any kernel surface with its offset by the ball radius towards the ball: the centre dropped
// onto the offset surface and evaluated on the surface. Owns both surfaces.
class ZvBlendSupportSurface : public ZvBlendSupportBase {
 public:
  ZvBlendSupportSurface(const QkSurface* surface, const QkSurface* offsetSurface, double radius,
                        double dropScale)
      : m_surface(surface), m_offsetSurface(offsetSurface), m_radius(radius),
        m_dropScale(dropScale) {}
  ZvBlendSupportSurface(const ZvBlendSupportSurface&) = delete;
  ZvBlendSupportSurface& operator=(const ZvBlendSupportSurface&) = delete;
  ~ZvBlendSupportSurface() override;

  // A drop farther than 100 max(15 tolerance, 10 drop scale) from the centre is not trusted
  // when it lies on the boundary of the offset surface's domain (within 1e-6) or farther than a
  // tenth of the radius.
  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  // 15 for a surface that is not a B-spline surface (offset surfaces looked through to their
  // base), else twice its control points in u and v together, at least 15.
  uint32_t EstimateSamplesNeeded() const override;
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                      QkTA<QkSurface*>& surfaces) const override;
  // A copy of the surface.
  QkSurface* CreateSupportSurface(const QkContext& context, double size) override;

 private:
  const QkSurface* m_surface;
  const QkSurface* m_offsetSurface;
  double m_radius;
  double m_dropScale;
};

// A sphere: the centre projected radially onto it.
class ZvBlendSupportSphere : public ZvBlendSupportBase {
 public:
  ZvBlendSupportSphere(const QkVector3d& centre, double sphereRadius, double blendRadius)
      : m_centre(centre), m_sphereRadius(sphereRadius), m_blendRadius(blendRadius) {}

  // A ball centre at the sphere's centre fails with the unitise code.
  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  uint32_t EstimateSamplesNeeded() const override { return 36; }
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                      QkTA<QkSurface*>& surfaces) const override;

 private:
  QkVector3d m_centre;
  double m_sphereRadius;
  double m_blendRadius;
};

// The supports that carry a local frame. The frame's global-to-local matrix is made once, on
// the support's own NURBS work stack; when it cannot be made every query fails with 1001.
class ZvBlendSupportSystemSurface : public ZvBlendSupportBase {
 public:
  explicit ZvBlendSupportSystemSurface(const ZvCoordinateSystem& frame);
  ZvBlendSupportSystemSurface(const ZvBlendSupportSystemSurface&) = delete;
  ZvBlendSupportSystemSurface& operator=(const ZvBlendSupportSystemSurface&) = delete;
  ~ZvBlendSupportSystemSurface() override {}

  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                      QkTA<QkSurface*>& surfaces) const override;

 protected:
  // The point's coordinates in the frame; 1001 without the matrix.
  ZvResultCode GetLocalCoordinates(const QkVector3d& point, double& x, double& y,
                                   double& z) const;
  // The global point of local coordinates.
  QkVector3d LocalToGlobal(double x, double y, double z) const;
  // The point of the torus about the frame's z axis at the angles (radians).
  QkVector3d TorusPoint(double majorRadius, double minorRadius, double theta, double phi) const;

  ZvCoordinateSystem m_frame;
  ZvGexaStack m_stack;
  rmatrix* m_globalToLocal;
};

// A plane, the frame's XY plane: the foot of the perpendicular from the centre.
class ZvBlendSupportPlane : public ZvBlendSupportSystemSurface {
 public:
  explicit ZvBlendSupportPlane(const ZvCoordinateSystem& frame)
      : ZvBlendSupportSystemSurface(frame) {}

  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  uint32_t EstimateSamplesNeeded() const override { return 15; }
  // The plane on the frame, u and v from -size to size.
  QkSurface* CreateSupportSurface(const QkContext& context, double size) override;
};

// A cylinder about the frame's z axis: the centre projected radially onto it (a centre on the
// axis goes to angle 0).
class ZvBlendSupportCylinder : public ZvBlendSupportSystemSurface {
 public:
  ZvBlendSupportCylinder(const ZvCoordinateSystem& frame, double radius)
      : ZvBlendSupportSystemSurface(frame), m_radius(radius) {}

  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  uint32_t EstimateSamplesNeeded() const override { return 22; }
  // The cylinder on the frame, v from -size to size (a negative size keeps the cylinder's own
  // range and reports 1007).
  QkSurface* CreateSupportSurface(const QkContext& context, double size) override;

 private:
  double m_radius;
};

// A torus about the frame's z axis: the nearest torus point on the meridian through the centre.
class ZvBlendSupportTorus : public ZvBlendSupportSystemSurface {
 public:
  ZvBlendSupportTorus(const ZvCoordinateSystem& frame, double majorRadius, double minorRadius)
      : ZvBlendSupportSystemSurface(frame), m_majorRadius(majorRadius),
        m_minorRadius(minorRadius) {}

  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  uint32_t EstimateSamplesNeeded() const override { return 36; }
  // The whole torus on the frame.
  QkSurface* CreateSupportSurface(const QkContext& context, double size) override;

 private:
  double m_majorRadius;
  double m_minorRadius;
};

// A torus whose minor radius exceeds its major radius: of the meridian through the centre and
// the one opposite it across the axis, the one whose torus offset by `offset` passes nearer the
// centre (the opposite one on a tie).
class ZvBlendSupportDegenerateTorus : public ZvBlendSupportSystemSurface {
 public:
  ZvBlendSupportDegenerateTorus(const ZvCoordinateSystem& frame, double majorRadius,
                                double minorRadius, double offset)
      : ZvBlendSupportSystemSurface(frame), m_majorRadius(majorRadius),
        m_minorRadius(minorRadius), m_offset(offset) {}

  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  uint32_t EstimateSamplesNeeded() const override { return 36; }
  QkSurface* CreateSupportSurface(const QkContext& context, double size) override;

  // Decides the side of the offset from a point the ball centre passes: of the four points of
  // both meridians on the tori offset by +offset and -offset, exactly one within the tolerance
  // (else within 15 times it) decides; one on a -offset torus negates the offset (`flipped`
  // true). With none or several `decided` stays false and `flipped` is not written.
  ZvResultCode CheckOffsetOrientation(const QkVector3d& point, double tolerance, bool& decided,
                                      bool& flipped);
  double GetOffset() const { return m_offset; }

 private:
  double m_majorRadius;
  double m_minorRadius;
  double m_offset;
};

// Another rolling-ball blend, given by its spine and radius: of the two points of the pipe about
// the spine on the line from the centre to its foot on the spine, the one whose distance from
// the centre is nearer this ball's radius. Owns the spine.
class ZvBlendSupportBlendSurface : public ZvBlendSupportBase {
 public:
  ZvBlendSupportBlendSurface(const QkBSplineCurve* spine, double pipeRadius, double radius)
      : m_spine(spine), m_pipeRadius(pipeRadius), m_radius(radius) {}
  ZvBlendSupportBlendSurface(const ZvBlendSupportBlendSurface&) = delete;
  ZvBlendSupportBlendSurface& operator=(const ZvBlendSupportBlendSurface&) = delete;
  ~ZvBlendSupportBlendSurface() override;

  // A foot search that does not settle gives found false.
  ZvResultCode GetSupportIntersection(const QkVector3d& centre, const QkVector3d& direction,
                                      double tolerance, bool& found, QkVector3d& contact,
                                      QkVector2d& uv) const override;
  // Four times the spine's control points, at least 15.
  uint32_t EstimateSamplesNeeded() const override;
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                      QkTA<QkSurface*>& surfaces) const override;

 private:
  const QkBSplineCurve* m_spine;
  double m_pipeRadius;
  double m_radius;
};

// The spine's point and first derivative (not unitised) at t: past the end a closed spine wraps
// once, an open one stops at its end; values below the start go on unchanged. The derivative is
// taken from below before the middle of the natural interval.
ZvResultCode EvaluateSpine(const QkBSplineCurve* spine, double t, QkVector3d& point,
                           QkVector3d& derivative);

// The foot of `point` on the spine, where the point lies in the spine's normal plane (within
// 1e-8 along the tangent), with the unit tangent there, by at most 35 halvings of the fraction
// of the natural interval; 1001 when that does not settle.
ZvResultCode FindSpineFoot(const QkBSplineCurve* spine, const QkVector3d& point, QkVector3d& foot,
                           QkVector3d& tangent);
