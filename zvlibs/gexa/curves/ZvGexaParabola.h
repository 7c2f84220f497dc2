// The parabola (minor type 4, like the hyperbola): y² = 4f·x in its frame with the focus on the
// positive x axis, parameterised as origin + f·t²·x + 2f·t·y over [t0, t1]. The setter stores
// the values and asserts t0 < t1 (1005, the values kept). Its exact NURBS form is one polynomial
// quadratic segment over [t0, t1], whose parameter is not t.
//
// Record: "ZvGexaParabola", the frame record, then "f t0 t1".
#pragma once
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"

class ZvGexaParabola : public ZvGexaCurve {
 public:
  // The standard frame, f = 1 and the range [0, 1] until the setter or the reader runs.
  ZvGexaParabola();

  ZvResultCode SetParabola(const ZvCoordinateSystem& frame, double f, double t0, double t1);

  void GetSystem(ZvCoordinateSystem& frame) const { frame = m_frame; }
  void GetCenter(point& p) const { p = m_frame.GetOrigin(); }
  void GetXAxis(point& p) const { p = m_frame.GetXAxis(); }
  void GetYAxis(point& p) const { p = m_frame.GetYAxis(); }
  double GetFocalLength() const { return m_f; }

  using ZvGexaCurve::MakeCopy;
  // The image parabola exactly: the frame at its vertex along its axis, its focal length, and
  // the range mapped as the image's parameter runs (t - shift) / stretch (unchanged under a
  // similarity). A map that flattens it gives 1001 with nothing changed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Through SetParabola: a range with t0 ≥ t1 gives 1005 with the values read kept.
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
  double m_f;
  double m_t0;
  double m_t1;
};
