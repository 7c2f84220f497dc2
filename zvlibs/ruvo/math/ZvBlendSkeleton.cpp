// The blend skeleton: interval, sampling and cross sections.
#include "ZvBlendSkeleton.h"

#include <cmath>

#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkUserDefinedArc.h"
#include "qk/ZvSampling.h"
#include "qk/qkgu.h"
#include "ZvBlendSupport.h"
#include "ZvDoubleSequence.h"
#include "ZvGexaBlendCrossSection.h"
#include "ZvRuvoMathCheck.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Probes of a closed spine for a parameter without a section.
constexpr uint32_t kClosedSpineProbes = 128;
// Probe steps of a boundary search, and the bisection's tolerance on the fraction of a step.
constexpr uint32_t kBoundaryProbes = 20;
constexpr double kBoundaryTolerance = 1e-5;
// The cross-section kind that is a straight segment.
constexpr int kRoundedChamfer = 2;

}  // namespace

// Maps the fraction to a spine parameter through GetParameter and reports whether the skeleton has
// a section there; ZvEdgeMarker::GetEdge calls it while bisecting in CloseSearchForBoundary.
ZvResultCode ZvBlendEdgeMarker::IsValid(double fraction, bool& valid) const {
  ZV_RMC_CHECK(m_skeleton->SectionAvailable(GetParameter(fraction), valid));
  return ZV_OK;
}

// Delegates to the free EvaluateSpine, which wraps a parameter past the end of a closed spine back
// by one period and clamps it to the end on an open one. Callers may therefore pass parameters up
// to one period past the natural end.
ZvResultCode ZvBlendSkeleton::EvaluateSpine(double t, QkVector3d& point,
                                            QkVector3d& derivative) const {
  ZV_RMC_CHECK(::EvaluateSpine(m_spine, t, point, derivative));
  return ZV_OK;
}

ZvResultCode ZvBlendSkeleton::GetBlendPoints(double t, bool& found, QkVector3d& point,
                                             QkVector3d& derivative, QkVector3d& contact1,
                                             QkVector3d& contact2, QkVector2d& uv1,
                                             QkVector2d& uv2) const {
  // Cleared first so that an early return after the first support misses still reads as not found;
  // the second support's call then writes `found` directly, so it is true only when both answer.
  found = false;
  ZV_RMC_CHECK(EvaluateSpine(t, point, derivative));
  bool found1 = false;
  ZV_RMC_CHECK(m_first->GetSupportIntersection(point, derivative, m_tolerance, found1, contact1,
                                               uv1));
  // The second support is not asked, and contact2 and uv2 keep whatever the caller passed in.
  if (!found1) return ZV_OK;
  ZV_RMC_CHECK(m_second->GetSupportIntersection(point, derivative, m_tolerance, found, contact2,
                                                uv2));
  return ZV_OK;
}

// Keeps only the found flag. An error while evaluating propagates as an error and does not read as
// "no section".
ZvResultCode ZvBlendSkeleton::SectionAvailable(double t, bool& available) const {
  available = false;
  bool found = false;
  QkVector3d point, derivative, contact1, contact2;
  QkVector2d uv1(0.0, 0.0), uv2(0.0, 0.0);
  ZV_RMC_CHECK(GetBlendPoints(t, found, point, derivative, contact1, contact2, uv1, uv2));
  available = found;
  return ZV_OK;
}

