// The import driver: the worker linked to a receptacle. It asks the receptacle what it wants,
// counts what it found and made, writes the option and count blocks of the import log, converts
// top-level objects (Create members, which pass the result to the receptacle) and nested ones
// (Convert members, which append tagged kernel B-reps to a list).
#pragma once
#include <cstdint>

#include "ZvGexaObjectToRuvo.h"
#include "ZvMessageLogger.h"
#include "ZvStdMap.h"
#include "ZvStdVector.h"

class QkAssembly;
class QkBrep;
class QkTopology;
class ZvGexaAbstractSolid;
class ZvGexaAnnotation;
class ZvGexaAttribute;
class ZvGexaAssembly;
class ZvGexaAssemblyInstance;
class ZvGexaCoordinateSystem;
class ZvGexaMesh;
class ZvGexaPoint;
class ZvGexaTrimmedSurface;
class ZvRuvoReceptacleInterface;

class ZvGexaToRuvo : public ZvGexaObjectToRuvo {
 public:
  // Logs the UV tolerance 1e-6.
  ZvGexaToRuvo(const QkContext& context, ZvAbstractMessageLogger& logger,
               ZvRuvoReceptacleInterface& receptacle, ZvProgressTrackerInterface* tracker);
  ~ZvGexaToRuvo();

  ZvResultCode SetUVTolerance(double tolerance) {
    return ZvGexaObjectToRuvo::SetUVTolerance(tolerance);
  }
  ZvResultCode Set3DTolerance(double tolerance) {
    return ZvGexaObjectToRuvo::Set3DTolerance(tolerance);
  }

  // The option block and the count block of the import log (severity 7).
  ZvResultCode ReportOptions();
  ZvResultCode ReportCounts();

  // Top-level objects: skipped with 1000 when the receptacle does not want the kind; a failed
  // conversion is passed to the receptacle as an exception and logged, and the call answers the
  // logger's result.
  ZvResultCode CreatePoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point);
  ZvResultCode CreateCoordinateSystem(const ZvAbstractIdentifier& id,
                                      const ZvGexaCoordinateSystem* system);
  ZvResultCode CreateAnnotation(const ZvAbstractIdentifier& id,
                                const ZvGexaAnnotation* annotation);
  ZvResultCode CreateCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve);
  ZvResultCode CreateSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface);
  // Kinds whose conversion is still to come: each is counted as found, logged and passed to the
  // receptacle as failed with 1001.
  ZvResultCode CreateTrimmedSurface(const ZvAbstractIdentifier& id,
                                    const ZvGexaTrimmedSurface* trimmed);
  // A shell, B-rep or non-manifold B-rep (ZvGexaToRuvoSolids.cpp): what ConvertSolid makes,
  // passed to the receptacle.
  ZvResultCode CreateSolid(const ZvAbstractIdentifier& id, const ZvGexaObject* solid);
  ZvResultCode CreateMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh);
  ZvResultCode CreateAssemblyInstance(const ZvAbstractIdentifier& id,
                                      const ZvGexaAssemblyInstance* instance);

  // Nested objects: a kernel B-rep tagged with the major type, appended to `out`.
  ZvResultCode ConvertPoint(const ZvGexaPoint* point, ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertCoordinateSystem(const ZvGexaCoordinateSystem* system,
                                       ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertCurve(const ZvGexaCurve* curve, ZvStdVector<QkTopology*>& out,
                            const ZvAbstractIdentifier* id);

  int32_t GetPointsFound() const { return PointsFound; }
  int32_t GetCurvesFound() const { return CurvesFound; }
  int32_t GetCurvesCreated() const { return CurvesCreated; }

 protected:
  ZvResultCode ConvertObject(const ZvGexaObject* object, ZvStdVector<QkTopology*>& out);

  const QkContext& Context;
  ZvAbstractMessageLogger& Logger;
  ZvRuvoReceptacleInterface& Receptacle;
  ZvStdMap<const ZvGexaAssembly*, QkAssembly*> AssemblyMap;
  int32_t PointsFound, PointsCreated;
  int32_t CoordinateSystemsFound, CoordinateSystemsCreated;
  int32_t CurvesFound, CurvesCreated;
  int32_t SurfacesFound, SurfacesCreated;
  int32_t TrimmedSurfacesFound, TrimmedSurfacesCreated;
  int32_t BrepsFound, BrepsCreated;
  int32_t MeshesFound, MeshesCreated;

 private:
  // Solids (ZvGexaToRuvoSolids.cpp): nothing, loose faces, one exploded B-rep or one connected
  // B-rep, as the receptacle asks; a failed solid is reported and may be rescued face by face.
  ZvResultCode ConvertSolid(const ZvGexaAbstractSolid* solid, ZvStdVector<QkTopology*>& results,
                            const ZvAbstractIdentifier* identifier);
  // One B-rep of the solid's faces made one by one and merged; null when no face was made.
  ZvResultCode CreateExplodedBrep(const ZvAbstractIdentifier& identifier,
                                  const ZvGexaAbstractSolid* solid, bool fallback,
                                  QkBrep*& brep);
  ZvResultCode ReportOnOffOption(const char* name, bool on);
  // The entity of a kind not converted yet: logged and passed to the receptacle as failed.
  ZvResultCode RefusePending(const ZvAbstractIdentifier& id, ZvMessageEntityType kind,
                             const char* what);
  // A failed top-level conversion: the receptacle's exception, then the log's not-created line.
  ZvResultCode ReportFailure(const ZvAbstractIdentifier& id, ZvMessageEntityType kind,
                             ZvResultCode code);
};

// The first exploded property (attribute type 13) of the chain, else null.
const ZvGexaAttribute* ZvFindExplodedProperty(const ZvGexaAttribute* first);
