// The SAT processor's points, transforms and curves: straights, ellipses and intcurves with their
// int_cur-family subtypes, down to the B-spline blocks that become NURBS records.
#include <algorithm>
#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurveConstruction.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatBSplineBlocks.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvMessageLogger.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatTransform.h"

namespace {

// The end angle an ellipse gets when its stored range is not bounded at both ends, so such an
// ellipse runs a whole turn from 0.
constexpr double kFullTurn = 6.283185307179586;
// ExpandSatKnots refuses any degree above this, and degree 0 as well, before it reads a single
// knot.
constexpr uint32_t kHighestDegree = 25;

// A NURBS library status as a result code: 0 is success, anything else the pending error.
ZvResultCode NurbsStatus(short status) {
  if (status == 0) return ZV_OK;
  const ZvResultCode code = ConvertGexaErrorToQkStatus();
  // A failing status whose pending error converts to ZV_OK still yields ZV_FAIL, so a nonzero
  // library status never passes as success.
  return code == ZV_OK ? ZV_FAIL : code;
}

// The span, given in the parameters of the intcurve, in those of its B-spline: negated and turned
// about where the intcurve runs the B-spline the other way (`reversed`). Without a span, or with
// one that does not overlap the B-spline's knots, the range.
ZvSatInterval SpanOrRange(const ZvSatInterval& range, const ZvSatInterval* span, bool reversed,
                          const ZvSatBSplineCurve* bspline) {
  if (!span || !span->lowBounded || !span->highBounded || !bspline) return range;
  const ZvStdVector<ZvSatKnot>& knots = bspline->m_knots;
  if (knots.IsOkay() != ZV_OK || knots.size() < 2) return range;
  ZvSatInterval made;
  made.lowBounded = made.highBounded = true;
  made.low = reversed ? -span->high : span->low;
  made.high = reversed ? -span->low : span->high;
  // Worked case with knots 0 to 10: span 2 to 5 gives 2 to 5, overlapping by 3. Reversed, it
  // becomes -5 to -2, whose overlap min(-2,10) - max(-5,0) = -2 is not positive, so the range is
  // returned. The overlap must exceed 1e-12 of the knot length, so a span that touches the knots
  // only at an end is refused too.
  const double first = knots[0].first, last = knots[knots.size() - 1].first;
  if (!std::isfinite(made.low) || !std::isfinite(made.high) ||
      !(std::min(made.high, last) - std::max(made.low, first) > 1e-12 * (last - first)))
    return range;
  return made;
}

}  // namespace

