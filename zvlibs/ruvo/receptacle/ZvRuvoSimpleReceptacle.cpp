// The simple receptacle over the caller's kernel arrays.
#include "ZvRuvoSimpleReceptacle.h"

#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvRuvoGeneric.h"

namespace {

// Appends to the array; false when it cannot grow.
template <class T>
bool Append(QkTA<T>& array, const T& value) {
  // Add reports nothing, so growth is judged by the size: an array of 5 that grows to 6 counts as
  // appended, one that stays at 5 does not.
  const uint32_t before = array.GetSize();
  array.Add(value);
  return array.GetSize() == before + 1;
}

// Appends an object the receptacle was handed; deletes it when the array cannot grow (1002).
template <class T>
ZvResultCode AppendOrDelete(QkTA<T*>& array, T* object) {
  // A null object is no failure and leaves the array as it was; on a failed append the object is
  // deleted here, so on every path the caller is rid of it.
  if (!object) return ZV_OK;
  if (Append(array, object)) return ZV_OK;
  delete object;
  ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
}

}  // namespace

// The tolerance is copied only when the pointer is not null, so later changes through the pointer
// are not seen; without it the override stays absent, as does the scale, and every pointer member
// not given here starts null.
ZvRuvoSimpleReceptacle::ZvRuvoSimpleReceptacle(double* override3DTolerance,
                                               bool allSurfacesBeBreps, bool sortBreps,
                                               QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                                               QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps)
    : m_allSurfacesBeBreps(allSurfacesBeBreps),
      m_sortBreps(sortBreps),
      m_sortTrimmedSurfaces(false),
      m_allSolidsBeSolids(true),
      m_makeComponentsOfFailedTrim(true),
      m_makeFacesOfFailedBrep(true),
      m_preserveSingleCurves(false),
      m_header(nullptr),
      m_points(points),
      m_curves(curves),
      m_surfaces(surfaces),
      m_breps(breps),
      m_polyBreps(nullptr),
      m_instances(nullptr),
      m_faceSorter(nullptr) {
  if (override3DTolerance) m_override3DTolerance = *override3DTolerance;
}

ZvRuvoSimpleReceptacle::ZvRuvoSimpleReceptacle(double* override3DTolerance,
                                               bool allSurfacesBeBreps, bool sortBreps,
                                               ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                                               QkTA<QkCurve*>* curves,
                                               QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps)
    : ZvRuvoSimpleReceptacle(override3DTolerance, allSurfacesBeBreps, sortBreps, points, curves,
                             surfaces, breps) {
  // The delegated constructor leaves the header null, so it is set afterwards; PassHeader then
  // copies into it.
  m_header = &header;
}

ZvRuvoSimpleReceptacle::ZvRuvoSimpleReceptacle(const ZvImportOptions& options,
                                               ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                                               QkTA<QkCurve*>* curves,
                                               QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                                               QkTA<QkAssemblyInstance*>* instances)
    : ZvRuvoSimpleReceptacle(options, header, points, curves, surfaces, breps, nullptr,
                             instances) {}

// The delegated defaults (all surfaces as B-reps, no B-rep sorting) are provisional: SetOptions,
// run last, replaces them; the polygon B-rep and instance arrays are set after delegation because
// the delegated constructor nulls them.
ZvRuvoSimpleReceptacle::ZvRuvoSimpleReceptacle(const ZvImportOptions& options,
                                               ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                                               QkTA<QkCurve*>* curves,
                                               QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                                               QkTA<QkPolyBrep*>* polyBreps,
                                               QkTA<QkAssemblyInstance*>* instances)
    : ZvRuvoSimpleReceptacle(nullptr, true, false, header, points, curves, surfaces, breps) {
  m_polyBreps = polyBreps;
  m_instances = instances;
  SetOptions(options);
}

// The self-made sorter goes with the destructor of m_ownedSorter; m_faceSorter is not deleted
// here, so a sorter given through the options outlives this receptacle.
ZvRuvoSimpleReceptacle::~ZvRuvoSimpleReceptacle() {}

void ZvRuvoSimpleReceptacle::SetOptions(const ZvImportOptions& options) {
  // Both are assigned whole, so an absent option clears an override or scale that was set before.
  m_override3DTolerance = options.Override3DTolerance;
  m_scale3DTolerance = options.Scale3DTolerance;
  m_allSurfacesBeBreps =
      options.AllSurfacesBeBreps.IsDataPresent() ? options.AllSurfacesBeBreps.Get() : true;
  m_sortTrimmedSurfaces =
      options.SortTrimmedSurfaces.IsDataPresent() ? options.SortTrimmedSurfaces.Get() : false;
  m_sortBreps = options.SortBreps.IsDataPresent() ? options.SortBreps.Get() : false;
  // An absent sorter keeps the current one, which may be a blanked sorter made by an earlier
  // PassTrimmedSurface.
  if (options.FaceSorter.IsDataPresent()) m_faceSorter = options.FaceSorter.Get();
  // Exploding absent, or present and false, keeps solids whole.
  m_allSolidsBeSolids = !(options.ExplodeSolids.IsDataPresent() && options.ExplodeSolids.Get());
  m_makeComponentsOfFailedTrim = options.MakeComponentsOfFailedTrim.IsDataPresent()
                                     ? options.MakeComponentsOfFailedTrim.Get()
                                     : true;
  m_makeFacesOfFailedBrep =
      options.MakeFacesOfFailedBrep.IsDataPresent() ? options.MakeFacesOfFailedBrep.Get() : true;
  // Preserved only when the option is present and false, as the readers have always read it.
  m_preserveSingleCurves =
      options.PreserveSingleCurves.IsDataPresent() && !options.PreserveSingleCurves.Get();
}

