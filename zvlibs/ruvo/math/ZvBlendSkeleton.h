// The skeleton of a rolling-ball blend (spine, ball radius, two supports, tolerance): the stretch
// of the spine on which the ball touches both supports, the spine parameters at which to sample
// cross sections, and the cross section at each.
#pragma once
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvEdgeMarker.h"
#include "ZvStdAutoPtr.h"

class QkBSplineCurve;
class QkContext;
class QkCurve;
class QkSurface;
class ZvBlendSupportBase;
class ZvGexaBlendCrossSection;

class ZvBlendSkeleton : public ZvNewDelete {
 public:
  // Spine and supports stay the caller's and must outlive the skeleton.
  ZvBlendSkeleton(const QkBSplineCurve* spine, double radius, const ZvBlendSupportBase& first,
                  const ZvBlendSupportBase& second, double tolerance)
      : m_spine(spine), m_radius(radius), m_first(&first), m_second(&second),
        m_tolerance(tolerance) {}
  // Copies share the spine and the supports.
  ZvBlendSkeleton(const ZvBlendSkeleton&) = default;
  ZvBlendSkeleton& operator=(const ZvBlendSkeleton&) = default;
  ~ZvBlendSkeleton() {}

  // The spine's point and derivative at t and both contacts there: `found` only when both
  // supports answer (the second is not asked when the first does not).
  ZvResultCode GetBlendPoints(double t, bool& found, QkVector3d& point, QkVector3d& derivative,
                              QkVector3d& contact1, QkVector3d& contact2, QkVector2d& uv1,
                              QkVector2d& uv2) const;
  // Whether the ball touches both supports at t.
  ZvResultCode SectionAvailable(double t, bool& available) const;
  // The spine stretch from the first to the last parameter with a section (gaps between
  // stretches included); on a closed spine that has a section at its start, the period is first
  // moved to start where the dyadic probes meet the first parameter without one. 1001 when no
  // section is met, 1007 when the two searches cross.
  ZvResultCode GetBlendInterval(QkExtent1d& interval) const;
  // The sum of the supports' sample estimates, held to [10, 300].
  uint32_t EstimateSamplesNeeded() const;
  // The sampling the blend builders use (the refined knots of FancyGetSuggestedSampleParameters).
  ZvResultCode GetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                            QkTA<double>& parameters) const;
  // The curve's distinct knots within the blend interval (its ends added), evened out by the
  // kernel's knot dampening and refined by midpoints until there are as many as the length over
  // the radius and the supports ask for. Replaces the content of `parameters`.
  ZvResultCode FancyGetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                                 QkTA<double>& parameters) const;
  // Even samples over the blend interval with midpoints added where knots fall between them
  // (WeightedParamIntervals); appended.
  ZvResultCode SimpleGetSuggestedSampleParameters(const QkBSplineCurve* curve,
                                                  QkTA<double>& parameters) const;
  // The cross section at t: the arc of the ball radius about the spine point from the second
  // contact's direction to the first's, turning at most half a turn about the tangent (a half
  // circle from the good contact when a contact lies more than a tenth of the radius off the
  // ball, which clears its flag; a short arc about the contact when both directions coincide),
  // approximated within the tolerance; a straight segment between the contacts for a rounded
  // chamfer. `deviation` is the larger of the contacts' distances off the ball (each counted
  // above 1e-6, else 0). The holder takes the section; 1001 when a support finds no contact.
  ZvResultCode GetSection(const QkContext& context, double t,
                          ZvStdAutoPtr<QkBSplineCurve>& section, int& firstGood, int& secondGood,
                          double& deviation, QkVector2d& uv1, QkVector2d& uv2,
                          const ZvGexaBlendCrossSection* crossSection) const;
  // Both supports' debugging dumps, then the spine.
  ZvResultCode DumpForDebuggingOutput(QkTA<QkCurve*>& curves, QkTA<QkSurface*>& surfaces) const;

 private:
  ZvResultCode EvaluateSpine(double t, QkVector3d& point, QkVector3d& derivative) const;
  // The first parameter with a section met going from a towards b: a itself, or the bisected
  // edge of the first of 20 probe steps that meets one; 1001 when none does.
  ZvResultCode SearchForBoundary(double a, double b, double& boundary) const;
  // With a section at a and none at b: the edge between them, on the side of a.
  ZvResultCode CloseSearchForBoundary(double a, double b, double& boundary) const;

  const QkBSplineCurve* m_spine;
  double m_radius;
  const ZvBlendSupportBase* m_first;
  const ZvBlendSupportBase* m_second;
  double m_tolerance;
};

// Whether the skeleton has a section at a fraction of a spine stretch.
class ZvBlendEdgeMarker : public ZvEdgeMarker {
 public:
  ZvBlendEdgeMarker(const ZvBlendSkeleton* skeleton, double start, double end)
      : m_skeleton(skeleton), m_start(start), m_end(end) {}
  ~ZvBlendEdgeMarker() override {}

  double GetParameter(double fraction) const { return m_start + fraction * (m_end - m_start); }
  ZvResultCode IsValid(double fraction, bool& valid) const override;

 private:
  const ZvBlendSkeleton* m_skeleton;
  double m_start;
  double m_end;
};

// Appends n + 1 even samples lo + (hi - lo) k / n (the last exactly hi; n = 0 gives hi alone);
// before each sample after the first, the knots below it not yet passed are passed, and when
// one of them lies at or above the previous sample the midpoint of the two samples goes first.
// The knots are taken as ascending.
ZvResultCode WeightedParamIntervals(const QkExtent1d& interval, uint32_t n,
                                    const QkTA<double>& knots, QkTA<double>& samples);
