// The sphere (minor type 4): a frame (origin = centre, z the polar axis) and a radius,
// parameterised by longitude u in [0, 2 pi] from the x axis towards the y axis and latitude v in
// [-pi/2, pi/2] towards z:
// P(u, v) = origin + r cos v cos u X + r cos v sin u Y + r sin v Z.
// The normal Su x Sv points away from the centre for a positive radius. A sphere is never
// infinite; its NURBS form (a half circle turned about z) does not keep the parameters.
//
// Record "ZvGexaSphere": the frame, then the radius.
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaSurface.h"

class ZvGexaSphere : public ZvGexaSurface {
 public:
  // The standard frame and radius 0.
  ZvGexaSphere();

  ZvResultCode SetSphere(const ZvCoordinateSystem& frame, double r);
  // A frame that cannot be built leaves the sphere as it was and returns its code.
  ZvResultCode SetSphere(const point& origin, const point& x, const point& y, const point& z,
                         double r);
  // The axes of the global frame.
  ZvResultCode SetSphere(const point& centre, double r);

  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  double GetRadius() const { return m_r; }
  // Longitude in [0, 2 pi) and latitude of the point as seen from the centre (a point on the
  // polar axis gets a pole); 2329 when the surface point there is not where the point's
  // direction from the centre meets the sphere. The same as DropPoint.
  ZvResultCode ProjectToSphere(const point& p, double& u, double& v) const;
  // Turns the frame about the centre so that the point at the middle of the rectangle gets the
  // parameters (0, 0) and the point a quarter turn further along u lies at u = pi/2, v = 0.
  ZvResultCode Realign(double umin, double umax, double vmin, double vmax);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // Moves the frame; the radius follows the uniform scale. A mirroring one keeps the frame
  // right-handed, so the point at (u, v) moves to (u, -v) and the normal turns against the
  // mirrored one (1001 for a matrix that does not scale uniformly).
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // On failure the sphere keeps its values.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceSphere; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // 0, 2 pi, -pi/2, pi/2.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanDropPoint() const override { return true; }
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // The whole sphere, exact and rational; 2329 when its normal points inwards.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  uint32_t CanFindDistanceToSurface() const override { return 1; }
  // | distance from the centre - |r| |.
  ZvResultCode FindDistanceToSurface(point p, double& distance) const override;

 private:
  ZvCoordinateSystem m_frame;
  double m_r;
};
