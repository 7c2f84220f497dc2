// The kernel's surfaces of revolution: the general one (a generator curve turned about the
// placement's axis) and the exact cone, cylinder, sphere and torus. The STEP UV domain holds
// the angle in degrees (u) and the generator's parameter (v).
#pragma once
#include <cmath>
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkEllipse.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"

class QkBSplineCurve;

class QkSurfOfRevolution : public QkBSplineSurface {
 public:
  // The generator (not owned) turned about the placement's Z axis over the STEP domain.
  QkSurfOfRevolution(const QkAxis2Placement& position, const QkBSplineCurve* generator,
                     const QkExtent2d& stepDomain)
      : m_makeNurbsGenCurve(0), m_generator(generator), m_revolutionValue(0),
        m_position(position), m_stepDomain(stepDomain), m_swapUV(0), m_polar(GetContext()) {}
  QkSurfOfRevolution(const QkSurfOfRevolution& other)
      : QkBSplineSurface(other), m_makeNurbsGenCurve(other.m_makeNurbsGenCurve),
        m_generator(other.m_generator), m_revolutionValue(other.m_revolutionValue),
        m_position(other.m_position), m_stepDomain(other.m_stepDomain),
        m_swapUV(other.m_swapUV), m_polar(GetContext()), m_synced(other.m_synced) {
    m_polar = other.m_polar;
  }
  QkSurfOfRevolution& operator=(const QkSurfOfRevolution& other) {
    QkBSplineSurface::operator=(other);
    m_makeNurbsGenCurve = other.m_makeNurbsGenCurve;
    m_generator = other.m_generator;
    m_revolutionValue = other.m_revolutionValue;
    m_position = other.m_position;
    m_stepDomain = other.m_stepDomain;
    m_swapUV = other.m_swapUV;
    m_polar = other.m_polar;
    m_synced = other.m_synced;
    return *this;
  }
  ~QkSurfOfRevolution() override {}

