// Curves on surfaces into model-space kernel curves: approximated by the kernel straight from the
// Gexa curve when the surface gives derivatives, else lifted from their UV pieces onto the
// converted surface and checked against the Gexa curve's own points, with a sampled cubic spline
// in place of a lift that strays.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvCurveInterpolation.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertText.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoCurvesOnSurfaces.h"
#include "ZvRuvoGexaEvaluators.h"
#include "ZvRuvoPointProjection.h"

namespace {

// True when the surface, or the base of an offset surface, has a NURBS form with its own (u, v).
bool HasCorrectNurbs(const ZvGexaSurface* surface) {
  if (surface->NurbsParameterizationCorrect()) return true;
  if (surface->GetMinorType() != kZvGexaSurfaceOffset) return false;
  const ZvGexaSurface* base = static_cast<const ZvGexaOffsetSurface*>(surface)->GetBaseSurface();
  return base != nullptr && base->NurbsParameterizationCorrect();
}

// The fit's breaks over [t0, t1]: the ends and, between them, the knots of the parameter-space
// curve's exact NURBS form (where it follows the curve's own parameter), where the curve on the
// surface may turn or change its speed: a rational arc of a circle in (u, v) runs on at its
// joints with a jump in its second derivative, which a fit across it follows only with spans
// halved a great many times (more than the fit allows once the surface is large against the
// tolerance). A curve without such a form keeps the ends alone.
ZvResultCode FitBreaks(const ZvGexaCurve* uv, double t0, double t1, QkTA<double>& breaks) {
  breaks.ReSet();
  breaks.Add(t0);
  if (uv->NurbsParameterizationCorrect()) {
    ZvGexaStack stack;
    ::curve* record = nullptr;
    int32_t n = 0, k = 0;
    cpoint* poles = nullptr;
    int16_t degree = 0;
    double* knots = nullptr;
    if (uv->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record) == ZV_OK &&
        record != nullptr && U_curbre(record, &n, &poles, &degree, &k, &knots) == 0 &&
        knots != nullptr) {
      // Apart from each other and the ends by more than the knots' rounding.
      const double apart = 1e-9 * (t1 - t0);
      for (int32_t i = 0; i <= k; ++i) {
        const double t = knots[i];
        if (t > t0 + apart && t < t1 - apart &&
            t > breaks[breaks.GetSize() - 1] + apart)
          breaks.Add(t);
      }
    }
  }
  breaks.Add(t1);
  return ZV_OK;
}

}  // namespace

