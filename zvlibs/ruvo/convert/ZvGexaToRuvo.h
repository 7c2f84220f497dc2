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

class ZvFailureReason;
class QkAssembly;
class QkBrep;
class QkAssemblyInstance;
class QkPolyBrep;
class QkTopology;
class ZvGexaAbstractSolid;
class ZvGexaAnnotation;
class ZvGexaAttribute;
class ZvGexaAssembly;
class ZvGexaAssemblyInstance;
class ZvGexaCoordinateSystem;
class ZvGexaIgesCollection;
class ZvGexaMesh;
class ZvGexaPoint;
class ZvGexaTrimmedSurface;
class ZvGexaVdafsCollection;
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
  // ConvertTrimmedSurface below, its objects passed through PassTopologyObjects.
  ZvResultCode CreateTrimmedSurface(const ZvAbstractIdentifier& id,
                                    const ZvGexaTrimmedSurface* trimmed);
  // A shell, B-rep or non-manifold B-rep (ZvGexaToRuvoSolids.cpp): what ConvertSolid makes,
  // passed to the receptacle.
  ZvResultCode CreateSolid(const ZvAbstractIdentifier& id, const ZvGexaObject* solid);
  // A mesh as a polygon B-rep tagged 15 through PassTopologyObjects; a mesh that cannot be
  // converted is passed to the receptacle as an exception (kind 8) and logged, and the call
  // answers 1000.
  ZvResultCode CreateMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh);
  // A top-level instance through PassAssemblyInstance; one that cannot be converted is logged
  // as an error with its reason and passed to the receptacle as an exception (kind 7), and the
  // call answers 1000.
  ZvResultCode CreateAssemblyInstance(const ZvAbstractIdentifier& id,
                                      const ZvGexaAssemblyInstance* instance);

  // Assemblies and collections (ZvGexaToRuvoAssemblies.cpp). An instance becomes a kernel
  // instance appended to `out`, over the kernel assembly of its definition: that is built once
  // per definition, named as it, and the definition is emptied then (its objects live on only
  // in the kernel assembly). A component that cannot be converted is logged and left out. The
  // driver holds a reference on each kernel assembly it built while it lives, so that later
  // instances of the definition find it whoever deleted the earlier ones.
  ZvResultCode ConvertAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                       ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertAssembly(ZvGexaAssembly* assembly, QkAssembly*& kernelAssembly);
  // The members of a collection, each a copy carrying an identifier made from its key and the
  // collection's attributes, converted in key order; the first failure ends the walk.
  ZvResultCode ConvertCollection(const ZvGexaIgesCollection* collection,
                                 ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertCollection(const ZvGexaVdafsCollection* collection,
                                 ZvStdVector<QkTopology*>& out);

  // Nested objects: a kernel B-rep tagged with the major type, appended to `out`.
  ZvResultCode ConvertPoint(const ZvGexaPoint* point, ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertCoordinateSystem(const ZvGexaCoordinateSystem* system,
                                       ZvStdVector<QkTopology*>& out);
  ZvResultCode ConvertCurve(const ZvGexaCurve* curve, ZvStdVector<QkTopology*>& out,
                            const ZvAbstractIdentifier* id);
  // A one-face B-rep of the surface tagged 5 (ZvGexaToRuvoTrimmedSurfaces.cpp); a failure is
  // returned.
  ZvResultCode ConvertSurface(const ZvGexaSurface* surface, ZvStdVector<QkTopology*>& out,
                              const ZvAbstractIdentifier* id);
  // A one-face B-rep of the trimmed surface tagged 7; a failure is passed to the receptacle as
  // an exception (kind 6) and logged, the components made when the receptacle asks for them,
  // and the answer is 1000.
  ZvResultCode ConvertTrimmedSurface(const ZvGexaTrimmedSurface* trimmed,
                                     ZvStdVector<QkTopology*>& out,
                                     const ZvAbstractIdentifier* id);
  // The face of an exploded solid: the trimmed surface's B-rep, with a second try on a sphere
  // realigned to its loops (on a copy; the trimmed surface is left alone).
  ZvResultCode ConvertFallbackTrimmedSurface(const ZvGexaTrimmedSurface* trimmed, QkBrep*& brep);
  using ZvGexaObjectToRuvo::ConvertSurface;
  using ZvGexaObjectToRuvo::ConvertTrimmedSurface;

  int32_t GetPointsFound() const { return PointsFound; }
  int32_t GetCurvesFound() const { return CurvesFound; }
  int32_t GetCurvesCreated() const { return CurvesCreated; }
  int32_t GetMeshesFound() const { return MeshesFound; }
  int32_t GetMeshesCreated() const { return MeshesCreated; }

 protected:
  ZvResultCode ConvertObject(const ZvGexaObject* object, ZvStdVector<QkTopology*>& out);

  const QkContext& Context;
  ZvAbstractMessageLogger& Logger;
  ZvRuvoReceptacleInterface& Receptacle;
  ZvStdMap<const ZvGexaAssembly*, QkAssembly*> AssemblyMap;
  // One unnamed instance per kernel assembly of the map, deleted with the driver.
  ZvStdVector<QkAssemblyInstance*> AssemblyAnchors;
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
  // A failed top-level conversion: the receptacle's exception, then the log's not-created line.
  ZvResultCode ReportFailure(const ZvAbstractIdentifier& id, ZvMessageEntityType kind,
                             ZvResultCode code);
  // A solid that failed: the receptacle's exception (kind 7), then the log's not-created line
  // with the reason the failure trace was told since `why` began listening.
  ZvResultCode ReportFailedSolid(const ZvAbstractIdentifier& identifier, ZvResultCode code,
                                 const ZvFailureReason& why);
  // The mesh as a tagged polygon B-rep appended to `out` (identifier: the given one, else the
  // mesh's own); a failed mesh is reported as CreateMesh says and the answer is 1000.
  ZvResultCode ConvertMesh(const ZvGexaMesh* mesh, ZvStdVector<QkTopology*>& out,
                           const ZvAbstractIdentifier* id);
  // Shared by both collection kinds.
  template <class Collection>
  ZvResultCode ConvertKeyedCollection(const Collection* collection,
                                      ZvStdVector<QkTopology*>& out);
};

// The first exploded property (attribute type 13) of the chain, else null.
const ZvGexaAttribute* ZvFindExplodedProperty(const ZvGexaAttribute* first);