  int32_t GetType() const override { return 15020; }
  int IsKindOf(int32_t id) const override {
    return id == 15020 || id == 15002 || id == 15001 || id == 12060 || id == 11001;
  }
  int32_t DropPointFast(const QkVector3d& point, QkVector2d& uv, QkVector3d& onSurface) const override;  // stub: none
  int32_t EvaluateSTEP(const QkVector2d& uv, uint32_t derivatives, QkVector3d* values) const override;  // stub: none
  int32_t EvaluateSTEPPoint(const QkVector2d& uv, QkVector3d& point) const override;  // stub: none
  QkExtent2d GetSTEPUVDomain() const override { return m_stepDomain; }
  // These keep the same surface of revolution (or a part of it): the fields go on describing
  // it. SwapUV also turns the swap-UV flag over.
  int32_t Reverse(QkSurfParamType direction) override;
  int32_t Reparameterize(const QkExtent2d& domain) override;
  int32_t SwapUV() override;
  int32_t TrimWithDomain(const QkExtent2d& domain) override;
  int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const override;  // stub: none
  int IsBounded() const override { return 1; }
  // Slots 85 to 92.
  virtual int GetInsideOut() const { return 0; }
  virtual int32_t CreateDirectrixAtGeneratorParam(const QkContext& context, double v, QkCurve*& curve) const;  // stub: none
  virtual int32_t CreateGeneratorFromAngle(const QkContext& context, double angleDeg, QkCurve*& curve) const;  // stub: none
  virtual int32_t IntersectWithCone(const QkSurfOfRevolution& cone, double tolerance, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t IntersectWithSphere(const QkSurfOfRevolution& sphere, double tolerance, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t IntersectWithSurfOfRevolution(const QkSurfOfRevolution& other, double tolerance, QkTA<QkCurve*>& curves) const;  // stub: none
  virtual int32_t TransformPointToStartPlane(const QkVector3d& point, QkVector3d& onPlane) const;  // stub: none
  virtual int32_t CreateDirectrixFromPoint(const QkContext& context, const QkVector3d& point, QkCurve*& curve) const;  // stub: none

  int GetMakeNurbsGenCurve() const { return m_makeNurbsGenCurve; }
  const QkBSplineCurve* GetGenCurve() const { return m_generator; }
  int GetSwapUV() const { return m_swapUV; }
  const QkAxis2Placement& GetPosition() const { return m_position; }
  int HavePolarConversion() const { return m_polar.IsPolarConversionPossible(); }
  double GetStartAngleDeg() const { return m_stepDomain.GetMin().x; }
  double GetEndAngleDeg() const { return m_stepDomain.GetMax().x; }
  double GetGeneratorStartParam() const { return m_stepDomain.GetMin().y; }
  double GetGeneratorEndParam() const { return m_stepDomain.GetMax().y; }

 protected:
  // Transforms the record and, when the fields described it and the map is a similarity, the
  // placement too: `follows` then says so, with the map's scale and whether it mirrors; the
  // subclass scales its own fields and takes the new record's fingerprint.
  int32_t TransformFrame(const QkMatrix& matrix, double& scale, int& mirrored, int& follows);
  // Takes the new record's fingerprint after an edit that kept the surface, when the fields
  // described the record before it.
  int32_t KeepFields(int32_t rc, bool synced);

  int m_makeNurbsGenCurve;
  const QkBSplineCurve* m_generator;
  int m_revolutionValue;
  QkAxis2Placement m_position;
  QkExtent2d m_stepDomain;
  int m_swapUV;
  QkPolarConversion m_polar;
  // The record's fingerprint when the fields last described it.
  uint64_t m_synced = 0;
};

class QkCone : public QkSurfOfRevolution {
 public:
  // The cone about the placement's Z axis with the bottom radius at v = 0 and the side at
  // `angleDeg` to the axis, over the STEP domain (u in degrees, v the height).
  QkCone(const QkAxis2Placement& position, double bottomRadius, double angleDeg,
         const QkExtent2d& stepDomain, int insideOut);
  QkCone(const QkCone&) = default;
  QkCone& operator=(const QkCone&) = default;
  ~QkCone() override {}

  int32_t GetType() const override { return 15012; }
  int IsKindOf(int32_t id) const override {
    return id == 15012 || id == 15020 || id == 15002 || id == 15001 || id == 12060 ||
           id == 11001;
  }
  // Takes the domain (u in degrees, v the height) as the new STEP domain and rebuilds the
  // record over it; `domain` receives the domain kept (an inverted one is 1007).
  int32_t AdjustSTEPUVDomain(QkExtent2d& domain) override;
  int32_t ConvertUVFromSTEPToNURBS(const QkVector2d& uv, QkVector2d& out) const override;  // stub: none
  int32_t ConvertUVFromNURBSToSTEP(const QkVector2d& uv, QkVector2d& out) const override;  // stub: none
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t CreateOffsetSurface(const QkContext& context, double distance, QkSurface*& offset) const override;  // stub: none
  int32_t GlobalSurfaceIntersect(const QkSurface& other, double tolerance, QkTA<QkCurve*>& curves) const override;  // stub: none
  int32_t IntersectWithPlane(const QkVector3d& point, const QkVector3d& normal, QkTA<QkCurve*>& curves) const override;  // stub: none
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t STEPInversion(const QkVector3d& point, QkVector2d& uv) const override;  // stub: none
  int GetInsideOut() const override { return m_insideOut; }
  int32_t CreateGeneratorFromAngle(const QkContext& context, double angleDeg, QkCurve*& curve) const override;  // stub: none
  int32_t IntersectWithCone(const QkSurfOfRevolution& cone, double tolerance, QkTA<QkCurve*>& curves) const override;  // stub: none
  int32_t CreateDirectrixFromPoint(const QkContext& context, const QkVector3d& point, QkCurve*& curve) const override;  // stub: none
  // Slot 93: the side within 1e-12 degrees of the axis.
  virtual int IsCylinder() const { return (m_angle < 0.0 ? -m_angle : m_angle) < 1e-12 ? 1 : 0; }

  double GetBotRadius() const { return m_bottomRadius; }
  double GetTopRadius() const {
    return GetHeight() * std::tan(m_angle * 3.141592653589793 / 180.0) + m_bottomRadius;
  }
  double GetBotHeight() const { return 0.0; }
  double GetTopHeight() const { return GetHeight(); }
  // The extent of the STEP domain's v.
  double GetHeight() const;
  // The placement (Z the axis, the bottom circle in its X-Y plane), the bottom radius and the
  // angle in degrees between the side and the axis. 1001 once a scale that is not uniform, or an
  // edit of the record, has left the cone without them.
  int32_t GetCanonical(QkAxis2Placement& placement, double& radius, double& angleDeg) const;

 protected:
  // Builds the record from the fields (reported when it cannot).
  void BuildRecord();

 protected:
  double m_bottomRadius;
  double m_angle;
  int m_insideOut;
};

class QkCylinder : public QkCone {
 public:
  // The cylinder about the axis X x Y of the frame at `origin` (axes as SetCanonical makes
  // them; degenerate ones reported, 1007), u from 0 to 360 degrees, v from 0 to 1.
  QkCylinder(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
             double radius, int insideOut, int flag);
  QkCylinder(const QkCylinder&) = default;
  QkCylinder& operator=(const QkCylinder&) = default;
  ~QkCylinder() override {}

  int32_t GetType() const override { return 15013; }
  int IsKindOf(int32_t id) const override {
    return id == 15013 || id == 15012 || id == 15020 || id == 15002 || id == 15001 ||
           id == 12060 || id == 11001;
  }
  int32_t CoincidenceCheck(const QkSurface& other, double tolerance, int& coincident) const override;  // stub: none
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t UnionCoincidenceDomains(const QkSurface& other, double tolerance, QkExtent2d& domain) const override;  // stub: none
  int IsCylinder() const override { return 1; }

  double GetRadius() const { return m_bottomRadius; }
  // The placement (Z the axis) and the radius; 1001 as the cone's.
  int32_t GetCanonical(QkAxis2Placement& placement, double& radius) const;
};

class QkSphere : public QkSurfOfRevolution {
 public:
  // The sphere about the placement's origin; v runs in degrees from the north pole.
  QkSphere(const QkAxis2Placement& position, double radius, const QkExtent2d& stepDomain,
           int insideOut);
  QkSphere(const QkSphere&) = default;
  QkSphere& operator=(const QkSphere&) = default;
  ~QkSphere() override {}

  int32_t GetType() const override { return 15014; }
  int IsKindOf(int32_t id) const override {
    return id == 15014 || id == 15020 || id == 15002 || id == 15001 || id == 12060 ||
           id == 11001;
  }
  int GetInsideOut() const override { return m_insideOut; }
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t Transform(const QkMatrix& matrix) override;

  double GetRadius() const { return m_radius; }
  // The placement (centre and axes) and the radius; 1001 as the cone's.
  int32_t GetCanonical(QkAxis2Placement& placement, double& radius) const;
  double GetStartAngleDegFromNorthPole() const { return m_stepDomain.GetMin().y; }
  double GetEndAngleDegFromNorthPole() const { return m_stepDomain.GetMax().y; }

 private:
  void BuildRecord();

  double m_radius;
  int m_insideOut;
};

class QkTorus : public QkSurfOfRevolution {
 public:
  // The torus about the axis X x Y of the frame at `origin` (axes as SetCanonical makes them;
  // degenerate ones reported, 1007), over the UV box in degrees.
  QkTorus(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
          const QkExtent2d& uvDomain, double majorRadius, double minorRadius, int flag);
  QkTorus(const QkTorus&) = default;
  QkTorus& operator=(const QkTorus&) = default;
  ~QkTorus() override {}

  int32_t GetType() const override { return 15015; }
  int IsKindOf(int32_t id) const override {
    return id == 15015 || id == 15020 || id == 15002 || id == 15001 || id == 12060 ||
           id == 11001;
  }

  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t Transform(const QkMatrix& matrix) override;

  double GetMajorRadius() const { return m_majorRadius; }
  double GetMinorRadius() const { return m_minorRadius; }
  // The placement (Z the axis) and both radii; 1001 as the cone's.
  int32_t GetCanonical(QkAxis2Placement& placement, double& majorRadius, double& minorRadius) const;

 private:
  void BuildRecord();

  double m_majorRadius;
  double m_minorRadius;
};
