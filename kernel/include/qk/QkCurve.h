// The kernel's curve base, its B-spline curve and its user-defined curve (whose subclass
// supplies the point evaluation). The inline bodies below are the defaults that every curve
// class inherits unless it overrides them.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkAxis2Placement;
class QkBSplineCurve;
class QkEllipse;
class QkLine;
class QkMatrix;
struct QkNurbCurveStore;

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
  // The kernel B-spline within `tolerance` of the curve (algorithm 0), with the given break
  // parameters among its knots; `achieved` is the deviation reached.
  virtual int32_t ApproximateCurve(const QkContext& context, int32_t algorithm, const QkTA<double>& breaks, double tolerance, double& achieved, QkBSplineCurve*& curve, int flag) const;
  // The arc length over the interval, integrated over `samples` equal spans (0 for an interval
  // that is not finite or inverted, reported as 1001).
  virtual double ApproximateLength(const QkExtent1d& interval, uint32_t samples) const;
  // A box holding the curve over the interval (widened into `box`, which the caller starts
  // empty); the pseudo box, when given, is widened by the same points.
  virtual int32_t CalculateBoundingBox(const QkExtent1d& interval, QkExtent3d& box, QkPseudoBox* pseudoBox) const;
  virtual int32_t ConvertTFromNURBSToSTEP(double t, double& stepT) const;  // stub: none
  virtual int32_t ConvertTFromSTEPToNURBS(double stepT, double& t) const;  // stub: none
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
  // The curve projected along `direction` onto the plane through `point` with the normal (kind
  // 0), as a B-spline curve: a B-spline's poles are projected, which is exact; another curve is
  // approximated within 1e-9 of its size first (its knots kept as breaks).
  virtual int32_t CreatePlaneProjection(const QkContext& context, int kind, const QkVector3d& point,
                                        const QkVector3d& normal, const QkVector3d& direction,
                                        QkCurve*& curve) const;
  virtual int32_t CurveMaxDistanceBetween(const QkCurve& other, const QkExtent1d& interval, double& distance) const;  // stub: none
  virtual int32_t CreateNonRationalNurb(const QkContext& context, double tolerance, QkBSplineCurve*& curve) const;  // stub: none
  virtual int32_t DropPointSTEP(const QkVector3d& point, double& t, QkVector3d& onCurve) const;  // stub: none
  // The closest point of `point` over the interval (the point solve's best; of equally near
  // ones the one nearest the guess when given): `found` 1 with its parameter and distance, 0 when
  // the curve has no point there. A drop along a direction is 1001.
  virtual int32_t DropPoint(const QkExtent1d& interval, const QkVector3d& point, const QkVector3d* direction, double tolerance, const double* guess, int& found, double& t, double& distance) const;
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
  virtual int32_t EvaluateSTEP(double t, uint32_t derivatives, int side, QkVector3d* values) const;  // stub: none
  virtual uint32_t GetDegree() const { return 3; }
  virtual uint32_t GetDim() const { return m_dimension; }
  // The distinct knot values in order (replacing the array's content) and, when asked, their
  // multiplicities (replacing too); a curve without knots of its own answers the ends of its
  // natural interval with multiplicity degree + 1.
  virtual int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const;
  virtual QkExtent1d GetNaturalInterval() const {
    qkos_ErrorMessage(1001, __FILE__, 656, "ERR");
    return QkExtent1d(0.0, 0.0);
  }
  virtual uint32_t GetNumberNaturalKnots() const { return 2; }
  virtual QkObject* GetOwner() const { return m_owner; }
  // Property 16: the parameters where the curve crosses the plane normal . p + constant = 0 (the
  // blend supports pass c = -(normal . P) for the plane through P).
  virtual int32_t GlobalPropertyAnalysis(const QkExtent1d& interval, int32_t property, double constant, const QkVector3d& normal, double tolerance, QkSolutionArray& solutions) const;
  virtual int32_t GlobalCurveIntersect(const QkExtent1d& interval, const QkCurve& other, const QkExtent1d& otherInterval, double tolerance, QkSolutionArray& solutions) const;
  virtual int32_t GlobalCurveSelfIntersect(const QkExtent1d& interval, double tolerance, QkSolutionArray& solutions) const;
  virtual int32_t GlobalCurveSolve(const QkCurve& other, int32_t operation, QkSolutionArray& solutions) const;  // stub: none
  // Operation 3: the closest points of `point` over the interval (see the table of selector
  // values): requested 1 every global minimum within the tolerance of the best, 0 the best only;
  // none farther than *bound when a bound is given. A direction is 1001.
  virtual int32_t GlobalPointSolve(const QkExtent1d& interval, int32_t operation, const QkVector3d& point, double tolerance, const double* bound, const QkVector3d* direction, int32_t requested, QkSolutionArray& solutions) const;
  virtual int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: none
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
  // 1 when the points at the interval's ends lie within the tolerance (not above 0: 1e-9 of
  // the curve's size, at least 1e-9).
  virtual int IsClosed(const QkExtent1d& interval, double tolerance) const;
  // 1 when the whole curve lies within the tolerance of one point.
  virtual int IsDegenerate(double tolerance) const;
  // 1 when `samples` + 1 points of the curve (at least 3) lie within the tolerance of the
  // straight through its ends, with the start and the unit direction to the end; else 0.
  virtual int IsLine(uint32_t samples, double tolerance, QkVector3d& point, QkVector3d& direction) const;
  // 1 when the curve is closed over the interval and its tangent runs on across the ends
  // (within 1e-6 rad).
  virtual int IsPeriodic(const QkExtent1d& interval, int flag) const;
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
  // The arc length over the interval (the natural interval when null), integrated over 64
  // spans.
  virtual int32_t Length(double& length, const QkExtent1d* interval) const;
  virtual int32_t LocalPropertyAnalysis(int32_t property, double t, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalCurveIntersect(const QkCurve& other, double t, double otherT, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalCurveSolve(const QkCurve& other, int32_t operation, double t, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalPointSolve(const QkVector3d& point, double start, double& t, QkVector3d& onCurve) const;  // stub: none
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
  // t becomes a + b - t over the interval [a, b]; `result` receives the new interval.
  virtual int32_t ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) {
    (void)interval;
    (void)result;
    QK_REPORT(1001, 510);
    return 1001;
  }
  virtual int32_t EditParameterization(const QkExtent1d& interval) {
    (void)interval;
    QK_REPORT(1001, 518);
    return 1001;
  }
  virtual int32_t SimpleCoincidenceChecker(const QkCurve& other, double tolerance, int& coincident) const;  // stub: none
  virtual int32_t STEPInversion(const QkVector3d& point, double& t) const {
    (void)point;
    (void)t;
    QK_REPORT(1001, 501);
    return 1001;
  }
  // Points along the interval within the chord tolerance and the angle (degrees) between
  // neighbouring chords, at least `count` + 1 of them; their parameters when asked.
  virtual int32_t Tessellate(const QkExtent1d& interval, double chord, double angle, uint32_t count, QkTA<double>* parameters, QkTA<QkVector3d>& points) const;
  virtual int32_t Transform(const QkMatrix& matrix) {
    (void)matrix;
    QK_REPORT(1001, 741);
    return 1001;
  }
  // Cuts the curve to the interval (clipped to the natural interval; a reversed one is
  // swapped, and `interval` receives what was used).
  virtual int32_t Trim(QkExtent1d& interval) {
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

  // A new curve that runs on beyond the natural interval's start or end to the parameter `to`
  // (continuity 3: the end span's polynomial continues, so the curve is as smooth there as
  // inside; other continuities are taken the same way). A B-spline curve only (1001 for other
  // classes); `to` inside the interval is 1007. `flag` is accepted and not needed.
  int32_t CreateExtendedCurve(const QkContext& context, double to, int32_t continuity,
                              QkCurve*& extended, int flag) const;

 protected:
  uint32_t m_dimension;
  QkObject* m_owner;
};

// The kernel's B-spline curve: it owns a private copy of one NURBS record of Varnex_Gexa_Fenn
// (records are always copied in, never borrowed) and evaluates with the library's evaluator.
// Its natural interval is the record's domain. A curve built empty, or whose copy ran out of
// memory, holds no record: its geometry members answer 1001.
class QkBSplineCurve : public QkCurve {
 public:
  QkBSplineCurve() : QkBSplineCurve(3) {}
  explicit QkBSplineCurve(uint32_t dimension)
      : QkCurve(dimension), m_nurb(nullptr), m_nurbBorrowed(0), m_splineValues{0, 0} {}
  // A copy of the NURBS `curve` record (the record may be released after the call). An
  // unreadable record, or no memory, leaves the curve empty (reported).
  QkBSplineCurve(uint32_t dimension, const void* record);
  // The same; `flag` is accepted and not needed.
  QkBSplineCurve(const void* record, uint32_t dimension, int flag);
  // A deep copy: the copy has its own record.
  QkBSplineCurve(const QkBSplineCurve& other);
  QkBSplineCurve& operator=(const QkBSplineCurve& other);
  ~QkBSplineCurve() override;

  int32_t GetType() const override { return 14033; }
  int IsKindOf(int32_t id) const override {
    return id == 14033 || id == 14001 || id == 12060 || id == 11001;
  }
  // Reports 1005 when the record fails its checks.
  void AssertValid() const override;
  int32_t CalculateBoundingBox(const QkExtent1d& interval, QkExtent3d& box, QkPseudoBox* pseudoBox) const override;
  int32_t ConvertTo2D() override;
  int32_t ConvertTo3D() override;
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;
  int32_t CreateAnalyticCurve(const QkContext& context, const QkExtent1d& interval, QkCurve*& curve) const override;  // stub: none
  int32_t CreateMirrorCurve(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkCurve*& curve) const override;  // stub: none
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;
  int32_t Evaluate1stApprox(double t, int side, QkVector3d& point, QkVector3d& derivative) const override;
  uint32_t GetDegree() const override;
  int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;
  QkExtent1d GetNaturalInterval() const override;
  uint32_t GetNumberNaturalKnots() const override;
  int32_t GetNullSegments(QkTA<double>& parameters) const override;
  int HasNullSegments() const override;
  int IsPlanar(double tolerance) const override;
  int IsRational() const override;
  int32_t IsOnPlane(const QkVector3d& point, const QkVector3d& normal, double tolerance, int& onPlane) const override;
  int32_t MakeNurb(const QkContext& context, QkBSplineCurve*& curve) const override;
  // Kind QK_VALIDITY_GEOMETRY (or any other but none): the record's checks (degree 1 to 25,
  // at least degree + 1 poles, finite non-decreasing clamped knots, inner multiplicity at most
  // the degree, finite poles, positive weights). 0 with `failed` set when one fails.
  int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const override;
  int32_t ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) override;
  int32_t EditParameterization(const QkExtent1d& interval) override;
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t Trim(QkExtent1d& interval) override;
  int32_t WriteToFile(const char* path, int mode) const override;  // stub: none
  void Draw() const override;  // stub: none
  void DrawPolygon() const override;  // stub: none
  // Slots 71 to 78.
  // The continuity at each inner knot in `perKnot` and the least of them in `overall` (see
  // QkContinuityType; a curve without inner knots is QK_CONTINUITY_C2).
  virtual int32_t CalculateContinuities(QkContinuityType& overall, QkTA<QkContinuityType>& perKnot) const;
  // Moves the start (end 1) or the end (end 0) of the curve onto the point: the end pole moves,
  // so the other end stays. `parameter` is accepted and not needed.
  virtual int32_t EditEndPoint(const QkVector3d& point, int end, const double* parameter);
  // The points at the ends of the natural interval, and those ends when asked.
  virtual int32_t GetEnds(QkVector3d& start, QkVector3d& end, double* startParameter = nullptr,
                          double* endParameter = nullptr) const;
  virtual uint32_t GetNumberControlPoints() const;
  virtual QkExtent1d GetSTEPInterval() const;
  // Loads a copy of the record (mode 3; any other mode is 1001). The curve is unchanged on
  // failure.
  virtual int32_t SetFromGwNurb(const curve* nurb, int mode);
  // Takes a copy of the record as well (records are never borrowed).
  virtual int32_t SetGwNurbPointer(curve* nurb);
  // Clamps t into the natural interval.
  virtual int32_t SnapInsideInterval(double& t) const;

  int IsNurbBorrowed() const { return m_nurbBorrowed; }
  int32_t RaiseDegree(uint32_t n) { return DegreeElevate(n); }
  // Raises the degree to n (nothing when it is already n or more); the curve keeps its shape and
  // parameters.
  int32_t DegreeElevate(uint32_t n);

  // The curve's own NURBS record (null when empty). Callers may edit it in place; the curve
  // reads it afresh on every use.
  curve* GetGwNurbPointer() const;
  // A curve from its canonical data: `points` (count = sum of the multiplicities - degree - 1),
  // distinct knot values with their multiplicities, weights when rational (null or empty:
  // polynomial), the interval the knots are mapped onto when given. Form and knot type are
  // accepted and not needed.
  static int32_t CreateCanonical(const QkContext& context, uint32_t dimension, uint32_t degree,
                                 const QkTA<QkVector3d>& points, int32_t form,
                                 const QkTA<uint32_t>& multiplicities, const QkTA<double>& knots,
                                 int32_t knotType, const QkTA<double>* weights,
                                 const QkExtent1d* interval, QkBSplineCurve*& curve);
  // The canonical data back (weights empty for a polynomial curve; form 0, knot type 0).
  int32_t GetCanonical(uint32_t& degree, uint32_t& count, QkTA<QkVector3d>& points, int32_t& form,
                       QkTA<uint32_t>& multiplicities, QkTA<double>& knots, int32_t& knotType,
                       QkTA<double>& weights) const;
  // Replaces the curve by the canonical data (as CreateCanonical); unchanged on failure.
  int32_t SetCanonical(uint32_t dimension, uint32_t degree, const QkTA<QkVector3d>& points,
                       int32_t form, const QkTA<uint32_t>& multiplicities,
                       const QkTA<double>& knots, int32_t knotType, const QkTA<double>* weights,
                       const QkExtent1d* interval);
  // Control point `index`: form 0 Euclidean, form 1 multiplied by its weight; weight 1 for a
  // polynomial curve.
  int32_t GetControlPoint(uint32_t index, int form, QkVector3d& point, double& weight) const;
  // Sets control point `index` (form 1: given multiplied by the weight). A weight not above 0
  // keeps the pole's weight; a weight other than 1 makes a polynomial curve rational.
  int32_t SetControlPoint(uint32_t index, int form, const QkVector3d& point, double weight);
  // The control polygon of the piece over the interval.
  int32_t GetPolygon(const QkExtent1d& interval, QkTA<QkVector3d>& points) const;
  // The straight of degree 1 from start to end over [0, 1]; `flag` is accepted and not needed.
  static int32_t CreateLineSegment(const QkContext& context, uint32_t dimension,
                                   const QkVector3d& start, const QkVector3d& end,
                                   QkBSplineCurve*& curve, int flag);
  // Inserts each knot value once (values outside the open domain are left out); the curve keeps
  // its shape and parameters.
  int32_t InsertKnots(const QkTA<double>& knots);
  // Removes the inner knots whose removal keeps the curve within the tolerance (the Open CASCADE
  // build; elsewhere the curve stays as it is).
  int32_t RemoveExtraKnots(double tolerance);
  // Appends `piece` after the end of this curve (mode 1; the piece's parameters shifted to
  // follow on); a gap up to 1e-6 of the curves' size is closed at its midpoint, a larger one is
  // 1001. The piece is left unchanged, for the caller to delete.
  int32_t JoinWith(uint32_t mode, QkBSplineCurve* piece, uint32_t pieceMode, int flag);
  // One curve made of the list's curves in order, as JoinWith joins them.
  static int32_t CreateByJoining(const QkContext& context, const QkTA<QkBSplineCurve*>& curves,
                                 const void* joiningData, QkBSplineCurve*& joined);
  // Gives every curve of the list the first curve's natural interval, the highest degree and one
  // common knot vector (knots within `tolerance` of the interval's length taken as equal); each
  // keeps its shape. `value` is accepted and not needed.
  static int32_t SyncronizeKnotsOfCurves(QkTA<QkBSplineCurve*>& curves, double tolerance,
                                         double value);
  // 1 when `samples` + 1 points of the curve (at least 5) lie within the tolerance of one circle
  // through its ends and middle: its placement (origin at the centre, X axis towards the start,
  // Z axis along the turning sense), radius, and the start (0) and end angles in degrees.
  int IsArc(uint32_t samples, double tolerance, QkAxis2Placement& placement, double& radius,
            double& startDeg, double& endDeg) const;
  // The exact rational arc of the radius in the placement's X-Y plane from `startDeg` to
  // `endDeg`; `count` receives its number of control points. `flag` is accepted and not needed.
  static int32_t ApproximateArc(const QkContext& context, uint32_t dimension, uint32_t& count,
                                const QkAxis2Placement& placement, double radius,
                                double startDeg, double endDeg, int flag, QkBSplineCurve*& curve);

 protected:
  // Replaces the record by a copy of `record` (1002 without memory; unchanged on failure).
  int32_t LoadRecord(const curve* record);
  // The record checked for use: 1001 (reported) when empty or failing its checks.
  int32_t CheckedRecord(const curve*& record) const;
  // A fingerprint of the record (sizes, knots, poles, weights; 0 when empty): exact classes
  // compare it with the one taken when their fields last described the record.
  uint64_t RecordPrint() const;

  QkNurbCurveStore* m_nurb;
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

  // values[0] by EvaluatePoint; the first derivative by second-order differences of it (taken
  // below t for side 1 and at the interval's end, else about t); more derivatives are 1001.
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;
  int32_t EvaluatePoint(double t, QkVector3d& point) const override = 0;
  int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;
  QkExtent1d GetNaturalInterval() const override { return m_interval; }

 protected:
  QkExtent1d m_interval;
  double m_tolerance;
  double m_value;
};