ZvResultCode ZvBlendSkeleton::GetBlendInterval(QkExtent1d& interval) const {
  // Every search below evaluates the spine, so a null spine fails at once.
  if (!m_spine) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  const QkExtent1d natural = m_spine->GetNaturalInterval();
  const double s = natural.GetMin(), e = natural.GetMax(), length = e - s;
  double a = s, b = e;
  // On a closed spine whose start already has a section, the stretch with sections may cross the
  // seam. The window [a, b] is therefore moved to begin at a probe without a section. Example:
  // natural [0, 10] and a first probe without a section at 3 give the window [3, 13], and
  // EvaluateSpine maps 13 back to 3. When all 128 probes have sections, the window stays [s, e].
  if (m_spine->IsClosed(natural, 0.0)) {
    bool atStart = false;
    ZV_RMC_CHECK(SectionAvailable(s, atStart));
    if (atStart) {
      for (uint32_t k = 1; k <= kClosedSpineProbes; ++k) {
        const double f = ZvDoubleSequence(k);
        // The clamp makes fractions at or outside the ends land exactly on s or e.
        const double t = f <= 0.0 ? s : f >= 1.0 ? e : s + f * length;
        bool available = false;
        ZV_RMC_CHECK(SectionAvailable(t, available));
        if (!available) {
          // One period from a parameter without a section; past e the spine wraps.
          a = t;
          b = t + length;
          break;
        }
      }
    }
  }
  // lo is the first parameter with a section going forward from a. hi is the first one going back
  // from b towards lo, so in the normal case lo <= hi, and lo > hi means the two searches crossed.
  double lo = 0.0, hi = 0.0;
  ZV_RMC_CHECK(SearchForBoundary(a, b, lo));
  ZV_RMC_CHECK(SearchForBoundary(b, lo, hi));
  if (lo > hi) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  interval = QkExtent1d(lo, hi);
  return ZV_OK;
}

// a may lie above b; the step takes the sign of b - a. Example: a = 0 and b = 10 give a step of
// 0.5. If the first section is met at the probe 2.5, the edge is bisected between 2.5 (section)
// and 2.0 (none).
ZvResultCode ZvBlendSkeleton::SearchForBoundary(double a, double b, double& boundary) const {
  bool available = false;
  ZV_RMC_CHECK(SectionAvailable(a, available));
  if (available) {
    boundary = a;
    return ZV_OK;
  }
  const double step = (b - a) / static_cast<double>(kBoundaryProbes);
  double previous = a;
  for (uint32_t k = 0; k < kBoundaryProbes; ++k) {
    double probe = previous + step;
    // Never past b in the direction of travel.
    if ((step > 0.0 && probe > b) || (step < 0.0 && probe < b)) probe = b;
    ZV_RMC_CHECK(SectionAvailable(probe, available));
    if (available) {
      ZV_RMC_CHECK(CloseSearchForBoundary(probe, previous, boundary));
      return ZV_OK;
    }
    previous = probe;
  }
  // No probe up to and including b had a section.
  ZV_RMC_FAIL_WITH(ZV_FAIL);
}

// Fraction 0 of the marker is a, which has a section, and fraction 1 is b, which has none.
// GetEdge's tolerance is a fraction of this span: on a span of 0.5, 1e-5 is 5e-6 in parameter. The
// fraction is mapped back linearly.
ZvResultCode ZvBlendSkeleton::CloseSearchForBoundary(double a, double b, double& boundary) const {
  const ZvBlendEdgeMarker marker(this, a, b);
  double fraction = 0.0;
  ZV_RMC_CHECK(ZvEdgeMarker::GetEdge(marker, kBoundaryTolerance, fraction));
  boundary = a + fraction * (b - a);
  return ZV_OK;
}

uint32_t ZvBlendSkeleton::EstimateSamplesNeeded() const {
  // Summed in 64 bits so that two large estimates cannot wrap before the clamp. Example: 12 + 6
  // gives 18, and 4 + 3 gives 10.
  const uint64_t sum = static_cast<uint64_t>(m_first->EstimateSamplesNeeded()) +
                       m_second->EstimateSamplesNeeded();
  if (sum < 10) return 10;
  if (sum > 300) return 300;
  return static_cast<uint32_t>(sum);
}

ZvResultCode ZvBlendSkeleton::GetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                                           QkTA<double>& parameters) const {
  // Only the refined-knot sampling is used here; SimpleGetSuggestedSampleParameters is reached
  // only by a direct call.
  ZV_RMC_CHECK(FancyGetSuggestedSampleParameters(curve, parameters));
  return ZV_OK;
}

