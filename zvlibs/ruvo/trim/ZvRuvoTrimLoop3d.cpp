/*
 * Keeps one trim loop of a trimmed surface in model space: a closed chain of 3D B-spline curves
 * that the loop owns until TransferLoop hands them to the receiver's arrays. A loop is set up from
 * given curves, from copies of another loop, or along the surface's natural boundary. CleanUp then
 * fits the context's 3D tolerance to the loop's size and distance from the surface, removes
 * degenerate curves and self-intersections, and closes the gaps between consecutive curves.
 * Tolerance changes go through the shared context, so later steps read the adjusted value.
 * Orientation comes from a temporary 2D loop built from crude UV drops, and a reversal stays a
 * flag until transfer.
 */
#include "ZvRuvoTrimLoop3d.h"

#include <cmath>

#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoLoopRepair.h"
#include "ZvRuvoLoopSmoothing.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvShieldVector.h"
#include "ZvCoordinateSystem.h"
#include "qk/QkCurve.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// Selector values of the kernel's point solve: closest points, every global minimum.
constexpr int32_t kClosestPoint = 3;
constexpr int32_t kEveryMinimum = 1;

double Distance(const QkVector3d& a, const QkVector3d& b) { return a.DistanceBetween(b); }

}  // namespace

// A new loop owns whatever curves it is given, is not yet set up and is not reversed; the surface
// must not be null.
ZvRuvoTrimLoop3d::ZvRuvoTrimLoop3d(ZvRuvoContext& context, ZvRuvoSurface* surface)
    : m_context(&context),
      m_surface(surface),
      m_setUp(false),
      m_ownsCurves(true),
      m_reversed(false),
      m_skipSmoothing(false) {
  zv_assert(surface != nullptr, ZV_RUVO_TRIM, __LINE__);
}

ZvRuvoTrimLoop3d::~ZvRuvoTrimLoop3d() {
  // Curves are deleted only while the loop still owns them (TransferLoop gives them away) and
  // while the vector is in a usable state.
  if (m_ownsCurves && m_curves.IsOkay() == ZV_OK) {
    for (QkBSplineCurve* c : m_curves) delete c;
  }
}

// On success the loop owns curve; on failure it is still the caller's.
ZvResultCode ZvRuvoTrimLoop3d::InsertCurve(uint32_t index, QkBSplineCurve* curve) {
  // The grown list is made beside the loop's, so that a failing allocation leaves the loop's
  // curves in place (a vector that fails to grow forgets its elements).
  ZvStdVector<QkBSplineCurve*> grown(m_curves);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  grown.insert(grown.begin() + index, curve);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_curves.swap(grown);
  return ZV_OK;
}

// Appends the given curves by pointer. On success the loop owns them; on failure it holds the same
// curves as before and the new ones stay the caller's. A further call appends more curves.
ZvResultCode ZvRuvoTrimLoop3d::SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves) {
  ZV_RTR_CHECK(curves.IsOkay());
  ZvStdVector<QkBSplineCurve*> grown(m_curves);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (QkBSplineCurve* c : curves) grown.push_back(c);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_curves.swap(grown);
  m_setUp = true;
  return ZV_OK;
}

