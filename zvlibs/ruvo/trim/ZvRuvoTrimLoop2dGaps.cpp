// The gap filling of the parameter-space trim loop: each gap between consecutive curves is
// judged by its size in the parameter plane and by its image on the surface. Small images pull
// the ends together, large ones get a straight UV line, ends at a pole move onto its singular
// side, and a visible UV gap without 3D length away from known poles is recorded on the surface
// as a late singularity.
#include <cmath>

#include "ZvRuvoLoopRepair.h"
#include "ZvRuvoTrimLoop2d.h"
#include "ZvRuvoTrimTrace.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

// FillGap's result for a gap it cannot close. It is returned when the trial tweak moves a curve
// beyond tolerance, when the ends near poles do not make exactly two moves, or when the ends lie a
// 3D tolerance or more apart along the surface.
constexpr ZvResultCode kGapCannotBeClosed = 2307;

// Trim curves carry u in x and v in y with z zero, so only the first two coordinates are measured.
double UVDistance(const QkVector3d& a, const QkVector3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

QkVector2d UV(const QkVector3d& p) { return QkVector2d(p.x, p.y); }

// A copy of the curve in its own kernel context (the loop's when it has none); null without
// memory.
QkBSplineCurve* CopyOf(const QkBSplineCurve* curve, const QkContext& fallback) {
  // A curve without a kernel context of its own is copied into the fallback context.
  const QkContext& context = curve->GetContext() ? *curve->GetContext() : fallback;
  QkBSplineCurve* copy = new (context) QkBSplineCurve(*curve);
  // A copy whose kernel curve record was not built is dropped, so callers only have to test for
  // null.
  if (copy && !copy->GetGwNurbPointer()) {
    delete copy;
    copy = nullptr;
  }
  return copy;
}

}  // namespace

ZvResultCode ZvRuvoTrimLoop2d::EstimateUVGapTolerance(const QkSurface* surface,
                                                      double tolerance3d, double& distance) {
  ZV_RTR_REQUIRE(surface != nullptr);
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double du = d.GetMax().x - d.GetMin().x, dv = d.GetMax().y - d.GetMin().y;
  // The domain-based threshold: with u in [0, 10] and v in [0, 2] it is min(10, 2) / 1000 = 0.002.
  distance = std::fmin(du, dv) / 1000.0;
  // The sides u = umin, u = umax, v = vmin, v = vmax as fractions of the domain.
  double lengths[4] = {0, 0, 0, 0};
  // Each side is sampled at the eight fractions k/7, and its 3D length is approximated by the
  // seven chords between the surface images.
  for (int side = 0; side < 4; ++side) {
    QkVector3d previous;
    for (int k = 0; k <= 7; ++k) {
      const double f = k / 7.0;
      const QkVector2d uv = side == 0   ? d.Evaluate(0.0, f)
                            : side == 1 ? d.Evaluate(1.0, f)
                            : side == 2 ? d.Evaluate(f, 0.0)
                                        : d.Evaluate(f, 1.0);
      QkVector3d p;
      ZV_RTR_CHECK(surface->EvaluatePoint(uv, p));
      if (k > 0) lengths[side] += (p - previous).Length();
      previous = p;
    }
  }
  // When any side's image is shorter than ten 3D tolerances, as at a pole, its length per
  // parameter unit is near zero and the quotient below would be huge, so the domain-based
  // threshold stands.
  for (double length : lengths)
    if (length < 10.0 * tolerance3d) return ZV_OK;
  // s is the smallest 3D length per parameter unit over the four sides. Take the domain above with
  // u sides 4 long (4 / 2 = 2 per unit), v sides 50 long (50 / 10 = 5) and a 3D tolerance of 0.01.
  // Then s = 2 and the UV span is 0.01 / 2 = 0.005, which replaces 0.002.
  const double s = std::fmin(std::fmin(lengths[0] / dv, lengths[1] / dv),
                             std::fmin(lengths[2] / du, lengths[3] / du));
  distance = std::fmax(distance, tolerance3d / s);
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::JoinCurveEnds(QkBSplineCurve* previous, QkBSplineCurve* next,
                                             const QkVector3d& point) {
  ZV_RTR_REQUIRE(previous != nullptr && next != nullptr);
  if (previous->GetDegree() == 1) ZV_RTR_CHECK(previous->DegreeElevate(3));
  if (next->GetDegree() == 1) ZV_RTR_CHECK(next->DegreeElevate(3));
  // Previous's end takes the point through index 0, and next's start through index 1.
  ZV_RTR_CHECK(previous->EditEndPoint(point, 0, nullptr));
  ZV_RTR_CHECK(next->EditEndPoint(point, 1, nullptr));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::TweakCurveEndsTogether(QkBSplineCurve* previous,
                                                      const QkVector3d& end, double endParameter,
                                                      QkBSplineCurve* next,
                                                      const QkVector3d& start,
                                                      double startParameter) {
  (void)endParameter;
  (void)startParameter;
  ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "    Tweaking curve ends"));
  // This is the UV midpoint of the two ends: ends (0.2, 0.5) and (0.2, 0.7) meet at (0.2, 0.6).
  // The parameters passed in are not used.
  const QkVector3d middle(0.5 * (end.x + start.x), 0.5 * (end.y + start.y), 0.0);
  ZV_RTR_CHECK(JoinCurveEnds(previous, next, middle));
  return ZV_OK;
}

