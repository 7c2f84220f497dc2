// The kernel's surface base, the periodic wrapper and the B-spline surface. The inline bodies
// are the defaults every surface class inherits unless it overrides them.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineSurface;
class QkCurve;
class QkMatrix;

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
  virtual int32_t Area(double tolerance, double& area) const;  // stub: later
  virtual int32_t CalculateBoundingBox(QkExtent3d& box, const QkExtent2d* domain) const;  // stub: later
  virtual int32_t CalculateContinuities(QkSurfParamType direction, QkTA<double>& breaks) const;  // stub: later
  virtual int32_t CoincidenceCheck(const QkSurface& other, double tolerance, int& coincident) const;  // stub: later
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
  virtual int32_t CreateIsoParametricCurve(const QkContext& context, QkSurfParamType direction, double value, QkCurve*& curve) const;  // stub: later
  virtual int32_t CreateMirrorSurface(const QkContext& context, const QkVector3d& point,
                                      const QkVector3d& normal, QkSurface*& mirror) const {
    (void)context;
    (void)point;
    (void)normal;
    (void)mirror;
    QK_REPORT(1001, 910);
    return 1001;
  }
  virtual int32_t CreateOffsetSurface(const QkContext& context, double distance, QkSurface*& offset) const;  // stub: later
  virtual int32_t CreateParallelProjectionCurves(const QkContext& context, const QkCurve& curve, const QkVector3d& direction, QkTA<QkCurve*>& curves) const;  // stub: later
  virtual int32_t CreatePlanarSectionCurves(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkTA<QkCurve*>& curves) const;  // stub: later
  virtual int32_t CreateSilhouetteCurves(const QkContext& context, const QkVector3d& direction, QkTA<QkCurve*>& curves) const;  // stub: later
  virtual int32_t CreateSurfaceRay(const QkVector3d& point, const QkVector3d& direction, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t DropCurve(const QkContext& context, const QkCurve& curve, double tolerance, QkCurve*& uvCurve) const;  // stub: later
  virtual int32_t DropPointFast(const QkVector3d& point, QkVector2d& uv, QkVector3d& onSurface) const {
    (void)point;
    (void)uv;
    (void)onSurface;
    return 1001;
  }
  virtual int32_t DropPointsToTangentPlane(const QkVector2d& uv, const QkTA<QkVector3d>& points, QkTA<QkVector2d>& uvs) const;  // stub: later
  virtual int32_t DropVectors(const QkVector2d& uv, const QkTA<QkVector3d>& vectors, QkTA<QkVector2d>& uvVectors) const;  // stub: later
  virtual int32_t EvaluateNormal(const QkVector2d& uv, QkVector3d& normal) const;  // stub: later
  virtual int32_t EvaluateNormalApprox(const QkVector2d& uv, QkVector3d& normal) const;  // stub: later
  // values[k] the point and derivatives in the kernel's order up to `derivatives`; the sides
  // take the limits from below (1) or above (2).
  virtual int32_t Evaluate(const QkVector2d& uv, uint32_t derivatives, int uSide, int vSide,
                           QkVector3d* values) const {
    (void)uv;
    (void)derivatives;
    (void)uSide;
    (void)vSide;
    (void)values;
    QK_REPORT(1001, 940);
    return 1001;
  }
  virtual int32_t EvaluateSimple(const QkVector2d& uv, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const;  // stub: later
  virtual int32_t EvaluateNormalAtSingularity(const QkVector2d& uv, QkVector3d& normal) const;  // stub: later
  virtual int32_t EvaluateGeometric(const QkVector2d& uv, QkVector3d& point, QkVector3d& normal, double& k1, double& k2) const;  // stub: later
  virtual int32_t EvaluateNormalSection(const QkVector2d& uv, const QkVector3d& direction, double& curvature) const;  // stub: later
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
  virtual int32_t EvaluateSTEP(const QkVector2d& uv, uint32_t derivatives, QkVector3d* values) const;  // stub: later
  virtual int32_t EvaluateSTEPPoint(const QkVector2d& uv, QkVector3d& point) const;  // stub: later
  virtual int32_t FindKnotsByMaxContinuity(QkSurfParamType direction, int32_t continuity, QkTA<double>& knots) const;  // stub: later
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
  virtual int32_t GetDomainWithContinuity(QkSurfParamType direction, int32_t continuity, QkTA<double>& breaks) const;  // stub: later
  virtual int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots) const;  // stub: later
  virtual QkExtent2d GetNaturalUVDomain() const {
    qkos_ErrorMessage(1001, __FILE__, 988, "ERR");
    return QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(0.0, 0.0));
  }
  virtual QkExtent2d GetSTEPUVDomain() const;  // stub: later
  virtual QkObject* GetOwner() const { return m_owner; }
  virtual int32_t GlobalCurveIntersect(const QkCurve& curve, double tolerance, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalCurveSolve(const QkCurve& curve, int32_t operation, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalLineIntersect(const QkVector3d& point, const QkVector3d& direction, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalPointSolve(const QkVector3d& point, const QkExtent2d& domain, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t GlobalSurfaceIntersect(const QkSurface& other, double tolerance, QkTA<QkCurve*>& curves) const;  // stub: later
  virtual int32_t GlobalSurfaceSolve(const QkSurface& other, int32_t operation, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LiftCurve(const QkContext& context, const QkCurve& uvCurve, QkCurve*& curve) const;  // stub: later
  virtual int32_t LocalCurveIntersect(const QkCurve& curve, const QkVector2d& uv, double t, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalCurveSolve(const QkCurve& curve, int32_t operation, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalLineIntersect(const QkVector3d& point, const QkVector3d& direction, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalPointSolve(const QkVector3d& point, const QkVector2d& start, QkVector2d& uv, QkVector3d& onSurface) const;  // stub: later
  virtual int32_t LocalSurfaceIntersect(const QkSurface& other, const QkVector2d& uv, const QkVector2d& otherUV, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalSurfaceSolve(const QkSurface& other, int32_t operation, const QkVector2d& uv, QkSolutionArray& solutions) const;  // stub: later
  virtual int32_t LocalSurfaceSurfaceIntersect(const QkSurface& other, const QkVector3d& point, QkSolutionArray& solutions) const;  // stub: later
  virtual int IsBounded() const { return 1; }
  virtual int IsClosed(const QkExtent2d& domain, QkSurfParamType direction, double* gap) const;  // stub: later
  virtual int IsPeriodic(QkSurfParamType direction) const;  // stub: later
  virtual int IsParallelToVector(const QkVector3d& vector) const {
    (void)vector;
    return 0;
  }
  virtual int IsSingularity(const QkVector2d& uv, QkSurfParamType& direction) const;  // stub: later
  virtual int32_t IntersectWithPlane(const QkVector3d& point, const QkVector3d& normal,
                                     QkTA<QkCurve*>& curves) const {
    (void)point;
    (void)normal;
    (void)curves;
    return 1001;
  }
  virtual int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const;  // stub: later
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
  virtual int32_t SimpleCoincidenceChecker(const QkSurface& other, double tolerance, int& coincident) const;  // stub: later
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
  virtual int32_t UnionCoincidenceDomains(const QkSurface& other, double tolerance, QkExtent2d& domain) const;  // stub: later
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

  // The point and first derivatives at uv.
  int32_t Evaluate1stDerivatives(const QkVector2d& uv, int uSide, int vSide, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const;  // stub: later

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

  int32_t Evaluate(const QkVector2d& uv, uint32_t derivatives, int uSide, int vSide, QkVector3d* values) const override;  // stub: later
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;  // stub: later
  int32_t GetDegree(QkSurfParamType direction) const override {
    return m_surface->GetDegree(direction);
  }
  int32_t GetDomainWithContinuity(QkSurfParamType direction, int32_t continuity,
                                  QkTA<double>& breaks) const override {
    return m_surface->GetDomainWithContinuity(direction, continuity, breaks);
  }
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots) const override {
    return m_surface->GetKnots(direction, knots);
  }
  // The wrapper's domain.
  QkExtent2d GetNaturalUVDomain() const override;
  int32_t LiftCurve(const QkContext& context, const QkCurve& uvCurve, QkCurve*& curve) const override;  // stub: later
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

// The kernel's B-spline surface. The stand-in keeps no B-spline record yet: its geometry
// members are stubs until the stand-in builds them.
class QkBSplineSurface : public QkSurface {
 public:
  QkBSplineSurface() : m_nurb(0), m_splineValues{0, 0}, m_form(QK_SURFACE_FORM_UNSPECIFIED) {}
  QkBSplineSurface(const QkBSplineSurface&) = default;
  QkBSplineSurface& operator=(const QkBSplineSurface&) = default;
  ~QkBSplineSurface() override {}

  int32_t GetType() const override { return 15002; }
  int IsKindOf(int32_t id) const override {
    return id == 15002 || id == 15001 || id == 12060 || id == 11001;
  }
  void AssertValid() const override;  // stub: later
  int32_t CalculateBoundingBox(QkExtent3d& box, const QkExtent2d* domain) const override;  // stub: later
  int32_t CopyAndAddAnalytics(const QkContext& context, QkSurface*& copy) const override;  // stub: later
  int32_t CreateIsoParametricCurve(const QkContext& context, QkSurfParamType direction, double value, QkCurve*& curve) const override;  // stub: later
  int32_t CreateMirrorSurface(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkSurface*& mirror) const override;  // stub: later
  int32_t Evaluate(const QkVector2d& uv, uint32_t derivatives, int uSide, int vSide, QkVector3d* values) const override;  // stub: later
  int32_t EvaluateSimple(const QkVector2d& uv, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const override;  // stub: later
  int32_t EvaluateApprox1stDerivatives(const QkVector2d& uv, int uSide, int vSide, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const override;  // stub: later
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;  // stub: later
  int32_t GetDegree(QkSurfParamType direction) const override;  // stub: later
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots) const override;  // stub: later
  QkExtent2d GetNaturalUVDomain() const override;  // stub: later
  int IsParallelToVector(const QkVector3d& vector) const override;  // stub: later
  int PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const override;  // stub: later
  int32_t Reverse(QkSurfParamType direction) override;  // stub: later
  int32_t Reparameterize(const QkExtent2d& domain) override;  // stub: later
  int32_t SplitAt(QkSurfParamType direction, double value, QkSurface*& first, QkSurface*& second) override;  // stub: later
  int32_t WriteToFile(const char* path, int mode, int version) const override;  // stub: none
  void OutputGraphics() const override;  // stub: none
  void DrawUV() const override;  // stub: none
  void Draw() const override;  // stub: none
  void DrawPolygon() const override;  // stub: none
  // Slots 80 to 84.
  virtual int32_t CalculatePartialNetValues(const QkVector2d& uv, QkTA<double>& values) const;  // stub: later
  virtual int32_t DegreeElevate(QkSurfParamType direction, uint32_t n);  // stub: later
  virtual int32_t DegreeReduction(QkSurfParamType direction, double tolerance);  // stub: later
  virtual int32_t MakeNurb(const QkContext& context, QkBSplineSurface*& nurb) const;  // stub: later
  virtual int32_t STEPInversion(const QkVector3d& point, QkVector2d& uv) const;  // stub: later

  QkBSplineSurfaceForm GetBSplineSurfaceForm() const { return m_form; }
  void SetBSplineSurfaceForm(QkBSplineSurfaceForm form) { m_form = form; }

 protected:
  uint64_t m_nurb;
  uint32_t m_splineValues[2];
  QkBSplineSurfaceForm m_form;
};
