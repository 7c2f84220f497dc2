// The kernel's curve base, its B-spline curve and its user-defined curve (whose subclass
// supplies the point evaluation). The inline bodies below are the defaults that every curve
// class inherits unless it overrides them.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkEllipse;
class QkLine;
class QkMatrix;

class QkCurve : public QkAObject {
 public:
  explicit QkCurve(uint32_t dimension) : m_dimension(dimension), m_owner(nullptr) {}
  // The attributes as the kernel copies them, then the dimension; the owner is not set.
  QkCurve(const QkCurve& other)
      : QkAObject(other), m_dimension(other.m_dimension), m_owner(nullptr) {}
  QkCurve& operator=(const QkCurve& other) {
    QkAObject::operator=(other);
    m_dimension = other.m_dimension;
    m_owner = other.m_owner;
    return *this;
  }
  ~QkCurve() override {}

  // Slots 0 to 5: destructor, Notify, GetType, IsKindOf, Dump, AssertValid.
  int32_t GetType() const override { return 14001; }
  int IsKindOf(int32_t id) const override { return id == 14001 || id == 12060 || id == 11001; }
  // Slots 6 to 70.
  virtual int32_t AdjustSTEPInterval(QkExtent1d& interval) {
    (void)interval;
    QK_REPORT(1001, 765);
    return 1001;
  }
  virtual int32_t ApproximateCurve(const QkContext& context, double tolerance, QkBSplineCurve*& curve) const;  // stub: later
  virtual double ApproximateLength(const QkExtent1d& interval, uint32_t samples) const;  // stub: later
  virtual int32_t CalculateBoundingBox(QkExtent3d& box, const QkExtent1d* interval) const;  // stub: later
  virtual int32_t ConvertTFromNURBSToSTEP(double t, double& stepT) const;  // stub: later
  virtual int32_t ConvertTFromSTEPToNURBS(double stepT, double& t) const;  // stub: later
  virtual int32_t ConvertTo2D() {
    QK_REPORT(1001, 707);
    return 1001;
  }
  virtual int32_t ConvertTo3D() {
    QK_REPORT(1001, 715);
    return 1001;
  }
  virtual int32_t Copy(const QkContext& context, QkCurve*& copy) const {
    (void)context;
    (void)copy;
    QK_REPORT(1001, 554);
    return 1001;
  }
  virtual int32_t CreateAnalyticCurve(const QkContext& context, const QkExtent1d& interval,
                                      QkCurve*& curve) const {
    (void)context;
    (void)interval;
    curve = nullptr;
    return 1000;
  }
  virtual int32_t CreateMirrorCurve(const QkContext& context, const QkVector3d& point,
                                    const QkVector3d& normal, QkCurve*& curve) const {
    (void)context;
    (void)point;
    (void)normal;
    (void)curve;
    QK_REPORT(1001, 577);
    return 1001;
  }
  virtual int32_t CreatePlaneProjection(const QkContext& context, const QkVector3d& point,
                                        const QkVector3d& normal, QkCurve*& curve) const {
    (void)context;
    (void)point;
    (void)normal;
    (void)curve;
    QK_REPORT(1001, 567);
    return 1001;
  }
  virtual int32_t CurveMaxDistanceBetween(const QkCurve& other, const QkExtent1d& interval, double& distance) const;  // stub: later
  virtual int32_t CreateNonRationalNurb(const QkContext& context, double tolerance, QkBSplineCurve*& curve) const;  // stub: later
  virtual int32_t DropPointSTEP(const QkVector3d& point, double& t, QkVector3d& onCurve) const;  // stub: later
  virtual int32_t DropPoint(const QkVector3d& point, double& t, QkVector3d& onCurve, double& distance) const;  // stub: later
  virtual int32_t DropPointFast(const QkVector3d& point, double& t, QkVector3d& onCurve) const {
    (void)point;
    (void)t;
    (void)onCurve;
    return 1001;
  }
  // values[0] the point, values[k] the k-th derivative, for k up to `derivatives`; `side`
  // 1 takes the limit from below, 2 from above.
  virtual int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const {
    (void)t;
    (void)derivatives;
    (void)side;
    (void)values;
    QK_REPORT(1001, 588);
    return 1001;
  }
  virtual int32_t EvaluatePoint(double t, QkVector3d& point) const {
    (void)t;
    (void)point;
    QK_REPORT(1001, 596);
    return 1001;
  }
  // The point and first derivative by Evaluate; a failed evaluation returns its code and
  // leaves the outputs untouched.
  virtual int32_t Evaluate1stApprox(double t, int side, QkVector3d& point,
                                    QkVector3d& derivative) const {
    QkVector3d results[2];
    int32_t rc = Evaluate(t, 1, side, results);
    if (rc != 1000) return rc;
    point = results[0];
    derivative = results[1];
    return 1000;
  }
  // The point at the fraction s of the natural interval (clamped to its ends); a failed
  // evaluation returns its code and leaves the point untouched.
  virtual int32_t EvaluatePointNormalized(double s, QkVector3d& point) const {
    QkExtent1d interval = GetNaturalInterval();
    double t;
    if (s <= 0.0)
      t = interval.GetMin();
    else if (s >= 1.0)
      t = interval.GetMax();
    else
      t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * s;
    QkVector3d result;
    int32_t rc = EvaluatePoint(t, result);
    if (rc != 1000) return rc;
    point = result;
    return 1000;
  }
  virtual int32_t EvaluateSTEP(double t, uint32_t derivatives, int side, QkVector3d* values) const;  // stub: later
  virtual uint32_t GetDegree() const { return 3; }
  virtual uint32_t GetDim() const { return m_dimension; }
  virtual int32_t GetKnots(QkTA<double>& knots) const;  // stub: later
  virtual QkExtent1d GetNaturalInterval() const {
    qkos_ErrorMessage(1001, __FILE__, 656, "ERR");
    return QkExtent1d(0.0, 0.0);
  }
  virtual uint32_t GetNumberNaturalKnots() const { return 2; }
  virtual QkObject* GetOwner() const { return m_owner; }
  virtual int32_t GlobalPropertyAnalysis(int32_t property, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalCurveIntersect(const QkCurve& other, double tolerance, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalCurveSelfIntersect(double tolerance, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalCurveSolve(const QkCurve& other, int32_t operation, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalPointSolve(const QkVector3d& point, int32_t operation, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GetNullSegments(QkTA<double>& parameters) const {
    parameters.ReSet();
    return 1000;
  }
  virtual int HasNullSegments() const { return 0; }
  virtual int32_t IntersectWithEllipse(const QkEllipse& ellipse, double tolerance, int& flag,
                                       QkSolutionArray& solutions) const {
    (void)ellipse;
    (void)tolerance;
    solutions.ReSet();
    flag = 1;
    return 1000;
  }
  virtual int32_t IntersectWithLine(const QkLine& line, double tolerance, int& flag,
                                    QkSolutionArray& solutions) const {
    (void)line;
    (void)tolerance;
    solutions.ReSet();
    flag = 1;
    return 1000;
  }
  virtual int IsAnalytic() const { return 0; }
  virtual int IsBounded() const { return 1; }
  virtual int IsClosed(double tolerance) const;  // stub: later
  virtual int IsDegenerate(double tolerance) const;  // stub: later
  virtual int IsLine(double tolerance, QkVector3d& point, QkVector3d& direction) const {
    (void)tolerance;
    (void)point;
    (void)direction;
    return 0;
  }
  virtual int IsPeriodic() const;  // stub: later
  virtual int IsPlanar(double tolerance) const {
    (void)tolerance;
    return 0;
  }
  virtual int IsRational() const {
    QK_REPORT(1001, 672);
    return 0;
  }
  virtual int32_t IsOnPlane(const QkVector3d& point, const QkVector3d& normal, double tolerance,
                            int& onPlane) const {
    (void)point;
    (void)normal;
    (void)tolerance;
    (void)onPlane;
    QK_REPORT(1001, 691);
    return 1001;
  }
  virtual int32_t Length(double& length, const QkExtent1d* interval) const;  // stub: later
  virtual int32_t LocalPropertyAnalysis(int32_t property, double t, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalCurveIntersect(const QkCurve& other, double t, double otherT, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalCurveSolve(const QkCurve& other, int32_t operation, double t, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalPointSolve(const QkVector3d& point, double start, double& t, QkVector3d& onCurve) const;  // stub: later
  virtual int32_t MakeNurb(const QkContext& context, QkBSplineCurve*& curve) const {
    (void)context;
    (void)curve;
    QK_REPORT(1001, 699);
    return 1001;
  }
  virtual int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const {
    (void)check;
    (void)failed;
    return 1;
  }
  virtual int32_t ReverseParameterization() {
    QK_REPORT(1001, 510);
    return 1001;
  }
  virtual int32_t EditParameterization(const QkExtent1d& interval) {
    (void)interval;
    QK_REPORT(1001, 518);
    return 1001;
  }
  virtual int32_t SimpleCoincidenceChecker(const QkCurve& other, double tolerance, int& coincident) const;  // stub: later
  virtual int32_t STEPInversion(const QkVector3d& point, double& t) const {
    (void)point;
    (void)t;
    QK_REPORT(1001, 501);
    return 1001;
  }
  virtual int32_t Tessellate(double tolerance, QkTA<QkVector3d>& points) const;  // stub: later
  virtual int32_t Transform(const QkMatrix& matrix) {
    (void)matrix;
    QK_REPORT(1001, 741);
    return 1001;
  }
  virtual int32_t Trim(const QkExtent1d& interval) {
    (void)interval;
    QK_REPORT(1001, 757);
    return 1001;
  }
  virtual int32_t WriteToFile(const char* path, int mode) const {
    (void)path;
    (void)mode;
    return 1001;
  }
  virtual void DrawAt(const QkVector3d& position) const;  // stub: none
  virtual void Draw() const;  // stub: none
  virtual void DrawPolygon() const { qkos_ErrorMessage(1001, __FILE__, 749, "ERR"); }

  void SetOwner(QkObject* owner) { m_owner = owner; }

 protected:
  uint32_t m_dimension;
  QkObject* m_owner;
};

// The kernel's B-spline curve. The stand-in keeps no B-spline record yet: its geometry
// members are stubs until the stand-in builds them.
class QkBSplineCurve : public QkCurve {
 public:
  QkBSplineCurve() : QkBSplineCurve(3) {}
  explicit QkBSplineCurve(uint32_t dimension)
      : QkCurve(dimension), m_nurb(0), m_nurbBorrowed(0), m_splineValues{0, 0} {}
  QkBSplineCurve(const QkBSplineCurve&) = default;
  QkBSplineCurve& operator=(const QkBSplineCurve&) = default;
  ~QkBSplineCurve() override {}

  int32_t GetType() const override { return 14033; }
  int IsKindOf(int32_t id) const override {
    return id == 14033 || id == 14001 || id == 12060 || id == 11001;
  }
  void AssertValid() const override;  // stub: later
  int32_t CalculateBoundingBox(QkExtent3d& box, const QkExtent1d* interval) const override;  // stub: later
  int32_t ConvertTo2D() override;  // stub: later
  int32_t ConvertTo3D() override;  // stub: later
  int32_t CreateAnalyticCurve(const QkContext& context, const QkExtent1d& interval, QkCurve*& curve) const override;  // stub: later
  int32_t CreateMirrorCurve(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkCurve*& curve) const override;  // stub: later
  int32_t CreatePlaneProjection(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkCurve*& curve) const override;  // stub: later
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;  // stub: later
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;  // stub: later
  int32_t Evaluate1stApprox(double t, int side, QkVector3d& point, QkVector3d& derivative) const override;  // stub: later
  int32_t GetKnots(QkTA<double>& knots) const override;  // stub: later
  QkExtent1d GetNaturalInterval() const override;  // stub: later
  uint32_t GetNumberNaturalKnots() const override;  // stub: later
  int32_t GetNullSegments(QkTA<double>& parameters) const override;  // stub: later
  int HasNullSegments() const override;  // stub: later
  int IsLine(double tolerance, QkVector3d& point, QkVector3d& direction) const override;  // stub: later
  int IsPlanar(double tolerance) const override;  // stub: later
  int IsRational() const override;  // stub: later
  int32_t IsOnPlane(const QkVector3d& point, const QkVector3d& normal, double tolerance, int& onPlane) const override;  // stub: later
  int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const override;  // stub: later
  int32_t Tessellate(double tolerance, QkTA<QkVector3d>& points) const override;  // stub: later
  int32_t WriteToFile(const char* path, int mode) const override;  // stub: none
  void Draw() const override;  // stub: none
  void DrawPolygon() const override;  // stub: none
  // Slots 71 to 78.
  virtual int32_t CalculateContinuities(QkTA<double>& breaks) const;  // stub: later
  virtual int32_t EditEndPoint(int atEnd, const QkVector3d& point);  // stub: later
  virtual int32_t GetEnds(QkVector3d& start, QkVector3d& end) const;  // stub: later
  virtual uint32_t GetNumberControlPoints() const;  // stub: later
  virtual QkExtent1d GetSTEPInterval() const;  // stub: later
  virtual int32_t SetFromGwNurb(const curve* nurb);  // stub: later
  virtual int32_t SetGwNurbPointer(curve* nurb);  // stub: later
  virtual int32_t SnapInsideInterval(double& t) const;  // stub: later

  int IsNurbBorrowed() const { return m_nurbBorrowed; }
  int32_t RaiseDegree(uint32_t n) { return DegreeElevate(n); }
  int32_t DegreeElevate(uint32_t n);  // stub: later

 protected:
  uint64_t m_nurb;
  int m_nurbBorrowed;
  uint32_t m_splineValues[2];
};

// A curve whose points a subclass computes (EvaluatePoint), over a natural interval.
class QkUserDefinedCurve : public QkCurve {
 public:
  QkUserDefinedCurve(uint32_t dimension, double tolerance, double value,
                     const QkExtent1d& interval)
      : QkCurve(dimension), m_interval(interval), m_tolerance(tolerance), m_value(value) {}
  QkUserDefinedCurve(const QkUserDefinedCurve&) = default;
  QkUserDefinedCurve& operator=(const QkUserDefinedCurve&) = default;
  ~QkUserDefinedCurve() override {}

  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;  // stub: later
  int32_t EvaluatePoint(double t, QkVector3d& point) const override = 0;
  int32_t GetKnots(QkTA<double>& knots) const override;  // stub: later
  QkExtent1d GetNaturalInterval() const override { return m_interval; }

 protected:
  QkExtent1d m_interval;
  double m_tolerance;
  double m_value;
};
