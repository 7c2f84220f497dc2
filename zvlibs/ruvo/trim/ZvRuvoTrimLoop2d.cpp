// The parameter-space trim loop: set-up, clean-up pipeline, domain checks, iso rectangles,
// bounds, orientation, reparameterisation and hand-over. The gap filling is in
// ZvRuvoTrimLoop2dGaps.cpp.
#include "ZvRuvoTrimLoop2d.h"

#include <cmath>

#include "ZvGexaCurve.h"
#include "ZvGexaStack.h"
#include "ZvRuvoLoopRepair.h"
#include "ZvRuvoLoopSmoothing.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// Returned when removing degenerate curves leaves the loop empty.
constexpr ZvResultCode kAllCurvesDegenerate = 2309;
// Returned when a curve on a closed surface stays too far outside the domain, or when the loop's
// bounds miss the domain.
constexpr ZvResultCode kNotInParameterSpace = 2318;
// Upper limit on the knot-insertion passes made for one curve.
constexpr int kMostRefinements = 64;

// Reads x and y of the point as (u, v) and ignores z. The result is 0 inside the domain. For
// example, with the domain [0,1]² and the point (1.3, 1.4), the clamped point is (1, 1) and the
// distance is hypot(0.3, 0.4) = 0.5.
double DistanceToDomain(const QkExtent2d& domain, const QkVector3d& p) {
  const QkVector2d uv(p.x, p.y);
  const QkVector2d c = domain.ClampPoint2d(uv);
  return std::hypot(uv.x - c.x, uv.y - c.y);
}

// Whether the point lies in the domain (within 1e-12) and at least t from each of its sides.
bool RunsInside(const QkExtent2d& domain, const QkVector3d& p, double t) {
  // The negated test also treats a NaN distance as not inside.
  if (!(DistanceToDomain(domain, p) <= 1e-12)) return false;
  return p.x - domain.GetMin().x >= t && domain.GetMax().x - p.x >= t &&
         p.y - domain.GetMin().y >= t && domain.GetMax().y - p.y >= t;
}

// The curve's canonical data, read out so that control points can be edited and written back. An
// empty weight list is written as null.
struct Canonical {
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> multiplicities;
  QkTA<double> knots, weights;

  ZvResultCode Read(const QkBSplineCurve* curve) {
    return curve->GetCanonical(degree, count, points, form, multiplicities, knots, knotType,
                               weights);
  }
  ZvResultCode Write(QkBSplineCurve* curve) const {
    return curve->SetCanonical(2, degree, points, form, multiplicities, knots, knotType,
                               weights.GetSize() ? &weights : nullptr, nullptr);
  }
};

// The largest distance of a control point outside the domain (0 when none).
ZvResultCode LargestOutside(const QkBSplineCurve* curve, const QkExtent2d& domain, double& d) {
  Canonical c;
  ZV_RTR_CHECK(c.Read(curve));
  d = 0.0;
  for (uint32_t i = 0; i < c.points.GetSize(); ++i)
    d = std::fmax(d, DistanceToDomain(domain, c.points[i]));
  return ZV_OK;
}

