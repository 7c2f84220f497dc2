// Kernel points, curves and surfaces as Gexa objects.
#include "ZvRuvoToGexaObject.h"

#include <cmath>

#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCurve.h"
#include "qk/QkEllipse.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"
#include "qk/QkLine.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoExportTrace.h"
#include "ZvStdAutoPtr.h"

namespace {

// Kernel class codes (QkObject::IsKindOf).
constexpr int32_t kQkCompositeCurve = 14032;
constexpr int32_t kQkBSplineCurve = 14033;
constexpr int32_t kQkLine = 14010;
constexpr int32_t kQkEllipse = 14022;
constexpr int32_t kQkBSplineSurface = 15002;
constexpr int32_t kQkPlane = 15011;
constexpr int32_t kQkCone = 15012;
constexpr int32_t kQkCylinder = 15013;
constexpr int32_t kQkSphere = 15014;
constexpr int32_t kQkOffsetSurface = 15400;

constexpr double kPi = 3.14159265358979323846;

// The code of a NURBS library call that answered non-zero (1000 lets the conversion go on).
ZvResultCode NurbsStatus(short answer) {
  // The NURBS library answers 0 on success; any other answer is turned into a result code through
  // the Gexa error status the failed call left, and the caller returns that code.
  if (answer == 0) return ZV_OK;
  return ConvertGexaErrorToQkStatus();
}

// The identity placement the kernel's canonical queries fill.
QkAxis2Placement IdentityPlacement() {
  QkAxis2Placement placement;
  // The placement sits at the origin with x and y as its first two axes; each recognition starts
  // from it so that a failed query leaves no frame behind.
  placement.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return placement;
}

// The Gexa frame of a kernel placement.
ZvResultCode FrameOf(const QkAxis2Placement& placement, ZvCoordinateSystem& system) {
  ZV_RTG_CHECK(ZvConvertSystem(placement, system));
  return ZV_OK;
}

}  // namespace

// All three switches start off: curves and surfaces come out as NURBS copies until a setter turns
// them on.
ZvRuvoToGexaObject::ZvRuvoToGexaObject(stacks* stack, double toleranceValue)
    : p_stacks(stack),
      tolerance(toleranceValue),
      requiresSyncedUVCurves(false),
      outputAnalyticCurves(false),
      outputAnalyticSurfaces(false) {}


