// What the ortho surface and the swept taper surface share: a surface that runs along a base
// surface's unit normal over a curve lying on that base. It owns the base surface, the curve in
// model space (the "interpolated" curve, whose parameter is the surface's u) and the same curve
// in the base's parameter plane (carried along, never transformed or used in a computation), a
// scale from v to the distance along the normal, and the v range; while the range is empty
// (v start = v end) the surface is infinite.
//
// Both records hold the base surface, the interpolated curve and the UV curve as complete object
// records in this order; a null member record is refused (1001).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

class ZvGexaCurveNormalSurface : public ZvGexaSurface {
 public:
  ~ZvGexaCurveNormalSurface() override;
  ZvGexaCurveNormalSurface(const ZvGexaCurveNormalSurface&) = delete;
  ZvGexaCurveNormalSurface& operator=(const ZvGexaCurveNormalSurface&) = delete;

  const ZvGexaSurface* GetBaseSurface() const { return m_base; }
  const ZvGexaCurve* GetInterpolatedCurve() const { return m_curve; }
  const ZvGexaCurve* GetUVCurve() const { return m_uvCurve; }
  double GetScale() const { return m_scale; }

  using ZvGexaSurface::BoundInfinite;

  // Moves the base and the interpolated curve, and multiplies the scale by the length the
  // matrix gives the unit vector along (1, 2, 3); the v range stays.
  ZvResultCode Transform(const rmatrix* matrix) override;
  // u: the interpolated curve's range; v: the stored range.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  bool IsInfinite() const override { return m_vStart == m_vEnd; }
  // Keeps the v values; the u values are ignored.
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The v range that reaches the box's extent along the base normal under the curve's middle,
  // widened by twice the curve's largest distance from the tangent plane there (1001 when the
  // range would not be finite, as for a zero scale); unchanged on failure.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // Closed in neither direction.
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;

 protected:
  ZvGexaCurveNormalSurface()
      : m_base(nullptr), m_curve(nullptr), m_uvCurve(nullptr), m_scale(1), m_vStart(0),
        m_vEnd(0) {}

  // Copies the base, the interpolated curve and the UV curve in this order, each replacing the
  // stored one (a null one gives 1001); those copied before a failure stay.
  ZvResultCode CopyMembers(const ZvGexaSurface* base, const ZvGexaCurve* curve,
                           const ZvGexaCurve* uvCurve);
  void SetScaleAndRange(double scale, double vStart, double vEnd) {
    m_scale = scale;
    m_vStart = vStart;
    m_vEnd = vEnd;
  }
  double GetVStart() const { return m_vStart; }
  double GetVEnd() const { return m_vEnd; }

  // The tag line and the three member records.
  ZvResultCode WriteMembers(ZvLowLevelAsciiOutput& output, const char* tag) const;
  // The three member records (each must be there).
  static ZvResultCode ReadMembers(ZvLowLevelAsciiReader& reader, stacks* stack,
                                  ZvStdAutoPtr<ZvGexaSurface>& base,
                                  ZvStdAutoPtr<ZvGexaCurve>& curve,
                                  ZvStdAutoPtr<ZvGexaCurve>& uvCurve);

  bool CanFindNormalUnderCurve() const;
  // The base's point Q and unit normal N under the interpolated curve's point at u.
  ZvResultCode NormalUnderCurve(double u, point& q, point& n) const;
  // The frame at the base's point under the curve's middle, its z axis the base normal there,
  // and twice the largest |local z| of sixteen curve samples.
  ZvResultCode GetWorkingPlane(ZvCoordinateSystem& frame, double& margin) const;

 private:
  ZvGexaSurface* m_base;
  ZvGexaCurve* m_curve;
  ZvGexaCurve* m_uvCurve;
  double m_scale;
  double m_vStart;
  double m_vEnd;
};