// One pass of knot insertion next to the control points that lie outside the domain: `c`
// receives the largest distance outside before, `d` after.
ZvResultCode RefineAgainstDomain(QkBSplineCurve* curve, const QkExtent2d& domain, double& c,
                                 double& d) {
  Canonical can;
  ZV_RTR_CHECK(can.Read(curve));
  const uint32_t n = can.points.GetSize();
  ::curve* record = curve->GetGwNurbPointer();
  ZV_RTR_REQUIRE(record != nullptr && n > 0);
  ZvGexaStack stack;
  // g gets one entry per control point; the insertion below uses g[i] as the parameter of control
  // point i.
  double* g = S_getr1d(static_cast<int32_t>(n), stack());
  if (!g) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  knotrec knots{};
  if (U_curknp(record, &knots) != 0 ||
      N_kntand(&knots, static_cast<short>(can.degree), g) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    // Even when the conversion reports OK, the call still fails, so a failed knot evaluation is
    // never returned as success.
    ZV_RTR_FAIL_WITH(rc == ZV_OK ? ZV_FAIL : rc);
  }
  QkTA<double> inserted;
  c = 0.0;
  // A candidate within 1e-5 of an existing knot (from index 1 on) is dropped, so no knot is
  // inserted almost on top of another.
  auto collect = [&](double t) {
    for (uint32_t k = 1; k < can.knots.GetSize(); ++k)
      if (std::fabs(can.knots[k] - t) <= 1e-5) return;
    inserted.Add(t);
  };
  for (uint32_t i = 0; i < n; ++i) {
    const double outside = DistanceToDomain(domain, can.points[i]);
    // Points inside the domain have distance 0, and a NaN distance also fails this test, so both
    // are skipped.
    if (!(outside > 0.0)) continue;
    c = std::fmax(c, outside);
    // Tries the parameter of each outside point and the parameters one third of the way towards
    // its neighbours. For example, with g = 0.3, 0.6, 0.9 the candidates are 0.5, 0.6 and 0.7.
    if (i > 0) collect((2.0 * g[i] + g[i - 1]) / 3.0);
    collect(g[i]);
    if (i + 1 < n) collect((2.0 * g[i] + g[i + 1]) / 3.0);
  }
  // Knot insertion keeps the curve's shape but moves its control points towards it. Points that
  // were outside only as control points can therefore come inside.
  if (inserted.GetSize()) ZV_RTR_CHECK(curve->InsertKnots(inserted));
  ZV_RTR_CHECK(LargestOutside(curve, domain, d));
  return ZV_OK;
}

// Clamps only u and v of each control point and keeps z. The curve is then changed wherever its
// control points were outside.
ZvResultCode ClampIntoDomain(QkBSplineCurve* curve, const QkExtent2d& domain) {
  Canonical c;
  ZV_RTR_CHECK(c.Read(curve));
  for (uint32_t i = 0; i < c.points.GetSize(); ++i) {
    const QkVector2d q = domain.ClampPoint2d(QkVector2d(c.points[i].x, c.points[i].y));
    c.points[i] = QkVector3d(q.x, q.y, c.points[i].z);
  }
  ZV_RTR_CHECK(c.Write(curve));
  ::curve* record = curve->GetGwNurbPointer();
  ZV_RTR_REQUIRE(record != nullptr);
  U_cur3t2(record);
  return ZV_OK;
}

// The points a domain test looks at: a degree-1 curve's control points, else its tessellation.
ZvResultCode Samples(const QkBSplineCurve* curve, QkTA<QkVector3d>& points) {
  points.ReSet();
  if (curve->GetDegree() == 1) {
    Canonical c;
    ZV_RTR_CHECK(c.Read(curve));
    for (uint32_t i = 0; i < c.points.GetSize(); ++i) points.Add(c.points[i]);
    return ZV_OK;
  }
  ZV_RTR_CHECK(curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, points));
  return ZV_OK;
}

}  // namespace

// The loop owns its curves until TransferLoop hands them over. It stays unset until one of the two
// set-up methods runs.
ZvRuvoTrimLoop2d::ZvRuvoTrimLoop2d(ZvRuvoContext& context, ZvRuvoSurface* surface)
    : m_context(&context),
      m_surface(surface),
      m_setUp(false),
      m_ownsCurves(true),
      m_curves(),
      m_reversed(false) {}

ZvRuvoTrimLoop2d::~ZvRuvoTrimLoop2d() { DeleteCurves(); }

// Deletes the curves only while the loop still owns them, but always empties the list. After a
// hand-over the destructor therefore leaves the curves alone.
void ZvRuvoTrimLoop2d::DeleteCurves() {
  if (m_ownsCurves)
    for (QkBSplineCurve* c : m_curves) delete c;
  m_curves.clear();
}

// Deletes the old curve at k, which must be in range, and stores the new one in its place.
void ZvRuvoTrimLoop2d::ReplaceCurve(uint32_t k, QkBSplineCurve* curve) {
  delete m_curves[k];
  m_curves[k] = curve;
}

