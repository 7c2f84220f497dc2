/*
 * Builds a chart of points along the intersection of two surfaces: each 3D point is dropped onto
 * both surfaces and keeps a uv on each, or the unset uv on a side whose drop is not usable. A
 * chart surface wraps one surface and can switch, once and for good, to an offset surface built
 * from it with extension allowed, over a box grown beyond the natural domain. The chart gathers
 * samples, inserts points where usability changes by bisecting along a segment with an edge
 * marker, and halves long gaps. Gaps between fully usable points are halved with intersection
 * points from a fraction search, other gaps with uv or chord midpoints. The largest error of a
 * fully usable point is kept so that GrowTolerance can widen the tolerance later.
 */
#include "ZvIntersectionChart.h"

#include <cmath>

#include "ZvRuvoMathCheck.h"
#include "ZvRuvoPointProjection.h"
#include "qk/ZvSampling.h"

namespace {

// A uv closer than this to a side of the box counts as lying on it.
constexpr double kSideGap = 1e-6;
// The most drop passes DropPointToIntersection makes before it gives up; giving up is not a
// failure, only found stays false.
constexpr unsigned kWalkPasses = 20;
// FindInteriorPoints fails when it reaches this pass; each pass handles up to two pending
// fractions, so at most 198 are handled.
constexpr unsigned kSearchPasses = 99;
// ProcessFraction fails once the interval on the side it would halve is narrower than this.
constexpr double kSmallestFractionGap = 1e-4;

// The mark of an unusable side; the usability tests below compare only x with kZvUnset.
const QkVector2d kUnusableUV(kZvUnset, kZvUnset);

// True when uv lies within 1e-6 of a side of the box.
bool NearSide(const QkVector2d& uv, const QkExtent2d& box) {
  // Each side is tested on its own, so a uv lying more than 1e-6 outside the box is not near a
  // side.
  const QkVector2d lo = box.GetMin(), hi = box.GetMax();
  return std::fabs(uv.x - lo.x) < kSideGap || std::fabs(uv.y - lo.y) < kSideGap ||
         std::fabs(uv.x - hi.x) < kSideGap || std::fabs(uv.y - hi.y) < kSideGap;
}

}  // namespace

// A side is usable when its u is set; ZvChartPointFromDrops writes the whole unset uv for an
// unusable side.
bool ZvUsableOnFirst(const ZvSurfaceSurfaceIntersectionPoint& point) {
  return point.uvFirst.x != kZvUnset;
}
bool ZvUsableOnSecond(const ZvSurfaceSurfaceIntersectionPoint& point) {
  return point.uvSecond.x != kZvUnset;
}
bool ZvFullyUsable(const ZvSurfaceSurfaceIntersectionPoint& point) {
  return ZvUsableOnFirst(point) && ZvUsableOnSecond(point);
}

// ---- Chart surfaces --------------------------------------------------------------------------

ZvIntersectionChartSurface::ZvIntersectionChartSurface(const QkContext& context,
                                                       const QkSurface* surface)
    : m_context(&context), m_surface(surface), m_uvBox(surface->GetNaturalUVDomain()),
      m_extended(nullptr), m_useExtended(false) {}

// The extended surface is owned and deleted here; the wrapped surface is not.
ZvIntersectionChartSurface::~ZvIntersectionChartSurface() { delete m_extended; }

// The extended surface is used only when it exists and has been switched on.
const QkSurface* ZvIntersectionChartSurface::GetSurface() const {
  if (m_extended && m_useExtended) return m_extended;
  return m_surface;
}

// While the extended surface is not in use, m_uvBox is not reported, even when
// ExpandDomainToUVPoints has grown it.
QkExtent2d ZvIntersectionChartSurface::GetChartSurfaceUVDomain() const {
  if (m_extended && m_useExtended) return m_uvBox;
  return m_surface->GetNaturalUVDomain();
}