// Fills the loop with deep copies of other's curves, made in the loop's kernel context, then takes
// other's setup, ownership and reversal flags. On failure the copies made so far stay in the loop,
// which owns them, and the flags are unchanged.
ZvResultCode ZvRuvoTrimLoop3d::SetupTrimLoop(const ZvRuvoTrimLoop3d& other) {
  ZV_RTR_CHECK(other.m_curves.IsOkay());
  const QkContext& kernel = m_context->GetContext();
  for (const QkBSplineCurve* c : other.m_curves) {
    QkBSplineCurve* copy = new (kernel) QkBSplineCurve(*c);
    if (!copy) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // A missing kernel record counts as a failed allocation only when the source had a record.
    if (copy->GetGwNurbPointer() == nullptr && c->GetGwNurbPointer() != nullptr) {
      delete copy;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    ZvResultCode rc = InsertCurve(m_curves.size(), copy);
    if (rc != ZV_OK) {
      delete copy;
      ZV_RTR_FAIL_WITH(rc);
    }
  }
  m_setUp = other.m_setUp;
  m_ownsCurves = other.m_ownsCurves;
  m_reversed = other.m_reversed;
  return ZV_OK;
}

// Appends the curve to output, first cutting it into pieces when its overall continuity is a gap
// or C0. On success output owns the curve or its pieces, and a curve that was cut is deleted. On
// failure output is unchanged and the curve stays the caller's.
ZvResultCode ZvRuvoTrimLoop3d::AppendCurveSplitAtDiscontinuities(
    const QkContext& context, uint32_t dimension, QkBSplineCurve* curve,
    ZvStdVector<QkBSplineCurve*>& output) {
  QkContinuityType overall = QK_CONTINUITY_C2;
  QkTA<QkContinuityType> perKnot;
  ZV_RTR_CHECK(curve->CalculateContinuities(overall, perKnot));
  // Copy-and-swap, so output keeps its contents when growing fails.
  auto appendWhole = [&]() -> ZvResultCode {
    ZvStdVector<QkBSplineCurve*> grown(output);
    if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    grown.push_back(curve);
    if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    output.swap(grown);
    return ZV_OK;
  };
  if (overall != QK_CONTINUITY_GAP && overall != QK_CONTINUITY_C0) return appendWhole();

  const ::curve* record = curve->GetGwNurbPointer();
  if (!record) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ZvGexaStack stack;
  double* intervals = nullptr;
  int32_t count = 0;
  // An error from the kernel call ends the split only when its conversion gives a result other
  // than ZV_OK.
  if (N_curg1s(record, 1, &intervals, &count, stack()) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  }
  // When the kernel returns no intervals, the curve is appended whole.
  if (count <= 0 || !intervals) return appendWhole();

  ZvStdVector<QkBSplineCurve*> pieces;
  // The shield deletes the pieces made so far if the function leaves early, until Release is
  // called.
  ZvShieldVector<QkBSplineCurve> shield(pieces);
  for (int32_t i = 0; i <= count; ++i) {
    ::curve* raw = nullptr;
    ZV_RTR_CHECK(MakeRawCurve(stack(), raw));
    // The pair intervals[2i], intervals[2i + 1] bounds one piece, which is cut from the curve's
    // record into a fresh raw curve.
    if (N_toocsg(record, intervals[2 * i], intervals[2 * i + 1], raw, stack(), stack()) != 0) {
      ZvResultCode rc = ConvertGexaErrorToQkStatus();
      if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
    }
    // Each piece is brought to the requested dimension before it is wrapped.
    if (dimension == 2 && U_iscur3(raw)) U_cur3t2(raw);
    if (dimension == 3 && !U_iscur3(raw)) U_cur2t3(raw);
    QkBSplineCurve* piece = new (context) QkBSplineCurve(dimension, static_cast<const void*>(raw));
    if (!piece) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (piece->GetGwNurbPointer() == nullptr) {
      delete piece;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    pieces.push_back(piece);
    // A piece that did not get into the list is not covered by the shield, so it is deleted here.
    if (pieces.IsOkay() != ZV_OK) {
      delete piece;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  ZvStdVector<QkBSplineCurve*> grown(output);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (QkBSplineCurve* p : pieces) grown.push_back(p);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  output.swap(grown);
  // Output now owns the pieces, so the shield lets go, and the cut curve is no longer needed.
  shield.Release();
  delete curve;
  return ZV_OK;
}

// Builds the loop along the natural domain's sides in the order v = vmin, u = umax, v = vmax, u =
// umin, with the last two reversed so the sides follow one another around the domain. Sides whose
// 3D image is degenerate within 1e-12 are skipped, and each remaining side is split at its
// discontinuities. Smoothing is switched off for the later CleanUp.
ZvResultCode ZvRuvoTrimLoop3d::SetupNaturalOuterTrimLoop() {
  const QkSurface* surface = m_surface->GetSurface();
  if (!surface) ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin();
  const QkVector2d hi = domain.GetMax();
  struct Side {
    QkSurfParamType type;
    double value;
    bool reversed;
  };
  const Side sides[4] = {{QK_V_PARAM, lo.y, false},
                         {QK_U_PARAM, hi.x, false},
                         {QK_V_PARAM, hi.y, true},
                         {QK_U_PARAM, lo.x, true}};
  for (const Side& side : sides) {
    QkIsoCurve iso(*surface, side.type, side.value, 0);
    if (ZvRuvoIsDegenerate3d(iso, 1e-12)) continue;
    QkBSplineCurve* curve = nullptr;
    ZV_RTR_CHECK(m_surface->CreateIsoParametricCurve(side.type, side.value, curve));
    // The code is 1006 when the surface gave no curve.
    if (!curve) ZV_RTR_FAIL_WITH(1006);
    if (side.reversed) {
      QkExtent1d interval = curve->GetNaturalInterval();
      QkExtent1d result;
      ZvResultCode rc = curve->ReverseParameterization(interval, result);
      if (rc != ZV_OK) {
        delete curve;
        ZV_RTR_FAIL_WITH(rc);
      }
    }
    ZvResultCode rc =
        AppendCurveSplitAtDiscontinuities(m_context->GetContext(), 3, curve, m_curves);
    // The side's curve is deleted here on failure, since the split leaves it with the caller.
    // Sides already appended stay in the loop, which owns them.
    if (rc != ZV_OK) {
      delete curve;
      ZV_RTR_FAIL_WITH(rc);
    }
  }
  m_setUp = true;
  m_skipSmoothing = true;
  return ZV_OK;
}

// Each step reads the 3D tolerance that earlier steps may have changed, so the order matters. The
// length check comes first, then smoothing (skipped for a natural boundary) and the distance
// check. Degenerate curves are removed, then self-intersections on surfaces that are not closed,
// then degenerate curves again after the snipping. Gap filling comes last. inner makes the
// distance check stricter.
ZvResultCode ZvRuvoTrimLoop3d::CleanUp(bool inner) {
  // A loop without curves (a surface whose four sides are all poles) has no length to measure.
  if (m_curves.size() == 0) ZV_RTR_FAIL_WITH(2309);
  ZV_RTR_CHECK(CheckLoopLengthVersusTolerance());
  if (!m_skipSmoothing) ZV_RTR_CHECK(DetectAndSmoothPiecewiseLinearLoop());
  ZV_RTR_CHECK(CheckDistanceFromSurface(inner));
  ZV_RTR_CHECK(RemoveDegenerateCurves());
  if (!m_surface->IsClosed()) ZV_RTR_CHECK(RemoveIntersectionsFromCurves());
  ZV_RTR_CHECK(RemoveDegenerateCurves());
  ZV_RTR_CHECK(FillInGaps());
  return ZV_OK;
}

// Sums each curve's ApproximateLength over its natural interval. When lengths is given, one entry
// per curve is appended in loop order.
double ZvRuvoTrimLoop3d::GetApproximateLength(ZvStdVector<double>* lengths) const {
  double total = 0.0;
  for (const QkBSplineCurve* c : m_curves) {
    const double length = c->ApproximateLength(c->GetNaturalInterval(), 7);
    total += length;
    if (lengths) lengths->push_back(length);
  }
  return total;
}

ZvResultCode ZvRuvoTrimLoop3d::CheckLoopLengthVersusTolerance() {
  const uint32_t n = m_curves.size();
  if (n == 0) ZV_RTR_FAIL_WITH(2309);
  ZvStdVector<double> lengths;
  const double total = GetApproximateLength(&lengths);
  // Failed push_backs in GetApproximateLength show only in the vector's state, which is checked
  // once here.
  if (lengths.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The loop's lengths are measured from its coordinates and are that rounded: a side within the
  // rounding is a point (a pole's side far from the origin), not a narrow strip, and no tolerance
  // goes below what the coordinates can hold.
  for (const QkBSplineCurve* c : m_curves) m_context->NoteMagnitude(ZvRuvoMagnitudeOf(*c));
  const double rounding = m_context->GetRounding();
  const double floor = m_context->GetToleranceFloor();
  const double mean = total / n;
  const double limit = std::fmax(mean / 50.0, floor);
  double t = m_context->GetTolerance3d();
  // This step only lowers the tolerance; a tolerance already within the limit is left as it is.
  if (t > limit) {
    ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote, "Loop average edge length of %g is short relative to tolerance of %g", mean,
        t));
    ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning, "Shrinking 3D tolerance from %g to %g for this trimmed surface", t, limit));
    m_context->OverrideTolerance3d(limit);
  }
  if (n == 4) {
    // Two opposite sides short against the mean make a narrow strip, unless both are points.
    auto narrowPair = [&](uint32_t a, uint32_t b) {
      // A pair counts as narrow when both sides are under 1/300 of the mean and at least one is
      // longer than the rounding. Two pole sides are therefore not taken for a strip.
      return mean > 300.0 * lengths[a] && mean > 300.0 * lengths[b] &&
             (lengths[a] > rounding || lengths[b] > rounding);
    };
    double candidate = limit;
    if (narrowPair(0, 2)) candidate = (lengths[0] + lengths[2]) / 100.0;
    // When both pairs are narrow, the second pair's candidate is the one used.
    if (narrowPair(1, 3)) candidate = (lengths[1] + lengths[3]) / 100.0;
    candidate = std::fmax(candidate, floor);
    // Read again, because the first step may have lowered the tolerance.
    t = m_context->GetTolerance3d();
    if (candidate < t) {
      ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote,
          "Paired short edges suggest very narrow surface relative to tolerance of %g", t));
      ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning, "Shrinking 3D tolerance from %g to %g for this trimmed surface", t,
          candidate));
      m_context->OverrideTolerance3d(candidate);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop3d::DetectAndSmoothPiecewiseLinearLoop() {
  ZV_RTR_CHECK(::DetectAndSmoothPiecewiseLinearLoop(m_context->GetContext(), 3,
                                                    m_context->GetLogger(), m_curves,
                                                    m_context->GetTolerance3d()));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop3d::RemoveIntersectionsFromCurves() {
  ZV_RTR_REQUIRE(m_setUp);
  ZV_RTR_CHECK(RemoveLoopIntersections(*m_context, m_curves, m_context->GetTolerance3d(), true));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop3d::SplitAtDiscontinuities() {
  ZV_RTR_CHECK(SplitCurvesAtDiscontinuities(m_context->GetContext(), 3, m_curves));
  return ZV_OK;
}

// The plane starts as the z = 0 plane and FindPlane fills it in; the curves are projected only
// when the surface is planar.
ZvResultCode ZvRuvoTrimLoop3d::CheckAndImproveIfPlanar() {
  bool planar = false;
  ZvPlane plane(QkVector3d(0.0, 0.0, 0.0), QkVector3d(0.0, 0.0, 1.0));
  ZV_RTR_CHECK(m_surface->FindPlane(planar, plane));
  if (planar) ZV_RTR_CHECK(ProjectToPlane(plane));
  return ZV_OK;
}

// Asks the surface for the closest points to point over its whole natural domain at the 3D
// tolerance, keeping every global minimum. A point with several equally close feet therefore
// yields several solutions.
ZvResultCode ZvRuvoTrimLoop3d::SolvePoint(const QkVector3d& point,
                                          QkSolutionArray& solutions) const {
  const QkSurface* surface = m_surface->GetSurface();
  if (!surface) ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_RTR_CHECK(surface->GlobalPointSolve(m_surface->GetNaturalUVDomain(), kClosestPoint, point,
                                         m_context->GetTolerance3d(), nullptr, kEveryMinimum,
                                         solutions));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimLoop3d::FindUV(const QkVector3d& point, QkVector2d& uv) const {
  QkSolutionArray solutions;
  ZV_RTR_CHECK(SolvePoint(point, solutions));
  ZV_RTR_CHECK(zvtrim::FindClosestSolutionUV(solutions, m_surface->GetSurface(), point,
                                             m_context->GetTolerance2d(), uv));
  return ZV_OK;
}

// Uses only the first solution and measures from point to the surface at its UV; finding no
// solution is a failure.
ZvResultCode ZvRuvoTrimLoop3d::FindPointDistanceToSurface(const QkVector3d& point,
                                                          double& distance) {
  QkSolutionArray solutions;
  ZV_RTR_CHECK(SolvePoint(point, solutions));
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  const QkSolution s = solutions.GetAt(0);
  QkVector3d onSurface;
  ZV_RTR_CHECK(m_surface->GetSurface()->EvaluatePoint(
      QkVector2d(s.m_ends[0][0], s.m_ends[0][1]), onSurface));
  distance = Distance(point, onSurface);
  return ZV_OK;
}

// Estimates a curve's distance from the surface as the largest distance of its start, middle and
// end. Up to twice the 3D tolerance, that rough value is used. Beyond it, the surface drops the
// curve and the drop distance is used, with the rough value as a fallback when the drop fails.
// Example: with a tolerance of 0.001, a rough 0.0015 is kept, while a rough 0.003 leads to the
// drop.
ZvResultCode ZvRuvoTrimLoop3d::FindModelCurveDistanceToSurface(const QkBSplineCurve* curve,
                                                               double& distance) {
  QkVector3d start, end, middle;
  ZV_RTR_CHECK(curve->GetEnds(start, end));
  const QkExtent1d interval = curve->GetNaturalInterval();
  const double t0 = interval.GetMin(), t1 = interval.GetMax();
  ZV_RTR_CHECK(curve->EvaluatePoint(t0 + (t1 - t0) * 0.5, middle));
  double rough = 0.0;
  for (const QkVector3d* p : {&start, &middle, &end}) {
    double d = 0.0;
    ZV_RTR_CHECK(FindPointDistanceToSurface(*p, d));
    if (d > rough) rough = d;
  }
  ZV_RTR_CHECK(
      ZvRuvoSendFormatted(*m_context, kZvRuvoNote, "    Rough distance of curve to surface: %g", rough));
  const double t = m_context->GetTolerance3d();
  if (rough <= 2.0 * t) {
    distance = rough;
    return ZV_OK;
  }
  ZV_RTR_CHECK(m_context->Send(
      kZvRuvoNote,
      "    Rough distance greater than double tolerance.  Getting dropped distance."));
  double dropped = 0.0, second = 0.0;
  QkTA<QkBSplineCurve*> uvCurves;
  const int32_t rc = m_surface->GetSurface()->DropCurve(m_context->GetContext(),
                                                        m_surface->GetNaturalUVDomain(), *curve,
                                                        interval, t, dropped, second, uvCurves);
  // The drop's UV curves are not used here and are freed whatever the drop returned.
  for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) delete uvCurves[i];
  distance = rc == ZV_OK ? dropped : rough;
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote, "    Dropped distance of curve to surface: %g",
                                     distance));
  return ZV_OK;
}

