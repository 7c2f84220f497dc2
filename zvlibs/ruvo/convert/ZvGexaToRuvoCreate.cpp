// The driver's conversions of points, coordinate systems, annotations, curves and surfaces:
// top-level objects handed to the receptacle, nested ones as tagged kernel B-reps.
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAnnotation.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaPoint.h"
#include "ZvGexaToRuvo.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoReceptacleInterface.h"

namespace {

// Deletes the kernel attributes of a list that was not handed on.
void DeleteAttributes(ZvStdVector<QkAttribute*>& attributes) {
  // This is used only on failure paths, before any attribute has been handed to the receptacle.
  for (QkAttribute* a : attributes) delete a;
  attributes.clear();
}

// The four marker points of a coordinate system: origin, origin + 2 x, origin + y, origin + z.
void MarkerPoints(const ZvCoordinateSystem& frame, QkVector3d points[4]) {
  // The axes are added as given, not normalized, and x is doubled. With origin (1,0,0) and unit
  // axes the markers are (1,0,0), (3,0,0), (1,1,0) and (1,0,1).
  QkVector3d origin = ZvConvertPoint(frame.GetOrigin());
  points[0] = origin;
  points[1] = origin + ZvConvertPoint(frame.GetXAxis()) * 2.0;
  points[2] = origin + ZvConvertPoint(frame.GetYAxis());
  points[3] = origin + ZvConvertPoint(frame.GetZAxis());
}

}  // namespace

