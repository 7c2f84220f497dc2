// Gexa curves into kernel B-spline curves: the standard list form, the one-curve form, the rich
// form with kernel lines and ellipses, composites, and the small queries on straights and arcs.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkEllipse.h"
#include "qk/QkLine.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvMessageLogger.h"
#include "ZvProgressTracker.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"

namespace {

// Gives a NURBS record the number of coordinates of the dimension (2 or 3; others as made).
void FixRecordDimension(unsigned int dimension, curve* record) {
  // A record is changed with U_cur3t2 or U_cur2t3 only when its coordinate count differs from
  // dimension. Any dimension other than 2 or 3 leaves it untouched.
  if (dimension == 2) {
    if (U_iscur3(record)) U_cur3t2(record);
  } else if (dimension == 3) {
    if (!U_iscur3(record)) U_cur2t3(record);
  }
}

// The rich list holds kernel lines and ellipses beside B-splines; its users take every entry
// as a kernel curve.
QkBSplineCurve* AsListEntry(QkCurve* curve) { return reinterpret_cast<QkBSplineCurve*>(curve); }

// Deletes the curves of the list and empties it.
void DeleteAll(ZvStdVector<QkBSplineCurve*>& curves) {
  // The vector is cleared after the deletes, so it holds no freed pointers.
  for (QkBSplineCurve* c : curves) delete c;
  curves.clear();
}

}  // namespace

bool ZvGexaObjectToRuvo::IsCurveLine(const ZvGexaCurve* curve) {
  return curve != nullptr && curve->GetMinorType() == kZvGexaCurveStraight;
}

bool ZvGexaObjectToRuvo::IsCurveCircle(const ZvGexaCurve* curve) {
  return curve != nullptr && curve->GetMinorType() == kZvGexaCurveCircle;
}

