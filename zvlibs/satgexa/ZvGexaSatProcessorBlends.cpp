// The SAT processor's blend surfaces: the edge blend family becomes a blend surface over two
// supports, a spine, radius laws and a cross section; the vertex blend an N-sided surface.
#include "ZvCoordinateSystem.h"
#include "ZvGexaBlendCrossSection.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSupport.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTabulatedCylinder.h"
#include "ZvMessageLogger.h"
#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvSatFile.h"
#include "ZvSatSurfaceSubtypes.h"

// From version 500 on, a stored approximation whose form word is full is converted as a spline
// instead; otherwise the radius laws and cross section are chosen by m_radiusForm, both supports
// and the spine are converted, and all go to Create, with SetOrigSurface keeping the source
// record.
ZvResultCode ZvGexaSatProcessor::ProcessBlendsur(const ZvSatSubtypeBlendsur* blend,
                                                 ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (blend == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const unsigned int version = satFile.GetVersion();
  // Example: version 700 with form word full returns the spline; version 400 always builds the
  // blend surface.
  if (version >= 500 && blend->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&blend->m_approximation, result));
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> leftRadius;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> rightRadius;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> crossSection;
  const ZvStdString& form = blend->m_radiusForm;
  ZV_CHECK(form.IsOkay());
  // The right radius is built only for two_radii, and the cross section only when some radius form
  // is given.
  if (form == "one_radius" || form == "single_radius" || form == "two_radii") {
    ZV_CHECK(ProcessBlendRadius(blend->m_leftRadius.m_radius, leftRadius));
    if (form == "two_radii") ZV_CHECK(ProcessBlendRadius(blend->m_rightRadius.m_radius, rightRadius));
    ZV_CHECK(ProcessBlendCrossSection(blend->m_crossSection, crossSection));
  } else if (!(form == "no_radius")) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZvStdAutoPtr<ZvGexaBlendSupportBase> left;
  ZvStdAutoPtr<ZvGexaBlendSupportBase> right;
  ZV_CHECK(ProcessBlendSupport(blend->m_leftSupport, left));
  ZV_CHECK(ProcessBlendSupport(blend->m_rightSupport, right));
  ZvStdAutoPtr<ZvGexaCurve> spine;
  ZV_CHECK(MakeCurve(blend->m_spine, spine));
  // Files of version 200 or lower get a fit tolerance of 0.
  const double fitTolerance = version > 200 ? blend->m_fitTolerance : 0.0;
  ZvStdAutoPtr<ZvGexaBlendSurface> surface(new ZvGexaBlendSurface());
  ZV_CHECK(surface.IsOkay());
  ZV_CHECK(surface->Create(left, right, spine.get(), false, false, blend->m_leftOffset,
                           blend->m_rightOffset, leftRadius, rightRadius, crossSection,
                           fitTolerance));
  surface->SetOrigSurface(blend);
  result.reset(surface.release());
  return ZV_OK;
}