// Does nothing once an extended surface exists. Otherwise it grows m_uvBox by a quarter of its
// diagonal (a 4 x 3 box has diagonal 5, so each side moves out by 1.25). It does not switch the
// surface on. On failure the offset is deleted and m_extended stays null.
ZvResultCode ZvIntersectionChartSurface::MakeExtendedSurface() {
  if (m_extended) return ZV_OK;
  QkOffsetSurface* extended = nullptr;
  // The base is only read: an offset surface that does not own its base never changes it.
  ZV_RMC_CHECK(
      ZvRuvoOffsetSurface(*m_context, const_cast<QkSurface*>(m_surface), 0, 0.0, extended));
  extended->SetAllowExtension(1);
  QkExtent2d box = m_uvBox;
  const QkVector2d size = box.GetSize();
  box.ExpandAbsolute(0.25 * std::sqrt(size.x * size.x + size.y * size.y));
  QkVector3d corner;
  // Both grown corners must evaluate, which shows the extension reaches the whole box; the corner
  // value itself is discarded.
  ZvResultCode rc = extended->EvaluatePoint(box.GetMin(), corner);
  if (rc == ZV_OK) rc = extended->EvaluatePoint(box.GetMax(), corner);
  if (rc != ZV_OK) {
    delete extended;
    ZV_RMC_FAIL_WITH(rc);
  }
  m_extended = extended;
  m_uvBox = box;
  return ZV_OK;
}

ZvResultCode ZvIntersectionChartSurface::DropPointOnSurface(const QkVector3d& point,
                                                            bool useExtended, double tolerance,
                                                            bool& usable, QkVector3d& dropped,
                                                            QkVector2d& uv, double& distance) {
  // usable is false on every early return, including when no extended surface can be made.
  usable = false;
  const QkSurface* surface = GetSurface();
  // Without useExtended the box is the natural domain of the current surface, which is the
  // extended surface once it is in use.
  QkExtent2d box = surface->GetNaturalUVDomain();
  if (useExtended) {
    if (!m_extended) {
      // Without an extended surface there is no drop beyond the boundary.
      if (MakeExtendedSurface() != ZV_OK || !m_extended) return ZV_OK;
    }
    surface = m_extended;
    box = m_uvBox;
  }
  ZV_RMC_CHECK(DropPoint(surface, box, point, tolerance, dropped, uv, distance));
  // A drop within 10 times the tolerance is always usable (tolerance 1e-3, distance 5e-3). A
  // farther drop counts only on the non-extended surface, and only when it does not end on a side
  // of the box.
  if (distance < 10.0 * tolerance)
    usable = true;
  else if (surface != m_extended)
    usable = !NearSide(uv, box);
  return ZV_OK;
}

// Tries the current surface first, then the extended one, but only while the extended surface is
// not yet in use. A usable extended drop switches the extended surface on permanently. tolerance
// grows to the distance of a usable drop and is never lowered.
ZvResultCode ZvIntersectionChartSurface::CarefulDropPoint(const QkVector3d& point,
                                                          double& tolerance, bool& usable,
                                                          QkVector3d& dropped, QkVector2d& uv,
                                                          double& distance) {
  ZV_RMC_CHECK(DropPointOnSurface(point, false, tolerance, usable, dropped, uv, distance));
  if (usable) {
    if (distance > tolerance) tolerance = distance;
    return ZV_OK;
  }
  // Once the extended surface is in use, the first drop already went to it, so there is nothing
  // left to try.
  if (m_useExtended) return ZV_OK;
  ZV_RMC_CHECK(DropPointOnSurface(point, true, tolerance, usable, dropped, uv, distance));
  if (usable) {
    if (distance > tolerance) tolerance = distance;
    m_useExtended = true;
  }
  return ZV_OK;
}

// Resets the box to the natural domain before adding the uvs. This drops any growth made by
// MakeExtendedSurface, although m_extended itself is kept. Returns the number of uvs added.
uint32_t ZvIntersectionChartSurface::ExpandDomainToUVPoints(const QkTA<QkVector2d>& uvs) {
  m_uvBox = m_surface->GetNaturalUVDomain();
  for (uint32_t i = 0; i < uvs.GetSize(); ++i) m_uvBox.AddPoint2d(uvs[i]);
  return uvs.GetSize();
}

// ---- Chart points ----------------------------------------------------------------------------