// Appends the given curves after the loop's existing ones and takes ownership of them; the
// caller's vector still holds the same pointers. The new list is built apart, so an allocation
// failure leaves m_curves as it was. For example, 2 existing curves and 3 given ones give 5, with
// the new ones at positions 2 to 4.
ZvResultCode ZvRuvoTrimLoop2d::SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves) {
  const uint32_t had = m_curves.size();
  ZvStdVector<QkBSplineCurve*> grown;
  grown.resize(had + curves.size());
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0; k < had; ++k) grown[k] = m_curves[k];
  for (uint32_t k = 0; k < curves.size(); ++k) grown[had + k] = curves[k];
  m_curves.swap(grown);
  m_setUp = true;
  return ZV_OK;
}

// Builds a counter-clockwise rectangle over the natural domain: bottom from u0 to u1, then right,
// top and left.
ZvResultCode ZvRuvoTrimLoop2d::SetupNaturalOuterTrimLoop() {
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const QkSurface& surface = *m_surface->GetSurface();
  const QkExtent2d d = m_surface->GetNaturalUVDomain();
  const double u0 = d.GetMin().x, u1 = d.GetMax().x, v0 = d.GetMin().y, v1 = d.GetMax().y;
  struct Side {
    QkSurfParamType constant;
    double value;
    QkVector3d from, to;
  };
  const Side sides[4] = {{QK_V_PARAM, v0, QkVector3d(u0, v0, 0), QkVector3d(u1, v0, 0)},
                         {QK_U_PARAM, u1, QkVector3d(u1, v0, 0), QkVector3d(u1, v1, 0)},
                         {QK_V_PARAM, v1, QkVector3d(u1, v1, 0), QkVector3d(u0, v1, 0)},
                         {QK_U_PARAM, u0, QkVector3d(u0, v1, 0), QkVector3d(u0, v0, 0)}};
  for (const Side& side : sides) {
    // The surface curve along this side, at the constant parameter value.
    const QkIsoCurve iso(surface, side.constant, side.value, 0);
    // A side that collapses to a point in model space is left out, so a surface with one such side
    // gets a three-sided loop.
    if (ZvRuvoIsDegenerate3d(iso, 1e-12)) continue;
    QkBSplineCurve* line = nullptr;
    ZV_RTR_CHECK(QkBSplineCurve::CreateLineSegment(m_context->GetContext(), 2, side.from, side.to,
                                                   line, 0));
    // The line is not in the loop when insertion fails, so it is deleted here.
    if (ZvRuvoInsertCurve(m_curves, m_curves.size(), line) != ZV_OK) {
      delete line;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // The loop is marked as set up before the count check, so lines already made stay owned and are
  // deleted with the loop.
  m_setUp = true;
  if (m_curves.size() < 2) ZV_RTR_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Curves are brought into the domain first so that the later steps work on in-domain curves.
// Degenerate curves are removed again after intersection removal, which changes the curves. Gaps
// are filled last, and then every curve must still be two-dimensional.
ZvResultCode ZvRuvoTrimLoop2d::CleanUp() {
  ZV_RTR_CHECK(CheckForCurvesOutsideUVSpace());
  ZV_RTR_CHECK(DetectAndSmoothPiecewiseLinearLoop());
  ZV_RTR_CHECK(RemoveDegenerateCurves());
  ZV_RTR_CHECK(RemoveIntersectionsFromCurves());
  ZV_RTR_CHECK(RemoveDegenerateCurves());
  ZV_RTR_CHECK(FillInGaps());
  if (!CheckDimension()) ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
  return ZV_OK;
}

// Degree-1 curves are clamped directly. Other curves are tessellated: a sample more than t outside
// makes the curve leave the domain, and a sample at least t from every side makes it run inside. A
// curve that never leaves is left alone.
ZvResultCode ZvRuvoTrimLoop2d::CheckForCurvesOutsideUVSpace() {
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const QkExtent2d d = m_surface->GetNaturalUVDomain();
  const double s = std::fmax(d.GetMax().x - d.GetMin().x, d.GetMax().y - d.GetMin().y);
  const double t = m_context->GetTolerance2d();
  for (uint32_t k = 0; k < m_curves.size(); ++k) {
    QkBSplineCurve* curve = m_curves[k];
    ZV_RTR_REQUIRE(curve != nullptr);
    if (curve->GetDegree() == 1) {
      ZV_RTR_CHECK(ClampIntoDomain(curve, d));
      continue;
    }
    QkTA<QkVector3d> points;
    ZV_RTR_CHECK(curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, points));
    // A curve whose tessellation yields no points fails the step.
    if (points.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
    bool leaves = false, inside = false;
    for (uint32_t i = 0; i < points.GetSize(); ++i) {
      const double outside = DistanceToDomain(d, points[i]);
      // A sample that is not a number leaves the domain.
      if (!(outside <= t)) leaves = true;
      if (RunsInside(d, points[i], t)) inside = true;
    }
    if (!leaves) continue;
    // A curve that leaves the domain but never runs inside becomes a straight line between its
    // clamped end samples.
    if (!inside) {
      const QkVector2d a = d.ClampPoint2d(QkVector2d(points[0].x, points[0].y));
      const QkVector3d& last = points[points.GetSize() - 1];
      const QkVector2d b = d.ClampPoint2d(QkVector2d(last.x, last.y));
      QkBSplineCurve* line = nullptr;
      ZV_RTR_CHECK(QkBSplineCurve::CreateLineSegment(m_context->GetContext(), 2,
                                                     QkVector3d(a.x, a.y, 0),
                                                     QkVector3d(b.x, b.y, 0), line, 0));
      ReplaceCurve(k, line);
      continue;
    }
    double remaining = 0.0;
    for (int pass = 0; pass < kMostRefinements; ++pass) {
      double before = 0.0;
      ZV_RTR_CHECK(RefineAgainstDomain(curve, d, before, remaining));
      const double improvement = before - remaining;
      // Refinement stops when the remaining distance is under 1e-5 or larger than the last pass's
      // improvement. For example, going from 0.1 to 0.06 improves by 0.04, which is less than
      // 0.06, so the loop stops.
      if (remaining < 1e-5 || remaining > improvement) break;
    }
    // On an open surface the curve is always clamped. On a closed one it is clamped only when it
    // ends up less than one hundredth of the larger domain side outside. For example, a 2 × 1
    // domain allows just under 0.02.
    if (!m_surface->IsClosed() || remaining < s / 100.0)
      ZV_RTR_CHECK(ClampIntoDomain(curve, d));
    else
      ZV_RTR_FAIL_WITH(kNotInParameterSpace);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::DetectAndSmoothPiecewiseLinearLoop() {
  // The shared smoother works on the loop's curve list in place, in dimension 2 and with the 2D
  // tolerance.
  ZV_RTR_CHECK(::DetectAndSmoothPiecewiseLinearLoop(m_context->GetContext(), 2,
                                                    m_context->GetLogger(), m_curves,
                                                    m_context->GetTolerance2d()));
  return ZV_OK;
}

// A curve is degenerate if it is degenerate to 1e-12, or if both its 5-point and 13-point length
// estimates are at most 2t. A curve that is long enough is still removed when its length through
// the surface, estimated with 7 points, is under twice the 3D tolerance; a 3D tolerance of 0.01,
// for example, removes curves shorter than 0.02.
ZvResultCode ZvRuvoTrimLoop2d::RemoveDegenerateCurves() {
  ZV_RTR_REQUIRE(m_setUp);
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const double t = m_context->GetTolerance2d();
  const double limit3d = 2.0 * m_context->GetTolerance3d();
  uint32_t k = 0;
  while (k < m_curves.size()) {
    QkBSplineCurve* curve = m_curves[k];
    const QkExtent1d whole = curve->GetNaturalInterval();
    const bool degenerate = curve->IsDegenerate(1e-12) ||
                            (curve->ApproximateLength(whole, 5) <= 2.0 * t &&
                             curve->ApproximateLength(whole, 13) <= 2.0 * t);
    if (degenerate) {
      ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "UV Curve was degenerate -- deleting"));
      ZvRuvoRemoveCurve(m_curves, k);
      // k is not advanced after a removal, because the next curve has moved into position k.
      continue;
    }
    double length = 0.0;
    ZV_RTR_CHECK(ZvRuvoTrimmingTools::ApproximateLengthThroughSurface(
        curve, m_surface->GetSurface(), 7, length));
    if (length < limit3d) {
      ZV_RTR_CHECK(ZvRuvoSendFormatted(
          *m_context, kZvRuvoWarning,
          "UV Curve (~length %g) was degenerate in model space -- deleting", length));
      ZvRuvoRemoveCurve(m_curves, k);
      continue;
    }
    ++k;
  }
  if (m_curves.size() == 0) ZV_RTR_FAIL_WITH(kAllCurvesDegenerate);
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::RemoveIntersectionsFromCurves() {
  ZV_RTR_REQUIRE(m_setUp);
  // Works on the loop's curve list in place with the 2D tolerance.
  ZV_RTR_CHECK(RemoveLoopIntersections(*m_context, m_curves, m_context->GetTolerance2d(), false));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::SplitAtDiscontinuities() {
  // The split is done in place, so the number of curves can grow.
  ZV_RTR_CHECK(SplitCurvesAtDiscontinuities(m_context->GetContext(), 2, m_curves));
  return ZV_OK;
}

// Accepts one to four curves that are each iso-parametric within 5t.
bool ZvRuvoTrimLoop2d::TestForIsoRectangle() const {
  const uint32_t n = m_curves.size();
  if (n > 4 || n == 0) return false;
  const double t = m_context->GetTolerance2d();
  for (QkBSplineCurve* c : m_curves) {
    const curve* record = c->GetGwNurbPointer();
    if (!record || !ZvTestForIsoCurve(record, 5.0 * t)) return false;
  }
  // On a surface that is set up and has singularities, the loop is accepted without checking that
  // its ends meet.
  if (m_surface && m_surface->IsSetUp() && m_surface->CountSingularities() > 0) return true;
  for (uint32_t k = 0; k < n; ++k) {
    QkVector3d s, e, ps, pe;
    if (m_curves[k]->GetEnds(s, e) != ZV_OK) return false;
    if (m_curves[k == 0 ? n - 1 : k - 1]->GetEnds(ps, pe) != ZV_OK) return false;
    // Each curve's start must lie within 1000t of the previous curve's end, and the first curve is
    // compared with the last. For example, t = 1e-6 allows a gap of 1e-3. A NaN distance fails.
    if (!((s - pe).Length() <= 1000.0 * t)) return false;
  }
  return true;
}

// Uses only the curves' end points, which is enough for iso segments. It grows the caller's box
// rather than resetting it, and skips curves whose ends cannot be read.
ZvResultCode ZvRuvoTrimLoop2d::IsoRectangleBounds(QkExtent2d& box) const {
  for (QkBSplineCurve* c : m_curves) {
    QkVector3d s, e;
    if (c->GetEnds(s, e) != ZV_OK) continue;
    box.AddPoint2d(QkVector2d(s.x, s.y));
    box.AddPoint2d(QkVector2d(e.x, e.y));
  }
  return ZV_OK;
}

// Adds the u and v of each curve's bounding-box corners to the caller's box, without resetting it.
// The first failure stops the step.
ZvResultCode ZvRuvoTrimLoop2d::Bounds(QkExtent2d& box) const {
  for (QkBSplineCurve* c : m_curves) {
    QkExtent3d b;
    ZV_RTR_CHECK(c->CalculateBoundingBox(c->GetNaturalInterval(), b, nullptr));
    box.AddPoint2d(QkVector2d(b.GetMin().x, b.GetMin().y));
    box.AddPoint2d(QkVector2d(b.GetMax().x, b.GetMax().y));
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::VerifyLoopOnSurface() {
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  QkExtent2d box;
  ZV_RTR_CHECK(Bounds(box));
  const QkExtent2d d = m_surface->GetNaturalUVDomain();
  const double e = 1e-12;
  // Tests only that the loop's box overlaps the domain within 1e-12, not that the domain contains
  // it. With the domain [0,1]², the box [0.9,1.5] × [0,1] passes and [1.1,2] × [0,1] fails. A loop
  // with no curves leaves the box empty and fails.
  if (d.GetMin().x <= box.GetMax().x + e && d.GetMin().y <= box.GetMax().y + e &&
      box.GetMin().x - e <= d.GetMax().x && box.GetMin().y - e <= d.GetMax().y)
    return ZV_OK;
  ZV_RTR_FAIL_WITH(kNotInParameterSpace);
}

// Every sample must lie inside the domain and at least t from each of its sides; the first one
// that does not fails the check.
ZvResultCode ZvRuvoTrimLoop2d::VerifyLoopInsideUVInterior() const {
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const QkExtent2d d = m_surface->GetNaturalUVDomain();
  const double t = m_context->GetTolerance2d();
  for (QkBSplineCurve* c : m_curves) {
    QkTA<QkVector3d> points;
    ZV_RTR_CHECK(Samples(c, points));
    for (uint32_t i = 0; i < points.GetSize(); ++i)
      if (!RunsInside(d, points[i], t)) ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::ReparameterizeUVSpace(const QkExtent2d& from,
                                                     const QkExtent2d& to) {
  // An empty loop succeeds before the source extent is checked. A source width or height that is
  // zero, negative or NaN is rejected.
  if (m_curves.size() == 0) return ZV_OK;
  const double fu = from.GetMax().x - from.GetMin().x, fv = from.GetMax().y - from.GetMin().y;
  if (!(fu > 0.0) || !(fv > 0.0)) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  const double su = (to.GetMax().x - to.GetMin().x) / fu;
  const double sv = (to.GetMax().y - to.GetMin().y) / fv;
  for (QkBSplineCurve* curve : m_curves) {
    Canonical c;
    ZV_RTR_CHECK(c.Read(curve));
    for (uint32_t i = 0; i < c.points.GetSize(); ++i) {
      const QkVector3d& p = c.points[i];
      // Maps each axis linearly and sets z to 0. For example, mapping [0,2] to [0,1] gives a scale
      // of 0.5, so u = 1.5 becomes 0.75.
      c.points[i] = QkVector3d((p.x - from.GetMin().x) * su + to.GetMin().x,
                               (p.y - from.GetMin().y) * sv + to.GetMin().y, 0.0);
    }
    ZV_RTR_CHECK(c.Write(curve));
    ZV_RTR_CHECK(curve->ConvertTo2D());
  }
  return ZV_OK;
}

// m is the largest model-space distance between a curve's two end points. When the 3D tolerance is
// below m·1e-5, it is raised to that value for this surface only. For example, m = 5000 gives
// 0.05.
ZvResultCode ZvRuvoTrimLoop2d::CheckForSmallTolerance() {
  ZV_RTR_REQUIRE(m_surface != nullptr && m_surface->GetSurface() != nullptr);
  const QkSurface* surface = m_surface->GetSurface();
  double m = 0.0;
  for (QkBSplineCurve* c : m_curves) {
    QkVector3d s, e, s3, e3;
    ZV_RTR_CHECK(c->GetEnds(s, e));
    ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d(s.x, s.y), s3));
    ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d(e.x, e.y), e3));
    m = std::fmax(m, (s3 - e3).Length());
  }
  const double b = m * 1e-5;
  const double old = m_context->GetTolerance3d();
  if (old < b) {
    ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                     "Bumping 3D tolerance from %g to %g for this trimmed surface",
                                     old, b));
    m_context->OverrideTolerance3d(b);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::ComputeLoopOrientation(QkOrTy& orientation) {
  ZV_RTR_REQUIRE(m_setUp);
  QkTA<QkBSplineCurve*> curves;
  for (QkBSplineCurve* c : m_curves) {
    // The curves are copied into the kernel's array type, and a failed Add is detected by the
    // unchanged size.
    const uint32_t before = curves.GetSize();
    curves.Add(c);
    if (curves.GetSize() != before + 1) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  QkTA<QkOrTy> flags;
  ZV_RTR_CHECK(ZvRuvoTrimmingTools::ComputeLoopOrientation(curves, flags, 0, curves.GetSize(),
                                                           orientation));
  // The result is flipped while the loop is marked reversed, so it describes the loop as it will
  // be handed over.
  if (m_reversed) orientation = orientation == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
  return ZV_OK;
}

// Toggles m_reversed so that an outer loop comes out SAME and an inner loop OPPOSITE. The computed
// orientation already includes m_reversed, so a repeated call does not toggle it back. An unknown
// orientation changes nothing.
ZvResultCode ZvRuvoTrimLoop2d::SelectOrientation(ZvTTLLoopStatus status) {
  ZV_RTR_REQUIRE(m_setUp);
  QkOrTy o = QK_OR_UNKNOWN;
  ZV_RTR_CHECK(ComputeLoopOrientation(o));
  if (status == ZvTTLOuterLoop && o == QK_OR_OPPOSITE) m_reversed = !m_reversed;
  if (status == ZvTTLInnerLoop && o == QK_OR_SAME) m_reversed = !m_reversed;
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::FindOrientation(ZvTTLLoopStatus& status) {
  ZV_RTR_REQUIRE(m_setUp);
  QkOrTy o = QK_OR_UNKNOWN;
  ZV_RTR_CHECK(ComputeLoopOrientation(o));
  // Any orientation other than SAME, including an unknown one, is taken as an inner loop.
  status = o == QK_OR_SAME ? ZvTTLOuterLoop : ZvTTLInnerLoop;
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop2d::TransferLoop(QkTA<unsigned long>& counts,
                                            QkTA<QkBSplineCurve*>& curves,
                                            QkTA<QkOrTy>& orientations) {
  // Ownership is required, so the curves can be handed over only once.
  ZV_RTR_REQUIRE(m_setUp && m_ownsCurves);
  for (QkBSplineCurve* c : m_curves) ZV_RTR_REQUIRE(CheckDimension(c));
  if (m_reversed) {
    ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "Using loop in opposite direction"));
    const uint32_t n = m_curves.size();
    // Reverses only the order of the curves; each curve is marked OPPOSITE instead of being
    // reversed itself. For example, five curves swap (0,4) and (1,3), and the middle one stays.
    for (uint32_t k = 0; k < n / 2; ++k) {
      QkBSplineCurve* c = m_curves[k];
      m_curves[k] = m_curves[n - 1 - k];
      m_curves[n - 1 - k] = c;
    }
  }
  const uint32_t counts0 = counts.GetSize(), curves0 = curves.GetSize(),
                 orientations0 = orientations.GetSize();
  bool ok = true;
  // Appends one count and then one curve and one orientation per curve to the caller's arrays.
  counts.Add(static_cast<unsigned long>(m_curves.size()));
  ok = counts.GetSize() == counts0 + 1;
  for (uint32_t k = 0; ok && k < m_curves.size(); ++k) {
    curves.Add(m_curves[k]);
    orientations.Add(m_reversed ? QK_OR_OPPOSITE : QK_OR_SAME);
    ok = curves.GetSize() == curves0 + k + 1 && orientations.GetSize() == orientations0 + k + 1;
  }
  if (!ok) {
    // The receiver holds none of the curves: they stay the loop's.
    if (counts.GetSize() > counts0) counts.SetSize(counts0);
    if (curves.GetSize() > curves0) curves.SetSize(curves0);
    if (orientations.GetSize() > orientations0) orientations.SetSize(orientations0);
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // From here on the receiver owns the curves, and the destructor leaves them alone.
  m_ownsCurves = false;
  return ZV_OK;
}

// The curve's dimension is its canonical dimension; a curve without a record has no canonical
// data.
bool ZvRuvoTrimLoop2d::CheckDimension(const QkBSplineCurve* curve) {
  if (!curve) return false;
  const ::curve* record = curve->GetGwNurbPointer();
  return curve->GetDim() == 2 && record != nullptr && U_iscur3(record) == 0;
}

// An empty loop passes the check.
bool ZvRuvoTrimLoop2d::CheckDimension() const {
  for (QkBSplineCurve* c : m_curves)
    if (!CheckDimension(c)) return false;
  return true;
}

// Merges the bounds of all the loops into one box and has the surface check it; an empty list
// passes an empty box.
ZvResultCode CheckSurfaceWidthUsed(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                   ZvStdVector<ZvRuvoTrimLoop2d*>& loops) {
  (void)context;
  ZV_RTR_REQUIRE(surface != nullptr);
  QkExtent2d box;  // empty: minimum (1e20, 1e20), maximum (-1e20, -1e20)
  for (ZvRuvoTrimLoop2d* loop : loops) ZV_RTR_CHECK(loop->Bounds(box));
  ZV_RTR_CHECK(surface->CheckSurfaceWidthUsed(box));
  return ZV_OK;
}