// The loop's distance is the largest over its curves, and zero when it has none.
ZvResultCode ZvRuvoTrimLoop3d::FindDistanceFromSurface(double& distance) {
  ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Distance of curves to surface:"));
  distance = 0.0;
  for (const QkBSplineCurve* c : m_curves) {
    double d = 0.0;
    ZV_RTR_CHECK(FindModelCurveDistanceToSurface(c, d));
    if (d > distance) distance = d;
  }
  return ZV_OK;
}

// Fails for an inner loop more than 1000 tolerances from the surface and accepts a loop within
// tolerance. Otherwise it projects onto a planar surface, or fails when the distance exceeds a
// tenth of the loop's length, or raises the tolerance to 1.2 times the distance. Example:
// tolerance 0.001, distance 0.004 and length 10 give 0.004 < 1, so the tolerance becomes 0.0048.
ZvResultCode ZvRuvoTrimLoop3d::CheckDistanceFromSurface(bool inner) {
  ZV_RTR_REQUIRE(m_setUp);
  double d = 0.0;
  ZV_RTR_CHECK(FindDistanceFromSurface(d));
  const double t = m_context->GetTolerance3d();
  if (inner && d > 1000.0 * t) {
    return ZvRuvoFailFormatted(*m_context, ZV_FAIL,
        "Inner loop max distance is %g, which is drastically bigger than the 3D tolerance of %g",
        d, t);
  }
  if (d <= t) return ZV_OK;
  bool planar = false;
  ZvPlane plane(QkVector3d(0.0, 0.0, 0.0), QkVector3d(0.0, 0.0, 1.0));
  ZV_RTR_CHECK(m_surface->FindPlane(planar, plane));
  if (planar) {
    ZV_RTR_CHECK(ProjectToPlane(plane));
    return ZV_OK;
  }
  const double length = GetApproximateLength();
  if (d > length / 10.0) {
    return ZvRuvoFailFormatted(*m_context, ZV_FAIL,
                               "Loop max distance is %g, but loop length is only %g", d, length);
  }
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                     "Bumping 3D tolerance from %g to %g for this trimmed surface",
                                     t, 1.2 * d));
  m_context->OverrideTolerance3d(1.2 * d);
  return ZV_OK;
}