ZvResultCode ZvBlendSkeleton::FancyGetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                                                QkTA<double>& parameters) const {
  if (!curve) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  QkExtent1d interval;
  ZV_RMC_CHECK(GetBlendInterval(interval));
  const double lo = interval.GetMin(), hi = interval.GetMax();
  // A blend interval shorter than 1e-12 has no span to sample.
  if (hi - lo < 1e-12) ZV_RMC_FAIL_WITH(ZV_FAIL);

  QkTA<double> knots;
  ZV_RMC_CHECK(curve->GetKnots(knots, nullptr));
  const uint32_t count = knots.GetSize();
  // The blend interval can reach up to one period past the last knot. Knots 1 through count-1,
  // shifted by the natural period, are appended, and a failed append is reported as out of memory.
  if (count != 0 && hi > knots[count - 1]) {
    // A closed spine's interval moved past its end: the knots of one more period.
    const QkExtent1d natural = curve->GetNaturalInterval();
    const double period = natural.GetMax() - natural.GetMin();
    for (uint32_t i = 1; i < count; ++i) {
      knots.Add(period + knots[i]);
      if (knots.GetSize() != count + i) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // The knots within [lo, hi].
  uint32_t end = 0;
  while (end < knots.GetSize() && !(knots[end] > hi)) ++end;
  // end is the first index whose knot exceeds hi, and begin is the first at or above lo. The
  // copied knots are those in [lo, hi], which holds when the knots are ascending.
  uint32_t begin = 0;
  while (begin < end && knots[begin] < lo) ++begin;
  parameters.ReSet();
  for (uint32_t i = begin; i < end; ++i) parameters.Add(knots[i]);
  if (parameters.GetSize() != end - begin) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A knot within 1e-5 above lo stands in for lo. Otherwise lo is put at the front, and also when
  // no knot fell inside the interval.
  if (parameters.GetSize() == 0 || parameters[0] > lo + 1e-5) {
    const uint32_t before = parameters.GetSize();
    parameters.InsertAt(0, lo, 1);
    if (parameters.GetSize() != before + 1) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // hi closes the list when it lies beyond its last value; a list of lo alone gets hi too, so
  // that there is a span to refine.
  const double last = parameters[parameters.GetSize() - 1];
  // Example: lo = 2, hi = 2.000005 and no knot inside gives [2]. hi is within 1e-5 of 2, but the
  // one-entry rule still appends it, giving [2, 2.000005].
  if (hi > last + 1e-5 || (parameters.GetSize() == 1 && hi > last)) {
    const uint32_t before = parameters.GetSize();
    parameters.Add(hi);
    if (parameters.GetSize() != before + 1) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_RMC_CHECK(qkgu_DampenKnots(parameters, 2.5, 1, nullptr));

  const double length = curve->ApproximateLength(QkExtent1d(lo, hi), 10);
  // Ten samples per radius of curve length. Example: length 50 and radius 5 give wanted 100, so n
  // = 100. Below 10, n stays 10, and at 4e9 or more it is capped at the uint32 maximum.
  const double wanted = 10.0 * length / m_radius;
  uint32_t n = 10;
  if (wanted >= 4e9)
    n = 0xFFFFFFFFu;
  else if (wanted > 10.0)
    n = static_cast<uint32_t>(wanted);
  // EstimateSamplesNeeded is at most 300, so the target is at most 150.
  const uint32_t c = EstimateSamplesNeeded() / 2;
  const uint32_t target = c < n ? c : n;
  // Each pass puts one midpoint in every span, turning s entries into 2s - 1, which the size check
  // expects. Example: 4 entries with a target of 20 grow 4, 7, 13, 25. With fewer than 2 entries
  // there is no span, so the loop stops.
  while (parameters.GetSize() < target) {
    const uint32_t size = parameters.GetSize();
    if (size < 2) break;
    ZV_RMC_CHECK(InsertMidpoints(parameters));
    if (parameters.GetSize() != 2 * size - 1) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Results are appended to `parameters`, which is not cleared first.
ZvResultCode ZvBlendSkeleton::SimpleGetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                                                 QkTA<double>& parameters) const {
  if (!curve) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  QkExtent1d interval;
  ZV_RMC_CHECK(GetBlendInterval(interval));
  QkTA<double> knots;
  ZV_RMC_CHECK(curve->GetKnots(knots, nullptr));
  const int64_t b = EstimateSamplesNeeded();
  // Done in int64 so that b minus a large knot count goes negative instead of wrapping. Example: b
  // = 40 and 30 knots give half 20 and rest 10, so n = 20.
  const int64_t half = b / 2, rest = b - static_cast<int64_t>(knots.GetSize());
  const int64_t n = half > rest ? half : rest;
  ZV_RMC_CHECK(WeightedParamIntervals(interval, static_cast<uint32_t>(n), knots, parameters));
  return ZV_OK;
}

ZvResultCode WeightedParamIntervals(const QkExtent1d& interval, uint32_t n,
                                    const QkTA<double>& knots, QkTA<double>& samples) {
  const double lo = interval.GetMin(), hi = interval.GetMax();
  // Reports out of memory when an append does not grow the array.
  auto add = [&samples](double value) {
    const uint32_t before = samples.GetSize();
    samples.Add(value);
    return samples.GetSize() == before + 1 ? ZV_OK : ZV_OUT_OF_MEMORY;
  };
  if (n == 0) {
    ZV_RMC_CHECK(add(hi));
    return ZV_OK;
  }
  ZV_RMC_CHECK(add(lo));
  double previous = lo;
  uint32_t next = 0;
  for (uint32_t k = 1; k <= n; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(n);
    // The last sample is set exactly to hi, so rounding in lo + (hi - lo) * f cannot leave it
    // short.
    const double sample = k == n ? hi : f <= 0.0 ? lo : f >= 1.0 ? hi : lo + (hi - lo) * f;
    bool between = false;
    // Walks `next` past every knot below the sample and marks the span when any of them lies at or
    // above the previous sample. Example: [0, 1] with n = 2 and the knot 0.3 gives 0, 0.25, 0.5,
    // 1.
    while (next < knots.GetSize() && knots[next] < sample) {
      if (knots[next] >= previous) between = true;
      ++next;
    }
    if (between) ZV_RMC_CHECK(add((sample + previous) / 2.0));
    ZV_RMC_CHECK(add(sample));
    previous = sample;
  }
  return ZV_OK;
}

ZvResultCode ZvBlendSkeleton::GetSection(const QkContext& context, double t,
                                         ZvStdAutoPtr<QkBSplineCurve>& section, int& firstGood,
                                         int& secondGood, double& deviation, QkVector2d& uv1,
                                         QkVector2d& uv2,
                                         const ZvGexaBlendCrossSection* crossSection) const {
  // firstGood and secondGood are only ever cleared here, so the caller's starting values carry
  // through when both contacts are close to the ball.
  deviation = 0.0;
  QkVector3d p, d;
  ZV_RMC_CHECK(EvaluateSpine(t, p, d));
  QkVector3d c1, c2;
  bool found = false;
  ZV_RMC_CHECK(m_first->GetSupportIntersection(p, d, m_tolerance, found, c1, uv1));
  // Here a missing contact fails the call, unlike GetBlendPoints, which reports it through a flag.
  if (!found) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZV_RMC_CHECK(m_second->GetSupportIntersection(p, d, m_tolerance, found, c2, uv2));
  if (!found) ZV_RMC_FAIL_WITH(ZV_FAIL);

  // How far each contact lies off the ball; the larger counts as the section's deviation.
  const double d1 = std::fabs(c1.DistanceBetween(p) - m_radius);
  const double d2 = std::fabs(c2.DistanceBetween(p) - m_radius);
  // Example: radius 5 gives a threshold of 0.5. A contact further off the ball than this loses its
  // good flag.
  const double bad = m_radius / 10.0;
  if (d2 > bad) secondGood = 0;
  if (d1 > bad) firstGood = 0;
  // A contact within 1e-6 of the ball leaves the deviation at 0.
  if (d2 > bad || d2 > 1e-6) deviation = std::fmax(deviation, d2);
  if (d1 > bad || d1 > 1e-6) deviation = std::fmax(deviation, d1);

  // For a rounded chamfer the section is a degree-3 straight segment between the contacts. The
  // deviation is already set, but the good flags do not change this shape.
  if (crossSection && static_cast<int>(crossSection->GetType()) == kRoundedChamfer) {
    QkBSplineCurve* segment = nullptr;
    ZV_RMC_CHECK(QkBSplineCurve::CreateLineSegment(context, 3, c1, c2, segment, 0));
    section.reset(segment);
    return ZV_OK;
  }

  // Unit directions from the spine point to each contact, and the unit tangent; a contact that
  // sits on the spine point fails Unitize.
  QkVector3d u2 = c2 - p, u1 = c1 - p, tangent = d;
  ZV_RMC_CHECK(u2.Unitize());
  ZV_RMC_CHECK(u1.Unitize());
  ZV_RMC_CHECK(tangent.Unitize());
  double alpha = tangent.CCWAngleBetween(u2, u1);
  if (firstGood == 0) {
    alpha = kPi;
  } else if (secondGood != 0) {
    // Reversing the tangent turns a negative angle positive, and an angle above half a turn into
    // its complement. Example: 1.5π becomes 0.5π with the tangent reversed, so the arc turns at
    // most π.
    if (alpha < 0.0) {
      tangent = -tangent;
      alpha = -alpha;
    }
    if (alpha > kPi) {
      tangent = -tangent;
      alpha = 2.0 * kPi - alpha;
    }
  }
  // With a bad second contact, the half circle starts from the first contact's direction instead,
  // and the tangent is reversed.
  if (secondGood == 0) {
    alpha = kPi;
    tangent = -tangent;
    u2 = u1;
  }
  // Degrees for the arc. Example: alpha = π/2 gives 0 to 90.
  double start = 0.0, end = alpha / kPi * 180.0;
  if (std::fabs(end) < 1e-6) {
    // The contact directions coincide: a short arc centred on the contact.
    const double delta = 60.0 * m_tolerance / m_radius;
    start = -delta / kPi * 180.0;
    end = delta / kPi * 180.0;
  }
  // Both axes come from products with the tangent and are then unitized; a zero product fails the
  // section.
  QkVector3d yAxis = tangent * u2;
  ZV_RMC_CHECK(yAxis.Unitize());
  QkVector3d xAxis = yAxis * tangent;
  ZV_RMC_CHECK(xAxis.Unitize());
  QkAxis2Placement placement;
  ZV_RMC_CHECK(placement.SetCanonical(p, xAxis, yAxis));
  const QkUserDefinedArc arc(3, 0.0, 0.0, placement, m_radius, start, end);
  // One span [0, 1] for the approximation.
  QkTA<double> breaks;
  breaks.Add(0.0);
  breaks.Add(1.0);
  if (breaks.GetSize() != 2) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  double achieved = 0.0;
  QkBSplineCurve* spline = nullptr;
  ZV_RMC_CHECK(arc.ApproximateCurve(context, 0, breaks, m_tolerance, achieved, spline, 0));
  // The holder owns the spline before knot removal, so a failure there still frees it.
  ZvStdAutoPtr<QkBSplineCurve> held(spline);
  ZV_RMC_CHECK(spline->RemoveExtraKnots(m_tolerance / 10.0));
  section.reset(held.release());
  return ZV_OK;
}

ZvResultCode ZvBlendSkeleton::DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                                     QkTA<QkSurface*>& surfaces) const {
  // The supports' entries come first and the spine is last; const_cast is needed because the
  // arrays hold non-const pointers.
  ZV_RMC_CHECK(m_first->DumpForDebuggingOutput(curves, surfaces));
  ZV_RMC_CHECK(m_second->DumpForDebuggingOutput(curves, surfaces));
  curves.Add(const_cast<QkBSplineCurve*>(m_spine));
  return ZV_OK;
}
