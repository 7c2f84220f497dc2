// The kernel's surface base, the periodic wrapper and the B-spline surface. The inline bodies
// are the defaults every surface class inherits unless it overrides them.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkCurve;
class QkMatrix;
struct QkNurbSurfaceStore;

class QkSurface : public QkAObject {
 public:
  QkSurface() : m_owner(nullptr) {}
  // The attributes as the kernel copies them; no owner.
  QkSurface(const QkSurface& other) : QkAObject(other), m_owner(nullptr) {}
  QkSurface& operator=(const QkSurface& other) {
    QkAObject::operator=(other);
    m_owner = other.m_owner;
    return *this;
  }
  ~QkSurface() override {}

  // Slots 0 to 5: destructor, Notify, GetType, IsKindOf, Dump, AssertValid.
  int32_t GetType() const override { return 15001; }
  int IsKindOf(int32_t id) const override { return id == 15001 || id == 12060 || id == 11001; }
  // Slots 6 to 79.
  virtual int32_t AdjustSTEPUVDomain(QkExtent2d& domain) {
    (void)domain;
    qkos_ErrorMessage(1001, __FILE__, 899, "ERR");
    return 1001;
  }
  virtual int32_t Area(double tolerance, double& area) const;  // stub: none
  // A box holding the surface over the domain, widened into `box` (which the caller starts
  // empty); the pseudo box, when given, is widened by the same points; `matrix` is accepted and
  // not needed.
  virtual int32_t CalculateBoundingBox(const QkExtent2d& domain, QkExtent3d& box, QkPseudoBox* pseudoBox, const QkMatrix* matrix) const;
  // The continuity (QkContinuityType) across each inner knot of the direction in `perKnot`, the
  // least of them in `overall` (QK_CONTINUITY_C2 without inner knots).
  virtual int32_t CalculateContinuities(QkSurfParamType direction, QkContinuityType& overall, QkTA<QkContinuityType>& perKnot) const;
  virtual int32_t CoincidenceCheck(const QkSurface& other, double tolerance, int& coincident) const;  // stub: none
  virtual int32_t ConvertUVFromSTEPToNURBS(const QkVector2d& uv, QkVector2d& out) const {
    out = uv;
    return 1000;
  }
  virtual int32_t ConvertUVFromNURBSToSTEP(const QkVector2d& uv, QkVector2d& out) const {
    out = uv;
    return 1000;
  }
  virtual int32_t Copy(const QkContext& context, QkSurface*& copy) const {
    (void)context;
    (void)copy;
    qkos_ErrorMessage(1001, __FILE__, 1047, "ERR");
    return 1001;
  }
  virtual int32_t CopyAndAddAnalytics(const QkContext& context, QkSurface*& copy) const {
    int32_t rc = Copy(context, copy);
    if (rc != 1000) QK_REPORT(rc, 1056);
    return rc;
  }
  // The curve along which the parameter `direction` (u or v) has the value, over the other
  // parameter's natural interval (or `interval`): exact for a B-spline surface, else an
  // approximation within the tolerance.
  virtual int32_t CreateIsoParametricCurve(const QkContext& context, QkSurfParamType direction, double value, double tolerance, QkBSplineCurve*& curve, const QkExtent1d* interval) const;
  virtual int32_t CreateMirrorSurface(const QkContext& context, const QkVector3d& point,
                                      const QkVector3d& normal, QkSurface*& mirror) const {
    (void)context;
    (void)point;
    (void)normal;
    (void)mirror;
    QK_REPORT(1001, 910);
    return 1001;
  }
  virtual int32_t CreateOffsetSurface(const QkContext& context, double distance, QkSurface*& offset) const;  // stub: none
  // The curve projected onto the surface over the domain along the direction: samples of the
  // curve hit along the direction, chained into branches by continuity, each fitted within the
  // tolerance (the second of the three; null: 1e-6 of the surface's size) and checked; one curve
  // per branch in curve order appended to `curves` (the caller's). `uvCurves`, when given,
  // receives their parameter-space images. The first and third tolerances are accepted and not
  // needed. No hit: nothing appended and 1000.
  virtual int32_t CreateParallelProjectionCurves(const QkContext& context, const QkExtent2d& domain, const QkCurve& curve, const QkVector3d& direction, const double* tolerance1, const double* tolerance2, const double* tolerance3, QkTA<QkCurve*>& curves, QkTA<QkCurve*>* uvCurves) const;
  virtual int32_t CreatePlanarSectionCurves(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t CreateSilhouetteCurves(const QkContext& context, const QkVector3d& direction, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t CreateSurfaceRay(const QkVector3d& point, const QkVector3d& direction, QkSolutionArray& solutions) const;  // stub: none
  // The parameter-space images of the curve over the interval, one per piece between seam
  // crossings, each inside the domain; `distance` the largest distance of the curve from the
  // surface.
  virtual int32_t DropCurve(const QkContext& context, const QkExtent2d& domain, const QkCurve& curve, const QkExtent1d& interval, double tolerance, double& distance, double& second, QkTA<QkBSplineCurve*>& uvCurves) const;
  virtual int32_t DropPointFast(const QkVector3d& point, QkVector2d& uv, QkVector3d& onSurface) const {
    (void)point;
    (void)uv;
    (void)onSurface;
    return 1001;
  }
  virtual int32_t DropPointsToTangentPlane(const QkVector2d& uv, const QkTA<QkVector3d>& points, QkTA<QkVector2d>& uvs) const;  // stub: none
  virtual int32_t DropVectors(const QkVector2d& uv, const QkTA<QkVector3d>& vectors, QkTA<QkVector2d>& uvVectors) const;  // stub: none
  // The unit normal du x dv (sides as Evaluate); where it vanishes (a pole, a collapsed side)
  // its limit from inside the domain.
  virtual int32_t EvaluateNormal(const QkVector2d& uv, int uSide, int vSide, QkVector3d& normal) const;
  virtual int32_t EvaluateNormalApprox(const QkVector2d& uv, QkVector3d& normal) const;  // stub: none
  // The point and first derivatives (at most one in each direction): values[0] the point;
  // one asked derivative in values[1]; both: dv in values[1], du in values[2] and, unless
  // `noMixed`, the mixed derivative in values[3]. The sides take the limits from below (1) or
  // above (2).
  virtual int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives,
                           int uSide, int vSide, int noMixed, QkVector3d* values) const {
    (void)uv;
    (void)uDerivatives;
    (void)vDerivatives;
    (void)noMixed;
    (void)uSide;
    (void)vSide;
    (void)values;
    QK_REPORT(1001, 940);
    return 1001;
  }
  virtual int32_t EvaluateSimple(const QkVector2d& uv, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const;  // stub: none
  virtual int32_t EvaluateNormalAtSingularity(const QkVector2d& uv, QkVector3d& normal) const;  // stub: none
  virtual int32_t EvaluateGeometric(const QkVector2d& uv, QkVector3d& point, QkVector3d& normal, double& k1, double& k2) const;  // stub: none
  virtual int32_t EvaluateNormalSection(const QkVector2d& uv, const QkVector3d& direction, double& curvature) const;  // stub: none
  virtual int32_t EvaluateApprox1stDerivatives(const QkVector2d& uv, int uSide, int vSide,
                                               QkVector3d& point, QkVector3d& du,
                                               QkVector3d& dv) const {
    return Evaluate1stDerivatives(uv, uSide, vSide, point, du, dv);
  }
  virtual int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const {
    (void)uv;
    (void)point;
    QK_REPORT(1001, 963);
    return 1001;
  }
  virtual int32_t EvaluateSTEP(const QkVector2d& uv, uint32_t derivatives, QkVector3d* values) const;  // stub: none
  virtual int32_t EvaluateSTEPPoint(const QkVector2d& uv, QkVector3d& point) const;  // stub: none
  virtual int32_t FindKnotsByMaxContinuity(QkSurfParamType direction, int32_t continuity, QkTA<double>& knots) const;  // stub: none
  virtual int32_t FindSingularities(QkTA<QkVector2d>& singularities) const {
    (void)singularities;
    QK_REPORT(1001, 972);
    return 1001;
  }
  virtual int32_t GetDegree(QkSurfParamType direction) const {
    (void)direction;
    QK_REPORT(1001, 980);
    return 1001;
  }
  // The domain over which the surface has the continuity: the natural UV domain.
  virtual int32_t GetDomainWithContinuity(int32_t continuity, QkExtent2d& domain) const;
  // The distinct knot values of the direction (replacing the array's content) and, when asked,
  // their multiplicities; a surface without knots of its own answers the natural domain's ends
  // with multiplicity degree + 1.
  virtual int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const;
  virtual QkExtent2d GetNaturalUVDomain() const {
    qkos_ErrorMessage(1001, __FILE__, 988, "ERR");
    return QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(0.0, 0.0));
  }
  // The natural UV domain (surfaces of revolution answer their STEP domain).
  virtual QkExtent2d GetSTEPUVDomain() const { return GetNaturalUVDomain(); }
  virtual QkObject* GetOwner() const { return m_owner; }
  virtual int32_t GlobalCurveIntersect(const QkCurve& curve, double tolerance, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalCurveSolve(const QkCurve& curve, int32_t operation, QkSolutionArray& solutions) const;  // stub: none
  // Every hit of the line point + t * direction inside the domain (and inside *range when given)
  // in order of t, a tangent hit once: values 0 and 1 (u, v), 2 to 4 the point, 6 t (end 0 of
  // each solution; kind 1). `flag` is accepted and not needed.
  virtual int32_t GlobalLineIntersect(const QkExtent2d& domain, const QkVector3d& point, const QkVector3d& direction, const QkExtent1d* range, int32_t flag, double tolerance, QkSolutionArray& solutions) const;
  // Operation 3: the closest points of `point` over the UV box (see the table of selector
  // values): requested 1 every global minimum within the tolerance of the best (both copies on a
  // seam, a row of equal minima as its two ends), 0 the best only; none farther than *bound
  // when a bound is given.
  virtual int32_t GlobalPointSolve(const QkExtent2d& domain, int32_t operation, const QkVector3d& point, double tolerance, const double* bound, int32_t requested, QkSolutionArray& solutions) const;
  virtual int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t GlobalSurfaceIntersect(const QkSurface& other, double tolerance, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t GlobalSurfaceSolve(const QkSurface& other, int32_t operation, QkSolutionArray& solutions) const;  // stub: none
  // The model-space image of the UV curve over the interval, within the tolerance (`achieved`
  // the deviation reached).
  virtual int32_t LiftCurve(const QkContext& context, const QkExtent2d& domain, const QkBSplineCurve& uvCurve, const QkExtent1d& interval, double tolerance, double& achieved, QkBSplineCurve*& curve, int flag) const;
  virtual int32_t LocalCurveIntersect(const QkCurve& curve, const QkVector2d& uv, double t, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalCurveSolve(const QkCurve& curve, int32_t operation, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalLineIntersect(const QkVector3d& point, const QkVector3d& direction, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalPointSolve(const QkVector3d& point, const QkVector2d& start, QkVector2d& uv, QkVector3d& onSurface) const;  // stub: none
  virtual int32_t LocalSurfaceIntersect(const QkSurface& other, const QkVector2d& uv, const QkVector2d& otherUV, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalSurfaceSolve(const QkSurface& other, int32_t operation, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: none
  virtual int32_t LocalSurfaceSurfaceIntersect(const QkSurface& other, const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: none
  virtual int IsBounded() const { return 1; }
  // 1 when the domain's two boundary iso-curves across the direction coincide within 1e-9 of
  // the surface's size (at least 1e-9); `gap`, when given, receives their largest distance.
  virtual int IsClosed(const QkExtent2d& domain, QkSurfParamType direction, double* gap) const;
  // 1 when closed in the direction over the natural domain with the tangent plane running on.
  virtual int IsPeriodic(QkSurfParamType direction) const;
  virtual int IsParallelToVector(const QkVector3d& vector) const {
    (void)vector;
    return 0;
  }
  // 1 when uv lies on a side of the natural domain that collapses to a point; `direction` the
  // parameter that is constant along that side.
  virtual int IsSingularity(const QkVector2d& uv, QkSurfParamType& direction) const;
  virtual int32_t IntersectWithPlane(const QkVector3d& point, const QkVector3d& normal,
                                     QkTA<QkCurve*>& curves) const {
    (void)point;
    (void)normal;
    (void)curves;
    return 1001;
  }
  // A finite, non-empty natural domain and finite points and derivatives over a 9 x 9 grid (the
  // B-spline surface checks its record); 0 with `failed` set otherwise.
  virtual int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const;
  virtual int32_t Reverse(QkSurfParamType direction) {
    (void)direction;
    qkos_ErrorMessage(1001, __FILE__, 1065, "ERR");
    return 1001;
  }
  virtual int32_t Reparameterize(const QkExtent2d& domain) {
    (void)domain;
    qkos_ErrorMessage(1001, __FILE__, 1102, "ERR");
    return 1001;
  }
  virtual int32_t SimpleCoincidenceChecker(const QkSurface& other, double tolerance, int& coincident) const;  // stub: none
  virtual int32_t SplitAt(QkSurfParamType direction, double value, QkSurface*& first,
                          QkSurface*& second) {
    (void)direction;
    (void)value;
    (void)first;
    (void)second;
    qkos_ErrorMessage(1001, __FILE__, 1094, "ERR");
    return 1001;
  }
  virtual int32_t SwapUV() {
    qkos_ErrorMessage(1001, __FILE__, 1081, "ERR");
    return 1001;
  }
  virtual int32_t Transform(const QkMatrix& matrix) {
    (void)matrix;
    qkos_ErrorMessage(1001, __FILE__, 1021, "ERR");
    return 1001;
  }
  virtual int32_t TrimWithDomain(const QkExtent2d& domain) {
    (void)domain;
    qkos_ErrorMessage(1001, __FILE__, 1073, "ERR");
    return 1001;
  }
  virtual int32_t UnionCoincidenceDomains(const QkSurface& other, double tolerance, QkExtent2d& domain) const;  // stub: none
  virtual int32_t WriteToFile(const char* path, int mode, int version) const {
    (void)path;
    (void)mode;
    (void)version;
    return 1001;
  }
  virtual void OutputGraphics() const;  // stub: none
  virtual void DrawUV() const;  // stub: none
  virtual void Draw() const { qkos_ErrorMessage(1001, __FILE__, 1030, "ERR"); }
  virtual void DrawPolygon() const { qkos_ErrorMessage(1001, __FILE__, 1038, "ERR"); }

  // The intersection with `other` traced from seed pairs (uvs[i] on this surface over `domain`,
  // otherUVs[i] on `other` over `otherDomain`): the branch through every seed, walked by OCCT
  // from the first seed and chained in seed order into one 3D B-spline through every seed
  // within the tolerance, running along `direction` at the first seed, closed when the first
  // and last seeds coincide. `uvCurve` and `otherUVCurve` are its parameter-space images, inside
  // the domains (a closed surface's image runs on across its seam); `type` 1 transversal, 2
  // tangential (normals within `angle` radians at every seed); `deviation` the largest distance
  // of the curve from either surface. The three curves are the caller's. 1001 when the lists
  // differ in length or hold fewer than two seeds, a seed is not finite or lies farther than
  // 10 x tolerance from the other surface, or no branch passes all seeds in order; nothing is
  // handed out then. `reserved1`, `reserved2` and `flag` are accepted and not needed.
  int32_t PointBasedSurfaceIntersect(const QkContext& context, const QkExtent2d& domain,
                                     const QkSurface* other, const QkExtent2d& otherDomain,
                                     const QkTA<QkVector2d>& uvs, const QkTA<QkVector2d>& otherUVs,
                                     const void* reserved1, const void* reserved2,
                                     const QkVector3d& direction, double tolerance, double angle,
                                     int32_t flag, QkBSplineCurve*& curve,
                                     QkBSplineCurve*& uvCurve, QkBSplineCurve*& otherUVCurve,
                                     int32_t& type, double& deviation) const;

  // The point and first derivatives at uv.
  int32_t Evaluate1stDerivatives(const QkVector2d& uv, int uSide, int vSide, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const;

  // The closest point of the surface to `point` over its natural domain: found 1 with its UV,
  // the point and the distance.
  int32_t ClosestPoint(const QkVector3d& point, int& found, QkVector2d& uv, QkVector3d& closest, double& distance) const;

  void SetOwner(QkObject* owner) { m_owner = owner; }

 protected:
  QkObject* m_owner;
};

// A surface seen over a domain, with its closure in u and v noted at construction. The
// wrapped surface is not owned.
class QkPeriodicSurface : public QkSurface {
 public:
  QkPeriodicSurface(const QkSurface& surface, const QkExtent2d& domain)
      : m_surface(&surface), m_domain(domain), m_closedInU(0), m_closedInV(0) {
    if (surface.IsClosed(domain, QK_U_PARAM, nullptr)) m_closedInU = 1;
    if (surface.IsClosed(domain, QK_V_PARAM, nullptr)) m_closedInV = 1;
  }
  QkPeriodicSurface(const QkPeriodicSurface&) = default;
  ~QkPeriodicSurface() override {}

  // The wrapped surface's, at the parameter taken into its natural domain by whole periods in
  // each direction the wrapper found closed.
  int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives, int uSide, int vSide, int noMixed, QkVector3d* values) const override;
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;
  int32_t GetDegree(QkSurfParamType direction) const override {
    return m_surface->GetDegree(direction);
  }
  int32_t GetDomainWithContinuity(int32_t continuity, QkExtent2d& domain) const override {
    return m_surface->GetDomainWithContinuity(continuity, domain);
  }
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                   QkTA<uint32_t>* multiplicities) const override {
    return m_surface->GetKnots(direction, knots, multiplicities);
  }
  // The wrapper's domain.
  QkExtent2d GetNaturalUVDomain() const override;
  int32_t LiftCurve(const QkContext& context, const QkExtent2d& domain, const QkBSplineCurve& uvCurve, const QkExtent1d& interval, double tolerance, double& achieved, QkBSplineCurve*& curve, int flag) const override;

 private:
  // uv taken into the wrapped surface's natural domain by whole periods.
  QkVector2d Wrap(const QkVector2d& uv) const;

 public:
  int IsSingularity(const QkVector2d& uv, QkSurfParamType& direction) const override {
    (void)uv;
    (void)direction;
    return 0;
  }

  const QkSurface* GetSurface() const { return m_surface; }
  const QkExtent2d& GetDomain() const { return m_domain; }
  int IsClosedInU() const { return m_closedInU; }
  int IsClosedInV() const { return m_closedInV; }

 private:
  const QkSurface* m_surface;
  QkExtent2d m_domain;
  int m_closedInU;
  int m_closedInV;
};

// The kernel's B-spline surface: it owns a private copy of one NURBS `surface` record of
// Varnex_Gexa_Fenn (never borrowed) and evaluates with the library's evaluator; its natural UV
// domain is the record's. A surface built empty, or whose copy ran out of memory, holds no
// record: its geometry members answer 1001.
class QkBSplineSurface : public QkSurface {
 public:
  QkBSplineSurface() : m_nurb(nullptr), m_splineValues{0, 0}, m_form(QK_SURFACE_FORM_UNSPECIFIED) {}
  // A copy of the NURBS `surface` record (it may be released after the call); an unreadable
  // record, or no memory, leaves the surface empty (reported).
  explicit QkBSplineSurface(const void* record);
  QkBSplineSurface(const QkBSplineSurface& other);
  QkBSplineSurface& operator=(const QkBSplineSurface& other);
  ~QkBSplineSurface() override;

  int32_t GetType() const override { return 15002; }
  int IsKindOf(int32_t id) const override {
    return id == 15002 || id == 15001 || id == 12060 || id == 11001;
  }
  void AssertValid() const override;
  int32_t CalculateBoundingBox(const QkExtent2d& domain, QkExtent3d& box, QkPseudoBox* pseudoBox, const QkMatrix* matrix) const override;
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t CopyAndAddAnalytics(const QkContext& context, QkSurface*& copy) const override;
  int32_t CreateIsoParametricCurve(const QkContext& context, QkSurfParamType direction, double value, double tolerance, QkBSplineCurve*& curve, const QkExtent1d* interval) const override;
  int32_t CreateMirrorSurface(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkSurface*& mirror) const override;  // stub: none
  int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives, int uSide, int vSide, int noMixed, QkVector3d* values) const override;
  int32_t EvaluateSimple(const QkVector2d& uv, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const override;  // stub: none
  int32_t EvaluateApprox1stDerivatives(const QkVector2d& uv, int uSide, int vSide, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const override;
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;
  int32_t GetDegree(QkSurfParamType direction) const override;
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;
  QkExtent2d GetNaturalUVDomain() const override;
  int IsParallelToVector(const QkVector3d& vector) const override;  // stub: none
  int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const override;
  int32_t Reverse(QkSurfParamType direction) override;
  int32_t Reparameterize(const QkExtent2d& domain) override;
  int32_t SplitAt(QkSurfParamType direction, double value, QkSurface*& first, QkSurface*& second) override;
  int32_t SwapUV() override;
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t TrimWithDomain(const QkExtent2d& domain) override;
  int32_t WriteToFile(const char* path, int mode, int version) const override;  // stub: none
  void OutputGraphics() const override;  // stub: none
  void DrawUV() const override;  // stub: none
  void Draw() const override;  // stub: none
  void DrawPolygon() const override;  // stub: none
  // Slots 80 to 84.
  virtual int32_t CalculatePartialNetValues(const QkVector2d& uv, QkTA<double>& values) const;  // stub: none
  virtual int32_t DegreeElevate(QkSurfParamType direction, uint32_t n);  // stub: none
  virtual int32_t DegreeReduction(QkSurfParamType direction, double tolerance);  // stub: none
  // A plain B-spline surface with a copy of the record.
  virtual int32_t MakeNurb(const QkContext& context, QkBSplineSurface*& nurb) const;
  virtual int32_t STEPInversion(const QkVector3d& point, QkVector2d& uv) const;  // stub: none

  QkBSplineSurfaceForm GetBSplineSurfaceForm() const { return m_form; }
  void SetBSplineSurfaceForm(QkBSplineSurfaceForm form) { m_form = form; }

  // The surface's own NURBS record (null when empty); callers may edit it in place.
  surface* GetGwNurbPointer() const;
  // Loads a copy of the record (mode 3; other modes 1001); unchanged on failure.
  int32_t SetFromGwNurb(const surface* nurb, int mode);
  // The number of control points along the direction.
  uint32_t GetNumberControlPoints(QkSurfParamType direction) const;
  // A surface from its canonical data: the net with the v index running fastest (entry
  // j + nv * i is row i along u, column j along v), the distinct knot values with their
  // multiplicities in u and v, weights (null or empty: polynomial) and the domain the knots
  // are mapped onto when given. Form and knot type are accepted and not needed.
  static int32_t CreateCanonical(const QkContext& context, uint32_t uDegree, uint32_t vDegree,
                                 const QkTA<QkVector3d>& points, int32_t form,
                                 const QkTA<uint32_t>& uMultiplicities,
                                 const QkTA<uint32_t>& vMultiplicities,
                                 const QkTA<double>& uKnots, const QkTA<double>& vKnots,
                                 int32_t knotType, const QkTA<double>* weights,
                                 const QkExtent2d* domain, QkBSplineSurface*& surface);
  // The canonical data back (net as CreateCanonical takes it; weights empty when polynomial;
  // form 0, knot type 0).
  int32_t GetCanonical(uint32_t& uDegree, uint32_t& vDegree, uint32_t& uCount, uint32_t& vCount,
                       QkTA<QkVector3d>& points, int32_t& form,
                       QkTA<uint32_t>& uMultiplicities, QkTA<uint32_t>& vMultiplicities,
                       QkTA<double>& uKnots, QkTA<double>& vKnots, int32_t& knotType,
                       QkTA<double>& weights) const;
  // The bilinear patch with corners p00 (u 0, v 0), p01 (u 0, v 1), p10 and p11 over [0, 1]^2.
  static int32_t CreateBilinearSurface(const QkContext& context, const QkVector3d& p00,
                                       const QkVector3d& p01, const QkVector3d& p10,
                                       const QkVector3d& p11, QkBSplineSurface*& surface);
  // Skinning: a surface through compatible sections (one degree, one knot vector, as
  // QkBSplineCurve::SyncronizeKnotsOfCurves leaves them). Section i becomes the iso-curve at
  // parameters[i] in `direction` (QK_V_PARAM: S(u, parameters[i]) is section i), interpolated
  // across with `degree` (fewer sections: their count - 1) on knots averaged from the
  // parameters. `compatible` must be 1, the tolerance 0, the start and end curves and both
  // slots null, `flag` 0. 1001 for incompatible or non-finite sections, parameters that do
  // not rise, fewer than 2 or more than 1,000 sections; 1002 without memory; on any failure
  // `surface` is null. Without OCCT 1001 "not available in this build".
  static int32_t CreateSkinnedSurface(const QkContext& context,
                                      const QkTA<QkBSplineCurve*>& sections, int compatible,
                                      QkSurfParamType direction, double tolerance,
                                      const QkBSplineCurve* startCurve,
                                      const QkBSplineCurve* endCurve, int flag,
                                      const QkTA<double>& parameters, QkSurface* slots[2],
                                      QkBSplineSurface*& surface, uint32_t degree);
  // Corner filling: the sides (curves in order, each used with its orientation, lying on its
  // support surface along its UV curve) must close within `tolerance`, else 1001. Three or four
  // sides give one patch (constrained filling tangent to the supports); more sides one quad patch
  // per corner between two sides, around the centre, each bounded by the halves of its two
  // sides and two inner curves. The filling is made in the corner's own frame, its boundaries
  // approximated to 1e-5 of the corner's size (the largest distance between two sides' starts),
  // so that a corner comes out the same patches, moved and scaled, wherever it lies and whatever
  // its size. Each side lies within the larger of the tolerance and 2e-5 of the corner's size of
  // a patch whose normal there is parallel to the side's support's within `angle`, at 20 points
  // per side, else 1001 and no patch (a corner more than 50,000 times the tolerance across may
  // so have its sides farther than the tolerance from its patches).
  // The supports must be B-spline surfaces and the UV curves B-spline curves. The patches are
  // appended to `patches` and belong to the caller. Without OCCT 1001 "not available in this
  // build".
  static int32_t CreateCornerBlend(const QkContext& context, const QkTA<QkCurve*>& curves,
                                   const QkTA<QkOrTy>& orientations,
                                   const QkTA<QkBSplineCurve*>& uvCurves,
                                   const QkTA<QkSurface*>& surfaces, double tolerance,
                                   double angle, QkTA<QkBSplineSurface*>& patches);
  // The same corner as one surface: three or four sides give CreateCornerBlend's one patch, its
  // sides held as there; more sides one plate through all of them, tangent to their supports, as
  // a B-spline surface over a box that holds the sides (the face's edges trim it), its normal on
  // the side round which the sides run counter-clockwise, made in the corner's frame and aimed
  // at the larger of the tolerance and 1e-4 of the corner's size. Each side of a plate lies
  // within the larger of ten times the tolerance and 1e-3 of the corner's size of it and is
  // tangent to its support within `angle` at 20 points, else 1001 and no surface. The surface
  // belongs to the caller. Without OCCT 1001 "not available in this build".
  static int32_t CreateCornerBlendSurface(const QkContext& context, const QkTA<QkCurve*>& curves,
                                          const QkTA<QkOrTy>& orientations,
                                          const QkTA<QkBSplineCurve*>& uvCurves,
                                          const QkTA<QkSurface*>& surfaces, double tolerance,
                                          double angle, QkBSplineSurface*& surface);

 protected:
  // Replaces the record by a copy of `record` (1002 without memory; unchanged on failure).
  int32_t LoadRecord(const surface* record);
  // The record checked for use: 1001 (reported) when empty or failing its checks.
  int32_t CheckedRecord(const surface*& record) const;
  // A fingerprint of the record (sizes, knots, poles, weights; 0 when empty).
  uint64_t RecordPrint() const;

  QkNurbSurfaceStore* m_nurb;
  uint32_t m_splineValues[2];
  QkBSplineSurfaceForm m_form;
};
