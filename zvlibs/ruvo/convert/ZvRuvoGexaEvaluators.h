// Kernel curves, surfaces and fillet laws that answer the kernel's evaluations straight from
// Gexa geometry, without a NURBS approximation. None owns the Gexa object it reads: that object
// must outlive it and must not change while it is in use.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"
#include "qk/QkSurfaceIntersector.h"
#include "ZvCommon.h"

class QkContext;
class ZvGexaBlendRadiusBase;
class ZvGexaCurve;
class ZvGexaSurface;

// A kernel curve over a Gexa curve: points and first derivatives from the Gexa curve, a cubic
// without inner knots over the Gexa parameter range.
class ZvRuvoCurveInternalGexa : public QkCurve {
 public:
  enum : int32_t { kType = 14169 };

  // Reads the Gexa curve's parameter range once, so that a curve whose range cannot be read
  // never gives an interval: its failure is returned and nothing is made. 1002 without memory.
  static ZvResultCode Create(const QkContext& context, unsigned int dimension,
                             const ZvGexaCurve* curve, ZvRuvoCurveInternalGexa*& result);

  ZvRuvoCurveInternalGexa(const ZvRuvoCurveInternalGexa& other) = default;
  ZvRuvoCurveInternalGexa& operator=(const ZvRuvoCurveInternalGexa& other) = default;
  ~ZvRuvoCurveInternalGexa() override {}

  int32_t GetType() const override { return kType; }
  int IsKindOf(int32_t id) const override { return id == kType || QkCurve::IsKindOf(id); }
  void Dump() const override {}
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;
  // values[0] the point; with one derivative asked values[1] the first derivative; more is 1001.
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;
  uint32_t GetDegree() const override { return 3; }
  int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;
  QkExtent1d GetNaturalInterval() const override { return QkExtent1d(m_t0, m_t1); }

  const ZvGexaCurve* GetGexaCurve() const { return m_curve; }

 private:
  ZvRuvoCurveInternalGexa(unsigned int dimension, const ZvGexaCurve* curve, double t0, double t1)
      : QkCurve(dimension), m_curve(curve), m_t0(t0), m_t1(t1) {}

  const ZvGexaCurve* m_curve;
  double m_t0, m_t1;
};

// A kernel surface over a Gexa surface: points and first derivatives from the Gexa surface, a
// bicubic without inner knots over its natural domain. UVs more than 1e-12 outside the domain
// are clamped onto it.
class ZvRuvoSurfaceInternalGexa : public QkSurface {
 public:
  // Reads the surface's parameter range; when it cannot be read the domain is the single point
  // (0, 0) and every evaluation answers the read's failure (GetStatus).
  explicit ZvRuvoSurfaceInternalGexa(const ZvGexaSurface* surface);
  ZvRuvoSurfaceInternalGexa(const ZvRuvoSurfaceInternalGexa& other) = default;
  ZvRuvoSurfaceInternalGexa& operator=(const ZvRuvoSurfaceInternalGexa& other) = default;
  ~ZvRuvoSurfaceInternalGexa() override {}

  int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives, int uSide,
                   int vSide, int noMixed, QkVector3d* values) const override;
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;
  int32_t GetDegree(QkSurfParamType) const override { return 3; }
  int32_t GetDomainWithContinuity(int32_t continuity, QkExtent2d& domain) const override;
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                   QkTA<uint32_t>* multiplicities) const override;
  QkExtent2d GetNaturalUVDomain() const override { return m_domain; }

  ZvResultCode GetStatus() const { return m_status; }

 private:
  QkVector2d Clamp(const QkVector2d& uv) const;

  const ZvGexaSurface* m_surface;
  QkExtent2d m_domain;
  ZvResultCode m_status;
};

// A kernel fillet law over a Gexa blend radius law, with derivatives by finite differences.
class ZvFilletLaw : public QkFilletLaw {
 public:
  explicit ZvFilletLaw(const ZvGexaBlendRadiusBase* law);
  ZvFilletLaw(const ZvFilletLaw& other) = default;
  ZvFilletLaw& operator=(const ZvFilletLaw& other) = default;
  ~ZvFilletLaw() override {}

  // out[0] the radius, out[1] and out[2] its first two derivatives at t clamped to the law's
  // interval (backward differences at its end). The interval and side are not used; a failing
  // radius evaluation is returned.
  int32_t Evaluate(double t, const QkExtent1d& interval, int side, double* out) const override;
  int IsLinearLaw() const override { return 0; }

  using QkFilletLaw::Dump;
  // Writes the law at the fractions 0, 0.01, ..., 1 of the interval, one line each.
  void Dump(const QkExtent1d& interval) const;

 private:
  const ZvGexaBlendRadiusBase* m_law;
};
