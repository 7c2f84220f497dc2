// The supports of a rolling-ball blend as the blend mathematics needs them: analytic supports
// for planes, circular cylinders, spheres, tori, degenerate tori and constant-radius blends,
// otherwise the kernel surface with its offset surface, the offset's side found by probing the
// spine.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvBlendSupport.h"
#include "ZvDoubleSequence.h"
#include "ZvGexaBlendSupport.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoKernelCopies.h"
#include "ZvRuvoPointProjection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The spine's parameter at a fraction of its natural interval, the ends for fractions outside.
double SpineParameter(const QkCurve* spine, double fraction) {
  const QkExtent1d interval = spine->GetNaturalInterval();
  if (fraction <= 0.0) return interval.GetMin();
  if (fraction >= 1.0) return interval.GetMax();
  return interval.GetMin() + fraction * (interval.GetMax() - interval.GetMin());
}

}  // namespace

ZvResultCode ZvGetProperOffsetSurface(const QkContext& context, QkSurface* surface,
                                      const QkBSplineCurve* spine, double& offset,
                                      double tolerance, double fraction, QkSurface*& out,
                                      int pickCloser) {
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(spine != nullptr));
  // A null `out` together with ZV_OK is how callers learn that this spine point settled nothing.
  out = nullptr;
  QkOffsetSurface* plus = nullptr;
  ZV_RGO_CHECK(ZvRuvoOffsetSurface(context, surface, 0, offset, plus));
  // The holder deletes the plus surface on every return and failure, unless it is released as the
  // answer.
  ZvStdAutoPtr<QkSurface> plusHolder(plus);
  QkVector3d point;
  ZV_RGO_CHECK(spine->EvaluatePoint(SpineParameter(spine, fraction), point));
  bool plusFound = false;
  QkVector3d uv;
  double plusDistance = 0.0;
  ZV_RGO_CHECK(ZvDropPoint(plus, point, tolerance, plusFound, uv, plusDistance));
  // For a near-zero offset the half-offset threshold is about zero and could never be met, so the
  // plus side is taken at once.
  if (std::fabs(offset) < 1e-12 || (plusFound && plusDistance < 0.5 * std::fabs(offset))) {
    out = plusHolder.release();
    return ZV_OK;
  }
  QkOffsetSurface* minus = nullptr;
  ZV_RGO_CHECK(ZvRuvoOffsetSurface(context, surface, 0, -offset, minus));
  ZvStdAutoPtr<QkSurface> minusHolder(minus);
  bool minusFound = false;
  double minusDistance = 0.0;
  ZV_RGO_CHECK(ZvDropPoint(minus, point, tolerance, minusFound, uv, minusDistance));
  if (minusFound && minusDistance < 0.5 * std::fabs(offset)) {
    // The notice is only logged; the negation that follows reaches the caller through the
    // reference `offset`.
    qkos_ErrorMessage(2342, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                      "Creating a blend surface required negating one of it's offsets");
    offset = -offset;
    out = minusHolder.release();
    return ZV_OK;
  }
  // With `pickCloser` at zero, `out` stays null, which lets the other overload try another spine
  // point.
  if (pickCloser == 0) return ZV_OK;
  // A side whose drop found nothing has no distance to compare and is never taken.
  if (minusFound && (!plusFound || minusDistance <= plusDistance)) {
    offset = -offset;
    out = minusHolder.release();
  } else if (plusFound) {
    out = plusHolder.release();
  }
  return ZV_OK;
}

