// The elliptic cylinder (minor type 2): P(u, v) = origin + r1 cos u X + r2 sin u Y + (v scale) Z,
// u in degrees over [0, 360] (see ZvGexaAxialSurface for what it shares with the cone). Its
// NURBS form is ruled between the end arcs.
//
// Record "ZvGexaCylinder": the frame, then "r1 r2 vmin vmax scale".
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAxialSurface.h"

class ZvGexaCylinder : public ZvGexaAxialSurface {
 public:
  // The standard frame, radii 0, infinite, scale 1.
  ZvGexaCylinder() {}

  // A half height h is the range [-h, h]; h = 0 (and the forms without one) make the cylinder
  // infinite. The point forms build the frame first: a frame that cannot be built (or a zero
  // axis, 1001) leaves the cylinder as it was and returns its code.
  ZvResultCode SetCylinder(const ZvCoordinateSystem& frame, double r1, double r2, double vmin,
                           double vmax, double scale);
  ZvResultCode SetCylinder(const ZvCoordinateSystem& frame, double r1, double r2, double h,
                           double scale);
  ZvResultCode SetCylinder(const ZvCoordinateSystem& frame, double r);
  ZvResultCode SetCylinder(const ZvCoordinateSystem& frame, double r, double h, double scale);
  ZvResultCode SetCylinder(const point& origin, const point& x, const point& y, const point& z,
                           double r, double h, double scale);
  ZvResultCode SetCylinder(const point& origin, const point& x, const point& y, const point& z,
                           double r);
  ZvResultCode SetCylinder(const point& origin, const point& axis, double r);

  // u = the angle of the point's local (x / r1, y / r2) in degrees, in (-180, 180] (not moved
  // into [0, 360]); v = local z / scale. The same as DropPoint.
  ZvResultCode ProjectToCylinder(const point& p, double& u, double& v) const;

  using ZvGexaAxialSurface::BoundInfinite;
  using ZvGexaAxialSurface::MakeNurbs;
  using ZvGexaSurface::MakeCopy;

  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // On failure the cylinder keeps its values.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceCylinder; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanDropPoint() const override { return true; }
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  // The box's height range along the axis with a margin of a tenth on both ends.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // Over u in degrees and v; tol is not used.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  uint32_t CanFindDistanceToSurface() const override { return 2; }
  // The distance to the point at the projection's parameters.
  ZvResultCode FindDistanceToSurface(point p, double& distance) const override;
};