ZvResultCode ZvGexaToRuvo::CreatePoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) {
  // The receptacle's switch is checked before the null test, so a null point with points off
  // answers ZV_OK and is not counted. Past the test every point counts as found, and it counts as
  // created only once PassPoint succeeds.
  if (!Receptacle.ShouldMakePoints()) return ZV_OK;
  if (point == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++PointsFound;
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityPoint, id);
  ZvStdVector<QkAttribute*> attributes;
  // Attributes are converted before anything is logged as created. On failure they are freed here,
  // since nothing took them, and ReportFailure's result becomes the answer.
  ZvResultCode rc = ConvertAttributes(point->GetFirstAttribute(), attributes);
  if (rc != ZV_OK) {
    DeleteAttributes(attributes);
    return ReportFailure(id, ZvEntityPoint, rc);
  }
  // The created line goes out before the pass. A PassPoint failure therefore returns with the
  // point logged as created but missing from PointsCreated, so it shows as failed in the count
  // block.
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  ZV_RGO_CHECK(Receptacle.PassPoint(id, ZvConvertPoint(point->GetPoint()), attributes));
  ++PointsCreated;
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::CreateCoordinateSystem(const ZvAbstractIdentifier& id,
                                                  const ZvGexaCoordinateSystem* system) {
  // This follows the same order as CreatePoint. The axes go to the receptacle as given, unlike the
  // nested markers, which double the x axis.
  if (!Receptacle.ShouldMakeCoordinateSystems()) return ZV_OK;
  if (system == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++CoordinateSystemsFound;
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityCoordinateSystem, id);
  ZvStdVector<QkAttribute*> attributes;
  ZvResultCode rc = ConvertAttributes(system->GetFirstAttribute(), attributes);
  if (rc != ZV_OK) {
    DeleteAttributes(attributes);
    return ReportFailure(id, ZvEntityCoordinateSystem, rc);
  }
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  const ZvCoordinateSystem& frame = system->GetSystem();
  ZV_RGO_CHECK(Receptacle.PassCoordinateSystem(
      id, ZvConvertPoint(frame.GetOrigin()), ZvConvertPoint(frame.GetXAxis()),
      ZvConvertPoint(frame.GetYAxis()), ZvConvertPoint(frame.GetZAxis()), attributes));
  ++CoordinateSystemsCreated;
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::CreateAnnotation(const ZvAbstractIdentifier& id,
                                            const ZvGexaAnnotation* annotation) {
  // Annotations have no found or created counters, so the count block never shows them.
  if (!Receptacle.ShouldMakeAnnotations()) return ZV_OK;
  if (annotation == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityAnnotation, id);
  ZvGexaAnnotation* copy = nullptr;
  // The receptacle receives a copy, leaving the caller's annotation untouched. A MakeCopy that
  // succeeds without an object is taken as out of memory, and the attribute step is skipped.
  ZvResultCode rc = annotation->MakeCopy(copy);
  if (rc == ZV_OK && copy == nullptr) rc = ZV_OUT_OF_MEMORY;
  ZvStdVector<QkAttribute*> attributes;
  if (rc == ZV_OK) rc = ConvertAttributes(copy->GetFirstAttribute(), attributes);
  if (rc != ZV_OK) {
    delete copy;
    DeleteAttributes(attributes);
    return ReportFailure(id, ZvEntityAnnotation, rc);
  }
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  ZV_RGO_CHECK(Receptacle.PassAnnotation(id, copy, attributes));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::CreateCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) {
  if (!Receptacle.ShouldMakeCurves()) return ZV_OK;
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++CurvesFound;
  BlendMapScope blends;
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityCurve, id);
  ZvStdVector<QkBSplineCurve*> curves;
  ZvResultCode rc;
  // With single curves preserved the input becomes exactly one B-spline; otherwise the list
  // overload fills curves. Either way, every curve made is deleted together if conversion fails.
  if (Receptacle.ShouldPreserveSingleCurves()) {
    QkBSplineCurve* one = nullptr;
    rc = ZvGexaObjectToRuvo::ConvertCurve(3, curve, one);
    if (rc == ZV_OK) {
      curves.push_back(one);
      if (curves.IsOkay() != ZV_OK) {
        delete one;
        rc = ZV_OUT_OF_MEMORY;
      }
    }
  } else {
    rc = ZvGexaObjectToRuvo::ConvertCurve(3, curve, curves);
  }
  if (rc != ZV_OK) {
    for (QkBSplineCurve* c : curves) delete c;
    return ReportFailure(id, ZvEntityCurve, rc);
  }
  // On its way to the receptacle, which takes the curves, a single curve is offered as a line
  // or a circular arc when the receptacle asks for that, and a chain of straight pieces is
  // smoothed.
  ZV_RGO_CHECK(PassCurve(Context, Receptacle, Logger, Tolerance3D, id, curves));
  // Unlike points, the created line follows the pass, so a PassCurve failure leaves the curve
  // neither logged as created nor counted.
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  ++CurvesCreated;
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::CreateSurface(const ZvAbstractIdentifier& id,
                                         const ZvGexaSurface* surface) {
  // asBrep decides which switch gates the surface. With surfaces off, B-reps on and all surfaces
  // as B-reps, the surface is still made, as a B-rep.
  const bool asBrep = Receptacle.ShouldAllSurfacesBeBreps();
  if (asBrep ? !Receptacle.ShouldMakeBreps() : !Receptacle.ShouldMakeSurfaces()) return ZV_OK;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++SurfacesFound;
  BlendMapScope blends;
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntitySurface, id);
  if (asBrep) {
    QkBrep* brep = nullptr;
    ZvResultCode rc = ZvGexaObjectToRuvo::ConvertSurface(surface, brep);
    // In B-rep mode a failure is reported under the trimmed-surface kind, matching
    // PassTrimmedSurface, which would have received the result.
    if (rc != ZV_OK) return ReportFailure(id, ZvEntityTrimmedSurface, rc);
    ZV_RGO_CHECK(Receptacle.PassTrimmedSurface(id, brep));
    ++SurfacesCreated;
    ZV_RGO_CHECK(Logger.SendEntityCreated());
    return ZV_OK;
  }
  QkSurface* made = nullptr;
  ZvResultCode rc = ZvGexaObjectToRuvo::ConvertSurface(surface, true, made);
  if (rc != ZV_OK) return ReportFailure(id, ZvEntitySurface, rc);
  ZV_RGO_CHECK(Receptacle.PassSurface(id, made));
  ++SurfacesCreated;
  ZV_RGO_CHECK(Logger.SendEntityCreated());
  return ZV_OK;
}

// ---- Nested objects ----------------------------------------------------------------------------

ZvResultCode ZvGexaToRuvo::ConvertPoint(const ZvGexaPoint* point, ZvStdVector<QkTopology*>& out) {
  // Nested points are not counted and get no log scope. A failure is returned for the caller to
  // handle, and the B-rep is deleted with whatever it already held.
  if (!Receptacle.ShouldMakePoints()) return ZV_OK;
  if (point == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkBrep* brep = new (Context) QkBrep;
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkVertex* vertex = nullptr;
  ZvResultCode rc = brep->MakeShellVertex(ZvConvertPoint(point->GetPoint()), vertex);
  if (rc == ZV_OK) rc = ConvertAttributes(point, brep);
  if (rc != ZV_OK) {
    delete brep;
    ZV_RGO_FAIL_WITH(rc);
  }
  // The B-rep is tagged with the point's major type, so a reader of out can tell this
  // single-vertex B-rep from other B-reps.
  ZV_RGO_CHECK(ZvTagAndAppendBrep(point, brep, out));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertCoordinateSystem(const ZvGexaCoordinateSystem* system,
                                                   ZvStdVector<QkTopology*>& out) {
  if (!Receptacle.ShouldMakeCoordinateSystems()) return ZV_OK;
  if (system == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkBrep* brep = new (Context) QkBrep;
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkVector3d points[4];
  MarkerPoints(system->GetSystem(), points);
  ZvResultCode rc = ZV_OK;
  // Each marker becomes a loose shell vertex. The loop stops at the first vertex that fails, and
  // the whole B-rep is then deleted.
  for (int i = 0; i < 4 && rc == ZV_OK; ++i) {
    QkVertex* vertex = nullptr;
    rc = brep->MakeShellVertex(points[i], vertex);
  }
  if (rc == ZV_OK) rc = ConvertAttributes(system, brep);
  if (rc != ZV_OK) {
    delete brep;
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(ZvTagAndAppendBrep(system, brep, out));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertCurve(const ZvGexaCurve* curve, ZvStdVector<QkTopology*>& out,
                                        const ZvAbstractIdentifier* id) {
  if (!Receptacle.ShouldMakeCurves()) return ZV_OK;
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // CurvesFound counts nested curves as well as top-level ones, so the count block mixes the two.
  ++CurvesFound;
  ZvFindObjectIdentifier(curve, id);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityCurve, *id);
  QkBSplineCurve* spline = nullptr;
  // A conversion failure returns before any B-rep exists, so from here only the spline needs
  // cleanup.
  ZV_RGO_CHECK(ZvGexaObjectToRuvo::ConvertCurve(3, curve, spline));
  QkBrep* brep = new (Context) QkBrep;
  if (brep == nullptr) {
    delete spline;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  QkEdge* edge = nullptr;
  // The edge spans the spline's natural interval. Once the B-rep holds the spline, deleting the
  // B-rep on an attribute failure frees the spline too.
  ZvResultCode rc = brep->CreateWireEdgeFromCurve(spline, spline->GetNaturalInterval(), edge);
  if (rc != ZV_OK) delete spline;  // the B-rep takes the curve only on success
  if (rc == ZV_OK) rc = ConvertAttributes(curve, brep);
  if (rc != ZV_OK) {
    delete brep;
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(ZvTagAndAppendBrep(curve, brep, out));
  // Made and on its way to the receptacle (a wire body's edges, the curves of an assembly or of a
  // failed trim): counted as created, or the count block would call it failed.
  ++CurvesCreated;
  return ZV_OK;
}
