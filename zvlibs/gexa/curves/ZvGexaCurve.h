// The curve base (major type 4): the interface through which the translator uses any curve
// without knowing its kind (parameter range, points and first derivatives, end points, and the
// conversion into NURBS records of the NURBS library), the minor type codes of the kinds and the
// four NURBS modes, and the free functions that work on any curve.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaObject.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The kind of a curve. The parabola answers 4, like the hyperbola; no class answers 5.
enum ZvGexaCurveMinorType : int32_t {
  kZvGexaCurveNurbs = 0,             // ZvGexaCURVE
  kZvGexaCurveStraight = 1,          // ZvGexaStraight
  kZvGexaCurveCircle = 2,            // ZvGexaCircle
  kZvGexaCurveEllipse = 3,           // ZvGexaEllipse
  kZvGexaCurveHyperbola = 4,         // ZvGexaHyperbola and ZvGexaParabola
  kZvGexaCurveUnused = 5,
  kZvGexaCurveConic = 6,             // ZvGexaConic
  kZvGexaCurveComposite = 7,         // ZvGexaCompositeCurve
  kZvGexaCurveOffset = 8,            // ZvGexaOffsetCurve
  kZvGexaCurveReparameterized = 9,   // ZvGexaReparameterizedCurve
  kZvGexaCurveOnSurface = 10,        // ZvGexaCurveOnSurface
  kZvGexaCurveOffsetSurface = 11,    // ZvGexaOffsetSurfaceCurve
  kZvGexaCurve3DTrimmed = 12,        // ZvGexa3DTrimmedCurve
  kZvGexaCurveIntersection = 13,     // ZvGexaIntersectionCurve
  kZvGexaCurveCharted = 14,          // ZvGexaChartedCurve
};

// What a conversion is asked for.
enum ZvGexaCurveNurbsMode : int32_t {
  // The exact curve as one NURBS, rational where the shape needs weights, over the curve's own
  // parameter range.
  kZvGexaNurbsExact = 0,
  // As 0; MakeNurbs of a NURBS curve also splits it at its G1 breaks.
  kZvGexaNurbsSplitAtBreaks = 1,
  // A polynomial NURBS within the tolerance, over the curve's range.
  kZvGexaNurbsPolynomial = 2,
  // As 2, parameterised by arc length: the knots run from 0 to the piece's length.
  kZvGexaNurbsArcLength = 3,
};

class ZvGexaCurve : public ZvGexaObject {
 public:
  ZvGexaCurve() = default;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorCurve; }
  // The curve form of MakeCopy.
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The box of the mode-0 NURBS form (tolerance 0.001), grown by 0.001 on every side.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;

  virtual ZvGexaCurveMinorType GetMinorType() const = 0;
  // Replaces the text by a short description of the kind ("straight" ...); 1002 when the string
  // cannot take it.
  virtual ZvResultCode GetTypeString(ZvStdString& text) const = 0;
  // A new curve owned by the caller; which copies carry the attributes is each class's rule.
  virtual ZvResultCode MakeCopy(ZvGexaCurve*& copy) const = 0;
  // A new curve running the other way: its start is this curve's end.
  virtual ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const = 0;
  virtual ZvResultCode GetParameterRange(double& t0, double& t1) const = 0;
  virtual bool CanEvaluate() const { return false; }
  // The point at t (1001 here).
  virtual ZvResultCode Evaluate(double t, point& p) const;
  virtual bool CanEvaluateDeriv() const { return false; }
  // The first derivative at t (1001 here).
  virtual ZvResultCode EvaluateDeriv(double t, point& v) const;
  // True when parameters outside the range must not be given.
  virtual bool CanOnlyEvaluateInParameterRange() const { return true; }
  // True when the NURBS forms have the curve's own parameterisation.
  virtual bool NurbsParameterizationCorrect() const = 0;
  virtual bool CanCorrectForNurbsParameterization() const { return false; }
  // The parameter of the mode-0 NURBS form at which it reaches the point at t. Ask
  // CanCorrectForNurbsParameterization first: here the process ends.
  virtual ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const;
  // One NURBS record on `stack` for the piece between t0 and t1.
  virtual ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                       double t1, double tolerance, curve*& record) const = 0;
  // One NURBS record on `stack` for the whole curve.
  virtual ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                                       curve*& record) const = 0;
  // Appends the records that together make up the whole curve, in order (here the one record
  // of the whole-curve MakeSingleNurbs).
  virtual ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                                 ZvStdVector<curve*>& records) const;
  // From the mode-0 NURBS pieces (tolerance 1e-6): the start of the first, the end of the last.
  virtual ZvResultCode GetEndPoints(point& start, point& end) const;
  // For a curve in a parameter plane (z = 0): true when it runs along constant u or v.
  virtual bool IsIsoParameterCurveLoop() const { return false; }
  virtual void Draw() const {}
  virtual void Dump() const {}
};

// The mode-1 pieces of the curve, each wrapped in a new ZvGexaCURVE appended to `curves` (owned
// by the caller; their records live on `stack`). Curves appended before a failure stay.
ZvResultCode BreakUpCurve(const ZvGexaCurve* source, stacks* stack, double tolerance,
                          ZvStdVector<ZvGexaCurve*>& curves);
// Replaces the held curve by its reversed copy; on failure the holder keeps its curve.
ZvResultCode ReverseCurve(ZvStdAutoPtr<ZvGexaCurve>& holder);
// Prints the kind and the end points to the standard output, each line indented by two blanks
// per level; the numbers with six significant digits.
ZvResultCode DumpCurve(const ZvGexaCurve* source, unsigned indent);
// Whether a curve in a parameter plane runs along constant u or constant v within the
// tolerance: its end points agree in u or in v, and its inner poles lie within the tolerance of
// the line through them.
bool ZvTestForIsoCurve(const curve* record, double tolerance);
// The same for the mode-0 NURBS form of a curve (false when it cannot be made).
bool ZvTestForIsoCurve(const ZvGexaCurve* source, double tolerance);

// The curve readers: one record that must be a curve (a null record gives an empty holder).
// Another kind of object, like every failure, gives its code with the holder unchanged.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaCurve>& holder);
ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaCurve>& holder);
