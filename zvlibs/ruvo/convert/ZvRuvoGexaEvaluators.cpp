/*
 * Adapts Gexa curves, surfaces and blend radius laws to the kernel's evaluation interfaces: each
 * adaptor holds a pointer to its Gexa object and answers kernel queries from it, converting points
 * with ZvConvertPoint. Parameter ranges are read once, at creation, and knot queries report a
 * single cubic span between the range ends. The surface adaptor keeps a failed range read as its
 * status and returns it from every later query, while the fillet law takes its derivatives from
 * radius samples 1e-7 apart.
 */
#include "ZvRuvoGexaEvaluators.h"

#include <cstdio>

#include "qk/qkos.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertText.h"
#include "ZvRuvoConvertTrace.h"

namespace {

// Knots of a cubic without inner knots: the two ends, each of multiplicity 4.
void EndKnots(double low, double high, QkTA<double>& knots, QkTA<uint32_t>* multiplicities) {
  // The arrays are emptied first, so earlier contents are dropped; low 0 and high 2 give knots [0,
  // 2] with multiplicities [4, 4], one cubic span.
  knots.SetSize(0);
  knots.Add(low);
  knots.Add(high);
  if (multiplicities != nullptr) {
    multiplicities->SetSize(0);
    multiplicities->Add(4);
    multiplicities->Add(4);
  }
}

}  // namespace

// ---- ZvRuvoCurveInternalGexa -------------------------------------------------------------------

ZvResultCode ZvRuvoCurveInternalGexa::Create(const QkContext& context, unsigned int dimension,
                                             const ZvGexaCurve* curve,
                                             ZvRuvoCurveInternalGexa*& result) {
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  double t0 = 0.0, t1 = 0.0;
  // The range is read before allocating, so a failed read leaves result untouched and nothing
  // needs freeing.
  ZV_RGO_CHECK(curve->GetParameterRange(t0, t1));
  ZvRuvoCurveInternalGexa* made = new (context) ZvRuvoCurveInternalGexa(dimension, curve, t0, t1);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result = made;
  return ZV_OK;
}

// The copy points at the same Gexa curve with the same range; the Gexa curve itself is not
// duplicated.
int32_t ZvRuvoCurveInternalGexa::Copy(const QkContext& context, QkCurve*& copy) const {
  ZvRuvoCurveInternalGexa* made =
      new (context) ZvRuvoCurveInternalGexa(GetDim(), m_curve, m_t0, m_t1);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  return ZV_OK;
}

int32_t ZvRuvoCurveInternalGexa::EvaluatePoint(double t, QkVector3d& result) const {
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(m_curve->CanEvaluate()));
  point p;
  ZV_RGO_CHECK(m_curve->Evaluate(t, p));
  result = ZvConvertPoint(p);
  return ZV_OK;
}

// The side argument is ignored; values needs one entry per order asked, the point first.
int32_t ZvRuvoCurveInternalGexa::Evaluate(double t, uint32_t derivatives, int,
                                          QkVector3d* values) const {
  if (derivatives > 1) ZV_RGO_FAIL_WITH(ZV_FAIL);
  ZV_RGO_CHECK(EvaluatePoint(t, values[0]));
  if (derivatives == 0) return ZV_OK;
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(m_curve->CanEvaluateDeriv()));
  point d;
  ZV_RGO_CHECK(m_curve->EvaluateDeriv(t, d));
  values[1] = ZvConvertPoint(d);
  return ZV_OK;
}

int32_t ZvRuvoCurveInternalGexa::GetKnots(QkTA<double>& knots,
                                          QkTA<uint32_t>* multiplicities) const {
  EndKnots(m_t0, m_t1, knots, multiplicities);
  return ZV_OK;
}

// ---- ZvRuvoSurfaceInternalGexa -----------------------------------------------------------------

ZvRuvoSurfaceInternalGexa::ZvRuvoSurfaceInternalGexa(const ZvGexaSurface* surface)
    : m_surface(surface),
      m_domain(QkVector2d(0.0, 0.0), QkVector2d(0.0, 0.0)),
      m_status(ZV_OK) {
  // On a null surface or a failed range read the status is reported once here, and the domain
  // keeps its (0, 0) corners.
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  if (surface == nullptr) {
    m_status = ZV_INVALID_INPUT;
  } else {
    m_status = surface->GetParameterRange(u0, u1, v0, v1);
  }
  if (m_status != ZV_OK) {
    ZV_RGO_REPORT(m_status);
    return;
  }
  m_domain = QkExtent2d(QkVector2d(u0, v0), QkVector2d(u1, v1));
}

QkVector2d ZvRuvoSurfaceInternalGexa::Clamp(const QkVector2d& uv) const {
  // Points inside the box or within 1e-12 of it pass unchanged; only the others go through the
  // clamp.
  if (m_domain.ContainsPoint2d(uv, 1e-12)) return uv;
  return m_domain.ClampPoint2d(uv);
}