// Replaces each curve by its projection onto the plane along the normal. The old curve is deleted
// only after its projection passed, and curves projected before a failure stay projected.
ZvResultCode ZvRuvoTrimLoop3d::ProjectToPlane(const ZvPlane& plane) {
  ZV_RTR_CHECK(
      m_context->Send(kZvRuvoWarning, "Projecting trimming loop to planar surface"));
  const QkVector3d origin = plane.GetPoint();
  const QkVector3d normal = plane.GetNormal();
  for (uint32_t i = 0; i < m_curves.size(); ++i) {
    QkCurve* projected = nullptr;
    ZV_RTR_CHECK(m_curves[i]->CreatePlaneProjection(m_context->GetContext(), 0, origin, normal,
                                                    normal, projected));
    if (!projected) ZV_RTR_FAIL_WITH(1006);
    // Only a projection of that kind can be held in the list as a B-spline curve.
    if (!projected->IsKindOf(14033)) {
      delete projected;
      ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
    }
    delete m_curves[i];
    m_curves[i] = static_cast<QkBSplineCurve*>(projected);
  }
  return ZV_OK;
}

// Deletes curves that are degenerate within 1e-12, or that are no longer than twice the 3D
// tolerance by both of two length estimates. It fails with 2309 when no curve is left, and with
// ZV_FAIL when the removals more than halve the loop. A loop of length 10 left at 4.9 fails, since
// 10 > 2 * 4.9.
ZvResultCode ZvRuvoTrimLoop3d::RemoveDegenerateCurves() {
  ZV_RTR_REQUIRE(m_setUp);
  const double lengthBefore = GetApproximateLength();
  const double t = m_context->GetTolerance3d();
  // i advances only past a kept curve, because erasing shifts the next curve into slot i.
  for (uint32_t i = 0; i < m_curves.size();) {
    QkBSplineCurve* c = m_curves[i];
    const QkExtent1d interval = c->GetNaturalInterval();
    const bool keep = !ZvRuvoIsDegenerate3d(*c, 1e-12) && (c->ApproximateLength(interval, 5) > 2.0 * t ||
                                                  c->ApproximateLength(interval, 13) > 2.0 * t);
    if (keep) {
      ++i;
      continue;
    }
    ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                       "3D Curve was degenerate (approx length %g) -- deleting",
                                       c->ApproximateLength(interval, 17)));
    delete c;
    m_curves.erase(m_curves.begin() + i);
    ZV_RTR_CHECK(m_curves.IsOkay());
  }
  if (m_curves.size() == 0) ZV_RTR_FAIL_WITH(2309);
  if (lengthBefore > 2.0 * GetApproximateLength()) ZV_RTR_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Solves both points onto the surface, picks from their solutions the pair closest in UV, and
