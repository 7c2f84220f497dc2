// The circle's parameter correction.
#include "ZvNurbsCircleParameterizationCorrector.h"

#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveSupport.h"

namespace {

// Angles this close outside the arc count as its ends.
constexpr double kAngleSlack = 0.01;
// The nearest candidate must lie this close to the target.
constexpr double kFoundDistance = 1e-5;
// Coefficients below this size are treated as zero, so the equation drops to a lower degree.
constexpr double kNoCoefficient = 1e-20;
// A discriminant within this size of zero is treated as a double root.
constexpr double kDoubleRoot = 1e-10;
// Returned for angles outside the arc, even after the slack is applied.
constexpr ZvResultCode kOutsideOfDomain = 1020;

}  // namespace

// Splits the sweep into equal sectors and builds one sector of the unit circle as a rational
// quadratic starting at angle 0. p0 and p2 are the sector's ends, p1 is where the tangents at them
// meet, and the middle weight is cos(s / 2). Example: s = π/2 gives p2 = (0,1,0), p1 = (1,1,0) and
// weight ≈ 0.7071.
ZvNurbsCircleParameterizationCorrector::ZvNurbsCircleParameterizationCorrector(double start,
                                                                               double end)
    : m_start(start), m_end(end), m_sectors(1), m_sectorSize(0), m_weight(1) {
  const double sweep = end - start;
  m_sectors = ZvArcSectorCount(sweep * kZvDegreesPerRadian);
  const double s = sweep / m_sectors;
  m_sectorSize = s;
  m_p0 = ZvMakePoint(1, 0, 0);
  m_p2 = ZvMakePoint(std::cos(s), std::sin(s), 0);
  const point up = ZvMakeVector(0, 1, 0);
  const point back = ZvMakeVector(-std::sin(s), std::cos(s), 0);
  line l0, l2;
  G_makln2(&m_p0, &up, 0, &l0);
  G_makln2(&m_p2, &back, 0, &l2);
  double a = 0, b = 0;
  short found = 0;
  m_p1 = m_p0;
  // Tangents that do not meet, as for s = π, set the sector size to 0. IsOkay then fails for the
  // whole corrector.
  if (G_intlnl(&l0, &l2, &m_p1, &a, &b, &found) != 0 || found == 0) m_sectorSize = 0;
  // No form is made of more sectors: such an arc has nothing to correct to.
  if (m_sectors > kZvMostArcSectors) m_sectorSize = 0;
  m_weight = std::cos(m_sectorSize / 2);
}

ZvResultCode ZvNurbsCircleParameterizationCorrector::IsOkay() const {
  return m_sectorSize > 0 ? ZV_OK : ZV_FAIL;
}

// Angles within 0.01 outside the arc are clamped to its ends. Whole sectors are then taken off the
// offset. Example: start 0, sector size π/2 and angle 2.0 give sector 1 with offset ≈ 0.4292. An
// angle exactly on a boundary stays in the lower sector, with offset equal to the sector size.
ZvResultCode ZvNurbsCircleParameterizationCorrector::FindSectorAndParameter(
    double angle, uint32_t& sector, double& offset) const {
  ZV_CHECK(IsOkay());
  if (m_start - kAngleSlack < angle && angle < m_start) angle = m_start;
  if (m_end < angle && angle < m_end + kAngleSlack) angle = m_end;
  if (!(angle >= m_start && angle <= m_end)) ZV_FAIL_WITH(kOutsideOfDomain);
  sector = 0;
  offset = angle - m_start;
  while (offset > m_sectorSize) {
    ++sector;
    offset -= m_sectorSize;
  }
  return ZV_OK;
}

ZvResultCode ZvNurbsCircleParameterizationCorrector::CorrectForNurbsParameterization(
    const double& offset, double& t) const {
  // The offset is an angle within one sector. Its point on the unit circle is looked up on the
  // sector's curve built at angle 0.
  const point target = ZvMakePoint(std::cos(offset), std::sin(offset), 0);
  ZV_CHECK(FindParameter(target, t));
  return ZV_OK;
}

