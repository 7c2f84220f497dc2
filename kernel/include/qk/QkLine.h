// The kernel's exact straight line: point + t x vector x scale over its analytic domain.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent3d.h"

class QkLine : public QkBSplineCurve {
 public:
  // The line from `start` (t = 0) to `end` (t = 1), scale 1.
  QkLine(const QkVector3d& start, const QkVector3d& end);
  // origin + t x direction x scale over the interval (the record: degree 1 over that interval).
  QkLine(const QkVector3d& origin, const QkVector3d& direction, const QkExtent1d& interval,
         double scale, uint32_t dimension);
  QkLine(const QkLine&) = default;
  QkLine& operator=(const QkLine&) = default;
  // Notifies the kernel that the curve goes (operation 6).
  ~QkLine() override { QkCurve::Notify(static_cast<QkNotifyOperation>(6), nullptr, nullptr); }

  int32_t GetType() const override { return 14010; }
  int IsKindOf(int32_t id) const override {
    return id == 14010 || id == 14033 || id == 14001 || id == 12060 || id == 11001;
  }
  uint32_t GetDegree() const override { return 1; }
  int IsAnalytic() const override { return 1; }
  int IsRational() const override { return 0; }
  QkExtent1d GetSTEPInterval() const override { return m_domain; }
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;
  int IsLine(uint32_t samples, double tolerance, QkVector3d& point, QkVector3d& direction) const override;
  // The fields follow the record after each of these (any affine map keeps a line exact).
  int32_t ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) override;
  int32_t EditParameterization(const QkExtent1d& interval) override;
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t Trim(QkExtent1d& interval) override;

  const QkVector3d& GetLinePoint() const { return m_point; }
  const QkVector3d& GetLineVector() const { return m_vector; }
  const QkExtent1d& GetAnalDomain() const { return m_domain; }
  double GetScale() const { return m_scale; }

  int32_t EvaluatePointFast(double t, QkVector3d& out) const {
    out = m_point + (m_vector * t) * m_scale;
    return 1000;
  }
  // The box of the points at the interval's two ends (the analytic domain's without one).
  int32_t CalculateBoundingBoxFast(const QkExtent1d* interval, QkExtent3d& box) const {
    const QkExtent1d& range = interval ? *interval : m_domain;
    QkVector3d p0, p1;
    EvaluatePointFast(range.GetMin(), p0);
    EvaluatePointFast(range.GetMax(), p1);
    box = QkExtent3d(p0);
    box.AddPoint3d(p1);
    return 1000;
  }

 private:
  // Builds the record from the fields (the curve stays empty without memory, reported).
  void BuildRecord();
  // Reads the fields back from a two-pole record of degree 1.
  void SyncFields();

  QkVector3d m_point;
  QkVector3d m_vector;
  QkExtent1d m_domain;
  double m_scale;
};
