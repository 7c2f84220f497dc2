// The cone (minor type 3): with h = v scale and t = tan(alpha), alpha the semi-angle (radians)
// between the axis and the surface lines,
// P(u, v) = origin + (r1 + h t) cos u X + (r2 + h t) sin u Y + h Z, u in degrees over [0, 360]
// (see ZvGexaAxialSurface for what it shares with the cylinder). Below the apex
// (v = -(r1 / t) / scale) the radius is negative and the point lies on the other side of the
// axis. It evaluates, differentiates and projects only when circular. Its NURBS form is ruled
// between the end arcs, cut at the apex to the longer side.
//
// Record "ZvGexaCone": the frame, then "r1 r2 alpha vmin vmax scale".
#pragma once
#include <cmath>

#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAxialSurface.h"

class ZvGexaCone : public ZvGexaAxialSurface {
 public:
  // The standard frame, radii and angle 0, infinite, scale 1.
  ZvGexaCone() : m_alpha(0) {}

  // The forms without a range make the cone infinite with scale 1. The point forms build the
  // frame first: a frame that cannot be built (or a zero axis, 1001) leaves the cone as it was
  // and returns its code.
  ZvResultCode SetCone(const ZvCoordinateSystem& frame, double r1, double r2, double alpha,
                       double vmin, double vmax, double scale);
  ZvResultCode SetCone(const ZvCoordinateSystem& frame, double r, double alpha, double vmin,
                       double vmax, double scale);
  ZvResultCode SetCone(const ZvCoordinateSystem& frame, double r, double alpha);
  ZvResultCode SetCone(const point& origin, const point& x, const point& y, const point& z,
                       double r, double alpha, double vmin, double vmax, double scale);
  ZvResultCode SetCone(const point& origin, const point& x, const point& y, const point& z,
                       double r, double alpha);
  ZvResultCode SetCone(const point& origin, const point& axis, double r, double alpha);
  // The frustum from radius rStart at height 0 to rEnd at `height`: range [0, height], scale 1.
  ZvResultCode SetCone(const point& origin, const point& x, const point& y, const point& z,
                       double rStart, double rEnd, double height);

  double GetSemiAngle() const { return m_alpha; }
  // -(r1 / tan(alpha)) / scale.
  double GetApexV() const;
  // The point at (0, apex v).
  ZvResultCode GetApexPoint(point& apex) const;
  // u = the angle about the axis in degrees (0 at the apex; below the apex from the other
  // side), v = local z / scale; 1001 when not circular. The same as DropPoint.
  ZvResultCode ProjectToCone(const point& p, double& u, double& v) const;

  using ZvGexaAxialSurface::BoundInfinite;
  using ZvGexaAxialSurface::MakeNurbs;
  using ZvGexaSurface::MakeCopy;

  // As the cylinder; a mirroring third factor also reverses the semi-angle.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // On failure the cone keeps its values.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceCone; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  bool CanEvaluate() const override { return IsCircular(); }
  // 1001 when not circular.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return IsCircular(); }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanDropPoint() const override { return IsCircular(); }
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  // The v range of the box's eight corners, with no margin.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // As the box form, then up to the apex only: a box that holds both sheets keeps the sheet of
  // the first point off the apex; a box beside the apex reaches on to it when the apex is near.
  ZvResultCode BoundInfinite(const minmaxbox* box, const ZvStdVector<point>& points) override;
  // Over u in degrees and v, cut at the apex to its longer side; tol is not used.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;

 private:
  ZvAxialShape ConeShape() const { return Shape(std::tan(m_alpha)); }
  // The v range of the box's eight corners.
  ZvResultCode GetMinMaxV(const minmaxbox* box, double& vmin, double& vmax) const;

  double m_alpha;
};