ZvSurfaceSurfaceIntersectionPoint ZvChartPointFromDrops(
    const ZvIntersectionChartSurface& a, const ZvIntersectionChartSurface& b, ZvResultCode aResult,
    const QkVector2d& aUV, double aDistance, ZvResultCode bResult, const QkVector2d& bUV,
    double bDistance, const QkVector3d& point, double tolerance, double step, double& error) {
  // A side is usable when its drop succeeded, its distance does not exceed the step, and it lies
  // either within 5 times the tolerance or away from a side of the chart domain. An unusable
  // side's distance is zeroed, so it adds nothing to the error.
  auto side = [&](const ZvIntersectionChartSurface& s, ZvResultCode rc, const QkVector2d& uv,
                  double& distance) {
    const bool usable = rc == ZV_OK && distance <= step &&
                        (distance <= 5.0 * tolerance || !NearSide(uv, s.GetChartSurfaceUVDomain()));
    if (usable) return uv;
    distance = 0.0;
    return kUnusableUV;
  };
  ZvSurfaceSurfaceIntersectionPoint result;
  result.point = point;
  result.uvFirst = side(a, aResult, aUV, aDistance);
  result.uvSecond = side(b, bResult, bUV, bDistance);
  // The error is the larger usable distance; it is 0 when both sides are unusable.
  error = aDistance > bDistance ? aDistance : bDistance;
  return result;
}

namespace {

// One side of a careful chart point: a drop onto the current surface over its natural domain,
// then, once per chart surface, onto its extended surface. The tolerance grows with a usable
// drop.
ZvResultCode CarefulSide(ZvIntersectionChartSurface& s, const QkVector3d& point, double& t,
                         QkVector2d& uv, double& distance) {
  const QkSurface* surface = s.GetSurface();
  const QkExtent2d box = surface->GetNaturalUVDomain();
  QkVector3d dropped;
  // A failed drop is reported and becomes ZV_FAIL, which ZvChartPointFromDrops treats as an
  // unusable side.
  const ZvResultCode rc = DropPoint(surface, box, point, t, dropped, uv, distance);
  if (rc != ZV_OK) {
    ZV_RMC_REPORT(rc);
    return ZV_FAIL;
  }
  // This is the same acceptance as DropPointOnSurface: near enough, or on the non-extended surface
  // and away from the box sides.
  if (distance < 10.0 * t || (!s.IsExtendedSurface(surface) && !NearSide(uv, box))) {
    if (distance > t) t = distance;
    return ZV_OK;
  }
  // The extended surface has already been tried for this chart surface, so no second drop is made.
  if (s.IsUsingExtendedSurface()) return ZV_FAIL;
  bool usable = false;
  if (s.DropPointOnSurface(point, true, t, usable, dropped, uv, distance) != ZV_OK || !usable)
    return ZV_FAIL;
  if (distance > t) t = distance;
  // From now on GetSurface and GetChartSurfaceUVDomain of this chart surface answer with the
  // extended surface and its grown box.
  s.UseExtendedSurface();
  return ZV_OK;
}

}  // namespace

ZvSurfaceSurfaceIntersectionPoint MakeSurfaceSurfaceIntersectionPoint(
    ZvIntersectionChartSurface& a, ZvIntersectionChartSurface& b, bool careful,
    const QkVector3d& point, double tolerance, double step, double& error) {
  QkVector2d aUV(0, 0), bUV(0, 0);
  double aDistance = 0.0, bDistance = 0.0;
  ZvResultCode aResult = ZV_OK, bResult = ZV_OK;
  // In careful mode t may grow on the first side and is carried into the second side's drop and
  // into the 5-times test of both sides.
  double t = tolerance;
  if (!careful) {
    QkVector3d dropped;
    // Plain drops use the stored box and the given tolerance and never switch a surface.
    aResult = DropPoint(a.GetSurface(), a.GetUVBox(), point, tolerance, dropped, aUV, aDistance);
    bResult = DropPoint(b.GetSurface(), b.GetUVBox(), point, tolerance, dropped, bUV, bDistance);
  } else {
    aResult = CarefulSide(a, point, t, aUV, aDistance);
    bResult = CarefulSide(b, point, t, bUV, bDistance);
  }
  return ZvChartPointFromDrops(a, b, aResult, aUV, aDistance, bResult, bUV, bDistance, point, t,
                               step, error);
}

// ---- The chart -------------------------------------------------------------------------------

ZvIntersectionChart::ZvIntersectionChart(const QkContext& context, ZvIntersectionChartSurface& a,
                                         ZvIntersectionChartSurface& b, double tolerance,
                                         double step, double largestError)
    : m_context(&context), m_a(&a), m_b(&b), m_tolerance(tolerance), m_step(step),
      m_largestError(largestError) {}