ZvResultCode ZvRuvoToGexaObject::ConvertQkPoint(const QkVector3d& p, ZvGexaPoint*& gexaPoint) {
  // The point carries no attributes, unlike curves and surfaces, which get theirs through
  // AttachAndHandOut or ConvertQkAttributes.
  ZvGexaPoint* made = new ZvGexaPoint(p.x, p.y, p.z);
  if (!made) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  gexaPoint = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::AttachAndHandOut(const QkAObject* source, ZvGexaCurve* made,
                                                  ZvGexaCurve*& gexaCurve) {
  // The guard deletes the curve if its attributes fail, so `gexaCurve` is written only on success.
  ZvStdAutoPtr<ZvGexaCurve> guard(made);
  ZV_RTG_CHECK(ConvertQkAttributes(source, made));
  gexaCurve = guard.release();
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkCurve(const QkCurve* curve, ZvGexaCurve*& gexaCurve) {
  if (!curve) ZV_RTG_FAIL_WITH(ZV_FAIL);
  // The natural interval means a B-spline copy is never cut in CopyNurbsCurve, because the
  // interval equals the natural one.
  return ConvertQkCurve(curve, curve->GetNaturalInterval(), gexaCurve);
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkCurve(const QkCurve* curve, const QkExtent1d& interval,
                                                ZvGexaCurve*& gexaCurve) {
  if (!curve) ZV_RTG_FAIL_WITH(ZV_FAIL);
  // Composites are dispatched before the B-spline check, so they never reach the analytic or NURBS
  // paths, and the interval given here is dropped.
  if (curve->IsKindOf(kQkCompositeCurve)) {
    ZV_RTG_CHECK(
        ConvertQkCurve(static_cast<const QkCompositeCurve*>(curve), interval, gexaCurve));
    return ZV_OK;
  }
  // Only composites and B-splines are accepted; any other class stops here with the require's
  // code.
  ZV_RTG_REQUIRE(curve->IsKindOf(kQkBSplineCurve));
  ZvGexaCurve* made = nullptr;
  // A null result from the analytic attempt is not a failure: the curve then falls through to the
  // NURBS copy.
  if (outputAnalyticCurves) ZV_RTG_CHECK(TryAnalyticCurve(curve, interval, made));
  if (!made) ZV_RTG_CHECK(CopyNurbsCurve(curve, interval, made));
  ZV_RTG_CHECK(AttachAndHandOut(curve, made, gexaCurve));
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::TryAnalyticCurve(const QkCurve* curve,
                                                  const QkExtent1d& interval,
                                                  ZvGexaCurve*& gexaCurve) {
  // Null on return with 1000 tells ConvertQkCurve that no analytic form was found.
  gexaCurve = nullptr;
  const QkBSplineCurve* spline = static_cast<const QkBSplineCurve*>(curve);
  const ::curve* record = spline->GetGwNurbPointer();
  // A missing record, or one that is not three-dimensional, gives no analytic form, so
  // parameter-space curves stay NURBS.
  if (!record || !U_iscur3(record)) return ZV_OK;
  // The line and arc tests sample twice as many points as there are control points, e.g. 10
  // samples for 5 control points.
  const uint32_t samples = 2 * spline->GetNumberControlPoints();
  QkVector3d start, end;
  // The end points come from the requested interval, not the natural one, so the straight or arc
  // spans only the part of the curve asked for.
  ZV_RTG_CHECK(curve->EvaluatePoint(interval.GetMin(), start));
  ZV_RTG_CHECK(curve->EvaluatePoint(interval.GetMax(), end));

  QkVector3d p0, direction;
  if (curve->IsKindOf(kQkLine) || spline->IsLine(samples, tolerance, p0, direction)) {
    // Only the two end points shape the straight; the point and direction the line test returns
    // are not used for it.
    ZvGexaCurve* straight = new ZvGexaStraight(ZvConvertPoint(start), ZvConvertPoint(end));
    if (!straight) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    gexaCurve = straight;
    return ZV_OK;
  }
  QkAxis2Placement placement = IdentityPlacement();
  double radius = 0.0;
  if (curve->IsKindOf(kQkEllipse) && static_cast<const QkEllipse*>(curve)->IsCircle()) {
    double second = 0.0;
    // The second radius is read only to complete the query; the circle uses the first radius with
    // the interval's end points.
    ZV_RTG_CHECK(static_cast<const QkEllipse*>(curve)->GetCanonical(placement, radius, second));
    ZV_RTG_CHECK(MakeGexaArcFromPoints(placement, radius, start, end, gexaCurve));
    return ZV_OK;
  }
  placement = IdentityPlacement();
  double a = 0.0, b = 0.0;
  // When the curve is not an arc within the tolerance, `gexaCurve` stays null and the caller makes
  // a NURBS copy.
  if (spline->IsArc(samples, tolerance, placement, radius, a, b)) {
    ZV_RTG_CHECK(MakeGexaArcFromPoints(placement, radius, start, end, gexaCurve));
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::CopyNurbsCurve(const QkCurve* curve, const QkExtent1d& interval,
                                                ZvGexaCurve*& gexaCurve) {
  const QkBSplineCurve* spline = static_cast<const QkBSplineCurve*>(curve);
  const ::curve* source = spline->GetGwNurbPointer();
  if (!source) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ::curve* record = nullptr;
  // The copy lives on the work stacks, which must outlive the Gexa curve that wraps it.
  ZV_RTG_CHECK(MakeRawCurve(p_stacks, record));
  ZV_RTG_CHECK(NurbsStatus(U_curcop(source, record, p_stacks)));
  const QkExtent1d natural = curve->GetNaturalInterval();
  // The cut runs only when the interval differs from the natural one, so a whole curve is copied
  // unchanged.
  if (interval.GetMin() != natural.GetMin() || interval.GetMax() != natural.GetMax()) {
    double t0 = interval.GetMin();
    double t1 = interval.GetMax();
    // Both ends are snapped to nearby knots before the cut, with the record itself as the knot
    // source.
    ZvAdjustIfNearKnot(record, t0);
    ZvAdjustIfNearKnot(record, t1);
    // The cut works in place: the same record is both the source and the destination.
    ZV_RTG_CHECK(NurbsStatus(N_toocsg(record, t0, t1, record, p_stacks, p_stacks)));
  }
  ZvGexaCurve* made = new ZvGexaCURVE(record, p_stacks);
  if (!made) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  gexaCurve = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkCurve(const QkCompositeCurve* curve,
                                                const QkExtent1d& interval,
                                                ZvGexaCurve*& gexaCurve) {
  (void)interval;
  if (!curve) ZV_RTG_FAIL_WITH(ZV_FAIL);
  uint32_t count = 0;
  int flag = 0;
  QkTA<QkCurve*> members;
  QkTA<int32_t> senses;
  // The kernel hands out the members and one sense per member; the count and flag are not used
  // further.
  ZV_RTG_CHECK(curve->GetCanonical(count, members, flag, senses));
  // Mismatched lists would index past the senses, so they stop the conversion with the require's
  // code.
  ZV_RTG_REQUIRE(members.GetSize() == senses.GetSize());
  ZvStdAutoPtr<ZvGexaCompositeCurve> composite(new ZvGexaCompositeCurve());
  if (!composite.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < members.GetSize(); ++i) {
    ZvGexaCurve* member = nullptr;
    // Each member is converted over its own natural interval, recursively, so a composite nested
    // inside a composite is flattened into its own Gexa composite.
    ZV_RTG_CHECK(ConvertQkCurve(members[i], member));
    // The kernel's senses are 1 (along the composite) and 2 (against it).
    if (senses[i] == 1) {
      ZV_RTG_CHECK(composite->AddCurve(member));
    } else {
      // The guard deletes the converted member once its reversed copy is in the composite, and
      // also when adding fails.
      ZvStdAutoPtr<ZvGexaCurve> converted(member);
      ZV_RTG_CHECK(composite->AddReversedCopyOfCurve(member));
    }
  }
  // The composite's own attributes are attached after all members are in; a member failure above
  // returns before this point and the guard deletes the partial composite.
  ZV_RTG_CHECK(AttachAndHandOut(curve, composite.release(), gexaCurve));
  return ZV_OK;
}

ZvResultCode MakeGexaCircle(const QkAxis2Placement& placement, double radius,
                            double startDegrees, double endDegrees, ZvGexaCurve*& circle) {
  ZvCoordinateSystem system;
  ZV_RTG_CHECK(FrameOf(placement, system));
  ZvStdAutoPtr<ZvGexaCircle> made(new ZvGexaCircle());
  if (!made.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Degrees become radians here: 90 gives π/2, 180 gives π.
  ZV_RTG_CHECK(made->SetCircle(system, radius, startDegrees / 180.0 * kPi,
                               endDegrees / 180.0 * kPi));
  circle = made.release();
  return ZV_OK;
}

ZvResultCode MakeGexaArcFromPoints(const QkAxis2Placement& placement, double radius,
                                   const QkVector3d& start, const QkVector3d& end,
                                   ZvGexaCurve*& arc) {
  QkAxis2Placement inverse;
  // Both points are carried into the placement's local frame so that their angles can be read in
  // its x-y plane.
  ZV_RTG_CHECK(placement.Invert(inverse));
  QkVector3d s, e;
  inverse.TransformPoint(start, s);
  inverse.TransformPoint(end, e);
  // A point within 1e-12 of the axis has no defined angle, so the arc is refused.
  if ((std::fabs(s.x) < 1e-12 && std::fabs(s.y) < 1e-12) ||
      (std::fabs(e.x) < 1e-12 && std::fabs(e.y) < 1e-12))
    ZV_RTG_FAIL_WITH(ZV_FAIL);
  // atan2 gives angles in (-180, 180] degrees, measured from the placement's x axis.
  const double a = std::atan2(s.y, s.x) / kPi * 180.0;
  double b = std::atan2(e.y, e.x) / kPi * 180.0;
  while (a > b) b += 360.0;
  ZV_RTG_CHECK(MakeGexaCircle(placement, radius, a, b, arc));
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::TryAnalyticSurface(const QkSurface* surface,
                                                    ZvGexaSurface*& gexaSurface) {
  gexaSurface = nullptr;
  QkAxis2Placement placement = IdentityPlacement();
  ZvCoordinateSystem system;
  double radius = 0.0;
  // Each recognised class reads its canonical placement, which FrameOf turns into the Gexa frame
  // of the new surface.
  if (surface->IsKindOf(kQkPlane)) {
    ZV_RTG_CHECK(static_cast<const QkPlane*>(surface)->GetCanonical(placement));
    ZV_RTG_CHECK(FrameOf(placement, system));
    ZvStdAutoPtr<ZvGexaPlane> plane(new ZvGexaPlane());
    if (!plane.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTG_CHECK(plane->SetPlane(system, 0.0, 0.0, 0.0, 0.0, 1.0));
    gexaSurface = plane.release();
    return ZV_OK;
  }
  if (surface->IsKindOf(kQkSphere)) {
    ZV_RTG_CHECK(static_cast<const QkSphere*>(surface)->GetCanonical(placement, radius));
    ZV_RTG_CHECK(FrameOf(placement, system));
    ZvStdAutoPtr<ZvGexaSphere> sphere(new ZvGexaSphere());
    if (!sphere.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTG_CHECK(sphere->SetSphere(system, radius));
    gexaSurface = sphere.release();
    return ZV_OK;
  }
  bool cylinder = false;
  if (surface->IsKindOf(kQkCylinder)) {
    ZV_RTG_CHECK(static_cast<const QkCylinder*>(surface)->GetCanonical(placement, radius));
    cylinder = true;
  } else if (surface->IsKindOf(kQkCone)) {
    double angle = 0.0;
    ZV_RTG_CHECK(static_cast<const QkCone*>(surface)->GetCanonical(placement, radius, angle));
    // A cone counts as a cylinder only when its angle is within 1e-12 of 0; any other cone, and
    // every other class, leaves the result null for the NURBS path.
    cylinder = std::fabs(angle) < 1e-12;
  }
  if (!cylinder) return ZV_OK;
  ZV_RTG_CHECK(FrameOf(placement, system));
  ZvStdAutoPtr<ZvGexaCylinder> made(new ZvGexaCylinder());
  if (!made.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTG_CHECK(made->SetCylinder(system, radius));
  gexaSurface = made.release();
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkSurface(const QkSurface* surface,
                                                  ZvGexaSurface*& gexaSurface) {
  if (!surface) ZV_RTG_FAIL_WITH(ZV_FAIL);
  // Analytic surfaces go through FinishUpSurfaceConversion for bounding, orientation and
  // attributes; the NURBS and offset paths below get only the attributes.
  if (outputAnalyticSurfaces) {
    ZvGexaSurface* analytic = nullptr;
    ZV_RTG_CHECK(TryAnalyticSurface(surface, analytic));
    if (analytic) {
      ZV_RTG_CHECK(FinishUpSurfaceConversion(surface, analytic, gexaSurface));
      return ZV_OK;
    }
  }
  ZvStdAutoPtr<ZvGexaSurface> made;
  if (surface->IsKindOf(kQkBSplineSurface)) {
    const ::surface* source = static_cast<const QkBSplineSurface*>(surface)->GetGwNurbPointer();
    if (!source) ZV_RTG_FAIL_WITH(ZV_FAIL);
    ::surface* record = nullptr;
    ZV_RTG_CHECK(MakeRawSurface(p_stacks, record));
    // The record is a copy on the work stacks, so the Gexa surface does not depend on the kernel's
    // record.
    ZV_RTG_CHECK(NurbsStatus(U_surcop(source, record, p_stacks)));
    made.reset(new ZvGexaSURFACE(record, p_stacks));
    if (!made.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  } else if (surface->IsKindOf(kQkOffsetSurface)) {
    const QkOffsetSurface* offset = static_cast<const QkOffsetSurface*>(surface);
    ZvGexaSurface* base = nullptr;
    // The base goes through the full conversion, so with analytic surfaces on it may itself come
    // out analytic and inverted.
    ZV_RTG_CHECK(ConvertQkSurface(offset->GetBaseSurface(), base));
    ZvStdAutoPtr<ZvGexaSurface> baseGuard(base);
    ZvStdAutoPtr<ZvGexaOffsetSurface> wrapper(new ZvGexaOffsetSurface());
    if (!wrapper.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTG_CHECK(wrapper->Create(base, offset->GetOffsetDistance()));
    made.reset(wrapper.release());
  } else {
    // Classes other than B-spline and offset surfaces, not caught above, end the conversion with
    // failure.
    ZV_RTG_FAIL_WITH(ZV_FAIL);
  }
  ZV_RTG_CHECK(ConvertQkAttributes(surface, made.get()));
  gexaSurface = made.release();
  return ZV_OK;
}

ZvResultCode BoundInfiniteGexaSurface(const QkSurface* surface, ZvGexaSurface* gexaSurface) {
  QkExtent3d box;
  // The box covers the surface over its whole natural parameter domain, not a face's part of it.
  ZV_RTG_CHECK(surface->CalculateBoundingBox(surface->GetNaturalUVDomain(), box, nullptr,
                                             nullptr));
  const QkVector3d lo = box.GetMin();
  const QkVector3d hi = box.GetMax();
  // The Gexa box lists each axis as its low then high value: x, then y, then z.
  minmaxbox bounds = {lo.x, hi.x, lo.y, hi.y, lo.z, hi.z};
  ZV_RTG_CHECK(gexaSurface->BoundInfinite(&bounds));
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::FinishUpSurfaceConversion(const QkSurface* surface,
                                                           ZvGexaSurface* gexaSurface,
                                                           ZvGexaSurface*& result) {
  // Ownership passes to the guard at once, so the surface is deleted on any failure below.
  ZvStdAutoPtr<ZvGexaSurface> made(gexaSurface);
  if (made->IsInfinite()) ZV_RTG_CHECK(BoundInfiniteGexaSurface(surface, made.get()));

  QkVector3d gexaNormal, kernelNormal;
  // Planes compare their frames' z axes directly; every other surface needs evaluation at a point.
  if (made->GetMinorType() == kZvGexaSurfacePlane && surface->GetType() == kQkPlane) {
    gexaNormal = ZvConvertVector(static_cast<ZvGexaPlane*>(made.get())->GetSystem().GetZAxis());
    QkAxis2Placement placement = IdentityPlacement();
    ZV_RTG_CHECK(static_cast<const QkPlane*>(surface)->GetCanonical(placement));
    kernelNormal = placement.GetZAxis();
  } else {
    ZV_RTG_REQUIRE(made->CanEvaluate());
    ZV_RTG_REQUIRE(made->CanEvaluateDeriv());
    ZV_RTG_REQUIRE(made->CanDropPoint());
    // The sample is the centre of the kernel's natural domain, dropped onto the Gexa surface to
    // find the matching (u, v) there.
    const QkVector2d centre = surface->GetNaturalUVDomain().Evaluate(0.5, 0.5);
    QkVector3d p;
    ZV_RTG_CHECK(surface->EvaluatePoint(centre, p));
    ZV_RTG_CHECK(surface->EvaluateNormal(centre, 1, 1, kernelNormal));
    double u = 0.0, v = 0.0;
    ZV_RTG_CHECK(made->DropPoint(ZvConvertPoint(p), u, v));
    point su, sv, suv;
    ZV_RTG_CHECK(made->EvaluateDeriv(u, v, su, sv, suv));
    // The product of the two first derivatives gives the Gexa surface's normal at the matching
    // point.
    gexaNormal = ZvConvertVector(su) * ZvConvertVector(sv);
  }
  ZV_RTG_CHECK(gexaNormal.Unitize());
  ZV_RTG_CHECK(kernelNormal.Unitize());
  // With both normals unit length, a difference longer than 1.5 means an angle above about 97
  // degrees (|a − b|² = 2 − 2cos θ gives cos θ = −0.125), so the Gexa surface faces the other way
  // and is inverted.
  if ((gexaNormal - kernelNormal).Length() > 1.5) {
    ZvGexaSurface* inverted = nullptr;
    ZV_RTG_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(made.get(), inverted));
    made.reset(inverted);
  }
  // The attributes go onto the final surface, the inverted one where it was turned.
  ZV_RTG_CHECK(ConvertQkAttributes(surface, made.get()));
  result = made.release();
  return ZV_OK;
}

ZvResultCode ZvRuvoToGexaObject::ConvertQkFaceSurface(const QkFace* face,
                                                      ZvGexaSurface*& gexaSurface) {
  if (!face) ZV_RTG_FAIL_WITH(ZV_FAIL);
  const QkSurface* surface = face->GetSurface();
  // Only an unbounded plane of a context is bounded first; a missing surface, any other class, a
  // bounded plane or a context-less plane is converted as it stands.
  if (!surface || !surface->IsKindOf(kQkPlane) ||
      static_cast<const QkPlane*>(surface)->IsBounded() || !surface->GetContext()) {
    ZV_RTG_CHECK(ConvertQkSurface(surface, gexaSurface));
    return ZV_OK;
  }
  // The face's extent in the plane's parameters, from 17 points of each of its edges.
  const QkPlane* plane = static_cast<const QkPlane*>(surface);
  QkTA<QkEdge*> edges;
  ZV_RTG_CHECK(face->GetEdges(edges));
  // The sentinels make the first projected point set both bounds; with no edges they stay crossed
  // and the test below falls back.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (uint32_t e = 0; e < edges.GetSize(); ++e) {
    const QkExtent1d interval = edges[e]->GetInterval();
    // Seventeen samples per edge, both ends included: over [0, 2], k = 8 gives t = 1.
    for (int k = 0; k <= 16; ++k) {
      const double t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * k / 16.0;
      QkVector3d p;
      QkVector2d uv;
      ZV_RTG_CHECK(edges[e]->GetCurve()->EvaluatePoint(t, p));
      ZV_RTG_CHECK(plane->ProjectPointToUVDomain(p, uv));
      lo[0] = uv.x < lo[0] ? uv.x : lo[0];
      hi[0] = uv.x > hi[0] ? uv.x : hi[0];
      lo[1] = uv.y < lo[1] ? uv.y : lo[1];
      hi[1] = uv.y > hi[1] ? uv.y : hi[1];
    }
  }
  // An empty or flat extent, such as all samples on one line in (u, v), cannot trim the plane, so
  // the plane is converted unbounded.
  if (!(lo[0] < hi[0] && lo[1] < hi[1])) {
    ZV_RTG_CHECK(ConvertQkSurface(surface, gexaSurface));
    return ZV_OK;
  }
  QkSurface* copy = nullptr;
  ZV_RTG_CHECK(plane->Copy(*plane->GetContext(), copy));
  QkExtent2d domain;
  domain.SetMinMax(QkVector2d(lo[0], lo[1]), QkVector2d(hi[0], hi[1]));
  ZvResultCode rc = copy->TrimWithDomain(domain);
  if (rc == ZV_OK) rc = ConvertQkSurface(copy, gexaSurface);
  // The copy is deleted before any failure is returned, whichever step failed.
  delete copy;
  if (rc != ZV_OK) ZV_RTG_FAIL_WITH(rc);
  return ZV_OK;
}
