// The kernel's exact ellipse, with its polar conversion record.
#pragma once
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkTArray.h"

// What a polar conversion of a curve or surface needs: a context, a flag telling whether the
// conversion is possible, and three arrays of values (each in that context).
class QkPolarConversion {
 public:
  explicit QkPolarConversion(const QkContext* context)
      : m_context(context), m_possible(0) {
    m_first.SetContext(context);
    m_second.SetContext(context);
    m_integers.SetContext(context);
  }
  // Context and flag of the source; each array keeps its own context and takes the source's
  // values.
  QkPolarConversion& operator=(const QkPolarConversion& other) {
    m_context = other.m_context;
    m_possible = other.m_possible;
    m_first.ReSet();
    m_first.Append(other.m_first);
    m_second.ReSet();
    m_second.Append(other.m_second);
    m_integers.ReSet();
    m_integers.Append(other.m_integers);
    return *this;
  }
  QkPolarConversion(const QkPolarConversion& other) : QkPolarConversion(other.m_context) {
    *this = other;
  }
  // Destroys the integers, then the second values, then the first.
  ~QkPolarConversion() {}

  int IsPolarConversionPossible() const { return m_possible; }
  void SetPolarConversionPossible(int possible) { m_possible = possible; }
  const QkContext* GetContext() const { return m_context; }
  QkTA<double>& GetFirstValues() { return m_first; }
  QkTA<double>& GetSecondValues() { return m_second; }
  QkTA<int32_t>& GetIntegerValues() { return m_integers; }

 private:
  const QkContext* m_context;
  int m_possible;
  QkTA<double> m_first;
  QkTA<double> m_second;
  QkTA<int32_t> m_integers;
};

class QkEllipse : public QkBSplineCurve {
 public:
  // The ellipse of the placement's X and Y axes and radii, from `startDeg` to `endDeg`
  // (degrees from the X axis towards the Y axis); its record runs over those angles in radians.
  QkEllipse(const QkAxis2Placement& position, double xRadius, double yRadius,
            const QkExtent1d& domainDeg);
  // The ellipse about `centre` with the major axis along `majorAxis` and the minor along the
  // part of `minorAxis` perpendicular to it, over the parametric angles of `interval`
  // (radians), which is also the record's domain.
  QkEllipse(const QkVector3d& centre, const QkVector3d& majorAxis, const QkVector3d& minorAxis,
            const QkExtent1d& interval, double majorRadius, double minorRadius,
            uint32_t dimension);
  QkEllipse(const QkEllipse& other)
      : QkBSplineCurve(other), m_synced(other.m_synced), m_position(other.m_position),
        m_domain(other.m_domain), m_xRadius(other.m_xRadius), m_yRadius(other.m_yRadius),
        m_polar(GetContext()) {
    m_polar = other.m_polar;
  }
  QkEllipse& operator=(const QkEllipse& other) {
    QkBSplineCurve::operator=(other);
    m_synced = other.m_synced;
    m_position = other.m_position;
    m_domain = other.m_domain;
    m_xRadius = other.m_xRadius;
    m_yRadius = other.m_yRadius;
    m_polar = other.m_polar;
    return *this;
  }
  ~QkEllipse() override {}

  int32_t GetType() const override { return 14022; }
  int IsKindOf(int32_t id) const override {
    return id == 14022 || id == 14033 || id == 14001 || id == 12060 || id == 11001;
  }
  int32_t AdjustSTEPInterval(QkExtent1d& interval) override;  // stub: none
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;
  int32_t DropPointFast(const QkVector3d& point, double& t, QkVector3d& onCurve) const override;  // stub: none
  int32_t EvaluateSTEP(double t, uint32_t derivatives, int side, QkVector3d* values) const override;  // stub: none
  uint32_t GetDegree() const override { return 2; }
  int32_t GlobalPointSolveSTEP(const QkVector3d& point, QkSolutionArray& solutions) const override;  // stub: none
  int32_t IntersectWithEllipse(const QkEllipse& ellipse, double tolerance, int& flag, QkSolutionArray& solutions) const override;  // stub: none
  int32_t IntersectWithLine(const QkLine& line, double tolerance, int& flag, QkSolutionArray& solutions) const override;  // stub: none
  int IsAnalytic() const override { return 1; }
  int32_t ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) override;
  int32_t EditParameterization(const QkExtent1d& interval) override;
  int32_t STEPInversion(const QkVector3d& point, double& t) const override;  // stub: none
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t Trim(QkExtent1d& interval) override;
  QkExtent1d GetSTEPInterval() const override { return m_domain; }

  const QkAxis2Placement& GetPosition() const { return m_position; }
  const QkExtent1d& GetAnalDomain() const { return m_domain; }
  double GetStartAngleDeg() const { return m_domain.GetMin(); }
  double GetEndAngleDeg() const { return m_domain.GetMax(); }
  double GetXRadius() const { return m_xRadius; }
  double GetYRadius() const { return m_yRadius; }
  QkPolarConversion& GetPolarConversion() { return m_polar; }

  // 1 when both radii agree within 1e-12 of the larger.
  int IsCircle() const;
  // The placement, the major (X) radius and the minor (Y) radius. 1001 once a scale that is not
  // uniform, or an edit of the record, has left the ellipse no longer described by them.
  int32_t GetCanonical(QkAxis2Placement& placement, double& majorRadius, double& minorRadius) const;

 private:
  // Builds the record over `interval` (radians) from the fields (reported when it cannot).
  void BuildRecord(const QkExtent1d& interval);
  // Sets the analytic domain (degrees) from the record's domain after an edit of the parameter.
  void SyncDomain();
  // The record's fingerprint when the fields last described it.
  uint64_t m_synced;

 public:

 private:
  QkAxis2Placement m_position;
  QkExtent1d m_domain;
  double m_xRadius;
  double m_yRadius;
  QkPolarConversion m_polar;
};