ZvResultCode ZvIntersectionChart::AppendPoint(const ZvSurfaceSurfaceIntersectionPoint& point) {
  ZV_RMC_CHECK(InsertPoint(m_points.size(), point));
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::InsertPoint(uint32_t i,
                                              const ZvSurfaceSurfaceIntersectionPoint& point) {
  // i must not exceed the point count; IsOkay reports a vector that could not grow.
  m_points.insert(m_points.begin() + i, point);
  ZV_RMC_CHECK(m_points.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::MakeChartPoint(const QkVector3d& point, bool careful,
                                                 ZvSurfaceSurfaceIntersectionPoint& result) {
  double error = 0.0;
  result = MakeSurfaceSurfaceIntersectionPoint(*m_a, *m_b, careful, point, m_tolerance, m_step,
                                               error);
  // Only fully usable points can raise m_largestError; the result is kept even when a side is
  // unusable.
  if (ZvFullyUsable(result) && error > m_largestError) m_largestError = error;
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::AddSamplePoints(const ZvStdVector<QkVector3d>& samples) {
  for (const QkVector3d& sample : samples) {
    // A sample within 5 times the tolerance of the last kept point is skipped. The test is against
    // the last kept point, not the last sample, so a run of close samples collapses to its first.
    if (m_points.size() > 0 && (sample - m_points.back().point).Length() < 5.0 * m_tolerance)
      continue;
    ZvSurfaceSurfaceIntersectionPoint made;
    ZV_RMC_CHECK(MakeChartPoint(sample, true, made));
    ZV_RMC_CHECK(AppendPoint(made));
  }
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::GetPoints(ZvStdVector<QkVector3d>& points) const {
  // Appends to points; it does not clear them.
  for (const ZvSurfaceSurfaceIntersectionPoint& p : m_points) points.push_back(p.point);
  ZV_RMC_CHECK(points.IsOkay());
  return ZV_OK;
}

double ZvIntersectionChart::GetLength() const {
  double length = 0.0;
  for (uint32_t i = 1; i < m_points.size(); ++i)
    length += (m_points[i].point - m_points[i - 1].point).Length();
  return length;
}

// The chart length over the gap count, so 3 points with length 6 give 3; fewer than 2 points give
// 0.
double ZvIntersectionChart::GetMeanSpacing() const {
  if (m_points.size() < 2) return 0.0;
  return GetLength() / (m_points.size() - 1);
}

double ZvIntersectionChart::GetMinimumSpacing() const {
  // With fewer than two points there is no gap, and kZvUnset is returned.
  double smallest = kZvUnset;
  for (uint32_t i = 1; i < m_points.size(); ++i) {
    const double gap = (m_points[i].point - m_points[i - 1].point).Length();
    if (gap < smallest) smallest = gap;
  }
  return smallest;
}

// Sets first and last to the first and last fully usable indices; points between them may be
// unusable. Fails unless there are at least two fully usable points, leaving first at n when there
// are none.
ZvResultCode ZvIntersectionChart::FindUsableRange(unsigned& first, unsigned& last) const {
  const uint32_t n = m_points.size();
  first = n;
  last = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!ZvFullyUsable(m_points[i])) continue;
    if (first == n) first = i;
    last = i;
  }
  if (first < last) return ZV_OK;
  ZV_RMC_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvIntersectionChart::MakeMidPoint(const ZvSurfaceSurfaceIntersectionPoint& a,
                                               const ZvSurfaceSurfaceIntersectionPoint& b,
                                               ZvSurfaceSurfaceIntersectionPoint& result) {
  // The chord midpoint is used as it stands when neither surface has usable uvs at both ends.
  QkVector3d q = (a.point + b.point) * 0.5;
  const bool onFirst = ZvUsableOnFirst(a) && ZvUsableOnFirst(b);
  const bool onSecond = ZvUsableOnSecond(a) && ZvUsableOnSecond(b);
  // The first surface is preferred. Its uv midpoint is evaluated, and if that point is not between
  // the ends, the chord midpoint is dropped onto the surface instead. The step fails if even that
  // is not between.
  if (onFirst || onSecond) {
    const ZvIntersectionChartSurface& s = onFirst ? *m_a : *m_b;
    const QkVector2d uvA = onFirst ? a.uvFirst : a.uvSecond;
    const QkVector2d uvB = onFirst ? b.uvFirst : b.uvSecond;
    ZV_RMC_CHECK(s.GetSurface()->EvaluatePoint((uvA + uvB) * 0.5, q));
    if (!PointIsBetween(a.point, b.point, q)) {
      QkVector2d uv;
      double distance = 0.0;
      ZV_RMC_CHECK(DropPoint(s.GetSurface(), s.GetUVBox(), (a.point + b.point) * 0.5,
                               m_tolerance, q, uv, distance));
      if (!PointIsBetween(a.point, b.point, q)) ZV_RMC_FAIL_WITH(ZV_FAIL);
    }
  }
  double error = 0.0;
  // The midpoint is made without careful drops, so it switches no surface and leaves
  // m_largestError unchanged.
  result = MakeSurfaceSurfaceIntersectionPoint(*m_a, *m_b, false, q, m_tolerance, m_step, error);
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::MakeIntersectionMidPoint(
    const ZvSurfaceSurfaceIntersectionPoint& a, const ZvSurfaceSurfaceIntersectionPoint& b,
    ZvSurfaceSurfaceIntersectionPoint& result) {
  // A fresh search per call, so no fractions are kept from earlier gaps.
  ZvIntersectionSegmentSearch search(m_a->GetSurface(), m_b->GetSurface(), m_tolerance);
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> candidates;
  ZV_RMC_CHECK(search.FindInteriorPoints(a, b, candidates));
  if (candidates.size() == 0) ZV_RMC_FAIL_WITH(ZV_FAIL);
  double best = 0.0;
  for (uint32_t i = 0; i < candidates.size(); ++i) {
    const ZvSurfaceSurfaceIntersectionPoint& c = candidates[i];
    const double imbalance =
        std::fabs((a.point - c.point).Length() - (b.point - c.point).Length());
    // Picks the candidate nearest to equidistant from the ends (distances 2 and 3 give 1); on a
    // tie the lower fraction is kept.
    if (i == 0 || imbalance < best) {
      best = imbalance;
      result = c;
    }
  }
  return ZV_OK;
}

// For each neighbouring pair where exactly one point is fully usable, searches from the usable
// point toward the other for where the intersection stops lying within distance. A failing search
// skips the pair, and so does a point found within 10 times the tolerance of either end.
ZvResultCode ZvIntersectionChart::RefineAtUsabilityChanges(double distance) {
  for (uint32_t l = 0; l + 1 < m_points.size(); ++l) {
    const uint32_t i = l + 1;
    const bool usableL = ZvFullyUsable(m_points[l]);
    const bool usableI = ZvFullyUsable(m_points[i]);
    if (usableL == usableI) continue;
    const uint32_t startIndex = usableL ? l : i;
    const ZvSurfaceSurfaceIntersectionPoint start = m_points[startIndex];
    const ZvSurfaceSurfaceIntersectionPoint end = m_points[usableL ? i : l];
    const bool firstOnA = ZvUsableOnFirst(end);
    const QkSurface* s1 = firstOnA ? m_a->GetSurface() : m_b->GetSurface();
    const QkSurface* s2 = firstOnA ? m_b->GetSurface() : m_a->GetSurface();
    bool found = false;
    QkVector3d v;
    if (FindIntersectionAlongSegment(*m_context, s1, s2, m_tolerance, start.point, end.point,
                                     distance, found, v) != ZV_OK)
      continue;
    if (!found || (v - start.point).Length() <= 10.0 * m_tolerance ||
        (v - end.point).Length() <= 10.0 * m_tolerance)
      continue;
    ZvSurfaceSurfaceIntersectionPoint np;
    ZV_RMC_CHECK(MakeChartPoint(v, false, np));
    // A point at least distance / 10 from the start (0.1 for distance 1) is inserted between the
    // pair; a nearer one replaces the usable start point.
    if ((v - start.point).Length() >= distance / 10.0) {
      ZV_RMC_CHECK(InsertPoint(i, np));
      ++l;  // the new pairs are not examined again
    } else {
      m_points[startIndex] = np;
    }
  }
  return ZV_OK;
}

ZvResultCode ZvIntersectionChart::Subdivide(double spacing) {
  // Pieces shorter than the spacing along a gap g sum to at least g, so the gap takes at least
  // floor(g / spacing) midpoints: a chart bound to pass kMostPoints stops before the searches.
  double needed = m_points.size();
  for (uint32_t j = 0; j + 1 < m_points.size(); ++j) {
    const double gap = (m_points[j + 1].point - m_points[j].point).Length();
    // A gap of 2.5 at spacing 1 adds 2.
    if (gap >= spacing) needed += std::floor(gap / spacing);
  }
  // Written as !(needed <= kMostPoints) so that a NaN count fails too.
  if (!(needed <= kMostPoints)) ZV_RMC_FAIL_WITH(ZV_FAIL);
  for (uint32_t j = 0; j + 1 < m_points.size(); ++j) {
    double gap = (m_points[j + 1].point - m_points[j].point).Length();
    // Each midpoint goes in at j + 1, and only the first half is halved again here. The second
    // half becomes a later pair of the outer loop.
    while (gap >= spacing) {
      const ZvSurfaceSurfaceIntersectionPoint a = m_points[j];
      const ZvSurfaceSurfaceIntersectionPoint b = m_points[j + 1];
      ZvSurfaceSurfaceIntersectionPoint mid;
      // Intersection midpoints need both ends fully usable; other pairs get uv or chord midpoints.
      if (ZvFullyUsable(a) && ZvFullyUsable(b))
        ZV_RMC_CHECK(MakeIntersectionMidPoint(a, b, mid));
      else
        ZV_RMC_CHECK(MakeMidPoint(a, b, mid));
      const double shorter = (mid.point - a.point).Length();
      // A midpoint that does not shorten its gap would never end the subdivision.
      if (!(shorter < gap)) ZV_RMC_FAIL_WITH(ZV_FAIL);
      // A hard cap on the point count, checked before every insertion.
      if (m_points.size() >= kMostPoints) ZV_RMC_FAIL_WITH(ZV_FAIL);
      ZV_RMC_CHECK(InsertPoint(j + 1, mid));
      gap = shorter;
    }
  }
  return ZV_OK;
}

void ZvIntersectionChart::GrowTolerance() {
  // The tolerance rises to twice the largest error and is never lowered.
  if (2.0 * m_largestError > m_tolerance) m_tolerance = 2.0 * m_largestError;
}

// ---- Walking onto the intersection -------------------------------------------------------------

ZvResultCode DropPointToIntersection(const QkSurface* a, const QkSurface* b, double tolerance,
                                     const QkVector3d& start, bool& found,
                                     ZvSurfaceSurfaceIntersectionPoint& result) {
  // Alternates projections: each pass drops p onto both surfaces and moves p to the farther of the
  // two drops. It stops when both distances are under the tolerance, storing p itself with the two
  // uvs. A failing drop is reported and returns ZV_OK with found false; result is untouched unless
  // found.
  found = false;
  QkVector3d p = start;
  for (unsigned pass = 0; pass < kWalkPasses; ++pass) {
    QkVector3d pA, pB;
    QkVector2d uvA, uvB;
    double dA = 0.0, dB = 0.0;
    ZvResultCode rc = DropPoint(a, p, tolerance, pA, uvA, dA);
    if (rc == ZV_OK) rc = DropPoint(b, p, tolerance, pB, uvB, dB);
    if (rc != ZV_OK) {
      ZV_RMC_REPORT(rc);
      return ZV_OK;
    }
    if (dA < tolerance && dB < tolerance) {
      found = true;
      result.point = p;
      result.uvFirst = uvA;
      result.uvSecond = uvB;
      return ZV_OK;
    }
    p = dA > dB ? pA : pB;
  }
  return ZV_OK;
}

ZvResultCode FindIntersectionPoint(const QkSurface* a, const QkSurface* b, double tolerance,
                                   const QkVector3d& start, bool& found, QkVector3d& result) {
  ZvSurfaceSurfaceIntersectionPoint point;
  ZV_RMC_CHECK(DropPointToIntersection(a, b, tolerance, start, found, point));
  // result is written only when an intersection is found.
  if (found) result = point.point;
  return ZV_OK;
}

// ---- Edge marker and segment search ------------------------------------------------------------

ZvResultCode ZvIntersectionEdgeMarker::IsValid(double fraction, bool& valid) const {
  // Valid when a walk from the marker's point reaches an intersection no farther than
  // m_maximumDistance from it.
  const QkVector3d p = PointAt(fraction);
  QkVector3d q;
  ZV_RMC_CHECK(FindIntersectionPoint(m_a, m_b, m_tolerance, p, valid, q));
  if (valid) valid = (p - q).Length() <= m_maximumDistance;
  return ZV_OK;
}

ZvResultCode FindIntersectionAlongSegment(const QkContext& context, const QkSurface* a,
                                          const QkSurface* b, double tolerance,
                                          const QkVector3d& start, const QkVector3d& end,
                                          double maximumDistance, bool& found,
                                          QkVector3d& result) {
  (void)context;
  found = false;
  const ZvIntersectionEdgeMarker marker(tolerance, a, b, start, end, maximumDistance);
  double edge = 0.0;
  // The tolerance serves both as the walk tolerance and as the bisection tolerance: 1e-3 tests
  // steps 0.25 down to 2^-9, 8 fractions.
  ZV_RMC_CHECK(ZvEdgeMarker::GetEdge(marker, tolerance, edge));
  bool ok = false;
  ZV_RMC_CHECK(FindIntersectionPoint(a, b, tolerance, marker.PointAt(edge), ok, result));
  // An edge of 0 means no fraction was valid, which fails. Otherwise the walk from the edge
  // fraction already succeeded once during the bisection, so failing now is an assertion.
  if (!ok) {
    if (edge == 0.0) ZV_RMC_FAIL_WITH(ZV_FAIL);
    return ZV_RMC_ASSERT2(false);
  }
  // result is written even when found is false; found needs the point at least 10 times the
  // tolerance from the start.
  found = (result - start).Length() >= 10.0 * tolerance;
  return ZV_OK;
}

ZvResultCode StartPointAtFraction(const QkSurface* a, const QkSurface* b, double tolerance,
                                  const ZvSurfaceSurfaceIntersectionPoint& p0,
                                  const ZvSurfaceSurfaceIntersectionPoint& p1, double s,
                                  QkVector3d& start) {
  // Three starts: the uv interpolations on each surface and the chord interpolation. Each is kept
  // only if it evaluates and lies between the ends, and the one with the smallest summed drop
  // distances wins. On a tie the earlier start wins. The step fails when none qualifies.
  QkVector3d candidates[3];
  bool present[3] = {false, false, false};
  present[0] = a->EvaluatePoint(p0.uvFirst + (p1.uvFirst - p0.uvFirst) * s, candidates[0]) == ZV_OK;
  present[1] =
      b->EvaluatePoint(p0.uvSecond + (p1.uvSecond - p0.uvSecond) * s, candidates[1]) == ZV_OK;
  candidates[2] = p0.point + (p1.point - p0.point) * s;
  present[2] = true;
  bool any = false;
  double best = 0.0;
  for (unsigned k = 0; k < 3; ++k) {
    if (!present[k] || !PointIsBetween(p0.point, p1.point, candidates[k])) continue;
    QkVector3d dropped;
    QkVector2d uv;
    double dA = 0.0, dB = 0.0;
    ZvResultCode rc = DropPoint(a, candidates[k], tolerance, dropped, uv, dA);
    if (rc == ZV_OK) rc = DropPoint(b, candidates[k], tolerance, dropped, uv, dB);
    if (rc != ZV_OK) {
      ZV_RMC_REPORT(rc);
      continue;
    }
    if (!any || dA + dB < best) {
      any = true;
      best = dA + dB;
      start = candidates[k];
    }
  }
  if (!any) ZV_RMC_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode IntersectAtFraction(const QkSurface* a, const QkSurface* b, double tolerance,
                                 const ZvSurfaceSurfaceIntersectionPoint& p0,
                                 const ZvSurfaceSurfaceIntersectionPoint& p1, double s, bool& ok,
                                 ZvSurfaceSurfaceIntersectionPoint& result) {
  ok = false;
  QkVector3d start;
  ZV_RMC_CHECK(StartPointAtFraction(a, b, tolerance, p0, p1, s, start));
  bool found = false;
  ZV_RMC_CHECK(DropPointToIntersection(a, b, tolerance, start, found, result));
  // result may be written even when ok is false.
  ok = found && PointIsBetween(p0.point, p1.point, result.point);
  return ZV_OK;
}

ZvResultCode ZvIntersectionSegmentSearch::Bracket(double t, const Entry*& lower,
                                                  const Entry*& upper) const {
  // t must lie strictly between two stored fractions; a t equal to a stored fraction fails the
  // second check.
  upper = m_points.lower_bound(t);
  ZV_RMC_REQUIRE(upper != m_points.begin() && upper != m_points.end());
  lower = upper - 1;
  ZV_RMC_REQUIRE(lower->first < t && t < upper->first);
  return ZV_OK;
}

ZvResultCode ZvIntersectionSegmentSearch::ComputeAtFraction(
    double t, bool& done, bool& ok, ZvSurfaceSurfaceIntersectionPoint& result) const {
  done = false;
  ok = false;
  const Entry* lower = nullptr;
  const Entry* upper = nullptr;
  ZV_RMC_CHECK(Bracket(t, lower, upper));
  // Neighbours closer than the tolerance need no point between them, so t is dropped as done.
  if ((upper->second.point - lower->second.point).Length() < m_tolerance) {
    done = true;
    return ZV_OK;
  }
  ZV_RMC_CHECK(IntersectAtFraction(m_a, m_b, m_tolerance, lower->second, upper->second,
                                     (t - lower->first) / (upper->first - lower->first), ok,
                                     result));
  return ZV_OK;
}

ZvResultCode ZvIntersectionSegmentSearch::ProcessFraction(double t, bool lowSide,
                                                          ZvStdSet<double>& pending) {
  bool done = false, ok = false;
  ZvSurfaceSurfaceIntersectionPoint result;
  ZV_RMC_CHECK(ComputeAtFraction(t, done, ok, result));
  if (done) {
    pending.erase(t);
    ZV_RMC_CHECK(pending.IsOkay());
    return ZV_OK;
  }
  if (ok) {
    // A found point is stored at t, so later fractions bracket against it.
    m_points[t] = result;
    ZV_RMC_CHECK(m_points.IsOkay());
    pending.erase(t);
    ZV_RMC_CHECK(pending.IsOkay());
    return ZV_OK;
  }
  const Entry* lower = nullptr;
  const Entry* upper = nullptr;
  ZV_RMC_CHECK(Bracket(t, lower, upper));
  // A failed t stays pending, and a fraction halfway toward the chosen neighbour is added. For t
  // 0.5 between 0.25 and 1, the low side adds 0.375 and the high side adds 0.75. A duplicate
  // fraction is absorbed by the set.
  const double d = lowSide ? t - lower->first : upper->first - t;
  const double next = lowSide ? lower->first + d / 2.0 : t + d / 2.0;
  if (d < kSmallestFractionGap) ZV_RMC_FAIL_WITH(ZV_FAIL);
  pending.insert(next);
  ZV_RMC_CHECK(pending.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvIntersectionSegmentSearch::FindInteriorPoints(
    const ZvSurfaceSurfaceIntersectionPoint& a, const ZvSurfaceSurfaceIntersectionPoint& b,
    ZvStdVector<ZvSurfaceSurfaceIntersectionPoint>& result) {
  ZvStdSet<double> pending;
  // Starts from three pending quarters, with the ends stored at fractions 0 and 1.
  for (double fraction : {0.25, 0.5, 0.75}) {
    pending.insert(fraction);
    ZV_RMC_CHECK(pending.IsOkay());
  }
  m_points[0.0] = a;
  ZV_RMC_CHECK(m_points.IsOkay());
  m_points[1.0] = b;
  ZV_RMC_CHECK(m_points.IsOkay());
  for (unsigned pass = 0;; ++pass) {
    if (pass == kSearchPasses) ZV_RMC_FAIL_WITH(ZV_FAIL);
    // Each pass takes the smallest pending fraction from its low side, then the largest from its
    // high side.
    ZV_RMC_CHECK(ProcessFraction(*pending.begin(), true, pending));
    if (pending.size() == 0) break;
    ZV_RMC_CHECK(ProcessFraction(*(pending.end() - 1), false, pending));
    if (pending.size() == 0) break;
  }
  // Interior points are appended in fraction order; at least one is required.
  for (const Entry& e : m_points)
    if (e.first > 0.0 && e.first < 1.0) result.push_back(e.second);
  ZV_RMC_CHECK(result.IsOkay());
  ZV_RMC_REQUIRE(result.size() > 0);
  return ZV_OK;
}
