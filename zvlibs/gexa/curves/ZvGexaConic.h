// The general conic (minor type 6): a conic arc as the IGES conic-arc entity (104) gives it,
// the coefficients of A·x² + B·x·y + C·y² + D·x + E·y + F = 0 in the plane z = ZT with a start
// point (X1, Y1) and an end point (X2, Y2) on the curve, read as a conic in standard position.
// The data stay as given: the conic is classified once (ellipse, hyperbola, parabola or none),
// and a reverse flag and an accumulated transformation stand for the reversals and transforms.
// Only the ellipse kind evaluates; its NURBS form comes from the NURBS library's reader of the
// entity (over [0, 1]) and runs the other way when reversed, and so does its evaluation:
// reversed, the point at t is the source's point at t0 + t1 − t.
//
// Record: "ZvGexaConic_v2", then "A B C D E F ZT X1 Y1 X2 Y2", the reverse flag (1 or 0), and
// the transformation: "0" when there is none, else "1" and the matrix record. (The earlier
// record, the tag "ZvGexaConic" alone, held no data and is not read.)
#pragma once
#include <cstdint>

#include "ZvGexaCurve.h"
#include "ZvGexaStack.h"

enum ZvGexaConicKind : int32_t {
  kZvGexaConicEllipse = 0,
  kZvGexaConicHyperbola = 1,
  kZvGexaConicParabola = 2,
  kZvGexaConicNone = 3,
};

class ZvGexaConic : public ZvGexaCurve {
 public:
  // All numbers 0 (kind none): what the record reader starts from.
  ZvGexaConic();
  ZvGexaConic(double A, double B, double C, double D, double E, double F, double ZT, double X1,
              double Y1, double X2, double Y2);

  void ToggleReverseFlag() { m_reversed = !m_reversed; }
  bool IsReversed() const { return m_reversed; }
  ZvGexaConicKind GetKind() const { return m_kind; }
  // The transformation; unset (M_isrman) until the first Transform.
  const rmatrix* GetTransform() const { return &m_transform; }

  using ZvGexaCurve::MakeCopy;
  // Composes the matrix after the transformation so far; the data are not changed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveConic; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes; the reversed one has the flag flipped.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  // By kind; 2314 for the kind none, for coefficients that fit no standard position and for an
  // empty range.
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return m_kind == kZvGexaConicEllipse; }
  // The ellipse kind only (else 1005).
  ZvResultCode Evaluate(double t, point& p) const override;
  bool CanEvaluateDeriv() const override { return m_kind == kZvGexaConicEllipse; }
  ZvResultCode EvaluateDeriv(double t, point& v) const override;
  bool CanOnlyEvaluateInParameterRange() const override { return false; }
  bool NurbsParameterizationCorrect() const override { return false; }
  // Always 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // Modes 0 and 1: the library's arc of the entity, reversed and transformed as this conic is;
  // modes 2 and 3: 2317.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;

 private:
  void Classify();
  // The semi-axes of the ellipse kind (2314 when the coefficients give none).
  ZvResultCode EllipseAxes(double& a, double& b) const;
  ZvResultCode GetParameterRangeEllipse(double& t0, double& t1) const;
  ZvResultCode GetParameterRangeHyperpbola(double& t0, double& t1) const;
  ZvResultCode GetParameterRangeParabola(double& t0, double& t1) const;
  // The parameter of the unreversed ellipse at t.
  ZvResultCode SourceParameter(double& t) const;

  // A, B, C, D, E, F, ZT, X1, Y1, X2, Y2.
  double m_data[11];
  ZvGexaStack m_stack;  // the transformation's storage
  bool m_reversed;
  rmatrix m_transform;
  ZvGexaConicKind m_kind;
};
