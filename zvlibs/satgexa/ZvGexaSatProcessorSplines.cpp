// The SAT processor's spline surfaces: the dispatch from any SAT lower surface, the subtypes of a
// spline surface, and the stored B-spline blocks that become NURBS surface records.
#include <cmath>
#include <numbers>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaOrthoSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaSatBSplineBlocks.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaSweptSurface.h"
#include "ZvGexaTabulatedCylinder.h"
#include "ZvMessageLogger.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatSurfaceSubtypes.h"

// Wraps the spline entity's own surface definition; result is replaced only on success.
ZvResultCode ZvGexaSatProcessor::ProcessSpline(int, const ZvSatEntitySpline* record,
                                               ZvStdAutoPtr<ZvGexaObject>& result) {
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(MakeSpline(&record->m_definition, surface));
  result.reset(surface.release());
  return ZV_OK;
}

// Handles planes, spheres, tori, cones and splines; any other surface type fails.
ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatSurfaceBase* surface,
                                             ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (surface == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  switch (surface->GetType()) {
    case kZvSatTagSurfacePlane:
      ZV_CHECK(MakePlane(static_cast<const ZvSatSurfacePlane*>(surface), result));
      return ZV_OK;
    case kZvSatTagSurfaceSphere:
      ZV_CHECK(MakeSphere(static_cast<const ZvSatSurfaceSphere*>(surface), result));
      return ZV_OK;
    case kZvSatTagSurfaceTorus:
      ZV_CHECK(MakeTorus(static_cast<const ZvSatSurfaceTorus*>(surface), result));
      return ZV_OK;
    case kZvSatTagSurfaceCone:
      ZV_CHECK(MakeCone(static_cast<const ZvSatSurfaceCone*>(surface), result));
      return ZV_OK;
    case kZvSatTagSurfaceSpline:
      ZV_CHECK(MakeSpline(static_cast<const ZvSatSurfaceSpline*>(surface), result));
      return ZV_OK;
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
}

// The subtype's surface is built first. For a reversed spline it is then inverted in place before
// being handed to result.
ZvResultCode ZvGexaSatProcessor::MakeSpline(const ZvSatSurfaceSpline* spline,
                                            ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (spline == nullptr || spline->subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(ProcessSplineSubtype(spline->subtype, surface));
  if (spline->reversed) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(surface));
  result.reset(surface.release());
  return ZV_OK;
}

// Sends each spline subtype to its builder. Subtypes kept only through their embedded
// approximation recurse on it, so they end in the stored B-spline path, which accepts only the
// full form. A tag with no case logs and traces its type name, then fails.
ZvResultCode ZvGexaSatProcessor::ProcessSplineSubtype(const ZvSatSubtype* subtype,
                                                      ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  switch (subtype->GetType()) {
    // Both tags share the stored-spline path through the splsur view of the subtype.
    case kZvSatTagSubtypeSplsur:
    case kZvSatTagSubtypeExactsur:
      ZV_CHECK(MakeSurface(static_cast<const ZvSatSubtypeSplsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeRotsur:
      ZV_CHECK(ProcessRotsur(static_cast<const ZvSatSubtypeRotsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeOffsur:
      ZV_CHECK(ProcessOffsur(static_cast<const ZvSatSubtypeOffsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeRulesur: {
      // Files before 500 store the approximation of every rule surface, as of skin and law
      // surfaces; from 500 only the full form is taken.
      const ZvSatSubtypeSplsur& approximation =
          static_cast<const ZvSatSubtypeRulesur*>(subtype)->m_approximation;
      ZV_CHECK(ProcessSplineSubtype(&approximation, result));
      return ZV_OK;
    }
    case kZvSatTagSubtypeSumsur:
      ZV_CHECK(ProcessSumsur(static_cast<const ZvSatSubtypeSumsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeSweepsur:
      ZV_CHECK(ProcessSweepsur(static_cast<const ZvSatSubtypeSweepsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeNetsur:
      ZV_CHECK(ProcessNetsur(static_cast<const ZvSatSubtypeNetsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypePipesur:
      ZV_CHECK(ProcessPipesur(static_cast<const ZvSatSubtypePipesur*>(subtype), result));
      return ZV_OK;
    // Skin and law surfaces are taken only from their approximation, whatever the file's version.
    case kZvSatTagSubtypeSkinsur:
      ZV_CHECK(ProcessSplineSubtype(
          &static_cast<const ZvSatSubtypeSkinsur*>(subtype)->m_approximation, result));
      return ZV_OK;
    case kZvSatTagSubtypeLawsur:
      ZV_CHECK(ProcessSplineSubtype(
          &static_cast<const ZvSatSubtypeLawsur*>(subtype)->m_approximation, result));
      return ZV_OK;
    // All four blend tags are handled as blendsur by one builder.
    case kZvSatTagSubtypeBlendsur:
    case kZvSatTagSubtypeRollingBallBlendsur:
    case kZvSatTagSubtypeVarBlendsur:
    case kZvSatTagSubtypeSrfSrfVBlendsur:
      ZV_CHECK(ProcessBlendsur(static_cast<const ZvSatSubtypeBlendsur*>(subtype), result));
      return ZV_OK;
    case kZvSatTagSubtypeVertexBlendsur:
      ZV_CHECK(ProcessVertexBlendsur(static_cast<const ZvSatSubtypeVertexBlendsur*>(subtype),
                                     result));
      return ZV_OK;
    case kZvSatTagSubtypeSweptTapersur:
      ZV_CHECK(ProcessSweptTapersur(static_cast<const ZvSatSubtypeSweptTapersur*>(subtype),
                                    result));
      return ZV_OK;
    case kZvSatTagSubtypeOrthosur:
      ZV_CHECK(ProcessOrthosur(static_cast<const ZvSatSubtypeOrthosur*>(subtype), result));
      return ZV_OK;
    default:
      break;
  }
  ZvStdString text("Do not know how to create entity of type ");
  text += subtype->GetTypeName();
  // The "(unknown)" suffix marks only the unknown tag; a known but unhandled type prints its bare
  // name.
  if (subtype->GetType() == kZvSatTagSubtypeUnknown) text += " (unknown)";
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(logger.Send(ZvSeverityError, text));
  // The trace carries the words too: what fails for want of this surface can say why.
  qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), text.c_str());
  return ZV_FAIL;
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatSubtypeSplsur* splsur,
                                             ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (splsur == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  // Only the full form is built here, so a range or summary form fails, even though the exact
  // constructions below read their ranges from those forms.
  if (splsur->GetForm(satFile.GetVersion()) != ZvSatSubtypeSplsur::kFullForm) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(MakeSurface(splsur->m_fullSurface, result));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatBSplineSurface* bspline,
                                             ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (bspline == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(bspline->IsOkay());
  if (bspline->m_knotsU.size() == 0 || bspline->m_knotsV.size() == 0) {
    ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  }
  // The block comes from a file: its degrees, knots and values are checked before the library
  // sees them, and the number of values must be that of the knots' control net.
  ZvGexaStack local;
  double* U = nullptr;
  double* V = nullptr;
  uint32_t sizeU = 0;
  uint32_t sizeV = 0;
  uint32_t nu = 0;
  uint32_t nv = 0;
  ZV_CHECK(ExpandSatKnots(bspline->m_knotsU, bspline->m_degreeU, local(), U, sizeU, nu));
  ZV_CHECK(ExpandSatKnots(bspline->m_knotsV, bspline->m_degreeV, local(), V, sizeV, nv));
  // Surfaces always carry three coordinates, plus a weight when rational.
  const uint32_t perPoint = bspline->m_rational ? 4u : 3u;
  const uint64_t expected = static_cast<uint64_t>(nu) * nv * perPoint;
  if (expected > kZvSatMaxBlockValues || expected != bspline->m_controlValues.size()) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(CheckSatValuesFinite(bspline->m_controlValues));
  double** W = S_getr2d(static_cast<int32_t>(nu) - 1, static_cast<int32_t>(nv) - 1, local());
  point** P = S_getp2d(static_cast<int32_t>(nu) - 1, static_cast<int32_t>(nv) - 1, local());
  if (W == nullptr || P == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvStdVector<double>& values = bspline->m_controlValues;
  // Values are stored with u varying fastest, so point (i, j) starts at (j * nu + i) * perPoint.
  // With nu = 3 and no weights, P[1][1] reads values 12 to 14.
  uint32_t at = 0;
  for (uint32_t j = 0; j < nv; ++j) {
    for (uint32_t i = 0; i < nu; ++i) {
      P[i][j].x = values[at];
      P[i][j].y = values[at + 1];
      P[i][j].z = values[at + 2];
      W[i][j] = bspline->m_rational ? values[at + 3] : 1.0;
      at += perPoint;
    }
  }
  // In each direction the surface spans from the first to the last stored knot, with each end
  // snapped by ZvAdjustIfNearKnot against the expanded knots.
  double u0 = bspline->m_knotsU[0].first;
  double u1 = bspline->m_knotsU[bspline->m_knotsU.size() - 1].first;
  double v0 = bspline->m_knotsV[0].first;
  double v1 = bspline->m_knotsV[bspline->m_knotsV.size() - 1].first;
  ZvAdjustIfNearKnot(sizeU, U, u0);
  ZvAdjustIfNearKnot(sizeU, U, u1);
  ZvAdjustIfNearKnot(sizeV, V, v0);
  ZvAdjustIfNearKnot(sizeV, V, v1);
  surface* record = nullptr;
  ZV_CHECK(MakeRawSurface(stack, record));
  // The highest pole indices nu - 1 and nv - 1 are passed, as in the curve case. A failing status
  // whose pending error converts to ZV_OK becomes ZV_FAIL.
  if (N_igs128(static_cast<int32_t>(nu) - 1, static_cast<int32_t>(nv) - 1,
               static_cast<int32_t>(bspline->m_degreeU), static_cast<int32_t>(bspline->m_degreeV),
               U, V, W, P, u0, u1, v0, v1, record, stack) != 0) {
    const ZvResultCode code = ConvertGexaErrorToQkStatus();
    ZV_FAIL_WITH(code == ZV_OK ? ZV_FAIL : code);
  }
  ZvStdAutoPtr<ZvGexaSurface> made(new ZvGexaSURFACE(record, stack));
  ZV_CHECK(made.IsOkay());
  // Periodic directions are applied to the finished surface, passed by reference to the periodic
  // wrapper before result takes it.
  if (bspline->m_periodicU || bspline->m_periodicV) {
    ZV_CHECK(ZvGexaPeriodicSurface::PeriodicSurface(made, bspline->m_periodicU,
                                                    bspline->m_periodicV));
  }
  result.reset(made.release());
  return ZV_OK;
}

// From version 500, an approximation whose form word is "full" is taken directly. Otherwise the
// base surface, inverted when stored reversed, is offset by the stored distance. Files from
// version 202 that set the second sense fail, and only after the offset has been built.
ZvResultCode ZvGexaSatProcessor::ProcessOffsur(const ZvSatSubtypeOffsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (version >= 500 && subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(MakeSurface(subtype->m_baseSurface, base));
  if (subtype->m_baseReversed) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(base));
  ZvStdAutoPtr<ZvGexaOffsetSurface> offset(new ZvGexaOffsetSurface());
  ZV_CHECK(offset.IsOkay());
  ZV_CHECK(offset->Create(base.get(), subtype->m_distance));
  if (version >= 202 && subtype->m_secondSense) ZV_FAIL_WITH(ZV_FAIL);
  result.reset(offset.release());
  return ZV_OK;
}

// Only the approximation is used, so a net surface can be built only when that approximation is in
// the full form.
ZvResultCode ZvGexaSatProcessor::ProcessNetsur(const ZvSatSubtypeNetsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
  return ZV_OK;
}


// ---- Exact constructions from the subtypes' own data -------------------------------------------

namespace {

// True when the embedded approximation of a subtype in a file of this version holds a complete
// stored B-spline surface, which is then taken instead of the exact construction.
bool TakesFullApproximation(unsigned int version, const ZvSatSubtypeSplsur& approximation) {
  return version >= 500 && approximation.m_formWord == "full";
}

// True only when both ends are bounded and finite; a one-sided or infinite interval fails wherever
// this is required.
bool IsFiniteInterval(const ZvSatInterval& range) {
  return range.lowBounded && range.highBounded && std::isfinite(range.low) &&
         std::isfinite(range.high);
}

// The parameter ranges of an approximation that is not in the full form: the stored u and v
// ranges of the range form (each must have both ends finite), else the first and last values
// of the summary's knot lists. The form is the one the block was read in.
ZvResultCode GetApproximationRanges(unsigned int version, const ZvSatSubtypeSplsur& approximation,
                                    double& u0, double& v0, double& u1, double& v1) {
  // Callers reaching here have already taken the approximation directly when its form word is
  // "full", so a full form is treated as an assertion failure rather than a file error.
  const ZvSatSubtypeSplsur::Form form = approximation.GetForm(version);
  if (form == ZvSatSubtypeSplsur::kFullForm) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  if (form == ZvSatSubtypeSplsur::kRangeForm) {
    if (!IsFiniteInterval(approximation.m_uRange) || !IsFiniteInterval(approximation.m_vRange)) {
      ZV_FAIL_WITH(ZV_FAIL);
    }
    u0 = approximation.m_uRange.low;
    u1 = approximation.m_uRange.high;
    v0 = approximation.m_vRange.low;
    v1 = approximation.m_vRange.high;
    return ZV_OK;
  }
  // In the summary form the ranges are the first and last summary values: u values 0, 0.5 and 1
  // give u0 = 0 and u1 = 1.
  const ZvStdVector<double>& uKnots = approximation.m_summary.m_uValues;
  const ZvStdVector<double>& vKnots = approximation.m_summary.m_vValues;
  if (uKnots.size() == 0 || vKnots.size() == 0) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  u0 = uKnots[0];
  u1 = uKnots[uKnots.size() - 1];
  v0 = vKnots[0];
  v1 = vKnots[vKnots.size() - 1];
  return ZV_OK;
}

// The ranges of a revolved or sum surface: below version 500 the subtype's own intervals, which
// must be finite; from 500 those of its approximation.
ZvResultCode GetSubtypeRanges(unsigned int version, const ZvSatSubtypeSplsur& approximation,
                              const ZvSatInterval& uRange, const ZvSatInterval& vRange,
                              double& u0, double& v0, double& u1, double& v1) {
  if (version >= 500) {
    ZV_CHECK(GetApproximationRanges(version, approximation, u0, v0, u1, v1));
    return ZV_OK;
  }
  if (!IsFiniteInterval(uRange) || !IsFiniteInterval(vRange)) ZV_FAIL_WITH(ZV_FAIL);
  u0 = uRange.low;
  u1 = uRange.high;
  v0 = vRange.low;
  v1 = vRange.high;
  return ZV_OK;
}

// Passed with false flags in every trim call in this file, alongside the values that trim the
// curves.
const point kNoPoint = {0.0, 0.0, 0.0};

}  // namespace

// Builds the revolved surface exactly: the profile is trimmed to u0..u1 and swept about the axis
// through the stored point from v0 to v1.
ZvResultCode ZvGexaSatProcessor::ProcessRotsur(const ZvSatSubtypeRotsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (TakesFullApproximation(version, subtype->m_approximation)) {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
  ZV_CHECK(GetSubtypeRanges(version, subtype->m_approximation, subtype->m_uRange,
                            subtype->m_vRange, u0, v0, u1, v1));
  // The surface turns about a unit axis; a file's axis of no length turns about nothing.
  point axis = ZvMakeVector(subtype->m_axisDirection.x, subtype->m_axisDirection.y,
                            subtype->m_axisDirection.z);
  if (G_vecnip(&axis) != 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaCurve> profile;
  double tolerance = 0.0;
  ZV_CHECK(CreateAndTrimCurveProcessEdge(subtype->m_profile, false, kNoPoint, u0, false, kNoPoint,
                                         u1, false, profile, tolerance));
  ZvStdAutoPtr<ZvGexaSurfaceOfRevolution> surface(new ZvGexaSurfaceOfRevolution());
  ZV_CHECK(surface.IsOkay());
  const ZvSatPosition& root = subtype->m_axisPoint;
  ZV_CHECK(surface->Create(ZvMakePoint(root.x, root.y, root.z), axis, profile.get(), v0, v1));
  result.reset(surface.release());
  return ZV_OK;
}

// The first curve is trimmed to u0..u1. The second curve is either a straight, which gives an
// extrusion along its direction, or is trimmed to v0..v1 and summed with the first.
ZvResultCode ZvGexaSatProcessor::ProcessSumsur(const ZvSatSubtypeSumsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (TakesFullApproximation(version, subtype->m_approximation)) {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
  ZV_CHECK(GetSubtypeRanges(version, subtype->m_approximation, subtype->m_uRange,
                            subtype->m_vRange, u0, v0, u1, v1));
  ZvStdAutoPtr<ZvGexaCurve> first;
  double tolerance = 0.0;
  ZV_CHECK(CreateAndTrimCurveProcessEdge(subtype->m_curve1, false, kNoPoint, u0, false, kNoPoint,
                                         u1, false, first, tolerance));
  const ZvSatCurveBase* second = subtype->m_curve2;
  if (second != nullptr && second->GetType() == kZvSatTagCurveStraight) {
    // A straight second curve sweeps the first one along its direction without bounds.
    const ZvSatVector& direction = static_cast<const ZvSatCurveStraight*>(second)->direction;
    if (direction.GetLength() == 0.0) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<ZvGexaTabulatedCylinder> extrusion(new ZvGexaTabulatedCylinder());
    ZV_CHECK(extrusion.IsOkay());
    // The v range plays no part on this path: the extrusion has no bounds along the straight's
    // direction.
    ZV_CHECK(extrusion->CreateInfinite(first.get(),
                                       ZvMakeVector(direction.x, direction.y, direction.z)));
    result.reset(extrusion.release());
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaCurve> other;
  ZV_CHECK(CreateAndTrimCurveProcessEdge(second, false, kNoPoint, v0, false, kNoPoint, v1, false,
                                         other, tolerance));
  // The tolerance passed is whatever tolerance holds after the two trim calls above.
  ZV_CHECK(MakeSumSurface(stack, first.get(), other.get(), tolerance, result));
  return ZV_OK;
}

// Unlike rotsur and sumsur, files before version 500 always take the approximation here. The exact
// sweep is built only from version 500, and only when the approximation is not in the full form.
// The profile is trimmed to the u range and the path to the v range; they are swept with the
// stored frame, and the swept surface is returned inverted.
ZvResultCode ZvGexaSatProcessor::ProcessSweepsur(const ZvSatSubtypeSweepsur* subtype,
                                                 ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (version < 500 || subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  // The long form sweeps by laws that are kept as text: only its approximation gives its
  // surface.
  if (subtype->m_longForm) {
    ZV_CHECK(logger.Send(ZvSeverityError,
                         ZvStdString("A sweep_sur surface is made from its approximation, which "
                                     "is not in the full form here")));
    ZV_FAIL_WITH(ZV_FAIL);
  }
  // The exact sweep is refused unless m_normal1 and m_normal2 both test true.
  if (!subtype->m_normal1 || !subtype->m_normal2) ZV_FAIL_WITH(ZV_FAIL);
  double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
  ZV_CHECK(GetApproximationRanges(version, subtype->m_approximation, u0, v0, u1, v1));
  ZvStdAutoPtr<ZvGexaCurve> profile;
  ZvStdAutoPtr<ZvGexaCurve> path;
  double tolerance = 0.0;
  ZV_CHECK(CreateAndTrimCurveProcessEdge(subtype->m_profile, false, kNoPoint, u0, false, kNoPoint,
                                         u1, false, profile, tolerance));
  ZV_CHECK(CreateAndTrimCurveProcessEdge(subtype->m_path, false, kNoPoint, v0, false, kNoPoint, v1,
                                         false, path, tolerance));
  const ZvSatPosition& o = subtype->m_frameOrigin;
  const ZvSatVector& x = subtype->m_frameX;
  const ZvSatVector& y = subtype->m_frameY;
  const ZvSatVector& z = subtype->m_frameZ;
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(ZvMakePoint(o.x, o.y, o.z), ZvMakeVector(x.x, x.y, x.z),
                           ZvMakeVector(y.x, y.y, y.z), ZvMakeVector(z.x, z.y, z.z)));
  // swept lives in this stack frame and is handed by address to MakeInvertedSurface, which builds
  // result from it.
  ZvGexaSweptSurface swept;
  ZV_CHECK(swept.Create(profile.get(), path.get(), frame));
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(&swept, result));
  return ZV_OK;
}

// The spine must be an intcurve and is built with no span. The pipe's radius is the absolute value
// of the stored radius.
ZvResultCode ZvGexaSatProcessor::ProcessPipesur(const ZvSatSubtypePipesur* subtype,
                                                ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (subtype->m_spine == nullptr || subtype->m_spine->GetType() != kZvSatTagCurveIntcurve) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZvStdAutoPtr<ZvGexaCurve> spine;
  ZV_CHECK(MakeCurve(static_cast<const ZvSatCurveIntcurve*>(subtype->m_spine), spine));
  ZvStdAutoPtr<ZvGexaPipeSurface> pipe(new ZvGexaPipeSurface());
  ZV_CHECK(pipe.IsOkay());
  ZV_CHECK(pipe->Create(spine.get(), std::fabs(subtype->m_radius)));
  // A negative radius gives the pipe whose normal points towards its spine.
  if (subtype->m_radius > 0.0) {
    result.reset(pipe.release());
    return ZV_OK;
  }
  // A zero radius also lands here and is inverted; only a strictly positive radius keeps the pipe
  // as made. Example: a radius of -2 gives a pipe of radius 2, inverted.
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(pipe.get(), result));
  return ZV_OK;
}

// The base surface and taper curve are built before the version check, so their failures are
// reported first even for files before version 500.
ZvResultCode ZvGexaSatProcessor::ProcessOrthosur(const ZvSatSubtypeOrthosur* subtype,
                                                 ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (TakesFullApproximation(version, subtype->m_approximation)) {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(MakeSurface(subtype->m_baseSurface, base));
  ZV_CHECK(MakeCurve(subtype->m_taperCurve, curve));
  // Files before 500 carry no parameter curve on the base.
  if (version < 500) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaCurve> uvCurve;
  // The parameter curve is taken over its whole knot range and is never reversed.
  ZV_CHECK(MakeCurve(subtype->m_pcurve, ZvSatInterval(), false, uvCurve));
  ZvStdAutoPtr<ZvGexaOrthoSurface> ortho(new ZvGexaOrthoSurface());
  ZV_CHECK(ortho.IsOkay());
  // The taper value goes in as stored, and the last two arguments are always 0.0 here.
  ZV_CHECK(ortho->Set(base.get(), curve.get(), uvCurve.get(), subtype->m_taperReal, 0.0, 0.0));
  result.reset(ortho.release());
  return ZV_OK;
}

// Builds a tapered extrusion. The base must support point dropping and unit normals. The taper
// curve is then extruded without bounds along the turned draft direction, and the extrusion is
// wrapped so that its parameterization is ignored.
ZvResultCode ZvGexaSatProcessor::ProcessSweptTapersur(const ZvSatSubtypeSweptTapersur* subtype,
                                                      ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (TakesFullApproximation(satFile.GetVersion(), subtype->m_approximation)) {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(MakeSurface(subtype->m_baseSurface, base));
  ZV_CHECK(MakeCurve(subtype->m_taperCurve, curve));
  if (!base->CanDropPoint() || !base->CanEvaluateUnitNormal()) ZV_FAIL_WITH(ZV_FAIL);
  // The draft direction tilted by the taper angle about the line that is perpendicular to it and
  // to the base normal at the curve's start.
  point start;
  point end;
  ZV_CHECK(curve->GetEndPoints(start, end));
  double u = 0.0;
  double v = 0.0;
  ZV_CHECK(base->DropPoint(start, u, v));
  point q;
  point n;
  ZV_CHECK(base->EvaluateUnitNormal(u, v, q, n));
  // The rotation record lives on a local stack that is freed on return; it is used only to turn
  // draft.
  ZvGexaStack local;
  rmatrix* rotation = nullptr;
  ZV_CHECK(MakeRawTransform(local(), rotation));
  const ZvSatUnitVector& draftDirection = subtype->m_draftDirection;
  point draft = ZvMakeVector(draftDirection.x, draftDirection.y, draftDirection.z);
  point axis;
  G_veccro(&draft, &n, &axis);
  // atan2 recovers the angle from its stored sine and cosine in any quadrant. Sine 0.5 and cosine
  // 0.866 give about 0.5236, which the call below receives as -30 degrees.
  const double angle = std::atan2(subtype->m_angleSine, subtype->m_angleCosine);
  // A failing status whose pending error converts to ZV_OK still becomes ZV_FAIL.
  if (G_tragnr(&q, &axis, -(angle / std::numbers::pi * 180.0), rotation, local()) != 0) {
    const ZvResultCode code = ConvertGexaErrorToQkStatus();
    ZV_FAIL_WITH(code == ZV_OK ? ZV_FAIL : code);
  }
  TransformVector(rotation, draft);
  ZvGexaTabulatedCylinder extrusion;
  // extrusion is a local object, passed by address to the wrapper that builds result.
  ZV_CHECK(extrusion.CreateInfinite(curve.get(), draft));
  ZV_CHECK(ZvGexaIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(&extrusion,
                                                                                  result));
  return ZV_OK;
}
