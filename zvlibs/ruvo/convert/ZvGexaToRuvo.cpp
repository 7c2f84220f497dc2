// The import driver's state, its log blocks and the dispatch of nested objects.
#include "ZvGexaToRuvo.h"

#include <cstdio>
#include <cstring>

#include "qk/QkAssembly.h"
#include "qk/QkTopology.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvGexaPoint.h"
#include "ZvGexaShell.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertText.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoReceptacleInterface.h"

// Context, Logger and Receptacle are held as references, so all three must outlive the driver.
// Every counter starts at zero, so the count block reports only what this driver saw.
ZvGexaToRuvo::ZvGexaToRuvo(const QkContext& context, ZvAbstractMessageLogger& logger,
                           ZvRuvoReceptacleInterface& receptacle,
                           ZvProgressTrackerInterface* tracker)
    : ZvGexaObjectToRuvo(context, logger, tracker),
      Context(context),
      Logger(logger),
      Receptacle(receptacle),
      PointsFound(0),
      PointsCreated(0),
      CoordinateSystemsFound(0),
      CoordinateSystemsCreated(0),
      CurvesFound(0),
      CurvesCreated(0),
      SurfacesFound(0),
      SurfacesCreated(0),
      TrimmedSurfacesFound(0),
      TrimmedSurfacesCreated(0),
      BrepsFound(0),
      BrepsCreated(0),
      MeshesFound(0),
      MeshesCreated(0) {
  // Only the UV tolerance is set here, through the base class. The 3D tolerance stays as the base
  // holds it until Set3DTolerance is called.
  SetUVTolerance(1e-6);
}

// Kernel assemblies that nothing else places any longer go with their anchors.
ZvGexaToRuvo::~ZvGexaToRuvo() {
  // Each cached kernel assembly had its anchor pushed before its map entry was made, so deleting
  // the anchors reaches them all. AssemblyMap itself is not walked.
  for (QkAssemblyInstance* anchor : AssemblyAnchors) delete anchor;
}

