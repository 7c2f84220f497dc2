// The straight segment (minor type 1) between two points, parameterised from 0 at the start to 1
// at the end: the point at t is start + t · (end − start), also outside [0, 1].
//
// Record: "ZvGexaStraight", then the start and the end point, one point line each.
#pragma once
#include "ZvGexaCurve.h"

class ZvGexaStraight : public ZvGexaCurve {
 public:
  // Both ends at the origin (what the record reader starts from).
  ZvGexaStraight();
  ZvGexaStraight(const point& start, const point& end);
  ZvGexaStraight(double x0, double y0, double z0, double x1, double y1, double z1);

  const point& GetStart() const { return m_start; }
  const point& GetEnd() const { return m_end; }
  // Replaces the start (true) or the end (false) by p.
  ZvResultCode ChangeEndPoint(bool atStart, const point& p);

  using ZvGexaCurve::MakeCopy;
  // Each end through the matrix.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveStraight; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double t, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  // end − start, for every t.
  ZvResultCode EvaluateDeriv(double t, point& v) const override;
  bool NurbsParameterizationCorrect() const override { return true; }
  bool CanCorrectForNurbsParameterization() const override { return true; }
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  // The degree-1 line through the points at t0 and t1, over [0, 1]; in mode 3 over [0, length]
  // (1001 for a piece shorter than 1e-6). The tolerance is not used.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  ZvResultCode GetEndPoints(point& start, point& end) const override;
  // Both ends within 1e-6 of z = 0 and within 1e-6 of each other in x or in y.
  bool IsIsoParameterCurveLoop() const override;

 private:
  point m_start;
  point m_end;
};