// Fails on the first NaN or infinity; an empty vector passes.
ZvResultCode CheckSatValuesFinite(const ZvStdVector<double>& values) {
  ZV_CHECK(values.IsOkay());
  for (uint32_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) ZV_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

// Turns (value, multiplicity) pairs into the flat knot array the NURBS library takes, adding one
// extra copy of the first value at the start and of the last value at the end. K is allocated from
// the given stack and lives only as long as that stack does. size gets the entry count and poles
// the control point count. The outputs are written only once every check has passed.
ZvResultCode ExpandSatKnots(const ZvStdVector<ZvSatKnot>& knots, uint32_t degree, stacks* stack,
                            double*& K, uint32_t& size, uint32_t& poles) {
  ZV_CHECK(knots.IsOkay());
  if (knots.size() == 0) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  if (degree < 1 || degree > kHighestDegree) ZV_FAIL_WITH(ZV_FAIL);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < knots.size(); ++i) {
    const double value = knots[i].first;
    const uint32_t multiplicity = knots[i].second;
    // Each multiplicity must lie in 1..degree+1; for degree 3, a knot repeated 5 times fails.
    if (!std::isfinite(value) || multiplicity < 1 || multiplicity > degree + 1) {
      ZV_FAIL_WITH(ZV_FAIL);
    }
    // Values must rise strictly, so a repeated value is refused; repetition is carried by the
    // multiplicity alone.
    if (i > 0 && !(value > knots[i - 1].first)) ZV_FAIL_WITH(ZV_FAIL);
    sum += multiplicity;
  }
  uint64_t count = 0;
  ZV_CHECK(ZvSatControlPointCount(knots, degree, count));
  // Example: degree 3 with knots (0,4) and (1,4) gives sum 8 and total 10, so the block passes
  // only if ZvSatControlPointCount gave 6 = 10 - 3 - 1. The cap on total bounds an allocation
  // sized from file data.
  const uint64_t total = sum + 2;
  if (total != count + degree + 1 || total > kZvSatMaxBlockValues) ZV_FAIL_WITH(ZV_FAIL);
  // The argument is the highest index written, because the loops below leave k at sum + 2, which
  // is total.
  double* expanded = S_getr1d(static_cast<int32_t>(total - 1), stack);
  if (expanded == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  uint32_t k = 0;
  expanded[k++] = knots[0].first;
  for (uint32_t i = 0; i < knots.size(); ++i) {
    for (uint32_t m = 0; m < knots[i].second; ++m) expanded[k++] = knots[i].first;
  }
  expanded[k++] = knots[knots.size() - 1].first;
  K = expanded;
  size = k;
  poles = static_cast<uint32_t>(count);
  return ZV_OK;
}

// The new point is owned by result; result is left untouched when the record is null.
ZvResultCode ZvGexaSatProcessor::ProcessPoint(int, const ZvSatEntityPoint* record,
                                              ZvStdAutoPtr<ZvGexaObject>& result) {
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatPosition& p = record->m_position;
  ZvGexaPoint* gexaPoint = new ZvGexaPoint(p.x, p.y, p.z);
  if (gexaPoint == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(gexaPoint);
  return ZV_OK;
}

// No span is passed, so the intcurve dispatch clips only to the intcurve's stored range.
ZvResultCode ZvGexaSatProcessor::ProcessIntcurve(int, const ZvSatEntityIntcurve* record,
                                                 ZvStdAutoPtr<ZvGexaObject>& result) {
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(MakeCurve(&record->m_definition, curve));
  result.reset(curve.release());
  return ZV_OK;
}

// Builds the matrix record of a transform entity by index. Each stored row j is scaled by the
// entity's scale and written into column j of M, so M is the scaled transpose of the stored rows,
// while the translation goes in unscaled. The record is allocated on the processor's stack before
// N_igs124 fills it, and result is set only on success.
ZvResultCode ZvGexaSatProcessor::MakeTransform(int index, rmatrix*& result) {
  const ZvSatEntityTransform* record = ZvSatEntityTransform::Get(satFile, index);
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatTransf& transf = record->m_transf;
  double M[3][3];
  double T[3] = {transf.m_translation.x, transf.m_translation.y, transf.m_translation.z};
  const double s = transf.m_scale;
  for (int j = 0; j < 3; ++j) {
    const ZvSatVector& row = transf.m_matrix.m_rows[j];
    M[0][j] = s * row.x;
    M[1][j] = s * row.y;
    M[2][j] = s * row.z;
  }
  rmatrix* matrix = nullptr;
  ZV_CHECK(MakeRawTransform(stack, matrix));
  ZV_CHECK(NurbsStatus(N_igs124(M, T, matrix, stack)));
  result = matrix;
  return ZV_OK;
}

// Only intcurves, straights and ellipses are handled; any other curve type fails.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatCurveBase* curve,
                                           ZvStdAutoPtr<ZvGexaCurve>& result) {
  if (curve == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  switch (curve->GetType()) {
    case kZvSatTagCurveIntcurve:
      ZV_CHECK(MakeCurve(static_cast<const ZvSatCurveIntcurve*>(curve), result));
      return ZV_OK;
    case kZvSatTagCurveStraight: {
      const ZvSatCurveStraight* straight = static_cast<const ZvSatCurveStraight*>(curve);
      const point root = ZvMakePoint(straight->rootPoint.x, straight->rootPoint.y,
                                 straight->rootPoint.z);
      const point direction = ZvMakePoint(straight->direction.x, straight->direction.y,
                                      straight->direction.z);
      ZvGexaCurve* made = nullptr;
      // The straight is built at root with parameters 0.0 and 1.0, so its bounds come from these
      // values and not from any range in the record.
      ZV_CHECK(MakeStraight(root, direction, false, root, 0.0, false, root, 1.0, made));
      result.reset(made);
      return ZV_OK;
    }
    case kZvSatTagCurveEllipse: {
      const ZvSatCurveEllipse* ellipse = static_cast<const ZvSatCurveEllipse*>(curve);
      const point centre = ZvMakePoint(ellipse->centre.x, ellipse->centre.y, ellipse->centre.z);
      const point normal = ZvMakePoint(ellipse->normal.x, ellipse->normal.y, ellipse->normal.z);
      const point major =
          ZvMakePoint(ellipse->majorAxis.x, ellipse->majorAxis.y, ellipse->majorAxis.z);
      // y comes from normal and major through G_veccro. It serves as the frame's second axis, with
      // major as the first and normal as the third.
      point y;
      G_veccro(&normal, &major, &y);
      ZvCoordinateSystem frame;
      ZV_CHECK(frame.SetSystem(centre, major, y, normal));
      double a = 0.0;
      G_vecmag(&major, &a);
      // b scales the length of major by the stored ratio: a length of 4 with a ratio of 0.5 gives
      // b = 2.
      const double b = a * ellipse->radiusRatio;
      const ZvSatInterval& range = ellipse->range;
      double start = 0.0;
      double end = kFullTurn;
      // A range bounded at only one end is ignored entirely, so the ellipse then runs from 0 to
      // kFullTurn.
      if (range.lowBounded && range.highBounded) {
        start = range.low;
        end = range.high;
      }
      ZvGexaCurve* made = nullptr;
      ZV_CHECK(MakeEllipse(frame, a, b, false, centre, start, false, centre, end, true, made));
      result.reset(made);
      return ZV_OK;
    }
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
}

// Routes an intcurve by its subtype. A span, when given, is in the intcurve's parameters and is
// passed down to the branch that makes the curve. The offset subtype is tested before the general
// intcur so that it reaches its own overload; with the tests swapped, a subtype that passes both
// would take the general path.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatCurveIntcurve* curve,
                                           ZvStdAutoPtr<ZvGexaCurve>& result,
                                           const ZvSatInterval* span) {
  if (curve == nullptr || curve->subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatSubtype* subtype = curve->subtype;
  const bool reversed = curve->reversed;
  if (subtype->GetType() == kZvSatTagSubtypeUnknown) {
    ZvStdString text("Do not know how to create subtype entity of type ");
    text += subtype->GetTypeName();
    text += " (unknown)";
    if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(logger.Send(ZvSeverityError, text));
    // The trace carries the words too: what fails for want of this curve can say why.
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), text.c_str());
    // The failure has already been logged and traced above, so it is returned plainly.
    return ZV_FAIL;
  }
  if (subtype->GetType() == kZvSatTagSubtypeParintcur) {
    const ZvSatSubtypeParintcur* parcur = static_cast<const ZvSatSubtypeParintcur*>(subtype);
    ZV_CHECK(MakeCurve(parcur, parcur->m_surfaceChoice, reversed, result, span));
    return ZV_OK;
  }
  if (subtype->CanSafelyCastToType(kZvSatTagSubtypeOffSurfIntcur)) {
    ZV_CHECK(MakeCurve(static_cast<const ZvSatSubtypeOffSurfIntcur*>(subtype), reversed, result,
                       span));
    return ZV_OK;
  }
  if (subtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) {
    ZV_CHECK(MakeCurve(static_cast<const ZvSatSubtypeIntcur*>(subtype), reversed, result, span));
    return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

// A full-form subtype becomes its stored B-spline, limited to span where SpanOrRange accepts it.
// Otherwise it becomes the first parameter curve lying on the first surface, and span plays no
// part in that case.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeIntcur* subtype, bool reversed,
                                           ZvStdAutoPtr<ZvGexaCurve>& result,
                                           const ZvSatInterval* span) {
  if (subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const unsigned int version = satFile.GetVersion();
  if (subtype->HasFullForm(version)) {
    // Files before 107 store no range: the whole knot range.
    ZvSatInterval range;
    if (version >= 107) range = subtype->m_range;
    ZV_CHECK(MakeCurve(subtype->m_fullCurve.get(),
                       SpanOrRange(range, span, reversed, subtype->m_fullCurve.get()), reversed,
                       result));
    return ZV_OK;
  }
  if (subtype->m_surface1 == nullptr || subtype->m_pcurve1.get() == nullptr) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(MakeCurve(subtype->m_surface1, subtype->m_pcurve1.get(), reversed, result));
  return ZV_OK;
}

// Like the overload above, but without a full form it takes the curve on the second surface when
// onSurface1 is false. A missing surface or curve there fails in the surface-curve overload.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeIntcur* subtype, bool onSurface1,
                                           bool reversed, ZvStdAutoPtr<ZvGexaCurve>& result,
                                           const ZvSatInterval* span) {
  if (subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  if (subtype->HasFullForm(satFile.GetVersion())) {
    ZV_CHECK(MakeCurve(subtype, reversed, result, span));
    return ZV_OK;
  }
  const ZvSatSurfaceBase* surface = onSurface1 ? subtype->m_surface1 : subtype->m_surface2;
  const ZvSatBSplineCurve* pcurve =
      onSurface1 ? subtype->m_pcurve1.get() : subtype->m_pcurve2.get();
  ZV_CHECK(MakeCurve(surface, pcurve, reversed, result));
  return ZV_OK;
}

// With a full form, or with both a first surface and a first parameter curve, the subtype is made
// as a plain intcur. Otherwise the base intcurve is built with the same reversal but no span, and
// offset by the stored distance over the first surface.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSubtypeOffSurfIntcur* subtype, bool reversed,
                                           ZvStdAutoPtr<ZvGexaCurve>& result,
                                           const ZvSatInterval* span) {
  if (subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  if (subtype->HasFullForm(satFile.GetVersion()) ||
      (subtype->m_surface1 != nullptr && subtype->m_pcurve1.get() != nullptr)) {
    ZV_CHECK(MakeCurve(static_cast<const ZvSatSubtypeIntcur*>(subtype), reversed, result, span));
    return ZV_OK;
  }
  const ZvSatCurveBase* baseCurve = subtype->m_baseCurve;
  if (baseCurve == nullptr || baseCurve->GetType() != kZvSatTagCurveIntcurve) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  const ZvSatSubtype* baseSubtype = static_cast<const ZvSatCurveIntcurve*>(baseCurve)->subtype;
  if (baseSubtype == nullptr || !baseSubtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZvStdAutoPtr<ZvGexaCurve> base;
  ZV_CHECK(MakeCurve(static_cast<const ZvSatSubtypeIntcur*>(baseSubtype), reversed, base));
  if (subtype->m_surface1 == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(MakeSurface(subtype->m_surface1, surface));
  ZV_CHECK(ZvGexaOffsetSurfaceCurve::CreateByAssuming(surface, base, subtype->m_offsetDistance,
                                                      result));
  return ZV_OK;
}

// The parameter curve is built over its whole knot range with the given reversal, then paired with
// the surface made from the SAT surface.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatSurfaceBase* surface,
                                           const ZvSatBSplineCurve* parameterCurve, bool reversed,
                                           ZvStdAutoPtr<ZvGexaCurve>& result) {
  if (surface == nullptr || parameterCurve == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(MakeCurve(parameterCurve, ZvSatInterval(), reversed, curve));
  ZvStdAutoPtr<ZvGexaSurface> gexaSurface;
  ZV_CHECK(MakeSurface(surface, gexaSurface));
  ZV_CHECK(ZvGexaCurveOnSurface::CreateByAssuming(gexaSurface, curve, result));
  return ZV_OK;
}

// Reversal flips the record and then negates its parameter range, so a curve over 0 to 10 ends up
// over -10 to 0. SpanOrRange negates spans the same way, so a span given for the reversed intcurve
// lands on these parameters.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatBSplineCurve* bspline,
                                           const ZvSatInterval& range, bool reversed,
                                           ZvStdAutoPtr<ZvGexaCurve>& result) {
  curve* record = nullptr;
  // Unbounded ends are passed as null, so the next overload uses the first or last knot there.
  ZV_CHECK(MakeCurve(bspline, range.lowBounded ? &range.low : nullptr,
                     range.highBounded ? &range.high : nullptr, record));
  if (reversed) {
    ZV_CHECK(NurbsStatus(N_currev(record, record, stack)));
    double t0 = 0.0;
    double t1 = 0.0;
    ZV_CHECK(NurbsStatus(U_curpar(record, &t0, &t1)));
    const double knotRange[2] = {-t1, -t0};
    ZV_CHECK(NurbsStatus(U_curkts(record, knotRange)));
  }
  ZvGexaCURVE* gexaCurve = new ZvGexaCURVE(record, stack);
  if (gexaCurve == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(gexaCurve);
  return ZV_OK;
}

// Scratch arrays for knots, weights and points come from a local stack freed on return. The record
// itself is allocated on the processor's stack and handed to the caller through result. The
// B-spline must be 2D or 3D; 2D points get z = 0. Weights are 1 unless the block is rational, in
// which case the value after the coordinates is the weight.
ZvResultCode ZvGexaSatProcessor::MakeCurve(const ZvSatBSplineCurve* bspline, const double* start,
                                           const double* end, curve*& result) {
  if (bspline == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(bspline->IsOkay());
  if (bspline->m_knots.size() == 0) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  const uint32_t dimension = bspline->m_dimension;
  if (dimension != 2 && dimension != 3) ZV_FAIL_WITH(ZV_FAIL);
  // The block comes from a file: its degree, knots and values are checked before the library
  // sees them.
  ZvGexaStack local;
  double* K = nullptr;
  uint32_t size = 0;
  uint32_t n = 0;
  ZV_CHECK(ExpandSatKnots(bspline->m_knots, bspline->m_degree, local(), K, size, n));
  const uint32_t perPoint = bspline->GetValuesPerPoint();
  // The value count must equal the pole count times the values per point exactly, which keeps the
  // loop below inside the vector.
  if (static_cast<uint64_t>(n) * perPoint != bspline->m_controlValues.size()) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(CheckSatValuesFinite(bspline->m_controlValues));
  double* weights = S_getr1d(static_cast<int32_t>(n) - 1, local());
  point* points = S_getp1d(static_cast<int32_t>(n) - 1, local());
  if (weights == nullptr || points == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvStdVector<double>& values = bspline->m_controlValues;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = i * perPoint;
    points[i].x = values[at];
    points[i].y = values[at + 1];
    points[i].z = dimension == 3 ? values[at + 2] : 0.0;
    weights[i] = bspline->m_rational ? values[at + dimension] : 1.0;
  }
  ZV_CHECK(NormalizeWeightsIfOutOfRange(weights, n));

  const ZvStdVector<ZvSatKnot>& knots = bspline->m_knots;
  double t0 = start != nullptr ? *start : knots[0].first;
  double t1 = end != nullptr ? *end : knots[knots.size() - 1].first;
  if (!std::isfinite(t0) || !std::isfinite(t1)) ZV_FAIL_WITH(ZV_FAIL);
  // A range lying wholly at or below the first knot, or at or above the last, is read as negated
  // and flipped. With knots 0 to 10, t0 = -8 and t1 = -3 become t0 = 3 and t1 = 8.
  if (t1 <= K[0] || t0 >= K[size - 1]) {
    const double low = -t1;
    t1 = -t0;
    t0 = low;
  }
  ZvAdjustIfNearKnot(size, K, t0);
  ZvAdjustIfNearKnot(size, K, t1);
  if (std::fabs(t0 - t1) < 1e-12) {
    // A collapsed range: the whole curve, traced but not refused.
    t0 = K[0];
    t1 = K[size - 1];
    ZV_REPORT(ZV_FAIL);
  }
  curve* record = nullptr;
  ZV_CHECK(MakeRawCurve(stack, record));
  // The first argument is the highest pole index, n - 1; K holds n + degree + 1 values, as
  // ExpandSatKnots checked.
  ZV_CHECK(NurbsStatus(N_igs126(static_cast<int32_t>(n) - 1,
                                static_cast<int32_t>(bspline->m_degree), K, weights, points, t0,
                                t1, record, stack)));
  result = record;
  return ZV_OK;
}