ZvResultCode ZvGexaObjectToRuvo::LogUnliftableCurve(const ZvGexaCurve* curve) {
  // This is only called from the curve-on-surface cases, which is what makes the cast hold.
  const ZvGexaCurveOnSurface* onSurface = static_cast<const ZvGexaCurveOnSurface*>(curve);
  ZvStdString word;
  const ZvGexaSurface* surface = onSurface->GetSurface();
  // A missing surface still sends the message, just without a type word.
  if (surface != nullptr) ZV_RGO_CHECK(surface->GetTypeString(word));
  ZvStdString text("Unable to use Ruvo LiftCurve on ");
  text += word;
  if (text.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Sent at info severity. The curve is then converted by the general NURBS path rather than
  // rejected.
  ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, text));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurveByNurbs(unsigned int dimension,
                                                     const ZvGexaCurve* curve, double tolerance,
                                                     ZvStdVector<QkBSplineCurve*>& curves) {
  ZvGexaStack stack;
  ZvStdVector<::curve*> records;
  // Splitting at breaks can give several records, and each becomes its own kernel curve below.
  ZV_RGO_CHECK(curve->MakeNurbs(stack(), kZvGexaNurbsSplitAtBreaks, tolerance, records));
  if (records.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (::curve* record : records) {
    if (record == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
    FixRecordDimension(dimension, record);
    QkBSplineCurve* made = new (Context) QkBSplineCurve(dimension, record);
    if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Every piece gets the source curve's full attribute list.
    ZvResultCode rc = ConvertAttributes(curve, made);
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
    curves.push_back(made);
    // On failure, pieces pushed earlier stay in curves for the caller to free.
    if (curves.IsOkay() != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurve(unsigned int dimension, const ZvGexaCurve* curve,
                                              ZvStdVector<QkBSplineCurve*>& curves) {
  // The tolerance is checked before the curve, so a zero tolerance fails even when curve is null.
  double tolerance = CurveTolerance(dimension);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  switch (curve->GetMinorType()) {
    case kZvGexaCurve3DTrimmed:
      ZV_RGO_CHECK(ConvertTrimmedCurve(dimension, static_cast<const ZvGexa3DTrimmedCurve*>(curve),
                                       curves));
      return ZV_OK;
    case kZvGexaCurveOnSurface:
      // A curve on a surface that cannot be lifted is logged and then falls through to the NURBS
      // path after the switch.
      if (CanConvertCurveOnSurface(curve)) {
        ZV_RGO_CHECK(ConvertCurveOnSurface(dimension, curve, curves));
        return ZV_OK;
      }
      ZV_RGO_CHECK(LogUnliftableCurve(curve));
      break;
    case kZvGexaCurveComposite:
      ZV_RGO_CHECK(ConvertCompositeCurve(
          dimension, static_cast<const ZvGexaCompositeCurve*>(curve), curves));
      return ZV_OK;
    case kZvGexaCurveIntersection:
      ZV_RGO_CHECK(ConvertIntersectionCurve(dimension, curve, curves));
      return ZV_OK;
    default:
      break;
  }
  ZV_RGO_CHECK(ConvertCurveByNurbs(dimension, curve, tolerance, curves));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurve(unsigned int dimension, const ZvGexaCurve* curve,
                                              QkBSplineCurve*& result) {
  result = nullptr;
  // Sends one heartbeat to the progress tracker for each curve converted.
  if (ProgressTracker != nullptr) ZV_RGO_CHECK(ProgressTracker->Heartbeat());
  double tolerance = CurveTolerance(dimension);
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(tolerance != 0.0));
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvStdVector<QkBSplineCurve*> pieces;
  ZvResultCode rc = ZV_OK;
  // special marks kinds that are converted into pieces and then joined. Every other kind,
  // including composites, which the list overload treats separately, becomes one exact NURBS
  // record.
  bool special = true;
  switch (curve->GetMinorType()) {
    case kZvGexaCurve3DTrimmed:
      rc = ConvertTrimmedCurve(dimension, static_cast<const ZvGexa3DTrimmedCurve*>(curve), pieces);
      break;
    case kZvGexaCurveIntersection:
      rc = ConvertIntersectionCurve(dimension, curve, pieces);
      break;
    case kZvGexaCurveOnSurface:
      if (CanConvertCurveOnSurface(curve)) {
        rc = ConvertCurveOnSurface(dimension, curve, pieces);
      } else {
        ZV_RGO_CHECK(LogUnliftableCurve(curve));
        special = false;
      }
      break;
    default:
      special = false;
      break;
  }
  if (special) {
    if (rc != ZV_OK) {
      // Any pieces made before the failure are freed.
      DeleteAll(pieces);
      ZV_RGO_FAIL_WITH(rc);
    }
    ZV_RGO_CHECK(CombineCurves(pieces, result));
    return ZV_OK;
  }
  ZvGexaStack stack;
  ::curve* record = nullptr;
  // Asks for one exact record, where ConvertCurveByNurbs splits at breaks.
  ZV_RGO_CHECK(curve->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, record));
  if (record == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  FixRecordDimension(dimension, record);
  QkBSplineCurve* made = new (Context) QkBSplineCurve(dimension, record);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  rc = ConvertAttributes(curve, made);
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  result = made;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::CombineCurves(ZvStdVector<QkBSplineCurve*>& pieces,
                                               QkBSplineCurve*& result) {
  result = nullptr;
  // Catches a failed push made by the converter that filled pieces.
  if (pieces.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // An empty list fails as an assertion.
  if (pieces.size() == 0) ZV_RGO_FAIL_WITH(ZV_RGO_ASSERT2(false));
  QkBSplineCurve* joined = pieces[0];
  // Nulling slot 0 keeps DeleteAll from freeing the result. The other pieces are freed after
  // joining whether or not every join succeeded. For example, with three pieces, if joining 1
  // fails, 2 is never tried, both are freed, and joined is deleted.
  pieces[0] = nullptr;
  int32_t rc = ZV_OK;
  for (uint32_t i = 1; i < pieces.size() && rc == ZV_OK; ++i) {
    // Null slots are skipped.
    if (pieces[i] == nullptr) continue;
    rc = joined->JoinWith(1, pieces[i], 0, 0);
  }
  DeleteAll(pieces);
  if (rc != ZV_OK) {
    delete joined;
    ZV_RGO_FAIL_WITH(rc);
  }
  result = joined;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCompositeCurve(unsigned int dimension,
                                                       const ZvGexaCompositeCurve* composite,
                                                       ZvStdVector<QkBSplineCurve*>& curves) {
  for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m) {
    ZvGexaCurve* copy = nullptr;
    // Each member is copied, so the composite's own members are never changed by the attribute
    // merge.
    ZV_RGO_CHECK((*m)->MakeCopy(copy));
    if (copy == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvGexaAttribute* merged = nullptr;
    // The merged list combines the composite's attributes with the member's, so every piece
    // converted from this member carries both.
    ZvResultCode rc = MergeAttributeLists(composite->GetFirstAttribute(),
                                          copy->GetFirstAttribute(), true, merged);
    copy->ResetAttributes(merged);
    if (rc == ZV_OK) rc = ConvertCurve(dimension, copy, curves);
    // The copy is deleted whether or not the conversion succeeded.
    delete copy;
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurveRichly(unsigned int dimension,
                                                    const ZvGexaCurve* curve,
                                                    ZvStdVector<QkBSplineCurve*>& curves) {
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvResultCode rc;
  switch (curve->GetMinorType()) {
    // The static type picks the overload. Straights become kernel lines, circles become kernel
    // ellipses, composites go member by member, and every other kind becomes B-splines through the
    // general list form.
    case kZvGexaCurveStraight:
      rc = ConvertCurve(dimension, static_cast<const ZvGexaStraight*>(curve), curves);
      break;
    case kZvGexaCurveCircle:
      rc = ConvertCurve(dimension, static_cast<const ZvGexaCircle*>(curve), curves);
      break;
    case kZvGexaCurveComposite:
      rc = ConvertCurve(dimension, static_cast<const ZvGexaCompositeCurve*>(curve), curves);
      break;
    default:
      rc = ConvertCurve(dimension, curve, curves);
      break;
  }
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurve(unsigned int dimension,
                                              const ZvGexaStraight* curve,
                                              ZvStdVector<QkBSplineCurve*>& curves) {
  if (ProgressTracker != nullptr) ZV_RGO_CHECK(ProgressTracker->Heartbeat());
  point p0, p1;
  ZV_RGO_CHECK(curve->GetEndPoints(p0, p1));
  QkVector3d start = ZvConvertPoint(p0);
  // start is p0 and direction runs from p0 to p1 over the extent 0 to 1. For example, p0 (0,0,0)
  // and p1 (2,0,0) give direction (2,0,0).
  QkVector3d direction = ZvConvertPoint(p1) - start;
  QkLine* line = new (Context) QkLine(start, direction, QkExtent1d(0.0, 1.0), 1.0, dimension);
  if (line == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = ConvertAttributes(curve, line);
  if (rc != ZV_OK) {
    delete line;
    ZV_RGO_FAIL_WITH(rc);
  }
  curves.push_back(AsListEntry(line));
  if (curves.IsOkay() != ZV_OK) {
    delete line;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurve(unsigned int dimension, const ZvGexaCircle* curve,
                                              ZvStdVector<QkBSplineCurve*>& curves) {
  double t0 = 0.0, t1 = 0.0;
  ZV_RGO_CHECK(curve->GetParameterRange(t0, t1));
  const ZvCoordinateSystem& frame = curve->GetSystem();
  double r = curve->GetRadius();
  // Both radii are r, set in the circle's own frame and over its own parameter range.
  QkEllipse* ellipse = new (Context)
      QkEllipse(ZvConvertPoint(frame.GetOrigin()), ZvConvertPoint(frame.GetXAxis()),
                ZvConvertPoint(frame.GetYAxis()), QkExtent1d(t0, t1), r, r, dimension);
  if (ellipse == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = ConvertAttributes(curve, ellipse);
  if (rc != ZV_OK) {
    delete ellipse;
    ZV_RGO_FAIL_WITH(rc);
  }
  curves.push_back(AsListEntry(ellipse));
  if (curves.IsOkay() != ZV_OK) {
    delete ellipse;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCurve(unsigned int dimension,
                                              const ZvGexaCompositeCurve* composite,
                                              ZvStdVector<QkBSplineCurve*>& curves) {
  // Unlike ConvertCompositeCurve, the members are converted as they are, without the composite's
  // attributes merged in.
  for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
    ZV_RGO_CHECK(ConvertCurveRichly(dimension, *m, curves));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertLine(const ZvGexaCurve* curve, QkVector3d& start,
                                             QkVector3d& end) {
  // Null and any curve other than a straight fail with ZV_FAIL.
  if (!IsCurveLine(curve)) ZV_RGO_FAIL_WITH(ZV_FAIL);
  point p0, p1;
  ZV_RGO_CHECK(curve->GetEndPoints(p0, p1));
  start = ZvConvertPoint(p0);
  end = ZvConvertPoint(p1);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCircle(const ZvGexaCurve* curve, QkVector3d& centre,
                                               QkVector3d& xDirection, QkVector3d& yDirection,
                                               double& radius, double& sweep) {
  if (!IsCurveCircle(curve)) ZV_RGO_FAIL_WITH(ZV_FAIL);
  const ZvGexaCircle* arc = static_cast<const ZvGexaCircle*>(curve);
  double t0 = 0.0, t1 = 0.0;
  ZV_RGO_CHECK(arc->GetParameterRange(t0, t1));
  QkVector3d x = ZvConvertPoint(arc->GetSystem().GetXAxis());
  QkVector3d y = ZvConvertPoint(arc->GetSystem().GetYAxis());
  sweep = t1 - t0;
  centre = ZvConvertPoint(arc->GetSystem().GetOrigin());
  // The frame's x axis is turned by t0, so the arc starts on xDirection and runs sweep radians
  // from it. For example, t0 = π/2 gives xDirection = y and yDirection = −x, and with t1 = π the
  // sweep is π/2.
  xDirection = x * std::cos(t0) + y * std::sin(t0);
  yDirection = x * -std::sin(t0) + y * std::cos(t0);
  radius = arc->GetRadius();
  return ZV_OK;
}