// Tries up to eleven spine fractions from ZvDoubleSequence, each with the strict half-offset test
// and stopping at the first that settles. It then falls back to the spine's middle, taking the
// closer side. It fails only if even that finds no side. A negation of `offset` happens only in
// the call that also sets `out`, so at most once.
ZvResultCode ZvGetProperOffsetSurface(const QkContext& context, QkSurface* surface,
                                      const QkBSplineCurve* spine, double& offset,
                                      double tolerance, QkSurface*& out) {
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(spine != nullptr));
  out = nullptr;
  for (uint32_t n = 1; n <= 11; ++n) {
    ZV_RGO_CHECK(ZvGetProperOffsetSurface(context, surface, spine, offset, tolerance,
                                          ZvDoubleSequence(n), out, 0));
    if (out != nullptr) return ZV_OK;
  }
  ZV_RGO_CHECK(ZvGetProperOffsetSurface(context, surface, spine, offset, tolerance, 0.5, out, 1));
  if (out == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Only a cone whose apex lies inside its v range, and whose radius equals its minor radius, is
// changed: its v range is cut at the apex to the nappe nearer the spine. Every other surface is
// left as it is and ZV_OK is returned. This writes to the surface it is given.
ZvResultCode ZvRestrictConeToBlendNappe(ZvGexaSurface* surface, const QkCurve* spine,
                                        double offset) {
  if (surface == nullptr || spine == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvGexaSurface* base = GetBaseSurface(surface);
  if (base->GetMinorType() != kZvGexaSurfaceCone) return ZV_OK;
  ZvGexaCone* cone = static_cast<ZvGexaCone*>(base);
  double u0, u1, v0, v1;
  ZV_RGO_CHECK(cone->GetParameterRange(u0, u1, v0, v1));
  const double a = std::tan(cone->GetSemiAngle());
  const double r = cone->GetRadius();
  const double s = cone->GetVScale();
  // A zero angle or a zero v scale gives no finite apex, and returning here avoids dividing by
  // zero.
  if (a == 0.0 || s == 0.0) return ZV_OK;
  // The apex is where the radius reaches zero. Example: radius 2, tan 0.5 and scale 1 give v = -4.
  const double apex = -(r / a) / s;
  // An apex outside [v0, v1] means only one nappe is present; a cone whose two radii differ is
  // left unbounded too.
  if (!(v0 <= apex && apex <= v1) || !(std::fabs(r - cone->GetMinorRadius()) <= 1e-6))
    return ZV_OK;
  // a/sqrt(a²+1) is the sine of the semi-angle when a is its tangent; it turns the offset into an
  // axial shift.
  const double k = a / std::sqrt(a * a + 1.0);
  const QkExtent1d interval = spine->GetNaturalInterval();
  QkVector3d middle;
  ZV_RGO_CHECK(spine->EvaluatePoint(0.5 * (interval.GetMin() + interval.GetMax()), middle));
  double x, y, z;
  ZV_RGO_CHECK(cone->GetSystem().GlobalToLocal(ZvConvertPoint(middle), x, y, z));
  // The angle goes in degrees, matching the 0..360 bounds used below.
  const double theta = std::atan2(y, x) * 180.0 / kPi;
  // g and e are the two candidate v values, one on each side of the spine middle's axial position,
  // shifted by ±k·offset and divided by the v scale.
  const double g = (z + k * offset) / s;
  const double e = (z - k * offset) / s;
  point pg, pe;
  ZV_RGO_CHECK(cone->Evaluate(theta, g, pg));
  ZV_RGO_CHECK(cone->Evaluate(theta, e, pe));
  // Each candidate is scored by how far its surface point's distance from the spine middle differs
  // from |offset|. The lower score wins, and ties go to e.
  const double dg = std::fabs((middle - ZvConvertPoint(pg)).Length() - std::fabs(offset));
  const double de = std::fabs((middle - ZvConvertPoint(pe)).Length() - std::fabs(offset));
  const double chosen = dg < de ? g : e;
  // The kept nappe is the one holding the chosen v: [v0, apex] when that v lies below the apex,
  // [apex, v1] otherwise.
  if (apex > chosen) {
    ZV_RGO_CHECK(cone->BoundInfinite(0.0, 360.0, v0, apex));
  } else {
    ZV_RGO_CHECK(cone->BoundInfinite(0.0, 360.0, apex, v1));
  }
  return ZV_OK;
}

// Dispatches on the support's type. Surface supports go to ConvertBlendSupportSurface. A curve
// support becomes a curve support of radius |offset| that takes the converted cubic curve. Any
// other type fails.
ZvResultCode ZvGexaObjectToRuvo::ConvertBlendSupport(const QkBSplineCurve* spine, double offset,
                                                     const ZvGexaBlendSupportBase* support,
                                                     double tolerance, double fitTolerance,
                                                     bool analytic,
                                                     ZvStdAutoPtr<ZvBlendSupportBase>& out) {
  if (support == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  switch (support->GetType()) {
    case kZvGexaBlendSupportSurface:
      ZV_RGO_CHECK(ConvertBlendSupportSurface(
          spine, offset, static_cast<const ZvGexaBlendSupportSurface*>(support), tolerance,
          fitTolerance, analytic, out));
      break;
    case kZvGexaBlendSupportCurve: {
      QkBSplineCurve* curve = nullptr;
      ZV_RGO_CHECK(ConvertCurve(3, static_cast<const ZvGexaBlendSupportCurve*>(support)->GetCurve(),
                                curve));
      // The converted curve belongs to no one until the support is made, so it is deleted here if
      // the allocation gives null.
      ZvBlendSupportBase* made = new ZvBlendSupportCurve(curve, std::fabs(offset));
      if (made == nullptr) {
        delete curve;
        ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      out.reset(made);
      break;
    }
    default:
      ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  if (out.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// With `analytic` set, it tries an analytic support for the base surface's type. Any case that
// leaves `made` null falls through to the general road: bound a cone to one nappe, convert the
// surface, find its offset on the ball's side, and pair the two.
ZvResultCode ZvGexaObjectToRuvo::ConvertBlendSupportSurface(
    const QkBSplineCurve* spine, double offset, const ZvGexaBlendSupportSurface* support,
    double tolerance, double fitTolerance, bool analytic, ZvStdAutoPtr<ZvBlendSupportBase>& out) {
  if (support == nullptr || support->GetSurface() == nullptr || spine == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* gexa = support->GetSurface();
  const ZvGexaSurface* base = GetBaseSurface(gexa);
  if (analytic) {
    ZvBlendSupportBase* made = nullptr;
    switch (base->GetMinorType()) {
      case kZvGexaSurfacePlane:
        made = new ZvBlendSupportPlane(static_cast<const ZvGexaPlane*>(base)->GetSystem());
        if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        break;
      case kZvGexaSurfaceCylinder: {
        // An elliptic cylinder is no circular support: it takes the general road.
        const ZvGexaCylinder* cylinder = static_cast<const ZvGexaCylinder*>(base);
        if (!cylinder->IsCircular()) break;
        made = new ZvBlendSupportCylinder(cylinder->GetSystem(), cylinder->GetRadius());
        if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        break;
      }
      case kZvGexaSurfaceSphere: {
        const ZvGexaSphere* sphere = static_cast<const ZvGexaSphere*>(base);
        made = new ZvBlendSupportSphere(ZvConvertPoint(sphere->GetSystem().GetOrigin()),
                                        sphere->GetRadius(), offset);
        if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        break;
      }
      case kZvGexaSurfaceTorus: {
        const ZvGexaTorus* torus = static_cast<const ZvGexaTorus*>(base);
        // A minor radius larger than the major radius makes a self-intersecting torus. Its
        // degenerate support is accepted only once a spine point settles its offset orientation;
        // after 128 unsettled points it takes the general road.
        if (torus->GetMinorRadius() > torus->GetMajorRadius()) {
          ZvStdAutoPtr<ZvBlendSupportDegenerateTorus> degenerate(
              new ZvBlendSupportDegenerateTorus(torus->GetSystem(), torus->GetMajorRadius(),
                                                torus->GetMinorRadius(), offset));
          if (degenerate.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
          for (uint32_t n = 1; n <= 128; ++n) {
            QkVector3d point;
            ZV_RGO_CHECK(spine->EvaluatePoint(SpineParameter(spine, ZvDoubleSequence(n)), point));
            bool settled = false, flipped = false;
            ZV_RGO_CHECK(degenerate->CheckOffsetOrientation(point, tolerance, settled, flipped));
            if (settled) {
              made = degenerate.release();
              break;
            }
          }
        } else {
          made = new ZvBlendSupportTorus(torus->GetSystem(), torus->GetMajorRadius(),
                                         torus->GetMinorRadius());
          if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        }
        break;
      }
      case kZvGexaSurfaceBlend: {
        const ZvGexaBlendSurface* inner = static_cast<const ZvGexaBlendSurface*>(base);
        // A variable blend, a blend without a spine, and a closed inner spine all take the general
        // road.
        if (inner->IsVariable() || inner->GetSpine() == nullptr) break;
        QkBSplineCurve* innerSpine = nullptr;
        ZV_RGO_CHECK(ConvertCurve(3, inner->GetSpine(), innerSpine));
        // The closure test here uses zero tolerance.
        if (innerSpine->IsClosed(innerSpine->GetNaturalInterval(), 0.0)) {
          delete innerSpine;
          break;
        }
        // The inner blend's radius is taken as the magnitude of its left offset.
        made = new ZvBlendSupportBlendSurface(innerSpine, std::fabs(inner->GetLeftOffset()),
                                              offset);
        if (made == nullptr) {
          delete innerSpine;
          ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
        }
        break;
      }
      default:
        break;
    }
    if (made != nullptr) {
      out.reset(made);
      return ZV_OK;
    }
  }

  // The general road: the kernel surface and its offset towards the ball.
  ZV_RGO_CHECK(ZvRestrictConeToBlendNappe(const_cast<ZvGexaSurface*>(gexa), spine, offset));
  QkSurface* surface = nullptr;
  ZV_RGO_CHECK(ConvertSurface(gexa, true, surface));
  ZvStdAutoPtr<QkSurface> surfaceHolder(surface);
  // The probe may negate `side`; that sign stays local, because the support is given |offset|.
  double side = offset;
  QkSurface* offsetSurface = nullptr;
  ZV_RGO_CHECK(ZvGetProperOffsetSurface(Context, surface, spine, side, tolerance, offsetSurface));
  ZvStdAutoPtr<QkSurface> offsetHolder(offsetSurface);
  ZvBlendSupportBase* made =
      new ZvBlendSupportSurface(surface, offsetSurface, std::fabs(offset), fitTolerance);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The holders free both surfaces on any earlier failure; from here on the support holds them.
  surfaceHolder.release();
  offsetHolder.release();
  out.reset(made);
  return ZV_OK;
}
