// The hyperbola (minor type 4): the branch on the side of the frame's positive x axis,
// parameterised as origin + a·cosh t·x + b·sinh t·y over [t0, t1]. The setters store the values
// and assert t0 < t1 (1005, the values kept). Its exact NURBS form is one rational quadratic
// segment over [t0, t1], whose parameter is not t.
//
// Record: "ZvGexaHyperbola", the frame record, then "a b t0 t1".
#pragma once
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"

class ZvGexaHyperbola : public ZvGexaCurve {
 public:
  // The standard frame, a = b = 1 and the range [0, 1] until a setter or the reader runs.
  ZvGexaHyperbola();

  ZvResultCode SetHyperbola(const ZvCoordinateSystem& frame, double a, double b, double t0,
                            double t1);
  // The frame from SetSystemTolerantly, whose failure is returned with nothing changed.
  ZvResultCode SetHyperbola(const point& origin, const point& xAxis, const point& yAxis, double a,
                            double b, double t0, double t1);

  void GetSystem(ZvCoordinateSystem& frame) const { frame = m_frame; }
  void GetCenter(point& p) const { p = m_frame.GetOrigin(); }
  void GetXAxis(point& p) const { p = m_frame.GetXAxis(); }
  void GetYAxis(point& p) const { p = m_frame.GetYAxis(); }
  void GetRadius(double& a, double& b) const {
    a = m_a;
    b = m_b;
  }

  using ZvGexaCurve::MakeCopy;
  // The image hyperbola exactly: its own frame and semi-axes, the range shifted as the image's
  // axes require (not under a similarity). A map that flattens it gives 1001 with nothing
  // changed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Through SetHyperbola: a range with t0 ≥ t1 gives 1005 with the values read kept.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveHyperbola; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes; the reversed one covers [−t1, −t0] in a frame with the y
  // axis negated.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double t, point& p) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // Modes 0 and 1: the exact arc over [t0, t1]; modes 2 and 3: 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;

 private:
  ZvCoordinateSystem m_frame;
  double m_a;
  double m_b;
  double m_t0;
  double m_t1;
};