// With no override the reference is left untouched and the reader keeps the file's tolerance.
bool ZvRuvoSimpleReceptacle::ShouldOverride3DTolerance(double& tolerance) const {
  if (!m_override3DTolerance.IsDataPresent()) return false;
  tolerance = m_override3DTolerance.Get();
  return true;
}

bool ZvRuvoSimpleReceptacle::ShouldScale3DTolerance(double& factor) const {
  if (!m_scale3DTolerance.IsDataPresent()) return false;
  factor = m_scale3DTolerance.Get();
  return true;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassHeader(const ZvHeaderInfo& header) {
  // Without a header record the header is dropped and the call still succeeds.
  if (!m_header) return ZV_OK;
  ZV_RUVO_CHECK(m_header->CopyFrom(header));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassPoint(const ZvAbstractIdentifier&,
                                               const QkVector3d& point) {
  if (!m_points) return ZV_OK;
  if (!Append(*m_points, point)) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassCurve(const ZvAbstractIdentifier&,
                                               ZvStdVector<QkBSplineCurve*>& curves) {
  // A vector that is not in order fails here, before any element is taken.
  ZV_RUVO_CHECK(curves.IsOkay());
  ZvResultCode result = ZV_OK;
  // Each element is taken and nulled first, so the vector ends all null on every path that reaches
  // the loop; without a curve array every curve is deleted and the result stays 1000. Once one
  // append fails the rest are deleted without trying: with three curves and a failure on the
  // second, the first stays in the array, the second and third are deleted, and 1002 is returned.
  for (QkBSplineCurve*& c : curves) {
    QkBSplineCurve* handed = c;
    c = nullptr;
    if (!handed) continue;
    if (!m_curves || result != ZV_OK || !Append(*m_curves, static_cast<QkCurve*>(handed))) {
      delete handed;
      if (m_curves && result == ZV_OK) result = ZV_OUT_OF_MEMORY;
    }
  }
  ZV_RUVO_CHECK(result);
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassSurface(const ZvAbstractIdentifier&,
                                                 QkSurface* surface) {
  // Surfaces not wanted are deleted and the call succeeds.
  if (!m_surfaces) {
    delete surface;
    return ZV_OK;
  }
  ZV_RUVO_CHECK(AppendOrDelete(*m_surfaces, surface));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                        QkBrep* brep) {
  // Unlike surfaces, a B-rep with no array to take it is an error: it is deleted and the assertion
  // macro fails the call.
  if (!m_breps) {
    delete brep;
    ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(false));
  }
  // Without either kind of sorting the B-rep is simply appended; a null one then changes nothing.
  if (!m_sortTrimmedSurfaces && !m_sortBreps) {
    ZV_RUVO_CHECK(AppendOrDelete(*m_breps, brep));
    return ZV_OK;
  }
  // A null B-rep is ignored before any sorter is made.
  if (!brep) return ZV_OK;
  // The blanked sorter is made once, on the first sorted B-rep, held by m_ownedSorter for the
  // receptacle's life and reused by later calls.
  if (!m_faceSorter) {
    ZvRuvoSimpleReceptacleFaceSorter* sorter = new ZvRuvoSimpleReceptacleBlankedSorter;
    if (!sorter) {
      delete brep;
      ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    m_ownedSorter.reset(sorter);
    m_faceSorter = sorter;
  }
  // The sorter is handed the whole B-rep array together with the new B-rep.
  ZV_RUVO_CHECK(m_faceSorter->SortIntoPosition(*m_breps, brep));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep) {
  // With B-rep sorting on, a B-rep takes the trimmed-surface path, so B-reps and trimmed surfaces
  // share one sorter and one array.
  if (m_sortBreps) {
    ZV_RUVO_CHECK(PassTrimmedSurface(id, brep));
    return ZV_OK;
  }
  if (!m_breps) {
    delete brep;
    ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(false));
  }
  ZV_RUVO_CHECK(AppendOrDelete(*m_breps, brep));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassPolyBrep(const ZvAbstractIdentifier&,
                                                  QkPolyBrep* polyBrep) {
  // Without a polygon B-rep array it is deleted and the call succeeds.
  if (!m_polyBreps) {
    delete polyBrep;
    return ZV_OK;
  }
  ZV_RUVO_CHECK(AppendOrDelete(*m_polyBreps, polyBrep));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacle::PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                                          QkAssemblyInstance* instance) {
  // Without an instance array the interface default takes the instance apart, and its placed
  // B-reps come back to this receptacle's own passing operations.
  if (!m_instances) {
    ZV_RUVO_CHECK(ZvRuvoReceptacleInterface::PassAssemblyInstance(id, instance));
    return ZV_OK;
  }
  ZV_RUVO_CHECK(AppendOrDelete(*m_instances, instance));
  return ZV_OK;
}
