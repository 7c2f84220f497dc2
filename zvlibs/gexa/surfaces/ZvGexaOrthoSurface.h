// The ortho surface (minor type 17): the surface swept out along a base surface's unit normal
// over a curve lying on it. The point at (u, v) is the base's point under the curve's point at u,
// moved by v times the scale along the base's unit normal there. Its NURBS form is the ruled
// surface between two offset-surface curves, u the curve's parameter and v from the lower offset
// (v = 0) to the upper one (v = 1); an unbounded ortho surface refuses conversion (2326).
//
// Record "ZvGexaOrthoSurface": the base, the interpolated curve and the UV curve as complete
// object records, then "scale vstart vend" ("%.15g").
#pragma once
#include "ZvGexaCurveNormalSurface.h"

class ZvGexaOrthoSurface : public ZvGexaCurveNormalSurface {
 public:
  ZvGexaOrthoSurface() {}

  // Copies the base, the curve and the UV curve (the caller keeps its own; all three must be
  // given), then keeps scale and range. A copy that fails is returned; those before it stay and
  // scale and range do not change.
  ZvResultCode Set(const ZvGexaSurface* base, const ZvGexaCurve* curve,
                   const ZvGexaCurve* uvCurve, double scale, double vStart, double vEnd);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceOrtho; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // A copy with the same values and no attributes.
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The curve evaluates, and the base drops points and has a unit normal.
  bool CanEvaluate() const override { return CanFindNormalUnderCurve(); }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  // The ruled form over [umin, umax] x [vmin, vmax] of the surface's own parameters.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The ruled form over the whole surface; 2326 while it is unbounded.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same form, measured against the surface on a grid of 33 x 33 of its parameters: the form
  // runs along the curve's parameter and across from the lower offset to the upper one. A surface
  // that cannot evaluate reports tol.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;

 private:
  // The ruled surface between the offset-surface curves at va * scale and vb * scale, over the
  // whole curve or over [ua, ub].
  ZvResultCode MakeRuledForm(stacks* stack, double tol, bool wholeCurve, double ua, double ub,
                             double va, double vb, surface*& record) const;
};
