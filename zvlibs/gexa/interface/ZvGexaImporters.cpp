// The collecting, converting, counting and assembly-gathering importers.
#include "ZvGexaImporters.h"

#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvHeaderInfo.h"

namespace {

// Appends a new copy of `object` to the caller's vector, which owns it from then on.
template <class T>
ZvResultCode CollectCopy(const T* object, ZvStdVector<T*>& into) {
  // A null object is a failure, not a skip, so a null point, curve or surface stops the pass that
  // handed it over.
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  T* copy = nullptr;
  // The copy is made before anything is appended, so a failed MakeCopy leaves the caller's vector
  // as it was.
  ZV_CHECK(object->MakeCopy(copy));
  into.push_back(copy);
  // When the push fails, the vector does not hold the copy and nothing else does, so the copy is
  // deleted here before the out-of-memory result.
  if (into.IsOkay() != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Appends a record to the caller's vector.
template <class T>
ZvResultCode CollectRecord(const T& record, ZvStdVector<T>& into) {
  into.push_back(record);
  // Unlike CollectCopy, there is nothing to undo here, because this function allocated nothing.
  if (into.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// ---- ZvGexaSimpleImporter ---------------------------------------------------------------------

ZvGexaSimpleImporter::ZvGexaSimpleImporter(ZvStdVector<ZvGexaPoint*>& points,
                                           ZvStdVector<ZvGexaCurve*>& curves,
                                           ZvStdVector<ZvGexaSurface*>& surfaces,
                                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                                           ZvHeaderInfo* header)
    : m_points(&points),
      m_curves(&curves),
      m_surfaces(&surfaces),
      m_trimmedSurfaces(&trimmedSurfaces),
      m_header(header) {}

// This form takes no header, so m_header stays null and PassHeader ignores what it receives.
// m_tolerance also stays null, so PassTolerance is ignored.
ZvGexaSimpleImporter::ZvGexaSimpleImporter(ZvStdVector<ZvGexaPoint*>& points,
                                           ZvStdVector<ZvGexaCurve*>& curves,
                                           ZvStdVector<ZvGexaSurface*>& surfaces,
                                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                                           ZvStdVector<ZvGexaBrep*>& breps)
    : m_points(&points),
      m_curves(&curves),
      m_surfaces(&surfaces),
      m_trimmedSurfaces(&trimmedSurfaces),
      m_breps(&breps) {}

// A delegating constructor can have no other member initializers, so the tolerance pointer is set
// in the body after the delegated constructor has run.
ZvGexaSimpleImporter::ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                                           ZvStdVector<ZvGexaCurve*>& curves,
                                           ZvStdVector<ZvGexaSurface*>& surfaces,
                                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                                           ZvHeaderInfo* header)
    : ZvGexaSimpleImporter(points, curves, surfaces, trimmedSurfaces, header) {
  m_tolerance = &tolerance;
}

ZvGexaSimpleImporter::ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                                           ZvStdVector<ZvGexaCurve*>& curves,
                                           ZvStdVector<ZvGexaSurface*>& surfaces,
                                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                                           ZvStdVector<ZvGexaBrep*>& breps)
    : ZvGexaSimpleImporter(points, curves, surfaces, trimmedSurfaces, breps) {
  m_tolerance = &tolerance;
}

// This delegates through the tolerance-taking B-rep form, so the tolerance, the four object
// vectors and the B-rep vector are all set before the mesh vector is added.
ZvGexaSimpleImporter::ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                                           ZvStdVector<ZvGexaCurve*>& curves,
                                           ZvStdVector<ZvGexaSurface*>& surfaces,
                                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                                           ZvStdVector<ZvGexaBrep*>& breps,
                                           ZvStdVector<ZvGexaMesh*>& meshes)
    : ZvGexaSimpleImporter(tolerance, points, curves, surfaces, trimmedSurfaces, breps) {
  m_meshes = &meshes;
}

ZvResultCode ZvGexaSimpleImporter::PassHeader(const ZvHeaderInfo& header) {
  // The header is copied only when a target was given. A CopyFrom failure is passed back to the
  // caller.
  if (m_header) ZV_CHECK(m_header->CopyFrom(header));
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassTolerance(double tolerance) {
  // Every call overwrites the caller's double, so the last tolerance passed is the one that
  // remains.
  if (m_tolerance) *m_tolerance = tolerance;
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassPoint(const ZvAbstractIdentifier&,
                                             const ZvGexaPoint* point) {
  ZV_CHECK(CollectCopy(point, *m_points));
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassCurve(const ZvAbstractIdentifier&,
                                             const ZvGexaCurve* curve) {
  ZV_CHECK(CollectCopy(curve, *m_curves));
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassSurface(const ZvAbstractIdentifier&,
                                               const ZvGexaSurface* surface) {
  ZV_CHECK(CollectCopy(surface, *m_surfaces));
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                      const ZvGexaTrimmedSurface* surface) {
  ZV_CHECK(CollectCopy(surface, *m_trimmedSurfaces));
  return ZV_OK;
}

// The identifier is ignored by every collecting operation here; only the object is kept.
ZvResultCode ZvGexaSimpleImporter::PassBrep(const ZvAbstractIdentifier& id,
                                            const ZvGexaBrep* brep) {
  // The base default splits the B-rep into faces and calls PassTrimmedSurface through the virtual
  // call, which reaches this class's override. The faces therefore land in m_trimmedSurfaces.
  if (!m_breps) {
    ZV_CHECK(ZvGexaImporterInterface::PassBrep(id, brep));
    return ZV_OK;
  }
  ZV_CHECK(CollectCopy(brep, *m_breps));
  return ZV_OK;
}

ZvResultCode ZvGexaSimpleImporter::PassMesh(const ZvAbstractIdentifier& id,
                                            const ZvGexaMesh* mesh) {
  // Any failure from the base operation is passed back unchanged.
  if (!m_meshes) {
    ZV_CHECK(ZvGexaImporterInterface::PassMesh(id, mesh));
    return ZV_OK;
  }
  ZV_CHECK(CollectCopy(mesh, *m_meshes));
  return ZV_OK;
}

// ---- ZvGexaBaseGexaImporter -------------------------------------------------------------------

ZvGexaBaseGexaImporter::ZvGexaBaseGexaImporter(stacks* stack, ZvStdVector<point>& points,
                                               ZvStdVector<curve*>& curves,
                                               ZvStdVector<surface*>& surfaces)
    : m_stack(stack), m_points(&points), m_curves(&curves), m_surfaces(&surfaces) {}

ZvGexaBaseGexaImporter::ZvGexaBaseGexaImporter(stacks* stack, double& tolerance,
                                               ZvStdVector<point>& points,
                                               ZvStdVector<curve*>& curves,
                                               ZvStdVector<surface*>& surfaces)
    : m_tolerance(&tolerance),
      m_stack(stack),
      m_points(&points),
      m_curves(&curves),
      m_surfaces(&surfaces) {}

ZvResultCode ZvGexaBaseGexaImporter::PassTolerance(double tolerance) {
  // ConversionTolerance reads through this pointer on each call, so a tolerance passed before the
  // curves and surfaces changes how they are converted. One passed after them only changes later
  // ones.
  if (m_tolerance) *m_tolerance = tolerance;
  return ZV_OK;
}

ZvResultCode ZvGexaBaseGexaImporter::PassPoint(const ZvAbstractIdentifier&,
                                               const ZvGexaPoint* point) {
  if (!point) ZV_FAIL_WITH(ZV_FAIL);
  // Points are kept as plain records taken from GetPoint; no Gexa object is copied.
  ZV_CHECK(CollectRecord(point->GetPoint(), *m_points));
  return ZV_OK;
}

ZvResultCode ZvGexaBaseGexaImporter::PassCurve(const ZvAbstractIdentifier&,
                                               const ZvGexaCurve* curve) {
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ::curve* record = nullptr;
  // The failure is not passed on, so the curve count from GetGexaStructures can be smaller than
  // the number of curves received.
  if (curve->MakeSingleNurbs(m_stack, kZvGexaNurbsExact, ConversionTolerance(), record) != ZV_OK)
    return ZV_OK;  // no NURBS form: left out
  ZV_CHECK(CollectRecord(record, *m_curves));
  return ZV_OK;
}

ZvResultCode ZvGexaBaseGexaImporter::PassSurface(const ZvAbstractIdentifier&,
                                                 const ZvGexaSurface* surface) {
  if (!surface) ZV_FAIL_WITH(ZV_FAIL);
  ::surface* record = nullptr;
  // The same silent omission applies to surfaces: for example, 5 surfaces received with 1 not
  // convertible gives a surfaceCount of 4.
  if (surface->MakeNurbs(m_stack, ConversionTolerance(), record) != ZV_OK) return ZV_OK;
  ZV_CHECK(CollectRecord(record, *m_surfaces));
  return ZV_OK;
}

ZvResultCode ZvGexaBaseGexaImporter::PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                                        const ZvGexaTrimmedSurface* surface) {
  if (!surface) ZV_FAIL_WITH(ZV_FAIL);
  // The base surface is recorded before its trim curves. A null base surface makes PassSurface
  // fail for the whole trimmed surface. A base surface with no NURBS form is left out, but its
  // trim curves are still collected.
  ZV_CHECK(PassSurface(id, surface->GetSurface()));
  // Loops are visited in their stored order. A null loop, or one without a model-space curve, is
  // passed over. The calls go through the virtual PassCurve and PassSurface, so an override of
  // either also sees these pieces.
  for (const ZvGexaTrimLoop* loop : surface->GetTrimLoops()) {
    if (loop && loop->GetModelSpaceLoop()) ZV_CHECK(PassCurve(id, loop->GetModelSpaceLoop()));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaBaseGexaImporter::GetGexaStructures(int32_t& pointCount, point*& points,
                                                       int32_t& curveCount, curve**& curves,
                                                       int32_t& surfaceCount, surface**& surfaces) {
  // The counts are taken from the vectors at the time of the call. Records collected afterwards
  // are not in the arrays.
  pointCount = static_cast<int32_t>(m_points->size());
  curveCount = static_cast<int32_t>(m_curves->size());
  surfaceCount = static_cast<int32_t>(m_surfaces->size());
  points = nullptr;
  curves = nullptr;
  surfaces = nullptr;
  // A kind with nothing collected has no array: the library's allocators take the highest index
  // and cannot give an empty one.
  if (pointCount > 0) {
    // The allocator takes the highest index, so 3 points ask for index 2 and give slots 0 to 2.
    points = S_getp1d(pointCount - 1, m_stack);
    // If a later kind's allocation fails, the earlier kinds' arrays have already been written to
    // their out-parameters.
    if (!points) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Points are copied as values. The curve and surface arrays receive the same record pointers
    // that the vectors hold, so both refer to one set of records.
    for (int32_t i = 0; i < pointCount; ++i) points[i] = (*m_points)[static_cast<uint32_t>(i)];
  }
  if (curveCount > 0) {
    curves = S_getcua(curveCount - 1, m_stack);
    if (!curves) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (int32_t i = 0; i < curveCount; ++i) curves[i] = (*m_curves)[static_cast<uint32_t>(i)];
  }
  if (surfaceCount > 0) {
    surfaces = S_getsua(surfaceCount - 1, m_stack);
    if (!surfaces) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (int32_t i = 0; i < surfaceCount; ++i)
      surfaces[i] = (*m_surfaces)[static_cast<uint32_t>(i)];
  }
  return ZV_OK;
}

// ---- ZvGexaImporterCounter --------------------------------------------------------------------

ZvResultCode ZvGexaImporterCounter::PassPoint(const ZvAbstractIdentifier&, const ZvGexaPoint*) {
  // Each call counts, including one with a null object. Nothing guards the unsigned counters
  // against wrapping.
  ++*m_points;
  return ZV_OK;
}

ZvResultCode ZvGexaImporterCounter::PassCurve(const ZvAbstractIdentifier&, const ZvGexaCurve*) {
  ++*m_curves;
  return ZV_OK;
}

ZvResultCode ZvGexaImporterCounter::PassSurface(const ZvAbstractIdentifier&, const ZvGexaSurface*) {
  ++*m_surfaces;
  return ZV_OK;
}

ZvResultCode ZvGexaImporterCounter::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                       const ZvGexaTrimmedSurface*) {
  ++*m_trimmedSurfaces;
  return ZV_OK;
}

ZvResultCode ZvGexaImporterCounter::PassBrep(const ZvAbstractIdentifier&, const ZvGexaBrep* brep) {
  // Because this override replaces the default, a B-rep's faces add to the face counter but never
  // reach PassTrimmedSurface. The trimmed-surface counter therefore counts only trimmed surfaces
  // passed directly.
  ++*m_breps;
  // A null B-rep still counts as one B-rep, with no faces.
  if (brep) *m_faces += brep->CountFaces();
  return ZV_OK;
}

// ---- ZvGexaImportToAssembly -------------------------------------------------------------------

ZvResultCode ZvGexaImportToAssembly::PassHeader(const ZvHeaderInfo& header) {
  // Only the header and the tolerance reach the forwarding importer; every object goes to the
  // assembly instead.
  ZV_CHECK(m_importer->PassHeader(header));
  return ZV_OK;
}

ZvResultCode ZvGexaImportToAssembly::PassTolerance(double tolerance) {
  ZV_CHECK(m_importer->PassTolerance(tolerance));
  return ZV_OK;
}

ZvResultCode ZvGexaImportToAssembly::Add(const ZvGexaObject* object) {
  // Without an assembly, every object fails here, while the header and the tolerance are still
  // forwarded.
  if (!m_assembly) ZV_FAIL_WITH(ZV_FAIL);
  // A failure to add is passed back to the operation that received the object.
  ZV_CHECK(m_assembly->AddCopyOfObject(object));
  return ZV_OK;
}

ZvResultCode ZvGexaImportToAssembly::PassPoint(const ZvAbstractIdentifier&,
                                               const ZvGexaPoint* point) {
  // Each typed pointer converts to its ZvGexaObject base, so every kind shares this one path into
  // the assembly.
  return Add(point);
}
ZvResultCode ZvGexaImportToAssembly::PassCoordinateSystem(const ZvAbstractIdentifier&,
                                                          const ZvGexaCoordinateSystem* system) {
  return Add(system);
}
ZvResultCode ZvGexaImportToAssembly::PassCurve(const ZvAbstractIdentifier&,
                                               const ZvGexaCurve* curve) {
  return Add(curve);
}
ZvResultCode ZvGexaImportToAssembly::PassSurface(const ZvAbstractIdentifier&,
                                                 const ZvGexaSurface* surface) {
  return Add(surface);
}
ZvResultCode ZvGexaImportToAssembly::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                        const ZvGexaTrimmedSurface* surface) {
  return Add(surface);
}
ZvResultCode ZvGexaImportToAssembly::PassBrep(const ZvAbstractIdentifier&,
                                              const ZvGexaBrep* brep) {
  return Add(brep);
}
// Overriding this stops the interface default from splitting the body into member B-reps and shell
// faces.
ZvResultCode ZvGexaImportToAssembly::PassNMTBrep(const ZvAbstractIdentifier&,
                                                 const ZvGexaNMTBrep* brep) {
  return Add(brep);
}
// Overriding this also means StartAssembly and EndAssembly are never called for the instance,
// either here or on the forwarding importer.
ZvResultCode ZvGexaImportToAssembly::PassAssemblyInstance(const ZvAbstractIdentifier&,
                                                          const ZvGexaAssemblyInstance* instance) {
  return Add(instance);
}
