// Connector curves on surfaces: the curve that the model-space loop inserts where two of its
// curves leave a gap too wide to close by moving their ends, and the small functions of the
// trimming layer that the loop's gap filling shares.
#include <cmath>

#include "ZvRuvoTrimLoop3d.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvShieldVector.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

namespace zvtrim {

// The ends are read before either edit, so the note reports how far the old end of `previous` and
// the old start of `next` each lay from the shared point that both curves are moved to.
ZvResultCode TweakCurveEnds(ZvRuvoContext& context, QkBSplineCurve* previous,
                            QkBSplineCurve* next, const QkVector3d& point) {
  ZV_RTR_CHECK(context.Send(kZvRuvoWarning, "    Tweaking curve ends"));
  QkVector3d previousStart, previousEnd, nextStart, nextEnd;
  ZV_RTR_CHECK(previous->GetEnds(previousStart, previousEnd));
  ZV_RTR_CHECK(next->GetEnds(nextStart, nextEnd));
  ZV_RTR_CHECK(previous->EditEndPoint(point, 0, nullptr));
  ZV_RTR_CHECK(next->EditEndPoint(point, 1, nullptr));
  ZV_RTR_CHECK(ZvRuvoSendFormatted(context, kZvRuvoNote, "    Distances between ends and compromise: %g, %g",
                             previousEnd.DistanceBetween(point),
                             nextStart.DistanceBetween(point)));
  return ZV_OK;
}

// With one solution, its first end is returned without evaluating the surface. With several, each
// first end is evaluated on the surface and the one nearest `point` wins. The comparison is
// strict, so on a tie the earlier solution is kept.
ZvResultCode FindClosestSolutionUV(const QkSolutionArray& solutions, const QkSurface* surface,
                                   const QkVector3d& point, double uvTolerance, QkVector2d& uv) {
  (void)uvTolerance;
  const uint32_t n = solutions.GetSize();
  if (n == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  if (n == 1) {
    const QkSolution s = solutions.GetAt(0);
    uv.Set(s.m_ends[0][0], s.m_ends[0][1]);
    return ZV_OK;
  }
  double best = 1.7976931348623157e308;
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    const QkSolution s = solutions.GetAt(i);
    const QkVector2d candidate(s.m_ends[0][0], s.m_ends[0][1]);
    QkVector3d onSurface;
    ZV_RTR_CHECK(surface->EvaluatePoint(candidate, onSurface));
    const double d = onSurface.DistanceBetween(point);
    if (d < best) {
      best = d;
      uv = candidate;
      found = true;
    }
  }
  // `found` stays false only when no distance compares below the largest double, for instance when
  // every distance is NaN.
  if (!found) ZV_RTR_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Values strictly between -1e-6 and 1.000001 are accepted and then clamped into [0, 1]. For
// example, -5e-7 becomes 0 and 1.0000005 becomes 1. Anything else, NaN included, fails the
// assertion and leaves `x` unchanged.
ZvResultCode ClampUnitParameter(double& x) {
  if (!(x > -1e-6 && x < 1.000001)) return ZV_RTR_ASSERT2(false);
  if (x < 0.0) x = 0.0;
  if (x > 1.0) x = 1.0;
  return ZV_OK;
}

ZvResultCode ClampUnitUV(QkVector2d& uv) {
  ZvResultCode rc = ClampUnitParameter(uv.x);
  // `y` is only clamped when `x` passed, so a failure on `x` leaves both coordinates as they were.
  if (rc == ZV_OK) rc = ClampUnitParameter(uv.y);
  return rc;
}

}  // namespace zvtrim

// On success the caller owns `curve`. On every failure after the connector is built, it is deleted
// here and `curve` is not written.
ZvResultCode ZvRuvoTrimLoop3d::CreateConnectorOnSurface(const QkVector3d& from,
                                                        const QkVector3d& to,
                                                        QkBSplineCurve*& curve) {
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote, "    Gap from (%g, %g, %g) to (%g, %g, %g)",
                                     from.x, from.y, from.z, to.x, to.y, to.z));
  QkVector2d uvFrom, uvTo;
  ZV_RTR_CHECK(FindUV(from, uvFrom));
  ZV_RTR_CHECK(FindUV(to, uvTo));
  QkBSplineCurve* made = nullptr;
  ZV_RTR_CHECK(CreateConnectorOnSurfaceGuts(from, to, uvFrom, uvTo, made));
  // A connector that fails a check is never inserted: it goes at once.
  const double t = m_context->GetTolerance3d();
  // The curve is rejected if it is far longer than the chord. For example, a 2.0 gap allows an
  // approximate length of up to 20.0; a longer curve has wandered across the surface.
  bool good = made->ApproximateLength(made->GetNaturalInterval(), 13) <= 10.0 * from.DistanceBetween(to);
  QkVector3d start, end;
  if (good) {
    ZvResultCode rc = made->GetEnds(start, end);
    if (rc != ZV_OK) {
      delete made;
      ZV_RTR_FAIL_WITH(rc);
    }
    // Both ends must land within the 3D tolerance of the requested points. Otherwise the connector
    // would reopen the very gap it was meant to close.
    good = from.DistanceBetween(start) <= t && to.DistanceBetween(end) <= t;
  }
  if (!good) {
    delete made;
    ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "    Error fixing gap"));
    ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  ZvResultCode rc = ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                          "    Inserted curve from (%g, %g, %g) to (%g, %g, %g)",
                                          start.x, start.y, start.z, end.x, end.y, end.z);
  // A failed log message still counts as a failure, so `made` is freed here rather than handed
  // out.
  if (rc != ZV_OK) {
    delete made;
    ZV_RTR_FAIL_WITH(rc);
  }
  curve = made;
  return ZV_OK;
}