// Runs the tweak on copies and reports whether each copy still matches its original curve within
// tolerance at 101 samples. The loop's own curves are not changed, so FillGap can decide before it
// edits them.
ZvResultCode ZvRuvoTrimLoop2d::TestTweakCurveEndsTogether(QkBSplineCurve* previous,
                                                          const QkVector3d& end,
                                                          double endParameter,
                                                          QkBSplineCurve* next,
                                                          const QkVector3d& start,
                                                          double startParameter, bool& within) {
  within = false;
  QkBSplineCurve* a = CopyOf(previous, m_context->GetContext());
  QkBSplineCurve* b = CopyOf(next, m_context->GetContext());
  if (!a || !b) {
    delete a;
    delete b;
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvResultCode rc = TweakCurveEndsTogether(a, end, endParameter, b, start, startParameter);
  // Next is compared only when previous passed, so within ends false as soon as either copy moved
  // too far.
  if (rc == ZV_OK) rc = CurvesWithinTolerance(previous, a, 100, within);
  if (rc == ZV_OK && within) rc = CurvesWithinTolerance(next, b, 100, within);
  // Both copies are freed before any error from the tweak or the comparison is passed on.
  delete a;
  delete b;
  if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  return ZV_OK;
}

// Compares two curves at n + 1 evenly spaced parameters, each over its own natural interval. A
// sample pair counts as different only when it is more than the 2D tolerance apart in UV and also
// more than the 3D tolerance apart on the surface. UV drift whose image stays within tolerance is
// therefore accepted.
ZvResultCode ZvRuvoTrimLoop2d::CurvesWithinTolerance(const QkBSplineCurve* a,
                                                     const QkBSplineCurve* b, uint32_t n,
                                                     bool& within) const {
  within = false;
  ZV_RTR_REQUIRE(n > 0 && m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const QkSurface* surface = m_surface->GetSurface();
  const double t = m_context->GetTolerance2d(), T = m_context->GetTolerance3d();
  const QkExtent1d ia = a->GetNaturalInterval(), ib = b->GetNaturalInterval();
  auto at = [](const QkExtent1d& r, uint32_t k, uint32_t n) {
    // The first and last samples take the interval's bounds exactly, untouched by rounding in k /
    // n.
    if (k == 0) return r.GetMin();
    if (k == n) return r.GetMax();
    return r.GetMin() + (static_cast<double>(k) / n) * (r.GetMax() - r.GetMin());
  };
  for (uint32_t k = 0; k <= n; ++k) {
    QkVector3d pa, pb;
    ZV_RTR_CHECK(a->EvaluatePoint(at(ia, k, n), pa));
    ZV_RTR_CHECK(b->EvaluatePoint(at(ib, k, n), pb));
    // These tests are written as negations, so a NaN UV distance counts as close and a NaN 3D
    // distance counts as apart.
    if (!(UVDistance(pa, pb) > t)) continue;
    QkVector3d sa, sb;
    ZV_RTR_CHECK(surface->EvaluatePoint(UV(pa), sa));
    ZV_RTR_CHECK(surface->EvaluatePoint(UV(pb), sb));
    if (!((sa - sb).Length() <= T)) return ZV_OK;
  }
  within = true;
  return ZV_OK;
}

// Each pass handles the gap before curve i; for i = 0 that is the gap from the last curve, which
// closes the loop. The size is re-read on each pass, so a line that FillGap inserts at i is
// followed by a pass over the zero gap between it and the curve it was put before.
ZvResultCode ZvRuvoTrimLoop2d::FillInGaps() {
  ZV_RTR_REQUIRE(m_setUp);
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  double g = 0.0;
  ZV_RTR_CHECK(EstimateUVGapTolerance(m_surface->GetSurface(), m_context->GetTolerance3d(), g));
  for (uint32_t i = 0; i < m_curves.size(); ++i) ZV_RTR_CHECK(FillGap(i, g));
  return ZV_OK;
}

// The case is chosen by the image gap d3 and the UV gap d2. Images more than 2T apart get a UV
// line when d2 > t, are reported when d2 is zero, and are otherwise tweaked together only if the
// trial passes. Smaller image gaps are left alone when zero and tweaked when d2 is within max(t,
// g). Failing that, the ends are moved onto pole sides when both are near poles, or tweaked when
// the trial passes. Otherwise the gap is recorded as a singularity if the ends are less than T
// apart along the surface.
ZvResultCode ZvRuvoTrimLoop2d::FillGap(uint32_t& i, double g) {
  const QkSurface* surface = m_surface->GetSurface();
  const double T = m_context->GetTolerance3d(), t = m_context->GetTolerance2d();
  QkBSplineCurve* previous = m_curves[i == 0 ? m_curves.size() - 1 : i - 1];
  QkBSplineCurve* next = m_curves[i];
  QkVector3d ps, E, S, ne;
  double ep = 0.0, sp = 0.0, unused = 0.0;
  // Only the end parameter of previous (ep) and the start parameter of next (sp) are kept; the
  // other parameter of each call lands in unused.
  ZV_RTR_CHECK(previous->GetEnds(ps, E, &unused, &ep));
  ZV_RTR_CHECK(next->GetEnds(S, ne, &sp, &unused));
  QkVector3d E3, S3;
  ZV_RTR_CHECK(surface->EvaluatePoint(UV(E), E3));
  ZV_RTR_CHECK(surface->EvaluatePoint(UV(S), S3));
  const double d2 = UVDistance(E, S), d3 = (E3 - S3).Length();
  if (d3 > 2.0 * T) {
    if (d2 > t) {
      QkBSplineCurve* line = nullptr;
      // The line runs from previous's end to next's start and is inserted at i, so the chain reads
      // previous, line, next.
      ZV_RTR_CHECK(QkBSplineCurve::CreateLineSegment(m_context->GetContext(), 2,
                                                     QkVector3d(E.x, E.y, 0),
                                                     QkVector3d(S.x, S.y, 0), line, 0));
      // The loop does not own the line until it is in the list, so the line is deleted here when
      // insertion fails.
      if (ZvRuvoInsertCurve(m_curves, i, line) != ZV_OK) {
        delete line;
        ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                       "Inserted curve from (%g, %g) to (%g, %g)", E.x, E.y, S.x,
                                       S.y));
      return ZV_OK;
    }
    if (d2 == 0.0) {
      // Coincident UV ends with distant images: reported, and the gap stays open.
      ZV_RTR_REPORT(ZV_FAIL);
      return ZV_OK;
    }
    bool within = false;
    ZV_RTR_CHECK(TestTweakCurveEndsTogether(previous, E, ep, next, S, sp, within));
    if (!within) ZV_RTR_FAIL_WITH(kGapCannotBeClosed);
    ZV_RTR_CHECK(TweakCurveEndsTogether(previous, E, ep, next, S, sp));
    return ZV_OK;
  }
  // Ends that differ in UV but share one surface point are left as they are.
  if (d3 == 0.0) return ZV_OK;
  if (d2 <= std::fmax(t, g)) {
    if (d2 > 0.0) ZV_RTR_CHECK(TweakCurveEndsTogether(previous, E, ep, next, S, sp));
    return ZV_OK;
  }
  double toPoleE = 0.0, toPoleS = 0.0;
  ZV_RTR_CHECK(m_surface->FindDistanceToSingularity(E3, toPoleE));
  ZV_RTR_CHECK(m_surface->FindDistanceToSingularity(S3, toPoleS));
  // moves counts every pairing of an end with a singularity whose pole lies within 2T of it. The
  // gap counts as closed only when that total is two.
  if (toPoleE < 2.0 * T && toPoleS < 2.0 * T) {
    uint32_t moves = 0;
    for (const ZvSingularity* s = m_surface->BeginSingularities();
         s != m_surface->EndSingularities(); ++s) {
      if ((E3 - s->GetPole()).Length() < 2.0 * T) {
        const QkVector2d q = s->NearestUVOnSide(UV(E));
        ZV_RTR_CHECK(previous->EditEndPoint(QkVector3d(q.x, q.y, 0), 0, nullptr));
        ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "Editted end point to close gap"));
        ++moves;
      }
      if ((S3 - s->GetPole()).Length() < 2.0 * T) {
        const QkVector2d q = s->NearestUVOnSide(UV(S));
        ZV_RTR_CHECK(next->EditEndPoint(QkVector3d(q.x, q.y, 0), 1, nullptr));
        ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "Editted end point to close gap"));
        ++moves;
      }
    }
    if (moves != 2) ZV_RTR_FAIL_WITH(kGapCannotBeClosed);
    return ZV_OK;
  }
  bool within = false;
  ZV_RTR_CHECK(TestTweakCurveEndsTogether(previous, E, ep, next, S, sp, within));
  if (within) {
    ZV_RTR_CHECK(TweakCurveEndsTogether(previous, E, ep, next, S, sp));
    return ZV_OK;
  }
  // A UV gap that cannot be tweaked but spans less than T along the surface is taken as a
  // singularity the surface did not know of, and it is recorded there.
  double along = 0.0;
  ZV_RTR_CHECK(m_surface->FindDistanceOnSurface(UV(E), UV(S), along));
  if (along >= T) ZV_RTR_FAIL_WITH(kGapCannotBeClosed);
  ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Unexpected singularity found:"));
  ZV_RTR_CHECK(m_surface->NoteSingularity(UV(E), UV(S)));
  return ZV_OK;
}