// At t = 0 this gives p0 and at t = 1 it gives p2. The weight acts only on p1.
void ZvNurbsCircleParameterizationCorrector::CalculatePoint(double t, point& p) const {
  const double b0 = (1 - t) * (1 - t);
  const double b1 = 2 * t * (1 - t) * m_weight;
  const double b2 = t * t;
  const double sum = b0 + b1 + b2;
  p.x = (b0 * m_p0.x + b1 * m_p1.x + b2 * m_p2.x) / sum;
  p.y = (b0 * m_p0.y + b1 * m_p1.y + b2 * m_p2.y) / sum;
  p.z = (b0 * m_p0.z + b1 * m_p1.z + b2 * m_p2.z) / sum;
}

void ZvNurbsCircleParameterizationCorrector::FindTrialParameters(double a, double b, double c,
                                                                 double d, uint32_t& count,
                                                                 double& r1, double& r2) const {
  const double w = m_weight;
  // Setting the rational coordinate equal to d and clearing the denominator gives this quadratic
  // in t. The coefficients of t² and t, then the constant term, follow from expanding the three
  // basis terms.
  SolveQuadratic(a - 2 * w * b + c - 2 * d + 2 * w * d, 2 * w * b - 2 * a + 2 * d - 2 * w * d,
                 a - d, count, r1, r2);
}

// Each coordinate equation gives up to two roots, so there are up to four candidates. None of them
// is limited to [0, 1]. The candidate whose point lies nearest the target is kept, and it must be
// within 1e-5 of it.
ZvResultCode ZvNurbsCircleParameterizationCorrector::FindParameter(const point& target,
                                                                   double& t) const {
  double candidates[4];
  uint32_t count = 0;
  uint32_t found = 0;
  double r1 = 0, r2 = 0;
  FindTrialParameters(m_p0.x, m_p1.x, m_p2.x, target.x, found, r1, r2);
  if (found > 0) candidates[count++] = r1;
  if (found > 1) candidates[count++] = r2;
  FindTrialParameters(m_p0.y, m_p1.y, m_p2.y, target.y, found, r1, r2);
  if (found > 0) candidates[count++] = r1;
  if (found > 1) candidates[count++] = r2;
  if (count == 0) ZV_FAIL_WITH(ZV_FAIL);
  double best = candidates[0];
  point p;
  CalculatePoint(best, p);
  double nearest = 0;
  G_dispop(&p, &target, &nearest);
  for (uint32_t i = 1; i < count; ++i) {
    CalculatePoint(candidates[i], p);
    double d = 0;
    G_dispop(&p, &target, &d);
    if (d < nearest) {
      nearest = d;
      best = candidates[i];
    }
  }
  if (!(nearest <= kFoundDistance)) ZV_FAIL_WITH(ZV_FAIL);
  t = best;
  return ZV_OK;
}

// The larger-magnitude root comes from q, and the other from c / q, so the two are not formed by
// subtracting nearly equal values. Example: a = 1, b = −3, c = 2 give D = 1 and q = 2, so r1 = 2
// and r2 = 1.
void SolveQuadratic(double a, double b, double c, uint32_t& count, double& r1, double& r2) {
  count = 0;
  if (std::fabs(a) < kNoCoefficient) {
    // With both a and b near zero there is no equation left, so count stays 0.
    if (std::fabs(b) < kNoCoefficient) return;
    count = 1;
    r1 = -c / b;
    return;
  }
  const double D = b * b - 4 * a * c;
  if (std::fabs(D) < kDoubleRoot) {
    count = 1;
    r1 = -b / (2 * a);
    return;
  }
  if (D < 0) return;
  const double q = b > 0 ? -(b + std::sqrt(D)) / 2 : -(b - std::sqrt(D)) / 2;
  count = 2;
  r1 = q / a;
  r2 = c / q;
}
