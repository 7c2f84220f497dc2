// The SAT processor's spline surfaces: the dispatch from any SAT lower surface, the subtypes of a
// spline surface, and the stored B-spline blocks that become NURBS surface records.
#include <cmath>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaSatBSplineBlocks.h"
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaStack.h"
#include "ZvMessageLogger.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatSurfaceSubtypes.h"

ZvResultCode ZvGexaSatProcessor::ProcessSpline(int, const ZvSatEntitySpline* record,
                                               ZvStdAutoPtr<ZvGexaObject>& result) {
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(MakeSpline(&record->m_definition, surface));
  result.reset(surface.release());
  return ZV_OK;
}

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

ZvResultCode ZvGexaSatProcessor::MakeSpline(const ZvSatSurfaceSpline* spline,
                                            ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (spline == nullptr || spline->subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(ProcessSplineSubtype(spline->subtype, surface));
  if (spline->reversed) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(surface));
  result.reset(surface.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessSplineSubtype(const ZvSatSubtype* subtype,
                                                      ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (subtype == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  switch (subtype->GetType()) {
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
    case kZvSatTagSubtypeSkinsur:
      ZV_CHECK(ProcessSplineSubtype(
          &static_cast<const ZvSatSubtypeSkinsur*>(subtype)->m_approximation, result));
      return ZV_OK;
    case kZvSatTagSubtypeLawsur:
      ZV_CHECK(ProcessSplineSubtype(
          &static_cast<const ZvSatSubtypeLawsur*>(subtype)->m_approximation, result));
      return ZV_OK;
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
  if (subtype->GetType() == kZvSatTagSubtypeUnknown) text += " (unknown)";
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(logger.Send(ZvSeverityError, text));
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSatProcessor::MakeSurface(const ZvSatSubtypeSplsur* splsur,
                                             ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (splsur == nullptr) ZV_FAIL_WITH(ZV_FAIL);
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
  if (N_igs128(static_cast<int32_t>(nu) - 1, static_cast<int32_t>(nv) - 1,
               static_cast<int32_t>(bspline->m_degreeU), static_cast<int32_t>(bspline->m_degreeV),
               U, V, W, P, u0, u1, v0, v1, record, stack) != 0) {
    const ZvResultCode code = ConvertGexaErrorToQkStatus();
    ZV_FAIL_WITH(code == ZV_OK ? ZV_FAIL : code);
  }
  ZvStdAutoPtr<ZvGexaSurface> made(new ZvGexaSURFACE(record, stack));
  ZV_CHECK(made.IsOkay());
  if (bspline->m_periodicU || bspline->m_periodicV) {
    ZV_CHECK(ZvGexaPeriodicSurface::PeriodicSurface(made, bspline->m_periodicU,
                                                    bspline->m_periodicV));
  }
  result.reset(made.release());
  return ZV_OK;
}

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

ZvResultCode ZvGexaSatProcessor::ProcessNetsur(const ZvSatSubtypeNetsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
  return ZV_OK;
}

// The exact constructions below need surfaces of revolution, tabulated cylinders, sum, swept,
// pipe and ortho surfaces. Until the surface library has them, each takes its stored full
// approximation where the file has one, and otherwise fails with a trace that says so.

ZvResultCode ZvGexaSatProcessor::ProcessRotsur(const ZvSatSubtypeRotsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (satFile.GetVersion() >= 500 && subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSumsur(const ZvSatSubtypeSumsur* subtype,
                                               ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (satFile.GetVersion() >= 500 && subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSweepsur(const ZvSatSubtypeSweepsur* subtype,
                                                 ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (satFile.GetVersion() < 500 || subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  if (!subtype->m_normal1 || !subtype->m_normal2) ZV_FAIL_WITH(ZV_FAIL);
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessPipesur(const ZvSatSubtypePipesur* subtype,
                                                ZvStdAutoPtr<ZvGexaSurface>&) {
  if (subtype->m_spine == nullptr || subtype->m_spine->GetType() != kZvSatTagCurveIntcurve) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessOrthosur(const ZvSatSubtypeOrthosur* subtype,
                                                 ZvStdAutoPtr<ZvGexaSurface>& result) {
  const unsigned int version = satFile.GetVersion();
  if (version >= 500 && subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  if (version < 500) ZV_FAIL_WITH(ZV_FAIL);
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessSweptTapersur(const ZvSatSubtypeSweptTapersur* subtype,
                                                      ZvStdAutoPtr<ZvGexaSurface>& result) {
  if (satFile.GetVersion() >= 500 && subtype->m_approximation.m_formWord == "full") {
    ZV_CHECK(ProcessSplineSubtype(&subtype->m_approximation, result));
    return ZV_OK;
  }
  ZV_SAT_NOT_BUILT_YET();
}
