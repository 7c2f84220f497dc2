// The plane (minor type 1): a frame, a parameter rectangle and a parameter scale,
// P(u, v) = origin + (scale u) X + (scale v) Y, with the normal along the frame's z axis.
//
// The plane is infinite exactly while umin == umax (v is not looked at); every setter without a
// rectangle makes it infinite with scale 1. Its NURBS form is one bilinear patch over the stored
// rectangle, which does not keep the parameters (the rectangle form of MakeNurbs refuses).
//
// Record "ZvGexaPlane": the frame, then "umin umax vmin vmax scale".
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaSurface.h"

class ZvGexaPlane : public ZvGexaSurface {
 public:
  // The standard frame, an empty (infinite) rectangle and scale 1.
  ZvGexaPlane();

  // Frame setters: a frame that cannot be built leaves the plane as it was and returns the
  // frame's code.
  ZvResultCode SetPlane(const ZvCoordinateSystem& frame);
  ZvResultCode SetPlane(const ZvCoordinateSystem& frame, double umin, double umax, double vmin,
                        double vmax, double scale);
  // z = x × y.
  ZvResultCode SetPlane(const point& origin, const point& x, const point& y, double umin,
                        double umax, double vmin, double vmax);
  ZvResultCode SetPlane(const point& origin, const point& x, const point& y);
  // Axes chosen about the normal (1001 for a zero normal).
  ZvResultCode SetPlane(const point& origin, const point& normal);
  // The plane a x + b y + c z = d; with d not 0 the normal points away from the world origin.
  // 1001 when a, b and c are all within 1e-10 of 0.
  ZvResultCode SetPlane(double a, double b, double c, double d);
  // Origin p0, x axis along p1 - p0, normal along (p1 - p0) × (p2 - p0).
  ZvResultCode SetPlaneFromPoints(const point& p0, const point& p1, const point& p2);

  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  double GetScale() const { return m_scale; }
  // The orthogonal projection of p onto the plane.
  ZvResultCode ProjectToPlane(const point& p, point& q) const;
  // The parameters of that projection (the same as DropPoint).
  ZvResultCode ProjectToPlane(const point& p, double& u, double& v) const;
  // The distance of p from the plane, never negative.
  double DistanceToPlane(const point& p) const;

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // Moves the frame; the scale follows the x axis's scale factor.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // On failure the plane keeps its values.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfacePlane; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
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
  bool IsInfinite() const override { return m_umin == m_umax; }
  // A range narrower than 1e-10 is widened by 0.1 on both sides; each direction on its own.
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The rectangle of the box's eight corners projected into the plane.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // 2326 while infinite; 1005 for an empty rectangle; 2329 when a corner of the patch lies
  // tol or farther from the plane (the patch is handed out all the same).
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  uint32_t CanFindDistanceToSurface() const override { return 2; }
  ZvResultCode FindDistanceToSurface(point p, double& distance) const override;

 private:
  // A frame and an infinite rectangle with scale 1.
  void SetInfinite(const ZvCoordinateSystem& frame);

  ZvCoordinateSystem m_frame;
  double m_umin;
  double m_umax;
  double m_vmin;
  double m_vmax;
  double m_scale;
};
