// Skinning of compatible sections.
#include "ZvSkinning.h"

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvCurveInterpolation.h"
#include "ZvRuvoMathCheck.h"

namespace {

// The kernel's surface form and knot type for a skinned surface (passed as they are).
constexpr int32_t kSurfaceForm = 9;
constexpr int32_t kKnotType = 1;

}  // namespace

// Works row by row: for each control-point index k along u it takes the k-th control point of
// every section, interpolates that row of m points across the sections, and stores the m solved
// points as net entries k*m to k*m+m-1. The count and knots along u come from the first section
// alone.
ZvResultCode SkinCompatiableCurves(const QkContext& context,
                                   const ZvStdVector<QkBSplineCurve*>& sections,
                                   const ZvStdVector<double>& vParameters, uint32_t vDegree,
                                   const ZvStdVector<double>& vKnots,
                                   ZvStdAutoPtr<QkBSplineSurface>& surface) {
  ZV_RMC_CHECK(sections.IsOkay());
  const uint32_t m = sections.size();
  ZV_RMC_CHECK(ZV_RMC_ASSERT2(m >= 2));
  for (uint32_t i = 0; i < m; ++i)
    if (!sections[i]) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  const QkBSplineCurve* first = sections[0];
  const uint32_t uDegree = first->GetDegree();
  ZvStdVector<double> uKnots;
  ZV_RMC_CHECK(GetFullKnotVector(first, uKnots));
  const bool rational = first->IsRational() != 0;
  const uint32_t nU = first->GetNumberControlPoints();
  // The net holds nU*m entries counted in 32 bits, so the product is checked in 64 first: 70000
  // control points over 70000 sections is about 4.9e9, beyond 0xFFFFFFFF, and fails rather than
  // wrapping to a small size.
  if (nU != 0 && static_cast<uint64_t>(nU) * m > 0xFFFFFFFFull) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<QkVector3d> net;
  net.resize(nU * m);
  ZV_RMC_CHECK(net.IsOkay());
  ZvStdVector<double> weights;
  // Weights stay empty for a non-rational first section, which makes MakeQkBSplineSurface build a
  // non-rational surface.
  if (rational) {
    weights.resize(nU * m);
    ZV_RMC_CHECK(weights.IsOkay());
  }
  ZvStdVector<QkVector3d> rowPoints;
  ZvStdVector<double> rowWeights;
  rowPoints.resize(m);
  ZV_RMC_CHECK(rowPoints.IsOkay());
  rowWeights.resize(m);
  ZV_RMC_CHECK(rowWeights.IsOkay());
  for (uint32_t k = 0; k < nU; ++k) {
    for (uint32_t i = 0; i < m; ++i) {
      // Each section's own rational flag decides how its control point is read; a non-rational
      // section counts with weight 1 even when the first is rational.
      const bool sectionRational = sections[i]->IsRational() != 0;
      double weight = 1.0;
      ZV_RMC_CHECK(sections[i]->GetControlPoint(k, sectionRational ? 1 : 0, rowPoints[i], weight));
      rowWeights[i] = sectionRational ? weight : 1.0;
    }
    ZvStdVector<QkVector3d> solvedPoints;
    ZvStdVector<double> solvedWeights;
    ZV_RMC_CHECK(SolveForControlPoints(rowPoints, rowWeights, vParameters, vDegree, vKnots,
                                       solvedPoints, solvedWeights));
    // One solved point and weight per section are needed to fill the row.
    ZV_RMC_CHECK(ZV_RMC_ASSERT2(solvedPoints.size() == m && solvedWeights.size() == m));
    for (uint32_t i = 0; i < m; ++i) {
      QkVector3d p = solvedPoints[i];
      // For a rational skin the solved point is divided by its solved weight, so (2, 4, 0) with
      // weight 2 is stored as (1, 2, 0) beside weight 2; otherwise the solved weights are dropped.
      if (rational) {
        weights[i + m * k] = solvedWeights[i];
        p = p / solvedWeights[i];
      }
      net[i + m * k] = p;
    }
  }
  // The v degree handed on is ZvInterpolationDegree of the requested degree and the section count,
  // not vDegree itself.
  ZV_RMC_CHECK(MakeQkBSplineSurface(context, uDegree, ZvInterpolationDegree(vDegree, m), net,
                                    weights, uKnots, vKnots, surface));
  return ZV_OK;
}

ZvResultCode MakeQkBSplineSurface(const QkContext& context, uint32_t uDegree, uint32_t vDegree,
                                  const ZvStdVector<QkVector3d>& net,
                                  const ZvStdVector<double>& weights,
                                  const ZvStdVector<double>& uKnots,
                                  const ZvStdVector<double>& vKnots,
                                  ZvStdAutoPtr<QkBSplineSurface>& surface) {
  ZV_RMC_CHECK(net.IsOkay());
  ZV_RMC_CHECK(weights.IsOkay());
  // The kernel takes its own arrays; a SetSize that leaves a different size is read as an
  // allocation failure.
  QkTA<QkVector3d> points;
  points.SetSize(net.size());
  if (points.GetSize() != net.size()) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < net.size(); ++i) points[i] = net[i];
  QkTA<double> pointWeights;
  pointWeights.SetSize(weights.size());
  if (pointWeights.GetSize() != weights.size()) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < weights.size(); ++i) pointWeights[i] = weights[i];
  QkTA<uint32_t> uMultiplicities, vMultiplicities;
  QkTA<double> uValues, vValues;
  ZV_RMC_CHECK(SplitKnots(uKnots, uMultiplicities, uValues));
  ZV_RMC_CHECK(SplitKnots(vKnots, vMultiplicities, vValues));
  QkBSplineSurface* made = nullptr;
  // Empty weights pass a null pointer, so the surface is non-rational.
  ZV_RMC_CHECK(QkBSplineSurface::CreateCanonical(
      context, uDegree, vDegree, points, kSurfaceForm, uMultiplicities, vMultiplicities, uValues,
      vValues, kKnotType, weights.size() != 0 ? &pointWeights : nullptr, nullptr, made));
  // A success that leaves no surface counts as lack of memory, so the holder is only reset with a
  // real surface.
  if (!made) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  surface.reset(made);
  return ZV_OK;
}
