// The kernel's exact plane: origin + u su X + v sv Y over a UV domain.
#pragma once
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"
#include "qk/QkVector2d.h"

class QkPlane : public QkBSplineSurface {
 public:
  // The plane through `point` with the normal: X and Y axes perpendicular to it (Y = normal x
  // X), UV scale (1, 1), an empty UV domain. A zero normal is reported (1007) and leaves the
  // plane z = point.z.
  QkPlane(const QkVector3d& point, const QkVector3d& normal);
  // Axes set as QkAxis2Placement::SetCanonical sets them (degenerate axes reported, 1007).
  QkPlane(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
          const QkVector2d& uvScale, const QkExtent2d& uvDomain);
  QkPlane(const QkPlane&) = default;
  QkPlane& operator=(const QkPlane&) = default;
  ~QkPlane() override {}

  int32_t GetType() const override { return 15011; }
  int IsKindOf(int32_t id) const override {
    return id == 15011 || id == 15002 || id == 15001 || id == 12060 || id == 11001;
  }
  int32_t AdjustSTEPUVDomain(QkExtent2d& domain) override;  // stub: none
  int32_t CoincidenceCheck(const QkSurface& other, double tolerance, int& coincident) const override;  // stub: none
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t CreateOffsetSurface(const QkContext& context, double distance, QkSurface*& offset) const override;  // stub: none
  int32_t CreateSurfaceRay(const QkVector3d& point, const QkVector3d& direction, QkSolutionArray& solutions) const override;  // stub: none
  // The foot of the point on the plane and its UV (exact).
  int32_t DropPointFast(const QkVector3d& point, QkVector2d& uv, QkVector3d& onSurface) const override;
  // The UV domain (empty for an unbounded plane, whose record spans [0, 1]^2).
  QkExtent2d GetNaturalUVDomain() const override { return m_domain; }
  QkExtent2d GetSTEPUVDomain() const override { return m_domain; }
  int32_t GlobalLineIntersect(const QkExtent2d& domain, const QkVector3d& point, const QkVector3d& direction, const QkExtent1d* range, int32_t flag, double tolerance, QkSolutionArray& solutions) const override;
  int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const override;  // stub: none
  int32_t GlobalSurfaceIntersect(const QkSurface& other, double tolerance, QkTA<QkCurve*>& curves) const override;  // stub: none
  // 1 when the UV domain is not empty.
  int IsBounded() const override;
  int32_t IntersectWithPlane(const QkVector3d& point, const QkVector3d& normal, QkTA<QkCurve*>& curves) const override;  // stub: none
  // The fields follow the record after each of these.
  int32_t Reparameterize(const QkExtent2d& domain) override;
  int32_t Reverse(QkSurfParamType direction) override;
  int32_t SwapUV() override;
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t TrimWithDomain(const QkExtent2d& domain) override;
  int32_t UnionCoincidenceDomains(const QkSurface& other, double tolerance, QkExtent2d& domain) const override;  // stub: none
  int32_t MakeNurb(const QkContext& context, QkBSplineSurface*& nurb) const override;
  // Slot 85.
  virtual QkVector2d GetUVScale() const { return m_uvScale; }

  const QkAxis2Placement& GetPosition() const { return m_position; }
  // The plane's frame: origin, X and Y axes (Z the normal). 1001 once a scale that is not
  // uniform, or an edit of the record, has left the plane without its frame.
  int32_t GetCanonical(QkAxis2Placement& placement) const;
  // The (u, v) of the point's foot on the plane.
  int32_t ProjectPointToUVDomain(const QkVector3d& point, QkVector2d& uv) const;
  // origin + (X u) su + (Y v) sv, summed in that order.
  int32_t EvaluatePointFast(const QkVector2d& uv, QkVector3d& point) const {
    point = m_position.GetOrigin() + (m_position.GetXAxis() * uv.x) * m_uvScale.x;
    point = point + (m_position.GetYAxis() * uv.y) * m_uvScale.y;
    return 1000;
  }

 private:
  void BuildRecord();

  uint64_t m_synced;  // the record's fingerprint when the fields last described it
  QkAxis2Placement m_position;
  QkExtent2d m_domain;
  QkVector2d m_uvScale;
};
