// QkCrvOnSurf: a B-spline curve given by a UV curve on a base surface (neither owned), and
// QkTangentField, the curve on a surface whose evaluation the fillet solvers use. Their
// geometry (copies, knots, intervals, evaluation, edits) is the kernel's; no caller needs it,
// and the stand-in does not support it.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"

class QkSurface;

class QkCrvOnSurf : public QkBSplineCurve {
 public:
  QkCrvOnSurf() : QkCrvOnSurf(nullptr, nullptr, 0.0) {}
  // The curve `uvCurve` on `surface`, within `accuracy`.
  QkCrvOnSurf(QkCurve* uvCurve, QkSurface* surface, double accuracy)
      : m_accuracy(accuracy), m_uvCurve(uvCurve), m_baseSurface(surface), m_words{}, m_value(0) {}
  QkCrvOnSurf(const QkCrvOnSurf&) = default;
  QkCrvOnSurf& operator=(const QkCrvOnSurf&) = default;
  ~QkCrvOnSurf() override {}

  int32_t GetType() const override { return 15210; }
  int IsKindOf(int32_t id) const override {
    return id == 15210 || id == 14033 || id == 14001 || id == 12060 || id == 11001;
  }
  int32_t Copy(const QkContext& context, QkCurve*& copy) const override;  // stub: none
  int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;  // stub: none
  QkExtent1d GetNaturalInterval() const override;  // stub: none
  int32_t MakeNurb(const QkContext& context, QkBSplineCurve*& curve) const override;  // stub: none
  int32_t ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) override;  // stub: none
  int32_t EditParameterization(const QkExtent1d& interval) override;  // stub: none
  int32_t Transform(const QkMatrix& matrix) override;  // stub: none
  int32_t Trim(QkExtent1d& interval) override;  // stub: none
  uint32_t GetDegree() const override { return 3; }
  int IsAnalytic() const override { return 0; }
  // The UV curve's answer; 0 without a UV curve.
  int IsBounded() const override { return m_uvCurve ? m_uvCurve->IsBounded() : 0; }

  QkCurve* GetUVCurve() const { return m_uvCurve; }
  QkSurface* GetBaseSurface() const { return m_baseSurface; }
  void SetUVCurve(QkCurve* curve) { m_uvCurve = curve; }
  void SetBaseSurface(QkSurface* surface) { m_baseSurface = surface; }
  void SetAccuracy(double accuracy) { m_accuracy = accuracy; }
  double GetAccuracy() const { return m_accuracy; }

 protected:
  double m_accuracy;
  QkCurve* m_uvCurve;
  QkSurface* m_baseSurface;
  uint64_t m_words[4];
  int32_t m_value;
};

class QkTangentField : public QkCrvOnSurf {
 public:
  QkTangentField() : m_fieldWords{} {}
  QkTangentField(const QkTangentField&) = default;
  QkTangentField& operator=(const QkTangentField&) = default;
  ~QkTangentField() override {}

  int32_t GetType() const override { return 15211; }
  int IsKindOf(int32_t id) const override {
    return id == 15211 || id == 15210 || id == 14033 || id == 14001 || id == 12060 ||
           id == 11001;
  }
  void Dump() const override;  // stub: none
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override;  // stub: none
  int32_t EvaluatePoint(double t, QkVector3d& point) const override;  // stub: none
  void Draw() const override;  // stub: none

 protected:
  uint64_t m_fieldWords[7];
};
