// The circle (minor type 2): a circular arc in a frame, parameterised by the angle t in radians
// from the frame's x axis towards its y axis: origin + r·cos t·x + r·sin t·y. The range is
// [start angle, end angle], normalised by every setter and by the reader: a negative start is
// lifted to [0, 2π) and the end raised above the start by whole turns (equal angles are a full
// turn); a range may exceed one turn.
//
// Its exact NURBS form is a rational arc over [start, end] whose parameter is not the angle;
// CorrectForNurbsParameterization maps one to the other. An arc too flat to matter becomes a
// straight line.
//
// Record: "ZvGexaCircle", the frame record, then "radius start end".
#pragma once
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"

class ZvNurbsCircleParameterizationCorrector;

class ZvGexaCircle : public ZvGexaCurve {
 public:
  // The standard frame, radius 0 and the angles 0 and 0 until a setter or the reader runs.
  ZvGexaCircle();
  ~ZvGexaCircle() override;

  // The setters drop the parameter correction, which follows the angles set. Angles that are not
  // finite, or too large for whole turns to matter, give 1001 with nothing changed.
  ZvResultCode SetCircle(const ZvCoordinateSystem& frame, double radius, double start, double end);
  // The frame from SetSystemTolerantly, whose failure is returned with nothing changed.
  ZvResultCode SetCircle(const point& origin, const point& xAxis, const point& yAxis,
                         double radius, double start, double end);
  // The IGES circular arc (entity 100): centre (x0, y0) at height zt, start point (x1, y1) and
  // end point (x2, y2), counter-clockwise in the standard frame; equal ends are a full circle.
  ZvResultCode SetCircle(double zt, double x0, double y0, double x1, double y1, double x2,
                         double y2);

  void GetCenter(point& p) const { p = m_frame.GetOrigin(); }
  void GetXAxis(point& p) const { p = m_frame.GetXAxis(); }
  void GetYAxis(point& p) const { p = m_frame.GetYAxis(); }
  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  double GetRadius() const { return m_radius; }

  using ZvGexaCurve::MakeCopy;
  // 1001 when the matrix does not scale x and y alike, with nothing changed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveCircle; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes; the reversed one turns the other way in a frame with the
  // y axis negated.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double t, point& p) const override;
  // Any angle may be evaluated.
  bool CanOnlyEvaluateInParameterRange() const override { return false; }
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override { return true; }
  // The parameter of the mode-0 NURBS form at the angle t (1020 beyond 0.01 outside the range).
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  // Over [t0, t1]: a flat arc (sweep below π/10 and sagitta below 1e-10) is the straight
  // between its end points in every mode; else modes 0 and 1 give the exact rational arc, 2 a
  // polynomial arc within the tolerance, both over [t0, t1], and 3 the polynomial arc over
  // [0, radius · (t1 − t0)]. More than one turn becomes exactly one turn.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  void DropCorrector();

  ZvCoordinateSystem m_frame;
  double m_radius;
  double m_start;
  double m_end;
  mutable ZvNurbsCircleParameterizationCorrector* m_corrector;  // made on first use
};
