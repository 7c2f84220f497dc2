/*
 * Adapts the importer's calls to a receptacle. Header and assembly calls go straight to the
 * receptacle, while each object is handed to the member Converter, built with the same context,
 * logger, receptacle and tracker. Before anything is passed on, the tolerance and the entity
 * counts are adjusted to what the receptacle asks for, and infinite surfaces are dropped.
 */
#include "ZvGexaImporterToRuvoReceptacle.h"

#include "ZvGexaBrep.h"
#include "ZvGexaSurface.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoReceptacleInterface.h"

ZvGexaImporterToRuvoReceptacle::ZvGexaImporterToRuvoReceptacle(
    const QkContext& context, ZvAbstractMessageLogger& logger,
    ZvRuvoReceptacleInterface& receptacle, ZvProgressTrackerInterface* tracker)
    : Converter(context, logger, receptacle, tracker),
      m_context(context),
      m_logger(logger),
      m_receptacle(receptacle) {
  // The parameter-space tolerance is fixed here; only the model-space tolerance comes from
  // PassTolerance.
  Converter.SetUVTolerance(1e-6);
}

ZvGexaImporterToRuvoReceptacle::~ZvGexaImporterToRuvoReceptacle() {}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassHeader(const ZvHeaderInfo& header) {
  ZV_RGO_CHECK(m_receptacle.PassHeader(header));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassTolerance(double tolerance) {
  double value = 0.0;
  // An override replaces the file's tolerance outright and no scaling is applied; without one, a
  // factor may scale it, so 0.01 with a factor of 10 becomes 0.1.
  if (m_receptacle.ShouldOverride3DTolerance(value)) {
    tolerance = value;
  } else {
    double factor = 1.0;
    if (m_receptacle.ShouldScale3DTolerance(factor)) tolerance *= factor;
  }
  ZV_RGO_CHECK(Converter.Set3DTolerance(tolerance));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassEntityCounts(uint32_t points, uint32_t curves,
                                                              uint32_t surfaces,
                                                              uint32_t trimmedSurfaces,
                                                              uint32_t breps, uint32_t faces) {
  // Kinds the receptacle will not make are counted as zero.
  if (!m_receptacle.ShouldMakePoints()) points = 0;
  if (!m_receptacle.ShouldMakeCurves()) curves = 0;
  if (!m_receptacle.ShouldMakeSurfaces()) surfaces = 0;
  // Without breps, the trimmed surfaces, breps and faces are all counted as zero.
  if (!m_receptacle.ShouldMakeBreps()) trimmedSurfaces = breps = faces = 0;
  // Every surface is to arrive as a brep, so the surfaces are counted with the trimmed surfaces: 3
  // surfaces and 5 trimmed surfaces give 8 trimmed surfaces and 0 surfaces.
  if (m_receptacle.ShouldAllSurfacesBeBreps()) {
    // Added up without wrapping: a sum past the largest count stays at it.
    uint64_t sum = static_cast<uint64_t>(trimmedSurfaces) + surfaces;
    // The sum is kept in 64 bits and capped at 4294967295 instead of wrapping.
    trimmedSurfaces = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    surfaces = 0;
  }
  // The fifth count is the brep count when solids stay solids, and otherwise the face count, which
  // is then passed in both of the last two places.
  uint32_t fifth = m_receptacle.ShouldAllSolidsBeSolids() ? breps : faces;
  ZV_RGO_CHECK(
      m_receptacle.PassEntityCounts(points, curves, surfaces, trimmedSurfaces, fifth, faces));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassPoint(const ZvAbstractIdentifier& id,
                                                       const ZvGexaPoint* point) {
  ZV_RGO_CHECK(Converter.CreatePoint(id, point));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassCoordinateSystem(
    const ZvAbstractIdentifier& id, const ZvGexaCoordinateSystem* system) {
  ZV_RGO_CHECK(Converter.CreateCoordinateSystem(id, system));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassAnnotation(const ZvAbstractIdentifier& id,
                                                            const ZvGexaAnnotation* annotation) {
  ZV_RGO_CHECK(Converter.CreateAnnotation(id, annotation));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassCurve(const ZvAbstractIdentifier& id,
                                                       const ZvGexaCurve* curve) {
  ZV_RGO_CHECK(Converter.CreateCurve(id, curve));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassSurface(const ZvAbstractIdentifier& id,
                                                         const ZvGexaSurface* surface) {
  // Infinite surfaces are skipped and report success; a null surface still goes to the Converter.
  if (surface != nullptr && surface->IsInfinite()) return ZV_OK;
  ZV_RGO_CHECK(Converter.CreateSurface(id, surface));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassTrimmedSurface(
    const ZvAbstractIdentifier& id, const ZvGexaTrimmedSurface* surface) {
  ZV_RGO_CHECK(Converter.CreateTrimmedSurface(id, surface));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassBrep(const ZvAbstractIdentifier& id,
                                                      const ZvGexaBrep* brep) {
  // Both brep kinds go to the same CreateSolid call as plain objects.
  ZV_RGO_CHECK(Converter.CreateSolid(id, static_cast<const ZvGexaObject*>(brep)));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassNMTBrep(const ZvAbstractIdentifier& id,
                                                         const ZvGexaNMTBrep* brep) {
  ZV_RGO_CHECK(Converter.CreateSolid(id, static_cast<const ZvGexaObject*>(brep)));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassMesh(const ZvAbstractIdentifier& id,
                                                      const ZvGexaMesh* mesh) {
  ZV_RGO_CHECK(Converter.CreateMesh(id, mesh));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::PassAssemblyInstance(
    const ZvAbstractIdentifier& id, const ZvGexaAssemblyInstance* instance) {
  ZV_RGO_CHECK(Converter.CreateAssemblyInstance(id, instance));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::StartAssembly(const ZvStdString& name) {
  // The receptacle's result is returned unchanged, not passed through ZV_RGO_CHECK.
  return m_receptacle.StartAssembly(name);
}

ZvResultCode ZvGexaImporterToRuvoReceptacle::EndAssembly(const ZvStdString& name) {
  return m_receptacle.EndAssembly(name);
}