int32_t ZvRuvoSurfaceInternalGexa::EvaluatePoint(const QkVector2d& uv, QkVector3d& result) const {
  // Checking the status first keeps a null m_surface from being used.
  if (m_status != ZV_OK) ZV_RGO_FAIL_WITH(m_status);
  if (!m_surface->CanEvaluate()) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkVector2d at = Clamp(uv);
  point p;
  ZV_RGO_CHECK(m_surface->Evaluate(at.x, at.y, p));
  result = ZvConvertPoint(p);
  return ZV_OK;
}

int32_t ZvRuvoSurfaceInternalGexa::Evaluate(const QkVector2d& uv, uint32_t nu, uint32_t nv, int,
                                            int, int noMixed, QkVector3d* values) const {
  if (nu > 1 || nv > 1) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkVector2d at = Clamp(uv);
  // EvaluatePoint checks the status before m_surface is used below; clamping there again leaves
  // the already clamped point as it is.
  ZV_RGO_CHECK(EvaluatePoint(at, values[0]));
  if (nu == 0 && nv == 0) return ZV_OK;
  if (!m_surface->CanEvaluateDeriv()) ZV_RGO_FAIL_WITH(ZV_FAIL);
  point du, dv, duv;
  ZV_RGO_CHECK(m_surface->EvaluateDeriv(at.x, at.y, du, dv, duv));
  // With nu 1 and nv 0, du goes to values[1]; with nv 1, dv takes values[1], so when both are 1,
  // du moves to values[2] and duv goes to values[3] unless noMixed is set.
  if (nu == 1) values[nv + 1] = ZvConvertPoint(du);
  if (nv == 1) values[1] = ZvConvertPoint(dv);
  if (nu == 1 && nv == 1 && noMixed == 0) values[3] = ZvConvertPoint(duv);
  return ZV_OK;
}

int32_t ZvRuvoSurfaceInternalGexa::GetDomainWithContinuity(int32_t, QkExtent2d& domain) const {
  if (m_status != ZV_OK) ZV_RGO_FAIL_WITH(m_status);
  domain = m_domain;
  return ZV_OK;
}

int32_t ZvRuvoSurfaceInternalGexa::GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                                            QkTA<uint32_t>* multiplicities) const {
  if (m_status != ZV_OK) ZV_RGO_FAIL_WITH(m_status);
  // Any direction other than QK_U_PARAM is answered with the v range.
  if (direction == QK_U_PARAM)
    EndKnots(m_domain.GetMin().x, m_domain.GetMax().x, knots, multiplicities);
  else
    EndKnots(m_domain.GetMin().y, m_domain.GetMax().y, knots, multiplicities);
  return ZV_OK;
}

// ---- ZvFilletLaw -------------------------------------------------------------------------------

ZvFilletLaw::ZvFilletLaw(const ZvGexaBlendRadiusBase* law) : m_law(law) {}

int32_t ZvFilletLaw::Evaluate(double t, const QkExtent1d&, int, double* out) const {
  const double start = m_law->GetStartParameter();
  const double end = m_law->GetEndParameter();
  if (t > end) t = end;
  if (t < start) t = start;
  const double h = 1e-7;
  double t1, t2;
  // Near the end both steps go backward: with end 1 and t 1, t1 is 1 - 1e-7 and t2 is 1 - 2e-7, so
  // no sample lies past the end.
  if (t + h > end) {
    t1 = t - h;
    t2 = t - 2e-7;
  } else {
    t1 = t + h;
    t2 = t + 2e-7;
  }
  double r0 = 0.0, r1 = 0.0, r2 = 0.0;
  ZV_RGO_CHECK(m_law->Evaluate(t, r0));
  ZV_RGO_CHECK(m_law->Evaluate(t1, r1));
  ZV_RGO_CHECK(m_law->Evaluate(t2, r2));
  out[0] = r0;
  // out[1] is the slope from t to t1; out[2] is the change from that slope to the slope from t1 to
  // t2, divided by t1 - t, which is negative on the backward branch.
  out[1] = (r1 - r0) / (t1 - t);
  out[2] = ((r2 - r1) / (t2 - t1) - out[1]) / (t1 - t);
  return ZV_OK;
}

void ZvFilletLaw::Dump(const QkExtent1d& interval) const {
  for (int i = 0; i <= 100; ++i) {
    double f = i / 100.0;
    double t;
    if (f <= 0.0)
      t = interval.GetMin();
    else if (f >= 1.0)
      t = interval.GetMax();
    else
      t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * f;
    double results[3] = {0.0, 0.0, 0.0};
    // The result code is ignored, so a sample whose evaluation fails prints the zeros that results
    // started with.
    Evaluate(t, interval, 0, results);
    ZvStdString line;
    if (ZvRuvoFormatText(line, "Law [%lf] = %lf,  %lf,  %lf\n", f, results[0], results[1],
                         results[2]) == ZV_OK)
      qkos_WriteBuffer(line.c_str());
  }
}
