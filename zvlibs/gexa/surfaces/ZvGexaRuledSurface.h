// The ruled surface (minor type 6): straight rulings between two curves, u in [0, 1] along the
// curves and v in [0, 1] from the first curve (v = 0) to the second (v = 1). Ruling form 1 joins
// the points of equal relative parameter; 0 the points of equal relative arc length, which can
// only be converted, not evaluated. Every other form acts as 1.
//
// Record "ZvGexaRuledSurface": the first and the second curve as complete object records, then
// the ruling form ("%d").
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

class ZvGexaRuledSurface : public ZvGexaSurface {
 public:
  ZvGexaRuledSurface() : m_first(nullptr), m_second(nullptr), m_form(0) {}
  ~ZvGexaRuledSurface() override;
  ZvGexaRuledSurface(const ZvGexaRuledSurface&) = delete;
  ZvGexaRuledSurface& operator=(const ZvGexaRuledSurface&) = delete;

  // Copies the first curve, then the second (reversed when `reverse` is 1), then keeps the form.
  // The callers keep their curves. When the second copy fails the new first curve stays and the
  // form is unchanged.
  ZvResultCode Create(const ZvGexaCurve* first, const ZvGexaCurve* second, uint32_t form,
                      uint32_t reverse);

  const ZvGexaCurve* GetFirstCurve() const { return m_first; }
  const ZvGexaCurve* GetSecondCurve() const { return m_second; }
  uint32_t GetRulingForm() const { return m_form; }

  // The ruled NURBS between the curves' single NURBS of the given mode, knots on [0, 1] x [0, 1].
  ZvResultCode MakeNurbsMode(stacks* stack, double tol, ZvGexaCurveNurbsMode mode,
                             surface*& record) const;
  // Two circles with the same axes and angle range whose centres lie on one axis.
  bool IsSimpleCone() const;
  // The plane of both curves within tol, bounded by their joint box, or an empty holder when
  // they do not lie in one plane (or cannot be evaluated).
  ZvResultCode IsPlane(double tol, ZvStdAutoPtr<ZvGexaSurface>& plane) const;

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Curves read before a failure stay set.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceRuled; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // [0, 1] x [0, 1].
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  // (1 - v) first(u) + v second(u) at equal relative parameters; 1005 for ruling form 0.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  // True when both curves' polynomial forms are not rational.
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override { return IsSimpleCone(); }
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  // MakeNurbsMode in the polynomial mode, by arc length for ruling form 0.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  ZvGexaCurveNurbsMode ConversionMode() const {
    return m_form != 0 ? kZvGexaNurbsPolynomial : kZvGexaNurbsArcLength;
  }
  bool IsAlmostSimpleCone() const;

  ZvGexaCurve* m_first;
  ZvGexaCurve* m_second;
  uint32_t m_form;
};