bool ZvGexaObjectToRuvo::CanConvertCurveOnSurface(const ZvGexaCurve* curve) const {
  if (curve == nullptr || curve->GetMinorType() != kZvGexaCurveOnSurface) return false;
  const ZvGexaCurveOnSurface* onSurface = static_cast<const ZvGexaCurveOnSurface*>(curve);
  const ZvGexaSurface* surface = onSurface->GetSurface();
  if (surface == nullptr || onSurface->GetCurve() == nullptr) return false;
  return HasCorrectNurbs(surface) || surface->CanEvaluateDeriv();
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurveOnSurface(unsigned int dimension,
                                                       const ZvGexaCurve* curve,
                                                       ZvStdVector<QkBSplineCurve*>& curves) {
  const uint32_t first = curves.size();
  const double tolerance = CurveTolerance(dimension);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr || curve->GetMinorType() != kZvGexaCurveOnSurface)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaCurveOnSurface* onSurface = static_cast<const ZvGexaCurveOnSurface*>(curve);
  const ZvGexaSurface* surface = onSurface->GetSurface();
  if (surface == nullptr || onSurface->GetCurve() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);

  if (surface->CanEvaluateDeriv()) {
    ZvRuvoCurveInternalGexa* evaluator = nullptr;
    ZV_RGO_CHECK(ZvRuvoCurveInternalGexa::Create(Context, dimension, curve, evaluator));
    QkExtent1d interval = evaluator->GetNaturalInterval();
    QkTA<double> breaks;
    ZV_RGO_CHECK(FitBreaks(onSurface->GetCurve(), interval.GetMin(), interval.GetMax(), breaks));
    double achieved = 0.0;
    QkBSplineCurve* result = nullptr;
    int32_t rc = breaks.GetSize() >= 2 ? ZV_OK : ZV_OUT_OF_MEMORY;
    if (rc == ZV_OK)
      rc = evaluator->ApproximateCurve(Context, 0, breaks, tolerance, achieved, result, 1);
    delete evaluator;
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
    if (result == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
    curves.push_back(result);
    if (curves.IsOkay() != ZV_OK) {
      delete result;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    return ZV_OK;
  }

  if (!HasCorrectNurbs(surface)) ZV_RGO_FAIL_WITH(ZV_FAIL);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(!surface->IsInfinite()));
  QkSurface* kernelSurface = nullptr;
  ZV_RGO_CHECK(ConvertSurface(surface, true, kernelSurface));
  ZvResultCode rc = LiftCurvesOnsurface(onSurface->GetCurve(), kernelSurface, tolerance, curves);
  if (rc == ZV_OK && curve->CanEvaluate()) {
    bool good = true;
    double error = 0.0;
    rc = CheckLiftedCurves(onSurface, curves, first, tolerance, good, error);
    if (rc == ZV_OK && !good) {
      ZvStdString text;
      rc = ZvRuvoFormatText(text, "Problem lifting curve, error distance %g", error);
      if (rc == ZV_OK) rc = Logger.Send(ZvSeverityWarning, text);
      if (rc == ZV_OK) rc = Logger.Send(ZvSeverityInfo, "Attempting to approximate curve instead");
      if (rc == ZV_OK) {
        for (uint32_t i = first; i < curves.size(); ++i) delete curves[i];
        curves.resize(first);
        rc = ApproximateCurveBySampling(Context, dimension, curve, curves);
      }
    }
  }
  delete kernelSurface;
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::LiftCurvesOnsurface(const ZvGexaCurve* uvCurve,
                                                     const QkSurface* surface, double tolerance,
                                                     ZvStdVector<QkBSplineCurve*>& curves) {
  ZvStdVector<QkBSplineCurve*> pieces;
  ZvResultCode rc = ConvertCurve(2, uvCurve, pieces);
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  for (uint32_t i = 0; rc == ZV_OK && i < pieces.size(); ++i) {
    bool degenerate = false;
    rc = IsCurveDegenerateOnSurface(surface, tolerance, pieces[i], degenerate);
    if (rc != ZV_OK || degenerate) continue;
    double achieved = 0.0;
    QkBSplineCurve* lifted = nullptr;
    rc = surface->LiftCurve(Context, domain, *pieces[i], pieces[i]->GetNaturalInterval(),
                            Tolerance3D, achieved, lifted, 1);
    if (rc == ZV_OK && lifted == nullptr) rc = ZV_FAIL;
    if (rc != ZV_OK) break;
    curves.push_back(lifted);
    if (curves.IsOkay() != ZV_OK) {
      delete lifted;
      rc = ZV_OUT_OF_MEMORY;
    }
  }
  for (QkBSplineCurve* piece : pieces) delete piece;
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode IsCurveDegenerateOnSurface(const QkSurface* surface, double tolerance,
                                        const QkBSplineCurve* uvPiece, bool& degenerate) {
  const QkExtent1d interval = uvPiece->GetNaturalInterval();
  const double ts[3] = {interval.GetMin(), (interval.GetMin() + interval.GetMax()) * 0.5,
                        interval.GetMax()};
  QkVector3d on[3];
  for (int i = 0; i < 3; ++i) {
    QkVector3d uv;
    ZV_RGO_CHECK(uvPiece->EvaluatePoint(ts[i], uv));
    ZV_RGO_CHECK(surface->EvaluatePoint(QkVector2d(uv.x, uv.y), on[i]));
  }
  degenerate = (on[0] - on[2]).Length() < tolerance && (on[0] - on[1]).Length() < tolerance;
  return ZV_OK;
}

ZvResultCode CheckLiftedCurves(const ZvGexaCurveOnSurface* curve,
                               const ZvStdVector<QkBSplineCurve*>& curves, unsigned int first,
                               double tolerance, bool& good, double& error) {
  good = true;
  // Nothing was lifted (every piece collapsed onto a pole): there is no lift to keep.
  if (first >= curves.size()) {
    good = false;
    error = 0.0;
    return ZV_OK;
  }
  double t0 = 0.0, t1 = 0.0;
  ZV_RGO_CHECK(curve->GetParameterRange(t0, t1));
  point pa, pm, pb;
  ZV_RGO_CHECK(curve->Evaluate(t0, pa));
  ZV_RGO_CHECK(curve->Evaluate((t0 + t1) / 2.0, pm));
  ZV_RGO_CHECK(curve->Evaluate(t1, pb));
  const QkVector3d a = ZvConvertPoint(pa), m = ZvConvertPoint(pm), b = ZvConvertPoint(pb);
  const double limit = ((a - m).Length() + (m - b).Length()) / 10.0;
  double parameter = 0.0, dA = 0.0, dB = 0.0;
  QkVector3d foot;
  ZV_RGO_CHECK(GetParameterValue(curves[first], a, tolerance, parameter, foot, dA));
  ZV_RGO_CHECK(GetParameterValue(curves[curves.size() - 1], b, tolerance, parameter, foot, dB));
  if (dA > limit || dB > limit) {
    good = false;
    error = dA > dB ? dA : dB;
    return ZV_OK;
  }
  double nearest = 1e50;
  for (uint32_t i = first; i < curves.size(); ++i) {
    double d = 0.0;
    ZV_RGO_CHECK(GetParameterValue(curves[i], m, tolerance, parameter, foot, d));
    if (d < nearest) nearest = d;
  }
  if (nearest > limit) {
    good = false;
    error = nearest;
  }
  return ZV_OK;
}

ZvResultCode ApproximateCurveBySampling(const QkContext& context, unsigned int dimension,
                                        const ZvGexaCurve* curve,
                                        ZvStdVector<QkBSplineCurve*>& curves) {
  double t0 = 0.0, t1 = 0.0;
  ZV_RGO_CHECK(curve->GetParameterRange(t0, t1));
  ZvStdVector<double> parameters;
  ZvStdVector<QkVector3d> points;
  for (int i = 0; i <= 100; ++i) {
    const double t = i == 100 ? t1 : t0 + (t1 - t0) / 100.0 * i;
    point p;
    ZV_RGO_CHECK(curve->Evaluate(t, p));
    parameters.push_back(t);
    points.push_back(ZvConvertPoint(p));
  }
  if (parameters.IsOkay() != ZV_OK || points.IsOkay() != ZV_OK)
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkBSplineCurve* result = nullptr;
  ZV_RGO_CHECK(InterpolateCurve(context, dimension, 3, parameters, points, result));
  curves.push_back(result);
  if (curves.IsOkay() != ZV_OK) {
    delete result;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}