ZvResultCode ZvGexaToRuvo::ReportOnOffOption(const char* name, bool on) {
  // The cap keeps the line inside its buffer. Four spaces, at most 89 name characters, ": " and at
  // most "Off" make 98 characters plus the terminator, which fits in 112.
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(std::strlen(name) < 90));
  char line[112];
  std::snprintf(line, sizeof line, "    %s: %s", name, on ? "On" : "Off");
  ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, line));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ReportOptions() {
  ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "ZvGexaToRuvo options selected:"));
  ZV_RGO_CHECK(ReportOnOffOption("Points", Receptacle.ShouldMakePoints()));
  ZV_RGO_CHECK(ReportOnOffOption("Curves", Receptacle.ShouldMakeCurves()));
  ZV_RGO_CHECK(ReportOnOffOption("Surfaces", Receptacle.ShouldMakeSurfaces()));
  ZV_RGO_CHECK(ReportOnOffOption("BReps", Receptacle.ShouldMakeBreps()));
  // This line is sent whatever the receptacle says. The solids line below is always one of its two
  // forms, and the other flags add a line only when they are on.
  ZV_RGO_CHECK(
      Logger.Send(ZvSeveritySummary, "    Create QkAssembly/QkAssemblyInstance objects"));
  if (Receptacle.ShouldAllSurfacesBeBreps())
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "    Making untrimmed surfaces into BReps"));
  if (Receptacle.ShouldAllSolidsBeSolids())
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "    Making solids into single BReps"));
  else
    ZV_RGO_CHECK(
        Logger.Send(ZvSeveritySummary, "    Making solid faces into unconnected BReps"));
  if (Receptacle.ShouldMakeComponentsOfFailedTrim())
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "    Make components of failed trims"));
  if (Receptacle.ShouldMakeFacesOfFailedBrep())
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "    Make faces of failed B-reps"));
  if (Receptacle.ShouldPassExtendedCurves())
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, "    Extended curve interface on"));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ReportCounts() {
  // The rows copy the counters at the moment ReportCounts runs, so it gives final numbers only
  // after the conversions.
  struct Row {
    const char* format;
    int32_t found, created;
  } rows[] = {
      {"Points:           %7d found %7d created %7d failed", PointsFound, PointsCreated},
      {"Coordinate Systems%7d found %7d created %7d failed", CoordinateSystemsFound,
       CoordinateSystemsCreated},
      {"Curves:           %7d found %7d created %7d failed", CurvesFound, CurvesCreated},
      {"Surfaces:         %7d found %7d created %7d failed", SurfacesFound, SurfacesCreated},
      {"Trimmed Surfaces: %7d found %7d created %7d failed", TrimmedSurfacesFound,
       TrimmedSurfacesCreated},
      {"Breps:            %7d found %7d created %7d failed", BrepsFound, BrepsCreated},
  };
  for (const Row& row : rows) {
    ZvStdString text;
    // Failed is derived, not stored: 10 found and 7 created print 3 failed. The int32_t values are
    // cast to int to match the %7d conversions.
    ZV_RGO_CHECK(ZvRuvoFormatText(text, row.format, static_cast<int>(row.found),
                                  static_cast<int>(row.created),
                                  static_cast<int>(row.found - row.created)));
    ZV_RGO_CHECK(Logger.Send(ZvSeveritySummary, text));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ReportFailure(const ZvAbstractIdentifier& id,
                                         ZvMessageEntityType kind, ZvResultCode code) {
  ZV_RGO_CHECK(Receptacle.PassException(id, kind, code));
  // The logger's result becomes the answer. A failure that was passed on and logged therefore
  // answers ZV_OK and the import goes on; only a logging failure is flagged and passed up.
  ZvResultCode rc = Logger.SendEntityNotCreated(code);
  if (rc != ZV_OK) ZV_RGO_REPORT(rc);
  return rc;
}

ZvResultCode ZvGexaToRuvo::ConvertObject(const ZvGexaObject* object,
                                         ZvStdVector<QkTopology*>& out) {
  // A null object fails with ZV_INVALID_INPUT instead of being skipped. An assembly walk that
  // meets one logs that component and leaves it out.
  if (object == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Each case casts by the reported major type alone, so that type must match the object's real
  // class. Nested converters get a null identifier.
  switch (object->GetMajorType()) {
    case kZvGexaMajorPoint:
      ZV_RGO_CHECK(ConvertPoint(static_cast<const ZvGexaPoint*>(object), out));
      return ZV_OK;
    case kZvGexaMajorCoordinateSystem:
      ZV_RGO_CHECK(
          ConvertCoordinateSystem(static_cast<const ZvGexaCoordinateSystem*>(object), out));
      return ZV_OK;
    case kZvGexaMajorCurve:
      ZV_RGO_CHECK(ConvertCurve(static_cast<const ZvGexaCurve*>(object), out, nullptr));
      return ZV_OK;
    case kZvGexaMajorSurface:
      ZV_RGO_CHECK(ConvertSurface(static_cast<const ZvGexaSurface*>(object), out, nullptr));
      return ZV_OK;
    case kZvGexaMajorTrimmedSurface:
      ZV_RGO_CHECK(
          ConvertTrimmedSurface(static_cast<const ZvGexaTrimmedSurface*>(object), out, nullptr));
      return ZV_OK;
    // Shells, B-reps and non-manifold B-reps share one path through ConvertSolid, read as
    // ZvGexaAbstractSolid.
    case kZvGexaMajorShell:
    case kZvGexaMajorBrep:
    case kZvGexaMajorNMTBrep:
      ZV_RGO_CHECK(ConvertSolid(static_cast<const ZvGexaAbstractSolid*>(object), out, nullptr));
      return ZV_OK;
    case kZvGexaMajorIgesCollection:
      ZV_RGO_CHECK(ConvertCollection(static_cast<const ZvGexaIgesCollection*>(object), out));
      return ZV_OK;
    case kZvGexaMajorVdafsCollection:
      ZV_RGO_CHECK(ConvertCollection(static_cast<const ZvGexaVdafsCollection*>(object), out));
      return ZV_OK;
    case kZvGexaMajorAssemblyInstance:
      ZV_RGO_CHECK(
          ConvertAssemblyInstance(static_cast<const ZvGexaAssemblyInstance*>(object), out));
      return ZV_OK;
    // Any major type not listed adds nothing to out and still answers ZV_OK, so an enclosing
    // assembly neither logs nor drops it as failed.
    default:
      return ZV_OK;
  }
}
