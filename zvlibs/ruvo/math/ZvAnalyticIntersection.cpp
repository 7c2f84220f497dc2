/*
 * Computes a spline along the curve where two implicit surfaces meet. IntersectSurfacesToGetCurve
 * wraps the two surfaces in an intersecter and hands it, with a rough sample polyline, to an
 * intersection curve that takes it over. The function then asks that curve for points at evenly
 * spaced chord parameters, and each point is a polyline point used as a Newton start and pulled
 * onto both surfaces. The exact points with their parameters go to InterpolateCurve. The
 * intersecter keeps its matrices and vectors as members between calls, so one projection must
 * finish before the next begins.
 */
#include "ZvAnalyticIntersection.h"

#include <cmath>
#include <new>

#include "ZvRuvoMathCheck.h"
#include "ZvCurveInterpolation.h"
#include "ZvEdgeMarker.h"
#include "ZvRuvoKernelCopies.h"

namespace {

// Newton stops once a step is shorter than this, measured in the point's own coordinate units.
constexpr double kStepLimit = 1e-7;
constexpr unsigned kMostSteps = 50;
// Upper bound on the number of exact points fed to the interpolation.
constexpr uint32_t kMostCurvePoints = 1000;

bool Finite(double a, double b, double c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

ZvResultCode TransposeMatrix(const QkMatrix& source, QkMatrix& target) {
  // The shape is checked before anything is written, so on a mismatch the target is left
  // untouched.
  if (target.GetNumRows() != source.GetNumColumns() ||
      target.GetNumColumns() != source.GetNumRows())
    return ZV_RMC_ASSERT2(false);
  for (uint32_t r = 0; r < source.GetNumRows(); ++r)
    for (uint32_t c = 0; c < source.GetNumColumns(); ++c) target.SetAt(c, r, source.GetAt(r, c));
  return ZV_OK;
}

ZvAnalyticIntersecter::ZvAnalyticIntersecter(const ZvAnalyticSurface& a,
                                             const ZvAnalyticSurface& b)
    : m_J(2, 3), m_Jt(3, 2), m_JJt(2, 2), m_a(a), m_b(b) {}

ZvResultCode ZvAnalyticIntersecter::GetIntersectionPoint(const QkVector3d& start,
                                                         QkVector3d& result) {
  // The row count of each work matrix is checked before use, and a count other than the one asked
  // for in the constructor is reported as out of memory.
  if (m_J.GetNumRows() != 2 || m_Jt.GetNumRows() != 3 || m_JJt.GetNumRows() != 2)
    ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_point.SetSize(3);
  if (m_point.GetSize() != 3) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_point[0] = start.x;
  m_point[1] = start.y;
  m_point[2] = start.z;
  for (unsigned iteration = 1; iteration <= kMostSteps; ++iteration) {
    const double x = m_point[0], y = m_point[1], z = m_point[2];
    // The right-hand side is -F: Newton solves the linearised system F + J step = 0 for both
    // surfaces at once.
    QkTA<double> residual;
    residual.Add(-m_a.F(x, y, z));
    residual.Add(-m_b.F(x, y, z));
    if (residual.GetSize() != 2) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (!std::isfinite(residual[0]) || !std::isfinite(residual[1])) ZV_RMC_FAIL_WITH(ZV_FAIL);
    const ZvAnalyticSurface* surfaces[2] = {&m_a, &m_b};
    // Row 0 of J is the gradient of surface a and row 1 that of surface b, so J is 2 by 3 and J
    // J^T is 2 by 2.
    for (uint32_t row = 0; row < 2; ++row) {
      const double gx = surfaces[row]->dFdx(x, y, z);
      const double gy = surfaces[row]->dFdy(x, y, z);
      const double gz = surfaces[row]->dFdz(x, y, z);
      // A point on a torus's axis has no gradient.
      if (!Finite(gx, gy, gz)) ZV_RMC_FAIL_WITH(ZV_FAIL);
      m_J.SetAt(row, 0, gx);
      m_J.SetAt(row, 1, gy);
      m_J.SetAt(row, 2, gz);
    }
    ZV_RMC_CHECK(TransposeMatrix(m_J, m_Jt));
    ZV_RMC_CHECK(m_J.Multiply(m_Jt, m_JJt));
    // Where the surfaces touch, their gradients are parallel and J J^T singular: a point that
    // already lies on both (each value within 1e-10 of the size of the point's gradient, a
    // distance) is the intersection; elsewhere the solver's failure stands.
    {
      const double d0 = m_JJt.GetAt(0, 0), d1 = m_JJt.GetAt(1, 1);
      const double det = d0 * d1 - m_JJt.GetAt(0, 1) * m_JJt.GetAt(1, 0);
      // The reach grows with the point's size: at (3, 4, 0) it is 7e-10, and near the origin the
      // fmax floor keeps it at 1e-10.
      const double reach = 1e-10 * std::fmax(1.0, std::fabs(x) + std::fabs(y) + std::fabs(z));
      // The determinant is judged relative to d0 * d1 so that the scale of F does not matter. The
      // negated test also counts a NaN determinant as singular.
      if (!(std::fabs(det) > 1e-12 * d0 * d1) && std::fabs(residual[0]) <= reach * std::sqrt(d0) &&
          std::fabs(residual[1]) <= reach * std::sqrt(d1)) {
        result = QkVector3d(x, y, z);
        return ZV_OK;
      }
    }
    // Solving (J J^T) y = -F and stepping by J^T y gives the shortest step that zeroes both
    // linearised values. That step lies in the span of the two gradients, so it moves across the
    // surfaces and never along their common curve.
    ZV_RMC_CHECK(m_JJt.SolveLinearSystem(residual, m_solution));
    QkTA<double> step;
    ZV_RMC_CHECK(m_Jt.MultiplyVector(m_solution, step));
    if (step.GetSize() != 3) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (!Finite(step[0], step[1], step[2])) ZV_RMC_FAIL_WITH(ZV_FAIL);
    for (uint32_t k = 0; k < 3; ++k) m_point[k] += step[k];
    // The result is written before the convergence test, so even a failed run leaves the caller
    // the last iterate.
    result = QkVector3d(m_point[0], m_point[1], m_point[2]);
    if (QkVector3d(step[0], step[1], step[2]).Length() < kStepLimit) return ZV_OK;
  }
  ZV_RMC_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvAnalyticIntersectionCurve::SetCurve(
    ZvStdAutoPtr<ZvAnalyticIntersecter>& intersecter, const ZvStdVector<QkVector3d>& points) {
  const uint32_t n = points.size();
  // Chord parameters need at least one segment.
  if (n < 2) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZvStdVector<double> parameters;
  parameters.push_back(0.0);
  for (uint32_t i = 1; i < n; ++i) {
    // Each push_back is followed by IsOkay because the vector reports a failed growth there and
    // not by throwing.
    parameters.push_back(0.0);
    ZV_RMC_CHECK(parameters.IsOkay());
    // Cumulative chord length: points (0,0,0), (3,4,0), (3,4,12) give 0, 5, 17, and after the
    // division below 0, 5/17, 1.
    parameters[i] = parameters[i - 1] + (points[i] - points[i - 1]).Length();
  }
  ZV_RMC_CHECK(parameters.IsOkay());
  const double length = parameters[n - 1];
  // A polyline without length has no chord parameters.
  if (!(length > 0.0) || !std::isfinite(length)) ZV_RMC_FAIL_WITH(ZV_FAIL);
  for (uint32_t i = 0; i < n; ++i) parameters[i] /= length;
  // The copy is made before any member is touched, and the swaps only follow once every allocation
  // has succeeded. A failure therefore leaves the curve as it was.
  ZvStdVector<QkVector3d> copy(points);
  ZV_RMC_CHECK(copy.IsOkay());
  m_points.swap(copy);
  m_parameters.swap(parameters);
  m_length = length;
  // The intersecter is released last, so on any earlier failure it stays in the caller's holder.
  m_intersecter.reset(intersecter.release());
  return ZV_OK;
}

ZvResultCode ZvAnalyticIntersectionCurve::LinearEvaluate(double t, QkVector3d& point) const {
  const uint32_t n = m_parameters.size();
  ZV_RMC_REQUIRE(n > 1);
  const ZvStdVector<double>& p = m_parameters;
  // The scan stops at the first i with t < p[i], or at n - 1. With p = 0, 5/17, 1 and t = 0.5 it
  // ends at i = 2, and s below is (0.5 - 5/17) / (12/17) = 3.5/12.
  uint32_t i = 1;
  while (i < n - 1 && !(t < p[i])) ++i;
  // A segment of length 0 (two equal samples) cannot be followed: the nearest one that has a
  // length serves, forward below it and backward from it.
  if (p[i] == p[i - 1]) {
    if (t < p[i]) {
      while (i + 1 < n && p[i] == p[i - 1]) ++i;
    } else {
      while (i > 1 && p[i] == p[i - 1]) --i;
    }
  }
  const double s = (t - p[i - 1]) / (p[i] - p[i - 1]);
  point = m_points[i - 1] + (m_points[i] - m_points[i - 1]) * s;
  return ZV_OK;
}

ZvResultCode ZvAnalyticIntersectionCurve::Evaluate(double t, QkVector3d& point) const {
  // Only a curve on which SetCurve has succeeded has an intersecter.
  ZV_RMC_REQUIRE(m_intersecter.get());
  QkVector3d start;
  // The straight-line point along the polyline is only the Newton start; the returned point is the
  // projected one.
  ZV_RMC_CHECK(LinearEvaluate(t, start));
  ZV_RMC_CHECK(m_intersecter->GetIntersectionPoint(start, point));
  return ZV_OK;
}

ZvResultCode IntersectSurfacesToGetCurve(const QkContext& context, const ZvAnalyticSurface& a,
                                         const ZvAnalyticSurface& b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve) {
  (void)tolerance;
  // The nothrow form makes an allocation failure a null pointer, which is checked on the next
  // line.
  ZvStdAutoPtr<ZvAnalyticIntersecter> intersecter(new (std::nothrow) ZvAnalyticIntersecter(a, b));
  if (!intersecter.get()) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvAnalyticIntersectionCurve exact;
  // If SetCurve fails, the intersecter stays in `intersecter` and that holder deletes it on
  // return.
  ZV_RMC_CHECK(exact.SetCurve(intersecter, samples));
  // Five points a sample, or two a unit of length, at most 1,000.
  uint64_t n = 5ull * samples.size();
  const double twiceUnits = 2.0 * std::floor(exact.GetLinearLength());
  if (twiceUnits > static_cast<double>(n))
    n = twiceUnits >= kMostCurvePoints ? kMostCurvePoints : static_cast<uint64_t>(twiceUnits);
  // This covers the case where 5 x samples alone exceeds the cap, for example 300 samples.
  if (n > kMostCurvePoints) n = kMostCurvePoints;
  const uint32_t count = static_cast<uint32_t>(n);
  ZvStdVector<double> parameters;
  ZvStdVector<QkVector3d> points;
  parameters.reserve(count);
  points.reserve(count);
  ZV_RMC_CHECK(parameters.IsOkay());
  ZV_RMC_CHECK(points.IsOkay());
  for (uint32_t k = 0; k < count; ++k) {
    // Since SetCurve requires two samples, count is at least 10, so count - 1 is never 0. The last
    // parameter is set to exactly 1.0 so rounding cannot leave it short of the end.
    const double t = k + 1 == count ? 1.0 : static_cast<double>(k) / (count - 1);
    QkVector3d p;
    // Every point must converge, and one failed projection fails the whole curve.
    ZV_RMC_CHECK(exact.Evaluate(t, p));
    parameters.push_back(t);
    points.push_back(p);
    ZV_RMC_CHECK(parameters.IsOkay());
    ZV_RMC_CHECK(points.IsOkay());
  }
  QkBSplineCurve* made = nullptr;
  ZV_RMC_CHECK(InterpolateCurve(context, 3, 3, parameters, points, made));
  // `curve` is written only after the interpolation has succeeded.
  curve = made;
  return ZV_OK;
}
