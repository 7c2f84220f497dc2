// The importer interface's defaults and PassObject.
#include "ZvGexaImporterInterface.h"

#include "ZvGexaAnnotation.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaNotBuilt.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaObject.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTransformedObject.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvStdAutoPtr.h"


ZvResultCode ZvGexaImporterInterface::PassHeader(const ZvHeaderInfo&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassTolerance(double) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassEntityCounts(uint32_t, uint32_t, uint32_t, uint32_t,
                                                       uint32_t, uint32_t) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassStartGroup(const ZvAbstractIdentifier&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassEndGroup(const ZvAbstractIdentifier&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassPoint(const ZvAbstractIdentifier&, const ZvGexaPoint*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassCoordinateSystem(const ZvAbstractIdentifier&,
                                                           const ZvGexaCoordinateSystem*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassAnnotation(const ZvAbstractIdentifier&,
                                                     const ZvGexaAnnotation*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassCurve(const ZvAbstractIdentifier&, const ZvGexaCurve*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassSurface(const ZvAbstractIdentifier&,
                                                  const ZvGexaSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                         const ZvGexaTrimmedSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassMesh(const ZvAbstractIdentifier&, const ZvGexaMesh*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::StartAssembly(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::EndAssembly(const ZvStdString&) { return ZV_OK; }

namespace {

// Deletes every trimmed surface of the list when it goes.
class ZvTrimmedSurfaceList {
 public:
  ZvTrimmedSurfaceList() = default;
  ~ZvTrimmedSurfaceList() {
    for (uint32_t i = 0; i < surfaces.size(); ++i) delete surfaces[i];
  }
  ZvTrimmedSurfaceList(const ZvTrimmedSurfaceList&) = delete;
  ZvTrimmedSurfaceList& operator=(const ZvTrimmedSurfaceList&) = delete;

  ZvStdVector<ZvGexaTrimmedSurface*> surfaces;
};

}  // namespace

ZvResultCode ZvGexaImporterInterface::PassBrep(const ZvAbstractIdentifier& id,
                                               const ZvGexaBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  // One trimmed surface per face, each passed in turn; all of them go, passed or not.
  ZvTrimmedSurfaceList list;
  ZV_CHECK(brep->MakeTrimmedSurfaces(list.surfaces));
  for (uint32_t i = 0; i < list.surfaces.size(); ++i)
    ZV_CHECK(PassTrimmedSurface(id, list.surfaces[i]));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterInterface::PassNMTBrep(const ZvAbstractIdentifier& id,
                                                  const ZvGexaNMTBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  // Each member with the body's attributes under its own: the member's kind wins.
  for (const ZvGexaBrep* member : brep->GetBreps()) {
    ZvGexaBrep* made = nullptr;
    ZV_CHECK(member->MakeCopy(made));
    ZvStdAutoPtr<ZvGexaBrep> copy(made);
    ZvGexaAttribute* merged = nullptr;
    const ZvResultCode rc =
        MergeAttributeLists(brep->GetFirstAttribute(), copy->GetFirstAttribute(), false, merged);
    copy->ResetAttributes(merged);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    ZV_CHECK(PassBrep(id, copy.get()));
  }
  // Then the faces of the non-manifold shells as trimmed surfaces, each with the body's
  // attributes under its own.
  ZvTrimmedSurfaceList list;
  const ZvGexaShellsAndSenses& shells = brep->GetNMTShells();
  for (uint32_t i = 0; i < shells.size(); ++i)
    ZV_CHECK(shells[i].first->MakeTrimmedSurfaces(list.surfaces));
  for (uint32_t i = 0; i < list.surfaces.size(); ++i) {
    ZvGexaTrimmedSurface* surface = list.surfaces[i];
    ZvGexaAttribute* merged = nullptr;
    const ZvResultCode rc =
        MergeAttributeLists(brep->GetFirstAttribute(), surface->GetFirstAttribute(), false, merged);
    surface->ResetAttributes(merged);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    ZV_CHECK(PassTrimmedSurface(id, surface));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaImporterInterface::PassAssemblyInstance(const ZvAbstractIdentifier&,
                                                           const ZvGexaAssemblyInstance*) {
  ZV_GEXA_NOT_BUILT_YET();
}

namespace {

// The inner object of a transformed object, copied and moved by the matrix when it has one.
ZvResultCode PassTransformed(ZvGexaImporterInterface& importer,
                             const ZvAbstractIdentifier& identifier,
                             const ZvGexaTransformedObject* transformed) {
  const ZvGexaObject* inner = transformed->GetObject();
  if (!inner) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaObject* made = nullptr;
  ZV_CHECK(inner->MakeCopy(made));
  ZvStdAutoPtr<ZvGexaObject> copy(made);
  if (!M_isrman(transformed->GetTransform()))
    ZV_CHECK(copy->Transform(transformed->GetTransform()));
  ZV_CHECK(PassObject(importer, identifier, copy.get()));
  return ZV_OK;
}

// The kinds that cannot be passed on their own.
ZvResultCode Unpassable() { return zv_assert2(false, __FILE__, __LINE__, ZV_ASSERT_FAILURE); }

}  // namespace

ZvResultCode PassObject(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& identifier,
                        ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  switch (object->GetMajorType()) {
    case kZvGexaMajorTransformedObject:
      ZV_CHECK(PassTransformed(importer, identifier,
                               static_cast<const ZvGexaTransformedObject*>(object)));
      return ZV_OK;
    case kZvGexaMajorPoint:
      ZV_CHECK(importer.PassPoint(identifier, static_cast<const ZvGexaPoint*>(object)));
      return ZV_OK;
    case kZvGexaMajorCoordinateSystem:
      ZV_CHECK(importer.PassCoordinateSystem(identifier,
                                             static_cast<const ZvGexaCoordinateSystem*>(object)));
      return ZV_OK;
    case kZvGexaMajorAnnotation:
      ZV_CHECK(importer.PassAnnotation(identifier, static_cast<const ZvGexaAnnotation*>(object)));
      return ZV_OK;
    case kZvGexaMajorCurve:
      ZV_CHECK(importer.PassCurve(identifier, static_cast<const ZvGexaCurve*>(object)));
      return ZV_OK;
    case kZvGexaMajorSurface:
      ZV_CHECK(importer.PassSurface(identifier, static_cast<const ZvGexaSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorTrimmedSurface:
      ZV_CHECK(importer.PassTrimmedSurface(identifier,
                                           static_cast<const ZvGexaTrimmedSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorBrep:
      ZV_CHECK(importer.PassBrep(identifier, static_cast<const ZvGexaBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorNMTBrep:
      ZV_CHECK(importer.PassNMTBrep(identifier, static_cast<const ZvGexaNMTBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorIgesCollection:
    case kZvGexaMajorVdafsCollection:
    case kZvGexaMajorColoredCollection:
    case kZvGexaMajorAssemblyInstance:
    case kZvGexaMajorMesh:
      ZV_GEXA_NOT_BUILT_YET();
    default:
      return Unpassable();
  }
}

ZvResultCode PassObject(ZvGexaImporterInterface& importer, ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  const ZvGexaIdProperty* property = FindIdProperty(object->GetFirstAttribute());
  if (property && property->GetId()) {
    ZV_CHECK(PassObject(importer, *property->GetId(), object));
    return ZV_OK;
  }
  ZvNoIdentifier none;
  ZV_CHECK(PassObject(importer, none, object));
  return ZV_OK;
}
