// The ellipse (minor type 3): an elliptic arc in a frame, radius a along the frame's x axis and
// b along its y axis, parameterised by the angle t in radians: origin + a·cos t·x + b·sin t·y.
// Its angles are normalised like the circle's. The exact NURBS form is the circular arc of
// radius a pressed towards the x axis (MakeEllipse), over [start, end]; its parameter is not the
// angle and is not corrected.
//
// Record: "ZvGexaEllipse", the frame record, then "a b start end".
#pragma once
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"

class ZvGexaEllipse : public ZvGexaCurve {
 public:
  // The standard frame, radii 0 and the angles 0 and 0 until a setter or the reader runs.
  ZvGexaEllipse();

  // Angles that are not finite, or too large for whole turns to matter, give 1001 with nothing
  // changed.
  ZvResultCode SetEllipse(const ZvCoordinateSystem& frame, double a, double b, double start,
                          double end);
  // The frame from SetSystemTolerantly, whose failure is returned with nothing changed.
  ZvResultCode SetEllipse(const point& origin, const point& xAxis, const point& yAxis, double a,
                          double b, double start, double end);

  void GetCenter(point& p) const { p = m_frame.GetOrigin(); }
  void GetXAxis(point& p) const { p = m_frame.GetXAxis(); }
  void GetYAxis(point& p) const { p = m_frame.GetYAxis(); }
  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  void GetRadius(double& a, double& b) const {
    a = m_a;
    b = m_b;
  }

  using ZvGexaCurve::MakeCopy;
  // The image ellipse exactly: its own frame and semi-axes, the parameters shifted by the angle
  // at which the image's axes lie (none under a similarity). A map that flattens the ellipse
  // gives 1001 with nothing changed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveEllipse; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double t, point& p) const override;
  bool CanOnlyEvaluateInParameterRange() const override { return false; }
  bool NurbsParameterizationCorrect() const override { return false; }
  // Modes 0 and 1: the exact arc over [t0, t1] (1005 from 361 degrees on; a range beyond one
  // turn becomes one turn); modes 2 and 3: 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;

 private:
  ZvCoordinateSystem m_frame;
  double m_a;
  double m_b;
  double m_start;
  double m_end;
};