// Connects the two points by lifting a straight (u, v) segment onto the surface. If the segment
// would cross the seam of a closed direction, the work is handed to the careful version instead.
ZvResultCode ZvRuvoTrimLoop3d::CreateConnectorOnSurfaceGuts(const QkVector3d& from,
                                                            const QkVector3d& to,
                                                            QkVector2d uvFrom, QkVector2d uvTo,
                                                            QkBSplineCurve*& curve) {
  const QkSurface* surface = m_surface->GetSurface();
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  const double wu = hi.x - lo.x, wv = hi.y - lo.y;
  const double t = m_context->GetTolerance3d();
  const double tuv = m_context->GetTolerance2d();
  const bool closedU = surface->IsClosed(domain, QK_U_PARAM, nullptr) == 1;
  const bool closedV = surface->IsClosed(domain, QK_V_PARAM, nullptr) == 1;

  // For example, with a u width of 1, uvFrom.x = 0.1 and uvTo.x = 0.9 differ by 0.8 > 0.5. The
  // shorter route then runs across the seam, which a single straight segment cannot follow.
  if ((closedU && std::fabs(uvFrom.x - uvTo.x) > 0.5 * wu) ||
      (closedV && std::fabs(uvFrom.y - uvTo.y) > 0.5 * wv)) {
    ZV_RTR_CHECK(CreateConnectorOnSurfaceCareful(from, to, uvFrom, uvTo, curve));
    return ZV_OK;
  }

  if (m_surface->IsClosed()) {
    // A point lying on the seam is taken on the side nearer the other point.
    QkVector2d altFrom = uvFrom, altTo = uvTo;
    // A value within `tolerance` of one end of the period is moved to the other end. The moved
    // pair replaces the original pair only if it brings the two (u, v) points closer together.
    auto other = [](double value, double low, double high, double tolerance, double& alt) {
      if (std::fabs(value - low) < tolerance) alt = high;
      if (std::fabs(value - high) < tolerance) alt = low;
    };
    if (closedU) {
      other(uvFrom.x, lo.x, hi.x, tuv, altFrom.x);
      other(uvTo.x, lo.x, hi.x, tuv, altTo.x);
    }
    if (closedV) {
      other(uvFrom.y, lo.y, hi.y, tuv, altFrom.y);
      other(uvTo.y, lo.y, hi.y, tuv, altTo.y);
    }
    if (altFrom.DistanceBetween(altTo) < uvFrom.DistanceBetween(uvTo)) {
      uvFrom = altFrom;
      uvTo = altTo;
    }
  }

  QkBSplineCurve* line = nullptr;
  // The (u, v) segment is built as a 3D curve with z = 0, so that it can serve as the parameter
  // curve for `LiftCurve`.
  ZV_RTR_CHECK(QkBSplineCurve::CreateLineSegment(m_context->GetContext(), 2,
                                                 QkVector3d(uvFrom.x, uvFrom.y, 0.0),
                                                 QkVector3d(uvTo.x, uvTo.y, 0.0), line, 0));
  if (!line) ZV_RTR_FAIL_WITH(1006);
  ZvResultCode rc = ZV_OK;
  QkBSplineCurve* lifted = nullptr;
  if (line->IsDegenerate(1e-12)) {
    rc = ZV_RTR_ASSERT2(false);
  } else {
    double achieved = 0.0;
    // Lifting uses a tenth of the 3D tolerance. This is tighter than the tolerance that
    // `CreateConnectorOnSurface` later checks the ends against.
    rc = surface->LiftCurve(m_context->GetContext(), domain, *line, line->GetNaturalInterval(),
                            t / 10.0, achieved, lifted, 0);
    if (rc == ZV_OK && !lifted) rc = 1006;
    // If the lifted curve collapses to a point even though the (u, v) segment does not, a straight
    // 3D segment from `from` to `to` is used instead.
    if (rc == ZV_OK && ZvRuvoIsDegenerate3d(*lifted, 1e-12)) {
      delete lifted;
      lifted = nullptr;
      rc = QkBSplineCurve::CreateLineSegment(m_context->GetContext(), 3, from, to, lifted, 0);
      if (rc == ZV_OK && !lifted) rc = 1006;
    }
  }
  // The (u, v) segment is only scaffolding and is freed on every path. `lifted` is freed only on
  // failure.
  delete line;
  if (rc != ZV_OK) {
    delete lifted;
    ZV_RTR_FAIL_WITH(rc);
  }
  curve = lifted;
  return ZV_OK;
}

