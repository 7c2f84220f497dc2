// The reparameterised curve (minor type 9): an existing curve with a new parameter range by a
// linear map. The wrapper's parameter s in [t0, t1] stands for the base curve's parameter
// b0 + (b1 − b0)(s − t0)/(t1 − t0), [b0, b1] being the base's range; the geometry is the base's.
// The wrapper owns its base curve, a copy of the curve it was given.
//
// Record: "ZvGexaReparameterizedCurve", the base curve's complete record, then "t0 t1".
#pragma once
#include "ZvGexaCurve.h"

class ZvGexaReparameterizedCurve : public ZvGexaCurve {
 public:
  // No base curve until Create.
  ZvGexaReparameterizedCurve() : m_base(nullptr), m_t0(0), m_t1(1) {}
  ~ZvGexaReparameterizedCurve() override;

  ZvGexaCurve* GetBaseCurve() { return m_base; }
  const ZvGexaCurve* GetBaseCurve() const { return m_base; }
  // Takes a copy of the curve as the base and the range [t0, t1]. An empty range (t0 = t1) or
  // one that is not finite would make the map undefined: 1001. On failure nothing changes.
  ZvResultCode Create(const ZvGexaCurve* curve, double t0, double t1);
  // Replaces the held curve by a wrapper over a copy of it; on failure the holder keeps it.
  static ZvResultCode ReparameterizeCurve(ZvStdAutoPtr<ZvGexaCurve>& holder, double t0,
                                          double t1);
  // The base parameter of s (not a number when the base cannot give its range).
  double BaseParameter(double s) const;

  // 1001 without a base curve, else the base's.
  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null base record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveReparameterized; }
  // "reparameterized " and the base's type string.
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes; the reversed one keeps the range.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override;
  // The base's point at BaseParameter(s); the base's failure to give its range is returned.
  ZvResultCode Evaluate(double s, point& p) const override;
  bool CanEvaluateDeriv() const override;
  // The base's derivative times the slope of the map.
  ZvResultCode EvaluateDeriv(double s, point& v) const override;
  bool CanOnlyEvaluateInParameterRange() const override;
  bool NurbsParameterizationCorrect() const override;
  // The base's form for the mapped parameters, its knots mapped onto [s0, s1].
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double s0, double s1,
                               double tolerance, curve*& record) const override;
  // The base's form, its knots mapped onto [t0, t1].
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  // The base parameter of s, or the base's failure to give its range.
  ZvResultCode MapParameter(double s, double& b) const;
  ZvResultCode Base() const;

  ZvGexaCurve* m_base;
  double m_t0;
  double m_t1;
};