// A support surface is used when present, otherwise the support curve; a support with neither
// fails.
ZvResultCode ZvGexaSatProcessor::ProcessBlendSupport(const ZvSatBlendSupportBase* support,
                                                     ZvStdAutoPtr<ZvGexaBlendSupportBase>& result) {
  if (support == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  if (support->m_surface != nullptr) {
    ZvStdAutoPtr<ZvGexaSurface> surface;
    ZV_CHECK(MakeSurface(support->m_surface, surface));
    result.reset(new ZvGexaBlendSupportSurface(surface));
    ZV_CHECK(result.IsOkay());
    return ZV_OK;
  }
  if (support->m_curve != nullptr) {
    ZvStdAutoPtr<ZvGexaCurve> curve;
    ZV_CHECK(MakeCurve(support->m_curve, curve));
    result.reset(new ZvGexaBlendSupportCurve(curve));
    ZV_CHECK(result.IsOkay());
    return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSatProcessor::ProcessBlendRadius(const ZvSatVarRadius* radius,
                                                    ZvStdAutoPtr<ZvGexaBlendRadiusBase>& result) {
  // A missing law is not an error: result is emptied and success returned.
  if (radius == nullptr) {
    result.reset();
    return ZV_OK;
  }
  const bool calibrated = radius->m_calibrated;
  const double start = radius->m_startParameter;
  const double end = radius->m_endParameter;
  ZvGexaBlendRadiusBase* made = nullptr;
  // Each kind keeps the calibration flag and the parameter range from start to end; other radius
  // kinds fail.
  switch (radius->GetType()) {
    case kZvSatTagVarRadiusFixedWidth:
      made = new ZvGexaBlendRadiusConstant(
          calibrated, start, end, static_cast<const ZvSatVarRadiusFixedWidth*>(radius)->m_width);
      break;
    case kZvSatTagVarRadiusFunctional: {
      ZvStdAutoPtr<ZvGexaCurve> law;
      // The function becomes a law curve over a default-constructed interval.
      ZV_CHECK(MakeCurve(static_cast<const ZvSatVarRadiusFunctional*>(radius)->m_function,
                         ZvSatInterval(), false, law));
      made = new ZvGexaBlendRadiusNurbs(calibrated, start, end, law);
      break;
    }
    case kZvSatTagVarRadiusTwoEnds: {
      const ZvSatVarRadiusTwoEnds* twoEnds = static_cast<const ZvSatVarRadiusTwoEnds*>(radius);
      made = new ZvGexaBlendRadiusTwoRadii(calibrated, start, end, twoEnds->m_startRadius,
                                           twoEnds->m_endRadius);
      break;
    }
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
  // Reached only by the three handled kinds, after their allocation.
  if (made == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(made);
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessBlendCrossSection(
    const ZvSatVarCrossSection& section, ZvStdAutoPtr<ZvGexaBlendCrossSection>& result) {
  ZvStdAutoPtr<ZvGexaBlendCrossSection> made(new ZvGexaBlendCrossSection());
  ZV_CHECK(made.IsOkay());
  const ZvStdString& kind = section.m_kind;
  ZV_CHECK(kind.IsOkay());
  // Accepts circular, thumbweights and the rounded chamfer under either spelling; other kinds
  // fail.
  if (kind == "circular") {
    ZV_CHECK(made->SetCircular());
  } else if (kind == "thumbweights") {
    ZV_CHECK(made->SetThumbWeights(section.m_thumbWeight1, section.m_thumbWeight2));
  } else if (kind == "rnd_chamfer" || kind == "rounded_chamfer") {
    ZvStdAutoPtr<ZvGexaBlendRadiusBase> radius;
    // Without m_hasRadius the chamfer gets an empty radius pointer.
    if (section.m_hasRadius) ZV_CHECK(ProcessBlendRadius(section.m_radius, radius));
    ZV_CHECK(made->SetRoundedChamfer(radius));
  } else {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  result.reset(made.release());
  return ZV_OK;
}

// Builds an N-sided surface with one side per boundary, in stored order; the first boundary that
// fails fails the whole surface.
ZvResultCode ZvGexaSatProcessor::ProcessVertexBlendsur(const ZvSatSubtypeVertexBlendsur* blend,
                                                       ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (blend == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaNSidedSurface> surface(new ZvGexaNSidedSurface());
  ZV_CHECK(surface.IsOkay());
  for (uint32_t i = 0; i < blend->m_boundaries.Size(); ++i) {
    ZV_CHECK(ProcessBoundaryGeom(blend->m_boundaries.Get(i), surface.get()));
  }
  result.reset(surface.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessBoundaryGeom(const ZvSatBoundaryGeomBase* boundary,
                                                     ZvGexaNSidedSurface* surface) {
  // Only circle boundaries are handled; anything else, or a null boundary, fails.
  if (boundary == nullptr || boundary->GetType() != kZvSatTagBoundaryGeomCircle) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(ProcessBoundaryGeomCircle(static_cast<const ZvSatBoundaryGeomCircle*>(boundary),
                                     surface));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessBoundaryGeomCircle(const ZvSatBoundaryGeomCircle* circle,
                                                           ZvGexaNSidedSurface* surface) {
  if (circle == nullptr || surface == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(circle->m_kind.IsOkay());
  // Only the cylinder kind of circle boundary is accepted.
  if (!(circle->m_kind == "cylinder")) ZV_FAIL_WITH(ZV_FAIL);
  // The boundary curve cut to its range, running the way the boundary is used.
  const point origin = ZvMakePoint(0.0, 0.0, 0.0);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  double tolerance = 0.0;
  // The curve is trimmed from m_startParameter to m_endParameter and reversed when m_forward is
  // false.
  ZV_CHECK(CreateAndTrimCurveProcessEdge(circle->m_curve, false, origin, circle->m_startParameter,
                                         false, origin, circle->m_endParameter, !circle->m_forward,
                                         curve, tolerance));
  // The sampling below needs a curve that can be evaluated; otherwise ZV_ASSERT_FAILURE is
  // returned.
  if (!curve->CanEvaluate()) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The side's surface is the curve extruded both ways along the normal of the plane through
  // three of its points.
  double t0 = 0.0;
  double t1 = 0.0;
  ZV_CHECK(curve->GetParameterRange(t0, t1));
  point p0;
  point p1;
  point p2;
  ZV_CHECK(curve->Evaluate(t0, p0));
  // The two inner points lie one and two thirds of the way from t0 to t1, so a range of 0 to 3
  // samples 0, 1 and 2; skipping t1 keeps a closed curve from repeating p0.
  ZV_CHECK(curve->Evaluate(2.0 / 3.0 * t0 + 1.0 / 3.0 * t1, p1));
  ZV_CHECK(curve->Evaluate(1.0 / 3.0 * t0 + 2.0 / 3.0 * t1, p2));
  ZvGexaPlane plane;
  ZV_CHECK(plane.SetPlaneFromPoints(p0, p1, p2));
  ZvGexaTabulatedCylinder cylinder;
  // The extrusion runs from -1 to 1 along the plane's Z axis.
  ZV_CHECK(cylinder.CreateVector(curve.get(), plane.GetSystem().GetZAxis(), -1.0, 1.0));
  const ZvGexaStraight straight(0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  ZV_CHECK(surface->AddSide(curve.get(), &straight, &cylinder));
  return ZV_OK;
}