// Maps both (u, v) points to the unit square and shifts coordinates above 0.5 down by one period
// in each closed direction, so that the straight path crosses the seam at 0. The path is then
// split where u or v passes 0. Each piece is moved back into [0, 1], built through
// `CreateConnectorOnSurfaceGuts`, and the pieces are joined into one curve.
ZvResultCode ZvRuvoTrimLoop3d::CreateConnectorOnSurfaceCareful(const QkVector3d& from,
                                                               const QkVector3d& to,
                                                               QkVector2d uvFrom, QkVector2d uvTo,
                                                               QkBSplineCurve*& curve) {
  (void)from;
  (void)to;
  const QkSurface* surface = m_surface->GetSurface();
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  const double t = m_context->GetTolerance3d();
  const double tuv = m_context->GetTolerance2d();
  const bool closedU = surface->IsClosed(domain, QK_U_PARAM, nullptr) == 1;
  const bool closedV = surface->IsClosed(domain, QK_V_PARAM, nullptr) == 1;

  QkVector2d a, b;
  if (domain.Inversion(uvFrom, a) != ZV_OK) ZV_RTR_FAIL_WITH(ZV_FAIL);
  if (domain.Inversion(uvTo, b) != ZV_OK) ZV_RTR_FAIL_WITH(ZV_FAIL);
  if (closedU) {
    // Example: a.x = 0.9 becomes -0.1 and b.x = 0.2 stays. Then d.x = 0.3 and cu = 0.1 / 0.3 ≈
    // 0.333. The first piece runs from -0.1 to 0; its midpoint is negative, so it is shifted to
    // 0.9..1.0.
    if (a.x > 0.5) a.x -= 1.0;
    if (b.x > 0.5) b.x -= 1.0;
  }
  if (closedV) {
    if (a.y > 0.5) a.y -= 1.0;
    if (b.y > 0.5) b.y -= 1.0;
  }
  const QkVector2d d = b - a;
  // -1.0 stands for "no crossing" when the coordinate barely changes, because cuts are only taken
  // strictly inside (0, 1).
  const double cu = std::fabs(d.x) > 1e-6 ? -a.x / d.x : -1.0;
  const double cv = std::fabs(d.y) > 1e-6 ? -a.y / d.y : -1.0;
  const double c1 = cu < cv ? cu : cv;
  const double c2 = cu < cv ? cv : cu;
  // At most four cuts: 0, up to two interior crossings, and 1, giving one to three pieces.
  double cuts[4];
  uint32_t count = 0;
  cuts[count++] = 0.0;
  if (c1 > 0.0 && c1 < 1.0) cuts[count++] = c1;
  if (c2 > 0.0 && c2 < 1.0) cuts[count++] = c2;
  cuts[count++] = 1.0;

  ZvStdVector<QkBSplineCurve*> pieces;
  ZvShieldVector<QkBSplineCurve> shield(pieces);
  for (uint32_t k = 0; k + 1 < count; ++k) {
    QkVector2d p = a + d * cuts[k];
    QkVector2d q = a + d * cuts[k + 1];
    const QkVector2d m = (p + q) * 0.5;
    if (m.x < 0.0) {
      p.x += 1.0;
      q.x += 1.0;
    }
    if (m.y < 0.0) {
      p.y += 1.0;
      q.y += 1.0;
    }
    // An end outside the unit square is reported and left as it is.
    zvtrim::ClampUnitUV(p);
    zvtrim::ClampUnitUV(q);
    const QkVector2d uvP = domain.Evaluate(p.x, p.y);
    const QkVector2d uvQ = domain.Evaluate(q.x, q.y);
    QkVector3d sp, sq;
    ZV_RTR_CHECK(surface->EvaluatePoint(uvP, sp));
    ZV_RTR_CHECK(surface->EvaluatePoint(uvQ, sq));
    // A piece shorter than the (u, v) or 3D tolerance is skipped rather than built as a degenerate
    // curve.
    if (uvP.DistanceBetween(uvQ) < tuv || sp.DistanceBetween(sq) < t) continue;
    QkBSplineCurve* piece = nullptr;
    ZV_RTR_CHECK(CreateConnectorOnSurfaceGuts(sp, sq, uvP, uvQ, piece));
    pieces.push_back(piece);
    // If `push_back` failed, the guard does not hold `piece`, so it is freed here.
    if (pieces.IsOkay() != ZV_OK) {
      delete piece;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // Fails if every piece was skipped as too short.
  ZV_RTR_REQUIRE(pieces.size() > 0);
  for (uint32_t k = 1; k < pieces.size(); ++k)
    ZV_RTR_CHECK(pieces[0]->JoinWith(1, pieces[k], 0, 0));
  curve = pieces[0];
  pieces[0] = nullptr;  // the rest go with the guard: the join took copies of them
  return ZV_OK;
}