// returns the surface point at that pair's UV midpoint: (0.2, 0.4) and (0.4, 0.4) give the image
// of (0.3, 0.4). Choosing the closest pair keeps a point with several UV feet from being averaged
// with a far one.
ZvResultCode ZvRuvoTrimLoop3d::GetMidpointOnSurface(const QkVector3d& a, const QkVector3d& b,
                                                    QkVector3d& midpoint) {
  QkSolutionArray sa, sb;
  ZV_RTR_CHECK(SolvePoint(a, sa));
  ZV_RTR_CHECK(SolvePoint(b, sb));
  if (sa.GetSize() == 0 || sb.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  double best = 0.0;
  QkVector2d ua(0.0, 0.0), ub(0.0, 0.0);
  bool found = false;
  for (uint32_t i = 0; i < sa.GetSize(); ++i) {
    const QkSolution si = sa.GetAt(i);
    const QkVector2d ui(si.m_ends[0][0], si.m_ends[0][1]);
    for (uint32_t j = 0; j < sb.GetSize(); ++j) {
      const QkSolution sj = sb.GetAt(j);
      const QkVector2d uj(sj.m_ends[0][0], sj.m_ends[0][1]);
      const double d = ui.DistanceBetween(uj);
      if (!found || d < best) {
        found = true;
        best = d;
        ua = ui;
        ub = uj;
      }
    }
  }
  ZV_RTR_CHECK(m_surface->GetSurface()->EvaluatePoint((ua + ub) * 0.5, midpoint));
  return ZV_OK;
}

// Handles each gap between curve i - 1 (the last curve for i = 0) and curve i. A gap under a third
// of the 3D tolerance is closed at its midpoint, or skipped when below 1e-14. Otherwise both ends
// are moved onto the surface through their UV. Images more than ten tolerances apart get a
// connector on the surface inserted at i; nearer images are joined at their surface midpoint.
ZvResultCode ZvRuvoTrimLoop3d::FillInGaps() {
  ZV_RTR_REQUIRE(m_setUp);
  const double t = m_context->GetTolerance3d();
  const QkSurface* surface = m_surface->GetSurface();
  for (uint32_t i = 0; i < m_curves.size(); ++i) {
    QkBSplineCurve* previous = m_curves[i == 0 ? m_curves.size() - 1 : i - 1];
    QkBSplineCurve* next = m_curves[i];
    QkVector3d ps, e, s, ne;
    ZV_RTR_CHECK(previous->GetEnds(ps, e));
    ZV_RTR_CHECK(next->GetEnds(s, ne));
    const double g = Distance(e, s);
    ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote, "Distance between segments %g", g));
    if (g < t / 3.0) {
      if (g > 1e-14) ZV_RTR_CHECK(zvtrim::TweakCurveEnds(*m_context, previous, next, (e + s) * 0.5));
      continue;
    }
    QkVector2d uvE, uvS;
    ZV_RTR_CHECK(FindUV(e, uvE));
    ZV_RTR_CHECK(FindUV(s, uvS));
    QkVector3d pe, pss;
    ZV_RTR_CHECK(surface->EvaluatePoint(uvE, pe));
    ZV_RTR_CHECK(surface->EvaluatePoint(uvS, pss));
    if (Distance(pe, pss) > 10.0 * t) {
      ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "    Inserting connecting curve"));
      QkBSplineCurve* connector = nullptr;
      ZV_RTR_CHECK(CreateConnectorOnSurface(pe, pss, connector));
      // The connector goes before next. The gap between it and next is met on the following pass,
      // because the size is re-read.
      ZvResultCode rc = InsertCurve(i, connector);
      if (rc != ZV_OK) {
        delete connector;
        ZV_RTR_FAIL_WITH(rc);
      }
      // Read again from the grown list; it still names the curve before the connector, and that
      // curve's end is tweaked together with the connector's start at pe.
      previous = m_curves[i == 0 ? m_curves.size() - 1 : i - 1];
      ZV_RTR_CHECK(zvtrim::TweakCurveEnds(*m_context, previous, connector, pe));
      continue;
    }
    QkVector3d m;
    ZV_RTR_CHECK(GetMidpointOnSurface(pe, pss, m));
    ZV_RTR_CHECK(zvtrim::TweakCurveEnds(*m_context, previous, next, m));
  }
  return ZV_OK;
}

// Drops a 3D curve into UV. Its tessellation points are solved onto the surface and the first
// solution's UV is kept, except for points within a thousandth of the domain of a closed
// direction's ends. A curve is built from the kept points with knots 0 to n - 1, doubled at the
// ends: five points give multiplicities 2, 1, 1, 1, 2. Fewer than two kept points give a null
// curve and ZV_OK.
ZvResultCode ZvRuvoTrimLoop3d::CrudeDropCurve(const QkBSplineCurve* curve,
                                              QkBSplineCurve*& uvCurve) const {
  uvCurve = nullptr;
  QkTA<QkVector3d> points;
  ZV_RTR_CHECK(curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, points));
  const QkSurface* surface = m_surface->GetSurface();
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  const double du = (hi.x - lo.x) / 1000.0, dv = (hi.y - lo.y) / 1000.0;
  const int closedU = surface->IsClosed(domain, QK_U_PARAM, nullptr) == 1;
  const int closedV = surface->IsClosed(domain, QK_V_PARAM, nullptr) == 1;
  QkTA<QkVector3d> kept;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkSolutionArray solutions;
    ZV_RTR_CHECK(SolvePoint(points[i], solutions));
    if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
    const QkSolution s = solutions.GetAt(0);
    const double u = s.m_ends[0][0], v = s.m_ends[0][1];
    // Near a closed direction's seam, the solved parameter can land on either side of the seam, so
    // these points are left out.
    if (closedU && (u < lo.x + du || u > hi.x - du)) continue;
    if (closedV && (v < lo.y + dv || v > hi.y - dv)) continue;
    kept.Add(QkVector3d(u, v, 0.0));
  }
  const uint32_t n = kept.GetSize();
  if (n <= 1) return ZV_OK;
  QkTA<uint32_t> multiplicities;
  QkTA<double> knots;
  for (uint32_t i = 0; i < n; ++i) {
    multiplicities.Add(i == 0 || i + 1 == n ? 2u : 1u);
    knots.Add(static_cast<double>(i));
  }
  // The size checks catch any Add that failed.
  if (kept.GetSize() != n || multiplicities.GetSize() != n || knots.GetSize() != n)
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTR_CHECK(QkBSplineCurve::CreateCanonical(m_context->GetContext(), 2, 1, kept, 0,
                                               multiplicities, knots, 0, nullptr, nullptr,
                                               uvCurve));
  // The curve's record is converted to 2D form when it came out 3D.
  if (uvCurve && uvCurve->GetGwNurbPointer() && U_iscur3(uvCurve->GetGwNurbPointer()))
    U_cur3t2(uvCurve->GetGwNurbPointer());
  return ZV_OK;
}

// The crude UV drops, skipping curves with too few kept points, go into a temporary 2D loop. That
// loop is cleaned up, asked for its orientation, then deleted along with the curves it took. The
// answer is flipped when this loop is already marked reversed, so it describes the loop as it will
// be transferred.
ZvResultCode ZvRuvoTrimLoop3d::FindOrientation(ZvTTLLoopStatus& status) {
  ZvStdVector<QkBSplineCurve*> uvCurves;
  ZvShieldVector<QkBSplineCurve> shield(uvCurves);
  for (const QkBSplineCurve* c : m_curves) {
    QkBSplineCurve* uv = nullptr;
    ZV_RTR_CHECK(CrudeDropCurve(c, uv));
    if (!uv) continue;
    uvCurves.push_back(uv);
    if (uvCurves.IsOkay() != ZV_OK) {
      delete uv;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  ZvRuvoTrimLoop2d* loop = new ZvRuvoTrimLoop2d(*m_context, m_surface);
  if (!loop) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = loop->SetupTrimLoop(uvCurves);
  // Once the 2D loop holds the curves the shield lets go; if setup failed, the shield still
  // deletes them.
  if (rc == ZV_OK) shield.Release();
  if (rc == ZV_OK) rc = loop->CleanUp();
  if (rc == ZV_OK) rc = loop->FindOrientation(status);
  delete loop;
  ZV_RTR_CHECK(rc);
  if (m_reversed) status = status == ZvTTLOuterLoop ? ZvTTLInnerLoop : ZvTTLOuterLoop;
  return ZV_OK;
}

// FindOrientation already takes the reversal flag into account, so a second call with the same
// wanted status leaves the flag unchanged. For example, an unreversed loop found outer with inner
// wanted gets the flag set, and the next call then finds inner.
ZvResultCode ZvRuvoTrimLoop3d::SelectOrientation(ZvTTLLoopStatus wanted) {
  ZvTTLLoopStatus found = ZvTTLLoopStatus(0);
  ZV_RTR_CHECK(FindOrientation(found));
  if (found != wanted) m_reversed = !m_reversed;
  return ZV_OK;
}

// Appends the loop's count, curves and orientations (2 when reversed, 1 otherwise) and gives up
// ownership. The destructor then leaves the curves alone and a second transfer is refused. A
// reversed loop first reverses its curve order in place.
ZvResultCode ZvRuvoTrimLoop3d::TransferLoop(QkTA<uint32_t>& loopSizes,
                                            QkTA<QkCurve*>& curves, QkTA<QkOrTy>& orientations) {
  ZV_RTR_REQUIRE(m_setUp);
  ZV_RTR_REQUIRE(m_ownsCurves);
  if (m_reversed) {
    ZV_RTR_CHECK(m_context->Send(kZvRuvoWarning, "Using loop in opposite direction"));
    const uint32_t n = m_curves.size();
    // Swaps pairs from the ends inward; with an odd count the middle curve stays where it is.
    for (uint32_t i = 0; i < n / 2; ++i) {
      QkBSplineCurve* c = m_curves[i];
      m_curves[i] = m_curves[n - 1 - i];
      m_curves[n - 1 - i] = c;
    }
  }
  // The sizes before appending show whether any Add failed.
  const uint32_t sizesBefore = loopSizes.GetSize();
  const uint32_t curvesBefore = curves.GetSize();
  const uint32_t orientationsBefore = orientations.GetSize();
  loopSizes.Add(m_curves.size());
  for (QkBSplineCurve* c : m_curves) {
    curves.Add(c);
    orientations.Add(m_reversed ? QkOrTy(2) : QkOrTy(1));
  }
  if (loopSizes.GetSize() != sizesBefore + 1 ||
      curves.GetSize() != curvesBefore + m_curves.size() ||
      orientations.GetSize() != orientationsBefore + m_curves.size()) {
    // The arrays could not take the loop: they go back to what they held, the loop keeps its
    // curves.
    loopSizes.SetSize(sizesBefore);
    curves.SetSize(curvesBefore);
    orientations.SetSize(orientationsBefore);
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  m_ownsCurves = false;
  return ZV_OK;
}
